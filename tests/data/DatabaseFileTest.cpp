/*
 * Tests the SQLite database file: that plain SQLite, without the program, can read it; that name
 * keys are kept through every write; and that databases of older schema versions are upgraded
 * without losing rows. They also check that foreign or newer files are refused and left unchanged,
 * that workstations opening a file at the same moment share one database, and how read-only files
 * and network shares are reported. The DatabaseFiles fixture opens the file through Database, and
 * PlainSqlite reads or changes it directly. Each plain connection is scoped so it is closed before
 * the next Database opens the file.
 */
#include "support/PlainSqlite.h"
#include "support/TestHelpers.h"
#include "support/TestInstallation.h"

#include "core/TextKeys.h"
#include "data/Database.h"
#include "data/Schema.h"
#include "lang/LanguageLine.h"
#include "lang/LanguageTable.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

namespace {

using Rows = QList<QStringList>;

// The schema as any tool lists it, with quoting and spacing normalised.
QStringList schemaOf(const QString &file) {
    // PlainSqlite lists the schema without going through the program.
    PlainSqlite plain(file);
    QStringList objects;
    for (const QStringList &row : plain.rows("SELECT type, name, tbl_name, sql FROM sqlite_master"))
        objects << row.join(" | ").remove(u'"').simplified();
    // Sorted so the order of sqlite_master rows does not matter.
    objects.sort();
    return objects;
}

// Every row of every table, in the columns the first version had (no keys, nothing added).
QMap<QString, Rows> contentOfTables(PlainSqlite &plain) {
    QMap<QString, Rows> content;
    for (const schema::Table &table : schema::tables()) {
        // Tables added after version 0 are skipped, so the upgraded file can be compared with the
        // old one.
        if (table.sinceVersion > 0)
            continue;
        QStringList columns;
        for (const schema::Column &column : table.columns)
            if (column.type != schema::ColumnType::FoldedKey &&
                column.type != schema::ColumnType::SortKey && column.sinceVersion == 0)
                columns << QStringLiteral("\"%1\"").arg(column.name);
        // Ordered by rowid, so a change in row order or in rowids counts as a difference.
        content[table.name] = plain.rows(QStringLiteral("SELECT %1 FROM \"%2\" ORDER BY rowid")
                                             .arg(columns.join(","), table.name));
    }
    return content;
}

QStringList namesOf(const LookupList &list) {
    QStringList names;
    for (const LookupEntry &entry : list)
        names << entry.name;
    return names;
}

// Rows as the first version of the program stored them, names with Serbian letters, and a
// group deleted so that the next id (6) is above every stored one.
const char *version0Rows = R"(
INSERT INTO employee (employee_id, username, password, first_name, last_name, admin, aktivan, random) VALUES (1, 'Šef', 'x', 'Čedomir', 'Đurić', 1, 1, 101), (2, 'prodavac', 'y', 'Ana', 'Ćirić', 0, 1, 102);
INSERT INTO grupe (group_id, group_name, random) VALUES (1, 'Monitori', 1), (2, 'Čitači', 2), (3, 'CD uređaji', 3), (4, 'Diskovi', 4), (5, 'Privremena', 5);
DELETE FROM grupe WHERE group_id = 5;
INSERT INTO proizvodjaci (id, naziv, random) VALUES (1, 'Štark', 1), (2, 'Samsung', 2);
INSERT INTO component (comp_id, comp_name, number, buy_price, sell_price, f_group_id, f_proizvodjac_Id, aktivna, barkod, random) VALUES (1, 'Čitač kartica', 3, 10.5, 12.25, 2, 1, 1, 'abc-1', 7), (2, 'CD-ROM 52x', 0, 5, 6, 3, 2, 1, '', 8), (3, 'Disk 1TB', 4, 40, 50, 4, 2, 0, '', 9);
INSERT INTO company (company_name, city, random) VALUES ('Žica d.o.o.', 'Čačak', 1);
INSERT INTO customers (naziv, grad, aktivan, random) VALUES ('Đorđe Đokić', 'Niš', 1, 1);
INSERT INTO comp_out (date_enter, kreiraoId, customerId, customer_name, out_sifra, suma, random) VALUES ('2024-03-01 10:00:00.000', 1, 1, 'Đorđe Đokić', 'A-1', 24.5, 11);
INSERT INTO comp_out_data (f_out_id, f_comp_id, col, price) VALUES (1, 1, 2, 12.25);
INSERT INTO rate (f_comp_out_id, brojRate, datum, iznos) VALUES (1, 1, '2024-04-01 00:00:00.000', 24.5);
INSERT INTO konfiguracije (config_name, f_component_id, col, konfActive) VALUES ('Kancelarija', 1, 1, 1);
INSERT INTO poverioci (naziv, random) VALUES ('Šuma', 1);
INSERT INTO firmData (firma, garancija) VALUES ('Radnja Čip', 'Garancija 12 meseci');
)";

