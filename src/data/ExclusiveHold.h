#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariant>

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

private:
    QString m_name;
    QSqlDatabase m_db;
};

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
