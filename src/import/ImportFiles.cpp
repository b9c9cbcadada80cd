/*
 * Turns a CSV or XLSX file into rows of cell texts for the importer. readTableFile picks the route
 * by the file suffix. Text files are read up to a byte limit, their encoding is found from a byte
 * order mark or a UTF-8 check, and their delimiter is guessed from the first record before
 * parseCsv splits them. Workbooks are opened with minizip; the sheet list, relationships, shared
 * strings and date styles are read first, then SheetReader streams the chosen sheet. Limits on
 * rows, cells, field length and size are checked while reading, and each refusal is a UserError
 * that withFileName prefixes with the path.
 */
#include "import/ImportFiles.h"

#include "core/Errors.h"
#include "lang/CodePage.h"
#include "lang/LanguageLine.h"
#include "lang/LanguageTable.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>
#include <memory>
#include <unzip.h>

namespace importfile {
namespace {

constexpr int cp1250CharSet = 238; // the font character set of the code page

// The UTF-8, UTF-16 little-endian and UTF-16 big-endian byte order marks.
const QByteArray utf8Bom("\xEF\xBB\xBF", 3);
const QByteArray utf16LeBom("\xFF\xFE", 2);
const QByteArray utf16BeBom("\xFE\xFF", 2);

QString unreadableMessage(const QString &path, const QString &reason) {
    return kovrel::lang(LanguageLine::FileCannotBeRead) + path + QStringLiteral(" (") + reason +
           u')';
}

// These refusals throw UserError with the limit filled into the message, so parsing stops at the
// first limit passed.
[[noreturn]] void refuseRows() {
    throw UserError(kovrel::lang(LanguageLine::FileHasTooManyRows).arg(maxRows));
}

[[noreturn]] void refuseField() {
    throw UserError(kovrel::lang(LanguageLine::FieldHasTooManyCharacters).arg(maxFieldLength));
}

[[noreturn]] void refuseCells() {
    throw UserError(kovrel::lang(LanguageLine::FileHasTooManyCells).arg(maxCells));
}

// Whole mebibytes, rounded down by integer division.
QString mebibytes(qint64 bytes) {
    return QString::number(bytes / mebibyte);
}

// One stateful decoder runs across all pieces, so a multi-byte sequence split between two pieces
// still decodes as one character; the loop stops at the first error, and the decoded text is
// thrown away.
bool isValidUtf8(const QByteArray &bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8);
    // In pieces: checking a large file takes no text copy of it all.
    constexpr qsizetype piece = 1 << 20;
    for (qsizetype at = 0; at < bytes.size() && !decoder.hasError(); at += piece) {
        [[maybe_unused]] const QString text =
            decoder(QByteArrayView(bytes.constData() + at, qMin(piece, bytes.size() - at)));
    }
    return !decoder.hasError();
}

QString decodeWith(QStringDecoder::Encoding encoding, const QByteArray &bytes) {
    QStringDecoder decoder(encoding, QStringDecoder::Flag::Stateless);
    return decoder(bytes);
}

} // namespace

// A byte order mark decides first. Without one, UTF-16 is never chosen: bytes that decode as
// UTF-8, plain ASCII included, are taken as UTF-8, and anything else as Windows-1250.
Encoding detectEncoding(const QByteArray &bytes) {
    if (bytes.startsWith(utf8Bom))
        return Encoding::Utf8;
    if (bytes.startsWith(utf16LeBom))
        return Encoding::Utf16LittleEndian;
    if (bytes.startsWith(utf16BeBom))
        return Encoding::Utf16BigEndian;
    return isValidUtf8(bytes) ? Encoding::Utf8 : Encoding::Cp1250;
}

