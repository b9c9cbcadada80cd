/*
 * Builds the sold components work area: a filter row, a paged list, an optional best sellers chart
 * and a total line, all fed by OverviewService. Filter changes emit searchChanged. runSearch then
 * reads the filter from the widgets, gives the model a page reader, and sets the total and, when
 * chosen, the chart. When every sale is shown, pages come straight from the database; otherwise
 * the grouped rows are read once per search and paged in memory. The chart checkbox only shows or
 * hides the chart and draws it when turned on.
 */
#include "finance/SoldComponentsArea.h"

#include "core/AmountFormat.h"
#include "core/Dates.h"
#include "core/Errors.h"
#include "data/KeysetPage.h"
#include "data/Session.h"
#include "export/ListExport.h"
#include "finance/FinanceWidgets.h"
#include "finance/OverviewChart.h"
#include "lang/LanguageLine.h"
#include "ui/LanguageLabel.h"
#include "ui/Messages.h"
#include "ui/WidgetHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <memory>

using finance::named;

namespace {

// The column order here matches cellData, exportValue and columnWidths.
const QList<LanguageLine> columnTitles = {LanguageLine::ComponentColumn, LanguageLine::Quantity,
                                          LanguageLine::Amount, LanguageLine::SaleNumber,
                                          LanguageLine::SaleDate};
const QList<int> columnWidths = {260, 80, 110, 90, 100};
const LanguageLine sortLines[] = {LanguageLine::ComponentColumn, LanguageLine::Amount,
                                  LanguageLine::SaleDate, LanguageLine::Quantity};

OverviewService overviewService() {
    return OverviewService(Session::instance().db());
}

// Exports only the amount and sale date columns. An invalid sale date exports as an empty string,
// and the other columns give nothing.
QVariant exportValue(const SoldComponentRow &row, int column) {
    switch (column) {
    case 2:
        return row.amount;
    case 4:
        return row.saleDate.isValid() ? QVariant(row.saleDate) : QVariant(QString());
    default:
        return {};
    }
}

// Column 4 falls to the default branch and shows the sale's date.
QVariant cellData(const SoldComponentRow &row, int column, int role) {
    if (role == kovrel::ExportValueRole)
        return exportValue(row, column);
    if (role != Qt::DisplayRole)
        return {};
    switch (column) {
    case 0:
        return row.componentName;
    case 1:
        return row.quantity;
    case 2:
        return kovrel::formatAmount(row.amount);
    case 3:
        return row.saleId;
    default:
        return kovrel::dateToText(row.saleDate.date());
    }
}

} // namespace

// The list takes three parts of the width and the chart two, and the chart stays hidden until its
// checkbox is ticked. applyLanguage runs last because it fills widgets created above.
SoldComponentsArea::SoldComponentsArea(QWidget *parent)
    : WorkArea(QStringLiteral("panelProdateKomponente"), Screen::SoldComponents,
               LanguageLine::SoldComponents, parent) {
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(buildFilterPanel());
    buildGrid();
    m_chart = named(new OverviewChart(this), "chartProdateKomponente");
    m_chart->hide();
    auto *lists = new QHBoxLayout;
    lists->addWidget(m_grid, 3);
    lists->addWidget(m_chart, 2);
    layout->addLayout(lists, 1);
    m_total = named(new QLabel(this), "lbprodatoUkupno");
    m_total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont bold = m_total->font();
    bold.setBold(true);
    m_total->setFont(bold);
    layout->addWidget(m_total);
    applyLanguage();
}

QWidget *SoldComponentsArea::buildFilterPanel() {
    auto *panel = named(new QFrame(this), "panelProdateKomponenteTop");
    auto *grid = new QGridLayout(panel);
    // Places a label on row 0 at the given column, buddied to the field that the caller puts in
    // the next column.
    const auto caption = [&](const char *name, LanguageLine line, QWidget *buddy, int column) {
        auto *label = named(new LanguageLabel(panel), name);
        label->setLanguageItem(line);
        label->setBuddy(buddy);
        grid->addWidget(label, 0, column);
    };
    const QDate today = QDate::currentDate();
    // The period defaults to the current month so far.
    m_from = finance::dayPicker(panel, "dtPregledOd", QDate(today.year(), today.month(), 1));
    m_to = finance::dayPicker(panel, "dtPregledDo", today);
    m_name = named(new QLineEdit(panel), "edPregledProdatihComponentname");
    kovrel::markAsSearchField(m_name);
    kovrel::setFieldKind(m_name, kovrel::FieldKind::Text);
    m_perSale = named(new QCheckBox(panel), "checkProdatoPrikaziRacune");
    m_chartOn = named(new QCheckBox(panel), "checkProdatoGrafikon");
    m_sort = named(new QComboBox(panel), "cbProdatoSort");
    m_export = named(new QPushButton(panel), "btnProdateKomponenteExport");
    caption("labPregledOd", LanguageLine::From, m_from, 0);
    grid->addWidget(m_from, 0, 1);
    caption("labPregledDo", LanguageLine::To, m_to, 2);
    grid->addWidget(m_to, 0, 3);
    caption("labPregledNaziv", LanguageLine::ComponentColumn, m_name, 4);
    grid->addWidget(m_name, 0, 5);
    caption("labProdatoSort", LanguageLine::SortBy, m_sort, 6);
    grid->addWidget(m_sort, 0, 7);
    grid->addWidget(m_perSale, 1, 0, 1, 4);
    grid->addWidget(m_chartOn, 1, 4, 1, 3);
    grid->addWidget(m_export, 1, 7);
    grid->setColumnStretch(5, 1);

    // Every filter control reruns the search; the chart checkbox is handled separately below.
    for (QDateEdit *picker : {m_from, m_to})
        connect(picker, &QDateEdit::dateChanged, this, &WorkArea::searchChanged);
    connect(m_name, &QLineEdit::textChanged, this, &WorkArea::searchChanged);
    connect(m_perSale, &QCheckBox::toggled, this, &WorkArea::searchChanged);
    connect(m_sort, &QComboBox::currentIndexChanged, this, &WorkArea::searchChanged);
    connect(m_export, &QPushButton::clicked, this, [this] {
        showExportMenu(m_export, {m_grid, QStringLiteral("soldComp"), QStringLiteral("soldComps"),
                                  QStringLiteral("soldComponents")});
    });
    // Turning the chart on draws it for the filter now on screen. Turning it off only hides it,
    // and runSearch redraws the chart only while it is on.
    connect(m_chartOn, &QCheckBox::toggled, this, [this](bool on) {
        m_chart->setVisible(on);
        if (on)
            showChart(currentFilter());
    });
    return panel;
}

