/*
 * Wraps one named Qt SQL connection to either an SQLite file or a PostgreSQL server. The
 * constructor opens the connection and checks the schema, upgrading it inside a write transaction
 * when older, and the first Database built becomes the process-wide instance. Statements pass
 * through run or runPrepared, which bind values in their stored form and raise engine failures as
 * SqlError in plain words; prepared statements are cached by SQL text until the connection closes.
 * Row helpers add key columns, optimistic stamps kept in the random column and lookup lists, while
 * Transaction and SnapshotRead share the transaction depth and rollback-only flag kept on
 * Database, so nested transactions fold into the outermost one.
 */
#include "data/Database.h"

#include "core/DebugLog.h"
#include "core/Errors.h"
#include "core/Stamps.h"
#include "core/TextKeys.h"
#include "data/Employee.h"
#include "data/PasswordHash.h"
#include "data/Schema.h"
#include "data/SchemaVersion.h"
#include "data/TextSql.h"
#include "lang/LanguageLine.h"
#include "lang/LanguageTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSqlError>
#include <QStringList>
#include <QThread>
#include <algorithm>
#include <atomic>

namespace {

// Workstations in tests open their connections from several threads at once.
std::atomic<Database *> g_instance = nullptr;

// Every value is bound in the stored form. An empty text field is stored as empty text: the
// driver would bind a null QString as NULL, which the text columns refuse. Dates and times
// are stored as "yyyy-MM-dd HH:mm:ss.zzz" whatever the caller passed, so range comparisons
// meet every row.
QVariant storedForm(const QVariant &value) {
    // Other types, such as numbers and byte arrays, are bound unchanged.
    switch (value.metaType().id()) {
    case QMetaType::QString:
        return value.toString().isNull() ? QVariant(QStringLiteral("")) : value;
    case QMetaType::QDateTime:
        return SqlDialect::toDbDate(value.toDateTime());
    case QMetaType::QDate:
        // A date alone is stored as the start of that day.
        return SqlDialect::toDbDate(value.toDate().startOfDay());
    default:
        return value;
    }
}

// The engine's failure as the program raises it; the driver's words go to debuglog.txt.
SqlError sqlError(const QSqlQuery &query) {
    const QSqlError error = query.lastError();
    kovrel::writeDebugFailure(QStringLiteral("SQL error %1: %2 | %3")
                                  .arg(error.nativeErrorCode(), error.text(), query.lastQuery()));
    // Blank driver text is replaced by a general line; the native code is kept both as a number
    // and as text.
    return SqlError(error.text().trimmed().isEmpty() ? kovrel::lang(LanguageLine::DatabaseError)
                                                     : error.text(),
                    error.nativeErrorCode().toInt(), error.nativeErrorCode());
}

// What failed when the server could not be reached or refused the connection. libpq tells
// it in words only: the connection has no state code yet.
QString serverConnectionMessage(const ServerSettings &server, const QString &detail) {
    const QString shown = server.shownName();
    // The driver's words are compared in lower case; a missing database is tested first, before
    // the login words and the fallback that the server could not be reached.
    const QString lower = detail.toLower();
    QString what;
    if (lower.contains(QLatin1String("database")) &&
        lower.contains(QLatin1String("does not exist")))
        what = kovrel::lang(LanguageLine::DatabaseMissingOnServer);
    else if (lower.contains(QLatin1String("authentication")) ||
             lower.contains(QLatin1String("password")) || lower.contains(QLatin1String("role")) ||
             lower.contains(QLatin1String("no pg_hba.conf entry")) ||
             lower.contains(QLatin1String("permission denied")))
        what = kovrel::lang(LanguageLine::ServerRefusedLogin);
    else
        what = kovrel::lang(LanguageLine::ServerUnreachable);
    // The driver's own detail follows the plain-words line on a line of its own.
    return kovrel::lang(LanguageLine::CannotOpenDatabase).arg(shown, what) + u'\n' +
           detail.trimmed();
}

} // namespace

