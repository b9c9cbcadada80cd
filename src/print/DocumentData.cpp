/*
 * Reads from the database the rows that printed receipts, invoices and credit notes are filled
 * from, plus their extra pieces: instalments, credit note headings, firm and warranty texts, and
 * the sale's comment. Invoices and credit notes both pass through documentRows, which turns a
 * query with comp_out column names into 34 report columns with computed totals, scaled by a
 * multiplier. Warranty ends for invoice lines are gathered into a hash before the lines' query
 * runs. The lines' rows are then labelled through a callback that documentRows calls for each row.
 */
#include "print/DocumentData.h"

#include "data/Database.h"
#include "data/SerialRegistry.h"
#include "data/SqlDialect.h"
#include "lang/LanguageLine.h"
#include "lang/LanguageTable.h"
#include "print/ReportText.h"

#include <QHash>
#include <QSqlQuery>
#include <QSqlRecord>
#include <functional>

// Joins the receipt with its lines, components and supplier, ordered by the components' sort
// names. An unknown receipt gives an empty row list.
ReportData DocumentData::receiptRows(int receiptId) {
    QSqlQuery query = m_db.run(
        QStringLiteral("SELECT comp_in.in_id, company.company_name, company.address, "
                       "company.city, company.phone, comp_in.payed, comp_in.payed_date, "
                       "comp_in.suma, component.comp_name, comp_in_data.col, comp_in_data.price "
                       "FROM comp_in JOIN comp_in_data ON comp_in.in_id=comp_in_data.f_in_id "
                       "JOIN component ON comp_in_data.f_comp_id=component.comp_id "
                       "JOIN company ON comp_in.f_company_id=company.company_id "
                       "WHERE comp_in.in_id=:in_id ORDER BY component.comp_name_sort"),
        {{"in_id", receiptId}});
    QList<QVariantList> rows;
    while (query.next()) {
        QVariantList row;
        // Reads the 11 selected columns by position, in the order of the SELECT and of the column
        // names below.
        for (int c = 0; c < 11; ++c)
            row << query.value(c);
        // Column 6 is comp_in.payed_date, the only date here, converted from the database's form.
        row[6] = SqlDialect::fromDbDate(row.at(6));
        rows << row;
    }
    return ReportData({"In_id", "Company_name", "Address", "City", "Phone", "payed", "payed_date",
                       "Suma", "Comp_name", "col", "price"},
                      rows);
}

namespace {

// The sale's columns as they are stored, and the amounts among them.
const QStringList saleColumns = {"out_id",
                                 "customer_name",
                                 "customer_address",
                                 "customer_city",
                                 "customer_vatNumber",
                                 "customer_pdvNumber",
                                 "predracun",
                                 "out_sifra",
                                 "date_enter",
                                 "payed",
                                 "payed_date",
                                 "samoSuma",
                                 "porez",
                                 "porezIznos",
                                 "rabat",
                                 "rabatIznos",
                                 "vat",
                                 "vatIznos",
                                 "gst",
                                 "gstIznos",
                                 "pst",
                                 "pstIznos",
                                 "discount",
                                 "discountIznos",
                                 "suma"};

double number(const QSqlQuery &query, const QString &column) {
    return query.value(column).toDouble();
}

} // namespace

