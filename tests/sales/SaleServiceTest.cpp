/*
 * Checks SaleService on every test engine: how saving, re-saving, loading and deleting sales move
 * component stock through the stock ledger, and how the stamps stored with sales and customers
 * stop a save built on stale data. Each test gets a fresh TestInstallation and a service acting
 * for the admin. The helpers below store components, build sales from (component, quantity) pairs
 * and read stock, stamps and row counts straight from the database. failureOf yields the text of
 * the error a call threw; a conflict with another user reads "changed: " followed by the matching
 * language line. Other tests cover refused figures, customer storage, invoice numbering, bulk
 * pro-forma deletion and two workstation processes selling at once.
 */
#include "sales/SaleService.h"

#include "core/Errors.h"
#include "data/Schema.h"
#include "lang/LanguageLine.h"
#include "lang/LanguageTable.h"
#include "support/TestHelpers.h"
#include "support/TestInstallation.h"

#include "data/StockLedger.h"
#include "stock/StockCheckService.h"
#include <QProcess>

#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <vector>

using kovrel::lang;

namespace {

// Fixed sale date; saleOf sets the due date 30 days after it.
const QDate saleDay(2024, 3, 15);

class SaleServiceTest : public ::testing::TestWithParam<TestEngine> {
protected:
    // Declared before the service, which is built on this installation's database.
    TestInstallation inst{GetParam()};
    SaleService service{inst.db(), inst.adminId()};

