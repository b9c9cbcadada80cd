/*
 * Checks StocktakeService and StocktakeDialog: starting a count over chosen groups; counting by
 * scan, by typing and from imported rows; and applying the counts through the ledger as the stock
 * stands now or as it stood at the start. It also covers what a count refuses, and drives the
 * dialog by keys and clicks through workbook export and import, applying and printed reports. Each
 * test gets a fresh installation for the engine parameter, with groups Memory and Disks and one
 * service whose open count is shared by every helper. The apply helper reads the count's current
 * stamp right before applying, so the stamp it passes always matches.
 */
#include "support/ScriptedDialogs.h"
#include "support/TestHelpers.h"
#include "support/TestInstallation.h"

#include "catalogue/ComponentService.h"
#include "catalogue/NamedListService.h"
#include "core/Errors.h"
#include "core/Stamps.h"
#include "data/StockLedger.h"
#include "lang/LanguageLine.h"
#include "lang/LanguageTable.h"
#include "sales/SaleService.h"
#include "stock/StockCheckService.h"
#include "stock/StocktakeDialog.h"
#include "stock/StocktakeService.h"

#include "core/AmountFormat.h"
#include "import/ImportFiles.h"

#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using kovrel::lang;

class StocktakeTest : public ::testing::TestWithParam<TestEngine> {
protected:
    TestInstallation inst{GetParam()};
    int memory = GroupService(inst.db()).insertGroup(QStringLiteral("Memory"));
    int disks = GroupService(inst.db()).insertGroup(QStringLiteral("Disks"));
    // One service for the whole test, so every helper works on the counts it starts.
    StocktakeService counting{inst.db(), inst.adminId()};

    int createComponent(const QString &name, int group, int stock, const QString &barCode = {}) {
        Component comp;
        comp.setName(name);
        comp.setGroupId(group);
        comp.setQuantity(stock);
        comp.setBarCode(barCode);
        comp.setBuyPrice(10);
        comp.setActive(true);
        comp.setStamp(kovrel::nextRandomStamp());
        return ComponentService(inst.db()).insertComponent(comp);
    }
    int stockOf(int componentId) { return storedStock(inst.db(), componentId); }
    // Passes the count's current stamp; a stale one makes apply throw RowChangedError, as
    // WhatACountRefuses shows.
    void apply(int count, CountMoment moment = CountMoment::Now) {
        counting.apply(count, counting.read(count)->stamp, moment);
    }
    // Sells today, moving the book stock between the start of a count and its apply.
    void sell(int componentId, int pieces) {
        SaleDocument sale;
        sale.saleDate = QDate::currentDate();
        sale.dueDate = sale.saleDate;
        sale.lines.append({componentId, pieces, 14.0, 0.0, QString(), 10.0});
        sale.amounts.rowsSum = sale.amounts.total = 14.0 * pieces;
        SaleService(inst.db(), inst.adminId()).saveSale(sale, CustomerAnswer::LeaveCustomers);
    }
};

// Scans count one piece each, typing sets the pieces, a workbook's rows count by bar code or
// name; applying moves each counted component to what was counted, through the ledger with
// the count's number, and leaves the components nobody counted.
TEST_P(StocktakeTest, CountedPiecesBecomeTheStock) {
    const int ram = createComponent("RAM", memory, 5, "4001");
    const int dimm = createComponent("DIMM", memory, 3, "4002");
    const int ecc = createComponent("ECC", memory, 8);
    const int spare = createComponent("Spare", memory, 2);
    const int ssd = createComponent("SSD", disks, 4, "5001");
    // The count covers only Memory, so SSD in Disks stays out of it.
    const int count = counting.start({memory});

    counting.countScanned(count, "4001");
    counting.countScanned(count, "4001");
    // Two scans plus a third with spaces around the code make 3 pieces counted.
    EXPECT_EQ(counting.countScanned(count, " 4001 ").counted, 3);
    // Typed as 0, DIMM is counted as none rather than left uncounted.
    counting.setCounted(count, dimm, 0);
    // The rows carry bar code, name, group and counted value. ECC is found by name whatever its
    // case and counted 9. The 4002 row with no value changes nothing, so DIMM stays 0. The errors
    // number the rows from the list index plus two, e.g. "Nothing" (third) is row 4 and "many"
    // (fourth) is row 5.
    EXPECT_EQ(counting.importCounts(count, {{"", "ecc", "Memory", "9"},
                                            {"4002", "", "", ""},
                                            {"", "Nothing", "", "1"},
                                            {"", "Spare", "", "many"}}),
              (QStringList{"4: " + lang(LanguageLine::NotInThisStocktake).arg("Nothing"),
                           "5: " + lang(LanguageLine::EnterWholeNumber)}));
    apply(count);

    // Spare's only row was refused, so it was never counted and keeps 2; SSD is outside the count
    // and keeps 4.
    EXPECT_EQ(stockOf(ram), 3);
    EXPECT_EQ(stockOf(dimm), 0);
    EXPECT_EQ(stockOf(ecc), 9);
    EXPECT_EQ(stockOf(spare), 2);
    EXPECT_EQ(stockOf(ssd), 4);
    // One Stocktake row per component counted, tagged with the count id: RAM -2, DIMM -3 and ECC
    // +1.
    EXPECT_EQ(inst.db()
                  .scalar("SELECT count(*) FROM stock_ledger WHERE cause=:cause AND "
                          "f_document_id=:count",
                          {{"cause", static_cast<int>(StockCause::Stocktake)}, {"count", count}})
                  .toInt(),
              3);
    EXPECT_TRUE(StockCheckService(inst.db()).findDiscrepancies().isEmpty());
    EXPECT_EQ(counting.read(count)->status, Stocktake::Status::Applied);
    // Applying closes the count, so none is open afterwards.
    EXPECT_FALSE(counting.openStocktake().has_value());
}

