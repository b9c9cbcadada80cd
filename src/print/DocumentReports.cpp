#include "print/DocumentReports.h"

#include "core/AmountFormat.h"
#include "core/InitFile.h"
#include "core/Numbers.h"
#include "lang/LanguageTable.h"
#include "print/AmountInWords.h"
#include "print/ReportText.h"

#include <QDateTime>
#include <QLocale>
#include <QTextDocument>
#include <cmath>

namespace {

using kovrel::lang;
using Kind = ReportBand::Kind;

constexpr double lineHeight = 13;
constexpr Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
constexpr Qt::Alignment centred = Qt::AlignHCenter | Qt::AlignVCenter;

QString pageText(int page) {
    return lang(115) + u' ' + QString::number(page);
}

QString dateText(const QVariant &value) {
    const QDateTime when = value.toDateTime();
    return when.isValid() ? QLocale().toString(when.date(), QLocale::ShortFormat) : QString();
}

QString titled(int line, const QString &value) {
    return lang(line) + QStringLiteral(" ") + value;
}

ReportElement amountField(const QRectF &box, const QString &column, bool bold = false) {
    ReportElement element = ReportElement::field(box, column, reportFont(8, bold), right);
    element.format = printedAmount;
    return element;
}

ReportElement priceField(const QRectF &box, const QString &column, const QString &currency,
                         bool bold = false) {
    ReportElement element = ReportElement::field(box, column, reportFont(8, bold), right);
    element.format = [currency](const QString &text) { return printedPrice(text, currency); };
    return element;
}

ReportElement text(const QRectF &box, const QString &value, bool bold = false,
                   Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter) {
    return ReportElement::label(box, value, reportFont(8, bold), alignment);
}

QString plainAsRichText(const QString &plain) {
    return Qt::convertFromPlainText(plain, Qt::WhiteSpaceNormal);
}

ReportElement lineAcross(double left, double top, double length) {
    ReportElement line = ReportElement::horizontalLine(top, length);
    line.rect.moveLeft(left);
    return line;
}

void addPageNumberFooter(ReportDefinition &report) {
    report.addBand(Kind::PageFooter, lineHeight)
        .add(ReportElement::pageNumber({report.contentWidth() - 120, 0, 120, lineHeight}, pageText,
                                       reportFont(8)));
}

} // namespace

ReportDefinition receiptReport(const QImage &logo, const ReportData &rows) {
    ReportDefinition report;
    report.title = lang(116) + u' ' + rows.value(0, "In_id").toString();
    const double width = report.contentWidth();
    report.addBand(Kind::PageHeader, 54)
        .add(ReportElement::picture({0, 0, 396, 48.75}, logo))
        .add(ReportElement::pageNumber({width - 120, 0, 120, lineHeight}, pageText, reportFont(8)));

    ReportBand &title = report.addBand(Kind::Title, 6 * lineHeight + 8);
    ReportElement box = text({0, 0, 300, 4 * lineHeight + 6}, QString());
    box.background = QColor(240, 240, 240);
    title.add(box)
        .add(text({4, 2, 292, lineHeight}, titled(117, rows.value(0, "Company_name").toString()),
                  true))
        .add(text({4, 2 + lineHeight, 292, lineHeight},
                  titled(12, rows.value(0, "Address").toString())))
        .add(text({4, 2 + 2 * lineHeight, 292, lineHeight},
                  titled(13, rows.value(0, "City").toString())))
        .add(text({4, 2 + 3 * lineHeight, 292, lineHeight},
                  titled(14, rows.value(0, "Phone").toString())))
        .add(text({320, 2, 220, lineHeight}, titled(116, rows.value(0, "In_id").toString()), true));
    const bool unpaid = rows.value(0, "payed").toString() == QLatin1String("f");
    if (unpaid)
        title.add(text({320, 2 + lineHeight, 220, lineHeight},
                       lang(104) + dateText(rows.value(0, "payed_date"))));

    ReportBand &titles = report.addBand(Kind::ColumnHeader, lineHeight + 6);
    titles.onEveryPage = true;
    titles.add(ReportElement::horizontalLine(1, width))
        .add(text({0, 3, 260, lineHeight}, lang(103), true))
        .add(text({265, 3, 60, lineHeight}, lang(107), true, right))
        .add(text({330, 3, 100, lineHeight}, lang(108), true, right))
        .add(text({435, 3, 105, lineHeight}, QStringLiteral("Cena"), true, right))
        .add(ReportElement::horizontalLine(lineHeight + 5, width));

    report.addBand(Kind::Detail, lineHeight)
        .add(ReportElement::field({0, 0, 260, lineHeight}, "Comp_name", reportFont(8)))
        .add(ReportElement::field({265, 0, 60, lineHeight}, "col", reportFont(8), right))
        .add(amountField({330, 0, 100, lineHeight}, "price"))
        .add([&] {
            ReportElement rowTotal = ReportElement::computed(
                {435, 0, 105, lineHeight},
                [](const ReportContext &row) {
                    return QString::number(
                        row.value("col").toDouble() * row.value("price").toDouble(), 'g', 17);
                },
                reportFont(8), right);
            rowTotal.format = printedAmount;
            return rowTotal;
        }());

    report.addBand(Kind::Summary, 5 * lineHeight)
        .add(ReportElement::horizontalLine(2, width))
        .add(text({300, 6, 130, lineHeight}, lang(16), true, right))
        .add(amountField({435, 6, 105, lineHeight}, "Suma", true))
        .add(text({0, 2 * lineHeight + 6, 250, lineHeight}, lang(118)))
        .add(ReportElement::horizontalLine(4 * lineHeight + 6, 250));
    addPageNumberFooter(report);
    return report;
}

