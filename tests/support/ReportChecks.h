#pragma once

#include "print/Report.h"
#include "print/ReportOutput.h"

#include <QDir>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

// Every text of the pages that does not fit its box, one line each with its page and its
// sizes in points; empty when every text fits. Used as EXPECT_EQ(overflowsOf(pages), "").
inline QString overflowsOf(const QList<ReportPage> &pages) {
    QStringList found;
    for (qsizetype page = 0; page < pages.size(); ++page)
        for (const TextOverflow &overflow : pages.at(page).overflows)
            found << QStringLiteral("page %1: \"%2\" needs %3 x %4 pt, has %5 x %6 pt")
                         .arg(page + 1)
                         .arg(overflow.text)
                         .arg(overflow.needed.width(), 0, 'f', 2)
                         .arg(overflow.needed.height(), 0, 'f', 2)
                         .arg(overflow.box.width(), 0, 'f', 2)
                         .arg(overflow.box.height(), 0, 'f', 2);
    return found.join(u'\n');
}

// Writes the report as a PDF into the folder named by KOVREL_KEEP_REPORTS, for looking at it;
// nothing without that setting.
inline void keepReportPdf(const ReportDefinition &definition, const QList<ReportPage> &pages,
                          const QString &name) {
    const QString folder = qEnvironmentVariable("KOVREL_KEEP_REPORTS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    QString fileName = name;
    fileName.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9.-]+")), QStringLiteral("-"));
    writeReportPdf(definition, pages, QDir(folder).filePath(fileName + QStringLiteral(".pdf")));
}
