/*
 * Writes an exported table to a file as XML, HTML, tab-separated text, CSV, RTF or an Excel
 * workbook. Each writer turns cell values into text through exportText, builds the whole file in
 * memory and hands it to writeWhole, which replaces the target only once everything is written.
 * The workbook writer instead lets the library write a temporary file and renames that over the
 * target. Failures surface as UserError carrying the path and a reason. The XML, HTML and workbook
 * writers return ExportNotes counting the characters replaced for markup and the cells cut to
 * size.
 */
#include "export/ExportWriters.h"

#include "core/Errors.h"
#include "lang/LanguageLine.h"
#include "lang/LanguageTable.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontInfo>
#include <QLocale>
#include <QSaveFile>
#include <QTemporaryFile>
#include <QTime>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>
#include <xlsxwriter.h>

namespace {

// Every line of every written file ends in CR LF, whatever the platform.
const QString crlf = QStringLiteral("\r\n");

// The translated message takes the path as %1 and the reason as %2.
UserError cannotWrite(const QString &path, const QString &reason) {
    return UserError(kovrel::lang(LanguageLine::CannotWriteReason).arg(path, reason));
}

// QSaveFile writes to a temporary file and commit moves it over the path, so a failed export
// leaves an earlier file whole. The checks short-circuit: once open or write fails, commit is
// skipped and the uncommitted data is discarded.
void writeWhole(const QString &path, const QByteArray &content) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit())
        throw cannotWrite(path, file.errorString());
}

// The file's items, each followed by CR LF.
QByteArray itemsWithLineEnds(const QStringList &items) {
    QString text;
    for (const QString &item : items)
        text += item + crlf;
    // Encoded as UTF-8 without a byte order mark; the tab and CSV writers prepend one themselves.
    return text.toUtf8();
}

// Only numeric types count, so a number held in a string is text: the string "-5" gets the formula
// guard while the number -5 does not.
bool isNumber(const QVariant &value) {
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// XML (and the HTML a strict reader takes) forbids the control characters but tab and line
// breaks, unpaired surrogates and U+FFFE/U+FFFF even as references: one such character makes
// the whole file unreadable, so it is shown as the replacement character instead.
bool isForbiddenInMarkup(const QString &text, qsizetype i) {
    const char16_t c = text.at(i).unicode();
    if (c < 0x20)
        return c != u'\t' && c != u'\n' && c != u'\r';
    if (c == 0xFFFE || c == 0xFFFF)
        return true;
    // A high surrogate passes only when a low one follows it, and a low one only after a high one,
    // so a valid pair survives while either half alone is replaced.
    if (QChar::isHighSurrogate(c))
        return i + 1 >= text.size() || !text.at(i + 1).isLowSurrogate();
    if (QChar::isLowSurrogate(c))
        return i == 0 || !text.at(i - 1).isHighSurrogate();
    return false;
}

// Counts the characters it replaces into `replaced`.
QString markupEscaped(const QString &text, qsizetype &replaced) {
    // Positions are tested in the original text, not the copy being changed. Each replacement
    // swaps one UTF-16 unit for one, so indices stay aligned and a neighbour's test sees the
    // original character.
    QString allowed = text;
    for (qsizetype i = 0; i < allowed.size(); ++i)
        if (isForbiddenInMarkup(text, i)) {
            allowed[i] = QChar::ReplacementCharacter;
            ++replaced;
        }
    return allowed.toHtmlEscaped(); // & < > "
}

QString xmlEscaped(const QString &text, qsizetype &replaced) {
    // toHtmlEscaped leaves the apostrophe alone, so the XML writer adds &apos; itself.
    return markupEscaped(text, replaced).replace(u'\'', QStringLiteral("&apos;"));
}

// A column title as an XML name: spaces and every other character a name cannot hold become
// "_", and a name that cannot start as it does gets a "_" in front.
QString xmlName(const QString &title) {
    // Examples: "Unit price" becomes "Unit_price", "2nd total" becomes "_2nd_total", and an empty
    // title becomes "_". Titles that map to the same name give equal tags; nothing makes them
    // unique.
    QString name;
    for (const QChar c : title)
        name += c.isLetterOrNumber() || c == u'_' || c == u'-' || c == u'.' ? c : u'_';
    if (name.isEmpty() || !(name.front().isLetter() || name.front() == u'_'))
        name.prepend(u'_');
    return name;
}

// A value in one cell of a line-based file: a tab or line break would split the row, and a
// text starting like a formula would be run by a spreadsheet.
QString safeCellText(const QVariant &value) {
    // Examples: the text "-5" becomes "'-5" while the number -5 stays "-5", and "a<tab>b" becomes
    // "a b".
    QString text = exportText(value);
    for (QChar &c : text)
        if (c == u'\t' || c == u'\r' || c == u'\n')
            c = u' ';
    if (!isNumber(value) && !text.isEmpty() && QStringLiteral("=+-@").contains(text.front()))
        text.prepend(u'\'');
    return text;
}

} // namespace

