#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Rows written or read together, one statement per batch instead of one per row: on a
// database server every statement is a round trip. Batch sizes are powers of two (largest
// first, at most maxRowBatch), so the statement written for a batch of k rows is prepared
// once per connection for each size and kept (Database::runRepeated), and its bound
// parameters stay below every engine's limit.
namespace rowbatch {

constexpr qsizetype maxRowBatch = 32;

// The sizes of consecutive batches of `count` rows: 10 -> 8, 2.
QList<qsizetype> sizes(qsizetype count);

// The name of the parameter of `column` in row `row` of a batch: "r3_col". The row comes
// first, so that no name begins with another one (":col1" would with ":col10").
QString parameterName(const QString &column, qsizetype row);

// ":r0_id, :r1_id, ..., :r<count-1>_id"
QString parameterList(const QString &column, qsizetype count);

// "(:r0_a, :r0_b), (:r1_a, :r1_b), ..." for the VALUES of a multi-row INSERT.
QString valueRows(const QStringList &columns, qsizetype count);

// Calls write(first, count) for every batch of `total` rows, in order.
template <typename Write> void forEachBatch(qsizetype total, Write write) {
    qsizetype first = 0;
    for (const qsizetype count : sizes(total)) {
        write(first, count);
        first += count;
    }
}

} // namespace rowbatch
