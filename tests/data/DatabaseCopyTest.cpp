#include "support/TestHelpers.h"
#include "support/TestInstallation.h"

#include "data/Database.h"
#include "data/DatabaseCopy.h"
#include "data/Schema.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using T = schema::ColumnType;

// A value as both engines must give it back: by the column's type, dates as moments (a date
// the file kept as empty text is no date on either side).
QString comparable(const QVariant &value, T type) {
    if (type == T::DateTime) {
        const QDateTime date = SqlDialect::fromDbDate(value);
        return date.isValid() ? date.toString(Qt::ISODateWithMs) : QStringLiteral("no date");
    }
    if (value.isNull())
        return QStringLiteral("NULL");
    switch (type) {
    case T::Float:
    case T::OptionalFloat:
        return QString::number(value.toDouble(), 'g', 17); // every bit of the amount
    case T::Text:
    case T::FoldedKey:
    case T::SortKey:
        return u'"' + value.toString() + u'"';
    default:
        return QString::number(value.toLongLong());
    }
}

// Every row of the table, each as its values one after another, sorted.
QStringList rowsOf(Database &db, const schema::Table &table) {
    QStringList columns;
    for (const schema::Column &column : table.columns)
        columns << SqlDialect::quotedName(QString::fromLatin1(column.name));
    QSqlQuery query = db.run(
        QStringLiteral("SELECT %1 FROM %2")
            .arg(columns.join(u','), SqlDialect::quotedName(QString::fromLatin1(table.name))));
    QStringList rows;
    while (query.next()) {
        QStringList values;
        for (int i = 0; i < table.columns.size(); ++i)
            values << comparable(query.value(i), table.columns.at(i).type);
        rows << values.join(u'|');
    }
    rows.sort();
    return rows;
}

class DatabaseCopying : public ::testing::TestWithParam<TestEngine> {
protected:
    void SetUp() override {
        if (GetParam() == TestEngine::PostgreSQL && !testServerConfigured())
            GTEST_SKIP() << "no PostgreSQL server configured (KOVREL_TEST_PG_CONNECT)";
    }

    // More components than fill whole statements of the copy, customers fewer than one, and
    // the values that are easiest to lose: quotes, letters beyond ASCII, NULLs, cents,
    // dates, a date kept as empty text.
    void fillSource(Database &db) {
        db.inTransaction([&] {
            const int group = db.insertRow("grupe", {{"group_name", "Diskovi"}, {"random", 3}});
            for (int i = 0; i < components; ++i)
                db.insertRow("component",
                             {{"comp_name", QString::fromUtf8("Čip \"%1\" d'Or \\ ž").arg(i)},
                              {"f_group_id", group},
                              {"number", i % 7 - 3},
                              {"buy_price", 0.1 + i / 100.0},
                              {"sell_price", i % 3 ? QVariant(1e9 / (i + 1)) : QVariant(0.0)},
                              {"barkod", i % 2 ? QStringLiteral("860%1").arg(i) : QString()},
                              {"random", i}});
            for (int i = 0; i < 7; ++i)
                db.insertRow("customers",
                             {{"naziv", QString::fromUtf8("Kupac Đ %1").arg(i)}, {"random", i}});
            db.run("INSERT INTO dugovanja (opis, datum, dugovanje) VALUES "
                   "('dated', :d, 12.5), ('no date', NULL, 0.01), ('', '', -3.75)",
                   {{"d", SqlDialect::toDbDate(QDateTime(QDate(2025, 1, 2), QTime(9, 30, 1)))}});
            // Lines of a table without an id, an unknown buy price among them.
            db.run("INSERT INTO comp_out_data (f_out_id, f_comp_id, col, price, serijskiBroj, "
                   "buy_price) VALUES (1, 1, 2, 9.99, 'SN-1', NULL), (1, 2, 1, 0.3, '', 0.1)");
        });
    }

    static constexpr int components = 1001;
};

TEST_P(DatabaseCopying, EveryRowAndValueArrivesWhenTheRowsFillNoWholeStatement) {
    TestInstallation source;
    fillSource(source.db());
    QTemporaryDir folder;
    std::unique_ptr<TestServerDatabase> server;
    ConnectionSettings settings;
    if (GetParam() == TestEngine::PostgreSQL) {
        server = std::make_unique<TestServerDatabase>();
        settings = Database::parseConnectString(server->connectString());
        settings.creation = DatabaseCreation::LeaveEmpty;
    } else {
        settings.sqliteFile = folder.filePath("copy.db");
        settings.creation = DatabaseCreation::InExistingFolder;
    }
    Database target(settings, "copy-target");
    // The server gets its tables from the copy (--copy-db-to); a file has them already (the
    // snapshot of a server's backup).
    const qint64 copied = GetParam() == TestEngine::PostgreSQL
                              ? databasecopy::copyAll(source.db(), target)
                              : databasecopy::replaceAllRows(source.db(), target);

    qint64 rows = 0;
    for (const schema::Table &table : schema::tables()) {
        const QStringList from = rowsOf(source.db(), table);
        rows += from.size();
        EXPECT_EQ(rowsOf(target, table), from) << table.name;
    }
    EXPECT_EQ(copied, rows);
    EXPECT_EQ(target.scalar("SELECT count(*) FROM component").toInt(), components);
    EXPECT_GT(target.insertRow("customers", {{"naziv", "Next"}}), 7) << "ids go on";
}

KOVREL_ON_EVERY_ENGINE(DatabaseCopying);

} // namespace