QString exportText(const QVariant &value) {
    // A date-time at exactly midnight is written as its ISO date alone, so it reads like a plain
    // date. Any other time adds hours, minutes and seconds.
    if (value.typeId() == QMetaType::QDateTime) {
        const QDateTime when = value.toDateTime();
        return when.time() == QTime(0, 0) ? when.date().toString(Qt::ISODate)
                                          : when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().toString(Qt::ISODate);
    // The shortest digits that read back as the same number (19.99, not 19.989999999999998),
    // without an exponent, which not every reader takes.
    if (value.typeId() == QMetaType::Double)
        return QString::number(value.toDouble(), 'f', QLocale::FloatingPointShortest);
    // A yes or no reads as the word the list shows, never "true" or "false".
    if (value.typeId() == QMetaType::Bool)
        return kovrel::lang(value.toBool() ? LanguageLine::Yes : LanguageLine::No);
    // Every other type, integers included, uses QVariant's own text conversion.
    return value.toString();
}

ExportNotes writeXml(const ExportTable &table, const QString &recordName, const QString &path) {
    // The root element is recordName plus "_Data"; each row is a recordName element, and each cell
    // an element named after its column's title.
    ExportNotes notes;
    QStringList items = {QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") + crlf,
                         u'<' + recordName + QStringLiteral("_Data>") + crlf};
    // Tags are built from every column, visible or not. row.value returns an empty QVariant past
    // the end of a short row, so missing cells become empty elements.
    QStringList tags;
    for (const ExportColumn &column : table.columns)
        tags << xmlName(column.title);
    for (const QVariantList &row : table.rows) {
        items << u'<' + recordName + u'>' + crlf;
        for (qsizetype c = 0; c < tags.size(); ++c)
            items << u'<' + tags.at(c) + u'>'
                  << xmlEscaped(exportText(row.value(c)), notes.replacedCharacters)
                  << QStringLiteral("</") + tags.at(c) + u'>' + crlf;
        items << QStringLiteral("</") + recordName + u'>' + crlf;
    }
    items << QStringLiteral("</") + recordName + QStringLiteral("_Data>") + crlf;
    writeWhole(path, itemsWithLineEnds(items));
    return notes;
}

namespace {

QString htmlFooterTable(const QString &footer) {
    const QString indent = QStringLiteral("   \t");
    // The default QLocale is used, so the footer shows the date in the short format and the time
    // in the long format of the system locale when the file is written.
    const QLocale locale;
    const QDateTime now = QDateTime::currentDateTime();
    const QStringList lines = {
        QStringLiteral("<table border=\"0\" cellpadding=\"1\" cellspacing=\"1\" width=\"100%\" "
                       "bgColor=lavender>"),
        QStringLiteral("   <tr class=\"footer\">"),
        indent + QStringLiteral("<td nowrap colspan=3 align=\"center\"> ") + footer +
            QStringLiteral(" </td>"),
        QStringLiteral("</tr>"),
        QStringLiteral("   <tr class=\"footer\">"),
        indent + QStringLiteral("<td nowrap width=\"5%\"> Date: </td>"),
        indent + QStringLiteral("<td nowrap width=\"10%\"> ") +
            locale.toString(now.date(), QLocale::ShortFormat) + QStringLiteral("</td>"),
        indent + QStringLiteral("<td nowrap align=\"right\"> <small></small></td>"),
        QStringLiteral("</tr>"),
        QStringLiteral("<tr class=\"footer\">"),
        indent + QStringLiteral("<td nowrap width=\"5%\"> Time: </td>"),
        indent + QStringLiteral("<td nowrap width=\"10%\"> ") +
            locale.toString(now.time(), QLocale::LongFormat) + QStringLiteral("</td>"),
        indent + QStringLiteral("<td nowrap align=\"right\"> <small></small></td>"),
        QStringLiteral("</tr>"),
        QStringLiteral("</table>")};
    // Each footer line ends in CR LF here, before writeHtml adds the block to its items.
    QString table;
    for (const QString &line : lines)
        table += line + crlf;
    return table;
}

} // namespace

ExportNotes writeHtml(const ExportTable &table, const QString &title, const QString &footer,
                      const QString &htmlStyle, const QString &path) {
    ExportNotes notes;
    // One counter collects replacements across the title, column titles, cells and footer. The
    // title is escaped once even though it is written twice.
    qsizetype &replaced = notes.replacedCharacters;
    const QString safeTitle = markupEscaped(title, replaced);
    // htmlStyle goes into the head unescaped, so it must already be markup, such as the block
    // htmlStyleText returns.
    QStringList items = {
        QStringLiteral("<html>") + crlf + QStringLiteral("<head>") + crlf +
            QStringLiteral("<meta charset=\"UTF-8\">") + crlf + QStringLiteral("<title>") +
            safeTitle + QStringLiteral("</title>") + crlf,
        htmlStyle + crlf + QStringLiteral("</head>") + crlf,
        QStringLiteral("<body bgcolor=lavender>") + crlf,
        QStringLiteral("<center><div class=\"header\">") + safeTitle +
            QStringLiteral("</div></center>") + crlf + QStringLiteral("<br>") + crlf,
        QStringLiteral("<table border=\"1\" cellpadding=\"1\" cellspacing=\"1\" width=\"100%\" "
                       "bgColor=deepskyblue>") +
            crlf,
        QStringLiteral("   <tr class=\"rowHeader\">") + crlf};
    // Only visible columns get a header cell, and the same test skips their data cells below, so
    // headers and values stay aligned.
    for (const ExportColumn &column : table.columns)
        if (column.visible)
            items << QStringLiteral("         <td nowrap>") +
                         markupEscaped(column.title, replaced) + QStringLiteral("</td>") + crlf;
    items << QStringLiteral("   </tr>");
    for (const QVariantList &row : table.rows) {
        items << QStringLiteral("   <tr class=\"rowData\">") + crlf;
        for (qsizetype c = 0; c < table.columns.size(); ++c) {
            if (!table.columns.at(c).visible)
                continue;
            const QString text = exportText(row.value(c));
            items << QStringLiteral("         <td nowrap>")
                  << (text.isEmpty() ? QStringLiteral("&nbsp;") : markupEscaped(text, replaced))
                  << QStringLiteral("         </td>") + crlf;
        }
        items << QStringLiteral("   </tr>");
    }
    // The footer is escaped here before htmlFooterTable places it, followed by the time of
    // writing.
    items << QStringLiteral("</table>") + crlf + QStringLiteral("<br><br>")
          << htmlFooterTable(markupEscaped(footer, replaced)) << QStringLiteral("</body></html>");
    writeWhole(path, itemsWithLineEnds(items));
    return notes;
}

void writeTabText(const ExportTable &table, const QString &title, const QString &footer,
                  const QString &path) {
    // The first line is the title and the last is the footer; no line of column titles is written.
    // Every column, visible or not, gets its value followed by a tab, so each data line ends in a
    // tab.
    QStringList lines = {title};
    for (const QVariantList &row : table.rows) {
        QString line;
        for (qsizetype c = 0; c < table.columns.size(); ++c)
            line += safeCellText(row.value(c)) + u'\t';
        lines << line;
    }
    lines << footer;
    // The byte order mark tells a spreadsheet the text is UTF-8.
    writeWhole(path, QByteArray("\xEF\xBB\xBF") + itemsWithLineEnds(lines));
}

void writeCsv(const ExportTable &table, const QString &path) {
    // A field is quoted only when it holds a comma, a quote or a line break, and its quotes are
    // doubled: He said "hi" becomes "He said ""hi""".
    const auto field = [](const QString &text) {
        if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n') &&
            !text.contains(u'\r'))
            return text;
        return u'"' + QString(text).replace(u'"', QStringLiteral("\"\"")) + u'"';
    };
    QStringList records;
    QStringList titles;
    for (const ExportColumn &column : table.columns)
        if (column.visible)
            titles << field(column.title);
    records << titles.join(u',');
    for (const QVariantList &row : table.rows) {
        QStringList fields;
        for (qsizetype c = 0; c < table.columns.size(); ++c) {
            if (!table.columns.at(c).visible)
                continue;
            QString text = exportText(row.value(c));
            // Besides the formula starters, a leading tab or CR also gets the apostrophe. Numbers
            // are left alone, so negative amounts stay numeric.
            if (!isNumber(row.value(c)) && !text.isEmpty() &&
                QStringLiteral("=+-@\t\r").contains(text.front()))
                text.prepend(u'\'');
            fields << field(text);
        }
        records << fields.join(u',');
    }
    // The file holds the byte order mark, then a header record of visible titles, then one record
    // per row.
    writeWhole(path, QByteArray("\xEF\xBB\xBF") + itemsWithLineEnds(records));
}

