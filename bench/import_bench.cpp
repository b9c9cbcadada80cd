// A supplier's price list of 5 000 components imported into the catalogue of a large shop,
// beside the bare inserts of the same rows: one INSERT prepared once, its values (with the
// stored name and bar code keys) worked out beforehand, in one transaction. The import checks
// every row (names, bar codes, groups), records its batch with the stamps an undo needs and
// reads the statistics of the table again; it should stay within twice the bare inserts.
// Then the same list a month later with new prices (5 000 updates through the stamps) beside
// the bare updates, and the statistics refresh alone beside the full one it replaced.
//
//   bench/bench_import [--shop-folder DIR] [--small] [--rows N] [--runs N]
//       (default: large-shop/ in the current folder, built there on the first run; --small
//        builds a tenth of the large shop in large-shop-small/). The shop is used through a
//        copy of its file, so it stays untouched.
#include "LargeShop.h"
#include "Timing.h"

#include "core/Errors.h"
#include "core/Stamps.h"
#include "data/Database.h"
#include "data/Schema.h"
#include "import/ImportService.h"
#include "lang/LanguageTable.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>

namespace {

QString componentName(int i) {
    return QStringLiteral("Čip model %1 rev %2").arg(i).arg(i % 7);
}
QString barCode(int i) {
    return QStringLiteral("860%1").arg(i, 9, 10, QChar(u'0'));
}

// The price list: name, bar code, quantity, buy and sell price (decimal commas), group.
ImportRequest priceList(int rows, int priceRise, const QStringList &groups) {
    ImportRequest request;
    request.kind = ImportKind::Components;
    request.fileName = QStringLiteral("cenovnik.csv");
    request.headers = {"Naziv", "Barkod", "Količina", "Nabavna cena", "Prodajna cena", "Grupa"};
    for (int i = 0; i < rows; ++i)
        request.rows.append({componentName(i), barCode(i), QString::number(i % 50),
                             QStringLiteral("%1,5").arg(10 + i % 100),
                             QStringLiteral("%1,25").arg(12 + i % 100 + priceRise),
                             groups.at(i % groups.size())});
    request.mapping = mapHeaders(importKindInfo(request.kind), request.headers);
    request.options.dryRun = false;
    request.creatorId = 1;
    return request;
}

QSqlQuery prepared(Database &db, const QString &sql) {
    QSqlQuery query(db.connection());
    if (!query.prepare(sql))
        throw UserError(query.lastError().text());
    return query;
}

void exec(QSqlQuery &query) {
    if (!query.exec())
        throw UserError(query.lastError().text());
}

// The rows of the price list as the component table stores them, keys included.
QList<QVariantMap> storedRows(int rows, const QList<int> &groupIds) {
    QList<QVariantMap> stored;
    for (int i = 0; i < rows; ++i) {
        QVariantMap row{{"comp_name", componentName(i)},
                        {"barkod", barCode(i)},
                        {"number", i % 50},
                        {"buy_price", 10.5 + i % 100},
                        {"sell_price", 12.25 + i % 100},
                        {"f_group_id", groupIds.at(i % groupIds.size())},
                        {"aktivna", 1},
                        {"random", kovrel::nextRandomStamp()},
                        {"kreiraoId", 1}};
        schema::addKeyColumns(QStringLiteral("component"), row);
        stored << row;
    }
    return stored;
}

void bareInserts(Database &db, const QList<QVariantMap> &rows) {
    const QStringList columns = rows.first().keys();
    QStringList placeholders(columns.size(), QStringLiteral("?"));
    db.inTransaction([&] {
        QSqlQuery insert = prepared(db, QStringLiteral("INSERT INTO component (%1) VALUES (%2)")
                                            .arg(columns.join(u','), placeholders.join(u',')));
        for (const QVariantMap &row : rows) {
            int i = 0;
            for (auto it = row.cbegin(); it != row.cend(); ++it)
                insert.bindValue(i++, it.value());
            exec(insert);
        }
    });
}

void bareUpdates(Database &db, int firstId, int rows, int priceRise) {
    db.inTransaction([&] {
        QSqlQuery update = prepared(db, QStringLiteral("UPDATE component SET sell_price=?, "
                                                       "random=random+1 WHERE comp_id=?"));
        for (int i = 0; i < rows; ++i) {
            update.bindValue(0, 12.25 + i % 100 + priceRise);
            update.bindValue(1, firstId + i);
            exec(update);
        }
    });
}

class Bench {
public:
    Bench(Database &db, int rows, int runs) : m_db(db), m_rows(rows), m_runs(runs) {
        QSqlQuery query = db.run(QStringLiteral("SELECT group_id, group_name FROM grupe"));
        while (query.next()) {
            m_groupIds << query.value(0).toInt();
            m_groupNames << query.value(1).toString();
        }
        m_lastShopId = db.scalar(QStringLiteral("SELECT max(comp_id) FROM component")).toInt();
    }

