#pragma once

#include "print/Report.h"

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

// Prepares a report and shows it in the viewer; a failure while reading its rows or laying
// it out is shown in the error box and nothing is shown.
void previewReport(const std::function<PreparedReport()> &prepare);

// Where reports go to be seen: the preview window of the program, or a recorder in tests.
class ReportViewer {
public:
    virtual ~ReportViewer() = default;
    // Shows the report modally; the user prints it or saves it as PDF from there.
    virtual void preview(const PreparedReport &report) = 0;

    static ReportViewer &current();
    // Installs viewer (not owned); nullptr restores the preview window. Returns the viewer
    // installed before.
    static ReportViewer *install(ReportViewer *viewer);
};
