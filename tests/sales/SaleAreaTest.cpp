/*
 * Drives the sale screen as a clerk would. Tests find its child widgets by object name, choose,
 * scan or type into rows, and answer every dialog ahead of time through ScriptedDialogs queues.
 * They then check the total shown, stock, stored rows and status text. SetUp fixes the C locale
 * and a two-decimal amount format, resets the settings with two any-component rows, and sends
 * status messages to `status`. TearDown removes the sink and resets the settings again. The
 * database fills while the fixture's members are initialised, so the groups and components exist
 * before any test body runs.
 */
#include "sales/SaleArea.h"
#include "sales/QuickComponentSearch.h"

#include "catalogue/ComponentService.h"
#include "catalogue/CustomerService.h"
#include "catalogue/NamedListService.h"
#include "controls/LcdLabel.h"
#include "controls/RebateMarker.h"
#include "controls/SaleRowBox.h"
#include "controls/SellLabel.h"
#include "core/AmountFormat.h"
#include "core/InitFile.h"
#include "lang/LanguageLine.h"
#include "lang/LanguageTable.h"
#include "sales/ConfigurationService.h"
#include "sales/CreditNoteService.h"
#include "sales/SaleRowPanel.h"
#include "sales/SaleService.h"
#include "sales/SerialNumbersDialog.h"
#include "support/ScriptedDialogs.h"
#include "support/TestHelpers.h"
#include "support/TestInstallation.h"
#include "ui/Messages.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

using kovrel::lang;

namespace {

// A shop with three groups (one without components) and four components, two of them disks.
class SaleAreaTest : public ::testing::Test {
protected:
    // The "###0.00" format is why totals read as "270.00" and not "270".
    void SetUp() override {
        QLocale::setDefault(QLocale::c());
        kovrel::setAmountFormat("###0.00");
        initSettings() = InitSettings();
        initSettings().anyComponentRows = 2;
        // The lambda captures this, so TearDown must clear the sink before the fixture goes away.
        kovrel::setStatusSink([this](const QString &text) { status = text; });
    }
    void TearDown() override {
        kovrel::setStatusSink({});
        initSettings() = InitSettings();
    }

    int addGroup(const QString &name) {
        return inst.db().insertRow("grupe", {{"group_name", name}, {"random", 100}});
    }
    int addComponent(const QString &name, int group, double sell, int stock,
                     const QString &barCode) {
        // The buy price is 70% of the sell price: 70 for the SSD, 35 for the HDD and 28 for the
        // RAM. The cost label's 189 in the scan test comes from these.
        return inst.db().insertRow("component", {{"comp_name", name},
                                                 {"buy_price", sell * 0.7},
                                                 {"sell_price", sell},
                                                 {"number", stock},
                                                 {"f_group_id", group},
                                                 {"aktivna", 1},
                                                 {"barkod", barCode},
                                                 {"random", 500}});
    }
    int stockOf(int componentId) { return storedStock(inst.db(), componentId); }
    int count(const QString &sql) { return inst.db().scalar(sql).toInt(); }

    // The area is created once per test, sized and given its language. Later calls open the same
    // widget again in the given screen, which is how tests check that the boxes survive reopening.
    SaleArea &openSale(Screen screen = Screen::NewSale) {
        if (!area) {
            area = std::make_unique<SaleArea>();
            area->resize(900, 600);
            area->applyLanguage();
        }
        area->openAs(screen);
        return *area;
    }
    template <typename T> T *in(const char *name) { return childNamed<T>(area.get(), name); }
    SaleRowBox *row(const char *name) { return in<SaleRowBox>(name); }
    // The row's list as a clerk sees it when opening it.
    static int listedEntries(SaleRowBox *box) {
        box->showPopup();
        box->hidePopup();
        return box->count();
    }
    // activated is emitted by hand because setCurrentIndex does not emit it. Qt sends activated
    // only for a choice made by the user.
    void choose(const char *rowName, const QString &component) {
        SaleRowBox *box = row(rowName);
        listedEntries(box);
        const int index = box->findText(component);
        ASSERT_GE(index, 0) << rowName << " lacks " << component.toStdString();
        box->setCurrentIndex(index);
        emit box->activated(index);
    }
    // Finds the component by bar code through the service and hands it to the screen as a scanner
    // would.
    void scan(const QString &code) {
        const auto component = ComponentService(inst.db()).findComponentByBarcode(code);
        ASSERT_TRUE(component.has_value()) << code.toStdString();
        area->showScannedComponent(*component);
    }
    QString total() { return in<LcdLabel>("labOutUkupno")->caption().trimmed(); }
    void click(const char *button) { in<QAbstractButton>(button)->click(); }
    // "row: component x quantity" of every chosen row, in row order.
    QStringList chosenRows() {
        QStringList rows;
        for (SaleRowBox *box : area->rows()->selectedRows())
            rows << box->objectName() + ": " + box->currentText() + " x" +
                        QString::number(box->quantity());
        return rows;
    }
    // Stores a sale directly through the service, each line at price 100 and serial "SN-" followed
    // by the component id, with no amounts set.
    int storeSale(const QList<std::pair<int, int>> &lines, bool proForma = false) {
        SaleDocument sale;
        sale.saleDate = QDate(2024, 3, 15);
        sale.dueDate = sale.saleDate;
        sale.proForma = proForma;
        sale.customer.name = "Petar";
        for (const auto &[component, quantity] : lines)
            sale.lines.append({component, quantity, 100, 0, "SN-" + QString::number(component)});
        return SaleService(inst.db(), inst.adminId())
            .saveSale(sale, CustomerAnswer::LeaveCustomers)
            .saleId;
    }
    QList<SaleLineRecord> storedLines(int saleId) {
        return SaleService(inst.db(), inst.adminId()).loadSale(saleId).lines;
    }

