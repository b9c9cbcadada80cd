/*
 * Checks the entry-check helpers against the English language lines. The main window's checks
 * report an error through the scripted dialogs and leave the text as typed. Popup checks trim the
 * field first. Clearing a panel follows each field's kind, and the combo helpers fall back to the
 * first entry. The fixture's scripted dialogs keep the last error shown, so each case compares
 * that text.
 */
#include "lang/LanguageLine.h"
#include "lang/LanguageTable.h"
#include "support/ScriptedDialogs.h"
#include "support/TestInstallation.h"
#include "ui/Messages.h"
#include "ui/PopupDialog.h"
#include "ui/WidgetHelpers.h"

#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class EntryChecks : public ::testing::Test {
protected:
    void SetUp() override {
        // Fixes number parsing to the C locale, so that "1.5" and "7.5" are read the same whatever
        // the machine's settings.
        QLocale::setDefault(QLocale::c());
        TestInstallation::loadEnglish();
    }
    ScriptedDialogs dialogs;
    QLineEdit edit;
};

TEST_F(EntryChecks, MainWindowChecksShowTheirLines) {
    using kovrel::lang;
    struct Case {
        const char *text;
        bool (*check)(QLineEdit *);
        QString error; // empty: accepted
    } cases[] = {
        {" a ", [](QLineEdit *e) { return kovrel::requireText(e, "Name"); }, ""},
        {"   ", [](QLineEdit *e) { return kovrel::requireText(e, "Name"); },
         "Name " + lang(LanguageLine::MustNotBeEmpty)},
        {"12", kovrel::requireInteger, ""},
        {"1.5", kovrel::requireInteger, lang(LanguageLine::EnterWholeNumber)},
        {"1.5", kovrel::requireNumber, ""},
        {"x", kovrel::requireNumber, lang(LanguageLine::EnterValidNumber)},
    };
    for (const Case &c : cases) {
        // Clearing before each case means an accepted entry must leave lastError empty, rather
        // than still showing the previous case's error.
        dialogs.clear();
        edit.setText(c.text);
        EXPECT_EQ(c.check(&edit), c.error.isEmpty()) << c.text;
        EXPECT_EQ(dialogs.lastError(), c.error) << c.text;
        EXPECT_EQ(edit.text(), c.text) << "the main window's checks leave the text as typed";
    }
}

TEST_F(EntryChecks, PopupChecksTrimFirst) {
    PopupDialog popup;
    QLineEdit *field = new QLineEdit(popup.body());
    field->setText("  7.5 ");
    EXPECT_TRUE(popup.popupRequireNumber(field, "Amount"));
    EXPECT_EQ(field->text(), "7.5");
    field->setText(" seven ");
    EXPECT_FALSE(popup.popupRequireNumber(field, "Amount"));
    EXPECT_EQ(dialogs.lastError(), kovrel::lang(LanguageLine::EnterValidNumberFor) + " Amount");
    field->setText("   ");
    EXPECT_FALSE(popup.popupRequireText(field, "Enter the name"));
    EXPECT_EQ(dialogs.lastError(), "Enter the name");
}

TEST_F(EntryChecks, ClearingAPanelFollowsTheFieldKinds) {
    QWidget panel;
    auto *cleared = new QLineEdit("a", &panel);
    auto *zeroed = new QLineEdit("5", &panel);
    auto *kept = new QLineEdit("b", &panel);
    auto *combo = new QComboBox(&panel);
    combo->addItems({"none", "one"});
    combo->setCurrentIndex(1);
    kovrel::setFieldKind(cleared, kovrel::FieldKind::Text);
    kovrel::setFieldKind(zeroed, kovrel::FieldKind::Amount);
    kovrel::setFieldKind(combo, kovrel::FieldKind::Text);
    PopupDialog popup;
    // kept has no field kind set, so its text stays. The Text-kind combo goes back to index 0
    // rather than being emptied, while the Amount field becomes "0".
    popup.clearPopupPanel(&panel);
    EXPECT_EQ(cleared->text(), "");
    EXPECT_EQ(zeroed->text(), "0");
    EXPECT_EQ(kept->text(), "b");
    EXPECT_EQ(combo->currentIndex(), 0);
}

TEST_F(EntryChecks, ComboSelectionHelpersFallBackToTheFirstEntry) {
    QComboBox combo;
    kovrel::selectComboText(&combo, "x"); // empty list: nothing happens
    EXPECT_EQ(combo.currentIndex(), -1);
    combo.addItem("-- none --", -1234);
    combo.addItem("Disks", 7);
    kovrel::selectComboObject(&combo, 7);
    EXPECT_EQ(combo.currentIndex(), 1);
    // 99 is not among the items' data, so the selection falls back to row 0.
    kovrel::selectComboObject(&combo, 99);
    EXPECT_EQ(combo.currentIndex(), 0);
    kovrel::selectComboText(&combo, "Disks");
    EXPECT_EQ(kovrel::selectedComboId(&combo), 7);
    // After this, typing "-" leaves the choice on "Disks", although "-- none --" starts with that
    // character.
    kovrel::discardTypedKeys(&combo);
    QTest::keyClicks(&combo, "-");
    EXPECT_EQ(combo.currentIndex(), 1);
}

} // namespace
