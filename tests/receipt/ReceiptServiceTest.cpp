/*
 * Runs ReceiptService against a fresh test installation on each test engine. The tests check that
 * inserting, replacing and deleting receipts keeps component stock, component stamps and stored
 * rows consistent, and that stale stamps and deleted records are refused. They also check that a
 * failure part way through a save writes nothing and that bad input is refused before anything is
 * stored. The fixture seeds one group, two companies and two components, builds receipts whose
 * totals are summed from their rows, and compares full snapshots of the receipt, row and component
 * tables before and after each refused or failed call. A derived fixture stores four receipts to
 * test the overview's filters, its newest-first keyset paging and its totals.
 */
#include "support/TestHelpers.h"
#include "support/TestInstallation.h"

#include "catalogue/ComponentService.h"
#include "core/Errors.h"
#include "data/KeysetPage.h"
#include "lang/LanguageLine.h"
#include "lang/LanguageTable.h"
#include "receipt/ReceiptService.h"

#include <QSqlQuery>
#include <QStringList>
#include <gtest/gtest.h>

using kovrel::lang;

namespace {

// Receipt date and due date shared by every receipt; a paid receipt should come back with the
// first as its payment date, an unpaid one with the second.
const QDateTime monday(QDate(2024, 3, 4), QTime(10, 15));
const QDateTime dueDay(QDate(2024, 4, 4), QTime(0, 0));

// Parameterized by TestEngine; the KOVREL_ON_EVERY_ENGINE lines at the end instantiate it once per
// engine.
class ReceiptServiceFixture : public ::testing::TestWithParam<TestEngine> {
protected:
    void SetUp() override {
        // insertRow returns the new row's id. The group must exist before the components, because
        // addComponent reads the group member.
        group = inst.db().insertRow("grupe", {{"group_name", "Memory"}, {"random", 100}});
        supplier = addCompany("Alfa Trade");
        otherSupplier = addCompany("Beta Parts");
        ram = addComponent("DDR4 8GB", 10.0, 14.0);
        disk = addComponent("SSD 1TB", 50.0, 65.0);
    }

    int addCompany(const QString &name) {
        return inst.db().insertRow("company", {{"company_name", name}, {"random", 100}});
    }
    // The stock column is not set here, and the tests expect such a component to start from zero:
    // receiving 3 + 2 pieces leaves a stock of 5.
    int addComponent(const QString &name, double buy, double sell) {
        return inst.db().insertRow("component", {{"comp_name", name},
                                                 {"buy_price", buy},
                                                 {"sell_price", sell},
                                                 {"f_group_id", group},
                                                 {"aktivna", 1},
                                                 {"random", 500}});
    }

    static ReceiptRow row(int componentId, int quantity, double price) {
        ReceiptRow r;
        r.componentId = componentId;
        r.componentName = QStringLiteral("component %1").arg(componentId);
        r.quantity = quantity;
        r.price = price;
        return r;
    }
    // A company of 0 falls back to the main supplier. The total is the sum of each row's amount(),
    // so it always matches the rows passed in.
    Receipt receipt(QList<ReceiptRow> rows, int company = 0, bool paid = true) {
        Receipt r;
        r.creatorId = inst.adminId();
        r.companyId = company ? company : supplier;
        r.receiptDate = monday;
        r.dueDate = dueDay;
        r.paid = paid;
        r.rows = std::move(rows);
        for (const ReceiptRow &each : r.rows)
            r.total += each.amount();
        return r;
    }