// A byte order mark is cut off only when it matches the chosen encoding; when a forced encoding
// differs from the mark, the mark stays in the bytes and is decoded as text. Windows-1250 bytes go
// whole to the code page decoder.
QString decode(const QByteArray &bytes, Encoding encoding) {
    switch (encoding) {
    case Encoding::Utf8:
        return decodeWith(QStringDecoder::Utf8,
                          bytes.startsWith(utf8Bom) ? bytes.mid(utf8Bom.size()) : bytes);
    case Encoding::Utf16LittleEndian:
        return decodeWith(QStringDecoder::Utf16LE,
                          bytes.startsWith(utf16LeBom) ? bytes.mid(2) : bytes);
    case Encoding::Utf16BigEndian:
        return decodeWith(QStringDecoder::Utf16BE,
                          bytes.startsWith(utf16BeBom) ? bytes.mid(2) : bytes);
    case Encoding::Cp1250:
        return kovrel::decodeCodePage(bytes, cp1250CharSet);
    }
    return {};
}

QString encodingName(Encoding encoding) {
    switch (encoding) {
    case Encoding::Utf8:
        return QStringLiteral("UTF-8");
    case Encoding::Utf16LittleEndian:
        return QStringLiteral("UTF-16 LE");
    case Encoding::Utf16BigEndian:
        return QStringLiteral("UTF-16 BE");
    case Encoding::Cp1250:
        return QStringLiteral("Windows-1250");
    }
    return {};
}

QList<Encoding> allEncodings() {
    return {Encoding::Utf8, Encoding::Cp1250, Encoding::Utf16LittleEndian,
            Encoding::Utf16BigEndian};
}

// Counts the candidates in the first record only, skipping those inside double quotes, and stops
// at the first line break outside quotes. Ties go to tab, then semicolon, then comma, and a record
// with none of them gives a comma. Example: "a;b,c;d" has two semicolons and one comma and gives
// ';', and "a,b;c" is a tie that also gives ';'.
QChar detectDelimiter(const QString &text) {
    int semicolons = 0, tabs = 0, commas = 0;
    bool quoted = false;
    for (const QChar c : text) {
        if (c == u'"')
            quoted = !quoted;
        else if (!quoted && (c == u'\n' || c == u'\r'))
            break;
        else if (!quoted && c == u';')
            ++semicolons;
        else if (!quoted && c == u'\t')
            ++tabs;
        else if (!quoted && c == u',')
            ++commas;
    }
    if (tabs == 0 && semicolons == 0 && commas == 0)
        return u',';
    if (tabs >= semicolons && tabs >= commas)
        return u'\t';
    return semicolons >= commas ? u';' : u',';
}

// A state machine that reads one character at a time. A quote opens a quoted field only at the
// start of a field; inside it, a doubled quote gives one quote, and line breaks stay in the text.
// CR, LF and CRLF each end a record. A blank line yields an empty record, a line "," yields two
// empty fields, and text after the last line break is closed as a final record.
QList<QStringList> parseCsv(const QString &text, QChar delimiter) {
    QList<QStringList> records;
    QStringList record;
    QString field;
    bool quoted = false;
    bool fieldStarted = false; // the record has a field (even an empty one) before the end
    qint64 cells = 0;
    const qsizetype size = text.size();
    // Every field counts against the cell limit across the whole file, not per record.
    auto endField = [&] {
        if (field.size() > maxFieldLength)
            refuseField();
        if (++cells > maxCells)
            refuseCells();
        record << field;
        field.clear();
    };
    auto endRecord = [&] {
        // The check comes before adding, so at most maxRows records are kept.
        if (records.size() >= maxRows)
            refuseRows();
        records << record;
        record.clear();
    };
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == u'"' && i + 1 < size && text.at(i + 1) == u'"') {
                field += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == u'"' && field.isEmpty()) {
            quoted = true;
            fieldStarted = true;
        } else if (c == delimiter) {
            endField();
            fieldStarted = true;
        } else if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < size && text.at(i + 1) == u'\n')
                ++i;
            // A line break right after a delimiter still closes the empty last field, while a
            // break with no field started ends the record without adding one.
            if (fieldStarted || !field.isEmpty())
                endField();
            endRecord();
            fieldStarted = false;
        } else {
            field += c;
            fieldStarted = true;
        }
        // Checked on every character, so one huge field is refused while it grows, not only when
        // it ends.
        if (field.size() > maxFieldLength)
            refuseField();
    }
    // Only text after the last line break gets here; a file that ends in a line break adds nothing
    // more.
    if (fieldStarted || !field.isEmpty()) {
        endField();
        endRecord();
    }
    return records;
}

