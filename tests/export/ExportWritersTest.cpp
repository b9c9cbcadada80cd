/*
 * Tests the export writers (XML, HTML, RTF, tab-separated text, CSV and XLSX). Each writer writes
 * a shared fixture table, or a table of hard values, into a temporary folder. The file is then
 * read back by an outside strict reader: Python's ElementTree, HTMLParser, csv module and
 * openpyxl, or unrtf. The values that come back are compared with what was written. The tests also
 * cover which formats keep the hidden column and how each disarms formulas. They check the counts
 * in the returned ExportNotes, the workbook row limit, and that failed writes leave no file
 * behind.
 */
#include "support/TestHelpers.h"
#include "support/TestInstallation.h"

#include "core/Errors.h"
#include "export/ExportWriters.h"
#include "lang/LanguageLine.h"
#include "lang/LanguageTable.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Markup characters, both quotes, braces, a backslash and accented capital and small letters.
// Every format must escape these and give them back unchanged.
const QString awkward = QString::fromUtf8("<b>&\"'{}\\ čćđšž ČĆĐŠŽ");
// A tab and a line break inside a value would break the row layout of the tab text and CSV
// formats. The formula text is something a spreadsheet would evaluate.
const QString withTab = QStringLiteral("left\tright");
const QString withBreak = QStringLiteral("first line\nsecond line");
const QString formula = QStringLiteral("=SUM(A1)");

// Names, a hidden note, a number, a whole number and a date: the rows every writer gets.
ExportTable fixture() {
    ExportTable table;
    // Each column is a name, whether it is shown, and a width. Note is the hidden one: XML, RTF
    // and tab text keep it, while HTML, CSV and XLSX leave it out.
    table.columns = {{"Component name", true, 150},
                     {"Note", false, 60},
                     {"Sell price", true, 100},
                     {"Stock", true, 101},
                     {"Received", true, 90}};
    const QDateTime day(QDate(2026, 3, 4), QTime(0, 0));
    // The second row's date has a time of day while the others are at midnight, so both date forms
    // get written. The last row has no date at all, to test the empty-cell output.
    table.rows = {{awkward, "hidden", 1234.5, 7, day},
                  {withTab, "", -0.25, -3, QDateTime(QDate(2026, 10, 9), QTime(14, 30))},
                  {withBreak, "x", 0.1, 0, day},
                  {formula, "y", 2.0, 1, QVariant()}};
    return table;
}

// Runs Debian's Python (with its packages) on a script; returns what it printed.
QString python(const QString &script, const QStringList &arguments) {
    QProcess process;
    // A failure or a run past 60 seconds returns "failed: " and the error output. That text is not
    // JSON, so jsonRows fails the test and shows why.
    process.start("/usr/bin/python3", QStringList{"-c", script} + arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return "failed: " + QString::fromUtf8(process.readAllStandardError());
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Python's csv module, strict about quoting: every record as a list of fields.
const QString csvReader = R"(
import csv, json, sys
with open(sys.argv[1], encoding="utf-8-sig", newline="") as f:
    print(json.dumps(list(csv.reader(f))))
)";

// Uses EXPECT, not ASSERT, so bad output yields an empty array. The size ASSERT that follows each
// call then stops the test before any element is read.
QJsonArray jsonRows(const QString &output) {
    const QJsonDocument document = QJsonDocument::fromJson(output.toUtf8());
    EXPECT_TRUE(document.isArray()) << output.toStdString();
    return document.array();
}

class ExportWriters : public ::testing::Test {
protected:
    // Each test gets its own folder, removed when the fixture ends, so the file counts in the last
    // tests see only that test's files.
    QTemporaryDir dir;
    QString path(const char *name) const { return dir.filePath(name); }
};

TEST_F(ExportWriters, XmlParsesStrictlyAndGivesBackEveryValueOfEveryColumn) {
    // The script drops the first and last character of each text because the writer puts a line
    // break on each side of a value, and the XML parser reduces CRLF to one character. The
    // expected 5 entries are the root tag plus four records. Spaces in column names become '_',
    // and the root is the given name plus "_Data".
    writeXml(fixture(), "Component", path("list.xml"));
    const QString script = R"(
import json, sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
rows = [[(child.tag, child.text[1:-1] if child.text else "") for child in record]
        for record in root]
print(json.dumps([root.tag] + rows))
)";
    const QJsonArray parsed = jsonRows(python(script, {path("list.xml")}));
    ASSERT_EQ(parsed.size(), 5);
    EXPECT_EQ(parsed.at(0).toString(), "Component_Data");
    const QJsonArray first = parsed.at(1).toArray();
    ASSERT_EQ(first.size(), 5) << "hidden columns too";
    EXPECT_EQ(first.at(0).toArray().at(0).toString(), "Component_name");
    EXPECT_EQ(first.at(0).toArray().at(1).toString(), awkward);
    EXPECT_EQ(first.at(2).toArray().at(1).toString(), "1234.5");
    // At midnight only the date is written, with no time.
    EXPECT_EQ(first.at(4).toArray().at(1).toString(), "2026-03-04");
    EXPECT_EQ(parsed.at(3).toArray().at(0).toArray().at(1).toString(), withBreak);
    EXPECT_EQ(parsed.at(4).toArray().at(0).toArray().at(1).toString(), formula);
}

