/*
 * Builds SQL fragments that compare and order text columns, and binds their values into the
 * caller's parameter map. Each public function asks the schema whether the column has a stored key
 * column. With a key it compares the bound folded text against that key; without one it uses a
 * case-insensitive LIKE, or whatever the dialect supplies. The fragments come back as text for the
 * caller to splice into a WHERE or ORDER BY clause. Each adds parameters under the name it was
 * given, so two conditions in one query need different parameter names.
 */
#include "data/TextSql.h"

#include "core/Errors.h"
#include "core/TextKeys.h"
#include "data/Schema.h"

// Prepends the qualifier as given, possibly empty, to the dialect-quoted name. The name may be the
// column itself or its key or sort column.
QString TextColumn::qualified(const QString &name) const {
    return qualifier + SqlDialect::quotedName(name);
}

namespace {

// An empty name from the schema means the column has no stored key. Equality has no LIKE fallback,
// so such a column is refused with a UserError naming the table and column.
QString requireKey(const TextColumn &column) {
    const QString key = schema::keyColumnOf(column.table, column.column);
    if (key.isEmpty())
        throw UserError(QStringLiteral("%1.%2 is compared by name but has no stored key.")
                            .arg(column.table, column.column));
    return key;
}

// The pattern arrives already escaped, with any wildcards added. The appended escape clause makes
// the escaped % and _ count literally.
QString likeCondition(const TextColumn &column, const QString &param, const QString &pattern,
                      QVariantMap &params) {
    params.insert(param, pattern);
    // lower() on both sides: the server's LIKE heeds letter case.
    return QStringLiteral("lower(%1) LIKE lower(:%2)").arg(column.qualified(column.column), param) +
           QLatin1String(SqlDialect::likeEscapeClause);
}

} // namespace

QString textsql::equals(const TextColumn &column, const QString &param, const QString &value,
                        QVariantMap &params) {
    // The stored key holds folded text, so the value is folded the same way before binding.
    // Unfolded text would miss rows that differ only in letter case.
    params.insert(param, kovrel::foldedKey(value));
    return QStringLiteral("%1=:%2").arg(column.qualified(requireKey(column)), param);
}

QString textsql::startsWith(const TextColumn &column, const QString &param, const QString &prefix,
                            QVariantMap &params) {
    // Without a key, the prefix is escaped so that its own % or _ match literally, and then % is
    // appended. For example, prefix "a_b" matches only texts that begin with those three
    // characters.
    const QString key = schema::keyColumnOf(column.table, column.column);
    if (key.isEmpty())
        return likeCondition(column, param, SqlDialect::escapeLike(prefix) + u'%', params);
    const QString folded = kovrel::foldedKey(prefix);
    params.insert(param, folded);
    const QString from = QStringLiteral("%1>=:%2").arg(column.qualified(key), param);
    // An empty bound means no key can sort after every key with this prefix. The range is then
    // left open above, and only the lower bound is returned.
    const QString bound = kovrel::prefixUpperBound(folded);
    if (bound.isEmpty())
        return from;
    // With param "p" the fragment reads (key>=:p AND key<:p_next), and both parameters are bound
    // to folded text.
    const QString next = param + QStringLiteral("_next");
    params.insert(next, bound);
    return QStringLiteral("(%1 AND %2<:%3)").arg(from, column.qualified(key), next);
}

QString textsql::contains(const SqlDialect &dialect, const TextColumn &column, const QString &param,
                          const QString &text, QVariantMap &params) {
    const QString key = schema::keyColumnOf(column.table, column.column);
    if (key.isEmpty())
        return likeCondition(column, param, u'%' + SqlDialect::escapeLike(text) + u'%', params);
    // The folded value is bound under param first; the dialect then decides how the key is
    // searched for it.
    params.insert(param, kovrel::foldedKey(text));
    return dialect.containsText(column.qualified(key), param);
}

QString textsql::orderBy(const SqlDialect &dialect, const TextColumn &column) {
    // A stored sort key wins. Only text columns without one get the dialect's alphabetical
    // ordering; numbers, dates and other types sort by their own value.
    const QString sortKey = schema::sortColumnOf(column.table, column.column);
    if (!sortKey.isEmpty())
        return column.qualified(sortKey);
    if (schema::columnType(column.table, column.column) == schema::ColumnType::Text)
        return dialect.alphabeticalOrder(column.qualified(column.column));
    return column.qualified(column.column);
}
