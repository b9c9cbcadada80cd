#include "catalogue/CustomerService.h"

#include "core/Errors.h"
#include "core/Stamps.h"
#include "data/Database.h"
#include "data/Session.h"
#include "data/SqlDialect.h"
#include "data/TextSql.h"
#include "lang/LanguageTable.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace {

const QString customerTable = QStringLiteral("customers");

constexpr auto listSql = "SELECT p.*, "
                         "(SELECT sum(d.suma) FROM comp_out d WHERE d.customerId=p.id) AS promet "
                         "FROM customers p WHERE 1=1 ";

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

CustomerRecord customerFromRow(const QSqlRecord &row) {
    CustomerRecord c;
    c.id = row.value("id").toInt();
    c.naziv = row.value("naziv").toString();
    c.adresa = row.value("adresa").toString();
    c.postBroj = row.value("postBroj").toString();
    c.grad = row.value("grad").toString();
    c.zemlja = row.value("zemlja").toString();
    c.telefon = row.value("telefon").toString();
    c.mobilni = row.value("mobilni").toString();
    c.fax = row.value("fax").toString();
    c.email = row.value("email").toString();
    c.kontakt = row.value("kontakt").toString();
    c.vatnumber = row.value("vatnumber").toString();
    c.pdvnumber = row.value("pdvnumber").toString();
    c.komentar = row.value("komentar").toString();
    c.aktivan = row.value("aktivan").toInt() != 0;
    c.stamp = row.value("random").toInt();
    const int turnover = row.indexOf(QStringLiteral("promet"));
    if (turnover >= 0 && !row.value(turnover).isNull())
        c.promet = row.value(turnover).toDouble();
    return c;
}

// Text columns are NOT NULL: an empty field is stored as an empty text.
QString notNull(const QString &text) {
    return text.isNull() ? QStringLiteral("") : text;
}

QVariantMap columnsOf(const CustomerRecord &c) {
    return {{"naziv", notNull(c.naziv)},
            {"adresa", notNull(c.adresa)},
            {"telefon", notNull(c.telefon)},
            {"grad", notNull(c.grad)},
            {"zemlja", notNull(c.zemlja)},
            {"email", notNull(c.email)},
            {"aktivan", c.aktivan ? 1 : 0},
            {"kreiraoId", Session::currentUserId()},
            {"kontakt", notNull(c.kontakt)},
            {"mobilni", notNull(c.mobilni)},
            {"vatnumber", notNull(c.vatnumber)},
            {"pdvnumber", notNull(c.pdvnumber)},
            {"komentar", notNull(c.komentar)},
            {"postBroj", notNull(c.postBroj)},
            {"fax", notNull(c.fax)}};
}

} // namespace

QList<CustomerRecord> CustomerService::searchCustomers(const QString &text,
                                                       CustomerSearchField field, bool activeOnly) {
    QString sql = QLatin1String(listSql);
    QVariantMap params;
    const QString column = searchColumn(field);
    // The text is matched at the start of the field.
    if (!text.isEmpty() && !column.isEmpty())
        sql += QStringLiteral("AND ") +
               textsql::startsWith({customerTable, column, QStringLiteral("p.")},
                                   QStringLiteral("ss"), text, params) +
               u' ';
    if (activeOnly)
        sql += QStringLiteral("AND p.aktivan=1 ");
    sql += QStringLiteral("ORDER BY p.naziv_sort, p.id");

    QList<CustomerRecord> rows;
    QSqlQuery query = m_db.run(sql, params);
    while (query.next())
        rows.append(customerFromRow(query.record()));
    return rows;
}

CustomerRecord CustomerService::readCustomer(int id) {
    const auto row =
        m_db.firstRow(QStringLiteral("SELECT * FROM customers WHERE id=:id"), {{"id", id}});
    return row ? customerFromRow(*row) : CustomerRecord();
}

int CustomerService::insertCustomer(const CustomerRecord &customer) {
    QVariantMap values = columnsOf(customer);
    values.insert(QStringLiteral("random"), kovrel::nextRandomStamp());
    return m_db.insertRow(customerTable, values);
}

int CustomerService::updateCustomer(const CustomerRecord &customer, int rememberedStamp) {
    return m_db.updateRowChecked(customerTable, QStringLiteral("id"), customer.id, rememberedStamp,
                                 columnsOf(customer));
}

void CustomerService::deleteCustomer(int id) {
    m_db.inTransaction([&] {
        if (m_db.isValueUsed(QStringLiteral("comp_out"), QStringLiteral("customerId"), id))
            throw UserError(kovrel::lang(350));
        m_db.run(QStringLiteral("DELETE FROM customers WHERE id=:id"), {{"id", id}});
    });
}