namespace {

// An open XLSX (zip) archive; entries are read whole, up to a limit of unpacked bytes.
class ZipArchive {
public:
    // Owns the minizip handle from unzOpen64 and closes it in the destructor. Copying is deleted
    // because a copy would close the same handle twice. A file that is not a zip archive is
    // refused as no workbook.
    explicit ZipArchive(const QString &path) {
        m_zip = unzOpen64(QFile::encodeName(path).constData());
        if (!m_zip)
            notAWorkbook();
    }
    ~ZipArchive() { unzClose(m_zip); }
    ZipArchive(const ZipArchive &) = delete;
    ZipArchive &operator=(const ZipArchive &) = delete;

    // Locating an entry also makes it the current one, and read relies on that for its info and
    // data calls.
    bool has(const QString &entry) { return unzLocateFile(m_zip, entry.toUtf8(), 0) == UNZ_OK; }

    // The declared size is refused first; the bytes are counted too, as a header may lie.
    QByteArray read(const QString &entry, qint64 limit) {
        unz_file_info64 info{};
        if (!has(entry) ||
            unzGetCurrentFileInfo64(m_zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
            notAWorkbook();
        // A declared size over the limit is refused before any bytes are unpacked.
        if (info.uncompressed_size > static_cast<quint64>(limit))
            tooLarge(limit);
        if (unzOpenCurrentFile(m_zip) != UNZ_OK)
            notAWorkbook();
        QByteArray bytes;
        // Room for what the header declares, but no more than a little on its word alone.
        bytes.reserve(static_cast<qsizetype>(qMin<quint64>(info.uncompressed_size, 16 * mebibyte)));
        // Unpacks in 64 KiB chunks. The running total is checked before each append, so no more
        // than the limit is ever held.
        char buffer[65536];
        int got = 0;
        while ((got = unzReadCurrentFile(m_zip, buffer, sizeof buffer)) > 0) {
            if (bytes.size() + got > limit) {
                unzCloseCurrentFile(m_zip);
                tooLarge(limit);
            }
            bytes.append(buffer, got);
        }
        // Closing checks the CRC of a part read to its end: a damaged part is no workbook.
        if (unzCloseCurrentFile(m_zip) != UNZ_OK || got < 0)
            notAWorkbook();
        return bytes;
    }

private:
    [[noreturn]] static void notAWorkbook() {
        throw UserError(kovrel::lang(LanguageLine::NotAnXlsxWorkbook));
    }
    [[noreturn]] static void tooLarge(qint64 limit) {
        throw UserError(kovrel::lang(LanguageLine::PartUnpacksTooLarge).arg(mebibytes(limit)));
    }

    unzFile m_zip = nullptr;
};

struct SheetEntry {
    QString name;
    QString relationId;
};

// Lists the sheet elements of xl/workbook.xml in document order, which is the order sheetIndex
// counts in. The relation id comes from any attribute whose local name is id, whatever its prefix,
// and a sheet without a name attribute gets an empty name.
QList<SheetEntry> workbookSheets(ZipArchive &zip) {
    QList<SheetEntry> sheets;
    QXmlStreamReader xml(zip.read(QStringLiteral("xl/workbook.xml"), maxOtherPartBytes));
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement() || xml.name() != QLatin1String("sheet"))
            continue;
        QString id; // r:id, in the relationships namespace
        for (const QXmlStreamAttribute &attribute : xml.attributes())
            if (attribute.name() == QLatin1String("id"))
                id = attribute.value().toString();
        sheets.append({xml.attributes().value(QLatin1String("name")).toString(), id});
    }
    return sheets;
}

// The relation id of a workbook part and the entry it names.
QHash<QString, QString> workbookRelations(ZipArchive &zip) {
    QHash<QString, QString> targets;
    QXmlStreamReader xml(zip.read(QStringLiteral("xl/_rels/workbook.xml.rels"), maxOtherPartBytes));
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement() || xml.name() != QLatin1String("Relationship"))
            continue;
        QString target = xml.attributes().value(QLatin1String("Target")).toString();
        // A target is relative to xl/ unless it starts with '/', which marks a path from the
        // archive root: "worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml", and
        // "/xl/worksheets/sheet1.xml" loses its slash.
        target = target.startsWith(u'/') ? target.mid(1) : QStringLiteral("xl/") + target;
        targets.insert(xml.attributes().value(QLatin1String("Id")).toString(), target);
    }
    return targets;
}

