#include "data/Schema.h"

#include "core/Errors.h"

#include <QSqlError>
#include <QSqlQuery>

namespace schema {
namespace {

using T = ColumnType;

const QList<Table> allTables = {
    {"employee",
     {{"employee_id", T::AutoId},
      {"username", T::Text},
      {"password", T::Text},
      {"first_name", T::Text},
      {"last_name", T::Text},
      {"address", T::Text},
      {"phone", T::Text},
      {"city", T::Text},
      {"email", T::Text},
      {"note", T::Text},
      {"plata", T::Float},
      {"procenat", T::Integer},
      {"admin", T::YesNo},
      {"aktivan", T::YesNo},
      {"random", T::Integer},
      {"kreiraoId", T::Integer}}},
    {"company",
     {{"company_id", T::AutoId},
      {"company_name", T::Text},
      {"address", T::Text},
      {"city", T::Text},
      {"email", T::Text},
      {"phone", T::Text},
      {"fax", T::Text},
      {"mobile", T::Text},
      {"ziro", T::Text},
      {"contact_person", T::Text},
      {"note", T::Text},
      {"webcity", T::Text},
      {"random", T::Integer},
      {"kreiraoId", T::Integer}}},
    {"grupe",
     {{"group_id", T::AutoId},
      {"group_name", T::Text},
      {"default", T::YesNo},
      {"random", T::Integer},
      {"kreiraoId", T::Integer}}},
    {"proizvodjaci",
     {{"id", T::AutoId}, {"naziv", T::Text}, {"random", T::Integer}, {"kreiraoId", T::Integer}}},
    {"component",
     {{"comp_id", T::AutoId},
      {"comp_name", T::Text},
      {"number", T::Integer},
      {"buy_price", T::Float},
      {"sell_price", T::Float},
      {"f_group_id", T::Integer},
      {"f_proizvodjac_Id", T::Integer},
      {"aktivna", T::YesNo},
      {"barkod", T::Text},
      {"random", T::Integer},
      {"kreiraoId", T::Integer}}},
    {"comp_in",
     {{"in_id", T::AutoId},
      {"date_enter", T::DateTime},
      {"suma", T::Float},
      {"f_company_id", T::Integer},
      {"payed", T::Text},
      {"payed_date", T::DateTime},
      {"random", T::Integer},
      {"kreiraoId", T::Integer}}},
    {"comp_in_data",
     {{"f_in_id", T::Integer},
      {"f_comp_id", T::Integer},
      {"col", T::Integer},
      {"price", T::Float}}},
    {"comp_out",
     {{"out_id", T::AutoId},
      {"date_enter", T::DateTime},
      {"kreiraoId", T::Integer},
      {"customerId", T::Integer},
      {"customer_name", T::Text},
      {"customer_address", T::Text},
      {"customer_city", T::Text},
      {"customer_phone", T::Text},
      {"customer_vatNumber", T::Text},
      {"customer_pdvNumber", T::Text},
      {"f_config_name", T::Text},
      {"predracun", T::YesNo},
      {"out_sifra", T::Text},
      {"samoSuma", T::Float},
      {"porez", T::Float},
      {"porezIznos", T::Float},
      {"rabat", T::Float},
      {"rabatIznos", T::Float},
      {"vat", T::Float},
      {"vatIznos", T::Float},
      {"gst", T::Float},
      {"gstIznos", T::Float},
      {"pst", T::Float},
      {"pstIznos", T::Float},
      {"discount", T::Float},
      {"discountIznos", T::Float},
      {"suma", T::Float},
      {"ukupnaRazlikaUCeni", T::Float},
      {"payed", T::Text},
      {"payed_date", T::DateTime},
      {"comment", T::Text},
      {"komentar", T::Text},
      {"random", T::Integer}}},
    {"comp_out_data",
     {{"f_out_id", T::Integer},
      {"f_comp_id", T::Integer},
      {"col", T::Integer},
      {"price", T::Float},
      {"rabatStavka", T::Float},
      {"serijskiBroj", T::Text}}},
    {"rate",
     {{"f_comp_out_id", T::Integer},
      {"brojRate", T::Integer},
      {"datum", T::DateTime},
      {"iznos", T::Float},
      {"placeno", T::YesNo}}},
    {"konfiguracije",
     {{"konfigId", T::AutoId},
      {"config_name", T::Text},
      {"f_component_id", T::Integer},
      {"col", T::Integer},
      {"rabatKonfig", T::Float},
      {"konfActive", T::YesNo}}},
    {"customers",
     {{"id", T::AutoId},
      {"naziv", T::Text},
      {"adresa", T::Text},
      {"postBroj", T::Text},
      {"grad", T::Text},
      {"zemlja", T::Text},
      {"telefon", T::Text},
      {"mobilni", T::Text},
      {"email", T::Text},
      {"kontakt", T::Text},
      {"fax", T::Text},
      {"vatnumber", T::Text},
      {"pdvnumber", T::Text},
      {"komentar", T::Text},
      {"aktivan", T::YesNo},
      {"random", T::Integer},
      {"kreiraoId", T::Integer}}},
    {"poverioci",
     {{"id", T::AutoId},
      {"naziv", T::Text},
      {"adresa", T::Text},
      {"telefon", T::Text},
      {"grad", T::Text},
      {"zemlja", T::Text},
      {"email", T::Text},
      {"aktivan", T::YesNo},
      {"random", T::Integer},
      {"f_kreirao_id", T::Integer}}},
    {"dugovanja",
     {{"id", T::AutoId},
      {"f_duznik_id", T::Integer},
      {"opis", T::Text},
      {"datum", T::DateTime},
      {"dugovanje", T::Float},
      {"potraznja", T::Float},
      {"aktivan", T::YesNo},
      {"random", T::Integer},
      {"f_kreirao_id", T::Integer}}},
    {"payments",
     {{"f_employee_id", T::Integer},
      {"ammount", T::Float},
      {"date_from", T::DateTime},
      {"date_to", T::DateTime},
      {"kreiraoId", T::Integer}}},
    {"firmData", {{"firma", T::Text}, {"garancija", T::Text}}},
    {"tabele", {{"ime", T::Text}, {"milisecond", T::Integer}}},
};

// Columns that lists join, filter and sort on.
const char *const indexes[][2] = {
    {"employee", "username"},         {"company", "company_name"},
    {"grupe", "group_name"},          {"proizvodjaci", "naziv"},
    {"component", "comp_name"},       {"component", "barkod"},
    {"component", "f_group_id"},      {"component", "f_proizvodjac_Id"},
    {"comp_in", "date_enter"},        {"comp_in", "f_company_id"},
    {"comp_in_data", "f_in_id"},      {"comp_in_data", "f_comp_id"},
    {"comp_out", "date_enter"},       {"comp_out", "customerId"},
    {"comp_out", "kreiraoId"},        {"comp_out", "f_config_name"},
    {"comp_out", "out_sifra"},        {"comp_out_data", "f_out_id"},
    {"comp_out_data", "f_comp_id"},   {"rate", "f_comp_out_id"},
    {"konfiguracije", "config_name"}, {"konfiguracije", "f_component_id"},
    {"customers", "naziv"},           {"poverioci", "naziv"},
    {"dugovanja", "f_duznik_id"},     {"dugovanja", "datum"},
    {"payments", "f_employee_id"},    {"tabele", "ime"},
};

QString typeSql(ColumnType type, const SqlDialect &dialect) {
    switch (type) {
    case T::AutoId:
        return dialect.autoIdType();
    case T::Integer:
        return QStringLiteral("INTEGER NOT NULL DEFAULT 0");
    case T::Float:
        return QStringLiteral("DOUBLE PRECISION NOT NULL DEFAULT 0");
    case T::YesNo:
        return QStringLiteral("INTEGER NOT NULL DEFAULT 0");
    case T::DateTime:
        return QStringLiteral("TEXT");
    case T::Text:
        return dialect.textType() + QStringLiteral(" NOT NULL DEFAULT ''");
    }
    return {};
}

QString quoted(const char *name) {
    return QStringLiteral("\"%1\"").arg(QLatin1String(name));
}

QStringList createStatements(const SqlDialect &dialect) {
    QStringList statements;
    for (const Table &table : allTables) {
        QStringList columns;
        for (const Column &column : table.columns)
            columns << quoted(column.name) + u' ' + typeSql(column.type, dialect);
        statements << QStringLiteral("CREATE TABLE %1 (%2)")
                          .arg(quoted(table.name), columns.join(QStringLiteral(", ")));
    }
    for (const auto &index : indexes)
        statements << QStringLiteral("CREATE INDEX ix_%1_%2 ON %3 (%4)")
                          .arg(QLatin1String(index[0]), QString::fromLatin1(index[1]).toLower(),
                               quoted(index[0]), quoted(index[1]));
    for (const QString &name : stampedTableNames())
        statements
            << QStringLiteral("INSERT INTO tabele (ime, milisecond) VALUES ('%1', 0)").arg(name);
    return statements;
}

void exec(QSqlDatabase &db, const QString &sql) {
    QSqlQuery query(db);
    if (!query.exec(sql))
        throw UserError(query.lastError().text() + QStringLiteral("\n") + sql);
}

} // namespace

const QList<Table> &tables() {
    return allTables;
}

const QStringList &stampedTableNames() {
    static const QStringList names = {"COMPANY",       "COMPONENT",    "COMP_IN",   "COMP_OUT",
                                      "EMPLOYEE",      "GRUPE",        "PAYMENTS",  "FIRMDATA",
                                      "KONFIGURACIJE", "PROIZVODJACI", "DUGOVANJA", "POVERIOCI",
                                      "CUSTOMERS"};
    return names;
}

void create(QSqlDatabase &db, const SqlDialect &dialect) {
    exec(db, dialect.beginWriteTransaction());
    try {
        for (const QString &statement : createStatements(dialect))
            exec(db, statement);
        exec(db, QStringLiteral("COMMIT"));
    } catch (...) {
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        throw;
    }
}

bool exists(const QSqlDatabase &db) {
    return db.tables().contains(QStringLiteral("tabele"), Qt::CaseInsensitive);
}

} // namespace schema
