#include "data/SchemaVersion.h"

#include "data/Database.h"
#include "data/DatabaseFile.h"
#include "data/Schema.h"
#include "data/StockLedger.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace schema {
namespace {

QString quoted(const QString &name) {
    return u'"' + name + u'"';
}

QStringList tableNames(Database &db) {
    QStringList names;
    QSqlQuery query = db.run(db.dialect().tableNamesQuery());
    while (query.next())
        names << query.value(0).toString();
    return names;
}

// The tables every version has; later ones are added by the upgrade.
bool holdsEveryTable(const QStringList &names) {
    for (const Table &table : tables())
        if (table.sinceVersion == 0 &&
            !names.contains(QLatin1String(table.name), Qt::CaseInsensitive))
            return false;
    return true;
}

bool isKey(const Column &column) {
    return column.type == ColumnType::FoldedKey || column.type == ColumnType::SortKey;
}

// The columns a table held before its keys were added.
QStringList storedColumns(const Table &table) {
    QStringList columns;
    for (const Column &column : table.columns)
        if (!isKey(column) && column.sinceVersion == 0)
            columns << quoted(QString::fromLatin1(column.name));
    return columns;
}

// The text columns of a table that have keys.
QStringList keyedColumns(const Table &table) {
    QStringList columns;
    for (const Column &column : table.columns) {
        const QString name = QString::fromLatin1(column.name);
        const bool keyed = !keyColumnOf(QLatin1String(table.name), name).isEmpty() ||
                           !sortColumnOf(QLatin1String(table.name), name).isEmpty();
        if (column.type == ColumnType::Text && keyed)
            columns << name;
    }
    return columns;
}

void exec(QSqlQuery &query) {
    if (!kovrel::runQuery(query))
        throw SqlError(query.lastError().text(), query.lastError().nativeErrorCode().toInt(),
                       query.lastError().nativeErrorCode());
}

// Computes the keys of every row from its names.
void fillKeys(Database &db, const Table &table) {
    const QStringList sources = keyedColumns(table);
    if (sources.isEmpty())
        return;
    const QString name = QString::fromLatin1(table.name);
    QList<std::pair<qint64, QVariantMap>> rows;
    QSqlQuery select = db.run(
        QStringLiteral("SELECT rowid, \"%1\" FROM %2").arg(sources.join("\", \""), quoted(name)));
    while (select.next()) {
        QVariantMap values;
        for (qsizetype i = 0; i < sources.size(); ++i)
            values.insert(sources.at(i), select.value(static_cast<int>(i + 1)));
        schema::addKeyColumns(name, values);
        for (const QString &source : sources)
            values.remove(source);
        rows.append({select.value(0).toLongLong(), values});
    }
    if (rows.isEmpty())
        return;
    QStringList assignments;
    for (const QString &key : rows.first().second.keys())
        assignments << QStringLiteral("\"%1\"=:%1").arg(key);
    QSqlQuery update(db.connection());
    update.prepare(QStringLiteral("UPDATE %1 SET %2 WHERE rowid=:rowid")
                       .arg(quoted(name), assignments.join(u',')));
    for (const auto &[rowid, keys] : rows) {
        for (auto it = keys.cbegin(); it != keys.cend(); ++it)
            update.bindValue(u':' + it.key(), it.value());
        update.bindValue(QStringLiteral(":rowid"), rowid);
        exec(update);
    }
}

// A rebuilt table keeps its highest id ever given, so deleted ids are not given again.
void keepSequence(Database &db, const QString &table, const QVariant &sequence) {
    if (!sequence.isValid())
        return;
    db.run(QStringLiteral("DELETE FROM sqlite_sequence WHERE name=:name AND seq<:seq"),
           {{"name", table}, {"seq", sequence}});
    db.run(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) SELECT :name, :seq WHERE NOT "
                          "EXISTS (SELECT 1 FROM sqlite_sequence WHERE name=:other)"),
           {{"name", table}, {"seq", sequence}, {"other", table}});
}

