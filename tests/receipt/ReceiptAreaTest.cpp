/*
 * Drives the goods-receipt screen (ReceiptArea) and its receipt list (ReceiptOverviewArea) through
 * their widgets, which are looked up by object name, against a test installation database. SetUp
 * seeds two groups, one supplier company and two components, and sends status-bar text into a
 * field the tests read. Helpers pick combo entries, enter rows, read the row grid as pipe-joined
 * text and store receipts directly through ReceiptService. ScriptedDialogs records the errors,
 * questions, opened dialogs and reports the screens raise, and answers them from queues the tests
 * fill beforehand. The tests then check totals, stock, prices and change stamps in the database.
 */
#include "support/ScriptedDialogs.h"
#include "support/TestHelpers.h"
#include "support/TestInstallation.h"

#include "catalogue/ComponentService.h"
#include "core/InitFile.h"
#include "lang/LanguageLine.h"
#include "lang/LanguageTable.h"
#include "receipt/ReceiptArea.h"
#include "receipt/ReceiptOverviewArea.h"
#include "receipt/ReceiptService.h"
#include "ui/Messages.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

using kovrel::lang;

namespace {

class ReceiptScreens : public ::testing::Test {
protected:
    void SetUp() override {
        // The C locale gives numbers a '.' decimal point, so typed prices like "10.5" parse and
        // shown totals match expected strings such as "101.00".
        QLocale::setDefault(QLocale::c());
        // Settings are reset here and in TearDown, so a flag one test sets, like offerNewPrices,
        // does not reach the next test.
        initSettings() = InitSettings();
        // The "random" column is the row stamp the screens compare; a later test bumps it in
        // comp_in to act as another user's change.
        memory = inst.db().insertRow("grupe", {{"group_name", "Memory"}, {"random", 100}});
        disks = inst.db().insertRow("grupe", {{"group_name", "Disks"}, {"random", 100}});
        supplier =
            inst.db().insertRow("company", {{"company_name", "Alfa Trade"}, {"random", 100}});
        ram = addComponent("DDR4 8GB", memory, 10.25, 14, "860001");
        disk = addComponent("SSD 1TB", disks, 50, 65, "860002");
        // Runs after the inserts, so the lookups see the seeded tables as they now are.
        inst.lookups().loadTableStamps();
        // Keeps the last status message for the tests to check; TearDown removes the sink because
        // the lambda captures this fixture.
        kovrel::setStatusSink([this](const QString &text) { status = text; });
    }
    void TearDown() override {
        kovrel::setStatusSink({});
        initSettings() = InitSettings();
    }

    int addComponent(const QString &name, int group, double buy, double sell,
                     const QString &barCode) {
        return inst.db().insertRow("component", {{"comp_name", name},
                                                 {"buy_price", buy},
                                                 {"sell_price", sell},
                                                 {"f_group_id", group},
                                                 {"aktivna", 1},
                                                 {"barkod", barCode},
                                                 {"random", 500}});
    }
    int stockOf(int componentId) { return storedStock(inst.db(), componentId); }
    double priceOf(const char *column, int componentId) {
        return inst.db()
            .scalar(QStringLiteral("SELECT %1 FROM component WHERE comp_id=:id").arg(column),
                    {{"id", componentId}})
            .toDouble();
    }

