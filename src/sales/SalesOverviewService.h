#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

class Database;

// The choices of the sales overview as plain values.
struct SalesOverviewFilter {
    static constexpr int noCustomer = -1234;

    bool proFormas = false; // list pro-forma invoices instead of sales
    int customerId = noCustomer;
    QString customerName; // contained anywhere in the stored name, letter case ignored
    QString customerCity;
    QString configName;
    std::optional<QDateTime> from; // sale dates within, either end optional
    std::optional<QDateTime> to;
    bool unpaidOnly = false; // documents stored as not paid, whatever their instalments
    QString serialNumber;    // a serial number of a piece sold on the document
};

// One document of the overview.
struct SalesOverviewRow {
    int saleId = 0;
    QDateTime saleDate;
    QString employeeName; // last and first name of the seller
    QString configName;
    QString paidFlag; // "t" or "f"
    QDate paidDate;
    double total = 0;
    QString customerName;
    QString customerCity;
    std::optional<double> unpaid; // the unpaid instalments; none without any
    double profit = 0;
    bool proForma = false;
};

// The sums of every document the filter lists.
struct SalesOverviewTotals {
    int count = 0;
    double total = 0;
    double unpaid = 0;
    double profit = 0;
};

// Reads the stored sale documents for the sales overview, a page at a time by sale date.
// Documents whose seller is no longer an employee are not listed.
class SqlDialect;

class SalesOverviewService {
public:
    explicit SalesOverviewService(Database &db) : m_db(db) {}

    // Refuses (78) a range whose end lies before its start.
    static void checkRange(const SalesOverviewFilter &filter);
    // The statement giving the ids of exactly the documents the list shows for the filter.
    static QString listedIdsQuery(const SqlDialect &dialect, const SalesOverviewFilter &filter,
                                  QVariantMap &params);

    QList<SalesOverviewRow> listPage(const SalesOverviewFilter &filter,
                                     const SalesOverviewRow *after, int limit);
    QList<SalesOverviewRow> listAll(const SalesOverviewFilter &filter);
    SalesOverviewTotals totals(const SalesOverviewFilter &filter);

private:
    Database &m_db;
};
