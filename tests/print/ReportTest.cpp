/*
 * Tests the report engine: laying band definitions out over data rows into pages, measuring text
 * against its boxes, writing PDFs, the text and amount helpers, and the list reports with the shop
 * logo. Local helpers build a list definition with page header, title, column header, detail,
 * summary and footer bands, rows named "Row n" with prices, and readers that collect the placed
 * texts back from the pages. The expected page counts follow from a Letter page with 36 pt
 * margins, worked out in the comments above the tests. PDF tests write into temporary directories
 * and read the text back with pdfText. The amount format is global, so tests that change it set
 * "###0.00" again.
 */
#include "print/Report.h"
#include "core/AmountFormat.h"
#include "core/Errors.h"
#include "lang/LanguageLine.h"
#include "lang/LanguageTable.h"
#include "print/ListReports.h"
#include "print/ReportOutput.h"
#include "print/ReportText.h"
#include "support/ReportChecks.h"
#include "support/ScriptedDialogs.h"
#include "support/TestHelpers.h"
#include "support/TestInstallation.h"

#include <QDateTime>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Row i holds "Row i" and i × 1.5, so row 2 has the price 3. The column names differ in case from
// the fields listReport reads, and the "3.00" check in the first layout test depends on that
// lookup finding them.
ReportData numberedRows(int count) {
    QList<QVariantList> rows;
    for (int i = 1; i <= count; ++i)
        rows << QVariantList{QStringLiteral("Row %1").arg(i), i * 1.5};
    return ReportData({"Comp_name", "Sell_price"}, rows);
}

// A list report: page header with the page number, a title, column titles, one detail line
// per row (20 pt), a summary and a page footer.
ReportDefinition listReport(bool titleOnEveryPage = false) {
    // contentWidth is the page width available between the margins, which positions the right-hand
    // page number and the full-width title.
    ReportDefinition report;
    report.title = "Components";
    const double width = report.contentWidth();
    // The page number sits in the last 100 pt of the width; its lambda turns the page number into
    // the printed text.
    report.addBand(ReportBand::Kind::PageHeader, 20)
        .add(ReportElement::pageNumber(
            {width - 100, 0, 100, 20}, [](int page) { return QStringLiteral("Page %1").arg(page); },
            reportFont(9)));
    // add returns the band, so onEveryPage is set on the same band; the argument decides whether
    // the title repeats.
    report.addBand(ReportBand::Kind::Title, 30)
        .add(ReportElement::label({0, 0, width, 30}, "Component list", reportFont(14, true)))
        .onEveryPage = titleOnEveryPage;
    report.addBand(ReportBand::Kind::ColumnHeader, 20)
        .add(ReportElement::label({0, 0, 200, 20}, "Name", reportFont(9, true)))
        .onEveryPage = true;
    // The price is right-aligned and passed through printedAmount, so the layout prints it in the
    // current amount format.
    ReportElement price = ReportElement::field({300, 0, 100, 20}, "sell_price", reportFont(9),
                                               Qt::AlignRight | Qt::AlignVCenter);
    price.format = printedAmount;
    report.addBand(ReportBand::Kind::Detail, 20)
        .add(ReportElement::field({0, 0, 200, 20}, "comp_name", reportFont(9)))
        .add(price);
    report.addBand(ReportBand::Kind::Summary, 20)
        .add(ReportElement::label({0, 0, 200, 20}, "End of list", reportFont(9)));
    report.addBand(ReportBand::Kind::PageFooter, 16)
        .add(ReportElement::label({0, 0, 200, 16}, "footer", reportFont(7)));
    return report;
}

// Collects the detail texts of all pages in page order, so a test can see that each row appears
// once and in sequence.
QStringList rowNamesOf(const QList<ReportPage> &pages) {
    QStringList names;
    for (const ReportPage &page : pages)
        for (const QString &text : page.texts())
            if (text.startsWith("Row "))
                names << text;
    return names;
}

