/*
 * Tests SaleCalculator by building it from TaxSettings and a two-decimal formatter, feeding it
 * selected sale rows and the raw text of the tax inputs, and checking the totals, label texts,
 * input checks and saved columns it produces. The main flow mirrors a save: recalculate gives the
 * screen totals, checkInputs under the Save rule gives the parsed tax values, and storedAmounts
 * turns both into the written columns. The fixture forces the C locale and fills the language
 * table with "line N" placeholders, so messages, captions and number parsing are predictable, then
 * restores both afterwards. The table-driven tests tag each case with SCOPED_TRACE so a failure
 * names its example.
 */
#include "sales/SaleCalculator.h"
#include "core/Rounding.h"
#include "lang/LanguageLine.h"
#include "lang/LanguageTable.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace {

using Columns = QList<std::pair<QString, double>>;

// Every calculator in these tests gets this formatter, so expected label texts are written the
// same way, e.g. 1045 becomes "1045.00".
QString formatAmount(double x) {
    return QString::number(x, 'f', 2);
}

// Fields are the mode, whether the rebate is taken before the tax, and the VAT marker; the last
// test shows marker 1 in Vat mode means VAT is added on top.
TaxSettings settingsFor(TaxMode mode, bool rebateBeforeTax = false, int vatAddedMarker = -1) {
    return {mode, rebateBeforeTax, vatAddedMarker};
}

// One selected row worth `amount`, bought for `buyValue`.
QList<SaleRow> rowsWorth(double amount, double buyValue) {
    // Quantity 1 with no line rebate makes the line total equal `amount`; the last field is
    // nonzero because OnlySelectedRowsCount shows a row with entry 0 is skipped even when
    // selected.
    return {{1, amount, 0, buyValue, true, 1}};
}

// The flag marks the text as a percentage, as when the mode's check box is ticked; amount() leaves
// it clear.
TaxInputText percent(const QString &text) {
    return {text, true};
}
TaxInputText amount(const QString &text) {
    return {text, false};
}

// Only the turnover fields are filled; the other modes' fields keep their defaults, which the
// tests show are not read in this mode.
SaleTaxInputs turnoverInputs(TaxInputText tax, TaxInputText rebate) {
    SaleTaxInputs inputs;
    inputs.turnoverTax = tax;
    inputs.rebate = rebate;
    return inputs;
}

SaleTaxInputs vatInputs(const QString &vat) {
    SaleTaxInputs inputs;
    inputs.vatRate = vat;
    return inputs;
}

SaleTaxInputs gstPstInputs(TaxInputText gst, TaxInputText pst, TaxInputText discount) {
    SaleTaxInputs inputs;
    inputs.gst = gst;
    inputs.pst = pst;
    inputs.discount = discount;
    return inputs;
}

// Every column the save writes in a tax mode, with the listed values and 0 elsewhere; the
// columns a mode leaves untouched are absent.
Columns storedColumns(TaxMode mode, const QMap<QString, double> &values) {
    // The order here must match the order writtenColumns() returns, because expectColumns compares
    // pair by pair.
    static const QStringList allColumns = {
        "samoSuma", "porez",    "porezIznos",    "rabat",    "rabatIznos",
        "vat",      "vatIznos", "gst",           "gstIznos", "pst",
        "pstIznos", "discount", "discountIznos", "suma",     "ukupnaRazlikaUCeni"};
    // Turnover and VAT saves leave the discount columns alone, while GST/PST saves leave rabat and
    // rabatIznos alone.
    QStringList untouched = {"discount", "discountIznos"};
    if (mode == TaxMode::GstPst)
        untouched = {"rabat", "rabatIznos"};
    Columns columns;
    for (const QString &name : allColumns) {
        // A column with no listed value is expected as 0, e.g. porez in an example whose tax was
        // entered as an amount.
        if (!untouched.contains(name))
            columns.append({name, values.value(name, 0)});
    }
    return columns;
}

void expectColumns(const Columns &actual, const Columns &expected) {
    // Checking the size first stops the loop from indexing past the end of `actual`, and the
    // column name is streamed so a mismatch says which column differs.
    ASSERT_EQ(actual.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(actual[i].first, expected[i].first);
        EXPECT_NEAR(actual[i].second, expected[i].second, 1e-9) << expected[i].first.toStdString();
    }
}