    // Declared before the int members below, which need the installation's database when they are
    // initialised.
    TestInstallation inst;
    ScriptedDialogs dialogs;
    QString status;
    int disks = addGroup("Disks");
    int empty = addGroup("Empty");
    int memory = addGroup("Memory");
    int ssd = addComponent("SSD 1TB", disks, 100, 10, "111");
    int hdd = addComponent("HDD 2TB", disks, 50, 5, "222");
    int ram = addComponent("DDR4 8GB", memory, 40, 20, "333");
    std::unique_ptr<SaleArea> area;
};

// Group rows follow the groups in name order, so Disks, Empty and Memory become rows 1 to 3. The
// group without components is disabled and shows the empty-list entry. There are only two
// any-component rows, as the setting asks.
TEST_F(SaleAreaTest, RowsFollowTheGroupsByNameAndTheSettings) {
    openSale();
    const struct {
        const char *name;
        QString caption;
        bool enabled;
    } expected[] = {{"cbOut1", "Disks", true},
                    {"cbOut2", "Empty", false},
                    {"cbOut3", "Memory", true},
                    {"cbOutAll1", lang(LanguageLine::AnyComponent), true},
                    {"cbOutAll2", lang(LanguageLine::AnyComponent), true}};
    for (const auto &e : expected) {
        SaleRowBox *box = row(e.name);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->groupCaption(), e.caption) << e.name;
        EXPECT_EQ(box->isEnabled(), e.enabled) << e.name;
        EXPECT_EQ(box->itemText(0), lang(e.enabled ? LanguageLine::None : LanguageLine::EmptyList))
            << e.name;
    }
    EXPECT_EQ(area->findChild<SaleRowBox *>("cbOutAll3"), nullptr);
    // The placeholder plus all three components.
    EXPECT_EQ(listedEntries(row("cbOutAll1")), 4);

    // Opening again keeps the boxes; a changed component list refills them.
    SaleRowBox *first = row("cbOut1");
    // A disk row lists the placeholder and the two disks. A component added later shows up only
    // after componentsListChanged has been emitted and the screen opened again.
    EXPECT_EQ(listedEntries(first), 3);
    addComponent("NVMe 512GB", disks, 80, 1, "444");
    openSale();
    EXPECT_EQ(row("cbOut1"), first);
    EXPECT_EQ(listedEntries(first), 3);
    emit inst.lookups().componentsListChanged();
    openSale();
    EXPECT_EQ(listedEntries(first), 4);
}

