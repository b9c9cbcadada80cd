/*
 * Lays out printable reports as bands of elements: a goods receipt, an invoice, a credit note and
 * a claim receipt, each filled from a ReportData whose first row supplies the header values.
 * receiptReport and claimReceiptReport add their bands directly. invoiceReport and
 * creditNoteReport both go through InvoiceBuilder. It picks a TotalsBlock for the shop's tax mode
 * and works out every printed total in its constructor. build() then adds the header, column
 * titles, detail row, totals, instalments, warranty and page footer in that order. Totals are
 * added up from amounts as printed, so the figures on paper, and the amount in words, agree to the
 * cent.
 */
#include "print/DocumentReports.h"

#include "core/AmountFormat.h"
#include "core/InitFile.h"
#include "core/Numbers.h"
#include "lang/LanguageLine.h"
#include "lang/LanguageTable.h"
#include "print/AmountInWords.h"
#include "print/ReportText.h"

#include <QDateTime>
#include <QLocale>
#include <QTextDocument>
#include <algorithm>
#include <array>
#include <cmath>

namespace {

using kovrel::lang;
using Kind = ReportBand::Kind;

using namespace reportlayout;
// Used for the document titles, which sit centred in their box both ways.
constexpr Qt::Alignment centred = Qt::AlignHCenter | Qt::AlignVCenter;

// Only the date part of the stored date-time is printed; the time of day is dropped.
QString dateText(const QVariant &value) {
    return printedDate(value.toDateTime().date());
}

// The language line's text, one space, then the value, as in the supplier title followed by the
// company name.
QString titled(LanguageLine line, const QString &value) {
    return lang(line) + QStringLiteral(" ") + value;
}

// "Payment due" and the date, one space between them whatever the language line ends with.
QString dueNotice(const QVariant &date) {
    return lang(LanguageLine::PaymentDuePrefix).trimmed() + u' ' + dateText(date);
}

// A right-aligned 8-point field whose column text passes through printedAmount before it is drawn.
ReportElement amountField(const QRectF &box, const QString &column, bool bold = false) {
    ReportElement element = ReportElement::field(box, column, reportFont(8, bold), right);
    element.format = printedAmount;
    return element;
}

// Like amountField, but formatted with the currency; the lambda captures the currency by value, so
// the element does not depend on the caller's string afterwards.
ReportElement priceField(const QRectF &box, const QString &column, const QString &currency,
                         bool bold = false) {
    ReportElement element = ReportElement::field(box, column, reportFont(8, bold), right);
    element.format = [currency](const QString &text) { return printedPrice(text, currency); };
    return element;
}

// A fixed 8-point label, left-aligned and vertically centred unless told otherwise. With an empty
// value and a background colour it serves as the shaded box behind the header texts.
ReportElement text(const QRectF &box, const QString &value, bool bold = false,
                   Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter) {
    return ReportElement::label(box, value, reportFont(8, bold), alignment);
}

// A name or address in a header block: a long one ends with "…" rather than running out of
// its box.
ReportElement headerText(const QRectF &box, const QString &value, bool bold = false) {
    ReportElement element = text(box, value, bold);
    element.elides = true;
    return element;
}

// A value read whole on paper (a name, serial numbers): it wraps and its row grows.
ReportElement wrappedField(const QRectF &box, const QString &column) {
    ReportElement element = ReportElement::field(box, column, reportFont(8));
    element.wordWrap = true;
    return element;
}

// The firm and warranty texts are plain text; converting them lets them be placed as rich text
// while keeping their line breaks.
QString plainAsRichText(const QString &plain) {
    return Qt::convertFromPlainText(plain, Qt::WhiteSpaceNormal);
}

// A horizontal line that starts at left rather than at the band's edge, as the totals separator
// starting under the totals titles at x = 250.
ReportElement lineAcross(double left, double top, double length) {
    ReportElement line = ReportElement::horizontalLine(top, length);
    line.rect.moveLeft(left);
    return line;
}

// The page number sits in a 120-point box whose right edge is the content's right edge.
void addPageNumberFooter(ReportDefinition &report) {
    report.addBand(Kind::PageFooter, lineHeight)
        .add(ReportElement::pageNumber({report.contentWidth() - 120, 0, 120, lineHeight}, pageText,
                                       reportFont(8)));
}

// Printed totals are added up from the amounts as printed, each rounded as the reader sees
// it, so the figures on paper add up even where the stored, unrounded total would round to
// one cent more or less.
double receiptRowTotal(const ReportContext &row) {
    // Quantity times price, rounded as printed; the detail band prints this same value, so each
    // row and the total agree.
    return kovrel::shownAmount(row.value("col").toDouble() * row.value("price").toDouble());
}

// Adds every data row's rounded total, then rounds the sum once more; no rows gives 0.
double receiptTotal(const ReportData &rows) {
    double total = 0;
    for (int row = 0; row < rows.rowCount(); ++row)
        total += receiptRowTotal(ReportContext{&rows, row, 1});
    return kovrel::shownAmount(total);
}

} // namespace

