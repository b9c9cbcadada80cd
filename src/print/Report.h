#pragma once

#include <QFont>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

// A banded report: bands of elements laid out on pages and painted the same way for the
// preview, the printer and PDF. Every length is in points (1/72 inch).

// The rows a report prints: named columns (looked up ignoring letter case) and their values.
class ReportData {
public:
    ReportData() = default;
    ReportData(QStringList columns, QList<QVariantList> rows);

    int rowCount() const { return static_cast<int>(m_rows.size()); }
    // The value of a column in a row; an unknown column or row gives a null value.
    QVariant value(int row, const QString &column) const;
    const QStringList &columns() const { return m_columns; }

private:
    QStringList m_columns;
    QList<QVariantList> m_rows;
};

// The row an element is printed for: its values and the page it lands on.
struct ReportContext {
    const ReportData *data = nullptr;
    int row = -1; // -1 outside the detail band: the first row, when there is one
    int page = 1;

    QVariant value(const QString &column) const;
    QString text(const QString &column) const;
};

struct ReportElement {
    enum class Kind { Text, Field, Expression, PageNumber, Image, Line, RichText };

    Kind kind = Kind::Text;
    QRectF rect;  // within its band
    QString text; // the text, the column of a field, or the rich text (HTML)
    std::function<QString(const ReportContext &)> expression;
    // Turns the text about to be printed into the printed text (shortening, amounts).
    std::function<QString(const QString &)> format;
    QFont font;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    // Wraps a text wider than its box onto more lines, between words (inside a word only when
    // it alone is wider than the box); the box and its band grow to the lines. For values that
    // must be read whole.
    bool wordWrap = false;
    // Ends a text wider than its box with "…": the reader sees that something was left out.
    bool elides = false;
    bool stretches = false; // rich text: grows downwards with its content, and its band too
    QImage image;
    QColor background; // a filled box behind the element when valid

    static ReportElement label(const QRectF &rect, const QString &text, const QFont &font,
                               Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);
    static ReportElement field(const QRectF &rect, const QString &column, const QFont &font,
                               Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);
    static ReportElement computed(const QRectF &rect,
                                  std::function<QString(const ReportContext &)> expression,
                                  const QFont &font,
                                  Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);
    static ReportElement pageNumber(const QRectF &rect, std::function<QString(int)> pageText,
                                    const QFont &font);
    static ReportElement picture(const QRectF &rect, const QImage &image);
    static ReportElement horizontalLine(double top, double width);
    static ReportElement richText(const QRectF &rect, const QString &html);
};

struct ReportBand {
    enum class Kind { PageHeader, Title, ColumnHeader, Detail, Summary, PageFooter };

    Kind kind = Kind::Detail;
    double height = 0;
    QList<ReportElement> elements;
    // Page header and footer come on every page; a title and the column titles only on the
    // first page unless this is set.
    bool onEveryPage = false;
    // A summary band placed at the foot of the last page instead of right after the rows.
    bool atPageFoot = false;

    ReportBand(Kind kind, double height) : kind(kind), height(height) {}
    ReportBand &add(const ReportElement &element) {
        elements << element;
        return *this;
    }
};

struct ReportDefinition {
    QString title;             // the window title of the preview, the PDF's title
    QSizeF pageSize{612, 792}; // Letter, portrait
    double margin = 36;        // 12.7 mm on every side
    QList<ReportBand> bands;

    double contentWidth() const { return pageSize.width() - 2 * margin; }
    ReportBand &addBand(ReportBand::Kind kind, double height) {
        bands << ReportBand(kind, height);
        return bands.last();
    }
};

// One element as it lands on a page: its place on the page and its final text.
struct PlacedElement {
    ReportElement::Kind kind = ReportElement::Kind::Text;
    QRectF rect; // on the page, margins included
    QString text;
    QFont font;
    Qt::Alignment alignment;
    bool wordWrap = false;
    QImage image;
    QColor background;
};

// A placed text that does not fit its box: printed, it would be cut or run into its
// neighbour without a sign. Sizes in points.
struct TextOverflow {
    QString text;
    QSizeF box;
    QSizeF needed;
};

struct ReportPage {
    QList<PlacedElement> elements;
    // Every text of the page that does not fit its box (a wrapped or elided text fits).
    QList<TextOverflow> overflows;
    // The texts of the page from top to bottom, left to right (for tests and searches).
    QStringList texts() const;
};

// A font for reports: sizes in points, on every device alike.
QFont reportFont(int points, bool bold = false, bool italic = false);

// Lays a report out on pages: headers, every row once in order, summary and footers. A
// report without rows still gets its page.
QList<ReportPage> layoutReport(const ReportDefinition &definition, const ReportData &data);
