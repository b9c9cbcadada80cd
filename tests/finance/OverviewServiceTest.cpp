/*
 * Checks OverviewService and SalaryService on each database engine that the TestEngine parameter
 * names. The sales are written straight into comp_out and comp_out_data, not made through the
 * sales code. OverviewFixture owns a TestInstallation, an OverviewService over its database and
 * two sellers. Its helpers add a component, add a sale with its lines at an exact moment, build a
 * March 2024 filter and flatten results into "name quantity" strings. The sold-component tests
 * cover period edges, pro-forma sales, every sort code, paging and the name filter; the monthly
 * tests cover grouping, splits and month bounds; the salary tests cover the salary lists and
 * payments.
 */
#include "finance/OverviewService.h"
#include "finance/SalaryService.h"

#include "data/SqlDialect.h"
#include "lang/LanguageLine.h"
#include "lang/LanguageTable.h"
#include "support/TestHelpers.h"
#include "support/TestInstallation.h"

#include <gtest/gtest.h>

using kovrel::lang;

namespace {

// Defaults to noon of a 2024 day, well inside it; tests pass a time or year only where a day or
// year edge is the point.
QDateTime at(int month, int day, QTime time = QTime(12, 0), int year = 2024) {
    return QDateTime(QDate(year, month, day), time);
}

// One stored invoice line: quantity goes to the col column and price is per piece, so a line's
// amount is quantity × price, as the 2 × 100 = 200 check below shows.
struct Line {
    int componentId;
    int quantity;
    double price;
};

// Stored sales written straight into their tables, with the exact moments the edge cases
// need, and two sellers.
class OverviewFixture : public ::testing::TestWithParam<TestEngine> {
protected:
    // Members are built in declaration order, so inst must stay first: overview and both
    // addEmployee calls use it while the fixture is being constructed.
    TestInstallation inst{GetParam()};
    OverviewService overview{inst.db()};
    int ana = inst.addEmployee("ana", "pw", false, true);
    int boris = inst.addEmployee("boris", "pw", false, true);

    // Gives the sellers first and last names, which the monthly lines show as "Antić Ana" and the
    // salary lists as "Ana Antić".
    OverviewFixture() {
        inst.db().updateRow("employee", "employee_id", ana,
                            {{"first_name", "Ana"}, {"last_name", "Antić"}});
        inst.db().updateRow("employee", "employee_id", boris,
                            {{"first_name", "Boris"}, {"last_name", "Babić"}});
    }