// Every header value (document number, supplier, payment state) is read from the first data row.
ReportDefinition receiptReport(const QImage &logo, const ReportData &rows) {
    ReportDefinition report;
    report.title = lang(LanguageLine::DocumentNo) + u' ' + rows.value(0, "In_id").toString();
    const double width = report.contentWidth();
    report.addBand(Kind::PageHeader, 54).add(ReportElement::picture({0, 0, 396, 48.75}, logo));

    // Six lines for the title block; its shaded box is four lines high and holds the supplier's
    // name, address, city and phone with a 4-point inset.
    ReportBand &title = report.addBand(Kind::Title, 6 * lineHeight + 8);
    ReportElement box = text({0, 0, 300, 4 * lineHeight + 6}, QString());
    box.background = QColor(240, 240, 240);
    title.add(box)
        .add(headerText({4, 2, 292, lineHeight},
                        titled(LanguageLine::Supplier, rows.value(0, "Company_name").toString()),
                        true))
        .add(headerText({4, 2 + lineHeight, 292, lineHeight},
                        titled(LanguageLine::Address, rows.value(0, "Address").toString())))
        .add(headerText({4, 2 + 2 * lineHeight, 292, lineHeight},
                        titled(LanguageLine::City, rows.value(0, "City").toString())))
        .add(text({4, 2 + 3 * lineHeight, 292, lineHeight},
                  titled(LanguageLine::Phone, rows.value(0, "Phone").toString())))
        .add(text({320, 2, 220, lineHeight},
                  titled(LanguageLine::DocumentNo, rows.value(0, "In_id").toString()), true));
    // Only the exact text "f" in the payed column counts as unpaid; any other value, an empty one
    // included, prints no due notice.
    const bool unpaid = rows.value(0, "payed").toString() == QLatin1String("f");
    if (unpaid)
        title.add(
            text({320, 2 + lineHeight, 220, lineHeight}, dueNotice(rows.value(0, "payed_date"))));

    // Component, quantity, unit price, row total.
    ReportBand &titles = report.addBand(Kind::ColumnHeader, lineHeight + 6);
    // The column titles repeat at the top of each page the rows run onto.
    titles.onEveryPage = true;
    titles.add(ReportElement::horizontalLine(1, width))
        .add(text({0, 3, 245, lineHeight}, lang(LanguageLine::Component), true))
        .add(text({250, 3, 55, lineHeight}, lang(LanguageLine::Quantity), true, right))
        .add(text({310, 3, 110, lineHeight}, lang(LanguageLine::Price), true, right))
        .add(text({425, 3, 115, lineHeight}, lang(LanguageLine::AmountColumn), true, right));
    titles.add(ReportElement::horizontalLine(lineHeight + 5, width));

    // One line per component; the name wraps and grows its row. The quantity is printed as stored,
    // and the row total is computed rather than read.
    report.addBand(Kind::Detail, lineHeight)
        .add(wrappedField({0, 0, 245, lineHeight}, "Comp_name"))
        .add(ReportElement::field({250, 0, 55, lineHeight}, "col", reportFont(8), right))
        .add(amountField({310, 0, 110, lineHeight}, "price"))
        .add(ReportElement::computed(
            {425, 0, 115, lineHeight},
            [](const ReportContext &row) { return kovrel::formatAmount(receiptRowTotal(row)); },
            reportFont(8), right));

    // The total is summed from all data rows through the summary context's data, not read from a
    // stored total. The signature caption and its 250-point line follow two lines lower.
    report.addBand(Kind::Summary, 5 * lineHeight)
        .add(ReportElement::horizontalLine(2, width))
        .add(text({250, 6, 170, lineHeight}, lang(LanguageLine::Total), true, right))
        .add(ReportElement::computed(
            {425, 6, 115, lineHeight},
            [](const ReportContext &summary) {
                return kovrel::formatAmount(receiptTotal(*summary.data));
            },
            reportFont(8, true), right))
        .add(
            text({0, 2 * lineHeight + 6, 250, lineHeight}, lang(LanguageLine::ReceivedBySignature)))
        .add(ReportElement::horizontalLine(4 * lineHeight + 6, 250));
    addPageNumberFooter(report);
    return report;
}

namespace {

// The rows of the invoice's totals block in their order; a sum names the rows above it.
enum TotalsRowIndex { SubtotalRow, TaxRow, WithTaxRow, DiscountRow, TotalRow, TotalsRowCount };

// A row of the totals block: a title, a percentage and an amount. The amount is either read
// from a column or added up from the printed amounts of the rows above it.
struct TotalsRow {
    QString title;
    QString percentColumn;                   // empty: no percentage printed
    QString amountColumn;                    // empty: no amount read
    std::array<int, TotalsRowCount> sumOf{}; // +1 or -1 for each row above that adds up to it
    bool bold = false;
    bool omitWhenZero = false; // a rebate or discount the sale does not have prints nothing

