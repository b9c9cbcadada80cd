/*
 * Exercises credit notes against saved sales on each database engine. Each test adds components
 * and sales through the fixture, saves credit note drafts, and then checks stock, refund amounts
 * and refused drafts with their messages. It also checks how the overviews, salaries and customer
 * turnover count a refund. The helpers build a new CreditNoteService or SaleService on every call,
 * reading `taxes` at that moment, so a test that sets `taxes` changes both the sale it stores and
 * the notes it saves. failureOf results are compared with the expected message text, and an empty
 * text stands for a call that went through.
 */
#include "sales/CreditNoteService.h"

#include "catalogue/CustomerService.h"
#include "core/AmountFormat.h"
#include "core/Errors.h"
#include "data/StockLedger.h"
#include "finance/OverviewService.h"
#include "finance/SalaryService.h"
#include "lang/LanguageLine.h"
#include "lang/LanguageTable.h"
#include "sales/SaleService.h"
#include "stock/StockCheckService.h"
#include "support/TestHelpers.h"
#include "support/TestInstallation.h"

#include <gtest/gtest.h>

using kovrel::lang;

namespace {

// The two days fall in different months, March and April, which the overview test needs so that a
// credit note counts in a month of its own.
const QDate saleDay(2024, 3, 15);
const QDate returnDay(2024, 4, 2);

// The fixture is parameterised on a TestEngine, and the macro at the end of the file runs every
// test below once for each engine it is given.
class CreditNoteServiceTest : public ::testing::TestWithParam<TestEngine> {
protected:
    // Each test gets its own installation, built for the engine of the current parameter.
    TestInstallation inst{GetParam()};
    // Default tax settings. The tax-mode test reassigns them before each case, and the next sale,
    // stored amount and credit note all pick them up.
    TaxSettings taxes;

    // A new service for each call, so it always carries the current `taxes` and the admin as the
    // acting user.
    CreditNoteService notes() { return CreditNoteService(inst.db(), inst.adminId(), taxes); }
    SaleService sales() { return SaleService(inst.db(), inst.adminId()); }