    // Finds a child of the screen by object name through childNamed, so each test can reach any
    // widget without the screen exposing it.
    template <typename T> T *in(const char *name) { return childNamed<T>(area.get(), name); }
    // A label is tried first and a line edit second, so one helper reads both the read-only labels
    // and the editable fields.
    QString text(const char *name) {
        if (auto *label = area->findChild<QLabel *>(QString::fromLatin1(name)))
            return label->text();
        return in<QLineEdit>(name)->text();
    }
    // Selects an entry by its visible text and then emits activated by hand, because Qt emits
    // activated only on a user choice, not on setCurrentIndex.
    void choose(const char *comboName, const QString &entry) {
        auto *combo = in<QComboBox>(comboName);
        const int index = combo->findText(entry);
        ASSERT_GE(index, 0) << comboName << " lacks " << entry.toStdString();
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }
    void click(const char *button) { in<QPushButton>(button)->click(); }
    // Enters one row: the component, the quantity, the price as typed, then Add.
    void enterRow(const QString &component, int quantity, const QString &price) {
        choose("cbInComponent", component);
        in<QSpinBox>("edInCol")->setValue(quantity);
        in<QLineEdit>("edInBuyPrice")->setText(price);
        click("btnInAddRow");
    }
    // Emits cellClicked directly, so a row is selected without needing the grid's on-screen
    // geometry.
    void clickRow(int row) { emit in<QTableWidget>("gridIn")->cellClicked(row, 0); }
    // Each row becomes its cells joined by '|'; the last cell holds the serial numbers, so a row
    // without serials ends in '|', as in "DDR4 8GB|2|10.5|21.00|".
    QStringList gridRows() {
        QStringList rows;
        auto *grid = in<QTableWidget>("gridIn");
        for (int r = 0; r < grid->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < grid->columnCount(); ++c)
                cells << grid->item(r, c)->text();
            rows << cells.join(u'|');
        }
        return rows;
    }
    // Stores a receipt without going through the screen; the total is quantity times 10.25 plus
    // 50, so storedReceipt(4) gives 91.
    int storedReceipt(int quantity) {
        Receipt receipt;
        receipt.creatorId = inst.adminId();
        receipt.companyId = supplier;
        receipt.receiptDate = QDateTime(QDate(2024, 5, 6), QTime(9, 30));
        receipt.dueDate = QDateTime(QDate(2024, 6, 6), QTime(0, 0));
        receipt.rows = {{ram, "DDR4 8GB", quantity, 10.25, {}}, {disk, "SSD 1TB", 1, 50, {}}};
        receipt.total = quantity * 10.25 + 50;
        return ReceiptService(inst.db()).insertReceipt(receipt, 4321);
    }
    // The language is applied before opening, so labels and button texts carry the lang() strings
    // the tests compare.
    void openArea() {
        area->applyLanguage();
        area->openArea();
    }

    TestInstallation inst;
    ScriptedDialogs dialogs;
    // Declared before the spy below: members are built in declaration order, and the spy needs the
    // screen to exist already.
    std::unique_ptr<ReceiptArea> area = std::make_unique<ReceiptArea>();
    // Records every workAreaRequested; its first argument is the panel name, such as "panelIn" for
    // a fresh receipt.
    QSignalSpy opened{area.get(), &WorkArea::workAreaRequested};
    QString status;
    int memory = 0, disks = 0, supplier = 0, ram = 0, disk = 0;
};

TEST_F(ReceiptScreens, RowsKeepTheRunningTotalAndTheSaveRaisesStock) {
    openArea();
    choose("cbInComponent", "DDR4 8GB");
    // The buy price is shown as stored, not rounded to two decimals.
    EXPECT_EQ(text("edInBuyPrice"), "10.25") << "the stored buy price, every digit";
    EXPECT_EQ(text("labelInTrenutnaKolicina"), "0");

    enterRow("DDR4 8GB", 2, "10.5");
    enterRow("SSD 1TB", 1, "50");
    // The same component entered again becomes a second row, not a merged one; 2*10.5 + 1*50 +
    // 3*10 = 101.
    enterRow("DDR4 8GB", 3, "10");
    EXPECT_EQ(text("labelInUkupno"), lang(LanguageLine::TotalPrefix) + "101.00");
    EXPECT_EQ(gridRows(), (QStringList{"DDR4 8GB|2|10.5|21.00|", "SSD 1TB|1|50|50.00|",
                                       "DDR4 8GB|3|10|30.00|"}));

    // Selecting a row takes it out of the grid total for editing: 101 - 50 = 51.
    clickRow(1);
    EXPECT_EQ(text("labelInUkupno"), lang(LanguageLine::TotalPrefix) + "51.00")
        << "the selected row is taken off";
    EXPECT_EQ(in<QComboBox>("cbInComponent")->currentText(), "SSD 1TB");
    EXPECT_EQ(text("edInBuyPrice"), "50");
    EXPECT_EQ(in<QPushButton>("btnInAddRow")->text(), lang(LanguageLine::Change));
    EXPECT_TRUE(in<QPushButton>("btnInDeleteRow")->isVisibleTo(area.get()));
    clickRow(2); // the first selection is stored back before the second is taken
    EXPECT_EQ(text("labelInUkupno"), lang(LanguageLine::TotalPrefix) + "71.00");
    // The selected row (DDR4, 3 pieces) was already taken off the total, so deleting it leaves 71
    // and two rows.
    click("btnInDeleteRow");
    EXPECT_EQ(text("labelInUkupno"), lang(LanguageLine::TotalPrefix) + "71.00");
    EXPECT_EQ(gridRows().size(), 2);
    EXPECT_FALSE(in<QPushButton>("btnInDeleteRow")->isVisibleTo(area.get()));

    choose("cbInCompany", "Alfa Trade");
    click("btnSaveIn");
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.lastError().toStdString();
    // Only the two remaining rows count: 2 pieces of RAM and 1 disk, 21 + 50 = 71 stored as the
    // sum.
    EXPECT_EQ(stockOf(ram), 2);
    EXPECT_EQ(stockOf(disk), 1);
    EXPECT_EQ(status, lang(LanguageLine::GoodsReceiptSaved));
    ASSERT_EQ(opened.size(), 1) << "a new empty receipt follows";
    EXPECT_EQ(opened.at(0).at(0).toString(), "panelIn");
    EXPECT_DOUBLE_EQ(inst.db().scalar("SELECT suma FROM comp_in").toDouble(), 71);
    // The paid box was never ticked, so the stored flag reads back as "f".
    EXPECT_EQ(inst.db().scalar("SELECT payed FROM comp_in").toString(), "f");
}