namespace {

// The rows of the invoice's totals block: a title, a percentage and an amount each.
struct TotalsRow {
    QString title;
    QString percentColumn; // empty: no percentage printed
    QString amountColumn;  // empty: no amount printed
    bool bold = false;
};

struct TotalsBlock {
    TotalsRow subtotal{lang(109) + u':', {}, "sumaDelova"};
    TotalsRow tax{lang(155) + u':', "porez", "porezSuma"};
    TotalsRow withTax{lang(159) + u':', {}, "porezAndSuma"};
    TotalsRow discount{lang(156) + u':', "rabat", "rabatSuma"};
    TotalsRow total{lang(288), {}, "Suma", true};
    bool separatorLine = true;
    bool atPageFoot = false;
};

// The titles and fields of the block in the shop's tax mode (settings lines 11, 15, 20).
TotalsBlock totalsBlockFor(const InitSettings &settings) {
    TotalsBlock block;
    if (settings.taxMode == 1) {
        block.subtotal.title = lang(287);
        block.tax = {lang(283), "vat", "vatIznos"};
        block.withTax.title = lang(286);
        block.discount = {};
        if (settings.vatAddedMarker == 1) {
            block.subtotal = {block.withTax.title, {}, "porezAndSumaBelgija"};
            block.withTax = {};
            block.separatorLine = false;
            block.atPageFoot = true;
        }
    } else if (settings.taxMode == 2) {
        block.subtotal.title = lang(297) + u':';
        block.tax = {lang(294) + u':', "gst", "gstSuma"};
        block.withTax = {lang(295) + u':', "pst", "pstSuma"};
        block.discount = {lang(296) + u':', "discount", "discountSuma"};
        block.separatorLine = false;
    } else if (settings.swapRebateAndTax) {
        block.tax = {lang(156) + u':', "rabat", "rabatSuma"};
        block.discount = {lang(155) + u':', "porez", "porezSuma"};
        block.withTax = {lang(335) + u':', {}, "rabatAndSuma"};
    }
    if (settings.regionCode == QLatin1String("rs"))
        block.tax.title = QStringLiteral("Porez (PDV):");
    return block;
}

QString percentText(const QVariant &value) {
    const double percent = value.toDouble();
    return percent == 0 ? QString() : kovrel::numberToEditText(percent) + u'%';
}

// "I slovima: " + the whole units in words + " i " + the hundredths + "/100".
QString amountInWordsLine(double total) {
    const double rounded = std::round(total * 100) / 100;
    const double whole = std::trunc(rounded);
    const int hundredths = static_cast<int>(std::llround(std::fabs(rounded - whole) * 100));
    AmountInWords words;
    words.setLanguage(AmountInWords::Serbian);
    words.setSeparator(QStringLiteral(" "));
    words.setMinusName(QStringLiteral("minus"));
    words.setNumber(static_cast<long double>(whole));
    return QStringLiteral("I slovima: ") + words.text() + QStringLiteral(" i ") +
           QString::number(hundredths) + QStringLiteral("/100");
}

class InvoiceBuilder {
public:
    InvoiceBuilder(const InitSettings &settings, const InvoiceOptions &options, double exchangeRate,
                   const ShopIdentity &shop, const ReportData &rows)
        : m_settings(settings), m_options(options), m_rate(exchangeRate), m_shop(shop),
          m_rows(rows), m_currency(settings.currencyText) {}

