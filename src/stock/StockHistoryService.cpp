/*
 * Reads one component's stock ledger a page at a time, newest first, and maps ledger causes to
 * their language lines and document kinds. movementsPage pages by ledger id: each page ends at the
 * lowest id it returned, and the next page asks only for ids below that one.
 */
#include "stock/StockHistoryService.h"

#include <QSqlQuery>

namespace {

// %1 becomes an extra condition on the ledger id for every page after the first, or nothing for
// the first; the LEFT JOIN keeps movements whose employee row is missing.
const QString movementsSql = QStringLiteral(
    "SELECT l.ledger_id, l.date_enter, l.cause, l.f_document_id, l.pieces, l.balance_after, "
    "e.first_name, e.last_name FROM stock_ledger l LEFT JOIN employee e "
    "ON e.employee_id=l.f_employee_id WHERE l.f_comp_id=:component%1 "
    "ORDER BY l.ledger_id DESC LIMIT :limit");

StockMovementRow movementFrom(const QSqlQuery &query) {
    StockMovementRow row;
    row.ledgerId = query.value(0).toLongLong();
    row.time = SqlDialect::fromDbDate(query.value(1));
    // The stored number is cast straight to StockCause; a number outside the enum reaches
    // causeLine's fallback.
    row.cause = static_cast<StockCause>(query.value(2).toInt());
    // A NULL document id reads as 0, which the list shows as an empty cell.
    row.documentId = query.value(3).toInt();
    row.pieces = query.value(4).toInt();
    row.balanceAfter = query.value(5).toInt();
    // A missing employee gives two empty names; trimming drops the lone space, so only a first
    // name shows without a trailing space and no employee gives an empty text.
    row.employeeName = (query.value(6).toString() + u' ' + query.value(7).toString()).trimmed();
    return row;
}

} // namespace

StockHistoryService::StockHistoryService(Database &db) : m_db(db) {}

QList<StockMovementRow>
StockHistoryService::movementsPage(int componentId, const StockMovementRow *after, int limit) {
    QVariantMap params{{"component", componentId}, {"limit", limit}};
    QString before;
    if (after) {
        // Ledger ids are unique and the query orders by them, so asking for ids below the last
        // shown one neither repeats nor skips a row between pages.
        before = QStringLiteral(" AND l.ledger_id<:before");
        params.insert(QStringLiteral("before"), after->ledgerId);
    }
    QList<StockMovementRow> rows;
    QSqlQuery query = m_db.run(movementsSql.arg(before), params);
    while (query.next())
        rows.append(movementFrom(query));
    return rows;
}

LanguageLine stockledger::causeLine(StockCause cause) {
    switch (cause) {
    case StockCause::OpeningBalance:
        return LanguageLine::CauseOpeningBalance;
    case StockCause::Receipt:
        return LanguageLine::CauseReceipt;
    case StockCause::ReceiptChange:
        return LanguageLine::CauseReceiptChange;
    case StockCause::ReceiptDeletion:
        return LanguageLine::CauseReceiptDeletion;
    case StockCause::Sale:
        return LanguageLine::CauseSale;
    case StockCause::SaleChange:
        return LanguageLine::CauseSaleChange;
    case StockCause::SaleDeletion:
        return LanguageLine::CauseSaleDeletion;
    case StockCause::CreditNote:
        return LanguageLine::CauseCreditNote;
    case StockCause::Stocktake:
        return LanguageLine::CauseStocktake;
    case StockCause::Correction:
        return LanguageLine::CauseCorrection;
    case StockCause::Import:
        return LanguageLine::CauseImport;
    case StockCause::ImportUndo:
        return LanguageLine::CauseImportUndo;
    case StockCause::Claim:
        return LanguageLine::WarrantyClaim;
    }
    // Reached only for a stored number outside the enum; such rows are labelled as corrections.
    return LanguageLine::CauseCorrection;
}

stockledger::DocumentKind stockledger::documentKindOf(StockCause cause) {
    switch (cause) {
    case StockCause::Receipt:
    case StockCause::ReceiptChange:
        // A change to a receipt or a sale still points at that document; every other cause gives
        // None, so its rows open nothing.
        return DocumentKind::Receipt;
    case StockCause::Sale:
    case StockCause::SaleChange:
        return DocumentKind::Sale;
    default:
        return DocumentKind::None;
    }
}
