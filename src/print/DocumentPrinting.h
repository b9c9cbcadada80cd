#pragma once

#include <QString>

class Database;
class QSettings;
struct InitSettings;

// Printing a stored goods receipt or sale: the rows are read, the document laid out and shown
// in the report preview. Failures are shown in the error box.
class DocumentPrinting {
public:
    DocumentPrinting(Database &db, const InitSettings &settings, QSettings &storedSettings,
                     QString installationFolder);

    void printReceipt(int receiptId);
    // Asks for the print options first; the comment typed there is stored with the sale.
    // Returns false when the user closed the options without printing.
    bool printInvoice(int saleId);
    void printCreditNote(int creditNoteId);
    // The credit note shown as this workstation prints: its settings, the session's database.
    static void printCreditNoteHere(int creditNoteId);

private:
    Database &m_db;
    const InitSettings &m_settings;
    QSettings &m_storedSettings;
    QString m_installationFolder;
};
