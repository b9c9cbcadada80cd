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

// The first row of each component whose balance is not the running sum up to it, with that
// sum, for the components still in the catalogue.
const QString brokenBalancesSql = QStringLiteral(
    "SELECT r.f_comp_id, c.comp_name, c.number, r.ledger_id, r.date_enter, r.balance_after, "
    "r.running, r.total FROM (SELECT f_comp_id, ledger_id, date_enter, balance_after, "
    "sum(pieces) OVER (PARTITION BY f_comp_id ORDER BY ledger_id ROWS UNBOUNDED PRECEDING) "
    "AS running, sum(pieces) OVER (PARTITION BY f_comp_id) AS total FROM stock_ledger) r JOIN "
    "component c ON c.comp_id=r.f_comp_id WHERE r.balance_after<>r.running "
    "ORDER BY r.f_comp_id, r.ledger_id");

} // namespace

StockCheckService::StockCheckService(Database &db) : m_db(db) {}

QList<StockDiscrepancy> StockCheckService::findDiscrepancies() {
    SnapshotRead moment(m_db);
    QHash<int, StockDiscrepancy> found;
    QSqlQuery broken = m_db.run(brokenBalancesSql);
    while (broken.next()) {
        const int id = broken.value(0).toInt();
        if (found.contains(id))
            continue; // only the first wrong row counts
        StockDiscrepancy &entry = found[id];
        entry.componentId = id;
        entry.componentName = broken.value(1).toString();
        entry.stock = broken.value(2).toInt();
        entry.firstWrongRowId = broken.value(3).toLongLong();
        entry.firstWrongRowTime = SqlDialect::fromDbDate(broken.value(4));
        entry.firstWrongBalance = broken.value(5).toInt();
        entry.runningSum = broken.value(6).toInt();
        entry.ledgerSum = broken.value(7).toInt();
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
