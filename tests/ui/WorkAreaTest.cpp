/*
 * Tests that a work area counts only text the user typed since the program last set a field as
 * unsaved, that it puts the focus on its first usable entry field, and that a pop-up keeps its
 * title and notice when its language is applied. FormArea builds a form as the screens do, and
 * each test drives it with QTest key clicks and program-side text changes in turn. The focus test
 * needs a shown, active window before any focus can be checked.
 */
#include "ui/WorkArea.h"
#include "lang/LanguageLine.h"
#include "lang/LanguageTable.h"
#include "support/TestInstallation.h"
#include "ui/PopupDialog.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// A work area as the screens build them: a form of fields and a button.
class FormArea : public WorkArea {
public:
    explicit FormArea(QWidget *parent = nullptr)
        : WorkArea("panelTest", Screen::Groups, std::nullopt, parent) {
        // The members below are initialised before this body runs, so all four widgets exist when
        // the layout adds them.
        auto *layout = new QVBoxLayout(this);
        for (QWidget *w : {static_cast<QWidget *>(save), static_cast<QWidget *>(name),
                           static_cast<QWidget *>(count), static_cast<QWidget *>(note)})
            layout->addWidget(w);
        // Called after the fields exist and are laid out, as a screen would do once its form is
        // built.
        trackUserInput();
    }
    QPushButton *save = new QPushButton("Save", this);
    QLineEdit *name = new QLineEdit(this);
    QSpinBox *count = new QSpinBox(this);
    QPlainTextEdit *note = new QPlainTextEdit(this);
};

TEST(WorkAreaInput, OnlyWhatTheUserTypedSinceTheProgramLastSetTheFieldIsUnsaved) {
    FormArea area;
    EXPECT_FALSE(area.hasUnsavedInput());

    QTest::keyClicks(area.name, "Cables");
    EXPECT_TRUE(area.hasUnsavedInput());
    area.name->setText(""); // a reset after a save, or another row shown
    EXPECT_FALSE(area.hasUnsavedInput());

    QTest::keyClicks(area.name, "x");
    area.forgetUserInput(); // the area was opened again
    EXPECT_FALSE(area.hasUnsavedInput());

    QTest::keyClicks(area.count->findChild<QLineEdit *>(), "7"); // a choice, not a field
    EXPECT_FALSE(area.hasUnsavedInput());

    // A text the program sets, even on a field not yet typed in, is a starting point and not
    // unsaved input.
    area.note->setPlainText("from the row");
    EXPECT_FALSE(area.hasUnsavedInput());
    QTest::keyClicks(area.note, "fragile");
    EXPECT_TRUE(area.hasUnsavedInput());
    area.forgetUserInput();
    EXPECT_FALSE(area.hasUnsavedInput());
    QTest::keyClicks(area.note, "x");
    area.note->setPlainText(""); // a reset
    EXPECT_FALSE(area.hasUnsavedInput());
}

// The three areas cover the cases: entry fields, only a button, and only a label.
TEST(WorkAreaFocus, TheFirstEntryFieldOrElseTheAreaTakesTheFocus) {
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *form = new FormArea(&window);
    auto *buttonsOnly = new WorkArea("panelButtons", Screen::NewReceipt, std::nullopt, &window);
    new QPushButton("Print", buttonsOnly);
    auto *empty = new WorkArea("panelEmpty", Screen::ReceiptOverview, std::nullopt, &window);
    new QLabel("About", empty);
    for (QWidget *w : {static_cast<QWidget *>(form), static_cast<QWidget *>(buttonsOnly),
                       static_cast<QWidget *>(empty)})
        layout->addWidget(w);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    form->focusFirstEntryField();
    EXPECT_EQ(QApplication::focusWidget(), form->name); // an edit before the button before it
    buttonsOnly->focusFirstEntryField();
    EXPECT_EQ(QApplication::focusWidget(), buttonsOnly->findChild<QPushButton *>());
    empty->focusFirstEntryField();
    EXPECT_EQ(QApplication::focusWidget(), empty);
    // With the edit disabled the focus skips both it and the button before it and lands on the
    // spin box.
    form->name->setEnabled(false);
    form->focusFirstEntryField();
    EXPECT_EQ(QApplication::focusWidget(), form->count);
}

TEST(PopupDialogLanguage, TheTitleAndNoticeKeepTheTextsTheWindowGaveThem) {
    // Loaded first so the lookups through kovrel::lang below have English texts to give.
    TestInstallation::loadEnglish();
    PopupDialog popup;
    popup.setPopupTitle("Serial numbers");
    popup.showNotice("Saved");
    popup.applyLanguage();
    EXPECT_EQ(popup.findChild<QLabel *>("LabelINFO")->text(), "Serial numbers");
    EXPECT_EQ(popup.findChild<QLabel *>("labelError")->text(), "Saved");
    EXPECT_EQ(popup.findChild<QPushButton *>("btnClose")->toolTip(),
              kovrel::lang(LanguageLine::Close));
}

} // namespace