class DatabaseFiles : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Relies on dir being declared first: members are initialised in declaration order, so dir
    // exists when filePath is called.
    const QString file = dir.filePath("kovreldb.db");

    void SetUp() override { TestInstallation::loadEnglish(); }

    // Defaults to Never, which opens only an existing file; every call builds a fresh Database on
    // the same file.
    std::unique_ptr<Database> open(DatabaseCreation creation = DatabaseCreation::Never,
                                   const QString &name = "files") {
        ConnectionSettings settings;
        settings.sqliteFile = file;
        settings.creation = creation;
        return std::make_unique<Database>(settings, name);
    }
    QString refusalOf(DatabaseCreation creation) {
        // The returned Database is destroyed at once; only the failure's message is kept.
        return failureOf([&] { open(creation); });
    }
    QString message(LanguageLine line) const {
        // The expected text is the language line with the file's native path in place of %1.
        return kovrel::lang(line).arg(QDir::toNativeSeparators(file));
    }

    struct Opening {
        QStringList failures;
        int created = 0;
    };
    // Four workstations open the database at the same moment.
    Opening openTogether(DatabaseCreation creation) {
        constexpr int workstations = 4;
        // Each thread counts itself in, then spins until all four have, so their opens overlap as
        // closely as threads allow.
        std::atomic<int> ready = 0;
        std::atomic<int> created = 0;
        // One list per thread, so no QStringList is written by two threads at once; they are
        // merged after the joins.
        QStringList failures[workstations];
        std::vector<std::thread> threads;
        for (int i = 0; i < workstations; ++i)
            threads.emplace_back([&, i] {
                ++ready;
                while (ready < workstations)
                    std::this_thread::yield();
                try {
                    // Each thread passes its own name.
                    auto db = open(creation, QStringLiteral("workstation%1").arg(i));
                    // Counts how many of the concurrent opens report that they created the
                    // database.
                    created += db->wasCreated() ? 1 : 0;
                } catch (const UserError &e) {
                    failures[i] << e.message();
                }
            });
        for (std::thread &thread : threads)
            thread.join();
        Opening opening;
        for (const QStringList &failure : failures)
            opening.failures << failure;
        opening.created = created;
        return opening;
    }

    // A database of schema version 0 with the given rows.
    void makeVersion0Database(const QString &rows) {
        PlainSqlite old(file);
        // Registered before any script runs, as every use of the old file in these tests does.
        old.registerVersion0Collation();
        old.runScript(
            QString::fromUtf8(contentOf(KOVREL_SOURCE_DIR "/tests/data/version0-schema.sql")));
        old.runScript(rows);
        // One tabele row per stamped table, added by hand here.
        for (const QString &name : schema::stampedTableNames())
            old.runScript(QStringLiteral("INSERT INTO tabele (ime) VALUES ('%1')").arg(name));
    }
};