    // A row is a sum as soon as any sign is non-zero.
    bool isSum() const {
        return std::any_of(sumOf.begin(), sumOf.end(), [](int sign) { return sign != 0; });
    }
    bool hasAmount() const { return !amountColumn.isEmpty() || isSum(); }
};

// taxRow and taxBaseRow are indices into rows, read by the Serbian tax box. separatorLine draws a
// line between the tax row and the row below it. atPageFoot moves the totals and instalment bands
// to the foot of the page.
struct TotalsBlock {
    std::array<TotalsRow, TotalsRowCount> rows;
    TotalsRowIndex taxRow = TaxRow;          // the tax of the Serbian tax box
    TotalsRowIndex taxBaseRow = SubtotalRow; // and the amount it is taken of
    bool separatorLine = true;
    bool atPageFoot = false;
};

// Arguments in row order: subtotal, tax, with-tax, discount. The total row itself is never part of
// a sum.
std::array<int, TotalsRowCount> sumOf(int subtotal, int tax, int withTax, int discount) {
    return {subtotal, tax, withTax, discount, 0};
}

// Sum comes from sumaDelova, tax from porez/porezSuma, rebate from rabat/rabatSuma. Without the
// swap: with tax = sum + tax, total = sum + tax − rebate. With the swap the rebate moves up to the
// tax row and the tax down to the discount row, and taxSign flips, so with sum 100, tax 20 and
// rebate 5 the rows read 95 less rebate, then a total of 115 either way.
TotalsBlock turnoverTaxBlock(bool swapRebateAndTax) {
    TotalsBlock block;
    const TotalsRow tax{lang(LanguageLine::TurnoverTax) + u':', "porez", "porezSuma"};
    TotalsRow rebate{lang(LanguageLine::Rebate) + u':', "rabat", "rabatSuma"};
    // The rebate is left out when zero in either position, since the flag moves with the row.
    rebate.omitWhenZero = true;
    block.rows[SubtotalRow] = {lang(LanguageLine::Sum) + u':', {}, "sumaDelova"};
    block.rows[TaxRow] = swapRebateAndTax ? rebate : tax;
    block.rows[DiscountRow] = swapRebateAndTax ? tax : rebate;
    const int taxSign = swapRebateAndTax ? -1 : 1;
    block.rows[WithTaxRow] = {swapRebateAndTax ? lang(LanguageLine::TotalLessRebate) + u':'
                                               : lang(LanguageLine::TotalWithTax) + u':',
                              {},
                              {},
                              sumOf(1, taxSign, 0, 0)};
    block.rows[TotalRow] = {
        lang(LanguageLine::TotalCapitals), {}, {}, sumOf(1, taxSign, 0, -taxSign), true};
    // The tax row's index follows the tax to its new slot, so the Serbian box still reads the
    // tax's percentage and amount.
    block.taxRow = swapRebateAndTax ? DiscountRow : TaxRow;
    return block;
}

// With the VAT added, the subtotal comes from porezAndSumaBelgija and total = subtotal + VAT. The
// with-tax and discount rows stay default, with no title and no amount, so addTotalsRow skips
// them. With the VAT included, 120 with VAT 20 prints 100 less VAT and a total of 120. There the
// tax base is the with-tax row.
TotalsBlock vatBlock(bool vatAdded) {
    TotalsBlock block;
    block.rows[TaxRow] = {lang(LanguageLine::Vat), "vat", "vatIznos"};
    if (vatAdded) { // the VAT is added to the prices: total = net amount + VAT
        block.rows[SubtotalRow] = {lang(LanguageLine::AmountLessVat), {}, "porezAndSumaBelgija"};
        block.rows[TotalRow] = {lang(LanguageLine::TotalCapitals), {}, {}, sumOf(1, 1, 0, 0), true};
        block.separatorLine = false;
        block.atPageFoot = true;
    } else { // the prices hold the VAT: total = the prices, and the amount less VAT below
        block.rows[SubtotalRow] = {lang(LanguageLine::TotalIncludingVat), {}, "sumaDelova"};
        block.rows[WithTaxRow] = {lang(LanguageLine::AmountLessVat), {}, {}, sumOf(1, -1, 0, 0)};
        block.rows[TotalRow] = {lang(LanguageLine::TotalCapitals), {}, {}, sumOf(1, 0, 0, 0), true};
        block.taxBaseRow = WithTaxRow;
    }
    return block;
}

// Total = subtotal + GST + PST − discount, e.g. 100 + 5 + 7 − 10 = 102; the PST uses the with-tax
// slot.
TotalsBlock gstBlock() {
    TotalsBlock block;
    block.rows[SubtotalRow] = {lang(LanguageLine::Subtotal) + u':', {}, "sumaDelova"};
    block.rows[TaxRow] = {lang(LanguageLine::Gst) + u':', "gst", "gstSuma"};
    block.rows[WithTaxRow] = {lang(LanguageLine::Pst) + u':', "pst", "pstSuma"};
    block.rows[DiscountRow] = {lang(LanguageLine::Discount) + u':', "discount", "discountSuma"};
    block.rows[DiscountRow].omitWhenZero = true;
    block.rows[TotalRow] = {lang(LanguageLine::TotalCapitals), {}, {}, sumOf(1, 1, 1, -1), true};
    block.separatorLine = false;
    return block;
}

// The titles and amounts of the block in the shop's tax mode (settings lines 11, 15, 20).
TotalsBlock totalsBlockFor(const InitSettings &settings) {
    // Tax mode 1 is VAT, 2 is GST, and any other value falls back to turnover tax.
    TotalsBlock block = settings.taxMode == 1   ? vatBlock(settings.vatAddedMarker == 1)
                        : settings.taxMode == 2 ? gstBlock()
                                                : turnoverTaxBlock(settings.swapRebateAndTax);
    // Only the row taxRow points at is renamed, so after a swap it is the tax in the discount
    // slot.
    if (settings.regionCode == QLatin1String("rs"))
        block.rows[block.taxRow].title = QStringLiteral("Porez (PDV):");
    return block;
}

// A zero percentage, or text that does not read as a number, prints nothing rather than "0%".
QString percentText(const QVariant &value) {
    const double percent = value.toDouble();
    return percent == 0 ? QString() : kovrel::numberToEditText(percent) + u'%';
}

// A table of instalments: number, due date, amount, paid or not.
struct InstalmentColumns {
    QRectF number{0, 0, 80, lineHeight};
    QRectF due{85, 0, 110, lineHeight};
    QRectF amount{200, 0, 110, lineHeight};
    QRectF paid{320, 0, 120, lineHeight};
};

} // namespace

