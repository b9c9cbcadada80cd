/*
 * Returns SQL subqueries that merge invoices with credit notes, negating the credit side so that a
 * plain sum over either one gives net sales. UNION ALL keeps identical rows, which UNION would
 * merge, so two equal documents both count.
 */
#include "data/TurnoverDocuments.h"

namespace turnover {

QString documentsTable() {
    return QStringLiteral(
        "(SELECT date_enter, kreiraoId, suma, ukupnaRazlikaUCeni FROM comp_out WHERE predracun=0 "
        "UNION ALL SELECT date_enter, f_seller_id, -suma, -ukupnaRazlikaUCeni FROM credit_notes)");
}

QString linesTable() {
    return QStringLiteral(
        "(SELECT o.out_id, o.date_enter, d.f_comp_id, d.col, d.price FROM comp_out o "
        "JOIN comp_out_data d ON d.f_out_id=o.out_id WHERE o.predracun=0 "
        "UNION ALL SELECT n.f_out_id, n.date_enter, l.f_comp_id, -l.col, l.price "
        "FROM credit_notes n JOIN credit_note_lines l ON l.f_credit_note_id=n.credit_note_id)");
}

// A sum over no rows is NULL, hence the coalesce to 0. The argument is pasted into the SQL
// unquoted.
QString creditedToCustomer(const QString &customerColumn) {
    return QStringLiteral(
               "coalesce((SELECT sum(n.suma) FROM credit_notes n WHERE n.customerId=%1), 0)")
        .arg(customerColumn);
}

} // namespace turnover