    int component(const char *name) {
        return inst.db().insertRow(
            "component", {{"comp_name", name}, {"random", 1}, {"kreiraoId", inst.adminId()}});
    }
    // Writes the invoice header with the seller as its creator, the total and profit as given and
    // the pro-forma flag, then one comp_out_data row per line. Total and profit are independent of
    // the lines, so each test sets only what it asserts; the returned id lets tests match saleId.
    int sale(int seller, const QDateTime &when, double total, double profit,
             const QList<Line> &lines = {}, bool proForma = false) {
        const int id = inst.db().insertRow("comp_out", {{"date_enter", SqlDialect::toDbDate(when)},
                                                        {"kreiraoId", seller},
                                                        {"suma", total},
                                                        {"ukupnaRazlikaUCeni", profit},
                                                        {"predracun", proForma ? 1 : 0},
                                                        {"payed", "t"},
                                                        {"random", 1}});
        for (const Line &line : lines)
            inst.db().insertRow("comp_out_data", {{"f_out_id", id},
                                                  {"f_comp_id", line.componentId},
                                                  {"col", line.quantity},
                                                  {"price", line.price}});
        return id;
    }
    // Covers every day of March 2024; sort is the raw code the service takes, 0 to 4 in these
    // tests.
    static SoldComponentsFilter march(int sort = 0, bool perSale = false) {
        SoldComponentsFilter filter;
        filter.from = QDate(2024, 3, 1);
        filter.to = QDate(2024, 3, 31);
        filter.sort = sort;
        filter.perSale = perSale;
        return filter;
    }
    // Flattens the rows to "name quantity" so a whole list compares in one assertion.
    QStringList soldNames(const SoldComponentsFilter &filter) {
        QStringList names;
        for (const SoldComponentRow &row : overview.soldComponents(filter))
            names << QStringLiteral("%1 %2").arg(row.componentName).arg(row.quantity);
        return names;
    }
};

using SoldComponentsTest = OverviewFixture;

// A sale is stored at the start of its day (00:00): the first day of the period counts whole.
TEST_P(SoldComponentsTest, CountsTheInvoicesOfEveryDayOfThePeriod) {
    const int disk = component("Disk");
    sale(ana, at(2, 29, QTime(23, 59, 59, 999)), 0, 0, {{disk, 32, 10}}); // the month before
    sale(ana, at(3, 1, QTime(0, 0)), 0, 0, {{disk, 1, 10}});              // as a sale is stored
    sale(ana, at(3, 1, QTime(0, 1)), 0, 0, {{disk, 2, 10}});
    sale(ana, at(3, 31, QTime(23, 59, 59, 999)), 0, 0, {{disk, 4, 10}}); // the last moment
    sale(ana, at(3, 15), 0, 0, {{disk, 8, 10}}, true);                   // pro-forma
    sale(ana, at(4, 1, QTime(0, 0)), 0, 0, {{disk, 16, 10}});            // the next month

    // Quantities are distinct powers of two, so each sum names exactly the sales it took: 7 is 1 +
    // 2 + 4, leaving out the February, pro-forma and April sales (32, 8 and 16). The total is 7
    // pieces × 10 = 70.
    EXPECT_EQ(soldNames(march()), QStringList{"Disk 7"});
    EXPECT_DOUBLE_EQ(overview.soldComponentsTotal(march()), 70);
    // Per sale, the three counted lines stay apart instead of merging into one Disk row.
    EXPECT_EQ(soldNames(march(0, true)), (QStringList{"Disk 4", "Disk 2", "Disk 1"}));
}

TEST_P(SoldComponentsTest, EachSortEntryOrdersTheList) {
    const int cable = component("Cable"), board = component("Board"), aMouse = component("a mouse");
    const int first = sale(ana, at(3, 2), 0, 0, {{cable, 5, 1}, {board, 1, 100}});
    const int second = sale(boris, at(3, 9), 0, 0, {{aMouse, 2, 20}, {cable, 1, 1}});
    const int third = sale(boris, at(3, 20), 0, 0, {{board, 2, 100}});

    // Summed over the period, Cable has 5 + 1 = 6 pieces worth 6, Board 1 + 2 = 3 worth 300 and a
    // mouse 2 worth 40. So code 2 orders by amount and code 4 by quantity, both largest first,
    // while 0, 1 and 3 give the name order, which ignores case since "a mouse" comes before
    // "Board".
    const struct {
        int sort;
        bool perSale;
        QStringList expected;
    } cases[] = {
        {0, false, {"a mouse 2", "Board 3", "Cable 6"}},
        {1, false, {"a mouse 2", "Board 3", "Cable 6"}},
        {2, false, {"Board 3", "a mouse 2", "Cable 6"}},
        {3, false, {"a mouse 2", "Board 3", "Cable 6"}},
        {4, false, {"Cable 6", "Board 3", "a mouse 2"}},
        // Per sale, every entry but the date sorts by quantity, largest first.
        {0, true, {"Cable 5", "a mouse 2", "Board 2", "Board 1", "Cable 1"}},
        {1, true, {"Cable 5", "a mouse 2", "Board 2", "Board 1", "Cable 1"}},
        {2, true, {"Cable 5", "a mouse 2", "Board 2", "Board 1", "Cable 1"}},
        {4, true, {"Cable 5", "a mouse 2", "Board 2", "Board 1", "Cable 1"}},
        {3, true, {"Board 2", "a mouse 2", "Cable 1", "Board 1", "Cable 5"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(soldNames(march(c.sort, c.perSale)), c.expected)
            << "sort " << c.sort << " per sale " << c.perSale;

    // Code 3 per sale orders by date, newest first: the third sale (20 March) leads with its
    // single Board line worth 2 × 100 = 200, and the first sale's lines come last.
    const QList<SoldComponentRow> bySale = overview.soldComponents(march(3, true));
    EXPECT_EQ(bySale.first().saleId, third);
    EXPECT_EQ(bySale.first().saleDate, at(3, 20));
    EXPECT_DOUBLE_EQ(bySale.first().amount, 200);
    EXPECT_EQ(bySale.last().saleId, first);
    EXPECT_EQ(bySale.at(1).saleId, second);
}

// Pages of two rows: every row comes once, in the order of the whole list, in every order,
// also when a sale holds the same line twice.
TEST_P(SoldComponentsTest, PagesJoinUpToTheWholeList) {
    QList<int> parts;
    for (const char *name : {"Fan", "Case", "Ram", "Cpu", "Psu"})
        parts << component(name);
    // Odd days go to ana and even days to boris. Each sale has two lines on different parts,
    // because day % 5 and (day + 2) % 5 never match, with quantity day % 3 + 1 and price 10 × day;
    // day 1, for example, sells 2 Case at 10 and 2 Cpu at 7.5.
    for (int day = 1; day <= 6; ++day)
        sale(day % 2 ? ana : boris, at(3, day), 0, 0,
             {{parts.at(day % 5), day % 3 + 1, 10.0 * day}, {parts.at((day + 2) % 5), 2, 7.5}});
    // The same component twice in one sale, so the paging cursor meets two rows that tie on
    // component and sale.
    sale(ana, at(3, 7), 0, 0, {{parts.at(0), 1, 5}, {parts.at(0), 1, 5}});

    for (const bool perSale : {false, true})
        for (int sort = 0; sort <= 4; ++sort) {
            const SoldComponentsFilter filter = march(sort, perSale);
            QList<SoldComponentRow> paged;
            // Each call passes the last row received as the cursor, or null for the first page. A
            // page shorter than two ends the walk; a full last page just costs one more call that
            // comes back empty.
            for (;;) {
                const QList<SoldComponentRow> page = overview.soldComponentsPage(
                    filter, paged.isEmpty() ? nullptr : &paged.last(), 2);
                paged += page;
                if (page.size() < 2)
                    break;
            }
            // A limit of 1000 holds every row, so this is the reference order the pages must
            // reproduce.
            const QList<SoldComponentRow> whole =
                overview.soldComponentsPage(filter, nullptr, 1000);
            ASSERT_EQ(paged.size(), whole.size()) << sort << perSale;
            for (int i = 0; i < whole.size(); ++i) {
                EXPECT_EQ(paged.at(i).componentId, whole.at(i).componentId) << sort << perSale;
                EXPECT_EQ(paged.at(i).saleId, whole.at(i).saleId) << sort << perSale;
            }
        }
    // Six sales of two lines plus the sale with the repeated line give 14 rows per sale, so the
    // two equal lines stay two rows.
    EXPECT_EQ(overview.soldComponents(march(1, true)).size(), 14);
}

TEST_P(SoldComponentsTest, NameFilterFindsTextAnywhereInTheName) {
    const int cooler = component("CPU cooler"), cpu = component("Procesor cpu X");
    component("Disk");
    sale(ana, at(3, 3), 0, 0, {{cooler, 1, 1}, {cpu, 1, 1}});
    SoldComponentsFilter filter = march(1);
    // Surrounding spaces are dropped and case is ignored, so "cpu" matches both at the start of
    // "CPU cooler" and inside "Procesor cpu X".
    filter.name = QStringLiteral("  cpu ");
    EXPECT_EQ(soldNames(filter), (QStringList{"CPU cooler 1", "Procesor cpu X 1"}));
}

using MonthlyOverviewTest = OverviewFixture;

TEST_P(MonthlyOverviewTest, MonthsWithInvoicesOnlyAndTheLastEveningOfTheYear) {
    sale(ana, at(1, 10), 100, 10);
    sale(boris, at(1, 20), 50, 5);
    sale(ana, at(3, 5), 70, 7);
    sale(ana, at(3, 6), 1000, 100, {}, true); // pro-forma
    sale(boris, at(12, 31, QTime(23, 30)), 30, 3);
    sale(ana, at(1, 1, QTime(0, 0), 2025), 999, 99);
    sale(ana, at(12, 31, QTime(23, 59, 59), 2023), 999, 99);

    MonthlyFilter filter;
    filter.year = 2024;
    const QList<MonthlyRow> rows = overview.monthly(filter);
    ASSERT_EQ(rows.size(), 3); // February and the other months without sales are absent
    const struct {
        int month;
        double turnover, profit;
    } expected[] = {{1, 150, 15}, {3, 70, 7}, {12, 30, 3}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(rows.at(i).month, expected[i].month);
        EXPECT_DOUBLE_EQ(rows.at(i).turnover, expected[i].turnover);
        EXPECT_DOUBLE_EQ(rows.at(i).profit, expected[i].profit);
    }
}

TEST_P(MonthlyOverviewTest, SplitsFiltersAndBoundsGiveTheirLines) {
    sale(ana, at(1, 10), 100, 10);
    sale(ana, at(1, 10, QTime(18, 0)), 20, 2);
    sale(boris, at(1, 20), 50, 5);
    sale(boris, at(2, 3), 40, 4);
    sale(ana, at(5, 5), 70, 7);

    // Applies one change to a 2024 filter and renders each row as month, day, employee and
    // turnover, with "-" where the row is not split by day or employee.
    const auto lines = [&](auto change) {
        MonthlyFilter filter;
        filter.year = 2024;
        change(filter);
        QStringList texts;
        for (const MonthlyRow &row : overview.monthly(filter))
            texts << QStringLiteral("%1 %2 %3 %4")
                         .arg(row.month)
                         .arg(row.day.isValid() ? row.day.toString("dd") : "-")
                         .arg(row.employeeName.isEmpty() ? "-" : row.employeeName)
                         .arg(row.turnover);
        return texts;
    };
    // Per employee, ana's two January sales merge: 100 + 20 = 120.
    EXPECT_EQ(lines([](MonthlyFilter &f) { f.perEmployee = true; }),
              (QStringList{"1 - Antić Ana 120", "1 - Babić Boris 50", "2 - Babić Boris 40",
                           "5 - Antić Ana 70"}));
    // Per day, the noon and 18:00 sales of 10 January merge into one 120 line.
    EXPECT_EQ(lines([](MonthlyFilter &f) { f.perDay = true; }),
              (QStringList{"1 10 - 120", "1 20 - 50", "2 03 - 40", "5 05 - 70"}));
    EXPECT_EQ(lines([&](MonthlyFilter &f) { f.employeeId = boris; }),
              (QStringList{"1 - - 50", "2 - - 40"}));
    EXPECT_EQ(lines([](MonthlyFilter &f) {
                  f.firstMonth = 2;
                  f.lastMonth = 5;
              }),
              (QStringList{"2 - - 40", "5 - - 70"}));
    // A first month after the last one gives no rows rather than a failure.
    EXPECT_TRUE(lines([](MonthlyFilter &f) {
                    f.firstMonth = 5;
                    f.lastMonth = 2;
                }).isEmpty());

    // The chart's months add up the split lines.
    MonthlyFilter split;
    split.year = 2024;
    split.perDay = split.perEmployee = true;
    // With both splits on, the totals still give one row per month with a sale: January is 100 +
    // 20 + 50 = 170, and its profit is 10 + 2 + 5 = 17.
    const QList<MonthlyRow> totals = overview.monthlyTotals(split);
    ASSERT_EQ(totals.size(), 3);
    EXPECT_DOUBLE_EQ(totals.at(0).turnover, 170);
    EXPECT_DOUBLE_EQ(totals.at(0).profit, 17);
}

using SalariesTest = OverviewFixture;

TEST_P(SalariesTest, PercentageAndTurnoverCountTheSellersInvoicesOfThePeriod) {
    const int cile = inst.addEmployee("cile", "pw", false, false);
    inst.db().updateRow("employee", "employee_id", ana, {{"plata", 10}, {"procenat", 1}});
    inst.db().updateRow("employee", "employee_id", boris, {{"plata", 800}, {"procenat", 0}});
    inst.db().updateRow("employee", "employee_id", cile,
                        {{"first_name", "Cile"}, {"plata", 5}, {"procenat", 1}});
    sale(ana, at(3, 1, QTime(0, 0)), 1000, 0); // the first day, as a sale is stored
    sale(ana, at(3, 31, QTime(0, 0)), 500, 0);
    sale(ana, at(3, 10), 9000, 0, {}, true);               // pro-forma
    sale(ana, at(2, 29, QTime(23, 59, 59, 999)), 9000, 0); // the month before
    sale(boris, at(3, 12), 300, 0);
    sale(cile, at(4, 2), 100, 0); // outside the period: Cile is absent

    const auto list = [&](SalaryList kind) {
        SalaryService service(inst.db(), inst.adminId());
        QStringList texts;
        // Names are trimmed so only their words are compared.
        for (const SalaryRow &row : service.salaries({kind, QDate(2024, 3, 1), QDate(2024, 3, 31)}))
            texts << QStringLiteral("%1 %2").arg(row.name.trimmed()).arg(row.amount);
        return texts;
    };
    // Ana's March invoices count 1000 + 500 = 1500, leaving out the pro-forma and 29 February
    // sales, and her plata of 10 acts as a percent, giving 150. Cile, also on percentage, sold
    // only in April and so has no line.
    EXPECT_EQ(list(SalaryList::Percentage), QStringList{"Ana Antić 150"});
    EXPECT_EQ(list(SalaryList::Turnover), (QStringList{"Ana Antić 1500", "Boris Babić 300"}));
    // The fixed list: every fixed-salary employee, highest first, whatever the period.
    QStringList fixed = list(SalaryList::Fixed);
    EXPECT_EQ(fixed.first(), "Boris Babić 800");
    // Ana is paid by percentage, so her plata of 10 does not appear as a fixed salary.
    EXPECT_FALSE(fixed.contains("Ana Antić 10"));
}

TEST_P(SalariesTest, PaymentsAreRecordedAndListedWhenTheirWholePeriodIsInside) {
    SalaryService service(inst.db(), inst.adminId());
    const QDate jan1(2024, 1, 1), jan31(2024, 1, 31), feb29(2024, 2, 29);
    // A payment needs one chosen employee and a positive amount; each refusal comes back as the
    // translated line that failureOf returns.
    EXPECT_EQ(failureOf([&] {
                  service.addPayment({PaymentFilter::allEmployees, 10, jan1, jan31});
              }),
              lang(LanguageLine::ChooseEmployee));
    for (const double amount : {0.0, -5.0})
        EXPECT_EQ(failureOf([&] {
                      service.addPayment({ana, amount, jan1, jan31});
                  }),
                  lang(LanguageLine::AmountMustBePositive));
    service.addPayment({ana, 500, jan1, jan31});
    service.addPayment({ana, 500, jan1, jan31}); // paid in two equal halves
    service.addPayment({boris, 700, QDate(2024, 2, 1), feb29});
    service.addPayment({boris, 50, jan31, jan1}); // ends before it starts: kept as entered

    const auto listed = [&](int employee, QDate from, QDate to) {
        QStringList texts;
        for (const PaymentRow &row : service.payments({employee, from, to}))
            texts << QStringLiteral("%1 %2 %3")
                         .arg(row.name.trimmed())
                         .arg(row.amount)
                         .arg(row.from.toString("MM-dd hh:mm"));
        return texts;
    };
    // Rows come newest start first, every start is shown at 09:00, and the two equal payments to
    // Ana stay separate lines.
    EXPECT_EQ(listed(PaymentFilter::allEmployees, jan1, feb29),
              (QStringList{"Boris Babić 700 02-01 09:00", "Boris Babić 50 01-31 09:00",
                           "Ana Antić 500 01-01 09:00", "Ana Antić 500 01-01 09:00"}));
    // Ending the range on 28 February drops Boris's 700, whose period runs to the 29th. The
    // reversed 31 January to 1 January payment lies inside the range and stays.
    EXPECT_EQ(listed(PaymentFilter::allEmployees, jan1, QDate(2024, 2, 28)),
              (QStringList{"Boris Babić 50 01-31 09:00", "Ana Antić 500 01-01 09:00",
                           "Ana Antić 500 01-01 09:00"}));
    EXPECT_EQ(listed(boris, QDate(2024, 2, 1), feb29), QStringList{"Boris Babić 700 02-01 09:00"});
    // Two equal payments stay two lines also across a page boundary.
    EXPECT_EQ(service.paymentsPage({ana, jan1, feb29}, nullptr, 1).size(), 2);
}

KOVREL_ON_EVERY_ENGINE(SoldComponentsTest);
KOVREL_ON_EVERY_ENGINE(MonthlyOverviewTest);
KOVREL_ON_EVERY_ENGINE(SalariesTest);

} // namespace
