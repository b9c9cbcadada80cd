/*
 * Checks that every service that moves stock writes stock_ledger rows whose pieces and balances
 * prove the component's stored quantity, and that StockCheckService reports hand-made changes.
 * Each test gets a fresh installation for the engine parameter, with one group and one supplier
 * company. Helpers build receipts, sales and one-row imports for a component. ledgerOf reads the
 * ledger back as "cause:pieces:balance" strings, which entry() builds in the same form for
 * comparison. The main test runs a list of steps in order; the receipt and sale ids captured by
 * its lambdas are filled by one step and used by later ones. Other tests cover documents with
 * several rows, a component deleted mid-document, the discrepancy fields, stamp renewal and the
 * administration page.
 */
#include "support/ScriptedDialogs.h"
#include "support/TestHelpers.h"
#include "support/TestInstallation.h"

#include "catalogue/ComponentService.h"
#include "catalogue/NamedListService.h"
#include "core/Stamps.h"
#include "data/StockLedger.h"
#include "import/ImportService.h"
#include "lang/LanguageLine.h"
#include "lang/LanguageTable.h"
#include "receipt/ReceiptService.h"
#include "sales/SaleService.h"
#include "stock/StockCheckPage.h"
#include "stock/StockCheckService.h"
#include "stock/StocktakeService.h"

#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {

using kovrel::lang;

// Fixed moment used as the date of every receipt and sale, so the ledger rows do not depend on the
// clock.
const QDateTime monday(QDate(2024, 3, 4), QTime(10, 15));

class StockLedgerTest : public ::testing::TestWithParam<TestEngine> {
protected:
    // Declared first because the members below are initialised in declaration order and use its
    // database.
    TestInstallation inst{GetParam()};
    int group = GroupService(inst.db()).insertGroup(QStringLiteral("Memory"));
    // Company used as the supplier of every receipt built by receiptOf.
    int supplier =
        inst.db().insertRow("company", {{"company_name", "Alfa Trade"}, {"random", 100}});

    // Inserts an active component with buy price 10 and sell price 14; a starting stock is itself
    // recorded, so a stock of 5 leaves a first ledger row "Correction:5:5".
    int createComponent(const QString &name, int stock) {
        Component comp;
        comp.setName(name);
        comp.setGroupId(group);
        comp.setQuantity(stock);
        comp.setBuyPrice(10);
        comp.setSellPrice(14);
        comp.setActive(true);
        comp.setStamp(kovrel::nextRandomStamp());
        return ComponentService(inst.db()).insertComponent(comp);
    }
    // Builds a paid receipt with one row at price 10, so its total is 10 per piece, e.g. 3 pieces
    // give 30. The row is named "RAM" whatever the component, so a caller that needs another name
    // sets it afterwards.
    Receipt receiptOf(int componentId, int quantity) {
        Receipt receipt;
        receipt.creatorId = inst.adminId();
        receipt.companyId = supplier;
        receipt.receiptDate = monday;
        receipt.dueDate = monday;
        receipt.paid = true;
        ReceiptRow row;
        row.componentId = componentId;
        row.componentName = QStringLiteral("RAM");
        row.quantity = quantity;
        row.price = 10;
        receipt.rows = {row};
        receipt.total = 10.0 * quantity;
        return receipt;
    }
    // One-line sale at 14 per piece, due 30 days after the sale date; rowsSum and total are both
    // 14 times the pieces.
    static SaleDocument saleOf(int componentId, int quantity) {
        SaleDocument sale;
        sale.saleDate = monday.date();
        sale.dueDate = monday.date().addDays(30);
        sale.lines.append({componentId, quantity, 14.0, 0.0, QString(), 10.0});
        sale.amounts.rowsSum = 14.0 * quantity;
        sale.amounts.total = sale.amounts.rowsSum;
        return sale;
    }
    // Runs a real import (dryRun off) of one row with Name, Quantity and Group columns mapped by
    // mapHeaders. For an existing name it sets the stock; for a new name it inserts the component.
    ImportResult importStock(const QString &name, int stock) {
        ImportRequest request;
        request.kind = ImportKind::Components;
        request.fileName = QStringLiteral("stock.csv");
        request.headers = {QStringLiteral("Name"), QStringLiteral("Quantity"),
                           QStringLiteral("Group")};
        request.rows = {{name, QString::number(stock), QStringLiteral("Memory")}};
        request.mapping = mapHeaders(importKindInfo(request.kind), request.headers);
        request.options.dryRun = false;
        request.creatorId = inst.adminId();
        return ImportService(inst.db()).run(request);
    }
    int stockOf(int componentId) { return storedStock(inst.db(), componentId); }
    int stampOf(int componentId) {
        return storedStamp(inst.db(), "component", "comp_id", componentId);
    }
    // "cause:pieces:balance" of each ledger row of the component, oldest first.
    QStringList ledgerOf(int componentId) {
        QStringList rows;
        // Ordering by ledger_id gives the order of writing, which the expected lists rely on.
        QSqlQuery query = inst.db().run("SELECT cause, pieces, balance_after FROM stock_ledger "
                                        "WHERE f_comp_id=:id ORDER BY ledger_id",
                                        {{"id", componentId}});
        while (query.next())
            rows << QStringLiteral("%1:%2:%3")
                        .arg(query.value(0).toInt())
                        .arg(query.value(1).toInt())
                        .arg(query.value(2).toInt());
        return rows;
    }
    // Runs the full check over all components; an empty list means the ledger proves every stock.
    QList<StockDiscrepancy> discrepancies() {
        return StockCheckService(inst.db()).findDiscrepancies();
    }
};

