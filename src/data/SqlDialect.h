#pragma once

#include "core/Errors.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

// A statement the database refused. The engine's error code tells a file that may not be
// written, or that is no database at all, from other failures; a server's code is a
// five-character state ("40001"), kept as text.
class SqlError : public UserError {
public:
    SqlError(QString message, int engineCode, QString state = {})
        : UserError(std::move(message)), m_engineCode(engineCode), m_state(std::move(state)) {}
    int engineCode() const { return m_engineCode; }
    const QString &state() const { return m_state; }

private:
    int m_engineCode;
    QString m_state;
};

// The few places where the supported database engines differ. Statements elsewhere are
// written in portable SQL (|| for concatenation, bound parameters, 0/1 flags).
//
// Nothing registered on a connection may appear in the schema, so that every tool of the
// engine opens the database: the registered functions and collation serve queries only.
class SqlDialect {
public:
    enum class Backend { SQLite, PostgreSQL };
    // Conflict: another workstation's transaction made this one fail as a whole (a
    // serialization failure or deadlock); running it again from the start succeeds.
    // Duplicate: a unique index refused a name another workstation saved meanwhile.
    enum class Failure { ReadOnly, NotADatabase, Busy, Conflict, Duplicate, Other };
    // Milliseconds a statement waits for another workstation's lock before it fails.
    static constexpr int ordinaryLockTimeout = 5000;

    explicit SqlDialect(Backend backend = Backend::SQLite) : m_backend(backend) {}
    Backend backend() const { return m_backend; }
    // Journal=DELETE: the file keeps a rollback journal instead of WAL, which a network
    // share cannot serve safely.
    void setRollbackJournal(bool rollback) { m_rollbackJournal = rollback; }
    bool rollbackJournal() const { return m_rollbackJournal; }

    // The statement that opens a writing transaction. On SQLite it takes the write lock at
    // once, so a transaction never fails half-way on a lock held by another workstation, and
    // every check inside it holds until it commits. On the server it is serializable: a check
    // another workstation's transaction overtakes makes one of the two fail as a whole
    // (Failure::Conflict), and Database::inTransaction runs that one again.
    QString beginWriteTransaction() const;

    // The name of the Qt driver of the engine.
    QString driverName() const;

    // Column types of the schema.
    QString autoIdType() const;
    QString textType() const;
    QString dateTimeType() const;
    // A date-time parameter where nothing tells the server its type (a SELECT list):
    // ":name" on SQLite, which keeps the text, and cast on the server.
    QString dateTimeParameter(const QString &name) const;
    // Whole numbers, 64 bits: change stamps are milliseconds since a workstation started.
    QString integerType() const;
    // The stored folded and sort keys of names: compared by code point (byte) order.
    QString keyTextType() const;

    // A table or column name as CREATE declares it. The server folds unquoted names to
    // lower case, so it declares them in lower case and every query may name them either way.
    QString declaredName(const QString &name) const;
    // A table or column name as a query quotes it: in lower case, which both engines match.
    static QString quotedName(const QString &name);

    // `insert` with what makes it give the new row's id as its result on the server;
    // the embedded engine tells it without. idColumn is empty for a table without one.
    QString insertReturningId(const QString &insert, const QString &idColumn) const;
    bool insertReturnsId() const { return m_backend == Backend::PostgreSQL; }

    // The most values one statement may bind: the file engine's limit as the connection
    // reports it, the server's wire protocol's (65 535) on the server.
    int maxBoundValues(const QSqlDatabase &db) const;

    // After rows were copied with their ids, the next id of a table follows the highest one.
    QString resetIdSequence(const QString &table, const QString &idColumn) const;
    // Starts a read-only transaction that sees one moment of the database throughout, while
    // other workstations go on writing (a copy reads every table in it).
    QString beginSnapshotRead() const;

    // The pages a list read in full asks for (readEveryPage): the first and the largest. The
    // embedded engine reads short pages, so that no statement holds the file for long. A
    // server's readers never hold up its writers, and its list indexes do not end in the row
    // id as the embedded engine's do, so each page would sort the rest of the table again:
    // there the list is read in one statement.
    struct ListPages {
        int first = 1000;
        int largest = 16000;
    };
    ListPages wholeListPages() const;

