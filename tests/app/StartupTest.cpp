#include "app/Startup.h"
#include "app/FirstRunDialog.h"
#include "core/Errors.h"
#include "core/InitFile.h"
#include "data/Database.h"
#include "data/PasswordHash.h"
#include "data/Schema.h"
#include "data/Session.h"
#include "lang/LanguageTable.h"
#include "support/TestHelpers.h"
#include "support/TestInstallation.h"

#include <QDir>
#include <QFile>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTextStream>
#include <gtest/gtest.h>

namespace {

int runInitDb(const QString &home, const QString &admin, QString input, QString *errors) {
    QTextStream in(&input), out(new QString), err(errors);
    return kovrel::initDatabase(home, admin, in, out, err);
}

class InitDb : public ::testing::TestWithParam<TestEngine> {};

TEST_P(InitDb, CreatesTheSchemaAndAHashedAdministratorOnce) {
    TestInstallation inst(false, GetParam());
    QString errors;
    ASSERT_EQ(runInitDb(inst.home(), "boss", "Tajna lozinka\nignored\n", &errors), 0)
        << errors.toStdString();

    Database db(Database::connectionSettingsFor(inst.folders().database, inst.folders().database),
                "verify");
    for (const schema::Table &table : schema::tables())
        EXPECT_EQ(db.conn().record(QString(table.name).toLower()).count(), table.columns.size())
            << table.name;
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tabele").toInt(), 13);
    const auto row = db.firstRow("SELECT username, password, admin, aktivan FROM employee");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->value(0).toString(), "boss");
    EXPECT_NE(row->value(1).toString(), "Tajna lozinka");
    EXPECT_TRUE(kovrel::verifyPassword(row->value(1).toString(), "Tajna lozinka"));
    EXPECT_EQ(row->value(2).toInt(), 1);
    EXPECT_EQ(row->value(3).toInt(), 1);

    if (inst.engine() == TestEngine::SQLite) {
        QFile file(db.conn().databaseName());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_FALSE(file.readAll().contains("Tajna lozinka"));
    }

    errors.clear();
    EXPECT_NE(runInitDb(inst.home(), "second", "pw\n", &errors), 0);
    EXPECT_TRUE(errors.contains("already has employees"));
    EXPECT_EQ(db.scalar("SELECT count(*) FROM employee").toInt(), 1);
}

KOVREL_ON_EVERY_ENGINE(InitDb);

int runCopyDbTo(const QString &home, const QString &connectFile, QString *errors) {
    QTextStream out(new QString), err(errors);
    return kovrel::copyDatabaseTo(home, connectFile, out, err);
}

// A shop on a database file moved to an empty server database: every row with its id, the
// next ids past the copied ones, and the shop switched over; a database that is not empty
// is refused and nothing is switched.
TEST(CopyDbTo, MovesEveryRowToTheServerAndSwitchesTheShop) {
    if (!testServerConfigured())
        GTEST_SKIP() << "no PostgreSQL server configured (KOVREL_TEST_PG_CONNECT)";
    TestInstallation inst;
    Database &file = inst.db();
    file.insertRow("grupe", {{"group_name", QString::fromUtf8("Čipovi")}, {"random", 5}});
    const int gone = file.insertRow("grupe", {{"group_name", "Gone"}, {"random", 6}});
    const int disks = file.insertRow("grupe", {{"group_name", "Disks"}, {"random", 7}});
    file.run("DELETE FROM grupe WHERE group_id=:id", {{"id", gone}});
    file.insertRow("component", {{"comp_name", "SSD 1TB"},
                                 {"f_group_id", disks},
                                 {"buy_price", 45.1},
                                 {"sell_price", 59.99},
                                 {"number", 3}});
    file.insertRow("customers", {{"naziv", "Mika"}});
    file.run("INSERT INTO dugovanja (opis, datum, dugovanje) VALUES ('old', :d, 12.5)",
             {{"d", QDateTime(QDate(2025, 1, 2), QTime(9, 30))}});
    inst.closeDatabase();

    TestServerDatabase server;
    const QString connectFile = inst.home() + "/server.vq";
    QFile connect(connectFile);
    ASSERT_TRUE(connect.open(QIODevice::WriteOnly));
    connect.write(server.connectString().toUtf8());
    connect.close();

    QString errors;
    ASSERT_EQ(runCopyDbTo(inst.home(), connectFile, &errors), 0) << errors.toStdString();
    const ConnectionSettings switched =
        Database::connectionSettingsFor(inst.folders().database, inst.folders().database);
    ASSERT_EQ(switched.backend, SqlDialect::Backend::PostgreSQL);
    Database db(switched, "copied");
    EXPECT_EQ(db.scalar("SELECT group_name FROM grupe WHERE group_id=:id", {{"id", disks}}),
              "Disks");
    EXPECT_EQ(db.scalar("SELECT count(*) FROM grupe").toInt(), 2);
    EXPECT_EQ(db.scalar("SELECT sell_price FROM component").toDouble(), 59.99);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM employee").toInt(), 1);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM customers").toInt(), 1);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tabele").toInt(), 13);
    EXPECT_EQ(SqlDialect::fromDbDate(db.scalar("SELECT datum FROM dugovanja")),
              QDateTime(QDate(2025, 1, 2), QTime(9, 30)));
    EXPECT_TRUE(db.isValueTaken("grupe", "group_name", QString::fromUtf8("čipovi"), "group_id"));
    EXPECT_GT(db.insertRow("grupe", {{"group_name", "Cases"}}), disks) << "ids go on";

    errors.clear();
    EXPECT_EQ(runCopyDbTo(inst.home(), connectFile, &errors), 1);
    EXPECT_TRUE(errors.contains("already on a server")) << errors.toStdString();
}