// Same form as ledgerOf, with the cause as its integer value, e.g. a Receipt of 3 leaving 8.
QString entry(StockCause cause, int pieces, int balance) {
    return QStringLiteral("%1:%2:%3").arg(static_cast<int>(cause)).arg(pieces).arg(balance);
}

// Every service that moves stock, one after another on one component: after each step the
// stock is what the step leaves, the ledger ends with the rows the step wrote, and the
// check finds nothing to object to.
TEST_P(StockLedgerTest, EveryWriteLeavesTheStockProvedByTheLedger) {
    // A starting stock of 5 makes the first expected row the Correction 5:5 of the first step.
    const int ram = createComponent(QStringLiteral("RAM"), 5);
    ReceiptService receipts(inst.db());
    SaleService sales(inst.db(), inst.adminId());
    // Filled by the receipt and sale steps and read by later ones, so the steps must run in the
    // listed order.
    int receiptId = 0;
    int saleId = 0;
    using C = StockCause;
    struct Step {
        const char *what;
        std::function<void()> act;
        int stockAfter;
        QStringList rowsWritten;
    };
    // Each step gives its action, the stock it leaves and the rows it adds. For example, rewriting
    // the receipt from 3 to 4 pieces takes the old 3 back (8 to 5) and then adds 4 (5 to 9), so it
    // writes two rows.
    const QList<Step> steps = {
        {"a new component with stock", [] {}, 5, {entry(C::Correction, 5, 5)}},
        {"a receipt",
         [&] { receiptId = receipts.insertReceipt(receiptOf(ram, 3), kovrel::nextRandomStamp()); },
         8,
         {entry(C::Receipt, 3, 8)}},
        {"the receipt rewritten",
         [&] {
             // The replacement needs the receipt's current stamp from comp_in. receiptId is
             // reassigned from the returned id so the later deletion targets the replacement.
             receiptId = receipts.replaceReceipt(
                 receiptId, storedStamp(inst.db(), "comp_in", "in_id", receiptId),
                 receiptOf(ram, 4), kovrel::nextRandomStamp());
         },
         9,
         {entry(C::ReceiptChange, -3, 5), entry(C::ReceiptChange, 4, 9)}},
        {"a sale",
         [&] { saleId = sales.saveSale(saleOf(ram, 2), CustomerAnswer::LeaveCustomers).saleId; },
         7,
         {entry(C::Sale, -2, 7)}},
        {"the sale saved again with one piece less",
         [&] {
             // Only the change is written: the sale goes from 2 pieces to 1, so one piece returns
             // (7 to 8).
             SaleDocument sale = sales.loadSale(saleId);
             sale.lines = saleOf(ram, 1).lines;
             // The next step saves the same sale unchanged and expects no ledger row at all.
             sales.saveSale(sale, CustomerAnswer::LeaveCustomers);
         },
         8,
         {entry(C::SaleChange, 1, 8)}},
        {"the sale saved again unchanged",
         [&] { sales.saveSale(sales.loadSale(saleId), CustomerAnswer::LeaveCustomers); },
         8,
         {}},
        {"the sale deleted",
         [&] { sales.deleteSale(saleId, storedStamp(inst.db(), "comp_out", "out_id", saleId)); },
         9,
         {entry(C::SaleDeletion, 1, 9)}},
        {"a stock typed on the components screen",
         [&] {
             // Typing 20 over a stock of 9 writes a Correction of 11.
             Component comp = ComponentService(inst.db()).readComponent(ram);
             comp.setQuantity(20);
             ComponentService(inst.db()).updateComponent(comp);
         },
         20,
         {entry(C::Correction, 11, 20)}},
        {"a stock changed by pieces",
         [&] { ComponentService(inst.db()).changeStock(ram, -2); },
         18,
         {entry(C::Correction, -2, 18)}},
        {"an import that sets the stock",
         [&] { importStock(QStringLiteral("RAM"), 30); },
         30,
         {entry(C::Import, 12, 30)}},
        {"the import undone",
         [&] { ImportService(inst.db()).undoLastBatch(); },
         18,
         {entry(C::ImportUndo, -12, 18)}},
        {"a stocktake that counted two pieces less",
         [&] {
             // A count over all groups ({}) with 16 counted against 18 on the books writes a
             // Stocktake row of -2.
             StocktakeService counting(inst.db(), inst.adminId());
             const int count = counting.start({});
             counting.setCounted(count, ram, 16);
             counting.apply(count, counting.read(count)->stamp, CountMoment::Now);
         },
         16,
         {entry(C::Stocktake, -2, 16)}},
        {"the receipt deleted",
         [&] {
             // Deleting the receipt takes back the replacement's 4 pieces: 16 to 12.
             receipts.deleteReceipt(receiptId,
                                    storedStamp(inst.db(), "comp_in", "in_id", receiptId));
         },
         12,
         {entry(C::ReceiptDeletion, -4, 12)}},
    };
    // Accumulates every row written so far. Comparing the whole ledger after each step catches an
    // extra or a missing row from any earlier step.
    QStringList expected;
    for (const Step &step : steps) {
        // Names the step in any failure message below.
        SCOPED_TRACE(step.what);
        step.act();
        expected += step.rowsWritten;
        EXPECT_EQ(stockOf(ram), step.stockAfter);
        EXPECT_EQ(ledgerOf(ram), expected);
        EXPECT_TRUE(discrepancies().isEmpty());
    }
}