    int stockOf(int componentId) { return storedStock(inst.db(), componentId); }
    int stampOf(int componentId) {
        return storedStamp(inst.db(), "component", "comp_id", componentId);
    }
    int count(const QString &table) {
        return inst.db().scalar("SELECT count(*) FROM " + table).toInt();
    }
    // Every stored receipt, row and stock figure, to compare before and after a failure.
    QStringList storedState() {
        // One string per stored row, with cells joined by '|' and each query ordered by key, so
        // two snapshots are equal only when every listed value is unchanged.
        QStringList state;
        const QString queries[] = {
            "SELECT in_id, suma, payed, random FROM comp_in ORDER BY in_id",
            "SELECT f_in_id, f_comp_id, col, price FROM comp_in_data ORDER BY f_in_id, f_comp_id, "
            "col",
            "SELECT comp_id, number, buy_price, sell_price, random FROM component ORDER BY "
            "comp_id"};
        for (const QString &sql : queries) {
            QSqlQuery query = inst.db().run(sql);
            while (query.next()) {
                QStringList cells;
                for (int c = 0; c < query.record().count(); ++c)
                    cells << query.value(c).toString();
                state << cells.join(u'|');
            }
        }
        return state;
    }
    // Makes the second row written to comp_in_data fail, as a lost connection would.
    void failSecondRowInsert() {
        // The trigger fires only when the receipt already has a row, so a one-row receipt still
        // saves and the second row of any longer receipt aborts. SQLite raises the abort inline,
        // while PostgreSQL needs a plpgsql function before the trigger can call it.
        if (inst.engine() == TestEngine::SQLite) {
            inst.db().run("CREATE TRIGGER fail_second_row BEFORE INSERT ON comp_in_data "
                          "WHEN (SELECT count(*) FROM comp_in_data WHERE f_in_id=NEW.f_in_id) >= 1 "
                          "BEGIN SELECT RAISE(ABORT, 'injected failure'); END");
            return;
        }
        inst.db().run("CREATE FUNCTION fail_second_row() RETURNS trigger AS $$ BEGIN "
                      "IF (SELECT count(*) FROM comp_in_data WHERE f_in_id=NEW.f_in_id) >= 1 THEN "
                      "RAISE EXCEPTION 'injected failure'; END IF; RETURN NEW; END $$ "
                      "LANGUAGE plpgsql");
        inst.db().run("CREATE TRIGGER fail_second_row BEFORE INSERT ON comp_in_data FOR EACH ROW "
                      "EXECUTE FUNCTION fail_second_row()");
    }

