#pragma once

#include "data/StockLedger.h"
#include "lang/LanguageLine.h"
#include "sales/SaleRecords.h"
#include "sales/SalesOverviewService.h"

#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QString>
#include <optional>
#include <utility>

class Database;

// Stores, loads and deletes sale documents: the document row (comp_out), its lines
// (comp_out_data), its instalments (rate), the customer record when the user wants it, and
// the stock the lines take. A pro-forma invoice is stored like a sale but never moves stock.
//
// Every write runs in one transaction: a save that is refused or fails leaves the stored
// sale, its customer and the stock exactly as they were. Questions are asked before: the
// save takes the answers.
class SaleService {
public:
    // userId: the logged-in employee, written as the seller of a new sale (a re-saved one
    // keeps its seller) and as the customer's creator.
    SaleService(Database &db, int userId);

    // The question to ask before saving: language line 341 (store as a new customer) or 342
    // (update the chosen customer); none when the customer name is empty, or when the chosen
    // customer's texts are still as they were when chosen (`asChosen`): nothing to update.
    static std::optional<LanguageLine> customerQuestionLine(const SaleDocument &sale,
                                                            const SaleCustomer &asChosen = {});

    // Saves a new sale (sale.id newSaleId) or re-saves a stored one under its id. A re-save
    // is refused with RowChangedError (261 gone, 260 changed) when the stored document's stamp
    // is no longer sale.stamp, and with UserError when a stored sale is to become a pro-forma.
    // Refuses no lines (263), an invoice number another document carries (360), a component
    // (191) or a chosen customer (476) another workstation deleted, and an update of the
    // chosen customer that another workstation changed since it was chosen (260).
    SavedSale saveSale(const SaleDocument &sale, CustomerAnswer answer);
    // The components the sale would take below zero, as the stock stands now; none for a
    // pro-forma. The screen asks before saving them.
    QList<StockShortage> stockShortages(const SaleDocument &sale);
    // The serial numbers of the sale's lines that the shop never received, as "serial" and
    // component name; none for a pro-forma. The screen asks before selling them.
    QList<std::pair<QString, QString>> unknownSerials(const SaleDocument &sale);
    // The serial numbers of the component's pieces in stock, to pick from at the sale.
    QStringList serialsInStock(int componentId);
    // With the shop's setting on, a save that would leave a stock below zero is refused with
    // the component and its stock, checked inside the save's transaction.
    void setRefuseSalesBeyondStock(bool refuse) { m_refuseBeyondStock = refuse; }
    // The customer's warranty in months of components whose own and group's are not set.
    void setShopWarrantyMonths(int months) { m_shopWarrantyMonths = months; }
    // Deletes the document with its lines and instalments and returns its stock (unless it
    // is a pro-forma), while it still carries seenStamp: RowChangedError 261 when it is gone,
    // 260 when another workstation re-saved it since it was read.
    void deleteSale(int saleId, int seenStamp);
    // Deletes exactly the pro-forma invoices the sales overview lists for the filter, with
    // their lines and instalments; returns how many documents went.
    int deleteProFormas(const SalesOverviewFilter &listed);

    // The stored document with its lines and instalments; RowChangedError 261 when gone.
    SaleDocument loadSale(int saleId);

    // Invoice numbers: invoices and pro-formas share one number space; letter case ignored.
    LastInvoiceNumbers lastInvoiceNumbers();
    // The highest number of the series `number` belongs to, among every document's numbers.
    QString highestInSeriesOf(const QString &number);
    QString storedInvoiceNumber(int saleId);
    // True when another document than exceptSaleId carries the number (after trimming); an
    // empty number is never taken.
    bool isInvoiceNumberTaken(const QString &number, int exceptSaleId = SaleDocument::newSaleId);

private:
    // What a re-save or delete needs of the stored document; RowChangedError 261 when gone.
    struct StoredFacts {
        bool proForma = false;
        QString invoiceNumber;
        int sellerId = 0;
    };
    // What the document row is written with besides the screen's fields.
    struct DocumentFacts {
        int sellerId = 0;
        int customerId = 0;
        int stamp = 0;
        bool keepsItsNumber = false; // a re-save that keeps the stored invoice number
    };
    // A component's name and stock as the connection sees them.
    struct ComponentStock {
        QString name;
        int number = 0;
    };
    StoredFacts storedFacts(int saleId);
    // The components of the ids that exist, read in batches.
    QHash<int, ComponentStock> componentStock(const QList<int> &ids);
    void takeStock(const QList<SaleLineRecord> &lines, const QMap<int, int> &returned,
                   const StockPosting &posting);
    void refuseMissingOrBeyondStock(const QList<SaleLineRecord> &lines,
                                    const QMap<int, int> &pieces);
    void requireComponentsExist(const QList<SaleLineRecord> &lines);
    // Deletes the lines and instalments; returns the pieces of each component the lines held
    // (none for a pro-forma invoice, which took no stock).
    QMap<int, int> removeContent(int saleId, bool proForma);
    int writeCustomer(const SaleCustomer &customer);
    // The chosen customer's id, refused with its line when another workstation deleted it.
    int requireChosenCustomer(const SaleCustomer &customer);
    int writeDocument(const SaleDocument &sale, const DocumentFacts &facts);
    void writeLines(int saleId, const SaleDocument &sale, const QMap<int, int> &returned,
                    const StockPosting &posting);
    void writeInstalments(int saleId, const QList<InstalmentRecord> &instalments);
    void sellPieces(int saleId, const SaleDocument &sale);
    QList<SaleLineRecord> loadLines(int saleId);
    QList<InstalmentRecord> loadInstalments(int saleId);

    Database &m_db;
    int m_userId;
    bool m_refuseBeyondStock = false;
    int m_shopWarrantyMonths = 0;
};
