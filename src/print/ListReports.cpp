/*
 * Builds the printable report definitions for the catalogue lists out of a few local helpers.
 * addPageHeader, addTitle or addDatedHeaderAndTitle, and addColumnTitles each append a band to a
 * ReportDefinition, and the public functions then add a Detail band of fields per row and, for
 * some, a Summary band. Page breaks, repeated bands and row heights are left to layoutReport.
 * Several functions reach back into report.bands.last() to add to the page header, so they only
 * work when called right after addPageHeader. Every column title box is drawn at the same x and
 * width as its data field below it, so titles and values line up.
 */
#include "print/ListReports.h"

#include "lang/LanguageLine.h"
#include "lang/LanguageTable.h"
#include "print/ReportText.h"

#include <QDir>
#include <QImageReader>

namespace {

using kovrel::lang;
using Kind = ReportBand::Kind;

using namespace reportlayout;
// 396 = 528 × 0.75 and 48.75 = 65 × 0.75. The page header is made 6 points taller than this box so
// the next band does not touch the logo.
const QRectF logoBox(0, 0, 396, 48.75); // 528 x 65 screen pixels

// Logo at the top left and the page number at the top right, on every page.
void addPageHeader(ReportDefinition &report, const QImage &logo) {
    // No onEveryPage is set because the paginator places every PageHeader band on every page
    // anyway. The band is 48.75 + 6 = 54.75 points high.
    ReportBand &header = report.addBand(Kind::PageHeader, logoBox.height() + 6);
    header.add(ReportElement::picture(logoBox, logo));
    // The page number box is 120 points wide and flush with the right edge of the content width.
    // It sits on the first line, level with the top of the logo.
    header.add(ReportElement::pageNumber({report.contentWidth() - 120, 0, 120, lineHeight},
                                         pageText, reportFont(8)));
}

// One column heading: the language line to translate, the box it is drawn in, and its alignment.
// The default is left-aligned; amount columns pass `right`.
struct ColumnTitle {
    LanguageLine line;
    QRectF box;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
};

// Column titles between two horizontal lines, on every page.
void addColumnTitles(ReportDefinition &report, const QList<ColumnTitle> &titles) {
    // The band is lineHeight + 6 high. The upper rule is at y = 1 and the lower one at lineHeight
    // + 5. Each title box is moved down 3 points so the text sits midway between the two rules.
    ReportBand &band = report.addBand(Kind::ColumnHeader, lineHeight + 6);
    // The titles repeat on every page, so a list spanning several pages keeps its headings.
    band.onEveryPage = true;
    band.add(ReportElement::horizontalLine(1, report.contentWidth()));
    for (const ColumnTitle &title : titles)
        band.add(ReportElement::label(title.box.translated(0, 3), lang(title.line),
                                      reportFont(8, true), title.alignment));
    band.add(ReportElement::horizontalLine(lineHeight + 5, report.contentWidth()));
}

// A list column: a text too wide for its box ends with "…".
ReportElement elided(ReportElement element) {
    // Eliding is skipped at layout time when the element also wraps or is not a plain-text kind.
    // Setting it on such an element has no effect.
    element.elides = true;
    return element;
}

// Cuts the text to at most `limit` characters through shortenedTo, then elides whatever is still
// too wide for the box. Any earlier format of the element is replaced. The element keeps its font
// and box.
ReportElement shortened(ReportElement element, int limit) {
    element.format = [limit](const QString &text) { return shortenedTo(text, limit); };
    return elided(element);
}

// An amount column: wide enough for 99 999 999.99, never shortened.
ReportElement amount(const QRectF &box, const QString &column) {
    // This element does not elide. An amount wider than its box is printed whole and reported as
    // an overflow of the page rather than being cut.
    ReportElement element = ReportElement::field(box, column, reportFont(8), right);
    element.format = printedAmount;
    return element;
}

// The usual left-aligned, 8-point text column, elided to its box.
ReportElement textField(const QRectF &box, const QString &column) {
    return elided(ReportElement::field(box, column, reportFont(8)));
}

// The text is built per row by the given function from the row's context, then elided to the box
// like a text field.
ReportElement expression(const QRectF &box, std::function<QString(const ReportContext &)> text) {
    return elided(ReportElement::computed(box, std::move(text), reportFont(8)));
}

// A text read whole: it wraps and its row grows.
ReportElement wrapped(ReportElement element) {
    // The band grows to the wrapped height, and eliding no longer applies to the element.
    element.wordWrap = true;
    return element;
}

// The title spans the whole content width in a 24-point band, centred, 13-point bold. With
// onEveryPage false it appears only on the first page.
void addTitle(ReportDefinition &report, LanguageLine line, bool onEveryPage) {
    ReportBand &title = report.addBand(Kind::Title, 24);
    title.onEveryPage = onEveryPage;
    title.add(ReportElement::label({0, 2, report.contentWidth(), 20}, lang(line),
                                   reportFont(13, true), Qt::AlignHCenter | Qt::AlignVCenter));
}

} // namespace

