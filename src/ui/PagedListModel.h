#pragma once

#include "data/KeysetPage.h"

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <vector>

namespace kovrel {
// The role a list's cells answer with their stored value for export: numbers as numbers,
// dates as dates. A cell without one is exported as the text it shows.
inline constexpr int ExportValueRole = Qt::UserRole + 64;
} // namespace kovrel

// A list screen's rows, read a page at a time as the view scrolls (canFetchMore/fetchMore),
// so opening a list of 100 000 rows reads one page. Columns have a title and an alignment;
// the subclass holds the rows.
class PagedListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Column {
        QString title;
        Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    };

    explicit PagedListModel(QObject *parent = nullptr);

    // Changing only titles or alignments keeps the loaded rows without a model reset.
    void setColumns(QList<Column> columns);
    void setPageSize(int rows) { m_pageSize = rows; }
    int pageSize() const { return m_pageSize; }

    // Forgets every row and reads the first page again.
    void reload();
    // The id of a loaded row; -1 outside.
    virtual qint64 idAt(int row) const = 0;
    // The row showing the id, reading further pages until it is found; -1 when absent.
    int rowOfId(qint64 id);
    // The row to select after the list was read again: the row of id when it is still
    // listed, otherwise the previous position kept within the list; -1 for an empty list.
    int rowAfterReload(qint64 id, int previousRow);
    // Reads every remaining page (export, print).
    void fetchAll();
    // Every row of the list as it is filtered and sorted, read afresh, each as its columns'
    // export values (ExportValueRole); the loaded rows stay as they are.
    virtual QList<QVariantList> everyRowValues() const = 0;

    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

signals:
    // Reading a page failed (the database went away, a lock): the list ends at the rows read.
    void readFailed(const QString &message);

protected:
    // Reads the page after the loaded rows and appends it; returns how many rows came.
    virtual int appendNextPage(int limit) = 0;
    virtual void clearRows() = 0;
    // Subclasses call these around appending rows.
    void beginAppend(int count);
    void endAppend() { endInsertRows(); }
    const Column &column(int index) const { return m_columns.at(index); }

private:
    QList<Column> m_columns;
    int m_pageSize = 200;
    bool m_exhausted = false;
};

// A paged list of plain row records. The page reader returns the rows after the given one
// (nullptr: from the start), at most `limit` of them, in list order; `cell` gives what a
// column shows of a row for a role.
template <typename Row> class RowListModel : public PagedListModel {
public:
    using PageReader = std::function<QList<Row>(const Row *after, int limit)>;
    using CellData = std::function<QVariant(const Row &row, int column, int role)>;
    using IdOf = std::function<qint64(const Row &row)>;

    RowListModel(IdOf idOf, CellData cell, QObject *parent = nullptr)
        : PagedListModel(parent), m_idOf(std::move(idOf)), m_cell(std::move(cell)) {}

    // A new reader (new filter or order): the list is read again from its start.
    void setPageReader(PageReader reader) {
        m_reader = std::move(reader);
        reload();
    }

    int rowCount(const QModelIndex &parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
    }
    QVariant data(const QModelIndex &index, int role) const override {
        if (!index.isValid() || index.row() >= rowCount())
            return {};
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(column(index.column()).alignment);
        return m_cell(m_rows.at(index.row()), index.column(), role);
    }
    qint64 idAt(int row) const override {
        return row >= 0 && row < rowCount() ? m_idOf(m_rows.at(row)) : -1;
    }
    const Row &rowAt(int row) const { return m_rows.at(row); }
    const std::vector<Row> &rows() const { return m_rows; }
    // Every row of the list in its order, read afresh page by page; the loaded rows stay as
    // they are (printing and exporting a list leave the screen where it was).
    QList<Row> everyRow() const { return m_reader ? readEveryPage<Row>(m_reader) : QList<Row>(); }
    QList<QVariantList> everyRowValues() const override {
        QList<QVariantList> values;
        const QList<Row> rows = everyRow();
        values.reserve(rows.size());
        for (const Row &row : rows)
            values.append(exportValues(row));
        return values;
    }

protected:
    int appendNextPage(int limit) override {
        if (!m_reader)
            return 0;
        QList<Row> page = m_reader(m_rows.empty() ? nullptr : &m_rows.back(), limit);
        if (page.isEmpty())
            return 0;
        beginAppend(static_cast<int>(page.size()));
        m_rows.insert(m_rows.end(), std::make_move_iterator(page.begin()),
                      std::make_move_iterator(page.end()));
        endAppend();
        return static_cast<int>(page.size());
    }
    void clearRows() override { m_rows.clear(); }

private:
    QVariantList exportValues(const Row &row) const {
        QVariantList values;
        for (int c = 0; c < columnCount(); ++c) {
            QVariant value = m_cell(row, c, kovrel::ExportValueRole);
            values.append(value.isValid() ? value : m_cell(row, c, Qt::DisplayRole));
        }
        return values;
    }

    IdOf m_idOf;
    CellData m_cell;
    PageReader m_reader;
    std::vector<Row> m_rows;
};
