// A day at the counter through the whole main window: a sale by choice and by scanned bar
// code, found in the sales overview, opened, changed and saved again; the configuration
// layout behind its own speed button.
#include "app/MainWindow.h"
#include "controls/RebateMarker.h"
#include "controls/SaleRowBox.h"
#include "controls/SellLabel.h"
#include "lang/LanguageTable.h"
#include "support/ScriptedDialogs.h"
#include "support/TestHelpers.h"
#include "support/TestInstallation.h"
#include "ui/BarcodeCollector.h"
#include "ui/WorkArea.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Each test gets its own installation whose database holds one group and two active components, 10
// in stock each, with bar codes 860001 and 860002. The window is logged in as admin before the
// test body runs.
class SaleWalk : public ::testing::Test {
protected:
    void SetUp() override {
        // The C locale is made the default first, so formatting does not depend on the machine
        // running the tests.
        QLocale::setDefault(QLocale::c());
        form = std::make_unique<MainWindow>(inst.home());
        inst.openDatabase(false);
        Database &db = inst.db();
        const int memory = db.insertRow("grupe", {{"group_name", "Memory"}, {"random", 100}});
        // Ids are appended in insertion order, so components[0] has code 860001 and components[1]
        // has 860002.
        for (const auto &[name, code] : {std::pair{"DDR4 8GB", "860001"}, {"DDR5 16GB", "860002"}})
            components << db.insertRow("component", {{"comp_name", name},
                                                     {"buy_price", 20},
                                                     {"sell_price", 27},
                                                     {"number", 10},
                                                     {"f_group_id", memory},
                                                     {"aktivna", 1},
                                                     {"barkod", code},
                                                     {"random", 300}});
        // The first activation happens only after the group and both components exist.
        form->activateFirstTime();
        childNamed<QLineEdit>(form.get(), "edLoginUserName")->setText("admin");
        childNamed<QLineEdit>(form.get(), "edLoginPassword")->setText("secret");
        click("btnLogin");
    }
    void TearDown() override {
        // The window is released before the database is closed, the reverse of SetUp.
        form.reset();
        inst.closeDatabase();
    }

    void click(const char *button) { childNamed<QAbstractButton>(form.get(), button)->click(); }
    void scan(const QString &code) {
        // The spy exists before the code is set, so a scanned signal emitted right away is not
        // missed. ASSERT_TRUE waits up to 2 seconds and on failure ends only this helper, not the
        // test.
        QSignalSpy taken(form->barcodeCollector(), &BarcodeCollector::scanned);
        childNamed<QLineEdit>(form.get(), "edOutBarCod")->setText(code);
        ASSERT_TRUE(taken.wait(2000));
    }
    int stockOf(int componentId) { return storedStock(inst.db(), componentId); }
    SaleRowBox *row(const char *name) { return childNamed<SaleRowBox>(form.get(), name); }

    TestInstallation inst{false};
    ScriptedDialogs dialogs;
    std::unique_ptr<MainWindow> form;
    QList<int> components;
};

// Stock trace: two scans of 860001 and one of 860002 sell 2 and 1, leaving 10-2=8 and 10-1=9.
// Saving the stored sale again with quantity 1 returns one unit, giving 9.
TEST_F(SaleWalk, ASaleScannedFoundInTheOverviewChangedAndSavedAgain) {
    click("btnMenuOut");
    ASSERT_EQ(form->currentScreen(), Screen::NewSale);
    ASSERT_EQ(form->visibleWorkArea()->objectName(), "panelOut");
    click("btnOutBarKod");
    scan("860001");
    scan("860001");
    scan("860002");
    // A repeated code raises the quantity of its row instead of adding a row, and the second code
    // fills cbOutAll1.
    EXPECT_EQ(row("cbOut1")->quantity(), 2);
    EXPECT_EQ(row("cbOutAll1")->currentText(), "DDR5 16GB");
    childNamed<QLineEdit>(form.get(), "edOutCustomer")->setText("Mila");
    click("btnOutProdaj"); // no customer stored, no print chosen
    ASSERT_TRUE(dialogs.errors.isEmpty()) << dialogs.lastError().toStdString();
    EXPECT_EQ(stockOf(components[0]), 8);
    EXPECT_EQ(stockOf(components[1]), 9);

    click("btnMenuPregledOut");
    auto *grid = childNamed<QTableView>(form.get(), "gridPregledOut");
    ASSERT_EQ(grid->model()->rowCount(), 1);
    // Emitting clicked on the first cell opens the sale without a mouse event.
    emit grid->clicked(grid->model()->index(0, 0));
    EXPECT_EQ(form->currentScreen(), Screen::StoredSale);
    EXPECT_EQ(form->visibleWorkArea()->objectName(), "panelOut");
    EXPECT_EQ(childNamed<QLineEdit>(form.get(), "edOutCustomer")->text(), "Mila");
    row("cbOut1")->setQuantity(1);
    click("btnOutProdaj");
    EXPECT_EQ(stockOf(components[0]), 9);
    EXPECT_EQ(form->currentScreen(), Screen::NewSale);

    click("btnMenuKreirajKonfiguraciju");
    EXPECT_EQ(form->currentScreen(), Screen::Configuration);
    const WorkArea *area = form->visibleWorkArea();
    // isVisibleTo checks visibility relative to the work area, so this holds although the window
    // is never shown in this test.
    EXPECT_TRUE(childNamed<QWidget>(area, "panelBrisiKonfiguraciju")->isVisibleTo(area));
    EXPECT_FALSE(childNamed<QWidget>(area, "btnOutProdaj")->isVisibleTo(area));
}

// The clerk types the customer's name; a scan in the middle of it (no F10) adds the row and
// leaves the focus and the typed name alone. After F10 and a scan the focus is back where it
// was, and Ctrl+S sells from there.
TEST_F(SaleWalk, ScansLeaveTheFocusWhereTheClerkWasAndCtrlSSellsFromThere) {
    click("btnMenuOut");
    // The window is shown and waited on until active, so focus and typed keys reach the widgets.
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    auto *customer = childNamed<QLineEdit>(form.get(), "edOutCustomer");
    customer->setFocus();
    QTest::keyClicks(customer, "Mila");
    EXPECT_TRUE(QTest::qWaitFor([customer] { return customer->text() == "Mila"; }))
        << customer->text().toStdString();
    // Digits followed by Return typed into the customer field are taken as a scan: they fill the
    // row, while the customer text and the focus stay as they were.
    QTest::keyClicks(customer, "860001");
    QTest::keyClick(customer, Qt::Key_Return);
    EXPECT_EQ(row("cbOut1")->currentText(), "DDR4 8GB");
    EXPECT_EQ(customer->text(), "Mila");
    EXPECT_EQ(QApplication::focusWidget(), customer);

    click("btnOutBarKod");
    scan("860002");
    EXPECT_EQ(row("cbOutAll1")->currentText(), "DDR5 16GB");
    ASSERT_EQ(QApplication::focusWidget(), customer);
    // Ctrl+S sells from the customer field, one unit of each component: both stocks go from 10 to
    // 9.
    QTest::keyClick(customer, Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(dialogs.errors.isEmpty()) << dialogs.lastError().toStdString();
    EXPECT_EQ(stockOf(components[0]), 9);
    EXPECT_EQ(stockOf(components[1]), 9);
}

} // namespace