// A delivery without the mouse: Enter walks component, quantity and price and stores the row,
// Enter on a row of the list takes it out for editing, Ctrl+S saves the receipt.
TEST_F(ReceiptScreens, ADeliveryIsEnteredFromTheKeyboard) {
    openArea();
    // Keyboard focus and hasFocus checks need a shown, active window.
    area->show();
    area->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(area.get()));
    choose("cbInCompany", "Alfa Trade");
    auto *component = in<QComboBox>("cbInComponent");
    auto *price = in<QLineEdit>("edInBuyPrice");
    // Ctrl+A selects the existing text, so the typed text replaces it instead of being appended.
    const auto typeInto = [](QWidget *field, const char *text) {
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, text);
    };
    const struct {
        const char *name, *quantity, *price;
    } rows[] = {{"DDR4 8GB", "4", "10.25"}, {"SSD 1TB", "2", "50"}};
    for (const auto &row : rows) {
        choose("cbInComponent", row.name);
        component->setFocus();
        // Return in the component combo moves focus to the quantity field.
        QTest::keyClick(component, Qt::Key_Return);
        ASSERT_TRUE(in<QSpinBox>("edInCol")->hasFocus());
        typeInto(QApplication::focusWidget(), row.quantity);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_TRUE(price->hasFocus());
        typeInto(price, row.price);
        // Return in the price field adds the row and sends focus back to the component combo.
        QTest::keyClick(price, Qt::Key_Return);
        EXPECT_TRUE(component->hasFocus()) << "the next row starts at its component";
    }
    EXPECT_EQ(gridRows(), (QStringList{"DDR4 8GB|4|10.25|41.00|", "SSD 1TB|2|50|100.00|"}));

    auto *grid = in<QTableWidget>("gridIn");
    grid->setFocus();
    grid->setCurrentCell(1, 0);
    // Return on a grid row takes that row out for editing, like a click does.
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(in<QPushButton>("btnInAddRow")->text(), lang(LanguageLine::Change));
    EXPECT_EQ(component->currentText(), "SSD 1TB");
    typeInto(price, "50");
    // Return stores the edited row back, so both rows remain and the stock below is 4 and 2.
    QTest::keyClick(price, Qt::Key_Return);

    // Ctrl+S saves from whichever field has focus.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.lastError().toStdString();
    EXPECT_EQ(stockOf(ram), 4);
    EXPECT_EQ(stockOf(disk), 2);
}

