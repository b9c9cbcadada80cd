#include "data/KeysetPage.h"

KeysetOrder::KeysetOrder(QStringList sortColumns, QString idColumn, bool descending)
    : m_sortColumns(std::move(sortColumns)), m_idColumn(std::move(idColumn)),
      m_descending(descending) {}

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

QString KeysetOrder::orderBy(int limit) const {
    QStringList terms;
    const QString direction = m_descending ? QStringLiteral(" DESC") : QString();
    for (const QString &column : m_sortColumns + QStringList{m_idColumn})
        terms << column + direction;
    return QStringLiteral(" ORDER BY %1 LIMIT %2").arg(terms.join(QStringLiteral(", "))).arg(limit);
}
