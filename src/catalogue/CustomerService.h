#pragma once

#include <QList>
#include <QString>
#include <optional>

class Database;

// One row of table customers, with the turnover the list computes.
struct CustomerRecord {
    static constexpr int newCustomerId = -1234;

    int id = newCustomerId;
    QString name, address, postCode, city, country, phone, mobile, fax, email, contactPerson,
        vatNumber, domesticTaxNumber, comment;
    bool active = true;
    int stamp = 0;
    // Sum of the customer's documents, pro-forma invoices included; none without documents.
    std::optional<double> turnover;
};

Q_DECLARE_TYPEINFO(CustomerRecord, Q_RELOCATABLE_TYPE);

// The fields the customer list can search at the start of: entry 0 searches nothing.
enum class CustomerSearchField { None = 0, Name = 1, VatNumber = 2, City = 3, Contact = 4 };

// What the customer list shows: customers whose chosen field starts with text.
struct CustomerSearch {
    QString text;
    CustomerSearchField field = CustomerSearchField::None;
    bool activeOnly = false;
};

// Reads and writes the customer register. Customers are not cached by other workstations,
// so their writes leave the change table alone.
class CustomerService {
public:
    explicit CustomerService(Database &db) : m_db(db) {}

    // The page of the list after `after` (nullptr: the first page), at most limit rows:
    // customers whose chosen field starts with the text (letter case ignored), by name, with
    // their turnover.
    QList<CustomerRecord> searchCustomersPage(const CustomerSearch &search,
                                              const CustomerRecord *after, int limit);
    // Every row of that list.
    QList<CustomerRecord> searchCustomers(const QString &text, CustomerSearchField field,
                                          bool activeOnly);
    // The stored customer, or a record with newCustomerId when there is none.
    CustomerRecord readCustomer(int id);

    // Adds the customer with a fresh stamp; returns the new id.
    int insertCustomer(const CustomerRecord &customer);
    // Changes customer.id whose stamp was read as rememberedStamp; returns the new stamp.
    int updateCustomer(const CustomerRecord &customer, int rememberedStamp);
    // Refused while any sale or pro-forma names the customer.
    void deleteCustomer(int id, int seenStamp);

private:
    Database &m_db;
};
