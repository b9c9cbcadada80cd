/*
 * Tests how the text of connectString.vq becomes ConnectionSettings, and how a PostgreSQL database
 * is opened from those settings. The parse tests feed text or raw bytes to connectstring::parse or
 * Database::parseConnectString. They check the backend, the server fields and the journal choice,
 * and that each refusal names the file, the line and the reason without echoing values that might
 * be secrets. The ServerConnection fixture runs only when a test server is configured. Each test
 * copies the parsed settings, changes one field or the creation mode, and checks what opening a
 * Database then does.
 */
#include "support/TestEngine.h"
#include "support/TestHelpers.h"
#include "support/TestInstallation.h"

#include "core/Errors.h"
#include "data/Database.h"
#include "data/Schema.h"

#include <QStringEncoder>
#include <gtest/gtest.h>

namespace {

using Backend = SqlDialect::Backend;

QByteArray inUtf16(const QString &text, bool withByteOrderMark) {
    QStringEncoder encoder(QStringConverter::Utf16LE, withByteOrderMark
                                                          ? QStringConverter::Flag::WriteBom
                                                          : QStringConverter::Flag::Default);
    return encoder(text);
}

TEST(ConnectString, ServerAndFileKeysAreRead) {
    // One input mixes a leading UTF-8 byte order mark, ';' and CRLF separators, an empty line,
    // tabs and spaces around keys and values, and mixed-case keys and values. All of these must be
    // read, and Server and UserName fill host and user.
    const ConnectionSettings server =
        connectstring::parse("\xEF\xBB\xBF"
                             "driver=PostgreSQL;Server=shop-server\r\nPort=5433\r\n\r\n"
                             "\t Database = shop ;UserName=till\r\nSslMode=Verify-Full\r\n");
    EXPECT_EQ(server.backend, Backend::PostgreSQL);
    EXPECT_EQ(server.server.host, "shop-server");
    EXPECT_EQ(server.server.port, 5433);
    EXPECT_EQ(server.server.database, "shop");
    EXPECT_EQ(server.server.user, "till");
    // The value was written Verify-Full and comes back lower-cased. The next line checks that this
    // is the spelling handed on in the libpq option string.
    EXPECT_EQ(server.server.sslMode, "verify-full") << "libpq knows the modes in small letters";
    EXPECT_TRUE(server.server.connectOptions().contains("sslmode=verify-full"));
    // shownName joins database, host and port. The failure messages in ServerConnection tests must
    // contain this same text.
    EXPECT_EQ(server.server.shownName(), "database shop on server shop-server:5433");

    // A service key is passed on as a libpq service= option rather than being split into host and
    // port.
    const ConnectionSettings service =
        Database::parseConnectString("driver=postgresql;service=kovrel");
    EXPECT_EQ(service.backend, Backend::PostgreSQL);
    EXPECT_TRUE(service.server.connectOptions().contains("service=kovrel"));

    // Each of these texts must give the SQLite backend: Driver=SQLite, Driver=QSQLITE, and even a
    // file with no Driver key at all. rollbackJournal is true only for Journal=delete; WAL or no
    // Journal key leaves it false.
    const struct {
        const char *text;
        bool rollbackJournal;
    } files[] = {{"Driver=SQLite", false},
                 {"Driver=QSQLITE\nJournal=WAL\n", false},
                 {"journal=delete", true}};
    for (const auto &file : files) {
        const ConnectionSettings settings = connectstring::parse(file.text);
        EXPECT_EQ(settings.backend, Backend::SQLite) << file.text;
        EXPECT_EQ(settings.rollbackJournal, file.rollbackJournal) << file.text;
    }
}

// A file that might open another database than the shop's is refused, naming the line and
// the reason; a value that may be a secret never shows in the message.
TEST(ConnectString, RefusesWhatItCannotReadSafelyAndSaysWhere) {
    // neverShown is text from the input that must not appear in the message because it could be a
    // secret; a null pointer skips that check.
    const struct {
        const char *what;
        QByteArray bytes;
        const char *saying;
        // The cases below also show the following. A port out of range gets the same message as
        // one that is not a number. A missing Database on a server gives a message with no line
        // number, since it concerns the whole file. A file of only a byte order mark, blank lines
        // and ';' counts as empty.
        const char *neverShown = nullptr;
    } cases[] = {
        {"a typo in a key", "Drvier=PostgreSQL\nDatabase=shop\n",
         "line 1: the key \"Drvier\" is not known"},
        {"an older engine's keys", "Provider=Old.Engine;Mode=Share",
         "line 1: the key \"Provider\" is not known", "Old.Engine"},
        {"UTF-16 with a byte order mark", inUtf16("Driver=PostgreSQL\r\nDatabase=shop\r\n", true),
         "line 1: the file is saved as UTF-16"},
        {"UTF-16 without a byte order mark",
         inUtf16("Driver=PostgreSQL\r\nDatabase=shop\r\n", false), "line 1: the line holds a NUL"},
        {"random bytes", QByteArray::fromHex("9c4e2d8f1ab7e0c355fa"),
         "line 1: the line is not UTF-8"},
        {"a NUL byte", QByteArray("Driver=SQLite\nJournal=DEL") + '\0' + QByteArray("ETE\n"),
         "line 2: the line holds a NUL byte"},
        {"a control character", "Driver=SQLite\r\n\x1b[2J\r\n",
         "line 2: the line holds a control character"},
        {"a lone carriage return", "Driver=PostgreSQL\rDatabase=shop",
         "line 1: the line holds a control character"},
        {"a libpq option inside a value", "Driver=PostgreSQL\nSslMode=disable dbname=postgres\n",
         "line 2: the value of SslMode holds a space, '='", "dbname"},
        {"a quoted value", "Driver=PostgreSQL\nDatabase=\"kasa\"",
         "line 2: the value of Database holds", "kasa"},
        {"a backslash", "Driver=PostgreSQL;Database=shop;Host=srv\\kasa",
         "line 1: the value of Host holds", "kasa"},
        {"'=' inside a value", "Driver=PostgreSQL;Database=shop=archive",
         "line 1: the value of Database holds", "archive"},
        {"a value cut by ';'", "Driver=PostgreSQL\nDatabase=shop;archive\n",
         "line 2: the text is not Key=value", "archive"},
        {"an empty value", "Driver=PostgreSQL;Database=shop;Host=", "line 1: Host has no value"},
        {"a key given twice", "Driver=PostgreSQL\nHost=a\nDatabase=shop\nServer=b\n",
         "line 4: Server is given a second time (first on line 2)"},
        {"an unknown driver", "Driver=Oracle", "line 1: the driver is not known", "Oracle"},
        {"an SSL mode libpq does not know", "Driver=PostgreSQL;Database=shop;SslMode=always",
         "line 1: SslMode is not known"},
        {"a port that is no number", "Driver=PostgreSQL\nDatabase=shop\nPort=54x",
         "line 3: Port must be a number"},
        {"a port out of range", "Driver=PostgreSQL\nDatabase=shop\nPort=70000",
         "line 3: Port must be a number"},
        {"a journal the engine does not know", "Journal=TRUNCATE", "line 1: Journal is not known"},
        {"server keys without the server's driver", "Host=shop-server\nDatabase=shop",
         "line 1: Host is a setting of a database server"},
        {"a journal on the server", "Driver=PostgreSQL;Database=shop\nJournal=DELETE",
         "line 2: Journal is a setting of the database file only"},
        {"a server without a database", "Driver=PostgreSQL;Host=server",
         "connectString.vq: Driver=PostgreSQL needs Database="},
        {"an empty file", "", "connectString.vq is empty"},
        {"blank lines only", "\xEF\xBB\xBF\r\n  \n;\n", "or delete it to use the database file"},
    };
    // failureOf runs the lambda and returns the message of what it threw. Every message must begin
    // with the file name, so the user knows which file to edit.
    for (const auto &c : cases) {
        const QString message = failureOf([&] { connectstring::parse(c.bytes); });
        EXPECT_TRUE(message.startsWith("connectString.vq")) << c.what;
        EXPECT_TRUE(message.contains(c.saying)) << c.what << " -> " << message.toStdString();
        if (c.neverShown) {
            EXPECT_FALSE(message.contains(c.neverShown))
                << c.what << " -> " << message.toStdString();
        }
    }
}

TEST(ConnectString, APasswordInAnySpellingIsRefusedAndNeverShown) {
    // The last case has no '=', yet the line is still recognised as holding a password.
    const char *const secret = "Tr0ub4dor";
    const struct {
        QString line;
        QString saying;
    } cases[] = {
        {"Password=Tr0ub4dor", "line 3: the key \"Password\" is a password"},
        {"PWD = Tr0ub4dor", "the key \"PWD\""},
        {"passwd=Tr0ub4dor", "the key \"passwd\""},
        {"pass word=Tr0ub4dor", "the key \"pass word\""},
        {"Jet OLEDB:Database Password=Tr0ub4dor", "the key \"Jet OLEDB:Database Password\""},
        {"PGPASSWORD=Tr0ub4dor", "the key \"PGPASSWORD\""},
        {"db_pass=Tr0ub4dor", "the key \"db_pass\""},
        {"Password=\"Tr0ub 4dor\"", "the key \"Password\""},
        {"Password Tr0ub4dor", "line 3: the line holds a password"},
    };
    for (const auto &c : cases) {
        for (const char *driver : {"PostgreSQL", "SQLite"}) {
            const QString text =
                QString("Driver=%1\nDatabase=shop\n%2\n").arg(QLatin1String(driver), c.line);
            const QString message = failureOf([&] { Database::parseConnectString(text); });
            const std::string label = text.toStdString() + " -> " + message.toStdString();
            EXPECT_TRUE(message.contains(c.saying)) << label;
            EXPECT_TRUE(message.contains("~/.pgpass")) << label;
            EXPECT_TRUE(message.contains("PGPASSFILE")) << label;
            EXPECT_FALSE(message.contains(secret)) << label;
            EXPECT_FALSE(message.contains("4dor")) << label;
        }
    }
}

// A server for the tests: its connection, pointed elsewhere by the test.
class ServerConnection : public ::testing::Test {
protected:
    // Skips the whole fixture when no test server is configured. Otherwise the settings are parsed
    // from the test database's connect string, so each test starts from working settings and
    // changes a copy.
    void SetUp() override {
        if (!testServerConfigured())
            GTEST_SKIP() << "no PostgreSQL server configured (KOVREL_TEST_PG_CONNECT)";
        database = std::make_unique<TestServerDatabase>();
        settings = Database::parseConnectString(database->connectString());
    }
    // Builds a Database under the connection name "refused" and returns only the failure message.
    // A Database that does open is destroyed at once at the end of the lambda.
    QString openingFailure() {
        return failureOf([&] { Database db(settings, "refused"); });
    }