class SaleCalculatorTest : public ::testing::Test {
protected:
    // The C locale fixes '.' as the decimal point, so "30.0004" parses and "1,000" is rejected
    // whatever the machine's locale; the old locale and language lines are kept for TearDown.
    void SetUp() override {
        m_savedLocale = QLocale();
        QLocale::setDefault(QLocale::c());
        m_savedLines = LanguageTable::instance().lines();
        QStringList lines;
        // 300 placeholders cover the highest language line the captions test reads (296), so each
        // line's text is just "line" and its index.
        for (int i = 0; i < 300; ++i)
            lines << QStringLiteral("line %1").arg(i);
        LanguageTable::instance().setLines(lines);
    }
    void TearDown() override {
        LanguageTable::instance().setLines(m_savedLines);
        QLocale::setDefault(m_savedLocale);
    }

private:
    QLocale m_savedLocale;
    QStringList m_savedLines;
};

// One worked sale: its settings, rows and input texts, the running totals and sale total
// recalculate must give, and the columns a save must write.
struct TaxExample {
    const char *name;
    TaxSettings settings;
    QList<SaleRow> rows;
    SaleTaxInputs inputs;
    SaleTotals totals; // every running amount
    double saleTotal;
    Columns stored;
};

// Worked numbers: rebate first takes 5% of 1000 = 50, then 10% tax of 950 = 95, total 1045; tax
// first gives 100, then 5% of 1100 = 55, again 1045; the price difference is 1045 - 800 = 245.
// Amount inputs are used as typed; only rebate-before-tax rounds the stored rebate 20.0004 to 20.
// VAT added on top stores 1000 - 700 = 300 as the difference, leaving out the added VAT.
TEST_F(SaleCalculatorTest, TaxExamplesGiveTheirTotalsAndStoredAmounts) {
    const TaxMode turnover = TaxMode::TurnoverTaxAndRebate;
    const TaxMode gstPst = TaxMode::GstPst;
    const QList<TaxExample> examples = {
        {"rebate before tax, both percentages",
         settingsFor(turnover, true),
         rowsWorth(1000, 800),
         turnoverInputs(percent("10"), percent("5")),
         {1000, 800, 95, 50, 0, 0, 0, 0},
         1045,
         storedColumns(turnover, {{"samoSuma", 1000},
                                  {"porez", 10},
                                  {"porezIznos", 95},
                                  {"rabat", 5},
                                  {"rabatIznos", 50},
                                  {"suma", 1045},
                                  {"ukupnaRazlikaUCeni", 245}})},
        {"tax before rebate, both percentages",
         settingsFor(turnover, false),
         rowsWorth(1000, 800),
         turnoverInputs(percent("10"), percent("5")),
         {1000, 800, 100, 55, 0, 0, 0, 0},
         1045,
         storedColumns(turnover, {{"samoSuma", 1000},
                                  {"porez", 10},
                                  {"porezIznos", 100},
                                  {"rabat", 5},
                                  {"rabatIznos", 55},
                                  {"suma", 1045},
                                  {"ukupnaRazlikaUCeni", 245}})},
        {"both amounts, tax before rebate",
         settingsFor(turnover, false),
         rowsWorth(250, 100),
         turnoverInputs(amount("30.0004"), amount("20.0004")),
         {250, 100, 30.0004, 20.0004, 0, 0, 0, 0},
         260,
         storedColumns(turnover, {{"samoSuma", 250},
                                  {"porezIznos", 30.0004},
                                  {"rabatIznos", 20.0004},
                                  {"suma", 260},
                                  {"ukupnaRazlikaUCeni", 160}})},
        {"both amounts, rebate before tax rounds the stored rebate",
         settingsFor(turnover, true),
         rowsWorth(250, 100),
         turnoverInputs(amount("30.0004"), amount("20.0004")),
         {250, 100, 30.0004, 20.0004, 0, 0, 0, 0},
         260,
         storedColumns(turnover, {{"samoSuma", 250},
                                  {"porezIznos", 30.0004},
                                  {"rabatIznos", 20},
                                  {"suma", 260},
                                  {"ukupnaRazlikaUCeni", 160}})},
        {"VAT contained in the row amounts",
         settingsFor(TaxMode::Vat, false, -1),
         rowsWorth(1200, 700),
         vatInputs("20"),
         {1200, 700, 0, 0, 200, 0, 0, 0},
         1200,
         storedColumns(TaxMode::Vat, {{"samoSuma", 1200},
                                      {"vat", 20},
                                      {"vatIznos", 200},
                                      {"suma", 1200},
                                      {"ukupnaRazlikaUCeni", 500}})},
        {"VAT added on top",
         settingsFor(TaxMode::Vat, false, 1),
         rowsWorth(1000, 700),
         vatInputs("20"),
         {1000, 700, 0, 0, 200, 0, 0, 0},
         1200,
         storedColumns(TaxMode::Vat, {{"samoSuma", 1000},
                                      {"vat", 20},
                                      {"vatIznos", 200},
                                      {"suma", 1200},
                                      {"ukupnaRazlikaUCeni", 300}})},
        {"VAT contained, stored VAT rounded",
         settingsFor(TaxMode::Vat, false, 0),
         rowsWorth(100, 40),
         vatInputs("20"),
         {100, 40, 0, 0, 100 - 100 / 1.2, 0, 0, 0},
         100,
         storedColumns(TaxMode::Vat, {{"samoSuma", 100},
                                      {"vat", 20},
                                      {"vatIznos", 16.667},
                                      {"suma", 100},
                                      {"ukupnaRazlikaUCeni", 60}})},
        {"GST, PST and discount as percentages",
         settingsFor(gstPst),
         rowsWorth(100, 60),
         gstPstInputs(percent("5"), percent("7"), percent("10")),
         {100, 60, 0, 0, 0, 5, 7, 11.2},
         100.8,
         storedColumns(gstPst, {{"samoSuma", 100},
                                {"gst", 5},
                                {"gstIznos", 5},
                                {"pst", 7},
                                {"pstIznos", 7},
                                {"discount", 10},
                                {"discountIznos", 11.2},
                                {"suma", 100.8},
                                {"ukupnaRazlikaUCeni", 40.8}})},
        {"discount as an amount",
         settingsFor(gstPst),
         rowsWorth(100, 60),
         gstPstInputs(percent("5"), percent("7"), amount("3")),
         {100, 60, 0, 0, 0, 5, 7, 3},
         109,
         storedColumns(gstPst, {{"samoSuma", 100},
                                {"gst", 5},
                                {"gstIznos", 5},
                                {"pst", 7},
                                {"pstIznos", 7},
                                {"discountIznos", 3},
                                {"suma", 109},
                                {"ukupnaRazlikaUCeni", 49}})},
        {"negative discount amount raises the total",
         settingsFor(gstPst),
         rowsWorth(100, 60),
         gstPstInputs(amount("0"), amount("0"), amount("-5")),
         {100, 60, 0, 0, 0, 0, 0, -5},
         105,
         storedColumns(gstPst, {{"samoSuma", 100},
                                {"discountIznos", -5},
                                {"suma", 105},
                                {"ukupnaRazlikaUCeni", 45}})},
        {"GST and PST amounts are stored unrounded",
         settingsFor(gstPst),
         rowsWorth(1.23, 1),
         gstPstInputs(percent("1"), percent("2"), amount("0")),
         {1.23, 1, 0, 0, 0, 0.0123, 0.0246, 0},
         1.2669,
         storedColumns(gstPst, {{"samoSuma", 1.23},
                                {"gst", 1},
                                {"gstIznos", 0.0123},
                                {"pst", 2},
                                {"pstIznos", 0.0246},
                                {"suma", 1.267},
                                {"ukupnaRazlikaUCeni", 0.267}})},
    };

    // Each example runs the screen path and the save path on one calculator, so both paths are
    // checked against the same settings.
    for (const TaxExample &example : examples) {
        SCOPED_TRACE(example.name);
        const SaleCalculator calculator(example.settings, formatAmount);
        const SaleRecalculation screen = calculator.recalculate(example.rows, example.inputs);
        ASSERT_TRUE(screen.ok());
        const SaleTotals &t = screen.totals;
        const SaleTotals &e = example.totals;
        // Totals are compared within 1e-9 rather than exactly, since values such as 100 - 100 /
        // 1.2 carry floating-point error.
        EXPECT_NEAR(t.rowsSum, e.rowsSum, 1e-9);
        EXPECT_NEAR(t.buyValue, e.buyValue, 1e-9);
        EXPECT_NEAR(t.turnoverTaxAmount, e.turnoverTaxAmount, 1e-9);
        EXPECT_NEAR(t.rebateAmount, e.rebateAmount, 1e-9);
        EXPECT_NEAR(t.vatAmount, e.vatAmount, 1e-9);
        EXPECT_NEAR(t.gstAmount, e.gstAmount, 1e-9);
        EXPECT_NEAR(t.pstAmount, e.pstAmount, 1e-9);
        EXPECT_NEAR(t.discountAmount, e.discountAmount, 1e-9);
        EXPECT_NEAR(screen.saleTotal, example.saleTotal, 1e-9);
        // The total label must be exactly the formatter applied to the sale total, e.g. 100.8
        // shown as "100.80".
        EXPECT_EQ(screen.texts.totalText, formatAmount(example.saleTotal));

        // storedAmounts takes the running totals from the screen pass but the tax values from the
        // Save check, which is why the Save check must succeed first.
        const TaxCheckResult save = calculator.checkInputs(example.inputs, TaxCheckRule::Save);
        ASSERT_TRUE(save.ok());
        expectColumns(calculator.storedAmounts(screen.totals, save.values).writtenColumns(),
                      example.stored);
    }
}

