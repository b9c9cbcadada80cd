/*
 * Checks how InstalmentSchedule spreads a total over monthly lines: how it shares the total, keeps
 * paid lines, refuses bad paid amounts, lays out and parses line text, and turns lines into
 * records and back. Also checks that SerialNumberList keeps one entry per row key. SetUp sets the
 * C locale so amounts print with a dot, and TearDown puts the system locale back.
 */
#include "sales/InstalmentSchedule.h"
#include "sales/SerialNumberList.h"

#include "lang/LanguageLine.h"
#include "lang/LanguageTable.h"
#include "support/TestHelpers.h"

#include <QLocale>
#include <cmath>
#include <gtest/gtest.h>

using kovrel::lang;

namespace {

// Padding used to build the expected line text. With a number of at most two digits, each short
// line in these tests is 30 characters long, and the amount ends the line.
QString blanks(int n) {
    return QString(n, u' ');
}

class InstalmentScheduleTest : public ::testing::Test {
protected:
    void SetUp() override { QLocale::setDefault(QLocale::c()); }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }

    // Reads the text of every line through lineText, by index.
    static QStringList texts(const InstalmentSchedule &schedule) {
        QStringList lines;
        for (int i = 0; i < schedule.count(); ++i)
            lines << schedule.lineText(i);
        return lines;
    }
};

// Each date is a month after the one before it, kept at or below the month's last day. 31 January
// gives 28 February and then 28 March, and in a leap year 29 February. The last share takes the
// rounding remainder, 333.34.
TEST_F(InstalmentScheduleTest, UnpaidLinesShareTheTotalAMonthApart) {
    const struct {
        const char *name;
        QDate saleDate;
        int count;
        double total;
        QStringList expected;
    } cases[] = {
        {"thirds from the 31st",
         QDate(2023, 1, 31),
         3,
         1000,
         {" 1 31-01-2023" + blanks(11) + "333.33", " 2 28-02-2023" + blanks(11) + "333.33",
          " 3 28-03-2023" + blanks(11) + "333.34"}},
        {"leap year",
         QDate(2024, 1, 31),
         2,
         1000,
         {" 1 31-01-2024" + blanks(14) + "500", " 2 29-02-2024" + blanks(14) + "500"}},
        {"over the year's end",
         QDate(2024, 12, 15),
         2,
         0.5,
         {" 1 15-12-2024" + blanks(13) + "0.25", " 2 15-01-2025" + blanks(13) + "0.25"}},
    };
    for (const auto &c : cases) {
        InstalmentSchedule schedule;
        schedule.setCount(c.count);
        schedule.recalculate(c.total, c.saleDate);
        EXPECT_EQ(texts(schedule), c.expected) << c.name;
    }
}

// After the first line is marked paid, it keeps its "250" and its date. The other three share 1300
// − 250 = 1050, which is 350 each, dated from the sale date onwards.
TEST_F(InstalmentScheduleTest, PaidLinesKeepTheirTextAndTheRestShareWhatIsLeft) {
    const QDate saleDate(2024, 4, 10);
    InstalmentSchedule schedule;
    schedule.setCount(4);
    schedule.recalculate(1000, saleDate);
    EXPECT_EQ(schedule.line(0).amountText, "250");
    schedule.setPaid(0, true);
    schedule.recalculate(1300, saleDate);
    EXPECT_EQ(schedule.line(0), (InstalmentLine{saleDate, "250", true}));
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(schedule.line(i), (InstalmentLine{saleDate.addMonths(i - 1), "350", false})) << i;

    // Every line paid: nothing to share.
    for (int i = 1; i < 4; ++i)
        schedule.setPaid(i, true);
    // With every line paid there is nothing to share, so a new total leaves each line's text as it
    // was.
    schedule.recalculate(5000, saleDate);
    EXPECT_EQ(schedule.line(3).amountText, "350");
}

