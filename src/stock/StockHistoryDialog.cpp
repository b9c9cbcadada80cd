/*
 * Shows one component's stock ledger in a paged grid, newest movement first, and lets the user
 * pick a receipt or sale row to open. Each page is read through a new StockHistoryService, with
 * the last shown row as the cursor, and read failures appear inside the dialog. Activating a row
 * or pressing the open button leads to openDocumentAt, which records the chosen document and
 * accepts the dialog; the caller reads it through chosenDocument, which stays empty when the
 * dialog closes any other way.
 */
#include "stock/StockHistoryDialog.h"

#include "core/Dates.h"
#include "data/Session.h"
#include "lang/LanguageLine.h"
#include "lang/LanguageTable.h"
#include "ui/WidgetHelpers.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

using kovrel::lang;

enum Column { Time, Cause, Document, Pieces, Balance, Employee };
const QList<int> columnWidths{130, 140, 80, 70, 80, 160};
constexpr Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;

QVariant cellData(const StockMovementRow &row, int column, int role) {
    if (role != Qt::DisplayRole && role != kovrel::ExportValueRole)
        return {};
    switch (column) {
    case Time:
        return kovrel::dateToText(row.time.date()) + u' ' +
               row.time.time().toString(QStringLiteral("HH:mm"));
    case Cause:
        // The cause is shown in the current language through causeLine.
        return lang(stockledger::causeLine(row.cause));
    case Document:
        // Rows without a document, with an id of 0 or less, show an empty cell rather than 0.
        return row.documentId > 0 ? QVariant(row.documentId) : QVariant(QString());
    case Pieces:
        // Incoming pieces get a plus sign, e.g. +5; outgoing ones keep their minus, e.g. -3, and
        // zero shows as 0.
        return row.pieces > 0 ? u'+' + QString::number(row.pieces) : QString::number(row.pieces);
    case Balance:
        return row.balanceAfter;
    case Employee:
        return row.employeeName;
    }
    // Reached only for a column number outside the enum.
    return {};
}

} // namespace

StockHistoryDialog::StockHistoryDialog(int componentId, const QString &componentName,
                                       QWidget *parent)
    : PopupDialog(parent), m_componentId(componentId), m_componentName(componentName) {
    setObjectName(QStringLiteral("fStockHistory"));
    m_grid = kovrel::named<QTableView>(body(), "gridStockHistory");
    // Rows are keyed by ledger id, the same value the service pages by.
    m_model = new RowListModel<StockMovementRow>(
        [](const StockMovementRow &row) { return row.ledgerId; }, cellData, m_grid);
    // after is the last row of the previous page, or null for the first page.
    m_model->setPageReader([this](const StockMovementRow *after, int limit) {
        return StockHistoryService(Session::instance().db())
            .movementsPage(m_componentId, after, limit);
    });
    kovrel::setUpList(m_grid, m_model, columnWidths);
    connect(m_model, &PagedListModel::readFailed, this, &StockHistoryDialog::showPopupError);
    connect(m_grid, &QTableView::activated, this,
            [this](const QModelIndex &index) { openDocumentAt(index.row()); });

    m_open = kovrel::named<QPushButton>(body(), "btnOpenDocument");
    m_close = kovrel::named<QPushButton>(body(), "btnCloseStockHistory");
    connect(m_open, &QPushButton::clicked, this,
            [this] { openDocumentAt(m_grid->currentIndex().row()); });
    // Closing rejects the dialog, so no document is chosen.
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_open);
    buttons->addWidget(m_close);
    auto *layout = new QVBoxLayout(body());
    layout->addWidget(m_grid);
    layout->addLayout(buttons);
    resize(760, 480);
    applyLanguage();
    // When the model already has rows, the newest movement is selected so that Enter or the open
    // button act on it at once.
    if (m_model->rowCount() > 0)
        m_grid->selectRow(0);
}

void StockHistoryDialog::applyLanguage() {
    PopupDialog::applyLanguage();
    setPopupTitle(lang(LanguageLine::StockHistory) + QStringLiteral(": ") + m_componentName);
    m_model->setColumns({{lang(LanguageLine::Date)},
                         {lang(LanguageLine::Cause)},
                         {lang(LanguageLine::Document), right},
                         {lang(LanguageLine::Pieces), right},
                         {lang(LanguageLine::BalanceAfter), right},
                         {lang(LanguageLine::Employee)}});
    m_open->setText(lang(LanguageLine::OpenDocument));
    m_close->setText(lang(LanguageLine::Close));
}

// A row of a receipt or a sale closes the window with its document; other rows have none.
void StockHistoryDialog::openDocumentAt(int row) {
    // Guards against no current row, where an invalid index gives -1, and against rows beyond the
    // model.
    if (row < 0 || row >= m_model->rowCount())
        return;
    const StockMovementRow &movement = m_model->rowAt(row);
    const stockledger::DocumentKind kind = stockledger::documentKindOf(movement.cause);
    // Only causes that documentKindOf maps to a receipt or a sale, with a positive document id,
    // close the window; deletions, corrections and the rest leave it open.
    if (kind == stockledger::DocumentKind::None || movement.documentId <= 0)
        return;
    // The choice is recorded before accept so it is there once the dialog has closed.
    m_chosen = ChosenDocument{kind, movement.documentId};
    accept();
}