namespace {

// The rows of a printed invoice or credit note from a query of the document's columns (as
// comp_out names them) and its lines.
// What follows a line's component name on paper (its warranty end), from the line's row.
using NameNote = std::function<QString(const QSqlQuery &)>;

// The query must name its columns as comp_out does (out_id, samoSuma, porezIznos, ...) and also
// provide price, col, rabatStavka, comp_name, maker, group_name and serijskiBroj. The values
// pushed below are positional and must stay in the order of this list.
ReportData documentRows(QSqlQuery &query, double multiplier, bool withManufacturers,
                        const NameNote &nameNote = {}) {
    const QStringList columns = {"Out_id",
                                 "Customer_name",
                                 "Customer_address",
                                 "Customer_city",
                                 "customer_vatNumber",
                                 "customer_pdvNumber",
                                 "predracun",
                                 "out_sifra",
                                 "Date_enter",
                                 "payed",
                                 "payed_date",
                                 "porez",
                                 "rabat",
                                 "vat",
                                 "gst",
                                 "pst",
                                 "discount",
                                 "Comp_name",
                                 "group_name",
                                 "col",
                                 "serijskiBroj",
                                 "Sell_price",
                                 "samoCena",
                                 "Suma",
                                 "sumaDelova",
                                 "porezSuma",
                                 "porezAndSuma",
                                 "porezAndSumaBelgija",
                                 "rabatAndSuma",
                                 "rabatSuma",
                                 "vatIznos",
                                 "gstSuma",
                                 "pstSuma",
                                 "discountSuma"};
    QList<QVariantList> rows;
    while (query.next()) {
        const double price = number(query, "price");
        const double quantity = number(query, "col");
        // Line total after the line's own rebate percent: price 10, quantity 3 and rabatStavka 20
        // give 30 - 6 = 24.
        const double lineTotal =
            price * quantity - price * quantity * number(query, "rabatStavka") / 100;
        const double parts = number(query, "samoSuma");
        const double tax = number(query, "porezIznos");
        const double rebate = number(query, "rabatIznos");
        const double vat = number(query, "vatIznos");
        const double gst = number(query, "gstIznos");
        const double pst = number(query, "pstIznos");
        const double discount = number(query, "discountIznos");
        QString name = query.value("comp_name").toString();
        const QString maker = query.value("maker").toString();
        // LEFT JOIN makes maker NULL for components without one, which reads as empty and leaves
        // the name as it is.
        if (withManufacturers && !maker.isEmpty())
            name = maker + u' ' + name;
        // The note goes on a new line below the name, and an empty note adds nothing.
        if (nameNote)
            if (const QString note = nameNote(query); !note.isEmpty())
                name += u'\n' + note;
        const double m = multiplier;
        // Header, totals and percentages repeat on every line. Only money amounts are scaled by
        // the multiplier; predracun becomes a bool and both dates are converted.
        // porezAndSumaBelgija carries the bare parts sum.
        rows << QVariantList{query.value("out_id"),
                             query.value("customer_name"),
                             query.value("customer_address"),
                             query.value("customer_city"),
                             query.value("customer_vatNumber"),
                             query.value("customer_pdvNumber"),
                             query.value("predracun").toInt() != 0,
                             query.value("out_sifra"),
                             SqlDialect::fromDbDate(query.value("date_enter")),
                             query.value("payed"),
                             SqlDialect::fromDbDate(query.value("payed_date")),
                             query.value("porez"),
                             query.value("rabat"),
                             query.value("vat"),
                             query.value("gst"),
                             query.value("pst"),
                             query.value("discount"),
                             name,
                             query.value("group_name"),
                             query.value("col"),
                             query.value("serijskiBroj"),
                             lineTotal * m,
                             price * m,
                             number(query, "suma") * m,
                             parts * m,
                             tax * m,
                             (parts + tax + gst + pst - discount - vat) * m,
                             parts * m,
                             (parts - rebate + gst + pst - discount - vat) * m,
                             rebate * m,
                             vat * m,
                             gst * m,
                             pst * m,
                             discount * m};
    }
    return ReportData(columns, rows);
}

} // namespace

