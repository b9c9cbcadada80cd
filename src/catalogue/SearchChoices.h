#pragma once

#include <QList>
#include <QString>

// The search and sort choices of the catalogue screens: a caption from the active language
// and the fixed column it stands for (pasted into SQL, so never user text).
struct SearchChoice {
    QString caption;
    QString column;
};
using SearchChoices = QList<SearchChoice>;

SearchChoices componentSortChoices();
SearchChoices companySearchChoices();
SearchChoices employeeSearchChoices();
// The column of a choice; any number outside the list maps to the first column.
QString choiceColumn(const SearchChoices &choices, int index);
