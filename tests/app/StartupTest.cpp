/*
 * Exercises the program's start and its runs without a window: --init-db, --copy-db-to from a
 * database file to an empty PostgreSQL server, command-line parsing against the option table, the
 * last-resort exception guard, folder resolution, connectString.vq, the first-run dialog, and
 * backup, restore and the stock check. runInitDb and runCopyDbTo call the library entry points
 * with QTextStreams over strings as input and output. runProgram instead starts the built program
 * as a child process. The copy tests are skipped unless a test server is configured.
 */
#include "app/Startup.h"
#include "app/FirstRunDialog.h"
#include "catalogue/ComponentService.h"
#include "core/Errors.h"
#include "core/InitFile.h"
#include "core/Stamps.h"
#include "data/Database.h"
#include "data/Employee.h"
#include "data/ExclusiveHold.h"
#include "data/PasswordHash.h"
#include "data/Schema.h"
#include "data/Session.h"
#include "lang/LanguageLine.h"
#include "lang/LanguageTable.h"
#include "support/ScriptedDialogs.h"
#include "support/TestHelpers.h"
#include "support/TestInstallation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTextStream>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

namespace {

// input is taken by value so the stream can read the password lines from this local copy. Standard
// output is dropped, error text is appended to *errors, and the exit code of initDatabase is
// returned unchanged.
int runInitDb(const QString &home, const QString &admin, QString input, QString *errors) {
    QString output;
    QTextStream in(&input), out(&output), err(errors);
    return kovrel::initDatabase(home, admin, in, out, err);
}

// Parameterised on TestEngine; the cases are instantiated by KOVREL_ON_EVERY_ENGINE after the
// test.
class InitDb : public ::testing::TestWithParam<TestEngine> {};

// Only the first input line is the password. verifyPassword succeeding with that line alone shows
// the second line was not read into it.
TEST_P(InitDb, CreatesTheSchemaAndAHashedAdministratorOnce) {
    TestInstallation inst(false, GetParam());
    QString errors;
    ASSERT_EQ(runInitDb(inst.home(), "boss", "Tajna lozinka\nignored\n", &errors), 0)
        << errors.toStdString();

    Database db(Database::connectionSettingsFor(inst.folders().database, inst.folders().database),
                "verify");
    // Every table of the schema definition must exist with exactly as many columns as the
    // definition lists.
    for (const schema::Table &table : schema::tables())
        EXPECT_EQ(db.connection().record(QString(table.name).toLower()).count(),
                  table.columns.size())
            << table.name;
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tabele").toInt(), 13);
    const auto row = db.firstRow("SELECT username, password, admin, aktivan FROM employee");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->value(0).toString(), "boss");
    // The stored value must differ from the typed password and still verify against it, so what is
    // kept is a hash and not the plain text.
    EXPECT_NE(row->value(1).toString(), "Tajna lozinka");
    EXPECT_TRUE(kovrel::verifyPassword(row->value(1).toString(), "Tajna lozinka"));
    EXPECT_EQ(row->value(2).toInt(), 1);
    EXPECT_EQ(row->value(3).toInt(), 1);

    // Only with SQLite is there a file to read raw, so there the plain password is also searched
    // for in all of its bytes.
    if (inst.engine() == TestEngine::SQLite) {
        QFile file(db.connection().databaseName());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_FALSE(file.readAll().contains("Tajna lozinka"));
    }

    // A second run is refused while an employee exists, and the count stays at one, so init-db
    // never adds a second administrator.
    errors.clear();
    EXPECT_NE(runInitDb(inst.home(), "second", "pw\n", &errors), 0);
    EXPECT_TRUE(errors.contains("already has employees"));
    EXPECT_EQ(db.scalar("SELECT count(*) FROM employee").toInt(), 1);
}

KOVREL_ON_EVERY_ENGINE(InitDb);

// Works like runInitDb but with no standard input; the server settings are read from connectFile.
int runCopyDbTo(const QString &home, const QString &connectFile, QString *errors) {
    QString output;
    QTextStream out(&output), err(errors);
    return kovrel::copyDatabaseTo(home, connectFile, out, err);
}

