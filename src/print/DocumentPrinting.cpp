/*
 * Drives printing of receipts, invoices and credit notes: each print reads its rows through
 * DocumentData, builds the report and hands it to previewReport. For invoices, a setup dialog
 * first collects the comment, multiplier or exchange rate, manufacturers and warranty-end options.
 * Those choices decide the multiplier passed to DocumentData and the rate passed to invoiceReport.
 * printCreditNoteHere builds a temporary instance from the session's database and the stored
 * program settings.
 */
#include "print/DocumentPrinting.h"

#include "core/Errors.h"
#include "core/InitFile.h"
#include "core/Numbers.h"
#include "core/ProgramSettings.h"
#include "data/Session.h"
#include "print/DocumentData.h"
#include "print/DocumentReports.h"
#include "print/ListReports.h"
#include "print/PrintSetupDialog.h"
#include "print/ReportOutput.h"
#include "ui/Dialogs.h"
#include "ui/Messages.h"

#include <QSettings>

DocumentPrinting::DocumentPrinting(Database &db, const InitSettings &settings,
                                   QSettings &storedSettings, QString installationFolder)
    : m_db(db), m_settings(settings), m_storedSettings(storedSettings),
      m_installationFolder(std::move(installationFolder)) {}

void DocumentPrinting::printReceipt(int receiptId) {
    // The rows are read inside the callback passed to previewReport, so the report is built by
    // that call.
    previewReport([&] {
        const ReportData rows = DocumentData(m_db).receiptRows(receiptId);
        return PreparedReport::of(receiptReport(shopLogo(m_installationFolder), rows), rows);
    });
}

bool DocumentPrinting::printInvoice(int saleId) {
    DocumentData data(m_db);
    QString comment;
    // A failure reading the comment is shown and ends printing before the dialog opens.
    try {
        comment = data.saleComment(saleId);
    } catch (const MessageError &e) {
        kovrel::showError(e.message());
        return false;
    }
    PrintSetupDialog dialog(m_storedSettings);
    dialog.prepare(comment, m_settings.showMultiplier, m_settings.secondCurrency);
    // Cancelling the dialog prints nothing and returns false.
    if (Dialogs::current().execDialog(dialog) != QDialog::Accepted)
        return false;
    const InvoiceOptions options = dialog.options();
    // The multiplier multiplies every amount; with a second currency it is the exchange rate
    // of the second total instead.
    const bool multiplies =
        m_settings.showMultiplier && !m_settings.secondCurrency && !options.multiplier.isEmpty();
    // E.g. showMultiplier on, no second currency and "1.2" give multiplier 1.2 and rate 0. With a
    // second currency, "117.5" gives multiplier 1 and rate 117.5, and non-numeric text gives rate
    // 0.
    const double multiplier = multiplies ? options.multiplier.toDouble() : 1;
    const double rate = m_settings.secondCurrency && kovrel::isNumber(options.multiplier)
                            ? kovrel::toNumber(options.multiplier)
                            : 0;
    previewReport([&] {
        // The edited comment is stored as part of building the report, before the invoice rows are
        // read.
        data.storeSaleComment(saleId, options.commentText);
        const ReportData rows = data.invoiceRows(
            saleId, multiplier, options.manufacturers,
            options.warrantyEnds ? std::optional<int>(kovrel::shopWarrantyMonths(m_storedSettings))
                                 : std::nullopt);
        const QList<InvoiceInstalment> instalments = data.invoiceInstalments(saleId, multiplier);
        const auto [firm, warranty] = data.firmAndWarrantyTexts();
        const ShopIdentity shop{shopLogo(m_installationFolder), firm, warranty};
        return PreparedReport::of(invoiceReport(m_settings, options, rate, shop, rows, instalments),
                                  rows);
    });
    // True once the dialog was accepted and the report was handed to previewReport.
    return true;
}

void DocumentPrinting::printCreditNote(int creditNoteId) {
    DocumentData data(m_db);
    previewReport([&] {
        const ReportData rows = data.creditNoteRows(creditNoteId);
        const CreditNoteHeading heading = data.creditNoteHeading(creditNoteId);
        const auto [firm, warranty] = data.firmAndWarrantyTexts();
        const ShopIdentity shop{shopLogo(m_installationFolder), firm, warranty};
        return PreparedReport::of(creditNoteReport(m_settings, shop, rows, heading), rows);
    });
}

void DocumentPrinting::printCreditNoteHere(int creditNoteId) {
    // The program settings object is kept alive here because the temporary printer holds it by
    // reference.
    QSettings registry = kovrel::programSettings();
    DocumentPrinting(Session::instance().db(), initSettings(), registry,
                     Session::instance().folders().program)
        .printCreditNote(creditNoteId);
}
