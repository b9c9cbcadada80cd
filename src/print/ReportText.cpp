#include "print/ReportText.h"

#include "core/AmountFormat.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QTextDocument>

QString shortenedTo(const QString &text, int limit) {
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
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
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
    document->documentLayout()->setPaintDevice(&pointDevice());
    document->setDocumentMargin(0);
    document->setHtml(html);
    document->setTextWidth(width);
    return document;
}

double richTextHeight(const QString &html, double width) {
    if (html.trimmed().isEmpty())
        return 0;
    return richTextDocument(html, width)->size().height();
}