TEST_F(SaleCalculatorTest, RoundTo3SendsHalvesToTheEvenNeighbour) {
    const QList<std::pair<double, double>> cases = {
        {0.0025, 0.002},   {0.0035, 0.004}, {0.0005, 0}, {0.0015, 0.002},
        {-0.0025, -0.002}, {1045, 1045},    {2.0004, 2}, {16.6666, 16.667},
    };
    for (const auto &[x, expected] : cases)
        EXPECT_DOUBLE_EQ(kovrel::roundTo3(x), expected) << x;
}

// With no tax values the saved total equals the saved row sum, so both must come out of the same
// half-to-even rounding.
TEST_F(SaleCalculatorTest, StoredSaleAmountRoundsHalvesToEven) {
    const SaleCalculator calculator(settingsFor(TaxMode::TurnoverTaxAndRebate), formatAmount);
    const TaxValues noTax;
    const QList<std::pair<double, double>> cases = {{0.0025, 0.002}, {0.0035, 0.004}, {0.0005, 0}};
    for (const auto &[sum, stored] : cases) {
        const SaleTotals totals = calculator.computeTotals(rowsWorth(sum, 0), noTax);
        const StoredSaleAmounts amounts = calculator.storedAmounts(totals, noTax);
        EXPECT_DOUBLE_EQ(amounts.rowsSum, stored) << sum;
        EXPECT_DOUBLE_EQ(amounts.total, stored) << sum;
    }
}