    // The sell price is always 100 whatever the name. The buy price defaults to 60, and the margin
    // and profit checks below rely on that 60.
    int addComponent(const QString &name, int number, double buyPrice = 60) {
        const int id = inst.db().insertRow("component", {{"comp_name", name},
                                                         {"number", number},
                                                         {"buy_price", buyPrice},
                                                         {"sell_price", 100.0},
                                                         {"random", 500},
                                                         {"kreiraoId", inst.adminId()}});
        // Gives the starting stock a ledger entry to go with the number written in the component
        // row.
        stockledger::recordStockSet(inst.db(), id, number, {});
        return id;
    }
    // A sale of the lines with the amounts the sale screen stores for them under the taxes.
    int sell(const QList<SaleLineRecord> &lines, const TaxValues &values = {},
             const QString &customer = "Ana") {
        // Sold on saleDay and marked paid. The amounts come from storedFor, so the stored totals
        // are the ones the calculator gives for these lines under the current taxes.
        SaleDocument sale;
        sale.saleDate = saleDay;
        sale.paid = true;
        sale.customer.name = customer;
        sale.lines = lines;
        sale.amounts = storedFor(lines, values);
        return sales().saveSale(sale, CustomerAnswer::LeaveCustomers).saleId;
    }
    // Turns each sale line into a SaleRow with its quantity, price, rebate and buy price, then
    // runs the same calculator over all of them. The calculator formats numbers with
    // QString::number.
    StoredSaleAmounts storedFor(const QList<SaleLineRecord> &lines, const TaxValues &values) {
        QList<SaleRow> rows;
        for (const SaleLineRecord &line : lines)
            rows.append(
                {line.quantity, line.unitPrice, line.rebatePercent, line.buyPrice, true, 1});
        const SaleCalculator calculator(taxes, [](double v) { return QString::number(v); });
        return calculator.storedAmounts(calculator.computeTotals(rows, values), values);
    }
    // The buy price of every line is fixed at 60, the same as addComponent's default.
    static SaleLineRecord line(int component, int quantity, double price, double rebate = 0,
                               const QString &serials = {}) {
        return {component, quantity, price, rebate, serials, 60};
    }
    // With no number given, the draft takes nextNumber at the moment it is built, so drafts saved
    // one after another get consecutive numbers.
    CreditNoteDraft draftFor(int saleId, QList<CreditNoteLine> lines, const QString &number = {}) {
        CreditNoteDraft draft;
        draft.saleId = saleId;
        draft.number = number.isEmpty() ? notes().nextNumber() : number;
        draft.date = returnDay;
        draft.reason = "Changed their mind";
        draft.lines = std::move(lines);
        return draft;
    }
    // The fields are in the struct's order: component, price, rebate, quantity, the back-to-stock
    // flag (always true here) and the serials.
    static CreditNoteLine back(int component, int quantity, double price, QStringList serials = {},
                               double rebate = 0) {
        return {component, price, rebate, quantity, true, std::move(serials)};
    }
    int stockOf(int component) { return storedStock(inst.db(), component); }
    // Reads the first column of the query as an int. Some tests use it to read an id rather than a
    // count.
    int count(const QString &sql) { return inst.db().scalar(sql).toInt(); }
    void expectStockProved() {
        EXPECT_TRUE(StockCheckService(inst.db()).findDiscrepancies().isEmpty());
    }
};

// Disk stock runs 10, 7 after selling 3, 8 after returning 1 and 10 after returning the other 2.
// Refused drafts afterwards must leave every figure as it was.
TEST_P(CreditNoteServiceTest, PartialReturnsAddUpAndNeverPassWhatWasSold) {
    const int disk = addComponent("Disk", 10), fan = addComponent("Fan", 5);
    const int sale = sell({line(disk, 3, 100), line(fan, 1, 20)});
    ASSERT_EQ(stockOf(disk), 7);

    const SavedCreditNote first = notes().save(draftFor(sale, {back(disk, 1, 100)}));
    EXPECT_EQ(stockOf(disk), 8);
    EXPECT_DOUBLE_EQ(first.amounts.total, 100);
    // Exactly one ledger row of this cause after the first note, the one its returned disk wrote.
    EXPECT_EQ(count("SELECT count(*) FROM stock_ledger WHERE cause=7"), 1);

    notes().save(draftFor(sale, {back(disk, 2, 100)}));
    EXPECT_EQ(stockOf(disk), 10);
    // The invoice's lines as they stand for a return: what was sold, what went back and what has
    // been refunded in total, 100 plus 200.
    const ReturnableInvoice invoice = notes().returnableInvoice(sale);
    ASSERT_EQ(invoice.lines.size(), 2);
    const ReturnableLine &disks = invoice.lines.at(0);
    EXPECT_EQ(disks.componentName, "Disk");
    EXPECT_EQ(disks.sold, 3);
    EXPECT_EQ(disks.returned, 3);
    EXPECT_DOUBLE_EQ(invoice.refunded, 300);

    // The message names the component, how many can still go back and how many were asked. That is
    // 0 of 1 for the disk, and 1 of 2 for the fan, whose single sold piece has never gone back.
    EXPECT_EQ(failureOf([&] { notes().save(draftFor(sale, {back(disk, 1, 100)})); }),
              lang(LanguageLine::ReturnAboveSold).arg("Disk").arg(0).arg(1));
    EXPECT_EQ(failureOf([&] { notes().save(draftFor(sale, {back(fan, 2, 20)})); }),
              lang(LanguageLine::ReturnAboveSold).arg("Fan").arg(1).arg(2));
    // A line at another price than sold is not a line of the invoice.
    EXPECT_FALSE(failureOf([&] { notes().save(draftFor(sale, {back(fan, 1, 25)})); }).isEmpty());
    // The refusals changed nothing: disk stock is still 10, the fan's is still 4 and there are
    // still only two notes.
    EXPECT_EQ(stockOf(disk), 10);
    EXPECT_EQ(stockOf(fan), 4);
    EXPECT_EQ(count("SELECT count(*) FROM credit_notes"), 2);
    expectStockProved();
}

// The invoice's serials are written with a comma and a newline between them and are read as three
// serials. SN-9 is sold on another invoice.
TEST_P(CreditNoteServiceTest, SerialNumbersMustBeSoldOnTheInvoiceAndGoBackOnce) {
    const int disk = addComponent("Disk", 10);
    const int sale = sell({line(disk, 3, 100, 0, "SN-1, SN-2\nSN-3")});
    sell({line(disk, 1, 100, 0, "SN-9")});
    const struct {
        const char *what;
        QStringList serials;
        int quantity;
        QString refusal;
    } cases[] = {
        {"another invoice's serial",
         {"SN-9"},
         1,
         lang(LanguageLine::SerialNotOnInvoice).arg("SN-9")},
        {"more serials than pieces",
         {"SN-1", "SN-2"},
         1,
         lang(LanguageLine::SerialsAboveReturned).arg("Disk")},
        {"one sold on it", {"SN-2"}, 1, {}},
        {"the same again, letter case aside",
         {"sn-2"},
         1,
         lang(LanguageLine::SerialAlreadyReturned).arg("sn-2")},
        {"twice in one note",
         {"SN-3", "SN-3"},
         2,
         lang(LanguageLine::SerialAlreadyReturned).arg("SN-3")},
    };
    // The cases share one database and run in order. Only the SN-2 case saves, so the next case's
    // "sn-2" is refused as already returned, which shows the comparison ignores letter case.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(failureOf([&] {
                      notes().save(draftFor(sale, {back(disk, c.quantity, 100, c.serials)}));
                  }),
                  c.refusal);
    }
    // One stored serial, from the only case that saved. Disk stock is 10, less 3 sold here and 1
    // on the other invoice, plus the 1 returned, which makes 7.
    EXPECT_EQ(count("SELECT count(*) FROM credit_note_serials"), 1);
    EXPECT_EQ(stockOf(disk), 7);
    EXPECT_EQ(notes().returnableInvoice(sale).lines.at(0).returnedSerials, QStringList{"SN-2"});
}