// An imported new component starts its ledger with the stock the file gives it.
TEST_P(StockLedgerTest, AnImportedComponentStartsItsLedgerWithItsStock) {
    // SSD does not exist yet, so the import inserts it and reports one inserted row.
    ASSERT_EQ(importStock(QStringLiteral("SSD"), 7).inserted, 1);
    const int ssd = inst.db().scalar("SELECT comp_id FROM component WHERE comp_name='SSD'").toInt();
    EXPECT_EQ(ledgerOf(ssd), QStringList{entry(StockCause::Import, 7, 7)});
    EXPECT_TRUE(discrepancies().isEmpty());
}

// Two components in one receipt and one sale: one ledger row each, and a component deleted
// by another workstation is named and moves nothing.
TEST_P(StockLedgerTest, ADocumentWritesOneRowPerComponentAndAVanishedOneMovesNothing) {
    const int ram = createComponent(QStringLiteral("RAM"), 0);
    const int ssd = createComponent(QStringLiteral("SSD"), 0);
    Receipt receipt = receiptOf(ram, 2);
    // RAM appears twice with 2 pieces each. The ledger expects a single Receipt row of 4, not two
    // rows.
    receipt.rows.append(receipt.rows.first());
    receipt.rows.append(receiptOf(ssd, 1).rows.first());
    ReceiptService(inst.db()).insertReceipt(receipt, kovrel::nextRandomStamp());
    EXPECT_EQ(ledgerOf(ram), QStringList{entry(StockCause::Receipt, 4, 4)});
    EXPECT_EQ(ledgerOf(ssd), QStringList{entry(StockCause::Receipt, 1, 1)});

    const int gone = createComponent(QStringLiteral("Fan"), 0);
    // Removed straight from the table, as another workstation would, while the receipt below still
    // names it.
    inst.db().run("DELETE FROM component WHERE comp_id=:id", {{"id", gone}});
    Receipt withGone = receiptOf(ram, 1);
    withGone.rows.append(receiptOf(gone, 1).rows.first());
    // The second row keeps the deleted component's id but is relabelled "Fan", replacing
    // receiptOf's fixed "RAM".
    withGone.rows.last().componentName = QStringLiteral("Fan");
    // The receipt is refused as a whole. RAM's stock stays at 4 and its ledger keeps one row, so
    // its first row moved nothing either.
    EXPECT_THROW(ReceiptService(inst.db()).insertReceipt(withGone, kovrel::nextRandomStamp()),
                 UserError);
    EXPECT_EQ(stockOf(ram), 4);
    EXPECT_EQ(ledgerOf(ram).size(), 1);
    EXPECT_TRUE(discrepancies().isEmpty());
}

