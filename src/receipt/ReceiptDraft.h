#pragma once

#include "receipt/Receipt.h"

#include <QList>
#include <QString>
#include <QStringList>

// One row of the receipt on the entry screen, with the texts the user typed.
struct DraftRow {
    int componentId = 0;
    QString listText; // the component as its list showed it
    int quantity = 0;
    double price = 0;
    QString priceText;   // as typed, or the stored price as edit text
    QStringList serials; // one per piece scanned or typed; fewer than pieces, or none

    double amount() const { return quantity * price; }
};

// The receipt being entered: its rows, the row taken out for editing and the running
// total. The total changes with each step (a row stored adds its amount, a row taken out
// for editing takes it off) and is never recomputed from the rows, so that the total of a
// stored receipt opened again starts from its stored amount.
class ReceiptDraft {
public:
    static constexpr int noRow = -1;

    // An empty receipt, or a stored one with its stored total and rows.
    void clear();
    void open(double storedTotal, const QList<DraftRow> &rows);

    const QList<DraftRow> &rows() const { return m_rows; }
    bool isEmpty() const { return m_rows.isEmpty(); }
    double total() const { return m_total; }
    // The row taken out for editing; noRow while a new row is entered.
    int editedRow() const { return m_editedRow; }
    bool isEditing() const { return m_editedRow != noRow; }

    // Appends the row, or puts it back in place of the row being edited; adds its amount.
    void storeRow(const DraftRow &row);
    // Takes a row out for editing: its amount leaves the total until it is stored again.
    const DraftRow &takeRowForEditing(int index);
    // Drops the row being edited; its amount already left the total.
    void deleteEditedRow();

    // The rows as the service stores them.
    QList<ReceiptRow> receiptRows() const;

private:
    QList<DraftRow> m_rows;
    int m_editedRow = noRow;
    double m_total = 0;
};
