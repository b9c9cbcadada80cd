#include "import/ImportFiles.h"

#include "core/Errors.h"
#include "lang/CodePage.h"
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
#include <cmath>
#include <memory>
#include <unzip.h>

namespace importfile {
namespace {

constexpr int cp1250CharSet = 238; // the font character set of the code page

const QByteArray utf8Bom("\xEF\xBB\xBF", 3);
const QByteArray utf16LeBom("\xFF\xFE", 2);
const QByteArray utf16BeBom("\xFE\xFF", 2);

QString unreadableMessage(const QString &path, const QString &reason) {
    return kovrel::lang(426, "The file cannot be read: ") + path + QStringLiteral(" (") + reason +
           u')';
}

bool isValidUtf8(const QByteArray &bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(bytes);
    return !decoder.hasError();
}

QString decodeWith(QStringDecoder::Encoding encoding, const QByteArray &bytes) {
    QStringDecoder decoder(encoding, QStringDecoder::Flag::Stateless);
    return decoder(bytes);
}

} // namespace

Encoding detectEncoding(const QByteArray &bytes) {
    if (bytes.startsWith(utf8Bom))
        return Encoding::Utf8;
    if (bytes.startsWith(utf16LeBom))
        return Encoding::Utf16LittleEndian;
    if (bytes.startsWith(utf16BeBom))
        return Encoding::Utf16BigEndian;
    return isValidUtf8(bytes) ? Encoding::Utf8 : Encoding::Cp1250;
}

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

QList<QStringList> parseCsv(const QString &text, QChar delimiter) {
    QList<QStringList> records;
    QStringList record;
    QString field;
    bool quoted = false;
    bool fieldStarted = false; // the record has a field (even an empty one) before the end
    const qsizetype size = text.size();
    auto endField = [&] {
        record << field;
        field.clear();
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
            if (fieldStarted || !field.isEmpty())
                endField();
            records << record;
            record.clear();
            fieldStarted = false;
        } else {
            field += c;
            fieldStarted = true;
        }
    }
    if (fieldStarted || !field.isEmpty()) {
        endField();
        records << record;
    }
    return records;
}

namespace {

// An open XLSX (zip) archive; entries are read whole.
class ZipArchive {
public:
    explicit ZipArchive(const QString &path) : m_path(path) {
        m_zip = unzOpen64(QFile::encodeName(path).constData());
        if (!m_zip)
            throw UserError(unreadableMessage(path, kovrel::lang(427, "not an XLSX workbook")));
    }
    ~ZipArchive() { unzClose(m_zip); }
    ZipArchive(const ZipArchive &) = delete;
    ZipArchive &operator=(const ZipArchive &) = delete;

    bool has(const QString &entry) { return unzLocateFile(m_zip, entry.toUtf8(), 0) == UNZ_OK; }

    QByteArray read(const QString &entry) {
        if (!has(entry) || unzOpenCurrentFile(m_zip) != UNZ_OK)
            throw UserError(unreadableMessage(m_path, kovrel::lang(427, "not an XLSX workbook")));
        QByteArray bytes;
        char buffer[65536];
        int got = 0;
        while ((got = unzReadCurrentFile(m_zip, buffer, sizeof buffer)) > 0)
            bytes.append(buffer, got);
        unzCloseCurrentFile(m_zip);
        if (got < 0)
            throw UserError(unreadableMessage(m_path, kovrel::lang(427, "not an XLSX workbook")));
        return bytes;
    }

private:
    QString m_path;
    unzFile m_zip = nullptr;
};

struct SheetEntry {
    QString name;
    QString relationId;
};

QList<SheetEntry> workbookSheets(ZipArchive &zip) {
    QList<SheetEntry> sheets;
    QXmlStreamReader xml(zip.read(QStringLiteral("xl/workbook.xml")));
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
    QXmlStreamReader xml(zip.read(QStringLiteral("xl/_rels/workbook.xml.rels")));
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement() || xml.name() != QLatin1String("Relationship"))
            continue;
        QString target = xml.attributes().value(QLatin1String("Target")).toString();
        target = target.startsWith(u'/') ? target.mid(1) : QStringLiteral("xl/") + target;
        targets.insert(xml.attributes().value(QLatin1String("Id")).toString(), target);
    }
    return targets;
}

// The texts of the shared-string table; rich text runs are joined, phonetic hints left out.
QStringList sharedStrings(ZipArchive &zip) {
    QStringList strings;
    if (!zip.has(QStringLiteral("xl/sharedStrings.xml")))
        return strings;
    QXmlStreamReader xml(zip.read(QStringLiteral("xl/sharedStrings.xml")));
    QString current;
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
            strings << current;
    }
    return strings;
}