Database::Database(const ConnectionSettings &settings, const QString &connectionName)
    : m_connectionName(connectionName), m_dialect(settings.backend), m_settings(settings) {
    if (settings.backend == SqlDialect::Backend::PostgreSQL)
        openServer(settings);
    else
        openFile(settings);
    Database *none = nullptr;
    // Registers this object only when none is registered, so later Database objects never replace
    // the first as the instance.
    g_instance.compare_exchange_strong(none, this);
}

void Database::openFile(const ConnectionSettings &settings) {
    // The absolute path is used for the network-share test, the open and every message.
    const QString file = QFileInfo(settings.sqliteFile).absoluteFilePath();
    m_dialect.setRollbackJournal(settings.rollbackJournal);
    // WAL on a network share is refused; only Journal=DELETE lets such a file open.
    if (!settings.rollbackJournal && databasefile::isOnNetworkShare(QFileInfo(file).absolutePath()))
        throw UserError(databasefile::networkShareMessage(QFileInfo(file).absolutePath()));
    // m_created reports whether prepare made the file, which the creation setting governs.
    m_created = databasefile::prepare(file, settings.creation, m_dialect);
    m_db = QSqlDatabase::addDatabase(m_dialect.driverName(), m_connectionName);
    m_db.setDatabaseName(file);
    // The error text is taken before closeAllQueries removes the connection, after which it could
    // no longer be read.
    if (!m_db.open()) {
        const QString error = m_db.lastError().text();
        closeAllQueries();
        throw UserError(error);
    }
    try {
        openSchema(file);
    } catch (const SqlError &e) {
        closeAllQueries();
        // Read-only and foreign files get their file-naming messages; other failures leave as the
        // SqlError the statement raised.
        switch (m_dialect.failureOf(e)) {
        case SqlDialect::Failure::ReadOnly:
            throw UserError(databasefile::readOnlyMessage(file));
        case SqlDialect::Failure::NotADatabase:
            throw UserError(databasefile::notOurDatabaseMessage(file));
        case SqlDialect::Failure::Busy: // reported in plain words by the statement itself
        case SqlDialect::Failure::Conflict:
        case SqlDialect::Failure::Duplicate:
        case SqlDialect::Failure::Other:
            throw;
        }
        throw; // never reached: every kind of failure is named above
    } catch (...) {
        closeAllQueries();
        throw;
    }
}

// The connection is checked with a first statement: the program never starts on one that
// opened only half-way. An empty database is given the tables when settings allow creating.
void Database::openServer(const ConnectionSettings &settings) {
    const ServerSettings &server = settings.server;
    m_db = QSqlDatabase::addDatabase(m_dialect.driverName(), m_connectionName);
    // An invalid connection means Qt has no PostgreSQL driver loaded.
    if (!m_db.isValid()) {
        closeAllQueries();
        throw UserError(kovrel::lang(LanguageLine::PostgreSQLDriverMissing));
    }
    server.applyTo(m_db);
    const QString shown = server.shownName();
    try {
        if (!m_db.open())
            throw UserError(serverConnectionMessage(server, m_db.lastError().text()));
        m_dialect.prepareConnection(m_db);
        const schema::ServerContent content = schema::inspectServer(*this);
        // LeaveEmpty accepts only an empty database and returns with the connection open, no
        // tables made and no schema checked.
        if (settings.creation == DatabaseCreation::LeaveEmpty) {
            if (content != schema::ServerContent::Empty)
                throw UserError(kovrel::lang(LanguageLine::TargetDatabaseNotEmpty).arg(shown));
            return;
        }
        // An empty database is refused under Never and otherwise given the tables, then checked
        // like any other.
        if (content == schema::ServerContent::Empty) {
            if (settings.creation == DatabaseCreation::Never)
                throw UserError(kovrel::lang(LanguageLine::DatabaseHasNoTables).arg(shown));
            createServerSchema();
            m_created = true;
        }
        openSchema(shown);
    } catch (const SqlError &e) {
        closeAllQueries();
        throw UserError(serverConnectionMessage(server, e.message()));
    } catch (...) {
        closeAllQueries();
        throw;
    }
}