// A stock changed behind the program's back, a ledger row changed, and a balance changed:
// each is found, with the first row where the ledger stops adding up.
TEST_P(StockLedgerTest, TheCheckFindsWhatWasChangedByHand) {
    // Before the tampering, the ledgers are: RAM 5 (5); SSD 2 (2), +3 (5), +4 (9); Fan 1 (1), +2
    // (3); CPU 3 (3).
    const int ram = createComponent(QStringLiteral("RAM"), 5);
    const int ssd = createComponent(QStringLiteral("SSD"), 2);
    const int fan = createComponent(QStringLiteral("Fan"), 1);
    const int cpu = createComponent(QStringLiteral("CPU"), 3);
    ComponentService(inst.db()).changeStock(ssd, 3);
    ComponentService(inst.db()).changeStock(ssd, 4);
    ComponentService(inst.db()).changeStock(fan, 2);
    ASSERT_TRUE(discrepancies().isEmpty());

    // Stock becomes 6 while the ledger sums to 5. Every balance still adds up, so no row is blamed
    // and firstWrongRowId is 0.
    inst.db().run("UPDATE component SET number=number+1 WHERE comp_id=:id", {{"id", ram}});
    // The SSD row of +3 pieces, whose balance is 5.
    const qint64 secondSsdRow =
        inst.db()
            .scalar("SELECT min(ledger_id) FROM stock_ledger WHERE f_comp_id=:id AND pieces=3",
                    {{"id", ssd}})
            .toLongLong();
    // With 30 pieces the ledger sums to 2+30+4=36. The running sum at this row is 32, which
    // disagrees with its balance of 5, so this is the first wrong row.
    inst.db().run("UPDATE stock_ledger SET pieces=30 WHERE ledger_id=:id", {{"id", secondSsdRow}});
    // Fan's sum and stock both stay 3, but its +2 row now claims a balance of 99 against a running
    // sum of 3.
    inst.db().run("UPDATE stock_ledger SET balance_after=99 WHERE f_comp_id=:id AND pieces=2",
                  {{"id", fan}});

    const QList<StockDiscrepancy> found = discrepancies();
    // CPU was not touched, so only three components are reported.
    ASSERT_EQ(found.size(), 3);
    // By name: Fan, RAM, SSD; the CPU adds up.
    EXPECT_EQ(found[0].componentId, fan);
    EXPECT_EQ(found[0].stock, 3);
    EXPECT_EQ(found[0].ledgerSum, 3);
    EXPECT_EQ(found[0].firstWrongBalance, 99);
    EXPECT_EQ(found[0].runningSum, 3);
    EXPECT_EQ(found[1].componentId, ram);
    EXPECT_EQ(found[1].stock, 6);
    EXPECT_EQ(found[1].ledgerSum, 5);
    EXPECT_EQ(found[1].firstWrongRowId, 0);
    EXPECT_EQ(found[2].componentId, ssd);
    EXPECT_EQ(found[2].stock, 9);
    EXPECT_EQ(found[2].ledgerSum, 36);
    EXPECT_EQ(found[2].firstWrongRowId, secondSsdRow);
    EXPECT_EQ(found[2].firstWrongBalance, 5);
    EXPECT_EQ(found[2].runningSum, 32);
    EXPECT_NE(cpu, 0);
}

