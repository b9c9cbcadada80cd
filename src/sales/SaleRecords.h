#pragma once

#include "sales/SaleCalculator.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

// The plain records a sale travels in between the sale screen, the sales overview and the
// sale service.

// One line of a sale: a component sold in one sale row.
struct SaleLineRecord {
    int componentId = 0;
    int quantity = 0;
    double unitPrice = 0;     // stored unrounded
    double rebatePercent = 0; // rabatStavka, stored unrounded
    QString serialNumbers;    // the serial numbers of the pieces, free text
    // The buy price when the line was sold, stored with it so the sale's profit stays what it
    // was; a line of an older database reads back the component's price of today.
    double buyPrice = 0;

    // Read back with a stored sale: the component as it is now.
    QString componentName;
    int groupId = 0;
    int stock = 0;
};

// One instalment of table rate.
struct InstalmentRecord {
    int number = 0; // brojRate, from 1
    QDate dueDate;
    double amount = 0;
    bool paid = false;

    bool operator==(const InstalmentRecord &) const = default;
};

// The customer data a sale carries (copied into the document).
struct SaleCustomer {
    static constexpr int none = -1234; // no customer chosen from the list

    int id = none;
    int stamp = 0; // the version stamp read when the customer was chosen
    QString name, address, city, phone, vatNumber, domesticTaxNumber;
};

// A sale document with its lines and instalments: what the save takes and a load gives.
struct SaleDocument {
    static constexpr int newSaleId = -1;

    int id = newSaleId;
    // The version stamp read with a stored sale; a re-save is refused when it changed.
    int stamp = 0;
    QDate saleDate;
    QDate dueDate; // stored as payed_date of an unpaid sale
    bool paid = false;
    bool proForma = false;
    SaleCustomer customer;
    QString configName;    // the configuration sold, empty for none
    QString invoiceNumber; // out_sifra, empty when numbers are not asked
    QString comment;
    QString printComment; // komentar, read back only (the printed documents write it)
    StoredSaleAmounts amounts;
    QList<SaleLineRecord> lines;
    QList<InstalmentRecord> instalments;

    // Read back only.
    int sellerId = 0;

    bool isStored() const { return id != newSaleId; }
};

// What the user answered before the save: whether the customer record is written.
enum class CustomerAnswer { LeaveCustomers, StoreCustomer };

// What a save gives back.
struct SavedSale {
    int saleId = 0;
    int customerId = SaleCustomer::none; // the stored customer, none when not written or chosen
    int stamp = 0;                       // the document's new version stamp
};

// The invoice and pro-forma numbers in use. A series is the text around the last run of digits
// of the latest sale's number ("2026/" and "" in "2026/17"); `invoice` and `proForma` are the
// highest numbers of their series, whatever their date, and the next ones follow them, keeping
// the width of their digits. Empty when there is none, or when the number holds no digits.
struct LastInvoiceNumbers {
    QString invoice;
    QString proForma;
    QString nextInvoice;
    QString nextProForma;
};

// A component a sale takes more pieces of than the stock holds (counting the pieces a re-saved
// sale gives back first).
struct StockShortage {
    int componentId = 0;
    QString componentName;
    int wanted = 0;
    int inStock = 0;

    bool operator==(const StockShortage &) const = default;
};

// A sale found by a serial number of a piece sold.
struct SerialNumberHit {
    int saleId = 0;
    QDate saleDate;
    QString customerName;
    QString componentName;
    QString serialNumbers;
    bool proForma = false;
};