    // The names of the database's tables, and its schema version and owner marks.
    QString tableNamesQuery() const;
    QString schemaVersionQuery() const;
    // The version of the engine that serves the connection, as one text value.
    QString engineVersionQuery() const;
    QString applicationIdQuery() const;
    QStringList markSchemaStatements(int version, int applicationId) const;

    // Prepares a fresh connection without writing anything: LIKE that ignores letter case
    // for every letter, month/year/datevalue, the alphabetical collation of
    // alphabeticalOrder() and the busy timeout.
    void prepareConnection(QSqlDatabase &db) const;
    // How long statements wait for another workstation's lock before they fail.
    void setLockTimeout(QSqlDatabase &db, int milliseconds) const;
    // Kept up as a connection closes ("PRAGMA optimize"); empty where the server keeps its
    // own (PostgreSQL's autovacuum).
    QString statisticsUpkeepStatement() const;
    // Every table's statistics read again ("ANALYZE").
    QString fullStatisticsStatement() const { return QStringLiteral("ANALYZE"); }
    // One table's statistics read again.
    static QString tableStatisticsStatement(const QString &table) {
        return QStringLiteral("ANALYZE ") + quotedName(table);
    }
    // Lets several workstations read while one writes (WAL), or switches the file to the
    // rollback journal when rollbackJournal() is set. Writes to the file.
    void enableSharedAccess(QSqlDatabase &db) const;
    // True when the connection could open the database for reading only.
    bool isReadOnly(const QSqlDatabase &db) const;
    Failure failureOf(const SqlError &error) const;

    // The comparison the first schema declared on its text columns. Registered only while
    // a database of that version is brought up to date, so that its tables can be read.
    void registerVersion0Collation(QSqlDatabase &db, bool registered) const;

    // `expression` for ORDER BY of a text column without a stored sort key: the shop's
    // alphabet, letter case ignored.
    QString alphabeticalOrder(const QString &expression) const;
    // ORDER BY terms that list the rows of a table without an id column in the order one
    // transaction wrote them: SQLite's rowid; on the server the row's place in the table,
    // which follows the order of the inserts of one transaction.
    QString writeOrder(const QString &table) const;
    // The LIKE operator that ignores letter case.
    QString likeIgnoringCase() const;
    // True when the text column contains the text of parameter `param` (compared exactly).
    QString containsText(const QString &column, const QString &param) const;

    // The search index of component names and bar codes (SQLite's own FTS5 trigram index
    // over their folded keys, kept by triggers); none on other engines.
    QStringList searchIndexStatements() const;
    // Fills the search index from the component table (after an upgrade).
    QStringList searchIndexFillStatements() const;
    // The condition "idColumn is a component whose folded name (or bar code) contains the
    // folded text of param", through the search index where the engine has one and the text
    // is long enough for it (three characters); empty when the index cannot serve it.
    QString searchIndexCondition(const QString &idColumn, const QString &keyColumn,
                                 const QString &foldedText, const QString &param,
                                 QVariantMap &params) const;

    // The month (1..12, a whole number) and the day ("yyyy-MM-dd" text) of a stored date,
    // for lists grouped by month or day; both order as the dates do.
    QString monthOf(const QString &dateExpression) const;
    QString dayOf(const QString &dateExpression) const;

    // Dates are stored as "yyyy-MM-dd HH:mm:ss.zzz" so that range comparisons, month() and
    // datevalue() work on every engine.
    static QVariant toDbDate(const QDateTime &dt);
    static QDateTime fromDbDate(const QVariant &value);
    // The day of a stored date, read without building a local date and time.
    static QDate fromDbDay(const QVariant &value);

    // Escapes % _ and \ so a user's text matches literally in "LIKE :p ESCAPE '\'".
    static QString escapeLike(const QString &text);
    static constexpr const char *likeEscapeClause = " ESCAPE '\\'";

private:
    Backend m_backend;
    bool m_rollbackJournal = false;
};
