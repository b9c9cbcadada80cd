/*
 * Tests claims, serial-number tracking and warranty dates against every database engine the suite
 * offers, by driving the real services in the order a shop uses them: pieces are received by
 * serial number through ReceiptService, sold through SaleService, then taken in and moved step by
 * step through ClaimService. Each claim step takes the claim's current stamp and returns the
 * updated claim, whose stamp the next step needs. serialStories reads back what a piece went
 * through, while stock is read from its stored value and finally checked against the ledger by
 * StockCheckService. The fixture's group, supplier and disk carry different warranty months so
 * each date can be traced to its source.
 */
#include "claims/ClaimService.h"

#include "catalogue/NamedListService.h"
#include "core/Errors.h"
#include "core/Stamps.h"
#include "data/SerialRegistry.h"
#include "data/StockLedger.h"
#include "lang/LanguageLine.h"
#include "lang/LanguageTable.h"
#include "print/DocumentData.h"
#include "print/ReportText.h"
#include "receipt/ReceiptService.h"
#include "sales/CreditNoteService.h"
#include "sales/SaleService.h"
#include "stock/StockCheckService.h"
#include "support/TestHelpers.h"
#include "support/TestInstallation.h"

#include <gtest/gtest.h>

using kovrel::lang;

namespace {

// Receipts default to receiptDay and sales to saleDay; the supplier's warranty counts from the
// first and the customer's from the second, which is why their expected ends differ.
const QDate receiptDay(2026, 1, 10);
const QDate saleDay(2026, 1, 31);

// Parameterised by TestEngine, so KOVREL_ON_EVERY_ENGINE below runs every test once per engine.
class ClaimServiceTest : public ::testing::TestWithParam<TestEngine> {
protected:
    TestInstallation inst{GetParam()};
    int group = inst.db().insertRow(
        "grupe", {{"group_name", "Disks"}, {"random", 1}, {"warranty_months", 24}});
    // The supplier's 36 months differ from the group's 24, so a test can tell which terms a date
    // came from.
    int supplier = inst.db().insertRow(
        "company", {{"company_name", "Distri d.o.o."}, {"random", 1}, {"warranty_months", 36}});
    // Members initialise in declaration order, so inst exists before these rows are inserted and
    // group is already set when addComponent reads it.
    int disk = addComponent("Disk 4 TB");
    ClaimService claims{inst.db(), inst.adminId()};