// One input set checked under both rules, with the language line each rule must report.
struct InputCheckCase {
    const char *name;
    TaxMode mode;
    SaleTaxInputs inputs;
    std::optional<LanguageLine> screenFailureLine; // none: accepted
    // Same meaning as the screen field, for the Save rule.
    std::optional<LanguageLine> saveFailureLine;
};

// The cases show the screen rule only rejects text that does not parse, empty text and negative
// percentages, while the save rule also rejects percentages above 100; 100 itself passes. Amounts
// may be negative, text must be finite with no group separator, VAT above 100 passes both rules,
// and within a mode the earlier field (tax before rebate, GST before discount) is the one
// reported.
TEST_F(SaleCalculatorTest, TaxInputChecksReportTheFirstFailingField) {
    const TaxMode turnover = TaxMode::TurnoverTaxAndRebate;
    const TaxMode gstPst = TaxMode::GstPst;
    const QList<InputCheckCase> cases = {
        {"checked 150 % tax", turnover, turnoverInputs(percent("150"), percent("0")), std::nullopt,
         LanguageLine::TurnoverTaxInvalid},
        {"checked 100 % tax", turnover, turnoverInputs(percent("100"), percent("0")), std::nullopt,
         std::nullopt},
        {"checked negative tax", turnover, turnoverInputs(percent("-1"), percent("0")),
         LanguageLine::TurnoverTaxInvalid, LanguageLine::TurnoverTaxInvalid},
        {"negative tax amount", turnover, turnoverInputs(amount("-1"), amount("-2")), std::nullopt,
         std::nullopt},
        {"tax not a number", turnover, turnoverInputs(amount("abc"), amount("0")),
         LanguageLine::TurnoverTaxInvalid, LanguageLine::TurnoverTaxInvalid},
        {"empty rebate", turnover, turnoverInputs(amount("0"), amount("")),
         LanguageLine::RebatePercentInvalid, LanguageLine::RebatePercentInvalid},
        {"checked 150 % rebate", turnover, turnoverInputs(amount("0"), percent("150")),
         std::nullopt, LanguageLine::RebatePercentInvalid},
        {"tax is checked first", turnover, turnoverInputs(amount("x"), amount("y")),
         LanguageLine::TurnoverTaxInvalid, LanguageLine::TurnoverTaxInvalid},
        {"group separator", turnover, turnoverInputs(amount("1,000"), amount("0")),
         LanguageLine::TurnoverTaxInvalid, LanguageLine::TurnoverTaxInvalid},
        {"infinite tax", turnover, turnoverInputs(amount("inf"), amount("0")),
         LanguageLine::TurnoverTaxInvalid, LanguageLine::TurnoverTaxInvalid},
        {"VAT not a number", TaxMode::Vat, vatInputs("abc"), LanguageLine::VatPercentInvalid,
         LanguageLine::VatPercentInvalid},
        {"negative VAT", TaxMode::Vat, vatInputs("-1"), LanguageLine::VatPercentInvalid,
         LanguageLine::VatPercentInvalid},
        {"VAT above 100", TaxMode::Vat, vatInputs("150"), std::nullopt, std::nullopt},
        {"VAT not a number value", TaxMode::Vat, vatInputs("nan"), LanguageLine::VatPercentInvalid,
         LanguageLine::VatPercentInvalid},
        {"other modes' inputs ignored", TaxMode::Vat,
         [] {
             // Garbage in a turnover field shows Vat mode checks only the VAT rate.
             SaleTaxInputs inputs = vatInputs("20");
             inputs.turnoverTax = amount("abc");
             return inputs;
         }(),
         std::nullopt, std::nullopt},
        {"checked 150 % GST", gstPst, gstPstInputs(percent("150"), amount("0"), amount("0")),
         std::nullopt, LanguageLine::GstInvalid},
        {"PST not a number", gstPst, gstPstInputs(amount("0"), amount("x"), amount("0")),
         LanguageLine::PstInvalid, LanguageLine::PstInvalid},
        {"checked negative discount", gstPst,
         gstPstInputs(amount("0"), amount("0"), percent("-0.5")), LanguageLine::DiscountInvalid,
         LanguageLine::DiscountInvalid},
        {"checked 150 % discount", gstPst, gstPstInputs(amount("0"), amount("0"), percent("150")),
         std::nullopt, LanguageLine::DiscountInvalid},
        {"GST is checked first", gstPst, gstPstInputs(amount("x"), amount("0"), amount("y")),
         LanguageLine::GstInvalid, LanguageLine::GstInvalid},
    };
    for (const InputCheckCase &c : cases) {
        SCOPED_TRACE(c.name);
        const SaleCalculator calculator(settingsFor(c.mode), formatAmount);
        // Each case runs under both rules so one table covers the screen check and the save check.
        const std::pair<TaxCheckRule, std::optional<LanguageLine>> rules[] = {
            {TaxCheckRule::Screen, c.screenFailureLine}, {TaxCheckRule::Save, c.saveFailureLine}};
        for (const auto &[rule, line] : rules) {
            const TaxCheckResult result = calculator.checkInputs(c.inputs, rule);
            // Both sides are optionals, so an accepted input matches nullopt and a rejected one
            // must carry the expected language line.
            EXPECT_EQ(result.failure ? std::optional(result.failure->languageLine) : std::nullopt,
                      line)
                << (rule == TaxCheckRule::Save ? "save" : "screen");
        }
    }
}

