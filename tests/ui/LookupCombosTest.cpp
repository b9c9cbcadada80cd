#include "ui/LookupCombos.h"
#include "lang/LanguageTable.h"
#include "support/TestInstallation.h"

#include <QComboBox>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// After a language switch, a list's first entry keeps its meaning: "none" stays none and
// "all" stays all, in the new language's words.
TEST(LookupCombos, ALanguageSwitchRetitlesEachFirstEntryAsWhatItIs) {
    TestInstallation::loadEnglish();
    QWidget form;
    QComboBox choice(&form), filter(&form);
    const LookupList groups = {{QStringLiteral("Disks"), 1}};
    kovrel::fillLookupCombo(groups, &choice);
    kovrel::fillLookupCombo(groups, &filter, kovrel::FirstEntry::All);

    LanguageTable::instance().setLine(88, QStringLiteral("ništa"));
    LanguageTable::instance().setLine(394, QStringLiteral("sve"));
    kovrel::retitleNoneEntries(&form);
    EXPECT_EQ(choice.itemText(0), "-- ništa --");
    EXPECT_EQ(filter.itemText(0), "-- sve --");
    EXPECT_EQ(filter.itemText(1), "Disks");
    TestInstallation::loadEnglish();
}

} // namespace
