/*
 * Prepares a throwaway installation for one test. It makes a home folder with language and
 * database folders, loads English, points QSettings and the debug log into that folder, and
 * reseeds the random stamps so every test draws the same stamp sequence. openDatabase puts a ready
 * shop in place: on SQLite a copy of a template file built once per program, on PostgreSQL a copy
 * of the server template. It then opens the shop and, when asked for constants, adds a session and
 * a lookup cache logged in as the template's administrator. closeDatabase and the destructor
 * release the lookups and the session before the database they point at.
 */
#include "TestInstallation.h"
#include "core/DebugLog.h"

#include "core/Stamps.h"
#include "data/Employee.h"
#include "data/PasswordHash.h"
#include "lang/LanguageFile.h"
#include "lang/LanguageTable.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSettings>
#include <QTemporaryDir>
#include <memory>

namespace {
QString sourceLanguageFile() {
    return QStringLiteral(KOVREL_SOURCE_DIR "/resources/language/english.dat");
}

// A fixed seed makes stamps repeat from run to run. It is set again after sqliteTemplate returns,
// so that any stamps drawn while the template was being built do not shift the test's sequence.
constexpr quint32 testStampSeed = 12345;

// The database every SQLite test starts from: the schema and the administrator, built once per
// test program (the password hash alone costs a fifth of a second) and copied for each test.
struct SqliteTemplate {
    QTemporaryDir dir;
    QString file;
    int adminId = 0;
};

const SqliteTemplate &sqliteTemplate() {
    // The static is initialised once, on the first call. The QTemporaryDir lives until the program
    // exits, and the folder is removed then.
    static const std::unique_ptr<SqliteTemplate> made = [] {
        auto made = std::make_unique<SqliteTemplate>();
        ConnectionSettings settings =
            Database::connectionSettingsFor(made->dir.path(), made->dir.path());
        // The QTemporaryDir has already created the folder.
        settings.creation = DatabaseCreation::InExistingFolder;
        made->file = settings.sqliteFile;
        Database db(settings, QStringLiteral("test-template"));
        made->adminId =
            db.insertFirstAdministrator(testAdministrator(), testAdministratorPassword());
        return made;
    }();
    return *made;
}

void copySqliteTemplate(const QString &target, int &adminId) {
    const SqliteTemplate &made = sqliteTemplate();
    kovrel::seedRandomStamps(testStampSeed);
    // QFile::copy never overwrites, so a file already at target makes this fail.
    if (!QFile::copy(made.file, target))
        ADD_FAILURE() << "cannot copy the template database to " << target.toStdString();
    adminId = made.adminId;
}
// A password's hash, computed once per test program: each costs a fifth of a second.
QString hashOnce(const QString &password) {
    // Keyed by the plain password. For example, two addEmployee calls with "pw" hash it only once.
    static QHash<QString, QString> hashes;
    auto found = hashes.constFind(password);
    if (found == hashes.constEnd())
        found = hashes.insert(password, kovrel::hashPassword(password));
    return *found;
}
} // namespace

TestInstallation::TestInstallation(bool open, TestEngine engine) {
    QDir(home()).mkpath(QStringLiteral("language"));
    QDir(home()).mkpath(QStringLiteral("database"));
    QFile::copy(sourceLanguageFile(), folders().language + QStringLiteral("english.dat"));
    // Both formats point into home, so any QSettings the program uses reads and writes the test's
    // own files.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home() + "/settings");
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, home() + "/settings");
    loadEnglish();
    kovrel::setDebugLogFolder(home());
    kovrel::seedRandomStamps(testStampSeed);
    // Must run before openDatabase, which needs m_serverDatabase on PostgreSQL.
    if (engine == TestEngine::PostgreSQL)
        useServer();
    if (open)
        openDatabase();
}

TestInstallation::~TestInstallation() {
    closeDatabase();
    m_serverDatabase.reset();
}