void Database::createServerSchema() {
    // The create statements run one after another through inTransaction.
    inTransaction([this] {
        for (const QString &statement : schema::createStatements(m_dialect))
            run(statement);
    });
}

// Nothing is written before the file is known to be this program's and writable.
void Database::openSchema(const QString &file) {
    m_dialect.prepareConnection(m_db);
    const schema::FileContent content = schema::inspect(*this);
    // Order of checks: the content must be ours, not newer, and writable before shared access is
    // enabled and an upgrade writes anything.
    if (content.content != schema::Content::Ours)
        throw UserError(databasefile::notOurDatabaseMessage(file));
    if (content.version > schema::currentVersion)
        throw UserError(databasefile::newerVersionMessage(file));
    if (m_dialect.isReadOnly(m_db))
        throw UserError(databasefile::readOnlyMessage(file));
    m_dialect.enableSharedAccess(m_db);
    if (content.version < schema::currentVersion)
        upgradeSchema(file);
}

// Under the write lock the version is read again: another workstation may have brought the
// database up to date meanwhile. Waiting for that takes longer than for an ordinary write.
void Database::upgradeSchema(const QString &file) {
    // 120 000 ms, two minutes, for the upgrade's write lock.
    constexpr int upgradeLockTimeout = 120000;
    // The collation is registered only for the upgrade and taken away again on both the failing
    // and the succeeding path.
    m_dialect.registerVersion0Collation(m_db, true);
    m_dialect.setLockTimeout(m_db, upgradeLockTimeout);
    try {
        // Leaving this scope without commit rolls the upgrade back through Transaction's
        // destructor.
        Transaction transaction(*this);
        const schema::FileContent content = schema::inspect(*this);
        if (content.version > schema::currentVersion)
            throw UserError(databasefile::newerVersionMessage(file));
        if (content.version < schema::currentVersion)
            schema::upgrade(*this, content.version);
        transaction.commit();
    } catch (...) {
        m_dialect.registerVersion0Collation(m_db, false);
        throw;
    }
    m_dialect.registerVersion0Collation(m_db, false);
    m_dialect.setLockTimeout(m_db, SqlDialect::ordinaryLockTimeout);
}

Database::~Database() {
    // Prepared statements and the connection go before the instance is cleared.
    closeAllQueries();
    Database *self = this;
    // Clears the instance only when it is this object.
    g_instance.compare_exchange_strong(self, nullptr);
}

Database &Database::instance() {
    // Read once so the test and the returned reference see the same pointer.
    Database *instance = g_instance;
    if (!instance)
        throw UserError(kovrel::lang(LanguageLine::DatabaseNotOpen));
    return *instance;
}

bool Database::hasInstance() {
    return g_instance != nullptr;
}

void Database::reopen() {
    closeAllQueries();
    ConnectionSettings settings = m_settings;
    // Reopening never creates a database, whatever the first opening allowed.
    settings.creation = DatabaseCreation::Never;
    if (settings.backend == SqlDialect::Backend::PostgreSQL)
        openServer(settings);
    else
        openFile(settings);
}

void Database::closeAllQueries() {
    // Cached statements are dropped first: they hold the connection.
    m_prepared.clear();
    if (!m_db.isValid())
        return;
    keepStatisticsBeforeClosing();
    m_db.close();
    // m_db is reset before removeDatabase so no handle to the named connection is left while Qt
    // removes it.
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connectionName);
}