// Gives the lowest bottom edge of any element except the one with the given text, usually the
// footer. A page holding nothing else gives 0.
double lowestBottom(const ReportPage &page, const QString &excludingText) {
    double bottom = 0;
    for (const PlacedElement &element : page.elements)
        if (element.text != excludingText)
            bottom = std::max(bottom, element.rect.bottom());
    return bottom;
}

// Letter with 36 pt margins: 720 pt of body, 16 pt of it footer. The first page has 20 + 30
// + 20 pt of headers, so 31 rows of 20 pt fit; the next pages have 20 + 20 pt and take 33
// rows, or the summary in the place of a row.
TEST(ReportLayout, RowsFlowOverPagesOnceInOrderWithHeadersAndFooters) {
    kovrel::setAmountFormat("###0.00");
    const struct {
        int rows;
        int pages;
    } cases[] = {{0, 1}, {1, 1}, {30, 1}, {31, 2}, {63, 2}, {64, 3}, {100, 4}};
    for (const auto &c : cases) {
        const QList<ReportPage> pages = layoutReport(listReport(), numberedRows(c.rows));
        ASSERT_EQ(pages.size(), c.pages) << c.rows << " rows";
        QStringList expected;
        for (int i = 1; i <= c.rows; ++i)
            expected << QStringLiteral("Row %1").arg(i);
        EXPECT_EQ(rowNamesOf(pages), expected) << c.rows << " rows";
        for (int p = 0; p < pages.size(); ++p) {
            const QStringList texts = pages.at(p).texts();
            EXPECT_EQ(texts.first(), QStringLiteral("Page %1").arg(p + 1));
            EXPECT_EQ(texts.count("Component list"), p == 0 ? 1 : 0) << "title on the first page";
            EXPECT_EQ(texts.count("Name"), 1) << "column titles on every page";
            EXPECT_EQ(texts.last(), "footer");
            // 792 − 36 − 16 = 740 is the top of the footer band; the 0.001 allows for
            // floating-point error.
            EXPECT_LE(lowestBottom(pages.at(p), "footer"), 792 - 36 - 16 + 0.001)
                << "nothing runs into the footer";
        }
        EXPECT_EQ(pages.last().texts().count("End of list"), 1);
    }
    // Row 2's price of 3 must be printed as "3.00" under the "###0.00" format.
    const QStringList first = layoutReport(listReport(), numberedRows(2)).first().texts();
    EXPECT_TRUE(first.contains("3.00")) << "amounts printed in the amount format";
}

// A summary at the page foot stays on the last page of rows when it fits under them, below a
// summary that flows after the rows; it moves to a page of its own only when it does not fit.
TEST(ReportLayout, ATitleOnEveryPageAndASummaryAtThePageFoot) {
    // Bands are indexed in the order listReport adds them, so index 4 is the "End of list"
    // summary, now held at the page foot. The extra "Warranty" summary added after it flows on
    // below the rows.
    ReportDefinition report = listReport(true);
    report.bands[4].atPageFoot = true;
    report.addBand(ReportBand::Kind::Summary, 20)
        .add(ReportElement::label({0, 0, 200, 20}, "Warranty", reportFont(9)));
    // 792 − 36 − 16 − 20 = 720: the foot summary must sit directly above the footer.
    const double footTop = 792 - 36 - 16 - 20;
    const struct {
        int rows;
        int pages;
    } cases[] = {{0, 1}, {3, 1}, {29, 1}, {30, 2}, {31, 2}, {40, 2}, {63, 3}};
    // The first page has 634 pt below its headers: 29 rows, the summary and the foot fit
    // (620 pt); with 30 rows the foot alone moves on, with 31 the summary goes with it.
    for (const auto &c : cases) {
        const QList<ReportPage> pages = layoutReport(report, numberedRows(c.rows));
        ASSERT_EQ(pages.size(), c.pages) << c.rows << " rows";
        for (const ReportPage &page : pages)
            EXPECT_EQ(page.texts().count("Component list"), 1);
        EXPECT_EQ(rowNamesOf(pages).size(), c.rows);
        double warrantyBottom = 0;
        bool footPlaced = false;
        // Only the last page is searched: the foot summary must be there at footTop, with the
        // flowing Warranty above it.
        for (const PlacedElement &element : pages.last().elements) {
            if (element.text == "Warranty")
                warrantyBottom = element.rect.bottom();
            if (element.text == "End of list") {
                EXPECT_DOUBLE_EQ(element.rect.top(), footTop) << c.rows << " rows";
                footPlaced = true;
            }
        }
        EXPECT_TRUE(footPlaced) << c.rows << " rows";
        EXPECT_LE(warrantyBottom, footTop + 0.001) << "the foot does not cover what flows";
    }
}