QString htmlStyleText(const QString &installationFolder) {
    QFile file(QDir(installationFolder).filePath(QStringLiteral("html/htmlStyle.vq")));
    // A missing or unreadable style file yields an empty style rather than an error.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(file.readAll());
    // Line endings are reduced to LF before splitting and rebuilt as CR LF. The empty piece after
    // a final line break is dropped, so no blank line is added.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = text.split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    QString style;
    for (const QString &line : lines)
        style += line + crlf;
    return style;
}

// --- RTF ---

int rtfCellRightEdge(int column, int widthPixels, bool titleRow) {
    // Title rows accept exactly 100 pixels, while data rows need more than 100; narrower columns
    // are drawn 110 pixels wide. Pixels at 96 per inch become twips at 1440 per inch, times column
    // + 1, plus 108. Column 0 at 200 px gives 3000 + 108 = 3108. Column 1 at 50 px gives 2 × 110 /
    // 96 × 1440 + 108 = 3408.
    const bool wideEnough = titleRow ? widthPixels >= 100 : widthPixels > 100;
    const double w = wideEnough ? widthPixels : 110;
    return static_cast<int>(std::nearbyint((column + 1) * w / 96.0 * 1440 + 108));
}

namespace {

// Text inside an RTF document: control characters escaped, every character beyond ASCII as
// a Unicode control word with "?" for readers that do not know it.
QString rtfText(const QString &text) {
    QString out;
    for (const QChar c : text) {
        if (c == u'\\' || c == u'{' || c == u'}')
            out += u'\\' + QString(c);
        else if (c == u'\n')
            out += QStringLiteral("\\line ");
        else if (c == u'\r' || c == u'\t')
            out += u' ';
        else if (c.unicode() > 127)
            out += QStringLiteral("\\u%1?").arg(static_cast<qint16>(c.unicode()));
        else
            out += c;
    }
    return out;
}

class RtfDocument {
public:
    // QFontInfo describes the font the system actually matched. Fixed pitch maps to fmodern, a
    // serif style hint to froman, and anything else to fswiss.
    explicit RtfDocument(const QFont &font) : m_font(font) {
        const QFontInfo info(font);
        const QString family = info.fixedPitch()                  ? QStringLiteral("fmodern")
                               : info.styleHint() == QFont::Serif ? QStringLiteral("froman")
                                                                  : QStringLiteral("fswiss");
        m_fontEntry = QStringLiteral("{\\f0\\%1\\fcharset0 %2;}").arg(family, info.family());
        // A font sized in pixels reports no point size, so 9 is used. RTF measures in half-points,
        // so 10 points becomes \fs20.
        const int points = info.pointSize() > 0 ? info.pointSize() : 9;
        m_fontCodes = QStringLiteral("\\f0\\fs%1").arg(2 * points) + styleCodes(font);
    }