// Scanning the pieces' serial numbers counts them: each scan is one more piece of the row,
// and the saved receipt knows every piece by its number.
TEST_F(ReceiptScreens, SerialNumbersScannedCountThePiecesOfTheRow) {
    openArea();
    choose("cbInCompany", "Alfa Trade");
    choose("cbInComponent", "SSD 1TB");
    auto *serials = in<QLineEdit>("edInSerials");
    serials->setFocus();
    // Each Return in the serial field adds one piece, so three scans set the quantity to 3.
    for (const char *serial : {"S-1", "S-2", "S-3"}) {
        QTest::keyClicks(serials, serial);
        QTest::keyClick(serials, Qt::Key_Return);
    }
    EXPECT_EQ(in<QSpinBox>("edInCol")->value(), 3);
    in<QLineEdit>("edInBuyPrice")->setText("50");
    click("btnInAddRow");
    // The row keeps its serials joined by ", " in the last column, and the serial field is emptied
    // for the next row.
    EXPECT_EQ(gridRows(), QStringList{"SSD 1TB|3|50|150.00|S-1, S-2, S-3"});
    EXPECT_TRUE(serials->text().isEmpty());
    click("btnSaveIn");
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.lastError().toStdString();
    EXPECT_EQ(stockOf(disk), 3);
    // Each scanned piece is stored with status 0 for the disk, three rows in all.
    EXPECT_EQ(inst.db()
                  .scalar("SELECT count(*) FROM serial_numbers WHERE f_comp_id=:c AND "
                          "status=0",
                          {{"c", disk}})
                  .toInt(),
              3);
}

TEST_F(ReceiptScreens, RefusedInputNamesItsFieldAndAddsNothing) {
    openArea();
    // Each case names the input, the button pressed, the one error expected and the widget that
    // must get focus afterwards.
    const struct {
        const char *what;
        QString component;
        int quantity;
        QString price;
        const char *button;
        QString error;
        const char *focused;
    } cases[] = {
        {"no component", "", 1, "5", "btnInAddRow", lang(LanguageLine::ChooseComponent),
         "cbInComponent"},
        {"price not a number", "SSD 1TB", 1, "5x", "btnInAddRow",
         lang(LanguageLine::PriceAndQuantityInvalid), "edInBuyPrice"},
        {"price 0", "SSD 1TB", 1, "0", "btnInAddRow", lang(LanguageLine::PriceAndQuantityInvalid),
         "edInBuyPrice"},
        {"quantity 0", "SSD 1TB", 0, "5", "btnInAddRow",
         lang(LanguageLine::PriceAndQuantityInvalid), "edInCol"},
        {"no company", "SSD 1TB", 1, "5", "btnSaveIn", lang(LanguageLine::ChooseSupplierCompany),
         "cbInCompany"},
        {"no rows", "SSD 1TB", 1, "5", "btnSaveIn", lang(LanguageLine::ReceiptHasNoRows),
         "cbInComponent"},
    };
    area->show();
    // The focus check in each case needs the screen to be the active window.
    QApplication::setActiveWindow(area.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(area.get()));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        dialogs.clear();
        // Only this case picks a supplier, so the save passes the company check and reaches the
        // empty-grid check.
        if (c.error == lang(LanguageLine::ReceiptHasNoRows))
            choose("cbInCompany", "Alfa Trade");
        if (c.component.isEmpty())
            in<QComboBox>("cbInComponent")->setCurrentIndex(0);
        else
            choose("cbInComponent", c.component);
        in<QSpinBox>("edInCol")->setValue(c.quantity);
        in<QLineEdit>("edInBuyPrice")->setText(c.price);
        click(c.button);
        EXPECT_EQ(dialogs.errors, QStringList{c.error});
        EXPECT_EQ(QApplication::focusWidget(), area->findChild<QWidget *>(c.focused));
        EXPECT_TRUE(gridRows().isEmpty());
    }
    // No refused case stored a receipt.
    EXPECT_EQ(inst.db().scalar("SELECT count(*) FROM comp_in").toInt(), 0);
}