// A band of one row (20 pt) with a text box 100 pt wide at 9 pt.
ReportDefinition oneColumnReport(const ReportElement &element) {
    // The second band's "next" label shows where the following row starts, which reveals how tall
    // the first row became.
    ReportDefinition report;
    report.addBand(ReportBand::Kind::Detail, 20).add(element);
    report.addBand(ReportBand::Kind::Detail, 20)
        .add(ReportElement::label({0, 0, 100, 20}, "next", reportFont(9)));
    return report;
}

// A text wider than its box is reported with its sizes, unless it wraps (and its row grows
// to its lines) or ends with "…". The placed text of a wrapped value stays whole.
TEST(ReportLayout, TextsWiderThanTheirBoxAreReportedUnlessWrappedOrElided) {
    // An 11-character prefix plus 40 sevens with no space makes 51 characters that wrapping can
    // only break inside the word.
    const QString serial = QString::fromUtf8("SN-ŠĐ-0002-") + QString(40, u'7');
    const QString words = QString::fromUtf8("Čitač kartica ćilim đak šljiva žica ") + serial;
    const QString fits = "Disk 1TB";
    enum Fit { Fits, Overflows, Wraps, Elides };
    const struct {
        const char *what;
        QString text;
        bool wrap, elide;
        Fit fit;
    } cases[] = {
        {"short plain", fits, false, false, Fits},
        {"long plain", serial, false, false, Overflows},
        {"two lines in one line's height", fits + "\n" + fits, false, false, Overflows},
        {"serial without a break", serial, true, false, Wraps},
        {"words and a serial", words, true, false, Wraps},
        {"short wrapped", fits, true, false, Fits},
        {"long elided", words, false, true, Elides},
        {"short elided", fits, false, true, Fits},
    };
    for (const auto &c : cases) {
        ReportElement element = ReportElement::field({0, 0, 100, 20}, "value", reportFont(9));
        element.wordWrap = c.wrap;
        element.elides = c.elide;
        const QList<ReportPage> pages =
            layoutReport(oneColumnReport(element), ReportData({"value"}, {{c.text}}));
        ASSERT_EQ(pages.size(), 1);
        const ReportPage &page = pages.first();
        const PlacedElement &placed = page.elements.at(0);
        // Removing the 36 pt top margin gives the label's offset within the body, which must equal
        // the height of the first row.
        const double nextTop = page.elements.at(1).rect.top() - 36;
        EXPECT_EQ(page.overflows.size(), c.fit == Overflows ? 1 : 0)
            << c.what << "\n"
            << overflowsOf(pages).toStdString();
        EXPECT_EQ(nextTop, placed.rect.height()) << c.what << ": the next row follows";
        switch (c.fit) {
        case Fits:
            EXPECT_EQ(placed.text, c.text) << c.what;
            EXPECT_EQ(placed.rect.height(), 20) << c.what;
            break;
        case Overflows: {
            const TextOverflow &overflow = page.overflows.first();
            EXPECT_EQ(overflow.text, c.text) << c.what;
            EXPECT_EQ(overflow.box, QSizeF(100, 20)) << c.what;
            EXPECT_TRUE(overflow.needed.width() > 100 || overflow.needed.height() > 20) << c.what;
            break;
        }
        case Wraps:
            EXPECT_EQ(placed.text, c.text) << c.what << ": the value is printed whole";
            // Wrapped, the row must be taller than two 9 pt lines and match wrappedTextHeight for
            // a box 100 pt wide.
            EXPECT_GT(placed.rect.height(), 2 * textHeight("x", reportFont(9))) << c.what;
            EXPECT_NEAR(placed.rect.height(), wrappedTextHeight(c.text, reportFont(9), 100), 0.01)
                << c.what;
            break;
        case Elides:
            // U+2026 is the ellipsis sign. Without it, the placed text is a prefix of the value,
            // and the whole text fits in 100 pt.
            EXPECT_TRUE(placed.text.endsWith(QChar(0x2026))) << c.what;
            EXPECT_TRUE(c.text.startsWith(placed.text.chopped(1))) << c.what;
            EXPECT_LE(textWidth(placed.text, reportFont(9)), 100) << c.what;
            break;
        }
    }
}