TEST_F(ExportWriters, XmlOfOrdinaryDataKeepsItsLineLayout) {
    ExportTable table;
    table.columns = {{"Name", true, 100}, {"Phone number", false, 100}};
    table.rows = {{"Ana", "011"}};
    writeXml(table, "Employee", path("one.xml"));
    // The exact bytes: CRLF line ends, an empty line after each tag line, and each value on a line
    // of its own.
    EXPECT_EQ(contentOf(path("one.xml")),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Employee_Data>\r\n\r\n"
              "<Employee>\r\n\r\n<Name>\r\nAna\r\n</Name>\r\n\r\n"
              "<Phone_number>\r\n011\r\n</Phone_number>\r\n\r\n</Employee>\r\n\r\n"
              "</Employee_Data>\r\n\r\n");
    table.rows.clear();
    // A name starting with a digit gets a leading '_', and ':', ' ' and '/' each become '_'. So
    // "1st: price/unit" becomes "_1st__price_unit", with two underscores where ": " stood.
    table.columns = {{"1st: price/unit", true, 100}};
    table.rows = {{"5"}};
    writeXml(table, "Employee", path("names.xml"));
    EXPECT_TRUE(contentOf(path("names.xml")).contains("<_1st__price_unit>"));
}

TEST_F(ExportWriters, HtmlGivesBackEveryShownCell) {
    // The parser collects the title and each row's td texts. Entry 1 is the header row and entries
    // 2 to 5 are the data rows. The header row has 4 cells because Note is dropped. That makes
    // index 3 of the last row its missing date, which must be written as a non-breaking space.
    writeHtml(fixture(), "Stanje <lager>", "Kraj & potpis", "<style>td {}</style>\r\n",
              path("list.html"));
    const QString script = R"(
import json, sys
from html.parser import HTMLParser
class Cells(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True); self.rows = []; self.cell = None; self.title = ""
        self.intitle = False
    def handle_starttag(self, tag, attrs):
        if tag == "tr": self.rows.append([])
        if tag == "td": self.cell = ""
        if tag == "title": self.intitle = True
    def handle_endtag(self, tag):
        if tag == "td": self.rows[-1].append(self.cell.strip("\r\n ")); self.cell = None
        if tag == "title": self.intitle = False
    def handle_data(self, data):
        if self.cell is not None: self.cell += data
        if self.intitle: self.title += data
parser = Cells()
parser.feed(open(sys.argv[1], encoding="utf-8").read())
print(json.dumps([parser.title] + parser.rows))
)";
    const QJsonArray parsed = jsonRows(python(script, {path("list.html")}));
    ASSERT_GE(parsed.size(), 6);
    EXPECT_EQ(parsed.at(0).toString(), "Stanje <lager>");
    EXPECT_EQ(parsed.at(1).toArray().size(), 4) << "the hidden column is left out";
    EXPECT_EQ(parsed.at(2).toArray().at(0).toString(), awkward);
    EXPECT_EQ(parsed.at(3).toArray().at(0).toString(), withTab);
    EXPECT_EQ(parsed.at(5).toArray().at(3).toString(), QString(QChar(0xA0)))
        << "an empty cell is a non-breaking space";
    // The style text is inserted as given, followed by an empty line before </head>, while the
    // footer is escaped.
    EXPECT_TRUE(contentOf(path("list.html")).contains("<style>td {}</style>\r\n\r\n</head>"));
    EXPECT_TRUE(contentOf(path("list.html")).contains("Kraj &amp; potpis"));
}