// Ten on the books when the count starts, nine on the shelf, then two sold before applying:
// counted as the stock stands now the stock becomes nine; counted as it stood at the start,
// one is missing and the sale comes on top, seven.
TEST_P(StocktakeTest, StockThatMovedDuringTheCountIsShownAndAdjustedAsChosen) {
    // Counted 9 against 10 at the start, then 2 sold. With Now, the stock becomes the 9 counted.
    // With AtStart, the difference 9−10 = −1 is applied to the 8 left, giving 7.
    const struct {
        CountMoment moment;
        int stockAfter;
    } cases[] = {{CountMoment::Now, 9}, {CountMoment::AtStart, 7}};
    for (const auto &c : cases) {
        // A new count over all groups per case, which can open because the previous case applied
        // its count; the name differs per case.
        const int ram = createComponent(QStringLiteral("RAM %1").arg(c.stockAfter), memory, 10);
        const int count = counting.start({});
        counting.setCounted(count, ram, 9);
        sell(ram, 2);
        // Lists the counted lines whose book stock changed since the start: 10 then, 8 now.
        const QList<StocktakeLine> moved = counting.movedSinceStart(count);
        ASSERT_EQ(moved.size(), 1);
        EXPECT_EQ(moved[0].bookAtStart, 10);
        EXPECT_EQ(moved[0].bookNow, 8);
        apply(count, c.moment);
        EXPECT_EQ(stockOf(ram), c.stockAfter);
        const StocktakeLine line = counting.lines(count).constFirst();
        EXPECT_EQ(line.bookAtApply, 8);
        // The adjustment is what apply moved from the 8 on the books: +1 for Now and −1 for
        // AtStart.
        EXPECT_EQ(line.adjustment, c.stockAfter - 8);
    }
    EXPECT_TRUE(StockCheckService(inst.db()).findDiscrepancies().isEmpty());
}

TEST_P(StocktakeTest, WhatACountRefuses) {
    const int ram = createComponent("RAM", memory, 5, "4001");
    createComponent("SSD", disks, 4, "5001");
    const int count = counting.start({memory});
    const auto refusal = [](const std::function<void()> &act) {
        try {
            act();
        } catch (const UserError &e) {
            return e.message();
        }
        return QString();
    };
    // A second count cannot start while this one is open.
    EXPECT_EQ(refusal([&] { counting.start({}); }), lang(LanguageLine::StocktakeAlreadyOpen));
    EXPECT_EQ(refusal([&] { counting.countScanned(count, "9999"); }),
              lang(LanguageLine::NoComponentWithBarCode).arg("9999"));
    // SSD exists but belongs to Disks, outside this count.
    EXPECT_EQ(refusal([&] { counting.countScanned(count, "5001"); }),
              lang(LanguageLine::NotInThisStocktake).arg("SSD"));
    EXPECT_EQ(refusal([&] { counting.setCounted(count, ram, -1); }),
              lang(LanguageLine::EnterWholeNumber));
    const int stamp = counting.read(count)->stamp;
    counting.apply(count, stamp, CountMoment::Now);
    // Applying renewed the count's stamp, so the old one is refused.
    EXPECT_THROW(counting.apply(count, stamp, CountMoment::Now), RowChangedError);
    EXPECT_EQ(refusal([&] { counting.countScanned(count, "4001"); }),
              lang(LanguageLine::StocktakeClosed));
    // With the first count applied a new one can start; cancelling it moves no stock, so RAM keeps
    // 5.
    const int next = counting.start({});
    counting.cancel(next, counting.read(next)->stamp);
    EXPECT_EQ(counting.read(next)->status, Stocktake::Status::Cancelled);
    EXPECT_EQ(stockOf(ram), 5);
}