TEST_F(ReceiptScreens, PriceCheckAsksForDifferingRowsBeforeTheSaveHoldsTheDatabase) {
    // With this setting, a save asks about every row whose price differs from the stored buy
    // price.
    initSettings().offerNewPrices = true;
    openArea();
    choose("cbInCompany", "Alfa Trade");
    enterRow("DDR4 8GB", 1, "10.25"); // the stored buy price: no question
    // 48 differs from the stored 50, so this row is the only one asked about.
    enterRow("SSD 1TB", 2, "48");
    std::unique_ptr<Database> otherWorkstation = inst.openSecondConnection();
    // A save of this screen holding the database would keep it waiting, then failing.
    otherWorkstation->dialect().setLockTimeout(otherWorkstation->connection(), 200);
    // The answer runs while the price dialog is open; it first checks that the dialog shows the
    // stored buy and sell prices, 50 and 65.
    dialogs.dialogAnswers.enqueue([&](QDialog &dialog) {
        EXPECT_EQ(childNamed<QLabel>(&dialog, "labCompName")->text(), "SSD 1TB");
        EXPECT_EQ(childNamed<QLineEdit>(&dialog, "edBuyPrice")->text(), "50");
        EXPECT_EQ(childNamed<QLineEdit>(&dialog, "edSellPrice")->text(), "65");
        // While the question is open another workstation saves a receipt of its own.
        Receipt other;
        other.creatorId = inst.adminId();
        other.companyId = supplier;
        other.receiptDate = other.dueDate = QDateTime::currentDateTime();
        other.rows = {{disk, "SSD 1TB", 5, 50, {}}};
        // The other connection's insert must succeed within its lock timeout, which shows the
        // screen holds no database lock while the question is open.
        EXPECT_EQ(failureOf([&] { ReceiptService(*otherWorkstation).insertReceipt(other, 1); }),
                  QString());
        childNamed<QLineEdit>(&dialog, "edBuyPrice")->setText("48");
        childNamed<QLineEdit>(&dialog, "edSellPrice")->setText("abc");
        childNamed<QPushButton>(&dialog, "btnChange")->click();
        // A sell price that is not a number leaves the dialog open and records EnterValidNumber,
        // checked after the save.
        EXPECT_EQ(dialog.result(), QDialog::Rejected) << "a price that is no number is refused";
        childNamed<QLineEdit>(&dialog, "edSellPrice")->setText("61.5");
        childNamed<QPushButton>(&dialog, "btnChange")->click();
    });
    click("btnSaveIn");
    EXPECT_EQ(dialogs.openedDialogs, QStringList{"NewPriceDialog"});
    EXPECT_EQ(dialogs.errors, QStringList{lang(LanguageLine::EnterValidNumber)});
    EXPECT_DOUBLE_EQ(priceOf("buy_price", disk), 48);
    EXPECT_DOUBLE_EQ(priceOf("sell_price", disk), 61.5);
    EXPECT_DOUBLE_EQ(priceOf("buy_price", ram), 10.25);
    // 2 pieces from this screen plus 5 from the other workstation.
    EXPECT_EQ(stockOf(disk), 7) << "both workstations' receipts count";

    // Closing the question keeps the stored prices.
    openArea();
    choose("cbInCompany", "Alfa Trade");
    // 40 differs from the stored 48, so the question is asked again; nothing is queued to answer
    // it, and the buy price stays 48.
    enterRow("SSD 1TB", 1, "40");
    dialogs.clear();
    click("btnSaveIn");
    EXPECT_EQ(dialogs.openedDialogs, QStringList{"NewPriceDialog"});
    EXPECT_DOUBLE_EQ(priceOf("buy_price", disk), 48);
    // The receipt is still saved: 7 + 1 = 8.
    EXPECT_EQ(stockOf(disk), 8);
}

