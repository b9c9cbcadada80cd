/*
 * Builds hostile XLSX and CSV files on disk and checks that readTableFile refuses each one with a
 * message naming the limit it breaks, while files right at the limits are still read. XLSX
 * archives are assembled by hand: each ZipPart is deflated in pieces with zlib, gets a local
 * header, and is listed again in a central directory whose offsets zipOf records as it goes. The
 * fixture's temporary directory holds every file. workbook() adds the standard parts a case does
 * not replace, so one case can supply its own styles. Failures are read as message text through
 * failureOf.
 */
#include "support/TestHelpers.h"

#include "import/ImportFiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <algorithm>
#include <gtest/gtest.h>
#include <zlib.h>

using namespace importfile;

namespace {

// One part of a zip archive made by hand: its text is head, then `filler` spaces, then tail,
// so that a part can be far larger unpacked than packed without the test holding it whole.
struct ZipPart {
    // Entry path inside the archive; workbook() compares it to decide which standard parts a case
    // overrides.
    QByteArray name;
    QByteArray head;
    // Count of spaces written between head and tail; they are never held whole in memory, since
    // deflated feeds them in 1 MiB pieces.
    qint64 filler = 0;
    QByteArray tail;
    // Set apart from the true size, it lets a test make both headers lie, e.g. claim 100 bytes for
    // a part that unpacks to thousands.
    qint64 declaredSize = -1; // the unpacked size the headers state; -1: the true one
};

// Result of deflating one part: the raw deflate bytes, the CRC-32 of the unpacked text and its
// unpacked length, all three written into both zip headers.
struct Packed {
    QByteArray data;
    quint32 crc = 0;
    qint64 size = 0;
};

// Appends one piece of input to an open deflate stream and folds it into the running CRC and size.
// Output is drained into a 64 KiB buffer until deflate leaves room in it, because a full buffer
// means more output may be waiting and stopping there would drop bytes. With Z_FINISH on the last
// piece, the rest of the stream is written out too.
void deflateInto(z_stream &stream, const QByteArray &input, int flush, Packed &packed) {
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(input.constData()));
    stream.avail_in = static_cast<uInt>(input.size());
    char buffer[65536];
    do {
        stream.next_out = reinterpret_cast<Bytef *>(buffer);
        stream.avail_out = sizeof buffer;
        deflate(&stream, flush);
        packed.data.append(buffer, static_cast<qsizetype>(sizeof buffer - stream.avail_out));
    } while (stream.avail_out == 0);
    // The CRC covers the unpacked input, as zip headers require, and is chained from the value
    // left by earlier pieces.
    packed.crc = crc32(packed.crc, reinterpret_cast<const Bytef *>(input.constData()),
                       static_cast<uInt>(input.size()));
    packed.size += input.size();
}

// Deflates head, filler and tail as one stream, so the part is a single entry. For example, a
// filler of 2.5 MiB goes in as pieces of 1, 1 and 0.5 MiB, and size ends as head + 2 621 440 +
// tail. Level 1 keeps the test quick, and runs of spaces still pack small.
Packed deflated(const ZipPart &part) {
    z_stream stream{};
    // A window bits value of -15 gives deflate data with no zlib header or trailer.
    deflateInit2(&stream, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY); // raw, as zip holds it
    Packed packed;
    // crc32 with a null buffer returns zlib's starting value for a CRC.
    packed.crc = crc32(0, nullptr, 0);
    deflateInto(stream, part.head, Z_NO_FLUSH, packed);
    const QByteArray spaces(1 << 20, ' ');
    for (qint64 left = part.filler; left > 0; left -= spaces.size())
        deflateInto(stream, spaces.left(qMin<qint64>(left, spaces.size())), Z_NO_FLUSH, packed);
    deflateInto(stream, part.tail, Z_FINISH, packed);
    deflateEnd(&stream);
    return packed;
}