// The files of the database folder the former database file left.
QStringList formerDatabaseFiles(const QString &folder) {
    // Hidden files are included and the names are sorted, so journal files would show up and the
    // expected lists compare in a fixed order.
    return QDir(folder).entryList({"kovreldb.db*"}, QDir::Files | QDir::Hidden, QDir::Name);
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
    // Deleting this group leaves a gap in the ids. Finding Disks on the server by its old id then
    // shows that ids are copied, not renumbered.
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
    // The file is closed before the copy; the next test shows the copy is refused while any other
    // connection has the file open.
    inst.closeDatabase();
    // An earlier move left a file of the name the former database file is given.
    const QString folder = inst.folders().database;
    writeFile(folder + "/kovreldb.db.copied-to-server", "an earlier shop");

    TestServerDatabase server;
    const QString connectFile = inst.home() + "/server.vq";
    writeFile(connectFile, server.connectString().toUtf8());

    QString errors;
    ASSERT_EQ(runCopyDbTo(inst.home(), connectFile, &errors), 0) << errors.toStdString();
    // The plain aside name is already taken, so the renamed file gets the -2 suffix. The earlier
    // file keeps its content, which is checked next.
    EXPECT_EQ(formerDatabaseFiles(folder),
              QStringList({"kovreldb.db.copied-to-server", "kovreldb.db.copied-to-server-2"}))
        << "the file was renamed aside whole, without its journals";
    EXPECT_EQ(contentOf(folder + "/kovreldb.db.copied-to-server"), "an earlier shop");
    {
        // The inner scope closes this connection before the server is checked. The renamed file
        // still holds its two groups, those left after Gone was deleted.
        FileConnection former(folder + "/kovreldb.db.copied-to-server-2");
        EXPECT_EQ(former.value("SELECT count(*) FROM grupe").toInt(), 2);
    }

    // The next start opens the server.
    const ConnectionSettings switched =
        kovrel::shopDatabaseConnection(InitSettings{}, inst.folders(), kovrel::DatabaseUse::Start);
    ASSERT_EQ(switched.backend, SqlDialect::Backend::PostgreSQL);
    Database db(switched, "copied");
    EXPECT_EQ(db.scalar("SELECT group_name FROM grupe WHERE group_id=:id", {{"id", disks}}),
              "Disks");
    EXPECT_EQ(db.scalar("SELECT count(*) FROM grupe").toInt(), 2);
    EXPECT_EQ(db.scalar("SELECT sell_price FROM component").toDouble(), 59.99);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM employee").toInt(), 1);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM customers").toInt(), 1);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tabele").toInt(), 13);
    // The date-time written into the file comes back equal through fromDbDate, so dates survive
    // the change of engine.
    EXPECT_EQ(SqlDialect::fromDbDate(db.scalar("SELECT datum FROM dugovanja")),
              QDateTime(QDate(2025, 1, 2), QTime(9, 30)));
    // The group was stored with an upper-case Č. Finding it by lower-case č shows the server's
    // duplicate check ignores case beyond ASCII too.
    EXPECT_TRUE(db.isValueTaken("grupe", "group_name", QString::fromUtf8("čipovi"), "group_id"));
    // A new group's id must exceed Disks, the highest copied id, so rows added on the server
    // cannot collide with copied ids.
    EXPECT_GT(db.insertRow("grupe", {{"group_name", "Cases"}}), disks) << "ids go on";

    errors.clear();
    // A second copy is refused because the shop already runs on a server, and the file renamed by
    // the first copy is not back under its own name.
    EXPECT_EQ(runCopyDbTo(inst.home(), connectFile, &errors), 1);
    EXPECT_TRUE(errors.contains("already on a server")) << errors.toStdString();
    EXPECT_FALSE(QFile::exists(folder + "/kovreldb.db"));
}

// A copy while anything else has the shop's file open would leave behind what that
// workstation saves later; a refused copy writes nothing to the server and leaves the shop's
// files as they were.
TEST(CopyDbTo, ARefusedCopyChangesNothing) {
    if (!testServerConfigured())
        GTEST_SKIP() << "no PostgreSQL server configured (KOVREL_TEST_PG_CONNECT)";
    TestInstallation inst;
    inst.db().insertRow("grupe", {{"group_name", "Disks"}, {"random", 7}});
    inst.closeDatabase();
    const QString folder = inst.folders().database;
    const QString file = folder + "/kovreldb.db";
    writeFile(folder + "/connectString.vq", "Driver=SQLite\n");
    TestServerDatabase server;
    const QString connectFile = inst.home() + "/server.vq";
    // Each case opens the server through this LeaveEmpty copy of its settings to check it is still
    // untouched.
    ConnectionSettings emptyServer = Database::parseConnectString(server.connectString());
    emptyServer.creation = DatabaseCreation::LeaveEmpty;

    const QString anotherWorkstation = "Another workstation is using the database " + file;
    const struct {
        const char *what;
        // openOther returns whatever keeps another user of the file open, type-erased as
        // shared_ptr<void> so different connection types fit one field. An empty pointer means no
        // other user.
        std::function<std::shared_ptr<void>()> openOther;
        QByteArray connectText;
        QString saying;
    } cases[] = {
        {"a workstation has the file open",
         [&] { return std::shared_ptr<void>(inst.openSecondConnection("workstation")); },
         server.connectString().toUtf8(), anotherWorkstation},
        {"a tool has read from the file",
         [&] {
             auto tool = std::make_shared<FileConnection>(file);
             // The tool must really read a row, so the file is held by a connection that has been
             // used, not merely opened.
             EXPECT_EQ(tool->value("SELECT count(*) FROM grupe").toInt(), 1);
             return std::shared_ptr<void>(tool);
         },
         server.connectString().toUtf8(), anotherWorkstation},
        {"the connection file holds a password", [] { return std::shared_ptr<void>(); },
         server.connectString().toUtf8() + "Password=Tr0ub4dor\n",
         connectFile + ", line 6: the key \"Password\" is a password"},
        {"the connection file names no server", [] { return std::shared_ptr<void>(); },
         "Driver=SQLite\n", "names no database server"},
    };
    // Each case writes its connection file and opens its other user, which lives only until other
    // is released at the end of the iteration. The copy after the loop therefore runs with no
    // other connection left.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(connectFile, c.connectText);
        const std::shared_ptr<void> other = c.openOther();
        QString errors;
        EXPECT_EQ(runCopyDbTo(inst.home(), connectFile, &errors), 1);
        EXPECT_TRUE(errors.contains(c.saying)) << errors.toStdString();
        // No error text may repeat the password written into the connection file.
        EXPECT_FALSE(errors.contains("Tr0ub4dor")) << errors.toStdString();
        EXPECT_EQ(failureOf([&] { Database empty(emptyServer, "still-empty"); }), "")
            << "nothing reached the server";
        // The shop's connectString.vq, the absence of a .bak, the database file and the lack of
        // any renamed copy must all be as before the attempt.
        EXPECT_EQ(contentOf(folder + "/connectString.vq"), "Driver=SQLite\n");
        EXPECT_FALSE(QFile::exists(folder + "/connectString.vq.bak"));
        EXPECT_TRUE(QFile::exists(file));
        EXPECT_EQ(QDir(folder).entryList({"*copied-to-server*"}), QStringList());
    }

    // Alone, the same copy goes through.
    writeFile(connectFile, server.connectString().toUtf8());
    QString errors;
    EXPECT_EQ(runCopyDbTo(inst.home(), connectFile, &errors), 0) << errors.toStdString();
    EXPECT_EQ(formerDatabaseFiles(folder), QStringList({"kovreldb.db.copied-to-server"}));
    EXPECT_EQ(contentOf(folder + "/connectString.vq.bak"), "Driver=SQLite\n");
}