// SQLite asks for "PRAGMA optimize" as each connection closes: it analyses the tables whose
// statistics the connection's queries found wanting, in a moment on a large shop. A busy file
// or a read-only one is left as it is, without making the user wait.
void Database::keepStatisticsBeforeClosing() {
    const QString statement = m_dialect.statisticsUpkeepStatement();
    // An empty statement means the dialect has no upkeep to run.
    if (statement.isEmpty() || !m_db.isOpen())
        return;
    // A short lock timeout keeps closing from waiting on a busy file; the statement's result is
    // ignored.
    m_dialect.setLockTimeout(m_db, closingLockTimeout);
    QSqlQuery(m_db).exec(statement);
}

// An empty table list asks for statistics of the whole database; each failure is only logged.
void Database::refreshStatistics(const QStringList &tables) {
    if (!m_db.isOpen())
        return;
    QStringList statements;
    for (const QString &table : tables)
        statements << m_dialect.tableStatisticsStatement(table);
    if (tables.isEmpty())
        statements << m_dialect.fullStatisticsStatement();
    for (const QString &statement : std::as_const(statements)) {
        QSqlQuery analyse(m_db);
        if (!analyse.exec(statement))
            kovrel::writeDebugFailure(QStringLiteral("ANALYZE failed: ") +
                                      analyse.lastError().text());
    }
}

// The failures a shop meets are told in plain words: another workstation is saving, or the
// database may not be written here.
SqlError Database::inPlainWords(const SqlError &error) const {
    switch (m_dialect.failureOf(error)) {
    case SqlDialect::Failure::Busy:
    // Busy and Conflict share one message: another workstation is saving.
    case SqlDialect::Failure::Conflict:
        return SqlError(kovrel::lang(LanguageLine::AnotherWorkstationSaving), error.engineCode(),
                        error.state());
    case SqlDialect::Failure::ReadOnly:
        return SqlError(kovrel::lang(LanguageLine::DatabaseReadOnly), error.engineCode(),
                        error.state());
    default:
        return error;
    }
}

// Only PostgreSQL conflicts and duplicates count as retryable; SQLite failures never are.
bool Database::isRetryable(const SqlError &error) const {
    const SqlDialect::Failure failure = m_dialect.failureOf(error);
    return m_dialect.backend() == SqlDialect::Backend::PostgreSQL &&
           (failure == SqlDialect::Failure::Conflict || failure == SqlDialect::Failure::Duplicate);
}

void Database::waitBeforeRetry(int attempt) {
    constexpr int firstLongest = 10, longestEver = 250; // milliseconds
    // The ceiling doubles per attempt and stops at 250 ms: attempts 1 to 5 give 10, 20, 40, 80 and
    // 160 ms, attempt 6 onward 320 capped to 250. The sleep is random between 0 and that ceiling,
    // both included.
    const int longest = std::min(firstLongest << std::min(attempt - 1, 5), longestEver);
    QThread::msleep(static_cast<unsigned long>(QRandomGenerator::global()->bounded(longest + 1)));
}

// A statement without parameters runs as it is: the server prepares only queries, not
// BEGIN, SET or CREATE.
bool kovrel::runQuery(QSqlQuery &query) {
    return query.exec();
}

QSqlQuery Database::run(const QString &sql, const QVariantMap &params) {
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    // Without parameters the text runs as it is, unprepared.
    if (params.isEmpty()) {
        if (!query.exec(sql))
            throw inPlainWords(sqlError(query));
        return query;
    }
    if (!query.prepare(sql))
        throw inPlainWords(sqlError(query));
    // Each key is bound with ':' in front, so callers name parameters without it.
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        query.bindValue(u':' + it.key(), storedForm(it.value()));
    if (!kovrel::runQuery(query))
        throw inPlainWords(sqlError(query));
    return query;
}

QSqlQuery &Database::preparedStatement(const QString &sql) {
    // Cached by the exact SQL text; the same QSqlQuery is handed out again, so a caller must
    // finish it before the same text runs anew.
    auto found = m_prepared.find(sql);
    if (found != m_prepared.end())
        return *found;
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        throw inPlainWords(sqlError(query));
    return *m_prepared.insert(sql, query);
}