// The shares are whole cents of the amount format, plain decimals, and the last one takes the
// remainder: the schedule adds up to the total in stored and in printed figures alike.
TEST_F(InstalmentScheduleTest, SharesAddUpToTheTotalAndNoneIsNegative) {
    // The shares are whole cents and the last one takes the remainder. For example 100 in 7 gives
    // 14.29 six times, 85.74 in all, so the last is 14.26. For 0.05 in 7, a share of 0.007 rounds
    // to 0 and the last takes 0.05.
    const struct {
        double total;
        int count;
        QStringList expected;
    } cases[] = {
        {11, 3, {"3.67", "3.67", "3.66"}},
        {100, 7, {"14.29", "14.29", "14.29", "14.29", "14.29", "14.29", "14.26"}},
        {1000, 3, {"333.33", "333.33", "333.34"}},
        {0.05, 7, {"0", "0", "0", "0", "0", "0", "0.05"}},
        {0.03, 2, {"0.02", "0.01"}},
        {99999999.99, 3, {"33333333.33", "33333333.33", "33333333.33"}},
    };
    for (const auto &c : cases) {
        InstalmentSchedule schedule;
        schedule.setCount(c.count);
        schedule.recalculate(c.total, QDate(2024, 1, 1));
        QStringList amounts;
        // The sum is checked in whole cents, so floating error in the printed text cannot hide a
        // missing cent.
        long long sumInCents = 0;
        for (const InstalmentLine &line : schedule.lines()) {
            amounts << line.amountText;
            sumInCents += std::llround(line.amountText.toDouble() * 100);
        }
        EXPECT_EQ(amounts, c.expected) << c.total << " in " << c.count;
        EXPECT_EQ(sumInCents, std::llround(c.total * 100)) << c.total << " in " << c.count;
    }
}

// Paid lines of 250 and 60 make 310, above the total of 300. The refusal names both in the amount
// format, and the lines stay as they were.
TEST_F(InstalmentScheduleTest, PaidAmountsAboveTheTotalOrBelowZeroAreRefused) {
    const QDate saleDate(2024, 1, 1);
    InstalmentSchedule schedule;
    schedule.setCount(3);
    schedule.recalculate(300, saleDate);
    schedule.setLine(0, {saleDate, "250", true});
    schedule.setLine(1, {saleDate, "60", true});
    const auto before = schedule.lines();
    EXPECT_EQ(failureOf([&] { schedule.recalculate(300, saleDate); }),
              lang(LanguageLine::PaidInstalmentsAboveTotal).arg("310.00", "300.00"));
    EXPECT_EQ(schedule.lines(), before);

    // A negative paid amount is refused as an invalid number, not as an amount above the total.
    schedule.setLine(1, {saleDate, "-10", true});
    EXPECT_EQ(failureOf([&] { schedule.recalculate(300, saleDate); }),
              lang(LanguageLine::EnterValidNumberFor) + ' ' + lang(LanguageLine::Amount));
    // Paid lines of 250 and 50 use up the whole 300, so the last line gets 0.
    schedule.setLine(1, {saleDate, "50", true});
    schedule.recalculate(300, saleDate);
    EXPECT_EQ(schedule.line(2).amountText, "0");
}

// A paid line whose amount text is empty is refused as an invalid number, and the schedule is left
// untouched.
TEST_F(InstalmentScheduleTest, APaidLineWithoutAnAmountStopsTheRecalculation) {
    InstalmentSchedule schedule;
    schedule.setCount(2);
    schedule.setPaid(1, true);
    const auto before = schedule.lines();
    EXPECT_EQ(failureOf([&] { schedule.recalculate(100, QDate(2024, 1, 1)); }),
              lang(LanguageLine::EnterValidNumberFor) + ' ' + lang(LanguageLine::Amount));
    EXPECT_EQ(schedule.lines(), before);
}

