/*
 * Reads and writes the customers table for the customer dialog. Searches return keyset pages
 * ordered by the name's sort column and then id, each row carrying a turnover worked out from a
 * subquery over comp_out minus what turnover::creditedToCustomer returns; searchCustomers collects
 * every page. Rows carry a stamp: insert sets a fresh random one, while update and delete pass the
 * stamp remembered when the row was shown to the stamped Database calls.
 */
#include "catalogue/CustomerService.h"

#include "core/Errors.h"
#include "core/Stamps.h"
#include "core/TextKeys.h"
#include "data/Database.h"
#include "data/KeysetPage.h"
#include "data/Session.h"
#include "data/SqlDialect.h"
#include "data/TextSql.h"
#include "data/TurnoverDocuments.h"
#include "lang/LanguageLine.h"
#include "lang/LanguageTable.h"

#include <QHash>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

const QString customerTable = QStringLiteral("customers");

// None gives no column, but searchCustomersPage replaces None with the four real fields before
// calling this.
QString searchColumn(CustomerSearchField field) {
    switch (field) {
    case CustomerSearchField::Name:
        return QStringLiteral("naziv");
    case CustomerSearchField::VatNumber:
        return QStringLiteral("vatnumber");
    case CustomerSearchField::City:
        return QStringLiteral("grad");
    case CustomerSearchField::Contact:
        return QStringLiteral("kontakt");
    case CustomerSearchField::None:
        break;
    }
    return {};
}

// Every column of a customer, read by position.
constexpr auto customerColumns =
    "p.id, p.naziv, p.adresa, p.postBroj, p.grad, p.zemlja, p.telefon, p.mobilni, p.fax, "
    "p.email, p.kontakt, p.vatnumber, p.pdvnumber, p.komentar, p.aktivan, p.random";

// withTurnover: the column after them holds the turnover.
CustomerRecord customerFromQuery(const QSqlQuery &query, bool withTurnover = false) {
    CustomerRecord c;
    c.id = query.value(0).toInt();
    // Pointers in the order of columns 1 to 13 above, for example column 3, postBroj, into
    // postCode; aktivan follows at 14, random as the stamp at 15 and the turnover at 16.
    QString *texts[] = {&c.name,    &c.address,       &c.postCode,  &c.city,
                        &c.country, &c.phone,         &c.mobile,    &c.fax,
                        &c.email,   &c.contactPerson, &c.vatNumber, &c.domesticTaxNumber,
                        &c.comment};
    int column = 1;
    for (QString *text : texts)
        *text = query.value(column++).toString();
    c.active = query.value(column++).toInt() != 0;
    c.stamp = query.value(column++).toInt();
    // A customer without sales gets NULL from the sum, and NULL minus anything stays NULL, so the
    // turnover is left unset.
    if (withTurnover && !query.value(column).isNull())
        c.turnover = query.value(column).toDouble();
    return c;
}

// Text columns are NOT NULL: an empty field is stored as an empty text.
QString notNull(const QString &text) {
    // A null QString would go to the database as NULL; an empty one is stored instead.
    return text.isNull() ? QStringLiteral("") : text;
}

QVariantMap columnsOf(const CustomerRecord &c) {
    return {{"naziv", notNull(c.name)},
            {"adresa", notNull(c.address)},
            {"telefon", notNull(c.phone)},
            {"grad", notNull(c.city)},
            {"zemlja", notNull(c.country)},
            {"email", notNull(c.email)},
            {"aktivan", c.active ? 1 : 0},
            {"kreiraoId", Session::currentUserId()},
            {"kontakt", notNull(c.contactPerson)},
            {"mobilni", notNull(c.mobile)},
            {"vatnumber", notNull(c.vatNumber)},
            {"pdvnumber", notNull(c.domesticTaxNumber)},
            {"komentar", notNull(c.comment)},
            {"postBroj", notNull(c.postCode)},
            {"fax", notNull(c.fax)}};
}

} // namespace

