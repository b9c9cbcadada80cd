#include "data/Schema.h"

#include "core/TextKeys.h"

#include <QHash>

namespace schema {
namespace {

using T = ColumnType;

// The amounts of a stored sale document, as the sale's arithmetic stores them: an invoice's
// and a credit note's alike.
const QList<Column> documentAmounts = {
    {"samoSuma", T::Float},      {"porez", T::Float},      {"porezIznos", T::Float},
    {"rabat", T::Float},         {"rabatIznos", T::Float}, {"vat", T::Float},
    {"vatIznos", T::Float},      {"gst", T::Float},        {"gstIznos", T::Float},
    {"pst", T::Float},           {"pstIznos", T::Float},   {"discount", T::Float},
    {"discountIznos", T::Float}, {"suma", T::Float},       {"ukupnaRazlikaUCeni", T::Float},
};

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
      {"kreiraoId", T::Integer},
      {"username_key", T::FoldedKey},
      {"username_sort", T::SortKey},
      {"first_name_key", T::FoldedKey},
      {"first_name_sort", T::SortKey},
      {"last_name_key", T::FoldedKey},
      {"last_name_sort", T::SortKey}}},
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
      {"kreiraoId", T::Integer},
      {"import_batch", T::Integer, 3},
      {"company_name_key", T::FoldedKey},
      {"company_name_sort", T::SortKey},
      // The supplier's warranty in months on what it delivers; 0: none known.
      {"warranty_months", T::Integer, 8}}},
    {"grupe",
     {{"group_id", T::AutoId},
      {"group_name", T::Text},
      {"default", T::YesNo},
      {"random", T::Integer},
      {"kreiraoId", T::Integer},
      {"import_batch", T::Integer, 3},
      {"group_name_key", T::FoldedKey},
      {"group_name_sort", T::SortKey},
      // The customer's warranty in months of the group's components; 0: the shop's.
      {"warranty_months", T::Integer, 8},
      // Every piece of the group's components is received by its serial number.
      {"serials_required", T::YesNo, 8}}},
    {"proizvodjaci",
     {{"id", T::AutoId},
      {"naziv", T::Text},
      {"random", T::Integer},
      {"kreiraoId", T::Integer},
      {"import_batch", T::Integer, 3},
      {"naziv_key", T::FoldedKey},
      {"naziv_sort", T::SortKey}}},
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
      {"kreiraoId", T::Integer},
      {"import_batch", T::Integer, 3},
      {"comp_name_key", T::FoldedKey},
      {"comp_name_sort", T::SortKey},
      {"barkod_key", T::FoldedKey},
      // The stock to order at (0: none) and to order up to.
      {"min_stock", T::Integer, 6},
      {"max_stock", T::Integer, 6},
      // The customer's warranty in months; 0: the group's.
      {"warranty_months", T::Integer, 8}}},
    {"comp_in",
     {{"in_id", T::AutoId},
      {"date_enter", T::DateTime},
      {"suma", T::Float},
      {"f_company_id", T::Integer},
      {"payed", T::Text},
      {"payed_date", T::DateTime},
      {"random", T::Integer},
      {"kreiraoId", T::Integer},
      // The supplier's warranty on this delivery; 0: the supplier's usual one.
      {"supplier_warranty_months", T::Integer, 8}}},
    {"comp_in_data",
     {{"f_in_id", T::Integer},
      {"f_comp_id", T::Integer},
      {"col", T::Integer},
      {"price", T::Float}}},
    {"comp_out",
     QList<Column>{{"out_id", T::AutoId},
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
                   {"out_sifra", T::Text}} +
         documentAmounts +
         QList<Column>{
             {"payed", T::Text},
             {"payed_date", T::DateTime},
             {"comment", T::Text},
             {"komentar", T::Text},
             {"random", T::Integer},
             {"customer_name_key", T::FoldedKey},
             {"f_config_name_key", T::FoldedKey},
             {"out_sifra_key", T::FoldedKey},
             // 0, or the document's own id where its number repeated an earlier document's before
             // the database refused repeated numbers: such documents keep the number they carry.
             {"out_sifra_repeat", T::Integer, 4}}},
    {"comp_out_data",
     {{"f_out_id", T::Integer},
      {"f_comp_id", T::Integer},
      {"col", T::Integer},
      {"price", T::Float},
      {"rabatStavka", T::Float},
      {"serijskiBroj", T::Text},
      // The buy price when sold: a re-save keeps the sale's profit. Unknown (NULL) for the
      // lines of an older database.
      {"buy_price", T::OptionalFloat, 5}}},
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
      {"konfActive", T::YesNo},
      {"config_name_key", T::FoldedKey},
      {"config_name_sort", T::SortKey}}},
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
      {"kreiraoId", T::Integer},
      {"import_batch", T::Integer, 3},
      {"naziv_key", T::FoldedKey},
      {"naziv_sort", T::SortKey},
      {"grad_key", T::FoldedKey},
      {"kontakt_key", T::FoldedKey},
      {"vatnumber_key", T::FoldedKey}}},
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
      {"f_kreirao_id", T::Integer},
      {"naziv_key", T::FoldedKey},
      {"naziv_sort", T::SortKey}}},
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
    {"firmData", {{"firma", T::Text}, {"garancija", T::Text}, {"random", T::Integer, 4}}},
    {"tabele", {{"ime", T::Text}, {"milisecond", T::Integer}}},
    // One row per import run; undone marks a batch taken back.
    {"import_batches",
     {{"batch_id", T::AutoId},
      {"kind", T::Text},
      {"file_name", T::Text},
      {"date_enter", T::DateTime},
      {"undone", T::YesNo},
      {"kreiraoId", T::Integer}},
     3},
    // The values a batch overwrote in a stored row (JSON of column: value) and the stamp it
    // wrote, so that undoing it can tell whether anyone changed the row since.
    {"import_changes",
     {{"f_batch_id", T::Integer},
      {"table_name", T::Text},
      {"row_id", T::Integer},
      {"old_values", T::Text},
      {"new_stamp", T::Integer}},
     3},
    // Every change of a component's stock, never changed or deleted: the pieces (negative
    // when taken), the stock after it, why (stockledger's causes) and by which document and
    // employee.
    {"stock_ledger",
     {{"ledger_id", T::AutoId},
      {"f_comp_id", T::Integer},
      {"pieces", T::Integer},
      {"balance_after", T::Integer},
      {"cause", T::Integer},
      {"f_document_id", T::Integer},
      {"f_employee_id", T::Integer},
      {"date_enter", T::DateTime}},
     6},
    // A count of the stock: started for all components or some groups (their ids, comma
    // separated; empty for all), counted, then applied or cancelled.
    {"stocktakes",
     {{"stocktake_id", T::AutoId},
      {"date_enter", T::DateTime},
      {"group_ids", T::Text},
      {"status", T::Integer}, // 0 counting, 1 applied, 2 cancelled
      {"applied_date", T::DateTime},
      {"kreiraoId", T::Integer},
      {"random", T::Integer}},
     6},
    // One component of a count: its stock when the count started, the pieces counted (none
    // until counted), and once applied the stock then, the adjustment and the buy price.
    {"stocktake_lines",
     {{"f_stocktake_id", T::Integer},
      {"f_comp_id", T::Integer},
      {"book_at_start", T::Integer},
      {"counted", T::Integer},
      {"is_counted", T::YesNo},
      {"book_at_apply", T::Integer},
      {"adjustment", T::Integer},
      {"buy_price", T::Float}},
     6},
    // A credit note: goods of one invoice taken back. The invoice's number, date and customer
    // are copied, so the note reads the same whatever happens to the invoice later. The
    // amounts are those of comp_out, for the pieces taken back; the seller is the invoice's,
    // whose turnover and salary the note lowers.
    {"credit_notes",
     QList<Column>{
         {"credit_note_id", T::AutoId},
         {"note_number", T::Text},
         {"date_enter", T::DateTime},
         {"f_out_id", T::Integer},
         {"invoice_number", T::Text},
         {"invoice_date", T::DateTime},
         {"customerId", T::Integer},
         {"customer_name", T::Text},
         {"customer_address", T::Text},
         {"customer_city", T::Text},
         {"customer_vatNumber", T::Text},
         {"customer_pdvNumber", T::Text},
         {"kreiraoId", T::Integer},
         {"f_seller_id", T::Integer},
         {"reason", T::Text},
         {"refund_as_claim", T::YesNo}, // false: paid back in cash
         {"f_debt_id", T::Integer}} +   // the debts entry of a refund left as a claim, else 0
         documentAmounts +
         QList<Column>{{"random", T::Integer}, {"note_number_key", T::FoldedKey}},
     7},
    // A line of a credit note: pieces of one invoice line (component, unit price and rebate)
    // taken back, at that line's amounts; back in stock or not (a faulty piece).
    {"credit_note_lines",
     {{"f_credit_note_id", T::Integer},
      {"f_comp_id", T::Integer},
      {"col", T::Integer},
      {"price", T::Float},
      {"rabatStavka", T::Float},
      {"buy_price", T::Float},
      {"back_to_stock", T::YesNo},
      {"serijskiBroj", T::Text}},
     7},
    // Each serial number taken back, once per invoice whichever workstation takes it.
    {"credit_note_serials",
     {{"f_credit_note_id", T::Integer},
      {"f_out_id", T::Integer},
      {"f_comp_id", T::Integer},
      {"serial", T::Text},
      {"serial_key", T::FoldedKey}},
     7},
    // A piece known by its serial number: received (and from whom, with the supplier's
    // warranty), sold (to whom, with the customer's warranty), on a claim, or gone.
    {"serial_numbers",
     {{"serial_id", T::AutoId},
      {"f_comp_id", T::Integer},
      {"serial", T::Text},
      {"status", T::Integer}, // serialregistry::Status
      {"f_in_id", T::Integer},
      {"received_date", T::DateTime},
      {"supplier_warranty_until", T::DateTime},
      {"f_out_id", T::Integer},
      {"sold_date", T::DateTime},
      {"customer_warranty_until", T::DateTime},
      {"f_replaces_id", T::Integer}, // the piece this one replaced on a claim
      {"random", T::Integer},
      {"serial_key", T::FoldedKey}},
     8},
    // What happened to a piece, in order: never changed or deleted.
    {"serial_events",
     {{"event_id", T::AutoId},
      {"f_serial_id", T::Integer},
      {"event", T::Integer}, // serialregistry::Event
      {"f_document_id", T::Integer},
      {"document_text", T::Text},
      {"date_enter", T::DateTime},
      {"f_employee_id", T::Integer}},
     8},
    // A faulty piece brought back: from the counter to the supplier and back to the customer.
    {"claims",
     {{"claim_id", T::AutoId},
      {"claim_number", T::Text},
      {"f_serial_id", T::Integer},
      {"f_comp_id", T::Integer},
      {"f_out_id", T::Integer},
      {"customer_name", T::Text},
      {"customer_phone", T::Text},
      {"fault", T::Text},
      {"accessories", T::Text},
      {"in_warranty", T::YesNo},
      {"status", T::Integer}, // ClaimStatus
      {"f_company_id", T::Integer},
      {"supplier_in_warranty", T::YesNo},
      {"outcome", T::Integer}, // ClaimOutcome
      {"f_replacement_id", T::Integer},
      {"date_received", T::DateTime},
      {"date_checked", T::DateTime},
      {"date_sent", T::DateTime},
      {"date_back", T::DateTime},
      {"date_handed", T::DateTime},
      {"kreiraoId", T::Integer},
      {"random", T::Integer},
      {"claim_number_key", T::FoldedKey}},
     8},
};

