#pragma once

#include "data/Database.h"
#include "data/LookupCache.h"
#include "data/Session.h"

#include <QTemporaryDir>
#include <memory>

// A throw-away installation folder for one test: the English language file, a fresh
// database built by the program's own schema code, the per-user settings redirected
// into the folder, and an administrator logged in.
class TestInstallation {
public:
    explicit TestInstallation(bool openDatabase = true);
    ~TestInstallation();

    QString home() const { return m_dir.path(); }
    ProgramFolders folders() const { return ProgramFolders::under(home()); }
    Database &db() { return *m_db; }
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

    // Loads the installed English language lines into the language table.
    static void loadEnglish();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<Database> m_db;
    std::unique_ptr<Session> m_session;
    std::unique_ptr<LookupCache> m_lookups;
    int m_adminId = 0;
};
