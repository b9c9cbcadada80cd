/*
 * Builds, once, the table of the five import kinds with their fields, limits and recognised header
 * names, and matches a file's header row to those fields. kinds() holds the table, and
 * importKindInfo, importKindFromCode and ImportKindInfo::field look things up in it. mapHeaders
 * turns a header row into a ColumnMapping by comparing headerKey forms. loadMapping starts from
 * that automatic mapping and lays a saved JSON mapping over it, while saveMapping writes one. A
 * mapping file that cannot be read or written surfaces as UserError.
 */
#include "import/ImportFields.h"

#include "core/Errors.h"
#include "lang/LanguageLine.h"
#include "lang/LanguageTable.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace {

using F = FieldType;

// Builds a text field whose length limit is what the entry field accepts; the trailing flag marks
// the field as required when a new row is created.
ImportField text(const char *column, LanguageLine line, int maxLength, QStringList headers,
                 bool required = false) {
    return {QString::fromLatin1(column), line, F::Text, maxLength, required, headers};
}

// Builds a field of any type that is never required here; maxLength stays 0 unless given, as for
// the group and manufacturer names, which pass 30.
ImportField typed(const char *column, LanguageLine line, FieldType type, QStringList headers,
                  int maxLength = 0) {
    return {QString::fromLatin1(column), line, type, maxLength, false, headers};
}