    // Declared before service, so the installation exists when service binds to its database.
    TestInstallation inst{GetParam()};
    ReceiptService service{inst.db()};
    int group = 0, supplier = 0, otherSupplier = 0, ram = 0, disk = 0;
};

TEST_P(ReceiptServiceFixture, StockFollowsInsertReplaceAndDeleteAlsoWithTwoRowsOfOneComponent) {
    // Taken before the receipt, so it can be compared with the stamp afterwards and then reused as
    // a stale stamp.
    const int ramStamp = stampOf(ram);
    // Two rows of the same component both count: ram gets 3 + 2 = 5 and disk gets 5.
    const int first =
        service.insertReceipt(receipt({row(ram, 3, 10), row(ram, 2, 11), row(disk, 5, 50)}), 777);
    EXPECT_EQ(stockOf(ram), 5);
    EXPECT_EQ(stockOf(disk), 5);
    EXPECT_NE(stampOf(ram), ramStamp) << "a stock change renews the component's stamp";
    // Rows come back in entry order, and the name is read from the component table: the third row
    // was built as "component N" but returns as the disk's stored name.
    const QList<ReceiptRow> stored = service.loadReceiptRows(first);
    ASSERT_EQ(stored.size(), 3);
    EXPECT_EQ(stored[0].quantity, 3);
    EXPECT_EQ(stored[1].quantity, 2);
    EXPECT_DOUBLE_EQ(stored[1].price, 11);
    EXPECT_EQ(stored[2].componentName, "SSD 1TB");

    // The components screen's edit started before the receipt no longer matches.
    ComponentService components(inst.db());
    Component edited = components.readComponent(ram);
    // Reusing the stamp from before the receipt simulates an edit that started earlier;
    // updateComponent must refuse it because the receipt renewed the stamp.
    edited.setStamp(ramStamp);
    EXPECT_EQ(failureOf([&] { components.updateComponent(edited); }),
              "changed: " + lang(LanguageLine::RecordChangedByAnotherUser));

    // Replacing with the current stamp 777 reverses the old receipt's stock (ram 5 and disk 5 both
    // drop to 0) and then adds the single new row, so ram ends at 1.
    const int rewritten = service.replaceReceipt(first, 777, receipt({row(ram, 1, 10)}), 778);
    EXPECT_NE(rewritten, first) << "a changed receipt gets a new number";
    EXPECT_FALSE(service.readReceipt(first));
    EXPECT_EQ(stockOf(ram), 1);
    EXPECT_EQ(stockOf(disk), 0);
    EXPECT_EQ(count("comp_in_data"), 1);

    const int rewrittenStamp = storedStamp(inst.db(), "comp_in", "in_id", rewritten);
    // Any stamp other than the stored one is refused, and nothing is deleted.
    EXPECT_EQ(failureOf([&] { service.deleteReceipt(rewritten, rewrittenStamp + 5); }),
              "changed: " + lang(LanguageLine::RecordChangedByAnotherUser))
        << "a receipt rewritten since it was read is not deleted";
    service.deleteReceipt(rewritten, rewrittenStamp);
    EXPECT_EQ(stockOf(ram), 0);
    EXPECT_EQ(count("comp_in"), 0);
    EXPECT_EQ(count("comp_in_data"), 0);
    // Deleting an id that is already gone reports the deleted-by-another-user line and leaves
    // stock unchanged.
    EXPECT_EQ(failureOf([&] { service.deleteReceipt(rewritten, rewrittenStamp); }),
              "changed: " + lang(LanguageLine::RecordDeletedByAnotherUser));
    EXPECT_EQ(stockOf(ram), 0) << "a receipt deleted twice takes its stock off once";
}

TEST_P(ReceiptServiceFixture, PaidReceiptStoresItsDateAsPaymentDateAndUnpaidItsDueDate) {
    // The payed column holds the text "t" or "f"; the payment date read back is the receipt date
    // when paid and the due date otherwise.
    const struct {
        bool paid;
        QString flag;
        QDateTime paymentDate;
    } cases[] = {{true, "t", monday}, {false, "f", dueDay}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.flag.toStdString());
        Receipt r = receipt({row(ram, 1, 10), row(disk, 2, 50.25)}, otherSupplier, c.paid);
        const int id = service.insertReceipt(r, 300);
        EXPECT_EQ(inst.db().scalar("SELECT payed FROM comp_in WHERE in_id=:id", {{"id", id}}),
                  c.flag);
        const auto stored = service.readReceipt(id);
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->paid, c.paid);
        EXPECT_EQ(stored->paymentDate, c.paymentDate);
        EXPECT_EQ(stored->receiptDate, monday);
        // 1 x 10 + 2 x 50.25 = 110.5, summed by the receipt() helper and stored as the total.
        EXPECT_DOUBLE_EQ(stored->total, 110.5);
        EXPECT_EQ(stored->companyId, otherSupplier);
        EXPECT_EQ(stored->creatorId, inst.adminId());
        // The stamp passed to insertReceipt is what is stored and read back.
        EXPECT_EQ(stored->stamp, 300);
    }
}