// Always in Serbian with a fixed prefix. For 120.5, hundredths is 12050, whole is 120 and the
// remainder 50, giving the words for 120 followed by " i 50/100". A negative remainder prints
// without its sign, and the hundredths are not padded (5 cents gives "5/100").
QString amountInWordsLine(double printedTotal) {
    // Whole hundredths of the amount as printed, so the words and the digits never differ.
    const long long hundredths = std::llround(kovrel::shownAmount(printedTotal) * 100);
    const long long whole = hundredths / 100;
    AmountInWords words;
    words.setLanguage(AmountInWords::Serbian);
    words.setSeparator(QStringLiteral(" "));
    words.setMinusName(QStringLiteral("minus"));
    words.setNumber(static_cast<long double>(whole));
    return QStringLiteral("I slovima: ") + words.text() + QStringLiteral(" i ") +
           QString::number(std::llabs(hundredths % 100)) + QStringLiteral("/100");
}

namespace {

// The amount as printed in the words of the language file's choice (line 715), after its
// prefix (line 713): "In words: one hundred twenty 50/100".
QString amountInWordsOfLanguage(double printedTotal) {
    // The words are Serbian only when the language line reads exactly "Serbian" after trimming;
    // any other text gives US English.
    const long long hundredths = std::llround(kovrel::shownAmount(printedTotal) * 100);
    AmountInWords words;
    words.setLanguage(lang(LanguageLine::AmountInWordsLanguage).trimmed() ==
                              QLatin1String("Serbian")
                          ? AmountInWords::Serbian
                          : AmountInWords::EnglishUS);
    words.setSeparator(QStringLiteral(" "));
    words.setMinusName(QStringLiteral("minus"));
    words.setNumber(static_cast<long double>(hundredths / 100));
    // The hundredths are padded to two digits, so 7 cents prints "07/100".
    return lang(LanguageLine::AmountInWordsPrefix).trimmed() + u' ' + words.text() + u' ' +
           QStringLiteral("%1/100").arg(std::llabs(hundredths % 100), 2, 10, QLatin1Char('0'));
}

// Builds one invoice or credit note. It keeps references to everything it is given, so those must
// outlive build(). asCreditNote must come before build(), because every band step checks
// m_creditNote.
class InvoiceBuilder {
public:
    InvoiceBuilder(const InitSettings &settings, const InvoiceOptions &options, double exchangeRate,
                   const ShopIdentity &shop, const ReportData &rows,
                   const QList<InvoiceInstalment> &instalments)
        : m_settings(settings), m_options(options), m_rate(exchangeRate), m_shop(shop),
          m_rows(rows), m_instalments(instalments), m_currency(settings.currencyText),
          m_block(totalsBlockFor(settings)) {
        // Done here, so the printed total is ready before the header, which can show it as the
        // reference.
        addUpTotals();
    }

    ReportDefinition build() {
        m_report.title = documentTitle();
        addHeader();
        addColumnTitles();
        addRows();
        addTotals();
        addInstalments();
        addWarranty();
        addPageNumberFooter(m_report);
        return m_report;
    }

