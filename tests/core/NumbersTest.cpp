/*
 * Tests the kovrel helpers for rounding, number text, amount patterns, dates, text padding, number
 * checks and random stamps. The Helpers fixture sets the C locale as the default before each test,
 * because several helpers follow the default QLocale and one test changes it. Two roundings are
 * pinned apart. roundToDigits and roundTo3 round the stored binary value with ties to even.
 * formatWithPattern and shownAmount round the typed half of the last shown digit away from zero.
 * Tests that change the global amount format put kovrel::defaultAmountFormat back before they end,
 * so later tests see the default again.
 */
#include "core/Numbers.h"
#include "core/AmountFormat.h"
#include "core/Dates.h"
#include "core/Rounding.h"
#include "core/Stamps.h"
#include "core/TextUtil.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace {

class Helpers : public ::testing::Test {
protected:
    // QLocale::setDefault is process-wide, so resetting it here keeps one test's locale from
    // changing separators in the next.
    void SetUp() override { QLocale::setDefault(QLocale::c()); }
};

// digits is the power of ten of the step: -2 rounds to hundredths and 1 to tens, so 125 goes to
// 120 and 135 to 140, each tie to the even digit.
TEST_F(Helpers, RoundToDigitsHalvesToEven) {
    struct Case {
        int digits;
        double x, expected;
    } cases[] = {{0, 2.5, 2},      {0, 3.5, 4},       {0, -2.5, -2},       {-1, 0.25, 0.2},
                 {-1, 0.35, 0.3},  {-2, 1.234, 1.23}, {-3, 0.0025, 0.002}, {-3, 0.0035, 0.004},
                 {-3, 0.0005, 0},  {1, 125, 120},     {1, 135, 140},       {-2, 0.125, 0.12},
                 {-2, 0.375, 0.38}};
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(kovrel::roundToDigits(c.digits, c.x), c.expected)
            << c.digits << " " << c.x;
}

// 0.35 is stored just below 0.35, so it rounds down; 0.0045 likewise.
TEST_F(Helpers, MoneyHasOneRounding) {
    // roundTo3 must give exactly what roundToDigits(-3, x) gives, ties and negative values
    // included.
    for (double x : {0.0045, 0.0005, 0.0015, 0.0025, 1.0005, 2.6745, -0.0045, 12345.6785, 0.35})
        EXPECT_EQ(kovrel::roundToDigits(-3, x), kovrel::roundTo3(x)) << x;
    EXPECT_EQ(kovrel::roundTo3(0.0045), 0.004);
}

// Each value goes to edit text under six locales and back through parseNumber; it must parse, give
// the very same double, and carry no exponent, even for 5e-324 or the largest double.
TEST_F(Helpers, EditTextReadsBackAsTheSameNumberInEveryLocale) {
    const double values[] = {
        1234567.89,  12.3456789, 0.1 + 0.2, -0.0, 1e-9, 5e-324, 1.7976931348623157e308,
        -98765.4321, 100,        2.0 / 3.0};
    for (const char *name : {"C", "sr_RS", "de_DE", "en_US", "fr_FR", "sv_SE"}) {
        QLocale::setDefault(QLocale(QString::fromLatin1(name)));
        for (double value : values) {
            const QString text = kovrel::numberToEditText(value);
            const std::optional<double> back = kovrel::parseNumber(text);
            ASSERT_TRUE(back.has_value()) << name << " " << text.toStdString();
            EXPECT_EQ(*back, value) << name << " " << text.toStdString();
            EXPECT_FALSE(text.contains(u'e') || text.contains(u'E')) << text.toStdString();
        }
    }
    // Under sr_RS the edit text uses a decimal comma and no group separators, and negative zero
    // loses its sign.
    QLocale::setDefault(QLocale(QStringLiteral("sr_RS")));
    EXPECT_EQ(kovrel::numberToEditText(1234567.89), "1234567,89");
    EXPECT_EQ(kovrel::numberToEditText(12.3456789), "12,3456789");
    EXPECT_EQ(kovrel::numberToEditText(-0.0), "0");
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(kovrel::numberToEditText(12.5), "12.5");
}