    // Opens the document group, declares the single font f0 and writes a 16-entry colour table;
    // the text style selects colour 0 and the cells use colour 8.
    void writeHeader() {
        m_text += QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0\\deftab720") +
                  QStringLiteral("{\\fonttbl") + m_fontEntry + u'}' + QStringLiteral("{\\colortbl");
        for (const char *colour :
             {"\\red0\\green0\\blue0;", "\\red128\\green0\\blue0;", "\\red0\\green128\\blue0;",
              "\\red128\\green128\\blue0;", "\\red0\\green0\\blue128;",
              "\\red128\\green0\\blue128;", "\\red0\\green128\\blue128;",
              "\\red128\\green128\\blue128;", "\\red192\\green192\\blue192;",
              "\\red255\\green0\\blue0;", "\\red0\\green255\\blue0;", "\\red255\\green255\\blue0;",
              "\\red0\\green0\\blue255;", "\\red255\\green0\\blue255;",
              "\\red0\\green255\\blue255;", "\\red255\\green255\\blue255;"})
            m_text += QString::fromLatin1(colour);
        m_text += u'}';
    }

    void writeParagraph(const QString &text, int alignment) {
        // Alignment 2 centres and 1 aligns right; any other value keeps the default left
        // alignment.
        const QString align = alignment == 2   ? QStringLiteral("\\qc")
                              : alignment == 1 ? QStringLiteral("\\qr")
                                               : QString();
        // Each paragraph resets formatting with \plain and then restores the export font codes, so
        // nothing carries over from earlier text.
        m_text += QStringLiteral("\\par \\pard") + align + QStringLiteral("\\plain") + m_fontCodes +
                  u' ' + rtfText(text);
    }