    // A credit note: its title, no instalments or warranty, and the reason under the totals.
    InvoiceBuilder &asCreditNote(const CreditNoteHeading &heading) {
        // Only the pointer is kept, so the heading must outlive build().
        m_creditNote = &heading;
        return *this;
    }

private:
    QVariant first(const QString &column) const { return m_rows.value(0, column); }
    double width() const { return m_report.contentWidth(); }
    bool proForma() const { return first("predracun").toBool(); }
    // Matched without regard to case, and never for a credit note.
    bool secondCurrencyIsKz() const {
        return !m_creditNote && m_settings.secondCurrency &&
               m_settings.secondCurrencyLabel.compare(QLatin1String("KZ"), Qt::CaseInsensitive) ==
                   0;
    }
    double printedTotal() const { return m_printed[TotalRow]; }

    // The amount of every row of the totals block as it is printed. A sum is added from the
    // rounded amounts printed above it, not taken from the stored total, so that a reader
    // adding the figures on paper gets the printed total to the cent (the amount in words
    // spells the same). With the component prices on paper the subtotal is their sum.
    void addUpTotals() {
        // Rows are taken in index order, so each sum reads printed amounts already rounded above
        // it. With prices such as 10.004 and 10.004, each printed as 10.00, the subtotal prints
        // 20.00, not 20.01.
        for (int at = 0; at < TotalsRowCount; ++at) {
            const TotalsRow &row = m_block.rows[at];
            double amount = 0;
            if (row.isSum()) {
                for (int above = 0; above < at; ++above)
                    amount += row.sumOf[above] * m_printed[above];
            } else if (!row.amountColumn.isEmpty()) {
                // Component prices change only the subtotal; every other row with a column reads
                // it from the first data row.
                amount = at == SubtotalRow && m_options.componentPrices
                             ? printedRowPrices()
                             : first(row.amountColumn).toDouble();
            }
            // Sums are rounded again too, so every later sum builds only on printed values.
            m_printed[at] = kovrel::shownAmount(amount);
        }
    }
    // Each row's Sell_price is the figure printed in its amount column, so the subtotal matches
    // that column when added by hand.
    double printedRowPrices() const {
        double sum = 0;
        for (int row = 0; row < m_rows.rowCount(); ++row)
            sum += kovrel::shownAmount(m_rows.value(row, "Sell_price").toDouble());
        return sum;
    }

    // The pro forma title is used only when predracun is set and invoice numbers are off.
    QString invoiceTitle() const {
        return !proForma() || m_settings.invoiceNumbers ? lang(LanguageLine::DocumentNo)
                                                        : lang(LanguageLine::ProFormaInvoice);
    }
    // With invoice numbers on, the number comes from out_sifra; otherwise from Out_id. A pro forma
    // without invoice numbers prints no number.
    QString invoiceNumber() const {
        if (proForma() && !m_settings.invoiceNumbers)
            return {};
        return m_settings.invoiceNumbers ? first("out_sifra").toString()
                                         : first("Out_id").toString();
    }
    // The credit note's language line takes three arguments: the note's number, the invoice number
    // and the invoice date.
    QString documentTitle() const {
        if (m_creditNote)
            return lang(LanguageLine::CreditNoteTitle)
                .arg(m_creditNote->number, m_creditNote->invoiceNumber,
                     printedDate(m_creditNote->invoiceDate));
        return invoiceTitle() + u' ' + invoiceNumber();
    }
    // A pro forma never shows a due date; otherwise the notice appears only when payed is exactly
    // "f".
    QString unpaidNotice() const {
        if (proForma() || first("payed").toString() != QLatin1String("f"))
            return {};
        return dueNotice(first("payed_date"));
    }

    void addHeader() {
        const double logoWidth = 426.75; // 569 x 65 screen pixels, centred
        ReportBand &header = m_report.addBand(Kind::PageHeader, 190);
        header.add(
            ReportElement::picture({(width() - logoWidth) / 2, 0, logoWidth, 48.75}, m_shop.logo));
        // The firm text keeps its 260 × 100 box instead of growing the header.
        ReportElement firm =
            ReportElement::richText({0, 56, 260, 100}, plainAsRichText(m_shop.firmText));
        firm.stretches = false;
        header.add(firm);

        // The list always has seven entries. A missing domestic tax number or due notice stays an
        // empty line, so the seven-line box keeps its size.
        QStringList customer = {
            titled(LanguageLine::Customer, first("Customer_name").toString()),
            titled(LanguageLine::Address, first("Customer_address").toString()),
            titled(LanguageLine::City, first("Customer_city").toString()),
            titled(LanguageLine::Date, dateText(first("Date_enter"))),
            titled(LanguageLine::VatNumber, first("customer_vatNumber").toString())};
        const QString domesticTaxNumber = first("customer_pdvNumber").toString();
        customer << (domesticTaxNumber.isEmpty()
                         ? QString()
                         : titled(LanguageLine::PdvNumber, domesticTaxNumber))
                 << unpaidNotice();
        ReportElement box = text({290, 56, 250, 7 * lineHeight + 6}, QString());
        box.background = QColor(240, 240, 240);
        header.add(box);
        // Name, address and city may end with "…"; numbers and dates must fit whole.
        for (int i = 0; i < customer.size(); ++i) {
            const QRectF box(294, 59 + i * lineHeight, 242, lineHeight);
            // The first three lines (name, address, city) may be cut short with "…", and the first
            // is bold.
            header.add(i < 3 ? headerText(box, customer.at(i), i == 0) : text(box, customer.at(i)));
        }

        // 14 points below the customer box, which starts at 56 and is seven lines plus 6 high.
        const double numberTop = 56 + 7 * lineHeight + 14;
        // In KZ mode the reference is the amount prefix with the printed total; otherwise "ref: "
        // prints with nothing after it.
        const QString reference = secondCurrencyIsKz() ? lang(LanguageLine::AmountPrefix) +
                                                             kovrel::formatAmount(printedTotal())
                                                       : QString();
        // A credit note prints its centred title across the full width, with no reference.
        if (m_creditNote) {
            header.add(ReportElement::label({0, numberTop, width(), 16}, documentTitle(),
                                            reportFont(11, true), centred));
            return;
        }
        header.add(text({0, numberTop, 150, lineHeight}, QStringLiteral("ref: ") + reference))
            .add(ReportElement::label({150, numberTop, 240, 16}, documentTitle(),
                                      reportFont(11, true), centred));
    }

