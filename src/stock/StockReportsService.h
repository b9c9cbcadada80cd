#pragma once

#include "data/Database.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

// The value of one group's stock at the buy price.
struct StockValueRow {
    int groupId = 0;
    QString groupName;
    int pieces = 0;
    double value = 0;
};

// A component with stock that has not sold for a while.
struct DeadStockRow {
    int componentId = 0;
    QString name;
    QString groupName;
    int stock = 0;
    double buyPrice = 0;
    QDate lastSale; // invalid: never sold
    double value() const { return stock * buyPrice; }
};

// A component at or below its minimum stock, with what to order from whom.
struct OrderLine {
    int componentId = 0;
    QString name;
    int supplierId = 0; // the company of its last receipt; 0 when it was never received
    QString supplierName;
    int stock = 0;
    int minStock = 0;
    int maxStock = 0;
    int toOrder = 0; // up to the maximum (the minimum when no maximum is set)
    double buyPrice = 0;
};

// What the stock is worth, what to order and what does not sell. Stock below zero has no
// value on the shelf and counts as none.
class StockReportsService {
public:
    explicit StockReportsService(Database &db);

    // Per group, by name: the stock now, or as it stood at the end of a past day (the stock
    // now less every ledger movement after that day), valued at today's buy prices.
    QList<StockValueRow> stockValueByGroup(std::optional<QDate> day = std::nullopt);
    // The day of the ledger's first row: a past day before it shows no stock.
    QDate ledgerStart();
    // Components with stock and no sale (pro-forma invoices aside) since `days` days before
    // `today`, by name.
    QList<DeadStockRow> deadStock(int days, const QDate &today);
    // Active components with a minimum stock, at or below it, by supplier and name.
    QList<OrderLine> orderProposal();

private:
    Database &m_db;
};
