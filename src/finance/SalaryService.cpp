/*
 * Reads the salaries area's two lists from the database in keyset pages and records payments. Each
 * page method builds its SQL from three parts: a select, a MixedKeysetOrder condition derived from
 * the last row of the previous page, and an ORDER BY with the limit. It also stores in every row
 * the sort values that the order needs for the next page. The whole-list methods pass the page
 * methods to readEveryPage. Period bounds go through OverviewService's range start and end, and
 * SqlDialect converts dates in both directions.
 */
#include "finance/SalaryService.h"

#include "core/Errors.h"
#include "data/Database.h"
#include "data/KeysetPage.h"
#include "data/SqlDialect.h"
#include "data/TurnoverDocuments.h"
#include "finance/OverviewService.h"
#include "lang/LanguageLine.h"
#include "lang/LanguageTable.h"

#include <QSqlQuery>

namespace {

// Both ends of a stored payment period get this time of day. addPayment sets it, and the payment
// list's export keeps only the date.
const QTime paymentTime(9, 0);

// employee_id comes last so that two employees with the same name still have a strict order.
// Keyset paging needs that order to resume without skipping or repeating rows.
const QList<SortTerm> byName = {{QStringLiteral("e.first_name_sort")},
                                {QStringLiteral("e.last_name_sort")},
                                {QStringLiteral("e.employee_id")}};

// The select of each upper list; the grouped ones sum the employee's sales of the period.
QString salarySelect(SalaryList list) {
    // Each select ends in a WHERE clause because salariesPage always appends " AND " and the
    // keyset condition. The inner join leaves out employees with no documents in the period. In
    // the percentage list plata is a percent: a plata of 5 over sales of 2000 and 1000 gives 150.
    switch (list) {
    case SalaryList::Fixed:
        return QStringLiteral("SELECT e.employee_id, e.first_name || ' ' || e.last_name, e.plata, "
                              "e.first_name_sort, e.last_name_sort FROM employee e "
                              "WHERE e.procenat=0");
    case SalaryList::Percentage:
        return QStringLiteral("SELECT e.employee_id, e.first_name || ' ' || e.last_name, "
                              "sum(o.suma*e.plata/100), e.first_name_sort, e.last_name_sort "
                              "FROM employee e JOIN ") +
               turnover::documentsTable() +
               QStringLiteral(" o ON o.kreiraoId=e.employee_id WHERE e.procenat=1 AND "
                              "o.date_enter>=:od AND o.date_enter<=:do");
    case SalaryList::Turnover:
        return QStringLiteral("SELECT e.employee_id, e.first_name || ' ' || e.last_name, "
                              "sum(o.suma), e.first_name_sort, e.last_name_sort "
                              "FROM employee e JOIN ") +
               turnover::documentsTable() +
               QStringLiteral(" o ON o.kreiraoId=e.employee_id WHERE o.date_enter>=:od AND "
                              "o.date_enter<=:do");
    }
    // Reached only for a value outside the enum.
    return {};
}

} // namespace

QList<SalaryRow> SalaryService::salariesPage(const SalaryFilter &filter, const SalaryRow *after,
                                             int limit) {
    QVariantMap params;
    const bool fixed = filter.list == SalaryList::Fixed;
    // The fixed list runs from the highest salary down.
    const MixedKeysetOrder order(fixed ? QList<SortTerm>{{QStringLiteral("e.plata"), true}} + byName
                                       : byName);
    // after is null on the first page, which gives a condition with no lower bound.
    QString sql = salarySelect(filter.list) + QStringLiteral(" AND ") +
                  order.condition(after ? &after->sortValues : nullptr, params);
    // Only the grouped selects contain :od and :do, so these are bound just for them. The keyset
    // condition stays in WHERE, before GROUP BY, and there it uses only the name and id columns,
    // which are all grouped.
    if (!fixed) {
        params.insert(QStringLiteral("od"),
                      SqlDialect::toDbDate(OverviewService::rangeStart(filter.from)));
        params.insert(QStringLiteral("do"),
                      SqlDialect::toDbDate(OverviewService::rangeEnd(filter.to)));
        sql += QStringLiteral(" GROUP BY e.employee_id, e.first_name, e.last_name, "
                              "e.first_name_sort, e.last_name_sort");
    }
    sql += order.orderBy(limit);
    QSqlQuery query = m_db.run(sql, params);
    QList<SalaryRow> rows;
    while (query.next()) {
        SalaryRow row;
        row.employeeId = query.value(0).toInt();
        row.name = query.value(1).toString();
        row.amount = query.value(2).toDouble();
        // sortValues must follow the order's terms one for one. For the fixed list the salary
        // comes first, giving for example {3000, first sort name, last sort name, 12}.
        row.sortValues = {query.value(3), query.value(4), row.employeeId};
        if (fixed)
            row.sortValues.prepend(row.amount);
        rows.append(row);
    }
    return rows;
}

