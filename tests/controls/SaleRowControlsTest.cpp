/*
 * Checks the sale row combo box together with the three labels it places around itself, plus
 * SellLabel amount formatting and the relabelling of LanguageLabel widgets. The three labels hold
 * the quantity and amount, the rebate, and the stock. Prompt answers come from a ScriptedDialogs
 * queue, which also records each prompt and error shown; with nothing queued, a prompt counts as
 * cancelled. The language table is filled with the lines L0 to L399, so a shown text such as L158
 * tells which table entry was used. Signals are observed through the small Emissions recorder
 * rather than QtTest.
 */
#include "controls/RebateMarker.h"
#include "controls/SaleRowBox.h"
#include "controls/SellLabel.h"
#include "core/SaleLine.h"
#include "lang/LanguageLine.h"
#include "lang/LanguageTable.h"
#include "support/ScriptedDialogs.h"
#include "ui/LanguageLabel.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Records every emission of one signal with its argument (the test programs do not link QtTest).
template <typename Arg> class Emissions {
public:
    // Connects a lambda that appends each argument; the connection is kept so the destructor can
    // cut it before m_args, reached through this, goes away.
    template <typename Sender, typename Signal> Emissions(Sender *sender, Signal signal) {
        m_connection = QObject::connect(sender, signal, [this](Arg arg) { m_args << arg; });
    }
    ~Emissions() { QObject::disconnect(m_connection); }
    int count() const { return m_args.size(); }
    Arg at(int i) const { return m_args.at(i); }

private:
    QList<Arg> m_args;
    QMetaObject::Connection m_connection;
};

