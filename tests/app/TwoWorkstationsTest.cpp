// Two workstations meet in the middle of a write: the other one has made its call and holds
// its transaction open when this one makes its own. Whatever the engine, one change is kept,
// the other is refused with its line, and the stock adds up: start + received - sold.
#include "support/TwoWorkstations.h"
#include "support/TestHelpers.h"
#include "support/TestInstallation.h"

#include "catalogue/CompanyService.h"
#include "catalogue/ComponentService.h"
#include "catalogue/CustomerService.h"
#include "catalogue/NamedListService.h"
#include "core/Stamps.h"
#include "finance/DebtService.h"
#include "lang/LanguageLine.h"
#include "lang/LanguageTable.h"
#include "receipt/ReceiptService.h"
#include "sales/SaleService.h"

#include <gtest/gtest.h>

namespace {

using kovrel::lang;
using race::Outcome;

QString n(int value) {
    return QString::number(value);
}

Outcome refused(LanguageLine line) {
    return Outcome::refusedWith(lang(line));
}

const Outcome done = Outcome::ofDone();

class TwoWorkstationsTest : public ::testing::TestWithParam<TestEngine> {
protected:
    TestInstallation inst{GetParam()};
    TwoWorkstations shop{inst, QStringLiteral(KOVREL_RACE_WORKER)};
    int group = GroupService(inst.db()).insertGroup("Storage");

