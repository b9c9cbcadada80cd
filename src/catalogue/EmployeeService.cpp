/*
 * Implements the employee register on top of Database. List pages are built as keyset-paged SQL
 * whose search and sort columns always pass through searchableColumn before being pasted in.
 * Insert and update first apply requireValidEntries and hash any typed password outside the
 * transaction. Inside m_db.inTransaction they then check the user name, write the row and call
 * stampTableChange with the EMPLOYEE name. Update and delete hand the caller's stamp to
 * updateStamped or deleteStamped. Delete also refuses administrators and any employee whose id
 * appears in a kreiraoId column.
 */
#include "catalogue/EmployeeService.h"

#include "core/Errors.h"
#include "data/Database.h"
#include "data/KeysetPage.h"
#include "data/PasswordHash.h"
#include "data/Session.h"
#include "data/SqlDialect.h"
#include "data/TextSql.h"
#include "lang/LanguageLine.h"
#include "lang/LanguageTable.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

namespace {

const QString employeeTable = QStringLiteral("employee");
const QString idColumn = QStringLiteral("employee_id");
// stampedName is the name handed to stampTableChange after every insert, update and delete.
const QString stampedName = QStringLiteral("EMPLOYEE");

// Counts active administrators other than the given id; scalar returns the count, which
// requireAnotherAdministrator reads as an int.
constexpr auto otherAdministratorsSql = "SELECT count(*) AS broj FROM employee WHERE admin=1 "
                                        "AND aktivan=1 AND employee_id<>:employee_id";
constexpr auto deleteSql = "DELETE FROM employee WHERE employee_id=:employee_id";
// Yields a row only when the employee exists with admin=1, so deleteEmployee only tests whether
// firstRow found anything.
constexpr auto isAdministratorSql =
    "SELECT admin FROM employee WHERE employee_id=:employee_id AND admin=1";

// The columns of the list query, read by position; the list order's value follows them.
// The password hash never leaves the table through the list.
const QString listColumns = QStringLiteral(
    "employee_id, username, first_name, last_name, address, phone, city, email, note, plata, "
    "procenat, admin, aktivan, random");
// listEmployeesPage appends the sort column after the fourteen list columns, so it lands at
// zero-based position 14 and is returned as the row's sortValue.
constexpr int sortValueColumn = 14;

// Reads one list row by position in listColumns order. The password is never set here, random
// becomes the stamp, and admin and aktivan count as true for any non-zero value.
EmployeeListRow listRowFromQuery(const QSqlQuery &query) {
    Employee e;
    e.setId(query.value(0).toInt());
    e.setUsername(query.value(1).toString());
    e.setFirstName(query.value(2).toString());
    e.setLastName(query.value(3).toString());
    e.setAddress(query.value(4).toString());
    e.setPhone(query.value(5).toString());
    e.setCity(query.value(6).toString());
    e.setEmail(query.value(7).toString());
    e.setNote(query.value(8).toString());
    e.setSalary(query.value(9).toDouble());
    e.setPercentageFlag(query.value(10).toInt());
    e.setAdmin(query.value(11).toInt() != 0);
    e.setActive(query.value(12).toInt() != 0);
    e.setStamp(query.value(13).toInt());
    return {e, query.value(sortValueColumn)};
}

// Text columns are NOT NULL: an empty field is stored as an empty text.
QString notNull(const QString &text) {
    // A null QString becomes an empty non-null one, so the column receives an empty text rather
    // than NULL.
    return text.isNull() ? QStringLiteral("") : text;
}

// Columns written on insert and update alike (password and active flag are decided apart).
QVariantMap personColumns(const Employee &employee) {
    // Keys are column names. Text fields pass through notNull, admin is stored as 1 or 0, and
    // procenat receives the raw flag.
    return {{"username", notNull(employee.username())},
            {"first_name", notNull(employee.firstName())},
            {"last_name", notNull(employee.lastName())},
            {"address", notNull(employee.address())},
            {"phone", notNull(employee.phone())},
            {"city", notNull(employee.city())},
            {"email", notNull(employee.email())},
            {"note", notNull(employee.note())},
            {"plata", employee.salary()},
            {"procenat", employee.percentageFlag()},
            {"admin", employee.admin() ? 1 : 0}};
}

} // namespace

// Whitelist for names pasted into SQL. Surrounding spaces are trimmed, so " username " from the
// choice list matches. Any unknown name, the empty one included, falls back to username, the first
// entry.
QString EmployeeService::searchableColumn(const QString &column) {
    static const QStringList allowed = {"username", "first_name", "last_name", "address", "note"};
    const QString name = column.trimmed();
    return allowed.contains(name) ? name : allowed.first();
}

