/*
 * Hides the differences between the embedded SQLite engine and a PostgreSQL server behind one
 * object: each method checks the backend and returns the SQL text, type name or setting for it.
 * For SQLite, prepareConnection installs the program's own LIKE, month, year, datevalue, upper and
 * lower functions and an alphabetical collation on the raw handle, and the queries built here rely
 * on them. Dates travel as text in one fixed format that both sides parse. Engine errors are
 * sorted into a few failure kinds, so callers can react without knowing the backend.
 */
#include "data/SqlDialect.h"

#include "core/Dates.h"
#include "core/Errors.h"
#include "core/TextKeys.h"

#include <QDeadlineTimer>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <limits>
#include <sqlite3.h>

namespace {

// Fixed width with zero-padded fields, so comparing two stored dates as text gives their order in
// time; monthOf and dayOf read fields from it by position.
constexpr auto dbDateFormat = "yyyy-MM-dd HH:mm:ss.zzz";

// Reads the argument as UTF-8 using SQLite's byte count, because the text is not assumed to end
// where the count says; a NULL value gives a null QString.
QString textArg(sqlite3_value *value) {
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(value));
    return text ? QString::fromUtf8(text, sqlite3_value_bytes(value)) : QString();
}

constexpr auto version0CollationName = "KOVREL_NOCASE";
constexpr auto alphabeticalCollationName = "KOVREL_ALPHABET";

// Compares the two byte runs case-insensitively as Qt strings; the lengths come from SQLite
// because the buffers are not NUL-terminated. The sign of the result is the order SQLite uses.
int version0Compare(void *, int lenA, const void *a, int lenB, const void *b) {
    const QString left = QString::fromUtf8(static_cast<const char *>(a), lenA);
    const QString right = QString::fromUtf8(static_cast<const char *>(b), lenB);
    return left.compare(right, Qt::CaseInsensitive);
}

// Orders by ShopAlphabet::compare; it must be registered under the same name that
// alphabeticalOrder writes into queries.
int alphabeticalCompare(void *, int lenA, const void *a, int lenB, const void *b) {
    return kovrel::ShopAlphabet::compare(QString::fromUtf8(static_cast<const char *>(a), lenA),
                                         QString::fromUtf8(static_cast<const char *>(b), lenB));
}

// SQL LIKE on case-folded text: % any run, _ one character, `escape` makes the next literal.
bool likeMatches(const QString &pattern, const QString &text, QChar escape) {
    // Both sides are case-folded, so case is ignored for every Unicode letter, not only ASCII.
    const QString p = pattern.toCaseFolded();
    const QString t = text.toCaseFolded();
    // pi and ti walk the pattern and the text. starP is the pattern position just after the last %
    // and starT the text position that % was last tried from; starP -1 means no % has been seen to
    // backtrack to.
    qsizetype pi = 0, ti = 0, starP = -1, starT = 0;
    while (ti < t.size()) {
        // A % records a restart point and first tries to match zero characters.
        if (pi < p.size() && p[pi] == u'%') {
            starP = ++pi;
            starT = ti;
            continue;
        }
        if (pi < p.size()) {
            QChar pc = p[pi];
            qsizetype step = 1;
            bool literal = false;
            // The escape character followed by another pattern character makes that character
            // literal. With escape \, the pattern a\_b matches only "a_b", not "axb". A lone
            // escape at the pattern's end is compared as itself.
            if (!escape.isNull() && pc == escape && pi + 1 < p.size()) {
                pc = p[pi + 1];
                step = 2;
                literal = true;
            }
            if ((!literal && pc == u'_') || pc == t[ti]) {
                pi += step;
                ++ti;
                continue;
            }
        }
        // On a mismatch with no earlier %, the match fails. Otherwise the last % absorbs one more
        // text character and matching resumes right after it. For pattern a%c on text abc, the %
        // first takes nothing, b then fails against c, so starT moves to 2 and c matches.
        if (starP < 0)
            return false;
        pi = starP;
        ti = ++starT;
    }
    // Once the text is used up, only trailing % may remain, each matching nothing; anything else
    // left in the pattern means no match.
    while (pi < p.size() && p[pi] == u'%')
        ++pi;
    return pi == p.size();
}