    // With warrantyMonths left at 0 the component has no terms of its own and the group's months
    // apply, as the disk's 24-month end shows.
    int addComponent(const QString &name, int warrantyMonths = 0) {
        return inst.db().insertRow("component", {{"comp_name", name},
                                                 {"f_group_id", group},
                                                 {"buy_price", 60.0},
                                                 {"random", 1},
                                                 {"warranty_months", warrantyMonths}});
    }
    // One receipt row whose quantity is the number of serials, at 60 each; the total comes from
    // the row's own amount so header and rows agree. Returns the new receipt's id.
    int receive(int component, const QStringList &serials, const QDate &day = receiptDay) {
        Receipt receipt;
        receipt.creatorId = inst.adminId();
        receipt.companyId = supplier;
        receipt.receiptDate = day.startOfDay();
        receipt.paid = true;
        ReceiptRow row;
        row.componentId = component;
        row.quantity = static_cast<int>(serials.size());
        row.price = 60;
        row.serials = serials;
        receipt.rows = {row};
        receipt.total = row.amount();
        return ReceiptService(inst.db()).insertReceipt(receipt, kovrel::nextRandomStamp());
    }
    // The quantity is the count of serials parsed from the typed text, so "A-1, A-2" gives 2 and
    // an empty text gives 0; the total is 100 per piece. The customer's name and phone are what a
    // claim later copies from the sale.
    SaleDocument saleOf(int component, const QString &serials, const QDate &day = saleDay) {
        SaleDocument sale;
        sale.saleDate = day;
        sale.paid = true;
        sale.customer.name = "Ana";
        sale.customer.phone = "064 111";
        sale.lines = {{component, static_cast<int>(serialregistry::serialsIn(serials).size()), 100,
                       0, serials, 60}};
        sale.amounts.rowsSum = sale.amounts.total = 100.0 * sale.lines[0].quantity;
        return sale;
    }
    int sell(int component, const QString &serials, const QDate &day = saleDay) {
        return SaleService(inst.db(), inst.adminId())
            .saveSale(saleOf(component, serials, day), CustomerAnswer::LeaveCustomers)
            .saleId;
    }
    // The default claim date falls after saleDay and inside the group's 24 months, so a claim from
    // this draft is in warranty.
    ClaimDraft draft(const QString &serial, const QString &number = "R-1") {
        ClaimDraft d;
        d.number = number;
        d.date = QDate(2026, 6, 1);
        d.serial = serial;
        d.fault = "Clicks, not seen by the BIOS";
        d.accessories = "Box";
        return d;
    }
    // storedStock reads the component's stored stock; expectStockProved below checks that the
    // ledger's movements agree with it, an empty discrepancy list meaning they do.
    int stockOf(int component) { return storedStock(inst.db(), component); }
    QString statusOf(const QString &serial) {
        const QList<SerialStory> stories = claims.serialStories(serial);
        return stories.isEmpty() ? QString() : stories.first().status;
    }
    void expectStockProved() {
        EXPECT_TRUE(StockCheckService(inst.db()).findDiscrepancies().isEmpty());
    }
};

// Three disks received by serial number, one sold, brought back faulty, sent to the
// supplier, replaced by a new piece and the replacement handed to the customer: every step is
// in both pieces' stories, the replacement keeps the sale's warranty end, and stock adds up.
TEST_P(ClaimServiceTest, AFaultyPieceGoesToTheSupplierAndItsReplacementToTheCustomer) {
    const int receipt = receive(disk, {"WD-1", "WD-2", "WD-3"});
    ASSERT_EQ(stockOf(disk), 3);
    // Sold as "wd-2" but received as "WD-2": the serial is matched without regard to case.
    const int sale = sell(disk, "wd-2");
    ASSERT_EQ(stockOf(disk), 2);

    // Opening finds the piece's sale by its serial and copies the sale's id and customer into the
    // claim.
    Claim claim = claims.open(draft("WD-2"));
    EXPECT_EQ(claim.status, ClaimStatus::Received);
    EXPECT_EQ(claim.saleId, sale);
    EXPECT_EQ(claim.customerName, "Ana");
    EXPECT_EQ(claim.customerPhone, "064 111");
    EXPECT_TRUE(claim.inWarranty);
    EXPECT_EQ(claim.warrantyUntil, QDate(2028, 1, 31)); // the group's 24 months
    // A piece already on an open claim cannot get a second one; the message names the serial and
    // the claim that holds it.
    EXPECT_EQ(failureOf([&] { claims.open(draft("WD-2", "R-2")); }),
              lang(LanguageLine::SerialOnClaim).arg("WD-2", "R-1"));
    // A step taken out of order is refused, and the message names the claim's current status and
    // the status that was asked for.
    EXPECT_EQ(failureOf([&] {
                  claims.backFromSupplier(claim.id, claim.stamp, {}, ClaimOutcome::Repaired);
              }),
              lang(LanguageLine::ClaimStepRefused)
                  .arg(claimStatusText(ClaimStatus::Received),
                       claimStatusText(ClaimStatus::BackFromSupplier)));

    // Reassigning claim after each step carries the fresh stamp into the next call.
    claim = claims.check(claim.id, claim.stamp, QDate(2026, 6, 2));
    claim = claims.sendToSupplier(claim.id, claim.stamp, QDate(2026, 6, 3));
    EXPECT_EQ(claim.supplierName, "Distri d.o.o.");
    EXPECT_TRUE(claim.supplierInWarranty);
    // The supplier's 36 months count from the receipt day, not from the sale.
    EXPECT_EQ(claim.supplierWarrantyUntil, QDate(2029, 1, 10)); // the supplier's 36 months
    // The claim was sent 17 days before waiting.today, so it counts as waiting past 14 days but
    // not past 30.
    ClaimFilter waiting;
    waiting.today = QDate(2026, 6, 20);
    waiting.waitingDays = 14;
    EXPECT_EQ(claims.list(waiting).size(), 1);
    waiting.waitingDays = 30;
    EXPECT_TRUE(claims.list(waiting).isEmpty());

    // The Replaced outcome needs the serial of the replacement piece.
    EXPECT_EQ(failureOf([&] {
                  claims.backFromSupplier(claim.id, claim.stamp, {}, ClaimOutcome::Replaced);
              }),
              lang(LanguageLine::ReplacementSerialRequired));
    // The replacement WD-9 is received into stock, raising it from 2 to 3.
    claim = claims.backFromSupplier(claim.id, claim.stamp, QDate(2026, 6, 25),
                                    ClaimOutcome::Replaced, "WD-9");
    EXPECT_EQ(stockOf(disk), 3) << "the replacement enters stock";
    // Handing back moves the replacement out to the customer, so stock returns to 2.
    claim = claims.handBack(claim.id, claim.stamp, {QDate(2026, 6, 26), {}});
    EXPECT_EQ(claim.status, ClaimStatus::HandedBack);
    EXPECT_EQ(claim.replacementSerial, "WD-9");
    EXPECT_EQ(stockOf(disk), 2) << "and leaves it to the customer";
    EXPECT_TRUE(claims.list({}).isEmpty()) << "no claim is open";

    // The replacement takes over the original's sale, customer and both warranty ends rather than
    // starting new ones.
    const QList<SerialStory> replaced = claims.serialStories("WD-9");
    ASSERT_EQ(replaced.size(), 1);
    EXPECT_EQ(replaced.first().saleId, sale);
    EXPECT_EQ(replaced.first().customerName, "Ana");
    EXPECT_EQ(replaced.first().warrantyUntil, QDate(2028, 1, 31)) << "the sale's warranty end";
    EXPECT_EQ(replaced.first().supplierWarrantyUntil, QDate(2029, 1, 10));
    QStringList texts;
    for (const SerialStoryEvent &event : replaced.first().events)
        texts << event.text;
    EXPECT_EQ(texts, (QStringList{lang(LanguageLine::SerialEventReceived).arg("Distri d.o.o."),
                                  lang(LanguageLine::SerialEventReplaces).arg("WD-2")}));

    const QList<SerialStory> original = claims.serialStories("WD-2");
    ASSERT_EQ(original.size(), 1);
    EXPECT_EQ(original.first().receiptId, receipt);
    texts.clear();
    for (const SerialStoryEvent &event : original.first().events)
        texts << event.text;
    // One story event per claim status, each naming the claim number and the status text.
    const auto step = [](ClaimStatus status) {
        return lang(LanguageLine::SerialEventClaim).arg("R-1", claimStatusText(status));
    };
    // The original's story lists its receipt, its sale, every claim step in order and finally the
    // piece that replaced it.
    EXPECT_EQ(texts,
              (QStringList{lang(LanguageLine::SerialEventReceived).arg("Distri d.o.o."),
                           lang(LanguageLine::SerialEventSold).arg("Ana", QString::number(sale)),
                           step(ClaimStatus::Received), step(ClaimStatus::Checked),
                           step(ClaimStatus::SentToSupplier), step(ClaimStatus::BackFromSupplier),
                           step(ClaimStatus::HandedBack),
                           lang(LanguageLine::SerialEventReplacedBy).arg("WD-9")}));
    expectStockProved();
}

// A piece is sold once: a second sale of it, a sale of a piece on a claim, and a re-save or a
// delete that would drop a piece on a claim are refused; a piece taken back with a credit note
// can be sold again.
TEST_P(ClaimServiceTest, APieceCannotBeSoldTwiceOrWhileOnAClaim) {
    receive(disk, {"A-1", "A-2", "A-3"});
    // Two pieces on one sale line, typed comma-separated.
    const int first = sell(disk, "A-1, A-2");
    SaleService sales(inst.db(), inst.adminId());
    // Selling an already sold piece is refused whatever the case of its serial; the message names
    // the serial, the component and the sale that holds it.
    EXPECT_EQ(
        failureOf([&] { sales.saveSale(saleOf(disk, "a-1"), CustomerAnswer::LeaveCustomers); }),
        lang(LanguageLine::SerialSoldAlready).arg("A-1", "Disk 4 TB", QString::number(first)));
    claims.open(draft("A-2"));
    EXPECT_EQ(
        failureOf([&] { sales.saveSale(saleOf(disk, "A-2"), CustomerAnswer::LeaveCustomers); }),
        lang(LanguageLine::SerialOnClaim).arg("A-2", "R-1"));
    // Re-saving the sale without A-2 would release a piece that is on a claim, so it is refused
    // like the delete below.
    SaleDocument without = sales.loadSale(first);
    without.lines[0].serialNumbers = "A-1";
    without.lines[0].quantity = 1;
    EXPECT_EQ(failureOf([&] { sales.saveSale(without, CustomerAnswer::LeaveCustomers); }),
              lang(LanguageLine::SerialOnClaim).arg("A-2", "R-1"));
    EXPECT_EQ(failureOf([&] {
                  // storedStamp reads the sale's current stamp from comp_out, which deleteSale
                  // requires.
                  sales.deleteSale(first, storedStamp(inst.db(), "comp_out", "out_id", first));
              }),
              lang(LanguageLine::SerialOnClaim).arg("A-2", "R-1"));

    // Re-saved as it is (an instalment ticked), its pieces stay sold and tell no new story.
    const int events = inst.db().scalar("SELECT count(*) FROM serial_events").toInt();
    // An unchanged re-save must add no serial_events rows; counting before and after proves it.
    sales.saveSale(sales.loadSale(first), CustomerAnswer::LeaveCustomers);
    EXPECT_EQ(inst.db().scalar("SELECT count(*) FROM serial_events").toInt(), events);

    CreditNoteDraft back;
    back.saleId = first;
    back.number = "CN-1";
    back.date = QDate(2026, 2, 2);
    back.reason = "Not needed";
    back.lines = {{disk, 100, 0, 1, true, {"A-1"}}};
    // The credit note takes A-1 back, after which it can be sold again; failureOf returning an
    // empty string means no failure was raised.
    CreditNoteService(inst.db(), inst.adminId(), {}).save(back);
    EXPECT_EQ(failureOf([&] { sell(disk, "A-1", QDate(2026, 2, 3)); }), "");
    // A serial number never received is sold as typed (the screen asked first).
    EXPECT_EQ(serialregistry::unknownSerials(inst.db(), disk, {"A-3", "ZZ-1"}),
              QStringList{"ZZ-1"});
    // A serial never received is still accepted at the sale.
    EXPECT_EQ(failureOf([&] { sell(disk, "ZZ-1"); }), "");
    expectStockProved();
}

// The customer's warranty runs from the sale date for the component's months, else its
// group's, else the shop's; a month end stays a month end.
TEST_P(ClaimServiceTest, WarrantyEndsFallOnTheRightDayAcrossMonthEnds) {
    // 13 months of its own, overriding the group's 24.
    const int ownTerms = addComponent("SSD", 13);
    // No group and no months: only the shop's months, set per case below, can give this component
    // a warranty.
    const int noTerms = inst.db().insertRow("component", {{"comp_name", "Cable"}, {"random", 1}});
    const struct {
        const char *what;
        int component;
        QDate sold;
        int shopMonths;
        QDate until;
    } cases[] = {
        {"group's 24 from 31 January", disk, QDate(2026, 1, 31), 0, QDate(2028, 1, 31)},
        {"own 13 from 31 January", ownTerms, QDate(2023, 1, 31), 0, QDate(2024, 2, 29)},
        {"own 13 from 30 November", ownTerms, QDate(2025, 11, 30), 0, QDate(2026, 12, 30)},
        {"shop's 6 from 31 August", noTerms, QDate(2023, 8, 31), 6, QDate(2024, 2, 29)},
        {"no terms at all", noTerms, QDate(2023, 8, 31), 0, QDate()},
    };
    // n gives each case a fresh serial, W-1 to W-5, so the stories never mix.
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString serial = QString("W-%1").arg(++n);
        // A new SaleService per case so each case's shop months apply only to its own sale.
        SaleService sales(inst.db(), inst.adminId());
        sales.setShopWarrantyMonths(c.shopMonths);
        // 31 January plus 13 months has no 31st, so the end falls on the last day of February, the
        // 29th in a leap year; 30 November plus 13 months keeps the 30th.
        sales.saveSale(saleOf(c.component, serial, c.sold), CustomerAnswer::LeaveCustomers);
        const QList<SerialStory> stories = claims.serialStories(serial);
        ASSERT_EQ(stories.size(), 1);
        EXPECT_EQ(stories.first().warrantyUntil, c.until);
        EXPECT_EQ(stories.first().soldOn, c.sold);
    }
    // The invoice prints each line's warranty end under its component when asked: the sold
    // piece's own, or the sale date plus the component's months.
    const int withoutSerial =
        SaleService(inst.db(), inst.adminId())
            .saveSale(saleOf(ownTerms, {}, QDate(2025, 1, 31)), CustomerAnswer::LeaveCustomers)
            .saleId;
    // The sale that carried W-1, the disk sold in the first case.
    const int sold =
        inst.db().scalar("SELECT f_out_id FROM serial_numbers WHERE serial='W-1'").toInt();
    DocumentData documents(inst.db());
    // A months value asks for the warranty line under the name; std::nullopt leaves the name
    // alone.
    const auto nameOn = [&](int saleId, std::optional<int> months) {
        return documents.invoiceRows(saleId, 1, false, months).value(0, "Comp_name").toString();
    };
    EXPECT_EQ(nameOn(sold, 6),
              "Disk 4 TB\n" +
                  lang(LanguageLine::WarrantyUntil).arg(printedDate(QDate(2028, 1, 31))));
    // No serial on the line, so the end is the sale date plus the SSD's 13 months, clamped to the
    // end of February; the 6 passed here does not set it.
    EXPECT_EQ(nameOn(withoutSerial, 6),
              "SSD\n" + lang(LanguageLine::WarrantyUntil).arg(printedDate(QDate(2026, 2, 28))));
    EXPECT_EQ(nameOn(sold, std::nullopt), "Disk 4 TB");

