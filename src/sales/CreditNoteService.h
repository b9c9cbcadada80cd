#pragma once

#include "core/Errors.h"
#include "sales/CreditNoteRecords.h"
#include "sales/SaleCalculator.h"

#include <QHash>
#include <QList>
#include <QMap>

class Database;

// A stored invoice that has a credit note refused a delete or a re-save that would drop what
// went back: the screen offers a new credit note instead.
class InvoiceCreditedError : public UserError {
public:
    using UserError::UserError;
};

// Takes goods of a stored invoice back with a credit note: its own number, the invoice it
// refers to, the lines taken back at the invoice's amounts, the serial numbers, the refund
// paid in cash or left as a claim in the debts, and the pieces back in stock through the
// ledger.
//
// The caps hold between workstations: the invoice is claimed first, then every cap is checked
// inside the same transaction: no line above what was sold less what was taken back, no serial
// number not sold on the invoice or taken back before (also held by a unique index), no refund
// above what is left of the invoice.
class CreditNoteService {
public:
    CreditNoteService(Database &db, int userId, TaxSettings taxSettings);

    // The invoice with what can still be taken back; UserError for a pro-forma invoice,
    // RowChangedError 261 when it is gone.
    ReturnableInvoice returnableInvoice(int saleId);
    // The next number of the credit notes' series ("1" for the first one).
    QString nextNumber();
    // The amounts of the draft as the save would store them, without storing anything.
    StoredSaleAmounts draftAmounts(const CreditNoteDraft &draft);
    SavedCreditNote save(const CreditNoteDraft &draft);

    QList<CreditNoteRow> creditNotesOf(int saleId);
    QList<CreditNoteRow> listPage(const CreditNoteFilter &filter, const CreditNoteRow *after,
                                  int limit);
    QList<CreditNoteRow> listAll(const CreditNoteFilter &filter);

    // Inside a write transaction that re-saves a stored invoice with a credit note: refuses
    // (695) lines that would hold fewer pieces of an invoice line than it holds now.
    static void refuseFewerThanReturned(Database &db, int saleId,
                                        const QList<CreditNoteLine> &newLines);
    // Inside a write transaction that deletes a stored invoice: refused (694) with a credit
    // note.
    static void refuseDeletingCredited(Database &db, int saleId);

private:
    struct InvoiceFacts {
        bool proForma = false;
        QString number;
        QDateTime date;
        int sellerId = 0;
        int customerId = 0;
        QString customerName, customerAddress, customerCity, vatNumber, domesticTaxNumber;
        StoredSaleAmounts amounts;
    };
    InvoiceFacts invoiceFacts(int saleId);
    QList<ReturnableLine> returnableLines(int saleId);
    StoredSaleAmounts amountsOf(const CreditNoteDraft &draft, const InvoiceFacts &invoice,
                                const QList<ReturnableLine> &lines);
    // The sums of the invoice's credit notes' amounts.
    StoredSaleAmounts creditedSoFar(int saleId);
    void refuseBeyondCaps(const CreditNoteDraft &draft, const QList<ReturnableLine> &lines,
                          const InvoiceFacts &invoice, double refund);
    int writeNote(const CreditNoteDraft &draft, const InvoiceFacts &invoice,
                  const StoredSaleAmounts &amounts);
    void writeLines(int noteId, const CreditNoteDraft &draft, const QList<ReturnableLine> &lines);
    int writeClaim(const CreditNoteDraft &draft, const InvoiceFacts &invoice, double refund);

    Database &m_db;
    int m_userId;
    TaxSettings m_taxSettings;
};
