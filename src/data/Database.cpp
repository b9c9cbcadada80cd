#include "data/Database.h"

#include "core/DebugLog.h"
#include "core/Errors.h"
#include "core/Stamps.h"
#include "core/TextKeys.h"
#include "data/Employee.h"
#include "data/PasswordHash.h"
#include "data/Schema.h"
#include "data/SchemaVersion.h"
#include "data/TextSql.h"
#include "lang/LanguageTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QStringList>
#include <atomic>

namespace {

// Workstations in tests open their connections from several threads at once.
std::atomic<Database *> g_instance = nullptr;

constexpr auto connectStringFile = "connectString.vq";

// connectString.vq holds "key=value" pairs separated by ';' or line breaks. Only the
// embedded engine is served for now; any other driver is refused clearly.
SqlDialect::Backend backendFromConnectString(const QString &text) {
    const QStringList pairs = QString(text).replace(u'\n', u';').replace(u'\r', u';').split(u';');
    for (const QString &pair : pairs) {
        const QString key = pair.section(u'=', 0, 0).trimmed();
        const QString value = pair.section(u'=', 1).trimmed();
        if (key.compare(QStringLiteral("Driver"), Qt::CaseInsensitive) != 0)
            continue;
        if (value.compare(QStringLiteral("QSQLITE"), Qt::CaseInsensitive) == 0 ||
            value.compare(QStringLiteral("SQLite"), Qt::CaseInsensitive) == 0)
            return SqlDialect::Backend::SQLite;
        throw UserError(QStringLiteral("connectString.vq: the database driver \"%1\" is not "
                                       "supported by this version; use Driver=SQLite.")
                            .arg(value));
    }
    return SqlDialect::Backend::SQLite;
}

// Every value is bound in the stored form. An empty text field is stored as empty text: the
// driver would bind a null QString as NULL, which the text columns refuse. Dates and times
// are stored as "yyyy-MM-dd HH:mm:ss.zzz" whatever the caller passed, so range comparisons
// meet every row.
QVariant storedForm(const QVariant &value) {
    switch (value.metaType().id()) {
    case QMetaType::QString:
        return value.toString().isNull() ? QVariant(QStringLiteral("")) : value;
    case QMetaType::QDateTime:
        return SqlDialect::toDbDate(value.toDateTime());
    case QMetaType::QDate:
        return SqlDialect::toDbDate(value.toDate().startOfDay());
    default:
        return value;
    }
}

// The engine's failure as the program raises it; the driver's words go to debuglog.txt.
SqlError sqlError(const QSqlQuery &query) {
    const QSqlError error = query.lastError();
    kovrel::writeDebugFailure(QStringLiteral("SQL error %1: %2 | %3")
                                  .arg(error.nativeErrorCode(), error.text(), query.lastQuery()));
    return SqlError(error.text().trimmed().isEmpty() ? QStringLiteral("Database error")
                                                     : error.text(),
                    error.nativeErrorCode().toInt());
}

} // namespace

ConnectionSettings Database::connectionSettingsFor(const QString &databaseFolder,
                                                   const QString &defaultDatabaseFolder) {
    ConnectionSettings settings;
    QFile file(QDir(defaultDatabaseFolder).filePath(QString::fromLatin1(connectStringFile)));
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly))
            throw UserError(QStringLiteral("connectString.vq: ") + file.errorString());
        settings.backend = backendFromConnectString(QString::fromUtf8(file.readAll()));
    }
    settings.sqliteFile = QDir(databaseFolder).filePath(QStringLiteral("kovreldb.db"));
    return settings;
}

