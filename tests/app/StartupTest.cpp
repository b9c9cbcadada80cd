#include "app/Startup.h"
#include "app/FirstRunDialog.h"
#include "core/Errors.h"
#include "core/InitFile.h"
#include "data/Database.h"
#include "data/PasswordHash.h"
#include "data/Schema.h"
#include "data/Session.h"
#include "lang/LanguageTable.h"
#include "support/TestInstallation.h"

#include <QDir>
#include <QFile>
#include <QSqlRecord>
#include <QTextStream>
#include <gtest/gtest.h>

namespace {

int runInitDb(const QString &home, const QString &admin, QString input, QString *errors) {
    QTextStream in(&input), out(new QString), err(errors);
    return kovrel::initDatabase(home, admin, in, out, err);
}

TEST(InitDb, CreatesTheSchemaAndAHashedAdministratorOnce) {
    TestInstallation inst(false);
    QString errors;
    ASSERT_EQ(runInitDb(inst.home(), "boss", "Tajna lozinka\nignored\n", &errors), 0)
        << errors.toStdString();

    Database db(Database::connectionSettingsFor(inst.folders().database, inst.folders().database),
                "verify");
    for (const schema::Table &table : schema::tables())
        EXPECT_EQ(db.conn().record(table.name).count(), table.columns.size()) << table.name;
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tabele").toInt(), 13);
    const auto row = db.firstRow("SELECT username, password, admin, aktivan FROM employee");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->value(0).toString(), "boss");
    EXPECT_NE(row->value(1).toString(), "Tajna lozinka");
    EXPECT_TRUE(kovrel::verifyPassword(row->value(1).toString(), "Tajna lozinka"));
    EXPECT_EQ(row->value(2).toInt(), 1);
    EXPECT_EQ(row->value(3).toInt(), 1);

    QFile file(db.conn().databaseName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains("Tajna lozinka"));

    errors.clear();
    EXPECT_NE(runInitDb(inst.home(), "second", "pw\n", &errors), 0);
    EXPECT_TRUE(errors.contains("already has employees"));
    EXPECT_EQ(db.scalar("SELECT count(*) FROM employee").toInt(), 1);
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
