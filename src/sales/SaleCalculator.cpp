/*
 * Turns sale rows and the typed tax inputs into totals, label texts and the amounts stored with a
 * sale, following the tax mode in TaxSettings. For the screen, recalculate checks the inputs with
 * the Screen rule and, only if they pass, sums the selected rows, applies the taxes, and formats
 * the labels through the injected formatter. For a save, storedAmounts takes S and B from totals,
 * computes the taxes again from values, and fills the columns of the mode. writtenColumns then
 * lists every column to write and skips the optional ones a mode leaves empty.
 */
#include "sales/SaleCalculator.h"

#include "core/Numbers.h"
#include "core/Rounding.h"
#include "core/SaleLine.h"

#include "lang/LanguageLine.h"
#include "lang/LanguageTable.h"

#include <QLocale>
#include <cmath>

namespace {
using kovrel::roundTo3;

// Names and texts of one tax input; the VAT percentage has no check box, so it has no caption
// line.
struct TaxFieldInfo {
    const char *editName;
    const char *checkBoxName;
    LanguageLine errorLine;
    std::optional<LanguageLine> captionLine; // none: the field has no check box
};

// The table is indexed by the ordinal of TaxField, so its rows must keep the enum's order
// (TurnoverTax, Rebate, VatRate, Gst, Pst, Discount); a new field needs a row at the same
// position.
const TaxFieldInfo &infoOf(TaxField field) {
    static const TaxFieldInfo infos[] = {
        {"edOutPorezNaPromet", "checkPorezProcenat", LanguageLine::TurnoverTaxInvalid,
         LanguageLine::TurnoverTax}, // PorezNaPromet
        {"edOutRabat", "checkPorezRabat", LanguageLine::RebatePercentInvalid,
         LanguageLine::Rebate},                                                   // Rabat
        {"edVatProcAmount", "", LanguageLine::VatPercentInvalid, std::nullopt},   // VatProcAmount
        {"edOutGST", "checkOutGST", LanguageLine::GstInvalid, LanguageLine::Gst}, // Gst
        {"edOutPST", "checkOutPST", LanguageLine::PstInvalid, LanguageLine::Pst}, // Pst
        {"edOutDiscount", "checkOutDiscount", LanguageLine::DiscountInvalid,
         LanguageLine::Discount}, // Discount
    };
    return infos[static_cast<int>(field)];
}

// The failure carries the field's own error line, so the caller can both focus the edit and show
// the text.
TaxInputFailure failureOf(TaxField field) {
    return {field, infoOf(field).errorLine};
}

// Save accepts 0 to 100 inclusive; Screen accepts any percentage of 0 or more, so 150 passes on
// screen but stops a save.
bool percentAccepted(double percent, TaxCheckRule rule) {
    if (rule == TaxCheckRule::Save)
        return percent >= 0 && percent <= 100;
    return percent >= 0;
}

// Reads one input with a check box into out; a failure names the field.
std::optional<TaxInputFailure> readInput(TaxField field, const TaxInputText &input,
                                         TaxCheckRule rule, TaxInputValue &out) {
    // An amount of money passes with any parsed value, negative included; only a checked
    // percentage goes through the rule.
    const std::optional<double> number = kovrel::parseNumber(input.text);
    if (!number || (input.percent && !percentAccepted(*number, rule)))
        return failureOf(field);
    // out is written only on success, so a failing field leaves its TaxValues entry at 0.
    out = {*number, input.percent};
    return std::nullopt;
}

// A percentage of base, or the amount itself when the input is an amount of money.
double amountOf(const TaxInputValue &input, double base) {
    // Example: 10 percent of a base of 200 gives 20; an amount of 15 stays 15 whatever the base.
    return input.percent ? input.value * base / 100 : input.value;
}

} // namespace

QString taxFieldEditName(TaxField field) {
    return QString::fromLatin1(infoOf(field).editName);
}