QSqlQuery &Database::runPrepared(const QString &sql, const QVariantMap &params) {
    QSqlQuery &query = preparedStatement(sql);
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        query.bindValue(u':' + it.key(), storedForm(it.value()));
    if (!kovrel::runQuery(query))
        throw inPlainWords(sqlError(query));
    return query;
}

std::optional<QSqlRecord> Database::lookupRow(const QString &sql, const QVariantMap &params) {
    QSqlQuery &query = runPrepared(sql, params);
    std::optional<QSqlRecord> row;
    if (query.next())
        row = query.record();
    query.finish(); // the statement is free for the next look-up
    return row;
}

QList<QSqlRecord> Database::lookupRows(const QString &sql, const QVariantMap &params) {
    QSqlQuery &query = runPrepared(sql, params);
    QList<QSqlRecord> rows;
    while (query.next())
        rows.append(query.record());
    query.finish();
    return rows;
}

int Database::runRepeated(const QString &sql, const QVariantMap &params) {
    QSqlQuery &query = runPrepared(sql, params);
    // The count is read before finish releases the statement.
    const int changed = query.numRowsAffected();
    query.finish();
    return changed;
}

std::optional<QSqlRecord> Database::firstRow(const QString &sql, const QVariantMap &params) {
    // run builds a fresh query, not a cached one, so the result stays readable after returning.
    QSqlQuery query = run(sql, params);
    if (!query.next())
        return std::nullopt;
    return query.record();
}

QVariant Database::scalar(const QString &sql, const QVariantMap &params) {
    QSqlQuery query = run(sql, params);
    // No row gives an invalid QVariant, which callers such as countGroups test for.
    return query.next() ? query.value(0) : QVariant();
}

QString Database::insertStatement(const QString &table, const QVariantMap &row) const {
    QStringList columns, placeholders;
    for (auto it = row.cbegin(); it != row.cend(); ++it) {
        // Column names are quoted, while placeholders use the plain key, which must therefore be a
        // valid parameter name.
        columns << SqlDialect::quotedName(it.key());
        placeholders << u':' + it.key();
    }
    const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                               .arg(table, columns.join(u','), placeholders.join(u','));
    // The dialect may turn the insert into one returning the table's id column.
    return m_dialect.insertReturningId(insert, schema::idColumnOf(table));
}

int Database::insertedId(QSqlQuery &insert) const {
    // With a returning insert the id is the first value of its row, 0 when none came back;
    // otherwise the driver's last insert id.
    if (m_dialect.insertReturnsId())
        return insert.next() ? insert.value(0).toInt() : 0;
    return insert.lastInsertId().toInt();
}

// Kept prepared: the same columns are inserted again and again (documents, lines, imports).
int Database::insertRow(const QString &table, const QVariantMap &values) {
    QVariantMap row = values;
    // addKeyColumns may extend the row, and the statement is built after it, so every column it
    // adds is also bound.
    schema::addKeyColumns(table, row);
    // QVariantMap keeps keys sorted, so the same column set gives the same text and reuses the
    // cached statement.
    QSqlQuery &query = runPrepared(insertStatement(table, row), row);
    const int id = insertedId(query);
    query.finish();
    return id;
}

void Database::updateRow(const QString &table, const QString &idColumn, int id,
                         const QVariantMap &values) {
    QVariantMap params = values;
    schema::addKeyColumns(table, params);
    QStringList assignments;
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        assignments << SqlDialect::quotedName(it.key()) + QStringLiteral("=:") + it.key();
    // rowId is added after the assignments are built, so it is only matched, never set.
    params.insert(QStringLiteral("rowId"), id);
    runRepeated(QStringLiteral("UPDATE %1 SET %2 WHERE %3=:rowId")
                    .arg(table, assignments.join(u','), SqlDialect::quotedName(idColumn)),
                params);
}

