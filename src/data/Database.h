#pragma once

#include "data/ConnectString.h"
#include "data/DatabaseFile.h"
#include "data/SqlDialect.h"

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariantMap>
#include <optional>
#include <type_traits>
#include <utility>

#include "data/Employee.h"
#include "lang/LanguageLine.h"

// One (name, id) entry of a lookup list.
struct LookupEntry {
    QString name;
    int id = 0;
    bool operator==(const LookupEntry &) const = default;
};
using LookupList = QList<LookupEntry>;

namespace kovrel {
// Runs the prepared statement with the values bound to it; false when it failed (the reason is
// in query.lastError()). Every prepared statement of the program runs through here.
bool runQuery(QSqlQuery &query);
} // namespace kovrel

// The data module: owns the one connection and the generic services every screen and
// entity service uses. Entity services of the subsystems take the connection from here.
class Database {
public:
    // Opens the database, creating it only as settings.creation allows, and brings an older
    // schema up to date. Refuses with a UserError naming the folder or file, and writes
    // nothing, when the database is missing, empty, another program's, newer than this
    // program, or read-only. The first instance becomes the program's instance; a second one
    // (another workstation's connection in tests) does not.
    explicit Database(const ConnectionSettings &settings,
                      const QString &connectionName = QStringLiteral("kovrel"));
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // The program's instance (set while one exists).
    static Database &instance();
    static bool hasInstance();

    // Builds the connection settings from the database folder and the optional
    // connectString.vq of the default database folder. Throws UserError for an unsupported one.
    static ConnectionSettings connectionSettingsFor(const QString &databaseFolder,
                                                    const QString &defaultDatabaseFolder);
    // The settings of the text of a connectString.vq; UserError for a refused one.
    static ConnectionSettings parseConnectString(const QString &text);

    QSqlDatabase &connection() { return m_db; }
    const SqlDialect &dialect() const { return m_dialect; }
    bool wasCreated() const { return m_created; }
    const ConnectionSettings &settings() const { return m_settings; }
    void closeAllQueries();
    static constexpr int closingLockTimeout = 50; // milliseconds
    // The planner's statistics after many rows changed at once (an import, a restore): read
    // again in full, or of the given tables only. A failure only leaves the older statistics.
    void refreshStatistics(const QStringList &tables = {});
    // Opens the connection again after closeAllQueries (a restore that did not replace the
    // database); the database must exist now. UserError as the constructor.
    void reopen();

    // --- query helpers: every statement is parameterised; failures raise UserError ---
    QSqlQuery run(const QString &sql, const QVariantMap &params = {});
    std::optional<QSqlRecord> firstRow(const QString &sql, const QVariantMap &params = {});
    QVariant scalar(const QString &sql, const QVariantMap &params = {});
    // The first row of a look-up the program repeats all day (bar code, id, name): the
    // statement is prepared once per connection and kept.
    std::optional<QSqlRecord> lookupRow(const QString &sql, const QVariantMap &params = {});
    // Every row of such a look-up (the components of a document's lines, read at once).
    QList<QSqlRecord> lookupRows(const QString &sql, const QVariantMap &params = {});
    // A write the program repeats many times in a row (the lines of a document): the statement
    // is prepared once per connection and kept. Returns the number of rows it changed.
    int runRepeated(const QString &sql, const QVariantMap &params);
    // Inserts one row from fixed column names and returns its new id. Every write of a name
    // goes through insertRow or updateRow: they fill its stored keys. The statement of each
    // set of columns is prepared once per connection and kept (imports insert many rows).
    int insertRow(const QString &table, const QVariantMap &values);
    // Writes the columns of one row without comparing its stamp: a row without one, or a
    // document this transaction has claimed with claimStamped.
    void updateRow(const QString &table, const QString &idColumn, int id,
                   const QVariantMap &values);

    // --- generic services ---
    // The newest row that creatorId wrote with this stamp; 0 when none.
    int findNewId(const QString &table, const QString &idColumn, int stamp, int creatorId);
    void stampTableChange(const QString &tableName);

    // Runs body in one write Transaction and commits it. On the server, a transaction that
    // another workstation's made fail as a whole (serialization failure, deadlock), or whose
    // new name a unique index refused, is run again from the start a few times: the repeated
    // uniqueness check then refuses the name with its own line. Inside an open transaction
    // body just joins it, and the outermost one retries.
    template <typename Body> auto inTransaction(Body body) -> decltype(body());
    // True when the failure of a whole transaction may go away when it runs again.
    bool isRetryable(const SqlError &error) const;
    // Several workstations selling the same component meet often on the server; each failed
    // attempt means another one's transaction went through, so the shop as a whole goes on.
    static constexpr int transactionAttempts = 20;
    bool isValueUsed(const QString &table, const QString &column, const QVariant &value);
    // Inside a write transaction: refuses with the language line when the row a new or
    // changed row refers to was deleted by another workstation.
    void requireRowExists(const QString &table, const QString &idColumn, int id,
                          LanguageLine missingLine);
    // True when another row than exceptId already carries the name (letter case ignored);
    // column must be a name with a stored folded key.
    bool isValueTaken(const QString &table, const QString &column, const QString &value,
                      const QString &idColumn, int exceptId = -1);
    std::pair<double, double> getStockValue();
    QString getEmployeeDisplayName(int employeeId);
    int countGroups();
    int countEmployees();