// What the layout measures is what is painted: every wrapped line of a serial number lands in
// the PDF, and joined they give the number back.
TEST(ReportPdf, AWrappedValueIsPrintedWholeOverItsLines) {
    QTemporaryDir dir;
    const QString serial = QString::fromUtf8("SN-ŠĐ-0002-") + QString(30, u'7') + "X";
    ReportElement element = ReportElement::field({0, 0, 100, 20}, "value", reportFont(9));
    element.wordWrap = true;
    const ReportDefinition report = oneColumnReport(element);
    const QList<ReportPage> pages = layoutReport(report, ReportData({"value"}, {{serial}}));
    const QString path = dir.filePath("serial.pdf");
    writeReportPdf(report, pages, path);
    QString text = pdfText(path);
    // Removing line breaks, spaces and form feeds joins the wrapped lines back together, so the
    // whole serial must then be found.
    text.remove(u'\n').remove(u' ').remove(u'\f');
    EXPECT_TRUE(text.contains(serial)) << text.toStdString();
}

// A warranty text grows its band; when it no longer fits below the rows it moves to a page
// of its own, whole.
TEST(ReportLayout, RichTextStretchesItsBandAndMovesOnWhenItDoesNotFit) {
    QString warranty;
    for (int i = 0; i < 12; ++i)
        warranty += QStringLiteral("<p>Warranty condition %1: the part is repaired or "
                                   "replaced within the warranty period.</p>")
                        .arg(i);
    ReportDefinition report = listReport();
    // The summary band's elements are replaced by the rich text in a box only 10 pt high; the band
    // grows to the text's measured height.
    report.bands[4].elements = {
        ReportElement::richText({0, 0, report.contentWidth(), 10}, warranty)};
    const double textHeight = richTextHeight(warranty, report.contentWidth());
    // More than 100 pt shows that the twelve paragraphs take many lines, enough to fail to fit in
    // the next case.
    EXPECT_GT(textHeight, 100);
    const QList<ReportPage> fits = layoutReport(report, numberedRows(3));
    ASSERT_EQ(fits.size(), 1);
    EXPECT_EQ(overflowsOf(fits), "");
    for (const PlacedElement &element : fits.first().elements)
        if (element.kind == ReportElement::Kind::RichText) {
            EXPECT_NEAR(element.rect.height(), textHeight, 0.5);
        }

    // After 29 rows the first page has 634 − 580 = 54 pt left, which is less than the text. The
    // warranty therefore goes whole to a second page, and is not split.
    const QList<ReportPage> moves = layoutReport(report, numberedRows(29));
    ASSERT_EQ(moves.size(), 2);
    EXPECT_EQ(rowNamesOf({moves.first()}).size(), 29);
    bool warrantyOnSecondPage = false;
    for (const PlacedElement &element : moves.last().elements)
        warrantyOnSecondPage |= element.kind == ReportElement::Kind::RichText;
    EXPECT_TRUE(warrantyOnSecondPage);

    // Kept in its box, the same text is reported as cut.
    report.bands[4].elements.first().stretches = false;
    const QList<ReportPage> cut = layoutReport(report, numberedRows(3));
    ASSERT_EQ(cut.first().overflows.size(), 1);
    // The overflow reports the full measured height as needed, while the box stays 10 pt high.
    EXPECT_NEAR(cut.first().overflows.first().needed.height(), textHeight, 0.5);
}