// A number format shows a date when it is one of the built-in date formats or its code
// holds day, month or year letters outside quoted text and [..] sections.
bool isDateFormatCode(QString code) {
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
    QXmlStreamReader xml(zip.read(QStringLiteral("xl/styles.xml")));
    QSet<int> customDates;
    bool inCellFormats = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("numFmt")) {
            if (isDateFormatCode(xml.attributes().value(QLatin1String("formatCode")).toString()))
                customDates.insert(xml.attributes().value(QLatin1String("numFmtId")).toInt());
        } else if (xml.name() == QLatin1String("cellXfs")) {
            inCellFormats = xml.isStartElement();
        } else if (inCellFormats && xml.isStartElement() && xml.name() == QLatin1String("xf")) {
            const int id = xml.attributes().value(QLatin1String("numFmtId")).toInt();
            styles << (isBuiltInDateFormat(id) || customDates.contains(id));
        }
    }
    return styles;
}

// "AB12" -> 27 (0-based column); -1 without letters.
int columnOfReference(QStringView reference) {
    int column = 0;
    int letters = 0;
    for (const QChar c : reference) {
        if (c < u'A' || c > u'Z')
            break;
        column = column * 26 + (c.unicode() - u'A' + 1);
        ++letters;
    }
    return letters == 0 ? -1 : column - 1;
}

QString numberText(double value) {
    // 15 significant digits: what the spreadsheet shows, without binary noise such as
    // 0.30000000000000004.
    QString text = QLocale::c().toString(value, 'g', 15);
    if (text.contains(u'e'))
        text = QLocale::c().toString(value, 'f', 0);
    return text;
}

QString dateText(double serial) {
    const QDate date = QDate(1899, 12, 30).addDays(static_cast<qint64>(std::floor(serial)));
    const int minutes = static_cast<int>(std::lround((serial - std::floor(serial)) * 24 * 60));
    QString text = date.toString(Qt::ISODate);
    if (minutes > 0 && minutes < 24 * 60)
        text += QStringLiteral(" %1:%2")
                    .arg(minutes / 60, 2, 10, QLatin1Char('0'))
                    .arg(minutes % 60, 2, 10, QLatin1Char('0'));
    return text;
}

struct CellContext {
    const QStringList &strings;
    const QList<bool> &dates;
};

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

void putCell(QStringList &row, int column, const QString &text) {
    while (row.size() <= column)
        row << QString();
    row[column] = text;
}

// Reads one <c> element; the reader stands on its start.
void readCell(QXmlStreamReader &xml, QStringList &row, const CellContext &ctx) {
    const QString reference = xml.attributes().value(QLatin1String("r")).toString();
    const QString type = xml.attributes().value(QLatin1String("t")).toString();
    const QStringView styleText = xml.attributes().value(QLatin1String("s"));
    const int style = styleText.isEmpty() ? -1 : styleText.toInt();
    int column = columnOfReference(reference);
    if (column < 0)
        column = static_cast<int>(row.size());
    QString value;
    while (!(xml.isEndElement() && xml.name() == QLatin1String("c")) && !xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() &&
            (xml.name() == QLatin1String("v") || xml.name() == QLatin1String("t")))
            value += xml.readElementText();
    }
    putCell(row, column, cellText(type, value, style, ctx));
}

QList<QStringList> sheetRows(const QByteArray &bytes, const CellContext &ctx) {
    QList<QStringList> rows;
    QXmlStreamReader xml(bytes);
    QStringList *row = nullptr;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("row")) {
            int number = xml.attributes().value(QLatin1String("r")).toInt();
            if (number <= 0)
                number = static_cast<int>(rows.size()) + 1;
            while (rows.size() < number)
                rows << QStringList();
            row = &rows[number - 1];
        } else if (xml.isStartElement() && xml.name() == QLatin1String("c") && row) {
            readCell(xml, *row, ctx);
        }
    }
    if (xml.hasError())
        throw UserError(xml.errorString());
    return rows;
}

} // namespace

QStringList xlsxSheetNames(const QString &path) {
    ZipArchive zip(path);
    QStringList names;
    for (const SheetEntry &sheet : workbookSheets(zip))
        names << sheet.name;
    return names;
}

QList<QStringList> readXlsx(const QString &path, int sheetIndex) {
    ZipArchive zip(path);
    const QList<SheetEntry> sheets = workbookSheets(zip);
    if (sheetIndex < 0 || sheetIndex >= sheets.size())
        throw UserError(
            unreadableMessage(path, kovrel::lang(428, "the workbook has no such sheet")));
    const QString entry = workbookRelations(zip).value(sheets.at(sheetIndex).relationId);
    const QStringList strings = sharedStrings(zip);
    const QList<bool> dates = dateStyles(zip);
    try {
        return sheetRows(zip.read(entry), {strings, dates});
    } catch (const UserError &e) {
        throw UserError(unreadableMessage(path, e.message()));
    }
}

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
    const QByteArray bytes = input.readAll();
    file.encoding = encoding.value_or(detectEncoding(bytes));
    const QString text = decode(bytes, file.encoding);
    file.delimiter = detectDelimiter(text);
    file.rows = parseCsv(text, file.delimiter);
    return file;
}

} // namespace importfile