TEST_P(ReceiptServiceFixture, RefusedReplaceLeavesTheStoredReceiptAndStockUntouched) {
    // The second receipt is inserted and deleted so that its id refers to a receipt that no longer
    // exists.
    const int kept = service.insertReceipt(receipt({row(ram, 4, 10)}), 400);
    const int gone = service.insertReceipt(receipt({row(disk, 2, 50)}), 401);
    service.deleteReceipt(gone, 401);
    const QStringList before = storedState();

    const struct {
        const char *what;
        int receiptId;
        int stamp;
        QString expected;
    } cases[] = {
        {"changed since it was opened", kept, 399,
         "changed: " + lang(LanguageLine::RecordChangedByAnotherUser)},
        {"deleted by another workstation", gone, 401,
         "changed: " + lang(LanguageLine::RecordDeletedByAnotherUser)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(failureOf([&] {
                      service.replaceReceipt(c.receiptId, c.stamp, receipt({row(ram, 9, 10)}), 402);
                  }),
                  c.expected);
        EXPECT_EQ(storedState(), before);
    }
}

TEST_P(ReceiptServiceFixture, FailureHalfWayThroughASaveLeavesNoHalfReceiptAndNoStockChange) {
    // Stored before the trigger exists, so it keeps its single row and can be rewritten later.
    const int stored = service.insertReceipt(receipt({row(ram, 4, 10)}), 400);
    failSecondRowInsert();
    const QStringList before = storedState();
    const QList<ReceiptRow> twoRows = {row(ram, 1, 10), row(disk, 1, 50)};

    // Both saves must fail on the second row; the snapshot proves that the receipt head, the first
    // row and the stock change were all undone.
    EXPECT_FALSE(failureOf([&] { service.insertReceipt(receipt(twoRows), 500); }).isEmpty());
    EXPECT_EQ(storedState(), before);
    EXPECT_FALSE(
        failureOf([&] { service.replaceReceipt(stored, 400, receipt(twoRows), 501); }).isEmpty());
    EXPECT_EQ(storedState(), before) << "the old receipt stays when its rewrite fails";
    EXPECT_EQ(service.loadReceiptRows(stored).size(), 1);
}

TEST_P(ReceiptServiceFixture, BadInputIsRefusedWithItsLineAndWritesNothing) {
    // The component and the company are inserted and then deleted, which gives ids that no longer
    // exist.
    const int deletedComponent = addComponent("Old fan", 1, 2);
    inst.db().run("DELETE FROM component WHERE comp_id=:id", {{"id", deletedComponent}});
    const int deletedCompany = addCompany("Gone Ltd");
    inst.db().run("DELETE FROM company WHERE company_id=:id", {{"id", deletedCompany}});
    ReceiptRow missing = row(deletedComponent, 1, 5);
    // The stored name is set so that the refusal can be checked to end with the component's name.
    missing.componentName = "Old fan";

    // The last two lines are new: the built-in English text stands in for them.
    const struct {
        const char *what;
        Receipt receipt;
        QString expectedStart;
        QString expectedEnd;
    } cases[] = {
        {"no rows", receipt({}), lang(LanguageLine::ReceiptHasNoRows),
         lang(LanguageLine::ReceiptHasNoRows)},
        {"quantity below 1", receipt({row(ram, 0, 10)}),
         lang(LanguageLine::PriceAndQuantityInvalid), lang(LanguageLine::PriceAndQuantityInvalid)},
        {"price not above 0", receipt({row(ram, 1, 0)}),
         lang(LanguageLine::PriceAndQuantityInvalid), lang(LanguageLine::PriceAndQuantityInvalid)},
        {"component deleted meanwhile", receipt({row(ram, 1, 10), missing}), "A component",
         ": Old fan"},
        {"company deleted meanwhile", receipt({row(ram, 1, 10)}, deletedCompany),
         "The chosen supplier company", "another company."},
    };
    // Taken once: every case must leave the tables exactly as they were, so each later case
    // compares against the same state.
    const QStringList before = storedState();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString failure = failureOf([&] { service.insertReceipt(c.receipt, 600); });
        EXPECT_TRUE(failure.startsWith(c.expectedStart)) << failure.toStdString();
        EXPECT_TRUE(failure.endsWith(c.expectedEnd)) << failure.toStdString();
        EXPECT_EQ(storedState(), before);
    }
}

