// The list of every component of a large shop on a database server, through the program
// (ComponentService::listComponents) beside the one SELECT a skilled engineer would write,
// read row by row with QSqlQuery, in the same run; and the stored dates of a list read
// through the program's conversion beside the driver's value. Prints the medians and their
// ratios.
//
//   bench/bench_server_components CONNECT-FILE [REPETITIONS]
//
// CONNECT-FILE is a connectString.vq of the server (Driver=PostgreSQL, Database= a database
// the user may connect to, e.g. postgres); the benchmark makes its own database
// kovrel_bench_components there, fills it with the large shop's 100 000 components and drops
// it at the end.
#include "LargeShop.h"
#include "ServerBench.h"
#include "Timing.h"

#include "catalogue/ComponentService.h"
#include "core/Errors.h"
#include "data/Database.h"
#include "lang/LanguageTable.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <cstdio>

namespace {

constexpr auto benchDatabase = "kovrel_bench_components";

constexpr auto bareComponentList =
    "SELECT c.comp_id, c.comp_name, c.number, c.buy_price, c.sell_price, c.f_group_id, "
    "g.group_name, c.f_proizvodjac_Id, c.aktivna, c.barkod, c.random, c.comp_name_sort "
    "FROM component c JOIN grupe g ON g.group_id=c.f_group_id WHERE c.aktivna=1 "
    "ORDER BY c.comp_name_sort, c.comp_id";

constexpr auto storedDates = "SELECT timestamp '2024-01-01 08:00:00' + g * interval '7 minutes' "
                             "FROM generate_series(1, 100000) g";

volatile qsizetype g_sink = 0;

// Every value of every row, as the bare side reads a result.
qsizetype readEveryValue(QSqlDatabase &connection, const QString &sql, bool forwardOnly) {
    QSqlQuery query(connection);
    query.setForwardOnly(forwardOnly);
    if (!query.exec(sql))
        throw UserError(query.lastError().text());
    const int columns = query.record().count();
    qsizetype rows = 0;
    while (query.next()) {
        for (int c = 0; c < columns; ++c)
            g_sink = g_sink + query.value(c).isNull();
        ++rows;
    }
    return rows;
}

qsizetype programDates(Database &db) {
    QSqlQuery query = db.run(QString::fromLatin1(storedDates));
    qsizetype days = 0;
    while (query.next())
        days += SqlDialect::fromDbDate(query.value(0)).date().day();
    return days;
}

qsizetype bareDates(QSqlDatabase &connection) {
    QSqlQuery query(connection);
    query.setForwardOnly(true);
    if (!query.exec(QString::fromLatin1(storedDates)))
        throw UserError(query.lastError().text());
    qsizetype days = 0;
    while (query.next())
        days += query.value(0).toDateTime().date().day();
    return days;
}

void printPair(const char *name, double program, double bare) {
    std::printf("  %-44s program %9.0f us   bare %9.0f us   ratio %.2f\n", name, program, bare,
                program / bare);
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: bench_server_components CONNECT-FILE [REPETITIONS]\n");
        return 2;
    }
    const int repetitions = args.size() > 2 ? args.at(2).toInt() : 11;
    LanguageTable::instance().setLines(QStringList(600, QString()));
    try {
        ServerBenchDatabase server(args.at(1), QString::fromLatin1(benchDatabase));
        Database db(server.settings(), QStringLiteral("bench"));
        LargeShopSize size = LargeShopSize::firstDay();
        size.components = 100000;
        LargeShop::build(db, size);
        db.refreshStatistics();
        ComponentService service(db);
        qsizetype programRows = 0, bareRows = 0, bareBufferedRows = 0;
        const QString bareSql = QString::fromLatin1(bareComponentList);
        const std::vector<double> lists = interleavedMedianMicros(
            {[&] { programRows = service.listComponents(ComponentFilter{}).size(); },
             [&] { bareRows = readEveryValue(db.connection(), bareSql, true); },
             [&] { bareBufferedRows = readEveryValue(db.connection(), bareSql, false); }},
            repetitions);
        const double program = lists[0], bare = lists[1], bareBuffered = lists[2];
        if (programRows != bareRows || bareRows != bareBufferedRows)
            throw UserError(QStringLiteral("the program listed %1 rows, the bare SQL %2")
                                .arg(programRows)
                                .arg(bareRows));
        qsizetype programDays = 0, bareDays = 0;
        const std::vector<double> dateReads =
            interleavedMedianMicros({[&] { programDays = programDates(db); },
                                     [&] { bareDays = bareDates(db.connection()); }},
                                    repetitions);
        const double dates = dateReads[0], bareDateRead = dateReads[1];
        if (programDays != bareDays)
            throw UserError(QStringLiteral("the dates read differ"));
        std::printf("components on the server, median of %d:\n", repetitions);
        std::printf("  (%lld active components of 100000)\n", static_cast<long long>(bareRows));
        printPair("all components, active, by name", program, std::min(bare, bareBuffered));
        std::printf("    bare forward-only %9.0f us, bare buffered %9.0f us\n", bare, bareBuffered);
        printPair("100 000 stored dates read", dates, bareDateRead);
    } catch (const MessageError &e) {
        std::fprintf(stderr, "bench_server_components: %s\n", e.what());
        return 1;
    }
    return 0;
}