    // Component, serial numbers, group, net price, quantity, price. Names, serial numbers and
    // groups wrap (a serial number fits a line, so several break between them); the amount
    // columns hold 99 999 999.99 with the currency.
    void addColumnTitles() {
        // Titles of optional columns are printed empty, so every other column stays at its fixed
        // place.
        ReportBand &titles = m_report.addBand(Kind::ColumnHeader, lineHeight + 6);
        titles.onEveryPage = true;
        titles.add(ReportElement::horizontalLine(1, width()))
            .add(text({0, 3, 136, lineHeight}, lang(LanguageLine::Component), true))
            .add(text({138, 3, 120, lineHeight},
                      m_options.serialNumbers ? lang(LanguageLine::SerialNumbers) : QString(),
                      true))
            .add(text({260, 3, 60, lineHeight}, lang(LanguageLine::Group), true))
            .add(text({322, 3, 68, lineHeight},
                      m_settings.printNetPrice ? lang(LanguageLine::NetPrice) : QString(), true,
                      right))
            .add(text({392, 3, 48, lineHeight}, lang(LanguageLine::Quantity), true, right))
            .add(text({444, 3, 96, lineHeight},
                      m_options.componentPrices ? lang(LanguageLine::AmountColumn) : QString(),
                      true, right))
            .add(ReportElement::horizontalLine(lineHeight + 5, width()));
    }

    // Optional fields are left out of the row entirely, while the remaining ones keep the
    // positions of the titles.
    void addRows() {
        ReportBand &row = m_report.addBand(Kind::Detail, lineHeight);
        row.add(wrappedField({0, 0, 136, lineHeight}, "Comp_name"));
        if (m_options.serialNumbers)
            row.add(wrappedField({138, 0, 120, lineHeight}, "serijskiBroj"));
        row.add(wrappedField({260, 0, 60, lineHeight}, "group_name"));
        if (m_settings.printNetPrice)
            row.add(amountField({322, 0, 68, lineHeight}, "samoCena"));
        row.add(ReportElement::field({392, 0, 48, lineHeight}, "col", reportFont(8), right));
        if (m_options.componentPrices)
            row.add(priceField({444, 0, 96, lineHeight}, "Sell_price", m_currency));
    }

    // The currency text is put straight in front of the amount, with no space added.
    QString printedAmountOf(int row) const {
        return m_currency + kovrel::formatAmount(m_printed[row]);
    }

    // Adds a row of the totals block at top; false when the row prints nothing (not in this
    // tax mode, or a rebate the sale does not have), so the rows below close up.
    bool addTotalsRow(ReportBand &band, double top, int at, bool printAmount = true) {
        // With printAmount false, the title and percentage still print but the amount does not;
        // the KZ total is drawn in its place.
        const TotalsRow &row = m_block.rows[at];
        if (row.title.isEmpty() && !row.hasAmount())
            return false;
        // The printed, rounded amount is compared, so a discount that rounds to zero is left out
        // as well.
        if (row.omitWhenZero && m_printed[at] == 0)
            return false;
        band.add(ReportElement::label({250, top, 142, lineHeight}, row.title,
                                      reportFont(8, row.bold), right));
        if (!row.percentColumn.isEmpty())
            band.add(text({394, top, 34, lineHeight}, percentText(first(row.percentColumn)), false,
                          right));
        if (row.hasAmount() && printAmount)
            band.add(text({430, top, 110, lineHeight}, printedAmountOf(at), row.bold, right));
        return true;
    }