// Equality and prefix searches by name use the folded keys, lists the sort keys, also after
// the filters they apply (active, group). Keys searched only for contained text get no
// index: none serves such a search.
const QList<Index> allIndexes = {
    {"ix_employee_username_key", "employee", "username_key", true},
    {"ix_employee_username_sort", "employee", "username_sort"},
    {"ix_employee_first_name_sort", "employee", "first_name_sort, last_name_sort"},
    {"ix_employee_last_name_sort", "employee", "last_name_sort"},
    {"ix_company_company_name_key", "company", "company_name_key", true},
    {"ix_company_company_name_sort", "company", "company_name_sort"},
    {"ix_grupe_group_name_key", "grupe", "group_name_key", true},
    {"ix_grupe_group_name_sort", "grupe", "group_name_sort"},
    {"ix_proizvodjaci_naziv_key", "proizvodjaci", "naziv_key", true},
    {"ix_proizvodjaci_naziv_sort", "proizvodjaci", "naziv_sort"},
    {"ix_component_comp_name_key", "component", "comp_name_key", true},
    {"ix_component_comp_name_sort", "component", "comp_name_sort"},
    {"ix_component_active_name", "component", "aktivna, comp_name_sort"},
    {"ix_component_group_active_name", "component", "f_group_id, aktivna, comp_name_sort"},
    {"ix_component_f_proizvodjac_id", "component", "f_proizvodjac_Id"},
    {"ix_component_active_number", "component", "aktivna, number"},
    {"ix_component_barkod_key", "component", "barkod_key", true, "barkod_key <> ''"},
    {"ix_comp_in_date_enter", "comp_in", "date_enter"},
    {"ix_comp_in_f_company_id", "comp_in", "f_company_id"},
    {"ix_comp_in_data_f_in_id", "comp_in_data", "f_in_id"},
    {"ix_comp_in_data_f_comp_id", "comp_in_data", "f_comp_id"},
    {"ix_comp_out_date_enter", "comp_out", "date_enter"},
    // Covers the overviews and salaries: the invoices of a period, read from the index alone.
    {"ix_comp_out_sales_by_date", "comp_out",
     "predracun, date_enter, kreiraoId, suma, ukupnaRazlikaUCeni"},
    // Covers the turnover of a customer: sum(suma) read from the index alone.
    {"ix_comp_out_customer_suma", "comp_out", "customerId, suma"},
    {"ix_comp_out_kreiraoid", "comp_out", "kreiraoId"},
    {"ix_comp_out_f_config_name_key", "comp_out", "f_config_name_key"},
    {"ix_comp_out_out_sifra_key", "comp_out", "out_sifra_key"},
    // No invoice number on two documents, whichever workstations store them at once.
    {invoiceNumberIndex, "comp_out", "out_sifra_key, out_sifra_repeat", true,
     "out_sifra_key <> ''"},
    // The lines of a sale; covers what the overviews sum of them.
    {"ix_comp_out_data_lines", "comp_out_data", "f_out_id, f_comp_id, col, price"},
    {"ix_comp_out_data_f_comp_id", "comp_out_data", "f_comp_id"},
    {"ix_rate_f_comp_out_id", "rate", "f_comp_out_id"},
    {"ix_konfiguracije_config_name_key", "konfiguracije", "config_name_key"},
    {"ix_konfiguracije_config_name_sort", "konfiguracije", "config_name_sort"},
    {"ix_konfiguracije_f_component_id", "konfiguracije", "f_component_id"},
    {"ix_customers_naziv_key", "customers", "naziv_key"},
    {"ix_customers_naziv_sort", "customers", "naziv_sort"},
    {"ix_customers_grad_key", "customers", "grad_key"},
    {"ix_customers_kontakt_key", "customers", "kontakt_key"},
    {"ix_customers_vatnumber_key", "customers", "vatnumber_key"},
    {"ix_poverioci_naziv_key", "poverioci", "naziv_key", true},
    {"ix_poverioci_naziv_sort", "poverioci", "naziv_sort"},
    {"ix_dugovanja_f_duznik_id", "dugovanja", "f_duznik_id"},
    {"ix_dugovanja_datum", "dugovanja", "datum"},
    {"ix_payments_f_employee_id", "payments", "f_employee_id"},
    {"ix_tabele_ime", "tabele", "ime"},
    {"ix_import_changes_f_batch_id", "import_changes", "f_batch_id, table_name"},
    // Covering: checking the stock runs through a component's rows in order from the index
    // alone (a seventh of the time of a look-up per row on a large shop).
    {"ix_stock_ledger_component", "stock_ledger", "f_comp_id, ledger_id, pieces, balance_after"},
    {"ix_stock_ledger_document", "stock_ledger", "cause, f_document_id"},
    {"ix_stocktake_lines_component", "stocktake_lines", "f_stocktake_id, f_comp_id", true},
    // No credit-note number twice, whichever workstations store them at once.
    {"ix_credit_notes_number", "credit_notes", "note_number_key", true},
    {"ix_credit_notes_invoice", "credit_notes", "f_out_id"},
    // The overviews: the credit notes of a period, read from the index alone.
    {"ix_credit_notes_by_date", "credit_notes",
     "date_enter, f_seller_id, suma, ukupnaRazlikaUCeni"},
    {"ix_credit_notes_customer", "credit_notes", "customerId, suma"},
    {"ix_credit_note_lines_note", "credit_note_lines", "f_credit_note_id"},
    {"ix_credit_note_lines_component", "credit_note_lines", "f_comp_id"},
    {"ix_credit_note_serials_serial", "credit_note_serials", "f_out_id, serial_key", true},
    // One piece per serial number of a component, whichever workstations receive it.
    {"ix_serial_numbers_serial", "serial_numbers", "f_comp_id, serial_key", true},
    {"ix_serial_numbers_key", "serial_numbers", "serial_key"},
    {"ix_serial_numbers_sale", "serial_numbers", "f_out_id"},
    {"ix_serial_numbers_receipt", "serial_numbers", "f_in_id"},
    {"ix_serial_events_serial", "serial_events", "f_serial_id, event_id"},
    {"ix_claims_number", "claims", "claim_number_key", true},
    {"ix_claims_status", "claims", "status, date_received"},
    {"ix_claims_serial", "claims", "f_serial_id"},
    // One count open at a time, also when two workstations start one at once.
    {"ix_stocktakes_open", "stocktakes", "status", true, "status=0"},
};