// The SSD fills the disk row, three scans of the RAM's code raise the Memory row to 3, and the
// HDD's scan goes to the first any-component row because the disk row is taken. The total is 100 +
// 3 × 40 + 50 = 270, and the cost is 70 + 84 + 35 = 189.
TEST_F(SaleAreaTest, SellsByChoiceAndScanToANewCustomerInInstalmentsAndPrints) {
    openSale();
    choose("cbOut1", "SSD 1TB");
    for (int i = 0; i < 3; ++i)
        scan("333");
    EXPECT_EQ(status, lang(LanguageLine::Group) + ":Memory, " +
                          lang(LanguageLine::ComponentColumn) + ":DDR4 8GB, " +
                          lang(LanguageLine::Quantity) + ":3");
    // The disk row holds the SSD: the HDD goes to the first any-component row.
    scan("222");
    EXPECT_EQ(chosenRows(),
              (QStringList{"cbOut1: SSD 1TB x1", "cbOut3: DDR4 8GB x3", "cbOutAll1: HDD 2TB x1"}));
    EXPECT_EQ(total(), "270.00");
    EXPECT_EQ(in<QLabel>("labKupovnaSuma")->text(), "189.00");

    // The blanks around the name are trimmed when it is stored. Three instalments of 270 end with
    // a line of 90.
    in<QLineEdit>("edOutCustomer")->setText("  Ana Jovic ");
    in<QLineEdit>("edOutCustomerCity")->setText("Novi Sad");
    in<QSpinBox>("edOutBrojRata")->setValue(3);
    auto *instalments = in<QListWidget>("lbOutBrojRata");
    ASSERT_EQ(instalments->count(), 3);
    EXPECT_TRUE(instalments->item(2)->text().endsWith(" 90"))
        << instalments->item(2)->text().toStdString();

    // Serial numbers typed in the dialog for the SSD's row.
    dialogs.dialogAnswers.enqueue([](QDialog &dialog) {
        auto *grid = dialog.findChild<QTableWidget *>("grid");
        grid->item(0, 2)->setText("S-1");
    });
    click("btnSerialNumbers");

    // The answers are used in order: the question about selling an unknown serial comes before the
    // one about storing a new customer.
    dialogs.yesNoAnswers.enqueue(true); // sell S-1, which the shop never received
    dialogs.yesNoAnswers.enqueue(true); // store the new customer
    dialogs.dialogAnswers.enqueue(
        [](QDialog &dialog) { dialog.findChild<QPushButton *>("btnOutPrint")->click(); });
    click("btnOutProdaj");
    ASSERT_TRUE(dialogs.errors.isEmpty()) << dialogs.lastError().toStdString();
    EXPECT_EQ(dialogs.questions,
              (QStringList{lang(LanguageLine::QuestionSellUnknownSerial).arg("S-1", "SSD 1TB"),
                           lang(LanguageLine::QuestionSaveAsNewCustomer)}));
    EXPECT_EQ(dialogs.reports.size(), 1);

    // Stock is each component's stock less what was sold: 10 − 1, 20 − 3 and 5 − 1.
    EXPECT_EQ(stockOf(ssd), 9);
    EXPECT_EQ(stockOf(ram), 17);
    EXPECT_EQ(stockOf(hdd), 4);
    EXPECT_EQ(count("SELECT count(*) FROM customers WHERE naziv='Ana Jovic' AND grad='Novi Sad'"),
              1);
    EXPECT_EQ(count("SELECT count(*) FROM rate"), 3);
    EXPECT_EQ(count("SELECT count(*) FROM comp_out_data WHERE serijskiBroj='S-1'"), 1);
    EXPECT_EQ(inst.db().scalar("SELECT suma FROM comp_out").toDouble(), 270);

    // The screen is ready for the next sale.
    EXPECT_TRUE(chosenRows().isEmpty());
    EXPECT_EQ(total(), "0.00");
    EXPECT_TRUE(in<QLineEdit>("edOutCustomer")->text().isEmpty());
    EXPECT_EQ(instalments->count(), 0);
}

// A whole sale without the mouse: arrows choose a component, "*" asks its quantity, "%" its
// rebate, Enter goes on to the next row, Ctrl+L takes a stored customer by arrow and Enter,
// Ctrl+S sells and the print dialog is answered by a key.
TEST_F(SaleAreaTest, ASaleIsMadeFromTheKeyboardAlone) {
    CustomerRecord customer;
    customer.name = "Ana";
    customer.city = "Novi Sad";
    const int ana = CustomerService(inst.db()).insertCustomer(customer);
    openSale().show();
    area->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(area.get()));
    EXPECT_FALSE(in<QLabel>("labOutKeys")->text().isEmpty());

    SaleRowBox *disks = row("cbOut1");
    disks->setFocus();
    // Down moves from the placeholder to the first disk by name, HDD 2TB. "*" and "%" take their
    // values from the queued text answers.
    QTest::keyClick(disks, Qt::Key_Down);
    EXPECT_EQ(disks->currentText(), "HDD 2TB");
    dialogs.textAnswers.enqueue(QString("2"));
    QTest::keyClick(disks, Qt::Key_Asterisk, Qt::NoModifier);
    dialogs.textAnswers.enqueue(QString("10"));
    QTest::keyClick(disks, Qt::Key_Percent, Qt::NoModifier);
    EXPECT_EQ(disks->quantity(), 2);
    EXPECT_EQ(disks->rebatePercent(), 10);
    QTest::keyClick(disks, Qt::Key_Return);
    QWidget *next = QApplication::focusWidget();
    ASSERT_NE(next, disks);
    ASSERT_TRUE(qobject_cast<SaleRowBox *>(next)) << next->objectName().toStdString();
    // Ctrl+F searches for "DDR4" and places it in the Memory row, with quantity 1.
    dialogs.textAnswers.enqueue(QString("DDR4"));
    QTest::keyClick(next, Qt::Key_F, Qt::ControlModifier); // the empty group is passed by
    EXPECT_EQ(chosenRows(), (QStringList{"cbOut1: HDD 2TB x2", "cbOut3: DDR4 8GB x1"}));

    // In the customer list, Down and Return pick the stored customer, whose name then fills the
    // customer field.
    dialogs.dialogAnswers.enqueue([](QDialog &dialog) {
        dialog.show();
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        auto *grid = dialog.findChild<QTableView *>("grid");
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Down);
        QTest::keyClick(grid, Qt::Key_Return);
    });
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(in<QLineEdit>("edOutCustomer")->text(), "Ana");

    dialogs.dialogAnswers.enqueue([](QDialog &dialog) {
        QTest::keyClick(dialog.findChild<QPushButton *>("btnOutPrint"), Qt::Key_Space);
    });
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(dialogs.errors.isEmpty()) << dialogs.lastError().toStdString();
    EXPECT_EQ(dialogs.reports.size(), 1);
    EXPECT_EQ(stockOf(hdd), 3);
    EXPECT_EQ(stockOf(ram), 19);
    EXPECT_EQ(inst.db().scalar("SELECT customerId FROM comp_out").toInt(), ana);
    // Two HDDs at 50 less the 10% rebate, plus one RAM at 40, which makes 130.
    EXPECT_EQ(inst.db().scalar("SELECT suma FROM comp_out").toDouble(), 2 * 50 * 0.9 + 40);
}

