#include "support/TestEngine.h"
#include "support/TestHelpers.h"
#include "support/TestInstallation.h"

#include "core/Errors.h"
#include "data/Database.h"
#include "data/Schema.h"

#include <gtest/gtest.h>

namespace {

using Backend = SqlDialect::Backend;

TEST(ConnectString, ServerKeysAreReadAndTheEmbeddedEngineIgnoresOthers) {
    const ConnectionSettings server = Database::parseConnectString(
        "Driver=PostgreSQL;Host=shop-server\r\nPort=5433\nDatabase=shop;User=till;SslMode=require");
    EXPECT_EQ(server.backend, Backend::PostgreSQL);
    EXPECT_EQ(server.server.host, "shop-server");
    EXPECT_EQ(server.server.port, 5433);
    EXPECT_EQ(server.server.database, "shop");
    EXPECT_EQ(server.server.user, "till");
    EXPECT_EQ(server.server.sslMode, "require");
    EXPECT_TRUE(server.server.connectOptions().contains("sslmode=require"));
    EXPECT_EQ(server.server.shownName(), "database shop on server shop-server:5433");

    const ConnectionSettings service =
        Database::parseConnectString("driver=postgresql;service=kovrel");
    EXPECT_EQ(service.backend, Backend::PostgreSQL);
    EXPECT_TRUE(service.server.connectOptions().contains("service=kovrel"));

    EXPECT_EQ(Database::parseConnectString("Provider=Old.Engine;Mode=Share").backend,
              Backend::SQLite);
    EXPECT_EQ(Database::parseConnectString("Driver=SQLite").backend, Backend::SQLite);
}

TEST(ConnectString, RefusalsSayWhatIsWrong) {
    struct Case {
        const char *text;
        const char *saying;
    } cases[] = {
        {"Driver=PostgreSQL;Database=shop;Password=secret", ".pgpass"},
        {"Driver=PostgreSQL;Database=shop;Password=secret", "PGPASSFILE"},
        {"Driver=SQLite;Pwd=secret", ".pgpass"},
        {"Driver=PostgreSQL;Database=shop;Hots=server", "\"Hots\""},
        {"Driver=PostgreSQL;Database=shop;Port=54x", "Port=54x"},
        {"Driver=PostgreSQL;Database=shop;Port=70000", "Port=70000"},
        {"Driver=PostgreSQL;Host=server", "Database="},
        {"Driver=Oracle", "\"Oracle\""},
    };
    for (const Case &c : cases) {
        const QString message = failureOf([&] { Database::parseConnectString(c.text); });
        EXPECT_TRUE(message.contains(c.saying)) << c.text << " -> " << message.toStdString();
    }
}

// A server for the tests: its connection, pointed elsewhere by the test.
class ServerConnection : public ::testing::Test {
protected:
    void SetUp() override {
        if (!testServerConfigured())
            GTEST_SKIP() << "no PostgreSQL server configured (KOVREL_TEST_PG_CONNECT)";
        database = std::make_unique<TestServerDatabase>();
        settings = Database::parseConnectString(database->connectString());
    }
    QString openingFailure() {
        return failureOf([&] { Database db(settings, "refused"); });
    }

    TestInstallation inst{false};
    std::unique_ptr<TestServerDatabase> database;
    ConnectionSettings settings;
};

TEST_F(ServerConnection, FailuresNameTheServerAndWhatFailed) {
    ConnectionSettings wrongHost = settings;
    wrongHost.server.host = "/nonexistent-socket-folder";
    ConnectionSettings missingDatabase = settings;
    missingDatabase.server.database = "no_such_shop";
    ConnectionSettings unknownUser = settings;
    unknownUser.server.user = "no_such_clerk";
    struct Case {
        const ConnectionSettings &settings;
        const char *saying;
    } cases[] = {{wrongHost, "cannot be reached"},
                 {missingDatabase, "does not exist on the server"},
                 {unknownUser, "refused the login"}};
    for (const Case &c : cases) {
        const QString message = failureOf([&] { Database db(c.settings, "refused"); });
        EXPECT_TRUE(message.contains(c.saying)) << message.toStdString();
        EXPECT_TRUE(message.contains(c.settings.server.shownName())) << message.toStdString();
        EXPECT_FALSE(Database::hasInstance()) << "no half-open connection is kept";
        EXPECT_FALSE(QSqlDatabase::contains("refused"));
    }
}

TEST_F(ServerConnection, TablesAreCreatedOnlyWhenSettingUpAnEmptyDatabase) {
    settings.creation = DatabaseCreation::Never;
    EXPECT_TRUE(openingFailure().contains("--init-db"));
    settings.creation = DatabaseCreation::InExistingFolder;
    {
        Database db(settings, "setup");
        EXPECT_TRUE(db.wasCreated());
        EXPECT_EQ(db.scalar("SELECT version FROM kovrel_schema").toInt(), schema::currentVersion);
        EXPECT_EQ(db.scalar("SELECT count(*) FROM tabele").toInt(), 13);
    }
    settings.creation = DatabaseCreation::Never;
    Database again(settings, "again");
    EXPECT_FALSE(again.wasCreated());
}

TEST_F(ServerConnection, AnotherProgramsDatabaseIsLeftAlone) {
    settings.creation = DatabaseCreation::InExistingFolder;
    {
        Database db(settings, "setup");
        db.run("DROP TABLE kovrel_schema");
    }
    EXPECT_TRUE(openingFailure().contains("not a database of this program"));
}

} // namespace
