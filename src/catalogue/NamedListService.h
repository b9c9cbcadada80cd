#pragma once

#include "lang/LanguageLine.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <optional>

class Database;

// What tells the two small master lists (groups, manufacturers) apart: their table,
// columns and the language lines of their refusals. Everything else they share.
struct NamedListKind {
    QString table;
    QString idColumn;
    QString nameColumn;
    QString stampTable;   // the name of the table's change stamp
    QString usedByColumn; // the component column that refers to a row
    LanguageLine takenOnInsertLine;
    LanguageLine takenOnUpdateLine;
    LanguageLine stillUsedLine;
    bool nameInParentheses = false; // the taken message shows "(" + name + ")"
    LanguageLine nameLabelLine;     // the name's caption, in the refusal of a blank name

    static const NamedListKind &groups();
    static const NamedListKind &manufacturers();
};

// One row of a named list as the screens show it.
struct NamedListRow {
    int id = 0;
    QString name;
    int stamp = 0;
    QVariant sortValue; // the name's sort key, where the next page starts
};

// Insert, update, delete and list of a named list. Refusals are UserError with the
// ready message; a row changed or deleted meanwhile is RowChangedError.
class NamedListService {
public:
    NamedListService(Database &db, const NamedListKind &kind);

    const NamedListKind &kind() const { return m_kind; }

    // `more`: further columns of the row written with the name (a group's terms).
    int insertName(const QString &name, const QVariantMap &more = {});
    int updateName(int id, const QString &name, int rememberedStamp, const QVariantMap &more = {});
    bool deleteName(int id, int seenStamp);
    std::optional<NamedListRow> readName(int id);
    // The page of the list after `after` (nullptr: the first page), at most limit rows,
    // in the order of the name's sort key and then the id.
    QList<NamedListRow> listNamesPage(const NamedListRow *after, int limit);
    // Every row in list order (lookup lists, tests).
    QList<NamedListRow> listNames();

private:
    QString takenMessage(LanguageLine line, const QString &name) const;
    void requireName(const QString &name) const;

    Database &m_db;
    const NamedListKind &m_kind;
};

// What a group sets for its components: the customer's warranty in months (0: the shop's)
// and whether each piece is received by its serial number.
struct GroupTerms {
    int warrantyMonths = 0;
    bool serialsRequired = false;

    QVariantMap columns() const;
};

// The component groups (required for every component).
class GroupService : public NamedListService {
public:
    explicit GroupService(Database &db)
        : NamedListService(db, NamedListKind::groups()), m_groupDb(db) {}
    GroupTerms terms(int groupId);
    int insertGroup(const QString &name) { return insertName(name); }
    int updateGroup(int id, const QString &name, int stamp) { return updateName(id, name, stamp); }
    bool deleteGroup(int id, int seenStamp) { return deleteName(id, seenStamp); }

private:
    Database &m_groupDb;
};

// The manufacturers (optional on a component).
class ManufacturerService : public NamedListService {
public:
    explicit ManufacturerService(Database &db)
        : NamedListService(db, NamedListKind::manufacturers()) {}
    int insertManufacturer(const QString &name) { return insertName(name); }
    int updateManufacturer(int id, const QString &name, int stamp) {
        return updateName(id, name, stamp);
    }
    bool deleteManufacturer(int id, int seenStamp) { return deleteName(id, seenStamp); }
};
