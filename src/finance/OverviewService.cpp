/*
 * Builds and runs the SQL behind two overviews: the components sold in a period, and turnover and
 * profit per month of a year. Each list is read by keyset paging. A MixedKeysetOrder built from
 * sort terms supplies both the WHERE condition after a cursor and the ORDER BY with a limit. The
 * cursor values, taken from the last row of the previous page, must list the same columns in the
 * same order as the terms. A full list is either one page with the largest int as limit or, per
 * sale, every page through readEveryPage. Every query binds its period bounds as :od and :do.
 */
#include "finance/OverviewService.h"

#include "data/Database.h"
#include "data/KeysetPage.h"
#include "data/SqlDialect.h"
#include "data/TextSql.h"
#include "data/TurnoverDocuments.h"

#include <QSqlQuery>
#include <limits>

namespace {

// The lines sold and taken back in the period; every overview of sold goods starts here. The
// sale-date index of the invoices and the covering index of the lines serve it.
QString saleLinesFrom() {
    return QStringLiteral(" FROM ") + turnover::linesTable() + QStringLiteral(" cd");
}

// Binds the period as whole days, from 00:00 of filter.from to 23:59:59.999 of filter.to. The name
// condition is added only when the trimmed name is not empty, and it matches in a subquery on
// component, so the line table needs no join for it. params is filled as a side effect and must go
// into the same query as the returned SQL.
QString saleLineConditions(const SqlDialect &dialect, const SoldComponentsFilter &filter,
                           QVariantMap &params) {
    params.insert(QStringLiteral("od"),
                  SqlDialect::toDbDate(OverviewService::rangeStart(filter.from)));
    params.insert(QStringLiteral("do"), SqlDialect::toDbDate(OverviewService::rangeEnd(filter.to)));
    QString sql = QStringLiteral(" WHERE cd.date_enter>=:od AND cd.date_enter<=:do");
    const QString name = filter.name.trimmed();
    if (!name.isEmpty())
        sql += QStringLiteral(" AND cd.f_comp_id IN (SELECT c.comp_id FROM component c WHERE ") +
               textsql::contains(
                   dialect,
                   {QStringLiteral("component"), QStringLiteral("comp_name"), QStringLiteral("c.")},
                   QStringLiteral("compName"), name, params) +
               u')';
    return sql;
}

// The sums per component, as the grouped list names them.
const QString sumQuantity = QStringLiteral("t.quantity");
const QString sumAmount = QStringLiteral("t.amount");

// Per component: names are unique, so the name with the id as a tie tells rows apart.
MixedKeysetOrder perComponentOrder(int sort) {
    const QList<SortTerm> byName = {{QStringLiteral("c.comp_name_sort")},
                                    {QStringLiteral("c.comp_id")}};
    // Each case must stay in step with perComponentValues, which lists the cursor in the same term
    // order: ByAmount gives the amount, then the name sort key, then the id.
    switch (sort) {
    case SoldComponentsFilter::ByAmount:
        return MixedKeysetOrder(QList<SortTerm>{{sumAmount, true}} + byName);
    case SoldComponentsFilter::ByQuantity:
        return MixedKeysetOrder(QList<SortTerm>{{sumQuantity, true}} + byName);
    default:
        return MixedKeysetOrder(byName);
    }
}

// Builds the cursor from a row already read: with sort ByQuantity a row gives {quantity,
// nameSortKey, componentId}.
QVariantList perComponentValues(const SoldComponentRow &row, int sort) {
    const QVariantList byName = {row.nameSortKey, row.componentId};
    switch (sort) {
    case SoldComponentsFilter::ByAmount:
        return QVariantList{row.amount} + byName;
    case SoldComponentsFilter::ByQuantity:
        return QVariantList{row.quantity} + byName;
    default:
        return byName;
    }
}

// Per sale: identical lines of one sale are read as one group and listed as often as they
// occur, so the sale, component, quantity and price tell the groups apart.
MixedKeysetOrder perSaleOrder(int sort) {
    // ByDate leads with the sale date and every other sort leads with the quantity; both end on
    // sale, component and price, so rows of different groups never tie.
    if (sort == SoldComponentsFilter::ByDate)
        return MixedKeysetOrder({{QStringLiteral("cd.date_enter"), true},
                                 {QStringLiteral("c.comp_name_sort")},
                                 {QStringLiteral("cd.col")},
                                 {QStringLiteral("cd.out_id")},
                                 {QStringLiteral("c.comp_id")},
                                 {QStringLiteral("cd.price")}});
    return MixedKeysetOrder({{QStringLiteral("cd.col"), true},
                             {QStringLiteral("c.comp_name_sort")},
                             {QStringLiteral("cd.out_id")},
                             {QStringLiteral("cd.date_enter")},
                             {QStringLiteral("c.comp_id")},
                             {QStringLiteral("cd.price")}});
}

QVariantList perSaleValues(const SoldComponentRow &row, int sort) {
    // The date is passed in its stored form so that it compares with cd.date_enter the same way
    // the query does.
    const QVariant date = SqlDialect::toDbDate(row.saleDate);
    if (sort == SoldComponentsFilter::ByDate)
        return {date, row.nameSortKey, row.quantity, row.saleId, row.componentId, row.price};
    return {row.quantity, row.nameSortKey, row.saleId, date, row.componentId, row.price};
}

// The lines are summed per component first; only the sums meet the component table.
QList<SoldComponentRow> readPerComponent(Database &db, const SoldComponentsFilter &filter,
                                         const SoldComponentRow *after, int limit) {
    QVariantMap params;
    const MixedKeysetOrder order = perComponentOrder(filter.sort);
    // Without a row to follow there is no cursor, and the order's condition is built from null.
    const QVariantList cursor = after ? perComponentValues(*after, filter.sort) : QVariantList();
    // The inner select groups the line table alone; component is joined only to the single row per
    // component, and the keyset condition follows the outer WHERE so it can use t.quantity and
    // t.amount.
    const QString sql =
        QStringLiteral("SELECT c.comp_id, c.comp_name, c.comp_name_sort, t.quantity, t.amount "
                       "FROM (SELECT cd.f_comp_id AS comp, sum(cd.col) AS quantity, "
                       "sum(cd.col*cd.price) AS amount") +
        saleLinesFrom() + saleLineConditions(db.dialect(), filter, params) +
        QStringLiteral(" GROUP BY cd.f_comp_id) t JOIN component c ON c.comp_id=t.comp WHERE ") +
        order.condition(after ? &cursor : nullptr, params) + order.orderBy(limit);
    QSqlQuery query = db.run(sql, params);
    QList<SoldComponentRow> rows;
    while (query.next()) {
        SoldComponentRow row;
        row.componentId = query.value(0).toInt();
        row.componentName = query.value(1).toString();
        row.nameSortKey = query.value(2).toString();
        row.quantity = query.value(3).toLongLong();
        row.amount = query.value(4).toDouble();
        rows.append(row);
    }
    return rows;
}

QList<SoldComponentRow> readPerSale(Database &db, const SoldComponentsFilter &filter,
                                    const SoldComponentRow *after, int limit) {
    QVariantMap params;
    const MixedKeysetOrder order = perSaleOrder(filter.sort);
    const QVariantList cursor = after ? perSaleValues(*after, filter.sort) : QVariantList();
    const QString sql =
        QStringLiteral("SELECT c.comp_id, c.comp_name, c.comp_name_sort, cd.col, cd.price, "
                       "cd.out_id, cd.date_enter, count(*)") +
        saleLinesFrom() + QStringLiteral(" JOIN component c ON c.comp_id=cd.f_comp_id") +
        saleLineConditions(db.dialect(), filter, params) + QStringLiteral(" AND ") +
        order.condition(after ? &cursor : nullptr, params) +
        QStringLiteral(" GROUP BY c.comp_id, c.comp_name, c.comp_name_sort, cd.col, cd.price, "
                       "cd.out_id, cd.date_enter") +
        order.orderBy(limit);
    QSqlQuery query = db.run(sql, params);
    QList<SoldComponentRow> rows;
    while (query.next()) {
        SoldComponentRow row;
        row.componentId = query.value(0).toInt();
        row.componentName = query.value(1).toString();
        row.nameSortKey = query.value(2).toString();
        row.quantity = query.value(3).toLongLong();
        row.price = query.value(4).toDouble();
        // The amount is worked out here for each line: quantity 3 at price 2.5 gives 7.5.
        row.amount = row.quantity * row.price;
        row.saleId = query.value(5).toInt();
        row.saleDate = SqlDialect::fromDbDate(query.value(6));
        // count(*) is how many identical lines the group held; a count of 2 appends the same row
        // twice, so the list shows every stored line.
        for (qint64 copies = query.value(7).toLongLong(); copies > 0; --copies)
            rows.append(row);
    }
    return rows;
}

} // namespace