// Selling with no row chosen is refused, and nothing is stored.
TEST_F(SaleAreaTest, NothingChosenIsRefusedAndThePlaceholderTakesTheRowOut) {
    openSale();
    click("btnOutProdaj");
    EXPECT_EQ(dialogs.lastError(), lang(LanguageLine::NoComponentChosen));
    EXPECT_EQ(count("SELECT count(*) FROM comp_out"), 0);
    // Choosing the placeholder again takes the row's amount out at once.
    choose("cbOut1", "SSD 1TB");
    EXPECT_EQ(total(), "100.00");
    choose("cbOut1", lang(LanguageLine::None));
    EXPECT_EQ(total(), "0.00");
}

// The stored sale is given a clerk as its creator and an invoice number directly in the table, so
// the test can check that a resave keeps both.
TEST_F(SaleAreaTest, AStoredSaleIsReopenedChangedResavedAndDeleted) {
    const int id = storeSale({{ssd, 2}, {ram, 1}});
    ASSERT_EQ(stockOf(ssd), 8);
    // Sold by a clerk with a number, before numbering was turned off.
    const int clerk = inst.addEmployee("clerk", "pw", false, true);
    inst.db().run("UPDATE comp_out SET out_sifra='F-5', out_sifra_key='f-5', kreiraoId=:clerk "
                  "WHERE out_id=:id",
                  {{"clerk", clerk}, {"id", id}});
    openSale();
    area->openStoredSale(id);
    EXPECT_EQ(area->currentScreen(), Screen::StoredSale);
    // The stored lines come back into their group rows: the SSD into the disk row and the RAM into
    // the Memory row.
    EXPECT_EQ(chosenRows(), (QStringList{"cbOut1: SSD 1TB x2", "cbOut3: DDR4 8GB x1"}));
    // Opening a row's list keeps what the stored sale chose in it.
    EXPECT_EQ(listedEntries(row("cbOut1")), 3);
    EXPECT_EQ(row("cbOut1")->currentText(), "SSD 1TB");
    EXPECT_EQ(in<QLineEdit>("edOutCustomer")->text(), "Petar");
    EXPECT_TRUE(in<QPushButton>("btnDeleteOut")->isVisibleTo(area.get()));
    EXPECT_TRUE(in<QPushButton>("btnOutPrint")->isVisibleTo(area.get()));
    // For a sale that is not a pro forma, the pro forma box cannot be ticked.
    EXPECT_FALSE(in<QCheckBox>("checkOutPredracun")->isEnabled());

    row("cbOut1")->setQuantity(3);
    dialogs.yesNoAnswers.enqueue(false); // leave the customers alone
    // With one more SSD the stock goes from 8 to 7. The RAM is unchanged, and the serial text of
    // each line is kept.
    click("btnOutProdaj");
    ASSERT_TRUE(dialogs.errors.isEmpty()) << dialogs.lastError().toStdString();
    EXPECT_EQ(stockOf(ssd), 7);
    EXPECT_EQ(stockOf(ram), 19);
    EXPECT_EQ(count("SELECT count(*) FROM comp_out"), 1);
    // count() reads the first column as an int, so this compares the stored creator's id with the
    // clerk's id.
    EXPECT_EQ(count("SELECT kreiraoId FROM comp_out"), clerk) << "the sale stays the clerk's";
    EXPECT_EQ(inst.db().scalar("SELECT out_sifra FROM comp_out").toString(), "F-5");
    const QList<SaleLineRecord> lines = storedLines(id);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines.at(0).serialNumbers, "SN-" + QString::number(lines.at(0).componentId));
    EXPECT_EQ(area->currentScreen(), Screen::NewSale);

    // Deleting the sale puts both components back to their starting stock.
    area->openStoredSale(id);
    dialogs.yesNoAnswers.enqueue(true);
    click("btnDeleteOut");
    EXPECT_EQ(dialogs.questions.last(), lang(LanguageLine::QuestionDeleteRow));
    EXPECT_EQ(stockOf(ssd), 10);
    EXPECT_EQ(stockOf(ram), 20);
    EXPECT_EQ(count("SELECT count(*) FROM comp_out"), 0);
    EXPECT_EQ(status, lang(LanguageLine::SaleDeleted));
}

