/*
 * Turns laid-out report pages into painted output. paintReportPage walks a page's placed elements
 * in order, fills any background, then hands each element to the painter for its kind: image,
 * line, rich text, or plain or wrapped text. paintReport scales the painter from points to the
 * device's dots and paints one page per sheet. The PDF writer and the preview's printer both go
 * through paintReport with a page layout of the report's size and zero margins, so the preview,
 * the printer and the PDF show the same pages. previewReport builds the preview only when the
 * caller's preparation succeeds, and the preview's toolbar gains a save-as-PDF action that reuses
 * writeReportPdf.
 */
#include "print/ReportOutput.h"

#include "core/Errors.h"
#include "lang/LanguageLine.h"
#include "lang/LanguageTable.h"
#include "print/ReportText.h"
#include "ui/Dialogs.h"

#include <QAction>
#include <QFileInfo>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QTextDocument>
#include <QToolBar>
#include <optional>
#include <utility>

namespace {

// Wrapped text is painted from the same lines the layout measured, so it fills the box the
// band grew to and no more.
void paintWrappedText(QPainter &painter, const PlacedElement &element) {
    // Breaks come from wrappedLines and not from Qt's own word wrap, so each line is drawn where
    // that function puts it and the line count matches the measured height.
    const QStringList lines = wrappedLines(element.text, element.font, element.rect.width());
    // An empty string has no newline, so this is one line's height of the font.
    const double lineHeight = textHeight(QString(), element.font);
    double top = element.rect.top();
    // Vertical alignment places the block of lines as a whole: two 13-point lines centred in a
    // 40-point box start (40 − 26) / 2 = 7 points down. Top alignment leaves top unchanged.
    if (element.alignment & Qt::AlignVCenter)
        top += (element.rect.height() - lines.size() * lineHeight) / 2;
    else if (element.alignment & Qt::AlignBottom)
        top += element.rect.height() - lines.size() * lineHeight;
    painter.setFont(element.font);
    // Only the horizontal flags are kept for each line. Every line is centred in its own
    // line-height strip, because the block's vertical place was already set above.
    const int horizontal = static_cast<int>(element.alignment & Qt::AlignHorizontal_Mask);
    for (const QString &line : lines) {
        painter.drawText(QRectF(element.rect.left(), top, element.rect.width(), lineHeight),
                         horizontal | Qt::AlignVCenter, line);
        top += lineHeight;
    }
}

void paintText(QPainter &painter, const PlacedElement &element) {
    if (element.wordWrap) {
        paintWrappedText(painter, element);
        return;
    }
    painter.setFont(element.font);
    // Unwrapped text is drawn into its box and placed by the full alignment flags.
    painter.drawText(element.rect, static_cast<int>(element.alignment), element.text);
}

// The image scaled into its box, keeping its proportions, placed by the box's alignment.
void paintImage(QPainter &painter, const PlacedElement &element) {
    // A null image paints nothing, but the caller has already filled its background.
    if (element.image.isNull())
        return;
    QSizeF size = element.image.size();
    // KeepAspectRatio gives the largest size that fits: a 200×100 image in a 50×50 box becomes
    // 50×25.
    size.scale(element.rect.size(), Qt::KeepAspectRatio);
    QRectF target(element.rect.topLeft(), size);
    // Without a centre or right flag the image stays at the box's left. Vertical alignment is not
    // applied, so the image always starts at the box's top.
    if (element.alignment & Qt::AlignHCenter)
        target.moveLeft(element.rect.center().x() - size.width() / 2);
    else if (element.alignment & Qt::AlignRight)
        target.moveRight(element.rect.right());
    painter.drawImage(target, element.image);
}

void paintRichText(QPainter &painter, const PlacedElement &element) {
    // The document is laid out again at the box's width, then drawn at the box's corner. The clip
    // rect keeps it to the box's size, and save/restore undoes the translation for the elements
    // that follow.
    const auto document = richTextDocument(element.text, element.rect.width());
    painter.save();
    painter.translate(element.rect.topLeft());
    document->drawContents(&painter, QRectF(QPointF(0, 0), element.rect.size()));
    painter.restore();
}

// Margins are zero and the unit is the point, matching the page the placed rects were computed
// for.
QPageLayout reportPageLayout(const ReportDefinition &definition) {
    return QPageLayout(QPageSize(definition.pageSize, QPageSize::Point), QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Point);
}

// Saving from the preview: the report as a PDF file the user names.
void saveAsPdf(const PreparedReport &report) {
    const QString path = Dialogs::current().saveFileName(
        kovrel::lang(LanguageLine::SaveAsPdf), report.definition.title + QStringLiteral(".pdf"),
        QStringLiteral("PDF (*.pdf)"));
    // An empty path means the user cancelled the dialog.
    if (path.isEmpty())
        return;
    // Open and commit failures arrive as UserError and go to the error box instead of leaving the
    // toolbar action's slot.
    try {
        writeReportPdf(report.definition, report.pages, path);
    } catch (const UserError &e) {
        Dialogs::current().showError(e.message());
    }
}

// The printer is a base before the window, so it is made before and outlives the window that
// paints on it.
struct PreviewPrinter {
    explicit PreviewPrinter(const ReportDefinition &definition) {
        // In full-page mode the printer's origin is the paper's corner rather than its printable
        // area, so the report's own margins are the only ones.
        pagePrinter.setFullPage(true);
        pagePrinter.setPageLayout(reportPageLayout(definition));
        pagePrinter.setDocName(definition.title);
    }
    // paintReport reads this printer's logical DPI to scale points to its dots.
    QPrinter pagePrinter{QPrinter::HighResolution};
};

class PreviewWindow : private PreviewPrinter, public QPrintPreviewDialog {
public:
    explicit PreviewWindow(const ReportDefinition &definition)
        : PreviewPrinter(definition), QPrintPreviewDialog(&pagePrinter) {}
};

} // namespace