void SoldComponentsArea::buildGrid() {
    m_grid = named(new QTableView(this), "gridPregledProdatihKomponenti");
    // Rows are keyed by componentId.
    m_model = new SoldComponentsModel([](const SoldComponentRow &row) { return row.componentId; },
                                      cellData, m_grid);
    kovrel::setUpList(m_grid, m_model, columnWidths);
    connect(m_model, &PagedListModel::readFailed, this, &kovrel::showError);
    addFittedGrid(m_grid);
}

void SoldComponentsArea::applyLanguage() {
    LanguageLabel::applyLanguageTo(this);
    m_perSale->setText(kovrel::lang(LanguageLine::ShowEverySale));
    m_chartOn->setText(kovrel::lang(LanguageLine::ShowBestSellersChart));
    m_export->setText(kovrel::lang(LanguageLine::Export));
    // Column indexes 1, 2 and 3 are the quantity, amount and sale number columns.
    m_model->setColumns(finance::titledColumns(columnTitles, {1, 2, 3}));
    // Rebuilding the combo in the new language keeps the chosen sort. Blocking signals keeps clear
    // and addItem from starting searches, and max turns the -1 of the empty combo on the first
    // call into 0.
    const QSignalBlocker blocker(m_sort);
    const int chosen = std::max(0, m_sort->currentIndex());
    m_sort->clear();
    m_sort->addItem(kovrel::noneEntryText());
    for (const LanguageLine line : sortLines)
        m_sort->addItem(kovrel::lang(line));
    m_sort->setCurrentIndex(chosen);
}

void SoldComponentsArea::openArea() {
    // Finds the filter panel by the object name set in buildFilterPanel and clears its edits
    // before searching.
    kovrel::clearPanelEdits(findChild<QWidget *>(QStringLiteral("panelProdateKomponenteTop")));
    m_from->setFocus();
    runSearch();
}

SoldComponentsFilter SoldComponentsArea::currentFilter() const {
    SoldComponentsFilter filter;
    filter.from = m_from->date();
    filter.to = m_to->date();
    filter.name = m_name->text().trimmed();
    filter.perSale = m_perSale->isChecked();
    // A combo with no current item reports -1, which becomes 0, the none entry.
    filter.sort = std::max(0, m_sort->currentIndex());
    return filter;
}

void SoldComponentsArea::runSearch() {
    const SoldComponentsFilter filter = currentFilter();
    // The sale number and date columns mean something only when every sale is listed.
    m_grid->setColumnHidden(3, !filter.perSale);
    m_grid->setColumnHidden(4, !filter.perSale);
    if (filter.perSale) {
        m_model->setPageReader([filter](const SoldComponentRow *after, int limit) {
            return overviewService().soldComponentsPage(filter, after, limit);
        });
    } else {
        // Grouped once for the search; scrolling pages through what that grouping read.
        auto grouped = std::make_shared<RowsReadOnce<SoldComponentRow>>(
            [filter] { return overviewService().soldComponents(filter); },
            [](const SoldComponentRow &a, const SoldComponentRow &b) {
                return a.componentId == b.componentId;
            });
        m_model->setPageReader([grouped](const SoldComponentRow *after, int limit) {
            return grouped->page(after, limit);
        });
    }
    // Only the total and the chart are read here; page reads report failures through the model's
    // readFailed. A UserError clears the total so that no stale sum stays on screen.
    try {
        m_total->setText(kovrel::lang(LanguageLine::Sum) + QStringLiteral(": ") +
                         kovrel::formatAmount(overviewService().soldComponentsTotal(filter)));
        if (m_chartOn->isChecked())
            showChart(filter);
    } catch (const UserError &e) {
        m_total->clear();
        kovrel::showError(e.message());
    }
}

// The components that brought the most in the period, whatever the list's mode and order.
void SoldComponentsArea::showChart(SoldComponentsFilter filter) {
    // Forces the grouped list, sorted by amount, on a copy of the filter, so the chart ignores the
    // list's mode and sort. Only the first page of chartedComponents rows is read.
    filter.perSale = false;
    filter.sort = SoldComponentsFilter::ByAmount;
    QStringList names;
    QList<double> amounts;
    for (const SoldComponentRow &row :
         overviewService().soldComponentsPage(filter, nullptr, chartedComponents)) {
        names << row.componentName;
        amounts << row.amount;
    }
    m_chart->showBars(kovrel::lang(LanguageLine::BestSellingComponents), names,
                      {{kovrel::lang(LanguageLine::Amount), amounts, QColor(40, 90, 160)}},
                      Qt::Horizontal);
}