// Shrinking drops lines from the end even when they are paid. A negative count gives 0 lines, and
// a count above the cap is held at maxInstalments. Index 98 exists, so the cap is above 98, and a
// line added by growing is an empty default line.
TEST_F(InstalmentScheduleTest, CountGrowsWithEmptyLinesAndShrinksFromTheEnd) {
    InstalmentSchedule schedule;
    schedule.setCount(5);
    schedule.recalculate(500, QDate(2024, 1, 1));
    schedule.setPaid(3, true);
    schedule.setPaid(4, true);
    schedule.setCount(3);
    EXPECT_EQ(schedule.count(), 3);
    schedule.setCount(-2);
    EXPECT_EQ(schedule.count(), 0);
    schedule.setCount(150);
    EXPECT_EQ(schedule.count(), InstalmentSchedule::maxInstalments);
    EXPECT_EQ(schedule.line(98), InstalmentLine{});
}

TEST_F(InstalmentScheduleTest, LineLayoutReadsBack) {
    // A two-digit number fills the first two columns, so the date starts at index 3. parseLine
    // takes the paid flag as a separate argument because it is not in the text.
    const QString ten = InstalmentSchedule::formatLine(10, QDate(2024, 6, 30), "12.5");
    EXPECT_EQ(ten, "10 30-06-2024" + blanks(13) + "12.5");
    EXPECT_EQ(ten.mid(3, 10), "30-06-2024");
    EXPECT_EQ(InstalmentSchedule::parseLine(ten, true),
              (InstalmentLine{QDate(2024, 6, 30), "12.5", true}));
    // An amount of 15 characters or more is not padded.
    EXPECT_EQ(InstalmentSchedule::formatLine(1, QDate(2024, 6, 30), "123456789.012345").mid(14),
              "123456789.012345");
    EXPECT_EQ(InstalmentSchedule::formatLine(2, QDate(2024, 6, 30), "12345678901.123").mid(14),
              "12345678901.123");
}

// The third record keeps the schedule's own number, 3, its date of 29 March (31 January, then 29
// February, then 29 March) and its amount as a double.
TEST_F(InstalmentScheduleTest, RecordsRoundTrip) {
    InstalmentSchedule schedule;
    schedule.setCount(3);
    schedule.recalculate(1000, QDate(2024, 1, 31));
    schedule.setPaid(0, true);
    const QList<InstalmentRecord> records = schedule.records();
    ASSERT_EQ(records.size(), 3);
    EXPECT_EQ(records[2], (InstalmentRecord{3, QDate(2024, 3, 29), 333.34, false}));
    EXPECT_TRUE(records[0].paid);
    EXPECT_EQ(InstalmentSchedule::fromRecords(records).lines(), schedule.lines());
}

// A key is built from the direction letter, i or o, followed by the two numbers.
TEST(SerialNumberList, EntriesFollowTheRowKeys) {
    EXPECT_EQ(SerialNumberList::keyOf(false, 3, 17), "i3i17");
    EXPECT_EQ(SerialNumberList::keyOf(true, 1, 17), "o1o17");

    // upsert on an existing key renames the entry and keeps its serial numbers unless a new serial
    // text is given. setSerialNumbers addresses entries by position, and an unknown key gives an
    // empty text.
    SerialNumberList list;
    list.upsert("i1i5", "Disk");
    list.upsert("o1o9", "Fan", QString("F-1"));
    list.setSerialNumbers(0, "D-1 D-2");
    list.upsert("i1i5", "Disk 1TB"); // the row again: its serial numbers stay
    EXPECT_EQ(list.serialNumbersOf("i1i5"), "D-1 D-2");
    EXPECT_EQ(list.entries()[0].componentName, "Disk 1TB");
    list.upsert("i1i6", "SSD"); // another component in the row: a line of its own
    EXPECT_EQ(list.entries().size(), 3);
    EXPECT_EQ(list.serialNumbersOf("i1i6"), "");
    EXPECT_EQ(list.serialNumbersOf("o2o9"), "");
    list.upsert("o1o9", "Fan", QString("F-2"));
    EXPECT_EQ(list.serialNumbersOf("o1o9"), "F-2");
    list.clear();
    EXPECT_TRUE(list.entries().isEmpty());
}

} // namespace