// A failure carries the field as well as the message, and taxFieldEditName maps that field to the
// edit widget to focus.
TEST_F(SaleCalculatorTest, FailureNamesTheFieldToFocus) {
    const SaleCalculator calculator(settingsFor(TaxMode::GstPst), formatAmount);
    const TaxCheckResult result = calculator.checkInputs(
        gstPstInputs(amount("0"), amount("0"), percent("150")), TaxCheckRule::Save);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.failure->field, TaxField::Discount);
    EXPECT_EQ(taxFieldEditName(result.failure->field), "edOutDiscount");
}

// A bad VAT rate stops recalculation: the failure names the field and message, and no total text
// is produced.
TEST_F(SaleCalculatorTest, ScreenRecalculationStopsOnABadInput) {
    const SaleCalculator calculator(settingsFor(TaxMode::Vat), formatAmount);
    const SaleRecalculation result = calculator.recalculate(rowsWorth(100, 50), vatInputs("-3"));
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.failure->field, TaxField::VatRate);
    EXPECT_EQ(result.failure->languageLine, LanguageLine::VatPercentInvalid);
    EXPECT_TRUE(result.texts.totalText.isEmpty());
}

// Only the first row counts: 3 × 10 less the 10% line rebate is 27, and 3 × 6 = 18 bought. The
// second is unselected, the third has entry 0.
TEST_F(SaleCalculatorTest, OnlySelectedRowsCount) {
    const SaleCalculator calculator(settingsFor(TaxMode::TurnoverTaxAndRebate), formatAmount);
    const QList<SaleRow> rows = {
        {3, 10, 10, 6, true, 2},    // selected: 27, bought for 18
        {2, 500, 0, 400, false, 1}, // disabled box
        {5, 100, 0, 80, true, 0},   // placeholder entry selected
    };
    // Empty tax values keep the check on the row sums alone.
    const SaleTotals totals = calculator.computeTotals(rows, TaxValues{});
    EXPECT_DOUBLE_EQ(totals.rowsSum, 27);
    EXPECT_DOUBLE_EQ(totals.buyValue, 18);
}