// Each kind lists its code, table, id column, name column, change-stamp table, label and fields in
// the order of the ImportKindInfo members. The shared header lists below are merged with names of
// each kind, so a header such as "naziv" is recognised for every kind's name field.
QList<ImportKindInfo> makeKinds() {
    const QStringList nameHeaders = {"name", "naziv", "ime"};
    const QStringList addressHeaders = {"address", "adresa", "ulica", "street"};
    const QStringList cityHeaders = {"city", "grad", "mesto", "mjesto", "town"};
    const QStringList phoneHeaders = {"phone", "telefon", "tel", "telephone"};
    const QStringList mobileHeaders = {"mobile", "mobilni", "mob", "mobile phone", "cell"};
    const QStringList faxHeaders = {"fax", "faks", "telefaks"};
    const QStringList emailHeaders = {"email", "e-mail", "mail", "e-pošta", "imejl"};
    const QStringList contactHeaders = {"contact", "contact person", "kontakt", "kontakt osoba",
                                        "osoba"};
    // In mapHeaders a header goes to the first still-free field in this order whose names match
    // it. Moving a field can therefore change which column it takes, and it also shifts the index
    // used just below.
    ImportKindInfo components{
        ImportKind::Components,
        "components",
        "component",
        "comp_id",
        "comp_name",
        "COMPONENT",
        LanguageLine::ComponentsTitle,
        {text("comp_name", LanguageLine::Name, 30,
              nameHeaders + QStringList{"component", "komponenta", "artikal", "article", "product",
                                        "proizvod", "item", "naziv artikla", "product name"},
              true),
         text("barkod", LanguageLine::BarCode, 20,
              {"bar code", "barcode", "barkod", "bar kod", "ean", "ean13", "ean code", "gtin",
               "upc"}),
         typed("number", LanguageLine::QuantityInStock, F::WholeNumber,
               {"quantity", "quantity in stock", "qty", "stock", "in stock", "količina", "kol",
                "stanje", "zaliha", "na stanju", "komada", "kom", "number"}),
         typed("buy_price", LanguageLine::BuyPrice, F::Number,
               {"buy price", "purchase price", "cost", "nabavna cena", "nabavna cijena", "nabavna",
                "ulazna cena"}),
         typed("sell_price", LanguageLine::SellPrice, F::Number,
               {"sell price", "price", "sale price", "retail price", "prodajna cena",
                "prodajna cijena", "prodajna", "cena", "cijena", "mpc"}),
         typed("f_group_id", LanguageLine::Group, F::GroupName,
               {"group", "grupa", "category", "kategorija", "vrsta", "group name"}, 30),
         typed("f_proizvodjac_Id", LanguageLine::Manufacturer, F::ManufacturerName,
               {"manufacturer", "proizvođač", "brand", "marka", "make", "vendor", "producer"}, 30),
         typed("aktivna", LanguageLine::Active, F::YesNo,
               {"active", "aktivan", "aktivna", "aktivno"}),
         typed("min_stock", LanguageLine::MinimumStock, F::WholeNumber,
               {"minimum stock", "min stock", "minimum", "min", "minimalna zaliha", "min zaliha",
                "minimalno stanje"}),
         typed("max_stock", LanguageLine::MaximumStock, F::WholeNumber,
               {"maximum stock", "max stock", "maximum", "max", "maksimalna zaliha", "max zaliha",
                "maksimalno stanje"})}};
    // Index 5 is f_group_id, the sixth field above, so a new component needs a group. The index
    // follows the field order and must change when fields before it are added or removed.
    components.fields[5].requiredForNew = true;
    ImportKindInfo groups{ImportKind::Groups,
                          "groups",
                          "grupe",
                          "group_id",
                          "group_name",
                          "GRUPE",
                          LanguageLine::Groups,
                          {text("group_name", LanguageLine::Name, 30,
                                nameHeaders + QStringList{"group", "grupa", "group name",
                                                          "naziv grupe", "category", "kategorija"},
                                true)}};
    ImportKindInfo manufacturers{
        ImportKind::Manufacturers,
        "manufacturers",
        "proizvodjaci",
        "id",
        "naziv",
        "PROIZVODJACI",
        LanguageLine::Manufacturers,
        {text("naziv", LanguageLine::ManufacturerName, 30,
              nameHeaders + QStringList{"manufacturer", "proizvođač", "brand", "marka",
                                        "manufacturer name", "naziv proizvođača"},
              true)}};
    ImportKindInfo companies{
        ImportKind::Companies,
        "companies",
        "company",
        "company_id",
        "company_name",
        "COMPANY",
        LanguageLine::SupplierCompaniesTitle,
        {text("company_name", LanguageLine::Company, 150,
              nameHeaders + QStringList{"company", "company name", "firma", "preduzeće",
                                        "dobavljač", "supplier", "naziv firme"},
              true),
         text("address", LanguageLine::Address, 100, addressHeaders),
         text("city", LanguageLine::City, 50, cityHeaders),
         text("email", LanguageLine::EMail, 50, emailHeaders),
         text("phone", LanguageLine::Phone, 50, phoneHeaders),
         text("fax", LanguageLine::Fax, 50, faxHeaders),
         text("mobile", LanguageLine::Mobile, 50, mobileHeaders),
         text("ziro", LanguageLine::BankAccount, 50,
              {"bank account", "account", "žiro račun", "žiro", "račun", "tekući račun", "iban"}),
         text("contact_person", LanguageLine::ContactPerson, 50, contactHeaders),
         text("note", LanguageLine::Note, 200, {"note", "napomena", "comment", "komentar"}),
         text("webcity", LanguageLine::WebSite, 50,
              {"web site", "website", "web", "url", "sajt"})}};
    // Customers pass an empty change-stamp table and false for uniqueNames, so two customers may
    // share a name.
    ImportKindInfo customers{
        ImportKind::Customers,
        "customers",
        "customers",
        "id",
        "naziv",
        {},
        LanguageLine::CustomerColumn,
        {text("naziv", LanguageLine::Name, 100,
              nameHeaders + QStringList{"customer", "kupac", "customer name", "naziv kupca",
                                        "ime i prezime", "full name"},
              true),
         text("adresa", LanguageLine::Address, 100, addressHeaders),
         text(
             "postBroj", LanguageLine::PostalCode, 20,
             {"postal code", "post code", "zip", "zip code", "poštanski broj", "pošt broj", "ptt"}),
         text("grad", LanguageLine::City, 50, cityHeaders),
         text("zemlja", LanguageLine::Country, 50, {"country", "zemlja", "država"}),
         text("telefon", LanguageLine::Phone, 50, phoneHeaders),
         text("mobilni", LanguageLine::Mobile, 50, mobileHeaders),
         text("email", LanguageLine::EMailCaption, 50, emailHeaders),
         text("kontakt", LanguageLine::Contact, 50, contactHeaders),
         text("fax", LanguageLine::Fax, 50, faxHeaders),
         text("vatnumber", LanguageLine::VatNumber, 50,
              {"vat number", "vat", "vat id", "tax number"}),
         text("pdvnumber", LanguageLine::PdvNumber, 50, {"pdv number", "pdv", "pib", "pdv broj"}),
         text("komentar", LanguageLine::CommentCaption, 149,
              {"comment", "komentar", "note", "napomena"}),
         typed("aktivan", LanguageLine::ActiveCaption, F::YesNo, {"active", "aktivan", "aktivna"})},
        false};
    // The order here must match the ImportKind enum, because importKindInfo indexes this list by
    // the enum's value.
    return {components, groups, manufacturers, companies, customers};
}

// Built on the first call only; a function-local static is initialised once, even when it is first
// reached from several threads.
const QList<ImportKindInfo> &kinds() {
    static const QList<ImportKindInfo> all = makeKinds();
    return all;
}

} // namespace

QString ImportField::shownLabel() const {
    return kovrel::lang(labelLine);
}

// Linear search by exact, case-sensitive column name. It gives nullptr when the kind has no such
// field, and loadMapping treats that as an unreadable mapping file.
const ImportField *ImportKindInfo::field(const QString &name) const {
    for (const ImportField &f : fields)
        if (f.column == name)
            return &f;
    return nullptr;
}

QString ImportKindInfo::shownLabel() const {
    return kovrel::lang(labelLine);
}

const ImportKindInfo &importKindInfo(ImportKind kind) {
    return kinds().at(static_cast<int>(kind));
}

const QList<ImportKind> &importKinds() {
    static const QList<ImportKind> all = {ImportKind::Components, ImportKind::Groups,
                                          ImportKind::Manufacturers, ImportKind::Companies,
                                          ImportKind::Customers};
    return all;
}