TEST_F(DatabaseFiles, AnyToolReadsTheDatabaseWithoutTheProgram) {
    {
        // The scope closes the Database before plain SQLite opens the file.
        auto db = open(DatabaseCreation::InExistingFolder);
        const int group = db->insertRow("grupe", {{"group_name", "Čitači"}, {"random", 1}});
        db->insertRow("component",
                      {{"comp_name", "Čitač SD"}, {"f_group_id", group}, {"random", 2}});
    }
    PlainSqlite plain(file);
    EXPECT_EQ(plain.rows("PRAGMA integrity_check"), Rows{{"ok"}});
    const Rows tables = plain.rows("SELECT name FROM sqlite_master WHERE type='table'");
    // Beside ours: the engine's sqlite_sequence, and the search index with its own tables.
    const Rows searchTables =
        plain.rows("SELECT name FROM sqlite_master WHERE type='table' AND name LIKE "
                   "'component_search%'");
    // Besides the schema's tables: sqlite_sequence and the search index's own tables.
    EXPECT_EQ(tables.size(), schema::tables().size() + 1 + searchTables.size());
    // A phrase that starts inside a word ("tač" in "Čitač") still finds the component through the
    // search index.
    EXPECT_EQ(plain.rows("SELECT c.comp_name FROM component_search s JOIN component c ON "
                         "c.comp_id=s.rowid WHERE component_search MATCH '\"tač s\"'"),
              Rows{{"Čitač SD"}});
    // errorOf gives an empty string when the statement runs, so every table must be readable by
    // plain SQLite.
    for (const QStringList &table : tables)
        EXPECT_EQ(plain.errorOf("SELECT * FROM \"" + table.first() + "\""), "")
            << table.first().toStdString();
    // No object may name a collation or anything KOVREL-specific, since another tool would not
    // know it.
    EXPECT_EQ(plain.rows("SELECT name FROM sqlite_master WHERE sql LIKE '%COLLATE%' OR sql LIKE "
                         "'%KOVREL%'"),
              Rows{});
    EXPECT_EQ(plain.rows("PRAGMA user_version"), Rows{{QString::number(schema::currentVersion)}});
    // The key is the lowercase name, and the sort key is the one ShopAlphabet computes from the
    // name.
    EXPECT_EQ(plain.rows("SELECT comp_name_key, comp_name_sort FROM component WHERE "
                         "comp_name_key='čitač sd'"),
              (Rows{{"čitač sd", kovrel::ShopAlphabet::sortKey("Čitač SD")}}));
}

TEST_F(DatabaseFiles, NamesKeepTheirKeysThroughEveryWrite) {
    auto db = open(DatabaseCreation::InExistingFolder);
    const int id = db->insertRow("proizvodjaci", {{"naziv", "Šarp"}, {"random", 7}});
    auto keysOf = [&] {
        const auto row = db->firstRow("SELECT naziv_key, naziv_sort FROM proizvodjaci WHERE id=:id",
                                      {{"id", id}});
        return QStringList{row->value(0).toString(), row->value(1).toString()};
    };
    EXPECT_EQ(keysOf(), (QStringList{"šarp", kovrel::ShopAlphabet::sortKey("Šarp")}));
    // Passes the stamp the row was inserted with; the returned new stamp is what the following
    // updateRow writes.
    const int stamp = db->updateStamped("proizvodjaci", "id", id, 7, {{"naziv", "ŽARKO"}});
    // After writing "ŽARKO", both keys are expected to equal those computed from "žarko".
    EXPECT_EQ(keysOf(), (QStringList{"žarko", kovrel::ShopAlphabet::sortKey("žarko")}));
    db->updateRow("proizvodjaci", "id", id, {{"naziv", "Čip"}, {"random", stamp}});
    EXPECT_EQ(keysOf(), (QStringList{"čip", kovrel::ShopAlphabet::sortKey("čip")}));
    // The database itself refuses a second row with the same name in another letter case.
    EXPECT_THROW(db->insertRow("proizvodjaci", {{"naziv", "ČIP"}}), UserError);
}

