#include "data/ExclusiveHold.h"

#include "core/Errors.h"
#include "lang/LanguageLine.h"
#include "lang/LanguageTable.h"

#include <QAtomicInt>
#include <QFile>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <sqlite3.h>

namespace {

sqlite3 *handleOf(const QSqlDatabase &db) {
    const QVariant handle = db.driver()->handle();
    return handle.isValid() ? *static_cast<sqlite3 *const *>(handle.data()) : nullptr;
}

// How many engine steps pass between two questions whether to stop.
constexpr int stepsBetweenStopChecks = 10000;

// The first value of the statement's first row, or an invalid value; the statement is done
// when this returns, so it leaves no read open.
QVariant firstValue(QSqlDatabase &db, const QString &sql) {
    QSqlQuery query(db);
    if (!query.exec(sql) || !query.next())
        return {};
    return query.value(0);
}

bool journalIsDelete(QSqlDatabase &db, const QString &sql) {
    return firstValue(db, sql).toString().compare(QLatin1String("delete"), Qt::CaseInsensitive) ==
           0;
}

} // namespace

FileConnection::FileConnection(const QString &file) {
    static QAtomicInt counter;
    m_name = QStringLiteral("file-connection-%1").arg(counter.fetchAndAddRelaxed(1));
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    m_db.setDatabaseName(file);
    if (!m_db.open())
        throw UserError(
            kovrel::lang(LanguageLine::CannotOpenFileReason).arg(file, m_db.lastError().text()));
}

FileConnection::~FileConnection() {
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
}

QVariant FileConnection::value(const QString &sql) {
    return firstValue(m_db, sql);
}

bool FileConnection::exec(const QString &sql) {
    return QSqlQuery(m_db).exec(sql);
}

void FileConnection::stopWhen(std::function<bool()> stop) {
    m_stop = std::move(stop);
    sqlite3 *handle = handleOf(m_db);
    if (!handle)
        return;
    sqlite3_progress_handler(
        handle, stepsBetweenStopChecks,
        [](void *connection) {
            return static_cast<FileConnection *>(connection)->m_stop() ? 1 : 0;
        },
        this);
}

void copyDatabaseFile(QSqlDatabase &db, const QString &file) {
    const auto failed = [&](const QString &reason) {
        QFile::remove(file);
        return UserError(kovrel::lang(LanguageLine::CannotOpenFileReason).arg(file, reason));
    };
    sqlite3 *source = handleOf(db);
    if (!source)
        throw failed(QStringLiteral("no database handle"));
    sqlite3 *target = nullptr;
    const QByteArray name = QFile::encodeName(file);
    int rc = sqlite3_open_v2(name.constData(), &target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                             nullptr);
    if (rc == SQLITE_OK) {
        // One step copies every page inside one read of the source: a single moment of it.
        sqlite3_backup *copy = sqlite3_backup_init(target, "main", source, "main");
        rc = copy ? sqlite3_backup_step(copy, -1) : sqlite3_errcode(target);
        if (copy && sqlite3_backup_finish(copy) != SQLITE_OK && rc == SQLITE_DONE)
            rc = sqlite3_errcode(target);
    }
    // The copied header still names the source's journal (WAL): the copy gets its own.
    if (rc == SQLITE_DONE)
        rc = sqlite3_exec(target, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
    const QString reason = QString::fromUtf8(target ? sqlite3_errmsg(target) : "out of memory");
    sqlite3_close(target);
    if (rc != SQLITE_OK)
        throw failed(reason);
}

ExclusiveHold::ExclusiveHold(const QString &file, const QString &refusal) : m_connection(file) {
    if (!takeOn(m_connection.connection()))
        throw UserError(refusal);
}

// The write lock is taken by a transaction that writes nothing: exclusive locking keeps the
// lock after it ends, so the connection can still open transactions of its own. The journal
// mode is read again under the lock, as a workstation starting in between may have switched
// the file back to WAL.
bool ExclusiveHold::takeOn(QSqlDatabase &db) {
    QSqlQuery(db).exec(QStringLiteral("PRAGMA busy_timeout=2000"));
    if (!journalIsDelete(db, QStringLiteral("PRAGMA journal_mode=DELETE")))
        return false;
    QSqlQuery statement(db);
    const bool held = statement.exec(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE")) &&
                      statement.exec(QStringLiteral("BEGIN EXCLUSIVE")) &&
                      journalIsDelete(db, QStringLiteral("PRAGMA journal_mode")) &&
                      statement.exec(QStringLiteral("COMMIT"));
    if (held)
        return true;
    statement.exec(QStringLiteral("ROLLBACK"));
    // Normal locking lets the locks go at the connection's next statement.
    statement.exec(QStringLiteral("PRAGMA locking_mode=NORMAL"));
    return false;
}