    // Takes the rows a case added away again, so that every run meets the shop as it was.
    void restoreShop() {
        m_db.inTransaction([&] {
            m_db.run(QStringLiteral("DELETE FROM component WHERE comp_id > :id"),
                     {{"id", m_lastShopId}});
            m_db.run(QStringLiteral("DELETE FROM import_changes"));
            m_db.run(QStringLiteral("DELETE FROM import_batches"));
        });
    }

    double timed(const std::function<void()> &before, const std::function<void()> &operation) {
        std::vector<double> times;
        for (int i = 0; i < m_runs; ++i) {
            restoreShop();
            before();
            times.push_back(medianMicros(operation, 1) / 1e6);
        }
        std::sort(times.begin(), times.end());
        return times.at(times.size() / 2);
    }

    void run() {
        const ImportRequest first = priceList(m_rows, 0, m_groupNames);
        const ImportRequest next = priceList(m_rows, 3, m_groupNames);
        const auto import = [&](const ImportRequest &request, int expected, int ImportResult::*of) {
            const ImportResult result = ImportService(m_db).run(request);
            if (result.*of != expected || !result.refused.isEmpty())
                throw UserError(
                    QStringLiteral("the import took %1 of %2 rows").arg(result.*of).arg(expected));
        };
        const auto nothing = [] {};
        const double imported =
            timed(nothing, [&] { import(first, m_rows, &ImportResult::inserted); });
        const QList<QVariantMap> rows = storedRows(m_rows, m_groupIds);
        const double inserted = timed(nothing, [&] { bareInserts(m_db, rows); });
        const auto firstImport = [&] { import(first, m_rows, &ImportResult::inserted); };
        const double reimported =
            timed(firstImport, [&] { import(next, m_rows, &ImportResult::updated); });
        const double updated =
            timed(firstImport, [&] { bareUpdates(m_db, m_lastShopId + 1, m_rows, 3); });
        restoreShop();
        const double tableStatistics =
            timed(nothing, [&] { m_db.refreshStatistics({"component"}); });
        const double fullStatistics = timed(nothing, [&] { m_db.refreshStatistics(); });

        std::printf("median of %d runs, %d rows\n", m_runs, m_rows);
        std::printf("import of a new price list (program)    %8.3f s\n", imported);
        std::printf("bare inserts of the same rows           %8.3f s   ratio %.2f\n", inserted,
                    imported / inserted);
        std::printf("import of new prices (program, updates) %8.3f s\n", reimported);
        std::printf("bare updates of the prices              %8.3f s   ratio %.2f\n", updated,
                    reimported / updated);
        std::printf("statistics of the component table       %8.3f s   (in the imports above)\n",
                    tableStatistics);
        std::printf("statistics of every table (as before)   %8.3f s\n", fullStatistics);
    }

private:
    Database &m_db;
    int m_rows;
    int m_runs;
    QList<int> m_groupIds;
    QStringList m_groupNames;
    int m_lastShopId = 0;
};

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const ShopArguments shop = ShopArguments::from(args);
    const int rows = std::max(1, argumentAfter(args, QStringLiteral("--rows")).toInt());
    const QString runs = argumentAfter(args, QStringLiteral("--runs"));
    LanguageTable::instance().setLines({});
    try {
        QTemporaryDir work;
        std::unique_ptr<Database> db = LargeShop::openCopy(shop.folder, work.path(), shop.size);
        std::printf("shop %s (a copy): %d components\n", qPrintable(shop.folder),
                    db->scalar(QStringLiteral("SELECT count(*) FROM component")).toInt());
        Bench(*db, args.contains(QStringLiteral("--rows")) ? rows : 5000,
              runs.isEmpty() ? 3 : std::max(1, runs.toInt()))
            .run();
    } catch (const MessageError &e) {
        std::fprintf(stderr, "bench_import: %s\n", e.what());
        return 1;
    }
    return 0;
}