QString typeSql(ColumnType type, const SqlDialect &dialect) {
    switch (type) {
    case T::AutoId:
        return dialect.autoIdType();
    case T::Integer:
        return dialect.integerType() + QStringLiteral(" NOT NULL DEFAULT 0");
    case T::Float:
        return QStringLiteral("DOUBLE PRECISION NOT NULL DEFAULT 0");
    case T::OptionalFloat:
        return QStringLiteral("DOUBLE PRECISION");
    case T::YesNo:
        return QStringLiteral("INTEGER NOT NULL DEFAULT 0");
    case T::DateTime:
        return dialect.dateTimeType();
    case T::Text:
        return dialect.textType() + QStringLiteral(" NOT NULL DEFAULT ''");
    case T::FoldedKey:
    case T::SortKey:
        return dialect.keyTextType() + QStringLiteral(" NOT NULL DEFAULT ''");
    }
    return {};
}

// A key column and the text column it is computed from.
struct KeyColumn {
    QString source;
    QString key;
    ColumnType type;
};

QString sourceOfKey(const Column &column) {
    const QString name = QString::fromLatin1(column.name);
    return name.left(name.lastIndexOf(u'_'));
}

// The key columns of every table, by lower-case table name (SQL names ignore case).
const QHash<QString, QList<KeyColumn>> &keyColumnsByTable() {
    static const QHash<QString, QList<KeyColumn>> keys = [] {
        QHash<QString, QList<KeyColumn>> byTable;
        for (const Table &table : allTables)
            for (const Column &column : table.columns)
                if (column.type == T::FoldedKey || column.type == T::SortKey)
                    byTable[QString::fromLatin1(table.name).toLower()].append(
                        {sourceOfKey(column), QString::fromLatin1(column.name), column.type});
        return byTable;
    }();
    return keys;
}

