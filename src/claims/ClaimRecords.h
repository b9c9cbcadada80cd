#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

// The plain records of warranty claims and of a serial number's story.

// The stored numbers of a claim's steps, in their order.
enum class ClaimStatus {
    Received = 0,
    Checked = 1,
    SentToSupplier = 2,
    BackFromSupplier = 3,
    HandedBack = 4,
};

// What the supplier did with a piece sent to it.
enum class ClaimOutcome {
    None = 0,
    Repaired = 1,
    Replaced = 2, // with a new piece of the same component
    Credited = 3, // the supplier credits the shop and keeps the piece
    Refused = 4,  // out of the supplier's warranty, or no fault found
};

// A faulty piece brought to the counter.
struct ClaimDraft {
    QString number;
    QDate date;
    QString serial;
    int componentId = 0; // 0: the one piece with the serial number (the sold one when several)
    QString fault;
    QString accessories;
    QString customerName; // empty: the invoice's customer
    QString customerPhone;
};

// How the customer gets a piece back.
struct HandOver {
    QDate date;
    // A piece taken from stock in place of the faulty one; empty: the claim's own piece (or
    // the supplier's replacement).
    QString serialFromStock;
};

struct Claim {
    int id = 0;
    int stamp = 0;
    QString number;
    ClaimStatus status = ClaimStatus::Received;
    ClaimOutcome outcome = ClaimOutcome::None;
    int serialId = 0;
    QString serial;
    int componentId = 0;
    QString componentName;
    int saleId = 0;
    QString customerName;
    QString customerPhone;
    QString fault;
    QString accessories;
    bool inWarranty = false;
    QDate warrantyUntil; // the customer's; invalid when none
    int supplierId = 0;
    QString supplierName;
    bool supplierInWarranty = false;
    QDate supplierWarrantyUntil;
    QString replacementSerial;
    QDateTime received, checked, sent, back, handed;
};

// One event of a piece's story, newest last.
struct SerialStoryEvent {
    QDateTime when;
    QString text; // what happened, as the loaded language says it
    enum class Document { None, Receipt, Sale, CreditNote, Claim } document = Document::None;
    int documentId = 0;
};

// A piece found by its serial number.
struct SerialStory {
    int serialId = 0;
    QString serial;
    int componentId = 0;
    QString componentName;
    QString status; // as the loaded language says it
    int receiptId = 0;
    QString supplierName;
    QDate receivedOn;
    QDate supplierWarrantyUntil;
    int saleId = 0;
    QString customerName;
    QDate soldOn;
    QDate warrantyUntil;
    QList<SerialStoryEvent> events;
};

// The choices of the claim lists.
struct ClaimFilter {
    bool openOnly = true;
    int supplierId = 0;  // 0: every supplier
    int waitingDays = 0; // > 0: only claims at the supplier for longer than that
    QDate today;         // the day the age counts to
};
