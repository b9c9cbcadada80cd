/*
 * Lays out reports: ReportData holds rows under named columns, ReportElement factories build the
 * band contents, and layoutReport turns a definition and its data into pages. Paginator starts
 * each page with its header, title and column-header bands. It places every Detail band once per
 * data row, breaking to a new page when a band does not fit above the space reserved for the
 * footers. After the rows come the Summary bands: those marked atPageFoot are held to the foot of
 * the last page, and the rest flow after the rows. Every placed text is measured, and any that
 * does not fit its box is listed in the page's overflows.
 */
#include "print/Report.h"

#include "print/ReportText.h"

#include <QTextDocument>
#include <algorithm>
#include <optional>

ReportData::ReportData(QStringList columns, QList<QVariantList> rows)
    : m_columns(std::move(columns)), m_rows(std::move(rows)) {}

// An out-of-range row, an unknown column, or a row shorter than the column list gives an invalid
// QVariant. Column names match without regard to case, and the first match wins.
QVariant ReportData::value(int row, const QString &column) const {
    if (row < 0 || row >= m_rows.size())
        return {};
    for (qsizetype at = 0; at < m_columns.size(); ++at)
        if (m_columns.at(at).compare(column, Qt::CaseInsensitive) == 0)
            return m_rows.at(row).value(at);
    return {};
}

QVariant ReportContext::value(const QString &column) const {
    // Row −1, used for header, summary and footer bands, reads row 0, so a field there shows the
    // first row's value. A context without data gives an invalid value.
    return data ? data->value(row < 0 ? 0 : row, column) : QVariant();
}

QString ReportContext::text(const QString &column) const {
    return value(column).toString();
}

QStringList ReportPage::texts() const {
    // Lists only non-empty texts, in reading order: top to bottom, then left to right within the
    // same top. The stable sort keeps the placement order for elements at the same spot.
    QList<const PlacedElement *> ordered;
    for (const PlacedElement &element : elements)
        if (!element.text.isEmpty())
            ordered << &element;
    std::stable_sort(ordered.begin(), ordered.end(), [](const auto *a, const auto *b) {
        // Adding 1 to both tops is needed because qFuzzyCompare cannot compare against zero, and a
        // top of 0 would otherwise never count as equal.
        if (!qFuzzyCompare(a->rect.top() + 1, b->rect.top() + 1))
            return a->rect.top() < b->rect.top();
        return a->rect.left() < b->rect.left();
    });
    QStringList result;
    for (const PlacedElement *element : ordered)
        result << element->text;
    return result;
}

