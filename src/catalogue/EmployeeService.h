#pragma once

#include "data/Employee.h"

#include <QList>
#include <QString>
#include <QVariant>

class Database;

// What the employee list shows: a text searched anywhere inside one column, a sort
// column and whether only active employees are listed. Columns are the choice-list
// columns (" username ", " first_name ", ...); anything else stands for the user name.
struct EmployeeSearch {
    QString text;
    QString searchColumn;
    QString sortColumn;
    bool activeOnly = false;
};

// One row of the employee list: the employee (without password) and its value of the list
// order, where the next page starts.
struct EmployeeListRow {
    Employee employee;
    QVariant sortValue;
};

// Reads and writes table employee. Passwords are kept only as hashes: a stored employee
// never gives its password back, and an empty password on update keeps the stored one. A save
// is refused (UserError) without a user name, first and last name, with a password of spaces
// only, or with a negative salary (above 100 when it is a percentage).
class EmployeeService {
public:
    explicit EmployeeService(Database &db) : m_db(db) {}

    // The page of the list after `after` (nullptr: the first page), at most limit rows,
    // ordered by the sort column and then the id. password() is always empty, stamp() is
    // the row's version stamp.
    QList<EmployeeListRow> listEmployeesPage(const EmployeeSearch &search,
                                             const EmployeeListRow *after, int limit);
    // Every employee of the list in list order (exports, tests).
    QList<Employee> searchEmployees(const EmployeeSearch &search);
    // The stored employee (empty password), or an id of 0 when there is none.
    Employee readEmployee(int employeeId);

    // Adds the employee with a hash of its password and stamp() as version stamp; returns
    // the new id.
    int insertEmployee(const Employee &employee);
    // Changes employee id() whose version stamp was read as stamp(); returns the new stamp.
    // A user can never change his own active flag.
    int updateEmployee(const Employee &employee);
    void deleteEmployee(int employeeId, int seenStamp);

    // The only columns that may be pasted into the list query.
    static QString searchableColumn(const QString &column);

private:
    static void requireValidEntries(const Employee &employee, bool isNew);
    void requireFreeUsername(const Employee &employee, int exceptId);
    void requireAnotherAdministrator(int employeeId);
    void requireNotReferenced(int employeeId);

    Database &m_db;
};
