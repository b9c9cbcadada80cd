#include "lang/LanguageLine.h"
#include "lang/LanguageTable.h"
#include "support/ScriptedDialogs.h"
#include "support/TestInstallation.h"
#include "ui/KeyboardHabits.h"
#include "ui/MessageBox.h"
#include "ui/Messages.h"
#include "ui/WidgetHelpers.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// A list of five rows beside a record of the rows the keyboard or mouse chose.
class RowKeysTest : public ::testing::TestWithParam<kovrel::RowKeys> {
protected:
    void SetUp() override {
        for (int r = 0; r < 5; ++r)
            model.appendRow(new QStandardItem(QString::number(r)));
        grid.setModel(&model);
        kovrel::chooseRowsBy(
            &grid, [this](int row) { chosen << row; }, GetParam());
        grid.show();
        grid.setFocus();
        grid.setCurrentIndex(model.index(0, 0));
    }
    QStandardItemModel model;
    QTableView grid;
    QList<int> chosen;
};

TEST_P(RowKeysTest, ArrowsChooseOnlyOnListsThatFillAForm_EnterAlwaysChooses) {
    QTest::keyClick(&grid, Qt::Key_Down);
    QTest::keyClick(&grid, Qt::Key_Down);
    const bool moves = GetParam() == kovrel::RowKeys::MoveChooses;
    EXPECT_EQ(chosen, moves ? QList<int>({1, 2}) : QList<int>());
    chosen.clear();
    QTest::keyClick(&grid, Qt::Key_Return);
    EXPECT_EQ(chosen, QList<int>{2});
    chosen.clear();
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {},
                      grid.visualRect(model.index(4, 0)).center());
    EXPECT_EQ(chosen, QList<int>{4});
}

INSTANTIATE_TEST_SUITE_P(Lists, RowKeysTest,
                         ::testing::Values(kovrel::RowKeys::MoveChooses,
                                           kovrel::RowKeys::EnterChooses));

// A form of three fields in a grid whose creation order is not the order on screen.
class FormKeysTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto *layout = new QGridLayout(&form);
        layout->addWidget(&third, 1, 1);
        layout->addWidget(&first, 0, 0);
        layout->addWidget(&second, 0, 1);
        layout->addWidget(&save, 2, 0);
        QObject::connect(&save, &QPushButton::clicked, [this] { ++saves; });
        kovrel::submitFormByKeys(&form, &save, [this] { ++clears; });
        form.resize(400, 200);
        form.show();
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form)); // focus is only had in the active window
        layout->activate();
        kovrel::orderTabsVisually(&form);
    }
    QWidget form;
    QLineEdit first{&form}, second{&form}, third{&form};
    QPushButton save{&form};
    int saves = 0, clears = 0;
};

