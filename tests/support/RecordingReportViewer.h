#pragma once

#include "print/ReportOutput.h"

#include <QList>
#include <QStringList>

// Records the reports the program asks to preview instead of opening the preview window.
// Installed for the lifetime of the object; the viewer before it comes back afterwards.
class RecordingReportViewer : public ReportViewer {
public:
    RecordingReportViewer() : m_before(ReportViewer::install(this)) {}
    ~RecordingReportViewer() override { ReportViewer::install(m_before); }

    void preview(const PreparedReport &report) override { reports << report; }

    // Every text of the last report, page after page.
    QStringList lastTexts() const {
        QStringList texts;
        if (!reports.isEmpty())
            for (const ReportPage &page : reports.last().pages)
                texts << page.texts();
        return texts;
    }

    QList<PreparedReport> reports;

private:
    ReportViewer *m_before;
};
