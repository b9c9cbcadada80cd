/*
 * Checks StockReportsService's reports on components, receipts and sales written through the real
 * services: stock value by group now and at the end of a past day, dead stock, the order proposal,
 * and the validation of stock limits. Each test gets a fresh installation for the engine
 * parameter, with the groups Memory and Disks and one reports service. Helpers build components
 * and companies, and write one-piece receipts and sales on a given day. Dates are taken relative
 * to today, which is read from the clock, so results do not depend on the run date.
 */
#include "support/TestHelpers.h"
#include "support/TestInstallation.h"

#include "catalogue/ComponentService.h"
#include "catalogue/NamedListService.h"
#include "core/Errors.h"
#include "core/Stamps.h"
#include "lang/LanguageLine.h"
#include "lang/LanguageTable.h"
#include "receipt/ReceiptService.h"
#include "sales/SaleService.h"
#include "stock/StockReportsService.h"

#include <gtest/gtest.h>

namespace {

using kovrel::lang;

class StockReportsTest : public ::testing::TestWithParam<TestEngine> {
protected:
    TestInstallation inst{GetParam()};
    int memory = GroupService(inst.db()).insertGroup(QStringLiteral("Memory"));
    int disks = GroupService(inst.db()).insertGroup(QStringLiteral("Disks"));
    StockReportsService reports{inst.db()};
    // Every date in the tests is counted from this day, so they hold on any run date.
    const QDate today = QDate::currentDate();