// A sale is stored at the start of its day: the range takes the whole first day.
QDateTime OverviewService::rangeStart(const QDate &day) {
    return QDateTime(day, QTime(0, 0));
}

QDateTime OverviewService::rangeEnd(const QDate &day) {
    // The last millisecond of the day, so a sale stored at any time that day falls inside the
    // range.
    return QDateTime(day, QTime(23, 59, 59, 999));
}

QList<SoldComponentRow> OverviewService::soldComponentsPage(const SoldComponentsFilter &filter,
                                                            const SoldComponentRow *after,
                                                            int limit) {
    // perSale chooses between the two row shapes; both take the same cursor and limit.
    return filter.perSale ? readPerSale(m_db, filter, after, limit)
                          : readPerComponent(m_db, filter, after, limit);
}

// Per component the lines are grouped by one query; per sale the rows are many, so they come
// page after page.
QList<SoldComponentRow> OverviewService::soldComponents(const SoldComponentsFilter &filter) {
    // Per component, the largest int as limit reads every group in one query, without a cursor.
    if (!filter.perSale)
        return readPerComponent(m_db, filter, nullptr, std::numeric_limits<int>::max());
    // readEveryPage is handed soldComponentsPage, so each page uses the same filter and keyset
    // order as a paged view of the list.
    return readEveryPage<SoldComponentRow>([&](const SoldComponentRow *after, int limit) {
        return soldComponentsPage(filter, after, limit);
    });
}

