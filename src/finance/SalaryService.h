#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantList>

class Database;

// What the upper list of the salaries area shows.
enum class SalaryList {
    Fixed,      // every employee paid a fixed salary, with that salary; no period
    Percentage, // employees paid a percentage: their share of their sales in the period
    Turnover,   // every employee's sales in the period
};

struct SalaryFilter {
    SalaryList list = SalaryList::Fixed;
    QDate from; // the period counts from the start of its first day to the end of its last
    QDate to;
};

// One employee with his salary, share or turnover.
struct SalaryRow {
    int employeeId = 0;
    QString name; // first and last name
    double amount = 0;
    QVariantList sortValues;
};

struct PaymentFilter {
    static constexpr int allEmployees = -1234;

    int employeeId = allEmployees;
    QDate from; // a payment is listed when its whole period lies within these days
    QDate to;
};

// One recorded payment.
struct PaymentRow {
    int employeeId = 0;
    QString name;
    double amount = 0;
    QDateTime from;
    QDateTime to;
    QVariantList sortValues;
};

// A payment about to be recorded.
struct PaymentInput {
    int employeeId = PaymentFilter::allEmployees;
    double amount = 0;
    QDate from; // stored at 09:00:00, as entered, even when it ends before it starts
    QDate to;
};

// Salaries earned and paid. Pro-forma invoices never count.
class SalaryService {
public:
    SalaryService(Database &db, int creatorId) : m_db(db), m_creatorId(creatorId) {}

    QList<SalaryRow> salariesPage(const SalaryFilter &filter, const SalaryRow *after, int limit);
    QList<SalaryRow> salaries(const SalaryFilter &filter);

    QList<PaymentRow> paymentsPage(const PaymentFilter &filter, const PaymentRow *after, int limit);
    QList<PaymentRow> payments(const PaymentFilter &filter);

    // Refuses an "all employees" choice (150) and an amount that is not above 0 (143).
    void addPayment(const PaymentInput &payment);

private:
    Database &m_db;
    int m_creatorId;
};
