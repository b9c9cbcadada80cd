/*
 * Keeps the entry screen's rows and a total that moves step by step rather than being summed
 * again. Storing a row adds quantity times price and taking one out for editing subtracts it.
 * Deleting the edited row leaves the total alone, because its amount already left.
 */
#include "receipt/ReceiptDraft.h"

void ReceiptDraft::clear() {
    open(0, {});
}

void ReceiptDraft::open(double storedTotal, const QList<DraftRow> &rows) {
    m_rows = rows;
    m_total = storedTotal;
    m_editedRow = noRow;
}

void ReceiptDraft::storeRow(const DraftRow &row) {
    m_total += row.amount();
    if (isEditing())
        m_rows[m_editedRow] = row;
    else
        m_rows.append(row);
    m_editedRow = noRow;
}

const DraftRow &ReceiptDraft::takeRowForEditing(int index) {
    m_editedRow = index;
    // Example: rows 2×10 and 1×5 give 25; taking row 0 leaves 5, and storing it back as 3×10 makes
    // 35.
    m_total -= m_rows.at(index).amount();
    return m_rows.at(index);
}

void ReceiptDraft::deleteEditedRow() {
    if (!isEditing())
        return;
    m_rows.removeAt(m_editedRow);
    m_editedRow = noRow;
}

QList<ReceiptRow> ReceiptDraft::receiptRows() const {
    QList<ReceiptRow> rows;
    for (const DraftRow &draft : m_rows) {
        ReceiptRow row;
        row.componentId = draft.componentId;
        row.componentName = draft.listText;
        row.quantity = draft.quantity;
        row.price = draft.price;
        row.serials = draft.serials;
        rows.append(row);
    }
    return rows;
}
