/*
 * Shows the sale's SerialNumberList in a three-column grid beside a list of pieces in stock, and
 * keeps the two in step. refreshGrid rebuilds every grid line from the list with m_filling set, so
 * the itemChanged signals its own setItem calls raise are ignored, while text typed afterwards
 * goes back into the list through takeTypedText. Moving to another line refills the stock list for
 * that line's component, and activating a piece there appends it to the line's serial text and
 * rebuilds the grid.
 */
#include "sales/SerialNumbersDialog.h"

#include "core/Errors.h"
#include "data/SerialRegistry.h"
#include "data/Session.h"
#include "lang/LanguageLine.h"
#include "lang/LanguageTable.h"
#include "sales/SaleService.h"
#include "ui/Dialogs.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QListWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

enum Column { KeyColumn = 0, NameColumn = 1, SerialColumn = 2 };

// Only the serial numbers of a line that names a component can be typed.
QTableWidgetItem *cell(const QString &text, bool editable) {
    auto *item = new QTableWidgetItem(text);
    // A cell that is not editable gets no flags at all, so it can be neither selected nor edited.
    item->setFlags(editable ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable
                            : Qt::NoItemFlags);
    return item;
}

} // namespace

SerialNumbersDialog::SerialNumbersDialog(QWidget *parent) : PopupDialog(parent) {
    setObjectName(QStringLiteral("SerialNumbersDialog"));
    resize(560, 300);
    // Three columns and no rows yet; refreshGrid at the end of the constructor adds the lines,
    // including the trailing empty one.
    m_grid = new QTableWidget(0, 3, body());
    m_grid->setObjectName(QStringLiteral("grid"));
    m_grid->verticalHeader()->hide();
    m_grid->setColumnWidth(NameColumn, 185);
    m_grid->setColumnWidth(SerialColumn, 180);
    m_grid->setColumnHidden(KeyColumn, true);
    m_grid->horizontalHeader()->setStretchLastSection(true); // no empty strip at the right
    // The pieces in stock of the line's component: Enter or a double click puts one on it.
    m_inStock = new QListWidget(body());
    m_inStock->setObjectName(QStringLiteral("listSerialsInStock"));
    m_inStock->setMaximumWidth(150);
    auto *layout = new QHBoxLayout(body());
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_inStock);
    // The signals are connected before refreshGrid runs, which is why refreshGrid needs m_filling
    // to tell its own setItem calls from typing.
    connect(m_grid, &QTableWidget::itemChanged, this, &SerialNumbersDialog::takeTypedText);
    connect(m_grid, &QTableWidget::currentCellChanged, this,
            &SerialNumbersDialog::showPiecesInStock);
    connect(m_inStock, &QListWidget::itemActivated, this, &SerialNumbersDialog::pickPiece);
    applyLanguage();
    refreshGrid();
}

void SerialNumbersDialog::applyLanguage() {
    PopupDialog::applyLanguage();
    m_grid->setHorizontalHeaderLabels({QString(), kovrel::lang(LanguageLine::ComponentColumn),
                                       kovrel::lang(LanguageLine::SerialNumbers)});
    setPopupTitle(kovrel::lang(LanguageLine::SoldSerialNumbersTitle));
}

void SerialNumbersDialog::refreshGrid() {
    m_filling = true;
    const auto &entries = m_list.entries();
    // One line more than there are entries: two entries give three lines, and an empty list still
    // shows one line.
    m_grid->setRowCount(static_cast<int>(entries.size()) + 1);
    for (int row = 0; row < m_grid->rowCount(); ++row) {
        const bool isEntry = row < entries.size();
        // Only an entry with a component name gets an editable serial cell; the trailing line and
        // unnamed entries stay read-only.
        const bool named = isEntry && !entries[row].componentName.isEmpty();
        m_grid->setItem(row, KeyColumn, cell(isEntry ? entries[row].key : QString(), false));
        m_grid->setItem(row, NameColumn,
                        cell(isEntry ? entries[row].componentName : QString(), false));
        m_grid->setItem(row, SerialColumn,
                        cell(isEntry ? entries[row].serialNumbers : QString(), named));
    }
    m_filling = false;
}

void SerialNumbersDialog::showSerialNumbers() {
    refreshGrid();
    setPopupTitle(kovrel::lang(LanguageLine::SoldSerialNumbersTitle));
    // Typing starts in the first line's serial numbers.
    m_grid->setCurrentCell(0, SerialColumn);
    m_grid->setFocus();
    Dialogs::current().execDialog(*this);
}

void SerialNumbersDialog::takeTypedText(QTableWidgetItem *item) {
    // Grid row numbers equal entry indexes because refreshGrid writes the entries in order; the
    // trailing line has no entry and is skipped.
    if (m_filling || item->column() != SerialColumn || item->row() >= m_list.entries().size())
        return;
    m_list.setSerialNumbers(item->row(), item->text());
}

void SerialNumbersDialog::showPiecesInStock() {
    m_inStock->clear();
    const int row = m_grid->currentRow();
    // No current line, or the trailing empty line, leaves the stock list empty.
    if (row < 0 || row >= m_list.entries().size())
        return;
    const auto &entry = m_list.entries().at(row);
    QStringList onSale;
    // Gathers the serials typed on every line, not only the current one, so a piece already on the
    // sale is not offered again; the comparison ignores letter case.
    for (const auto &line : m_list.entries())
        onSale << serialregistry::serialsIn(line.serialNumbers);
    try {
        // A SaleService is built for each read; the component id comes from the end of the entry's
        // key, e.g. 17 for "i3i17".
        for (const QString &serial :
             SaleService(Session::instance().db(), Session::currentUserId())
                 .serialsInStock(SerialNumberList::componentOfKey(entry.key)))
            if (!onSale.contains(serial, Qt::CaseInsensitive))
                m_inStock->addItem(serial);
    } catch (const MessageError &e) {
        // A failed read is shown as the dialog's own popup error.
        showPopupError(e.message());
    }
}

void SerialNumbersDialog::pickPiece(QListWidgetItem *item) {
    const int row = m_grid->currentRow();
    if (!item || row < 0 || row >= m_list.entries().size())
        return;
    // Appends after any text already typed: "A1" plus the picked "B2" gives "A1, B2"; blank text
    // is simply replaced.
    const QString typed = m_list.entries().at(row).serialNumbers.trimmed();
    m_list.setSerialNumbers(row, typed.isEmpty() ? item->text()
                                                 : typed + QStringLiteral(", ") + item->text());
    // The grid is rebuilt from the list, the cursor is put back on the same line, and the stock
    // list is read again so the piece just picked drops out of it.
    refreshGrid();
    m_grid->setCurrentCell(row, SerialColumn);
    showPiecesInStock();
}