TEST_F(ExportWriters, RtfReadBackGivesEveryValueWithSerbianLetters) {
    writeRtf(fixture(), QString::fromUtf8("Komponente š"), "", path("list.rtf"));
    const QByteArray rtf = contentOf(path("list.rtf"));
    // Every byte is below 128, so the accented letters must reach the reader through RTF escapes.
    for (const char c : rtf)
        ASSERT_LT(static_cast<unsigned char>(c), 128) << "plain ASCII";
    EXPECT_TRUE(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1252\\deff0\\deftab720{\\fonttbl"));
    EXPECT_TRUE(rtf.endsWith("\r\n}}"));
    // unrtf's text mode drops table cells; its HTML mode keeps them and the Unicode letters.
    const QString script = R"(
import html, re, subprocess, sys
out = subprocess.run(["unrtf", "--html", sys.argv[1]], capture_output=True, text=True).stdout
print(html.unescape(re.sub(r"<[^>]+>", "", out)))
)";
    const QString text = python(script, {path("list.rtf")});
    // unrtf gives a tab as a space, so withTab comes back as "left right". The hidden Note value
    // must appear, since RTF keeps it.
    for (const QString &expected :
         {awkward, QStringLiteral("left right"), QStringLiteral("hidden"), formula,
          QStringLiteral("1234.5"), QString::fromUtf8("Komponente š")})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n"
                                             << text.toStdString();
}

TEST_F(ExportWriters, RtfColumnEdgesFollowTheColumnWidths) {
    // These cases pin the cell right edges. At width 100 a title row's first edge is 150 less than
    // a data row's. Width 99 in a title row lands on the same edge as width 100 in a data row.
    const struct {
        int column, width;
        bool titleRow;
        int edge;
    } cases[] = {{0, 100, true, 1608},
                 {0, 100, false, 1758},
                 {1, 150, false, 4608},
                 {0, 99, true, 1758},
                 {2, 101, false, 4653}};
    for (const auto &c : cases)
        EXPECT_EQ(rtfCellRightEdge(c.column, c.width, c.titleRow), c.edge)
            << c.column << " " << c.width << " " << c.titleRow;
}

TEST_F(ExportWriters, TabTextKeepsEveryRowOnOneLineAndDisarmsFormulas) {
    // The file is tab-separated UTF-8 text, even though it is named .xls.
    writeTabText(fixture(), "Komponente", "Kraj", path("list.xls"));
    const QByteArray content = contentOf(path("list.xls"));
    // The content starts with the UTF-8 byte order mark, and the three bytes are skipped before
    // decoding.
    ASSERT_TRUE(content.startsWith("\xEF\xBB\xBF"));
    const QStringList lines = QString::fromUtf8(content.mid(3)).split("\r\n");
    // Seven pieces because the file ends in CRLF, so the last piece of the split is empty. Each
    // data row ends with a tab, and tabs and line breaks inside values become spaces.
    ASSERT_EQ(lines.size(), 7) << "title, four rows, footer and the end";
    EXPECT_EQ(lines.at(0), "Komponente");
    EXPECT_EQ(lines.at(1), awkward + "\thidden\t1234.5\t7\t2026-03-04\t");
    EXPECT_EQ(lines.at(2), "left right\t\t-0.25\t-3\t2026-10-09 14:30:00\t")
        << "numbers keep their sign";
    EXPECT_EQ(lines.at(3).section('\t', 0, 0), "first line second line");
    // A value that starts like a formula gets a leading apostrophe, so a spreadsheet shows it as
    // text.
    EXPECT_EQ(lines.at(4).section('\t', 0, 0), "'" + formula);
    EXPECT_EQ(lines.at(5), "Kraj");
}

TEST_F(ExportWriters, CsvFollowsTheRfcAndXlsxHoldsTypedCells) {
    writeCsv(fixture(), path("list.csv"));
    // The header has 4 fields because the hidden column is left out, and there are 5 records:
    // header plus four rows. The line break survives inside a quoted field.
    const QJsonArray csv = jsonRows(python(csvReader, {path("list.csv")}));
    ASSERT_EQ(csv.size(), 5);
    EXPECT_EQ(csv.at(0).toArray().at(0).toString(), "Component name");
    EXPECT_EQ(csv.at(0).toArray().size(), 4);
    EXPECT_EQ(csv.at(1).toArray().at(0).toString(), awkward);
    EXPECT_EQ(csv.at(3).toArray().at(0).toString(), withBreak);
    EXPECT_EQ(csv.at(4).toArray().at(0).toString(), "'" + formula);

    writeXlsx(fixture(), "Komponente", path("list.xlsx"));
    const QString xlsxScript = R"(
import json, sys, datetime, openpyxl
sheet = openpyxl.load_workbook(sys.argv[1]).active
out = []
for row in sheet.iter_rows(values_only=True):
    out.append([v.isoformat() if isinstance(v, datetime.datetime) else v for v in row])
print(json.dumps(out))
)";
    // Because Note is dropped, column 1 is the price and column 2 the stock. A date comes back as
    // a real datetime, and the formula text stays text without the apostrophe the text formats
    // add.
    const QJsonArray xlsx = jsonRows(python(xlsxScript, {path("list.xlsx")}));
    ASSERT_EQ(xlsx.size(), 5);
    EXPECT_EQ(xlsx.at(0).toArray().at(1).toString(), "Sell price");
    EXPECT_EQ(xlsx.at(1).toArray().at(0).toString(), awkward);
    EXPECT_TRUE(xlsx.at(1).toArray().at(1).isDouble()) << "a number stays a number";
    EXPECT_DOUBLE_EQ(xlsx.at(1).toArray().at(1).toDouble(), 1234.5);
    EXPECT_DOUBLE_EQ(xlsx.at(2).toArray().at(2).toDouble(), -3);
    EXPECT_EQ(xlsx.at(1).toArray().at(3).toString(), "2026-03-04T00:00:00");
    EXPECT_EQ(xlsx.at(4).toArray().at(0).toString(), formula) << "a text cell, never a formula";
}