double OverviewService::soldComponentsTotal(const SoldComponentsFilter &filter) {
    QVariantMap params;
    // The total runs over the lines alone under the same conditions, so it counts the same lines
    // as the list, without grouping or joining.
    const QString sql = QStringLiteral("SELECT sum(cd.col*cd.price)") + saleLinesFrom() +
                        saleLineConditions(m_db.dialect(), filter, params);
    return m_db.scalar(sql, params).toDouble();
}

namespace {

// The monthly query: the invoices are summed per month (day, employee) from the covering
// index first; only the sums meet the employee's names, and the order and the page cursor
// work on them.
struct MonthlyShape {
    // The grouping select; its %1 is left for the FROM and WHERE text that monthlyConditions
    // builds.
    QString inner;
    // The keyset terms in order; each row's sortValues must match them one for one.
    QList<SortTerm> terms;
    // Four output columns: the two name sort keys, the id and the full name, or four placeholders.
    QString columns;
    // The join that adds employee names; it stays empty when the list is not split by employee.
    QString joinNames;
};

MonthlyShape monthlyShape(const SqlDialect &dialect, const MonthlyFilter &filter) {
    // month and day are dialect-specific expressions over the invoice date.
    const QString month = dialect.monthOf(QStringLiteral("o.date_enter"));
    const QString day = dialect.dayOf(QStringLiteral("o.date_enter"));
    MonthlyShape shape;
    // Per day the day alone is grouped by: it names its month, which is then read once per
    // group instead of being a second key of every line.
    shape.inner =
        QStringLiteral("SELECT %1 AS m, %2 AS d, %3 AS emp, sum(o.suma) AS turnover, "
                       "sum(o.ukupnaRazlikaUCeni) AS profit")
            .arg(filter.perDay ? QStringLiteral("min(%1)").arg(month) : month,
                 filter.perDay ? day : QStringLiteral("''"),
                 filter.perEmployee ? QStringLiteral("e.employee_id") : QStringLiteral("0"));
    // Per day and per employee this becomes the day expression followed by ", e.employee_id".
    QString groupBy = filter.perDay ? day : month;
    shape.terms = {{QStringLiteral("t.m")}};
    if (filter.perDay)
        shape.terms.append({QStringLiteral("t.d")});
    if (filter.perEmployee) {
        groupBy += QStringLiteral(", e.employee_id");
        shape.terms.append({{QStringLiteral("n.last_name_sort")},
                            {QStringLiteral("n.first_name_sort")},
                            {QStringLiteral("n.employee_id")}});
        shape.columns = QStringLiteral("n.last_name_sort, n.first_name_sort, n.employee_id, "
                                       "n.last_name || ' ' || n.first_name");
        shape.joinNames = QStringLiteral(" JOIN employee n ON n.employee_id=t.emp");
    } else {
        // The placeholders keep the column count of the outer select unchanged, so the value
        // indexes that monthlyPage reads hold in both cases.
        shape.columns = QStringLiteral("'', '', 0, ''");
    }
    // This %1 is appended after the arg call above has already used %1 to %3, so it stays free for
    // monthlyPage to fill; reversing these two steps would substitute the wrong text.
    shape.inner += QStringLiteral("%1 GROUP BY ") + groupBy;
    return shape;
}

QString monthlyConditions(const MonthlyFilter &filter, const QString &month, QVariantMap &params) {
    // The employee join is made in every case, because the employee filter and the per-employee
    // grouping both use e.employee_id.
    QString sql = QStringLiteral(" FROM ") + turnover::documentsTable() +
                  QStringLiteral(" o JOIN employee e ON o.kreiraoId=e.employee_id "
                                 "WHERE o.date_enter>=:od AND o.date_enter<=:do");
    // The bounds are the first and the last millisecond of filter.year, from 1 January 00:00 to 31
    // December 23:59:59.999.
    params.insert(QStringLiteral("od"),
                  SqlDialect::toDbDate(QDateTime(QDate(filter.year, 1, 1), QTime(0, 0))));
    params.insert(QStringLiteral("do"), SqlDialect::toDbDate(QDateTime(QDate(filter.year, 12, 31),
                                                                       QTime(23, 59, 59, 999))));
    // allEmployees means no employee condition is added.
    if (filter.employeeId != MonthlyFilter::allEmployees) {
        sql += QStringLiteral(" AND e.employee_id=:employeeId");
        params.insert(QStringLiteral("employeeId"), filter.employeeId);
    }
    // A bound of 0 adds no condition; firstMonth 3 with lastMonth 5 keeps March to May, compared
    // against the month expression of the date.
    if (filter.firstMonth > 0) {
        sql += QStringLiteral(" AND %1>=:firstMonth").arg(month);
        params.insert(QStringLiteral("firstMonth"), filter.firstMonth);
    }
    if (filter.lastMonth > 0) {
        sql += QStringLiteral(" AND %1<=:lastMonth").arg(month);
        params.insert(QStringLiteral("lastMonth"), filter.lastMonth);
    }
    return sql;
}

} // namespace