    // --- compare-and-set of a stamped row ---
    // Every update or delete of a row with a version stamp names, in its own statement, the
    // stamp the user saw: the write happens only while the row still carries it, so a
    // workstation that read the row before another one changed it can never write over that
    // change, whatever the isolation of the engine. Zero rows changed means refused with
    // RowChangedError: line 261 when the row is gone, 260 when its stamp moved on.
    //
    // Writes the columns and raises the stamp by one (the stamp only grows, so a stamp
    // remembered before any other write never matches again); returns the new stamp.
    int updateStamped(const QString &table, const QString &idColumn, int id, int seenStamp,
                      const QVariantMap &values);
    // Claims a stored document before its lines or stock move: raises its stamp by one while
    // it still carries seenStamp. Of two workstations claiming the same document, the second
    // waits for the first and is then refused. Returns the new stamp.
    int claimStamped(const QString &table, const QString &idColumn, int id, int seenStamp);
    // Deletes the row while it still carries seenStamp.
    void deleteStamped(const QString &table, const QString &idColumn, int id, int seenStamp);
    // Deletes the row by its id alone (a row without a stamp the user saw); RowChangedError
    // 261 when another workstation deleted it first.
    void deleteExisting(const QString &table, const QString &idColumn, int id);
    // The refusal of a compare-and-set that changed no row: 261 when the row is gone, else 260.
    [[noreturn]] void refuseStaleRow(const QString &table, const QString &idColumn, int id);

    // --- lookup loaders ---
    LookupList loadGroupList();
    LookupList loadCompanyList();
    LookupList loadManufacturerList();
    LookupList loadEmployeeNames(); // "first last" of every employee, by name

    // --- login ---
    // Looks the active employee up by user name (letter case ignored) and verifies the
    // password against its stored hash. Fills and returns the employee on success.
    std::optional<Employee> checkLogin(const QString &username, const QString &password);
    // Creates the first employee, an administrator with a hashed password; returns the new id.
    // Refuses (UserError) a blank user name or password and a database with employees.
    int insertFirstAdministrator(const Employee &employee, const QString &password);

private:
    void keepStatisticsBeforeClosing();

    friend class Transaction;
    friend class SnapshotRead;
    int m_transactionDepth = 0;
    bool m_rollbackOnly = false;

    SqlError inPlainWords(const SqlError &error) const;
    // A pause of random length whose longest doubles with each attempt (up to a quarter of a
    // second), so that workstations whose transactions failed on each other soon stop
    // meeting again.
    static void waitBeforeRetry(int attempt);
    void openFile(const ConnectionSettings &settings);
    void openServer(const ConnectionSettings &settings);
    void createServerSchema();

    QSqlQuery &preparedStatement(const QString &sql);
    QString insertStatement(const QString &table, const QVariantMap &row) const;
    int insertedId(QSqlQuery &insert) const;
    // The kept statement of sql, executed with params; the caller reads it and finishes it.
    QSqlQuery &runPrepared(const QString &sql, const QVariantMap &params);
    QHash<QString, QSqlQuery> m_prepared;
    void openSchema(const QString &file);
    void upgradeSchema(const QString &file);
    LookupList loadLookup(const QString &sql, const QVariantMap &params = {});

    QString m_connectionName;
    QSqlDatabase m_db;
    SqlDialect m_dialect;
    ConnectionSettings m_settings;
    bool m_created = false;
};

// An employee read from a row of table employee (every column).
Employee employeeFromRecord(const QSqlRecord &row);

// A writing transaction that rolls back unless committed. A transaction opened while
// another is open on the same connection joins it: only the outermost one talks to the
// database, and an inner one left uncommitted makes the whole transaction roll back.
class Transaction {
public:
    explicit Transaction(Database &db);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    void commit();

private:
    Database &m_db;
    bool m_outermost = false;
    bool m_open = false;
};

// Reads one moment of the database throughout, while other workstations go on writing: a
// document and its lines are read as they were committed together. Inside a write
// transaction, which sees one moment already, it does nothing.
class SnapshotRead {
public:
    explicit SnapshotRead(Database &db);
    ~SnapshotRead();
    SnapshotRead(const SnapshotRead &) = delete;
    SnapshotRead &operator=(const SnapshotRead &) = delete;

private:
    Database &m_db;
    bool m_open = false;
};

template <typename Body> auto Database::inTransaction(Body body) -> decltype(body()) {
    for (int attempt = 1;; ++attempt) {
        try {
            Transaction transaction(*this);
            if constexpr (std::is_void_v<decltype(body())>) {
                body();
                transaction.commit();
                return;
            } else {
                auto result = body();
                transaction.commit();
                return result;
            }
        } catch (const SqlError &e) {
            if (m_transactionDepth > 0 || attempt >= transactionAttempts || !isRetryable(e))
                throw;
            waitBeforeRetry(attempt);
        }
    }
}