int Database::findNewId(const QString &table, const QString &idColumn, int stamp, int creatorId) {
    QSqlQuery query = run(QStringLiteral("SELECT MAX(%1) AS maxId FROM %2 WHERE random=:stamp AND "
                                         "kreiraoId=:creator")
                              .arg(idColumn, table),
                          {{"stamp", stamp}, {"creator", creatorId}});
    // An aggregate normally yields one row, NULL when nothing matched, which gives 0; no row at
    // all gives 1.
    if (!query.next())
        return 1;
    return query.value(0).isNull() ? 0 : query.value(0).toInt();
}

void Database::stampTableChange(const QString &tableName) {
    // The table name is stored upper-cased in tabele.ime.
    run(QStringLiteral("UPDATE tabele SET milisecond=:m WHERE ime=:ime"),
        {{"m", kovrel::millisecondsSinceBoot()}, {"ime", tableName.toUpper()}});
}

bool Database::isValueUsed(const QString &table, const QString &column, const QVariant &value) {
    return lookupRow(QStringLiteral("SELECT 1 FROM %1 WHERE %2=:value")
                         .arg(table, SqlDialect::quotedName(column)),
                     {{"value", value}})
        .has_value();
}

void Database::requireRowExists(const QString &table, const QString &idColumn, int id,
                                LanguageLine missingLine) {
    if (!isValueUsed(table, idColumn, id))
        throw UserError(kovrel::lang(missingLine));
}

bool Database::isValueTaken(const QString &table, const QString &column, const QString &value,
                            const QString &idColumn, int exceptId) {
    QVariantMap params{{"id", exceptId}};
    // textsql::equals returns the comparison text and adds its own value parameter to params.
    const QString sameName =
        textsql::equals({table, column}, QStringLiteral("value"), value, params);
    // The row with exceptId is left out, so a row keeps its own unchanged value.
    return lookupRow(QStringLiteral("SELECT 1 FROM %1 WHERE %2 AND %3<>:id")
                         .arg(table, sameName, SqlDialect::quotedName(idColumn)),
                     params)
        .has_value();
}

std::pair<double, double> Database::getStockValue() {
    const auto row = firstRow(QStringLiteral(
        "SELECT sum(buy_price*number) AS BB, sum(sell_price*number) AS SS FROM component"));
    if (!row)
        return {0.0, 0.0};
    return {row->value(0).toDouble(), row->value(1).toDouble()};
}

QString Database::getEmployeeDisplayName(int employeeId) {
    const auto row = firstRow(QStringLiteral("SELECT last_name, first_name, username FROM "
                                             "employee WHERE employee_id=:employee_id"),
                              {{"employee_id", employeeId}});
    if (!row)
        return QStringLiteral("(Unknown)");
    return row->value(0).toString() + u' ' + row->value(1).toString() + QStringLiteral(" (") +
           row->value(2).toString() + u')';
}

int Database::countGroups() {
    const QVariant n = scalar(QStringLiteral("SELECT count(*) AS brojGrupa FROM grupe"));
    // -1 tells no answer apart from a count of 0.
    return n.isValid() ? n.toInt() : -1;
}

int Database::countEmployees() {
    return scalar(QStringLiteral("SELECT count(*) FROM employee")).toInt();
}

void Database::refuseStaleRow(const QString &table, const QString &idColumn, int id) {
    // The message depends on whether the row still exists: changed by someone else, or deleted.
    const bool exists = isValueUsed(table, idColumn, id);
    throw RowChangedError(kovrel::lang(exists ? LanguageLine::RecordChangedByAnotherUser
                                              : LanguageLine::RecordDeletedByAnotherUser));
}

