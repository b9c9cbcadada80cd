#include "catalogue/CompanyService.h"

#include "catalogue/SearchChoices.h"
#include "core/Errors.h"
#include "core/Stamps.h"
#include "data/Database.h"
#include "data/Session.h"
#include "data/TextSql.h"
#include "lang/LanguageTable.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace {

const QString companyTable = QStringLiteral("company");
const QString idColumn = QStringLiteral("company_id");
const QString nameColumn = QStringLiteral("company_name");
const QString stampTable = QStringLiteral("COMPANY");

// The eleven text columns as written by insert and update. A field never set is stored
// as empty text: the columns take no NULL.
QVariantMap textColumns(const Company &c) {
    const QList<std::pair<const char *, QString>> columns = {{"company_name", c.name()},
                                                             {"address", c.address()},
                                                             {"city", c.city()},
                                                             {"email", c.email()},
                                                             {"phone", c.phone()},
                                                             {"fax", c.fax()},
                                                             {"mobile", c.mobile()},
                                                             {"ziro", c.bankAccount()},
                                                             {"contact_person", c.contactPerson()},
                                                             {"note", c.note()},
                                                             {"webcity", c.webAddress()}};
    QVariantMap values;
    for (const auto &[column, text] : columns)
        values.insert(QString::fromLatin1(column), text.isNull() ? QStringLiteral("") : text);
    return values;
}

Company companyFromRecord(const QSqlRecord &row) {
    Company c;
    c.setId(row.value("company_id").toInt());
    c.setName(row.value("company_name").toString());
    c.setAddress(row.value("address").toString());
    c.setCity(row.value("city").toString());
    c.setEmail(row.value("email").toString());
    c.setPhone(row.value("phone").toString());
    c.setFax(row.value("fax").toString());
    c.setMobile(row.value("mobile").toString());
    c.setBankAccount(row.value("ziro").toString());
    c.setContactPerson(row.value("contact_person").toString());
    c.setNote(row.value("note").toString());
    c.setWebAddress(row.value("webcity").toString());
    c.setStamp(row.value("random").toInt());
    return c;
}

QString nameTakenMessage(const QString &name) {
    return kovrel::lang(125) + name;
}

} // namespace

CompanyService::CompanyService(Database &db) : m_db(db) {}

int CompanyService::insertCompany(const Company &company) {
    return m_db.inTransaction([&] {
        if (m_db.isValueTaken(companyTable, nameColumn, company.name(), idColumn))
            throw UserError(nameTakenMessage(company.name()));
        QVariantMap values = textColumns(company);
        values.insert(QStringLiteral("kreiraoId"), Session::currentUserId());
        values.insert(QStringLiteral("random"), kovrel::nextRandomStamp());
        const int id = m_db.insertRow(companyTable, values);
        m_db.stampTableChange(stampTable);
        return id;
    });
}

int CompanyService::updateCompany(const Company &company) {
    return m_db.inTransaction([&] {
        if (m_db.isValueTaken(companyTable, nameColumn, company.name(), idColumn, company.id()))
            throw UserError(nameTakenMessage(company.name()));
        m_db.updateRowChecked(companyTable, idColumn, company.id(), company.stamp(),
                              textColumns(company));
        m_db.stampTableChange(stampTable);
        return company.id();
    });
}

bool CompanyService::deleteCompany(int id) {
    return m_db.inTransaction([&] {
        if (m_db.isValueUsed(QStringLiteral("comp_in"), QStringLiteral("f_company_id"), id))
            throw UserError(kovrel::lang(126));
        m_db.run(QStringLiteral("DELETE FROM company WHERE company_id=:company_id"),
                 {{"company_id", id}});
        m_db.stampTableChange(stampTable);
        return true;
    });
}

std::optional<Company> CompanyService::readCompany(int id) {
    const auto row = m_db.firstRow(
        QStringLiteral("SELECT * FROM company WHERE company_id=:company_id"), {{"company_id", id}});
    if (!row)
        return std::nullopt;
    return companyFromRecord(*row);
}

QList<Company> CompanyService::searchCompanies(const QString &text, int searchField,
                                               int sortField) {
    // Only the fixed column texts of the choice list are pasted; the user's text is bound.
    const auto &choices = companySearchChoices();
    const TextColumn searchColumn{companyTable, choiceColumn(choices, searchField).trimmed()};
    const TextColumn sortColumn{companyTable, choiceColumn(choices, sortField).trimmed()};
    const SqlDialect &dialect = m_db.dialect();
    QString sql = QStringLiteral("SELECT * FROM company ");
    QVariantMap params;
    if (!text.isEmpty())
        sql += QStringLiteral(" WHERE ") +
               textsql::contains(dialect, searchColumn, QStringLiteral("field_name"), text, params);
    sql += QStringLiteral(" ORDER BY ") + textsql::orderBy(dialect, sortColumn) +
           QStringLiteral(" ASC, company_name_sort ASC, company_id");
    QSqlQuery query = m_db.run(sql, params);
    QList<Company> companies;
    while (query.next())
        companies.append(companyFromRecord(query.record()));
    return companies;
}
