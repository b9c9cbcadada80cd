#pragma once

#include "data/Database.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QSet>

// The stock ledger: every change of a component's stock is one row of stock_ledger with the
// pieces moved, the balance after it, why it moved and by which document. The stock of a
// component always equals the sum of its rows, and each balance equals the running sum up
// to its row; checking both is what verifying the stock means.

// Why stock moved. The numbers are stored; a new cause takes a new number.
enum class StockCause {
    OpeningBalance = 0, // the stock a database had when it got its ledger
    Receipt = 1,
    ReceiptChange = 2, // a stored receipt rewritten: the old one out, the new one in
    ReceiptDeletion = 3,
    Sale = 4,
    SaleChange = 5, // a stored sale saved again: the difference of its lines
    SaleDeletion = 6,
    CreditNote = 7,
    Stocktake = 8,
    Correction = 9, // the stock typed on the components screen
    Import = 10,
    ImportUndo = 11,
    Claim = 12, // a replacement from the supplier in, or a piece handed to the customer out
};

// Who moved stock and by which document (0 when none: a correction, an opening balance).
struct StockPosting {
    StockCause cause = StockCause::Correction;
    int documentId = 0;
    int employeeId = 0;
};

namespace stockledger {

// Inside a write transaction: adds the pieces (negative to take) to each component's stock,
// gives each a fresh stamp and appends its ledger row with the balance after, one statement
// of each per batch of components. Changes are relative, so workstations moving the same
// component at once all count. Components with zero pieces are left alone. Returns how many
// components moved: fewer than asked when another workstation deleted some.
int moveStock(Database &db, const QMap<int, int> &piecesByComponent, const StockPosting &posting);

// Inside a write transaction, right after a stamped write of the whole row that set the
// component's stock itself (a new component, a correction on the components screen, an
// import or its undo): appends the ledger row of that change of `pieces`, with the stock now
// stored as the balance. Nothing when pieces is 0.
void recordStockSet(Database &db, int componentId, int pieces, const StockPosting &posting);

// The ids among `ids` that no component has (any more).
QSet<int> missingComponents(Database &db, const QList<int> &ids);

// The rows that give every component with stock its opening balance, for a database that had
// stock before it had a ledger; the time is the parameter :moment.
QString openingBalancesSql(const SqlDialect &dialect);

} // namespace stockledger