TEST_F(SaleCalculatorTest, EmptySaleShowsZeroEverywhere) {
    const TaxMode modes[] = {TaxMode::TurnoverTaxAndRebate, TaxMode::Vat, TaxMode::GstPst};
    // One input set valid in all three modes, so recalculation succeeds whichever fields the mode
    // reads.
    SaleTaxInputs inputs = turnoverInputs(percent("10"), percent("5"));
    inputs.vatRate = "20";
    inputs.gst = percent("5");
    inputs.pst = percent("7");
    inputs.discount = amount("0");
    for (TaxMode mode : modes) {
        // Marker 1 selects VAT added on top, so the VAT-specific label texts are produced in Vat
        // mode.
        const SaleCalculator calculator(settingsFor(mode, false, 1), formatAmount);
        const SaleRecalculation result = calculator.recalculate({}, inputs);
        ASSERT_TRUE(result.ok());
        EXPECT_EQ(result.saleTotal, 0);
        EXPECT_EQ(result.texts.amountBeforeTax, "0.00");
        EXPECT_EQ(result.texts.totalText, "0.00");
        EXPECT_EQ(result.texts.buyValue, "0.00");
        // value_or lets modes with no VAT labels pass, while Vat mode must show "0.00" in them.
        EXPECT_EQ(result.texts.vatAmount.value_or("0.00"), "0.00");
        EXPECT_EQ(result.texts.totalLessVat.value_or("0.00"), "0.00");
    }
}

// Expected label texts for one sale; the VAT amount and total less VAT are set only in Vat mode.
struct DisplayCase {
    const char *name;
    TaxSettings settings;
    SaleTaxInputs inputs;
    double rowAmount;
    QString amountBeforeTax, totalText;
    std::optional<QString> vatAmount, totalLessVat;
};