QString keyColumnOfType(const QString &table, const QString &column, ColumnType type) {
    for (const KeyColumn &key : keyColumnsByTable().value(table.toLower()))
        if (key.type == type && key.source.compare(column, Qt::CaseInsensitive) == 0)
            return key.key;
    return {};
}

} // namespace

const QList<Table> &tables() {
    return allTables;
}

const QList<Index> &indexes() {
    return allIndexes;
}

const QStringList &stampedTableNames() {
    static const QStringList names = {"COMPANY",       "COMPONENT",    "COMP_IN",   "COMP_OUT",
                                      "EMPLOYEE",      "GRUPE",        "PAYMENTS",  "FIRMDATA",
                                      "KONFIGURACIJE", "PROIZVODJACI", "DUGOVANJA", "POVERIOCI",
                                      "CUSTOMERS"};
    return names;
}

std::optional<ColumnType> columnType(const QString &table, const QString &column) {
    for (const Table &t : allTables) {
        if (table.compare(QLatin1String(t.name), Qt::CaseInsensitive) != 0)
            continue;
        for (const Column &c : t.columns)
            if (column.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0)
                return c.type;
    }
    return std::nullopt;
}

QString keyColumnOf(const QString &table, const QString &column) {
    return keyColumnOfType(table, column, T::FoldedKey);
}

