#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantList>

class Database;

// The choices of the sold-components overview.
struct SoldComponentsFilter {
    // The orders of the sort list, by its entries.
    enum Sort { Unsorted = 0, ByName = 1, ByAmount = 2, ByDate = 3, ByQuantity = 4 };

    QDate from; // the first day counts from 00:00:00, the last day to its end
    QDate to;
    QString name;         // contained anywhere in the component's name, letter case ignored
    bool perSale = false; // one line per sold line, with its sale, instead of per component
    int sort = Unsorted;
};

// One component with what was sold of it, or (per sale) one line of one sale.
struct SoldComponentRow {
    int componentId = 0;
    QString componentName;
    QString nameSortKey;
    qint64 quantity = 0;
    double amount = 0; // quantity x unit price of the stored lines
    // Per sale only:
    int saleId = 0;
    QDateTime saleDate;
    double price = 0;
};

// The choices of the monthly overview.
struct MonthlyFilter {
    static constexpr int allEmployees = -1234;

    int year = 2000;
    int firstMonth = 0; // 1..12; 0: no bound
    int lastMonth = 0;
    int employeeId = allEmployees;
    bool perEmployee = false;
    bool perDay = false;
};

// Turnover and profit of one month (and employee, and day, when the list is split so).
struct MonthlyRow {
    int month = 0;
    QDate day;            // valid per day only
    int employeeId = 0;   // per employee only
    QString employeeName; // last and first name, per employee only
    double turnover = 0;
    double profit = 0;
    QVariantList sortValues; // where the row stands in the list's order
};

// Reads the overviews of stored sales. Pro-forma invoices never count. Both lists come a
// page at a time from grouped queries that the sale-date index narrows to the period.
class OverviewService {
public:
    explicit OverviewService(Database &db) : m_db(db) {}

    // The exact bounds of a range of days: from 00:00:00.000 of the first day to
    // 23:59:59.999 of the last one.
    static QDateTime rangeStart(const QDate &day);
    static QDateTime rangeEnd(const QDate &day);

    QList<SoldComponentRow> soldComponentsPage(const SoldComponentsFilter &filter,
                                               const SoldComponentRow *after, int limit);
    QList<SoldComponentRow> soldComponents(const SoldComponentsFilter &filter);
    // The sum of the amounts of every listed line.
    double soldComponentsTotal(const SoldComponentsFilter &filter);

    QList<MonthlyRow> monthlyPage(const MonthlyFilter &filter, const MonthlyRow *after, int limit);
    QList<MonthlyRow> monthly(const MonthlyFilter &filter);
    // Turnover and profit per month under the same filters, however the list is split: the
    // bars of the chart.
    QList<MonthlyRow> monthlyTotals(MonthlyFilter filter);

private:
    Database &m_db;
};
