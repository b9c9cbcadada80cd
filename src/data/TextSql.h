#pragma once

#include "data/SqlDialect.h"

#include <QString>
#include <QVariantMap>

// A text column as a query names it: the table that holds it (which tells whether it has
// stored keys) and the qualifier the query puts before it ("p." for an alias).
struct TextColumn {
    QString table;
    QString column;
    QString qualifier;

    QString qualified(const QString &name) const;
};

// SQL conditions and orderings on text the way the shop expects them: letter case ignored
// for every letter, names in the shop's alphabet. A name is compared through its stored
// folded key and ordered by its stored sort key, which indexes serve; any other text column
// through the comparison the connection registers. Each condition binds its text to the
// parameters it adds to `params` (param and, for a range, param + "_next").
namespace textsql {

// The name equals value. Throws UserError for a column without a stored key.
QString equals(const TextColumn &column, const QString &param, const QString &value,
               QVariantMap &params);
// The text starts with prefix; a name as the range key >= prefix AND key < its upper bound.
QString startsWith(const TextColumn &column, const QString &param, const QString &prefix,
                   QVariantMap &params);
// The text contains text anywhere (taken literally, no wildcards).
QString contains(const SqlDialect &dialect, const TextColumn &column, const QString &param,
                 const QString &text, QVariantMap &params);
// The column for ORDER BY: a name's sort key, any other text in the shop's alphabet, other
// columns as they are.
QString orderBy(const SqlDialect &dialect, const TextColumn &column);

} // namespace textsql