// Each shared string counts toward the cell limit, so the table holds at most maxCells entries.
void addSharedString(QStringList &strings, const QString &text) {
    if (text.size() > maxFieldLength)
        refuseField();
    if (strings.size() >= maxCells)
        refuseCells();
    strings << text;
}

// The texts of the shared-string table; rich text runs are joined, phonetic hints left out.
QStringList sharedStrings(ZipArchive &zip) {
    QStringList strings;
    // A workbook without this part has no shared strings, and its cells of type s then read as
    // empty texts.
    if (!zip.has(QStringLiteral("xl/sharedStrings.xml")))
        return strings;
    QXmlStreamReader xml(zip.read(QStringLiteral("xl/sharedStrings.xml"), maxSharedStringsBytes));
    QString current;
    // Counts the open rPh elements; a t inside one is skipped.
    int phonetic = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("si"))
            current.clear();
        else if (xml.isStartElement() && xml.name() == QLatin1String("rPh"))
            ++phonetic;
        else if (xml.isEndElement() && xml.name() == QLatin1String("rPh"))
            --phonetic;
        else if (xml.isStartElement() && xml.name() == QLatin1String("t") && phonetic == 0)
            current += xml.readElementText();
        else if (xml.isEndElement() && xml.name() == QLatin1String("si"))
            addSharedString(strings, current);
    }
    return strings;
}

// A number format shows a date when it is one of the built-in date formats or its code
// holds day, month or year letters outside quoted text and [..] sections.
bool isDateFormatCode(QString code) {
    // Quoted literals, [..] sections and backslash-escaped characters are removed before looking
    // for date letters. An m counts as a month only when there is no h or s, because with them it
    // reads as minutes. Example: "dd.mm.yyyy" is a date, "h:mm" is not, and 0.0 "m" loses its
    // quoted m and is not.
    code.remove(QRegularExpression(QStringLiteral("\"[^\"]*\"|\\[[^\\]]*\\]|\\\\.")));
    code = code.toLower();
    return code.contains(u'y') || code.contains(u'd') ||
           (code.contains(u'm') && !code.contains(u'h') && !code.contains(u's'));
}

bool isBuiltInDateFormat(int id) {
    return (id >= 14 && id <= 22) || (id >= 45 && id <= 47);
}

// For each cell style index (attribute s), whether it shows a date.
QList<bool> dateStyles(ZipArchive &zip) {
    QList<bool> styles;
    if (!zip.has(QStringLiteral("xl/styles.xml")))
        return styles;
    QXmlStreamReader xml(zip.read(QStringLiteral("xl/styles.xml"), maxOtherPartBytes));
    QSet<int> customDates;
    bool inCellFormats = false;
    while (!xml.atEnd()) {
        xml.readNext();
        // Custom formats are gathered from numFmt elements, which come before cellXfs in the
        // styles part, so the set is complete when the xf entries are reached.
        if (xml.isStartElement() && xml.name() == QLatin1String("numFmt")) {
            if (isDateFormatCode(xml.attributes().value(QLatin1String("formatCode")).toString()))
                customDates.insert(xml.attributes().value(QLatin1String("numFmtId")).toInt());
        } else if (xml.name() == QLatin1String("cellXfs")) {
            inCellFormats = xml.isStartElement();
        } else if (inCellFormats && xml.isStartElement() && xml.name() == QLatin1String("xf")) {
            const int id = xml.attributes().value(QLatin1String("numFmtId")).toInt();
            // An unknown id, or a missing numFmtId read as 0, counts as no date.
            styles << (isBuiltInDateFormat(id) || customDates.contains(id));
        }
    }
    return styles;
}

