/*
 * Builds the WHERE and ORDER BY parts of keyset paging, where the next page starts just past the
 * last row shown. KeysetOrder compares the sort columns and a final id column as one row value.
 * MixedKeysetOrder allows a direction per term and expands the comparison into nested OR/AND
 * clauses. Callers add the returned placeholders to `params` and must append orderBy with the same
 * order.
 */
#include "data/KeysetPage.h"

KeysetOrder::KeysetOrder(QStringList sortColumns, QString idColumn, bool descending)
    : m_sortColumns(std::move(sortColumns)), m_idColumn(std::move(idColumn)),
      m_descending(descending) {}

// Example: sort columns {name}, id column id, ascending, gives "(name, id) > (:page_0, :page_id)".
// A missing sort value binds an invalid QVariant, that is NULL.
QString KeysetOrder::condition(const PageCursor &after, QVariantMap &params) const {
    if (after.atStart)
        return QStringLiteral("1=1");
    QStringList placeholders;
    for (qsizetype i = 0; i < m_sortColumns.size(); ++i) {
        const QString name = QStringLiteral("page_%1").arg(i);
        params.insert(name, after.sortValues.value(i));
        placeholders << u':' + name;
    }
    params.insert(QStringLiteral("page_id"), after.id);
    placeholders << QStringLiteral(":page_id");
    const QStringList columns = m_sortColumns + QStringList{m_idColumn};
    // A row value comparison: both engines walk the matching index from the cursor on.
    return QStringLiteral("(%1) %2 (%3)")
        .arg(columns.join(QStringLiteral(", ")),
             m_descending ? QStringLiteral("<") : QStringLiteral(">"),
             placeholders.join(QStringLiteral(", ")));
}

// The id is appended as the last term in the same direction, which gives rows with equal sort
// values a fixed order.
QString KeysetOrder::orderBy(int limit) const {
    QStringList terms;
    const QString direction = m_descending ? QStringLiteral(" DESC") : QString();
    for (const QString &column : m_sortColumns + QStringList{m_idColumn})
        terms << column + direction;
    return QStringLiteral(" ORDER BY %1 LIMIT %2").arg(terms.join(QStringLiteral(", "))).arg(limit);
}

// Example: terms a ascending, then b descending. At i=1 the condition is "b < :mk_1". At i=0 it
// becomes "(a > :mk_0 OR (a = :mk_0_eq AND b < :mk_1))", and the whole is wrapped in parentheses.
// A null `after` means the first page.
QString MixedKeysetOrder::condition(const QVariantList *after, QVariantMap &params) const {
    if (!after)
        return QStringLiteral("1=1");
    // Built from the last term outwards; each placeholder is bound once per use.
    QString condition;
    for (qsizetype i = m_terms.size() - 1; i >= 0; --i) {
        const SortTerm &term = m_terms.at(i);
        const QString beyond = QStringLiteral("mk_%1").arg(i);
        params.insert(beyond, after->value(i));
        const QString past =
            QStringLiteral("%1 %2 :%3")
                .arg(term.expression, term.descending ? QStringLiteral("<") : QStringLiteral(">"),
                     beyond);
        if (condition.isEmpty()) {
            condition = past;
            continue;
        }
        const QString same = QStringLiteral("mk_%1_eq").arg(i);
        params.insert(same, after->value(i));
        condition =
            QStringLiteral("(%1 OR (%2 = :%3 AND %4))").arg(past, term.expression, same, condition);
    }
    return QStringLiteral("(%1)").arg(condition);
}

// Unlike KeysetOrder, no id term is appended here: only the given terms set the order.
QString MixedKeysetOrder::orderBy(int limit) const {
    QStringList terms;
    for (const SortTerm &term : m_terms)
        terms << term.expression + (term.descending ? QStringLiteral(" DESC") : QString());
    return QStringLiteral(" ORDER BY %1 LIMIT %2").arg(terms.join(QStringLiteral(", "))).arg(limit);
}