TEST_F(ReceiptScreens, StoredReceiptOpensChangesToANewNumberAndRefusesAStaleStamp) {
    const int id = storedReceipt(4);
    QSignalSpy shown(area.get(), &WorkArea::showRequested);
    area->applyLanguage();
    // Opening a stored receipt asks to show the StoredReceipt screen and puts the receipt number
    // in the status bar.
    area->openStoredReceipt(id);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.at(0).at(0).value<Screen>(), Screen::StoredReceipt);
    EXPECT_EQ(status, lang(LanguageLine::GoodsReceiptNoPrefix) + QString::number(id));
    EXPECT_EQ(in<QComboBox>("cbInCompany")->currentText(), "Alfa Trade");
    EXPECT_EQ(in<QDateTimeEdit>("dtInEnter")->dateTime(),
              QDateTime(QDate(2024, 5, 6), QTime(9, 30)));
    EXPECT_FALSE(in<QCheckBox>("checkInPayed")->isChecked());
    EXPECT_TRUE(text("labelInImeRadnika").startsWith(lang(LanguageLine::EnteredByPrefix)));
    // 4 * 10.25 + 50 = 91.
    EXPECT_EQ(text("labelInUkupno"), lang(LanguageLine::TotalPrefix) + "91.00");
    EXPECT_EQ(gridRows(), (QStringList{"DDR4 8GB|4|10.25|41.00|", "SSD 1TB|1|50|50.00|"}));
    EXPECT_TRUE(in<QPushButton>("btnDeleteIn")->isVisibleTo(area.get()));
    EXPECT_TRUE(in<QPushButton>("btnInPrint")->isVisibleTo(area.get()));
    dialogs.reports.clear();
    // Printing yields one report that contains the receipt's number.
    click("btnInPrint");
    ASSERT_EQ(dialogs.reports.size(), 1);
    EXPECT_TRUE(dialogs.lastReportTexts().contains(lang(LanguageLine::DocumentNo) + " " +
                                                   QString::number(id)));

    clickRow(0);
    in<QSpinBox>("edInCol")->setValue(1);
    in<QCheckBox>("checkInPayed")->setChecked(true);
    // The receipt is stored under a new number; comp_in keeps a single row, whose in_id differs
    // from the old one.
    click("btnSaveIn"); // the row being edited goes back first
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.lastError().toStdString();
    EXPECT_EQ(stockOf(ram), 1);
    const int newNumber = inst.db().scalar("SELECT in_id FROM comp_in").toInt();
    EXPECT_NE(newNumber, id);
    ASSERT_EQ(dialogs.reports.size(), 2) << "the save ends with the receipt's preview";
    EXPECT_TRUE(dialogs.lastReportTexts().contains(lang(LanguageLine::DocumentNo) + " " +
                                                   QString::number(newNumber)));
    // The edited row now has 1 piece: 1 * 10.25 + 50 = 60.25.
    EXPECT_DOUBLE_EQ(inst.db().scalar("SELECT suma FROM comp_in").toDouble(), 60.25);

    // Another workstation changes the receipt after it was opened here.
    area->openStoredReceipt(newNumber);
    // Raising the stamp makes the opened copy stale, so the save is refused, a new empty receipt
    // is opened and stock stays at 1.
    inst.db().run("UPDATE comp_in SET random=random+1");
    opened.clear();
    click("btnSaveIn");
    EXPECT_EQ(dialogs.errors, QStringList{lang(LanguageLine::RecordChangedByAnotherUser)});
    ASSERT_EQ(opened.size(), 1) << "a new empty receipt follows";
    EXPECT_EQ(opened.at(0).at(0).toString(), "panelIn");
    EXPECT_EQ(stockOf(ram), 1);
}

TEST_F(ReceiptScreens, DeletingAStoredReceiptTakesItsStockOffAndOpensTheOverview) {
    const int id = storedReceipt(4);
    area->applyLanguage();
    area->openStoredReceipt(id);
    // A No answer leaves the receipt and its stock of 4 untouched.
    dialogs.yesNoAnswers.enqueue(false);
    click("btnDeleteIn");
    EXPECT_EQ(stockOf(ram), 4);
    EXPECT_EQ(dialogs.questions, QStringList{lang(LanguageLine::DeleteGoodsReceiptNo) + " " +
                                             QString::number(id) + "?"});
    dialogs.yesNoAnswers.enqueue(true);
    // A Yes answer removes both rows' stock and opens the overview panel.
    click("btnDeleteIn");
    EXPECT_EQ(stockOf(ram), 0);
    EXPECT_EQ(stockOf(disk), 0);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.at(0).at(0).toString(), "panelPregledIn");
}

