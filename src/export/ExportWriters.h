#pragma once

#include <QFont>
#include <QList>
#include <QString>
#include <QVariant>

// A list as it is exported: its columns (titles, shown or hidden, width on screen) and every
// row's values in column order.
struct ExportColumn {
    QString title;
    bool visible = true;
    int widthPixels = 100;
};

struct ExportTable {
    QList<ExportColumn> columns;
    QList<QVariantList> rows;
    QFont font; // the list's font (the RTF file takes its name and size)
};

// What a writer had to change so the file can be read; the user is told when it is done.
struct ExportNotes {
    qsizetype replacedCharacters = 0; // characters XML and HTML cannot hold, written as U+FFFD
    qsizetype shortenedCells = 0;     // texts longer than a workbook cell holds, cut with "…"
};

// The most rows a workbook sheet holds below its title row, and the longest text of a cell.
constexpr qsizetype workbookMaxRows = 1048575;
constexpr qsizetype workbookMaxCellText = 32767;

// The value of a cell as text: the stored value's plain text (numbers with a decimal point,
// dates as ISO dates), never the screen's display format.
QString exportText(const QVariant &value);

// The writers. Each builds the whole file in memory and writes it under a temporary name
// beside the target, renamed at the end: a failure leaves no half file and an existing file
// as it was. Failures throw UserError with the reason.

// XML: every column, shown or hidden; tags from the column titles made valid XML names.
ExportNotes writeXml(const ExportTable &table, const QString &recordName, const QString &path);
// HTML page: the shown columns, the title above and the footer with date and time below;
// htmlStyle is the style text put in the page's head (the content of html/htmlStyle.vq).
ExportNotes writeHtml(const ExportTable &table, const QString &title, const QString &footer,
                      const QString &htmlStyle, const QString &path);
// RTF document: the title, then every column as a table.
void writeRtf(const ExportTable &table, const QString &title, const QString &footer,
              const QString &path);
// Tab-separated text (saved as .xls): the title line, one line per row, the footer line.
void writeTabText(const ExportTable &table, const QString &title, const QString &footer,
                  const QString &path);
// CSV (RFC 4180, UTF-8): the shown columns' titles, then one record per row.
void writeCsv(const ExportTable &table, const QString &path);
// Excel workbook: the shown columns' titles as a header row, numbers as numbers, dates as
// dates, texts as texts. A list longer than a sheet is refused; a text longer than a cell is
// cut and ends with "…". Every call of the workbook library is checked.
ExportNotes writeXlsx(const ExportTable &table, const QString &sheetTitle, const QString &path);

// The text of html/htmlStyle.vq below the installation folder, its lines joined by CR LF with
// a CR LF after the last; empty when the file does not exist.
QString htmlStyleText(const QString &installationFolder);

// Right edge in twips of a column of an RTF table (0-based index), as wide as widthPixels on
// a 96 pixels-per-inch screen; narrow columns are widened to 110 pixels (the title row keeps
// a column of exactly 100).
int rtfCellRightEdge(int column, int widthPixels, bool titleRow);