    TestInstallation inst{false};
    std::unique_ptr<TestServerDatabase> database;
    ConnectionSettings settings;
};

// Each case breaks exactly one field of working settings. A host starting with '/' is taken by
// libpq as a socket folder, so that case cannot connect at all. The message must give the reason
// and the server's shownName.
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
        // After a failed open, neither a Database instance nor the named Qt connection may remain.
        EXPECT_FALSE(Database::hasInstance()) << "no half-open connection is kept";
        EXPECT_FALSE(QSqlDatabase::contains("refused"));
    }
}

// With Never, an empty database is refused and the message points to --init-db. InExistingFolder
// creates the tables, stores schema::currentVersion and fills tabele with 13 rows. The inner block
// ends that Database before the second is built, so the two never exist at once. Opening again
// with Never then finds the tables and reports that nothing was created.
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

// Dropping kovrel_schema leaves tables the program did not mark as its own. Opening must then
// refuse them instead of creating its tables over them.
TEST_F(ServerConnection, AnotherProgramsDatabaseIsLeftAlone) {
    settings.creation = DatabaseCreation::InExistingFolder;
    {
        Database db(settings, "setup");
        db.run("DROP TABLE kovrel_schema");
    }
    EXPECT_TRUE(openingFailure().contains("not a database of this program"));
}

} // namespace