// The file is looked for only in the given folder. Any read failure gives the null QImage that
// QImageReader::read returns, and the picture element is then empty.
QImage shopLogo(const QString &installationFolder) {
    QImageReader reader(QDir(installationFolder).filePath(QStringLiteral("logo.jpg")));
    reader.setDecideFormatFromContent(true); // any picture kept under the name logo.jpg
    return reader.read();
}

// The report title repeats on every page only for other lists; here it is printed once. The column
// titles are still repeated on every page.
ReportDefinition componentListReport(const QImage &logo) {
    ReportDefinition report;
    report.title = lang(LanguageLine::ComponentsListTitle);
    addPageHeader(report, logo);
    addTitle(report, LanguageLine::ComponentsListTitle, false);
    addColumnTitles(report, {{LanguageLine::Component, {0, 0, 220, lineHeight}},
                             {LanguageLine::Amount, {225, 0, 55, lineHeight}, right},
                             {LanguageLine::BuyPrice, {285, 0, 75, lineHeight}, right},
                             {LanguageLine::SellPrice, {365, 0, 75, lineHeight}, right},
                             {LanguageLine::Group, {450, 0, 90, lineHeight}}});
    // The component name is bold. It is cut to 35 characters and then elided to its 220-point box.
    ReportElement name = ReportElement::field({0, 0, 220, lineHeight}, QStringLiteral("Comp_name"),
                                              reportFont(8, true));
    // One line per row. The stock count is a right-aligned, elided field without the amount
    // format, while both prices go through printedAmount.
    report.addBand(Kind::Detail, lineHeight)
        .add(shortened(name, 35))
        .add(elided(ReportElement::field({225, 0, 55, lineHeight}, QStringLiteral("Number"),
                                         reportFont(8), right)))
        .add(amount({285, 0, 75, lineHeight}, QStringLiteral("Buy_price")))
        .add(amount({365, 0, 75, lineHeight}, QStringLiteral("Sell_price")))
        .add(textField({450, 0, 90, lineHeight}, QStringLiteral("Group_name")));
    return report;
}

