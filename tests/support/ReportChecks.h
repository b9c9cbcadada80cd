#pragma once

#include "print/Report.h"

#include <QList>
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