// Appends a value's bytes in little-endian order, the byte order of every zip field; T fixes the
// field's width, so callers name quint16 or quint32 explicitly.
template <typename T> void put(QByteArray &out, T value) {
    const T little = qToLittleEndian(value);
    out.append(reinterpret_cast<const char *>(&little), sizeof little);
}

// The fields local and central headers share, from "version needed" to the name's length.
void putCommonFields(QByteArray &out, const ZipPart &part, const Packed &packed) {
    // Both headers must agree on these fields, so zipOf writes them twice from the same ZipPart
    // and Packed. The sizes are 32-bit fields with no zip64 record.
    put<quint16>(out, 20); // version needed
    put<quint16>(out, 0);  // flags
    put<quint16>(out, 8);  // deflate
    put<quint16>(out, 0);  // time
    put<quint16>(out, 33); // 1980-01-01
    put<quint32>(out, packed.crc);
    put<quint32>(out, static_cast<quint32>(packed.data.size()));
    // A declaredSize of 0 or more replaces only the stated unpacked size; the CRC and packed size
    // stay true.
    put<quint32>(out,
                 static_cast<quint32>(part.declaredSize >= 0 ? part.declaredSize : packed.size));
    put<quint16>(out, static_cast<quint16>(part.name.size()));
    put<quint16>(out, 0); // extra field length
}

// Lays out the local entries one after another, then the central directory, then the end record.
// offset is read before the local header is written, so each directory entry points at its own
// header's signature.
QByteArray zipOf(const QList<ZipPart> &parts) {
    QByteArray archive, directory;
    for (const ZipPart &part : parts) {
        const Packed packed = deflated(part);
        const auto offset = static_cast<quint32>(archive.size());
        // Local file header signature, followed by the shared fields and then the name and data,
        // with no extra field.
        put<quint32>(archive, 0x04034b50);
        putCommonFields(archive, part, packed);
        archive += part.name + packed.data;
        // Central directory entry for the same part, written to a separate buffer that is appended
        // after all the data.
        put<quint32>(directory, 0x02014b50);
        put<quint16>(directory, 20); // version made by
        putCommonFields(directory, part, packed);
        put<quint16>(directory, 0); // comment length
        put<quint16>(directory, 0); // disk
        put<quint16>(directory, 0); // internal attributes
        put<quint32>(directory, 0); // external attributes
        put<quint32>(directory, offset);
        directory += part.name;
    }
    // The directory starts right after the last entry's data; the end record stores this offset.
    const auto directoryOffset = static_cast<quint32>(archive.size());
    archive += directory;
    // End of central directory record: the disk numbers are 0, then the entry count on this disk
    // and the total count, equal here because there is one disk.
    put<quint32>(archive, 0x06054b50);
    put<quint16>(archive, 0);
    put<quint16>(archive, 0);
    put<quint16>(archive, static_cast<quint16>(parts.size()));
    put<quint16>(archive, static_cast<quint16>(parts.size()));
    put<quint32>(archive, static_cast<quint32>(directory.size()));
    put<quint32>(archive, directoryOffset);
    put<quint16>(archive, 0); // comment length
    return archive;
}

// SpreadsheetML namespace, put on the root element of the workbook, styles, sheet and shared
// strings parts.
const QByteArray mainNamespace =
    R"( xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main")";

// Workbook naming one sheet, whose r:id rId1 relationsPart resolves to the sheet part.
ZipPart workbookPart() {
    return {"xl/workbook.xml",
            "<workbook" + mainNamespace +
                R"( xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
                R"(<sheets><sheet name="List" sheetId="1" r:id="rId1"/></sheets></workbook>)"};
}

// Maps rId1 to worksheets/sheet1.xml, relative to xl/, which is the name sheetPart gives the
// sheet.
ZipPart relationsPart() {
    return {
        "xl/_rels/workbook.xml.rels",
        R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
        R"(<Relationship Id="rId1" Target="worksheets/sheet1.xml" Type="worksheet"/>)"
        R"(</Relationships>)"};
}