// Values that readers used to get wrong: a price written with binary noise, a control
// character that made a whole file unreadable, a first cell that ran into the RTF control word
// before it, and a leading tab or carriage return a spreadsheet takes as a formula's start.
TEST_F(ExportWriters, HardValuesReadBackWholeInEveryFormat) {
    // The control character must not make a file unreadable. XML replaces it with U+FFFD. The
    // price 0.1 + 0.2 must keep the digits that give back the same double, and 1e21 must be
    // written out in full with no exponent.
    const QString control = QStringLiteral("Disk\x01 SSD");
    ExportTable table;
    table.columns = {{"Code", true, 90}, {"Name", true, 150}, {"Price", true, 80}};
    table.rows = {{"2026-12-13", control, 19.99},
                  {"0012345", QStringLiteral("\tTab"), 0.1 + 0.2},
                  {"7", QStringLiteral("\rReturn"), 1e21}};
    writeXml(table, "Row", path("hard.xml"));
    const QString xmlScript = R"(
import json, sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
print(json.dumps([[child.text.strip("\r\n") for child in record] for record in root]))
)";
    const QJsonArray xml = jsonRows(python(xmlScript, {path("hard.xml")}));
    ASSERT_EQ(xml.size(), 3) << "a strict reader reads the whole file";
    EXPECT_EQ(xml.at(0).toArray().at(1).toString(),
              QString(control).replace(u'\x01', QChar(0xFFFD)));
    EXPECT_EQ(xml.at(0).toArray().at(2).toString(), "19.99");
    EXPECT_EQ(xml.at(1).toArray().at(2).toString(), "0.30000000000000004")
        << "a value that is not 0.3 keeps its digits";
    EXPECT_EQ(xml.at(2).toArray().at(2).toString(), "1000000000000000000000");

    writeHtml(table, "Hard", "", "", path("hard.html"));
    EXPECT_FALSE(contentOf(path("hard.html")).contains('\x01'));
    EXPECT_TRUE(contentOf(path("hard.html")).contains(">19.99<") ||
                contentOf(path("hard.html")).contains("19.99\r\n"));

    writeRtf(table, "Hard", "", path("hard.rtf"));
    const QString rtfScript = R"(