TEST_P(ReceiptServiceFixture, PriceQuestionsOnlyForDifferingRowsAndPricesWrittenOnlyWhenConfirmed) {
    // The stored ram buy price is 10, so row 0 matches and asks nothing; disk at 48.5 against 50
    // asks at index 1, and ram at 9.99 asks at index 2.
    const QList<ReceiptRow> rows = {row(ram, 1, 10), row(disk, 2, 48.5), row(ram, 1, 9.99)};
    const QList<PriceQuestion> questions = service.priceQuestions(rows);
    ASSERT_EQ(questions.size(), 2);
    EXPECT_EQ(questions[0].rowIndex, 1);
    EXPECT_DOUBLE_EQ(questions[0].storedPrices.buyPrice, 50);
    EXPECT_DOUBLE_EQ(questions[0].storedPrices.sellPrice, 65);
    EXPECT_EQ(questions[1].rowIndex, 2);

    Receipt r = receipt(rows);
    // Only a row with newPrices set writes prices, so ram keeps 10 and 14 even though its row
    // raised a question.
    r.rows[1].newPrices = ComponentPrices{48.5, 62.75}; // the disk's question confirmed
    service.insertReceipt(r, 700);                      // the second ram question closed
    EXPECT_DOUBLE_EQ(
        inst.db()
            .scalar("SELECT buy_price FROM component WHERE comp_id=:id", {{"id", disk}})
            .toDouble(),
        48.5);
    EXPECT_DOUBLE_EQ(
        inst.db()
            .scalar("SELECT sell_price FROM component WHERE comp_id=:id", {{"id", disk}})
            .toDouble(),
        62.75);
    EXPECT_DOUBLE_EQ(inst.db()
                         .scalar("SELECT buy_price FROM component WHERE comp_id=:id", {{"id", ram}})
                         .toDouble(),
                     10);
    EXPECT_DOUBLE_EQ(
        inst.db()
            .scalar("SELECT sell_price FROM component WHERE comp_id=:id", {{"id", ram}})
            .toDouble(),
        14);
}

TEST_P(ReceiptServiceFixture, ReceiptsFromTwoConnectionsOnOneComponentAddUp) {
    // Three receipts from two connections must add up to 3 + 4 + 5 = 12, which shows each insert
    // adds to the stock currently stored rather than to a figure read earlier.
    std::unique_ptr<Database> second = inst.openSecondConnection();
    ReceiptService otherWorkstation(*second);
    service.insertReceipt(receipt({row(ram, 3, 10)}), 800);
    otherWorkstation.insertReceipt(receipt({row(ram, 4, 10)}), 801);
    service.insertReceipt(receipt({row(ram, 5, 10)}), 802);
    EXPECT_EQ(stockOf(ram), 12);
}

// --- the overview ---

class ReceiptOverviewFixture : public ReceiptServiceFixture {
protected:
    void SetUp() override {
        ReceiptServiceFixture::SetUp();
        // Numbered in the order of this table; the overview lists the newest first.
        const struct {
            int company;
            int day;
            bool paid;
            int rows;
        } stored[] = {{supplier, 1, true, 2},
                      {otherSupplier, 5, false, 1},
                      {supplier, 10, false, 3},
                      {supplier, 20, true, 1}};
        for (const auto &s : stored) {
            QList<ReceiptRow> rows;
            for (int i = 0; i < s.rows; ++i)
                rows << row(i % 2 ? disk : ram, i + 1, 10);
            Receipt r = receipt(rows, s.company, s.paid);
            r.receiptDate = QDateTime(QDate(2024, 3, s.day), QTime(12, 0));
            ids << service.insertReceipt(r, 900);
        }
    }
    // Collects every page through readEveryPage, whose callback receives the receipt to continue
    // after and the page size, and returns the ids in listing order.
    QList<int> listed(const ReceiptFilter &filter, int pageSize = 2) {
        QList<int> numbers;
        for (const StoredReceipt &r : readEveryPage<StoredReceipt>(
                 [&](const StoredReceipt *after, int limit) {
                     return service.listReceiptsPage(filter, after, limit);
                 },
                 pageSize))
            numbers << r.id;
        return numbers;
    }
    QList<int> ids;
};