// Settings lines 4 and 5 naming folder as the database folder.
void writeSettingsNaming(const QString &home, const QString &folder) {
    QFile file(home + "/initFile.vq");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("w=170\r\nr=6\r\nm=NO\r\nf=###0.00\r\nd=ENABLED\r\nf=" + folder.toUtf8() + "\r\n");
}

TEST(InitDb, CreatesTheDatabaseInAConfiguredFolderOnlyWhenTheFolderExists) {
    TestInstallation inst(false);
    QTemporaryDir share;
    const QString missing = share.filePath("unmounted");
    writeSettingsNaming(inst.home(), missing);
    QString errors;
    EXPECT_EQ(runInitDb(inst.home(), "boss", "pw\n", &errors), 1);
    EXPECT_EQ(errors, "kovrel: " + kovrel::lang(363).arg(missing) + "\n");
    EXPECT_FALSE(QFileInfo::exists(missing));

    writeSettingsNaming(inst.home(), share.path());
    errors.clear();
    EXPECT_EQ(runInitDb(inst.home(), "boss", "pw\n", &errors), 0) << errors.toStdString();
    EXPECT_TRUE(QFileInfo::exists(share.filePath("kovreldb.db")));
    EXPECT_FALSE(QFileInfo::exists(inst.folders().database + "/kovreldb.db"));
}

// A normal start makes a new database only in the default folder: a configured one that is
// missing (an unmounted share) or empty would give that workstation a shop of its own.
TEST(Startup, CreatesTheDatabaseOnlyWhereTheShopKeepsIt) {
    TestInstallation inst(false);
    const QString defaultFile = inst.folders().database + "/kovreldb.db";
    enum Folder { Default, DefaultMissing, Configured, ConfiguredMissing };
    const struct {
        const char *what;
        Folder folder;
        bool databaseThere;
        kovrel::DatabaseUse use;
        int refusalLine; // 0: opens
    } cases[] = {
        {"first start", Default, false, kovrel::DatabaseUse::Start, 0},
        {"first start without the default folder", DefaultMissing, false,
         kovrel::DatabaseUse::Start, 0},
        {"shared folder with the database", Configured, true, kovrel::DatabaseUse::Start, 0},
        {"unmounted shared folder", ConfiguredMissing, false, kovrel::DatabaseUse::Start, 363},
        {"shared folder without a database", Configured, false, kovrel::DatabaseUse::Start, 364},
        {"set-up in the shared folder", Configured, false, kovrel::DatabaseUse::Setup, 0},
        {"set-up in an unmounted shared folder", ConfiguredMissing, false,
         kovrel::DatabaseUse::Setup, 363},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir share;
        InitSettings settings;
        QString folder = inst.folders().database;
        if (c.folder == Configured || c.folder == ConfiguredMissing)
            folder = share.filePath("shop");
        if (c.folder == DefaultMissing)
            QDir(folder).removeRecursively();
        if (c.folder == Configured)
            QDir().mkpath(folder);
        settings.databaseFolder = folder;
        const QString file = folder + "/kovreldb.db";
        if (c.databaseThere) {
            ConnectionSettings make;
            make.sqliteFile = file;
            make.creation = DatabaseCreation::InExistingFolder;
            Database made(make, "made");
        }
        const QString refusal = failureOf([&] {
            Database db(kovrel::shopDatabaseConnection(settings, inst.folders(), c.use), "shop");
        });
        if (c.refusalLine == 0) {
            EXPECT_EQ(refusal, "");
            EXPECT_TRUE(QFileInfo::exists(file));
        } else {
            EXPECT_EQ(refusal, kovrel::lang(c.refusalLine).arg(folder));
            EXPECT_FALSE(QFileInfo::exists(file));
            EXPECT_EQ(QFileInfo::exists(folder), c.folder == Configured);
        }
        QFile::remove(defaultFile);
    }
}

