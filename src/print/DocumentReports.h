#pragma once

#include "print/DocumentData.h"
#include "print/PrintSetupDialog.h"
#include "print/Report.h"

#include <QImage>

struct InitSettings;

// The texts and the logo every printed document of the shop carries.
struct ShopIdentity {
    QImage logo;
    QString firmText;     // the shop's name and address block (plain text, line breaks kept)
    QString warrantyText; // printed under an invoice's rows
};

// A goods receipt: one row of DocumentData::receiptRows per component.
ReportDefinition receiptReport(const QImage &logo, const ReportData &rows);

// An invoice or pro-forma invoice from DocumentData::invoiceRows, shaped by the settings file
// (tax mode, currency, region, second currency, net price and invoice-number lines) and the
// options chosen in the print setup. exchangeRate is the multiplier read as the rate of the
// second currency (used only when that is on). The instalment plan of a sale sold on
// instalments is printed after the totals. The printed totals add up from the amounts printed
// above them.
ReportDefinition invoiceReport(const InitSettings &settings, const InvoiceOptions &options,
                               double exchangeRate, const ShopIdentity &shop,
                               const ReportData &rows,
                               const QList<InvoiceInstalment> &instalments = {});

// A credit note from DocumentData::creditNoteRows: laid out like an invoice in the shop's tax
// mode, titled with its own number and the invoice's, with the amount in words and the reason.
ReportDefinition creditNoteReport(const InitSettings &settings, const ShopIdentity &shop,
                                  const ReportData &rows, const CreditNoteHeading &heading);

// A paper a customer takes home with a piece left for a claim: the firm, the title, the facts
// as label and value, and the shop's terms (the firm's warranty text) to sign under.
struct LabelledValue {
    QString label;
    QString value;
};
ReportDefinition claimReceiptReport(const ShopIdentity &shop, const QString &title,
                                    const QList<LabelledValue> &facts);

// "I slovima: " + the whole units in words + " i " + the hundredths + "/100", of the total as
// the amount format prints it.
QString amountInWordsLine(double printedTotal);
