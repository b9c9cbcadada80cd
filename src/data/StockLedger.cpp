/*
 * Moves component stock and writes the matching stock_ledger rows, binding the components of each
 * batch as numbered parameters. For each batch, moveStock runs an UPDATE that adds every
 * component's pieces through a CASE on comp_id. An INSERT ... SELECT then reads the new number
 * back as balance_after, so the UPDATE must come first inside the same transaction. recordStockSet
 * logs a stock value set by another write, and missingComponents finds ids that have no component
 * row.
 */
#include "data/StockLedger.h"

#include "data/RowBatches.h"

#include <QSqlQuery>

namespace {

QString parameter(const char *column, qsizetype row) {
    return rowbatch::parameterName(QLatin1String(column), row);
}

// " WHEN :r0_case_id THEN CAST(:r0_pieces AS INTEGER) ...": the pieces of each component of a
// batch. The cast because the server gives an untyped parameter in CASE the type text.
QString piecesCase(qsizetype count) {
    // Example for count 2: " WHEN :case_id0 THEN ... WHEN :case_id1 THEN ...", one branch per row,
    // each pairing a component id with its own pieces.
    QString pieces;
    for (qsizetype row = 0; row < count; ++row)
        pieces += QStringLiteral(" WHEN :%1 THEN CAST(:%2 AS INTEGER)")
                      .arg(parameter("case_id", row), parameter("pieces", row));
    return QStringLiteral("CASE comp_id") + pieces + QStringLiteral(" END");
}

// An id in the list without a component row changes nothing, so the count of affected rows can
// fall short of the batch size.
QString moveSql(qsizetype count) {
    return QStringLiteral("UPDATE component SET number = number + %1, random = random + 1 "
                          "WHERE comp_id IN (%2)")
        .arg(piecesCase(count), rowbatch::parameterList(QStringLiteral("id"), count));
}

// The ledger rows of a batch, written from the components just moved: the balance after is
// the stock this transaction left, which no other workstation can change before it ends.
QString postSql(const SqlDialect &dialect, qsizetype count) {
    return QStringLiteral("INSERT INTO stock_ledger (f_comp_id, pieces, balance_after, cause, "
                          "f_document_id, f_employee_id, date_enter) SELECT comp_id, %1, number, "
                          "CAST(:cause AS INTEGER), CAST(:document AS INTEGER), "
                          "CAST(:employee AS INTEGER), %2 FROM component WHERE comp_id IN (%3)")
        .arg(piecesCase(count), dialect.dateTimeParameter(QStringLiteral("moment")),
             rowbatch::parameterList(QStringLiteral("id"), count));
}

QVariantMap batchParameters(const QList<std::pair<int, int>> &moves, qsizetype first,
                            qsizetype count) {
    // case_id and id carry the same component id: one feeds the CASE and the other the IN list.
    QVariantMap params;
    for (qsizetype row = 0; row < count; ++row) {
        const auto &[id, pieces] = moves.at(first + row);
        params.insert(parameter("case_id", row), id);
        params.insert(parameter("pieces", row), pieces);
        params.insert(parameter("id", row), id);
    }
    return params;
}

} // namespace

namespace stockledger {

int moveStock(Database &db, const QMap<int, int> &piecesByComponent, const StockPosting &posting) {
    // QMap iterates in key order, so batches go by ascending component id and zero entries are
    // dropped. Example: {5: 3, 7: 0, 9: -2} gives the moves (5, 3) and (9, -2).
    QList<std::pair<int, int>> moves;
    for (auto it = piecesByComponent.cbegin(); it != piecesByComponent.cend(); ++it)
        if (it.value() != 0)
            moves.append({it.key(), it.value()});
    // Taken once, so every ledger row of this call carries the same time.
    const QDateTime moment = QDateTime::currentDateTime();
    int moved = 0;
    rowbatch::forEachBatch(moves.size(), [&](qsizetype first, qsizetype count) {
        QVariantMap params = batchParameters(moves, first, count);
        // Component 5 at 10 pieces with a move of 3 becomes 13, and its ledger row below gets
        // pieces 3 and balance 13.
        moved += db.runRepeated(moveSql(count), params);
        // The posting values join the map only after the UPDATE, whose statement names none of
        // them. The INSERT reuses the batch's id and pieces entries.
        params.insert(QStringLiteral("cause"), static_cast<int>(posting.cause));
        params.insert(QStringLiteral("document"), posting.documentId);
        params.insert(QStringLiteral("employee"), posting.employeeId);
        params.insert(QStringLiteral("moment"), moment);
        db.runRepeated(postSql(db.dialect(), count), params);
    });
    return moved;
}

void recordStockSet(Database &db, int componentId, int pieces, const StockPosting &posting) {
    if (pieces == 0)
        return;
    // Reads number as the balance, so it must follow the write that set the stock. A componentId
    // without a row inserts nothing.
    const QString sql =
        QStringLiteral("INSERT INTO stock_ledger (f_comp_id, pieces, balance_after, cause, "
                       "f_document_id, f_employee_id, date_enter) SELECT comp_id, "
                       "CAST(:pieces AS INTEGER), number, CAST(:cause AS INTEGER), "
                       "CAST(:document AS INTEGER), CAST(:employee AS INTEGER), %1 "
                       "FROM component WHERE comp_id=:id")
            .arg(db.dialect().dateTimeParameter(QStringLiteral("moment")));
    db.runRepeated(sql, {{"pieces", pieces},
                         {"cause", static_cast<int>(posting.cause)},
                         {"document", posting.documentId},
                         {"employee", posting.employeeId},
                         {"moment", QDateTime::currentDateTime()},
                         {"id", componentId}});
}

QSet<int> missingComponents(Database &db, const QList<int> &ids) {
    // Starts from every id, with duplicates collapsed, and removes each one a batch finds. An
    // empty list gives an empty set.
    QSet<int> missing(ids.cbegin(), ids.cend());
    rowbatch::forEachBatch(ids.size(), [&](qsizetype first, qsizetype count) {
        QVariantMap params;
        for (qsizetype row = 0; row < count; ++row)
            params.insert(parameter("id", row), ids.at(first + row));
        const QString sql = QStringLiteral("SELECT comp_id FROM component WHERE comp_id IN (%1)")
                                .arg(rowbatch::parameterList(QStringLiteral("id"), count));
        for (const QSqlRecord &found : db.lookupRows(sql, params))
            missing.remove(found.value(0).toInt());
    });
    return missing;
}

QString openingBalancesSql(const SqlDialect &dialect) {
    // Pieces and balance are both the current number. Components at zero get no row, document and
    // employee are 0, and ORDER BY inserts the rows in component order.
    return QStringLiteral("INSERT INTO stock_ledger (f_comp_id, pieces, balance_after, cause, "
                          "f_document_id, f_employee_id, date_enter) SELECT comp_id, number, "
                          "number, %1, 0, 0, %2 FROM component WHERE number<>0 "
                          "ORDER BY comp_id")
        .arg(static_cast<int>(StockCause::OpeningBalance))
        .arg(dialect.dateTimeParameter(QStringLiteral("moment")));
}

} // namespace stockledger