// The cost label is shown only when the logged-in user is an administrator. The second openSale
// checks the same widget after logging in as admin.
TEST_F(SaleAreaTest, OnlyAnAdministratorSeesWhatTheGoodsCost) {
    inst.logInAs(inst.addEmployee("clerk", "pw", false, true), false);
    openSale();
    EXPECT_FALSE(in<QLabel>("labKupovnaSuma")->isVisibleTo(area.get()));
    inst.logInAs(inst.adminId(), true);
    openSale();
    EXPECT_TRUE(in<QLabel>("labKupovnaSuma")->isVisibleTo(area.get()));
}

// Selling more than is in stock asks first, "no" by default, naming the component and its
// stock; the shop's setting refuses it outright.
TEST_F(SaleAreaTest, SellingBeyondTheStockAsksFirst) {
    openSale();
    choose("cbOut1", "HDD 2TB");
    row("cbOut1")->setQuantity(7);
    dialogs.yesNoAnswers.enqueue(false);
    click("btnOutProdaj");
    ASSERT_EQ(dialogs.destructiveQuestions.size(), 1);
    EXPECT_TRUE(dialogs.destructiveQuestions.first().startsWith(
        lang(LanguageLine::StockShortage).arg("HDD 2TB").arg(7).arg(5)))
        << dialogs.destructiveQuestions.first().toStdString();
    EXPECT_EQ(count("SELECT count(*) FROM comp_out"), 0);
    EXPECT_EQ(stockOf(hdd), 5);

    dialogs.yesNoAnswers.enqueue(true);
    click("btnOutProdaj");
    EXPECT_EQ(count("SELECT count(*) FROM comp_out"), 1);
    EXPECT_EQ(stockOf(hdd), -2);

    // With the setting on, the sale is refused naming the current stock of −2, and no third
    // question is asked.
    QSettings(QStringLiteral("Halvorn"), QStringLiteral("Kovrel"))
        .setValue("refuseSaleBeyondStock", true);
    choose("cbOut1", "HDD 2TB");
    click("btnOutProdaj");
    EXPECT_EQ(dialogs.lastError(),
              lang(LanguageLine::CannotSellBeyondStock).arg("HDD 2TB").arg(-2));
    EXPECT_EQ(count("SELECT count(*) FROM comp_out"), 1);
    EXPECT_EQ(dialogs.destructiveQuestions.size(), 2) << "refused, not asked";
}

// Changing the row's random column makes the stored sale differ from the one the screen loaded.
// The resave is refused, the stored quantity and stock stay at 2 and 8, and the screen goes back
// to a new sale.
TEST_F(SaleAreaTest, AResaveRefusedByAnotherWorkstationsChangeLeavesTheSaleAsStored) {
    const int id = storeSale({{ssd, 2}});
    openSale();
    area->openStoredSale(id);
    inst.db().run("UPDATE comp_out SET random=random+7 WHERE out_id=:id", {{"id", id}});
    row("cbOut1")->setQuantity(5);
    dialogs.yesNoAnswers.enqueue(false);
    click("btnOutProdaj");
    EXPECT_EQ(dialogs.lastError(), lang(LanguageLine::RecordChangedByAnotherUser));
    EXPECT_EQ(stockOf(ssd), 8);
    EXPECT_EQ(storedLines(id).at(0).quantity, 2);
    EXPECT_EQ(area->currentScreen(), Screen::NewSale);
}

// A pro forma leaves stock alone. Reopening it and clearing the box sells it, which lowers the HDD
// from 5 to 4.
TEST_F(SaleAreaTest, AProFormaTurnedIntoASaleLowersStockOnce) {
    openSale();
    choose("cbOut1", "HDD 2TB");
    in<QCheckBox>("checkOutPredracun")->setChecked(true);
    click("btnOutProdaj");
    ASSERT_EQ(count("SELECT count(*) FROM comp_out WHERE predracun=1"), 1);
    EXPECT_EQ(stockOf(hdd), 5);

    const int id = count("SELECT out_id FROM comp_out");
    area->openStoredSale(id);
    auto *proForma = in<QCheckBox>("checkOutPredracun");
    EXPECT_TRUE(proForma->isChecked());
    EXPECT_TRUE(proForma->isEnabled());
    proForma->setChecked(false);
    click("btnOutProdaj");
    EXPECT_EQ(stockOf(hdd), 4);
    EXPECT_EQ(count("SELECT count(*) FROM comp_out WHERE predracun=0"), 1);
}

