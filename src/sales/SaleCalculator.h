#pragma once

#include "lang/LanguageLine.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <utility>

// The arithmetic of a sale: row amounts, the running totals of the sale screen, the taxes of
// the installation's tax mode, the texts of the total labels and the amounts stored with the
// document. No widgets: the sale screen and the save hand in plain values.

// Settings file line 11.
enum class TaxMode {
    TurnoverTaxAndRebate = 0, // turnover tax t and rebate r
    Vat = 1,                  // VAT percentage v
    GstPst = 2,               // GST g, PST p and discount d
};

struct TaxSettings {
    TaxMode mode = TaxMode::TurnoverTaxAndRebate;
    // Settings line 15: the rebate is taken off before the turnover tax is computed.
    bool rebateBeforeTax = false;
    // Settings line 20 as read (-1 when missing or not a number).
    int vatAddedMarker = -1;

    // Marker 1: VAT comes on top of the row amounts; otherwise they already contain it.
    bool vatAdded() const { return vatAddedMarker == 1; }
    // The VAT percentage field is read-only when the marker names the tax mode.
    bool vatPercentReadOnly() const { return vatAddedMarker == static_cast<int>(mode); }
};

// One sale-row box as the totals see it. Only a selected row counts: its box is enabled and
// an entry after the placeholder entry 0 is selected.
struct SaleRow {
    int quantity = 0;
    double unitPrice = 0;
    double rebatePercent = 0;
    double buyPrice = 0;
    bool enabled = true;
    int selectedIndex = 0;

    bool isSelected() const { return enabled && selectedIndex > 0; }
};

// The six tax inputs of the sale screen.
enum class TaxField { TurnoverTax, Rebate, VatRate, Gst, Pst, Discount };

// objectName of the edit of a tax field ("edOutPorezNaPromet", ...).
QString taxFieldEditName(TaxField field);
// objectName of its check box ("checkPorezProcenat", ...); empty for the VAT field.
QString taxFieldCheckBoxName(TaxField field);
// Caption of the field's check box: its language line + " /0-100/%" when checked (a
// percentage), + " /" + language line 107 + "/" when cleared (an amount). Empty for the VAT
// field, which has no check box.
QString taxCheckBoxCaption(TaxField field, bool checked);

// A tax input as typed, with its check box (checked: the text is a percentage).
struct TaxInputText {
    QString text;
    bool percent = false;
};

struct SaleTaxInputs {
    TaxInputText turnoverTax; // edOutPorezNaPromet, checkPorezProcenat
    TaxInputText rebate;      // edOutRabat, checkPorezRabat
    QString vatRate;          // edVatProcAmount, always a percentage
    TaxInputText gst;         // edOutGST, checkOutGST
    TaxInputText pst;         // edOutPST, checkOutPST
    TaxInputText discount;    // edOutDiscount, checkOutDiscount
};

struct TaxInputValue {
    double value = 0;
    bool percent = false;
};

// The tax inputs read as numbers (only those of the tax mode are read; the others stay 0).
struct TaxValues {
    TaxInputValue turnoverTax; // t
    TaxInputValue rebate;      // r
    double vatRate = 0;        // v
    TaxInputValue gst;         // g
    TaxInputValue pst;         // p
    TaxInputValue discount;    // d
};

// The screen accepts any checked percentage of 0 or more; the save wants it within 0..100.
enum class TaxCheckRule { Screen, Save };

struct TaxInputFailure {
    TaxField field;
    LanguageLine languageLine; // the error text to show
};

struct TaxCheckResult {
    std::optional<TaxInputFailure> failure; // the first failing input in checking order
    TaxValues values;                       // meaningful only without a failure

    bool ok() const { return !failure.has_value(); }
};

// The running amounts of the sale on screen.
struct SaleTotals {
    double rowsSum = 0;           // S, sum of the row amounts
    double buyValue = 0;          // B, buy value of the rows
    double turnoverTaxAmount = 0; // T, turnover tax
    double rebateAmount = 0;      // R, rebate
    double vatAmount = 0;         // V
    double gstAmount = 0;         // G
    double pstAmount = 0;         // P
    double discountAmount = 0;    // D
};

// The texts of the total labels, amounts formatted with amountFormat.
struct SaleDisplayTexts {
    QString amountBeforeTax; // labIznosBezPoreza
    QString totalText;       // labOutUkupno, the sale total
    QString buyValue;        // labKupovnaSuma
    // labVatAmount and labTotalLessVat are set in the VAT mode only.
    std::optional<QString> vatAmount;
    std::optional<QString> totalLessVat;
};

// The amount columns of comp_out. An empty optional is a column the save leaves untouched.
struct StoredSaleAmounts {
    double rowsSum = 0;
    double turnoverTax = 0;
    double turnoverTaxAmount = 0;
    std::optional<double> rebate;
    std::optional<double> rebateAmount;
    double vat = 0;
    double vatAmount = 0;
    double gst = 0;
    double gstAmount = 0;
    double pst = 0;
    double pstAmount = 0;
    std::optional<double> discount;
    std::optional<double> discountAmount;
    double total = 0;
    double margin = 0;

    // (column name, value) of every column to write, in table order.
    QList<std::pair<QString, double>> writtenColumns() const;
};

// What one recomputation of the sale screen yields.
struct SaleRecalculation {
    std::optional<TaxInputFailure> failure; // set: keep the previous totals and labels
    SaleTotals totals;
    double saleTotal = 0;
    SaleDisplayTexts texts;

    bool ok() const { return !failure.has_value(); }
};

class SaleCalculator {
public:
    using AmountFormatter = std::function<QString(double)>;

    SaleCalculator(TaxSettings settings, AmountFormatter formatAmount);

    const TaxSettings &settings() const { return m_settings; }

    // Quantity x unit price less the rebate percentage of it.
    static double lineTotal(int quantity, double unitPrice, double rebatePercent);

    // Reads the inputs of the tax mode in the order the user is told about them.
    TaxCheckResult checkInputs(const SaleTaxInputs &inputs, TaxCheckRule rule) const;

    // Sums the selected rows (in the order given) and applies the tax mode.
    SaleTotals computeTotals(const QList<SaleRow> &rows, const TaxValues &values) const;
    // The figure of labOutUkupno.
    double saleTotal(const SaleTotals &totals) const;
    SaleDisplayTexts displayTexts(const SaleTotals &totals) const;

    // Screen rule check, totals and label texts in one step. A failing VAT percentage is shown
    // to the user only while a new sale is on screen; the other failures always are.
    SaleRecalculation recalculate(const QList<SaleRow> &rows, const SaleTaxInputs &inputs) const;

    // The comp_out amounts of a save: the taxes are recomputed from S and B of totals and the
    // inputs checked with the save rule.
    StoredSaleAmounts storedAmounts(const SaleTotals &totals, const TaxValues &values) const;

private:
    void applyTaxes(SaleTotals &totals, const TaxValues &values) const;
    StoredSaleAmounts storedTurnoverTaxAmounts(const SaleTotals &totals,
                                               const TaxValues &values) const;
    StoredSaleAmounts storedVatAmounts(const SaleTotals &totals, const TaxValues &values) const;
    StoredSaleAmounts storedGstPstAmounts(const SaleTotals &totals, const TaxValues &values) const;

    TaxSettings m_settings;
    AmountFormatter m_formatAmount;
};