QList<MonthlyRow> OverviewService::monthlyPage(const MonthlyFilter &filter, const MonthlyRow *after,
                                               int limit) {
    const MonthlyShape shape = monthlyShape(m_db.dialect(), filter);
    // The order is built from the same terms that fill each row's sortValues below.
    const MixedKeysetOrder order(shape.terms);
    QVariantMap params;
    // The last %1 of inner takes the FROM and WHERE text; params receives :od, :do and any
    // employee or month bounds.
    const QString inner = shape.inner.arg(
        monthlyConditions(filter, m_db.dialect().monthOf(QStringLiteral("o.date_enter")), params));
    // Output columns: 0 is the month, 1 the day, 2 to 5 the employee columns from the shape, 6 the
    // turnover and 7 the profit.
    const QString sql = QStringLiteral("SELECT t.m, t.d, %1, t.turnover, t.profit FROM (%2) t")
                            .arg(shape.columns, inner) +
                        shape.joinNames + QStringLiteral(" WHERE ") +
                        order.condition(after ? &after->sortValues : nullptr, params) +
                        order.orderBy(limit);
    QSqlQuery query = m_db.run(sql, params);
    QList<MonthlyRow> rows;
    while (query.next()) {
        MonthlyRow row;
        row.month = query.value(0).toInt();
        // sortValues follows the order of shape.terms: the month, then the day text, then the last
        // and first name sort keys and the id, so the last row of a page can serve as the next
        // cursor.
        row.sortValues = {row.month};
        if (filter.perDay) {
            // The day comes back as ISO text; the cursor keeps that raw text rather than the
            // QDate, so it compares with t.d as the query produces it.
            row.day = QDate::fromString(query.value(1).toString(), Qt::ISODate);
            row.sortValues.append(query.value(1).toString());
        }
        if (filter.perEmployee) {
            row.employeeId = query.value(4).toInt();
            row.employeeName = query.value(5).toString();
            row.sortValues.append({query.value(2), query.value(3), row.employeeId});
        }
        row.turnover = query.value(6).toDouble();
        row.profit = query.value(7).toDouble();
        rows.append(row);
    }
    return rows;
}

// A year has few months, days and sellers: one grouping reads them all.
QList<MonthlyRow> OverviewService::monthly(const MonthlyFilter &filter) {
    return monthlyPage(filter, nullptr, std::numeric_limits<int>::max());
}

QList<MonthlyRow> OverviewService::monthlyTotals(MonthlyFilter filter) {
    // Clearing both splits groups by month alone, while the year, the month bounds and the
    // employee filter still apply.
    filter.perDay = false;
    filter.perEmployee = false;
    return monthly(filter);
}
