// Two suppliers' deliveries through the whole main window, one entered by scanning bar
// codes: the stock on the components screen follows every save, change and delete.
#include "app/MainWindow.h"
#include "lang/LanguageLine.h"
#include "lang/LanguageTable.h"
#include "support/ScriptedDialogs.h"
#include "support/TestHelpers.h"
#include "support/TestInstallation.h"
#include "ui/BarcodeCollector.h"
#include "ui/WorkArea.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Each test gets a fresh installation whose database holds one group, two companies and two active
// components with bar codes, and starts logged in as admin. The members are declared in the order
// inst, dialogs, form, and TearDown resets form before the database is closed.
class ReceiptWalk : public ::testing::Test {
protected:
    void SetUp() override {
        // Sets the C locale as the default, so any text the window builds from the default locale
        // reads the same on every machine.
        QLocale::setDefault(QLocale::c());
        // The window is built on the installation's home before the database is opened and filled.
        form = std::make_unique<MainWindow>(inst.home());
        inst.openDatabase(false);
        Database &db = inst.db();
        // The returned id becomes the f_group_id of both components below.
        const int memory = db.insertRow("grupe", {{"group_name", "Memory"}, {"random", 100}});
        for (const char *company : {"Alfa Trade", "Beta Parts"})
            db.insertRow("company", {{"company_name", company}, {"random", 100}});
        const struct {
            const char *name;
            const char *barCode;
        } components[] = {{"DDR4 8GB", "860001"}, {"DDR5 16GB", "860002"}};
        // Both components cost 20 and sell for 27, and no stock is inserted for them. The last
        // keyboard test shows DDR4 8GB=0, so stock starts at zero.
        for (const auto &c : components)
            db.insertRow("component", {{"comp_name", c.name},
                                       {"buy_price", 20},
                                       {"sell_price", 27},
                                       {"f_group_id", memory},
                                       {"aktivna", 1},
                                       {"barkod", c.barCode},
                                       {"random", 300}});
        // Logging in fills the two login fields and then clicks the button, so the tests begin
        // past the login screen.
        form->activateFirstTime();
        childNamed<QLineEdit>(form.get(), "edLoginUserName")->setText("admin");
        childNamed<QLineEdit>(form.get(), "edLoginPassword")->setText("secret");
        click("btnLogin");
    }
    void TearDown() override {
        // The window is destroyed while the database is still open, and only then is the database
        // closed.
        form.reset();
        inst.closeDatabase();
    }

    void click(const char *button) { childNamed<QAbstractButton>(form.get(), button)->click(); }
    // findText matches the exact, case-sensitive text. Because ASSERT_GE fails inside a void
    // helper, a missing entry ends only this helper and the test goes on.
    void choose(const char *comboName, const QString &text) {
        auto *combo = childNamed<QComboBox>(form.get(), comboName);
        const int index = combo->findText(text);
        ASSERT_GE(index, 0) << comboName << " lacks " << text.toStdString();
        combo->setCurrentIndex(index);
        // setCurrentIndex alone does not emit activated, which a real choice by the user would
        // send, so the signal is emitted by hand.
        emit combo->activated(index);
    }
    // A scanner types the code into the bar-code field; the collector takes it 200 ms later.
    void scan(const QString &code) {
        // The spy is attached before the text is set, so the later scanned signal cannot be
        // missed. wait(2000) runs the event loop long enough to cover the collector's delay.
        QSignalSpy taken(form->barcodeCollector(), &BarcodeCollector::scanned);
        childNamed<QLineEdit>(form.get(), "edOutBarCod")->setText(code);
        ASSERT_TRUE(taken.wait(2000));
    }
    // Switches the window to the components screen as a side effect. It returns one "name=stock"
    // string per grid row in the shown order, for example "DDR4 8GB=2" from columns 0 and 1.
    QStringList stockShown() {
        click("btnMenuComponent");
        QStringList stock;
        const QAbstractItemModel *model =
            childNamed<QTableView>(form.get(), "gridComponentList")->model();
        for (int r = 0; r < model->rowCount(); ++r)
            stock << model->index(r, 0).data().toString() + "=" +
                         model->index(r, 1).data().toString();
        return stock;
    }
    QTableView *overviewGrid() { return childNamed<QTableView>(form.get(), "gridPregledIn"); }

    // The installation is a member, so it is built before SetUp runs and lives until the fixture
    // is destroyed.
    TestInstallation inst{false};
    ScriptedDialogs dialogs;
    std::unique_ptr<MainWindow> form;
};