import html, re, subprocess, sys
out = subprocess.run(["unrtf", "--html", sys.argv[1]], capture_output=True, text=True).stdout
print(html.unescape(re.sub(r"<[^>]+>", " ", out)))
)";
    const QString rtf = python(rtfScript, {path("hard.rtf")});
    // The codes must come back whole from RTF, leading zeros included, so the first cell's text
    // cannot merge into the control word before it.
    for (const char *whole : {"2026-12-13", "0012345", "19.99"})
        EXPECT_TRUE(rtf.contains(QLatin1String(whole))) << whole << "\n" << rtf.toStdString();

    writeCsv(table, path("hard.csv"));
    const QJsonArray csv = jsonRows(python(csvReader, {path("hard.csv")}));
    // The header plus three rows. A value starting with a tab or a carriage return gets the same
    // apostrophe as a formula.
    ASSERT_EQ(csv.size(), 4);
    EXPECT_EQ(csv.at(1).toArray().at(2).toString(), "19.99");
    EXPECT_EQ(csv.at(2).toArray().at(1).toString(), "'\tTab");
    EXPECT_EQ(csv.at(3).toArray().at(1).toString(), "'\rReturn");

    writeTabText(table, "Hard", "", path("hard.txt"));
    EXPECT_TRUE(QString::fromUtf8(contentOf(path("hard.txt"))).contains("\t19.99\t"));
}

// A name of 40 000 characters is longer than a workbook cell holds: the workbook cuts it
// visibly and says so, the other formats keep it whole. Characters XML forbids are counted.
TEST_F(ExportWriters, WhatAWriterChangesIsCountedAndVisible) {
    // 40 000 characters, more than workbookMaxCellText. The second name holds two characters XML
    // forbids, so XML and HTML must each count 2 replaced characters.
    const QString longName = QString(39999, u'Ž') + u'!';
    ExportTable table;
    table.columns = {{"Name", true, 150}, {"Price", true, 80}};
    table.rows = {{longName, 19.99},
                  {QStringLiteral("A\x02"
                                  "B\x1f"),
                   1}};

    const ExportNotes xml = writeXml(table, "Row", path("long.xml"));
    EXPECT_EQ(xml.replacedCharacters, 2);
    const QString xmlScript = R"(
import json, sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
print(json.dumps([[child.text.strip("\r\n") for child in record] for record in root]))
)";
    const QJsonArray xmlRows = jsonRows(python(xmlScript, {path("long.xml")}));
    ASSERT_EQ(xmlRows.size(), 2);
    EXPECT_EQ(xmlRows.at(0).toArray().at(0).toString(), longName);
    EXPECT_EQ(writeHtml(table, "Long", "", "", path("long.html")).replacedCharacters, 2);

    const ExportNotes workbook = writeXlsx(table, "Long", path("long.xlsx"));
    // Only the long name is shortened, to exactly workbookMaxCellText characters ending in an
    // ellipsis. The rest of that row stays intact, and the workbook still has 3 rows: header plus
    // two.
    EXPECT_EQ(workbook.shortenedCells, 1);
    const QString xlsxScript = R"(