    ReportDefinition build() {
        m_report.title = invoiceTitle() + u' ' + invoiceNumber();
        addHeader();
        addColumnTitles();
        addRows();
        addTotals();
        addWarranty();
        addPageNumberFooter(m_report);
        return m_report;
    }

private:
    QVariant first(const QString &column) const { return m_rows.value(0, column); }
    double width() const { return m_report.contentWidth(); }
    bool proForma() const { return first("predracun").toBool(); }
    bool kz() const {
        return m_settings.secondCurrency && m_settings.secondCurrencyLabel.compare(
                                                QLatin1String("KZ"), Qt::CaseInsensitive) == 0;
    }

    QString invoiceTitle() const {
        return !proForma() || m_settings.invoiceNumbers ? lang(116) : lang(151);
    }
    QString invoiceNumber() const {
        if (proForma() && !m_settings.invoiceNumbers)
            return {};
        return m_settings.invoiceNumbers ? first("out_sifra").toString()
                                         : first("Out_id").toString();
    }
    QString unpaidNotice() const {
        if (proForma() || first("payed").toString() != QLatin1String("f"))
            return {};
        return lang(104) + QStringLiteral(": ") + dateText(first("payed_date"));
    }

    void addHeader() {
        const double logoWidth = 426.75; // 569 x 65 screen pixels, centred
        ReportBand &header = m_report.addBand(Kind::PageHeader, 190);
        header.add(
            ReportElement::picture({(width() - logoWidth) / 2, 0, logoWidth, 48.75}, m_shop.logo));
        ReportElement firm =
            ReportElement::richText({0, 56, 260, 100}, plainAsRichText(m_shop.firmText));
        firm.stretches = false;
        header.add(firm);

        QStringList customer = {titled(11, first("Customer_name").toString()),
                                titled(12, first("Customer_address").toString()),
                                titled(13, first("Customer_city").toString()),
                                titled(106, dateText(first("Date_enter"))),
                                titled(347, first("customer_vatNumber").toString())};
        const QString pdvNumber = first("customer_pdvNumber").toString();
        customer << (pdvNumber.isEmpty() ? QString() : titled(362, pdvNumber)) << unpaidNotice();
        ReportElement box = text({290, 56, 250, 7 * lineHeight + 6}, QString());
        box.background = QColor(240, 240, 240);
        header.add(box);
        for (int i = 0; i < customer.size(); ++i)
            header.add(text({294, 59 + i * lineHeight, 242, lineHeight}, customer.at(i), i == 0));

        const double numberTop = 56 + 7 * lineHeight + 14;
        const QString reference =
            kz() ? lang(353) + kovrel::formatAmount(first("Suma").toDouble()) : QString();
        header.add(text({0, numberTop, 200, lineHeight}, QStringLiteral("ref: ") + reference))
            .add(ReportElement::label({150, numberTop, 240, 16},
                                      invoiceTitle() + u' ' + invoiceNumber(), reportFont(11, true),
                                      centred));
    }

    // Component, serial numbers, group, net price, quantity, price.
    void addColumnTitles() {
        ReportBand &titles = m_report.addBand(Kind::ColumnHeader, lineHeight + 6);
        titles.add(ReportElement::horizontalLine(1, width()))
            .add(text({0, 3, 170, lineHeight}, lang(103), true))
            .add(text({172, 3, 90, lineHeight}, m_options.serialNumbers ? lang(236) : QString(),
                      true))
            .add(text({264, 3, 90, lineHeight}, lang(31), true))
            .add(text({356, 3, 60, lineHeight}, m_settings.printNetPrice ? lang(352) : QString(),
                      true, right))
            .add(text({418, 3, 40, lineHeight}, lang(173), true, right))
            .add(text({460, 3, 80, lineHeight}, m_options.componentPrices ? lang(278) : QString(),
                      true, right))
            .add(ReportElement::horizontalLine(lineHeight + 5, width()));
    }

    void addRows() {
        ReportBand &row = m_report.addBand(Kind::Detail, lineHeight);
        row.add(ReportElement::field({0, 0, 170, lineHeight}, "Comp_name", reportFont(8)));
        if (m_options.serialNumbers)
            row.add(ReportElement::field({172, 0, 90, lineHeight}, "serijskiBroj", reportFont(8)));
        row.add(ReportElement::field({264, 0, 90, lineHeight}, "group_name", reportFont(8)));
        if (m_settings.printNetPrice)
            row.add(amountField({356, 0, 60, lineHeight}, "samoCena"));
        row.add(ReportElement::field({418, 0, 40, lineHeight}, "col", reportFont(8), right));
        if (m_options.componentPrices)
            row.add(priceField({460, 0, 80, lineHeight}, "Sell_price", m_currency));
    }

