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

struct TaxFieldInfo {
    const char *editName;
    const char *checkBoxName;
    LanguageLine errorLine;
    std::optional<LanguageLine> captionLine; // none: the field has no check box
};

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

TaxInputFailure failureOf(TaxField field) {
    return {field, infoOf(field).errorLine};
}

bool percentAccepted(double percent, TaxCheckRule rule) {
    if (rule == TaxCheckRule::Save)
        return percent >= 0 && percent <= 100;
    return percent >= 0;
}

// Reads one input with a check box into out; a failure names the field.
std::optional<TaxInputFailure> readInput(TaxField field, const TaxInputText &input,
                                         TaxCheckRule rule, TaxInputValue &out) {
    const std::optional<double> number = kovrel::parseNumber(input.text);
    if (!number || (input.percent && !percentAccepted(*number, rule)))
        return failureOf(field);
    out = {*number, input.percent};
    return std::nullopt;
}

// A percentage of base, or the amount itself when the input is an amount of money.
double amountOf(const TaxInputValue &input, double base) {
    return input.percent ? input.value * base / 100 : input.value;
}

} // namespace

QString taxFieldEditName(TaxField field) {
    return QString::fromLatin1(infoOf(field).editName);
}

QString taxFieldCheckBoxName(TaxField field) {
    return QString::fromLatin1(infoOf(field).checkBoxName);
}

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
    const auto add = [&columns](const char *name, std::optional<double> value) {
        if (value)
            columns.append({QString::fromLatin1(name), *value});
    };
    add("samoSuma", samoSuma);
    add("porez", porez);
    add("porezIznos", porezIznos);
    add("rabat", rabat);
    add("rabatIznos", rabatIznos);
    add("vat", vat);
    add("vatIznos", vatIznos);
    add("gst", gst);
    add("gstIznos", gstIznos);
    add("pst", pst);
    add("pstIznos", pstIznos);
    add("discount", discount);
    add("discountIznos", discountIznos);
    add("suma", suma);
    add("ukupnaRazlikaUCeni", ukupnaRazlikaUCeni);
    return columns;
}

SaleCalculator::SaleCalculator(TaxSettings settings, AmountFormatter formatAmount)
    : m_settings(settings), m_formatAmount(std::move(formatAmount)) {}

double SaleCalculator::lineTotal(int quantity, double unitPrice, double rebatePercent) {
    return kovrel::saleLineTotal(quantity, unitPrice, rebatePercent);
}