// The engine cannot change a column's declared comparison: create new, copy, drop, rename.
void rebuildTable(Database &db, const Table &table) {
    const QString name = QString::fromLatin1(table.name);
    const QString rebuilt = name + QStringLiteral("_rebuilt");
    const QVariant sequence = db.scalar(
        QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name=:name"), {{"name", name}});
    db.run(createTableStatement(table, rebuilt, db.dialect()));
    db.run(
        QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3")
            .arg(quoted(rebuilt), storedColumns(table).join(QStringLiteral(", ")), quoted(name)));
    db.run(QStringLiteral("DROP TABLE %1").arg(quoted(name)));
    db.run(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(quoted(rebuilt), quoted(name)));
    fillKeys(db, table);
    keepSequence(db, name, sequence);
}

// Names that were taken twice (possible before the database refused it) are reported, not
// silently renamed: the shop decides which one to keep.
void requireUniqueNames(Database &db, const Index &index) {
    const QString key = QString::fromLatin1(index.columns);
    const QString table = QString::fromLatin1(index.table);
    const QString source = key.left(key.lastIndexOf(u'_'));
    const QString condition =
        index.where ? QStringLiteral(" WHERE ") + QLatin1String(index.where) : QString();
    const auto row = db.firstRow(
        QStringLiteral("SELECT \"%1\" FROM %2 WHERE %3 IN (SELECT %3 FROM %2%4 GROUP BY %3 "
                       "HAVING count(*) > 1) LIMIT 1")
            .arg(source, quoted(table), key, condition));
    if (row)
        throw UserError(databasefile::duplicateNameMessage(row->value(0).toString(), table));
}

bool isInvoiceNumberIndex(const Index &index) {
    return QLatin1String(index.name) == QLatin1String(invoiceNumberIndex);
}

// Invoice numbers that repeat an earlier document's (possible before the database refused
// them) stay as they are, since printed documents carry them: each later document is marked
// by its own id, so the unique index holds and no number is given twice from now on.
void markRepeatedInvoiceNumbers(Database &db) {
    db.run(QStringLiteral(
        "UPDATE comp_out SET out_sifra_repeat = out_id WHERE out_sifra_key <> '' AND EXISTS "
        "(SELECT 1 FROM comp_out earlier WHERE earlier.out_sifra_key = comp_out.out_sifra_key "
        "AND earlier.out_id < comp_out.out_id)"));
}

bool isTableSince(const char *name, int fromVersion) {
    for (const Table &table : tables())
        if (QLatin1String(table.name) == QLatin1String(name))
            return table.sinceVersion > fromVersion;
    return false;
}

void createIndexes(Database &db) {
    markRepeatedInvoiceNumbers(db);
    for (const Index &index : indexes()) {
        // Names stored twice before the keys were unique are refused; a table of a later
        // version starts empty.
        if (index.unique && !isInvoiceNumberIndex(index) && !isTableSince(index.table, 0))
            requireUniqueNames(db, index);
        db.run(createIndexStatement(index));
    }
}

// Columns added to tables an older version has; those already there are left alone.
void addLaterColumns(Database &db, int fromVersion) {
    for (const Table &table : tables()) {
        if (table.sinceVersion > fromVersion)
            continue;
        // The server keeps the names in lower case (firmdata).
        const QSqlRecord columns =
            db.connection().record(db.dialect().declaredName(QString::fromLatin1(table.name)));
        for (const Column &column : table.columns)
            if (column.sinceVersion > fromVersion &&
                !columns.contains(QString::fromLatin1(column.name)))
                db.run(addColumnStatement(table, column, db.dialect()));
    }
}

// Tables and columns the database already has are left as they are.
void createLaterTables(Database &db, int fromVersion) {
    const QStringList existing = tableNames(db);
    for (const Table &table : tables())
        if (table.sinceVersion > fromVersion &&
            !existing.contains(QLatin1String(table.name), Qt::CaseInsensitive))
            db.run(createTableStatement(table, QString::fromLatin1(table.name), db.dialect()));
}

// An index of a table a version added, which an upgrade from an older version made already.
void createIndexIfMissing(Database &db, const Index &index) {
    QString statement = createIndexStatement(index);
    statement.replace(QStringLiteral("INDEX "), QStringLiteral("INDEX IF NOT EXISTS "));
    db.run(statement);
}

void upgradeFromVersion0(Database &db) {
    for (const Table &table : tables())
        if (table.sinceVersion == 0)
            rebuildTable(db, table);
    createLaterTables(db, 0);
    createIndexes(db);
    for (const QString &statement : db.dialect().searchIndexStatements())
        db.run(statement);
    for (const QString &statement : db.dialect().searchIndexFillStatements())
        db.run(statement);
}

// The covering indexes of the overviews; the sale-line index they replace goes.
void upgradeFromVersion1(Database &db) {
    db.run(QStringLiteral("DROP INDEX IF EXISTS ix_comp_out_data_f_out_id"));
    for (const Index &index : indexes())
        if (QLatin1String(index.name) == QLatin1String("ix_comp_out_sales_by_date") ||
            QLatin1String(index.name) == QLatin1String("ix_comp_out_data_lines"))
            db.run(createIndexStatement(index));
}

// The batch column of the imported tables and the tables of the import batches.
void upgradeFromVersion2(Database &db) {
    addLaterColumns(db, 2);
    createLaterTables(db, 2);
    for (const Index &index : indexes())
        if (isTableSince(index.table, 2))
            createIndexIfMissing(db, index);
}

// The stamp of the firm data and the unique index of invoice numbers.
void upgradeFromVersion3(Database &db) {
    addLaterColumns(db, 3);
    markRepeatedInvoiceNumbers(db);
    for (const Index &index : indexes())
        if (isInvoiceNumberIndex(index))
            db.run(createIndexStatement(index).replace(QStringLiteral("CREATE UNIQUE INDEX"),
                                                       QStringLiteral("CREATE UNIQUE INDEX IF NOT "
                                                                      "EXISTS")));
}

// The buy price stored with each sale line.
void upgradeFromVersion4(Database &db) {
    addLaterColumns(db, 4);
}

// The stock ledger, which starts with each component's stock as its opening balance, and the
// minimum and maximum stock.
void upgradeFromVersion5(Database &db) {
    addLaterColumns(db, 5);
    createLaterTables(db, 5);
    for (const Index &index : indexes())
        if (isTableSince(index.table, 5))
            createIndexIfMissing(db, index);
}

// The credit notes.
void upgradeFromVersion6(Database &db) {
    createLaterTables(db, 6);
    for (const Index &index : indexes())
        if (isTableSince(index.table, 6))
            createIndexIfMissing(db, index);
}

// Serial numbers as records, warranties and claims.
void upgradeFromVersion7(Database &db) {
    addLaterColumns(db, 7);
    createLaterTables(db, 7);
    for (const Index &index : indexes())
        if (isTableSince(index.table, 7))
            createIndexIfMissing(db, index);
}

void writeOpeningBalances(Database &db) {
    db.run(stockledger::openingBalancesSql(db.dialect()),
           {{"moment", QDateTime::currentDateTime()}});
}

} // namespace

