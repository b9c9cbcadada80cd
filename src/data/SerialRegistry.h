#pragma once

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

class Database;

// Every piece known by its serial number is a row of serial_numbers: one per serial number of
// a component (a unique index holds it across workstations), with where it came from, where
// it went and its warranties; serial_events keeps its story. Receipts, sales, credit notes and
// claims move pieces only through these functions, inside their own write transaction.
namespace serialregistry {

// The stored numbers of a piece's state.
enum class Status {
    InStock = 0,
    Sold = 1,
    OnClaim = 2, // brought back faulty: at the shop or at the supplier
    Gone = 3,    // kept by the supplier, replaced by another piece
    Faulty = 4,  // taken back faulty and kept out of stock
};

// The stored numbers of what happened to a piece.
enum class Event {
    Received = 0,
    Sold = 1,
    SaleUndone = 2,
    Returned = 3, // taken back with a credit note
    ClaimStep = 4,
    ReplacedBy = 5,
    Replaces = 6,
};

// A piece as serial_numbers holds it; dates invalid where none.
struct Piece {
    int id = 0;
    int componentId = 0;
    QString serial;
    Status status = Status::InStock;
    int receiptId = 0;
    int saleId = 0;
    QDateTime soldDate;
    QDateTime warrantyUntil; // the customer's
    QDateTime supplierWarrantyUntil;
};

std::optional<Piece> findPiece(Database &db, int componentId, const QString &serial);
std::optional<Piece> pieceById(Database &db, int serialId);
// The pieces of every component with the serial number (letter case ignored).
QList<Piece> piecesWithSerial(Database &db, const QString &serial);
// The number of the piece's latest claim; empty when none.
QString claimNumberOf(Database &db, int serialId);

// Who did it and by which document, as the story shows it.
struct Posting {
    int documentId = 0;
    QString documentText; // the supplier, the customer and invoice, the claim's number...
    QDateTime when;
    int employeeId = 0;
};

// The serial numbers of a text as typed on a sale line: separated by blanks, commas or
// semicolons.
QStringList serialsIn(const QString &text);

// Receiving: a new piece in stock per serial number; a number the component already has is
// refused (719). A piece of the receipt being rewritten (detachReceipt) is taken over.
void receive(Database &db, int receiptId, int componentId, const QStringList &serials,
             const QDateTime &supplierWarrantyUntil, const Posting &posting);
// Before a receipt's rows are removed: its pieces are set aside for the rewrite to take over.
void detachReceipt(Database &db, int receiptId);
// After the rewrite (or for a deleted receipt): the set-aside pieces still in stock go; those
// sold, on a claim or gone keep their story without a receipt.
void dropDetached(Database &db);

// Selling: brings the pieces of a stored sale to `wanted` (per component, the serial numbers
// of its lines). Pieces no longer on it go back to stock (one on a claim is refused, 718);
// new ones must be in stock (717 sold, 718 on a claim, 753 otherwise). A serial number the
// shop never received becomes a piece sold (the screen asked before). Serial numbers taken
// back with a credit note stay taken back.
void syncSale(Database &db, int saleId, const QMap<int, QStringList> &wanted,
              const QDateTime &customerWarrantyFrom, const QMap<int, int> &warrantyMonths,
              const Posting &posting);

// Taken back with a credit note: back in stock, or kept out of stock as faulty.
void takeBack(Database &db, int saleId, int componentId, const QStringList &serials,
              bool backToStock, const Posting &posting);

// The customer's warranty in months of each component: its own, else its group's, else the
// shop's.
QMap<int, int> customerWarrantyMonths(Database &db, const QList<int> &componentIds, int shopMonths);

// The serial numbers of the component's pieces in stock, oldest received first.
QStringList inStock(Database &db, int componentId, int limit = 500);

// The serial numbers among `serials` that no piece of the component has.
QStringList unknownSerials(Database &db, int componentId, const QStringList &serials);

void addEvent(Database &db, int serialId, Event event, const Posting &posting);

} // namespace serialregistry
