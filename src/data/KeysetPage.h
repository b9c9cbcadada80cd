#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <algorithm>
#include <utility>

// Where the next page of a list starts: the sort values and the id of the last row shown.
struct PageCursor {
    QVariantList sortValues;
    qint64 id = 0;
    bool atStart = true;

    static PageCursor after(QVariantList sortValues, qint64 id) {
        return {std::move(sortValues), id, false};
    }
};

// Keyset paging: a page is the next `limit` rows after the cursor in (sort columns, id)
// order, found through the index that serves that order rather than by skipping rows.
// Sort columns are fixed SQL expressions of the program, never user text.
class KeysetOrder {
public:
    KeysetOrder(QStringList sortColumns, QString idColumn, bool descending = false);

    // "(c1, c2, id) > (:page_0, :page_1, :page_id)", or "1=1" at the start of the list.
    QString condition(const PageCursor &after, QVariantMap &params) const;
    // " ORDER BY c1, c2, id LIMIT n"
    QString orderBy(int limit) const;
    const QStringList &sortColumns() const { return m_sortColumns; }

private:
    QStringList m_sortColumns;
    QString m_idColumn;
    bool m_descending;
};

// Every row of a paged list, read page after page with `readPage(const Row *after, int
// limit)` (exports, lookup lists, tests). Each page is one short query, so no statement
// holds the table for the whole read; pages grow up to maxPageSize, so a long list costs
// few queries.
template <typename Row, typename PageReader>
QList<Row> readEveryPage(const PageReader &readPage, int pageSize = 1000, int maxPageSize = 16000) {
    QList<Row> rows;
    for (;;) {
        QList<Row> page = readPage(rows.isEmpty() ? nullptr : &rows.last(), pageSize);
        const qsizetype read = page.size();
        rows.append(std::move(page));
        if (read < pageSize)
            return rows;
        pageSize = std::min(2 * pageSize, maxPageSize);
    }
}