TEST_P(CreditNoteServiceTest, ACreditedInvoiceKeepsWhatWentBack) {
    const int disk = addComponent("Disk", 10);
    // A pro forma sale with no amounts set. Both the returnable-invoice lookup and the save refuse
    // it with the same message.
    const int proForma = [&] {
        SaleDocument sale;
        sale.saleDate = saleDay;
        sale.proForma = true;
        sale.lines = {line(disk, 1, 100)};
        return sales().saveSale(sale, CustomerAnswer::LeaveCustomers).saleId;
    }();
    EXPECT_EQ(failureOf([&] { notes().returnableInvoice(proForma); }),
              lang(LanguageLine::ProFormaCannotBeReturned));
    EXPECT_EQ(failureOf([&] { notes().save(draftFor(proForma, {back(disk, 1, 100)})); }),
              lang(LanguageLine::ProFormaCannotBeReturned));

    // Stock runs 10, 7 after the sale and 9 after 2 go back. The pro forma left it alone, which
    // the check further down relies on.
    const int sale = sell({line(disk, 3, 100)});
    notes().save(draftFor(sale, {back(disk, 2, 100)}));
    // A lambda, so the stamp is read from the stored row each time deleteSale is called.
    const auto stamp = [&] { return storedStamp(inst.db(), "comp_out", "out_id", sale); };
    EXPECT_EQ(failureOf([&] { sales().deleteSale(sale, stamp()); }),
              lang(LanguageLine::InvoiceHasCreditNote));

    // Re-saving with fewer pieces, or at another price, is refused with the same message. A line
    // at another price is not the line the pieces went back to.
    SaleDocument fewer = sales().loadSale(sale);
    fewer.lines[0].quantity = 1;
    EXPECT_EQ(failureOf([&] { sales().saveSale(fewer, CustomerAnswer::LeaveCustomers); }),
              lang(LanguageLine::ResaveBelowReturned).arg("Disk").arg(3));
    SaleDocument other = sales().loadSale(sale);
    other.lines[0].unitPrice = 90;
    EXPECT_EQ(failureOf([&] { sales().saveSale(other, CustomerAnswer::LeaveCustomers); }),
              lang(LanguageLine::ResaveBelowReturned).arg("Disk").arg(3));
    EXPECT_EQ(stockOf(disk), 9);

    // Ticking it paid again, or selling one more on it, keeps what went back.
    SaleDocument more = sales().loadSale(sale);
    // Selling 4 on the invoice is allowed: stock goes from 9 to 8, and 4 sold less 2 returned
    // leaves 2 returnable.
    more.lines[0].quantity = 4;
    EXPECT_EQ(failureOf([&] { sales().saveSale(more, CustomerAnswer::LeaveCustomers); }), "");
    EXPECT_EQ(stockOf(disk), 8);
    EXPECT_EQ(notes().returnableInvoice(sale).lines.at(0).returnable(), 2);

    // A sale deleted before its credit note is saved. The save fails with the deleted-record
    // message behind a "changed: " prefix.
    const int gone = sell({line(disk, 1, 100)});
    sales().deleteSale(gone, storedStamp(inst.db(), "comp_out", "out_id", gone));
    EXPECT_EQ(failureOf([&] { notes().save(draftFor(gone, {back(disk, 1, 100)})); }),
              "changed: " + lang(LanguageLine::RecordDeletedByAnotherUser));
    expectStockProved();
}