// Four disk lines but one disk row and two any-component rows, so reopening adds a third
// any-component row. After the resave stores all four, that row is gone.
TEST_F(SaleAreaTest, LinesBeyondTheRowsGetExtraRowsAndSurviveAResave) {
    const int nvme = addComponent("NVMe 512GB", disks, 80, 4, "444");
    const int usb = addComponent("USB disk", disks, 20, 4, "555");
    const int id = storeSale({{ssd, 1}, {hdd, 1}, {nvme, 1}, {usb, 1}});
    openSale();
    area->openStoredSale(id);
    EXPECT_EQ(area->rows()->selectedRows().size(), 4);
    ASSERT_NE(area->findChild<SaleRowBox *>("cbOutAll3"), nullptr);
    click("btnOutProdaj");
    EXPECT_EQ(storedLines(id).size(), 4);
    // The extra row goes with the sale.
    EXPECT_EQ(area->findChild<SaleRowBox *>("cbOutAll3"), nullptr);
}

// The configuration layout hides the tax panel and the sell button. A nameless configuration is
// refused.
TEST_F(SaleAreaTest, ConfigurationsAreCreatedLoadedDeactivatedAndDeleted) {
    openSale(Screen::Configuration);
    EXPECT_FALSE(in<QWidget>("panNoVAT")->isVisibleTo(area.get()));
    EXPECT_FALSE(in<QWidget>("btnOutProdaj")->isVisibleTo(area.get()));
    click("btnOutSnimiKonfiguraciju");
    EXPECT_EQ(dialogs.lastError(),
              lang(LanguageLine::ConfigurationName) + " " + lang(LanguageLine::MustNotBeEmpty));

    in<QLineEdit>("edOutImeKonfiguracije")->setText("Office PC");
    choose("cbOut1", "SSD 1TB");
    choose("cbOutAll1", "HDD 2TB");
    row("cbOutAll1")->setRebate(10);
    // A saved configuration stores one table row for each chosen row, two here.
    click("btnOutSnimiKonfiguraciju");
    ASSERT_EQ(status, lang(LanguageLine::ConfigurationCreated));
    EXPECT_EQ(count("SELECT count(*) FROM konfiguracije WHERE config_name='Office PC'"), 2);

    // Two components of one group: the group row and the first any-component row.
    openSale();
    // The configuration list holds two entries. Choosing the second fills the disk row and the
    // first any-component row, and the total is 100 + 50 × 0.9 = 145 because the HDD carries its
    // 10% rebate.
    auto *choice = in<QComboBox>("cbOutImeKofiguracije");
    ASSERT_EQ(choice->count(), 2);
    choice->setCurrentIndex(1);
    emit choice->activated(1);
    EXPECT_EQ(chosenRows(), (QStringList{"cbOut1: SSD 1TB x1", "cbOutAll1: HDD 2TB x1"}));
    EXPECT_EQ(total(), "145.00");
    click("btnOutProdaj");
    EXPECT_EQ(inst.db().scalar("SELECT f_config_name FROM comp_out").toString(), "Office PC");

    // Deactivated: gone from the sale's list, still in the configuration layout's list.
    openSale(Screen::Configuration);
    // Deactivating leaves the configuration out of the sale screen's list, which is then disabled,
    // while the delete list still holds it.
    auto *toDelete = in<QComboBox>("cboutBrisiKonfiguraciju");
    toDelete->setCurrentIndex(1);
    click("btnDeactivateConfiguration");
    openSale();
    EXPECT_FALSE(in<QComboBox>("cbOutImeKofiguracije")->isEnabled());
    openSale(Screen::Configuration);
    ASSERT_EQ(toDelete->count(), 2);
    toDelete->setCurrentIndex(1);
    click("btnDeleteKonfiguraca");
    // A configuration named by a stored sale cannot be deleted until that sale is deleted.
    EXPECT_EQ(dialogs.lastError(), lang(LanguageLine::ConfigurationUsedBySale));
    const int soldId = count("SELECT out_id FROM comp_out");
    SaleService(inst.db(), inst.adminId())
        .deleteSale(soldId, storedStamp(inst.db(), "comp_out", "out_id", soldId));
    click("btnDeleteKonfiguraca");
    EXPECT_EQ(status, lang(LanguageLine::Configuration) + " Office PC " +
                          lang(LanguageLine::DeletedSuffix));
    EXPECT_EQ(count("SELECT count(*) FROM konfiguracije"), 0);
}

// Only the panel of the chosen mode is shown. The turnover tax of 10% gives 110 and a GST of 5%
// gives 105. A VAT of 20 is contained in the 100, so the VAT is 100 × 20 / 120 = 16.67.
TEST_F(SaleAreaTest, EachTaxModeShowsItsPanelAndTotal) {
    const struct {
        int mode;
        const char *panel;
        const char *edit;
        const char *value;
        const char *check; // nullptr: the field has no check box
        const char *total;
        const char *vatAmount; // labVatAmount in the VAT mode
    } cases[] = {
        {0, "panNoVAT", "edOutPorezNaPromet", "10", "checkPorezProcenat", "110.00", nullptr},
        {1, "panVat", "edVatProcAmount", "20", nullptr, "100.00", "16.67"},
        {2, "panGSTPST", "edOutGST", "5", "checkOutGST", "105.00", nullptr}};
    for (const auto &c : cases) {
        initSettings().taxMode = c.mode;
        openSale();
        for (const char *panel : {"panNoVAT", "panVat", "panGSTPST"})
            EXPECT_EQ(in<QWidget>(panel)->isVisibleTo(area.get()), panel == c.panel)
                << c.mode << panel;
        choose("cbOut1", "SSD 1TB");
        in<QLineEdit>(c.edit)->setText(c.value);
        // Ticking a percent box is what triggers the recalculation. The VAT field has no box, so
        // editingFinished is emitted by hand.
        if (c.check)
            in<QCheckBox>(c.check)->click();
        else
            emit in<QLineEdit>(c.edit)->editingFinished();
        EXPECT_EQ(total(), c.total) << c.mode;
        if (c.vatAmount) {
            EXPECT_EQ(in<QLabel>("labVatAmount")->text(), c.vatAmount);
        }
    }
}