    void writeGrid(const ExportTable &table) {
        m_text +=
            QStringLiteral("\\par \\pard\\plain\\cgrid") +
            QStringLiteral("{\\stylesheet{\\nowidctlpar\\widctlpar\\adjustright \\fs20\\cgrid "
                           "\\snext0 Normal;}") +
            QStringLiteral("{\\*\\cs10 \\additive Default Paragraph Font;}}");
        // The numbering level declarations are written once, ahead of the title row.
        for (const char *level : numberingLevels)
            m_text += QString::fromLatin1(level);
        QStringList titles;
        for (const ExportColumn &column : table.columns)
            titles << column.title;
        // The title row covers every column, visible or not, as do the data rows below.
        writeRow(table, titles, true);
        for (const QVariantList &row : table.rows) {
            QStringList cells;
            for (qsizetype c = 0; c < table.columns.size(); ++c)
                cells << exportText(row.value(c));
            writeRow(table, cells, false);
        }
        // Leaves a group open; finished() supplies the closing braces.
        m_text += QStringLiteral("\\pard\\nowidctlpar\\widctlpar\\adjustright {");
    }

    QByteArray finished() const { return (m_text + crlf + QStringLiteral("}}")).toLatin1(); }

private:
    static QString styleCodes(const QFont &font) {
        QString codes;
        if (font.bold())
            codes += QStringLiteral("\\b");
        if (font.italic())
            codes += QStringLiteral("\\i");
        if (font.underline())
            codes += QStringLiteral("\\ul");
        if (font.strikeOut())
            codes += QStringLiteral("\\strike");
        return codes + QStringLiteral("\\cf0"); // black, colour 0 of the table
    }