TaxCheckResult SaleCalculator::checkInputs(const SaleTaxInputs &inputs, TaxCheckRule rule) const {
    TaxCheckResult result;
    TaxValues &values = result.values;
    switch (m_settings.mode) {
    case TaxMode::Vat: {
        const std::optional<double> vat = kovrel::parseNumber(inputs.vatProcAmount);
        if (!vat || *vat < 0)
            result.failure = failureOf(TaxField::VatProcAmount);
        else
            values.vatProcAmount = *vat;
        break;
    }
    case TaxMode::TurnoverTaxAndRebate:
        result.failure =
            readInput(TaxField::PorezNaPromet, inputs.porezNaPromet, rule, values.porezNaPromet);
        if (!result.failure)
            result.failure = readInput(TaxField::Rabat, inputs.rabat, rule, values.rabat);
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
    for (const SaleRow &row : rows) {
        if (!row.isSelected())
            continue;
        totals.samoSuma += lineTotal(row.quantity, row.unitPrice, row.rebatePercent);
        totals.kupovnaSuma += row.quantity * row.buyPrice;
    }
    applyTaxes(totals, values);
    return totals;
}

void SaleCalculator::applyTaxes(SaleTotals &totals, const TaxValues &values) const {
    const double s = totals.samoSuma;
    switch (m_settings.mode) {
    case TaxMode::Vat: {
        const double v = values.vatProcAmount;
        totals.vatIznos = m_settings.vatAdded() ? s * v / 100 : s - s / (v / 100 + 1);
        break;
    }
    case TaxMode::TurnoverTaxAndRebate:
        if (m_settings.rebateBeforeTax) {
            totals.rabatIznos = amountOf(values.rabat, s);
            totals.porezIznos = amountOf(values.porezNaPromet, s - totals.rabatIznos);
        } else {
            totals.porezIznos = amountOf(values.porezNaPromet, s);
            totals.rabatIznos = amountOf(values.rabat, s + totals.porezIznos);
        }
        break;
    case TaxMode::GstPst:
        totals.gstIznos = amountOf(values.gst, s);
        totals.pstIznos = amountOf(values.pst, s);
        totals.discountIznos = amountOf(values.discount, s + totals.pstIznos + totals.gstIznos);
        break;
    }
}

double SaleCalculator::saleTotal(const SaleTotals &totals) const {
    switch (m_settings.mode) {
    case TaxMode::Vat:
        return m_settings.vatAdded() ? totals.samoSuma + totals.vatIznos : totals.samoSuma;
    case TaxMode::GstPst:
        return totals.samoSuma + totals.gstIznos + totals.pstIznos - totals.discountIznos;
    case TaxMode::TurnoverTaxAndRebate:
        break;
    }
    return totals.samoSuma + totals.porezIznos - totals.rabatIznos;
}

SaleDisplayTexts SaleCalculator::displayTexts(const SaleTotals &totals) const {
    SaleDisplayTexts texts;
    texts.iznosBezPoreza = m_formatAmount(totals.samoSuma);
    texts.outUkupno = m_formatAmount(saleTotal(totals));
    texts.kupovnaSuma = m_formatAmount(totals.kupovnaSuma);
    if (m_settings.mode == TaxMode::Vat) {
        texts.vatAmount = m_formatAmount(totals.vatIznos);
        texts.totalLessVat = m_formatAmount(
            m_settings.vatAdded() ? totals.samoSuma : totals.samoSuma - totals.vatIznos);
    }
    return texts;
}

SaleRecalculation SaleCalculator::recalculate(const QList<SaleRow> &rows,
                                              const SaleTaxInputs &inputs) const {
    SaleRecalculation result;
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
    SaleTotals recomputed;
    recomputed.samoSuma = totals.samoSuma;
    recomputed.kupovnaSuma = totals.kupovnaSuma;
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
    const TaxInputValue &tax = values.porezNaPromet;
    const TaxInputValue &rebate = values.rabat;
    const double total = saleTotal(totals);
    StoredSaleAmounts stored;
    stored.samoSuma = roundTo3(totals.samoSuma);
    stored.porez = tax.percent ? tax.value : 0;
    stored.porezIznos = tax.percent ? roundTo3(totals.porezIznos) : tax.value;
    stored.rabat = rebate.percent ? rebate.value : 0;
    if (rebate.percent)
        stored.rabatIznos = roundTo3(totals.rabatIznos);
    else
        stored.rabatIznos = m_settings.rebateBeforeTax ? roundTo3(rebate.value) : rebate.value;
    stored.suma = roundTo3(total);
    stored.ukupnaRazlikaUCeni = roundTo3(total - totals.kupovnaSuma);
    return stored;
}

StoredSaleAmounts SaleCalculator::storedVatAmounts(const SaleTotals &totals,
                                                   const TaxValues &values) const {
    StoredSaleAmounts stored;
    stored.samoSuma = roundTo3(totals.samoSuma);
    // Unlike the GST/PST mode, the VAT mode clears the rebate columns of a re-saved document.
    stored.rabat = 0;
    stored.rabatIznos = 0;
    stored.vat = values.vatProcAmount;
    stored.vatIznos = roundTo3(totals.vatIznos);
    stored.suma = m_settings.vatAdded() ? roundTo3(totals.samoSuma + stored.vatIznos)
                                        : roundTo3(totals.samoSuma);
    stored.ukupnaRazlikaUCeni = roundTo3(totals.samoSuma - totals.kupovnaSuma);
    return stored;
}

StoredSaleAmounts SaleCalculator::storedGstPstAmounts(const SaleTotals &totals,
                                                      const TaxValues &values) const {
    const TaxInputValue &discount = values.discount;
    const double total = saleTotal(totals);
    StoredSaleAmounts stored;
    stored.samoSuma = roundTo3(totals.samoSuma);
    stored.gst = values.gst.percent ? values.gst.value : 0;
    stored.gstIznos = totals.gstIznos;
    stored.pst = values.pst.percent ? values.pst.value : 0;
    stored.pstIznos = totals.pstIznos;
    stored.discount = discount.percent ? discount.value : 0;
    stored.discountIznos = discount.percent ? roundTo3(totals.discountIznos) : discount.value;
    stored.suma = roundTo3(total);
    stored.ukupnaRazlikaUCeni = roundTo3(total - totals.kupovnaSuma);
    return stored;
}
