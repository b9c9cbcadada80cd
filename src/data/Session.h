#pragma once

#include "data/Employee.h"

#include <QHash>
#include <QString>
#include <memory>

class Database;

// The program's folders, below the installation folder.
struct ProgramFolders {
    QString program;  // with a trailing separator
    QString database; // program + "database", without a trailing separator
    QString language; // program + "language/"
    QString help;     // program + "help/"

    static ProgramFolders under(const QString &installationFolder);
};

// Who works where: the folders, the database in use, the logged-in employee and the row
// stamps the screens remembered when they showed a row for editing.
class Session {
public:
    explicit Session(const ProgramFolders &folders);
    ~Session();
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    // The program's session (the first one made).
    static Session &instance();
    static bool hasInstance();
    // Id of the logged-in employee, 0 without one (written as creator of new rows).
    static int currentUserId();

    const ProgramFolders &folders() const { return m_folders; }
    // The connection the screens use (the program's instance unless set).
    Database &db() const;
    void setDatabase(Database *db) { m_db = db; }

    const Employee *currentUser() const { return m_currentUser.get(); }
    void setCurrentUser(std::unique_ptr<Employee> employee);
    bool adminLoggedIn() const { return m_adminLoggedIn; }
    void setAdminLoggedIn(bool on) { m_adminLoggedIn = on; }

    // The version stamp of the row a screen shows for editing, per table; -1234 when none.
    void rememberRowStamp(const QString &table, int stamp);
    int rememberedRowStamp(const QString &table) const;

private:
    ProgramFolders m_folders;
    Database *m_db = nullptr;
    std::unique_ptr<Employee> m_currentUser;
    bool m_adminLoggedIn = false;
    QHash<QString, int> m_rowStamps;
};