QList<EmployeeListRow> EmployeeService::listEmployeesPage(const EmployeeSearch &search,
                                                          const EmployeeListRow *after, int limit) {
    const SqlDialect &dialect = m_db.dialect();
    // Orders by the chosen column and then employee_id, so rows with equal sort values still keep
    // one fixed order across pages.
    const KeysetOrder order(
        {textsql::orderBy(dialect, {employeeTable, searchableColumn(search.sortColumn)})},
        idColumn);
    // The next page starts after the last row's sort value and id; without a row the default
    // cursor starts from the beginning.
    const PageCursor cursor =
        after ? PageCursor::after({after->sortValue}, after->employee.id()) : PageCursor{};
    QStringList conditions;
    QVariantMap params;
    const QString text = search.text.trimmed();
    // An empty or all-space text adds no text condition; otherwise contains adds its own condition
    // and binds the text into params.
    if (!text.isEmpty())
        conditions << textsql::contains(dialect,
                                        {employeeTable, searchableColumn(search.searchColumn)},
                                        QStringLiteral("field_name"), text, params);
    if (search.activeOnly)
        conditions << QStringLiteral("aktivan=1");
    // The keyset condition comes after the search and active filters and binds its values into the
    // same params map.
    conditions << order.condition(cursor, params);
    // Selects the list columns plus the first sort column, read back at sortValueColumn;
    // orderBy(limit) supplies the ordering and the row limit.
    const QString sql = QStringLiteral("SELECT %1, %2 FROM employee WHERE ")
                            .arg(listColumns, order.sortColumns().first()) +
                        conditions.join(QStringLiteral(" AND ")) + order.orderBy(limit);
    QList<EmployeeListRow> rows;
    QSqlQuery query = m_db.run(sql, params);
    while (query.next())
        rows.append(listRowFromQuery(query));
    return rows;
}

QList<Employee> EmployeeService::searchEmployees(const EmployeeSearch &search) {
    QList<Employee> employees;
    // The lambda serves readEveryPage one page at a time with the same search; the sort values are
    // then dropped and only the employees kept, in list order.
    const auto rows = readEveryPage<EmployeeListRow>([&](const EmployeeListRow *after, int limit) {
        return listEmployeesPage(search, after, limit);
    });
    for (const EmployeeListRow &row : rows)
        employees.append(row.employee);
    return employees;
}

Employee EmployeeService::readEmployee(int employeeId) {
    // A missing id finds no row and gives a default-constructed Employee.
    const auto row = m_db.firstRow(QStringLiteral("SELECT * FROM employee WHERE "
                                                  "employee_id=:employee_id"),
                                   {{"employee_id", employeeId}});
    return row ? employeeFromRecord(*row) : Employee();
}

// exceptId leaves out the row being updated, so an employee may keep his own user name; insert
// passes -1.
void EmployeeService::requireFreeUsername(const Employee &employee, int exceptId) {
    if (m_db.isValueTaken(employeeTable, QStringLiteral("username"), employee.username(), idColumn,
                          exceptId))
        throw UserError(kovrel::lang(LanguageLine::UserNameTaken) + employee.username() + u'!');
}

// The rules every saved employee keeps, whichever screen or command saved it. A stored employee
// saved without a password keeps the one stored.
void EmployeeService::requireValidEntries(const Employee &employee, bool isNew) {
    // The rules are checked in order and the first one broken throws, so one save reports one
    // message.
    if (employee.username().trimmed().isEmpty())
        throw UserError(kovrel::lang(LanguageLine::UserName) + u' ' +
                        kovrel::lang(LanguageLine::MustNotBeEmpty));
    // A new employee always needs a usable password; on update an empty password means keeping the
    // stored hash and is not checked.
    if (isNew || !employee.password().isEmpty())
        kovrel::requireUsablePassword(employee.password());
    if (employee.firstName().trimmed().isEmpty() || employee.lastName().trimmed().isEmpty())
        throw UserError(kovrel::lang(LanguageLine::FirstAndLastNameEmpty));
    // An owner may draw no salary: 0 is accepted, a negative amount is not.
    if (employee.salary() < 0)
        throw UserError(kovrel::lang(LanguageLine::SalaryMustNotBeNegative));
    // With the percentage flag set the salary is read as a percentage: 120 is refused and 100
    // accepted, while a fixed salary of 120 passes.
    if (employee.percentageFlag() != 0 && employee.salary() > 100)
        throw UserError(kovrel::lang(LanguageLine::PercentageAbove100));
}

