#include "data/DatabaseCopy.h"

#include "core/Errors.h"
#include "data/Database.h"
#include "data/Schema.h"

#include <QDeadlineTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>
#include <algorithm>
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

// Rows go to the target many to a statement: one INSERT per row spends the copy on
// statements and round trips, not on rows. A statement binds at most what the engine allows,
// and about a thousand values: Qt hands the file engine every placeholder by name, and the
// engine looks each name up among the others while it prepares the statement, a cost that
// grows with the square of their number (15 000 values take seconds to prepare).
constexpr int rowsPerInsert = 500;
constexpr int valuesPerInsert = 1000;

int rowsPerStatement(Database &target, qsizetype columns) {
    const int values =
        std::min(valuesPerInsert, target.dialect().maxBoundValues(target.connection()));
    return std::clamp(values / static_cast<int>(columns), 1, rowsPerInsert);
}

// Writes the rows of one table in INSERTs of many VALUES tuples: the statement of a full
// batch is prepared once, that of the shorter last batch once at the end.
class BatchedInsert {
public:
    BatchedInsert(Database &target, const schema::Table &table)
        : m_target(target), m_table(table), m_columns(columnNames(table)),
          m_batchRows(rowsPerStatement(target, m_columns.size())), m_full(prepared(m_batchRows)) {
        m_values.reserve(m_batchRows * m_columns.size());
    }

    // Takes the current row of `rows`, whose columns are the table's in schema order.
    void add(const QSqlQuery &rows) {
        for (qsizetype i = 0; i < m_columns.size(); ++i)
            m_values.append(
                targetValue(rows.value(static_cast<int>(i)), m_table.columns.at(i).type));
        if (m_values.size() == m_batchRows * m_columns.size())
            write(m_full);
    }

    void finish() {
        if (m_values.isEmpty())
            return;
        QSqlQuery last = prepared(static_cast<int>(m_values.size() / m_columns.size()));
        write(last);
    }

private:
    QSqlQuery prepared(int rows) {
        const QString tuple =
            u'(' + QStringList(m_columns.size(), QStringLiteral("?")).join(u',') + u')';
        QSqlQuery insert(m_target.connection());
        if (!insert.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
                                .arg(SqlDialect::quotedName(tableName(m_table)),
                                     m_columns.join(u','), QStringList(rows, tuple).join(u','))))
            throw UserError(insert.lastError().text());
        return insert;
    }

    void write(QSqlQuery &insert) {
        for (qsizetype i = 0; i < m_values.size(); ++i)
            insert.bindValue(static_cast<int>(i), m_values.at(i));
        if (!kovrel::runQuery(insert))
            throw SqlError(insert.lastError().text(), 0, insert.lastError().nativeErrorCode());
        m_values.clear();
    }

    Database &m_target;
    const schema::Table &m_table;
    const QStringList m_columns;
    const int m_batchRows;
    QSqlQuery m_full;
    QVariantList m_values;
};

qint64 copyTable(Database &source, Database &target, const schema::Table &table) {
    BatchedInsert insert(target, table);
    QSqlQuery rows = source.run(
        QStringLiteral("SELECT %1 FROM %2")
            .arg(columnNames(table).join(u','), SqlDialect::quotedName(tableName(table))));
    qint64 count = 0;
    while (rows.next()) {
        insert.add(rows);
        ++count;
    }
    insert.finish();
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

// The indexes of an empty target are built once its rows are in: an index made from all the
// rows at once costs a fraction of one kept up row by row. A unique index the rows break
// fails as a whole, and the copy with it.
qint64 copyAll(Database &source, Database &target) {
    QStringList indexes;
    for (const schema::Index &index : schema::indexes())
        indexes << schema::createIndexStatement(index);
    return target.inTransaction([&] {
        for (const QString &statement : schema::createStatements(target.dialect()))
            if (!indexes.contains(statement))
                target.run(statement);
        const qint64 rows = replaceAllRows(source, target);
        for (const QString &statement : std::as_const(indexes))
            target.run(statement);
        return rows;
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
