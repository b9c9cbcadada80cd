#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <functional>

// A plain connection of its own to one database file, removed when it goes.
class FileConnection {
public:
    // UserError naming the file when it cannot be opened.
    explicit FileConnection(const QString &file);
    ~FileConnection();
    FileConnection(const FileConnection &) = delete;
    FileConnection &operator=(const FileConnection &) = delete;

    // The first value of the statement's first row; an invalid value when it fails.
    QVariant value(const QString &sql);
    bool exec(const QString &sql);
    QSqlDatabase &connection() { return m_db; }
    // From now on a statement of this connection fails (value() and exec(sql) report it) as soon
    // as `stop` returns true; it is asked every few thousand steps of the engine, so a long
    // check run in another thread can be abandoned.
    void stopWhen(std::function<bool()> stop);

private:
    QString m_name;
    QSqlDatabase m_db;
    std::function<bool()> m_stop;
};

// Copies the database of the open file connection `db` into the new file `file` as it stands
// at one moment, page by page, while other connections go on writing. The copy keeps a
// rollback journal (never WAL), so that it is one file that any tool opens alone. UserError
// naming the file when it cannot be made.
void copyDatabaseFile(QSqlDatabase &db, const QString &file);

// Holds a database file so that no other workstation reads or writes it while it is replaced
// or moved away: the file leaves WAL mode, which needs every other connection gone, and the
// holding connection switches to exclusive locking and takes the write lock, which exclusive
// locking keeps until that connection closes. With a rollback journal (Journal=DELETE) an
// idle connection of another workstation holds no lock and cannot be seen; one that is
// reading or writing is waited for a moment.
class ExclusiveHold {
public:
    // Holds `file` with a connection of its own, released when the hold goes. UserError
    // `refusal` when another connection has the file open.
    ExclusiveHold(const QString &file, const QString &refusal);

    // Makes the open connection `db` hold its file as above, until `db` is closed; the
    // connection may go on reading and writing. False when another connection has the file
    // open: `db` then holds nothing and keeps normal locking.
    static bool takeOn(QSqlDatabase &db);

    // The holding connection: the only one that can still read the file.
    QSqlDatabase &connection() { return m_connection.connection(); }

private:
    FileConnection m_connection;
};