// Each company takes three lines. The first holds name, phone and contact person in columns. The
// next two, indented 12 points across the full width, hold the address and the other contact
// details.
ReportDefinition companyListReport(const QImage &logo, const QDateTime &printedAt) {
    ReportDefinition report;
    report.title = lang(LanguageLine::SupplierCompaniesListTitle);
    addPageHeader(report, logo);
    // Adds to the page header band just appended, putting the print date and time under the page
    // number on the same right edge.
    report.bands.last().add(
        ReportElement::label({report.contentWidth() - 160, lineHeight, 160, lineHeight},
                             printedDateTime(printedAt), reportFont(8), right));
    addTitle(report, LanguageLine::SupplierCompaniesListTitle, true);
    addColumnTitles(report, {{LanguageLine::Company, {0, 0, 230, lineHeight}},
                             {LanguageLine::Phone, {235, 0, 120, lineHeight}},
                             {LanguageLine::ContactPerson, {360, 0, 180, lineHeight}}});
    // The full content width, used for the two indented lines, which end at the same right edge.
    const double width = report.contentWidth();
    ReportElement name = ReportElement::field({0, 0, 230, lineHeight},
                                              QStringLiteral("company_name"), reportFont(8, true));
    // Prints, for example, "Address:  " followed by the row's Address text. The label comes from
    // the language table, so its wording follows the chosen language.
    const auto addressLine = [](const ReportContext &row) {
        return lang(LanguageLine::Address) + QStringLiteral(":  ") +
               row.text(QStringLiteral("Address"));
    };
    const auto contactLine = [](const ReportContext &row) {
        // Five spaces separate the label-value pairs. An empty column still prints its label
        // followed by ":  ".
        const QString gap = QStringLiteral("     ");
        return lang(LanguageLine::City) + QStringLiteral(":  ") + row.text(QStringLiteral("City")) +
               gap + lang(LanguageLine::Mobile) + QStringLiteral(":  ") +
               row.text(QStringLiteral("Mobile")) + gap + lang(LanguageLine::Fax) +
               QStringLiteral(":  ") + row.text(QStringLiteral("Fax")) + gap +
               lang(LanguageLine::EMail) + QStringLiteral(":  ") +
               row.text(QStringLiteral("Email")) + gap + lang(LanguageLine::WebSite) +
               QStringLiteral(":  ") + row.text(QStringLiteral("Webcity"));
    };
    // 3 × lineHeight for the three text lines, plus 4 points of space before the next company.
    report.addBand(Kind::Detail, 3 * lineHeight + 4)
        .add(shortened(name, 40))
        .add(textField({235, 0, 120, lineHeight}, QStringLiteral("phone")))
        .add(shortened(textField({360, 0, 180, lineHeight}, QStringLiteral("Contact_person")), 40))
        .add(expression({12, lineHeight, width - 12, lineHeight}, addressLine))
        .add(expression({12, 2 * lineHeight, width - 12, lineHeight}, contactLine));
    return report;
}

// Each employee takes two lines: name, phone and e-mail in columns, then address and city indented
// under them. The title repeats on every page.
ReportDefinition employeeListReport(const QImage &logo) {
    ReportDefinition report;
    report.title = lang(LanguageLine::Employee);
    addPageHeader(report, logo);
    addTitle(report, LanguageLine::Employee, true);
    addColumnTitles(report, {{LanguageLine::Name, {0, 0, 260, lineHeight}},
                             {LanguageLine::Phone, {265, 0, 110, lineHeight}},
                             {LanguageLine::EMail, {380, 0, 160, lineHeight}}});
    // Builds "A B(ab)" from first name A, last name B and user name ab, with no space before the
    // parenthesis.
    const auto nameLine = [](const ReportContext &row) {
        return row.text(QStringLiteral("First_name")) + u' ' +
               row.text(QStringLiteral("Last_name")) + u'(' + row.text(QStringLiteral("Username")) +
               u')';
    };
    const auto addressLine = [](const ReportContext &row) {
        return lang(LanguageLine::Address) + QStringLiteral(":  ") +
               row.text(QStringLiteral("Address")) + QStringLiteral("     ") +
               lang(LanguageLine::City) + QStringLiteral(":  ") + row.text(QStringLiteral("City"));
    };
    // A computed element, since the name combines three columns. It is cut to 50 characters and
    // then elided to 260 points.
    ReportElement name =
        ReportElement::computed({0, 0, 260, lineHeight}, nameLine, reportFont(8, true));
    report.addBand(Kind::Detail, 2 * lineHeight + 4)
        .add(shortened(name, 50))
        .add(textField({265, 0, 110, lineHeight}, QStringLiteral("Phone")))
        .add(textField({380, 0, 160, lineHeight}, QStringLiteral("Email")))
        .add(expression({12, lineHeight, report.contentWidth() - 12, lineHeight}, addressLine));
    return report;
}

