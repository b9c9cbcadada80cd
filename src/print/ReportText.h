#pragma once

#include <QFont>
#include <QString>
#include <QStringList>
#include <memory>

class QDate;
class QDateTime;
class QTextDocument;

// The texts of printed documents: the shortening and number formatting of printed fields,
// and rich text laid out in the report's unit, the point.

// A text longer than limit becomes its first limit characters and "..."; a shorter one is
// printed as it is.
QString shortenedTo(const QString &text, int limit);

// A printed amount: the text read as a number and written in the amount format; a text that
// is not a number is printed unchanged.
QString printedAmount(const QString &text);

// An amount with the currency text right in front of it; a text that is not a number is
// printed unchanged.
QString printedPrice(const QString &text, const QString &currencyText);

// Rich text (HTML) laid out for a width in points, for measuring and painting.
std::unique_ptr<QTextDocument> richTextDocument(const QString &html, double width);
double richTextHeight(const QString &html, double width);

// Plain text measured in points: its widest line, and the height of its lines.
double textWidth(const QString &text, const QFont &font);
double textHeight(const QString &text, const QFont &font);

// Text wrapped to a width in points: lines break between words only (a serial number such as
// SN-0001-7F3A stays on one line), and a word wider than a line alone between letters.
QStringList wrappedLines(const QString &text, const QFont &font, double width);
double wrappedTextHeight(const QString &text, const QFont &font, double width);
// The width of the widest wrapped line: wider than `width` only when one letter is.
double wrappedTextWidth(const QString &text, const QFont &font, double width);

// The text cut to fit the width, ending with "…"; a text that fits is returned unchanged.
QString elidedToWidth(const QString &text, const QFont &font, double width);

// A date as the readers of the loaded language write it, with the year in full.
QString printedDate(const QDate &date);
QString printedDateTime(const QDateTime &when);

// The measures the printed lists and documents share.
namespace reportlayout {
// The height of a line of 8-point text.
inline constexpr double lineHeight = 13;
inline constexpr Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
// "Page" and the number, for the page header.
QString pageText(int page);
} // namespace reportlayout