QString taxFieldCheckBoxName(TaxField field) {
    return QString::fromLatin1(infoOf(field).checkBoxName);
}

// A checked box reads as a 0-100 percentage, a cleared one as an amount; the VAT field gives an
// empty caption.
QString taxCheckBoxCaption(TaxField field, bool checked) {
    const std::optional<LanguageLine> line = infoOf(field).captionLine;
    if (!line)
        return QString();
    if (checked)
        return kovrel::lang(*line) + QStringLiteral(" /0-100/%");
    return kovrel::lang(*line) + QStringLiteral(" /") + kovrel::lang(LanguageLine::Amount) +
           QStringLiteral("/");
}

QList<std::pair<QString, double>> StoredSaleAmounts::writtenColumns() const {
    QList<std::pair<QString, double>> columns;
    // Optional columns that are empty are left out, so the save leaves those columns as they are.
    const auto add = [&columns](const char *name, std::optional<double> value) {
        if (value)
            columns.append({QString::fromLatin1(name), *value});
    };
    add("samoSuma", rowsSum);
    add("porez", turnoverTax);
    add("porezIznos", turnoverTaxAmount);
    add("rabat", rebate);
    add("rabatIznos", rebateAmount);
    add("vat", vat);
    add("vatIznos", vatAmount);
    add("gst", gst);
    add("gstIznos", gstAmount);
    add("pst", pst);
    add("pstIznos", pstAmount);
    add("discount", discount);
    add("discountIznos", discountAmount);
    add("suma", total);
    add("ukupnaRazlikaUCeni", margin);
    return columns;
}

SaleCalculator::SaleCalculator(TaxSettings settings, AmountFormatter formatAmount)
    : m_settings(settings), m_formatAmount(std::move(formatAmount)) {}

double SaleCalculator::lineTotal(int quantity, double unitPrice, double rebatePercent) {
    return kovrel::saleLineTotal(quantity, unitPrice, rebatePercent);
}

// Only the inputs of the current mode are read, and checking stops at the first failure, so the
// fields after it stay 0 in values.
TaxCheckResult SaleCalculator::checkInputs(const SaleTaxInputs &inputs, TaxCheckRule rule) const {
    TaxCheckResult result;
    TaxValues &values = result.values;
    switch (m_settings.mode) {
    case TaxMode::Vat: {
        // The VAT percentage ignores rule: any number of 0 or more passes, even for a save, with
        // no upper limit of 100.
        const std::optional<double> vat = kovrel::parseNumber(inputs.vatRate);
        if (!vat || *vat < 0)
            result.failure = failureOf(TaxField::VatRate);
        else
            values.vatRate = *vat;
        break;
    }
    case TaxMode::TurnoverTaxAndRebate:
        result.failure =
            readInput(TaxField::TurnoverTax, inputs.turnoverTax, rule, values.turnoverTax);
        if (!result.failure)
            result.failure = readInput(TaxField::Rebate, inputs.rebate, rule, values.rebate);
        break;
    case TaxMode::GstPst:
        result.failure = readInput(TaxField::Gst, inputs.gst, rule, values.gst);
        if (!result.failure)
            result.failure = readInput(TaxField::Pst, inputs.pst, rule, values.pst);
        if (!result.failure)
            result.failure = readInput(TaxField::Discount, inputs.discount, rule, values.discount);
        break;
    }
    return result;
}

SaleTotals SaleCalculator::computeTotals(const QList<SaleRow> &rows,
                                         const TaxValues &values) const {
    SaleTotals totals;
    // Unselected rows (disabled, or still on the placeholder entry) add to neither S nor B.
    for (const SaleRow &row : rows) {
        if (!row.isSelected())
            continue;
        totals.rowsSum += lineTotal(row.quantity, row.unitPrice, row.rebatePercent);
        // The buy value uses the full quantity and buy price, with no row rebate taken off.
        totals.buyValue += row.quantity * row.buyPrice;
    }
    applyTaxes(totals, values);
    return totals;
}