// Registered for 2 and 3 arguments, replacing SQLite's built-in LIKE. argv[0] is the pattern and
// argv[1] the text, the order SQLite passes for X LIKE Y. NULL in either gives NULL; an ESCAPE
// that is not exactly one character is an SQL error.
void likeFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    QChar escape;
    if (argc == 3) {
        const QString e = textArg(argv[2]);
        if (e.size() != 1)
            return sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
        escape = e.at(0);
    }
    sqlite3_result_int(ctx, likeMatches(textArg(argv[0]), textArg(argv[1]), escape) ? 1 : 0);
}

// Text that fromDbDate cannot parse gives an invalid value, and month, year and datevalue then
// return NULL.
QDateTime dateArg(sqlite3_value *value) {
    return SqlDialect::fromDbDate(textArg(value));
}

void monthFunction(sqlite3_context *ctx, int, sqlite3_value **argv) {
    const QDateTime dt = dateArg(argv[0]);
    dt.isValid() ? sqlite3_result_int(ctx, dt.date().month()) : sqlite3_result_null(ctx);
}

void yearFunction(sqlite3_context *ctx, int, sqlite3_value **argv) {
    const QDateTime dt = dateArg(argv[0]);
    dt.isValid() ? sqlite3_result_int(ctx, dt.date().year()) : sqlite3_result_null(ctx);
}