Database::Database(const ConnectionSettings &settings, const QString &connectionName)
    : m_connectionName(connectionName), m_dialect(settings.backend) {
    const QString file = QFileInfo(settings.sqliteFile).absoluteFilePath();
    m_created = databasefile::prepare(file, settings.creation, m_dialect);
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    m_db.setDatabaseName(file);
    if (!m_db.open()) {
        const QString error = m_db.lastError().text();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connectionName);
        throw UserError(error);
    }
    try {
        openSchema(file);
    } catch (const SqlError &e) {
        closeAllQueries();
        switch (m_dialect.failureOf(e)) {
        case SqlDialect::Failure::ReadOnly:
            throw UserError(databasefile::readOnlyMessage(file));
        case SqlDialect::Failure::NotADatabase:
            throw UserError(databasefile::notOurDatabaseMessage(file));
        case SqlDialect::Failure::Busy: // reported in plain words by the statement itself
        case SqlDialect::Failure::Other:
            throw;
        }
        throw; // never reached: every kind of failure is named above
    } catch (...) {
        closeAllQueries();
        throw;
    }
    Database *none = nullptr;
    g_instance.compare_exchange_strong(none, this);
}

// Nothing is written before the file is known to be this program's and writable.
void Database::openSchema(const QString &file) {
    m_dialect.prepareConnection(m_db);
    const schema::FileContent content = schema::inspect(*this);
    if (content.content != schema::Content::Ours)
        throw UserError(databasefile::notOurDatabaseMessage(file));
    if (content.version > schema::currentVersion)
        throw UserError(databasefile::newerVersionMessage(file));
    if (m_dialect.isReadOnly(m_db))
        throw UserError(databasefile::readOnlyMessage(file));
    m_dialect.enableSharedAccess(m_db);
    if (content.version < schema::currentVersion)
        upgradeSchema(file);
}

// Under the write lock the version is read again: another workstation may have brought the
// database up to date meanwhile. Waiting for that takes longer than for an ordinary write.
void Database::upgradeSchema(const QString &file) {
    constexpr int upgradeLockTimeout = 120000;
    m_dialect.registerVersion0Collation(m_db, true);
    m_dialect.setLockTimeout(m_db, upgradeLockTimeout);
    try {
        Transaction transaction(*this);
        const schema::FileContent content = schema::inspect(*this);
        if (content.version > schema::currentVersion)
            throw UserError(databasefile::newerVersionMessage(file));
        if (content.version < schema::currentVersion)
            schema::upgrade(*this, content.version);
        transaction.commit();
    } catch (...) {
        m_dialect.registerVersion0Collation(m_db, false);
        throw;
    }
    m_dialect.registerVersion0Collation(m_db, false);
    m_dialect.setLockTimeout(m_db, SqlDialect::ordinaryLockTimeout);
}

Database::~Database() {
    closeAllQueries();
    Database *self = this;
    g_instance.compare_exchange_strong(self, nullptr);
}

Database &Database::instance() {
    Database *instance = g_instance;
    if (!instance)
        throw UserError(QStringLiteral("The database is not open."));
    return *instance;
}

bool Database::hasInstance() {
    return g_instance != nullptr;
}

void Database::closeAllQueries() {
    m_prepared.clear();
    if (!m_db.isValid())
        return;
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connectionName);
}

// The failures a shop meets are told in plain words: another workstation is saving, or the
// database may not be written here.
SqlError Database::inPlainWords(const SqlError &error) const {
    switch (m_dialect.failureOf(error)) {
    case SqlDialect::Failure::Busy:
        return SqlError(kovrel::lang(373, "Another workstation is saving right now. Please try "
                                          "again in a moment."),
                        error.engineCode());
    case SqlDialect::Failure::ReadOnly:
        return SqlError(kovrel::lang(374, "The database is read-only, so nothing can be saved. "
                                          "Please ask the administrator to check the "
                                          "permissions of the database folder and file."),
                        error.engineCode());
    default:
        return error;
    }
}

QSqlQuery Database::run(const QString &sql, const QVariantMap &params) {
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        throw inPlainWords(sqlError(query));
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        query.bindValue(u':' + it.key(), storedForm(it.value()));
    if (!query.exec())
        throw inPlainWords(sqlError(query));
    return query;
}