// Each refusal needs only one field to be wrong, so the copies change a single field of a draft
// that would otherwise save.
TEST_P(CreditNoteServiceTest, RefusesADraftWithoutNumberReasonOrPiecesAndARepeatedNumber) {
    const int disk = addComponent("Disk", 10);
    const int sale = sell({line(disk, 3, 100)});
    CreditNoteDraft draft = draftFor(sale, {back(disk, 1, 100)}, "CN-7");
    CreditNoteDraft noNumber = draft, noReason = draft, noPieces = draft;
    // A number made only of blanks counts as missing.
    noNumber.number = " ";
    noReason.reason = "";
    noPieces.lines = {back(disk, 0, 100)};
    EXPECT_EQ(failureOf([&] { notes().save(noNumber); }),
              lang(LanguageLine::CreditNoteNumberRequired));
    EXPECT_EQ(failureOf([&] { notes().save(noReason); }), lang(LanguageLine::ReturnReasonRequired));
    EXPECT_EQ(failureOf([&] { notes().save(noPieces); }), lang(LanguageLine::NothingToReturn));
    notes().save(draft);
    // The next number follows the saved "CN-7" by raising its trailing number by one.
    EXPECT_EQ(notes().nextNumber(), "CN-8");
    // The same number in other letter case is taken as well.
    draft.number = "cn-7";
    EXPECT_EQ(failureOf([&] { notes().save(draft); }), lang(LanguageLine::CreditNoteNumberTaken));
    // Stock is 10, less the 3 sold, plus the 1 in the only saved note, which makes 8.
    EXPECT_EQ(stockOf(disk), 8);
}

// The refund of pieces taken back is what the invoice charged for them in each tax mode, and
// the credit notes that take everything back add up to the invoice to the thousandth.
TEST_P(CreditNoteServiceTest, TheRefundIsWhatTheInvoiceChargedInEveryTaxMode) {
    // The flag in the second field tells a percentage (true) from an amount of money (false).
    const auto percent = [](double value) { return TaxInputValue{value, true}; };
    const auto amount = [](double value) { return TaxInputValue{value, false}; };
    struct Case {
        const char *what;
        TaxSettings settings;
        TaxValues values;
    };
    // The second settings field turns on rebate before tax. The VAT-added case gives a third
    // settings value.
    const Case cases[] = {
        {"turnover tax and rebate in percent",
         {TaxMode::TurnoverTaxAndRebate},
         {.turnoverTax = percent(20), .rebate = percent(5)}},
        {"rebate before tax",
         {TaxMode::TurnoverTaxAndRebate, true},
         {.turnoverTax = percent(18), .rebate = percent(7.5)}},
        {"tax and rebate as amounts",
         {TaxMode::TurnoverTaxAndRebate},
         {.turnoverTax = amount(30), .rebate = amount(20)}},
        {"VAT contained", {TaxMode::Vat}, {.vatRate = 20}},
        {"VAT added", {TaxMode::Vat, false, 1}, {.vatRate = 17}},
        {"GST, PST and discount",
         {TaxMode::GstPst},
         {.gst = percent(5), .pst = percent(7), .discount = percent(10)}},
    };
    // Each case gets new components with numbered names, so its sales and returns never touch
    // another case's stock.
    int caseNumber = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Set before selling so that the stored invoice, storedFor and the credit notes all use
        // this case's mode.
        taxes = c.settings;
        const int disk = addComponent(QString("Disk %1").arg(++caseNumber), 10);
        const int fan = addComponent(QString("Fan %1").arg(caseNumber), 10);
        // Odd prices and a 10% rebate on the disks, so rounding is actually exercised.
        const int sale = sell({line(disk, 3, 99.99, 10), line(fan, 2, 12.35)}, c.values);
        const StoredSaleAmounts invoice = sales().loadSale(sale).amounts;

        const SavedCreditNote one =
            notes().save(draftFor(sale, {back(disk, 1, 99.99, {}, 10), back(fan, 1, 12.35)}));
        // A percentage tax, and every mode other than turnover tax, scales line by line. Only
        // fixed amounts of money in turnover mode need sharing out.
        if (c.values.turnoverTax.percent || c.settings.mode != TaxMode::TurnoverTaxAndRebate) {
            // Percentages: exactly what the sale's arithmetic gives for those lines.
            const StoredSaleAmounts expected =
                storedFor({line(disk, 1, 99.99, 10), line(fan, 1, 12.35)}, c.values);
            EXPECT_DOUBLE_EQ(one.amounts.rowsSum, expected.rowsSum);
            EXPECT_DOUBLE_EQ(one.amounts.total, expected.total);
        } else {
            // Amounts of money: taken in proportion to the rows' amount.
            const double share = one.amounts.rowsSum / invoice.rowsSum;
            EXPECT_NEAR(one.amounts.turnoverTaxAmount, 30 * share, 0.001);
            EXPECT_NEAR(*one.amounts.rebateAmount, 20 * share, 0.001);
        }
        // The second note takes back everything that is left. The two notes together must then
        // give back each stored figure of the invoice to within 1e-9.
        const SavedCreditNote rest =
            notes().save(draftFor(sale, {back(disk, 2, 99.99, {}, 10), back(fan, 1, 12.35)}));
        EXPECT_NEAR(one.amounts.total + rest.amounts.total, invoice.total, 1e-9);
        EXPECT_NEAR(one.amounts.rowsSum + rest.amounts.rowsSum, invoice.rowsSum, 1e-9);
        EXPECT_NEAR(one.amounts.vatAmount + rest.amounts.vatAmount, invoice.vatAmount, 1e-9);
        EXPECT_NEAR(one.amounts.turnoverTaxAmount + rest.amounts.turnoverTaxAmount,
                    invoice.turnoverTaxAmount, 1e-9);
        EXPECT_NEAR(one.amounts.gstAmount + rest.amounts.gstAmount, invoice.gstAmount, 1e-9);
    }
}

