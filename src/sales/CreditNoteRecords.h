#pragma once

#include "sales/SaleCalculator.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

// The plain records of a credit note: goods of one invoice taken back.

// An invoice line as a return sees it: the pieces of one component sold at one unit price and
// rebate (lines alike on the invoice count as one), with what was taken back of them before.
struct ReturnableLine {
    int componentId = 0;
    QString componentName;
    double unitPrice = 0;
    double rebatePercent = 0;
    double buyPrice = 0; // of one piece when sold
    int sold = 0;
    int returned = 0;
    QStringList soldSerials;     // the serial numbers on the invoice's lines
    QStringList returnedSerials; // those already taken back

    int returnable() const { return sold - returned; }
    bool sameLineAs(int component, double price, double rebate) const {
        return componentId == component && unitPrice == price && rebatePercent == rebate;
    }
};

// An invoice with what can still be taken back of it.
struct ReturnableInvoice {
    int saleId = 0;
    QString invoiceNumber; // the number printed on it (its id when numbers are not asked)
    QDate invoiceDate;
    QString customerName;
    double total = 0;
    double refunded = 0; // the totals of its credit notes so far
    QList<ReturnableLine> lines;
};

// A line of a credit note: pieces of one invoice line taken back.
struct CreditNoteLine {
    int componentId = 0;
    double unitPrice = 0;
    double rebatePercent = 0;
    int quantity = 0;
    bool backToStock = true; // false: a faulty piece, which stays out of stock
    QStringList serials;
};

// A credit note about to be stored.
struct CreditNoteDraft {
    int saleId = 0;
    QString number;
    QDate date;
    QString reason;
    bool refundAsClaim = false; // false: paid back in cash now
    QList<CreditNoteLine> lines;
};

struct SavedCreditNote {
    int creditNoteId = 0;
    StoredSaleAmounts amounts;
};

// One credit note of a list.
struct CreditNoteRow {
    int creditNoteId = 0;
    QString number;
    QDateTime date;
    int saleId = 0;
    QString invoiceNumber;
    QString customerName;
    QString employeeName;
    QString reason;
    bool refundAsClaim = false;
    double total = 0;
    double profit = 0;
};

// The choices of the credit-note list.
struct CreditNoteFilter {
    std::optional<QDateTime> from;
    std::optional<QDateTime> to;
    QString customerName; // contained anywhere in the copied name, letter case ignored
};