void paintReportPage(QPainter &painter, const ReportPage &page) {
    // A half-point black pen draws Line elements.
    painter.setPen(QPen(Qt::black, 0.5));
    for (const PlacedElement &element : page.elements) {
        // The background is filled before the content, so the content paints over it.
        if (element.background.isValid())
            painter.fillRect(element.rect, element.background);
        switch (element.kind) {
        case ReportElement::Kind::Image:
            paintImage(painter, element);
            break;
        case ReportElement::Kind::Line:
            painter.drawLine(element.rect.topLeft(), element.rect.topRight());
            break;
        case ReportElement::Kind::RichText:
            paintRichText(painter, element);
            break;
        // Text, Field, Expression and PageNumber elements already carry their final text here, so
        // they all paint as text.
        default:
            paintText(painter, element);
        }
    }
}

void paintReport(QPagedPaintDevice &device, const QList<ReportPage> &pages) {
    QPainter painter(&device);
    // Pages are in points. At 1200 dpi the scale is 1200 / 72 ≈ 16.67, so a 612-point page width
    // becomes 10200 dots.
    const double scale = device.logicalDpiX() / 72.0;
    for (qsizetype i = 0; i < pages.size(); ++i) {
        // The device begins on its first page, so newPage is called only between pages.
        if (i > 0)
            device.newPage();
        // save/restore drops the scale after each page so it does not compound.
        painter.save();
        painter.scale(scale, scale);
        paintReportPage(painter, pages.at(i));
        painter.restore();
    }
}

void writeReportPdf(const ReportDefinition &definition, const QList<ReportPage> &pages,
                    const QString &path) {
    // QSaveFile writes to a temporary file and replaces the target only on commit.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw UserError(
            kovrel::lang(LanguageLine::CannotWriteReason).arg(path, file.errorString()));
    {
        QPdfWriter writer(&file);
        writer.setTitle(definition.title);
        writer.setCreator(QStringLiteral("Kovrel"));
        // The resolution only sets the dot grid that paintReport scales points onto.
        writer.setResolution(1200);
        writer.setPageLayout(reportPageLayout(definition));
        paintReport(writer, pages);
    }
    if (!file.commit())
        throw UserError(
            kovrel::lang(LanguageLine::CannotWriteReason).arg(path, file.errorString()));
}

PreparedReport PreparedReport::of(ReportDefinition definition, const ReportData &data) {
    // The layout reads the definition as stored in the report, after the move.
    PreparedReport report{std::move(definition), {}};
    report.pages = layoutReport(report.definition, data);
    return report;
}

void previewReport(const std::function<PreparedReport()> &prepare) {
    // The report is optional because it is assigned only when prepare does not throw.
    std::optional<PreparedReport> report;
    try {
        report = prepare();
    } catch (const MessageError &e) {
        Dialogs::current().showError(e.message());
        return;
    }
    Dialogs::current().showPreview(ReportPreview(std::move(*report)));
}

ReportPreview::ReportPreview(PreparedReport report) : m_report(std::move(report)) {}

// The preview of the printer's page, with a button that saves the report as PDF.
std::unique_ptr<QDialog> ReportPreview::makeWindow() const {
    auto window = std::make_unique<PreviewWindow>(m_report.definition);
    window->setWindowTitle(m_report.definition.title);
    // Both lambdas capture this, not a copy of the report, so this ReportPreview must outlive the
    // window for repaints and the PDF action to read its pages.
    QObject::connect(window.get(), &QPrintPreviewDialog::paintRequested, window.get(),
                     [this](QPrinter *target) { paintReport(*target, m_report.pages); });
    // The toolbar is looked up by type among the dialog's children; if none is found, the window
    // gets no save action.
    if (auto *toolBar = window->findChild<QToolBar *>()) {
        QAction *pdf = toolBar->addAction(kovrel::lang(LanguageLine::SaveAsPdf));
        pdf->setObjectName(QStringLiteral("actionSavePdf"));
        QObject::connect(pdf, &QAction::triggered, window.get(), [this] { saveAsPdf(m_report); });
    }
    window->resize(900, 1000);
    return window;
}