import json, sys, openpyxl
sheet = openpyxl.load_workbook(sys.argv[1]).active
print(json.dumps([list(row) for row in sheet.iter_rows(values_only=True)]))
)";
    const QJsonArray xlsx = jsonRows(python(xlsxScript, {path("long.xlsx")}));
    ASSERT_EQ(xlsx.size(), 3) << "no row vanishes";
    const QString cut = xlsx.at(1).toArray().at(0).toString();
    EXPECT_EQ(cut.size(), workbookMaxCellText);
    EXPECT_TRUE(cut.endsWith(QChar(0x2026)));
    EXPECT_TRUE(longName.startsWith(cut.chopped(1)));
    EXPECT_DOUBLE_EQ(xlsx.at(1).toArray().at(1).toDouble(), 19.99);

    writeCsv(table, path("long.csv"));
    EXPECT_EQ(jsonRows(python(csvReader, {path("long.csv")})).at(1).toArray().at(0).toString(),
              longName);
}

// A list longer than a sheet is refused before a file is started, never cut short silently.
TEST_F(ExportWriters, AWorkbookRefusesMoreRowsThanASheetHolds) {
    ExportTable table;
    table.columns = {{"Name", true, 150}};
    // One row over the limit, of default rows, is enough. The message gives the limit and the row
    // count. The folder must stay empty, hidden files included, so no partial or temporary file
    // was started.
    table.rows.resize(workbookMaxRows + 1);
    EXPECT_EQ(failureOf([&] { writeXlsx(table, "Big", path("big.xlsx")); }),
              kovrel::lang(LanguageLine::TooManyRowsForSheet)
                  .arg(workbookMaxRows)
                  .arg(workbookMaxRows + 1));
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// An empty list still gives each format its frame; a file that cannot be written is
// reported and an existing file stays as it was.
TEST_F(ExportWriters, EmptyListsAndFailedWrites) {
    // With no rows, XML is just the declaration and the root, and tab text is the byte order mark,
    // title and footer.
    ExportTable empty = fixture();
    empty.rows.clear();
    writeXml(empty, "Group", path("empty.xml"));
    EXPECT_EQ(contentOf(path("empty.xml")),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Group_Data>\r\n\r\n"
              "</Group_Data>\r\n\r\n");
    writeTabText(empty, "T", "F", path("empty.xls"));
    EXPECT_EQ(contentOf(path("empty.xls")), "\xEF\xBB\xBFT\r\nF\r\n");

    const QString existing = path("existing.xml");
    QFile file(existing);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("kept");
    file.close();
    ASSERT_TRUE(QDir(dir.path()).mkdir("sub"));
    const QString inMissingFolder = path("missing/list.xml");
    // A missing folder, for both XML and XLSX, and a folder standing where the file should be,
    // must each throw UserError.
    EXPECT_THROW(writeXml(fixture(), "Group", inMissingFolder), UserError);
    EXPECT_THROW(writeXlsx(fixture(), "Group", path("missing/list.xlsx")), UserError);
    EXPECT_THROW(writeXml(fixture(), "Group", path("sub")), UserError) << "a folder in the way";
    EXPECT_EQ(contentOf(existing), "kept");
    // The three files are existing.xml, empty.xml and empty.xls; the sub folder is not a file, so
    // a leftover temporary file would make the count 4.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 3)
        << "no temporary file left behind";
}

} // namespace