    void writeRow(const ExportTable &table, const QStringList &cells, bool titleRow) {
        for (const char *piece :
             {"\\trowd", "\\trgaph108", "\\trrh260", "\\trleft90", "\\trbrdrt\\brdrs\\brdrw10",
              "\\trbrdrl\\brdrs\\brdrw10", "\\trbrdrb\\brdrs\\brdrw10", "\\trbrdrr\\brdrs\\brdrw10",
              "\\trbrdrh\\brdrs\\brdrw10", "\\trbrdrv\\brdrs\\brdrw10"})
            m_text += QString::fromLatin1(piece);
        // Each cell's right edge comes from its own column's index and width, through
        // rtfCellRightEdge. \clcbpat8 shades the cell with the 192,192,192 entry of the colour
        // table.
        for (int c = 0; c < table.columns.size(); ++c)
            m_text +=
                QStringLiteral("\\clvertalt\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10"
                               "\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10"
                               "\\clcbpat8\\cltxlrtb\\cellx") +
                QString::number(rtfCellRightEdge(c, table.columns.at(c).widthPixels, titleRow));
        m_text += QStringLiteral("\\pard\\ri-123\\nowidctlpar\\widctlpar\\intbl\\adjustright") +
                  QStringLiteral(" {") + m_fontCodes +
                  QStringLiteral("\\cgrid0 "); // the space ends the control word
        // Each text ends with \cell. writeGrid passes one text per column, matching the \cellx
        // definitions written above.
        for (const QString &cell : cells)
            m_text += rtfText(cell) + QStringLiteral("\\cell ");
        m_text +=
            u'}' + QStringLiteral("\\pard \\nowidctlpar\\widctlpar\\intbl\\adjustright {\\row}");
    }

    static constexpr const char *numberingLevels[] = {
        "{\\*\\pnseclvl1\\pnucrm\\pnstart1\\pnindent720\\pnhang{\\pntxta .}}",
        "{\\*\\pnseclvl2\\pnucltr\\pnstart1\\pnindent720\\pnhang{\\pntxta .}}",
        "{\\*\\pnseclvl3\\pndec\\pnstart1\\pnindent720\\pnhang{\\pntxta .}}",
        "{\\*\\pnseclvl4\\pnlcltr\\pnstart1\\pnindent720\\pnhang{\\pntxta )}}",
        "{\\*\\pnseclvl5\\pndec\\pnstart1\\pnindent720\\pnhang{\\pntxtb (}{\\pntxta )}}",
        "{\\*\\pnseclvl6\\pnlcltr\\pnstart1\\pnindent720\\pnhang{\\pntxtb (}{\\pntxta )}}",
        "{\\*\\pnseclvl7\\pnlcrm\\pnstart1\\pnindent720\\pnhang{\\pntxtb (}{\\pntxta )}}",
        "{\\*\\pnseclvl8\\pnlcltr\\pnstart1\\pnindent720\\pnhang{\\pntxtb (}{\\pntxta )}}",
        "{\\*\\pnseclvl9\\pnlcrm\\pnstart1\\pnindent720\\pnhang{\\pntxtb (}{\\pntxta )}}"};

    QFont m_font;
    QString m_fontEntry;
    QString m_fontCodes;
    QString m_text;
};

} // namespace

void writeRtf(const ExportTable &table, const QString &title, const QString &footer,
              const QString &path) {
    RtfDocument document(table.font);
    document.writeHeader();
    document.writeParagraph(title, 2);
    // The empty centred paragraph leaves a blank line between the title and the table.
    document.writeParagraph(QString(), 2);
    document.writeGrid(table);
    // An empty footer adds no paragraph at all.
    if (!footer.isEmpty())
        document.writeParagraph(footer, 2);
    writeWhole(path, document.finished());
}

