/*
 * Drives the claim, serial-search and serial-number screens by keys on one installation, with
 * ScriptedDialogs catching errors and printed reports instead of showing them. The fixture adds a
 * supplier, a group and an active disk with 12 months of warranty; helpers either key a receipt on
 * the goods receipt screen or insert it through ReceiptService, then sell WD-2 ten days ago so its
 * warranty still runs. Widgets are found by object name, so a test breaks if a screen renames one.
 * One test prints in Serbian and reads the text back from the PDF, so the language must be
 * restored before its checks.
 */
#include "claims/ClaimsDialog.h"
#include "claims/SerialSearchDialog.h"

#include "claims/ClaimService.h"
#include "core/Stamps.h"
#include "lang/LanguageLine.h"
#include "lang/LanguageLocale.h"
#include "lang/LanguageSetup.h"
#include "lang/LanguageTable.h"
#include "print/ReportOutput.h"
#include "receipt/ReceiptArea.h"
#include "receipt/ReceiptService.h"
#include "sales/SaleService.h"
#include "sales/SerialNumbersDialog.h"
#include "stock/StockCheckService.h"
#include "support/ScriptedDialogs.h"
#include "support/TestHelpers.h"
#include "support/TestInstallation.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

using kovrel::lang;

namespace {

// Not parameterised: these screens are tried on one engine only.
class ClaimsDialogTest : public ::testing::Test {
protected:
    TestInstallation inst;
    ScriptedDialogs dialogs;
    int supplier = inst.db().insertRow(
        "company", {{"company_name", "Distri d.o.o."}, {"random", 1}, {"warranty_months", 24}});
    int group = inst.db().insertRow("grupe", {{"group_name", "Disks"}, {"random", 1}});
    int disk = inst.db().insertRow("component", {{"comp_name", "Disk 4 TB"},
                                                 {"f_group_id", group},
                                                 {"aktivna", 1},
                                                 {"random", 1},
                                                 {"warranty_months", 12}});