QSqlQuery &Database::preparedStatement(const QString &sql) {
    auto found = m_prepared.find(sql);
    if (found != m_prepared.end())
        return *found;
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        throw inPlainWords(sqlError(query));
    return *m_prepared.insert(sql, query);
}

std::optional<QSqlRecord> Database::lookupRow(const QString &sql, const QVariantMap &params) {
    QSqlQuery &query = preparedStatement(sql);
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        query.bindValue(u':' + it.key(), storedForm(it.value()));
    if (!query.exec())
        throw inPlainWords(sqlError(query));
    std::optional<QSqlRecord> row;
    if (query.next())
        row = query.record();
    query.finish(); // the statement is free for the next look-up
    return row;
}

std::optional<QSqlRecord> Database::firstRow(const QString &sql, const QVariantMap &params) {
    QSqlQuery query = run(sql, params);
    if (!query.next())
        return std::nullopt;
    return query.record();
}

QVariant Database::scalar(const QString &sql, const QVariantMap &params) {
    QSqlQuery query = run(sql, params);
    return query.next() ? query.value(0) : QVariant();
}

int Database::insertRow(const QString &table, const QVariantMap &values) {
    QVariantMap row = values;
    schema::addKeyColumns(table, row);
    QStringList columns, placeholders;
    for (auto it = row.cbegin(); it != row.cend(); ++it) {
        columns << u'"' + it.key() + u'"';
        placeholders << u':' + it.key();
    }
    const QSqlQuery query = run(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                    .arg(table, columns.join(u','), placeholders.join(u',')),
                                row);
    return query.lastInsertId().toInt();
}

void Database::updateRow(const QString &table, const QString &idColumn, int id,
                         const QVariantMap &values) {
    QVariantMap params = values;
    schema::addKeyColumns(table, params);
    QStringList assignments;
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        assignments << QStringLiteral("\"%1\"=:%1").arg(it.key());
    params.insert(QStringLiteral("rowId"), id);
    run(QStringLiteral("UPDATE %1 SET %2 WHERE \"%3\"=:rowId")
            .arg(table, assignments.join(u','), idColumn),
        params);
}

int Database::findNewId(const QString &table, const QString &idColumn, int stamp, int creatorId) {
    QSqlQuery query = run(QStringLiteral("SELECT MAX(%1) AS maxId FROM %2 WHERE random=:stamp AND "
                                         "kreiraoId=:creator")
                              .arg(idColumn, table),
                          {{"stamp", stamp}, {"creator", creatorId}});
    if (!query.next())
        return 1;
    return query.value(0).isNull() ? 0 : query.value(0).toInt();
}

void Database::stampTableChange(const QString &tableName) {
    run(QStringLiteral("UPDATE tabele SET milisecond=:m WHERE ime=:ime"),
        {{"m", kovrel::millisecondsSinceBoot()}, {"ime", tableName.toUpper()}});
}

bool Database::isValueUsed(const QString &table, const QString &column, const QVariant &value) {
    return firstRow(QStringLiteral("SELECT 1 FROM %1 WHERE \"%2\"=:value").arg(table, column),
                    {{"value", value}})
        .has_value();
}

void Database::requireRowExists(const QString &table, const QString &idColumn, int id,
                                int missingLine) {
    if (!isValueUsed(table, idColumn, id))
        throw UserError(kovrel::lang(missingLine));
}

bool Database::isValueTaken(const QString &table, const QString &column, const QString &value,
                            const QString &idColumn, int exceptId) {
    QVariantMap params{{"id", exceptId}};
    const QString sameName =
        textsql::equals({table, column}, QStringLiteral("value"), value, params);
    return lookupRow(QStringLiteral("SELECT 1 FROM %1 WHERE %2 AND \"%3\"<>:id")
                         .arg(table, sameName, idColumn),
                     params)
        .has_value();
}

std::pair<double, double> Database::getStockValue() {
    const auto row = firstRow(QStringLiteral(
        "SELECT sum(buy_price*number) AS BB, sum(sell_price*number) AS SS FROM component"));
    if (!row)
        return {0.0, 0.0};
    return {row->value(0).toDouble(), row->value(1).toDouble()};
}

