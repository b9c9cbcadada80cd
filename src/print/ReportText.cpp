/*
 * Supplies the text measures and printed strings that report layout and painting share. Everything
 * is measured against one 1×1 image set to 72 dots per inch, so font metrics and rich-text layout
 * come out in points on any screen or printer. Wrapping splits the text at newlines, then fills
 * each line word by word, and breaks a word between letters only when it alone is wider than the
 * width. Elision, amounts, prices and dates turn stored values into printed strings; a text that
 * is not a number and an invalid date are handled without error.
 */
#include "print/ReportText.h"

#include "core/AmountFormat.h"
#include "lang/LanguageLine.h"
#include "lang/LanguageLocale.h"
#include "lang/LanguageTable.h"

#include <QAbstractTextDocumentLayout>
#include <QDateTime>
#include <QFontMetricsF>
#include <QImage>
#include <QTextDocument>
#include <algorithm>

QString shortenedTo(const QString &text, int limit) {
    // With limit 5, "Invoice" becomes "Invoi...", eight characters: three ASCII periods, not one
    // ellipsis character.
    return text.size() > limit ? text.left(limit) + QStringLiteral("...") : text;
}

QString printedAmount(const QString &text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok); // stored numbers, never the locale's
    return ok ? kovrel::formatAmount(value) : text;
}

QString printedPrice(const QString &text, const QString &currencyText) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok ? currencyText + kovrel::formatAmount(value) : text;
}

namespace {

// A device of 72 dots per inch: rich text laid out on it measures in points.
QPaintDevice &pointDevice() {
    // A function-local static: built once on first use, and its initialisation is thread-safe in
    // C++11.
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        // QImage stores resolution per metre: 72 / 0.0254 ≈ 2834.6, rounded to 2835.
        const int dotsPerMeter = qRound(72 / 0.0254);
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        return image;
    }();
    return device;
}

} // namespace

std::unique_ptr<QTextDocument> richTextDocument(const QString &html, double width) {
    auto document = std::make_unique<QTextDocument>();
    // Layout on the point device measures fonts in points rather than screen pixels. A zero
    // document margin puts the content right at the box corner where it is painted.
    document->documentLayout()->setPaintDevice(&pointDevice());
    document->setDocumentMargin(0);
    document->setHtml(html);
    document->setTextWidth(width);
    return document;
}

double richTextHeight(const QString &html, double width) {
    // Blank HTML has no height, and no document is built for it.
    if (html.trimmed().isEmpty())
        return 0;
    return richTextDocument(html, width)->size().height();
}

namespace {

QFontMetricsF metricsOf(const QFont &font) {
    return QFontMetricsF(font, &pointDevice());
}

} // namespace

double textWidth(const QString &text, const QFont &font) {
    const QFontMetricsF metrics = metricsOf(font);
    double widest = 0;
    // The width is that of the widest newline-separated line; an empty text gives 0.
    for (const QString &line : text.split(u'\n'))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

double textHeight(const QString &text, const QFont &font) {
    // One line per newline plus one: "a\nb" is two line heights, and an empty text is still one.
    return (text.count(u'\n') + 1) * metricsOf(font).height();
}

namespace {

// Breaks a word too wide for a line alone between letters: as much as fits on each line.
void breakLongWord(QString &word, const QFontMetricsF &metrics, double width, QStringList &lines) {
    // A single letter is never split, even when it is wider than the width. fit never drops below
    // 1, so each pass moves at least one letter to lines and the loop ends. If a width fits 4
    // letters of a 10-letter word, lines gain 4 and 4, and the last 2 stay in word to start the
    // next line.
    while (word.size() > 1 && metrics.horizontalAdvance(word) > width) {
        qsizetype fit = word.size() - 1;
        while (fit > 1 && metrics.horizontalAdvance(word.left(fit)) > width)
            --fit;
        lines << word.left(fit);
        word = word.mid(fit);
    }
}

void wrapParagraph(const QString &paragraph, const QFontMetricsF &metrics, double width,
                   QStringList &lines) {
    // A paragraph that fits is kept whole with its spaces, and an empty one becomes one empty
    // line. Only an overflowing paragraph is rebuilt from words, which drops runs of spaces.
    if (metrics.horizontalAdvance(paragraph) <= width) {
        lines << paragraph;
        return;
    }
    QString line;
    for (const QString &word : paragraph.split(u' ', Qt::SkipEmptyParts)) {
        const QString joined = line.isEmpty() ? word : line + u' ' + word;
        if (metrics.horizontalAdvance(joined) <= width) {
            line = joined;
            continue;
        }
        // A word that does not fit ends the current line. It always starts the next line and is
        // broken there if it alone is too wide.
        if (!line.isEmpty())
            lines << line;
        line = word;
        breakLongWord(line, metrics, width, lines);
    }
    // The last line is kept even when it holds only the remainder of a broken word.
    lines << line;
}

} // namespace

QStringList wrappedLines(const QString &text, const QFont &font, double width) {
    const QFontMetricsF metrics = metricsOf(font);
    QStringList lines;
    for (const QString &paragraph : text.split(u'\n'))
        wrapParagraph(paragraph, metrics, width, lines);
    return lines;
}

double wrappedTextHeight(const QString &text, const QFont &font, double width) {
    // An empty text has zero height, although wrappedLines would give it one empty line.
    if (text.isEmpty())
        return 0;
    return wrappedLines(text, font, width).size() * metricsOf(font).height();
}

double wrappedTextWidth(const QString &text, const QFont &font, double width) {
    return textWidth(wrappedLines(text, font, width).join(u'\n'), font);
}

QString elidedToWidth(const QString &text, const QFont &font, double width) {
    // A text that fits, newlines included, comes back unchanged; elidedText ends the cut text with
    // the ellipsis character.
    if (textWidth(text, font) <= width)
        return text;
    return metricsOf(font).elidedText(text, Qt::ElideRight, width);
}

QString printedDate(const QDate &date) {
    if (!date.isValid())
        return {};
    const QLocale locale = kovrel::languageLocale();
    QString format = locale.dateFormat(QLocale::ShortFormat);
    // A two-digit year is easy to misread on a document kept for years.
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return locale.toString(date, format);
}

QString printedDateTime(const QDateTime &when) {
    if (!when.isValid())
        return {};
    const QLocale locale = kovrel::languageLocale();
    // The date keeps its four-digit year; the time uses the locale's short format.
    return printedDate(when.date()) + u' ' + locale.toString(when.time(), QLocale::ShortFormat);
}

QString reportlayout::pageText(int page) {
    // Page 3 gives the loaded language's word for page, a space, and 3.
    return kovrel::lang(LanguageLine::Page) + u' ' + QString::number(page);
}