void SaleCalculator::applyTaxes(SaleTotals &totals, const TaxValues &values) const {
    const double s = totals.rowsSum;
    switch (m_settings.mode) {
    case TaxMode::Vat: {
        const double v = values.vatRate;
        // Example, S = 120 and v = 20: added VAT is 120 * 20 / 100 = 24; contained VAT is 120 -
        // 120 / 1.2 = 20.
        totals.vatAmount = m_settings.vatAdded() ? s * v / 100 : s - s / (v / 100 + 1);
        break;
    }
    case TaxMode::TurnoverTaxAndRebate:
        // Example, S = 100, r = 10 percent, t = 20 percent: rebate first gives R = 10 and T = 18;
        // otherwise T = 20 and R = 12, taken from S + T = 120.
        if (m_settings.rebateBeforeTax) {
            totals.rebateAmount = amountOf(values.rebate, s);
            totals.turnoverTaxAmount = amountOf(values.turnoverTax, s - totals.rebateAmount);
        } else {
            totals.turnoverTaxAmount = amountOf(values.turnoverTax, s);
            totals.rebateAmount = amountOf(values.rebate, s + totals.turnoverTaxAmount);
        }
        break;
    case TaxMode::GstPst:
        // G and P are both taken from S. The discount is taken from S + G + P: with S = 100, g =
        // 5, p = 7 and d = 10 percent, D = 11.2.
        totals.gstAmount = amountOf(values.gst, s);
        totals.pstAmount = amountOf(values.pst, s);
        totals.discountAmount = amountOf(values.discount, s + totals.pstAmount + totals.gstAmount);
        break;
    }
}

double SaleCalculator::saleTotal(const SaleTotals &totals) const {
    switch (m_settings.mode) {
    case TaxMode::Vat:
        // Contained VAT is already inside S, so the total is S; added VAT makes it S + V.
        return m_settings.vatAdded() ? totals.rowsSum + totals.vatAmount : totals.rowsSum;
    case TaxMode::GstPst:
        return totals.rowsSum + totals.gstAmount + totals.pstAmount - totals.discountAmount;
    case TaxMode::TurnoverTaxAndRebate:
        break;
    }
    // The turnover mode total is S + T - R. Example: 100 + 18 - 10 = 108.
    return totals.rowsSum + totals.turnoverTaxAmount - totals.rebateAmount;
}

SaleDisplayTexts SaleCalculator::displayTexts(const SaleTotals &totals) const {
    SaleDisplayTexts texts;
    texts.amountBeforeTax = m_formatAmount(totals.rowsSum);
    texts.totalText = m_formatAmount(saleTotal(totals));
    texts.buyValue = m_formatAmount(totals.buyValue);
    if (m_settings.mode == TaxMode::Vat) {
        texts.vatAmount = m_formatAmount(totals.vatAmount);
        // With contained VAT the figure shown as less VAT is S - V; with added VAT it is S itself.
        texts.totalLessVat = m_formatAmount(
            m_settings.vatAdded() ? totals.rowsSum : totals.rowsSum - totals.vatAmount);
    }
    return texts;
}

SaleRecalculation SaleCalculator::recalculate(const QList<SaleRow> &rows,
                                              const SaleTaxInputs &inputs) const {
    SaleRecalculation result;
    // A failing input returns before any totals are set, so the caller keeps its previous figures.
    const TaxCheckResult check = checkInputs(inputs, TaxCheckRule::Screen);
    if (!check.ok()) {
        result.failure = check.failure;
        return result;
    }
    result.totals = computeTotals(rows, check.values);
    result.saleTotal = saleTotal(result.totals);
    result.texts = displayTexts(result.totals);
    return result;
}

