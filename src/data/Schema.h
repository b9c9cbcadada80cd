#pragma once

#include "data/SqlDialect.h"

#include <QList>
#include <QString>
#include <QStringList>

// The tables of the shop's database. The program checks references itself (no foreign keys).
namespace schema {

enum class ColumnType { AutoId, Integer, Float, YesNo, DateTime, Text };

struct Column {
    const char *name;
    ColumnType type;
};

struct Table {
    const char *name;
    QList<Column> columns;
};

const QList<Table> &tables();
// The thirteen names of the change-stamp rows in table tabele.
const QStringList &stampedTableNames();

// Creates every table, index and change-stamp row in one transaction.
void create(QSqlDatabase &db, const SqlDialect &dialect);
// True when the database already holds the tables.
bool exists(const QSqlDatabase &db);

} // namespace schema
