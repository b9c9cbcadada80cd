#pragma once

#include <QString>
#include <memory>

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
