#pragma once

#include <QList>
#include <QString>
#include <QStringList>

struct sqlite3;
class Database;

// A connection to a database file through the engine's C interface alone, with nothing of
// the program registered on it: what any other SQLite tool sees.
class PlainSqlite {
public:
    explicit PlainSqlite(const QString &file);
    ~PlainSqlite();
    PlainSqlite(const PlainSqlite &) = delete;
    PlainSqlite &operator=(const PlainSqlite &) = delete;

    // The rows of a statement as column texts (NULL as a null QString). A failure is a test
    // failure naming the engine's message.
    QList<QStringList> rows(const QString &sql);
    // The engine's message when the statement fails, empty when it runs.
    QString errorOf(const QString &sql);
    // Runs each statement of a script separated by ";\n".
    void runScript(const QString &script);
    // The comparison the first schema declared, as that version of the program registered it.
    void registerVersion0Collation();

private:
    sqlite3 *m_db = nullptr;
};

// The statements a connection runs, with their bound values written in, so that a test can
// ask the engine how it runs the very statements a service sent.
class SqlTrace {
public:
    explicit SqlTrace(Database &db);
    ~SqlTrace();
    SqlTrace(const SqlTrace &) = delete;
    SqlTrace &operator=(const SqlTrace &) = delete;

    // The recorded statements that contain `part`; a test failure when there is none.
    QStringList containing(const QString &part) const;
    void clear() { m_statements.clear(); }

private:
    static int record(unsigned type, void *self, void *statement, void *);
    sqlite3 *m_db;
    QStringList m_statements;
};

// The engine's plan for a statement (EXPLAIN QUERY PLAN), its steps joined by "; ".
QString queryPlan(Database &db, const QString &sql);

// While alive, this thread obeys file permissions even when the tests run as root (who may
// write any file otherwise). enforced() is false when that cannot be arranged.
class FilePermissionsEnforced {
public:
    FilePermissionsEnforced();
    ~FilePermissionsEnforced();
    FilePermissionsEnforced(const FilePermissionsEnforced &) = delete;
    FilePermissionsEnforced &operator=(const FilePermissionsEnforced &) = delete;
    bool enforced() const { return m_enforced; }

private:
    bool m_enforced = false;
    bool m_changed = false;
    unsigned m_savedEffective = 0;
};