QString Database::getEmployeeDisplayName(int employeeId) {
    const auto row = firstRow(QStringLiteral("SELECT last_name, first_name, username FROM "
                                             "employee WHERE employee_id=:employee_id"),
                              {{"employee_id", employeeId}});
    if (!row)
        return QStringLiteral("(Unknown)");
    return row->value(0).toString() + u' ' + row->value(1).toString() + QStringLiteral(" (") +
           row->value(2).toString() + u')';
}

int Database::countGroups() {
    const QVariant n = scalar(QStringLiteral("SELECT count(*) AS brojGrupa FROM grupe"));
    return n.isValid() ? n.toInt() : -1;
}

int Database::countEmployees() {
    return scalar(QStringLiteral("SELECT count(*) FROM employee")).toInt();
}

void Database::checkRowStamp(const QString &table, const QString &idColumn, int id,
                             int rememberedStamp) {
    const auto row =
        firstRow(QStringLiteral("SELECT random FROM %1 WHERE \"%2\"=:id").arg(table, idColumn),
                 {{"id", id}});
    if (!row)
        throw RowChangedError(kovrel::lang(261));
    if (row->value(0).toInt() != rememberedStamp)
        throw RowChangedError(kovrel::lang(260));
}

int Database::updateRowChecked(const QString &table, const QString &idColumn, int id,
                               int rememberedStamp, const QVariantMap &values) {
    Transaction transaction(*this);
    checkRowStamp(table, idColumn, id, rememberedStamp);
    // The stamp only grows, so a stamp remembered before another write never matches again.
    QVariantMap stamped = values;
    stamped.insert(QStringLiteral("random"), rememberedStamp + 1);
    updateRow(table, idColumn, id, stamped);
    transaction.commit();
    return rememberedStamp + 1;
}

LookupList Database::loadLookup(const QString &sql, const QVariantMap &params) {
    LookupList list;
    QSqlQuery query = run(sql, params);
    while (query.next())
        list.append({query.value(1).toString(), query.value(0).toInt()});
    return list;
}

LookupList Database::loadGroupList() {
    return loadLookup(QStringLiteral(
        "SELECT group_id, group_name FROM grupe ORDER BY group_name_sort, group_id"));
}

LookupList Database::loadCompanyList() {
    return loadLookup(
        QStringLiteral("SELECT company_id, company_name FROM company ORDER BY company_name_sort, "
                       "company_id"));
}

LookupList Database::loadManufacturerList() {
    return loadLookup(QStringLiteral("SELECT id, naziv FROM proizvodjaci ORDER BY naziv_sort, id"));
}

LookupList Database::loadComponentList() {
    return loadLookup(QStringLiteral(
        "SELECT comp_id, comp_name FROM component ORDER BY comp_name_sort, comp_id"));
}

LookupList Database::loadWithMaker(const QString &sql, const QVariantMap &params) {
    LookupList list;
    QSqlQuery query = run(sql, params);
    while (query.next()) {
        const QString maker = query.value(2).toString();
        const QString name = query.value(0).toString();
        list.append({maker.isEmpty() ? name : maker + u'-' + name, query.value(1).toInt()});
    }
    return list;
}

LookupList Database::loadComponentListWithMaker() {
    return loadWithMaker(QStringLiteral("SELECT c.comp_name, c.comp_id, p.naziv FROM component c "
                                        "LEFT JOIN proizvodjaci p ON p.id=c.f_proizvodjac_Id "
                                        "WHERE c.aktivna=1 ORDER BY COALESCE(p.naziv_sort, ''), "
                                        "c.comp_name_sort, c.comp_id"),
                         {});
}

LookupList Database::loadGroupComponents(int groupId) {
    return loadLookup(
        QStringLiteral("SELECT comp_id, comp_name FROM component WHERE "
                       "f_group_id=:f_group_id AND aktivna=1 ORDER BY comp_name_sort, "
                       "comp_id"),
        {{"f_group_id", groupId}});
}