void dateValueFunction(sqlite3_context *ctx, int, sqlite3_value **argv) {
    const QDateTime dt = dateArg(argv[0]);
    if (!dt.isValid())
        return sqlite3_result_null(ctx);
    // Keeps the day and sets the time part to 00:00:00.000, in the stored text format, so the
    // result compares correctly with other stored dates.
    const QByteArray text =
        SqlDialect::toDbDate(QDateTime(dt.date(), QTime(0, 0))).toString().toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, because `text` is destroyed when the function
    // returns.
    sqlite3_result_text(ctx, text.constData(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

// Uses Qt's Unicode case mapping, where SQLite's built-in upper and lower change only ASCII
// letters.
void caseFunction(sqlite3_context *ctx, sqlite3_value **argv, bool upper) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    const QString text = textArg(argv[0]);
    const QByteArray out = (upper ? text.toUpper() : text.toLower()).toUtf8();
    sqlite3_result_text(ctx, out.constData(), static_cast<int>(out.size()), SQLITE_TRANSIENT);
}
void upperFunction(sqlite3_context *ctx, int, sqlite3_value **argv) {
    caseFunction(ctx, argv, true);
}
void lowerFunction(sqlite3_context *ctx, int, sqlite3_value **argv) {
    caseFunction(ctx, argv, false);
}

// Turns any result other than SQLITE_OK into a UserError carrying the connection's latest error
// message.
void check(int rc, sqlite3 *handle) {
    if (rc != SQLITE_OK)
        throw UserError(QString::fromUtf8(sqlite3_errmsg(handle)));
}

// Functions and collations belong to one connection, so every connection must pass through here
// before its queries use them. SQLITE_DETERMINISTIC allows their use in indexes and lets SQLite
// reuse results for equal arguments.
void registerSqliteFunctions(sqlite3 *handle) {
    constexpr int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    check(sqlite3_create_collation(handle, alphabeticalCollationName, SQLITE_UTF8, nullptr,
                                   alphabeticalCompare),
          handle);
    check(
        sqlite3_create_function(handle, "like", 2, flags, nullptr, likeFunction, nullptr, nullptr),
        handle);
    check(
        sqlite3_create_function(handle, "like", 3, flags, nullptr, likeFunction, nullptr, nullptr),
        handle);
    check(sqlite3_create_function(handle, "month", 1, flags, nullptr, monthFunction, nullptr,
                                  nullptr),
          handle);
    check(
        sqlite3_create_function(handle, "year", 1, flags, nullptr, yearFunction, nullptr, nullptr),
        handle);
    check(sqlite3_create_function(handle, "datevalue", 1, flags, nullptr, dateValueFunction,
                                  nullptr, nullptr),
          handle);
    check(sqlite3_create_function(handle, "upper", 1, flags, nullptr, upperFunction, nullptr,
                                  nullptr),
          handle);
    check(sqlite3_create_function(handle, "lower", 1, flags, nullptr, lowerFunction, nullptr,
                                  nullptr),
          handle);
}

void runPragma(QSqlDatabase &db, const QString &sql) {
    QSqlQuery query(db);
    if (!query.exec(sql))
        throw SqlError(query.lastError().text(), query.lastError().nativeErrorCode().toInt(),
                       query.lastError().nativeErrorCode());
}

// The QSQLITE driver's handle() is a QVariant holding a sqlite3 pointer, so data() points at that
// pointer. An invalid or empty handle throws rather than return null.
sqlite3 *sqliteHandle(const QSqlDatabase &db) {
    const QVariant handle = db.driver()->handle();
    auto *sqlite = handle.isValid() ? *static_cast<sqlite3 *const *>(handle.data()) : nullptr;
    if (!sqlite)
        throw UserError(QStringLiteral("The SQLite driver gave no database handle."));
    return sqlite;
}

} // namespace

// On SQLite, BEGIN IMMEDIATE takes the write lock at once, so a transaction that reads and then
// writes cannot be refused the lock halfway through. On the server, writes run serializable.
QString SqlDialect::beginWriteTransaction() const {
    return m_backend == Backend::SQLite ? QStringLiteral("BEGIN IMMEDIATE")
                                        : QStringLiteral("BEGIN ISOLATION LEVEL SERIALIZABLE");
}

QString SqlDialect::driverName() const {
    return m_backend == Backend::SQLite ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL");
}

QString SqlDialect::autoIdType() const {
    return m_backend == Backend::SQLite ? QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT")
                                        : QStringLiteral("SERIAL PRIMARY KEY");
}

QString SqlDialect::textType() const {
    return QStringLiteral("TEXT");
}

QString SqlDialect::integerType() const {
    return m_backend == Backend::SQLite ? QStringLiteral("INTEGER") : QStringLiteral("BIGINT");
}

// The server keeps dates as timestamps; the embedded engine as text in the stored form,
// whose order is the order of time.
QString SqlDialect::dateTimeType() const {
    return m_backend == Backend::SQLite ? QStringLiteral("TEXT") : QStringLiteral("TIMESTAMP(3)");
}

// Dates are bound as text (see toDbDate), so the server needs an explicit cast to a timestamp;
// SQLite stores the text as it is.
QString SqlDialect::dateTimeParameter(const QString &name) const {
    return m_backend == Backend::SQLite ? u':' + name
                                        : QStringLiteral("CAST(:%1 AS TIMESTAMP(3))").arg(name);
}

// On the server the name is lowercased, matching quotedName, because PostgreSQL folds unquoted
// names to lower case. SQLite keeps the name as declared, since its identifiers ignore case.
QString SqlDialect::declaredName(const QString &name) const {
    return u'"' + (m_backend == Backend::SQLite ? name : name.toLower()) + u'"';
}

QString SqlDialect::quotedName(const QString &name) {
    return u'"' + name.toLower() + u'"';
}

// On SQLite, and for an empty idColumn, the statement is returned unchanged. On the server,
// RETURNING yields the new id as a result row.
QString SqlDialect::insertReturningId(const QString &insert, const QString &idColumn) const {
    if (m_backend == Backend::SQLite || idColumn.isEmpty())
        return insert;
    return insert + QStringLiteral(" RETURNING ") + quotedName(idColumn);
}

// After rows are inserted with explicit ids, the server's sequence could hand out ids already in
// use. setval with false makes the next nextval return MAX+1: with a highest id of 41 it returns
// 42, and on an empty table 1.
QString SqlDialect::resetIdSequence(const QString &table, const QString &idColumn) const {
    if (m_backend == Backend::SQLite)
        return {}; // AUTOINCREMENT follows the highest id inserted
    return QStringLiteral("SELECT setval(pg_get_serial_sequence('%1', '%2'), "
                          "COALESCE((SELECT MAX(%3) FROM %4), 0) + 1, false)")
        .arg(table.toLower(), idColumn.toLower(), quotedName(idColumn), quotedName(table));
}

// The most placeholders one statement may bind. The server's wire protocol counts parameters in 16
// bits. SQLite's limit is read from the connection, and -1 leaves it unchanged.
int SqlDialect::maxBoundValues(const QSqlDatabase &db) const {
    constexpr int serverProtocolLimit = 65535;
    if (m_backend == Backend::PostgreSQL)
        return serverProtocolLimit;
    return sqlite3_limit(sqliteHandle(db), SQLITE_LIMIT_VARIABLE_NUMBER, -1);
}

// A deferred SQLite transaction takes its read snapshot at the first SELECT and holds it until the
// end; on the server, REPEATABLE READ gives every statement the same snapshot.
QString SqlDialect::beginSnapshotRead() const {
    return m_backend == Backend::SQLite
               ? QStringLiteral("BEGIN DEFERRED")
               : QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
}

// SQLite gets a default ListPages; on the server, both values are INT_MAX, so one page can hold
// every row.
SqlDialect::ListPages SqlDialect::wholeListPages() const {
    if (m_backend == Backend::SQLite)
        return {};
    constexpr int everyRow = std::numeric_limits<int>::max();
    return {everyRow, everyRow};
}

QString SqlDialect::keyTextType() const {
    // PostgreSQL would otherwise order text by the server's locale.
    return m_backend == Backend::SQLite ? QStringLiteral("TEXT")
                                        : QStringLiteral("TEXT COLLATE \"C\"");
}

QString SqlDialect::tableNamesQuery() const {
    return m_backend == Backend::SQLite
               ? QStringLiteral("SELECT name FROM sqlite_master WHERE type='table'")
               : QStringLiteral("SELECT table_name FROM information_schema.tables WHERE "
                                "table_schema=current_schema()");
}

// SQLite keeps the version in its file header; the server keeps it in the one-row table that
// markSchemaStatements writes.
QString SqlDialect::schemaVersionQuery() const {
    return m_backend == Backend::SQLite ? QStringLiteral("PRAGMA user_version")
                                        : QStringLiteral("SELECT version FROM kovrel_schema");
}

QString SqlDialect::engineVersionQuery() const {
    return m_backend == Backend::SQLite ? QStringLiteral("SELECT sqlite_version()")
                                        : QStringLiteral("SHOW server_version");
}

QString SqlDialect::applicationIdQuery() const {
    return m_backend == Backend::SQLite
               ? QStringLiteral("PRAGMA application_id")
               : QStringLiteral("SELECT application_id FROM kovrel_schema");
}

// The DELETE before the INSERT keeps kovrel_schema at one row when the schema is marked again.
QStringList SqlDialect::markSchemaStatements(int version, int applicationId) const {
    if (m_backend == Backend::SQLite)
        return {QStringLiteral("PRAGMA user_version=%1").arg(version),
                QStringLiteral("PRAGMA application_id=%1").arg(applicationId)};
    // PostgreSQL has no header fields for them: a one-row table holds them.
    return {QStringLiteral("CREATE TABLE IF NOT EXISTS kovrel_schema (version INTEGER NOT NULL, "
                           "application_id INTEGER NOT NULL)"),
            QStringLiteral("DELETE FROM kovrel_schema"),
            QStringLiteral("INSERT INTO kovrel_schema (version, application_id) VALUES (%1, %2)")
                .arg(version)
                .arg(applicationId)};
}

void SqlDialect::prepareConnection(QSqlDatabase &db) const {
    // Each new connection must be prepared before use: session settings, functions and collations
    // do not carry over from other connections.
    if (m_backend == Backend::PostgreSQL) {
        // Reads outside a write see what is committed; a write transaction begins
        // serializable (beginWriteTransaction), so none of its checks can be overtaken.
        runPragma(db, QStringLiteral("SET SESSION CHARACTERISTICS AS TRANSACTION ISOLATION "
                                     "LEVEL READ COMMITTED"));
        runPragma(db, QStringLiteral("SET client_encoding TO 'UTF8'"));
        // lock_timeout makes a statement give up waiting for a lock; failureOf reports the
        // resulting 55P03 as Busy.
        setLockTimeout(db, ordinaryLockTimeout);
        return;
    }
    // Registered before any query, since the program's LIKE, month, year, datevalue, upper and
    // lower functions and the alphabetical collation exist on this connection only.
    registerSqliteFunctions(sqliteHandle(db));
    setLockTimeout(db, ordinaryLockTimeout);
    runPragma(db, QStringLiteral("PRAGMA foreign_keys=OFF"));
    // 32 MiB of page cache (the default is 2 MB): a large shop's list indexes stay in memory.
    runPragma(db, QStringLiteral("PRAGMA cache_size=-32768"));
}

QString SqlDialect::statisticsUpkeepStatement() const {
    return m_backend == Backend::SQLite ? QStringLiteral("PRAGMA optimize") : QString();
}

// On SQLite, busy_timeout keeps retrying a locked file for up to the given time. On the server,
// lock_timeout cancels a statement that waits longer for a lock.
void SqlDialect::setLockTimeout(QSqlDatabase &db, int milliseconds) const {
    if (m_backend == Backend::SQLite)
        runPragma(db, QStringLiteral("PRAGMA busy_timeout=%1").arg(milliseconds));
    else
        runPragma(db, QStringLiteral("SET lock_timeout TO %1").arg(milliseconds));
}

// Switching needs the file to itself, and the engine does not wait for other workstations'
// readers here: it is retried for as long as an ordinary write would wait.
void SqlDialect::enableSharedAccess(QSqlDatabase &db) const {
    if (m_backend != Backend::SQLite)
        return;
    // m_rollbackJournal selects the delete journal in place of WAL.
    const QString wanted = m_rollbackJournal ? QStringLiteral("delete") : QStringLiteral("wal");
    QSqlQuery mode(db);
    // If the journal is already in the wanted mode, nothing is switched, which avoids the
    // exclusive access the change needs.
    if (mode.exec(QStringLiteral("PRAGMA journal_mode")) && mode.next() &&
        mode.value(0).toString().compare(wanted, Qt::CaseInsensitive) == 0)
        return;
    // Releases the statement that read the mode, so it does not keep the file busy while the mode
    // is being switched.
    mode.finish();
    const QDeadlineTimer deadline(ordinaryLockTimeout);
    for (;;) {
        try {
            runPragma(db, QStringLiteral("PRAGMA journal_mode=") + wanted);
            return;
        } catch (const SqlError &e) {
            // Only a busy error is retried, every 20 ms, until ordinaryLockTimeout has passed. Any
            // other error, or a busy one after the deadline, is rethrown.
            if ((e.engineCode() & 0xFF) != SQLITE_BUSY || deadline.hasExpired())
                throw;
        }
        QThread::msleep(20);
    }
}

// True only on SQLite when the main database of this connection is open read-only; the server side
// is never reported read-only here.
bool SqlDialect::isReadOnly(const QSqlDatabase &db) const {
    return m_backend == Backend::SQLite && sqlite3_db_readonly(sqliteHandle(db), "main") == 1;
}

namespace {

// Sorts a PostgreSQL SQLSTATE into the failure kinds. Conflict means the server rolled the
// transaction back and it can be run again.
SqlDialect::Failure serverFailureOf(const QString &state) {
    using Failure = SqlDialect::Failure;
    if (state == QLatin1String("40001") || state == QLatin1String("40P01"))
        return Failure::Conflict; // serialization failure, deadlock
    if (state == QLatin1String("23505"))
        return Failure::Duplicate;
    if (state == QLatin1String("55P03"))
        return Failure::Busy; // lock not available within lock_timeout
    if (state == QLatin1String("25006") || state == QLatin1String("42501"))
        return Failure::ReadOnly; // read-only transaction, no privilege
    return Failure::Other;
}

} // namespace

SqlDialect::Failure SqlDialect::failureOf(const SqlError &error) const {
    if (m_backend != Backend::SQLite)
        return serverFailureOf(error.state());
    // An extended code keeps its primary code in the low byte: SQLITE_BUSY_SNAPSHOT, 517, gives
    // 517 & 0xFF = 5, which is SQLITE_BUSY.
    switch (error.engineCode() & 0xFF) { // the primary code of an extended one
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN: // the journal beside the file cannot be made
    case SQLITE_PERM:
        return Failure::ReadOnly;
    case SQLITE_NOTADB:
        return Failure::NotADatabase;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return Failure::Busy;
    case SQLITE_CONSTRAINT:
        // The full extended code is compared here, so only a unique-index breach is a Duplicate;
        // NOT NULL, CHECK and other constraint failures are Other.
        return error.engineCode() == SQLITE_CONSTRAINT_UNIQUE ? Failure::Duplicate : Failure::Other;
    default:
        return Failure::Other;
    }
}

// A null compare function removes the collation from the connection, so passing false undoes an
// earlier registration. On the server this does nothing.
void SqlDialect::registerVersion0Collation(QSqlDatabase &db, bool registered) const {
    if (m_backend != Backend::SQLite)
        return;
    sqlite3 *handle = sqliteHandle(db);
    check(sqlite3_create_collation(handle, version0CollationName, SQLITE_UTF8, nullptr,
                                   registered ? version0Compare : nullptr),
          handle);
}

QString SqlDialect::alphabeticalOrder(const QString &expression) const {
    return m_backend == Backend::SQLite
               ? expression + QStringLiteral(" COLLATE ") + QLatin1String(alphabeticalCollationName)
               : expression + QStringLiteral(" COLLATE \"sr-Latn-x-icu\""); // the server's ICU
}

// Appends rowid on SQLite and ctid on the server, columns each engine has for every row without
// any declaration.
QString SqlDialect::writeOrder(const QString &table) const {
    return table +
           (m_backend == Backend::SQLite ? QStringLiteral(".rowid") : QStringLiteral(".ctid"));
}

// The stored text "yyyy-MM-dd HH:mm:ss.zzz" is read by position, without a function of the
// program, so a grouped overview stays in the engine's own code.
QString SqlDialect::monthOf(const QString &dateExpression) const {
    // Characters 6 and 7 of yyyy-MM-dd hold the month, so the cast gives 1 to 12.
    return m_backend == Backend::SQLite
               ? QStringLiteral("CAST(substr(%1, 6, 2) AS INTEGER)").arg(dateExpression)
               : QStringLiteral("CAST(EXTRACT(MONTH FROM %1) AS INTEGER)").arg(dateExpression);
}

// The first 10 characters are yyyy-MM-dd, the same text to_char gives on the server, so grouped
// days compare alike on both backends.
QString SqlDialect::dayOf(const QString &dateExpression) const {
    return m_backend == Backend::SQLite
               ? QStringLiteral("substr(%1, 1, 10)").arg(dateExpression)
               : QStringLiteral("to_char(%1, 'YYYY-MM-DD')").arg(dateExpression);
}

QString SqlDialect::likeIgnoringCase() const {
    // The embedded engine's LIKE is the program's own, which ignores case for every letter.
    return m_backend == Backend::SQLite ? QStringLiteral("LIKE") : QStringLiteral("ILIKE");
}

// instr and strpos are case-sensitive and return a 1-based position, 0 when the text is absent.
// The parameter name is given without its colon.
QString SqlDialect::containsText(const QString &column, const QString &param) const {
    return m_backend == Backend::SQLite ? QStringLiteral("instr(%1, :%2) > 0").arg(column, param)
                                        : QStringLiteral("strpos(%1, :%2) > 0").arg(column, param);
}

// Builds an external-content FTS5 index over component, kept in step by triggers. Removing from
// such an index needs the 'delete' command with the old values, so an update runs that command and
// then the insert. With case_sensitive 1, the stored keys and the searched text must be folded the
// same way.
QStringList SqlDialect::searchIndexStatements() const {
    if (m_backend != Backend::SQLite)
        return {};
    const QString insertNew =
        QStringLiteral("INSERT INTO component_search (rowid, comp_name_key, barkod_key) "
                       "VALUES (new.comp_id, new.comp_name_key, new.barkod_key);");
    const QString deleteOld = QStringLiteral(
        "INSERT INTO component_search (component_search, rowid, comp_name_key, barkod_key) "
        "VALUES ('delete', old.comp_id, old.comp_name_key, old.barkod_key);");
    return {QStringLiteral("CREATE VIRTUAL TABLE component_search USING fts5(comp_name_key, "
                           "barkod_key, content='component', content_rowid='comp_id', "
                           "tokenize='trigram case_sensitive 1')"),
            QStringLiteral("CREATE TRIGGER component_search_insert AFTER INSERT ON component "
                           "BEGIN %1 END")
                .arg(insertNew),
            QStringLiteral("CREATE TRIGGER component_search_delete AFTER DELETE ON component "
                           "BEGIN %1 END")
                .arg(deleteOld),
            QStringLiteral("CREATE TRIGGER component_search_update AFTER UPDATE OF comp_name_key, "
                           "barkod_key ON component BEGIN %1 %2 END")
                .arg(deleteOld, insertNew)};
}

// 'rebuild' refills the index from every current component row; the triggers only see changes made
// after they exist.
QStringList SqlDialect::searchIndexFillStatements() const {
    if (m_backend != Backend::SQLite)
        return {};
    return {QStringLiteral("INSERT INTO component_search (component_search) VALUES ('rebuild')")};
}

// An empty result means the index cannot be used, and the caller's condition must search the keys
// without it.
QString SqlDialect::searchIndexCondition(const QString &idColumn, const QString &keyColumn,
                                         const QString &foldedText, const QString &param,
                                         QVariantMap &params) const {
    // Trigrams need three characters; shorter texts are found by a scan of the keys.
    if (m_backend != Backend::SQLite || foldedText.size() < 3)
        return {};
    // The text as one FTS5 string, so none of its characters acts as query syntax.
    QString phrase = foldedText;
    // Doubling a quote escapes it inside an FTS5 string: ab"c becomes ab""c, written as "ab""c".
    phrase.replace(u'"', QStringLiteral("\"\""));
    // The column filter limits the match to the key column; a trigram phrase matches the text
    // anywhere inside the key.
    params.insert(param, QStringLiteral("%1 : \"%2\"").arg(keyColumn, phrase));
    // Selects components whose id is among the rowids of matching index rows, which are the
    // comp_id values.
    return QStringLiteral("%1 IN (SELECT rowid FROM component_search WHERE component_search "
                          "MATCH :%2)")
        .arg(idColumn, param);
}

// An invalid date becomes a null QVariant of string type, so it binds as SQL NULL.
QVariant SqlDialect::toDbDate(const QDateTime &dt) {
    if (!dt.isValid())
        return QVariant(QMetaType(QMetaType::QString));
    return dt.toString(QString::fromLatin1(dbDateFormat));
}

// Tries each reading in turn: a QDateTime as it is (as the server driver gives it),
// storedDateTimeFromText, the stored format, ISO with milliseconds, and finally the first 10
// characters as a day at midnight. The result is invalid only if every attempt fails.
QDateTime SqlDialect::fromDbDate(const QVariant &value) {
    if (value.isNull())
        return {};
    if (value.metaType().id() == QMetaType::QDateTime)
        return value.toDateTime();
    const QString text = value.toString();
    QDateTime dt = kovrel::storedDateTimeFromText(text);
    if (dt.isValid())
        return dt;
    dt = QDateTime::fromString(text, QString::fromLatin1(dbDateFormat));
    if (!dt.isValid())
        dt = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!dt.isValid())
        dt = QDateTime(QDate::fromString(text.left(10), Qt::ISODate), QTime(0, 0));
    return dt;
}

QDate SqlDialect::fromDbDay(const QVariant &value) {
    if (value.isNull())
        return {};
    if (value.metaType().id() == QMetaType::QDateTime)
        return value.toDateTime().date();
    const QString text = value.toString();
    // Reads the day straight from the first 10 characters, without parsing the time; other text
    // goes through fromDbDate.
    const QDate day = QDate::fromString(QStringView(text).left(10), Qt::ISODate);
    return day.isValid() ? day : fromDbDate(value).date();
}

// Puts a backslash before each \, % and _, so 50%_off becomes 50\%\_off. It only takes effect
// where the query uses ESCAPE '\'.
QString SqlDialect::escapeLike(const QString &text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c == u'\\' || c == u'%' || c == u'_')
            out.append(u'\\');
        out.append(c);
    }
    return out;
}
