/*
 * Checks the importfile readers. Encoding is detected from a byte-order mark, then from valid
 * UTF-8, else the Windows-1250 code page; CSV delimiters are detected and the text parsed. It also
 * covers reading xlsx workbooks made with libxlsxwriter, the error text for unreadable files, and
 * mapping header names to fields, also through a mapping saved to a file. The ImportFiles fixture
 * writes raw bytes into a temporary directory so each case controls the exact bytes on disk.
 */
#include "support/TestHelpers.h"

#include "import/ImportFields.h"
#include "import/ImportFiles.h"
#include "lang/CodePage.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <xlsxwriter.h>

using namespace importfile;

namespace {

// Holds š, č, đ, ž and ć, which the tested encodings write as different bytes, so a wrong guess
// changes the text.
const QString serbian = QString::fromUtf8("Miš Čarobni đak Žuti ćup");

QByteArray cp1250(const QString &text) {
    return kovrel::encodeCodePage(text, 238);
}

// Prepends the FF FE mark and copies the UTF-16 units as they lie in memory, which is
// little-endian on a little-endian machine.
QByteArray utf16le(const QString &text) {
    return QByteArray("\xFF\xFE", 2) +
           QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
}

class ImportFiles : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const QString &name) const { return dir.filePath(name); }
    // Opening with WriteOnly truncates, so reusing a name replaces the earlier content; QFile
    // closes and flushes when it leaves scope, before the caller reads the path.
    QString write(const QString &name, const QByteArray &bytes) {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path(name);
    }
};

TEST_F(ImportFiles, EncodingIsTakenFromTheMarkThenFromValidUtf8ElseTheWindowsCodePage) {
    const QString text = QStringLiteral("Naziv;Cena\n") + serbian + QStringLiteral(";12,5\n");
    const struct {
        const char *what;
        QByteArray bytes;
        Encoding expected;
    } cases[] = {
        {"UTF-8 with a mark", QByteArray("\xEF\xBB\xBF") + text.toUtf8(), Encoding::Utf8},
        {"UTF-8 without a mark", text.toUtf8(), Encoding::Utf8},
        {"Windows-1250", cp1250(text), Encoding::Cp1250},
        {"UTF-16 with a mark", utf16le(text), Encoding::Utf16LittleEndian},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Every case rewrites the same file and passes no encoding, so only detection decides.
        const TableFile file = readTableFile(write("list.csv", c.bytes));
        EXPECT_EQ(file.encoding, c.expected);
        ASSERT_EQ(file.rows.size(), 2);
        EXPECT_EQ(file.rows.at(0), (QStringList{"Naziv", "Cena"})) << "no mark left in the header";
        EXPECT_EQ(file.rows.at(1), (QStringList{serbian, "12,5"}));
    }
    // The user may override a guess: the same bytes read as the code page are other letters.
    const QString path = write("list.csv", text.toUtf8());
    // An explicit encoding overrides detection: valid UTF-8 bytes read as the code page come out
    // as other characters.
    EXPECT_NE(readTableFile(path, Encoding::Cp1250).rows.at(1).at(0), serbian);
}