// The rows are on the server when connectString.vq cannot be switched: the shop goes on with
// its file, which keeps its name, and the message says so.
TEST(CopyDbTo, AShopThatCannotBeSwitchedStaysOnItsFileAndIsToldSo) {
    if (!testServerConfigured())
        GTEST_SKIP() << "no PostgreSQL server configured (KOVREL_TEST_PG_CONNECT)";
    TestInstallation inst;
    inst.closeDatabase();
    const QString folder = inst.folders().database;
    writeFile(folder + "/connectString.vq", "Driver=SQLite\n");
    // The former connectString.vq cannot be kept: its backup's name is taken by a folder.
    ASSERT_TRUE(QDir(folder).mkpath("connectString.vq.bak/kept"));
    TestServerDatabase server;
    const QString connectFile = inst.home() + "/server.vq";
    writeFile(connectFile, server.connectString().toUtf8());

    QString errors;
    // The rows reach the server, but the former connectString.vq cannot be kept because a folder
    // holds the .bak name. The switch is therefore given up and the run ends with 1.
    EXPECT_EQ(runCopyDbTo(inst.home(), connectFile, &errors), 1);
    const QString shown = Database::parseConnectString(server.connectString()).server.shownName();
    EXPECT_TRUE(errors.contains("The rows were copied to the " + shown +
                                ", but the shop was not switched over to it: Cannot keep a copy"))
        << errors.toStdString();
    EXPECT_TRUE(
        errors.contains("The shop still works on its database file " + folder + "/kovreldb.db"))
        << errors.toStdString();
    // Giving up the switch leaves connectString.vq with its old text and the database file under
    // its own name, with no renamed copy.
    EXPECT_EQ(contentOf(folder + "/connectString.vq"), "Driver=SQLite\n");
    EXPECT_EQ(formerDatabaseFiles(folder), QStringList({"kovreldb.db"}));
    // A normal start still opens the SQLite file, whose single employee is still there.
    Database shop(
        kovrel::shopDatabaseConnection(InitSettings{}, inst.folders(), kovrel::DatabaseUse::Start),
        "shop");
    EXPECT_EQ(shop.dialect().backend(), SqlDialect::Backend::SQLite);
    EXPECT_EQ(shop.countEmployees(), 1);
}

// Settings lines 4 and 5 naming folder as the database folder.
void writeSettingsNaming(const QString &home, const QString &folder) {
    // Lines end in CRLF and the last line names folder. An ASSERT failure only ends this helper,
    // and the test then goes on without the file.
    QFile file(home + "/initFile.vq");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("w=170\r\nr=6\r\nm=NO\r\nf=###0.00\r\nd=ENABLED\r\nf=" + folder.toUtf8() + "\r\n");
}

