#pragma once

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

// The few places where the supported database engines differ. Statements elsewhere are
// written in portable SQL (|| for concatenation, bound parameters, 0/1 flags).
class SqlDialect {
public:
    enum class Backend { SQLite, PostgreSQL };

    explicit SqlDialect(Backend backend = Backend::SQLite) : m_backend(backend) {}
    Backend backend() const { return m_backend; }

    // The statement that opens a writing transaction. On SQLite it takes the write lock at
    // once, so a transaction never fails half-way on a lock held by another workstation.
    QString beginWriteTransaction() const;

    // Column types of the schema script.
    QString autoIdType() const;
    QString textType() const;

    // Prepares a fresh connection: case-insensitive text comparison for every letter,
    // LIKE with the same folding, month/year/datevalue, WAL and the busy timeout.
    void prepareConnection(QSqlDatabase &db) const;

    // Dates are stored as "yyyy-MM-dd HH:mm:ss.zzz" so that range comparisons, month() and
    // datevalue() work on every engine.
    static QVariant toDbDate(const QDateTime &dt);
    static QDateTime fromDbDate(const QVariant &value);

    // Escapes % _ and \ so a user's text matches literally in "LIKE :p ESCAPE '\'".
    static QString escapeLike(const QString &text);
    static constexpr const char *likeEscapeClause = " ESCAPE '\\'";

private:
    Backend m_backend;
};