// Style 1 shows dates (built-in format 14).
ZipPart stylesPart() {
    // xf index 0 uses format 0, so only cells with s="1" get format 14.
    return {"xl/styles.xml", "<styleSheet" + mainNamespace +
                                 R"(><cellXfs><xf numFmtId="0"/><xf numFmtId="14"/></cellXfs>)"
                                 R"(</styleSheet>)"};
}

// The head leaves sheetData open after rows, so filler spaces fall between the last row and the
// closing tags and only inflate the part.
ZipPart sheetPart(const QByteArray &rows, qint64 filler = 0) {
    return {"xl/worksheets/sheet1.xml", "<worksheet" + mainNamespace + "><sheetData>" + rows,
            filler, "</sheetData></worksheet>"};
}

ZipPart sharedStringsPart(const QByteArray &items) {
    return {"xl/sharedStrings.xml", "<sst" + mainNamespace + ">" + items + "</sst>"};
}

// The text is inserted unescaped, so callers pass plain letters only.
QByteArray inlineCell(const QByteArray &reference, const QByteArray &text) {
    return R"(<c r=")" + reference + R"(" t="inlineStr"><is><t>)" + text + "</t></is></c>";
}

QByteArray repeated(const QByteArray &piece, qint64 times) {
    return piece.repeated(static_cast<qsizetype>(times));
}

// 306 rows reaching the last column hold 5 013 504 cells.
QByteArray rowsReachingTheLastColumn(int count) {
    // Each row's only cell is at XFD, so each row spans all 16 384 columns: 305 rows would be 4
    // 997 120 cells, under the 5 000 000 limit, and 306 go over it.
    QByteArray rows;
    for (int n = 1; n <= count; ++n)
        rows += R"(<row r=")" + QByteArray::number(n) + R"("><c r="XFD)" + QByteArray::number(n) +
                R"("><v>1</v></c></row>)";
    return rows;
}

// dir is removed with the fixture, so each test starts with an empty directory.
class ImportLimits : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Writes bytes to a file in the temporary directory, replacing any file of that name, and
    // returns its full path; a failed open is reported but does not stop the test.
    QString write(const QString &name, const QByteArray &bytes) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }
    // The sheet and the given parts, with the workbook's other parts where not given.
    QString workbook(const ZipPart &sheet, QList<ZipPart> parts = {}) {
        // The sheet goes first in the archive; a standard part is added only when no given part
        // has its name.
        parts.prepend(sheet);
        for (const ZipPart &standard : {workbookPart(), relationsPart(), stylesPart()})
            if (std::none_of(parts.begin(), parts.end(),
                             [&](const ZipPart &p) { return p.name == standard.name; }))
                parts << standard;
        return write("hostile.xlsx", zipOf(parts));
    }
};