const QString lastCellOfSheet = QStringLiteral("XFD1048576");

// The reference is cut to 24 characters in the message, so a very long attribute cannot fill it.
[[noreturn]] void refuseReference(const QString &reference) {
    throw UserError(
        kovrel::lang(LanguageLine::CellReferenceTooFar).arg(reference.left(24), lastCellOfSheet));
}

// The value of a run of digits, or limit + 1 once it passes the limit: never an overflow.
qint64 boundedNumber(QStringView digits, qint64 limit) {
    qint64 value = 0;
    for (const QChar c : digits) {
        // Expects only the digits 0 to 9, which callers check with isDigits first. Example with
        // limit 100: "123" goes 1, 12, 123 and returns 101.
        value = value * 10 + (c.unicode() - u'0');
        if (value > limit)
            return limit + 1;
    }
    return value;
}

bool isDigits(QStringView text) {
    return !text.isEmpty() &&
           std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// "AB12" -> 27 (0-based column); -1 without letters. A column or row beyond the last cell of
// a sheet is refused.
int columnOfReference(const QString &reference) {
    qsizetype letters = 0;
    qint64 column = 0;
    // Only uppercase letters count as column letters. The bound is checked on each letter, so a
    // long run of letters is refused before the value can overflow. Example: "AB12" gives 1, then
    // 1 × 26 + 2 = 28, and returns 27.
    while (letters < reference.size() && reference.at(letters) >= u'A' &&
           reference.at(letters) <= u'Z') {
        column = column * 26 + (reference.at(letters).unicode() - u'A' + 1);
        if (column > maxColumns)
            refuseReference(reference);
        ++letters;
    }
    const QStringView row = QStringView(reference).mid(letters);
    // The row part is checked only when it is all digits; other text after the letters is ignored
    // here.
    if (isDigits(row) && boundedNumber(row, maxRows) > maxRows)
        refuseReference(reference);
    return letters == 0 ? -1 : static_cast<int>(column - 1);
}

// "XFD" for the 0-based column 16383.
QString columnLetters(qint64 column) {
    QString letters;
    // Bijective base 26. For 16383 the loop starts at rest 16384, which gives D; 630 then gives F
    // and 24 gives X, building "XFD".
    for (qint64 rest = column + 1; rest > 0; rest = (rest - 1) / 26)
        letters.prepend(QChar(static_cast<char16_t>(u'A' + (rest - 1) % 26)));
    return letters;
}

QString numberText(double value) {
    // 15 significant digits: what the spreadsheet shows, without binary noise such as
    // 0.30000000000000004.
    QString text = QLocale::c().toString(value, 'g', 15);
    // Exponent notation is replaced by fixed notation without decimals, so 1e+20 shows all its
    // digits.
    if (text.contains(u'e'))
        text = QLocale::c().toString(value, 'f', 0);
    return text;
}

// Serial 2958465 is 9999-12-31, a sheet's last date.
constexpr double lastDateSerial = 2958466;

// Counts days from 1899-12-30 and rounds the fraction of the day to minutes, so 1.25 gives
// 1899-12-31 06:00. No time is added at midnight, or when the fraction rounds up to a full 1440
// minutes. Negative serials, serials that are too large and not-a-number serials fail the test
// below and show as numbers.
QString dateText(double serial) {
    if (!(serial >= 0 && serial < lastDateSerial))
        return numberText(serial); // no date: and the day count below would overflow
    const QDate date = QDate(1899, 12, 30).addDays(static_cast<qint64>(std::floor(serial)));
    const int minutes = static_cast<int>(std::lround((serial - std::floor(serial)) * 24 * 60));
    QString text = date.toString(Qt::ISODate);
    if (minutes > 0 && minutes < 24 * 60)
        text += QStringLiteral(" %1:%2")
                    .arg(minutes / 60, 2, 10, QLatin1Char('0'))
                    .arg(minutes % 60, 2, 10, QLatin1Char('0'));
    return text;
}

// Refers to the shared strings and date styles without copying them, so both must outlive every
// SheetReader built from it, as the locals of readXlsx do.
struct CellContext {
    const QStringList &strings;
    const QList<bool> &dates;
};

// Cell type s is an index into the shared strings, and an index out of range gives an empty text.
// Text, inline, error and boolean cells keep their raw value. Any other cell is read as a number
// when it parses and shown as a date when its style says so; a cell without a style index is never
// a date.
QString cellText(const QString &type, const QString &value, int style, const CellContext &ctx) {
    if (type == QLatin1String("s")) {
        const int index = value.toInt();
        return index >= 0 && index < ctx.strings.size() ? ctx.strings.at(index) : QString();
    }
    if (type == QLatin1String("str") || type == QLatin1String("inlineStr") ||
        type == QLatin1String("e") || type == QLatin1String("b"))
        return value;
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok)
        return value;
    const bool isDate = style >= 0 && style < ctx.dates.size() && ctx.dates.at(style);
    return isDate ? dateText(number) : numberText(number);
}