// By keys, as a clerk counts the memory shelf: tick the group, start, scan three pieces of
// one component and type the pieces of another, apply, and print the differences.
TEST_P(StocktakeTest, CountAGroupByScanningApplyAndPrintTheReport) {
    // Supplies file names and yes/no answers in queue order and records questions, reports and
    // errors.
    ScriptedDialogs dialogs;
    const int ram = createComponent("RAM", memory, 5, "4001");
    const int ecc = createComponent("ECC", memory, 1, "4002");
    const int dimm = createComponent("DIMM", memory, 2, "4003");
    const int ssd = createComponent("SSD", disks, 4, "5001");
    StocktakeDialog dialog;
    dialog.show();
    auto *groups = dialog.findChild<QListWidget *>("listStocktakeGroups");
    ASSERT_NE(groups, nullptr);
    groups->setFocus();
    // Makes Memory current; the Space key ticks it.
    groups->setCurrentRow(groups->row(groups->findItems("Memory", Qt::MatchExactly).first()));
    QTest::keyClick(groups, Qt::Key_Space);
    QTest::mouseClick(dialog.findChild<QPushButton *>("btnStartStocktake"), Qt::LeftButton);

    auto *scan = dialog.findChild<QLineEdit *>("edStocktakeScan");
    ASSERT_TRUE(scan && scan->isVisible());
    for (int piece = 0; piece < 3; ++piece) {
        QTest::keyClicks(scan, "4001");
        QTest::keyClick(scan, Qt::Key_Return);
    }
    auto *grid = dialog.findChild<QTableView *>("gridStocktake");
    // Only the three Memory components are listed.
    ASSERT_EQ(grid->model()->rowCount(), 3); // the memory group only
    QTest::keyClicks(scan, "4002");
    // A scan selects ECC and counts it, but typing into the counted field sets its pieces to 4.
    QTest::keyClick(scan, Qt::Key_Return); // selects ECC
    auto *counted = dialog.findChild<QLineEdit *>("edStocktakeCounted");
    counted->clear();
    QTest::keyClicks(counted, "4");
    QTest::keyClick(counted, Qt::Key_Return);
    // The rows come in name order (DIMM, ECC, RAM), and column 3 holds the counted pieces: ECC 4,
    // RAM 3.
    EXPECT_EQ(grid->model()->index(1, 0).data().toString(), "ECC");
    EXPECT_EQ(grid->model()->index(1, 3).data().toString(), "4");
    EXPECT_EQ(grid->model()->index(2, 3).data().toString(), "3");

    // The count sheet as a workbook, and a filled one read back.
    const QString sheet = QDir(inst.home()).filePath("count.xlsx");
    // Answers the save dialog the export opens.
    dialogs.fileAnswers.enqueue(sheet);
    QTest::mouseClick(dialog.findChild<QPushButton *>("btnExportCountSheets"), Qt::LeftButton);
    const importfile::TableFile exported = importfile::readTableFile(sheet);
    // A header row plus one row per Memory component.
    ASSERT_EQ(exported.rows.size(), 4);
    EXPECT_EQ(exported.rows[0],
              (QStringList{lang(LanguageLine::BarCode), lang(LanguageLine::Component),
                           lang(LanguageLine::Group), lang(LanguageLine::Counted)}));
    EXPECT_EQ(exported.rows[1].mid(0, 3), (QStringList{"4003", "DIMM", "Memory"}));
    const QString filled = QDir(inst.home()).filePath("filled.csv");
    // A filled sheet that counts DIMM as 6.
    writeFile(filled, "Bar code,Component,Group,Counted\n4003,DIMM,Memory,6\n");
    dialogs.fileAnswers.enqueue(filled);
    QTest::mouseClick(dialog.findChild<QPushButton *>("btnImportCounts"), Qt::LeftButton);
    EXPECT_EQ(grid->model()->index(0, 3).data().toString(), "6");

    QTest::mouseClick(dialog.findChild<QPushButton *>("btnPrintCountSheets"), Qt::LeftButton);
    ASSERT_EQ(dialogs.reports.size(), 1);
    EXPECT_TRUE(dialogs.lastReportTexts().contains("4001"));

    // Answers yes to the single confirmation before applying.
    dialogs.yesNoAnswers.enqueue(true);
    QTest::mouseClick(dialog.findChild<QPushButton *>("btnApplyStocktake"), Qt::LeftButton);
    EXPECT_EQ(dialogs.questions.size(), 1);
    // Stocks become what was counted: RAM 5 to 3, ECC 1 to 4, DIMM 2 to 6; SSD, outside the count,
    // keeps 4.
    EXPECT_EQ(stockOf(ram), 3);
    EXPECT_EQ(stockOf(ecc), 4);
    EXPECT_EQ(stockOf(dimm), 6);
    EXPECT_EQ(stockOf(ssd), 4);

    QTest::mouseClick(dialog.findChild<QPushButton *>("btnPrintStocktakeReport"), Qt::LeftButton);
    ASSERT_EQ(dialogs.reports.size(), 2);
    const QStringList texts = dialogs.lastReportTexts();
    // The report shows RAM's −2 pieces; at buy price 10, ECC's +3 is worth 30 and RAM's −2 is
    // worth −20.
    for (const QString &expected :
         {QString("ECC"), QString("RAM"), QString("-2"), kovrel::formatAmount(30),
          kovrel::formatAmount(-20), kovrel::formatAmount(10)})
        EXPECT_TRUE(texts.contains(expected))
            << expected.toStdString() << " in " << texts.join('|').toStdString();
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.lastError().toStdString();
}

KOVREL_ON_EVERY_ENGINE(StocktakeTest);

} // namespace
