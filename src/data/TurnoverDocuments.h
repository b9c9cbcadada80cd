#pragma once

#include <QString>

// What the shop sold in a period is its invoices less its credit notes. The overviews of
// turnover, profit, sold components and salaries read these tables instead of the invoices
// alone, so a credit note counts against the period of its own date.
namespace turnover {

// The invoices (pro-forma invoices never count) and the credit notes as one table, a credit
// note's amounts negative and counted to the seller of its invoice. Columns: date_enter,
// kreiraoId, suma, ukupnaRazlikaUCeni. A condition on date_enter reaches both parts, and
// each part is read from its covering index.
QString documentsTable();

// The lines sold and the lines taken back, a credit note's pieces negative and dated by the
// note. Columns: out_id (the invoice), date_enter, f_comp_id, col, price.
QString linesTable();

// The credit notes' amount of customer `customerColumn` (an SQL expression), 0 when none: to
// be taken from what the customer's invoices add up to.
QString creditedToCustomer(const QString &customerColumn);

} // namespace turnover