int Database::updateStamped(const QString &table, const QString &idColumn, int id, int seenStamp,
                            const QVariantMap &values) {
    QVariantMap params = values;
    schema::addKeyColumns(table, params);
    QStringList assignments;
    // A random value from the caller is dropped; the stamp is always set from seenStamp.
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        if (it.key().compare(QLatin1String("random"), Qt::CaseInsensitive) != 0)
            assignments << SqlDialect::quotedName(it.key()) + QStringLiteral("=:") + it.key();
    params.remove(QStringLiteral("random"));
    assignments << QStringLiteral("random=:newStamp");
    // Example: seenStamp 7 matches only a row still stamped 7, sets it to 8 and returns 8 for the
    // caller's next change.
    params.insert(QStringLiteral("newStamp"), seenStamp + 1);
    params.insert(QStringLiteral("rowId"), id);
    params.insert(QStringLiteral("seenStamp"), seenStamp);
    const int changed =
        runRepeated(QStringLiteral("UPDATE %1 SET %2 WHERE %3=:rowId AND random=:seenStamp")
                        .arg(table, assignments.join(u','), SqlDialect::quotedName(idColumn)),
                    params);
    // No row changed means the id is gone or the stamp moved on; refuseStaleRow tells which.
    if (changed == 0)
        refuseStaleRow(table, idColumn, id);
    return seenStamp + 1;
}

int Database::claimStamped(const QString &table, const QString &idColumn, int id, int seenStamp) {
    // With no values only the stamp moves on, so a second workstation still holding the old stamp
    // is refused.
    return updateStamped(table, idColumn, id, seenStamp, {});
}

void Database::deleteStamped(const QString &table, const QString &idColumn, int id, int seenStamp) {
    const int removed =
        runRepeated(QStringLiteral("DELETE FROM %1 WHERE %2=:rowId AND random=:seenStamp")
                        .arg(table, SqlDialect::quotedName(idColumn)),
                    {{"rowId", id}, {"seenStamp", seenStamp}});
    // Same test as updateStamped: only a row still carrying the seen stamp is deleted.
    if (removed == 0)
        refuseStaleRow(table, idColumn, id);
}

void Database::deleteExisting(const QString &table, const QString &idColumn, int id) {
    const int removed = runRepeated(QStringLiteral("DELETE FROM %1 WHERE %2=:rowId")
                                        .arg(table, SqlDialect::quotedName(idColumn)),
                                    {{"rowId", id}});
    // Without a stamp only a row already gone is refused.
    if (removed == 0)
        throw RowChangedError(kovrel::lang(LanguageLine::RecordDeletedByAnotherUser));
}

LookupList Database::loadLookup(const QString &sql, const QVariantMap &params) {
    LookupList list;
    QSqlQuery query = run(sql, params);
    // Column 0 gives the id and column 1 the shown text.
    while (query.next())
        list.append({query.value(1).toString(), query.value(0).toInt()});
    return list;
}

LookupList Database::loadGroupList() {
    return loadLookup(QStringLiteral(
        "SELECT group_id, group_name FROM grupe ORDER BY group_name_sort, group_id"));
}

LookupList Database::loadCompanyList() {
    return loadLookup(
        QStringLiteral("SELECT company_id, company_name FROM company ORDER BY company_name_sort, "
                       "company_id"));
}

LookupList Database::loadManufacturerList() {
    return loadLookup(QStringLiteral("SELECT id, naziv FROM proizvodjaci ORDER BY naziv_sort, id"));
}

LookupList Database::loadEmployeeNames() {
    return loadLookup(QStringLiteral("SELECT employee_id, first_name || ' ' || last_name AS name "
                                     "FROM employee ORDER BY first_name_sort, last_name_sort, "
                                     "employee_id"));
}

std::optional<Employee> Database::checkLogin(const QString &username, const QString &password) {
    // User names are unique (letter case ignored), so one row at most.
    const auto row = lookupRow(QStringLiteral("SELECT * FROM employee WHERE "
                                              "username_key=:username AND aktivan=1"),
                               {{"username", kovrel::foldedKey(username)}});
    // An unknown or inactive user and a wrong password give the same nullopt.
    if (!row || !kovrel::verifyPassword(row->value("password").toString(), password))
        return std::nullopt;
    return employeeFromRecord(*row);
}

