#pragma once

#include "print/ReportOutput.h"
#include "support/ReportChecks.h"

#include <QList>
#include <QStringList>
#include <gtest/gtest.h>

// Records the reports the program asks to preview instead of opening the preview window.
// Installed for the lifetime of the object; the viewer before it comes back afterwards.
// A report with a text that does not fit its box fails the test that printed it.
class RecordingReportViewer : public ReportViewer {
public:
    RecordingReportViewer() : m_before(ReportViewer::install(this)) {}
    ~RecordingReportViewer() override { ReportViewer::install(m_before); }

    void preview(const PreparedReport &report) override {
        EXPECT_EQ(overflowsOf(report.pages), "") << report.definition.title.toStdString();
        reports << report;
    }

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
