#pragma once

#include "lang/LanguageLine.h"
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

// The differences of an applied stocktake: columns c0 to c5 (component, book stock, counted,
// difference, buy price, value); the totals (pieces and value) as printed from the rows.
struct StocktakeReportTotals {
    QString title;
    QString pieces;
    QString value;
};
ReportDefinition stocktakeReport(const QImage &logo, const QDateTime &printedAt,
                                 const StocktakeReportTotals &totals);

// A plain table of any list: the columns side by side from the left in the widths given
// (points), the data columns named c0, c1, ...; under the rows a line of totals, the text of
// each column's total printed under it (empty: none).
struct TableReportColumn {
    LanguageLine title;
    double width;
    enum class Kind { Text, Number, Amount } kind = Kind::Text;
};
ReportDefinition tableReport(const QImage &logo, const QDateTime &printedAt, const QString &title,
                             const QList<TableReportColumn> &columns, const QStringList &totals);
