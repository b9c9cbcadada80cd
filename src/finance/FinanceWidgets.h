#pragma once

#include <QDateEdit>
#include <QHeaderView>
#include <QList>
#include <QString>
#include <QTableView>
#include <QWidget>

#include "lang/LanguageLine.h"
#include "lang/LanguageTable.h"
#include "ui/PagedListModel.h"
#include "ui/WidgetHelpers.h"

// Small helpers the overview, salary and debt screens share.
namespace finance {

using kovrel::named;

// A day picker with a calendar, as the list filters use.
inline QDateEdit *dayPicker(QWidget *parent, const char *name, const QDate &day) {
    auto *picker = named(new QDateEdit(day, parent), name);
    picker->setCalendarPopup(true);
    picker->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
    return picker;
}

// Column titles from language lines; the listed columns right-aligned (amounts).
inline QList<PagedListModel::Column> titledColumns(const QList<LanguageLine> &titleLines,
                                                   const QList<int> &rightAligned) {
    QList<PagedListModel::Column> columns;
    for (int i = 0; i < titleLines.size(); ++i)
        columns.append(
            {kovrel::lang(titleLines.at(i)),
             (rightAligned.contains(i) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter});
    return columns;
}

// The name of a month, 1..12: the month names are twelve lines in a row, January first.
inline QString monthName(int month) {
    return kovrel::lineNumbered(static_cast<int>(LanguageLine::January) + month - 1);
}

} // namespace finance