// A rebate of "abc" is reported when editing finishes and the total stays at 100. A rebate of 150
// is accepted on screen but refused by the save, and nothing is stored.
TEST_F(SaleAreaTest, ABadTaxInputIsReportedAndKeepsTheTotal) {
    openSale();
    choose("cbOut1", "SSD 1TB");
    in<QLineEdit>("edOutRabat")->setText("abc");
    emit in<QLineEdit>("edOutRabat")->editingFinished();
    EXPECT_EQ(dialogs.lastError(), lang(LanguageLine::RebatePercentInvalid));
    EXPECT_EQ(total(), "100.00");
    // A percentage above 100 passes on screen but not in the save.
    in<QLineEdit>("edOutRabat")->setText("150");
    in<QCheckBox>("checkPorezRabat")->click();
    click("btnOutProdaj");
    EXPECT_EQ(dialogs.lastError(), lang(LanguageLine::RebatePercentInvalid));
    EXPECT_EQ(count("SELECT count(*) FROM comp_out"), 0);
}

// The asked price of 95.5 replaces the SSD's sell price. A cancelled answer leaves the RAM at its
// own 40, which makes 135.50.
TEST_F(SaleAreaTest, AskedPricesAndInvoiceNumbersComeBeforeTheSave) {
    initSettings().askPriceOnChoice = true;
    initSettings().invoiceNumbers = true;
    openSale();
    dialogs.textAnswers.enqueue(QString("95.5"));
    choose("cbOut1", "SSD 1TB");
    EXPECT_EQ(total(), "95.50");
    dialogs.textAnswers.enqueue(std::nullopt); // cancelled: the sell price stays
    choose("cbOut3", "DDR4 8GB");
    EXPECT_EQ(total(), "135.50");

    // Cancelling the invoice number cancels the save.
    click("btnOutProdaj");
    EXPECT_EQ(count("SELECT count(*) FROM comp_out"), 0);
    dialogs.dialogAnswers.enqueue([](QDialog &dialog) {
        dialog.findChild<QLineEdit *>("edBrojfakture")->setText("F-17");
        dialog.findChild<QPushButton *>("btnnastavi")->click();
    });
    click("btnOutProdaj");
    EXPECT_EQ(inst.db().scalar("SELECT out_sifra FROM comp_out").toString(), "F-17");
    EXPECT_EQ(dialogs.openedDialogs.first(), "InvoiceNumberDialog");
}

// The search as you type finds by name, bar code or manufacturer over the whole catalogue;
// Down and Enter add the highlighted component as a row, and the field is ready again.
TEST_F(SaleAreaTest, TheSearchAsYouTypeAddsTheChosenComponentAsARow) {
    const int maker = ManufacturerService(inst.db()).insertManufacturer("Kingmax");
    inst.lookups().loadTableStamps();
    inst.lookups().refreshManufacturers();
    inst.db().run("UPDATE component SET f_proizvodjac_Id=:m WHERE comp_id=:id",
                  {{"m", maker}, {"id", ram}});
    openSale().show();
    area->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(area.get()));
    QuickComponentSearch *search = area->quickSearch();
    QTest::keyClick(search, Qt::Key_E, Qt::ControlModifier);
    ASSERT_EQ(QApplication::focusWidget(), search);
    // searchNow runs the search without waiting for the typing pause. Each name is the part of the
    // result text before the first three-space gap.
    const auto found = [&](const char *typed) {
        search->clear();
        QTest::keyClicks(search, typed);
        search->searchNow();
        QStringList names;
        for (int i = 0; i < search->resultList()->count(); ++i)
            names << search->resultList()->item(i)->text().section("   ", 0, 0);
        return names;
    };
    // Name matches come in name order. The "22" finds the HDD through its bar code 222, and an
    // empty result hides the list.
    EXPECT_EQ(found("tb"), (QStringList{"HDD 2TB", "SSD 1TB"}));
    EXPECT_EQ(found("22"), QStringList{"HDD 2TB"});
    EXPECT_EQ(found("king"), QStringList{"DDR4 8GB"});
    EXPECT_EQ(found("nothing like it"), QStringList{});
    EXPECT_TRUE(search->resultList()->isHidden());

    found("tb");
    // After Down, Enter adds SSD 1TB, the second name found. The field is then cleared, the list
    // hidden and focus kept in the field.
    QTest::keyClick(search, Qt::Key_Down);
    QTest::keyClick(search, Qt::Key_Return);
    EXPECT_EQ(chosenRows(), QStringList{"cbOut1: SSD 1TB x1"});
    EXPECT_TRUE(search->text().isEmpty());
    EXPECT_TRUE(search->resultList()->isHidden());
    EXPECT_EQ(QApplication::focusWidget(), search);
    // Enter right after typing, before the pause ends, takes the first found.
    QTest::keyClicks(search, "ddr");
    QTest::keyClick(search, Qt::Key_Return);
    EXPECT_EQ(chosenRows(), (QStringList{"cbOut1: SSD 1TB x1", "cbOut3: DDR4 8GB x1"}));
}