// --- Excel workbook ---

namespace {

lxw_datetime excelDateTime(const QDateTime &when) {
    // Seconds are taken whole, so milliseconds are dropped.
    return lxw_datetime{when.date().year(),   when.date().month(),
                        when.date().day(),    when.time().hour(),
                        when.time().minute(), static_cast<double>(when.time().second())};
}

// One workbook being written: every call of the library is checked, and the first error
// stops the export with the library's reason; the temporary file goes with it.
class WorkbookWriter {
public:
    // A null result means the workbook could not be started; the constructor throws before any
    // sheet is added.
    WorkbookWriter(const QString &path, const QByteArray &fileName)
        : m_path(path), m_workbook(workbook_new(fileName.constData())) {
        if (!m_workbook)
            throw cannotWrite(path, QStringLiteral("the workbook could not be started"));
    }
    // Runs only when close() was not reached, for example after a check threw. writeXlsx declares
    // its QTemporaryFile before the writer, so the workbook closes first and the temporary file is
    // removed afterwards.
    ~WorkbookWriter() {
        if (m_workbook)
            workbook_close(m_workbook); // after a failure: the file is removed by its owner
    }
    WorkbookWriter(const WorkbookWriter &) = delete;
    WorkbookWriter &operator=(const WorkbookWriter &) = delete;

    lxw_workbook *workbook() const { return m_workbook; }

    // Any result other than LXW_NO_ERROR throws with the library's message, ending the export at
    // the first failed call.
    void check(lxw_error result) const {
        if (result != LXW_NO_ERROR)
            throw cannotWrite(m_path, QString::fromUtf8(lxw_strerror(result)));
    }
    template <typename Pointer> Pointer *required(Pointer *made) const {
        if (!made)
            throw cannotWrite(m_path,
                              QString::fromUtf8(lxw_strerror(LXW_ERROR_MEMORY_MALLOC_FAILED)));
        return made;
    }
    lxw_format *format() const { return required(workbook_add_format(m_workbook)); }

    void close() {
        // The member is cleared before closing, so the destructor never closes the workbook a
        // second time, even when this close reports an error.
        lxw_workbook *workbook = std::exchange(m_workbook, nullptr);
        check(workbook_close(workbook));
    }

private:
    QString m_path;
    lxw_workbook *m_workbook;
};

// A text as long as a cell holds: a longer one is cut and ends with "…", never split inside
// a character.
QString cellSizedText(const QString &text, qsizetype &shortened) {
    // Sizes count UTF-16 units. Keeping max − 1 units and adding "…" gives exactly the limit. If
    // the last kept unit is a high surrogate it is dropped too, making the result one unit shorter
    // without splitting a pair.
    if (text.size() <= workbookMaxCellText)
        return text;
    ++shortened;
    qsizetype keep = workbookMaxCellText - 1;
    if (text.at(keep - 1).isHighSurrogate())
        --keep;
    return text.left(keep) + QChar(0x2026);
}

} // namespace