    // A claim after the end is taken as a paid repair.
    ClaimDraft late = draft("W-2", "R-9");
    // W-2's warranty ended at the end of February, so a claim a day later is out of warranty.
    late.date = QDate(2024, 3, 1);
    EXPECT_FALSE(claims.open(late).inWarranty);
}

// A receipt rewritten keeps its pieces; deleted, its unsold pieces go, and a serial number a
// component already has is refused.
TEST_P(ClaimServiceTest, ReceiptsKeepTheirPiecesThroughARewrite) {
    const int receipt = receive(disk, {"K-1", "K-2"});
    sell(disk, "K-1");
    ReceiptService receipts(inst.db());
    // readWholeReceipt returns an optional; the receipt was just inserted, so it is dereferenced
    // directly.
    WholeReceipt whole = *receipts.readWholeReceipt(receipt);
    ASSERT_EQ(whole.rows.first().serials, (QStringList{"K-1", "K-2"}));
    Receipt rewritten;
    rewritten.creatorId = inst.adminId();
    rewritten.companyId = supplier;
    rewritten.receiptDate = receiptDay.startOfDay();
    rewritten.paid = true;
    rewritten.rows = whole.rows;
    rewritten.rows[0].quantity = 3;
    rewritten.rows[0].serials << "K-3";
    rewritten.total = rewritten.rows[0].amount();
    // The rewrite gets a new id, and the pieces, sold or not, move to it.
    const int second =
        receipts.replaceReceipt(receipt, whole.header.stamp, rewritten, kovrel::nextRandomStamp());
    EXPECT_EQ(claims.serialStories("K-1").first().receiptId, second);
    // The rewrite adds no event to K-1's story.
    EXPECT_EQ(claims.serialStories("K-1").first().events.size(), 2) << "received, sold";
    EXPECT_EQ(claims.serialStories("K-3").first().receiptId, second);
    // A serial the component already has is refused regardless of case; the message repeats the
    // serial as typed.
    EXPECT_EQ(failureOf([&] { receive(disk, {"k-2"}); }),
              lang(LanguageLine::SerialReceivedAlready).arg("k-2", "Disk 4 TB"));

    // Only unsold pieces go with the deleted receipt; the sold K-1 stays, now tied to no receipt.
    receipts.deleteReceipt(second, receipts.readReceipt(second)->stamp);
    EXPECT_TRUE(claims.serialStories("K-2").isEmpty()) << "unsold: gone with its receipt";
    EXPECT_EQ(claims.serialStories("K-1").first().receiptId, 0) << "sold: kept";
}