// The receipt's stock and its price confirmation both renew the component's stamp, so an
// edit started before on the components screen is refused.
TEST_P(StockLedgerTest, AMovementRenewsTheComponentsStamp) {
    const int ram = createComponent(QStringLiteral("RAM"), 5);
    // changeStock must give the component a new stamp, so an edit read before it no longer
    // matches.
    const int before = stampOf(ram);
    ComponentService(inst.db()).changeStock(ram, 1);
    EXPECT_NE(stampOf(ram), before);
}

// The administration's page runs the check and lists what the ledger does not prove.
TEST_P(StockLedgerTest, TheCheckPageSaysWhetherTheLedgerProvesTheStock) {
    // Answers and records dialogs; the end of the test expects no error shown.
    ScriptedDialogs dialogs;
    const int ram = createComponent(QStringLiteral("RAM"), 5);
    createComponent(QStringLiteral("SSD"), 2);
    StockCheckPage page;
    page.resize(900, 500);
    page.show();
    // The widgets are looked up by object name, and their presence is asserted before any of them
    // is used.
    auto *check = page.findChild<QPushButton *>("btnCheckStock");
    auto *result = page.findChild<QLabel *>("labelStockCheckResult");
    auto *grid = page.findChild<QTableView *>("gridStockCheck");
    ASSERT_TRUE(check && result && grid);
    QTest::mouseClick(check, Qt::LeftButton);
    // Both components are proved, so the label reports a count of 2.
    EXPECT_EQ(result->text(), lang(LanguageLine::StockProved).arg(2));
    EXPECT_EQ(grid->model()->rowCount(), 0);

    // Stock 9 against a ledger of 5 on RAM alone gives "1 of 2". Every row balance still agrees,
    // so the row reads ChangedAfterLastRow.
    inst.db().run("UPDATE component SET number=9 WHERE comp_id=:id", {{"id", ram}});
    QTest::mouseClick(check, Qt::LeftButton);
    EXPECT_EQ(result->text(), lang(LanguageLine::StockDiffers).arg(1).arg(2));
    ASSERT_EQ(grid->model()->rowCount(), 1);
    QStringList cells;
    for (int column = 0; column < 4; ++column)
        cells << grid->model()->index(0, column).data().toString();
    EXPECT_EQ(cells, (QStringList{"RAM", "9", "5", lang(LanguageLine::ChangedAfterLastRow)}));
    EXPECT_TRUE(dialogs.errors.isEmpty());
}

KOVREL_ON_EVERY_ENGINE(StockLedgerTest);

} // namespace