TEST_F(DatabaseFiles, UpgradesAVersion0DatabaseKeepingEveryRow) {
    // The file is built as version 0 and then opened with Never, so opening it is what upgrades
    // it.
    makeVersion0Database(QString::fromUtf8(version0Rows));
    Rows before;
    QMap<QString, Rows> rowsBefore;
    {
        // The version 0 rows are read through the old collation before the program touches the
        // file.
        PlainSqlite old(file);
        old.registerVersion0Collation();
        rowsBefore = contentOfTables(old);
    }
    {
        auto db = open();
        EXPECT_FALSE(db->wasCreated());
        // Matches the stored Čitači even with the case of Č and of the other letters changed.
        EXPECT_TRUE(db->isValueTaken("grupe", "group_name", "čITAČI", "group_id"));
        // Shop order: C before Č, so CD uređaji precedes Čitači.
        EXPECT_EQ(namesOf(db->loadGroupList()),
                  (QStringList{"CD uređaji", "Čitači", "Diskovi", "Monitori"}));
        // Shown as last name, first name and then the user name in parentheses.
        EXPECT_EQ(db->getEmployeeDisplayName(1), "Đurić Čedomir (Šef)");
        // The upgrade fills barkod_key from the existing barcode.
        EXPECT_TRUE(db->firstRow("SELECT 1 FROM component WHERE barkod_key='abc-1'"));
    }
    PlainSqlite plain(file);
    EXPECT_EQ(plain.rows("PRAGMA integrity_check"), Rows{{"ok"}});
    // Every version 0 column of every old table holds the same rows in the same rowid order as
    // before.
    EXPECT_EQ(contentOfTables(plain), rowsBefore);
    // The sequence still records the deleted group 5, so the upgrade keeps the next id at 6 rather
    // than reusing 5.
    EXPECT_EQ(plain.rows("SELECT seq FROM sqlite_sequence WHERE name='grupe'"), Rows{{"5"}});

    QTemporaryDir freshDir;
    ConnectionSettings fresh;
    fresh.sqliteFile = freshDir.filePath("kovreldb.db");
    fresh.creation = DatabaseCreation::InExistingFolder;
    { Database made(fresh, "fresh"); }
    // An upgraded file must have the same schema as one created from scratch.
    EXPECT_EQ(schemaOf(file), schemaOf(fresh.sqliteFile));
}

TEST_F(DatabaseFiles, UpgradeRefusesANameTakenTwiceAndChangesNothing) {
    // Disk and DISK fold to the same key, which the upgraded schema holds only once.
    makeVersion0Database("INSERT INTO grupe (group_name) VALUES ('Disk'), ('DISK')");
    const QStringList schemaBefore = schemaOf(file);
    // The message names the first name that clashes and the table it is in.
    EXPECT_EQ(refusalOf(DatabaseCreation::Never),
              kovrel::lang(LanguageLine::DatabaseUpgradeDuplicateName).arg("Disk", "grupe"));
    // Refusal leaves the schema untouched, user_version stays 0 and both rows are kept.
    EXPECT_EQ(schemaOf(file), schemaBefore);
    PlainSqlite old(file);
    old.registerVersion0Collation();
    EXPECT_EQ(old.rows("PRAGMA user_version"), Rows{{"0"}});
    EXPECT_EQ(old.rows("SELECT count(*) FROM grupe"), Rows{{"2"}});
}

TEST_F(DatabaseFiles, RefusesWhatIsNotItsDatabaseAndLeavesItUnchanged) {
    // Creates a real database of ours, closes it and then changes it behind the program's back.
    auto ours = [this](const QString &change) {
        { open(DatabaseCreation::InExistingFolder); }
        PlainSqlite(file).runScript(change);
    };
    const struct {
        const char *what;
        std::function<void()> make;
        LanguageLine line;
    } cases[] = {
        {"an empty file from a failed copy", [&] { writeFile(file, {}); },
         LanguageLine::DatabaseFileEmpty},
        {"a text file", [&] { writeFile(file, "name;price\nmouse;10\n"); },
         LanguageLine::FileIsNotOurDatabase},
        {"another program's database",
         [&] {
             PlainSqlite(file).runScript(
                 "CREATE TABLE notes (x TEXT);\nINSERT INTO notes VALUES ('a')");
         },
         LanguageLine::FileIsNotOurDatabase},
        {"a database without tables", [&] { PlainSqlite(file).runScript("PRAGMA user_version=3"); },
         LanguageLine::FileIsNotOurDatabase},
        {"our tables marked by another program", [&] { ours("PRAGMA application_id=42"); },
         LanguageLine::FileIsNotOurDatabase},
        {"a newer version",
         [&] { ours(QStringLiteral("PRAGMA user_version=%1").arg(schema::currentVersion + 1)); },
         LanguageLine::DatabaseFromNewerVersion},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        c.make();
        // Taken before the open attempt, so any write to the file by the refused open is caught
        // below.
        const QByteArray before = contentOf(file);
        // Even where it may create a database, the program takes over no file.
        EXPECT_EQ(refusalOf(DatabaseCreation::WithFolder), message(c.line));
        EXPECT_EQ(contentOf(file), before);
        // A refused open must not leave a write-ahead log beside the file.
        EXPECT_FALSE(QFile::exists(file + "-wal"));
        // Removed so the next case starts from no file.
        QFile::remove(file);
    }
}

