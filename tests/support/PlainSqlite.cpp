/*
 * Test helpers that reach the SQLite engine directly instead of going through the program's query
 * layer. PlainSqlite opens its own read-write handle on a database file, and every engine failure
 * in it becomes a non-fatal gtest failure. SqlTrace hooks a statement trace onto the handle
 * underneath a Database and keeps the statements with their bound values written in. queryPlan
 * asks that same connection for a statement's plan. FilePermissionsEnforced removes three
 * file-permission capabilities from the thread's effective set while it lives and puts them back
 * when destroyed.
 */
#include "PlainSqlite.h"

#include "data/Database.h"

#include <QSqlDriver>
#include <QSqlQuery>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sqlite3.h>
#include <sys/syscall.h>
#include <unistd.h>

PlainSqlite::PlainSqlite(const QString &file) {
    const QByteArray path = file.toUtf8();
    // A failed open does not throw; the constructor only records a failure. SQLite still fills in
    // m_db in most failed cases, so sqlite3_errmsg can report why.
    if (sqlite3_open_v2(path.constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr) != SQLITE_OK)
        ADD_FAILURE() << "cannot open " << path.constData() << ": " << sqlite3_errmsg(m_db);
}

PlainSqlite::~PlainSqlite() {
    sqlite3_close_v2(m_db);
}

QString PlainSqlite::errorOf(const QString &sql) {
    char *message = nullptr;
    const QByteArray text = sql.toUtf8();
    // sqlite3_exec runs every statement in the text. On failure, SQLite allocates the message,
    // which must be released with sqlite3_free.
    if (sqlite3_exec(m_db, text.constData(), nullptr, nullptr, &message) == SQLITE_OK)
        return {};
    const QString error = QString::fromUtf8(message ? message : "unknown error");
    sqlite3_free(message);
    return error;
}

QList<QStringList> PlainSqlite::rows(const QString &sql) {
    QList<QStringList> result;
    sqlite3_stmt *statement = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(m_db, text.constData(), -1, &statement, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << sqlite3_errmsg(m_db) << " in " << text.constData();
        return result;
    }
    int rc;
    // The loop stops at the first result other than a row. Any result except SQLITE_DONE is
    // reported, and the rows read before it are still returned.
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        QStringList row;
        for (int i = 0; i < sqlite3_column_count(statement); ++i) {
            const auto *value = reinterpret_cast<const char *>(sqlite3_column_text(statement, i));
            // A NULL column gives a null pointer, which maps to a null QString so that it differs
            // from empty text.
            row << (value ? QString::fromUtf8(value) : QString());
        }
        result << row;
    }
    if (rc != SQLITE_DONE)
        ADD_FAILURE() << sqlite3_errmsg(m_db) << " in " << text.constData();
    sqlite3_finalize(statement);
    return result;
}

void PlainSqlite::runScript(const QString &script) {
    // Splitting on ";\n" rather than ";" keeps semicolons inside a line intact. Each statement
    // runs separately, so one failure is reported with its text and the rest still run.
    for (const QString &statement : script.split(QStringLiteral(";\n"), Qt::SkipEmptyParts)) {
        if (!statement.trimmed().isEmpty()) {
            EXPECT_EQ(errorOf(statement), QString()) << statement.toStdString();
        }
    }
}

namespace {
int version0Compare(void *, int lenA, const void *a, int lenB, const void *b) {
    // SQLite passes byte lengths that are not NUL-terminated, so each side is decoded with its
    // length before a case-insensitive Qt compare.
    return QString::fromUtf8(static_cast<const char *>(a), lenA)
        .compare(QString::fromUtf8(static_cast<const char *>(b), lenB), Qt::CaseInsensitive);
}

sqlite3 *handleOf(Database &db) {
    // This expects the Qt SQLite driver, whose handle variant holds a sqlite3 pointer.
    return *static_cast<sqlite3 *const *>(db.connection().driver()->handle().data());
}
} // namespace

void PlainSqlite::registerVersion0Collation() {
    sqlite3_create_collation(m_db, "KOVREL_NOCASE", SQLITE_UTF8, nullptr, version0Compare);
}

SqlTrace::SqlTrace(Database &db) : m_db(handleOf(db)) {
    // This object is the callback context, so record is called each time a statement starts on the
    // connection.
    sqlite3_trace_v2(m_db, SQLITE_TRACE_STMT, &SqlTrace::record, this);
}

SqlTrace::~SqlTrace() {
    // The trace is removed before this object dies, so the callback never writes into a destroyed
    // object.
    sqlite3_trace_v2(m_db, 0, nullptr, nullptr);
}

int SqlTrace::record(unsigned, void *self, void *statement, void *) {
    char *sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt *>(statement));
    if (sql)
        static_cast<SqlTrace *>(self)->m_statements << QString::fromUtf8(sql);
    sqlite3_free(sql);
    return 0;
}

QStringList SqlTrace::containing(const QString &part) const {
    const QStringList found = m_statements.filter(part);
    EXPECT_FALSE(found.isEmpty()) << "no statement with " << part.toStdString();
    return found;
}

QString queryPlan(Database &db, const QString &sql) {
    QStringList steps;
    QSqlQuery query = db.run(QStringLiteral("EXPLAIN QUERY PLAN ") + sql);
    while (query.next())
        steps << query.value(3).toString();
    return steps.join(QStringLiteral("; "));
}

namespace {
// These are the capabilities that let root bypass file permission checks. All three are below 32,
// so they sit in the first data word only.
constexpr unsigned permissionOverrides =
    (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER);

bool readCapabilities(__user_cap_data_struct (&data)[2]) {
    // Version 3 uses two data structs, and pid 0 means the calling thread.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return syscall(SYS_capget, &header, data) == 0;
}

bool writeCapabilities(__user_cap_data_struct (&data)[2]) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return syscall(SYS_capset, &header, data) == 0;
}
} // namespace

FilePermissionsEnforced::FilePermissionsEnforced() {
    if (geteuid() != 0) {
        m_enforced = true;
        return;
    }
    __user_cap_data_struct data[2] = {};
    if (!readCapabilities(data))
        return;
    m_savedEffective = data[0].effective;
    // Only the effective set is cleared, so the permitted set can raise the capabilities again in
    // the destructor.
    data[0].effective &= ~permissionOverrides;
    m_changed = writeCapabilities(data);
    m_enforced = m_changed;
}

FilePermissionsEnforced::~FilePermissionsEnforced() {
    if (!m_changed)
        return;
    __user_cap_data_struct data[2] = {};
    if (readCapabilities(data)) {
        data[0].effective = m_savedEffective;
        writeCapabilities(data);
    }
}