QString sortColumnOf(const QString &table, const QString &column) {
    return keyColumnOfType(table, column, T::SortKey);
}

QString idColumnOf(const QString &table) {
    for (const Table &t : allTables)
        if (table.compare(QLatin1String(t.name), Qt::CaseInsensitive) == 0)
            for (const Column &c : t.columns)
                if (c.type == T::AutoId)
                    return QString::fromLatin1(c.name);
    return {};
}

void addKeyColumns(const QString &table, QVariantMap &values) {
    for (const KeyColumn &key : keyColumnsByTable().value(table.toLower())) {
        const auto source = values.constFind(key.source);
        if (source == values.cend())
            continue;
        const QString text = source->toString();
        values.insert(key.key, key.type == T::FoldedKey ? kovrel::foldedKey(text)
                                                        : kovrel::ShopAlphabet::sortKey(text));
    }
}

QString createTableStatement(const Table &table, const QString &name, const SqlDialect &dialect) {
    QStringList columns;
    for (const Column &column : table.columns)
        columns << dialect.declaredName(QString::fromLatin1(column.name)) + u' ' +
                       typeSql(column.type, dialect);
    return QStringLiteral("CREATE TABLE %1 (%2)")
        .arg(dialect.declaredName(name), columns.join(QStringLiteral(", ")));
}