// The card for one party. The party's name is added under the logo in an enlarged page header, so
// it repeats on every page. The totals come in already formatted and are printed as given.
ReportDefinition debtCardReport(const QImage &logo, const QDateTime &printedAt,
                                const DebtCardTotals &totals) {
    ReportDefinition report;
    report.title = lang(LanguageLine::CreditorDebtor);
    addPageHeader(report, logo);
    // The page header band just added by addPageHeader. Its height grows by two lines to make room
    // for the party's name.
    ReportBand &header = report.bands.last();
    header.height += 2 * lineHeight;
    header.add(ReportElement::label({report.contentWidth() - 200, lineHeight, 200, lineHeight},
                                    lang(LanguageLine::Date) + QStringLiteral(": ") +
                                        printedDateTime(printedAt),
                                    reportFont(8), right));
    // Placed at y = logoBox.height() + 6, the header's height before the increase. The name
    // therefore fills the two added lines, and a long name is elided.
    header.add(elided(
        ReportElement::label({0, logoBox.height() + 6, report.contentWidth(), 2 * lineHeight},
                             totals.partyName, reportFont(11, true))));
    addTitle(report, LanguageLine::CreditorDebtor, true);
    addColumnTitles(report, {{LanguageLine::Date, {0, 0, 70, lineHeight}},
                             {LanguageLine::Description, {75, 0, 305, lineHeight}},
                             {LanguageLine::Debt, {385, 0, 75, lineHeight}, right},
                             {LanguageLine::Claim, {465, 0, 75, lineHeight}, right}});
    // A value that does not convert to a date gives QVariant's invalid QDate, which is then passed
    // to printedDate.
    const auto day = [](const ReportContext &row) {
        return printedDate(row.value(QStringLiteral("Datum")).toDate());
    };
    // Descriptions (up to 80 characters) wrap rather than being cut; amounts fit 99 999 999.99.
    report.addBand(Kind::Detail, lineHeight)
        .add(expression({0, 0, 70, lineHeight}, day))
        .add(wrapped(
            ReportElement::field({75, 0, 305, lineHeight}, QStringLiteral("opis"), reportFont(8))))
        .add(amount({385, 0, 75, lineHeight}, QStringLiteral("Dugovanje")))
        .add(amount({465, 0, 75, lineHeight}, QStringLiteral("Potraznja")));
    // A rule at y = 2. The debt and claim totals sit 3 points below it, under their columns. The
    // balance line follows one lineHeight lower, with the label right-aligned against the value.
    ReportBand &summary = report.addBand(Kind::Summary, 2 * lineHeight + 8);
    summary.add(ReportElement::horizontalLine(2, report.contentWidth()));
    summary.add(wrapped(
        ReportElement::label({385, 5, 75, lineHeight}, totals.debts, reportFont(8), right)));
    summary.add(wrapped(
        ReportElement::label({465, 5, 75, lineHeight}, totals.claims, reportFont(8), right)));
    summary.add(wrapped(ReportElement::label({75, 5 + lineHeight, 265, lineHeight},
                                             lang(LanguageLine::Balance) + u':',
                                             reportFont(9, true), right)));
    summary.add(wrapped(ReportElement::label({345, 5 + lineHeight, 195, lineHeight}, totals.balance,
                                             reportFont(9, true), right)));
    return report;
}

namespace {

// A page header that also says when the list was printed, and a title taken as it is.
void addDatedHeaderAndTitle(ReportDefinition &report, const QImage &logo,
                            const QDateTime &printedAt, const QString &title) {
    // The given title is used both as the report's title and as the printed title, with no
    // language lookup.
    report.title = title;
    addPageHeader(report, logo);
    // The print date and time go under the page number, as in the company list.
    report.bands.last().add(
        ReportElement::label({report.contentWidth() - 160, lineHeight, 160, lineHeight},
                             printedDateTime(printedAt), reportFont(8), right));
    // Unlike addTitle, this title always repeats on every page.
    ReportBand &band = report.addBand(Kind::Title, 24);
    band.onEveryPage = true;
    band.add(ReportElement::label({0, 2, report.contentWidth(), 20}, title, reportFont(13, true),
                                  Qt::AlignHCenter | Qt::AlignVCenter));
}

// A right-aligned, elided column with no amount format, used for counts.
ReportElement number(const QRectF &box, const QString &column) {
    return elided(ReportElement::field(box, column, reportFont(8), right));
}

} // namespace

