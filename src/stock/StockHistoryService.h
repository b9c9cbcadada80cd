#pragma once

#include "data/Database.h"
#include "data/StockLedger.h"

#include <QDateTime>
#include <QList>
#include <QString>

// One movement of a component's stock as its history lists it.
struct StockMovementRow {
    qint64 ledgerId = 0;
    QDateTime time;
    StockCause cause = StockCause::Correction;
    int documentId = 0;
    int pieces = 0;
    int balanceAfter = 0;
    QString employeeName; // "first last"; empty when the employee is gone or none was named
};

// A component's movements, newest first, read a page at a time.
class StockHistoryService {
public:
    explicit StockHistoryService(Database &db);

    // The movements after `after` (nullptr: from the newest), at most `limit`.
    QList<StockMovementRow> movementsPage(int componentId, const StockMovementRow *after,
                                          int limit);

private:
    Database &m_db;
};

namespace stockledger {
// The language line naming a cause.
LanguageLine causeLine(StockCause cause);
// The document a row opens: a receipt or a sale, also one saved again; a deleted one none
// (a receipt rewritten keeps its old number on the rows that took its stock back, and opening
// it says it is gone).
enum class DocumentKind { None, Receipt, Sale };
DocumentKind documentKindOf(StockCause cause);
} // namespace stockledger