TEST_F(ImportLimits, HostileWorkbooksAreRefusedNamingTheLimit) {
    const QByteArray longText(maxFieldLength + 1, 'x');
    // Each case has a sheet, any extra parts and a fragment of the expected message. Cells without
    // references count on from the last one, so maxColumns + 1 of them in row 3 make the last
    // XFE3. A row's r attribute is judged before its cells, so row 2000000000 is refused even
    // though its cell says A1.
    const struct {
        const char *what;
        ZipPart sheet;
        QList<ZipPart> others;
        const char *refusal;
    } cases[] = {
        {"a column whose number overflows",
         sheetPart(R"(<row r="2">)" + inlineCell("ZZZZZZZZZZZZZZ2", "x") + "</row>"),
         {},
         "the reference ZZZZZZZZZZZZZZ2 lies beyond the last cell of a sheet, XFD1048576"},
        {"a column that would take gigabytes of empty cells",
         sheetPart(R"(<row r="1"><c r="ZZZZZZ1"><v>1</v></c></row>)"),
         {},
         "the reference ZZZZZZ1 lies beyond"},
        {"the first column past the last",
         sheetPart(R"(<row r="1"><c r="XFE1"/></row>)"),
         {},
         "the reference XFE1 lies beyond"},
        {"cells without references running past the last column",
         sheetPart(R"(<row r="3">)" + repeated("<c><v>1</v></c>", maxColumns + 1) + "</row>"),
         {},
         "the reference XFE3 lies beyond"},
        {"a row far past the last",
         sheetPart(R"(<row r="2000000000"><c r="A1"/></row>)"),
         {},
         "the reference 2000000000 lies beyond"},
        {"the first row past the last",
         sheetPart(R"(<row r="1048577"/>)"),
         {},
         "the reference 1048577 lies beyond"},
        {"a row number no integer holds",
         sheetPart(R"(<row r="99999999999999999999999"/>)"),
         {},
         "the reference 99999999999999999999999 lies beyond"},
        {"a cell in a row past the last",
         sheetPart(R"(<row><c r="B1048577"/></row>)"),
         {},
         "the reference B1048577 lies beyond"},
        {"rows without numbers running past the last row",
         sheetPart(repeated("<row/>", maxRows + 1)),
         {},
         "the file holds more than 1048576 rows"},
        {"rows whose cells add up to more than the cell limit",
         sheetPart(rowsReachingTheLastColumn(306)),
         {},
         "the file holds more than 5000000 cells or texts"},
        {"a text longer than a cell holds",
         sheetPart("<row>" + inlineCell("A1", longText) + "</row>"),
         {},
         "a field holds more than 32767 characters"},
        {"a shared text longer than a cell holds",
         sheetPart(R"(<row><c r="A1" t="s"><v>0</v></c></row>)"),
         {sharedStringsPart("<si><t>" + longText + "</t></si>")},
         "a field holds more than 32767 characters"},
        {"more shared texts than the limit",
         sheetPart(""),
         {sharedStringsPart(repeated("<si/>", maxCells + 1))},
         "the file holds more than 5000000 cells or texts"},
        {"a sheet unpacking past its limit (a zip bomb)",
         sheetPart("<row>", maxSheetBytes),
         {},
         "a part of the file unpacks to more than 200 MiB"},
        {"a small part whose header declares more than its limit",
         sheetPart(""),
         {{"xl/styles.xml", "<styleSheet/>", 0, {}, 10 * mebibyte + 1}},
         "a part of the file unpacks to more than 10 MiB"},
        {"a part larger than its header declares",
         {"xl/worksheets/sheet1.xml", "<worksheet" + mainNamespace + "><sheetData>", 4096,
          "</sheetData></worksheet>", 100},
         {},
         "not an XLSX workbook"},
    };
    // The last two cases differ: a header claiming more than a part's limit is refused on that
    // claim alone, while a part that outgrows its stated size is refused only as not an XLSX
    // workbook.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = workbook(c.sheet, c.others);
        // readTableFile has to fail; failureOf yields the failure's message as text.
        const QString failure = failureOf([&] { readTableFile(path); });
        // The message must begin with the path, and at most 300 characters of it are printed.
        EXPECT_TRUE(failure.startsWith("The file cannot be read: " + path + " ("))
            << failure.left(300).toStdString();
        EXPECT_TRUE(failure.contains(c.refusal)) << failure.left(300).toStdString();
    }
}

