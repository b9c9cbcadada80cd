#pragma once

#include "print/Report.h"

#include <QDateTime>
#include <QImage>

// The printed lists of the catalogue screens. Each takes the rows of the screen's list (its
// filter and order) as ReportData with the columns named below.

// The shop's logo, logo.jpg in the installation folder; a null image when there is none or it
// is not a picture.
QImage shopLogo(const QString &installationFolder);

// Columns Comp_name, Number, Buy_price, Sell_price, Group_name.
ReportDefinition componentListReport(const QImage &logo);
// Columns company_name, phone, Contact_person, Address, City, Mobile, Fax, Email, Webcity.
ReportDefinition companyListReport(const QImage &logo, const QDateTime &printedAt);
// Columns First_name, Last_name, Username, Phone, Email, Address, City.
ReportDefinition employeeListReport(const QImage &logo);

// The account card of one creditor or debtor: the entries of the debts screen's list, the
// party's name and the three totals as the screen shows them.
struct DebtCardTotals {
    QString partyName;
    QString debts;
    QString claims;
    QString balance;
};
// Columns Datum (a date), opis, Dugovanje, Potraznja.
ReportDefinition debtCardReport(const QImage &logo, const QDateTime &printedAt,
                                const DebtCardTotals &totals);

// The sheet a stocktake is counted on: columns Bar_code, Comp_name, Group_name, and an empty
// box for the pieces counted. `title` names the count.
ReportDefinition countSheetReport(const QImage &logo, const QDateTime &printedAt,
                                  const QString &title);

// The differences of an applied stocktake: columns Comp_name, Book, Counted, Difference,
// Buy_price, Value; the totals (pieces and value) as printed from the rows above.
struct StocktakeReportTotals {
    QString title;
    QString pieces;
    QString value;
};
ReportDefinition stocktakeReport(const QImage &logo, const QDateTime &printedAt,
                                 const StocktakeReportTotals &totals);
