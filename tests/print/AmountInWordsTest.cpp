/*
 * Checks how AmountInWords spells numbers and how the invoice's words line agrees with the printed
 * total. Table rows run through one parameterized test covering plain Serbian, Serbian with
 * carons, US and British English, and the ignore-one mode. Single tests cover defaults,
 * separators, the minus word, what each language switch resets or keeps, order-form fallbacks and
 * the errors raised. Every check builds its converter with converter(), then sets a number and
 * reads text through spelled(), in that order. The last test compares amountInWordsLine against
 * formatAmount for a large set of totals that end in half a cent.
 */
#include "print/AmountInWords.h"
#include "core/AmountFormat.h"
#include "core/Errors.h"
#include "print/DocumentReports.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <random>
#include <vector>

// Lets gtest show a QString in failure output as quoted text rather than as raw object bytes;
// gtest finds this overload through the argument's type.
void PrintTo(const QString &text, std::ostream *os) {
    *os << '"' << text.toStdString() << '"';
}

namespace {

// One row of the parameter table: the converter's language and ignore-one flag, the number given
// to it, and the expected words as UTF-16 so letters with carons compare exactly.
struct WordsCase {
    AmountInWords::Language language;
    bool ignoreOne;
    // Long double to match setNumber; rows such as 1234.56 show that only the whole part is
    // spelled.
    long double number;
    const char16_t *words;
};

// Names each case in gtest output: the language as its enum value, IgnoreOne only when set, and
// the number cast to double because that is what the stream can print.
void PrintTo(const WordsCase &c, std::ostream *os) {
    *os << "language " << c.language << (c.ignoreOne ? " IgnoreOne " : " ")
        << static_cast<double>(c.number) << " -> \"" << QString::fromUtf16(c.words).toStdString()
        << '"';
}

// Expands a compact list of number/words pairs into full cases that share one language and flag,
// so each instantiation below lists only the pairs.
std::vector<WordsCase>
casesFor(AmountInWords::Language language, bool ignoreOne,
         std::initializer_list<std::pair<long double, const char16_t *>> rows) {
    std::vector<WordsCase> cases;
    for (const auto &[number, words] : rows)
        cases.push_back({language, ignoreOne, number, words});
    return cases;
}

// Configured as the invoice uses it: words separated by one space.
AmountInWords converter(AmountInWords::Language language, bool ignoreOne = false) {
    AmountInWords amountInWords;
    // The language goes first because setLanguage reloads per-language state such as the minus
    // word (see LanguageResetsMinusName); the separator and flag are then applied on top of it.
    amountInWords.setLanguage(language);
    // Needed because the default separator is empty, which would join the words with nothing
    // between them (see EmptySeparatorRunsWordsTogether).
    amountInWords.setSeparator(QStringLiteral(" "));
    amountInWords.setIgnoreOne(ignoreOne);
    return amountInWords;
}

QString spelled(AmountInWords &amountInWords, long double number) {
    // The number is set again on every call and text() is read after it, so one converter can be
    // reused for many numbers in turn.
    amountInWords.setNumber(number);
    return amountInWords.text();
}

// The message of the UserError that action throws; empty when it throws nothing.
template <typename Action> QString errorFrom(Action action) {
    try {
        action();
    } catch (const UserError &e) {
        return e.message();
    }
    return QString();
}

class NumberWords : public ::testing::TestWithParam<WordsCase> {};

// Each row gets a fresh converter, so no setting carries over from one row to the next.
TEST_P(NumberWords, SpellsTheWholePart) {
    const WordsCase &c = GetParam();
    AmountInWords amountInWords = converter(c.language, c.ignoreOne);
    EXPECT_EQ(spelled(amountInWords, c.number), QString::fromUtf16(c.words));
}

// 1000, 2000 and 5000 show the three forms the thousand word takes after one, two and five;
// 1234.56 shows the fraction is dropped, and -7 shows the minus word placed in front.
INSTANTIATE_TEST_SUITE_P(Serbian, NumberWords,
                         ::testing::ValuesIn(casesFor(AmountInWords::Serbian, false,
                                                      {
                                                          {0, u"nula"},
                                                          {15, u"petanest"},
                                                          {21, u"dvadeset jedan"},
                                                          {234, u"dvesto trideset cetiri"},
                                                          {1000, u"jedna hiljada"},
                                                          {2000, u"dve hiljade"},
                                                          {5000, u"pet hiljada"},
                                                          {12000, u"dvanaest hiljada"},
                                                          {21000, u"dvadeset jedna hiljada"},
                                                          {200000, u"dvesta hiljada"},
                                                          {1234.56L,
                                                           u"jedna hiljada dvesto trideset cetiri"},
                                                          {2000000, u"dva miliona"},
                                                          {-7, u"minus sedam"},
                                                      })));

// 11000 to 14000 take "hiljada" even though they end in 1 to 4, while 101000 and 102000 follow
// their last digit; -0.5 truncates to zero and is spelled without any minus word.
INSTANTIATE_TEST_SUITE_P(SerbianEdges, NumberWords,
                         ::testing::ValuesIn(casesFor(AmountInWords::Serbian, false,
                                                      {
                                                          {11000, u"jedanaest hiljada"},
                                                          {12000, u"dvanaest hiljada"},
                                                          {13000, u"trinaest hiljada"},
                                                          {14000, u"cetrnaest hiljada"},
                                                          {101000, u"sto jedna hiljada"},
                                                          {102000, u"sto dve hiljade"},
                                                          {1001, u"jedna hiljada jedan"},
                                                          {-0.5L, u"nula"},
                                                          {1000000000, u"jedna milijarda"},
                                                          {5000000000, u"pet milijardi"},
                                                          {300000, u"trista hiljada"},
                                                      })));

// Only the words containing c or s with a caron differ from plain Serbian; 1234.56 is otherwise
// spelled word for word the same.
INSTANTIATE_TEST_SUITE_P(SerbianFont, NumberWords,
                         ::testing::ValuesIn(casesFor(AmountInWords::SerbianFont, false,
                                                      {
                                                          {4, u"četiri"},
                                                          {6, u"šest"},
                                                          {14, u"četrnaest"},
                                                          {16, u"šesnaest"},
                                                          {40, u"četrdeset"},
                                                          {60, u"šezdeset"},
                                                          {400, u"četirsto"},
                                                          {600, u"šesto"},
                                                          {4000, u"četiri hiljade"},
                                                          {1234.56L,
                                                           u"jedna hiljada dvesto trideset četiri"},
                                                      })));

// Short-scale names up to 10^15; words are joined only by the separator, with no "and" and no
// hyphens.
INSTANTIATE_TEST_SUITE_P(EnglishUS, NumberWords,
                         ::testing::ValuesIn(casesFor(AmountInWords::EnglishUS, false,
                                                      {
                                                          {0, u"zero"},
                                                          {15, u"fifteen"},
                                                          {21, u"twenty one"},
                                                          {100, u"one hundred"},
                                                          {1234,
                                                           u"one thousand two hundred thirty four"},
                                                          {2000, u"two thousand"},
                                                          {1000000, u"one million"},
                                                          {1000000000, u"one billion"},
                                                          {1000000000000, u"one trillion"},
                                                          {1000000000000000, u"one quadrillion"},
                                                          {-7, u"minus seven"},
                                                      })));

// Long-scale names: 10^9 is a milliard, 10^12 a billion and 10^15 a billiard.
INSTANTIATE_TEST_SUITE_P(EnglishBritish, NumberWords,
                         ::testing::ValuesIn(casesFor(AmountInWords::EnglishBritish, false,
                                                      {
                                                          {100, u"one hundred"},
                                                          {1000, u"one thousand"},
                                                          {1000000, u"one million"},
                                                          {1000000000, u"one milliard"},
                                                          {1000000000000, u"one billion"},
                                                          {1000000000000000, u"one billiard"},
                                                      })));

// A bare one before an order word is dropped, and the order switches to its own form: 1000 becomes
// "hiljadu". It applies only when that one leads the number, so 21000 keeps "jedna", and 1001000
// drops the one only before "milion".
INSTANTIATE_TEST_SUITE_P(SerbianIgnoreOne, NumberWords,
                         ::testing::ValuesIn(casesFor(AmountInWords::Serbian, true,
                                                      {
                                                          {1000, u"hiljadu"},
                                                          {1000000, u"milion"},
                                                          {1000000000, u"milijardu"},
                                                          {1001, u"hiljadu jedan"},
                                                          {2000, u"dve hiljade"},
                                                          {21000, u"dvadeset jedna hiljada"},
                                                          {1001000, u"milion jedna hiljada"},
                                                      })));

// Again only the leading one is dropped: 1100 becomes "thousand one hundred", keeping the one
// before hundred.
INSTANTIATE_TEST_SUITE_P(EnglishIgnoreOne, NumberWords,
                         ::testing::ValuesIn(casesFor(AmountInWords::EnglishUS, true,
                                                      {
                                                          {100, u"hundred"},
                                                          {1000, u"thousand"},
                                                          {1100, u"thousand one hundred"},
                                                      })));

// A default converter is US English with an empty separator, 28 names and 6 orders, and already
// spells its zero number as "zero" before any setNumber.
TEST(NumberToText, DefaultsAfterConstruction) {
    AmountInWords amountInWords;
    EXPECT_EQ(amountInWords.language(), AmountInWords::EnglishUS);
    EXPECT_EQ(amountInWords.separator(), QString());
    EXPECT_FALSE(amountInWords.ignoreOne());
    EXPECT_EQ(amountInWords.number(), 0);
    EXPECT_EQ(amountInWords.minusName(), QStringLiteral("minus"));
    EXPECT_EQ(amountInWords.names().size(), 28);
    EXPECT_EQ(amountInWords.orders().size(), 6);
    EXPECT_EQ(amountInWords.text(), QStringLiteral("zero"));
}

// With the default empty separator, 21 comes out as "twenty" and "one" joined with nothing
// between.
TEST(NumberToText, EmptySeparatorRunsWordsTogether) {
    AmountInWords amountInWords;
    amountInWords.setNumber(21);
    EXPECT_EQ(amountInWords.text(), QStringLiteral("twentyone"));
}

// With an empty minus word, -7 yields "sedam" with no leading separator, rather than " sedam".
TEST(NumberToText, EmptyMinusNameLeavesNoLeadingSeparator) {
    AmountInWords amountInWords = converter(AmountInWords::Serbian);
    amountInWords.setMinusName(QString());
    EXPECT_EQ(spelled(amountInWords, -7), QStringLiteral("sedam"));
}

// Both Serbian variants load 37 names against the 28 of English, with the same 6 orders.
TEST(NumberToText, SerbianTablesHaveEveryNameAndOrder) {
    for (AmountInWords::Language language : {AmountInWords::Serbian, AmountInWords::SerbianFont}) {
        AmountInWords amountInWords = converter(language);
        EXPECT_EQ(amountInWords.names().size(), 37);
        EXPECT_EQ(amountInWords.orders().size(), 6);
    }
}

// U+010D is c with caron and U+0161 is s with caron; the plain variant starts the same words with
// ASCII c and s.
TEST(NumberToText, SerbianFontWritesCAndSWithCaron) {
    AmountInWords amountInWords = converter(AmountInWords::SerbianFont);
    EXPECT_EQ(spelled(amountInWords, 4).at(0), QChar(0x010D));
    EXPECT_EQ(spelled(amountInWords, 6).at(0), QChar(0x0161));

    AmountInWords plain = converter(AmountInWords::Serbian);
    EXPECT_EQ(spelled(plain, 4).at(0), QLatin1Char('c'));
    EXPECT_EQ(spelled(plain, 6).at(0), QLatin1Char('s'));
}

// Switching language brings back that language's minus word and discards a custom one.
TEST(NumberToText, LanguageResetsMinusName) {
    AmountInWords amountInWords = converter(AmountInWords::Serbian);
    amountInWords.setMinusName(QStringLiteral("negative"));
    amountInWords.setLanguage(AmountInWords::EnglishUS);
    EXPECT_EQ(amountInWords.minusName(), QStringLiteral("minus"));
}

// Custom loads no tables of its own, so the Serbian tables and the custom minus word set before
// the switch remain in use.
TEST(NumberToText, CustomKeepsTheSerbianTables) {
    AmountInWords amountInWords = converter(AmountInWords::Serbian);
    amountInWords.setMinusName(QStringLiteral("manje"));
    amountInWords.setLanguage(AmountInWords::Custom);
    EXPECT_EQ(amountInWords.language(), AmountInWords::Custom);
    EXPECT_EQ(spelled(amountInWords, 2000), QStringLiteral("dve hiljade"));
    EXPECT_EQ(spelled(amountInWords, -7), QStringLiteral("manje sedam"));
}

// The names table has entries only for 0 and 1, so 11 is built from the single order: one ten
// ("ein" plus the order's one-form "zehn") followed by "ein". Setting Custom after the tables
// leaves them in place.
TEST(NumberToText, CustomKeepsTablesSetByTheCaller) {
    AmountInWords amountInWords = converter(AmountInWords::Custom);
    amountInWords.setNames({{0, QStringLiteral("nil"), {}}, {1, QStringLiteral("ein"), {}}});
    amountInWords.setOrders({{1, false, QStringLiteral("zehn"), {}, {}, {}}});
    amountInWords.setLanguage(AmountInWords::Custom);
    EXPECT_EQ(spelled(amountInWords, 0), QStringLiteral("nil"));
    EXPECT_EQ(spelled(amountInWords, 11), QStringLiteral("ein zehn ein"));
}

TEST(NumberToText, WritingTextIsRefused) {
    AmountInWords amountInWords;
    EXPECT_EQ(errorFrom([&] { amountInWords.setText(QStringLiteral("one")); }),
              QStringLiteral("AmountInWords.SetText() Unsupported feature."));
}

// expected holds either the spelled words or the UserError message, whichever the case should
// produce.
struct OrderFormCase {
    OrderWord order;
    long double number;
    QString expected; // the words, or the UserError message
};

// orders[1] is replaced by a thousands order that has only some forms set. Only the singular set:
// it serves for both 2000 and 5000. Only the one-form set: it serves for 2000 and 1000. Only the
// few-form set: 2000 uses it, but 5000 finds neither singular nor one-form and errors. With
// nothing set, 1000 errors, while 999 never reaches this order.
TEST(NumberToText, OrderFormFallsBackToSingularThenOneForm) {
    const QString notSet = QStringLiteral("NumberToText() Name of the order 3 is not set.");
    const auto order = [](QString one, QString singular, QString few, QString many) {
        return OrderWord{3, false, one, singular, few, many};
    };
    const OrderFormCase cases[] = {
        {order({}, "S", {}, {}), 2000, "two S"},
        {order({}, "S", {}, {}), 5000, "five S"},
        {order("O", {}, {}, {}), 2000, "two O"},
        {order("O", {}, {}, {}), 1000, "one O"},
        {order({}, {}, "F", {}), 2000, "two F"},
        {order({}, {}, "F", {}), 5000, notSet},
        {order({}, {}, {}, {}), 1000, notSet},
        {order({}, {}, {}, {}), 999, "nine hundred ninety nine"},
    };
    // Setting Custom after setOrders keeps the edited table instead of reloading the English one.
    for (const OrderFormCase &c : cases) {
        SCOPED_TRACE(static_cast<double>(c.number));
        AmountInWords amountInWords = converter(AmountInWords::EnglishUS);
        OrderWords orders = amountInWords.orders();
        orders[1] = c.order;
        amountInWords.setOrders(orders);
        amountInWords.setLanguage(AmountInWords::Custom);
        QString words;
        // An empty error means the spelling succeeded, so the words are compared; otherwise the
        // message is.
        const QString error = errorFrom([&] { words = spelled(amountInWords, c.number); });
        EXPECT_EQ(error.isEmpty() ? words : error, c.expected);
    }
}

// -2^63, the lowest long long; its magnitude has no positive long long, yet the spelling starts
// with 9 trillion 223 bilijarde as expected.
TEST(NumberToText, MostNegativeWholeNumberIsSpelled) {
    AmountInWords amountInWords = converter(AmountInWords::Serbian);
    const QString words = spelled(amountInWords, -9223372036854775808.0L);
    EXPECT_TRUE(
        words.startsWith(QStringLiteral("minus devet triliona dvesta dvadeset tri bilijarde")))
        << words.toStdString();
}

// Values past about ±9.22e18, infinities and NaN all raise the same UserError message instead of
// being spelled.
TEST(NumberToText, NumberBeyondWholeRangeIsRefused) {
    const long double beyond[] = {1e19L, -1e19L, std::numeric_limits<long double>::infinity(),
                                  std::numeric_limits<long double>::quiet_NaN()};
    for (long double number : beyond) {
        AmountInWords amountInWords = converter(AmountInWords::Serbian);
        EXPECT_EQ(errorFrom([&] { spelled(amountInWords, number); }),
                  QStringLiteral("Invalid floating point operation"));
    }
}

// Totals in thousandths, each ending in five: every one below 100, a stride through the rest
// below 100 000 (251 hundredths apart, so every cent comes round), a pseudo-random sample up
// to 99 999 999.995 and the edges of the range.
std::vector<long long> totalsEndingInFiveThousandths() {
    std::vector<long long> totals;
    // 0.005, 0.015, ... 99.995: every cent below 100 with a trailing half cent, 10 000 totals.
    for (long long t = 5; t < 100'000; t += 10)
        totals.push_back(t);
    // The step of 2.51 advances the cents by 51 each time (100.005, 102.515, 105.025, ...), and
    // because 51 and 100 share no factor, 100 steps visit every cent value.
    for (long long t = 100'005; t < 100'000'000; t += 2'510)
        totals.push_back(t);
    // A fixed seed draws the same sample on every run, so any failure can be reproduced.
    std::mt19937_64 random(20261213);
    std::uniform_int_distribution<long long> any(0, 9'999'999'999);
    for (int i = 0; i < 10'000; ++i)
        totals.push_back(any(random) * 10 + 5);
    for (long long edge :
         {5LL, 995LL, 99'995LL, 999'995LL, 1'000'005LL, 99'999'999'985LL, 99'999'999'995LL})
        totals.push_back(edge);
    return totals;
}

// The invoice's amount in words gives the same whole units and cents as the printed total,
// halves included: 1.005 prints 1.01 and is spelled "... i 1/100".
TEST(AmountInWordsLine, SpellsTheCentsThePrintedTotalShows) {
    // A grouping format, so the printed digits carry commas that the expected line has to strip;
    // the end of the test restores the plain format used elsewhere.
    kovrel::setAmountFormat("#,##0.00");
    AmountInWords amountInWords = converter(AmountInWords::Serbian);
    amountInWords.setMinusName(QStringLiteral("minus"));
    int mismatches = 0;
    for (const long long thousandths : totalsEndingInFiveThousandths()) {
        // 1005 thousandths becomes 1.005 as a double, which is not exact, so formatAmount decides
        // the cents; the expected line is built from its output rather than from a rounding rule.
        const double total = static_cast<double>(thousandths) / 1000;
        QString digits = kovrel::formatAmount(total);
        // For "1,234.57", right(2) gives "57" and chopped(3) gives "1,234", which becomes 1234
        // once the commas are removed.
        const QString cents = digits.right(2);
        const long long whole = digits.chopped(3).remove(u',').toLongLong();
        // toInt drops a leading zero, so cents "05" are written as "5/100".
        const QString expected = QStringLiteral("I slovima: ") + spelled(amountInWords, whole) +
                                 QStringLiteral(" i ") + QString::number(cents.toInt()) +
                                 QStringLiteral("/100");
        const QString line = amountInWordsLine(total);
        // Only the first five mismatches are reported, to keep the output readable; all are still
        // counted for the final check.
        if (line != expected && ++mismatches <= 5)
            ADD_FAILURE() << thousandths << " thousandths print " << digits.toStdString()
                          << " but read " << line.toStdString();
    }
    EXPECT_EQ(mismatches, 0);
    kovrel::setAmountFormat("###0.00");
}

} // namespace