// The refund is checked against what is left of the invoice inside the save: an invoice
// re-saved cheaper after its first credit note has less left to refund.
TEST_P(CreditNoteServiceTest, NoRefundAboveWhatIsLeftOfTheInvoice) {
    // Selling 2 at 100 and returning 1 refunds 100. The stored total is then lowered to 150, so
    // only 50 is left to refund.
    const int disk = addComponent("Disk", 10);
    const int sale = sell({line(disk, 2, 100)});
    notes().save(draftFor(sale, {back(disk, 1, 100)}));
    inst.db().run("UPDATE comp_out SET suma=150 WHERE out_id=:id", {{"id", sale}});
    EXPECT_EQ(
        failureOf([&] {
            // The draft, and its number, is built before the stored line is changed, so the save
            // has to read the invoice as it is stored at the time of the save.
            CreditNoteDraft draft = draftFor(sale, {back(disk, 1, 100)});
            // Not the last return of the invoice: a faulty piece kept back.
            draft.lines[0].backToStock = false;
            inst.db().run("UPDATE comp_out_data SET col=3 WHERE f_out_id=:id", {{"id", sale}});
            notes().save(draft);
        }),
        lang(LanguageLine::RefundAboveInvoice)
            .arg(kovrel::formatAmount(100), kovrel::formatAmount(50)));
}