// saleColumns prefixed with comp_out. make the header half of the SELECT. f_comp_id is selected so
// the warranty note can find each line's component.
ReportData DocumentData::invoiceRows(int saleId, double multiplier, bool withManufacturers,
                                     std::optional<int> shopWarrantyMonths) {
    // The warranty ends are read before the lines: no statement may run while the lines'
    // query is read (the server drops its rows).
    const QHash<int, QDate> warrantyEnds =
        shopWarrantyMonths ? lineWarrantyEnds(saleId, *shopWarrantyMonths) : QHash<int, QDate>();
    QStringList selected;
    for (const QString &column : saleColumns)
        selected << QStringLiteral("comp_out.") + column;
    QSqlQuery query =
        m_db.run(QStringLiteral(
                     "SELECT %1, component.comp_name, grupe.group_name, comp_out_data.col, "
                     "comp_out_data.price, comp_out_data.rabatStavka, comp_out_data.serijskiBroj, "
                     "component.comp_name_sort, proizvodjaci.naziv AS maker, "
                     "comp_out_data.f_comp_id "
                     "FROM comp_out JOIN comp_out_data ON comp_out.out_id=comp_out_data.f_out_id "
                     "JOIN component ON comp_out_data.f_comp_id=component.comp_id "
                     "JOIN grupe ON component.f_group_id=grupe.group_id "
                     "LEFT JOIN proizvodjaci ON component.f_proizvodjac_Id=proizvodjaci.id "
                     "WHERE comp_out.out_id=:out_id ORDER BY grupe.group_name_sort, "
                     "component.comp_name_sort")
                     .arg(selected.join(QStringLiteral(", "))),
                 {{"out_id", saleId}});
    // Without warranty months no note callback is given, so names print as they are.
    if (!shopWarrantyMonths)
        return documentRows(query, multiplier, withManufacturers);
    // The lambda holds warrantyEnds by reference; documentRows calls it only while running, before
    // this function returns. A component without a valid end gets no note.
    return documentRows(query, multiplier, withManufacturers, [&](const QSqlQuery &line) {
        const QDate end = warrantyEnds.value(line.value("f_comp_id").toInt());
        return end.isValid() ? kovrel::lang(LanguageLine::WarrantyUntil).arg(printedDate(end))
                             : QString();
    });
}

// The rows are copied into a list first because warrantyEnd runs its own statements, which must
// not run while this query is still being read. DISTINCT gives each component of the sale once.
QHash<int, QDate> DocumentData::lineWarrantyEnds(int saleId, int shopMonths) {
    QList<std::pair<int, QDate>> lines;
    QSqlQuery query = m_db.run(
        QStringLiteral("SELECT DISTINCT d.f_comp_id, o.date_enter FROM comp_out_data d JOIN "
                       "comp_out o ON o.out_id=d.f_out_id WHERE d.f_out_id=:id"),
        {{"id", saleId}});
    while (query.next())
        lines.append({query.value(0).toInt(), SqlDialect::fromDbDate(query.value(1)).date()});
    QHash<int, QDate> ends;
    for (const auto &[componentId, saleDate] : lines)
        ends.insert(componentId, warrantyEnd(saleId, componentId, saleDate, shopMonths));
    return ends;
}

// The latest warranty end of the line's pieces known by serial number; without any, the
// sale date plus the component's (its group's, the shop's) months.
QDate DocumentData::warrantyEnd(int saleId, int componentId, const QDate &saleDate,
                                int shopMonths) {
    // Only pieces in statuses 1 and 2 count; with none, max() yields NULL and the fallback below
    // applies.
    const QVariant known =
        m_db.scalar(QStringLiteral("SELECT max(customer_warranty_until) FROM serial_numbers WHERE "
                                   "f_out_id=:sale AND f_comp_id=:comp AND status IN (1, 2)"),
                    {{"sale", saleId}, {"comp", componentId}});
    if (!known.isNull())
        return SqlDialect::fromDbDate(known).date();
    // A component missing from the result reads as 0 months.
    const int months =
        serialregistry::customerWarrantyMonths(m_db, {componentId}, shopMonths).value(componentId);
    // Zero months gives an invalid date, which invoiceRows prints as no warranty note.
    return months > 0 ? saleDate.addMonths(months) : QDate();
}

