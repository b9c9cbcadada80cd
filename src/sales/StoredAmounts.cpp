/*
 * Copies the fifteen amount columns of one stored document row into a StoredSaleAmounts, each read
 * as a double.
 */
#include "sales/StoredAmounts.h"

#include <QSqlRecord>

StoredSaleAmounts storedAmountsOf(const QSqlRecord &row) {
    const auto value = [&row](const char *column) { return row.value(column).toDouble(); };
    StoredSaleAmounts a;
    a.rowsSum = value("samoSuma");
    a.turnoverTax = value("porez");
    a.turnoverTaxAmount = value("porezIznos");
    a.rebate = value("rabat");
    a.rebateAmount = value("rabatIznos");
    a.vat = value("vat");
    a.vatAmount = value("vatIznos");
    a.gst = value("gst");
    a.gstAmount = value("gstIznos");
    a.pst = value("pst");
    a.pstAmount = value("pstIznos");
    a.discount = value("discount");
    a.discountAmount = value("discountIznos");
    a.total = value("suma");
    a.margin = value("ukupnaRazlikaUCeni");
    return a;
}