// The code is trimmed and compared without regard to case, so " Components" finds
// ImportKind::Components; an unknown code gives nullopt.
std::optional<ImportKind> importKindFromCode(const QString &code) {
    for (const ImportKindInfo &info : kinds())
        if (info.code.compare(code.trimmed(), Qt::CaseInsensitive) == 0)
            return info.kind;
    return std::nullopt;
}

// Case folding comes first, so "Đ" also becomes "đ" and then "dj"; đ is handled by hand because it
// has no decomposition into d plus a mark. Every other character is split into its base and its
// combining marks (form D). Only letters and digits are kept, which drops the marks, spaces and
// punctuation. Example: "E-pošta" gives "eposta", and "Proizvođač" gives "proizvodjac".
QString headerKey(const QString &header) {
    QString key;
    for (const QChar c : header.toCaseFolded()) {
        if (c == u'đ') {
            key += QStringLiteral("dj");
            continue;
        }
        for (const QChar part : QString(c).normalized(QString::NormalizationForm_D))
            if (part.isLetterOrNumber())
                key += part;
    }
    return key;
}

// An empty field name always gives -1, so the empty texts of unimported columns never count as
// filling a field.
int ColumnMapping::columnOf(const QString &field) const {
    return field.isEmpty() ? -1 : static_cast<int>(fieldOfColumn.indexOf(field));
}

// Each header, in file order, goes to the first field in the kind's list that is not yet taken and
// has a name with the same key; a header whose key is empty matches nothing. When two columns are
// both headed "Price", the first takes sell_price and the second stays unmapped. The result has
// exactly one entry per header.
ColumnMapping mapHeaders(const ImportKindInfo &kind, const QStringList &headers) {
    ColumnMapping mapping;
    for (const QString &header : headers) {
        const QString key = headerKey(header);
        QString found;
        for (const ImportField &field : kind.fields) {
            // Fields already given to an earlier column are skipped, which keeps each field on at
            // most one column.
            if (mapping.maps(field.column))
                continue;
            for (const QString &name : field.headerNames)
                if (headerKey(name) == key && !key.isEmpty())
                    found = field.column;
            // found is only set by the field just searched, so stopping here leaves the header
            // with that field.
            if (!found.isEmpty())
                break;
        }
        mapping.fieldOfColumn << found;
    }
    return mapping;
}

// Stores header text to field column as a JSON object next to the kind's code. An unmapped column
// is saved as an empty text, so loading it keeps the column unmapped. Headers are the keys, so
// when two columns share a header text, the later column's choice is the one stored.
void saveMapping(const ImportKindInfo &kind, const QStringList &headers,
                 const ColumnMapping &mapping, const QString &path) {
    QJsonObject columns;
    for (qsizetype i = 0; i < headers.size() && i < mapping.fieldOfColumn.size(); ++i)
        columns.insert(headers.at(i), mapping.fieldOfColumn.at(i));
    const QJsonObject root{{"kind", kind.code}, {"columns", columns}};
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves any earlier mapping file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(root).toJson()) < 0 ||
        !file.commit())
        throw UserError(kovrel::lang(LanguageLine::MappingCannotBeSaved) + path);
}

// The same MappingCannotBeRead message is thrown in four cases: a file that cannot be opened, a
// document that is not a JSON object, a mapping saved for another kind, and a saved field the kind
// does not have.
ColumnMapping loadMapping(const ImportKindInfo &kind, const QStringList &headers,
                          const QString &path) {
    QFile file(path);
    const QString unreadable = kovrel::lang(LanguageLine::MappingCannotBeRead) + path;
    if (!file.open(QIODevice::ReadOnly))
        throw UserError(unreadable);
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    const QJsonObject columns = document.object().value("columns").toObject();
    if (!document.isObject() || document.object().value("kind").toString() != kind.code)
        throw UserError(unreadable);
    // Starts from the automatic mapping, so headers missing from the saved file are still matched
    // by name; saved entries then override it column by column, in file order.
    ColumnMapping mapping = mapHeaders(kind, headers);
    for (qsizetype i = 0; i < headers.size(); ++i) {
        if (!columns.contains(headers.at(i)))
            continue;
        const QString field = columns.value(headers.at(i)).toString();
        // An empty saved field is accepted and unmaps the column; any other field must belong to
        // this kind.
        const bool known = field.isEmpty() || kind.field(field);
        if (!known)
            throw UserError(unreadable);
        // The saved choice wins; a column that the names had given the field gives it up.
        const int previous = mapping.columnOf(field);
        if (previous >= 0)
            mapping.fieldOfColumn[previous].clear();
        // Example for components with headers "Cena" and "Price": names give column 0 sell_price
        // and leave column 1 empty. A saved "Price": "sell_price" then clears column 0 and sets
        // column 1.
        mapping.fieldOfColumn[i] = field;
    }
    return mapping;
}