// The rows of one sheet. A row holds cells up to its last one only, so a sparse sheet
// costs no more than the cells it has.
class SheetReader {
public:
    explicit SheetReader(const CellContext &ctx) : m_ctx(ctx) {}

    // Cells before the first row element are ignored, because m_row stays -1 until a row starts.
    // An XML error ends the read, with the reader's message as the refusal.
    QList<QStringList> read(const QByteArray &bytes) {
        QXmlStreamReader xml(bytes);
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("row"))
                startRow(xml.attributes().value(QLatin1String("r")));
            else if (xml.isStartElement() && xml.name() == QLatin1String("c") && m_row >= 0)
                readCell(xml);
        }
        if (xml.hasError())
            throw UserError(xml.errorString());
        return std::move(m_rows);
    }

private:
    // A row without a usable number follows the last one.
    void startRow(QStringView numberText) {
        // A row number over the limit is refused as a reference, and a missing or zero number
        // takes the row after the last one. Rows are resized up to the number, so skipped rows
        // become empty rows: a first row r="3" leaves rows 1 and 2 empty.
        qint64 number = isDigits(numberText) ? boundedNumber(numberText, maxRows) : 0;
        if (number > maxRows)
            refuseReference(numberText.toString());
        if (number <= 0)
            number = m_rows.size() + 1;
        // Checked again because a number taken from the row count can pass the limit by one.
        if (number > maxRows)
            refuseRows();
        if (m_rows.size() < number)
            m_rows.resize(number);
        m_row = number - 1;
    }

    // Reads one <c> element; the reader stands on its start.
    void readCell(QXmlStreamReader &xml) {
        const QString reference = xml.attributes().value(QLatin1String("r")).toString();
        const QString type = xml.attributes().value(QLatin1String("t")).toString();
        const QStringView styleText = xml.attributes().value(QLatin1String("s"));
        const int style = styleText.isEmpty() ? -1 : styleText.toInt();
        qint64 column = columnOfReference(reference);
        // A cell without usable column letters goes right after the row's last cell.
        if (column < 0)
            column = m_rows[m_row].size();
        // columnOfReference already refuses references beyond the last column, so this catches the
        // positional case, in which the row is already full.
        if (column >= maxColumns)
            refuseReference(columnLetters(column) + QString::number(m_row + 1));
        QString value;
        // Reads to the end of the cell, joining the text of v and of inline t elements, and stops
        // at the end of the document if the cell is never closed.
        while (!(xml.isEndElement() && xml.name() == QLatin1String("c")) && !xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() &&
                (xml.name() == QLatin1String("v") || xml.name() == QLatin1String("t")))
                value += xml.readElementText();
            if (value.size() > maxFieldLength)
                refuseField();
        }
        putCell(static_cast<int>(column), cellText(type, value, style, m_ctx));
    }

    // A row grows only as far as its rightmost cell. Every slot added, empty gaps included, counts
    // as a cell, so a first cell in column 4 of an empty row costs 5. Overwriting an existing slot
    // costs nothing.
    void putCell(int column, const QString &text) {
        if (text.size() > maxFieldLength)
            refuseField();
        QStringList &row = m_rows[m_row];
        if (row.size() <= column) {
            m_cells += column + 1 - row.size();
            if (m_cells > maxCells)
                refuseCells();
            row.resize(column + 1);
        }
        row[column] = text;
    }

    CellContext m_ctx;
    QList<QStringList> m_rows;
    qsizetype m_row = -1;
    qint64 m_cells = 0;
};

} // namespace