TEST_F(ReceiptWalk, ScannedAndTypedDeliveriesChangedDeletedAndFoundInTheOverview) {
    click("btnMenuIn");
    ASSERT_EQ(form->currentScreen(), Screen::NewReceipt);
    choose("cbInCompany", "Alfa Trade");
    click("btnInBarKod");
    scan("860001");
    // A second scan of the same code raises the quantity to 2 rather than starting a new line.
    scan("860001");
    EXPECT_EQ(childNamed<QSpinBox>(form.get(), "edInCol")->value(), 2);
    click("btnInAddRow");
    scan("860002");
    click("btnInAddRow");
    click("btnSaveIn");
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.lastError().toStdString();
    // After the first save: two of 860001 and one of 860002 from Alfa Trade.
    EXPECT_EQ(stockShown(), (QStringList{"DDR4 8GB=2", "DDR5 16GB=1"}));

    click("btnMenuIn");
    choose("cbInCompany", "Beta Parts");
    choose("cbInComponent", "DDR5 16GB");
    // Beta Parts delivers 5 of DDR5 16GB, marked paid, so its stock becomes 1 + 5 = 6.
    childNamed<QSpinBox>(form.get(), "edInCol")->setValue(5);
    click("btnInAddRow");
    childNamed<QCheckBox>(form.get(), "checkInPayed")->setChecked(true);
    click("btnSaveIn");
    EXPECT_EQ(stockShown(), (QStringList{"DDR4 8GB=2", "DDR5 16GB=6"}));

    // The overview finds the unpaid one by company and opens it; its change gets a new number.
    click("btnMenuPregledIn");
    // With no filter applied yet, both saved receipts are listed.
    ASSERT_EQ(overviewGrid()->model()->rowCount(), 2);
    choose("cbPregledInCompany", "Alfa Trade");
    childNamed<QCheckBox>(form.get(), "checkPregledInNotPayed")->setChecked(true);
    click("btnPregledInSearch");
    ASSERT_EQ(overviewGrid()->model()->rowCount(), 1);
    // The stored receipt's number is kept, so the check near the end can compare it with the
    // number the changed receipt gets.
    const int alfa = overviewGrid()->model()->index(0, 0).data().toInt();
    emit overviewGrid()->clicked(overviewGrid()->model()->index(0, 0));
    EXPECT_EQ(form->currentScreen(), Screen::StoredReceipt);
    EXPECT_EQ(form->visibleWorkArea()->objectName(), "panelIn");
    auto *rows = childNamed<QTableWidget>(form.get(), "gridIn");
    ASSERT_EQ(rows->rowCount(), 2);
    // Row 0 holds DDR4 8GB, as the stock check after saving shows. Its quantity goes from 2 to 3,
    // so the stock becomes 3.
    emit rows->cellClicked(0, 0);
    childNamed<QSpinBox>(form.get(), "edInCol")->setValue(3);
    click("btnSaveIn");
    EXPECT_EQ(form->currentScreen(), Screen::NewReceipt);
    EXPECT_EQ(stockShown(), (QStringList{"DDR4 8GB=3", "DDR5 16GB=6"}));

    // The paid one is deleted.
    click("btnMenuPregledIn");
    choose("cbPregledInCompany", "Beta Parts");
    childNamed<QCheckBox>(form.get(), "checkPregledInNotPayed")->setChecked(false);
    click("btnPregledInSearch");
    ASSERT_EQ(overviewGrid()->model()->rowCount(), 1);
    emit overviewGrid()->clicked(overviewGrid()->model()->index(0, 0));
    // The yes answer is queued before the click because the confirmation is asked during the
    // click.
    dialogs.yesNoAnswers.enqueue(true);
    click("btnDeleteIn");
    EXPECT_EQ(form->currentScreen(), Screen::ReceiptOverview);
    // Deleting the Beta Parts receipt takes its 5 back out: 6 - 5 = 1 for DDR5 16GB.
    EXPECT_EQ(stockShown(), (QStringList{"DDR4 8GB=3", "DDR5 16GB=1"}));

    click("btnMenuPregledIn");
    choose("cbPregledInCompany", kovrel::allEntryText());
    click("btnPregledInSearch");
    // Only the changed Alfa Trade receipt remains.
    ASSERT_EQ(overviewGrid()->model()->rowCount(), 1);
    // The remaining receipt's number is greater than the remembered one, so saving the change
    // stored the receipt under a new number.
    EXPECT_GT(overviewGrid()->model()->index(0, 0).data().toInt(), alfa);
    childNamed<QCheckBox>(form.get(), "checkPregledInViewComponenets")->setChecked(true);
    click("btnPregledInSearch");
    // Viewing components lists one row per receipt line, and the remaining receipt has two.
    EXPECT_EQ(overviewGrid()->model()->rowCount(), 2);
}