// Every x.xx5 rounds up in the last shown digit, whatever the magnitude, as typed.
TEST_F(Helpers, AmountFormatRoundsTypedHalvesAwayFromZero) {
    const long long wholes[] = {0, 1, 2, 8, 33, 99, 100, 999, 12345, 999999, 9999999};
    for (long long whole : wholes) {
        for (int cents = 0; cents < 100; ++cents) {
            // Builds every typed x.xx5; for whole 8 and cents 7 the text is "8.075", up is 808,
            // and the expected text is "8.08".
            const QString typed =
                QStringLiteral("%1.%2").arg(whole).arg(cents, 2, 10, QChar(u'0')) + u'5';
            const double value = typed.toDouble();
            const long long up = whole * 100 + cents + 1;
            const QString expected =
                QStringLiteral("%1.%2").arg(up / 100).arg(up % 100, 2, 10, QChar(u'0'));
            ASSERT_EQ(kovrel::formatWithPattern(value, "0.00"), expected) << typed.toStdString();
            // A negative value rounds the same way with a leading minus sign.
            ASSERT_EQ(kovrel::formatWithPattern(-value, "0.00"), u'-' + expected)
                << typed.toStdString();
        }
    }
    EXPECT_EQ(kovrel::formatWithPattern(8.075, "0.00"), "8.08");
    EXPECT_EQ(kovrel::formatWithPattern(33.205, "0.00"), "33.21");
    EXPECT_EQ(kovrel::formatWithPattern(12345.675, "#,##0.00"), "12,345.68");
    // 8.0749999 is below the half, so it rounds down.
    EXPECT_EQ(kovrel::formatWithPattern(8.0749999, "0.00"), "8.07");
}

// The value a person reads is the value the digits show: a sum of shown amounts or an amount
// spelled in words starts from it, never from the stored binary value.
TEST_F(Helpers, ShownAmountIsTheNumberTheFormatterPrints) {
    // With two decimals set, shownAmount rounds to cents; for cents = 7 the value is 75 / 1000 =
    // 0.075.
    kovrel::setAmountFormat("#,##0.00");
    for (long long cents = 0; cents < 200000; cents += 7) {
        const double value = (cents * 10 + 5) / 1000.0; // every x.xx5
        // The shown amount must print the same as the value under "0.00" and must be symmetric in
        // sign.
        const double shown = kovrel::shownAmount(value);
        ASSERT_EQ(kovrel::formatWithPattern(shown, "0.00"),
                  kovrel::formatWithPattern(value, "0.00"))
            << value;
        ASSERT_EQ(kovrel::shownAmount(-value), -shown);
    }
    EXPECT_EQ(kovrel::shownAmount(4730.735), 4730.74);
    // The half cent carries through every digit, so 99999999.995 becomes 100000000.
    EXPECT_EQ(kovrel::shownAmount(99999999.995), 100000000.0);
    // roundedForReading drops binary noise at the given decimals, and 2.5 at 0 decimals reads as
    // 3, away from zero.
    EXPECT_EQ(kovrel::roundedForReading(3.6670000000000003, 3), 3.667);
    EXPECT_EQ(kovrel::roundedForReading(2.5, 0), 3);
    // amountDecimals counts the digits after the point of the set format: "0.000" gives 3.
    kovrel::setAmountFormat("0.000");
    EXPECT_EQ(kovrel::amountDecimals(), 3);
    kovrel::setAmountFormat(kovrel::defaultAmountFormat);
}

TEST_F(Helpers, UnusableAmountFormatLeavesTheDefault) {
    // None of these has a digit placeholder outside quotes in its first section, so each is
    // refused and the amount format and its output stay at the default.
    for (const char *pattern : {"", "'", ";", "'0.00'", "EUR", ";0.00"}) {
        EXPECT_FALSE(kovrel::setAmountFormat(QString::fromUtf8(pattern))) << pattern;
        EXPECT_EQ(kovrel::amountFormat(), kovrel::defaultAmountFormat);
        EXPECT_EQ(kovrel::formatAmount(12.5), "12.50");
    }
    EXPECT_TRUE(kovrel::setAmountFormat("#,##0.00 'EUR'"));
    EXPECT_EQ(kovrel::formatAmount(1234.5), "1,234.50 EUR");
    kovrel::setAmountFormat(kovrel::defaultAmountFormat);
}

// Text is trimmed and then padded on the left to 16 characters: 15 characters get one space, and
// longer text stays whole.
TEST_F(Helpers, PadLeft16RightAlignsTrimmedText) {
    EXPECT_EQ(kovrel::padLeft16("123456789012345").size(), 16);
    EXPECT_EQ(kovrel::padLeft16("  12.50 "), QString(11, u' ') + "12.50");
    EXPECT_EQ(kovrel::padLeft16("12345678901234567890"), "12345678901234567890");
}