TEST(InitDb, CreatesTheDatabaseInAConfiguredFolderOnlyWhenTheFolderExists) {
    TestInstallation inst(false);
    QTemporaryDir share;
    // The configured folder is a missing child of a temporary folder; init-db must refuse with
    // exit code 1 rather than create it.
    const QString missing = share.filePath("unmounted");
    writeSettingsNaming(inst.home(), missing);
    QString errors;
    EXPECT_EQ(runInitDb(inst.home(), "boss", "pw\n", &errors), 1);
    // (The short settings file is reported first, as at a normal start.)
    EXPECT_TRUE(errors.endsWith(
        "kovrel: " + kovrel::lang(LanguageLine::DatabaseFolderUnreachable).arg(missing) + "\n"))
        << errors.toStdString();
    EXPECT_FALSE(QFileInfo::exists(missing));

    // Once the settings name the existing temporary folder itself, the database is made there and
    // not in the installation's database folder.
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
    // Default and DefaultMissing use the installation's database folder, DefaultMissing after
    // removing it. Configured and ConfiguredMissing use a shop folder inside a fresh temporary
    // folder, which is created only for Configured.
    enum Folder { Default, DefaultMissing, Configured, ConfiguredMissing };
    const struct {
        const char *what;
        Folder folder;
        bool databaseThere;
        kovrel::DatabaseUse use;
        std::optional<LanguageLine> refusalLine; // none: opens
    } cases[] = {
        {"first start", Default, false, kovrel::DatabaseUse::Start, std::nullopt},
        {"first start without the default folder", DefaultMissing, false,
         kovrel::DatabaseUse::Start, std::nullopt},
        {"shared folder with the database", Configured, true, kovrel::DatabaseUse::Start,
         std::nullopt},
        {"unmounted shared folder", ConfiguredMissing, false, kovrel::DatabaseUse::Start,
         LanguageLine::DatabaseFolderUnreachable},
        {"shared folder without a database", Configured, false, kovrel::DatabaseUse::Start,
         LanguageLine::DatabaseFolderHoldsNoDatabase},
        {"set-up in the shared folder", Configured, false, kovrel::DatabaseUse::Setup,
         std::nullopt},
        {"set-up in an unmounted shared folder", ConfiguredMissing, false,
         kovrel::DatabaseUse::Setup, LanguageLine::DatabaseFolderUnreachable},
    };
    // Each case gets its own QTemporaryDir, so a configured folder starts new and disappears with
    // it at the end of the iteration.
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
        // When a database should already be there, it is made beforehand with InExistingFolder and
        // closed at the end of this block, before the shop opens it.
        if (c.databaseThere) {
            ConnectionSettings make;
            make.sqliteFile = file;
            make.creation = DatabaseCreation::InExistingFolder;
            Database made(make, "made");
        }
        const QString refusal = failureOf([&] {
            Database db(kovrel::shopDatabaseConnection(settings, inst.folders(), c.use), "shop");
        });
        // An accepted case leaves the file in place; after DefaultMissing this means a start makes
        // the default folder again. A refused case gives the line with the folder as its argument,
        // makes no file, and leaves the folder only where it existed before, that is for
        // Configured.
        if (!c.refusalLine) {
            EXPECT_EQ(refusal, "");
            EXPECT_TRUE(QFileInfo::exists(file));
        } else {
            EXPECT_EQ(refusal, kovrel::lang(*c.refusalLine).arg(folder));
            EXPECT_FALSE(QFileInfo::exists(file));
            EXPECT_EQ(QFileInfo::exists(folder), c.folder == Configured);
        }
        // The default file is removed after each case so the next default-folder case starts
        // without one; files in the temporary folder go with it.
        QFile::remove(defaultFile);
    }
}

TEST(InitDb, RefusesABadNameOrPasswordBeforeCreatingAnything) {
    TestInstallation inst(false);
    const QString longName(kovrel::maxUserNameLength + 1, u'n');
    // Password problems end with exit code 1, and a missing, blank or overlong name with 2. A
    // password of only spaces and a tab counts as empty, and so does input with no line at all.
    struct Case {
        QString name, input;
        int exitCode;
        QString error;
    } cases[] = {
        {"boss", "\n", 1, "the password (first line of standard input) is empty."},
        {"boss", "", 1, "the password (first line of standard input) is empty."},
        {"boss", "   \t\nsecond line\n", 1, "is empty."},
        {"", "pw\n", 2, "--init-db needs --admin NAME"},
        {"   ", "pw\n", 2, "--init-db needs --admin NAME"},
        {longName, "pw\n", 2, "the user name is longer than 20 characters."},
    };
    const QString databaseFile = inst.folders().database + "/kovreldb.db";
    // After every refused case the database file must still be missing, so each check happens
    // before anything is created.
    for (const Case &c : cases) {
        QString errors;
        EXPECT_EQ(runInitDb(inst.home(), c.name, c.input, &errors), c.exitCode)
            << c.name.toStdString();
        EXPECT_TRUE(errors.contains(c.error)) << errors.toStdString();
        EXPECT_FALSE(QFile::exists(databaseFile)) << c.name.toStdString();
    }

    QString errors;
    // The name is exactly maxUserNameLength characters and is given with a space on each side, two
    // over the limit. It is still accepted and stored without the spaces, so the name is trimmed
    // before its length is checked; the password keeps its spaces.
    const QString longestName(kovrel::maxUserNameLength, u'n');
    EXPECT_EQ(runInitDb(inst.home(), " " + longestName + " ", " pass word \n", &errors), 0)
        << errors.toStdString();
    Database db(Database::connectionSettingsFor(inst.folders().database, inst.folders().database),
                "verify");
    EXPECT_EQ(db.scalar("SELECT username FROM employee").toString(), longestName);
    EXPECT_TRUE(kovrel::verifyPassword(db.scalar("SELECT password FROM employee").toString(),
                                       " pass word "));
}