    // Stores a component with stock `number`, buy price 60, sell price 100 and a random value of
    // 500, which storedStamp reads as its stamp; returns its id.
    int addComponent(const QString &name, int number) {
        const int id = inst.db().insertRow("component", {{"comp_name", name},
                                                         {"number", number},
                                                         {"buy_price", 60.0},
                                                         {"sell_price", 100.0},
                                                         {"random", 500},
                                                         {"kreiraoId", inst.adminId()}});
        // The opening stock through the ledger, so the stock is proved from the start.
        stockledger::recordStockSet(inst.db(), id, number, {});
        return id;
    }
    // Stock as stored on the component row, not derived from the ledger.
    int stockOf(int componentId) { return storedStock(inst.db(), componentId); }
    int stampOf(int componentId) {
        return storedStamp(inst.db(), "component", "comp_id", componentId);
    }
    // Stamp of the sale row in comp_out, as deleteSale expects it.
    int saleStamp(int saleId) { return storedStamp(inst.db(), "comp_out", "out_id", saleId); }
    // The table name is pasted into the statement, so it is only given literal names of this
    // schema.
    int rowsOf(const QString &table) {
        return inst.db().scalar("SELECT count(*) FROM " + table).toInt();
    }
    // Each line is priced 100 with no rebate and a buy price of 60; rowsSum counts 100 per line
    // whatever the quantity, so two lines give 200, and the total equals it.
    static SaleDocument saleOf(const QList<std::pair<int, int>> &componentsAndQuantities,
                               bool proForma = false) {
        SaleDocument sale;
        sale.saleDate = saleDay;
        sale.dueDate = saleDay.addDays(30);
        sale.proForma = proForma;
        for (const auto &[componentId, quantity] : componentsAndQuantities)
            sale.lines.append({componentId, quantity, 100.0, 0.0, QString(), 60.0});
        sale.amounts.rowsSum = 100.0 * sale.lines.size();
        sale.amounts.total = sale.amounts.rowsSum;
        return sale;
    }
    // The stored sale as a screen opens it again, with changed lines.
    SaleDocument reopened(int saleId, const QList<std::pair<int, int>> &lines) {
        SaleDocument sale = service.loadSale(saleId);
        // The loaded id and stamp are kept, so saving this is a re-save checked against the stored
        // stamp.
        sale.lines = saleOf(lines).lines;
        return sale;
    }
    int save(const SaleDocument &sale) {
        // Customers are left alone; only the new or kept sale id is returned.
        return service.saveSale(sale, CustomerAnswer::LeaveCustomers).saleId;
    }
};

TEST_P(SaleServiceTest, ProFormaNeverMovesStock) {
    const int disk = addComponent("Disk", 10), fan = addComponent("Fan", 5);
    // Saved as a pro-forma: neither the first save, the re-save with four disks nor the delete
    // changes either stock.
    const int id = save(saleOf({{disk, 2}, {fan, 1}}, true));
    EXPECT_EQ(stockOf(disk), 10);
    EXPECT_EQ(stockOf(fan), 5);
    save(reopened(id, {{disk, 4}}));
    EXPECT_EQ(stockOf(disk), 10);
    service.deleteSale(id, saleStamp(id));
    EXPECT_EQ(stockOf(disk), 10);
    EXPECT_EQ(stockOf(fan), 5);
    // Deleting the pro-forma removes its sale row.
    EXPECT_EQ(rowsOf("comp_out"), 0);
}

// Saving a sale again with the same lines (to tick an instalment paid) moves no stock: the
// component keeps its stock and its stamp, and the ledger gets no row.
TEST_P(SaleServiceTest, ReSaveWithUnchangedLinesLeavesStockAndRenewsTheSalesStamp) {
    const int disk = addComponent("Disk", 10);
    const int id = save(saleOf({{disk, 3}}));
    EXPECT_EQ(stockOf(disk), 7);
    const int componentStamp = stampOf(disk);
    const int ledgerRows = rowsOf("stock_ledger");
    const SaleDocument stored = service.loadSale(id);
    const SavedSale saved = service.saveSale(stored, CustomerAnswer::LeaveCustomers);
    EXPECT_EQ(saved.saleId, id);
    EXPECT_EQ(stockOf(disk), 7);
    EXPECT_EQ(stampOf(disk), componentStamp);
    EXPECT_EQ(rowsOf("stock_ledger"), ledgerRows);
    // The sale's own stamp is renewed on every save, even one that moves no stock, and loadSale
    // returns the new one.
    EXPECT_NE(saved.stamp, stored.stamp);
    EXPECT_EQ(service.loadSale(id).stamp, saved.stamp);
    // The re-save replaces the one line row instead of adding a second.
    EXPECT_EQ(rowsOf("comp_out_data"), 1);
}

TEST_P(SaleServiceTest, ProFormaTurnedIntoSaleLowersStockOnceButNeverTheOtherWay) {
    const int disk = addComponent("Disk", 10);
    const int proForma = save(saleOf({{disk, 4}}, true));
    SaleDocument sale = service.loadSale(proForma);
    sale.proForma = false;
    // Turned into an invoice, the four pieces are taken once: 10 - 4 = 6; the re-save that follows
    // takes nothing more.
    save(sale);
    EXPECT_EQ(stockOf(disk), 6);
    save(service.loadSale(proForma));
    EXPECT_EQ(stockOf(disk), 6);

    SaleDocument backToProForma = service.loadSale(proForma);
    backToProForma.proForma = true;
    // A stored invoice cannot go back to pro-forma; the refusal leaves the stock and the stored
    // flag as they were.
    EXPECT_EQ(failureOf([&] { save(backToProForma); }),
              lang(LanguageLine::StoredSaleCannotBecomeProForma));
    EXPECT_EQ(stockOf(disk), 6);
    EXPECT_FALSE(service.loadSale(proForma).proForma);
}

TEST_P(SaleServiceTest, DeletingASaleReturnsItsPiecesAndRemovesEverything) {
    const int disk = addComponent("Disk", 10), other = addComponent("Fan", 8);
    SaleDocument sale = saleOf({{disk, 3}});
    // Instalments are stored in the rate table; deleting the sale must remove both of its
    // instalments.
    sale.instalments = {{1, saleDay, 50, true}, {2, saleDay.addMonths(1), 50, false}};
    const int id = save(sale);
    const int kept = save(saleOf({{other, 1}}));
    EXPECT_EQ(stockOf(disk), 7);
    // A stamp one below the stored one stands for a sale re-saved since it was read: the delete is
    // refused and the three pieces stay taken.
    EXPECT_EQ(failureOf([&] { service.deleteSale(id, saleStamp(id) - 1); }),
              "changed: " + lang(LanguageLine::RecordChangedByAnotherUser))
        << "a sale re-saved since it was read is not deleted";
    EXPECT_EQ(stockOf(disk), 7);
    service.deleteSale(id, saleStamp(id));
    // The delete gives back 3 pieces (7 → 10), while the other sale keeps its piece (8 - 1 = 7),
    // its one line and its row.
    EXPECT_EQ(stockOf(disk), 10);
    EXPECT_EQ(stockOf(other), 7);
    EXPECT_EQ(rowsOf("rate"), 0);
    EXPECT_EQ(rowsOf("comp_out_data"), 1);
    EXPECT_EQ(inst.db().scalar("SELECT out_id FROM comp_out").toInt(), kept);
    // A second delete of the same id finds no row and reports the sale as deleted by another user.
    EXPECT_EQ(failureOf([&] { service.deleteSale(id, saleStamp(id)); }),
              "changed: " + lang(LanguageLine::RecordDeletedByAnotherUser));
}

TEST_P(SaleServiceTest, TwoLinesOfOneComponentTakeAndReturnBoth) {
    const int disk = addComponent("Disk", 10);
    const int id = save(saleOf({{disk, 2}, {disk, 5}}));
    // Both lines are taken: 10 - 2 - 5 = 3; the re-save gives back all 7 and takes 1, leaving 9.
    EXPECT_EQ(stockOf(disk), 3);
    save(reopened(id, {{disk, 1}}));
    EXPECT_EQ(stockOf(disk), 9);
    service.deleteSale(id, saleStamp(id));
    EXPECT_EQ(stockOf(disk), 10);
}

TEST_P(SaleServiceTest, AStoredSaleComesBackAsSaved) {
    const int disk = addComponent("Disk", 10);
    SaleDocument sale = saleOf({{disk, 2}});
    sale.lines[0].unitPrice = 99.125;
    sale.lines[0].rebatePercent = 2.5;
    sale.lines[0].serialNumbers = "SN-1, SN-2";
    sale.customer.name = "  Marko  ";
    sale.customer.city = "Niš";
    sale.customer.vatNumber = " RS1 ";
    sale.configName = "Office PC";
    sale.invoiceNumber = " 2024/7 ";
    sale.comment = "deliver Monday";
    sale.amounts.rebate = 5;
    // Left without a value, the discount comes back as 0 below.
    sale.amounts.discount.reset(); // a column the tax mode leaves untouched
    sale.amounts.total = 200.0;
    sale.instalments = {{1, saleDay, 120.5, true}, {2, saleDay.addMonths(1), 79.5, false}};
    const int id = save(sale);

    const SaleDocument stored = service.loadSale(id);
    EXPECT_EQ(stored.saleDate, saleDay);
    EXPECT_FALSE(stored.paid);
    EXPECT_EQ(stored.dueDate, saleDay.addDays(30));
    // Customer texts and the invoice number are stored trimmed, and LeaveCustomers stores no
    // customer, so the id is none.
    EXPECT_EQ(stored.customer.name, "Marko");
    EXPECT_EQ(stored.customer.city, "Niš");
    EXPECT_EQ(stored.customer.vatNumber, "RS1");
    EXPECT_EQ(stored.customer.id, SaleCustomer::none);
    EXPECT_EQ(stored.configName, "Office PC");
    EXPECT_EQ(stored.invoiceNumber, "2024/7");
    EXPECT_EQ(stored.comment, "deliver Monday");
    EXPECT_EQ(stored.sellerId, inst.adminId());
    // rowsSum is stored as the document gives it (100 from saleOf), not recomputed from 2 ×
    // 99.125.
    EXPECT_DOUBLE_EQ(stored.amounts.rowsSum, 100.0);
    EXPECT_DOUBLE_EQ(stored.amounts.rebate.value(), 5.0);
    EXPECT_DOUBLE_EQ(stored.amounts.discount.value(), 0.0);
    ASSERT_EQ(stored.lines.size(), 1);
    EXPECT_EQ(stored.lines[0].componentName, "Disk");
    EXPECT_DOUBLE_EQ(stored.lines[0].unitPrice, 99.125);
    EXPECT_DOUBLE_EQ(stored.lines[0].rebatePercent, 2.5);
    EXPECT_EQ(stored.lines[0].serialNumbers, "SN-1, SN-2");
    // The line's stock is the component's stock now, after this sale took its 2 of 10.
    EXPECT_EQ(stored.lines[0].stock, 8);
    EXPECT_DOUBLE_EQ(stored.lines[0].buyPrice, 60.0);
    EXPECT_EQ(stored.instalments, sale.instalments);

    // A paid sale stores its sale date as the date paid.
    SaleDocument paid = stored;
    paid.paid = true;
    save(paid);
    EXPECT_EQ(service.loadSale(id).dueDate, saleDay);
    // The paid flag is stored in the payed column as "t".
    EXPECT_EQ(inst.db().scalar("SELECT payed FROM comp_out").toString(), "t");
}

// More lines than one statement writes (32 + 8 + 4 + 1), several of one component: every
// line comes back with its own figures, bit for bit, and each component loses the pieces of
// all its lines.
TEST_P(SaleServiceTest, ALongSaleStoresEveryLineAndTakesEveryPiece) {
    const int disk = addComponent("Disk", 1000), fan = addComponent("Fan", 1000);
    QList<std::pair<int, int>> pieces;
    int diskPieces = 0, fanPieces = 0;
    // Every third line is a fan: lines i = 0, 3, …, 42 are 15 lines with quantities 1, 4, …, 43,
    // summing to 330, and the disks take the rest of 1 + 2 + … + 45 = 1035, that is 705.
    for (int i = 0; i < 45; ++i) {
        pieces.append({i % 3 == 0 ? fan : disk, 1 + i});
        (i % 3 == 0 ? fanPieces : diskPieces) += 1 + i;
    }
    SaleDocument sale = saleOf(pieces);
    for (qsizetype i = 0; i < sale.lines.size(); ++i) {
        // Prices such as 0.1 × 3 are not exact in binary; the EXPECT_EQ below checks they come
        // back bit for bit.
        sale.lines[i].unitPrice = 0.1 * static_cast<double>(i + 1);
        sale.lines[i].rebatePercent = 100.0 / 3.0;
        sale.lines[i].serialNumbers = QStringLiteral("SN-%1").arg(i);
    }
    const int id = save(sale);
    EXPECT_EQ(stockOf(disk), 1000 - diskPieces);
    EXPECT_EQ(stockOf(fan), 1000 - fanPieces);

    const QList<SaleLineRecord> stored = service.loadSale(id).lines;
    ASSERT_EQ(stored.size(), sale.lines.size());
    for (const SaleLineRecord &line : stored) {
        // Each line's index is read back from its "SN-i" serial text, so the check does not rely
        // on the order lines are loaded in.
        const qsizetype i = line.serialNumbers.mid(3).toInt();
        SCOPED_TRACE(i);
        EXPECT_EQ(line.componentId, sale.lines[i].componentId);
        EXPECT_EQ(line.quantity, sale.lines[i].quantity);
        EXPECT_EQ(line.unitPrice, sale.lines[i].unitPrice);
        EXPECT_EQ(line.rebatePercent, sale.lines[i].rebatePercent);
    }
}

// With the shop's setting on, the refusal names the first line that goes below zero with the
// stock that line found, however many lines of its component come before it.
TEST_P(SaleServiceTest, ARefusalBeyondStockNamesTheStockItsLineFound) {
    const int disk = addComponent("Disk", 5), fan = addComponent("Fan", 1);
    // Turns on the shop's setting that a sale may not take stock below zero.
    service.setRefuseSalesBeyondStock(true);
    const struct {
        QList<std::pair<int, int>> lines;
        QString refusal;
    } cases[] = {
        {{{disk, 3}, {fan, 1}, {disk, 3}},
         lang(LanguageLine::CannotSellBeyondStock).arg("Disk").arg(2)},
        {{{disk, 2}, {fan, 2}, {disk, 9}},
         lang(LanguageLine::CannotSellBeyondStock).arg("Fan").arg(1)},
        {{{disk, 2}, {disk, 3}, {fan, 1}}, QString()},
    };
    for (const auto &c : cases) {
        if (c.refusal.isEmpty()) {
            EXPECT_NO_THROW(save(saleOf(c.lines)));
            continue;
        }
        EXPECT_EQ(failureOf([&] { save(saleOf(c.lines)); }), c.refusal);
        EXPECT_EQ(stockOf(disk), 5);
        EXPECT_EQ(stockOf(fan), 1);
    }
    EXPECT_EQ(stockOf(disk), 0);
    EXPECT_EQ(stockOf(fan), 0);
}

// The profit of a sale is what it earned when sold: a later change of the buy price does not
// move it when the sale is opened and saved again.
TEST_P(SaleServiceTest, LinesKeepTheBuyPriceTheyWereSoldAt) {
    const int disk = addComponent("Disk", 10);
    const int id = save(saleOf({{disk, 2}}));
    // The component's buy price changes after the sale; the sale's line keeps the 60 it was sold
    // at, through a load and a re-save.
    inst.db().run("UPDATE component SET buy_price=80 WHERE comp_id=:id", {{"id", disk}});
    const SaleDocument stored = service.loadSale(id);
    EXPECT_DOUBLE_EQ(stored.lines[0].buyPrice, 60.0);
    save(stored);
    EXPECT_DOUBLE_EQ(service.loadSale(id).lines[0].buyPrice, 60.0);

    // A line stored before lines kept their buy price reads today's.
    inst.db().run("UPDATE comp_out_data SET buy_price=NULL");
    // With no stored buy price, the line reads the component's current one, 80.
    EXPECT_DOUBLE_EQ(service.loadSale(id).lines[0].buyPrice, 80.0);
}

// What a sale would take below zero, counting what a re-save gives back first; a pro-forma
// takes nothing. With the shop's setting on, the save itself refuses it inside its
// transaction, whatever another workstation sold meanwhile.
TEST_P(SaleServiceTest, StockShortagesAreNamedAndCanBeRefused) {
    const int disk = addComponent("Disk", 3), fan = addComponent("Fan", 10);
    // Lines of one component add up: 2 + 2 disks ask 4 of 3 and make one shortage, while 10 fans
    // of 10 make none.
    EXPECT_EQ(service.stockShortages(saleOf({{disk, 2}, {disk, 2}, {fan, 10}})),
              (QList<StockShortage>{{disk, "Disk", 4, 3}}));
    EXPECT_TRUE(service.stockShortages(saleOf({{disk, 4}}, true)).isEmpty());
    // This save takes all 3 disks, leaving 0.
    const int id = save(saleOf({{disk, 3}}));
    EXPECT_TRUE(service.stockShortages(reopened(id, {{disk, 3}})).isEmpty())
        << "its own three pieces come back first";
    EXPECT_EQ(service.stockShortages(reopened(id, {{disk, 4}})),
              (QList<StockShortage>{{disk, "Disk", 4, 3}}));

    service.setRefuseSalesBeyondStock(true);
    EXPECT_EQ(failureOf([&] {
                  // Refused inside the save: the message names the 3 the line found, the sale's
                  // own 3 given back on top of stock 0.
                  save(reopened(id, {{disk, 4}}));
              }),
              lang(LanguageLine::CannotSellBeyondStock).arg("Disk").arg(3));
    // The refusal writes nothing: stock stays 0 and the stored line keeps quantity 3.
    EXPECT_EQ(stockOf(disk), 0);
    EXPECT_EQ(service.loadSale(id).lines.at(0).quantity, 3);
    save(reopened(id, {{disk, 3}}));
    EXPECT_EQ(stockOf(disk), 0);
}

// A chosen customer whose texts were not touched has nothing to update: no question.
TEST(SaleCustomerQuestion, OnlyAChangedOrNewCustomerIsAskedAbout) {
    SaleDocument sale;
    // A chosen customer with id 7; asChosen keeps its texts as they were when chosen.
    sale.customer = {7, 1, "Marko", "Glavna 1", "Niš", "", "RS1", ""};
    const SaleCustomer asChosen = sale.customer;
    EXPECT_EQ(SaleService::customerQuestionLine(sale, asChosen), std::nullopt);
    sale.customer.name = " Marko ";
    // Only spaces differ, which counts as untouched.
    EXPECT_EQ(SaleService::customerQuestionLine(sale, asChosen), std::nullopt);
    sale.customer.city = "Beograd";
    EXPECT_EQ(SaleService::customerQuestionLine(sale, asChosen),
              LanguageLine::QuestionUpdateChosenCustomer);
    // Without the texts as chosen, any chosen customer gets the update question.
    EXPECT_EQ(SaleService::customerQuestionLine(sale), LanguageLine::QuestionUpdateChosenCustomer)
        << "chosen, texts not known";
    sale.customer.id = SaleCustomer::none;
    EXPECT_EQ(SaleService::customerQuestionLine(sale, asChosen),
              LanguageLine::QuestionSaveAsNewCustomer);
    // With a blank name there is nothing to store, so there is no question even for a new
    // customer.
    sale.customer.name = "  ";
    EXPECT_EQ(SaleService::customerQuestionLine(sale, asChosen), std::nullopt);
}

TEST_P(SaleServiceTest, CustomerIsWrittenOnlyWhenTheUserSaidSo) {
    const int disk = addComponent("Disk", 10);
    SaleDocument anonymous = saleOf({{disk, 1}});
    EXPECT_FALSE(SaleService::customerQuestionLine(anonymous));
    anonymous.customer.name = "   ";
    EXPECT_FALSE(SaleService::customerQuestionLine(anonymous));
    // Even when told to store, a customer with no name is not written.
    service.saveSale(anonymous, CustomerAnswer::StoreCustomer);
    EXPECT_EQ(rowsOf("customers"), 0);

    SaleDocument sale = saleOf({{disk, 1}});
    sale.customer.name = "Jovan";
    sale.customer.phone = "011 123";
    EXPECT_EQ(SaleService::customerQuestionLine(sale), LanguageLine::QuestionSaveAsNewCustomer);
    service.saveSale(sale, CustomerAnswer::LeaveCustomers);
    EXPECT_EQ(rowsOf("customers"), 0);

    // Storing writes a new active customer row created by the admin, and the sale points to it.
    const SavedSale created = service.saveSale(sale, CustomerAnswer::StoreCustomer);
    const auto customer = inst.db().firstRow("SELECT naziv, telefon, aktivan, kreiraoId FROM "
                                             "customers WHERE id=:id",
                                             {{"id", created.customerId}});
    ASSERT_TRUE(customer);
    EXPECT_EQ(customer->value(0).toString(), "Jovan");
    EXPECT_EQ(customer->value(1).toString(), "011 123");
    EXPECT_EQ(customer->value(2).toInt(), 1);
    EXPECT_EQ(customer->value(3).toInt(), inst.adminId());
    EXPECT_EQ(service.loadSale(created.saleId).customer.id, created.customerId);

    // The chosen customer is updated by the stamp read when it was chosen: a change made
    // elsewhere since is never overwritten, and the sale waits for the customer to be chosen
    // again. One deleted meanwhile is stored anew.
    sale.customer.id = created.customerId;
    sale.customer.stamp = storedStamp(inst.db(), "customers", "id", created.customerId);
    sale.customer.city = "Kragujevac";
    EXPECT_EQ(SaleService::customerQuestionLine(sale), LanguageLine::QuestionUpdateChosenCustomer);
    // Another change to the customer bumps its random value, so the stamp the sale holds is stale.
    inst.db().run("UPDATE customers SET telefon='021 9', random=random+1");
    const int salesBefore = rowsOf("comp_out");
    // The stale stamp refuses the whole save: no sale row is added and the other change to the
    // phone stays.
    EXPECT_EQ(failureOf([&] { service.saveSale(sale, CustomerAnswer::StoreCustomer); }),
              "changed: " + lang(LanguageLine::RecordChangedByAnotherUser));
    EXPECT_EQ(rowsOf("comp_out"), salesBefore);
    EXPECT_EQ(inst.db().scalar("SELECT telefon FROM customers").toString(), "021 9");
    // With the fresh stamp the same customer row is updated, not a new one added.
    sale.customer.stamp = storedStamp(inst.db(), "customers", "id", created.customerId);
    EXPECT_EQ(service.saveSale(sale, CustomerAnswer::StoreCustomer).customerId, created.customerId);
    EXPECT_EQ(inst.db().scalar("SELECT grad FROM customers").toString(), "Kragujevac");
    inst.db().run("DELETE FROM customers");
    // Once the chosen customer is gone, a save that leaves customers alone is refused.
    EXPECT_EQ(failureOf([&] { service.saveSale(sale, CustomerAnswer::LeaveCustomers); }),
              lang(LanguageLine::ChosenCustomerVanished))
        << "a sale never points to a customer that is gone";
    // Storing makes a new customer row with a new id, the only one in the table.
    const SavedSale again = service.saveSale(sale, CustomerAnswer::StoreCustomer);
    EXPECT_NE(again.customerId, created.customerId);
    EXPECT_EQ(rowsOf("customers"), 1);
}

// Numbers that repeated before the database refused them keep their documents when an older
// database is brought up to date; from then on no number goes to two documents.
TEST_P(SaleServiceTest, RepeatedNumbersOfAnOlderDatabaseStayAndNoNumberIsGivenTwiceAgain) {
    const int disk = addComponent("Disk", 10);
    const int first = save(saleOf({{disk, 1}})), second = save(saleOf({{disk, 1}})),
              third = save(saleOf({{disk, 1}}));
    Database &db = inst.db();
    // Takes the database back to its older form: no unique index on the number, all three sales
    // numbered F-1, no out_sifra_repeat column, no random column in firmData, and the schema
    // marked as version 3.
    db.run(QStringLiteral("DROP INDEX %1").arg(QLatin1String(schema::invoiceNumberIndex)));
    db.run("UPDATE comp_out SET out_sifra='F-1', out_sifra_key='f-1'");
    db.run("ALTER TABLE comp_out DROP COLUMN out_sifra_repeat");
    db.run("ALTER TABLE firmData DROP COLUMN random");
    for (const QString &statement : db.dialect().markSchemaStatements(3, schema::applicationId))
        db.run(statement);

    // Opening another connection brings the database up to date; the three repeats of F-1 stay.
    const std::unique_ptr<Database> upgraded = inst.openSecondConnection("upgraded");
    EXPECT_EQ(upgraded->scalar("SELECT count(*) FROM comp_out WHERE out_sifra='F-1'").toInt(), 3);
    // The third sale, one of the repeats, holds its own id in out_sifra_repeat.
    EXPECT_EQ(
        upgraded->scalar("SELECT out_sifra_repeat FROM comp_out WHERE out_id=:id", {{"id", third}})
            .toInt(),
        third);
    SaleService sales(*upgraded, inst.adminId());
    SaleDocument numbered = saleOf({{disk, 1}});
    // The number is compared without regard to case, so "f-1" is taken by the repeats.
    numbered.invoiceNumber = "f-1";
    EXPECT_EQ(failureOf([&] { sales.saveSale(numbered, CustomerAnswer::LeaveCustomers); }),
              lang(LanguageLine::InvoiceNumberTaken));
    EXPECT_EQ(failureOf([&] {
                  // Setting the second sale's out_sifra_repeat to 0 is refused by the database
                  // itself.
                  upgraded->run("UPDATE comp_out SET out_sifra_repeat=0 WHERE out_id=:id",
                                {{"id", second}});
              }).isEmpty(),
              false)
        << "the database itself refuses a second document of the number";

    // A repeated document keeps its number when re-saved; given a new one, it is unique.
    sales.saveSale(sales.loadSale(third), CustomerAnswer::LeaveCustomers);
    SaleDocument renumbered = sales.loadSale(second);
    renumbered.invoiceNumber = "F-9";
    sales.saveSale(renumbered, CustomerAnswer::LeaveCustomers);
    numbered.invoiceNumber = "F-9";
    EXPECT_EQ(failureOf([&] { sales.saveSale(numbered, CustomerAnswer::LeaveCustomers); }),
              lang(LanguageLine::InvoiceNumberTaken));
    EXPECT_EQ(sales.loadSale(first).invoiceNumber, "F-1");
    EXPECT_EQ(sales.loadSale(third).invoiceNumber, "F-1");
}

TEST_P(SaleServiceTest, InvoiceNumbersShareOneSpaceAndKeepTheirOwnDocument) {
    const int disk = addComponent("Disk", 10);
    SaleDocument proForma = saleOf({{disk, 1}}, true);
    proForma.invoiceNumber = "PF-7";
    const int proFormaId = save(proForma);
    SaleDocument invoice = saleOf({{disk, 1}});
    invoice.invoiceNumber = "2024/1";
    invoice.saleDate = saleDay.addDays(-1);
    const int invoiceId = save(invoice);

    // Invoices and pro-formas share one number space; the check trims and ignores case, skips the
    // document whose id is given, and never finds an empty number taken.
    EXPECT_TRUE(service.isInvoiceNumberTaken(" pf-7 "));
    EXPECT_FALSE(service.isInvoiceNumberTaken("PF-7", proFormaId));
    EXPECT_FALSE(service.isInvoiceNumberTaken(""));
    EXPECT_EQ(service.storedInvoiceNumber(invoiceId), "2024/1");

    SaleDocument taken = saleOf({{disk, 2}});
    taken.invoiceNumber = "pf-7";
    // The refused sale takes no stock: only the stored invoice's piece is gone, 10 - 1 = 9.
    EXPECT_EQ(failureOf([&] { save(taken); }), lang(LanguageLine::InvoiceNumberTaken));
    EXPECT_EQ(stockOf(disk), 9);
    save(service.loadSale(proFormaId)); // its own number again

    SaleDocument later = saleOf({{disk, 1}});
    later.invoiceNumber = "2024/2";
    // Dated before 2024/1, yet its number is the higher one of the series.
    later.saleDate = saleDay.addDays(-2);
    save(later);
    // The series is the latest numbered sale's; the highest number of it counts, whatever its
    // date. Documents without a number are skipped.
    save(saleOf({{disk, 1}}));
    const LastInvoiceNumbers last = service.lastInvoiceNumbers();
    EXPECT_EQ(last.invoice, "2024/2");
    // The next invoice follows the highest number of the series, 2024/2 → 2024/3, and the next
    // pro-forma follows PF-7.
    EXPECT_EQ(last.nextInvoice, "2024/3");
    EXPECT_EQ(last.proForma, "PF-7");
    EXPECT_EQ(last.nextProForma, "PF-8");
}

// The numbers after the newest document's may be taken already; the dialog offers the one after
// the highest of the series, compared as numbers, in the width the numbers have.
TEST_P(SaleServiceTest, TheNextNumberFollowsTheHighestOfItsSeries) {
    const int disk = addComponent("Disk", 100);
    const auto numbered = [&](const QString &number, int daysLater) {
        SaleDocument sale = saleOf({{disk, 1}});
        sale.invoiceNumber = number;
        sale.saleDate = saleDay.addDays(daysLater);
        save(sale);
    };
    numbered("F-0012", 0);
    numbered("F-0099", 1);
    numbered("f-0100/x", 2); // another series: a suffix of its own
    numbered("G-5000", 3);
    numbered("F-0009", 4); // the newest, typed by hand below the others
    // The newest numbered sale, F-0009, sets the series F-dddd; its highest is F-0099 and the next
    // keeps the width: F-0100.
    EXPECT_EQ(service.lastInvoiceNumbers().invoice, "F-0099");
    EXPECT_EQ(service.lastInvoiceNumbers().nextInvoice, "F-0100");
    // Series match without regard to case; the /x suffix forms a series of its own.
    EXPECT_EQ(service.highestInSeriesOf("f-1/X"), "f-0100/x");

    numbered("999", 5);
    numbered("12", 6);
    // The newest, 12, sets a series of digits only; its highest is 999, and the next grows to four
    // digits: 1000.
    EXPECT_EQ(service.lastInvoiceNumbers().nextInvoice, "1000");
    numbered("No number", 7);
    EXPECT_EQ(service.lastInvoiceNumbers().invoice, "No number");
    // A number with no digits is the last one, but no next number is offered.
    EXPECT_EQ(service.lastInvoiceNumbers().nextInvoice, "");
}

// The other workstation re-saved the sale first: this re-save is refused and changes nothing.
TEST_P(SaleServiceTest, RefusedReSaveLeavesTheStoredSaleAndStockUntouched) {
    const int disk = addComponent("Disk", 10), fan = addComponent("Fan", 10);
    SaleDocument sale = saleOf({{disk, 2}});
    sale.instalments = {{1, saleDay, 200, false}};
    const int id = save(sale);
    const SaleDocument onThisScreen = service.loadSale(id);

    auto second = inst.openSecondConnection();
    SaleService other(*second, inst.adminId());
    SaleDocument theirs = other.loadSale(id);
    theirs.lines = saleOf({{disk, 1}}).lines;
    // The second connection's re-save, made first, leaves 1 disk on the sale: 10 - 2 + 2 - 1 = 9.
    other.saveSale(theirs, CustomerAnswer::LeaveCustomers);
    const SaleDocument before = service.loadSale(id);

    SaleDocument mine = onThisScreen;
    mine.lines = saleOf({{fan, 5}, {disk, 4}}).lines;
    mine.customer.name = "New buyer";
    // This screen still holds the stamp read before that re-save, so its save is refused as a
    // whole.
    EXPECT_EQ(failureOf([&] { service.saveSale(mine, CustomerAnswer::StoreCustomer); }),
              "changed: " + lang(LanguageLine::RecordChangedByAnotherUser));
    const SaleDocument after = service.loadSale(id);
    EXPECT_EQ(after.stamp, before.stamp);
    ASSERT_EQ(after.lines.size(), 1);
    EXPECT_EQ(after.lines[0].quantity, 1);
    EXPECT_EQ(after.instalments, before.instalments);
    EXPECT_EQ(stockOf(disk), 9);
    EXPECT_EQ(stockOf(fan), 10);
    // Although StoreCustomer was asked for, the refused save wrote no customer.
    EXPECT_EQ(rowsOf("customers"), 0);

    other.deleteSale(id, saleStamp(id));
    // After the other connection deletes the sale, this save is refused as for a deleted record
    // and takes no fans.
    EXPECT_EQ(failureOf([&] { save(mine); }),
              "changed: " + lang(LanguageLine::RecordDeletedByAnotherUser));
    EXPECT_EQ(stockOf(fan), 10);
}

TEST_P(SaleServiceTest, RefusalsBeforeWritingAnything) {
    const int disk = addComponent("Disk", 10);
    // A sale with no lines is refused.
    EXPECT_EQ(failureOf([&] { save(saleOf({})); }), lang(LanguageLine::NoComponentChosen));
    const int gone = addComponent("Gone", 3);
    // A line pointing to a component deleted meanwhile refuses the save, for invoices and
    // pro-formas alike.
    inst.db().run("DELETE FROM component WHERE comp_id=:id", {{"id", gone}});
    for (const bool proForma : {false, true}) {
        SaleDocument sale = saleOf({{disk, 1}, {gone, 1}});
        sale.proForma = proForma;
        EXPECT_EQ(failureOf([&] { save(sale); }), lang(LanguageLine::ComponentVanished))
            << "pro-forma " << proForma;
    }
    // None of the refused saves stored a sale or moved stock.
    EXPECT_EQ(rowsOf("comp_out"), 0);
    EXPECT_EQ(stockOf(disk), 10);
}

TEST_P(SaleServiceTest, FiguresNoOneCanReadBackAreRefused) {
    const int disk = addComponent("Disk", 10);
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const auto withLine = [&](int quantity, double price, double rebate) {
        SaleDocument sale = saleOf({{disk, 1}});
        sale.lines[0].quantity = quantity;
        sale.lines[0].unitPrice = price;
        sale.lines[0].rebatePercent = rebate;
        return sale;
    };
    const auto withAmounts = [&](double total, double turnoverTaxAmount) {
        SaleDocument sale = saleOf({{disk, 1}});
        sale.amounts.total = total;
        sale.amounts.turnoverTaxAmount = turnoverTaxAmount;
        return sale;
    };
    const auto withInstalments = [&](QList<InstalmentRecord> instalments) {
        SaleDocument sale = saleOf({{disk, 1}});
        sale.instalments = std::move(instalments);
        return sale;
    };
    const struct {
        const char *name;
        SaleDocument sale;
        QString refusal;
    } cases[] = {
        {"negative quantity", withLine(-1, 100, 0), lang(LanguageLine::QuantityMustBeWholeNumber)},
        {"NaN price", withLine(1, nan, 0),
         lang(LanguageLine::EnterValidNumberFor) + ' ' + lang(LanguageLine::Price)},
        {"infinite price", withLine(1, inf, 0),
         lang(LanguageLine::EnterValidNumberFor) + ' ' + lang(LanguageLine::Price)},
        {"rebate above 100", withLine(1, 100, 100.5), lang(LanguageLine::RebatePercentInvalid)},
        {"negative rebate", withLine(1, 100, -1), lang(LanguageLine::RebatePercentInvalid)},
        {"NaN rebate", withLine(1, 100, nan), lang(LanguageLine::RebatePercentInvalid)},
        {"infinite tax", withAmounts(inf, inf), lang(LanguageLine::SaleAmountsTooLarge)},
        {"NaN total", withAmounts(nan, 0), lang(LanguageLine::SaleAmountsTooLarge)},
        {"negative instalment",
         withInstalments({{1, saleDay, -5, false}, {2, saleDay, 105, false}}),
         lang(LanguageLine::EnterValidNumberFor) + ' ' + lang(LanguageLine::Amount)},
        {"paid above the total",
         withInstalments({{1, saleDay, 60, true}, {2, saleDay, 40.01, true}}),
         lang(LanguageLine::PaidInstalmentsAboveTotal).arg("100.01", "100.00")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(failureOf([&] { save(c.sale); }), c.refusal) << c.name;
    EXPECT_EQ(rowsOf("comp_out"), 0);
    EXPECT_EQ(stockOf(disk), 10);

    // The edges are figures like any other.
    EXPECT_GT(save(withLine(1, 100, 100)), 0);
    EXPECT_GT(save(withInstalments({{1, saleDay, 60, true}, {2, saleDay, 40, true}})), 0);
}

// A failure on the third line insert, half-way through the save: nothing of the new content
// is left, and a re-save that fails keeps the stored sale with its stock.
TEST_P(SaleServiceTest, FailureHalfWayThroughASaveLeavesNoTrace) {
    const int disk = addComponent("Disk", 10), fan = addComponent("Fan", 10),
              cable = addComponent("Cable", 10);
    SaleDocument stored = saleOf({{disk, 1}});
    stored.instalments = {{1, saleDay, 100, false}};
    const int id = save(stored);
    // The trigger aborts the insert of a line once its sale already has two lines in
    // comp_out_data, so the third line fails; SQLite raises from the trigger, and the other engine
    // does so from a plpgsql function.
    if (inst.engine() == TestEngine::SQLite) {
        inst.db().run("CREATE TRIGGER fail_third_line BEFORE INSERT ON comp_out_data "
                      "WHEN (SELECT count(*) FROM comp_out_data WHERE f_out_id=NEW.f_out_id) >= 2 "
                      "BEGIN SELECT RAISE(ABORT, 'injected failure'); END");
    } else {
        inst.db().run("CREATE FUNCTION fail_third_line() RETURNS trigger AS $$ BEGIN "
                      "IF (SELECT count(*) FROM comp_out_data WHERE f_out_id=NEW.f_out_id) >= 2 "
                      "THEN RAISE EXCEPTION 'injected failure'; END IF; RETURN NEW; END $$ "
                      "LANGUAGE plpgsql");
        inst.db().run("CREATE TRIGGER fail_third_line BEFORE INSERT ON comp_out_data "
                      "FOR EACH ROW EXECUTE FUNCTION fail_third_line()");
    }
    const auto threeLines = QList<std::pair<int, int>>{{disk, 2}, {fan, 2}, {cable, 2}};
    // The new sale fails on its third line and leaves only the stored sale's row and its one line.
    EXPECT_TRUE(failureOf([&] { save(saleOf(threeLines)); }).contains("injected failure"));
    EXPECT_EQ(rowsOf("comp_out"), 1);
    EXPECT_EQ(rowsOf("comp_out_data"), 1);

    const int stampBefore = service.loadSale(id).stamp;
    // The failed re-save keeps the stored sale's stamp, line and instalment, and moves no stock:
    // disk 10 - 1 = 9, fan and cable 10.
    EXPECT_TRUE(failureOf([&] { save(reopened(id, threeLines)); }).contains("injected failure"));
    const SaleDocument after = service.loadSale(id);
    EXPECT_EQ(after.stamp, stampBefore);
    ASSERT_EQ(after.lines.size(), 1);
    EXPECT_EQ(after.lines[0].componentId, disk);
    EXPECT_EQ(after.instalments.size(), 1);
    EXPECT_EQ(stockOf(disk), 9);
    EXPECT_EQ(stockOf(fan), 10);
    EXPECT_EQ(stockOf(cable), 10);
}

TEST_P(SaleServiceTest, BulkDeleteRemovesTheListedProFormasAndTheirInstalments) {
    const int disk = addComponent("Disk", 10);
    const auto proFormaOn = [&](const QDate &day, int customerId = SaleCustomer::none) {
        SaleDocument sale = saleOf({{disk, 1}}, true);
        sale.saleDate = day;
        sale.customer.id = customerId;
        sale.instalments = {{1, day, 100, false}};
        return save(sale);
    };
    proFormaOn(QDate(2024, 1, 10));
    const int inRange = proFormaOn(QDate(2024, 2, 10));
    proFormaOn(QDate(2024, 3, 10));
    SaleDocument sale = saleOf({{disk, 2}});
    sale.instalments = {{1, saleDay, 200, false}};
    const int kept = save(sale);
    const int buyer =
        inst.db().insertRow("customers", {{"naziv", "Buyer"}, {"aktivan", 1}, {"random", 1}});
    // Pro-formas in January, February (without and with a customer) and March, each with one
    // instalment, plus one invoice that must survive every delete.
    const int buyers = proFormaOn(QDate(2024, 2, 20), buyer);

    // What the list shows is what goes: February's pro-formas of the chosen customer.
    SalesOverviewFilter february;
    february.from = QDateTime(QDate(2024, 2, 1), QTime(0, 0));
    february.to = QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59, 999));
    february.customerId = buyer;
    SalesOverviewService overview(inst.db());
    SalesOverviewFilter listed = february;
    // The list only shows the February pro-forma of the chosen customer, and deleteProFormas with
    // the same filter removes that one.
    listed.proFormas = true;
    ASSERT_EQ(overview.listAll(listed).size(), 1);
    EXPECT_EQ(service.deleteProFormas(february), 1);
    EXPECT_EQ(failureOf([&] { service.loadSale(buyers); }),
              "changed: " + lang(LanguageLine::RecordDeletedByAnotherUser));
    // With noCustomer in the filter, the remaining February pro-forma goes.
    february.customerId = SalesOverviewFilter::noCustomer;
    EXPECT_EQ(service.deleteProFormas(february), 1);
    EXPECT_EQ(failureOf([&] { service.loadSale(inRange); }),
              "changed: " + lang(LanguageLine::RecordDeletedByAnotherUser));
    EXPECT_EQ(rowsOf("comp_out"), 3);
    EXPECT_EQ(rowsOf("rate"), 3);
    // An empty filter removes the January and March pro-formas; the invoice keeps its row, its
    // instalment, its line and the 2 disks it took.
    EXPECT_EQ(service.deleteProFormas(SalesOverviewFilter{}), 2);
    EXPECT_EQ(inst.db().scalar("SELECT out_id FROM comp_out").toInt(), kept);
    EXPECT_EQ(rowsOf("rate"), 1);
    EXPECT_EQ(rowsOf("comp_out_data"), 1);
    EXPECT_EQ(stockOf(disk), 8);
}

// Two workstations, each a process of its own, sell and take back the same components at
// once: the stock ends exactly where the sales they kept put it.
TEST_P(SaleServiceTest, WorkstationsSellingTheSameComponentsAtOnceLeaveTheExactStock) {
    const int disk = addComponent("Disk", 1000), fan = addComponent("Fan", 1000);
    // Each worker gets the database folder, its index, a count of 40, both component ids and the
    // admin id, and prints the figure it kept.
    constexpr int workers = 2;
    std::vector<std::unique_ptr<QProcess>> processes;
    for (int worker = 0; worker < workers; ++worker) {
        auto process = std::make_unique<QProcess>();
        process->start(KOVREL_SALE_WORKER, {inst.folders().database, QString::number(worker), "40",
                                            QString::number(disk), QString::number(fan),
                                            QString::number(inst.adminId())});
        processes.push_back(std::move(process));
    }
    int sold = 0;
    for (auto &process : processes) {
        // Waits up to 240 seconds for each worker; a non-zero exit shows what it wrote to standard
        // error.
        ASSERT_TRUE(process->waitForFinished(240000));
        ASSERT_EQ(process->exitCode(), 0) << process->readAllStandardError().toStdString();
        sold += QString::fromUtf8(process->readAllStandardOutput()).trimmed().toInt();
    }
    EXPECT_GT(sold, 0);
    // Each component dropped by the printed total, and the col values of all lines add up to twice
    // it, one share for each component.
    EXPECT_EQ(stockOf(disk), 1000 - sold);
    EXPECT_EQ(stockOf(fan), 1000 - sold);
    EXPECT_EQ(inst.db().scalar("SELECT sum(col) FROM comp_out_data").toInt(), 2 * sold);
    // Every movement of every workstation is in the ledger, each with its running balance.
    EXPECT_TRUE(StockCheckService(inst.db()).findDiscrepancies().isEmpty());
}

// Runs every test of the suite on every test engine.
KOVREL_ON_EVERY_ENGINE(SaleServiceTest);

} // namespace