// The piece does not go back to stock, so disk stock stays at 10 less the 2 sold, which is 8.
TEST_P(CreditNoteServiceTest, AFaultyPieceStaysOutOfStockAndARefundCanBeLeftAsAClaim) {
    const int disk = addComponent("Disk", 10, 60);
    const int sale = sell({line(disk, 2, 100)}, {}, "Ana Anić");
    CreditNoteDraft draft = draftFor(sale, {back(disk, 1, 100)}, "CN-1");
    draft.lines[0].backToStock = false;
    draft.refundAsClaim = true;
    const SavedCreditNote saved = notes().save(draft);
    EXPECT_EQ(stockOf(disk), 8);
    // The refund is lost turnover; the piece's cost is lost with it.
    EXPECT_DOUBLE_EQ(saved.amounts.margin, 100);
    // The claim is a debt row joined to its party: the customer's name, 100 owed, 0 claimed and a
    // description made of the credit note word and the note's number.
    const auto debt = inst.db().firstRow(
        "SELECT p.naziv, d.dugovanje, d.potraznja, d.opis, d.aktivan FROM dugovanja d "
        "JOIN poverioci p ON p.id=d.f_duznik_id");
    ASSERT_TRUE(debt);
    EXPECT_EQ(debt->value(0).toString(), "Ana Anić");
    EXPECT_DOUBLE_EQ(debt->value(1).toDouble(), 100);
    EXPECT_DOUBLE_EQ(debt->value(2).toDouble(), 0);
    EXPECT_EQ(debt->value(3).toString(), lang(LanguageLine::CreditNote) + " CN-1");

    // A second claim of the same customer goes to the same party.
    notes().save(draftFor(sale, {back(disk, 1, 100)}, "CN-2"));
    // A claim for "ana anić" in lower case finds the same party as "Ana Anić". CN-2 is not a
    // claim, which leaves two debt rows for one party.
    CreditNoteDraft claim =
        draftFor(sell({line(disk, 1, 100)}, {}, "ana anić"), {back(disk, 1, 100)}, "CN-3");
    claim.refundAsClaim = true;
    notes().save(claim);
    EXPECT_EQ(count("SELECT count(*) FROM poverioci"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM dugovanja"), 2);
    expectStockProved();
}

// A credit note counts against the period of its own date, to the invoice's seller.
TEST_P(CreditNoteServiceTest, OverviewsCountACreditNoteInItsOwnMonth) {
    const int disk = addComponent("Disk", 10, 60);
    const int sale = sell({line(disk, 3, 100)});
    notes().save(draftFor(sale, {back(disk, 1, 100)}));

    OverviewService overviews(inst.db());
    MonthlyFilter year;
    year.year = 2024;
    const QList<MonthlyRow> months = overviews.monthly(year);
    ASSERT_EQ(months.size(), 2);
    EXPECT_EQ(months.at(0).month, 3);
    EXPECT_DOUBLE_EQ(months.at(0).turnover, 300);
    EXPECT_DOUBLE_EQ(months.at(0).profit, 120);
    EXPECT_EQ(months.at(1).month, 4);
    EXPECT_DOUBLE_EQ(months.at(1).turnover, -100);
    EXPECT_DOUBLE_EQ(months.at(1).profit, -40);

    SoldComponentsFilter sold;
    sold.from = saleDay;
    sold.to = returnDay;
    const QList<SoldComponentRow> components = overviews.soldComponents(sold);
    ASSERT_EQ(components.size(), 1);
    // Over both days, 3 sold less 1 returned gives 2 pieces and 200. From returnDay alone only the
    // refund is left, −100.
    EXPECT_EQ(components.at(0).quantity, 2);
    EXPECT_DOUBLE_EQ(overviews.soldComponentsTotal(sold), 200);
    sold.from = returnDay;
    EXPECT_DOUBLE_EQ(overviews.soldComponentsTotal(sold), -100);

    // The seller's turnover (and a percentage salary) of April is lowered by the refund.
    SalaryFilter april{SalaryList::Turnover, returnDay, returnDay.addDays(20)};
    const QList<SalaryRow> sellers = SalaryService(inst.db(), inst.adminId()).salaries(april);
    ASSERT_EQ(sellers.size(), 1);
    EXPECT_DOUBLE_EQ(sellers.at(0).amount, -100);
    april.from = saleDay;
    EXPECT_DOUBLE_EQ(SalaryService(inst.db(), inst.adminId()).salaries(april).at(0).amount, 200);
}

// The customer list's turnover is what the customer's invoices add up to less the refunds.
TEST_P(CreditNoteServiceTest, ACustomersTurnoverLosesTheRefund) {
    const int disk = addComponent("Disk", 10);
    // The customer is inserted straight into the table, and the sale then refers to it by id.
    const int ana =
        inst.db().insertRow("customers", {{"naziv", "Ana"}, {"aktivan", 1}, {"random", 1}});
    SaleDocument sale;
    sale.saleDate = saleDay;
    sale.customer.id = ana;
    sale.customer.name = "Ana";
    sale.lines = {line(disk, 2, 100)};
    sale.amounts = storedFor(sale.lines, {});
    const int saleId = sales().saveSale(sale, CustomerAnswer::LeaveCustomers).saleId;
    notes().save(draftFor(saleId, {back(disk, 1, 100)}));
    const QList<CustomerRecord> found =
        CustomerService(inst.db()).searchCustomers("Ana", CustomerSearchField::Name, false);
    ASSERT_EQ(found.size(), 1);
    // 2 × 100 invoiced less the 100 refunded.
    EXPECT_DOUBLE_EQ(found.at(0).turnover.value_or(0), 100);
}

KOVREL_ON_EVERY_ENGINE(CreditNoteServiceTest);

} // namespace
