#pragma once

#include "data/Database.h"
#include "data/LookupCache.h"
#include "data/Session.h"
#include "support/TestEngine.h"

#include <QTemporaryDir>
#include <memory>

// A throw-away installation folder for one test: the English language file, a fresh
// database built by the program's own schema code, the per-user settings redirected
// into the folder, and an administrator logged in. On PostgreSQL the database is one of its
// own on the test server, named in the folder's connectString.vq; without a server the test
// is skipped (and runs on SQLite underneath, so that fixtures can still be built).
class TestInstallation {
public:
    explicit TestInstallation(bool openDatabase = true, TestEngine engine = TestEngine::SQLite);
    explicit TestInstallation(TestEngine engine) : TestInstallation(true, engine) {}
    ~TestInstallation();

    QString home() const { return m_dir.path(); }
    ProgramFolders folders() const { return ProgramFolders::under(home()); }
    Database &db() { return *m_db; }
    TestEngine engine() const { return m_engine; }
    Session &session() { return *m_session; }
    LookupCache &lookups() { return *m_lookups; }
    int adminId() const { return m_adminId; }

    // withConstants: also create the program's settings object with the administrator
    // logged in (tests of a whole main window let the window create its own).
    void openDatabase(bool withConstants = true);
    // Adds an employee with a hashed password; returns its id.
    int addEmployee(const QString &userName, const QString &password, bool admin, bool active);
    void closeDatabase();
    // Another workstation's connection to the same database file.
    std::unique_ptr<Database> openSecondConnection(const QString &name = QStringLiteral("second"));
    // Logs the given employee in as currentUser (admin flag as stored).
    void logInAs(int employeeId, bool admin);

    // Copies the help index and pages that come with the program into the installation.
    void installHelp();

    // Loads the installed English language lines into the language table.
    static void loadEnglish();

private:
    void useServer();

    QTemporaryDir m_dir;
    TestEngine m_engine = TestEngine::SQLite;
    std::unique_ptr<TestServerDatabase> m_serverDatabase;
    std::unique_ptr<Database> m_db;
    std::unique_ptr<Session> m_session;
    std::unique_ptr<LookupCache> m_lookups;
    int m_adminId = 0;
};