TEST(ReportText, ShorteningAndAmounts) {
    kovrel::setAmountFormat("#,##0.00");
    const QString name36 = QString(36, u'x');
    // Text over the limit is cut to the limit and three dots are added, not the ellipsis sign.
    // Text at the limit and empty text come back unchanged.
    EXPECT_EQ(shortenedTo(name36, 35), QString(35, u'x') + "...");
    EXPECT_EQ(shortenedTo(QString(35, u'x'), 35), QString(35, u'x'));
    EXPECT_EQ(shortenedTo("", 35), "");
    const struct {
        // Numbers are rounded to two decimals with grouping, so -0.125 becomes -0.13. Text that is
        // not a number and empty text pass through unchanged, and printedPrice adds the currency
        // text only in front of numbers.
        const char *text, *amount, *price;
    } cases[] = {{"1234.5", "1,234.50", "din 1,234.50"},
                 {"-0.125", "-0.13", "din -0.13"},
                 {"0", "0.00", "din 0.00"},
                 {"n/a", "n/a", "n/a"},
                 {"", "", ""}};
    for (const auto &c : cases) {
        EXPECT_EQ(printedAmount(c.text), c.amount) << c.text;
        EXPECT_EQ(printedPrice(c.text, "din "), c.price) << c.text;
    }
    kovrel::setAmountFormat("###0.00");
}

// The PDF holds real text, Serbian letters included, page after page; a file that cannot be
// written is reported and an existing file is left as it was.
TEST(ReportPdf, RealTextWithSerbianLettersAndSafeWriting) {
    QTemporaryDir dir;
    // Forty rows, more than the 31 the first page holds, so the text must be found across pages
    // and the last row must reach the second page.
    QList<QVariantList> rows = {{QString::fromUtf8("Čitač kartica ćilim đak šljiva žica"), 10.0}};
    for (int i = 2; i <= 40; ++i)
        rows << QVariantList{QStringLiteral("Row %1").arg(i), 1.0};
    ReportDefinition report = listReport();
    report.bands[4].elements << ReportElement::richText(
        {0, 20, report.contentWidth(), 10}, QString::fromUtf8("<p><b>Garancija</b> važi "
                                                              "12 meseci: ČĆĐŠŽ</p>"));
    const QList<ReportPage> pages =
        layoutReport(report, ReportData({"comp_name", "sell_price"}, rows));
    const QString path = dir.filePath("list.pdf");
    writeReportPdf(report, pages, path);
    const QString text = pdfText(path);
    EXPECT_TRUE(text.contains(QString::fromUtf8("Čitač kartica ćilim đak šljiva žica")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromUtf8("Garancija važi 12 meseci: ČĆĐŠŽ")))
        << text.toStdString();
    EXPECT_TRUE(text.contains("Row 40"));
    // The extracted text has one form feed per page, so its count must equal the number of
    // laid-out pages.
    EXPECT_EQ(text.count(u'\f'), pages.size()) << "one page of text per laid-out page";

    // The folder does not exist, so writing must throw a UserError whose message names the path.
    const QString unwritable = dir.filePath("no such folder/list.pdf");
    try {
        writeReportPdf(report, pages, unwritable);
        // Reached only when writeReportPdf returns without throwing.
        ADD_FAILURE() << "a file in a missing folder was reported written";
    } catch (const UserError &e) {
        EXPECT_TRUE(e.message().contains(unwritable)) << e.message().toStdString();
    }
}

} // namespace