LookupList Database::loadGroupComponentsWithMaker(int groupId) {
    return loadWithMaker(QStringLiteral("SELECT c.comp_name, c.comp_id, p.naziv FROM component c "
                                        "LEFT JOIN proizvodjaci p ON p.id=c.f_proizvodjac_Id "
                                        "WHERE c.f_group_id=:f_group_id AND c.aktivna=1 "
                                        "ORDER BY COALESCE(p.naziv_sort, ''), "
                                        "c.comp_name_sort, c.comp_id"),
                         {{"f_group_id", groupId}});
}

LookupList Database::loadEmployeeNames() {
    return loadLookup(QStringLiteral("SELECT employee_id, first_name || ' ' || last_name AS name "
                                     "FROM employee ORDER BY first_name_sort, last_name_sort, "
                                     "employee_id"));
}

std::optional<Employee> Database::checkLogin(const QString &username, const QString &password) {
    // User names are unique (letter case ignored), so one row at most.
    const auto row = lookupRow(QStringLiteral("SELECT * FROM employee WHERE "
                                              "username_key=:username AND aktivan=1"),
                               {{"username", kovrel::foldedKey(username)}});
    if (!row || !kovrel::verifyPassword(row->value("password").toString(), password))
        return std::nullopt;
    return employeeFromRecord(*row);
}

Employee employeeFromRecord(const QSqlRecord &row) {
    Employee employee;
    employee.setId(row.value("employee_id").toInt());
    employee.setUsername(row.value("username").toString());
    employee.setFirstName(row.value("first_name").toString());
    employee.setLastName(row.value("last_name").toString());
    employee.setAddress(row.value("address").toString());
    employee.setPhone(row.value("phone").toString());
    employee.setCity(row.value("city").toString());
    employee.setEmail(row.value("email").toString());
    employee.setNote(row.value("note").toString());
    employee.setSalary(row.value("plata").toDouble());
    employee.setPercentageFlag(row.value("procenat").toInt());
    employee.setAdmin(row.value("admin").toInt() != 0);
    employee.setActive(row.value("aktivan").toInt() != 0);
    employee.setStamp(row.value("random").toInt());
    return employee;
}

int Database::insertFirstAdministrator(const Employee &employee, const QString &password) {
    const QString hash = kovrel::hashPassword(password); // before the write lock is taken
    Transaction transaction(*this);
    if (countEmployees() > 0)
        throw UserError(QStringLiteral("The database already has employees."));
    const int id = insertRow(QStringLiteral("employee"), {{"username", employee.username()},
                                                          {"password", hash},
                                                          {"first_name", employee.firstName()},
                                                          {"last_name", employee.lastName()},
                                                          {"admin", 1},
                                                          {"aktivan", 1},
                                                          {"random", kovrel::nextRandomStamp()},
                                                          {"kreiraoId", 0}});
    stampTableChange(QStringLiteral("EMPLOYEE"));
    transaction.commit();
    return id;
}

Transaction::Transaction(Database &db) : m_db(db) {
    m_outermost = m_db.m_transactionDepth == 0;
    if (m_outermost) {
        m_db.run(m_db.dialect().beginWriteTransaction());
        m_db.m_rollbackOnly = false;
    }
    ++m_db.m_transactionDepth;
    m_open = true;
}

Transaction::~Transaction() {
    if (!m_open)
        return;
    --m_db.m_transactionDepth;
    if (m_outermost)
        QSqlQuery(m_db.conn()).exec(QStringLiteral("ROLLBACK"));
    else
        m_db.m_rollbackOnly = true;
}

void Transaction::commit() {
    if (!m_outermost) {
        --m_db.m_transactionDepth;
        m_open = false;
        return;
    }
    if (m_db.m_rollbackOnly)
        throw UserError(QStringLiteral("The change was not saved: part of it failed."));
    m_db.run(QStringLiteral("COMMIT"));
    --m_db.m_transactionDepth;
    m_open = false;
}