TEST_F(ReceiptWalk, AScanOnTheComponentsScreenFillsItsForm) {
    click("btnMenuComponent");
    // The answer is queued before typeBarcode, which asks for the code through the scripted
    // dialogs.
    dialogs.textAnswers.enqueue(QStringLiteral("860002"));
    QSignalSpy taken(form->barcodeCollector(), &BarcodeCollector::scanned);
    form->typeBarcode(); // F7
    ASSERT_TRUE(taken.wait(2000));
    EXPECT_EQ(dialogs.prompts, QStringList{kovrel::lang(LanguageLine::EnterBarCode)});
    EXPECT_EQ(childNamed<QLineEdit>(form.get(), "edCompName")->text(), "DDR5 16GB");
    EXPECT_EQ(childNamed<QLineEdit>(form.get(), "edCompBarCod")->text(), "860002");
    // The delete button shows once the form holds the component found by its bar code.
    EXPECT_TRUE(childNamed<QPushButton>(form.get(), "btnDeleteComponent")->isVisibleTo(form.get()));
}

// By keys only, with no F10: a scan typed as a burst into whatever field has the focus puts the
// component on the row with the focus in its quantity; the quantity typed next and Enter store
// the row, and Ctrl+S saves the receipt.
TEST_F(ReceiptWalk, AScanWithoutF10ThenATypedQuantityEnterAndCtrlSSaveTheReceipt) {
    click("btnMenuIn");
    choose("cbInCompany", "Alfa Trade");
    // Key events need a shown, active window, so the test waits for activation before typing.
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    auto *component = childNamed<QComboBox>(form.get(), "cbInComponent");
    component->setFocus();
    // The six digits and the Return act as one scan typed into the combo box.
    QTest::keyClicks(component, "860002"); // a scanner's burst
    QTest::keyClick(component, Qt::Key_Return);
    auto *quantity = childNamed<QSpinBox>(form.get(), "edInCol");
    EXPECT_EQ(component->currentText(), "DDR5 16GB");
    ASSERT_EQ(QApplication::focusWidget(), quantity);
    QTest::keyClick(quantity, Qt::Key_4); // typed by hand: it reaches the quantity
    QTest::keyClick(quantity, Qt::Key_Return);
    auto *rows = childNamed<QTableWidget>(form.get(), "gridIn");
    ASSERT_EQ(rows->rowCount(), 1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.lastError().toStdString();
    // DDR4 8GB stays 0 because this installation starts with no stock, and DDR5 16GB gets the 4
    // that was typed.
    EXPECT_EQ(stockShown(), (QStringList{"DDR4 8GB=0", "DDR5 16GB=4"}));
}

// A fast burst that is no bar code is typing: it reaches the field unchanged and in order.
TEST_F(ReceiptWalk, AFastBurstThatIsNoBarCodeReachesTheFieldAsTyped) {
    click("btnMenuIn");
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    auto *price = childNamed<QLineEdit>(form.get(), "edInBuyPrice");
    price->setFocus();
    price->clear();
    QTest::keyClicks(price, "12345");
    QTest::keyClick(price, Qt::Key_Backspace);
    // Backspace took the last digit, so the burst reached the field in order and unchanged.
    EXPECT_EQ(price->text(), "1234");
    QTest::keyClicks(price, "9");
    // The text is polled rather than read at once, because the 9 may reach the field only after a
    // delay.
    EXPECT_TRUE(QTest::qWaitFor([price] { return price->text() == "12349"; }))
        << price->text().toStdString();
}

// The company and group drop-downs of the forms follow typed letters; the lists' filters do
// not.
TEST_F(ReceiptWalk, TypedLettersChooseTheCompanyAndTheGroup) {
    click("btnMenuIn");
    auto *company = childNamed<QComboBox>(form.get(), "cbInCompany");
    QTest::keyClicks(company, "be");
    // The company is polled for the same reason, while the group below is read at once.
    EXPECT_TRUE(QTest::qWaitFor([company] { return company->currentText() == "Beta Parts"; }))
        << company->currentText().toStdString();
    click("btnMenuComponent");
    auto *group = childNamed<QComboBox>(form.get(), "cbCompGroup");
    QTest::keyClicks(group, "me");
    EXPECT_EQ(group->currentText(), "Memory");
    // A list's filter changes only by selection: typing there must not change the list.
    auto *filter = childNamed<QComboBox>(form.get(), "cbComponentSearchGroupName");
    // The shown text is remembered first, so typing can be checked to leave the filter as it was.
    const QString shown = filter->currentText();
    QTest::keyClicks(filter, "me");
    EXPECT_EQ(filter->currentText(), shown);
}

} // namespace
