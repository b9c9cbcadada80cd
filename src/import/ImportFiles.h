#pragma once

#include <QByteArray>
#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// Reading a spreadsheet or a text export into rows of cell texts, for the import. Plain
// functions without widgets; a file that cannot be read raises UserError with the reason.
namespace importfile {

// The most the import reads, so that a damaged or hostile file is refused with the limit it
// broke before it takes the machine's memory or time. Rows, columns and field length are a
// workbook sheet's own limits (the last cell is XFD1048576); CSV files share them.
inline constexpr int maxRows = 1048576;
inline constexpr int maxColumns = 16384;
inline constexpr int maxFieldLength = 32767;
// Cells held in all rows together (a row holds cells up to its last one) and shared texts of
// a workbook: ten times a large price list, yet far below the memory of an office machine.
inline constexpr qint64 maxCells = 5'000'000;
inline constexpr qint64 mebibyte = 1024 * 1024;
inline constexpr qint64 maxCsvBytes = 200 * mebibyte;
// Unpacked sizes of the parts of a workbook, whatever their zip headers declare.
inline constexpr qint64 maxSheetBytes = 200 * mebibyte;
inline constexpr qint64 maxSharedStringsBytes = 100 * mebibyte;
inline constexpr qint64 maxOtherPartBytes = 10 * mebibyte;

// How the bytes of a text file are read. A byte-order mark decides; otherwise valid UTF-8 is
// UTF-8, and anything else is the shops' Windows code page.
enum class Encoding { Utf8, Utf16LittleEndian, Utf16BigEndian, Cp1250 };

Encoding detectEncoding(const QByteArray &bytes);
// The text without its byte-order mark.
QString decode(const QByteArray &bytes, Encoding encoding);
QString encodingName(Encoding encoding);
QList<Encoding> allEncodings();

// The separator of a CSV text: the one of ';', tab and ',' that the header line (outside
// quotes) holds most often; ',' when it holds none.
QChar detectDelimiter(const QString &text);
// Records of a CSV text (RFC 4180: "" stands for a quote inside a quoted field, which may
// span lines). Empty lines stay as empty records, so a record's index + 1 is its row number
// as long as no quoted field spans lines. UserError naming the limit for more than maxRows
// records, a field longer than maxFieldLength or more than maxCells fields.
QList<QStringList> parseCsv(const QString &text, QChar delimiter);

// The names of an XLSX workbook's sheets, in workbook order.
QStringList xlsxSheetNames(const QString &path);
// The rows of one sheet: shared and inline strings as texts, numbers in plain notation with a
// decimal point, cells formatted as dates as ISO dates ("2026-03-01", with " 13:30" when
// the cell has a time of day), booleans as "1"/"0". Row i of the result is the sheet's row
// i + 1; missing cells are empty texts. UserError naming the limit for a reference beyond
// XFD1048576, a part unpacking beyond its size limit, a text longer than maxFieldLength or
// more than maxCells cells or shared texts.
QList<QStringList> readXlsx(const QString &path, int sheetIndex = 0);

// A file read for the import: what it was read as, and its rows (the first holds the
// column headers).
struct TableFile {
    enum class Format { Csv, Xlsx };
    Format format = Format::Csv;
    Encoding encoding = Encoding::Utf8; // CSV only
    QChar delimiter = u',';             // CSV only
    QStringList sheetNames;             // XLSX only
    int sheet = 0;                      // XLSX only
    QList<QStringList> rows;
};

// Reads a .xlsx file as a workbook and anything else as CSV. `encoding` and `sheet`
// override what would be detected or chosen by default. A CSV file larger than maxCsvBytes
// is refused unread.
TableFile readTableFile(const QString &path, std::optional<Encoding> encoding = std::nullopt,
                        int sheet = 0);

} // namespace importfile