StoredSaleAmounts SaleCalculator::storedAmounts(const SaleTotals &totals,
                                                const TaxValues &values) const {
    // Only S and B are taken from totals, so the stored taxes always follow values, never amounts
    // computed earlier for the screen.
    SaleTotals recomputed;
    recomputed.rowsSum = totals.rowsSum;
    recomputed.buyValue = totals.buyValue;
    applyTaxes(recomputed, values);
    switch (m_settings.mode) {
    case TaxMode::Vat:
        return storedVatAmounts(recomputed, values);
    case TaxMode::GstPst:
        return storedGstPstAmounts(recomputed, values);
    case TaxMode::TurnoverTaxAndRebate:
        break;
    }
    return storedTurnoverTaxAmounts(recomputed, values);
}

StoredSaleAmounts SaleCalculator::storedTurnoverTaxAmounts(const SaleTotals &totals,
                                                           const TaxValues &values) const {
    const TaxInputValue &tax = values.turnoverTax;
    const TaxInputValue &rebate = values.rebate;
    const double total = saleTotal(totals);
    StoredSaleAmounts stored;
    stored.rowsSum = roundTo3(totals.rowsSum);
    // A percentage column holds the typed percentage, or 0 when the input was an amount of money.
    stored.turnoverTax = tax.percent ? tax.value : 0;
    stored.turnoverTaxAmount = tax.percent ? roundTo3(totals.turnoverTaxAmount) : tax.value;
    stored.rebate = rebate.percent ? rebate.value : 0;
    // A rebate typed as money is stored as typed, passed through roundTo3 only when the rebate
    // comes before the tax.
    if (rebate.percent)
        stored.rebateAmount = roundTo3(totals.rebateAmount);
    else
        stored.rebateAmount = m_settings.rebateBeforeTax ? roundTo3(rebate.value) : rebate.value;
    stored.total = roundTo3(total);
    // The margin is the sale total less the buy value B.
    stored.margin = roundTo3(total - totals.buyValue);
    return stored;
}

StoredSaleAmounts SaleCalculator::storedVatAmounts(const SaleTotals &totals,
                                                   const TaxValues &values) const {
    StoredSaleAmounts stored;
    stored.rowsSum = roundTo3(totals.rowsSum);
    // Unlike the GST/PST mode, the VAT mode clears the rebate columns of a re-saved document.
    stored.rebate = 0;
    stored.rebateAmount = 0;
    stored.vat = values.vatRate;
    stored.vatAmount = roundTo3(totals.vatAmount);
    // Example, S = 120 and V = 24: added VAT stores 144; contained VAT stores 120.
    stored.total = m_settings.vatAdded() ? roundTo3(totals.rowsSum + stored.vatAmount)
                                         : roundTo3(totals.rowsSum);
    // The margin here is taken from S, not from the stored total, in both VAT cases.
    stored.margin = roundTo3(totals.rowsSum - totals.buyValue);
    return stored;
}

StoredSaleAmounts SaleCalculator::storedGstPstAmounts(const SaleTotals &totals,
                                                      const TaxValues &values) const {
    const TaxInputValue &discount = values.discount;
    const double total = saleTotal(totals);
    StoredSaleAmounts stored;
    stored.rowsSum = roundTo3(totals.rowsSum);
    stored.gst = values.gst.percent ? values.gst.value : 0;
    // GST and PST amounts are stored as computed, without roundTo3; only the discount amount of a
    // percentage is passed through it.
    stored.gstAmount = totals.gstAmount;
    stored.pst = values.pst.percent ? values.pst.value : 0;
    stored.pstAmount = totals.pstAmount;
    stored.discount = discount.percent ? discount.value : 0;
    stored.discountAmount = discount.percent ? roundTo3(totals.discountAmount) : discount.value;
    stored.total = roundTo3(total);
    stored.margin = roundTo3(total - totals.buyValue);
    // The rebate columns stay empty in this mode, so a re-save leaves them untouched.
    return stored;
}