QFont reportFont(int points, bool bold, bool italic) {
    // If the DejaVu Sans family is not installed, Qt substitutes a font of its own choosing.
    QFont font(QStringLiteral("DejaVu Sans"));
    // Pixels of the report's own unit, the point: the size stays the same on every device.
    font.setPixelSize(points);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

ReportElement ReportElement::label(const QRectF &rect, const QString &text, const QFont &font,
                                   Qt::Alignment alignment) {
    ReportElement element;
    element.kind = Kind::Text;
    element.rect = rect;
    element.text = text;
    element.font = font;
    element.alignment = alignment;
    return element;
}

ReportElement ReportElement::field(const QRectF &rect, const QString &column, const QFont &font,
                                   Qt::Alignment alignment) {
    // A field keeps the column name in `text`. elementText looks the name up per row.
    ReportElement element = label(rect, column, font, alignment);
    element.kind = Kind::Field;
    return element;
}

ReportElement ReportElement::computed(const QRectF &rect,
                                      std::function<QString(const ReportContext &)> expression,
                                      const QFont &font, Qt::Alignment alignment) {
    ReportElement element = label(rect, QString(), font, alignment);
    element.kind = Kind::Expression;
    element.expression = std::move(expression);
    return element;
}

ReportElement ReportElement::pageNumber(const QRectF &rect, std::function<QString(int)> pageText,
                                        const QFont &font) {
    // Always right-aligned. context.page counts from 1, because the paginator numbers a page by
    // the number of pages started so far, this one included.
    ReportElement element = label(rect, QString(), font, Qt::AlignRight | Qt::AlignVCenter);
    element.kind = Kind::PageNumber;
    element.expression = [pageText = std::move(pageText)](const ReportContext &context) {
        return pageText(context.page);
    };
    return element;
}

ReportElement ReportElement::picture(const QRectF &rect, const QImage &image) {
    ReportElement element;
    element.kind = Kind::Image;
    element.rect = rect;
    element.image = image;
    return element;
}

ReportElement ReportElement::horizontalLine(double top, double width) {
    ReportElement element;
    element.kind = Kind::Line;
    // A zero-height rect from x = 0, drawn at the given top across the given width.
    element.rect = QRectF(0, top, width, 0);
    return element;
}

ReportElement ReportElement::richText(const QRectF &rect, const QString &html) {
    ReportElement element;
    element.kind = Kind::RichText;
    element.rect = rect;
    element.text = html;
    // Rich text stretches by default, so its band grows to the height of the laid-out HTML.
    element.stretches = true;
    return element;
}

namespace {

// Works out an element's text for one row. A format is applied to every text-bearing kind after
// the text is obtained; images and lines give an empty string without going through any format.
QString elementText(const ReportElement &element, const ReportContext &context) {
    QString text;
    switch (element.kind) {
    case ReportElement::Kind::Text:
    case ReportElement::Kind::RichText:
        text = element.text;
        break;
    case ReportElement::Kind::Field:
        text = context.text(element.text);
        break;
    case ReportElement::Kind::Expression:
    case ReportElement::Kind::PageNumber:
        text = element.expression ? element.expression(context) : QString();
        break;
    case ReportElement::Kind::Image:
    case ReportElement::Kind::Line:
        return {};
    }
    return element.format ? element.format(text) : text;
}

// Kinds measured and wrapped as plain strings. RichText is measured as HTML, and Image and Line
// are not measured at all.
bool isPlainText(ReportElement::Kind kind) {
    return kind == ReportElement::Kind::Text || kind == ReportElement::Kind::Field ||
           kind == ReportElement::Kind::Expression || kind == ReportElement::Kind::PageNumber;
}

// The height an element needs below its band's top: a stretching rich text and a wrapped
// text as tall as their lines, any other element its own height.
double neededBottom(const ReportElement &element, const QString &text) {
    // Example: a wrapped field one lineHeight tall whose text needs two lines gets the two-line
    // height. Its band then grows to that height through heightOf.
    double height = element.rect.height();
    if (element.kind == ReportElement::Kind::RichText && element.stretches)
        height = std::max(height, richTextHeight(text, element.rect.width()));
    else if (element.wordWrap && isPlainText(element.kind))
        height = std::max(height, wrappedTextHeight(text, element.font, element.rect.width()));
    return element.rect.top() + height;
}

// The text as it goes on paper: a text marked to elide that is too wide ends with "…".
QString fittedText(const ReportElement &element, const QString &text) {
    // Wrapping wins over eliding, and rich text is never elided.
    if (!element.elides || element.wordWrap || !isPlainText(element.kind))
        return text;
    return elidedToWidth(text, element.font, element.rect.width());
}

// Tolerance for measuring the same text twice: far below anything a reader could see.
constexpr double measuringSlack = 0.01;

// The size a text needs at its box's width: its lines, wrapped when it wraps.
QSizeF neededSize(const PlacedElement &placed) {
    // Wrapped text is measured at the box's width. Unwrapped text is measured as one line, so a
    // line wider than its box shows up as an overflow.
    const double width = placed.rect.width();
    if (placed.kind == ReportElement::Kind::RichText)
        return richTextDocument(placed.text, width)->size();
    if (placed.wordWrap)
        return {wrappedTextWidth(placed.text, placed.font, width),
                wrappedTextHeight(placed.text, placed.font, width)};
    return {textWidth(placed.text, placed.font), textHeight(placed.text, placed.font)};
}

// Rich text wraps by itself, but a box that does not stretch can still be too short for it.
std::optional<TextOverflow> overflowOf(const PlacedElement &placed) {
    // Images, lines and blank texts never count as overflowing. An overflowing text is still
    // placed; only an entry is added to the page's overflows.
    const bool measured = isPlainText(placed.kind) || placed.kind == ReportElement::Kind::RichText;
    if (!measured || placed.text.trimmed().isEmpty())
        return std::nullopt;
    const QSizeF needed = neededSize(placed);
    if (needed.width() <= placed.rect.width() + measuringSlack &&
        needed.height() <= placed.rect.height() + measuringSlack)
        return std::nullopt;
    return TextOverflow{placed.text, placed.rect.size(), needed};
}

class Paginator {
public:
    Paginator(const ReportDefinition &definition, const ReportData &data)
        : m_definition(definition), m_data(data) {
        // The footers' total height is reserved at the bottom of every page, and no body band may
        // run into it.
        for (const ReportBand &band : definition.bands)
            if (band.kind == ReportBand::Kind::PageFooter)
                m_footerHeight += band.height;
    }

    // Even with no rows, one page is produced, holding the headers, the summaries and the footers.
    QList<ReportPage> run() {
        startPage();
        for (int row = 0; row < m_data.rowCount(); ++row)
            for (const ReportBand *band : bandsOf(ReportBand::Kind::Detail))
                placeFlowing(*band, row);
        QList<const ReportBand *> atFoot;
        for (const ReportBand *band : bandsOf(ReportBand::Kind::Summary))
            band->atPageFoot ? atFoot.append(band) : placeFlowing(*band, -1);
        placeAtFoot(atFoot);
        finishPage();
        return m_pages;
    }

private:
    QList<const ReportBand *> bandsOf(ReportBand::Kind kind) const {
        QList<const ReportBand *> bands;
        for (const ReportBand &band : m_definition.bands)
            if (band.kind == kind)
                bands << &band;
        return bands;
    }
    double pageBottom() const {
        // The lowest y a body band may reach: the page height minus the margin and the reserved
        // footer height.
        return m_definition.pageSize.height() - m_definition.margin - m_footerHeight;
    }

    ReportContext context(int row) const {
        // page is the count of pages started so far, so the page being filled is numbered from 1.
        return ReportContext{&m_data, row, static_cast<int>(m_pages.size())};
    }

    double heightOf(const ReportBand &band, const ReportContext &context) const {
        // A band is never shorter than its set height. A wrapped or stretching element can only
        // make it taller.
        double height = band.height;
        for (const ReportElement &element : band.elements)
            height = std::max(height, neededBottom(element, elementText(element, context)));
        return height;
    }

    void place(const ReportBand &band, const ReportContext &context, double top) {
        ReportPage &page = m_pages.last();
        for (const ReportElement &element : band.elements) {
            PlacedElement placed;
            placed.kind = element.kind;
            placed.text = fittedText(element, elementText(element, context));
            // `top` is already an absolute page y that includes the margin, so only x gets the
            // margin added. The bottom is then reset so a wrapped text's rect covers every line.
            placed.rect = element.rect.translated(m_definition.margin, top);
            placed.rect.setBottom(top + neededBottom(element, placed.text));
            placed.font = element.font;
            placed.alignment = element.alignment;
            placed.wordWrap = element.wordWrap;
            placed.image = element.image;
            placed.background = element.background;
            if (const auto overflow = overflowOf(placed))
                page.overflows << *overflow;
            page.elements << placed;
        }
    }

    void startPage() {
        m_pages << ReportPage{};
        // Title and ColumnHeader bands go on the first page always, and on later pages only with
        // onEveryPage. PageHeader bands go on every page.
        m_top = m_definition.margin;
        const bool first = m_pages.size() == 1;
        for (const auto kind : {ReportBand::Kind::PageHeader, ReportBand::Kind::Title,
                                ReportBand::Kind::ColumnHeader})
            for (const ReportBand *band : bandsOf(kind))
                if (first || band->onEveryPage || kind == ReportBand::Kind::PageHeader)
                    placeHere(*band, -1);
        // Header bands are not counted, so placeFlowing will not break a page that holds only
        // headers.
        m_rowsOnPage = 0;
    }

    void finishPage() {
        // Footers stack downward from pageBottom in their order, using their set heights, and so
        // fill the reserved space.
        double top = pageBottom();
        for (const ReportBand *band : bandsOf(ReportBand::Kind::PageFooter)) {
            place(*band, context(-1), top);
            top += band->height;
        }
    }

    void placeHere(const ReportBand &band, int row) {
        const ReportContext here = context(row);
        const double height = heightOf(band, here);
        place(band, here, m_top);
        m_top += height;
    }

    // A band placed after the last one; it starts a new page when it does not fit (unless the
    // page holds nothing of the body yet: a band taller than a page is printed cut off).
    void placeFlowing(const ReportBand &band, int row) {
        // m_rowsOnPage counts body bands placed, not data rows, so a summary band counts too.
        if (m_rowsOnPage > 0 && m_top + heightOf(band, context(row)) > pageBottom()) {
            finishPage();
            startPage();
        }
        placeHere(band, row);
        ++m_rowsOnPage;
    }

    // The bands kept at the foot of the last page, one above the other in their order; they
    // move to a new page only when they do not fit below what is printed already.
    void placeAtFoot(const QList<const ReportBand *> &bands) {
        if (bands.isEmpty())
            return;
        // The heights are added up first, so all foot bands move to a new page together or stay
        // together.
        double height = 0;
        for (const ReportBand *band : bands)
            height += heightOf(*band, context(-1));
        if (m_rowsOnPage > 0 && m_top + height > pageBottom() + measuringSlack) {
            finishPage();
            startPage();
        }
        // Aligned to the bottom: with pageBottom at 800 and bands 30 and 20 high, they are placed
        // at 750 and 780.
        double top = pageBottom() - height;
        for (const ReportBand *band : bands) {
            place(*band, context(-1), top);
            top += heightOf(*band, context(-1));
        }
        // Marks the page as full, so any band placed later would start a new page.
        m_top = pageBottom();
        ++m_rowsOnPage;
    }

    const ReportDefinition &m_definition;
    const ReportData &m_data;
    QList<ReportPage> m_pages;
    double m_footerHeight = 0;
    double m_top = 0;
    int m_rowsOnPage = 0;
};

} // namespace

QList<ReportPage> layoutReport(const ReportDefinition &definition, const ReportData &data) {
    // A new paginator per call, so every layout starts over from the first page.
    return Paginator(definition, data).run();
}
