#include "stock/StockCheckService.h"

#include <QHash>
#include <QSqlQuery>
#include <algorithm>

namespace {

// Components whose stock differs from the sum of their rows.
const QString unprovedStockSql = QStringLiteral(
    "SELECT c.comp_id, c.comp_name, c.number, COALESCE(l.total, 0) FROM component c "
    "LEFT JOIN (SELECT f_comp_id, sum(pieces) AS total FROM stock_ledger GROUP BY f_comp_id) l "
    "ON l.f_comp_id=c.comp_id WHERE c.number<>COALESCE(l.total, 0)");

// The first row of each component whose balance is not the running sum up to it. Only the
// columns of the covering index are read, so the whole ledger is one pass over the index.
const QString brokenBalancesSql = QStringLiteral(
    "SELECT r.f_comp_id, min(r.ledger_id) FROM (SELECT f_comp_id, ledger_id, balance_after, "
    "sum(pieces) OVER (PARTITION BY f_comp_id ORDER BY ledger_id ROWS UNBOUNDED PRECEDING) "
    "AS running FROM stock_ledger) r WHERE r.balance_after<>r.running GROUP BY r.f_comp_id");

// What is shown of such a row, for a component still in the catalogue.
const QString wrongRowSql = QStringLiteral(
    "SELECT c.comp_name, c.number, l.date_enter, l.balance_after, (SELECT sum(pieces) FROM "
    "stock_ledger WHERE f_comp_id=:component AND ledger_id<=:row), (SELECT sum(pieces) FROM "
    "stock_ledger WHERE f_comp_id=:same_component) FROM stock_ledger l JOIN component c "
    "ON c.comp_id=l.f_comp_id WHERE l.ledger_id=:same_row");

} // namespace

StockCheckService::StockCheckService(Database &db) : m_db(db) {}

QList<StockDiscrepancy> StockCheckService::findDiscrepancies() {
    SnapshotRead moment(m_db);
    QHash<int, StockDiscrepancy> found;
    QList<std::pair<int, qint64>> wrongRows; // component, its first wrong row
    QSqlQuery broken = m_db.run(brokenBalancesSql);
    while (broken.next())
        wrongRows.append({broken.value(0).toInt(), broken.value(1).toLongLong()});
    for (const auto &[id, row] : wrongRows) {
        const auto shown = m_db.firstRow(
            wrongRowSql,
            {{"component", id}, {"row", row}, {"same_component", id}, {"same_row", row}});
        if (!shown)
            continue; // the component is gone
        StockDiscrepancy &entry = found[id];
        entry.componentId = id;
        entry.componentName = shown->value(0).toString();
        entry.stock = shown->value(1).toInt();
        entry.firstWrongRowId = row;
        entry.firstWrongRowTime = SqlDialect::fromDbDate(shown->value(2));
        entry.firstWrongBalance = shown->value(3).toInt();
        entry.runningSum = shown->value(4).toInt();
        entry.ledgerSum = shown->value(5).toInt();
    }
    QSqlQuery unproved = m_db.run(unprovedStockSql);
    while (unproved.next()) {
        const int id = unproved.value(0).toInt();
        StockDiscrepancy &entry = found[id];
        entry.componentId = id;
        entry.componentName = unproved.value(1).toString();
        entry.stock = unproved.value(2).toInt();
        entry.ledgerSum = unproved.value(3).toInt();
    }
    QList<StockDiscrepancy> list = found.values();
    std::sort(list.begin(), list.end(), [](const StockDiscrepancy &a, const StockDiscrepancy &b) {
        return a.componentName == b.componentName ? a.componentId < b.componentId
                                                  : a.componentName < b.componentName;
    });
    return list;
}

int StockCheckService::componentCount() {
    return m_db.scalar(QStringLiteral("SELECT count(*) FROM component")).toInt();
}