    void addTotalsRow(ReportBand &band, double top, const TotalsRow &row) {
        if (row.title.isEmpty() && row.amountColumn.isEmpty())
            return;
        band.add(ReportElement::label({300, top, 130, lineHeight}, row.title,
                                      reportFont(8, row.bold), right));
        if (!row.percentColumn.isEmpty())
            band.add(text({432, top, 30, lineHeight}, percentText(first(row.percentColumn)), false,
                          right));
        if (!row.amountColumn.isEmpty())
            band.add(
                priceField({464, top, 76, lineHeight}, row.amountColumn, m_currency, row.bold));
    }

    void addTotals() {
        TotalsBlock block = totalsBlockFor(m_settings);
        const bool recapitulation = m_settings.regionCode == QLatin1String("rs");
        ReportBand &band =
            m_report.addBand(Kind::Summary, 7 * lineHeight + (recapitulation ? 50 : 8));
        band.atPageFoot = block.atPageFoot;
        band.add(ReportElement::horizontalLine(2, width()));
        if (m_options.comment) {
            ReportElement comment =
                ReportElement::label({0, 6, 229, 61}, m_options.commentText,
                                     reportFont(8, false, true), Qt::AlignLeft | Qt::AlignTop);
            comment.wordWrap = true;
            band.add(comment);
        }
        QString secondTotal;
        if (m_settings.secondCurrency)
            secondTotal = m_settings.secondCurrencyLabel + u' ' +
                          kovrel::formatAmount(m_rate * first("Suma").toDouble());
        if (kz()) { // the second currency's total takes the place of the main total
            block.total.amountColumn.clear();
        }
        double top = 6;
        addTotalsRow(band, top, block.subtotal);
        addTotalsRow(band, top += lineHeight, block.tax);
        if (block.separatorLine)
            band.add(lineAcross(300, top + lineHeight + 1, width() - 300));
        addTotalsRow(band, top += lineHeight + 2, block.withTax);
        addTotalsRow(band, top += lineHeight, block.discount);
        addTotalsRow(band, top += lineHeight, block.total);
        if (kz())
            band.add(ReportElement::label({432, top, 108, lineHeight}, secondTotal,
                                          reportFont(8, true), right));
        else if (!secondTotal.isEmpty())
            band.add(text({300, top + lineHeight, 240, lineHeight}, secondTotal, false, right));
        if (recapitulation)
            addRecapitulation(band, top + 2 * lineHeight + 4);
    }

    void addRecapitulation(ReportBand &band, double top) {
        ReportElement box = text({0, top, width(), 3 * lineHeight + 6}, QString());
        box.background = QColor(225, 225, 225);
        band.add(box)
            .add(text({4, top + 2, width() - 8, lineHeight},
                      QStringLiteral("REKAPITULACIJA POREZA NA DODATNU VRIJEDNOST PO TARIFAMA:")))
            .add(text({4, top + 2 + lineHeight, width() - 8, lineHeight},
                      QStringLiteral("Ukupan porez po tarifi 1 (POREZ 17%  17%):           ") +
                          kovrel::formatAmount(first("sumaDelova").toDouble()) +
                          QStringLiteral("        ") +
                          kovrel::formatAmount(first("porezSuma").toDouble())))
            .add(text({4, top + 2 + 2 * lineHeight, width() - 8, lineHeight},
                      amountInWordsLine(first("Suma").toDouble())));
    }

    void addWarranty() {
        if (m_shop.warrantyText.trimmed().isEmpty())
            return;
        m_report.addBand(Kind::Summary, 10)
            .add(ReportElement::richText({0, 4, width(), 6}, plainAsRichText(m_shop.warrantyText)));
    }

    const InitSettings &m_settings;
    const InvoiceOptions &m_options;
    double m_rate;
    const ShopIdentity &m_shop;
    const ReportData &m_rows;
    QString m_currency;
    ReportDefinition m_report;
};

} // namespace

ReportDefinition invoiceReport(const InitSettings &settings, const InvoiceOptions &options,
                               double exchangeRate, const ShopIdentity &shop,
                               const ReportData &rows) {
    return InvoiceBuilder(settings, options, exchangeRate, shop, rows).build();
}