// The sheet reaches both the last column (XFD1) and the last row (1048576). The table therefore
// has maxRows rows, while each row is only as long as its cells reach.
TEST_F(ImportLimits, TheLastCellOfASheetIsReadAndASparseSheetHoldsOnlyItsCells) {
    const QString path = workbook(
        sheetPart(R"(<row r="1">)" + inlineCell("XFD1", "last column") + "</row>" +
                  R"(<row r="5"><c r="C5"><v>1</v></c><c><v>2</v></c><c s="1"><v>45000</v></c>)"
                  R"(<c s="1"><v>1e300</v></c><c s="1"><v>-5</v></c></row>)"
                  R"(<row r="1048576"><c r="A1048576"><v>7</v></c></row>)"));
    const QList<QStringList> rows = readTableFile(path).rows;
    ASSERT_EQ(rows.size(), maxRows);
    ASSERT_EQ(rows.at(0).size(), maxColumns);
    EXPECT_EQ(rows.at(0).last(), "last column");
    EXPECT_TRUE(rows.at(0).first().isEmpty());
    // Cells without references follow the last; only a date a calendar holds is a date.
    ASSERT_EQ(rows.at(4).size(), 7);
    EXPECT_EQ(rows.at(4).mid(2, 3), (QStringList{"1", "2", "2023-03-15"}));
    EXPECT_FALSE(rows.at(4).at(5).contains(u'-')) << rows.at(4).at(5).left(40).toStdString();
    EXPECT_EQ(rows.at(4).at(6), "-5");
    // Index 500000 is row 500001, which lies between row 5 and row 1048576.
    EXPECT_TRUE(rows.at(500000).isEmpty()) << "rows between hold no cells";
    EXPECT_EQ(rows.last(), QStringList{"7"});
}

TEST_F(ImportLimits, HostileCsvFilesAreRefusedNamingTheLimit) {
    // For the quoted field, 32 767 / 3 + 1 = 10 923 pieces of "ab\n" give 32 769 characters, two
    // past the limit, counting the line breaks inside the quotes. maxCells commas on one line make
    // maxCells + 1 fields, plus the header cell.
    const struct {
        const char *what;
        QByteArray text;
        const char *refusal;
    } cases[] = {
        {"more lines than rows allowed", repeated("1\n", maxRows + 1),
         "the file holds more than 1048576 rows"},
        {"empty lines past the last row", repeated("\r\n", maxRows + 1),
         "the file holds more than 1048576 rows"},
        {"a field longer than a cell holds", "name\n" + QByteArray(maxFieldLength + 1, 'x'),
         "a field holds more than 32767 characters"},
        {"a quoted field spanning lines past the length limit",
         "name\n\"" + repeated("ab\n", maxFieldLength / 3 + 1) + "\"\n",
         "a field holds more than 32767 characters"},
        {"separators adding up to more fields than the cell limit",
         "name\n" + repeated(",", maxCells), "the file holds more than 5000000 cells or texts"},
    };
    // Each case overwrites hostile.csv with its own text.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = write("hostile.csv", c.text);
        const QString failure = failureOf([&] { readTableFile(path); });
        EXPECT_TRUE(failure.startsWith("The file cannot be read: " + path + " ("))
            << failure.left(300).toStdString();
        EXPECT_TRUE(failure.contains(c.refusal)) << failure.left(300).toStdString();
    }
}

// Exactly at every limit: the header, one field of maxFieldLength characters and maxRows − 2 lines
// of 1 make maxRows rows in all.
TEST_F(ImportLimits, CsvFilesUpToTheLimitsAreRead) {
    const QByteArray field(maxFieldLength, 'x');
    const QList<QStringList> rows =
        readTableFile(write("full.csv", "name\n" + field + "\n" + repeated("1\n", maxRows - 2)))
            .rows;
    ASSERT_EQ(rows.size(), maxRows);
    EXPECT_EQ(rows.at(1), QStringList{QString::fromLatin1(field)});
    EXPECT_EQ(rows.last(), QStringList{"1"});
}

TEST_F(ImportLimits, CsvFileLargerThanTheLimitIsRefusedUnread) {
    // A file of holes: the file system keeps no data for it, so it costs the test nothing.
    QFile file(dir.filePath("huge.csv"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // resize extends the empty file to one byte past maxCsvBytes without writing any data.
    ASSERT_TRUE(file.resize(maxCsvBytes + 1));
    file.close();
    const QString failure = failureOf([&] { readTableFile(file.fileName()); });
    // The whole message must match, naming the size limit and nothing about the content.
    EXPECT_EQ(failure,
              "The file cannot be read: " + file.fileName() + " (the file is larger than 200 MiB)");
}

} // namespace