// Delivers a left-button press and release at (2, 2) straight to the widget with sendEvent, so no
// window has to be shown or focused.
void clickOn(QWidget *widget) {
    const QPointF inside(2, 2);
    QMouseEvent press(QEvent::MouseButtonPress, inside, widget->mapToGlobal(inside), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, inside, widget->mapToGlobal(inside),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QApplication::sendEvent(widget, &release);
}

// Amounts are formatted by the locale; pin one so the expected texts hold anywhere.
void pinLocale() {
    // setDefault changes the locale for the whole process, so each test that checks formatted
    // amounts calls this first.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

// 400 table lines, each its own index prefixed by L.
QStringList numberedLines() {
    QStringList lines;
    for (int i = 0; i < 400; ++i)
        lines << QStringLiteral("L%1").arg(i);
    return lines;
}

// A sale row inside a scroll-box stand-in, with entry 0 as the placeholder line.
class SaleRowTest : public ::testing::Test {
protected:
    // The table is filled before the box is built, so any text the box takes from it is numbered.
    // The box is a child of area, which deletes it unless a test does so first.
    SaleRowTest() {
        pinLocale();
        LanguageTable::instance().setLines(numberedLines());
        box = new SaleRowBox(&area);
        // Entry 0 is the placeholder; entries 2 and 3 share two words, which the search tests rely
        // on.
        box->addItems({QStringLiteral("-- L88 --"), QStringLiteral("Intel Core i5 CPU"),
                       QStringLiteral("AMD Ryzen 5 CPU"), QStringLiteral("Ryzen 7 AMD CPU box")});
        box->setGroupCaption(QStringLiteral("CPU"));
    }

    // Picks an entry and gives it a unit price of 10, the base of the totals below.
    void chooseEntry(int index) {
        box->setCurrentIndex(index);
        box->setUnitPrice(10);
    }

    QWidget area;
    SaleRowBox *box = nullptr;
    ScriptedDialogs dialogs;
};

TEST_F(SaleRowTest, FreshRowShowsPrefixWithZeroAmount) {
    SaleRowBox fresh;
    // A row with no entries and no group caption shows the fallback prefix and a zero amount in
    // the pinned locale.
    EXPECT_EQ(fresh.sellLabel()->text(), "Group: 0.00");
    EXPECT_EQ(fresh.rebateLabel()->text(), "R");
    EXPECT_EQ(fresh.quantity(), 1);
    EXPECT_EQ(fresh.componentId(), -1);
    EXPECT_EQ(fresh.width(), 150);
    EXPECT_EQ(fresh.rebateLabel()->toolTip(), "L161");

    // After resetRow the rebate label gains its % sign and is black, the colour it has with no
    // rebate.
    fresh.resetRow();
    EXPECT_EQ(fresh.rebateLabel()->text(), "R%");
    EXPECT_EQ(fresh.rebateLabel()->palette().color(QPalette::WindowText), QColor(Qt::black));
}

TEST_F(SaleRowTest, SellLabelShowsQuantityTotalAndRebateStar) {
    chooseEntry(1);
    // 3 × 10 = 30; the quantity appears in parentheses after the group caption.
    box->setQuantity(3);
    EXPECT_DOUBLE_EQ(box->lineTotal(), 30.0);
    EXPECT_EQ(box->sellLabel()->text(), "CPU (3): 30.00");
    EXPECT_EQ(box->sellLabel()->toolTip(), "3 × 10.00 = 30.00");
    EXPECT_EQ(box->rebateLabel()->text(), "R%");

    // 10 % off 30 leaves 27; a star marks the rebated amount, and the rebate label adds the
    // percent on a second line and turns red.
    box->setRebate(10);
    EXPECT_DOUBLE_EQ(box->lineTotal(), 27.0);
    EXPECT_EQ(box->sellLabel()->text(), "CPU (3): 27.00*");
    EXPECT_EQ(box->sellLabel()->toolTip(), "3 × 10.00 = 27.00");
    EXPECT_EQ(box->rebateLabel()->text(), "R%\n10.00");
    EXPECT_EQ(box->rebateLabel()->palette().color(QPalette::WindowText), QColor(Qt::red));
}

TEST_F(SaleRowTest, ClicksOnLabelsAskRebateAndQuantity) {
    chooseEntry(1);
    // The rebate label asks for the rebate (entry 158) and the sell label for the quantity (entry
    // 173).
    dialogs.textAnswers.enqueue(QStringLiteral("20"));
    clickOn(box->rebateLabel());
    EXPECT_DOUBLE_EQ(box->rebatePercent(), 20);

    dialogs.textAnswers.enqueue(QStringLiteral("5"));
    clickOn(box->sellLabel());
    EXPECT_EQ(box->quantity(), 5);
    EXPECT_EQ(dialogs.prompts, (QStringList{"L158", "L173:"}));
}

TEST(SellLabel, WithoutQuantityOrPriceShowsFormattedZero) {
    pinLocale();
    SellLabel label;
    label.setPrefix(QStringLiteral("RAM"));
    // With a zero quantity or a zero price, text and tooltip alike show only the prefix and 0.00.
    const struct {
        int quantity;
        double total;
        double price;
    } cases[] = {{0, 0, 10}, {3, 0, 0}};
    for (const auto &c : cases) {
        label.showAmount(c.quantity, c.total, c.price);
        EXPECT_EQ(label.text(), "RAM: 0.00");
        EXPECT_EQ(label.toolTip(), "RAM: 0.00");
    }
}

// The quantity stays apart from an amount with thousands: "Procesori(1,17,990.00)" read as one
// run of figures.
TEST(SellLabel, GroupsThousandsInAmountsApartFromTheQuantity) {
    pinLocale();
    SellLabel label;
    label.setPrefix(QStringLiteral("Procesori"));
    // 2 × 1,234.25 = 2,468.50, with the US thousands separator.
    label.showAmount(2, 2468.5, 1234.25);
    EXPECT_EQ(label.text(), "Procesori (2): 2,468.50");
    EXPECT_EQ(label.toolTip(), "2 × 1,234.25 = 2,468.50");
}

TEST_F(SaleRowTest, SettersFireAmountEventOnlyForQuantityAndRebate) {
    Emissions<SaleRowBox *> spy(box, &SaleRowBox::amountChanged);
    chooseEntry(1);
    // setRowValues and resetRow change amounts without raising amountChanged.
    box->setRowValues(2, 50, 8);
    box->resetRow();
    EXPECT_EQ(spy.count(), 0);

    // setQuantity and setRebate each raise it once, with the box as argument.
    box->setQuantity(4);
    box->setRebate(0);
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(0), box);
}

TEST_F(SaleRowTest, RowValuesAndResetKeepBuyPrice) {
    chooseEntry(2);
    box->setComponentId(17);
    box->setBuyPrice(6.5);
    // Arguments are quantity, rebate percent and unit price: 4 × 20 = 80, less 25 %, is 60.
    box->setRowValues(4, 25, 20);
    EXPECT_DOUBLE_EQ(box->lineTotal(), 60.0);
    EXPECT_EQ(box->sellLabel()->text(), "CPU (4): 60.00*");

    // The group caption survives the reset, so with no quantity the label falls back to CPU: 0.00.
    box->resetRow();
    EXPECT_EQ(box->quantity(), 1);
    EXPECT_EQ(box->componentId(), -1);
    EXPECT_DOUBLE_EQ(box->unitPrice(), 0);
    EXPECT_DOUBLE_EQ(box->rebatePercent(), 0);
    EXPECT_DOUBLE_EQ(box->lineTotal(), 0);
    EXPECT_DOUBLE_EQ(box->buyPrice(), 6.5);
    EXPECT_EQ(box->sellLabel()->text(), "CPU: 0.00");
}

// 0.36 less 62.5 % is 0.135: in plain double it lands below the half and would show 0.13 on the
// row while the sale's totals show 0.14.
TEST_F(SaleRowTest, RowAmountIsTheSaleTotalsOwn) {
    chooseEntry(2);
    box->setRowValues(1, 62.5, 0.36);
    // Equality is exact: the row's amount must be the value kovrel::saleLineTotal gives the sale's
    // totals.
    EXPECT_EQ(box->lineTotal(), kovrel::saleLineTotal(1, 0.36, 62.5));
    EXPECT_EQ(box->sellLabel()->text(), "CPU (1): 0.14*");
}

TEST_F(SaleRowTest, StockShownOnlyForChosenEntry) {
    box->setCurrentIndex(1);
    // With a real entry chosen, even a negative stock is stored and shown after table entry 195.
    box->setStockShown(-2);
    EXPECT_EQ(box->stockShown(), -2);
    EXPECT_EQ(box->stockLabel()->text(), "L195: -2");

    // On the placeholder the stock value is ignored: 0 is kept and the label is empty.
    box->setCurrentIndex(0);
    box->setStockShown(5);
    EXPECT_EQ(box->stockShown(), 0);
    EXPECT_TRUE(box->stockLabel()->text().isEmpty());
}

TEST_F(SaleRowTest, LabelsFollowParentVisibilityAndLifetime) {
    // The labels are siblings of the box under its parent and move along when the box is
    // reparented.
    EXPECT_EQ(box->sellLabel()->parentWidget(), &area);
    QWidget other;
    box->setParent(&other);
    EXPECT_EQ(box->rebateLabel()->parentWidget(), &other);
    EXPECT_EQ(box->stockLabel()->parentWidget(), &other);

    other.show();
    box->show();
    EXPECT_TRUE(box->sellLabel()->isVisible());
    box->hide();
    EXPECT_FALSE(box->sellLabel()->isVisible());

    // Deleting the box also deletes its labels, which the QPointer shows by turning null.
    QPointer<QLabel> stock = box->stockLabel();
    delete box;
    box = nullptr;
    EXPECT_TRUE(stock.isNull());
}

TEST_F(SaleRowTest, LabelsShowWithTheBox) {
    area.show();
    EXPECT_TRUE(box->sellLabel()->isVisible());

    // A box added after its parent was shown keeps its labels hidden until the box itself is
    // shown.
    auto *late = new SaleRowBox(&area);
    EXPECT_FALSE(late->rebateLabel()->isVisible());
    late->show();
    EXPECT_TRUE(late->rebateLabel()->isVisible());
    EXPECT_TRUE(late->stockLabel()->isVisible());
}

TEST_F(SaleRowTest, MoveToPlacesLabelsAroundTheBox) {
    // The rebate label sits 2 pixels right of the box, the sell label just above it, and the stock
    // label at the box's bottom edge less 2.
    box->resize(170, 21);
    box->moveTo(5, 15);
    EXPECT_EQ(box->pos(), QPoint(5, 15));
    EXPECT_EQ(box->rebateLabel()->pos(), QPoint(5 + 170 + 2, 15));
    EXPECT_EQ(box->sellLabel()->pos(), QPoint(5, 15 - box->sellLabel()->height()));
    EXPECT_EQ(box->stockLabel()->pos(), QPoint(5, 15 + 21 - 2));
}

TEST_F(SaleRowTest, RebateAnswerSetsRebateAndFiresEvent) {
    chooseEntry(1);
    box->setQuantity(3);
    Emissions<SaleRowBox *> spy(box, &SaleRowBox::amountChanged);
    dialogs.textAnswers.enqueue(QStringLiteral("10"));
    // Answering 10 on quantity 3 at price 10 gives 27 and one amountChanged.
    box->askRebate();
    EXPECT_EQ(dialogs.prompts, QStringList{"L158"});
    EXPECT_DOUBLE_EQ(box->rebatePercent(), 10);
    EXPECT_DOUBLE_EQ(box->lineTotal(), 27);
    EXPECT_EQ(spy.count(), 1);

    // Cancelling keeps the current rebate but still counts as an answer.
    box->askRebate();
    EXPECT_DOUBLE_EQ(box->rebatePercent(), 10);
    EXPECT_EQ(spy.count(), 2);
    EXPECT_TRUE(dialogs.errors.isEmpty());
}

TEST_F(SaleRowTest, RebateRefusesAnswersOutsideZeroToHundred) {
    chooseEntry(1);
    box->setRebate(5);
    // Answers above 100 or below 0, non-numbers, nan and empty text are each refused with entry
    // 157 and change nothing.
    for (const QString answer : {"150", "-1", "abc", "nan", ""}) {
        dialogs.clear();
        Emissions<SaleRowBox *> spy(box, &SaleRowBox::amountChanged);
        dialogs.textAnswers.enqueue(answer);
        box->askRebate();
        EXPECT_EQ(dialogs.errors, QStringList{"L157"}) << answer.toStdString();
        EXPECT_DOUBLE_EQ(box->rebatePercent(), 5) << answer.toStdString();
        EXPECT_EQ(spy.count(), 0) << answer.toStdString();
    }
}

TEST_F(SaleRowTest, RebateNeedsChosenEntryAndEnabledBox) {
    // On the placeholder only error 262 appears with no prompt; on a disabled box neither call
    // prompts or errors.
    box->askRebate();
    EXPECT_EQ(dialogs.errors, QStringList{"L262"});
    EXPECT_TRUE(dialogs.prompts.isEmpty());

    dialogs.clear();
    chooseEntry(1);
    box->setEnabled(false);
    box->askRebate();
    box->askQuantityOrSearch();
    EXPECT_TRUE(dialogs.prompts.isEmpty());
    EXPECT_TRUE(dialogs.errors.isEmpty());
}

TEST_F(SaleRowTest, QuantityAnswerSetsQuantity) {
    chooseEntry(1);
    dialogs.textAnswers.enqueue(QStringLiteral("3"));
    // With an entry chosen, askQuantityOrSearch asks for a quantity (entry 173) and keeps the
    // entry.
    box->askQuantityOrSearch();
    EXPECT_EQ(dialogs.prompts, QStringList{"L173:"});
    EXPECT_EQ(box->quantity(), 3);
    EXPECT_EQ(box->currentIndex(), 1);
    EXPECT_DOUBLE_EQ(box->lineTotal(), 30);
}

TEST_F(SaleRowTest, QuantityRefusesNonWholeOrNegativeAnswers) {
    chooseEntry(1);
    box->setQuantity(2);
    // Text, negative, fractional and empty answers are refused with entry 194.
    for (const QString answer : {"abc", "-1", "1.5", ""}) {
        dialogs.clear();
        Emissions<SaleRowBox *> spy(box, &SaleRowBox::amountChanged);
        dialogs.textAnswers.enqueue(answer);
        box->askQuantityOrSearch();
        EXPECT_EQ(dialogs.errors, QStringList{"L194"}) << answer.toStdString();
        EXPECT_EQ(box->quantity(), 2) << answer.toStdString();
        EXPECT_EQ(spy.count(), 0) << answer.toStdString();
    }
}

TEST_F(SaleRowTest, QuantityZeroDeselectsRowWithoutChoiceEvent) {
    chooseEntry(2);
    box->setQuantity(3);
    Emissions<SaleRowBox *> amountSpy(box, &SaleRowBox::amountChanged);
    Emissions<int> choiceSpy(box, &QComboBox::activated);
    Emissions<int> indexSpy(box, &QComboBox::currentIndexChanged);
    dialogs.textAnswers.enqueue(QStringLiteral("0"));
    // Answer 0 moves back to the placeholder and zeroes the row; the index change raises neither
    // activated nor currentIndexChanged, only one amountChanged.
    box->askQuantityOrSearch();

    EXPECT_EQ(box->currentIndex(), 0);
    EXPECT_EQ(box->quantity(), 0);
    EXPECT_DOUBLE_EQ(box->lineTotal(), 0);
    ASSERT_EQ(amountSpy.count(), 1);
    EXPECT_EQ(choiceSpy.count(), 0);
    EXPECT_EQ(indexSpy.count(), 0);
}

TEST_F(SaleRowTest, SearchFindsFirstEntryWithEveryWordInAnyOrder) {
    Emissions<int> choiceSpy(box, &QComboBox::activated);
    // On the placeholder the call becomes a search (entry 316): runs of spaces split the words,
    // entry 2 is the first holding both, and the hit is reported through activated with its index.
    dialogs.textAnswers.enqueue(QStringLiteral("  CPU   AMD "));
    box->askQuantityOrSearch();
    EXPECT_EQ(dialogs.prompts, QStringList{"L316:"});
    EXPECT_EQ(box->currentIndex(), 2);
    ASSERT_EQ(choiceSpy.count(), 1);
    EXPECT_EQ(choiceSpy.at(0), 2);

    box->setCurrentIndex(0);
    // Only entry 3 holds box, so word order within the entry does not matter.
    dialogs.textAnswers.enqueue(QStringLiteral("box Ryzen"));
    box->askQuantityOrSearch();
    EXPECT_EQ(box->currentIndex(), 3);
}

TEST_F(SaleRowTest, SearchWithoutMatchChangesNothing) {
    Emissions<int> choiceSpy(box, &QComboBox::activated);
    // Matching is case-sensitive and needs every word in one entry; a blank answer has no words
    // and matches nothing.
    for (const QString answer : {"amd cpu", "Intel AMD", "   "}) {
        dialogs.textAnswers.enqueue(answer);
        box->askQuantityOrSearch();
        EXPECT_EQ(box->currentIndex(), 0) << answer.toStdString();
    }
    box->askQuantityOrSearch(); // cancelled
    EXPECT_EQ(box->currentIndex(), 0);
    EXPECT_EQ(choiceSpy.count(), 0);
    EXPECT_TRUE(dialogs.errors.isEmpty());
}

TEST(Flabel, LanguageAppliesToLabelsWithALine) {
    LanguageTable::instance().setLines(numberedLines());
    QWidget window;
    // Only labels given a language line are relabelled; applyLanguageTo reaches nested children
    // too, and a label without a line keeps its text.
    auto *titled = new LanguageLabel(QStringLiteral("Kupac:"), &window);
    titled->setLanguageItem(LanguageLine::SearchIn);
    auto *panel = new QWidget(&window);
    auto *nested = new LanguageLabel(QStringLiteral("Grad:"), panel);
    nested->setLanguageItem(LanguageLine::Sale);
    auto *fixed = new LanguageLabel(QStringLiteral("12345"), panel);
    EXPECT_FALSE(fixed->languageItem());

    LanguageLabel::applyLanguageTo(&window);
    EXPECT_EQ(titled->text(), "L42");
    EXPECT_EQ(nested->text(), "L0");
    EXPECT_EQ(fixed->text(), "12345");
}

} // namespace
