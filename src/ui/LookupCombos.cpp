/*
 * Fills lookup combo boxes with a first entry whose item data is -1234, followed by the list's
 * entries, each with its id as item data. A property on the combo records whether that first entry
 * means all or none. retitleNoneEntries uses it to give the entry the active language's text
 * without refilling the list.
 */
#include "ui/LookupCombos.h"

#include "lang/LanguageTable.h"

#include <QComboBox>

namespace {
constexpr int noneId = -1234;
// Set on a list whose first entry lets every row through ("-- all --"), so a language switch
// retitles it as such.
constexpr char firstEntryAllProperty[] = "firstEntryIsAll";

QString firstEntryText(const QComboBox *combo) {
    return combo->property(firstEntryAllProperty).toBool() ? kovrel::allEntryText()
                                                           : kovrel::noneEntryText();
}

void refill(QComboBox *combo, const LookupList &list,
            kovrel::FirstEntry first = kovrel::FirstEntry::None) {
    combo->clear();
    // The property must be set before addItem, because firstEntryText reads it to choose the
    // caption.
    combo->setProperty(firstEntryAllProperty, first == kovrel::FirstEntry::All);
    combo->addItem(firstEntryText(combo), noneId);
    for (const LookupEntry &entry : list)
        combo->addItem(entry.name, entry.id);
}
} // namespace

void kovrel::fillEmployeeCombo(const LookupList &employees, QComboBox *combo) {
    refill(combo, employees);
    combo->setCurrentIndex(0);
}

void kovrel::fillLookupCombo(const LookupList &list, QComboBox *combo, FirstEntry first) {
    // The selection is read before the refill clears it; a combo with nothing selected (index -1)
    // always lands on row 0.
    const bool hadSelection = combo->currentIndex() >= 0;
    const QVariant selectedId = combo->currentData();
    // Blocks the combo's signals for the clear, refill and reselect, so listeners see no passing
    // index changes.
    const QSignalBlocker blocker(combo);
    refill(combo, list, first);
    combo->setEnabled(true);
    // The old id is found again by item data: id 7 selected and still listed gets row 7's new
    // position back; gone, it falls to the first entry.
    const int keep = hadSelection ? combo->findData(selectedId) : -1;
    combo->setCurrentIndex(keep >= 0 ? keep : 0);
}

void kovrel::addAllEntry(QComboBox *combo) {
    combo->setProperty(firstEntryAllProperty, true);
    combo->addItem(firstEntryText(combo), noneId);
}

void kovrel::retitleNoneEntries(QWidget *root) {
    // The first entry is recognised only by the -1234 id in row 0, so combos filled another way
    // keep their texts.
    for (QComboBox *combo : root->findChildren<QComboBox *>())
        if (combo->count() > 0 && combo->itemData(0) == QVariant(noneId))
            combo->setItemText(0, firstEntryText(combo));
}
