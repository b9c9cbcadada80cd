#pragma once

#include "data/Database.h"

class QComboBox;
class QWidget;

namespace kovrel {

// Fills a lookup combo: the "none" entry (id -1234), then the list; keeps the selected
// id when it is still there, otherwise selects the first entry.
// A filter's list starts with the "all" entry instead (the same id).
enum class FirstEntry { None, All };
void fillLookupCombo(const LookupList &list, QComboBox *combo, FirstEntry first = FirstEntry::None);
// The "none" entry, then the employees' "first last" names; the first entry selected.
void fillEmployeeCombo(const LookupList &employees, QComboBox *combo);
// Adds the "all" entry (id -1234) to a filter list a screen fills itself, so that a language
// switch retitles it as "all", not as "none".
void addAllEntry(QComboBox *combo);
// Gives the "none" entry (id -1234) of every lookup combo below root the text of the active
// language: the lists themselves are refilled only when their tables change.
void retitleNoneEntries(QWidget *root);

} // namespace kovrel
