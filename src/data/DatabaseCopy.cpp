#include "data/DatabaseCopy.h"

#include "core/Errors.h"
#include "data/Database.h"
#include "data/Schema.h"

#include <QDeadlineTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>
#include <cmath>

namespace databasecopy {
namespace {

QString tableName(const schema::Table &table) {
    return QString::fromLatin1(table.name);
}

QStringList columnNames(const schema::Table &table) {
    QStringList names;
    for (const schema::Column &column : table.columns)
        names << SqlDialect::quotedName(QString::fromLatin1(column.name));
    return names;
}

// A value as the target stores it: a date the file kept as empty text is no date.
QVariant targetValue(const QVariant &value, schema::ColumnType type) {
    if (type == schema::ColumnType::DateTime) {
        const QDateTime date = SqlDialect::fromDbDate(value);
        return date.isValid() ? SqlDialect::toDbDate(date)
                              : QVariant(QMetaType(QMetaType::QString));
    }
    return value;
}

qint64 copyTable(Database &source, Database &target, const schema::Table &table) {
    const QStringList columns = columnNames(table);
    QStringList placeholders;
    for (qsizetype i = 0; i < columns.size(); ++i)
        placeholders << QStringLiteral("?");
    QSqlQuery insert(target.conn());
    if (!insert.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(SqlDialect::quotedName(tableName(table)), columns.join(u','),
                                 placeholders.join(u','))))
        throw UserError(insert.lastError().text());
    QSqlQuery rows =
        source.run(QStringLiteral("SELECT %1 FROM %2")
                       .arg(columns.join(u','), SqlDialect::quotedName(tableName(table))));
    qint64 count = 0;
    while (rows.next()) {
        for (qsizetype i = 0; i < columns.size(); ++i)
            insert.bindValue(static_cast<int>(i), targetValue(rows.value(static_cast<int>(i)),
                                                              table.columns.at(i).type));
        if (!insert.exec())
            throw SqlError(insert.lastError().text(), 0, insert.lastError().nativeErrorCode());
        ++count;
    }
    return count;
}

void resetSequence(Database &target, const schema::Table &table) {
    const QString idColumn = schema::idColumnOf(tableName(table));
    if (idColumn.isEmpty())
        return;
    const QString reset = target.dialect().resetIdSequence(tableName(table), idColumn);
    if (!reset.isEmpty()) // the file engine follows the highest id by itself
        target.run(reset);
}

// Row count and the sums of the amount columns; the sums may differ in their last bits
// only, as the engines add in another order.
void verifyTable(Database &source, Database &target, const schema::Table &table) {
    QStringList measures{QStringLiteral("count(*)")};
    for (const schema::Column &column : table.columns)
        if (column.type == schema::ColumnType::Float ||
            column.type == schema::ColumnType::OptionalFloat)
            measures << QStringLiteral("COALESCE(sum(%1), 0)")
                            .arg(SqlDialect::quotedName(QString::fromLatin1(column.name)));
    const QString sql = QStringLiteral("SELECT %1 FROM %2")
                            .arg(measures.join(u','), SqlDialect::quotedName(tableName(table)));
    const QSqlRecord from = *source.firstRow(sql);
    const QSqlRecord to = *target.firstRow(sql);
    if (from.value(0).toLongLong() != to.value(0).toLongLong())
        throw UserError(QStringLiteral("The copy of table %1 holds %2 rows instead of %3. "
                                       "Nothing was written to the server.")
                            .arg(tableName(table))
                            .arg(to.value(0).toLongLong())
                            .arg(from.value(0).toLongLong()));
    for (int i = 1; i < measures.size(); ++i) {
        const double a = from.value(i).toDouble();
        const double b = to.value(i).toDouble();
        if (std::abs(a - b) > 1e-9 * std::max(1.0, std::abs(a)))
            throw UserError(QStringLiteral("The amounts of table %1 add up to %2 in the copy "
                                           "instead of %3. Nothing was written to the server.")
                                .arg(tableName(table))
                                .arg(b, 0, 'f', 2)
                                .arg(a, 0, 'f', 2));
    }
}

} // namespace

qint64 copyAll(Database &source, Database &target) {
    return target.inTransaction([&] {
        for (const QString &statement : schema::createStatements(target.dialect()))
            target.run(statement);
        return replaceAllRows(source, target);
    });
}

qint64 replaceAllRows(Database &source, Database &target) {
    SnapshotRead moment(source);
    return target.inTransaction([&] {
        for (const schema::Table &table : schema::tables())
            target.run(
                QStringLiteral("DELETE FROM %1").arg(SqlDialect::quotedName(tableName(table))));
        qint64 rows = 0;
        for (const schema::Table &table : schema::tables()) {
            rows += copyTable(source, target, table);
            resetSequence(target, table);
        }
        for (const schema::Table &table : schema::tables())
            verifyTable(source, target, table);
        return rows;
    });
}

// A workstation that has just closed keeps its server process for a moment: sessions are
// counted again for up to two seconds, as a file database waits for a lock.
int otherServerSessions(Database &db) {
    const auto count = [&db] {
        return db
            .scalar(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE datname = "
                                   "current_database() AND pid <> pg_backend_pid()"))
            .toInt();
    };
    QDeadlineTimer patience(2000);
    int others = count();
    while (others > 0 && !patience.hasExpired()) {
        QThread::msleep(50);
        others = count();
    }
    return others;
}

} // namespace databasecopy