TEST_F(DatabaseFiles, WorkstationsStartingANewDatabaseTogetherShareOne) {
    // Five rounds, because an overlap of the four opens that goes wrong may not show in every run.
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        const Opening opening = openTogether(DatabaseCreation::WithFolder);
        EXPECT_EQ(opening.failures, QStringList());
        // Exactly one of the four opens reports creating the database.
        EXPECT_EQ(opening.created, 1);
        // The stamp rows are written once, not once per workstation.
        EXPECT_EQ(PlainSqlite(file).rows("SELECT count(*) FROM tabele"), Rows{{"13"}});
        QFile::remove(file);
    }
}

TEST_F(DatabaseFiles, WorkstationsStartingTogetherUpgradeAnOldDatabaseOnce) {
    makeVersion0Database(QString::fromUtf8(version0Rows));
    const Opening opening = openTogether(DatabaseCreation::Never);
    EXPECT_EQ(opening.failures, QStringList());
    // Upgrading is not creating, so none of the four reports a new database.
    EXPECT_EQ(opening.created, 0);
    PlainSqlite plain(file);
    EXPECT_EQ(plain.rows("PRAGMA user_version"), Rows{{QString::number(schema::currentVersion)}});
    // Ordered by the sort key, the folded keys come out in shop order, which shows the upgrade
    // filled both keys.
    EXPECT_EQ(plain.rows("SELECT group_name_key FROM grupe ORDER BY group_name_sort"),
              (Rows{{"cd uređaji"}, {"čitači"}, {"diskovi"}, {"monitori"}}));
}

TEST_F(DatabaseFiles, AVersion1DatabaseGetsTheCoveringIndexesOfTheOverviews) {
    { open(DatabaseCreation::InExistingFolder); }
    // Turns a current file back into version 1 by dropping the two newer indexes and restoring the
    // old one.
    PlainSqlite(file).runScript(
        "DROP INDEX ix_comp_out_sales_by_date;\nDROP INDEX ix_comp_out_data_lines;\n"
        "CREATE INDEX ix_comp_out_data_f_out_id ON comp_out_data (f_out_id);\n"
        "PRAGMA user_version=1");
    { open(); }
    PlainSqlite plain(file);
    EXPECT_EQ(plain.rows("SELECT name FROM sqlite_master WHERE name LIKE 'ix_comp_out_%' AND name "
                         "IN ('ix_comp_out_sales_by_date', 'ix_comp_out_data_lines', "
                         "'ix_comp_out_data_f_out_id') ORDER BY name"),
              (Rows{{"ix_comp_out_data_lines"}, {"ix_comp_out_sales_by_date"}}));
    EXPECT_EQ(plain.rows("PRAGMA user_version"), Rows{{QString::number(schema::currentVersion)}});
}

// A database kept before the stock ledger gets it, opening with each component's stock, and
// the minimum and maximum stock; the stock verifies at once.
TEST_F(DatabaseFiles, AVersion5DatabaseGetsItsLedgerWithTheOpeningStock) {
    { open(DatabaseCreation::InExistingFolder); }
    // Rebuilds the version 5 shape by dropping the ledger tables and the min and max stock
    // columns, with stocks of 12, 0 and -2.
    PlainSqlite(file).runScript(
        "DROP TABLE stock_ledger;\nDROP TABLE stocktakes;\nDROP TABLE stocktake_lines;\n"
        "ALTER TABLE component DROP COLUMN min_stock;\n"
        "ALTER TABLE component DROP COLUMN max_stock;\n"
        "INSERT INTO component (comp_id, comp_name, comp_name_key, number) VALUES "
        "(4, 'RAM', 'ram', 12), (7, 'SSD', 'ssd', 0), (9, 'Fan', 'fan', -2);\n"
        "PRAGMA user_version=5");
    { open(); }
    PlainSqlite plain(file);
    EXPECT_EQ(plain.rows("SELECT f_comp_id, pieces, balance_after, cause FROM stock_ledger "
                         "ORDER BY ledger_id"),
              (Rows{{"4", "12", "12", "0"}, {"9", "-2", "-2", "0"}}));
    EXPECT_EQ(plain.rows("SELECT min_stock, max_stock FROM component WHERE comp_id=4"),
              (Rows{{"0", "0"}}));
    EXPECT_EQ(plain.rows("PRAGMA user_version"), Rows{{QString::number(schema::currentVersion)}});
}