    int addComponent(const QString &name, int stock) {
        Component c;
        c.setName(name);
        c.setGroupId(group);
        c.setQuantity(stock);
        c.setActive(true);
        c.setManufacturerId(-1234);
        c.setStamp(kovrel::nextRandomStamp());
        return ComponentService(inst.db()).insertComponent(c);
    }
    SavedSale sell(int componentId, int quantity, bool proForma = false) {
        SaleDocument sale;
        sale.saleDate = QDate(2026, 5, 4);
        sale.proForma = proForma;
        sale.lines = {{componentId, quantity, 10, 0, {}}};
        sale.amounts.rowsSum = sale.amounts.total = quantity * 10;
        return SaleService(inst.db(), inst.adminId())
            .saveSale(sale, CustomerAnswer::LeaveCustomers);
    }
    int stamp(const QString &table, const QString &idColumn, int id) {
        return storedStamp(inst.db(), table, idColumn, id);
    }
    int count(const QString &sql, const QVariantMap &params = {}) {
        return inst.db().scalar(sql, params).toInt();
    }
    int stockOf(int componentId) {
        return count("SELECT number FROM component WHERE comp_id=:id", {{"id", componentId}});
    }
    // start + received - sold: pro-formas never move stock.
    void expectStockAddsUp(int componentId, int start) {
        const QVariantMap id{{"id", componentId}};
        const int received =
            count("SELECT COALESCE(sum(col), 0) FROM comp_in_data WHERE f_comp_id=:id", id);
        const int sold = count("SELECT COALESCE(sum(d.col), 0) FROM comp_out_data d JOIN comp_out "
                               "o ON o.out_id=d.f_out_id WHERE o.predracun=0 AND d.f_comp_id=:id",
                               id);
        EXPECT_EQ(stockOf(componentId), start + received - sold);
    }
    // Lines, instalments and entries always belong to a stored document or party.
    void expectNothingOrphaned() {
        EXPECT_EQ(count("SELECT count(*) FROM comp_out_data WHERE f_out_id NOT IN "
                        "(SELECT out_id FROM comp_out)"),
                  0);
        EXPECT_EQ(count("SELECT count(*) FROM comp_out_data WHERE f_comp_id NOT IN "
                        "(SELECT comp_id FROM component)"),
                  0);
        EXPECT_EQ(count("SELECT count(*) FROM comp_in_data WHERE f_in_id NOT IN "
                        "(SELECT in_id FROM comp_in)"),
                  0);
        EXPECT_EQ(count("SELECT count(*) FROM dugovanja WHERE f_duznik_id NOT IN "
                        "(SELECT id FROM poverioci)"),
                  0);
        EXPECT_EQ(count("SELECT count(*) FROM component WHERE f_group_id NOT IN "
                        "(SELECT group_id FROM grupe)"),
                  0);
    }
    // Exactly one of the two went through; the other was refused with its own line.
    static void expectOneWinner(const TwoWorkstations::Result &result, LanguageLine heldRefusal,
                                LanguageLine myRefusal) {
        EXPECT_NE(result.held.done, result.mine.done)
            << "held: " << testing::PrintToString(result.held)
            << ", mine: " << testing::PrintToString(result.mine);
        if (!result.held.done) {
            EXPECT_EQ(result.held, refused(heldRefusal));
        }
        if (!result.mine.done) {
            EXPECT_EQ(result.mine, refused(myRefusal));
        }
    }
};

// A stored sale of 2 of a disk with 10 in stock, reached from two workstations that both read
// it before either wrote.
TEST_P(TwoWorkstationsTest, AStoredSaleIsChangedOnceAndItsStockMovesOnce) {
    const struct {
        const char *what;
        QStringList held, mine; // {action, quantity of a re-save}
        Outcome heldOutcome, myOutcome;
        int stock;        // of the disk afterwards
        int storedPieces; // on the sale's line afterwards; 0: the sale is gone
    } cases[] = {
        {"delete x delete",
         {"sale-delete"},
         {"sale-delete"},
         done,
         refused(LanguageLine::RecordDeletedByAnotherUser),
         10,
         0},
        {"re-save x re-save",
         {"sale-resave", "3"},
         {"sale-resave", "5"},
         done,
         refused(LanguageLine::RecordChangedByAnotherUser),
         7,
         3},
        {"re-save x delete",
         {"sale-resave", "3"},
         {"sale-delete"},
         done,
         refused(LanguageLine::RecordChangedByAnotherUser),
         7,
         3},
        {"delete x re-save",
         {"sale-delete"},
         {"sale-resave", "5"},
         done,
         refused(LanguageLine::RecordDeletedByAnotherUser),
         10,
         0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const int disk = addComponent(QString("Disk ") + c.what, 10);
        const SavedSale sale = sell(disk, 2);
        const auto call = [&](const QStringList &action) {
            return QStringList{action.first(), n(sale.saleId), n(sale.stamp)} + action.mid(1);
        };
        const auto result = shop.race(call(c.held), call(c.mine));
        EXPECT_EQ(result.held, c.heldOutcome);
        EXPECT_EQ(result.mine, c.myOutcome);
        EXPECT_EQ(stockOf(disk), c.stock);
        expectStockAddsUp(disk, 10);
        EXPECT_EQ(count("SELECT COALESCE(sum(col), 0) FROM comp_out_data WHERE f_out_id=:id",
                        {{"id", sale.saleId}}),
                  c.storedPieces);
    }
    expectNothingOrphaned();
}

// Two workstations take pieces of one invoice line back at once: 2 and 2 of 3 sold. The
// second waits for the first and then counts what it took back; the invoice can never lose
// more than it sold, and a credited invoice cannot be deleted under a return.
TEST_P(TwoWorkstationsTest, GoodsAreNeverTakenBackTwice) {
    const int disk = addComponent("Disk", 10);
    const SavedSale sale = sell(disk, 3);
    auto result = shop.race({"credit-note", n(sale.saleId), "2", "CN-1"},
                            {"credit-note", n(sale.saleId), "2", "CN-2"});
    EXPECT_EQ(result.held, done);
    EXPECT_EQ(result.mine,
              Outcome::refusedWith(lang(LanguageLine::ReturnAboveSold).arg("Disk").arg(1).arg(2)));
    EXPECT_EQ(stockOf(disk), 9);
    EXPECT_EQ(count("SELECT COALESCE(sum(col), 0) FROM credit_note_lines"), 2);

    const int saleStamp = stamp("comp_out", "out_id", sale.saleId);
    result = shop.race({"credit-note", n(sale.saleId), "1", "CN-3"},
                       {"sale-delete", n(sale.saleId), n(saleStamp)});
    EXPECT_EQ(result.held, done);
    EXPECT_FALSE(result.mine.done);
    EXPECT_EQ(stockOf(disk), 10);
    EXPECT_EQ(count("SELECT count(*) FROM comp_out"), 1);
}

// Two workstations sell the same piece by its serial number at once: one sells it, the other
// is told it is sold, and the stock moves once; then both take it in on a claim.
TEST_P(TwoWorkstationsTest, APieceIsSoldOnce) {
    const int disk = addComponent("Disk", 0);
    Receipt receipt;
    receipt.creatorId = inst.adminId();
    receipt.companyId = inst.db().insertRow("company", {{"company_name", "Distri"}, {"random", 1}});
    receipt.receiptDate = QDateTime(QDate(2026, 5, 1), QTime(9, 0));
    receipt.paid = true;
    receipt.rows = {{disk, "Disk", 1, 50, {}, {"SN-7"}}};
    receipt.total = 50;
    ReceiptService(inst.db()).insertReceipt(receipt, kovrel::nextRandomStamp());
    const auto result =
        shop.race({"sale-serial", n(disk), "SN-7"}, {"sale-serial", n(disk), "sn-7"});
    EXPECT_EQ(result.held, done);
    const int sold = count("SELECT out_id FROM comp_out");
    EXPECT_EQ(result.mine, Outcome::refusedWith(
                               lang(LanguageLine::SerialSoldAlready).arg("SN-7", "Disk", n(sold))));
    EXPECT_EQ(stockOf(disk), 0);
    EXPECT_EQ(count("SELECT count(*) FROM comp_out"), 1);

    // Brought back to two counters at once, the piece goes on one claim.
    const auto claims = shop.race({"claim-open", "SN-7", "R-1"}, {"claim-open", "SN-7", "R-2"});
    EXPECT_EQ(claims.held, done);
    EXPECT_EQ(claims.mine,
              Outcome::refusedWith(lang(LanguageLine::SerialOnClaim).arg("SN-7", "R-1")));
    EXPECT_EQ(count("SELECT count(*) FROM claims"), 1);
}

// The components screen read the disk before a sale took some: saving it would write the old
// quantity back. A correction saved first is what the sale then takes from.
TEST_P(TwoWorkstationsTest, AComponentSavedAroundASaleNeverOverwritesItsStock) {
    const int disk = addComponent("Disk", 10);
    const int seen = stamp("component", "comp_id", disk);
    auto result =
        shop.race({"sale-new", n(disk), "2", "-", "0"}, {"component-save", n(disk), n(seen), "10"});
    EXPECT_EQ(result.held, done);
    EXPECT_EQ(result.mine, refused(LanguageLine::RecordChangedByAnotherUser));
    EXPECT_EQ(stockOf(disk), 8);
    expectStockAddsUp(disk, 10);

    const int counted = addComponent("Counted disk", 10);
    result =
        shop.race({"component-save", n(counted), n(stamp("component", "comp_id", counted)), "15"},
                  {"sale-new", n(counted), "2", "-", "0"});
    EXPECT_EQ(result.held, done);
    EXPECT_EQ(result.mine, done);
    EXPECT_EQ(stockOf(counted), 13) << "the sale takes from the corrected quantity";
}

TEST_P(TwoWorkstationsTest, AComponentIsNeverDeletedUnderASale) {
    const int fan = addComponent("Fan", 5);
    auto result = shop.race({"sale-new", n(fan), "1", "-", "0"},
                            {"component-delete", n(fan), n(stamp("component", "comp_id", fan))});
    EXPECT_EQ(result.held, done);
    EXPECT_EQ(result.mine, refused(LanguageLine::ComponentUsedInSales));
    expectStockAddsUp(fan, 5);

    const int cable = addComponent("Cable", 5);
    result = shop.race({"component-delete", n(cable), n(stamp("component", "comp_id", cable))},
                       {"sale-new", n(cable), "1", "-", "0"});
    EXPECT_EQ(result.held, done);
    EXPECT_EQ(result.mine, refused(LanguageLine::ComponentVanished));
    expectNothingOrphaned();
    EXPECT_EQ(count("SELECT count(*) FROM comp_out"), 1);
}

TEST_P(TwoWorkstationsTest, AnInvoiceNumberGoesToOneDocument) {
    const int disk = addComponent("Disk", 10);
    const auto result =
        shop.race({"sale-new", n(disk), "1", "F-7", "0"}, {"sale-new", n(disk), "2", "f-7", "1"});
    EXPECT_EQ(result.held, done);
    EXPECT_EQ(result.mine, refused(LanguageLine::InvoiceNumberTaken));
    EXPECT_EQ(count("SELECT count(*) FROM comp_out"), 1);
    expectStockAddsUp(disk, 10);
    EXPECT_EQ(stockOf(disk), 9);
}

// With selling beyond the stock refused, two workstations selling the last pieces at once
// never both pass: the second sees the first one's sale.
TEST_P(TwoWorkstationsTest, TheLastPiecesAreSoldOnceWhenTheStockMayNotGoBelowZero) {
    const int disk = addComponent("Disk", 3);
    const auto result =
        shop.race({"sale-within-stock", n(disk), "2"}, {"sale-within-stock", n(disk), "2"});
    EXPECT_EQ(result.held, done);
    EXPECT_EQ(result.mine,
              Outcome::refusedWith(lang(LanguageLine::CannotSellBeyondStock).arg("Disk").arg(1)));
    EXPECT_EQ(count("SELECT count(*) FROM comp_out"), 1);
    EXPECT_EQ(stockOf(disk), 1);
    expectStockAddsUp(disk, 3);
}

// An entry written for a party that is deleted at the same time either goes with the party
// or is refused: never an entry of no party.
TEST_P(TwoWorkstationsTest, ADebtEntryNeverOutlivesItsParty) {
    DebtService debts(inst.db(), inst.adminId());
    for (const bool deleteHeld : {true, false}) {
        SCOPED_TRACE(deleteHeld ? "delete held" : "entry held");
        PartyRecord party;
        party.name = deleteHeld ? "Bank" : "Lender";
        const int id = debts.saveParty(party);
        const QStringList remove{"party-delete", n(id), n(stamp("poverioci", "id", id))};
        const QStringList entry{"debt-new", n(id), "100"};
        const auto result = deleteHeld ? shop.race(remove, entry) : shop.race(entry, remove);
        const Outcome &removal = deleteHeld ? result.held : result.mine;
        const Outcome &written = deleteHeld ? result.mine : result.held;
        EXPECT_EQ(removal, done);
        if (!written.done) {
            EXPECT_EQ(written, refused(LanguageLine::ChosenPartyVanished));
        }
        EXPECT_EQ(count("SELECT count(*) FROM poverioci WHERE id=:id", {{"id", id}}), 0);
        expectNothingOrphaned();
    }
}

TEST_P(TwoWorkstationsTest, AStoredReceiptIsChangedOnceAndItsStockMovesOnce) {
    const int supplier = CompanyService(inst.db()).insertCompany([] {
        Company c;
        c.setName("Supplier");
        return c;
    }());
    ReceiptService receipts(inst.db());
    for (const bool resaveHeld : {true, false}) {
        SCOPED_TRACE(resaveHeld ? "re-save held" : "delete held");
        const int ram = addComponent(resaveHeld ? "RAM" : "SSD", 0);
        Receipt receipt;
        receipt.creatorId = inst.adminId();
        receipt.companyId = supplier;
        receipt.receiptDate = QDateTime(QDate(2026, 5, 4), QTime(9, 0));
        receipt.dueDate = receipt.receiptDate;
        receipt.rows = {{ram, "RAM", 4, 10, std::nullopt}};
        const int id = receipts.insertReceipt(receipt, 500);
        const QStringList resave{"receipt-resave", n(id), "500", "6"};
        const QStringList remove{"receipt-delete", n(id), "500"};
        const auto result = resaveHeld ? shop.race(resave, remove) : shop.race(remove, resave);
        EXPECT_EQ(result.held, done);
        EXPECT_EQ(result.mine, refused(LanguageLine::RecordDeletedByAnotherUser));
        EXPECT_EQ(stockOf(ram), resaveHeld ? 6 : 0);
        expectStockAddsUp(ram, 0);
    }
    expectNothingOrphaned();
}

TEST_P(TwoWorkstationsTest, ACustomerChangedOnTwoWorkstationsKeepsTheFirstChange) {
    CustomerService customers(inst.db());
    CustomerRecord customer;
    customer.name = "Buyer";
    customer.city = "Novi Sad";
    const int id = customers.insertCustomer(customer);
    const int seen = stamp("customers", "id", id);
    const auto result = shop.race({"customer-save", n(id), n(seen), "Subotica"},
                                  {"customer-save", n(id), n(seen), "Beograd"});
    EXPECT_EQ(result.held, done);
    EXPECT_EQ(result.mine, refused(LanguageLine::RecordChangedByAnotherUser));
    EXPECT_EQ(customers.readCustomer(id).city, "Subotica");
}

// Deleting every pro-forma while one of them is re-saved: the re-saved one goes whole, or
// stays whole; its lines never stay behind without it.
TEST_P(TwoWorkstationsTest, DeletingProFormasMeetsTheReSaveOfOne) {
    const int disk = addComponent("Disk", 10);
    for (const bool bulkHeld : {true, false}) {
        SCOPED_TRACE(bulkHeld ? "bulk delete held" : "re-save held");
        const SavedSale offer = sell(disk, 2, true);
        const QStringList bulk{"proformas-delete"};
        const QStringList resave{"sale-resave", n(offer.saleId), n(offer.stamp), "4"};
        const auto result = bulkHeld ? shop.race(bulk, resave) : shop.race(resave, bulk);
        EXPECT_EQ(result.held, done);
        EXPECT_EQ(result.mine, bulkHeld ? refused(LanguageLine::RecordDeletedByAnotherUser) : done);
        EXPECT_EQ(count("SELECT count(*) FROM comp_out"), 0);
        expectNothingOrphaned();
        EXPECT_EQ(stockOf(disk), 10);
    }
}

TEST_P(TwoWorkstationsTest, AnImportedPriceIsNeverOverwrittenByAnOlderForm) {
    const int disk = addComponent("Disk", 10);
    const int seen = stamp("component", "comp_id", disk);
    const auto result =
        shop.race({"import-prices", "Disk", "99.5"}, {"component-save", n(disk), n(seen), "12"});
    EXPECT_EQ(result.held, done);
    EXPECT_EQ(result.mine, refused(LanguageLine::RecordChangedByAnotherUser));
    EXPECT_EQ(inst.db()
                  .scalar("SELECT sell_price FROM component WHERE comp_id=:id", {{"id", disk}})
                  .toDouble(),
              99.5);
    EXPECT_EQ(stockOf(disk), 10);
}

// A component saved into a group that is deleted at the same time: the group stays with the
// component, or the component is refused; never a component of no group.
TEST_P(TwoWorkstationsTest, AGroupIsNeverDeletedUnderANewComponent) {
    for (const bool deleteHeld : {true, false}) {
        SCOPED_TRACE(deleteHeld ? "delete held" : "save held");
        const int boxes = GroupService(inst.db()).insertGroup(deleteHeld ? "Boxes" : "Cases");
        const QStringList remove{"group-delete", n(boxes), n(stamp("grupe", "group_id", boxes))};
        const QStringList save{"component-new", n(boxes), deleteHeld ? "Box" : "Case"};
        const auto result = deleteHeld ? shop.race(remove, save) : shop.race(save, remove);
        const LanguageLine stillUsed = NamedListKind::groups().stillUsedLine;
        if (deleteHeld)
            expectOneWinner(result, stillUsed, LanguageLine::ChosenGroupVanished);
        else
            expectOneWinner(result, LanguageLine::ChosenGroupVanished, stillUsed);
        expectNothingOrphaned();
    }
}

KOVREL_ON_EVERY_ENGINE(TwoWorkstationsTest);

} // namespace
