// Saving a 10-line sale on a database server, through the program (one serializable
// transaction: the document, its lines, the stock, every check) beside the same inserts and
// updates written by hand in one transaction, at the server's default isolation and at the
// serializable one, in turn round after round. Prints the medians and their ratios.
//
//   bench/bench_server_sale CONNECT-FILE [SALES]
//
// CONNECT-FILE is a connectString.vq of the server (Driver=PostgreSQL, Database= a database
// the user may connect to, e.g. postgres); the benchmark makes its own database
// kovrel_bench_sale there, fills it with 10 000 components and drops it at the end.
#include "ServerBench.h"
#include "Timing.h"
#include "core/Errors.h"
#include "data/Database.h"
#include "lang/LanguageTable.h"
#include "sales/SaleService.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr auto benchDatabase = "kovrel_bench_sale";
constexpr int components = 10000;

void exec(QSqlQuery &query) {
    if (!query.exec())
        throw UserError(query.lastError().text());
}

void fillComponents(Database &db) {
    const int group = db.insertRow("grupe", {{"group_name", "Parts"}, {"random", 1}});
    db.inTransaction([&] {
        for (int i = 0; i < components; ++i)
            db.runRepeated("INSERT INTO component (comp_name, comp_name_key, comp_name_sort, "
                           "number, buy_price, sell_price, f_group_id, aktivna, random) VALUES "
                           "(:name, :name, :name, 1000000, 10, 12, :group, 1, 1)",
                           {{"name", QStringLiteral("part %1").arg(i)}, {"group", group}});
    });
}

SaleDocument tenLineSale(int round) {
    SaleDocument sale;
    sale.saleDate = QDate::currentDate();
    sale.dueDate = sale.saleDate;
    sale.customer.name = QStringLiteral("Counter customer");
    for (int i = 0; i < 10; ++i)
        sale.lines.append({1 + (round * 10 + i * 997) % components, 1 + i % 3, 100.0 + i, 0, {}});
    sale.amounts.rowsSum = sale.amounts.total = 1234.5;
    return sale;
}

// The statements of the bare save, prepared once as a skilled engineer keeps them.
struct BareStatements {
    explicit BareStatements(QSqlDatabase &connection)
        : connection(connection), document(connection), line(connection), stock(connection) {
        document.prepare("INSERT INTO comp_out (kreiraoid, date_enter, predracun, random, "
                         "customer_name, payed, payed_date, samosuma, suma) VALUES "
                         "(1, ?, 0, 4242, ?, 'f', ?, ?, ?) RETURNING out_id");
        line.prepare("INSERT INTO comp_out_data (f_out_id, f_comp_id, price, col, rabatstavka, "
                     "serijskibroj, buy_price) VALUES (?, ?, ?, ?, ?, '', ?)");
        stock.prepare(
            "UPDATE component SET number = number - ?, random = random + 1 WHERE comp_id=?");
    }
    QSqlDatabase &connection;
    QSqlQuery document, line, stock;
};

// The document, its lines and the stock in one transaction, written by hand.
void bareSave(BareStatements &bare, const QString &begin, const SaleDocument &sale) {
    QSqlQuery step(bare.connection);
    step.exec(begin);
    const QString day = sale.saleDate.toString(Qt::ISODate) + QStringLiteral(" 00:00:00.000");
    for (const QVariant &value :
         QVariantList{day, sale.customer.name, day, sale.amounts.rowsSum, sale.amounts.total})
        bare.document.addBindValue(value);
    exec(bare.document);
    bare.document.next();
    const QVariant saleId = bare.document.value(0);
    bare.document.finish();
    for (const SaleLineRecord &l : sale.lines) {
        for (const QVariant &value : QVariantList{saleId, l.componentId, l.unitPrice, l.quantity,
                                                  l.rebatePercent, l.buyPrice})
            bare.line.addBindValue(value);
        exec(bare.line);
        bare.stock.addBindValue(l.quantity);
        bare.stock.addBindValue(l.componentId);
        exec(bare.stock);
    }
    step.exec(QStringLiteral("COMMIT"));
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: bench_server_sale CONNECT-FILE [SALES]\n");
        return 2;
    }
    const int repetitions = args.size() > 2 ? args.at(2).toInt() : 200;
    LanguageTable::instance().setLines(QStringList(600, QString()));
    try {
        ServerBenchDatabase server(args.at(1), QString::fromLatin1(benchDatabase));
        double program = 0, bareDefault = 0, bareSerializable = 0;
        {
            Database db(server.settings(), QStringLiteral("bench"));
            fillComponents(db);
            SaleService service(db, 1);
            int round = 0;
            BareStatements bare(db.connection());
            const std::vector<double> medians = interleavedMedianMicros(
                {[&] { service.saveSale(tenLineSale(++round), CustomerAnswer::LeaveCustomers); },
                 [&] { bareSave(bare, QStringLiteral("BEGIN"), tenLineSale(++round)); },
                 [&] {
                     bareSave(bare, QStringLiteral("BEGIN ISOLATION LEVEL SERIALIZABLE"),
                              tenLineSale(++round));
                 }},
                repetitions);
            program = medians[0];
            bareDefault = medians[1];
            bareSerializable = medians[2];
        }
        std::printf("save a 10-line sale on the server, median of %d:\n", repetitions);
        std::printf("  program (serializable, every check)   %9.0f us\n", program);
        std::printf("  bare, default isolation (read committed) %6.0f us   ratio %.2f\n",
                    bareDefault, program / bareDefault);
        std::printf("  bare, serializable                     %8.0f us   ratio %.2f\n",
                    bareSerializable, program / bareSerializable);
    } catch (const MessageError &e) {
        std::fprintf(stderr, "bench_server_sale: %s\n", e.what());
        return 1;
    }
    return 0;
}
