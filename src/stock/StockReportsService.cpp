/*
 * Runs the SQL queries behind the stock reports and maps each result row to a struct. The stock at
 * the end of a past day is the current number less every ledger row entered from the start of the
 * following day. Stock below zero is clamped to zero before pieces and value are summed. For the
 * order proposal, the SQL picks the candidates, and the code then works out what to order, drops
 * lines with nothing to order, adds supplier names from the company list and sorts.
 */
#include "stock/StockReportsService.h"

#include "data/SqlDialect.h"

#include <QHash>
#include <QSqlQuery>
#include <algorithm>

namespace {

// The stock of each component at the end of the day :after begins (or now), never below 0.
QString stockValueSql(bool past) {
    // Past stock is the current number less the pieces moved since :after. For example, a number
    // of 10 with later movements of +4 and -1 gives 10 - 3 = 7.
    const QString stock =
        past ? QStringLiteral("(c.number - COALESCE(a.pieces, 0))") : QStringLiteral("c.number");
    const QString moved =
        past ? QStringLiteral(" LEFT JOIN (SELECT f_comp_id, sum(pieces) AS pieces FROM "
                              "stock_ledger WHERE date_enter>=:after GROUP BY f_comp_id) a "
                              "ON a.f_comp_id=c.comp_id")
             : QString();
    // The stock expression appears twice, so a negative stock adds zero to both the pieces and the
    // value.
    const QString shelf = QStringLiteral("CASE WHEN %1>0 THEN %1 ELSE 0 END").arg(stock);
    // Components without a group still appear through the LEFT JOIN, with an empty group name.
    return QStringLiteral("SELECT c.f_group_id, COALESCE(g.group_name, ''), sum(%1), "
                          "sum(%1 * c.buy_price) FROM component c%2 LEFT JOIN grupe g "
                          "ON g.group_id=c.f_group_id GROUP BY c.f_group_id, g.group_name, "
                          "g.group_name_sort ORDER BY g.group_name_sort, c.f_group_id")
        .arg(shelf, moved);
}

// Only comp_out rows with predracun=0 count as sales. The subquery finds the last sale, and NOT
// EXISTS drops any component that sold on or after :since.
const QString deadStockSql = QStringLiteral(
    "SELECT c.comp_id, c.comp_name, COALESCE(g.group_name, ''), c.number, c.buy_price, "
    "(SELECT max(o.date_enter) FROM comp_out_data d JOIN comp_out o ON o.out_id=d.f_out_id "
    "WHERE d.f_comp_id=c.comp_id AND o.predracun=0) FROM component c LEFT JOIN grupe g "
    "ON g.group_id=c.f_group_id WHERE c.number>0 AND NOT EXISTS (SELECT 1 FROM comp_out_data d "
    "JOIN comp_out o ON o.out_id=d.f_out_id WHERE d.f_comp_id=c.comp_id AND o.predracun=0 "
    "AND o.date_enter>=:since) ORDER BY c.comp_name_sort, c.comp_id");

// The supplier is the company of the component's newest receipt.
const QString orderSql = QStringLiteral(
    "SELECT c.comp_id, c.comp_name, c.number, c.min_stock, c.max_stock, c.buy_price, "
    "(SELECT i.f_company_id FROM comp_in_data d JOIN comp_in i ON i.in_id=d.f_in_id "
    "WHERE d.f_comp_id=c.comp_id ORDER BY i.date_enter DESC, i.in_id DESC LIMIT 1) "
    "FROM component c WHERE c.aktivna=1 AND c.min_stock>0 AND c.number<=c.min_stock");

} // namespace

StockReportsService::StockReportsService(Database &db) : m_db(db) {}

QList<StockValueRow> StockReportsService::stockValueByGroup(std::optional<QDate> day) {
    QVariantMap params;
    // A day D gives the start of D+1, so movements during D itself stay in that day's stock.
    if (day)
        params.insert(QStringLiteral("after"), day->addDays(1).startOfDay());
    QList<StockValueRow> rows;
    QSqlQuery query = m_db.run(stockValueSql(day.has_value()), params);
    while (query.next())
        rows.append({query.value(0).toInt(), query.value(1).toString(), query.value(2).toInt(),
                     query.value(3).toDouble()});
    return rows;
}

QDate StockReportsService::ledgerStart() {
    return SqlDialect::fromDbDate(m_db.scalar(QStringLiteral("SELECT min(date_enter) FROM "
                                                             "stock_ledger")))
        .date();
}

QList<DeadStockRow> StockReportsService::deadStock(int days, const QDate &today) {
    QList<DeadStockRow> rows;
    // :since is the start of the day `days` days before today; for example, 180 days counts back
    // 180 days from today.
    QSqlQuery query = m_db.run(deadStockSql, {{"since", today.addDays(-days).startOfDay()}});
    while (query.next())
        rows.append({query.value(0).toInt(), query.value(1).toString(), query.value(2).toString(),
                     query.value(3).toInt(), query.value(4).toDouble(),
                     SqlDialect::fromDbDate(query.value(5)).date()});
    return rows;
}

QList<OrderLine> StockReportsService::orderProposal() {
    QList<OrderLine> lines;
    QSqlQuery query = m_db.run(orderSql);
    while (query.next()) {
        OrderLine line;
        line.componentId = query.value(0).toInt();
        line.name = query.value(1).toString();
        line.stock = query.value(2).toInt();
        line.minStock = query.value(3).toInt();
        line.maxStock = query.value(4).toInt();
        line.buyPrice = query.value(5).toDouble();
        line.supplierId = query.value(6).toInt();
        // For example, a maximum of 20, a minimum of 5 and a stock of 3 give 17. With no maximum
        // (0), a minimum of 5 and a stock of 5 give 0, and the line is dropped.
        line.toOrder = std::max(line.maxStock, line.minStock) - line.stock;
        if (line.toOrder > 0)
            lines.append(line);
    }
    // A supplierId of 0, or one missing from the company list, gets an empty name.
    QHash<int, QString> suppliers;
    for (const LookupEntry &company : m_db.loadCompanyList())
        suppliers.insert(company.id, company.name);
    for (OrderLine &line : lines)
        line.supplierName = suppliers.value(line.supplierId);
    // Lines sort by supplier name, then by component name, both in locale order.
    std::sort(lines.begin(), lines.end(), [](const OrderLine &a, const OrderLine &b) {
        if (a.supplierName != b.supplierName)
            return a.supplierName.localeAwareCompare(b.supplierName) < 0;
        return a.name.localeAwareCompare(b.name) < 0;
    });
    return lines;
}
