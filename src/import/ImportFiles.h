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
// as long as no quoted field spans lines.
QList<QStringList> parseCsv(const QString &text, QChar delimiter);

// The names of an XLSX workbook's sheets, in workbook order.
QStringList xlsxSheetNames(const QString &path);
// The rows of one sheet: shared and inline strings as texts, numbers in plain notation with a
// decimal point, cells formatted as dates as ISO dates ("2026-03-01", with " 13:30" when
// the cell has a time of day), booleans as "1"/"0". Row i of the result is the sheet's row
// i + 1; missing cells are empty texts.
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
// override what would be detected or chosen by default.
TableFile readTableFile(const QString &path, std::optional<Encoding> encoding = std::nullopt,
                        int sheet = 0);

} // namespace importfile
