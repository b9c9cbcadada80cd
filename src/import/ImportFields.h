#pragma once

#include "lang/LanguageLine.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// What can be imported: the five kinds, the fields of each with the rules the entry screens
// apply to them, the header names a column is recognised by, and the mapping of a file's
// columns to fields.
enum class ImportKind { Components, Groups, Manufacturers, Companies, Customers };

enum class FieldType {
    Text,
    WholeNumber,
    Number,
    YesNo,
    GroupName,        // a group by its name; stored as its id
    ManufacturerName, // a manufacturer by its name; stored as its id
};

struct ImportField {
    QString column; // the table's column
    LanguageLine labelLine{};
    FieldType type = FieldType::Text;
    int maxLength = 0; // as the entry field allows; 0 for numbers
    bool requiredForNew = false;
    QStringList headerNames; // English and Serbian, compared as header keys

    QString shownLabel() const;
};

struct ImportKindInfo {
    ImportKind kind;
    QString code;  // on the command line and in saved mappings: "components", ...
    QString table; // the table written
    QString idColumn;
    QString nameColumn;
    QString stampTable; // the change stamp renewed; empty for customers (not cached)
    LanguageLine labelLine{};
    QList<ImportField> fields;
    bool uniqueNames = true; // customers may share a name

    const ImportField *field(const QString &column) const;
    QString shownLabel() const;
};

const ImportKindInfo &importKindInfo(ImportKind kind);
const QList<ImportKind> &importKinds();
std::optional<ImportKind> importKindFromCode(const QString &code);

// The form in which headers are compared: letter case, accents (č, ć, đ as c, c, dj),
// spaces and punctuation ignored.
QString headerKey(const QString &header);

// For each column of the file, the field it fills (a column of the table), or an empty text
// for a column that is not imported.
struct ColumnMapping {
    QStringList fieldOfColumn;

    int columnOf(const QString &field) const; // -1 when no column fills it
    bool maps(const QString &field) const { return columnOf(field) >= 0; }
    bool operator==(const ColumnMapping &) const = default;
};

// Matches headers to fields by their names; each field takes the first column that names it.
ColumnMapping mapHeaders(const ImportKindInfo &kind, const QStringList &headers);

// A saved mapping keeps the field of each header text, so that it fits the next file of the
// same supplier whatever the order of its columns. Headers it does not know are mapped by
// name. UserError when the file cannot be written or read.
void saveMapping(const ImportKindInfo &kind, const QStringList &headers,
                 const ColumnMapping &mapping, const QString &path);
ColumnMapping loadMapping(const ImportKindInfo &kind, const QStringList &headers,
                          const QString &path);