// The Counted column has a title but no field in the detail band. Its box stays empty so the count
// can be written by hand on the line under each row.
ReportDefinition countSheetReport(const QImage &logo, const QDateTime &printedAt,
                                  const QString &title) {
    ReportDefinition report;
    addDatedHeaderAndTitle(report, logo, printedAt, title);
    addColumnTitles(report, {{LanguageLine::BarCode, {0, 0, 110, lineHeight}},
                             {LanguageLine::Component, {115, 0, 235, lineHeight}},
                             {LanguageLine::Group, {355, 0, 100, lineHeight}},
                             {LanguageLine::Counted, {460, 0, 80, lineHeight}, right}});
    // A taller row with a line to write the count on.
    const double row = lineHeight + 6;
    // Fields start 3 points down in a row 6 points taller than a line. The rule at row − 1 spans
    // the full width and closes each row.
    report.addBand(Kind::Detail, row)
        .add(textField({0, 3, 110, lineHeight}, QStringLiteral("Bar_code")))
        .add(textField({115, 3, 235, lineHeight}, QStringLiteral("Comp_name")))
        .add(textField({355, 3, 100, lineHeight}, QStringLiteral("Group_name")))
        .add(ReportElement::horizontalLine(row - 1, report.contentWidth()));
    return report;
}

// The columns sit side by side from x = 0. Each box is 5 points narrower than the width given,
// which leaves a gap before the next column. With widths 160 and 70, for example, the boxes are
// 0–155 and 160–225.
ReportDefinition tableReport(const QImage &logo, const QDateTime &printedAt, const QString &title,
                             const QList<TableReportColumn> &columns, const QStringList &totals) {
    using ColumnKind = TableReportColumn::Kind;
    ReportDefinition report;
    addDatedHeaderAndTitle(report, logo, printedAt, title);
    QList<ColumnTitle> titles;
    QList<QRectF> boxes;
    double left = 0;
    for (const TableReportColumn &column : columns) {
        boxes.append(QRectF(left, 0, column.width - 5, lineHeight));
        // Text columns are left-aligned. Number and Amount columns are right-aligned, both in the
        // title and in the total.
        titles.append({column.title, boxes.last(),
                       column.kind == ColumnKind::Text ? Qt::AlignLeft | Qt::AlignVCenter : right});
        left += column.width;
    }
    addColumnTitles(report, titles);
    ReportBand &rows = report.addBand(Kind::Detail, lineHeight);
    for (qsizetype index = 0; index < columns.size(); ++index) {
        // Column index 2 reads the data column "c2". ReportData matches names without regard to
        // case.
        const QString name = QStringLiteral("c%1").arg(index);
        switch (columns.at(index).kind) {
        case ColumnKind::Text:
            rows.add(textField(boxes.at(index), name));
            break;
        case ColumnKind::Number:
            rows.add(number(boxes.at(index), name));
            break;
        case ColumnKind::Amount:
            rows.add(amount(boxes.at(index), name));
            break;
        }
    }
    // A rule at y = 2 and the totals 6 points lower, each under its own column box. Totals beyond
    // the number of columns are ignored, and an empty string leaves its column blank.
    ReportBand &summary = report.addBand(Kind::Summary, lineHeight + 8);
    summary.add(ReportElement::horizontalLine(2, report.contentWidth()));
    for (qsizetype index = 0; index < boxes.size() && index < totals.size(); ++index)
        if (!totals.at(index).isEmpty())
            summary.add(ReportElement::label(
                boxes.at(index).translated(0, 6), totals.at(index), reportFont(8, true),
                columns.at(index).kind == ColumnKind::Text ? Qt::AlignLeft | Qt::AlignVCenter
                                                           : right));
    return report;
}

ReportDefinition stocktakeReport(const QImage &logo, const QDateTime &printedAt,
                                 const StocktakeReportTotals &totals) {
    using ColumnKind = TableReportColumn::Kind;
    // The widths add up to 160 + 70 + 70 + 60 + 70 + 110 = 540. The totals list puts the word
    // "Total" under the component column, the pieces under Difference (index 3) and the value
    // under ValueAtBuyPrice (index 5).
    return tableReport(logo, printedAt, totals.title,
                       {{LanguageLine::Component, 160},
                        {LanguageLine::BookStock, 70, ColumnKind::Number},
                        {LanguageLine::Counted, 70, ColumnKind::Number},
                        {LanguageLine::Difference, 60, ColumnKind::Number},
                        {LanguageLine::BuyPrice, 70, ColumnKind::Amount},
                        {LanguageLine::ValueAtBuyPrice, 110, ColumnKind::Amount}},
                       {lang(LanguageLine::Total), {}, {}, totals.pieces, {}, totals.value});
}
