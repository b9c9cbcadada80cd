#pragma once

#include "data/Database.h"

#include <QStringList>
#include <optional>

// The entries of a sale row's drop-down, read from the database a block at a time instead of
// listed whole: a group row offers the active components of its group, an any-component row
// every component by name (or, with the maker before the name, the active ones by maker and
// name). Every question is answered by the index that serves the row's order, so a shop of
// 100 000 components opens its sale screen without reading them.
class ComponentChoice {
public:
    static constexpr int everyGroup = -1;

    // groupId: the group of a group row, or everyGroup for an any-component row.
    ComponentChoice(Database &db, int groupId, bool makerBeforeName);

    int count() const;
    bool exists() const;
    // The entries at positions offset … offset + limit - 1 of the row's order.
    LookupList read(int offset, int limit) const;
    // The position of the component in the row's order; nullopt when the row does not offer it.
    std::optional<int> positionOf(int componentId) const;
    // The position from which the entries whose text starts with `typed` follow (letter case
    // ignored): the number of entries sorting before it.
    int positionBefore(const QString &typed) const;
    // The first entry in the row's order whose name contains every word (as typed).
    std::optional<int> firstWithWords(const QStringList &words) const;

    // Of the groups given, those with at least one active component.
    static QList<int> groupsWithActiveComponents(Database &db, const QList<int> &groupIds);

private:
    QString scopeCondition() const;
    QString fromClause() const;
    QStringList orderTerms() const;
    QString orderColumns() const;
    QVariantMap scopeParams() const;

    Database &m_db;
    int m_groupId;
    bool m_makerBeforeName;
};