TEST(CommandLine, RefusesWhatItCannotMeanAndSaysWhy) {
    using Mode = kovrel::CommandLine::Mode;
    // Only accepted cases also check the mode, home and admin name, which default to Run and
    // empty.
    struct Case {
        QStringList arguments; // after the program
        QString error;         // empty: accepted
        Mode mode = Mode::Run;
        QString home = {}, admin = {};
    } cases[] = {
        {{}, "", Mode::Run},
        {{"--home", "/opt/shop"}, "", Mode::Run, "/opt/shop"},
        {{"--home=/opt/shop"}, "", Mode::Run, "/opt/shop"},
        {{"--home", "/opt/shop", "--init-db", "--admin", "boss"},
         "",
         Mode::InitDatabase,
         "/opt/shop",
         "boss"},
        {{"--help"}, "", Mode::Help},
        {{"-v"}, "", Mode::Version},
        {{"--home", ""}, "--home needs a folder."},
        {{"--home="}, "--home needs a folder."},
        {{"--home", "  "}, "--home needs a folder."},
        {{"--home"}, "Missing value after '--home'."},
        {{"--admin", "boss"}, "--admin goes only with --init-db."},
        {{"--home", "/a", "--home", "/b"}, "--home is given more than once."},
        {{"--init-db", "--admin", "a", "--admin", "b"}, "--admin is given more than once."},
        {{"--init-db", "--init-db", "--admin", "a"}, "--init-db is given more than once."},
        {{"-h", "--help"}, "--help is given more than once."},
        {{"/opt/shop"}, "unexpected argument \"/opt/shop\"."},
        {{"--home", "/opt/shop", "extra"}, "unexpected argument \"extra\"."},
        {{"--homes", "/opt/shop"}, "Unknown option 'homes'."},
        {{"--backup"}, "", Mode::Backup},
        {{"--restore", "old.zip"}, "", Mode::Restore},
        {{"--restore", " "}, "--restore needs an archive."},
        {{"--backup", "--restore", "old.zip"},
         "--init-db, --copy-db-to, --backup, --restore and --verify-stock are given one at a "
         "time."},
        {{"--verify-stock"}, "", Mode::VerifyStock},
        {{"--verify-stock", "--backup"},
         "--init-db, --copy-db-to, --backup, --restore and --verify-stock are given one at a "
         "time."},
    };
    // The program name is prepended as in argv. The cases show that -h and --help count as one
    // option given twice, a bare path is an unexpected argument, --homes is not taken for --home,
    // and only one of the commands may be given.
    for (const Case &c : cases) {
        const kovrel::CommandLine command =
            kovrel::parseCommandLine(QStringList("kovrel") + c.arguments);
        const std::string label = c.arguments.join(' ').toStdString();
        EXPECT_EQ(command.error, c.error) << label;
        if (!c.error.isEmpty())
            continue;
        EXPECT_EQ(command.mode, c.mode) << label;
        EXPECT_EQ(command.home, c.home) << label;
        EXPECT_EQ(command.adminName, c.admin) << label;
    }
    // The help text is filled in even for a plain run, and it lists --init-db.
    EXPECT_TRUE(kovrel::parseCommandLine({"kovrel"}).helpText.contains("--init-db"));
}