TEST_P(ReceiptOverviewFixture, FindsReceiptsByCompanyDateRangeAndUnpaidStateNewestFirst) {
    ReceiptFilter marchFifthToTenth;
    // The upper bound ends at 23:59:59.059, so a receipt at noon on the last day is still
    // included.
    marchFifthToTenth.from = QDateTime(QDate(2024, 3, 5), QTime(0, 0));
    marchFifthToTenth.to = QDateTime(QDate(2024, 3, 10), QTime(23, 59, 59, 59));
    ReceiptFilter supplierOnly;
    supplierOnly.companyId = supplier;
    ReceiptFilter unpaidOfSupplier = supplierOnly;
    // Copied from supplierOnly, so both conditions apply together: of receipts 0, 2 and 3 only
    // receipt 2 is unpaid.
    unpaidOfSupplier.unpaidOnly = true;
    ReceiptFilter untilTheFirst;
    untilTheFirst.to = QDateTime(QDate(2024, 3, 1), QTime(23, 59, 59, 59));

    const struct {
        const char *what;
        ReceiptFilter filter;
        QList<int> expected;
    } cases[] = {
        {"no filter", ReceiptFilter{}, {ids[3], ids[2], ids[1], ids[0]}},
        {"both bounds, each day whole", marchFifthToTenth, {ids[2], ids[1]}},
        {"upper bound only", untilTheFirst, {ids[0]}},
        {"company", supplierOnly, {ids[3], ids[2], ids[0]}},
        {"unpaid of the company", unpaidOfSupplier, {ids[2]}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(listed(c.filter), c.expected);
        // Pages of one item check that continuing after the previous receipt neither skips nor
        // repeats one.
        EXPECT_EQ(listed(c.filter, 1), c.expected) << "pages of one";
        EXPECT_EQ(service.receiptTotals(c.filter).count, c.expected.size());
    }
    // Receipt totals: 2 rows (1x10 + 2x10) and 1 row (1x10).
    ReceiptFilter otherCompany;
    otherCompany.companyId = otherSupplier;
    EXPECT_DOUBLE_EQ(service.receiptTotals(otherCompany).total, 10);
    // All four receipts: 30 + 10 + 60 + 10 = 110.
    EXPECT_DOUBLE_EQ(service.receiptTotals(ReceiptFilter{}).total, 30 + 10 + 60 + 10);
}

TEST_P(ReceiptOverviewFixture, RowModePagesHoldWholeReceiptsInEntryOrder) {
    // The same lines must come back for every page size, including a size of 1, which is smaller
    // than the three-row receipt.
    for (int pageSize : {1, 2, 100}) {
        SCOPED_TRACE(pageSize);
        const QList<ReceiptRowLine> lines = readEveryPage<ReceiptRowLine>(
            [&](const ReceiptRowLine *after, int limit) {
                return service.listReceiptRowsPage(ReceiptFilter{}, after, limit);
            },
            pageSize);
        QStringList shown;
        for (const ReceiptRowLine &line : lines)
            shown << QStringLiteral("%1:%2x%3")
                         .arg(line.receipt.id)
                         .arg(line.quantity)
                         .arg(line.price);
        EXPECT_EQ(shown,
                  (QStringList{QString("%1:1x10").arg(ids[3]), QString("%1:1x10").arg(ids[2]),
                               QString("%1:2x10").arg(ids[2]), QString("%1:3x10").arg(ids[2]),
                               QString("%1:1x10").arg(ids[1]), QString("%1:1x10").arg(ids[0]),
                               QString("%1:2x10").arg(ids[0])}));
    }
    ReceiptFilter supplierOnly;
    supplierOnly.companyId = supplier;
    // Rows of the main supplier's receipts only: 30 + 60 + 10 = 100.
    EXPECT_DOUBLE_EQ(service.rowsTotal(supplierOnly), 30 + 60 + 10);
}

// Instantiates each parameterized fixture once per engine.
KOVREL_ON_EVERY_ENGINE(ReceiptServiceFixture);
KOVREL_ON_EVERY_ENGINE(ReceiptOverviewFixture);

} // namespace
