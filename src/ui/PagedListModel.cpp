/*
 * Base behaviour for lists read in pages. The view's canFetchMore and fetchMore calls drive the
 * subclass's appendNextPage until a page comes back shorter than the page size; m_exhausted then
 * stops further reads until reload clears it. rowOfId and rowAfterReload read further pages on
 * demand to reach a row, and fetchAll reads everything. A read error ends the list and is reported
 * through readFailed, not thrown into the view.
 */
#include "ui/PagedListModel.h"

#include "core/Errors.h"

#include <algorithm>

PagedListModel::PagedListModel(QObject *parent) : QAbstractTableModel(parent) {}

void PagedListModel::setColumns(QList<Column> columns) {
    // A different column count changes the model's shape, so views must be reset; this also drops
    // the loaded rows.
    if (columns.size() != m_columns.size()) {
        beginResetModel();
        m_columns = std::move(columns);
        endResetModel();
        return;
    }
    // New titles for the same columns (a language switch): the rows, the selection and the
    // view's hidden columns stay as they are.
    m_columns = std::move(columns);
    if (m_columns.isEmpty())
        return;
    const int lastColumn = static_cast<int>(m_columns.size()) - 1;
    emit headerDataChanged(Qt::Horizontal, 0, lastColumn);
    // data() answers alignment from the column, so the loaded cells must repaint when an alignment
    // changes.
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, lastColumn), {Qt::TextAlignmentRole});
}

void PagedListModel::reload() {
    beginResetModel();
    clearRows();
    m_exhausted = false;
    endResetModel();
    // The first page is read at once, without waiting for the view to ask.
    fetchMore({});
}

int PagedListModel::rowOfId(qint64 id) {
    // When row passes the loaded rows, one more page is read; if that adds nothing (the list is
    // exhausted or the read failed), the id is absent. Example: with 200 rows loaded and the id at
    // row 350, reaching row 200 reads rows 200 to 399, and 350 is returned.
    for (int row = 0;; ++row) {
        if (row >= rowCount()) {
            if (!canFetchMore({}))
                return -1;
            fetchMore({});
            if (row >= rowCount())
                return -1;
        }
        if (idAt(row) == id)
            return row;
    }
}

int PagedListModel::rowAfterReload(qint64 id, int previousRow) {
    const int row = rowOfId(id);
    if (row >= 0)
        return row;
    // Example: previousRow is 250, the id is gone and 200 rows are loaded, so one page is read and
    // 250 is returned; if the list now has only 230 rows, 229 is returned.
    while (rowCount() <= previousRow && canFetchMore({}))
        fetchMore({});
    return rowCount() == 0 ? -1 : std::clamp(previousRow, 0, rowCount() - 1);
}

void PagedListModel::fetchAll() {
    while (canFetchMore({}))
        fetchMore({});
}

int PagedListModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QVariant PagedListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return m_columns.at(section).title;
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(m_columns.at(section).alignment);
    return {};
}

bool PagedListModel::canFetchMore(const QModelIndex &parent) const {
    return !parent.isValid() && !m_exhausted;
}

void PagedListModel::fetchMore(const QModelIndex &parent) {
    if (!canFetchMore(parent))
        return;
    try {
        // A short page means the list has no more rows.
        if (appendNextPage(m_pageSize) < m_pageSize)
            m_exhausted = true;
    } catch (const UserError &error) {
        // Called from the view's scrolling: the screen tells the user, the list stops here.
        m_exhausted = true;
        emit readFailed(error.message());
    }
}

void PagedListModel::beginAppend(int count) {
    // The inserted range runs from rowCount to rowCount+count-1, so count must be at least 1;
    // RowListModel returns early on an empty page.
    beginInsertRows({}, rowCount(), rowCount() + count - 1);
}