// Dates are written as dd-MM-yyyy; textToDate trims but refuses other forms; the end of a day or
// year is 23:59:59 with no milliseconds; lastCharPos gives the last index or -1.
TEST_F(Helpers, DatesRoundTripThroughText) {
    EXPECT_EQ(kovrel::dateToText(QDate(2026, 3, 7)), "07-03-2026");
    EXPECT_EQ(kovrel::textToDate(" 07-03-2026 "), QDate(2026, 3, 7));
    EXPECT_FALSE(kovrel::textToDate("7.3.26").isValid());
    const QDateTime t(QDate(2026, 5, 4), QTime(13, 14, 15, 16));
    EXPECT_EQ(kovrel::startOfDay(t), QDateTime(QDate(2026, 5, 4), QTime(0, 0)));
    EXPECT_EQ(kovrel::atNineOClock(t).time(), QTime(9, 0));
    EXPECT_EQ(kovrel::endOfDay(t).time(), QTime(23, 59, 59));
    EXPECT_EQ(kovrel::startOfYear(2026), QDateTime(QDate(2026, 1, 1), QTime(0, 0)));
    EXPECT_EQ(kovrel::endOfYear(2026), QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59)));
    EXPECT_EQ(kovrel::lastCharPos("a.b.c", u'.'), 4);
    EXPECT_EQ(kovrel::lastCharPos("abc", u'.'), -1);
}

// isInteger also needs int range, so 2147483648 (2^31) is only a number; spaces around are
// allowed, group commas are not, an exponent counts as a number, and nan or inf count as neither.
TEST_F(Helpers, NumberChecks) {
    struct Case {
        const char *text;
        bool integer, number;
    } cases[] = {{"12", true, true},      {"-7", true, true},   {"1.5", false, true},
                 {"abc", false, false},   {"", false, false},   {"2147483648", false, true},
                 {"1,000", false, false}, {" 3 ", true, true},  {"1e3", false, true},
                 {"nan", false, false},   {"inf", false, false}};
    for (const Case &c : cases) {
        EXPECT_EQ(kovrel::isInteger(c.text), c.integer) << c.text;
        EXPECT_EQ(kovrel::isNumber(c.text), c.number) << c.text;
    }
}

// With seed 1, 20000 stamps must stay in [100, 32749] and reach within 20 of each end, so the
// whole range is used and not just bounded.
TEST_F(Helpers, StampsStayInTheirRange) {
    kovrel::seedRandomStamps(1);
    int low = 1 << 30, high = 0;
    for (int i = 0; i < 20000; ++i) {
        const int stamp = kovrel::nextRandomStamp();
        low = std::min(low, stamp);
        high = std::max(high, stamp);
    }
    EXPECT_GE(low, 100);
    EXPECT_LE(high, 32749);
    EXPECT_LT(low, 120);
    EXPECT_GT(high, 32700);
}

// '0' always prints a digit and '#' only when needed, ',' groups thousands, quoted text is
// literal, and ';' splits positive, negative and zero sections. -0.001 rounds to zero and prints
// without a sign; 999.995 carries to "1,000.00"; "0.0#" keeps one or two decimals.
TEST_F(Helpers, AmountFormatPatterns) {
    struct Case {
        double value;
        const char *pattern, *expected;
    } cases[] = {
        {1234.5, "###0.00", "1234.50"},
        {1234.5, "#,##0.00", "1,234.50"},
        {1234567.891, "#,##0.00", "1,234,567.89"},
        {0.5, "###0.00", "0.50"},
        {0.5, "#.##", ".5"},
        {0, "#.##", "0"},
        {-3.456, "0.00", "-3.46"},
        {2.675, "0.00", "2.68"},
        {-0.001, "0.00", "0.00"},
        {7, "000", "007"},
        {12.5, "0.00 'EUR'", "12.50 EUR"},
        {12.5, "\"$\"0.00", "$12.50"},
        {-12.5, "0.00;(0.00)", "(12.50)"},
        {0, "0.00;(0.00);'zero'", "zero"},
        {999.995, "#,##0.00", "1,000.00"},
        {5, "0.0#", "5.0"},
        {5.125, "0.0#", "5.13"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(kovrel::formatWithPattern(c.value, c.pattern), c.expected)
            << c.value << " " << c.pattern;
}

// formatAmount follows whichever format was set last.
TEST_F(Helpers, AmountFormatFollowsTheSetting) {
    kovrel::setAmountFormat("#,##0.00");
    EXPECT_EQ(kovrel::formatAmount(1000), "1,000.00");
    kovrel::setAmountFormat("###0.00");
    EXPECT_EQ(kovrel::formatAmount(1000), "1000.00");
}

} // namespace
