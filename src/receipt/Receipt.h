#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// A component's buy and sell price, as the new-price dialog confirms them.
struct ComponentPrices {
    double buyPrice = 0;
    double sellPrice = 0;
};

// One row of a goods receipt: a quantity of a component at a buy price per unit.
struct ReceiptRow {
    int componentId = 0;
    QString componentName; // as the component list showed it
    int quantity = 0;
    double price = 0;
    // Prices the user confirmed for the component; written with the stock change.
    std::optional<ComponentPrices> newPrices;
    // The serial numbers of the pieces received, one per piece scanned or typed.
    QStringList serials;

    double amount() const { return quantity * price; }
};

// A goods receipt as the entry screen hands it to the service.
struct Receipt {
    int creatorId = 0;
    int companyId = 0;
    QDateTime receiptDate;
    // The payment date of a paid receipt is its receipt date; an unpaid one is due then.
    QDateTime dueDate;
    bool paid = false;
    double total = 0; // the running total of the screen
    QList<ReceiptRow> rows;
    // The supplier's warranty on this delivery in months; 0: the supplier's usual one.
    int supplierWarrantyMonths = 0;

    // The date stored in payed_date.
    QDateTime paymentDate() const { return paid ? receiptDate : dueDate; }
};

// The header of a stored receipt, as the overview lists it and the entry screen opens it.
struct StoredReceipt {
    int id = 0;
    QDateTime receiptDate;
    double total = 0;
    int companyId = 0;
    QString companyName;
    bool paid = false;
    QDateTime paymentDate;
    int creatorId = 0;
    QString creatorName; // "last first"
    int stamp = 0;
    int supplierWarrantyMonths = 0; // 0: the supplier's usual warranty
};

// A stored receipt with its rows, read as they were committed together.
struct WholeReceipt {
    StoredReceipt header;
    QList<ReceiptRow> rows;
};

// A receipt row whose price differs from the component's stored buy price: the new-price
// question asked before the receipt is saved.
struct PriceQuestion {
    int rowIndex = 0;
    QString componentName;
    ComponentPrices storedPrices;
};

// The choices of the receipt overview.
struct ReceiptFilter {
    static constexpr int allCompanies = -1234;

    int companyId = allCompanies;
    std::optional<QDateTime> from; // receipt dates from and including
    std::optional<QDateTime> to;   // up to and including
    bool unpaidOnly = false;
};

// One line of the overview's row mode: a row of a listed receipt.
struct ReceiptRowLine {
    StoredReceipt receipt;
    QString componentName;
    int quantity = 0;
    double price = 0;
};

// The number of receipts a filter lists and their total.
struct ReceiptTotals {
    int count = 0;
    double total = 0;
};