namespace {

// Flattens the placed texts of every page, in order, into one list.
QStringList allTexts(const QList<ReportPage> &pages) {
    QStringList texts;
    for (const ReportPage &page : pages)
        texts << page.texts();
    return texts;
}

TEST(ListReports, CompanyAndEmployeeRowsWithTheirSecondLines) {
    TestInstallation inst(false);
    using kovrel::lang;
    // 41 characters are too wide for the name column. The single text holding "NNN" must be the
    // name, shortened and ending in the ellipsis sign.
    const QString longName = QString(41, u'N');
    const ReportData companies({"company_name", "phone", "Contact_person", "Address", "City",
                                "Mobile", "Fax", "Email", "Webcity"},
                               {{longName, "011 123", QString::fromUtf8("Đorđe"), "Bulevar 1",
                                 "Beograd", "064", "011 9", "a@b.rs", "b.rs"}});
    const QStringList company =
        allTexts(layoutReport(companyListReport({}, QDateTime::currentDateTime()), companies));
    const QStringList names = company.filter("NNN");
    ASSERT_EQ(names.size(), 1);
    EXPECT_TRUE(names.first().endsWith(QChar(0x2026))) << "a name too wide for its column ends "
                                                          "with a visible sign";
    // Second lines print each label, a colon and two spaces before the value, and separate fields
    // with five spaces.
    EXPECT_TRUE(company.contains(lang(LanguageLine::Address) + ":  Bulevar 1"));
    EXPECT_TRUE(company.contains(
        lang(LanguageLine::City) + ":  Beograd     " + lang(LanguageLine::Mobile) + ":  064     " +
        lang(LanguageLine::Fax) + ":  011 9     " + lang(LanguageLine::EMail) + ":  a@b.rs     " +
        lang(LanguageLine::WebSite) + ":  b.rs"));
    EXPECT_TRUE(company.contains(lang(LanguageLine::SupplierCompaniesListTitle)));

    const ReportData employees(
        {"First_name", "Last_name", "Username", "Phone", "Email", "Address", "City"},
        {{"Ana", QString::fromUtf8("Ilić"), "ana", "063", "ana@b.rs", "Kralja Petra 2", "Niš"}});
    const QStringList employee = allTexts(layoutReport(employeeListReport({}), employees));
    // An employee's first line is the first and last name followed by the username in parentheses,
    // with no space before it.
    EXPECT_TRUE(employee.contains(QString::fromUtf8("Ana Ilić(ana)")));
    EXPECT_TRUE(employee.contains(lang(LanguageLine::Address) + ":  Kralja Petra 2     " +
                                  lang(LanguageLine::City) + ":  Niš"));
    EXPECT_TRUE(employee.contains(lang(LanguageLine::Page) + " 1"));
}

// Any picture kept as logo.jpg is printed; without one the reports print without a logo.
TEST(ListReports, TheLogoIsAnyPictureStoredAsLogoJpg) {
    QTemporaryDir home;
    // A home without logo.jpg gives a null image.
    EXPECT_TRUE(shopLogo(home.path()).isNull());
    QImage png(40, 10, QImage::Format_RGB32);
    png.fill(Qt::red);
    // PNG data saved under the .jpg name still loads as a 40 × 10 picture, so the picture is
    // recognised by its content, not by its extension.
    ASSERT_TRUE(png.save(home.filePath("logo.jpg"), "PNG"));
    EXPECT_EQ(shopLogo(home.path()).size(), QSize(40, 10));
    QFile broken(home.filePath("logo.jpg"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // Bytes that are no picture give a null image, so reports print without a logo instead of
    // failing.
    broken.write("not a picture");
    broken.close();
    EXPECT_TRUE(shopLogo(home.path()).isNull());
}

} // namespace