QString addColumnStatement(const Table &table, const Column &column, const SqlDialect &dialect) {
    return QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
        .arg(dialect.declaredName(QString::fromLatin1(table.name)),
             dialect.declaredName(QString::fromLatin1(column.name)), typeSql(column.type, dialect));
}

QString createIndexStatement(const Index &index) {
    QString sql =
        QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
            .arg(index.unique ? QStringLiteral("UNIQUE ") : QString(), QLatin1String(index.name),
                 SqlDialect::quotedName(QString::fromLatin1(index.table)),
                 QLatin1String(index.columns));
    if (index.where)
        sql += QStringLiteral(" WHERE ") + QLatin1String(index.where);
    return sql;
}

QStringList createStatements(const SqlDialect &dialect) {
    QStringList statements;
    for (const Table &table : allTables)
        statements << createTableStatement(table, QString::fromLatin1(table.name), dialect);
    for (const Index &index : allIndexes)
        statements << createIndexStatement(index);
    statements << dialect.searchIndexStatements();
    for (const QString &name : stampedTableNames())
        statements
            << QStringLiteral("INSERT INTO tabele (ime, milisecond) VALUES ('%1', 0)").arg(name);
    statements << dialect.markSchemaStatements(currentVersion, applicationId);
    return statements;
}

} // namespace schema