namespace {

// Runs a reading step; a refusal it raises is told with the file's name.
template <typename Read> auto withFileName(const QString &path, Read read) {
    // Only UserError is rewrapped, with the path and the original message in parentheses; other
    // exceptions pass unchanged. The return type follows the lambda's.
    try {
        return read();
    } catch (const UserError &e) {
        throw UserError(unreadableMessage(path, e.message()));
    }
}

} // namespace

// Opens the archive and reads only workbook.xml; the list's order matches the sheetIndex of
// readXlsx.
QStringList xlsxSheetNames(const QString &path) {
    return withFileName(path, [&] {
        ZipArchive zip(path);
        QStringList names;
        for (const SheetEntry &sheet : workbookSheets(zip))
            names << sheet.name;
        return names;
    });
}

// An index outside the sheet list is refused. A relation id missing from the relationships part
// gives an empty entry name, which the archive then refuses as no workbook. Shared strings and
// date styles are read before the sheet, so cells become text as they stream.
QList<QStringList> readXlsx(const QString &path, int sheetIndex) {
    return withFileName(path, [&] {
        ZipArchive zip(path);
        const QList<SheetEntry> sheets = workbookSheets(zip);
        if (sheetIndex < 0 || sheetIndex >= sheets.size())
            throw UserError(kovrel::lang(LanguageLine::WorkbookHasNoSuchSheet));
        const QString entry = workbookRelations(zip).value(sheets.at(sheetIndex).relationId);
        const QStringList strings = sharedStrings(zip);
        const QList<bool> dates = dateStyles(zip);
        return SheetReader({strings, dates}).read(zip.read(entry, maxSheetBytes));
    });
}

// A suffix of xlsx in any letter case selects the workbook route, which opens the archive twice:
// once for the sheet names and once for the rows. Every other file is read as delimited text.
TableFile readTableFile(const QString &path, std::optional<Encoding> encoding, int sheet) {
    TableFile file;
    if (QFileInfo(path).suffix().compare(QLatin1String("xlsx"), Qt::CaseInsensitive) == 0) {
        file.format = TableFile::Format::Xlsx;
        file.sheetNames = xlsxSheetNames(path);
        file.sheet = sheet;
        file.rows = readXlsx(path, sheet);
        return file;
    }
    QFile input(path);
    if (!input.open(QIODevice::ReadOnly))
        throw UserError(unreadableMessage(path, input.errorString()));
    // Read one byte past the limit: a size the file system reports may be missing or stale.
    const QByteArray bytes =
        input.size() > maxCsvBytes ? QByteArray() : input.read(maxCsvBytes + 1);
    // Both the reported size and the bytes actually read are tested. Reading stops one byte past
    // the limit, so a longer file is refused without being read whole.
    if (input.size() > maxCsvBytes || bytes.size() > maxCsvBytes)
        throw UserError(unreadableMessage(
            path, kovrel::lang(LanguageLine::FileLargerThanLimit).arg(mebibytes(maxCsvBytes))));
    // A given encoding overrides detection, while the delimiter is always guessed from the decoded
    // text.
    file.encoding = encoding.value_or(detectEncoding(bytes));
    const QString text = decode(bytes, file.encoding);
    file.delimiter = detectDelimiter(text);
    // Only the parsing is wrapped here, because the open and size refusals above already carry the
    // path.
    file.rows = withFileName(path, [&] { return parseCsv(text, file.delimiter); });
    return file;
}

} // namespace importfile
