#pragma once

#include "print/Report.h"

#include <QDate>
#include <QHash>
#include <optional>

class Database;

// One instalment of a sale sold on instalments, as the invoice prints it.
struct InvoiceInstalment {
    int number = 0;
    QDate dueDate;
    double amount = 0;
    bool paid = false;
};

// What a printed credit note says besides an invoice's rows: its number, the invoice it refers
// to and why the goods came back.
struct CreditNoteHeading {
    QString number;
    QString invoiceNumber;
    QDate invoiceDate;
    QString reason;
};

// The rows of printed documents, read for one receipt or one sale.
class DocumentData {
public:
    explicit DocumentData(Database &db) : m_db(db) {}

    // One row per received component: In_id, Company_name, Address, City, Phone, payed,
    // payed_date, Suma, Comp_name, col, price.
    ReportData receiptRows(int receiptId);

    // One row per sold component with the sale's header and totals repeated on every row.
    // Every amount is multiplied by `multiplier` (1 for none); quantities and percentages are
    // not. With manufacturers, a component's maker's name is put in front of its name.
    // With the shop's warranty months given, each line's component name is followed by its
    // warranty end.
    ReportData invoiceRows(int saleId, double multiplier, bool withManufacturers,
                           std::optional<int> shopWarrantyMonths = std::nullopt);
    QDate warrantyEnd(int saleId, int componentId, const QDate &saleDate, int shopMonths);

    // A credit note's rows, in the columns of invoiceRows.
    ReportData creditNoteRows(int creditNoteId);
    CreditNoteHeading creditNoteHeading(int creditNoteId);

    // The sale's instalments in their order (none for a sale paid at once); amounts are
    // multiplied by `multiplier` as the invoice's other amounts are.
    QList<InvoiceInstalment> invoiceInstalments(int saleId, double multiplier);

    // The firm text and the warranty text kept for printed documents (empty when none).
    std::pair<QString, QString> firmAndWarrantyTexts();

    // The comment stored with a sale; writing it back replaces it.
    QString saleComment(int saleId);
    void storeSaleComment(int saleId, const QString &comment);

private:
    // Each component's warranty end on the sale's lines.
    QHash<int, QDate> lineWarrantyEnds(int saleId, int shopMonths);

    Database &m_db;
};
