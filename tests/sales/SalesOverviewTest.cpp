/*
 * Checks SalesOverviewService's filtering, row contents, totals and keyset paging directly against
 * the database, once for each test engine. Every document is saved through SaleService with one
 * line of the disk component, a total of 120, a margin of 20 and a due date ten days after its
 * sale date, so the expected amounts and dates follow from those constants. idsOf reduces a
 * listAll result to sale ids in order, so each case compares both membership and ordering.
 */
#include "sales/SaleService.h"
#include "sales/SalesOverviewService.h"

#include "lang/LanguageLine.h"
#include "lang/LanguageTable.h"
#include "support/TestHelpers.h"
#include "support/TestInstallation.h"

#include <gtest/gtest.h>
#include <optional>

using kovrel::lang;

namespace {

// Builds a 2024 timestamp at the given hour; 2024 is a leap year, so at(2, 29) is valid.
QDateTime at(int month, int day, int hour = 0) {
    return QDateTime(QDate(2024, month, day), QTime(hour, 0));
}

class SalesOverviewTest : public ::testing::TestWithParam<TestEngine> {
protected:
    TestInstallation inst{GetParam()};
    SalesOverviewService overview{inst.db()};
    int disk = inst.db().insertRow(
        "component",
        {{"comp_name", "Disk"}, {"number", 100}, {"random", 1}, {"kreiraoId", inst.adminId()}});
    int seller = inst.addEmployee("seller", "pw", false, true);