    // The C locale makes numbers and dates format the same on any machine, and the table stamps
    // are loaded before any screen opens.
    void SetUp() override {
        QLocale::setDefault(QLocale::c());
        inst.lookups().loadTableStamps();
    }
    // setCurrentIndex alone does not emit activated, which Qt sends only for a user's choice, so
    // it is emitted by hand for screens that react to it. The assertion ends only this helper when
    // the entry is missing.
    static void choose(QWidget &screen, const char *comboName, const QString &entry) {
        auto *combo = childNamed<QComboBox>(&screen, comboName);
        const int index = combo->findText(entry);
        ASSERT_GE(index, 0) << comboName << " lacks " << entry.toStdString();
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }
    // The goods receipt screen by keys: three disks, each scanned by its serial number.
    void receiveThreeByScanning() {
        ReceiptArea area;
        area.applyLanguage();
        area.openArea();
        activate(area);
        choose(area, "cbInCompany", "Distri d.o.o.");
        choose(area, "cbInGroup", "Disks");
        choose(area, "cbInComponent", "Disk 4 TB");
        for (const char *serial : {"WD-1", "WD-2", "WD-3"})
            type(area, "edInSerials", serial, true);
        auto *price = childNamed<QLineEdit>(&area, "edInBuyPrice");
        price->setFocus();
        // Ctrl+A selects the price already in the field so the typed 60 replaces it rather than
        // being appended.
        QTest::keyClick(price, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(price, "60");
        QTest::keyClick(price, Qt::Key_Return);
        // Ctrl+S goes to whatever widget holds focus after Enter on the price.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
        ASSERT_TRUE(dialogs.errors.isEmpty()) << dialogs.lastError().toStdString();
    }
    void sellTheSecond() {
        SaleDocument sale;
        // Ten days ago, well within the disk's 12 months, so a claim on WD-2 is in warranty.
        sale.saleDate = QDate::currentDate().addDays(-10);
        sale.paid = true;
        sale.customer.name = "Ana";
        sale.lines = {{disk, 1, 100, 0, "WD-2", 60}};
        sale.amounts.rowsSum = sale.amounts.total = 100;
        SaleService(inst.db(), inst.adminId()).saveSale(sale, CustomerAnswer::LeaveCustomers);
    }

    void receiveThreeAndSellOne() {
        Receipt receipt;
        receipt.creatorId = inst.adminId();
        receipt.companyId = supplier;
        // Twenty days ago, so the receipt comes before the sale.
        receipt.receiptDate = QDate::currentDate().addDays(-20).startOfDay();
        receipt.paid = true;
        ReceiptRow row;
        row.componentId = disk;
        row.quantity = 3;
        row.price = 60;
        row.serials = {"WD-1", "WD-2", "WD-3"};
        receipt.rows = {row};
        receipt.total = 180;
        ReceiptService(inst.db()).insertReceipt(receipt, kovrel::nextRandomStamp());
        sellTheSecond();
    }
    // Key clicks reach only the focused widget of the active window, so every screen is activated
    // before typing.
    static void activate(QWidget &window) {
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    // Space on the focused button presses it as a user would.
    static void press(QWidget &window, const char *button) {
        auto *pushed = childNamed<QPushButton>(&window, button);
        pushed->setFocus();
        QTest::keyClick(pushed, Qt::Key_Space);
    }
    static void type(QWidget &window, const char *field, const QString &text, bool enter = false) {
        auto *edit = childNamed<QLineEdit>(&window, field);
        edit->setFocus();
        QTest::keyClicks(edit, text);
        if (enter)
            QTest::keyClick(edit, Qt::Key_Return);
    }
};

// Three pieces received on the receipt screen by scanning their serial numbers, one sold; the
// piece brought back is scanned, the claim taken in, sent to the supplier, replaced by a new
// piece and that one handed back, all by keys; the serial search then tells both pieces'
// stories and the stock adds up.
TEST_F(ClaimsDialogTest, AClaimFromTheCounterToTheSupplierAndBack) {
    receiveThreeByScanning();
    ASSERT_EQ(storedStock(inst.db(), disk), 3);
    sellTheSecond();
    dialogs.reports.clear();
    ClaimsDialog claims;
    activate(claims);
    // Scanned in lower case; the piece is still found, with its sale's customer and warranty
    // state.
    type(claims, "edClaimSerial", "wd-2", true);
    EXPECT_TRUE(childNamed<QLabel>(&claims, "labClaimPiece")->text().contains("Ana"));
    EXPECT_TRUE(childNamed<QLabel>(&claims, "labClaimPiece")
                    ->text()
                    .contains(lang(LanguageLine::InWarranty)));
    type(claims, "edClaimFault", "Clicks");
    type(claims, "edClaimAccessories", "Cable");
    // Ctrl+Return takes the claim in and prints its receipt, the first captured report.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ControlModifier);
    ASSERT_EQ(dialogs.reports.size(), 1) << "the claim receipt";
    const QString receipt = dialogs.lastReportTexts().join('|');
    for (const QString &expected : {QString("Clicks"), QString("Cable"), QString("WD-2"),
                                    QString("Disk 4 TB"), QString("Ana")})
        EXPECT_TRUE(receipt.contains(expected)) << expected.toStdString();

    auto *grid = childNamed<QTableView>(&claims, "gridClaims");
    ASSERT_EQ(grid->model()->rowCount(), 1);
    grid->selectRow(0);
    // Check, send and print must come in this order; the claim's status only allows each in turn.
    press(claims, "btnClaimCheck");
    press(claims, "btnClaimSend");
    press(claims, "btnPrintDispatchNote");
    ASSERT_EQ(dialogs.reports.size(), 2) << "the dispatch note";
    EXPECT_TRUE(dialogs.lastReportTexts().join('|').contains("WD-2"));
    auto *outcome = childNamed<QComboBox>(&claims, "cbClaimOutcome");
    outcome->setFocus();
    // One step down the outcome list moves from repaired to replaced.
    QTest::keyClick(outcome, Qt::Key_Down); // repaired -> replaced
    EXPECT_EQ(outcome->currentText(), lang(LanguageLine::ClaimReplaced));
    type(claims, "edClaimReplacement", "WD-9");
    // Back from the supplier puts WD-9 into stock, raising it to 3; handing it back takes it out
    // again.
    press(claims, "btnClaimBack");
    EXPECT_EQ(storedStock(inst.db(), disk), 3);
    press(claims, "btnClaimHandBack");
    EXPECT_EQ(storedStock(inst.db(), disk), 2);
    EXPECT_EQ(grid->model()->rowCount(), 0) << "no claim is open";
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.lastError().toStdString();

    SerialSearchDialog search;
    activate(search);
    type(search, "edSerialSearch", "WD-2", true);
    auto *tree = childNamed<QTreeWidget>(&search, "treeSerialStory");
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    QStringList story;
    for (int i = 0; i < tree->topLevelItem(0)->childCount(); ++i)
        story << tree->topLevelItem(0)->child(i)->text(1);
    EXPECT_TRUE(story.contains(lang(LanguageLine::SerialEventReplacedBy).arg("WD-9")))
        << story.join('|').toStdString();
    // The screen gave this claim the number "1".
    EXPECT_TRUE(story.contains(
        lang(LanguageLine::SerialEventClaim).arg("1", lang(LanguageLine::ClaimHandedBack))));
    type(search, "edSerialSearch", "", false);
    // keyClicks appends, so the field is cleared before the next serial is typed.
    childNamed<QLineEdit>(&search, "edSerialSearch")->clear();
    type(search, "edSerialSearch", "WD-9", true);
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    story.clear();
    for (int i = 0; i < tree->topLevelItem(0)->childCount(); ++i)
        story << tree->topLevelItem(0)->child(i)->text(1);
    EXPECT_TRUE(story.contains(lang(LanguageLine::SerialEventReplaces).arg("WD-2")));
    EXPECT_TRUE(story.join('|').contains("Ana")) << "the replacement took over the sale";
    EXPECT_TRUE(StockCheckService(inst.db()).findDiscrepancies().isEmpty());
}

// The claim receipt and the supplier's dispatch note in Serbian, as a reader's program reads
// them from the PDF.
TEST_F(ClaimsDialogTest, TheClaimReceiptAndTheDispatchNoteReadBackInSerbian) {
    receiveThreeAndSellOne();
    ClaimService service(inst.db(), inst.adminId());
    ClaimDraft draft;
    draft.number = "R-12";
    draft.date = QDate::currentDate();
    draft.serial = "WD-2";
    draft.fault = QString::fromUtf8("Ne pali se, čuje se klik");
    draft.accessories = "Kutija";
    Claim claim = service.open(draft);
    service.sendToSupplier(claim.id, claim.stamp, QDate::currentDate());

    // Serbian is loaded only for the printing below; English is restored before any check runs.
    kovrel::loadLanguage(KOVREL_SOURCE_DIR "/resources/language", "srpski.dat", 238);
    {
        ClaimsDialog claims;
        claims.show();
        auto *grid = childNamed<QTableView>(&claims, "gridClaims");
        ASSERT_EQ(grid->model()->rowCount(), 1);
        grid->selectRow(0);
        childNamed<QPushButton>(&claims, "btnPrintClaimReceipt")->click();
        childNamed<QPushButton>(&claims, "btnPrintDispatchNote")->click();
    }
    // The titles are read while Serbian is still loaded, since they must match the printed text.
    const QString receiptTitle = lang(LanguageLine::ClaimReceipt) + " R-12";
    const QString dispatchTitle = lang(LanguageLine::DispatchNote) + " - Distri d.o.o.";
    TestInstallation::loadEnglish();
    kovrel::setLoadedLanguage({});
    ASSERT_EQ(dialogs.reports.size(), 2);
    const struct {
        const char *file;
        QStringList expected;
    } papers[] = {
        {"claim.pdf",
         {receiptTitle, "WD-2", "Disk 4 TB", QString::fromUtf8("čuje se klik"), "Kutija", "Ana"}},
        {"dispatch.pdf", {dispatchTitle, "R-12", "WD-2", "Disk 4 TB"}},
    };
    for (int i = 0; i < 2; ++i) {
        const QString path = inst.home() + "/" + papers[i].file;
        // Each captured report is written to a PDF and its text read back; simplified collapses
        // the breaks PDF text extraction leaves between words.
        writeReportPdf(dialogs.reports.at(i).definition, dialogs.reports.at(i).pages, path);
        const QString text = pdfText(path).simplified();
        for (const QString &expected : papers[i].expected)
            EXPECT_TRUE(text.contains(expected))
                << papers[i].file << ": " << expected.toStdString() << " in " << text.toStdString();
    }
}

// At the sale the serial-number window offers the line's pieces in stock: a piece picked by
// Enter goes on the line and leaves the offer; a piece sold is never offered.
TEST_F(ClaimsDialogTest, PiecesInStockArePickedAtTheSale) {
    receiveThreeAndSellOne();
    SerialNumbersDialog serials;
    serials.list().upsert(SerialNumberList::keyOf(false, 1, disk), "Disk 4 TB");
    serials.refreshGrid();
    activate(serials);
    auto *grid = childNamed<QTableWidget>(&serials, "grid");
    // Makes the disk's line current so the offer fills with its pieces in stock.
    grid->setCurrentCell(0, 2);
    auto *offer = childNamed<QListWidget>(&serials, "listSerialsInStock");
    ASSERT_EQ(offer->count(), 2); // WD-2 is sold
    EXPECT_EQ(offer->item(0)->text(), "WD-1");
    offer->setFocus();
    // Row 1 is WD-3, since WD-1 comes first and the sold WD-2 is absent.
    offer->setCurrentRow(1);
    QTest::keyClick(offer, Qt::Key_Return);
    EXPECT_EQ(serials.list().entries().at(0).serialNumbers, "WD-3");
    ASSERT_EQ(offer->count(), 1);
    offer->setCurrentRow(0);
    QTest::keyClick(offer, Qt::Key_Return);
    // A second pick is appended after a comma, and the picked piece leaves the offer.
    EXPECT_EQ(serials.list().entries().at(0).serialNumbers, "WD-3, WD-1");
    EXPECT_EQ(offer->count(), 0);
}

} // namespace
