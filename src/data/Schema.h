#pragma once

#include "data/SqlDialect.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

// The tables of the shop's database. The program checks references itself (no foreign keys).
// The schema uses nothing but the engine's own features, so that any tool of the engine
// opens the file: names are compared and sorted through key columns beside them, which the
// program fills on every write (Database::insertRow and the update helpers).
namespace schema {

// Kept in the database (PRAGMA user_version on SQLite). Version 0 declared a comparison of
// the program on its text columns; version 1 compares and sorts names by stored keys;
// version 2 has the covering indexes of the overviews; version 3 records imports (the batch
// column of the master tables and the tables of the batches and of the rows they changed);
// version 4 refuses an invoice number on two documents (a unique index) and stamps the firm
// data; version 5 keeps the buy price with each sale line; version 6 keeps the stock ledger
// and the minimum and maximum stock of each component.
constexpr int currentVersion = 8;
// The unique index of invoice numbers.
constexpr const char *invoiceNumberIndex = "ix_comp_out_invoice_number";
// Marks the file as this program's database (PRAGMA application_id on SQLite): "KOVR".
constexpr int applicationId = 0x4B4F5652;

enum class ColumnType {
    AutoId,
    Integer,
    Float,
    OptionalFloat, // a number that may be unknown (NULL)
    YesNo,
    DateTime,
    Text,
    FoldedKey, // <name>_key: kovrel::foldedKey of the text column <name> (equality, search)
    SortKey,   // <name>_sort: ShopAlphabet::sortKey of the text column <name> (ORDER BY)
};

struct Column {
    const char *name;
    ColumnType type;
    int sinceVersion = 0; // the schema version that added the column to an existing table
};

struct Table {
    const char *name;
    QList<Column> columns;
    int sinceVersion = 0; // the schema version that added the table
};

struct Index {
    const char *name;
    const char *table;
    const char *columns; // as written in CREATE INDEX
    bool unique = false;
    const char *where = nullptr; // the condition of a partial index
};

const QList<Table> &tables();
const QList<Index> &indexes();
// The thirteen names of the change-stamp rows in table tabele.
const QStringList &stampedTableNames();

// The type of table.column; none when the table has no such column.
std::optional<ColumnType> columnType(const QString &table, const QString &column);
// The stored folded key and sort key of a text column; empty when it has none.
QString keyColumnOf(const QString &table, const QString &column);
QString sortColumnOf(const QString &table, const QString &column);
// The column that numbers the rows of table; empty when it has none.
QString idColumnOf(const QString &table);
// Adds to the values written to table the keys of every text column among them.
void addKeyColumns(const QString &table, QVariantMap &values);

QString createTableStatement(const Table &table, const QString &name, const SqlDialect &dialect);
QString createIndexStatement(const Index &index);
// ALTER TABLE ... ADD COLUMN for a column added to an existing table.
QString addColumnStatement(const Table &table, const Column &column, const SqlDialect &dialect);
// Every table, index and change-stamp row of the current version, and its version marks.
QStringList createStatements(const SqlDialect &dialect);

} // namespace schema
