#pragma once

#include "print/Report.h"

class Database;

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
    ReportData invoiceRows(int saleId, double multiplier, bool withManufacturers);

    // The firm text and the warranty text kept for printed documents (empty when none).
    std::pair<QString, QString> firmAndWarrantyTexts();

    // The comment stored with a sale; writing it back replaces it.
    QString saleComment(int saleId);
    void storeSaleComment(int saleId, const QString &comment);

private:
    Database &m_db;
};