TEST_F(SaleCalculatorTest, LabelTextsFollowTheTaxMode) {
    // Turnover: 10% of 1000 = 100 tax, less the 5 rebate amount, gives 1095.00. VAT contained
    // shows 1200 with 200 inside it; VAT added shows 1000 before tax and 1200 total; GST/PST: 100
    // + 5 + 7 less 10% of 112 gives 100.80.
    const QList<DisplayCase> cases = {
        {"turnover tax", settingsFor(TaxMode::TurnoverTaxAndRebate),
         turnoverInputs(percent("10"), amount("5")), 1000, "1000.00", "1095.00", std::nullopt,
         std::nullopt},
        {"VAT contained", settingsFor(TaxMode::Vat, false, -1), vatInputs("20"), 1200, "1200.00",
         "1200.00", "200.00", "1000.00"},
        {"VAT added", settingsFor(TaxMode::Vat, false, 1), vatInputs("20"), 1000, "1000.00",
         "1200.00", "200.00", "1000.00"},
        {"GST and PST", settingsFor(TaxMode::GstPst),
         gstPstInputs(percent("5"), percent("7"), percent("10")), 100, "100.00", "100.80",
         std::nullopt, std::nullopt},
    };
    for (const DisplayCase &c : cases) {
        SCOPED_TRACE(c.name);
        const SaleCalculator calculator(c.settings, formatAmount);
        // The single row is bought for 7, so every case must show a buy value of "7.00".
        const SaleRecalculation result =
            calculator.recalculate(rowsWorth(c.rowAmount, 7), c.inputs);
        ASSERT_TRUE(result.ok());
        EXPECT_EQ(result.texts.amountBeforeTax, c.amountBeforeTax);
        EXPECT_EQ(result.texts.totalText, c.totalText);
        EXPECT_EQ(result.texts.buyValue, "7.00");
        EXPECT_EQ(result.texts.vatAmount, c.vatAmount);
        EXPECT_EQ(result.texts.totalLessVat, c.totalLessVat);
    }
}

TEST_F(SaleCalculatorTest, LineTotalTakesTheRebateOffThePrice) {
    // Line total is quantity × price less the line rebate percentage: 3 × 10 less 10% = 27; zero
    // quantity gives 0, and a 100% rebate gives 0 whatever the price.
    EXPECT_DOUBLE_EQ(SaleCalculator::lineTotal(3, 10, 10), 27);
    EXPECT_DOUBLE_EQ(SaleCalculator::lineTotal(0, 10, 10), 0);
    EXPECT_DOUBLE_EQ(SaleCalculator::lineTotal(2, 19.99, 100), 0);
}

TEST_F(SaleCalculatorTest, CheckBoxCaptionsSayPercentageOrAmount) {
    const std::tuple<TaxField, QString, QString> cases[] = {
        {TaxField::TurnoverTax, "checkPorezProcenat", "line 155"},
        {TaxField::Rebate, "checkPorezRabat", "line 156"},
        {TaxField::Gst, "checkOutGST", "line 294"},
        {TaxField::Pst, "checkOutPST", "line 295"},
        {TaxField::Discount, "checkOutDiscount", "line 296"},
    };
    for (const auto &[field, boxName, caption] : cases) {
        EXPECT_EQ(taxFieldCheckBoxName(field), boxName);
        EXPECT_EQ(taxCheckBoxCaption(field, true), caption + " /0-100/%");
        EXPECT_EQ(taxCheckBoxCaption(field, false), caption + " /line 107/");
    }
    EXPECT_TRUE(taxCheckBoxCaption(TaxField::VatRate, true).isEmpty());
    EXPECT_TRUE(taxFieldCheckBoxName(TaxField::VatRate).isEmpty());
}

TEST_F(SaleCalculatorTest, VatFieldIsReadOnlyWhenTheMarkerNamesTheTaxMode) {
    // Of the markers shown, only 1 makes the VAT field read-only and VAT added; -1 leaves the
    // field editable and 2 does not add VAT.
    EXPECT_TRUE(settingsFor(TaxMode::Vat, false, 1).vatPercentReadOnly());
    EXPECT_TRUE(settingsFor(TaxMode::Vat, false, 1).vatAdded());
    EXPECT_FALSE(settingsFor(TaxMode::Vat, false, -1).vatPercentReadOnly());
    EXPECT_FALSE(settingsFor(TaxMode::Vat, false, 2).vatAdded());
}

} // namespace