ServerContent inspectServer(Database &db) {
    return tableNames(db).isEmpty() ? ServerContent::Empty : ServerContent::Tables;
}

FileContent inspect(Database &db) {
    const QStringList names = tableNames(db);
    const bool marksInTable = db.dialect().backend() == SqlDialect::Backend::PostgreSQL;
    if (marksInTable && !names.contains(QStringLiteral("kovrel_schema")))
        return {}; // another program's database
    const int owner = db.scalar(db.dialect().applicationIdQuery()).toInt();
    FileContent content;
    content.version = db.scalar(db.dialect().schemaVersionQuery()).toInt();
    const bool markedOurs = owner == 0 || owner == applicationId;
    content.content = markedOurs && holdsEveryTable(names) ? Content::Ours : Content::Foreign;
    return content;
}

void upgrade(Database &db, int fromVersion) {
    // Version 0 is rebuilt with every index of the current version.
    if (fromVersion == 0) {
        upgradeFromVersion0(db);
    } else {
        if (fromVersion == 1)
            upgradeFromVersion1(db);
        if (fromVersion <= 2)
            upgradeFromVersion2(db);
        if (fromVersion <= 3)
            upgradeFromVersion3(db);
        if (fromVersion <= 4)
            upgradeFromVersion4(db);
        if (fromVersion <= 5)
            upgradeFromVersion5(db);
        if (fromVersion <= 6)
            upgradeFromVersion6(db);
        if (fromVersion <= 7)
            upgradeFromVersion7(db);
    }
    if (fromVersion <= 5)
        writeOpeningBalances(db);
    for (const QString &statement :
         db.dialect().markSchemaStatements(currentVersion, applicationId))
        db.run(statement);
}

} // namespace schema