QList<CustomerRecord> CustomerService::searchCustomersPage(const CustomerSearch &search,
                                                           const CustomerRecord *after, int limit) {
    QVariantMap params;
    const KeysetOrder order({QStringLiteral("p.naziv_sort")}, QStringLiteral("p.id"));
    // With no previous row the first page is read; otherwise the cursor carries the last row's
    // name sort key and id.
    const PageCursor cursor =
        after ? PageCursor::after({kovrel::ShopAlphabet::sortKey(after->name)}, after->id)
              : PageCursor{};
    // The turnover of each listed customer is read from the covering index on (customerId,
    // suma): for a page that is faster than grouping the sales of all the page's customers.
    QString sql = QStringLiteral("SELECT %1, (SELECT sum(d.suma) FROM comp_out d WHERE "
                                 "d.customerId=p.id) - %2 FROM customers p WHERE 1=1 ")
                      .arg(QLatin1String(customerColumns),
                           turnover::creditedToCustomer(QStringLiteral("p.id")));
    // The text is matched at the start of the chosen field; "all" matches it at the start of any
    // of them.
    QList<CustomerSearchField> fields = {search.field};
    // "All" ORs a start match on each of the four fields; the parameter names, ss plus the field's
    // number, stay distinct.
    if (search.field == CustomerSearchField::None)
        fields = {CustomerSearchField::Name, CustomerSearchField::VatNumber,
                  CustomerSearchField::City, CustomerSearchField::Contact};
    QStringList matches;
    // Empty text adds no text condition, so every customer passes this filter.
    if (!search.text.isEmpty())
        for (const CustomerSearchField field : fields)
            matches << textsql::startsWith(
                {customerTable, searchColumn(field), QStringLiteral("p.")},
                QStringLiteral("ss%1").arg(static_cast<int>(field)), search.text, params);
    if (!matches.isEmpty())
        sql +=
            QStringLiteral("AND (") + matches.join(QStringLiteral(" OR ")) + QStringLiteral(") ");
    if (search.activeOnly)
        sql += QStringLiteral("AND p.aktivan=1 ");
    // "WHERE 1=1" lets each condition begin with AND.
    sql += QStringLiteral("AND ") + order.condition(cursor, params) + order.orderBy(limit);

    QList<CustomerRecord> rows;
    QSqlQuery query = m_db.run(sql, params);
    while (query.next())
        rows.append(customerFromQuery(query, true));
    return rows;
}

QList<CustomerRecord> CustomerService::searchCustomers(const QString &text,
                                                       CustomerSearchField field, bool activeOnly) {
    const CustomerSearch search{text, field, activeOnly};
    // Pages are read one after another until readEveryPage stops, all with the same search.
    return readEveryPage<CustomerRecord>([&](const CustomerRecord *after, int limit) {
        return searchCustomersPage(search, after, limit);
    });
}

CustomerRecord CustomerService::readCustomer(int id) {
    QSqlQuery query = m_db.run(QStringLiteral("SELECT %1 FROM customers p WHERE p.id=:id")
                                   .arg(QLatin1String(customerColumns)),
                               {{"id", id}});
    // An id with no row gives a default record.
    return query.next() ? customerFromQuery(query) : CustomerRecord();
}

int CustomerService::insertCustomer(const CustomerRecord &customer) {
    QVariantMap values = columnsOf(customer);
    // A new row starts with a fresh random stamp for the stamped writes.
    values.insert(QStringLiteral("random"), kovrel::nextRandomStamp());
    return m_db.insertRow(customerTable, values);
}

int CustomerService::updateCustomer(const CustomerRecord &customer, int rememberedStamp) {
    return m_db.updateStamped(customerTable, QStringLiteral("id"), customer.id, rememberedStamp,
                              columnsOf(customer));
}

void CustomerService::deleteCustomer(int id, int seenStamp) {
    // The check and the delete run in one transaction; a customer named on any comp_out row raises
    // a UserError and nothing is deleted.
    m_db.inTransaction([&] {
        if (m_db.isValueUsed(QStringLiteral("comp_out"), QStringLiteral("customerId"), id))
            throw UserError(kovrel::lang(LanguageLine::CustomerOnStoredDocuments));
        m_db.deleteStamped(customerTable, QStringLiteral("id"), id, seenStamp);
    });
}