    void addTotals() {
        // Height 0 for now; it is set once everything is placed.
        ReportBand &band = m_report.addBand(Kind::Summary, 0);
        band.atPageFoot = m_block.atPageFoot;
        band.add(ReportElement::horizontalLine(2, width()));
        // The comment box is fixed at 61 points, and the band is made at least that tall whatever
        // the totals need.
        const QRectF commentBox(0, 6, 240, 61);
        if (m_options.comment) {
            ReportElement comment =
                ReportElement::label(commentBox, m_options.commentText, reportFont(8, false, true),
                                     Qt::AlignLeft | Qt::AlignTop);
            comment.wordWrap = true;
            band.add(comment);
        }
        // The rate times the printed total. A credit note has no second total, and its builder is
        // given a rate of 0.
        QString secondTotal;
        if (m_settings.secondCurrency && !m_creditNote)
            secondTotal = m_settings.secondCurrencyLabel + u' ' +
                          kovrel::formatAmount(m_rate * printedTotal());
        double top = 6;
        // top moves down a line only for each row actually printed, so skipped rows leave no gap.
        for (const int at : {SubtotalRow, TaxRow})
            top += addTotalsRow(band, top, at) ? lineHeight : 0;
        if (m_block.separatorLine)
            band.add(lineAcross(250, top + 1, width() - 250));
        // The 2-point gap is kept whether or not the separator is drawn.
        top += 2;
        for (const int at : {WithTaxRow, DiscountRow})
            top += addTotalsRow(band, top, at) ? lineHeight : 0;
        // With KZ the second currency's total takes the place of the main total.
        addTotalsRow(band, top, TotalRow, !secondCurrencyIsKz());
        // The KZ total fills the total row's amount place (x 394 to 540, bold). Any other second
        // total goes one line under the total.
        if (secondCurrencyIsKz())
            band.add(text({394, top, 146, lineHeight}, secondTotal, true, right));
        else if (!secondTotal.isEmpty())
            band.add(text({250, top + lineHeight, 290, lineHeight}, secondTotal, false, right));
        // Without the tax box, two lines plus 8 are left below the total row; the box and the
        // credit note foot each return their own bottom.
        double bottom = top + 2 * lineHeight + 8;
        if (m_settings.regionCode == QLatin1String("rs"))
            bottom = addRecapitulation(band, top + 2 * lineHeight + 4);
        if (m_creditNote)
            bottom = addReturnFoot(band, bottom);
        band.height = std::max(bottom, commentBox.bottom() + 4);
    }

    // The Serbian tax box: the sale's tax rate, the amount it is taken of and the tax, then
    // the printed total in words. Returns the box's bottom.
    double addRecapitulation(ReportBand &band, double top) {
        // A shaded box three lines plus 6 high: the heading, the tax line, then the amount in
        // words.
        const QRectF boxRect(0, top, width(), 3 * lineHeight + 6);
        ReportElement box = text(boxRect, QString());
        box.background = QColor(225, 225, 225);
        // The rate comes from the percentage column of the tax row, "0%" being printed when it is
        // zero. The base and the tax are the already printed amounts of their rows.
        const QString rate = percentText(first(m_block.rows[m_block.taxRow].percentColumn));
        ReportElement words = text({4, top + 2 + 2 * lineHeight, width() - 8, lineHeight},
                                   amountInWordsLine(printedTotal()));
        words.wordWrap = true;
        band.add(box)
            .add(text({4, top + 2, width() - 8, lineHeight},
                      QStringLiteral("REKAPITULACIJA POREZA NA DODATNU VRIJEDNOST PO TARIFAMA:")))
            .add(text({4, top + 2 + lineHeight, 300, lineHeight},
                      QStringLiteral("Ukupan porez po tarifi 1 (PDV %1):")
                          .arg(rate.isEmpty() ? QStringLiteral("0%") : rate)))
            .add(text({310, top + 2 + lineHeight, 110, lineHeight},
                      kovrel::formatAmount(m_printed[m_block.taxBaseRow]), false, right))
            .add(text({426, top + 2 + lineHeight, 110, lineHeight},
                      kovrel::formatAmount(m_printed[m_block.taxRow]), false, right))
            .add(words);
        // The next part starts 4 points below the box.
        return boxRect.bottom() + 4;
    }

    // The refund in words and the reason of the return; returns the bottom.
    double addReturnFoot(ReportBand &band, double top) {
        // The refund in words uses the language file's choice, unlike the invoice's Serbian box.
        ReportElement words =
            text({0, top, width(), lineHeight}, amountInWordsOfLanguage(printedTotal()));
        words.wordWrap = true;
        ReportElement reason =
            text({0, top + lineHeight + 4, width(), lineHeight},
                 lang(LanguageLine::ReturnReason).trimmed() + u' ' + m_creditNote->reason);
        reason.wordWrap = true;
        band.add(words).add(reason);
        // A fixed height of two lines plus 8 is taken for the words and the reason.
        return top + 2 * lineHeight + 8;
    }