TEST_F(ReceiptScreens, ScannedComponentIsSelectedInItsGroupAndCountedUp) {
    openArea();
    ComponentService components(inst.db());
    const Component scanned = *components.findComponentByBarcode("860002");
    // A scan selects the component's group, then the component, sets quantity 1 and fills the
    // stored buy price.
    area->showScannedComponent(scanned);
    EXPECT_EQ(in<QComboBox>("cbInGroup")->currentText(), "Disks");
    EXPECT_EQ(in<QComboBox>("cbInComponent")->currentText(), "SSD 1TB");
    EXPECT_EQ(in<QSpinBox>("edInCol")->value(), 1);
    EXPECT_EQ(text("edInBuyPrice"), "50");
    // Further scans of the same component count up, 1 to 3.
    area->showScannedComponent(scanned);
    area->showScannedComponent(scanned);
    EXPECT_EQ(in<QSpinBox>("edInCol")->value(), 3);
    // A scan of another component starts again at quantity 1.
    area->showScannedComponent(*components.findComponentByBarcode("860001"));
    EXPECT_EQ(in<QComboBox>("cbInGroup")->currentText(), "Memory");
    EXPECT_EQ(in<QComboBox>("cbInComponent")->currentText(), "DDR4 8GB");
    EXPECT_EQ(in<QSpinBox>("edInCol")->value(), 1);
}

TEST_F(ReceiptScreens, OverviewRefusesAReversedRangeAndOpensOnlyReceiptLines) {
    // Totals are 1*10.25 + 50 = 60.25 and 2*10.25 + 50 = 70.5, so the list sums to 130.75.
    const int first = storedReceipt(1);
    const int second = storedReceipt(2);
    ReceiptOverviewArea overview;
    overview.applyLanguage();
    overview.openArea(); // both date bounds start unchecked: every receipt
    auto *grid = childNamed<QTableView>(&overview, "gridPregledIn");
    ASSERT_EQ(grid->model()->rowCount(), 2);
    // The newest receipt is listed first.
    EXPECT_EQ(grid->model()->index(0, 0).data().toInt(), second);
    EXPECT_EQ(childNamed<QLabel>(&overview, "labPregledInUkupno")->text(),
              lang(LanguageLine::ReceiptsListedPrefix) + "2    " + lang(LanguageLine::TotalPrefix) +
                  "130.75");

    childNamed<QCheckBox>(&overview, "checkPregledInFrom")->setChecked(true);
    childNamed<QCheckBox>(&overview, "checkPregledInTo")->setChecked(true);
    auto *to = childNamed<QDateTimeEdit>(&overview, "dtPregledInTo");
    // The end date is one day before the start date, so the search is refused.
    to->setDateTime(
        childNamed<QDateTimeEdit>(&overview, "dtPregledInFrom")->dateTime().addDays(-1));
    childNamed<QPushButton>(&overview, "btnPregledInSearch")->click();
    EXPECT_EQ(dialogs.errors, QStringList{lang(LanguageLine::EndDateBeforeStartDate)});
    EXPECT_EQ(grid->model()->rowCount(), 2) << "the list stays as it was";

    QSignalSpy chosen(&overview, &ReceiptOverviewArea::receiptChosen);
    childNamed<QCheckBox>(&overview, "checkPregledInFrom")->setChecked(false);
    // Component mode lists one line per receipt row: two receipts of two rows give 4 lines, with
    // the name in column 2.
    childNamed<QCheckBox>(&overview, "checkPregledInViewComponenets")->setChecked(true);
    childNamed<QPushButton>(&overview, "btnPregledInSearch")->click();
    ASSERT_EQ(grid->model()->rowCount(), 4);
    EXPECT_FALSE(grid->isColumnHidden(2));
    EXPECT_EQ(grid->model()->index(0, 2).data().toString(), "DDR4 8GB");
    // Column 7 shows quantity x price; the first line is the second receipt's 2 pieces at 10.25.
    EXPECT_EQ(grid->model()->index(0, 7).data().toString(), "2x10.25");
    emit grid->clicked(grid->model()->index(0, 0));
    EXPECT_TRUE(chosen.isEmpty()) << "a click in row mode does nothing";

    childNamed<QCheckBox>(&overview, "checkPregledInViewComponenets")->setChecked(false);
    childNamed<QPushButton>(&overview, "btnPregledInSearch")->click();
    EXPECT_TRUE(grid->isColumnHidden(2));
    // Back in receipt mode, the second line is the older receipt, and a click there emits its id.
    emit grid->clicked(grid->model()->index(1, 0));
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen.at(0).at(0).toInt(), first);
}

} // namespace
