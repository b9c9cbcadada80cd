#pragma once

#include "data/Database.h"
#include "data/StockLedger.h"
#include "receipt/Receipt.h"

#include <QList>
#include <optional>

// Goods receipts: storing, rewriting and deleting them with their stock changes, the
// price check before a save, and the reads of the entry screen and the overview.
//
// Stock moves through the stock ledger (stockledger::moveStock): relative, so receipts and
// sales saved at once on several workstations add up, with a ledger row per component and
// document; each changed component gets a new version stamp, so an edit of it that the
// components screen started before fails its stamp check.
class ReceiptService {
public:
    explicit ReceiptService(Database &db);

    // Stores a new receipt with the version stamp `stamp`, raises the stock of every row
    // and writes the prices confirmed for it. All or nothing. Returns the receipt number.
    int insertReceipt(const Receipt &receipt, int stamp);
    // Rewrites a stored receipt as a new one (a new number) in one transaction: refuses with
    // RowChangedError when it changed (260) or vanished (261) since rememberedStamp was read;
    // a refused or failed rewrite leaves the stored receipt and the stock as they were.
    int replaceReceipt(int receiptId, int rememberedStamp, const Receipt &receipt, int newStamp);
    // Takes the receipt's quantities off stock and deletes it while it still carries
    // seenStamp; RowChangedError 261 when another workstation deleted it already, 260 when
    // it rewrote it since it was read.
    void deleteReceipt(int receiptId, int seenStamp);

    // False while the catalogue has no component: a receipt needs one.
    bool anyComponentExists();
    // The stored rows, in the order they were entered.
    QList<ReceiptRow> loadReceiptRows(int receiptId);
    std::optional<StoredReceipt> readReceipt(int receiptId);
    // The header and the rows of a stored receipt at one moment; none when it is gone.
    std::optional<WholeReceipt> readWholeReceipt(int receiptId);
    // The rows whose price differs from their component's stored buy price.
    QList<PriceQuestion> priceQuestions(const QList<ReceiptRow> &rows);

    // The components a receipt row may take, of one group or of all (groupId -1234), also
    // inactive ones; with makerBeforeName "maker-name".
    LookupList componentChoices(int groupId, bool makerBeforeName);

    // The overview, newest receipt first: the page after `after` (nullptr: the first).
    QList<StoredReceipt> listReceiptsPage(const ReceiptFilter &filter, const StoredReceipt *after,
                                          int limit);
    // The row mode: the rows of the receipts after `after`'s receipt, whole receipts only,
    // at least `limit` lines unless the list ends.
    QList<ReceiptRowLine> listReceiptRowsPage(const ReceiptFilter &filter,
                                              const ReceiptRowLine *after, int limit);
    ReceiptTotals receiptTotals(const ReceiptFilter &filter);
    // The amount of every row the row mode lists.
    double rowsTotal(const ReceiptFilter &filter);

private:
    int writeReceipt(const Receipt &receipt, int stamp, StockCause cause);
    void raiseStock(int receiptId, const Receipt &receipt, StockCause cause);
    void writeRow(int receiptId, const ReceiptRow &row);
    void receiveSerials(int receiptId, const Receipt &receipt);
    void requireSerialsWhereAsked(const QList<ReceiptRow> &rows);
    void takeOffStock(int receiptId, const StockPosting &posting);
    void removeReceipt(int receiptId, int seenStamp, StockCause cause);
    QList<int> receiptIdsPage(const ReceiptFilter &filter, std::optional<int> before, int limit);

    Database &m_db;
};
