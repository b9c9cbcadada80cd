/*
 * Splits row counts into power-of-two batch sizes and builds the named-parameter lists of batched
 * statements.
 */
#include "data/RowBatches.h"

namespace rowbatch {

QList<qsizetype> sizes(qsizetype count) {
    QList<qsizetype> batches;
    qsizetype size = maxRowBatch;
    while (count > 0) {
        // size only shrinks, so the sizes never grow. For 10, size halves from 32 to 8, then from
        // 8 to 2, giving 8 and 2. A count of 0 or less gives no batches.
        while (size > count)
            size /= 2;
        batches.append(size);
        count -= size;
    }
    return batches;
}

QString parameterName(const QString &column, qsizetype row) {
    return u'r' + QString::number(row) + u'_' + column;
}

QString parameterList(const QString &column, qsizetype count) {
    QStringList names;
    for (qsizetype row = 0; row < count; ++row)
        names << u':' + parameterName(column, row);
    return names.join(QStringLiteral(", "));
}

QString valueRows(const QStringList &columns, qsizetype count) {
    QStringList rows;
    for (qsizetype row = 0; row < count; ++row) {
        QStringList names;
        for (const QString &column : columns)
            names << u':' + parameterName(column, row);
        rows << u'(' + names.join(QStringLiteral(", ")) + u')';
    }
    return rows.join(QStringLiteral(", "));
}

} // namespace rowbatch
