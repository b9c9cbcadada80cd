#pragma once

#include "print/Report.h"
#include "ui/Dialogs.h"

#include <QString>
#include <functional>

class QPainter;
class QPagedPaintDevice;

// Paints one laid-out page; the painter's unit is the point.
void paintReportPage(QPainter &painter, const ReportPage &page);

// Paints every page onto a printer or PDF writer whose page is the report's, without
// margins of its own (the report keeps its margins itself).
void paintReport(QPagedPaintDevice &device, const QList<ReportPage> &pages);

// Writes the report as a PDF file with real, searchable text. The file is written beside the
// target and renamed at the end: a failure leaves no half file and an existing file intact.
// Throws UserError with the reason on failure.
void writeReportPdf(const ReportDefinition &definition, const QList<ReportPage> &pages,
                    const QString &path);

// A report ready for output: its layout and the rows laid out.
struct PreparedReport {
    ReportDefinition definition;
    QList<ReportPage> pages;

    static PreparedReport of(ReportDefinition definition, const ReportData &data);
};

// Prepares a report and shows it in the print preview; a failure while reading its rows or laying
// it out is shown in the error box and nothing is shown.
void previewReport(const std::function<PreparedReport()> &prepare);

// A prepared report in the print preview; tests read the report from it.
class ReportPreview : public PreviewDocument {
public:
    explicit ReportPreview(PreparedReport report);
    const PreparedReport &report() const { return m_report; }
    std::unique_ptr<QDialog> makeWindow() const override;

private:
    PreparedReport m_report;
};