// Reads every page through salariesPage with the same filter.
QList<SalaryRow> SalaryService::salaries(const SalaryFilter &filter) {
    return readEveryPage<SalaryRow>(
        [&](const SalaryRow *after, int limit) { return salariesPage(filter, after, limit); });
}

// Payments carry no key of their own: identical payments are read as one group and listed
// as often as they were made, so the group's columns tell the rows apart.
QList<PaymentRow> SalaryService::paymentsPage(const PaymentFilter &filter, const PaymentRow *after,
                                              int limit) {
    QVariantMap params;
    // Orders by the newest period start first, then name and id, then period end and amount. Every
    // term is a grouping column, so each group has exactly one key.
    const MixedKeysetOrder order(
        QList<SortTerm>{{QStringLiteral("p.date_from"), true}} + byName +
        QList<SortTerm>{{QStringLiteral("p.date_to")}, {QStringLiteral("p.ammount")}});
    QString sql = QStringLiteral(
        "SELECT e.employee_id, e.first_name || ' ' || e.last_name, p.ammount, p.date_from, "
        "p.date_to, e.first_name_sort, e.last_name_sort, count(*) FROM payments p "
        "JOIN employee e ON e.employee_id=p.f_employee_id "
        "WHERE p.date_from>=:dateFrom AND p.date_to<=:dateTo");
    // A payment is listed only when its period lies wholly within the range: it must start on or
    // after the start of the first day and end on or before the end of the last day.
    params.insert(QStringLiteral("dateFrom"),
                  SqlDialect::toDbDate(OverviewService::rangeStart(filter.from)));
    params.insert(QStringLiteral("dateTo"),
                  SqlDialect::toDbDate(OverviewService::rangeEnd(filter.to)));
    // The employee condition is added only for a real id.
    if (filter.employeeId != PaymentFilter::allEmployees) {
        sql += QStringLiteral(" AND p.f_employee_id=:employeeId");
        params.insert(QStringLiteral("employeeId"), filter.employeeId);
    }
    sql += QStringLiteral(" AND ") + order.condition(after ? &after->sortValues : nullptr, params) +
           QStringLiteral(" GROUP BY e.employee_id, e.first_name, e.last_name, e.first_name_sort, "
                          "e.last_name_sort, p.ammount, p.date_from, p.date_to") +
           order.orderBy(limit);
    QSqlQuery query = m_db.run(sql, params);
    QList<PaymentRow> rows;
    while (query.next()) {
        PaymentRow row;
        row.employeeId = query.value(0).toInt();
        row.name = query.value(1).toString();
        row.amount = query.value(2).toDouble();
        row.from = SqlDialect::fromDbDate(query.value(3));
        row.to = SqlDialect::fromDbDate(query.value(4));
        // These values follow the same order as the terms of the MixedKeysetOrder above.
        row.sortValues = {query.value(3), query.value(5), query.value(6),
                          row.employeeId, query.value(4), row.amount};
        // A group with a count of 3 is appended 3 times. The limit counts groups, so a page can
        // hold more rows than limit.
        for (qint64 copies = query.value(7).toLongLong(); copies > 0; --copies)
            rows.append(row);
    }
    return rows;
}

QList<PaymentRow> SalaryService::payments(const PaymentFilter &filter) {
    return readEveryPage<PaymentRow>(
        [&](const PaymentRow *after, int limit) { return paymentsPage(filter, after, limit); });
}

void SalaryService::addPayment(const PaymentInput &payment) {
    // !(amount > 0) refuses zero, negatives and NaN, since any comparison with NaN is false. The
    // creator is the id the service was built with.
    if (payment.employeeId == PaymentFilter::allEmployees)
        throw UserError(kovrel::lang(LanguageLine::ChooseEmployee));
    if (!(payment.amount > 0))
        throw UserError(kovrel::lang(LanguageLine::AmountMustBePositive));
    m_db.insertRow(QStringLiteral("payments"),
                   {{"f_employee_id", payment.employeeId},
                    {"kreiraoId", m_creatorId},
                    {"ammount", payment.amount},
                    {"date_from", SqlDialect::toDbDate(QDateTime(payment.from, paymentTime))},
                    {"date_to", SqlDialect::toDbDate(QDateTime(payment.to, paymentTime))}});
}
