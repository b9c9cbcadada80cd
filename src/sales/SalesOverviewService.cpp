/*
 * Builds the SQL behind the sales overview. A single set of filter conditions serves the id list,
 * the paged rows and the totals, so all three cover the same documents. filterConditions appends
 * to the join of comp_out with employee and puts every value into params. listPage adds keyset
 * paging by date and id, and totals sums over the same rows.
 */
#include "sales/SalesOverviewService.h"

#include "core/Errors.h"
#include "data/Database.h"
#include "data/KeysetPage.h"
#include "data/SqlDialect.h"
#include "data/TextSql.h"
#include "lang/LanguageLine.h"
#include "lang/LanguageTable.h"

#include <QSqlQuery>
#include <algorithm>
#include <limits>

namespace {

// Sums a document's instalments that are not yet paid. The result is null when none is unpaid:
// rowFromQuery then leaves unpaid empty, and SQL sum skips it in the totals.
const QString unpaidInstalments =
    QStringLiteral("(SELECT sum(r.iznos) FROM rate r WHERE r.f_comp_out_id=o.out_id AND "
                   "r.placeno=0)");

// The conditions after "FROM comp_out o, employee e WHERE o.kreiraoId=e.employee_id"; only
// parameters carry the user's text.
QString filterConditions(const SqlDialect &dialect, const SalesOverviewFilter &filter,
                         QVariantMap &params) {
    // This condition is always present, so a list holds either pro-formas or other sales, never
    // both.
    QString sql = QStringLiteral(" AND o.predracun=:predracun");
    params.insert(QStringLiteral("predracun"), filter.proFormas ? 1 : 0);
    // The customer id filters only when a customer was chosen from the list.
    if (filter.customerId != SalesOverviewFilter::noCustomer) {
        sql += QStringLiteral(" AND o.customerId=:customerId");
        params.insert(QStringLiteral("customerId"), filter.customerId);
    }
    // Both bounds are inclusive. An end of 23:59:59.999, as openArea sets, keeps the whole last
    // day in the range.
    if (filter.from) {
        sql += QStringLiteral(" AND o.date_enter>=:dateFrom");
        params.insert(QStringLiteral("dateFrom"), *filter.from);
    }
    if (filter.to) {
        sql += QStringLiteral(" AND o.date_enter<=:dateTo");
        params.insert(QStringLiteral("dateTo"), *filter.to);
    }
    // This tests the document's own 't'/'f' flag, not its instalments.
    if (filter.unpaidOnly)
        sql += QStringLiteral(" AND o.payed='f'");
    // Each text filter is trimmed and skipped when empty. textsql::contains builds the match for
    // that table, column and dialect and stores the text in params under the given name.
    const struct {
        const char *column;
        const char *param;
        QString text;
    } texts[] = {{"customer_name", "customer_name", filter.customerName.trimmed()},
                 {"customer_city", "customer_city", filter.customerCity.trimmed()},
                 {"f_config_name", "f_config_name", filter.configName.trimmed()}};
    for (const auto &text : texts)
        if (!text.text.isEmpty())
            sql += QStringLiteral(" AND ") +
                   textsql::contains(dialect,
                                     {QStringLiteral("comp_out"), QLatin1String(text.column),
                                      QStringLiteral("o.")},
                                     QLatin1String(text.param), text.text, params);
    // A document matches when any of its lines has a serial number containing the text. EXISTS
    // yields one row per document even when several lines match.
    const QString serial = filter.serialNumber.trimmed();
    if (!serial.isEmpty())
        sql += QStringLiteral(" AND EXISTS (SELECT 1 FROM comp_out_data d WHERE "
                              "d.f_out_id=o.out_id AND ") +
               textsql::contains(dialect,
                                 {QStringLiteral("comp_out_data"), QStringLiteral("serijskiBroj"),
                                  QStringLiteral("d.")},
                                 QStringLiteral("serial"), serial, params) +
               u')';
    return sql;
}

} // namespace

