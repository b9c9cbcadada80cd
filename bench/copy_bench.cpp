// The copy of a large shop into a new database, the work of `kovrel --copy-db-to` (every
// table's rows, the id sequences, the count and sum checks, in one transaction):
//  - to a new database file, beside the engine's own copy of the same rows into the same
//    schema (ATTACH and INSERT ... SELECT, with no check), the most a copy through SQL can do;
//  - to a database of its own on a PostgreSQL server, when a connection file is given
//    (--server FILE, or KOVREL_TEST_PG_CONNECT as the test server sets it).
// Prints the seconds and rows per second of each.
//
//   bench/bench_copy [--shop-folder DIR] [--small] [--server CONNECT-FILE] [--server-only]
//       (default: large-shop/ in the current folder, built there on the first run; --small
//        builds a tenth of the large shop in large-shop-small/). The shop is read from a copy.
#include "LargeShop.h"
#include "ServerBench.h"
#include "Timing.h"

#include "core/Errors.h"
#include "data/Database.h"
#include "data/DatabaseCopy.h"
#include "data/Schema.h"
#include "lang/LanguageTable.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>

namespace {

constexpr auto benchDatabase = "kovrel_bench_copy";

// A new database file of the program's schema, in `folder`.
std::unique_ptr<Database> newShopFile(const QString &folder, const QString &name) {
    QDir().mkpath(folder);
    ConnectionSettings settings;
    settings.sqliteFile = QDir(folder).filePath(QStringLiteral("kovreldb.db"));
    settings.creation = DatabaseCreation::InExistingFolder;
    return std::make_unique<Database>(settings, name);
}

// The engine copies the rows itself: the yardstick of the copy to a file.
qint64 engineCopy(Database &target, const QString &sourceFile) {
    target.run(QStringLiteral("ATTACH DATABASE :file AS source"), {{"file", sourceFile}});
    qint64 rows = 0;
    target.inTransaction([&] {
        for (const schema::Table &table : schema::tables()) {
            const QString name = SqlDialect::quotedName(QString::fromLatin1(table.name));
            target.run(QStringLiteral("DELETE FROM main.%1").arg(name));
            QStringList columns;
            for (const schema::Column &column : table.columns)
                columns << SqlDialect::quotedName(QString::fromLatin1(column.name));
            const QString list = columns.join(u',');
            rows += target
                        .run(QStringLiteral("INSERT INTO main.%1 (%2) SELECT %2 FROM source.%1")
                                 .arg(name, list))
                        .numRowsAffected();
        }
    });
    target.run(QStringLiteral("DETACH DATABASE source"));
    return rows;
}

void printCopy(const char *what, qint64 rows, double time) {
    std::printf("%-44s %8.2f s  %9lld rows  %9.0f rows/s\n", what, time,
                static_cast<long long>(rows), rows / time);
}

// copyAll into an empty database of its own on the server, as --copy-db-to does.
void copyToServer(Database &source, const QString &connectFile) {
    const ServerBenchDatabase bench(connectFile, QString::fromLatin1(benchDatabase));
    ConnectionSettings settings = bench.settings();
    settings.creation = DatabaseCreation::LeaveEmpty;
    qint64 rows = 0;
    double time = 0;
    {
        Database server(settings, QStringLiteral("bench-server"));
        time = seconds([&] { rows = databasecopy::copyAll(source, server); });
    }
    printCopy("copy to an empty server database (program)", rows, time);
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const ShopArguments shop = ShopArguments::from(args);
    QString server = argumentAfter(args, QStringLiteral("--server"));
    if (server.isEmpty())
        server = qEnvironmentVariable("KOVREL_TEST_PG_CONNECT");
    LanguageTable::instance().setLines({});
    try {
        QTemporaryDir work;
        std::unique_ptr<Database> source =
            LargeShop::openCopy(shop.folder, work.filePath(QStringLiteral("shop")), shop.size);
        const QString sourceFile = source->settings().sqliteFile;
        std::printf("shop %s: %.1f MiB\n", qPrintable(shop.folder),
                    QFileInfo(sourceFile).size() / 1048576.0);

        if (args.contains(QStringLiteral("--server-only"))) {
            copyToServer(*source, server);
            return 0;
        }
        qint64 rows = 0;
        std::unique_ptr<Database> target =
            newShopFile(work.filePath(QStringLiteral("program")), QStringLiteral("bench-program"));
        const double program =
            seconds([&] { rows = databasecopy::replaceAllRows(*source, *target); });
        target.reset();
        printCopy("copy to a new database file (program)", rows, program);

        qint64 engineRows = 0;
        std::unique_ptr<Database> reference =
            newShopFile(work.filePath(QStringLiteral("engine")), QStringLiteral("bench-engine"));
        const double engine = seconds([&] { engineRows = engineCopy(*reference, sourceFile); });
        reference.reset();
        printCopy("the engine's own copy (INSERT ... SELECT)", engineRows, engine);
        std::printf("%-44s %8.2f\n", "ratio program / engine", program / engine);

        if (!server.isEmpty())
            copyToServer(*source, server);
        else
            std::printf("no server given (--server FILE or KOVREL_TEST_PG_CONNECT): the copy "
                        "to a server is not measured\n");
    } catch (const MessageError &e) {
        std::fprintf(stderr, "bench_copy: %s\n", e.what());
        return 1;
    }
    return 0;
}