    // The instalment plan of a sale sold on instalments, under the totals (at the page foot
    // with them when they are kept there).
    void addInstalments() {
        // Nothing prints for a credit note, or for a sale with no instalments.
        if (m_instalments.isEmpty() || m_creditNote)
            return;
        const InstalmentColumns columns;
        // The titles sit 6 points lower than the rows, leaving a gap under the totals; the line
        // under them ends at the paid column's right edge.
        ReportBand &titles = m_report.addBand(Kind::Summary, lineHeight + 12);
        titles.atPageFoot = m_block.atPageFoot;
        titles.add(text(columns.number.translated(0, 6), lang(LanguageLine::Instalment), true))
            .add(text(columns.due.translated(0, 6), lang(LanguageLine::PaymentDuePrefix).trimmed(),
                      true))
            .add(text(columns.amount.translated(0, 6), lang(LanguageLine::AmountColumn), true,
                      right))
            .add(ReportElement::horizontalLine(lineHeight + 9, columns.paid.right()));
        for (const InvoiceInstalment &instalment : m_instalments) {
            // One summary band per instalment, each kept at the page foot along with the totals
            // when the block is.
            ReportBand &row = m_report.addBand(Kind::Summary, lineHeight);
            row.atPageFoot = m_block.atPageFoot;
            row.add(text(columns.number, QString::number(instalment.number)))
                .add(text(columns.due, printedDate(instalment.dueDate)))
                .add(text(columns.amount, m_currency + kovrel::formatAmount(instalment.amount),
                          false, right))
                .add(text(columns.paid, instalment.paid ? lang(LanguageLine::PaidYes)
                                                        : lang(LanguageLine::Unpaid)));
        }
    }

    void addWarranty() {
        // A warranty that is blank after trimming prints nothing, and a credit note never prints
        // one.
        if (m_shop.warrantyText.trimmed().isEmpty() || m_creditNote)
            return;
        m_report.addBand(Kind::Summary, 10)
            .add(ReportElement::richText({0, 4, width(), 6}, plainAsRichText(m_shop.warrantyText)));
    }

    const InitSettings &m_settings;
    const InvoiceOptions &m_options;
    double m_rate;
    const ShopIdentity &m_shop;
    const ReportData &m_rows;
    const QList<InvoiceInstalment> &m_instalments;
    QString m_currency;
    TotalsBlock m_block;
    // Starts at zero and is filled by addUpTotals before any band is built.
    std::array<double, TotalsRowCount> m_printed{};
    ReportDefinition m_report;
    const CreditNoteHeading *m_creditNote = nullptr;
};

} // namespace

// The builder is a temporary, so the references it keeps only need to live until build() returns.
ReportDefinition invoiceReport(const InitSettings &settings, const InvoiceOptions &options,
                               double exchangeRate, const ShopIdentity &shop,
                               const ReportData &rows,
                               const QList<InvoiceInstalment> &instalments) {
    return InvoiceBuilder(settings, options, exchangeRate, shop, rows, instalments).build();
}

ReportDefinition creditNoteReport(const InitSettings &settings, const ShopIdentity &shop,
                                  const ReportData &rows, const CreditNoteHeading &heading) {
    // A credit note always shows serial numbers and component prices. It gets an exchange rate of
    // 0 and no instalments.
    InvoiceOptions options;
    options.serialNumbers = true;
    options.componentPrices = true;
    return InvoiceBuilder(settings, options, 0, shop, rows, {}).asCreditNote(heading).build();
}

// A receipt for a claim: logo and firm text, the title, one row per labelled fact, the warranty
// terms and two signature lines.
ReportDefinition claimReceiptReport(const ShopIdentity &shop, const QString &title,
                                    const QList<LabelledValue> &facts) {
    ReportDefinition report;
    report.title = title;
    const double width = report.contentWidth();
    // The firm text keeps its 60-point height below the logo instead of growing the header.
    ReportBand &header = report.addBand(Kind::PageHeader, 130);
    header.add(ReportElement::picture({0, 0, 396, 48.75}, shop.logo));
    ReportElement firm =
        ReportElement::richText({0, 56, width, 60}, plainAsRichText(shop.firmText));
    firm.stretches = false;
    header.add(firm);
    report.addBand(Kind::Title, 24)
        .add(ReportElement::label({0, 2, width, 16}, title, reportFont(11, true), centred));
    // Each fact on its own row; a long one (the fault) wraps and its row grows.
    for (const LabelledValue &fact : facts) {
        ReportBand &row = report.addBand(Kind::Summary, lineHeight + 2);
        ReportElement value = text({150, 0, width - 150, lineHeight}, fact.value);
        value.wordWrap = true;
        row.add(text({0, 0, 145, lineHeight}, fact.label, true)).add(value);
    }
    // The band is added even without terms, so the signature lines keep their distance from the
    // facts.
    ReportBand &terms = report.addBand(Kind::Summary, 10);
    if (!shop.warrantyText.trimmed().isEmpty())
        terms.add(ReportElement::richText({0, 8, width, 6}, plainAsRichText(shop.warrantyText)));
    // Two 200-point signature lines three lines down, one at the left edge and one ending at the
    // right edge.
    report.addBand(Kind::Summary, 4 * lineHeight)
        .add(ReportElement::horizontalLine(3 * lineHeight, 200))
        .add(lineAcross(width - 200, 3 * lineHeight, 200));
    addPageNumberFooter(report);
    return report;
}