Employee employeeFromRecord(const QSqlRecord &row) {
    Employee employee;
    employee.setId(row.value("employee_id").toInt());
    employee.setUsername(row.value("username").toString());
    employee.setFirstName(row.value("first_name").toString());
    employee.setLastName(row.value("last_name").toString());
    employee.setAddress(row.value("address").toString());
    employee.setPhone(row.value("phone").toString());
    employee.setCity(row.value("city").toString());
    employee.setEmail(row.value("email").toString());
    employee.setNote(row.value("note").toString());
    employee.setSalary(row.value("plata").toDouble());
    employee.setPercentageFlag(row.value("procenat").toInt());
    employee.setAdmin(row.value("admin").toInt() != 0);
    employee.setActive(row.value("aktivan").toInt() != 0);
    employee.setStamp(row.value("random").toInt());
    return employee;
}

int Database::insertFirstAdministrator(const Employee &employee, const QString &password) {
    if (employee.username().trimmed().isEmpty())
        throw UserError(kovrel::lang(LanguageLine::UserName) + u' ' +
                        kovrel::lang(LanguageLine::MustNotBeEmpty));
    kovrel::requireUsablePassword(password);
    const QString hash = kovrel::hashPassword(password); // before the write lock is taken
    // The count is taken inside the write transaction, so it and the insert see the same state.
    Transaction transaction(*this);
    if (countEmployees() > 0)
        throw UserError(kovrel::lang(LanguageLine::DatabaseHasEmployees));
    const int id = insertRow(QStringLiteral("employee"), {{"username", employee.username()},
                                                          {"password", hash},
                                                          {"first_name", employee.firstName()},
                                                          {"last_name", employee.lastName()},
                                                          {"admin", 1},
                                                          {"aktivan", 1},
                                                          {"random", kovrel::nextRandomStamp()},
                                                          {"kreiraoId", 0}});
    // Marks the employee table as changed inside the same transaction.
    stampTableChange(QStringLiteral("EMPLOYEE"));
    transaction.commit();
    return id;
}

SnapshotRead::SnapshotRead(Database &db) : m_db(db) {
    // Inside a write transaction no snapshot is begun: reads join the running transaction and the
    // destructor does nothing.
    if (m_db.m_transactionDepth > 0)
        return;
    m_db.run(m_db.dialect().beginSnapshotRead());
    m_open = true;
}

SnapshotRead::~SnapshotRead() {
    if (!m_open)
        return;
    try {
        // A failing rollback is swallowed so the destructor never throws.
        m_db.run(QStringLiteral("ROLLBACK"));
    } catch (const std::exception &) { // a read-only transaction leaves nothing behind
    }
}

Transaction::Transaction(Database &db) : m_db(db) {
    // Only the outermost Transaction begins the engine transaction and resets the rollback-only
    // flag.
    m_outermost = m_db.m_transactionDepth == 0;
    if (m_outermost) {
        m_db.run(m_db.dialect().beginWriteTransaction());
        m_db.m_rollbackOnly = false;
    }
    ++m_db.m_transactionDepth;
    m_open = true;
}

Transaction::~Transaction() {
    if (!m_open)
        return;
    --m_db.m_transactionDepth;
    // The outermost one rolls back through a plain QSqlQuery, so the destructor never throws; an
    // inner one only marks the whole as rollback-only.
    if (m_outermost)
        QSqlQuery(m_db.connection()).exec(QStringLiteral("ROLLBACK"));
    else
        m_db.m_rollbackOnly = true;
}

void Transaction::commit() {
    // An inner commit only leaves its level; the outermost commit decides.
    if (!m_outermost) {
        --m_db.m_transactionDepth;
        m_open = false;
        return;
    }
    // After an inner failure the commit is refused and m_open stays true, so the destructor rolls
    // the whole back.
    if (m_db.m_rollbackOnly)
        throw UserError(kovrel::lang(LanguageLine::ChangePartlyFailed));
    // If COMMIT throws, m_open is still true and the destructor rolls back.
    m_db.run(QStringLiteral("COMMIT"));
    --m_db.m_transactionDepth;
    m_open = false;
}