// Ctrl+Z takes back the rows in the reverse order they were filled: a scan that raised a
// quantity lowers it again, a placed component leaves its row empty.
TEST_F(SaleAreaTest, CtrlZTakesBackTheLastRowStep) {
    openSale().show();
    area->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(area.get()));
    choose("cbOut1", "SSD 1TB");
    scan("333");
    scan("333");
    scan("222");
    ASSERT_EQ(chosenRows(),
              (QStringList{"cbOut1: SSD 1TB x1", "cbOut3: DDR4 8GB x2", "cbOutAll1: HDD 2TB x1"}));
    SaleRowBox *disks = row("cbOut1");
    disks->setFocus();
    const auto undo = [&] {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
    };
    undo();
    EXPECT_EQ(chosenRows(), (QStringList{"cbOut1: SSD 1TB x1", "cbOut3: DDR4 8GB x2"}));
    undo();
    EXPECT_EQ(chosenRows(), (QStringList{"cbOut1: SSD 1TB x1", "cbOut3: DDR4 8GB x1"}));
    EXPECT_EQ(total(), "140.00");
    undo();
    undo();
    EXPECT_TRUE(chosenRows().isEmpty());
    EXPECT_EQ(total(), "0.00");
    // Returns false when there is no step left to undo.
    EXPECT_FALSE(area->takeBackLastRowStep());
}

// A stored invoice with a credit note keeps what went back: its delete is refused with the
// reason and the return is offered instead, and the return button takes goods back.
TEST_F(SaleAreaTest, ACreditedInvoiceOffersAReturnInsteadOfADelete) {
    const int id = storeSale({{ssd, 2}});
    inst.db().run("UPDATE comp_out SET samoSuma=200, suma=200");
    CreditNoteDraft draft;
    draft.saleId = id;
    draft.number = "CN-1";
    draft.date = QDate(2024, 3, 20);
    draft.reason = "Wrong size";
    draft.lines = {{ssd, 100, 0, 1}};
    CreditNoteService(inst.db(), inst.adminId(), {}).save(draft);
    ASSERT_EQ(stockOf(ssd), 9);
    openSale();
    area->openStoredSale(id);
    EXPECT_TRUE(in<QPushButton>("btnOutReturn")->isVisibleTo(area.get()));

    // The first "yes" confirms the delete, which is refused because of the note. The second "yes"
    // accepts the return offered in its place.
    dialogs.yesNoAnswers.enqueue(true); // delete it
    dialogs.yesNoAnswers.enqueue(true); // then take goods back instead
    dialogs.dialogAnswers.enqueue([](QDialog &shown) {
        auto *lines = childNamed<QTableWidget>(&shown, "gridReturnLines");
        // The fifth column of the first return line shows how many can still go back: 2 sold less
        // 1 returned.
        EXPECT_EQ(lines->item(0, 4)->text(), "1"); // one of two can still go back
        shown.reject();
    });
    click("btnDeleteOut");
    ASSERT_EQ(dialogs.questions.size(), 2);
    EXPECT_EQ(dialogs.questions.last(), lang(LanguageLine::InvoiceHasCreditNote) + "\n\n" +
                                            lang(LanguageLine::QuestionOpenReturn));
    EXPECT_EQ(dialogs.openedDialogs, QStringList{"fCreditNote"});
    EXPECT_EQ(count("SELECT count(*) FROM comp_out"), 1);
    EXPECT_EQ(stockOf(ssd), 9);

    // Nor can it lose pieces.
    row("cbOut1")->setQuantity(1);
    dialogs.yesNoAnswers.enqueue(false); // leave the customers alone
    dialogs.yesNoAnswers.enqueue(false); // no return now
    click("btnOutProdaj");
    EXPECT_TRUE(dialogs.questions.last().startsWith(
        lang(LanguageLine::ResaveBelowReturned).arg("SSD 1TB").arg(2)));
    EXPECT_EQ(storedLines(id).at(0).quantity, 2);
}

} // namespace
