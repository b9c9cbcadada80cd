#include "sales/SerialNumbersDialog.h"

#include "lang/LanguageLine.h"
#include "lang/LanguageTable.h"
#include "ui/Dialogs.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

enum Column { KeyColumn = 0, NameColumn = 1, SerialColumn = 2 };

// Only the serial numbers of a line that names a component can be typed.
QTableWidgetItem *cell(const QString &text, bool editable) {
    auto *item = new QTableWidgetItem(text);
    item->setFlags(editable ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable
                            : Qt::NoItemFlags);
    return item;
}

} // namespace

SerialNumbersDialog::SerialNumbersDialog(QWidget *parent) : PopupDialog(parent) {
    setObjectName(QStringLiteral("SerialNumbersDialog"));
    resize(420, 300);
    m_grid = new QTableWidget(0, 3, body());
    m_grid->setObjectName(QStringLiteral("grid"));
    m_grid->verticalHeader()->hide();
    m_grid->setColumnWidth(NameColumn, 185);
    m_grid->setColumnWidth(SerialColumn, 180);
    m_grid->setColumnHidden(KeyColumn, true);
    m_grid->horizontalHeader()->setStretchLastSection(true); // no empty strip at the right
    auto *layout = new QVBoxLayout(body());
    layout->addWidget(m_grid);
    connect(m_grid, &QTableWidget::itemChanged, this, &SerialNumbersDialog::takeTypedText);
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
    m_grid->setRowCount(static_cast<int>(entries.size()) + 1);
    for (int row = 0; row < m_grid->rowCount(); ++row) {
        const bool isEntry = row < entries.size();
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
    if (m_filling || item->column() != SerialColumn || item->row() >= m_list.entries().size())
        return;
    m_list.setSerialNumbers(item->row(), item->text());
}