void TestInstallation::useServer() {
    if (!testServerConfigured()) {
        // GTEST_SKIP returns from the function it appears in, so the lambda confines that return.
        // The test is marked skipped, and the constructor carries on with m_engine unchanged.
        [] { GTEST_SKIP() << "no PostgreSQL server configured (KOVREL_TEST_PG_CONNECT)"; }();
        return;
    }
    m_engine = TestEngine::PostgreSQL;
    m_serverDatabase = std::make_unique<TestServerDatabase>();
    // The program finds the server database through this file in the database folder. A failed
    // open or write only fails the test.
    QFile file(QDir(folders().database).filePath(QStringLiteral("connectString.vq")));
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(m_serverDatabase->connectString().toUtf8()) < 0)
        ADD_FAILURE() << "cannot write " << file.fileName().toStdString();
}

void TestInstallation::installHelp() {
    const QDir source(QStringLiteral(KOVREL_SOURCE_DIR "/resources/help"));
    for (QDirIterator it(source.path(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString file = it.next();
        const QString target = folders().help + source.relativeFilePath(file);
        QDir().mkpath(QFileInfo(target).path());
        if (!QFile::copy(file, target))
            ADD_FAILURE() << "cannot copy " << file.toStdString();
    }
}

void TestInstallation::loadEnglish() {
    const QStringList english = kovrel::readLanguageFile(sourceLanguageFile(), 238);
    LanguageTable::instance().setLines(english);
}

void TestInstallation::openDatabase(bool withConstants) {
    ConnectionSettings settings =
        Database::connectionSettingsFor(folders().database, folders().database);
    settings.creation = DatabaseCreation::WithFolder;
    if (m_engine == TestEngine::PostgreSQL) {
        // Each call recreates the server database from the template.
        m_serverDatabase->fillFromShopTemplate();
        m_adminId = m_serverDatabase->shopTemplateAdminId();
    } else {
        copySqliteTemplate(settings.sqliteFile, m_adminId);
    }
    m_db = std::make_unique<Database>(settings);
    // Without constants there is no session, and logInAs dereferences m_session, so logInAs needs
    // openDatabase(true) to have run first.
    if (!withConstants)
        return;
    m_session = std::make_unique<Session>(folders());
    m_session->setDatabase(m_db.get());
    m_lookups = std::make_unique<LookupCache>();
    m_lookups->setDatabase(m_db.get());
    logInAs(m_adminId, true);
}

int TestInstallation::addEmployee(const QString &userName, const QString &password, bool admin,
                                  bool active) {
    // Needs an open database. The first name repeats the user name, the stamp comes from the
    // seeded sequence, and the row is marked as created by the template's administrator.
    return m_db->insertRow(QStringLiteral("employee"), {{"username", userName},
                                                        {"password", hashOnce(password)},
                                                        {"first_name", userName},
                                                        {"last_name", QStringLiteral("Tester")},
                                                        {"admin", admin ? 1 : 0},
                                                        {"aktivan", active ? 1 : 0},
                                                        {"random", kovrel::nextRandomStamp()},
                                                        {"kreiraoId", m_adminId}});
}

void TestInstallation::closeDatabase() {
    // The lookups and the session are released before the Database they were given.
    m_lookups.reset();
    m_session.reset();
    m_db.reset();
}

std::unique_ptr<Database> TestInstallation::openSecondConnection(const QString &name) {
    // A separate Database on the same settings, independent of m_db and owned by the caller.
    return std::make_unique<Database>(
        Database::connectionSettingsFor(folders().database, folders().database), name);
}

void TestInstallation::logInAs(int employeeId, bool admin) {
    // Builds the user in memory only: no employee row is read or checked, and the user is always
    // active.
    auto employee = std::make_unique<Employee>();
    employee->setId(employeeId);
    employee->setAdmin(admin);
    employee->setActive(true);
    m_session->setCurrentUser(std::move(employee));
    m_session->setAdminLoggedIn(admin);
}