ExportNotes writeXlsx(const ExportTable &table, const QString &sheetTitle, const QString &path) {
    // Checked before any file is created, so a table that is too large leaves nothing behind.
    if (table.rows.size() > workbookMaxRows)
        throw UserError(kovrel::lang(LanguageLine::TooManyRowsForSheet)
                            .arg(workbookMaxRows)
                            .arg(table.rows.size()));
    // The workbook library writes by file name: a temporary file beside the target, renamed
    // over it at the end.
    QTemporaryFile temporary(
        QFileInfo(path).absoluteDir().filePath(QStringLiteral(".export-XXXXXX")));
    if (!temporary.open())
        throw cannotWrite(path, temporary.errorString());
    // Opening created the file and fixed its name; it is closed again so the library can write to
    // it by name.
    temporary.close();
    const QByteArray temporaryName = QFile::encodeName(temporary.fileName());
    ExportNotes notes;
    // Declared after the temporary file so that it is destroyed first on any throw: the workbook
    // is closed before the file is removed.
    WorkbookWriter writer(path, temporaryName);
    lxw_workbook *workbook = writer.workbook();
    lxw_doc_properties properties{};
    const QByteArray title = sheetTitle.toUtf8();
    // The title bytes stay alive until the function ends; the const_cast only fits the library's
    // field type.
    properties.title = const_cast<char *>(title.constData());
    writer.check(workbook_set_properties(workbook, &properties));
    lxw_worksheet *sheet = writer.required(workbook_add_worksheet(workbook, nullptr));
    lxw_format *bold = writer.format();
    format_set_bold(bold);
    lxw_format *dateFormat = writer.format();
    format_set_num_format(dateFormat, "yyyy-mm-dd");
    lxw_format *dateTimeFormat = writer.format();
    format_set_num_format(dateTimeFormat, "yyyy-mm-dd hh:mm");
    // Every text cell passes through cellSizedText, which counts cut cells into
    // notes.shortenedCells.
    const auto writeText = [&](lxw_row_t r, lxw_col_t c, const QString &text, lxw_format *format) {
        const QByteArray utf8 = cellSizedText(text, notes.shortenedCells).toUtf8();
        writer.check(worksheet_write_string(sheet, r, c, utf8.constData(), format));
    };

    // target counts only visible columns, so sheet columns have no gaps while c keeps indexing the
    // row's values.
    lxw_col_t target = 0;
    for (qsizetype c = 0; c < table.columns.size(); ++c) {
        const ExportColumn &column = table.columns.at(c);
        if (!column.visible)
            continue;
        writeText(0, target, column.title, bold);
        // The width is given in the library's character units: pixels / 7, at least 8. For
        // example, 140 px gives 20 and 35 px gives 8.
        writer.check(worksheet_set_column(sheet, target, target,
                                          std::max(8.0, column.widthPixels / 7.0), nullptr));
        lxw_row_t r = 1;
        for (const QVariantList &row : table.rows) {
            const QVariant value = row.value(c);
            // Numbers are written as unformatted numbers. Valid dates and date-times get a date
            // format, or a date-time format unless the time is midnight. Anything else, invalid
            // dates included, is written as text.
            if (isNumber(value)) {
                writer.check(worksheet_write_number(sheet, r, target, value.toDouble(), nullptr));
            } else if (value.typeId() == QMetaType::QDateTime && value.toDateTime().isValid()) {
                const QDateTime when = value.toDateTime();
                lxw_datetime stamp = excelDateTime(when);
                writer.check(worksheet_write_datetime(sheet, r, target, &stamp,
                                                      when.time() == QTime(0, 0) ? dateFormat
                                                                                 : dateTimeFormat));
            } else if (value.typeId() == QMetaType::QDate && value.toDate().isValid()) {
                lxw_datetime stamp = excelDateTime(QDateTime(value.toDate(), QTime(0, 0)));
                writer.check(worksheet_write_datetime(sheet, r, target, &stamp, dateFormat));
            } else {
                writeText(r, target, exportText(value), nullptr);
            }
            ++r;
        }
        ++target;
    }
    // Writes the file to disk; the writer's destructor then has nothing left to close.
    writer.close();
    // If the rename fails, the reason comes from errno and the temporary file is still removed
    // automatically.
    if (std::rename(temporaryName.constData(), QFile::encodeName(path).constData()) != 0)
        throw cannotWrite(path, QString::fromLocal8Bit(std::strerror(errno)));
    // After the rename the temporary name no longer exists, so automatic removal is turned off.
    temporary.setAutoRemove(false);
    // The file kept the temporary file's owner-only permissions; this adds read access for group
    // and others.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                    QFile::ReadOther);
    return notes;
}