    // Builds a component without inserting it, so a test can set stock limits first.
    Component component(const QString &name, int group, int stock, double buyPrice) {
        Component comp;
        comp.setName(name);
        comp.setGroupId(group);
        comp.setQuantity(stock);
        comp.setBuyPrice(buyPrice);
        comp.setActive(true);
        comp.setStamp(kovrel::nextRandomStamp());
        return comp;
    }
    int add(const QString &name, int group, int stock, double buyPrice = 10) {
        return ComponentService(inst.db()).insertComponent(component(name, group, stock, buyPrice));
    }
    int addCompany(const QString &name) {
        return inst.db().insertRow("company", {{"company_name", name}, {"random", 1}});
    }
    // Receives one piece at price 10 from the company, dated at the start of the given day.
    void receive(int company, int componentId, const QDate &day) {
        Receipt receipt;
        receipt.creatorId = inst.adminId();
        receipt.companyId = company;
        receipt.receiptDate = day.startOfDay();
        receipt.dueDate = receipt.receiptDate;
        ReceiptRow row;
        row.componentId = componentId;
        row.quantity = 1;
        row.price = 10;
        receipt.rows = {row};
        ReceiptService(inst.db()).insertReceipt(receipt, kovrel::nextRandomStamp());
    }
    // Sells one piece at 14 on the given day; proForma makes it a pro-forma invoice instead.
    void sell(int componentId, const QDate &day, bool proForma = false) {
        SaleDocument sale;
        sale.saleDate = day;
        sale.dueDate = sale.saleDate;
        sale.proForma = proForma;
        sale.lines.append({componentId, 1, 14.0, 0.0, QString(), 10.0});
        sale.amounts.rowsSum = sale.amounts.total = 14.0;
        SaleService(inst.db(), inst.adminId()).saveSale(sale, CustomerAnswer::LeaveCustomers);
    }
};

// Per group by name, negative stock counting as none; a past day is the stock now less the
// movements after it.
TEST_P(StockReportsTest, StockValueNowAndAtTheEndOfAPastDay) {
    const int ram = add("RAM", memory, 5, 10);
    add("SSD", disks, 2, 50);
    // If negative stock were counted, this would take 99 off Memory's value; the expected "Memory
    // 8 80" shows it counts as none.
    add("Owed", memory, -1, 99);
    // Backdates every existing ledger row by ten days, so the starting stocks belong to that day
    // while the changeStock below stays dated today.
    inst.db().run("UPDATE stock_ledger SET date_enter=:day",
                  {{"day", today.addDays(-10).startOfDay()}});
    ComponentService(inst.db()).changeStock(ram, 3);

    const auto rows = [](const QList<StockValueRow> &values) {
        QStringList texts;
        for (const StockValueRow &row : values)
            texts << QStringLiteral("%1 %2 %3").arg(row.groupName).arg(row.pieces).arg(row.value);
        return texts;
    };
    // Now: Disks holds SSD 2 × 50 = 100, and Memory holds RAM 8 × 10 = 80. Groups come in name
    // order.
    EXPECT_EQ(rows(reports.stockValueByGroup()), (QStringList{"Disks 2 100", "Memory 8 80"}));
    // The +3 came after yesterday, so RAM counts 5 × 10 = 50 then.
    EXPECT_EQ(rows(reports.stockValueByGroup(today.addDays(-1))),
              (QStringList{"Disks 2 100", "Memory 5 50"}));
    // Eleven days ago is before every ledger row: both groups are still listed, with nothing in
    // them.
    EXPECT_EQ(rows(reports.stockValueByGroup(today.addDays(-11))),
              (QStringList{"Disks 0 0", "Memory 0 0"}));
    // The oldest ledger row is the backdated one.
    EXPECT_EQ(reports.ledgerStart(), today.addDays(-10));
}

// Stock and no sale within the days: the one sold long ago and the one never sold; not the
// one sold lately, not one without stock, and a pro-forma invoice is no sale.
TEST_P(StockReportsTest, DeadStockIsWhatHasNotSoldForTheDays) {
    const int old = add("Old", memory, 3, 10);
    add("Never", memory, 2, 20);
    const int recent = add("Recent", memory, 4);
    const int empty = add("Empty", memory, 1);
    const int quoted = add("Quoted", disks, 1, 5);
    // Old keeps 2 of its 3 pieces, value 2 × 10 = 20, and its last sale falls outside the 7 days.
    // Recent sold within them, Empty has none left, and Quoted's pro-forma leaves its stock at 1
    // with no last sale.
    sell(old, today.addDays(-10));
    sell(recent, today.addDays(-2));
    sell(empty, today.addDays(-20));
    sell(quoted, today, true);

    QStringList found;
    for (const DeadStockRow &row : reports.deadStock(7, today))
        found << QStringLiteral("%1 %2 %3 %4")
                     .arg(row.name)
                     .arg(row.stock)
                     .arg(row.value())
                     .arg(row.lastSale.isValid() ? row.lastSale.toString(Qt::ISODate) : "-");
    EXPECT_EQ(found,
              (QStringList{"Never 2 40 -", "Old 2 20 " + today.addDays(-10).toString(Qt::ISODate),
                           "Quoted 1 5 -"}));
}

// At or below the minimum: up to the maximum (the minimum when none), from the supplier of
// the newest receipt; nothing to order, an inactive component or no minimum leaves it out.
TEST_P(StockReportsTest, WhatToOrderReachesTheMaximumFromTheLastSupplier) {
    const int alfa = addCompany("Alfa"), beta = addCompany("Beta");
    ComponentService components(inst.db());
    const auto limited = [&](const QString &name, int stock, int minimum, int maximum,
                             bool active = true) {
        Component comp = component(name, memory, stock, 10);
        comp.setMinStock(minimum);
        comp.setMaxStock(maximum);
        comp.setActive(active);
        return components.insertComponent(comp);
    };
    // RAM ends with 2 plus the two received pieces, 4. Ordering up to the maximum 20 gives 16,
    // from Beta, whose receipt is the newer one.
    const int ram = limited("RAM", 2, 5, 20);
    // At its minimum, with no maximum, it is ordered up to 2, which is nothing, so it is left out.
    limited("Exact", 2, 2, 0);
    // With no maximum, Fan is ordered up to its minimum 4, so 3. With no receipt its supplier is
    // empty, which puts its line first, starting with a space.
    const int fan = limited("Fan", 1, 4, 0);
    limited("Plenty", 9, 5, 20);
    limited("Retired", 0, 5, 20, false);
    limited("Unlimited", 0, 0, 0);
    receive(alfa, ram, today.addDays(-30));
    receive(beta, ram, today.addDays(-3));

    QStringList lines;
    for (const OrderLine &line : reports.orderProposal())
        lines << QStringLiteral("%1 %2 %3 %4")
                     .arg(line.supplierName, line.name)
                     .arg(line.stock)
                     .arg(line.toOrder);
    EXPECT_EQ(lines, (QStringList{" Fan 1 3", "Beta RAM 4 16"}));
    EXPECT_NE(fan, 0);
}

TEST_P(StockReportsTest, MinimumAndMaximumStockAreKeptAndChecked) {
    ComponentService components(inst.db());
    Component comp = component("RAM", memory, 0, 10);
    comp.setMinStock(3);
    comp.setMaxStock(12);
    const int id = components.insertComponent(comp);
    EXPECT_EQ(components.readComponent(id).minStock(), 3);
    EXPECT_EQ(components.readComponent(id).maxStock(), 12);
    // Refused pairs: a negative minimum, a negative maximum, and a minimum above the maximum. Each
    // gets a unique name from its own numbers.
    const struct { int minimum, maximum; } refused[] = {{-1, 0}, {0, -1}, {5, 4}};
    for (const auto &c : refused) {
        Component wrong =
            component(QStringLiteral("X%1%2").arg(c.minimum).arg(c.maximum), memory, 0, 1);
        wrong.setMinStock(c.minimum);
        wrong.setMaxStock(c.maximum);
        try {
            components.insertComponent(wrong);
            // Reached only if the insert did not throw.
            ADD_FAILURE() << c.minimum << " " << c.maximum;
        } catch (const UserError &e) {
            EXPECT_EQ(e.message(), lang(LanguageLine::StockLimitsWrong));
        }
    }
}

KOVREL_ON_EVERY_ENGINE(StockReportsTest);

} // namespace