// The one option table gives the help text every option with its description, and tells which
// arguments run the program without a window (so without a display).
TEST(CommandLine, TheOptionTableGivesTheHelpAndTheRunsWithoutAWindow) {
    const QString help = kovrel::parseCommandLine({"kovrel"}).helpText;
    // Every option with a description must appear in the help, both as -- with its last name and
    // by the first two words of its description; for a description "Creates the database" those
    // are "Creates the".
    for (const kovrel::ProgramOption &option : kovrel::programOptions())
        if (!option.description.isEmpty()) {
            EXPECT_TRUE(help.contains("--" + option.names.constLast()))
                << option.names.join(",").toStdString();
            EXPECT_TRUE(help.contains(option.description.section(' ', 0, 1)))
                << option.names.join(",").toStdString();
        }
    // The commands, help and version run without a window. --home and --admin alone do not, and
    // neither --mode nor --init-dbx is taken for a windowless command.
    const struct {
        QStringList arguments;
        bool windowless;
    } cases[] = {
        {{}, false},
        {{"--home", "/shop"}, false},
        {{"--home=/shop", "--admin", "boss"}, false},
        {{"--home", "/shop", "--init-db", "--admin", "boss"}, true},
        {{"--copy-db-to=server.vq"}, true},
        {{"--import", "components", "parts.csv"}, true},
        {{"--import=components", "parts.csv"}, true},
        {{"--backup"}, true},
        {{"--restore", "a.zip"}, true},
        {{"--verify-stock"}, true},
        {{"-h"}, true},
        {{"-?"}, true},
        {{"--help-all"}, true},
        {{"-v"}, true},
        {{"--version"}, true},
        {{"--mode", "insert"}, false},
        {{"--init-dbx"}, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(kovrel::wantsWindowlessRun(QStringList("kovrel") + c.arguments), c.windowless)
            << c.arguments.join(' ').toStdString();
}

// The program itself, as a shop's administrator starts it.
struct ProgramRun {
    // Stays -1 when the program did not exit normally.
    int exitCode = -1;
    QString output, errors;
};

// Writes all of input and closes standard input, so a program reading its password sees the end of
// it. It waits up to two minutes and reads both channels only after the program has finished.
// After a crash the exit code is given as -1, because QProcess's exitCode means nothing then.
ProgramRun runProgram(const QStringList &arguments, const QByteArray &input = {}) {
    QProcess program;
    program.start(QStringLiteral(KOVREL_PROGRAM), arguments);
    EXPECT_TRUE(program.waitForStarted());
    program.write(input);
    program.closeWriteChannel();
    EXPECT_TRUE(program.waitForFinished(120000)) << arguments.join(' ').toStdString();
    return {program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1,
            QString::fromUtf8(program.readAllStandardOutput()),
            QString::fromUtf8(program.readAllStandardError())};
}

TEST(CommandLine, TheProgramRefusesABadCommandLineWithAMessageAndAnExitCode) {
    TestInstallation inst(false);
    const QString databaseFile = inst.folders().database + "/kovreldb.db";
    // Messages of the child process begin with "kovrel: ". A stray argument and an empty --home
    // exit with 2, a blank password with 1, and none of them creates the database file.
    struct Case {
        QStringList arguments;
        QByteArray input;
        int exitCode;
        QString error;
    } cases[] = {
        {{"--home", inst.home(), "stray"}, {}, 2, "kovrel: unexpected argument \"stray\"."},
        {{"--home", "", "--init-db", "--admin", "boss"}, {}, 2, "kovrel: --home needs a folder."},
        {{"--home", inst.home(), "--init-db", "--admin", "boss"},
         "    \n",
         1,
         "kovrel: the password (first line of standard input) is empty."},
    };
    for (const Case &c : cases) {
        const ProgramRun run = runProgram(c.arguments, c.input);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments.join(' ').toStdString();
        EXPECT_TRUE(run.errors.contains(c.error)) << run.errors.toStdString();
    }
    EXPECT_FALSE(QFile::exists(databaseFile));

    // The same command with a password creates the file and reports the administrator on standard
    // output.
    const ProgramRun created =
        runProgram({"--home", inst.home(), "--init-db", "--admin", "boss"}, "secret\n");
    EXPECT_EQ(created.exitCode, 0) << created.errors.toStdString();
    EXPECT_TRUE(created.output.startsWith("kovrel: created administrator \"boss\""));
    EXPECT_TRUE(QFile::exists(databaseFile));
}

// runGuarded<int> returns the body's result. When the body throws, it passes one message to the
// report callback and returns the failure value 1: the text of the program's error types or of
// std::exception, or a general sentence for anything else, such as a thrown int.
TEST(LastResort, AnExceptionNobodyCaughtIsReportedAndGivesTheFailedResult) {
    struct Case {
        const char *name;
        std::function<int()> body;
        int result;
        QStringList reports;
    } cases[] = {
        {"returns", [] { return 7; }, 7, {}},
        {"user error",
         []() -> int { throw UserError("List index out of bounds (362)"); },
         1,
         {"List index out of bounds (362)"}},
        {"changed row", []() -> int { throw RowChangedError("changed"); }, 1, {"changed"}},
        {"standard", []() -> int { throw std::runtime_error("disk full"); }, 1, {"disk full"}},
        {"anything", []() -> int { throw 42; }, 1, {"An unexpected error occurred."}},
    };
    for (const Case &c : cases) {
        // A fresh list per case, so a body that returns must report nothing.
        QStringList reports;
        EXPECT_EQ(kovrel::runGuarded<int>(
                      c.body, [&](const QString &message) { reports << message; }, 1),
                  c.result)
            << c.name;
        EXPECT_EQ(reports, c.reports) << c.name;
    }
}

TEST(Startup, InstallationAndDatabaseFolders) {
    // The first non-empty of the three folders wins.
    EXPECT_EQ(kovrel::resolveInstallationFolder("/opt/a", "/opt/b", "/opt/c"), "/opt/a");
    EXPECT_EQ(kovrel::resolveInstallationFolder("", "/opt/b", "/opt/c"), "/opt/b");
    EXPECT_EQ(kovrel::resolveInstallationFolder("", "", "/opt/c"), "/opt/c");

    const ProgramFolders folders = ProgramFolders::under("/opt/kovrel");
    // The language folder ends with a slash and the database folder does not.
    EXPECT_EQ(folders.database, "/opt/kovrel/database");
    EXPECT_EQ(folders.language, "/opt/kovrel/language/");
    // A database folder from the settings is used as is when absolute, and under the installation
    // folder when relative. It applies only while useDatabaseFolder is set; otherwise the
    // installation's database folder is used.
    InitSettings settings;
    EXPECT_EQ(kovrel::databaseFolderFor(settings, folders), "/opt/kovrel/database");
    settings.databaseFolder = "/srv/shop";
    EXPECT_EQ(kovrel::databaseFolderFor(settings, folders), "/srv/shop");
    settings.databaseFolder = "shared";
    EXPECT_EQ(kovrel::databaseFolderFor(settings, folders), "/opt/kovrel/shared");
    settings.useDatabaseFolder = false;
    EXPECT_EQ(kovrel::databaseFolderFor(settings, folders), "/opt/kovrel/database");
}

// Only a connectString.vq that is not there means the database file of the database folder.
TEST(Startup, ConnectStringChoosesTheEngine) {
    TestInstallation inst(false);
    const QString folder = inst.folders().database;
    const QString path = folder + "/connectString.vq";
    enum Kind { Missing, File, DanglingLink, Folder };
    const struct {
        const char *what;
        Kind kind;
        QByteArray bytes;
        QString refusal; // empty: the database file is used
    } cases[] = {
        {"no file", Missing, {}, ""},
        {"the database file", File, "Driver=SQLite\n", ""},
        {"an empty file", File, "", "connectString.vq is empty"},
        {"a server without its database", File, "Driver=QPSQL;\r\nHost=db.shop\r\n",
         "needs Database="},
        {"a link to nowhere", DanglingLink, {}, "connectString.vq cannot be read"},
        {"a folder", Folder, {}, "connectString.vq is a folder"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Each iteration first removes a file, link or folder left at the path by the previous
        // case, then makes what this case needs; QFile::link makes a symbolic link to a file that
        // does not exist.
        QFile::remove(path);
        QDir(path).removeRecursively();
        if (c.kind == File)
            writeFile(path, c.bytes);
        if (c.kind == DanglingLink) {
            ASSERT_TRUE(QFile::link(folder + "/moved-away.vq", path));
        }
        if (c.kind == Folder) {
            ASSERT_TRUE(QDir().mkpath(path));
        }
        ConnectionSettings settings;
        // The first argument is the folder of the database file and the second the folder holding
        // connectString.vq, so an accepted case must point at /elsewhere/kovreldb.db.
        const QString refusal =
            failureOf([&] { settings = Database::connectionSettingsFor("/elsewhere", folder); });
        EXPECT_TRUE(c.refusal.isEmpty() ? refusal.isEmpty() : refusal.contains(c.refusal))
            << refusal.toStdString();
        if (c.refusal.isEmpty()) {
            EXPECT_EQ(settings.backend, SqlDialect::Backend::SQLite);
            EXPECT_EQ(settings.sqliteFile, "/elsewhere/kovreldb.db");
        }
    }
}

// A refused connectString.vq stops every start before a database is opened or made: a
// server workstation must never sell into a new file of its own.
TEST(Startup, ARefusedConnectStringMakesNoDatabase) {
    TestInstallation inst(false);
    const QString folder = inst.folders().database;
    writeFile(folder + "/connectString.vq", "Drvier=PostgreSQL\r\nDatabase=shop\r\n");
    const struct {
        QStringList arguments;
        QByteArray input;
    } starts[] = {
        {{"--home", inst.home(), "--init-db", "--admin", "boss"}, "secret\n"},
        {{"--home", inst.home(), "--backup"}, {}},
    };
    // Both runs must exit with 1 and the same message. Afterwards the database folder holds only
    // connectString.vq and the home has no zip folder, so neither run made a database or an
    // archive.
    for (const auto &start : starts) {
        const ProgramRun run = runProgram(start.arguments, start.input);
        EXPECT_EQ(run.exitCode, 1) << start.arguments.join(' ').toStdString();
        EXPECT_TRUE(run.errors.contains(
            "kovrel: connectString.vq, line 1: the key \"Drvier\" is not known"))
            << run.errors.toStdString();
    }
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({"connectString.vq"}));
    EXPECT_FALSE(QFileInfo::exists(inst.home() + "/zip"));
}

TEST(FirstRun, ChecksTheEntriesInOrder) {
    // English is loaded so lang gives known texts for the expected problems.
    TestInstallation::loadEnglish();
    using kovrel::lang;
    // The fourth entry is the password that repeated is compared with. An empty or blank second or
    // third entry gives FirstAndLastNameEmpty. A repetition that differs only in letter case gives
    // PasswordsDoNotMatch, so the comparison keeps case.
    struct Case {
        FirstAdministrator entries;
        QString repeated;
        std::optional<QString> problem;
    } cases[] = {
        {{"boss", "", "B", "pw"}, "pw", lang(LanguageLine::FirstAndLastNameEmpty)},
        {{"boss", "A", " ", "pw"}, "pw", lang(LanguageLine::FirstAndLastNameEmpty)},
        {{"boss", "A", "B", "pw"}, "pW", lang(LanguageLine::PasswordsDoNotMatch)},
        {{"boss", "A", "B", "pw"}, "pw", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(checkFirstAdministrator(c.entries, c.repeated), c.problem)
            << c.entries.userName.toStdString();
}

// A database without employees asks for its first administrator. What the database refuses
// (a blank user name, a password of spaces) is shown in the dialog, which stays open; the
// administrator typed then is stored. Cancel stores nothing; with employees nothing is asked.
TEST(FirstRun, TheFirstAdministratorIsAskedForAndStored) {
    TestInstallation inst;
    TestInstallation::loadEnglish();
    using kovrel::lang;
    // With no employee left, the database asks for its first administrator.
    inst.db().run("DELETE FROM employee");
    ScriptedDialogs dialogs;
    // fill types the five fields, clicks OK and returns the error label, so each refusal can be
    // read while the dialog stays open.
    auto fill = [](QDialog &shown, const QString &user, const QString &password) {
        const QList<std::pair<const char *, QString>> fields = {{"edFirstUserName", user},
                                                                {"edFirstFirstName", "Ana"},
                                                                {"edFirstLastName", "Bošković"},
                                                                {"edFirstPassword", password},
                                                                {"edFirstRePassword", password}};
        for (const auto &[name, text] : fields)
            childNamed<QLineEdit>(&shown, name)->setText(text);
        childNamed<QPushButton>(&shown, "btnFirstRunOk")->click();
        return childNamed<QLabel>(&shown, "labelFirstRunError")->text();
    };
    // The queued answer runs when the dialog opens: two refused attempts, then a valid one that
    // closes it.
    dialogs.dialogAnswers.enqueue([&](QDialog &shown) {
        EXPECT_EQ(fill(shown, "  ", "tajna"),
                  lang(LanguageLine::UserName) + " " + lang(LanguageLine::MustNotBeEmpty));
        EXPECT_EQ(fill(shown, "boss", "   "), lang(LanguageLine::PasswordMustNotBeBlank));
        EXPECT_EQ(shown.result(), QDialog::Rejected) << "still open";
        fill(shown, "boss", "tajna");
    });
    // The call returns true after one dialog, and the stored administrator can log in and carries
    // the admin flag.
    EXPECT_TRUE(askForFirstAdministrator(inst.db()));
    EXPECT_EQ(dialogs.openedDialogs, QStringList{"FirstRunDialog"});
    const auto admin = inst.db().checkLogin("boss", "tajna");
    ASSERT_TRUE(admin.has_value());
    EXPECT_TRUE(admin->admin());
    EXPECT_EQ(inst.db().countEmployees(), 1);

    // With an employee stored, a second call returns true without opening any dialog.
    EXPECT_TRUE(askForFirstAdministrator(inst.db()));
    EXPECT_EQ(dialogs.openedDialogs.size(), 1) << "an administrator is there: nothing asked";

    // After the table is emptied again, Cancel makes the call return false and stores nothing.
    inst.db().run("DELETE FROM employee");
    dialogs.dialogAnswers.enqueue(
        [](QDialog &shown) { childNamed<QPushButton>(&shown, "btnFirstRunCancel")->click(); });
    EXPECT_FALSE(askForFirstAdministrator(inst.db()));
    EXPECT_EQ(inst.db().countEmployees(), 0);
}

} // namespace

namespace {

// A nightly job backs up; the administrator restores from the command line.
TEST(CommandLine, BackupAndRestoreWithoutAWindow) {
    TestInstallation inst(false);
    ASSERT_EQ(
        runProgram({"--home", inst.home(), "--init-db", "--admin", "boss"}, "secret\n").exitCode,
        0);
    // The backup prints the archive's path on standard output, and the archive lies in the zip
    // folder of the home.
    const ProgramRun made = runProgram({"--home", inst.home(), "--backup"});
    ASSERT_EQ(made.exitCode, 0) << made.errors.toStdString();
    const QString archive = made.output.trimmed();
    EXPECT_TRUE(QFileInfo(archive).isFile()) << archive.toStdString();
    EXPECT_EQ(QFileInfo(archive).absolutePath(), QDir(inst.home()).absoluteFilePath("zip"));

    // A copy cut to half its size must be refused as damaged or incomplete, with exit code 1.
    const QString cut = inst.home() + "/zip/cut.zip";
    QFile::copy(archive, cut);
    QFile::resize(cut, QFileInfo(cut).size() / 2);
    const ProgramRun refused = runProgram({"--home", inst.home(), "--restore", cut});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.errors.contains("damaged or incomplete")) << refused.errors.toStdString();

    // A restore from the whole archive succeeds and leaves a kovreldb.db.before-restore file in
    // the database folder.
    const ProgramRun restored = runProgram({"--home", inst.home(), "--restore", archive});
    EXPECT_EQ(restored.exitCode, 0) << restored.errors.toStdString();
    EXPECT_TRUE(QFile::exists(inst.folders().database + "/kovreldb.db.before-restore"));
}

// The stock check from the command line: 0 while the ledger proves every stock; 1 and the
// component that differs once its stock was changed behind the program's back.
TEST(CommandLine, VerifyStockWithoutAWindow) {
    TestInstallation inst(false);
    ASSERT_EQ(
        runProgram({"--home", inst.home(), "--init-db", "--admin", "boss"}, "secret\n").exitCode,
        0);
    const QString folder = inst.folders().database;
    // The test keeps its own connection open while the program runs its check in a child process.
    auto db = std::make_unique<Database>(Database::connectionSettingsFor(folder, folder), "shop");
    Component ram;
    ram.setName("RAM");
    ram.setGroupId(db->insertRow("grupe", {{"group_name", "Memory"}, {"random", 1}}));
    ram.setQuantity(4);
    ram.setStamp(kovrel::nextRandomStamp());
    // The component goes in through ComponentService with quantity 4, which the check finds proved
    // by the ledger: exit code 0.
    const int id = ComponentService(*db).insertComponent(ram);

    const ProgramRun proved = runProgram({"--home", inst.home(), "--verify-stock"});
    EXPECT_EQ(proved.exitCode, 0) << proved.errors.toStdString();
    EXPECT_EQ(proved.output, "kovrel: 1 components checked, 0 differ from the stock ledger.\n");

    // Setting the stock to 7 straight in the table, outside the service, leaves the ledger sum at
    // 4. The check then exits with 1 and names the component with both numbers.
    db->run("UPDATE component SET number=7");
    const ProgramRun found = runProgram({"--home", inst.home(), "--verify-stock"});
    EXPECT_EQ(found.exitCode, 1);
    EXPECT_EQ(found.output, QStringLiteral("RAM (id %1): stock 7, ledger sum 4; the stock changed "
                                           "outside the ledger after its last row\n"
                                           "kovrel: 1 components checked, 1 differs from the "
                                           "stock ledger.\n")
                                .arg(id));
}

} // namespace
