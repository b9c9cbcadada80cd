#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <algorithm>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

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

// One term of a list order.
struct SortTerm {
    QString expression; // a fixed SQL expression of the program, never user text
    bool descending = false;
};

// Keyset paging for the orders KeysetOrder cannot serve: terms running in different
// directions, aggregates (the condition then goes into HAVING) or a row identity made of
// several columns. The terms together must tell every row apart. The condition is spelled
// out term by term, "(t0 > :p0 OR (t0 = :p0 AND (t1 < :p1 OR ...)))", since a row value
// comparison has one direction only.
class MixedKeysetOrder {
public:
    explicit MixedKeysetOrder(QList<SortTerm> terms) : m_terms(std::move(terms)) {}

    // after: the values of every term in the last row shown; nullptr at the start ("1=1").
    QString condition(const QVariantList *after, QVariantMap &params) const;
    // " ORDER BY t0 DESC, t1, ... LIMIT n"
    QString orderBy(int limit) const;
    const QList<SortTerm> &terms() const { return m_terms; }

private:
    QList<SortTerm> m_terms;
};

// Every row of a paged list, read page after page with `readPage(const Row *after, int
// limit)` (exports, lookup lists, tests). Each page is one short query, so no statement
// holds the table for the whole read; pages grow up to maxPageSize, so a long list costs
// few queries.
// The pages are joined once at the end, so the rows are never moved to a grown list.
template <typename Row, typename PageReader>
QList<Row> readEveryPage(const PageReader &readPage, int pageSize = 1000, int maxPageSize = 16000) {
    std::vector<QList<Row>> pages;
    qsizetype total = 0;
    for (;;) {
        pages.push_back(readPage(
            pages.empty() || pages.back().isEmpty() ? nullptr : &pages.back().last(), pageSize));
        const qsizetype read = pages.back().size();
        total += read;
        if (read < pageSize)
            break;
        pageSize = std::min(2 * pageSize, maxPageSize);
    }
    if (pages.size() == 1)
        return std::move(pages.front());
    QList<Row> rows;
    rows.reserve(total);
    for (QList<Row> &page : pages)
        for (Row &row : page)
            rows.append(std::move(row));
    return rows;
}

// The rows of one search over grouped data, read by one query when the first page is asked
// for and then handed out a page at a time: the grouping runs once per search, not again for
// every page. `sameRow` tells whether two rows are the same row of the list.
template <typename Row> class RowsReadOnce {
public:
    using ReadAll = std::function<QList<Row>()>;
    using SameRow = std::function<bool(const Row &, const Row &)>;

    RowsReadOnce(ReadAll readAll, SameRow sameRow)
        : m_readAll(std::move(readAll)), m_sameRow(std::move(sameRow)) {}

    QList<Row> page(const Row *after, int limit) {
        if (!m_rows)
            m_rows = m_readAll();
        const qsizetype start = after ? positionAfter(*after) : 0;
        QList<Row> rows = m_rows->mid(start, limit);
        m_next = start + rows.size();
        return rows;
    }

private:
    // Pages follow one another, so the row is nearly always the last one handed out.
    qsizetype positionAfter(const Row &row) const {
        if (m_next > 0 && m_next <= m_rows->size() && m_sameRow(m_rows->at(m_next - 1), row))
            return m_next;
        for (qsizetype i = 0; i < m_rows->size(); ++i)
            if (m_sameRow(m_rows->at(i), row))
                return i + 1;
        return m_rows->size();
    }

    ReadAll m_readAll;
    SameRow m_sameRow;
    std::optional<QList<Row>> m_rows;
    qsizetype m_next = 0;
};