TEST_F(ImportFiles, CsvDialectsAreRecognised) {
    // A comma inside quotes must not win the delimiter vote, as the quoted "a,b" header shows;
    // with no separator at all, as in the one-column case, the result is a comma. Doubled quotes
    // inside quotes read as one quote, quoted newlines stay in the field and CRLF endings are
    // dropped.
    const struct {
        const char *what;
        QString text;
        QChar delimiter;
        QList<QStringList> rows;
    } cases[] = {
        {"semicolons with decimal commas",
         "Naziv;Cena;Kol\nMiš;12,50;3\n",
         u';',
         {{"Naziv", "Cena", "Kol"}, {QString::fromUtf8("Miš"), "12,50", "3"}}},
        {"commas with quoted commas and quotes",
         "name,price\r\n\"Cable, 2 m\",3.5\r\n\"The \"\"best\"\" mouse\",9\r\n",
         u',',
         {{"name", "price"}, {"Cable, 2 m", "3.5"}, {"The \"best\" mouse", "9"}}},
        {"tabs, a quoted field spanning lines, an empty field and no final newline",
         "name\tnote\tqty\n\"Disk\nSATA\"\t\t4",
         u'\t',
         {{"name", "note", "qty"}, {"Disk\nSATA", "", "4"}}},
        {"a quoted header holding the other separators",
         "\"a,b\";c\n1;2\n",
         u';',
         {{"a,b", "c"}, {"1", "2"}}},
        {"one column", "name\nDisk\n", u',', {{"name"}, {"Disk"}}},
        {"an empty line stays a row, so row numbers stay right",
         "name\n\nDisk\n",
         u',',
         {{"name"}, {}, {"Disk"}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString text = QString::fromUtf8(c.text.toUtf8());
        EXPECT_EQ(detectDelimiter(text), c.delimiter);
        EXPECT_EQ(parseCsv(text, c.delimiter), c.rows);
    }
}

TEST_F(ImportFiles, XlsxGivesSharedStringsNumbersDatesAndTheChosenSheet) {
    const QString file = path("list.xlsx");
    lxw_workbook *workbook = workbook_new(file.toUtf8().constData());
    lxw_worksheet *first = workbook_add_worksheet(workbook, "Cenovnik");
    lxw_worksheet *second = workbook_add_worksheet(workbook, "Drugi");
    lxw_format *dateFormat = workbook_add_format(workbook);
    format_set_num_format(dateFormat, "dd.mm.yyyy");
    lxw_format *moneyFormat = workbook_add_format(workbook);
    format_set_num_format(moneyFormat, "#,##0.00");
    worksheet_write_string(first, 0, 0, "Naziv", nullptr);
    worksheet_write_string(first, 0, 1, "Cena", nullptr);
    worksheet_write_string(first, 0, 3, "Datum", nullptr);
    worksheet_write_string(first, 1, 0, serbian.toUtf8().constData(), nullptr);
    worksheet_write_number(first, 1, 1, 1234.5, moneyFormat);
    // Thirteen digits, to check that large numbers come back in full rather than in exponent form.
    worksheet_write_number(first, 1, 2, 8600123456789.0, nullptr);
    lxw_datetime day = {2026, 3, 1, 0, 0, 0};
    worksheet_write_datetime(first, 1, 3, &day, dateFormat);
    worksheet_write_number(first, 3, 1, 0.1 + 0.2, nullptr); // row 4, row 3 left empty
    worksheet_write_boolean(first, 3, 2, 1, nullptr);
    worksheet_write_string(second, 0, 0, "Drugi list", nullptr);
    ASSERT_EQ(workbook_close(workbook), LXW_NO_ERROR);

    // Sheet names come in workbook order.
    EXPECT_EQ(xlsxSheetNames(file), (QStringList{"Cenovnik", "Drugi"}));
    const TableFile table = readTableFile(file);
    EXPECT_EQ(table.format, TableFile::Format::Xlsx);
    ASSERT_EQ(table.rows.size(), 4);
    // The blank third header cell is kept as "" so the later columns keep their positions.
    EXPECT_EQ(table.rows.at(0), (QStringList{"Naziv", "Cena", "", "Datum"}));
    // Numbers come back unformatted, without the money format's grouping or two decimals, and the
    // date cell comes back as an ISO date rather than a serial number.
    EXPECT_EQ(table.rows.at(1), (QStringList{serbian, "1234.5", "8600123456789", "2026-03-01"}));
    // The row with no cells written stays as an empty row, so row positions match the sheet.
    EXPECT_EQ(table.rows.at(2), QStringList());
    // A row ends at its last written cell; the blank first cell is "", 0.1 + 0.2 reads as "0.3"
    // and the boolean true as "1".
    EXPECT_EQ(table.rows.at(3), (QStringList{"", "0.3", "1"}));
    // Sheet index 1 picks the second sheet, with no encoding given.
    EXPECT_EQ(readTableFile(file, std::nullopt, 1).rows, (QList<QStringList>{{"Drugi list"}}));
}

TEST_F(ImportFiles, UnreadableFilesAreReportedWithTheirName) {
    // Text in a file named .xlsx is expected to fail as a workbook rather than be read as CSV.
    const QString notZip = write("broken.xlsx", "name;price\n");
    const QStringList failures = {
        failureOf([&] { readTableFile(notZip); }),
        failureOf([&] { readTableFile(path("missing.csv")); }),
    };
    for (const QString &failure : failures) {
        // Both failures start with the same text and carry the file's full path, checked through
        // the temporary directory.
        EXPECT_TRUE(failure.startsWith("The file cannot be read: ")) << failure.toStdString();
        EXPECT_TRUE(failure.contains(dir.path())) << failure.toStdString();
    }
}

TEST(ImportMapping, HeadersInEnglishAndSerbianFindTheirFields) {
    const ImportKindInfo &components = importKindInfo(ImportKind::Components);
    // Header matching ignores case and accepts Serbian, English and unaccented spellings. Each
    // field takes only its first matching column, so in the last case "Name" stays unmapped after
    // "Naziv", and "Remark" maps to nothing, shown as an empty field name.
    const struct {
        QStringList headers;
        QStringList fields;
    } cases[] = {
        {{"Naziv", "Bar-kod", "Količina", "Nabavna cena", "Prodajna cena", "Grupa", "Proizvođač"},
         {"comp_name", "barkod", "number", "buy_price", "sell_price", "f_group_id",
          "f_proizvodjac_Id"}},
        {{"NAME", "EAN", "Qty", "Purchase price", "Price", "Category", "Brand", "Active"},
         {"comp_name", "barkod", "number", "buy_price", "sell_price", "f_group_id",
          "f_proizvodjac_Id", "aktivna"}},
        // Without accents, as old programs export; an unknown column and a second name
        // column stay unmapped.
        {{"kolicina", "proizvodjac", "Remark", "Naziv", "Name"},
         {"number", "f_proizvodjac_Id", "", "comp_name", ""}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.headers.join(", ").toStdString());
        EXPECT_EQ(mapHeaders(components, c.headers).fieldOfColumn, c.fields);
    }
    // Customer headers map to that kind's own fields.
    EXPECT_EQ(mapHeaders(importKindInfo(ImportKind::Customers),
                         {"Kupac", "PIB", "Poštanski broj", "Mesto"})
                  .fieldOfColumn,
              (QStringList{"naziv", "pdvnumber", "postBroj", "grad"}));
}

TEST(ImportMapping, SavedMappingFollowsHeadersWhateverTheirOrder) {
    QTemporaryDir dir;
    const QString file = dir.filePath("supplier.json");
    const ImportKindInfo &components = importKindInfo(ImportKind::Components);
    const QStringList headers = {"Opis", "Šifra", "VP cena"};
    ColumnMapping chosen{{"comp_name", "barkod", "sell_price"}};
    // The mapping is saved against the header names, not column positions.
    saveMapping(components, headers, chosen, file);
    // Next month the supplier's list has another order and a new column.
    const QStringList next = {"VP cena", "Grupa", "Šifra", "Opis"};
    // Each saved header finds its column in the new order, and the new "Grupa" column is mapped by
    // its name, as mapHeaders does for components.
    EXPECT_EQ(loadMapping(components, next, file).fieldOfColumn,
              (QStringList{"sell_price", "f_group_id", "barkod", "comp_name"}));
    // A file saved for components must fail when loaded for customers.
    EXPECT_FALSE(failureOf([&] {
                     loadMapping(importKindInfo(ImportKind::Customers), next, file);
                 }).isEmpty())
        << "a mapping of components does not fit customers";
}

} // namespace