// A credit note prints like an invoice: its own number, and the copied customer of the invoice.
ReportData DocumentData::creditNoteRows(int creditNoteId) {
    // Columns are aliased to comp_out's names so documentRows reads them unchanged. predracun is
    // fixed to 0 and payed to 't', with the payment date taken as the note's date. LEFT JOINs with
    // coalesce keep lines whose component or group is gone, printing empty names.
    QSqlQuery query = m_db.run(
        QStringLiteral(
            "SELECT n.credit_note_id AS out_id, n.customer_name, n.customer_address, "
            "n.customer_city, n.customer_vatNumber, n.customer_pdvNumber, 0 AS predracun, "
            "n.note_number AS out_sifra, n.date_enter, 't' AS payed, n.date_enter AS payed_date, "
            "n.samoSuma, n.porez, n.porezIznos, n.rabat, n.rabatIznos, n.vat, n.vatIznos, n.gst, "
            "n.gstIznos, n.pst, n.pstIznos, n.discount, n.discountIznos, n.suma, "
            "coalesce(c.comp_name, '') AS comp_name, coalesce(g.group_name, '') AS group_name, "
            "l.col, l.price, l.rabatStavka, l.serijskiBroj, c.comp_name_sort, p.naziv AS maker "
            "FROM credit_notes n JOIN credit_note_lines l ON l.f_credit_note_id=n.credit_note_id "
            "LEFT JOIN component c ON c.comp_id=l.f_comp_id "
            "LEFT JOIN grupe g ON g.group_id=c.f_group_id "
            "LEFT JOIN proizvodjaci p ON p.id=c.f_proizvodjac_Id "
            "WHERE n.credit_note_id=:id ORDER BY g.group_name_sort, c.comp_name_sort"),
        {{"id", creditNoteId}});
    // No multiplier and no manufacturers for credit notes. The query has no f_comp_id, and no note
    // callback is passed.
    return documentRows(query, 1, false);
}

// An unknown credit note gives an empty heading instead of an error.
CreditNoteHeading DocumentData::creditNoteHeading(int creditNoteId) {
    const auto row = m_db.firstRow(
        QStringLiteral("SELECT note_number, invoice_number, invoice_date, reason FROM "
                       "credit_notes WHERE credit_note_id=:id"),
        {{"id", creditNoteId}});
    if (!row)
        return {};
    return {row->value(0).toString(), row->value(1).toString(),
            SqlDialect::fromDbDate(row->value(2)).date(), row->value(3).toString()};
}

QList<InvoiceInstalment> DocumentData::invoiceInstalments(int saleId, double multiplier) {
    QSqlQuery query = m_db.run(QStringLiteral("SELECT brojRate, datum, iznos, placeno FROM rate "
                                              "WHERE f_comp_out_id=:id ORDER BY brojRate"),
                               {{"id", saleId}});
    QList<InvoiceInstalment> instalments;
    // placeno counts as paid when it is not 0; the amount is scaled like the invoice's other
    // amounts.
    while (query.next())
        instalments.append({query.value(0).toInt(), SqlDialect::fromDbDate(query.value(1)).date(),
                            query.value(2).toDouble() * multiplier, query.value(3).toInt() != 0});
    return instalments;
}

// Only the first firmData row is used; without one both texts are empty.
std::pair<QString, QString> DocumentData::firmAndWarrantyTexts() {
    const auto row = m_db.firstRow(QStringLiteral("SELECT firma, garancija FROM firmData"));
    if (!row)
        return {};
    return {row->value(0).toString(), row->value(1).toString()};
}

QString DocumentData::saleComment(int saleId) {
    return m_db
        .scalar(QStringLiteral("SELECT komentar FROM comp_out WHERE out_id=:out_id"),
                {{"out_id", saleId}})
        .toString();
}

void DocumentData::storeSaleComment(int saleId, const QString &comment) {
    // The update runs inside a transaction through the Database helper.
    m_db.inTransaction([&] {
        m_db.run(QStringLiteral("UPDATE comp_out SET komentar=:komentar WHERE out_id=:out_id"),
                 {{"komentar", comment}, {"out_id", saleId}});
    });
}