// Returns the ids the overview lists for the filter, with no paging or order; params receives the
// filter's values.
QString SalesOverviewService::listedIdsQuery(const SqlDialect &dialect,
                                             const SalesOverviewFilter &filter,
                                             QVariantMap &params) {
    return QStringLiteral("SELECT o.out_id FROM comp_out o, employee e WHERE "
                          "o.kreiraoId=e.employee_id") +
           filterConditions(dialect, filter, params);
}

namespace {

// Reads by position, so the indexes must follow listPage's SELECT list, from 0 (out_id) to 11
// (predracun).
SalesOverviewRow rowFromQuery(const QSqlQuery &query) {
    SalesOverviewRow row;
    row.saleId = query.value(0).toInt();
    row.saleDate = SqlDialect::fromDbDate(query.value(1));
    row.employeeName = query.value(2).toString();
    row.configName = query.value(3).toString();
    row.paidFlag = query.value(4).toString();
    row.paidDate = SqlDialect::fromDbDay(query.value(5));
    row.total = query.value(6).toDouble();
    row.customerName = query.value(7).toString();
    row.customerCity = query.value(8).toString();
    if (!query.value(9).isNull())
        row.unpaid = query.value(9).toDouble();
    row.profit = query.value(10).toDouble();
    row.proForma = query.value(11).toInt() != 0;
    return row;
}

} // namespace

void SalesOverviewService::checkRange(const SalesOverviewFilter &filter) {
    // Only a range with both ends set can be reversed; a range open at either end is never
    // refused.
    if (filter.from && filter.to && *filter.to < *filter.from)
        throw UserError(kovrel::lang(LanguageLine::EndDateBeforeStartDate));
}

QList<SalesOverviewRow> SalesOverviewService::listPage(const SalesOverviewFilter &filter,
                                                       const SalesOverviewRow *after, int limit) {
    checkRange(filter);
    QVariantMap params;
    // Pages are ordered by date and then id. The cursor holds the last row's date and id, so each
    // page starts right after it, and rows with the same date are neither skipped nor repeated.
    const KeysetOrder order({QStringLiteral("o.date_enter")}, QStringLiteral("o.out_id"));
    const PageCursor cursor =
        after ? PageCursor::after({SqlDialect::toDbDate(after->saleDate)}, after->saleId)
              : PageCursor{};
    const QString sql =
        QStringLiteral("SELECT o.out_id, o.date_enter, e.last_name || ' ' || e.first_name, "
                       "o.f_config_name, o.payed, o.payed_date, o.suma, o.customer_name, "
                       "o.customer_city, %1, o.ukupnaRazlikaUCeni, o.predracun "
                       "FROM comp_out o, employee e WHERE o.kreiraoId=e.employee_id")
            .arg(unpaidInstalments) +
        filterConditions(m_db.dialect(), filter, params) + QStringLiteral(" AND ") +
        order.condition(cursor, params) + order.orderBy(limit);
    QSqlQuery query = m_db.run(sql, params);
    QList<SalesOverviewRow> rows;
    // Example: listAll passes INT_MAX as the limit, so only 4096 rows are reserved up front, while
    // a page of 50 reserves 50.
    rows.reserve(std::min(limit, 4096));
    while (query.next())
        rows.append(rowFromQuery(query));
    return rows;
}

// One statement for the whole list: a reader blocks no workstation on either engine, and the
// rows are not copied from page to page.
QList<SalesOverviewRow> SalesOverviewService::listAll(const SalesOverviewFilter &filter) {
    return listPage(filter, nullptr, std::numeric_limits<int>::max());
}

SalesOverviewTotals SalesOverviewService::totals(const SalesOverviewFilter &filter) {
    checkRange(filter);
    QVariantMap params;
    const QString sql =
        QStringLiteral("SELECT count(*), sum(o.suma), sum(%1), sum(o.ukupnaRazlikaUCeni) "
                       "FROM comp_out o, employee e WHERE o.kreiraoId=e.employee_id")
            .arg(unpaidInstalments) +
        filterConditions(m_db.dialect(), filter, params);
    const auto row = m_db.firstRow(sql, params);
    if (!row)
        return {};
    return {row->value(0).toInt(), row->value(1).toDouble(), row->value(2).toDouble(),
            row->value(3).toDouble()};
}