TEST_F(FormKeysTest, TabFollowsTheScreenAndEnterWalksTheFieldsThenSaves) {
    EXPECT_EQ(first.nextInFocusChain(), &second);
    EXPECT_EQ(second.nextInFocusChain(), &third);
    EXPECT_EQ(third.nextInFocusChain(), &save);

    first.setFocus();
    QTest::keyClick(&first, Qt::Key_Return);
    EXPECT_TRUE(second.hasFocus());
    QTest::keyClick(&second, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_TRUE(third.hasFocus());
    EXPECT_EQ(saves, 0);
    QTest::keyClick(&third, Qt::Key_Return);
    EXPECT_EQ(saves, 1) << "Enter in the last field saves";

    QTest::keyClick(&second, Qt::Key_Escape);
    EXPECT_EQ(clears, 1);
}

// The letters taken so far carry from one case to the next, as they do along a menu; a caption
// whose letters are all taken stays without one.
TEST(Mnemonics, EachCaptionTakesTheFirstLetterStillFree) {
    struct Case {
        const char *caption;
        const char *expected;
    };
    const Case cases[] = {{"Sale", "&Sale"},     {"Sales overview", "S&ales overview"},
                          {"A & B", "A && &B"},  {"...", "..."},
                          {"Čitači", "&Čitači"}, {"čast", "čas&t"},
                          {"sat", "sat"}};
    QString taken;
    for (const Case &c : cases)
        EXPECT_EQ(kovrel::withMnemonic(QString::fromUtf8(c.caption), taken),
                  QString::fromUtf8(c.expected))
            << c.caption;
}

// A question that deletes answers "no" to Enter; a plain one answers "yes"; Esc is always no.
TEST(MessageBoxQuestion, EnterTakesTheDefaultAnswerAndEscSaysNo) {
    TestInstallation::loadEnglish();
    struct Case {
        bool noByDefault;
        int key;
        bool expected;
    };
    const Case cases[] = {{true, Qt::Key_Return, false},
                          {false, Qt::Key_Return, true},
                          {false, Qt::Key_Escape, false}};
    for (const Case &c : cases) {
        MessageBox box;
        QTimer::singleShot(0, &box, [&box, &c] { QTest::keyClick(&box, Qt::Key(c.key)); });
        EXPECT_EQ(box.ask(QStringLiteral("Delete it?"), c.noByDefault), c.expected)
            << c.noByDefault << ' ' << c.key;
    }
}

// A plain letter answers as the button it starts, in the language shown.
TEST(MessageBoxQuestion, LettersAnswerAsTheirButtons) {
    TestInstallation::loadEnglish();
    const struct {
        const char *keys;
        bool expected;
    } cases[] = {{"y", true}, {"n", false}, {"Y", true}};
    for (const auto &c : cases) {
        MessageBox box;
        QTimer::singleShot(0, &box, [&box, &c] { QTest::keyClicks(&box, c.keys); });
        EXPECT_EQ(box.ask(QStringLiteral("Delete it?"), true), c.expected) << c.keys;
    }
}

// Work not saved yet: Enter and Esc keep it (Cancel); S saves, D discards.
TEST(MessageBoxQuestion, UnsavedWorkIsKeptUnlessTheUserChooses) {
    TestInstallation::loadEnglish();
    using Choice = Dialogs::UnsavedWork;
    const struct {
        int key;
        const char *letter;
        Choice expected;
    } cases[] = {{Qt::Key_Return, "", Choice::Cancel},
                 {Qt::Key_Escape, "", Choice::Cancel},
                 {0, "s", Choice::Save},
                 {0, "d", Choice::Discard}};
    for (const auto &c : cases) {
        MessageBox box;
        QTimer::singleShot(0, &box, [&box, &c] {
            if (c.key)
                QTest::keyClick(&box, Qt::Key(c.key));
            else
                QTest::keyClicks(&box, c.letter);
        });
        EXPECT_EQ(box.askAboutUnsavedWork(QStringLiteral("Not saved.")), c.expected)
            << c.key << c.letter;
    }
}

// Enter presses the focused button; Tab leaves a memo box and Ctrl+Tab types a tab into it.
TEST(KeyboardHabits, EnterPressesTheFocusedButtonAndTabLeavesMemoBoxes) {
    KeyboardHabits::installOnApplication();
    QWidget form;
    auto *layout = new QGridLayout(&form);
    auto *memo = new QPlainTextEdit(&form);
    auto *name = new QLineEdit(&form);
    auto *save = new QPushButton(QStringLiteral("Save"), &form);
    layout->addWidget(memo, 0, 0);
    layout->addWidget(name, 1, 0);
    layout->addWidget(save, 2, 0);
    form.show();
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));

    memo->setFocus();
    QTest::keyClicks(memo, "note");
    QTest::keyClick(memo, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(memo->toPlainText(), "note\t");
    QTest::keyClick(memo, Qt::Key_Tab);
    EXPECT_TRUE(name->hasFocus());
    EXPECT_EQ(memo->toPlainText(), "note\t");

    QSignalSpy clicked(save, &QPushButton::clicked);
    save->setFocus();
    QTest::keyClick(save, Qt::Key_Return);
    EXPECT_TRUE(clicked.wait(1000));
    QTest::keyClick(save, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_TRUE(clicked.count() == 2 || clicked.wait(1000));
}

// Letters typed quickly form one search, spaces included; "*" stays the box's own key; a pause
// starts a new search; a list row found by letters is chosen as an arrow key would choose it.
TEST(KeyboardHabits, TypedLettersChooseTheFirstEntryStartingWithThem) {
    KeyboardHabits::installOnApplication();
    QComboBox box;
    box.addItems({"-- none --", "Core i7", "Intel Celeron", "Intel Core i5"});
    KeyboardHabits::keepCharactersFromTypeAhead(&box, "*");
    QSignalSpy chosen(&box, &QComboBox::activated);
    QTest::keyClicks(&box, "intel co");
    EXPECT_EQ(box.currentText(), "Intel Core i5");
    EXPECT_EQ(chosen.count(), 2); // Celeron on "i", then Core i5 on "intel co"
    QTest::keyClicks(&box, "*");
    EXPECT_EQ(box.currentText(), "Intel Core i5");
    QTest::keyClicks(&box, "x"); // nothing starts with "intel cox": the choice stays
    EXPECT_EQ(box.currentText(), "Intel Core i5");

    const int interval = QApplication::keyboardInputInterval();
    QApplication::setKeyboardInputInterval(10);
    QTest::qWait(30);
    QTest::keyClicks(&box, "c");
    QApplication::setKeyboardInputInterval(interval);
    EXPECT_EQ(box.currentText(), "Core i7");
}

TEST_P(RowKeysTest, LettersFindARowAndChooseItWhereArrowsDo) {
    model.appendRow(new QStandardItem("Monitors"));
    grid.setEditTriggers(QAbstractItemView::NoEditTriggers); // a list, as on every screen
    QTest::keyClicks(&grid, "mo");
    EXPECT_EQ(grid.currentIndex().row(), 5);
    const bool moves = GetParam() == kovrel::RowKeys::MoveChooses;
    EXPECT_EQ(chosen, moves ? QList<int>({5}) : QList<int>());
}

TEST(NumberCheck, TheRefusalNamesTheField) {
    TestInstallation::loadEnglish();
    ScriptedDialogs dialogs;
    QWidget form;
    QLabel label(QStringLiteral("&Buy price:"), &form);
    QLineEdit edit(&form);
    label.setBuddy(&edit);
    edit.setText(QStringLiteral("12x"));
    EXPECT_FALSE(kovrel::requireNumber(&edit));
    EXPECT_EQ(dialogs.lastError(), kovrel::lang(LanguageLine::EnterValidNumber) + " (Buy price)");
}

} // namespace