TEST_F(DatabaseFiles, ReadOnlyDatabaseIsReportedInTheUsersLanguage) {
    { open(DatabaseCreation::InExistingFolder); }
    FilePermissionsEnforced permissions;
    // Without enforced permissions a read-only file or folder could not be produced, so the test
    // is skipped.
    if (!permissions.enforced())
        GTEST_SKIP() << "file permissions cannot be enforced for this user";
    // Replaces that language line, so the refusal must show exactly this text with the path in
    // place of %1.
    LanguageTable::instance().setLine(368, "Baza %1 može samo da se čita. Pitajte administratora.");
    using P = QFile::Permission;
    // A folder needs the execute bit as well, so this set is used to restore the folder.
    const QFile::Permissions writable = P::ReadOwner | P::WriteOwner | P::ExeOwner;
    const struct {
        const char *what;
        QFile::Permissions file, folder;
    } cases[] = {
        {"read-only file", P::ReadOwner, writable},
        {"read-only folder", P::ReadOwner | P::WriteOwner, P::ReadOwner | P::ExeOwner},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QFile::setPermissions(file, c.file);
        QFile::setPermissions(dir.path(), c.folder);
        EXPECT_EQ(refusalOf(DatabaseCreation::Never),
                  "Baza " + QDir::toNativeSeparators(file) +
                      " može samo da se čita. Pitajte administratora.");
        // Write access is restored before the next case and before the temporary folder is
        // removed.
        QFile::setPermissions(dir.path(), writable);
        QFile::setPermissions(file, P::ReadOwner | P::WriteOwner);
        // A reader that may not write leaves its shared-memory files behind.
        QFile::remove(file + "-wal");
        QFile::remove(file + "-shm");
    }
}

} // namespace

namespace {

// WAL needs every process on one host: a folder on a network share is refused unless the
// shop chose the rollback journal, and Journal=DELETE switches an existing file to it.
TEST(NetworkShare, ShareTypesAreToldFromLocalOnes) {
    struct Case {
        unsigned long type;
        bool network;
    } cases[] = {{0x6969, true},  {0xFF534D42, true},  {0xFE534D42, true},  {0x517B, true},
                 {0xEF53, false}, {0x01021994, false}, {0x9123683E, false}, {0x58465342, false}};
    for (const Case &c : cases)
        EXPECT_EQ(databasefile::isNetworkFileSystemType(c.type), c.network) << std::hex << c.type;
    QTemporaryDir local;
    // The system's temporary folder is expected to be on a local file system.
    EXPECT_FALSE(databasefile::isOnNetworkShare(local.path()));
    const QString message = databasefile::networkShareMessage("/mnt/shop");
    // The message must name both ways out: copying the database and switching the journal.
    EXPECT_TRUE(message.contains("--copy-db-to"));
    EXPECT_TRUE(message.contains("Journal=DELETE"));
}

TEST(NetworkShare, JournalDeleteSwitchesTheFileFromWal) {
    TestInstallation inst(false);
    const QString folder = inst.folders().database;
    // Opens a fresh Database on each call, so every call reads the current connectString.vq.
    const auto journalMode = [&] {
        Database db(Database::connectionSettingsFor(folder, folder), "journal");
        return db.scalar("PRAGMA journal_mode").toString();
    };
    inst.openDatabase(false);
    inst.closeDatabase();
    // Without a connect string the file is opened in WAL mode.
    EXPECT_EQ(journalMode(), "wal");
    writeFile(folder + "/connectString.vq", "Driver=SQLite\nJournal=DELETE\n");
    // Journal=DELETE switches the existing WAL file to the rollback journal on the next open.
    EXPECT_EQ(journalMode(), "delete");
    writeFile(folder + "/connectString.vq", "Journal=Sometimes\n");
    // An unknown journal value is refused, and the message lists the accepted settings.
    EXPECT_TRUE(failureOf([&] { journalMode(); }).contains("Journal=DELETE or Journal=WAL"));
}

} // namespace