    // Describes one document in test terms; fields left out default to unpaid, regular, no
    // customer id, no serial and no instalments.
    struct Sale {
        const char *customer;
        const char *city;
        const char *config;
        QDate date;
        bool paid = false;
        bool proForma = false;
        int customerId = SaleCustomer::none;
        const char *serial = "";
        QList<InstalmentRecord> instalments = {};
    };
    int add(const Sale &s, int sellerId) {
        SaleDocument sale;
        sale.saleDate = s.date;
        // Rows report this due date as paidDate, e.g. a sale on 2024-01-05 shows 2024-01-15.
        sale.dueDate = s.date.addDays(10);
        sale.paid = s.paid;
        sale.proForma = s.proForma;
        sale.customer.name = QString::fromUtf8(s.customer);
        sale.customer.city = QString::fromUtf8(s.city);
        sale.customer.id = s.customerId;
        sale.configName = QString::fromUtf8(s.config);
        // The serial text travels on the only line, where the serial-number filter finds it.
        sale.lines = {{disk, 1, 100, 0, QString::fromUtf8(s.serial)}};
        sale.amounts.rowsSum = 100;
        sale.amounts.total = 120;
        sale.amounts.margin = 20;
        sale.instalments = s.instalments;
        return SaleService(inst.db(), sellerId)
            .saveSale(sale, CustomerAnswer::LeaveCustomers)
            .saleId;
    }
    QList<int> idsOf(const SalesOverviewFilter &filter) {
        QList<int> ids;
        for (const SalesOverviewRow &row : overview.listAll(filter))
            ids << row.saleId;
        return ids;
    }
};

TEST_P(SalesOverviewTest, EveryFilterNarrowsTheList) {
    inst.db().insertRow("customers", {{"id", 7}, {"naziv", "Marko Marković"}, {"random", 1}});
    const int marko = add(
        {"Marko Marković", "Beograd", "Office", QDate(2024, 1, 5), true, false, 7, "SN-AA1 SN-AA2"},
        inst.adminId());
    const int jovana = add({"Jovana", "Novi Sad", "", QDate(2024, 2, 10)}, seller);
    const int zoran = add({"ZORAN", "Niš", "Gamer pro", QDate(2024, 3, 15), false, false,
                           SaleCustomer::none, "x-sn-aa1"},
                          inst.adminId());
    const int proForma =
        add({"Marko", "Beograd", "Office", QDate(2024, 2, 1), false, true}, inst.adminId());

    // Builds a default filter and applies one change, so each case differs from the default in a
    // single field.
    const auto filter = [](auto change) {
        SalesOverviewFilter f;
        change(f);
        return f;
    };
    // The default lists only non-pro-forma sales by date, so the 1 Feb pro-forma appears only in
    // the pro-formas case, even where its name, city, configuration or date would match. Text
    // filters match part of a field ignoring case: ARKOV hits Marković, sad hits Novi Sad, and
    // sn-aa1 hits both SN-AA1 and x-sn-aa1. A from bound includes sales on its own day, and a to
    // bound at 23:00 on 10 Feb keeps that day's sale. No name contains a percent sign, so the
    // empty result shows it is matched as text.
    const struct {
        const char *name;
        SalesOverviewFilter filter;
        QList<int> expected;
    } cases[] = {
        {"sales by date", {}, {marko, jovana, zoran}},
        {"pro-formas", filter([](auto &f) { f.proFormas = true; }), {proForma}},
        {"customer id", filter([](auto &f) { f.customerId = 7; }), {marko}},
        {"name anywhere, case ignored",
         filter([](auto &f) { f.customerName = QString::fromUtf8("ARKOV"); }),
         {marko}},
        {"city", filter([](auto &f) { f.customerCity = "sad"; }), {jovana}},
        {"configuration", filter([](auto &f) { f.configName = "pro"; }), {zoran}},
        {"from", filter([](auto &f) { f.from = at(2, 10); }), {jovana, zoran}},
        {"to the day's end", filter([](auto &f) { f.to = at(2, 10, 23); }), {marko, jovana}},
        {"range",
         filter([](auto &f) {
             f.from = at(2, 1);
             f.to = at(2, 29);
         }),
         {jovana}},
        {"unpaid", filter([](auto &f) { f.unpaidOnly = true; }), {jovana, zoran}},
        {"serial number", filter([](auto &f) { f.serialNumber = "sn-aa1"; }), {marko, zoran}},
        {"literal percent", filter([](auto &f) { f.customerName = "%"; }), {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(idsOf(c.filter), c.expected) << c.name;
}

// The first document has three instalments, 40 paid and 45 and 35 open, so its unpaid amount is 45
// + 35 = 80; the second has none and reports no unpaid value at all.
TEST_P(SalesOverviewTest, RowsCarryTheirSellerOpenInstalmentsAndTotals) {
    const int first = add({"A",
                           "",
                           "",
                           QDate(2024, 1, 5),
                           false,
                           false,
                           SaleCustomer::none,
                           "",
                           {{1, QDate(2024, 1, 5), 40, true},
                            {2, QDate(2024, 2, 5), 45, false},
                            {3, QDate(2024, 3, 5), 35, false}}},
                          seller);
    add({"B", "", "", QDate(2024, 1, 6)}, inst.adminId());
    const auto rows = overview.listAll({});
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].saleId, first);
    EXPECT_EQ(rows[0].employeeName, "Tester seller");
    EXPECT_DOUBLE_EQ(rows[0].unpaid.value(), 80.0);
    // An unpaid document carries the flag text f, and its paidDate is the due date, 5 Jan plus ten
    // days.
    EXPECT_EQ(rows[0].paidFlag, "f");
    EXPECT_EQ(rows[0].paidDate, QDate(2024, 1, 15));
    EXPECT_DOUBLE_EQ(rows[0].total, 120.0);
    EXPECT_DOUBLE_EQ(rows[0].profit, 20.0);
    EXPECT_FALSE(rows[1].unpaid.has_value());

    // Totals add both documents, 2 × 120 = 240 and 2 × 20 = 40 profit, while unpaid sums only open
    // instalments, 80, although B is unpaid too.
    const SalesOverviewTotals totals = overview.totals({});
    EXPECT_EQ(totals.count, 2);
    EXPECT_DOUBLE_EQ(totals.total, 240.0);
    EXPECT_DOUBLE_EQ(totals.unpaid, 80.0);
    EXPECT_DOUBLE_EQ(totals.profit, 40.0);

    // A document whose seller is no longer an employee is not listed.
    inst.db().run("DELETE FROM employee WHERE employee_id=:id", {{"id", seller}});
    EXPECT_EQ(overview.totals({}).count, 1);
}

// Seven documents on three dates (three on 1 Apr, three on 2 Apr, one on 3 Apr) are read in pages
// of two, each page starting after the last row of the one before. The loop stops on the first
// empty page, after pages of 2, 2, 2 and 1. Equal dates must neither repeat nor skip rows, and the
// result must match the save order.
TEST_P(SalesOverviewTest, PagesFollowOneAnotherOnEqualDates) {
    QList<int> ids;
    for (int i = 0; i < 7; ++i)
        ids << add({"Same day", "", "", QDate(2024, 4, 1 + i / 3)}, inst.adminId());
    QList<int> paged;
    std::optional<SalesOverviewRow> last;
    for (;;) {
        const auto page = overview.listPage({}, last ? &*last : nullptr, 2);
        if (page.isEmpty())
            break;
        for (const SalesOverviewRow &row : page)
            paged << row.saleId;
        last = page.last();
    }
    EXPECT_EQ(paged, ids);
}

// Both listPage and totals reject a start after the end with the same message.
TEST_P(SalesOverviewTest, AReversedRangeIsRefused) {
    SalesOverviewFilter reversed;
    reversed.from = at(3, 1);
    reversed.to = at(2, 1);
    EXPECT_EQ(failureOf([&] { overview.listPage(reversed, nullptr, 10); }),
              lang(LanguageLine::EndDateBeforeStartDate));
    EXPECT_EQ(failureOf([&] { overview.totals(reversed); }),
              lang(LanguageLine::EndDateBeforeStartDate));
}

// Instantiates every test above once per engine.
KOVREL_ON_EVERY_ENGINE(SalesOverviewTest);

} // namespace
