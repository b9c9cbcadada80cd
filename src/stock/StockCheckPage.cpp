/*
 * Builds the stock check page: a button that runs StockCheckService, a label with the result, and
 * a paged grid of the discrepancies found. checkStock reads the whole result into m_found at once,
 * and the model's page reader then slices pages out of that list by component id, so a reload only
 * reads memory. m_checked stays -1 until a check has run, which keeps the label empty;
 * applyLanguage writes the label again in the current language.
 */
#include "stock/StockCheckPage.h"

#include "core/Dates.h"
#include "core/Errors.h"
#include "data/Session.h"
#include "lang/LanguageLine.h"
#include "lang/LanguageTable.h"
#include "ui/Messages.h"
#include "ui/WidgetHelpers.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

using kovrel::lang;

// The columns after LedgerSum describe the first wrong ledger row and are filled by wrongRowCell.
enum Column { Component, Stock, LedgerSum, FirstWrongRow, RowTime, Balance, RunningSum };
const QList<int> columnWidths{220, 70, 90, 110, 130, 90, 90};
constexpr Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;

QVariant wrongRowCell(const StockDiscrepancy &found, int column) {
    // An id of 0 means every balance held and only stock and ledger sum disagree, so the row
    // columns stay blank apart from a note in the first.
    if (found.firstWrongRowId == 0)
        return column == FirstWrongRow ? lang(LanguageLine::ChangedAfterLastRow) : QString();
    switch (column) {
    case FirstWrongRow:
        return found.firstWrongRowId;
    case RowTime:
        return kovrel::dateToText(found.firstWrongRowTime.date()) + u' ' +
               found.firstWrongRowTime.time().toString(QStringLiteral("HH:mm"));
    case Balance:
        return found.firstWrongBalance;
    default:
        return found.runningSum;
    }
}

QVariant cellData(const StockDiscrepancy &found, int column, int role) {
    // Only display and export get values here; every other role gets an empty one.
    if (role != Qt::DisplayRole && role != kovrel::ExportValueRole)
        return {};
    switch (column) {
    case Component:
        return found.componentName;
    case Stock:
        return found.stock;
    case LedgerSum:
        return found.ledgerSum;
    default:
        return wrongRowCell(found, column);
    }
}

} // namespace

StockCheckPage::StockCheckPage(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TabSheetStockCheck"));
    m_check = kovrel::named<QPushButton>(this, "btnCheckStock");
    m_result = kovrel::named<QLabel>(this, "labelStockCheckResult");
    m_result->setWordWrap(true);
    m_grid = kovrel::named<QTableView>(this, "gridStockCheck");
    // Rows are identified by component id, which the page reader also uses to find where the
    // previous page ended.
    m_model = new RowListModel<StockDiscrepancy>(
        [](const StockDiscrepancy &found) { return found.componentId; }, cellData, m_grid);
    // The check's result is read at once; the list pages through it.
    m_model->setPageReader([this](const StockDiscrepancy *after, int limit) {
        // With rows for ids 5, 9 and 12 and the last shown id 9, the search stops at index 1 and
        // the page starts at index 2 with id 12; an id no longer present runs first to the end,
        // and the page is empty.
        qsizetype first = 0;
        if (after)
            while (first < m_found.size() && m_found.at(first).componentId != after->componentId)
                ++first;
        return m_found.mid(after ? first + 1 : 0, limit);
    });
    kovrel::setUpList(m_grid, m_model, columnWidths);
    auto *top = new QHBoxLayout;
    top->addWidget(m_check);
    top->addWidget(m_result, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid);
    connect(m_check, &QPushButton::clicked, this, &StockCheckPage::checkStock);
    applyLanguage();
}

void StockCheckPage::applyLanguage() {
    m_check->setText(lang(LanguageLine::CheckStock));
    m_model->setColumns({{lang(LanguageLine::Component)},
                         {lang(LanguageLine::QuantityInStock), right},
                         {lang(LanguageLine::LedgerSum), right},
                         {lang(LanguageLine::FirstWrongRow), right},
                         {lang(LanguageLine::Date)},
                         {lang(LanguageLine::BalanceAfter), right},
                         {lang(LanguageLine::RunningSum), right}});
    // Writes the result text again in the new language, or leaves it cleared before any check.
    showResult(m_checked);
}

void StockCheckPage::checkStock() {
    // On failure the error is shown and the method returns before the grid is reloaded or the
    // label changed.
    try {
        StockCheckService check(Session::instance().db());
        m_found = check.findDiscrepancies();
        m_checked = check.componentCount();
    } catch (const MessageError &e) {
        kovrel::showError(e.message());
        return;
    }
    // The model reads its pages again, now from the new m_found.
    m_model->reload();
    showResult(m_checked);
}

void StockCheckPage::showResult(int checked) {
    if (checked < 0) {
        m_result->clear();
        return;
    }
    // StockProved takes the number checked; StockDiffers takes the number that differ and then the
    // number checked.
    m_result->setText(m_found.isEmpty()
                          ? lang(LanguageLine::StockProved).arg(checked)
                          : lang(LanguageLine::StockDiffers).arg(m_found.size()).arg(checked));
}
