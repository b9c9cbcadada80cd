/*
 * Writes, reads and lists supplier companies in the company table. Insert and update refuse an
 * empty or duplicate name, and delete refuses a company referenced from comp_in. Each write runs
 * in one transaction that ends by stamping the COMPANY table change, and updates and deletes go
 * through the stamped helpers with the stamp the caller saw. The list is read in keyset pages
 * ordered by the chosen sort column, then name, then id; each row carries its sort values so the
 * next page can start after it.
 */
#include "catalogue/CompanyService.h"

#include "catalogue/SearchChoices.h"
#include "core/Errors.h"
#include "core/Stamps.h"
#include "data/Database.h"
#include "data/KeysetPage.h"
#include "data/Session.h"
#include "data/TextSql.h"
#include "lang/LanguageLine.h"
#include "lang/LanguageTable.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>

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
    // A negative month count is stored as 0; for example, -5 becomes 0.
    values.insert(QStringLiteral("warranty_months"), std::max(c.warrantyMonths(), 0));
    return values;
}

// Used for SELECT * rows, so columns are read by name; the row stamp comes from the random column.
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
    c.setWarrantyMonths(row.value("warranty_months").toInt());
    c.setStamp(row.value("random").toInt());
    return c;
}

// The columns of the list query, read by position; the list order's values follow them.
const QString listColumns = QStringLiteral(
    "company_id, company_name, address, city, email, phone, fax, mobile, ziro, contact_person, "
    "note, webcity, random, warranty_months");
// The number of names in listColumns; the sort values that the query appends start at this
// position.
constexpr int listColumnCount = 14;

// Positions 0 to 13 follow listColumns, with the stamp at 12 and warranty at 13. The sort values
// follow from position 14, one per sort column; a city sort, for example, gives two (city, then
// name).
CompanyListRow listRowFromQuery(const QSqlQuery &query, qsizetype sortColumnCount) {
    Company c;
    c.setId(query.value(0).toInt());
    c.setName(query.value(1).toString());
    c.setAddress(query.value(2).toString());
    c.setCity(query.value(3).toString());
    c.setEmail(query.value(4).toString());
    c.setPhone(query.value(5).toString());
    c.setFax(query.value(6).toString());
    c.setMobile(query.value(7).toString());
    c.setBankAccount(query.value(8).toString());
    c.setContactPerson(query.value(9).toString());
    c.setNote(query.value(10).toString());
    c.setWebAddress(query.value(11).toString());
    c.setStamp(query.value(12).toInt());
    c.setWarrantyMonths(query.value(13).toInt());
    QVariantList sortValues;
    for (qsizetype i = 0; i < sortColumnCount; ++i)
        sortValues.append(query.value(listColumnCount + int(i)));
    return {c, sortValues};
}

// The chosen sort column; companies that sort alike there (a city) follow in name order.
// Only the fixed column texts of the choice list are pasted into the query.
KeysetOrder listOrder(const SqlDialect &dialect, int sortField) {
    // Choosing the name column gives one sort column, and any other choice adds the name as a
    // second. The id closes the order, so rows with equal sort values still have a fixed place.
    const QString column = choiceColumn(companySearchChoices(), sortField).trimmed();
    QStringList sortColumns = {textsql::orderBy(dialect, {companyTable, column})};
    if (column != nameColumn)
        sortColumns.append(textsql::orderBy(dialect, {companyTable, nameColumn}));
    return KeysetOrder(sortColumns, idColumn);
}

// The language line is followed directly by the name, with nothing added between them.
QString nameTakenMessage(const QString &name) {
    return kovrel::lang(LanguageLine::CompanyNameTaken) + name;
}

// A company without a name is refused before anything is written.
void requireName(const Company &company) {
    if (company.name().trimmed().isEmpty())
        throw UserError(kovrel::lang(LanguageLine::Company) + u' ' +
                        kovrel::lang(LanguageLine::MustNotBeEmpty));
}

} // namespace

CompanyService::CompanyService(Database &db) : m_db(db) {}

// The name is checked before the transaction starts. The duplicate check and the insert share one
// transaction, and the new row gets the current user in kreiraoId and a fresh stamp.
int CompanyService::insertCompany(const Company &company) {
    requireName(company);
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
    requireName(company);
    return m_db.inTransaction([&] {
        // The company's own id is excluded, so keeping the same name is not a duplicate.
        if (m_db.isValueTaken(companyTable, nameColumn, company.name(), idColumn, company.id()))
            throw UserError(nameTakenMessage(company.name()));
        // Writes the columns that textColumns gives, with the stamp remembered when the row was
        // chosen.
        m_db.updateStamped(companyTable, idColumn, company.id(), company.stamp(),
                           textColumns(company));
        m_db.stampTableChange(stampTable);
        return company.id();
    });
}

bool CompanyService::deleteCompany(int id, int seenStamp) {
    return m_db.inTransaction([&] {
        // A company with any comp_in row under f_company_id is refused before the delete is tried.
        if (m_db.isValueUsed(QStringLiteral("comp_in"), QStringLiteral("f_company_id"), id))
            throw UserError(kovrel::lang(LanguageLine::CompanyHasReceipts));
        m_db.deleteStamped(companyTable, idColumn, id, seenStamp);
        m_db.stampTableChange(stampTable);
        return true;
    });
}

std::optional<Company> CompanyService::readCompany(int id) {
    const auto row = m_db.firstRow(
        QStringLiteral("SELECT * FROM company WHERE company_id=:company_id"), {{"company_id", id}});
    // A missing id gives no company, not an error.
    if (!row)
        return std::nullopt;
    return companyFromRecord(*row);
}

QList<CompanyListRow> CompanyService::listCompaniesPage(const CompanySearch &search,
                                                        const CompanyListRow *after, int limit) {
    const SqlDialect &dialect = m_db.dialect();
    const KeysetOrder order = listOrder(dialect, search.sortField);
    // Without a previous row the cursor is empty and the first page is read.
    const PageCursor cursor =
        after ? PageCursor::after(after->sortValues, after->company.id()) : PageCursor{};
    QVariantMap params;
    // The keyset condition always follows WHERE. The text condition, when present, comes before it
    // and is joined by AND; its column name comes only from the fixed choice list, while the text
    // travels as a parameter.
    QString sql = QStringLiteral("SELECT %1, %2 FROM company WHERE ")
                      .arg(listColumns, order.sortColumns().join(QStringLiteral(", ")));
    if (!search.text.isEmpty()) {
        const TextColumn searchColumn{
            companyTable, choiceColumn(companySearchChoices(), search.searchField).trimmed()};
        sql += textsql::contains(dialect, searchColumn, QStringLiteral("field_name"), search.text,
                                 params) +
               QStringLiteral(" AND ");
    }
    sql += order.condition(cursor, params) + order.orderBy(limit);
    QSqlQuery query = m_db.run(sql, params);
    QList<CompanyListRow> rows;
    while (query.next())
        rows.append(listRowFromQuery(query, order.sortColumns().size()));
    return rows;
}

QList<Company> CompanyService::searchCompanies(const QString &text, int searchField,
                                               int sortField) {
    const CompanySearch search{text, searchField, sortField};
    QList<Company> companies;
    // Reads every page through listCompaniesPage with the same search, then keeps only the
    // companies.
    const auto rows = readEveryPage<CompanyListRow>([&](const CompanyListRow *after, int limit) {
        return listCompaniesPage(search, after, limit);
    });
    for (const CompanyListRow &row : rows)
        companies.append(row.company);
    return companies;
}