TEST(InitDb, RefusesAnEmptyPasswordOrName) {
    TestInstallation inst(false);
    QString errors;
    EXPECT_NE(runInitDb(inst.home(), "boss", "\n", &errors), 0);
    EXPECT_NE(runInitDb(inst.home(), "", "pw\n", &errors), 0);
}

TEST(Startup, InstallationAndDatabaseFolders) {
    EXPECT_EQ(kovrel::resolveInstallationFolder("/opt/a", "/opt/b", "/opt/c"), "/opt/a");
    EXPECT_EQ(kovrel::resolveInstallationFolder("", "/opt/b", "/opt/c"), "/opt/b");
    EXPECT_EQ(kovrel::resolveInstallationFolder("", "", "/opt/c"), "/opt/c");

    const ProgramFolders folders = ProgramFolders::under("/opt/kovrel");
    EXPECT_EQ(folders.database, "/opt/kovrel/database");
    EXPECT_EQ(folders.language, "/opt/kovrel/language/");
    InitSettings settings;
    EXPECT_EQ(kovrel::databaseFolderFor(settings, folders), "/opt/kovrel/database");
    settings.databaseFolder = "/srv/shop";
    EXPECT_EQ(kovrel::databaseFolderFor(settings, folders), "/srv/shop");
    settings.databaseFolder = "shared";
    EXPECT_EQ(kovrel::databaseFolderFor(settings, folders), "/opt/kovrel/shared");
    settings.useDatabaseFolder = false;
    EXPECT_EQ(kovrel::databaseFolderFor(settings, folders), "/opt/kovrel/database");
}

TEST(Startup, ConnectStringChoosesTheEngine) {
    TestInstallation inst(false);
    const QString folder = inst.folders().database;
    QFile file(folder + "/connectString.vq");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Driver=QPSQL;\r\nHost=db.shop\r\n");
    file.close();
    EXPECT_THROW(Database::connectionSettingsFor(folder, folder), UserError);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("Driver=SQLite\n");
    file.close();
    EXPECT_EQ(Database::connectionSettingsFor("/elsewhere", folder).sqliteFile,
              "/elsewhere/kovreldb.db");
}

TEST(FirstRun, ChecksTheEntriesInOrder) {
    TestInstallation::loadEnglish();
    using kovrel::lang;
    struct Case {
        FirstAdministrator entries;
        QString repeated;
        std::optional<QString> problem;
    } cases[] = {
        {{" ", "A", "B", "pw"}, "pw", lang(51) + " " + lang(59)},
        {{"boss", "", "B", "pw"}, "pw", lang(259)},
        {{"boss", "A", "B", ""}, "", lang(52) + " " + lang(59)},
        {{"boss", "A", "B", "pw"}, "pW", lang(57)},
        {{"boss", "A", "B", "pw"}, "pw", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(checkFirstAdministrator(c.entries, c.repeated), c.problem)
            << c.entries.userName.toStdString();
}

} // namespace