// A group that asks for serial numbers refuses a receipt of its pieces without one each; its
// terms are stored with its name.
TEST_P(ClaimServiceTest, AGroupCanAskForEveryPiecesSerialNumber) {
    GroupService groups(inst.db());
    // GroupTerms' columns are stored together with the group's name.
    const int cpus = groups.insertName("CPUs", GroupTerms{36, true}.columns());
    EXPECT_EQ(groups.terms(cpus).warrantyMonths, 36);
    EXPECT_TRUE(groups.terms(cpus).serialsRequired);
    const int cpu = inst.db().insertRow(
        "component", {{"comp_name", "CPU"}, {"f_group_id", cpus}, {"random", 1}});
    Receipt receipt;
    receipt.creatorId = inst.adminId();
    receipt.companyId = supplier;
    receipt.receiptDate = receiptDay.startOfDay();
    receipt.paid = true;
    // Two pieces but only one serial number: refused, and nothing enters stock.
    receipt.rows = {{cpu, "CPU", 2, 200, {}, {"C-1"}}};
    receipt.total = 400;
    ReceiptService receipts(inst.db());
    EXPECT_EQ(failureOf([&] { receipts.insertReceipt(receipt, kovrel::nextRandomStamp()); }),
              lang(LanguageLine::SerialsRequiredFor).arg("CPU"));
    EXPECT_EQ(storedStock(inst.db(), cpu), 0);
    receipt.rows[0].serials << "C-2";
    EXPECT_EQ(failureOf([&] { receipts.insertReceipt(receipt, kovrel::nextRandomStamp()); }), "");
    // Changing terms needs the group's current stamp, read from grupe.
    groups.updateName(cpus, "CPUs", storedStamp(inst.db(), "grupe", "group_id", cpus),
                      GroupTerms{12, false}.columns());
    EXPECT_FALSE(groups.terms(cpus).serialsRequired);
    EXPECT_EQ(groups.terms(cpus).warrantyMonths, 12);
}

// Runs every test above once per database engine.
KOVREL_ON_EVERY_ENGINE(ClaimServiceTest);

} // namespace