int EmployeeService::insertEmployee(const Employee &employee) {
    requireValidEntries(employee, true);
    QVariantMap values = personColumns(employee);
    // Only the hash of the typed password is written.
    values.insert(QStringLiteral("password"), kovrel::hashPassword(employee.password()));
    values.insert(QStringLiteral("aktivan"), employee.active() ? 1 : 0);
    // The caller's stamp() becomes the row's first version in random, and kreiraoId receives the
    // logged-in user's id.
    values.insert(QStringLiteral("random"), employee.stamp());
    values.insert(QStringLiteral("kreiraoId"), Session::currentUserId());
    return m_db.inTransaction([&] {
        // The user-name check runs inside the same transaction as the insert, so the check and the
        // write go together.
        requireFreeUsername(employee, -1);
        const int id = m_db.insertRow(employeeTable, values);
        m_db.stampTableChange(stampedName);
        return id;
    });
}

// Counted by id rather than by user name, so an administrator who renames himself while
// dropping the flag cannot count his own stored row as the remaining administrator. Only
// active administrators count: an inactive one cannot log in to administer.
void EmployeeService::requireAnotherAdministrator(int employeeId) {
    // No other active administrator means this change would leave none, so it is refused.
    const int others =
        m_db.scalar(QLatin1String(otherAdministratorsSql), {{"employee_id", employeeId}}).toInt();
    if (others == 0)
        throw UserError(kovrel::lang(LanguageLine::OtherAdministratorMustRemain) + u'!');
}

int EmployeeService::updateEmployee(const Employee &employee) {
    requireValidEntries(employee, false);
    // Hashing takes a moment: done before the write lock is taken.
    QVariantMap values = personColumns(employee);
    // Without a typed password the password column is left out of the update, so the stored hash
    // stays.
    if (!employee.password().isEmpty())
        values.insert(QStringLiteral("password"), kovrel::hashPassword(employee.password()));
    return m_db.inTransaction([&] {
        requireFreeUsername(employee, employee.id());
        // When the logged-in user saves himself, aktivan is not written, so his stored flag stays
        // whatever the form says and he counts as staying active.
        const bool changesOwnActiveFlag = employee.id() == Session::currentUserId();
        if (!changesOwnActiveFlag)
            values.insert(QStringLiteral("aktivan"), employee.active() ? 1 : 0);
        const bool staysActive = changesOwnActiveFlag || employee.active();
        // The check runs whenever the saved row will not be an active administrator, whether or
        // not it was one before. For example, an administrator unticking Active needs one other
        // active administrator.
        if (!employee.admin() || !staysActive)
            requireAnotherAdministrator(employee.id());
        // The stamp read with the form goes to updateStamped, and the new stamp it returns is
        // handed back for the caller to remember.
        const int stamp =
            m_db.updateStamped(employeeTable, idColumn, employee.id(), employee.stamp(), values);
        m_db.stampTableChange(stampedName);
        return stamp;
    });
}

void EmployeeService::requireNotReferenced(int employeeId) {
    struct Reference {
        const char *table;
        LanguageLine line;
    };
    // Each table whose kreiraoId holds this id blocks the delete, and the first match throws.
    // comp_in and comp_out give the documents message and the rest the entries message; employee
    // itself is listed, so anyone who created another employee is kept.
    static const Reference references[] = {
        {"comp_in", LanguageLine::EmployeeHasDocuments},
        {"comp_out", LanguageLine::EmployeeHasDocuments},
        {"employee", LanguageLine::EmployeeHasEntries},
        {"company", LanguageLine::EmployeeHasEntries},
        {"component", LanguageLine::EmployeeHasEntries},
        {"grupe", LanguageLine::EmployeeHasEntries},
        {"payments", LanguageLine::EmployeeHasEntries},
    };
    for (const Reference &reference : references)
        if (m_db.isValueUsed(QLatin1String(reference.table), QStringLiteral("kreiraoId"),
                             employeeId))
            throw UserError(kovrel::lang(reference.line));
}

void EmployeeService::deleteEmployee(int employeeId, int seenStamp) {
    m_db.inTransaction([&] {
        // Administrators are refused before any reference lookup. A missing id yields no row here
        // and goes on to the reference checks and deleteStamped.
        if (m_db.firstRow(QLatin1String(isAdministratorSql), {{"employee_id", employeeId}}))
            throw UserError(kovrel::lang(LanguageLine::AdministratorCannotBeDeleted));
        requireNotReferenced(employeeId);
        m_db.deleteStamped(employeeTable, idColumn, employeeId, seenStamp);
        m_db.stampTableChange(stampedName);
    });
}
