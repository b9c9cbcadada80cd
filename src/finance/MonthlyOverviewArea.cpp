/*
 * Shows turnover and profit by month for one year, in a paged grid and a bar chart side by side.
 * The filter panel picks a month range, the year, one employee or all, and whether rows are split
 * per employee and per day. A search, run on opening and by the search button, builds a
 * MonthlyFilter, hides the day and employee columns when they are not split out, reads the grouped
 * rows once for the grid to page through, and draws the chart from the monthly totals of the same
 * filter. Language changes retitle the columns and refill both month combos, keeping their
 * choices.
 */
#include "finance/MonthlyOverviewArea.h"

#include "core/AmountFormat.h"
#include "core/Dates.h"
#include "core/Errors.h"
#include "data/Database.h"
#include "data/KeysetPage.h"
#include "data/Session.h"
#include "export/ListExport.h"
#include "finance/FinanceWidgets.h"
#include "finance/OverviewChart.h"
#include "lang/LanguageLine.h"
#include "ui/LanguageLabel.h"
#include "ui/LookupCombos.h"
#include "ui/Messages.h"
#include "ui/WidgetHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSet>
#include <QTableView>
#include <QVBoxLayout>
#include <memory>

using finance::named;

namespace {

// The column order matches columnTitles and columnWidths; cellData, exportValue and the column
// hiding in runSearch all index by it.
enum Column { MonthColumn, TurnoverColumn, DayColumn, EmployeeColumn, ProfitColumn };
const QList<LanguageLine> columnTitles = {LanguageLine::Month, LanguageLine::Sum,
                                          LanguageLine::DateColumn, LanguageLine::Employee,
                                          LanguageLine::Profit};
// The grid shares the width with the chart, so it is not spread over the window.
const QList<int> columnWidths = {100, 110, 90, 150, 110};
// Colours of the two chart series, turnover and profit.
const QColor turnoverColour(40, 90, 160);
const QColor profitColour(60, 150, 70);

OverviewService overviewService() {
    return OverviewService(Session::instance().db());
}

// Raw values for export. A row without a day exports an empty string for it; the month and
// employee columns give an empty QVariant.
QVariant exportValue(const MonthlyRow &row, int column) {
    switch (column) {
    case TurnoverColumn:
        return row.turnover;
    case DayColumn:
        return row.day.isValid() ? QVariant(row.day) : QVariant(QString());
    case ProfitColumn:
        return row.profit;
    default:
        return {};
    }
}

// Only the display and export roles carry data, and the default branch serves the profit column.
QVariant cellData(const MonthlyRow &row, int column, int role) {
    if (role == kovrel::ExportValueRole)
        return exportValue(row, column);
    if (role != Qt::DisplayRole)
        return {};
    switch (column) {
    case MonthColumn:
        return finance::monthName(row.month);
    case TurnoverColumn:
        return kovrel::formatAmount(row.turnover);
    case DayColumn:
        return row.day.isValid() ? kovrel::dateToText(row.day) : QString();
    case EmployeeColumn:
        return row.employeeName;
    default:
        return kovrel::formatAmount(row.profit);
    }
}

// Index 0 is the none entry and 1 to 12 the months, so the index is the month number currentFilter
// reads, 0 meaning none. The choice is restored under a signal blocker so a language change keeps
// it; -1 on the first fill becomes 0.
void fillMonths(QComboBox *combo) {
    const QSignalBlocker blocker(combo);
    const int chosen = std::max(0, combo->currentIndex());
    combo->clear();
    combo->addItem(kovrel::noneEntryText());
    for (int month = 1; month <= 12; ++month)
        combo->addItem(finance::monthName(month));
    combo->setCurrentIndex(chosen);
}

} // namespace

// fillYears needs m_year from the filter panel; the grid and the chart get equal stretch in their
// row.
MonthlyOverviewArea::MonthlyOverviewArea(QWidget *parent)
    : WorkArea(QStringLiteral("panMesecniPregled"), Screen::MonthlyOverview,
               LanguageLine::MonthlyOverview, parent) {
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(buildFilterPanel());
    buildGrid();
    m_chart = named(new OverviewChart(this), "chartMesecniPregled");
    auto *lists = new QHBoxLayout;
    lists->addWidget(m_grid, 1);
    lists->addWidget(m_chart, 1);
    layout->addLayout(lists, 1);
    fillYears(QDate::currentDate().year());
    applyLanguage();
}

QWidget *MonthlyOverviewArea::buildFilterPanel() {
    auto *panel = named(new QFrame(this), "mesecniPregledTop");
    auto *grid = new QGridLayout(panel);
    m_firstMonth = named(new QComboBox(panel), "cbMesecniPregledOd");
    m_lastMonth = named(new QComboBox(panel), "cbMesecniPregledDo");
    m_year = named(new QComboBox(panel), "cbMesecniPregledGodina");
    m_employee = named(new QComboBox(panel), "cbMesecniPregledRadnik");
    m_perEmployee = named(new QCheckBox(panel), "checkMesecniPregledRadnik");
    m_perDay = named(new QCheckBox(panel), "checkMesecniPregledDatum");
    m_search = named(new QPushButton(panel), "btnMesecniPregledSearch");
    m_export = named(new QPushButton(panel), "btnMesecniPregledExport");
    auto *period = named(new LanguageLabel(panel), "labMesecniPregledPeriod");
    period->setLanguageItem(LanguageLine::PeriodMonthsAndYear);
    period->setBuddy(m_firstMonth);
    auto *employee = named(new LanguageLabel(panel), "labMesecniPregledRadnik");
    employee->setLanguageItem(LanguageLine::Employee);
    employee->setBuddy(m_employee);
    grid->addWidget(period, 0, 0);
    grid->addWidget(m_firstMonth, 0, 1);
    grid->addWidget(m_lastMonth, 0, 2);
    grid->addWidget(m_year, 0, 3);
    grid->addWidget(employee, 1, 0);
    grid->addWidget(m_employee, 1, 1, 1, 3);
    grid->addWidget(m_perEmployee, 0, 4);
    grid->addWidget(m_perDay, 1, 4);
    grid->addWidget(m_search, 0, 5);
    grid->addWidget(m_export, 1, 5);
    grid->setColumnStretch(6, 1);
    connect(m_search, &QPushButton::clicked, this, &MonthlyOverviewArea::runSearch);
    connect(m_export, &QPushButton::clicked, this, [this] {
        showExportMenu(m_export, {m_grid, QStringLiteral("Month"), QStringLiteral("monthReview")});
    });
    return panel;
}

void MonthlyOverviewArea::buildGrid() {
    m_grid = named(new QTableView(this), "gridMesecniPregled");
    // The model keys rows by month number.
    m_model = new MonthlyModel([](const MonthlyRow &row) { return row.month; }, cellData, m_grid);
    kovrel::setUpList(m_grid, m_model, columnWidths);
    connect(m_model, &PagedListModel::readFailed, this, &kovrel::showError);
}

void MonthlyOverviewArea::fillYears(int currentYear) {
    const QSignalBlocker blocker(m_year);
    m_year->clear();
    // Years run from firstYear to the current year; if the clock reads a year before firstYear the
    // list holds firstYear alone, findData gives -1 and currentFilter falls back to the current
    // year.
    for (int year = firstYear; year <= std::max(firstYear, currentYear); ++year)
        m_year->addItem(QString::number(year), year);
    m_year->setCurrentIndex(m_year->findData(currentYear));
}

void MonthlyOverviewArea::applyLanguage() {
    LanguageLabel::applyLanguageTo(this);
    m_perEmployee->setText(kovrel::lang(LanguageLine::ShowPerEmployee));
    m_perDay->setText(kovrel::lang(LanguageLine::ShowPerDay));
    m_search->setText(kovrel::lang(LanguageLine::Search));
    m_export->setText(kovrel::lang(LanguageLine::Export));
    m_model->setColumns(finance::titledColumns(columnTitles, {TurnoverColumn, ProfitColumn}));
    fillMonths(m_firstMonth);
    fillMonths(m_lastMonth);
}

void MonthlyOverviewArea::fillEmployees() {
    m_employee->clear();
    static_assert(MonthlyFilter::allEmployees == -1234, "the id of the \"all\" entry");
    // Entry 0 is the all entry and employees follow with their ids as data; currentFilter uses
    // allEmployees when the current entry has no data.
    kovrel::addAllEntry(m_employee);
    for (const LookupEntry &entry : Session::instance().db().loadEmployeeNames())
        m_employee->addItem(entry.name, entry.id);
    m_employee->setCurrentIndex(0);
}

void MonthlyOverviewArea::openArea() {
    // Employees are reloaded on each opening, so one added meanwhile is offered.
    fillEmployees();
    runSearch();
}

MonthlyFilter MonthlyOverviewArea::currentFilter() const {
    MonthlyFilter filter;
    // A year entry without data falls back to the current year; month indices pass straight
    // through, 0 meaning none.
    filter.year = m_year->currentData().isValid() ? m_year->currentData().toInt()
                                                  : QDate::currentDate().year();
    filter.firstMonth = std::max(0, m_firstMonth->currentIndex());
    filter.lastMonth = std::max(0, m_lastMonth->currentIndex());
    filter.employeeId = m_employee->currentData().isValid() ? m_employee->currentData().toInt()
                                                            : MonthlyFilter::allEmployees;
    filter.perEmployee = m_perEmployee->isChecked();
    filter.perDay = m_perDay->isChecked();
    return filter;
}

void MonthlyOverviewArea::runSearch() {
    const MonthlyFilter filter = currentFilter();
    // Columns are hidden from the same filter the rows are read with, before the model gets its
    // new reader.
    m_grid->setColumnHidden(DayColumn, !filter.perDay);
    m_grid->setColumnHidden(EmployeeColumn, !filter.perEmployee);
    // Grouped once for the search; scrolling pages through what that grouping read.
    auto grouped = std::make_shared<RowsReadOnce<MonthlyRow>>(
        [filter] { return overviewService().monthly(filter); },
        [](const MonthlyRow &a, const MonthlyRow &b) { return a.sortValues == b.sortValues; });
    // Rows count as the same when their sortValues match; the shared pointer keeps the one reading
    // alive as long as the page reader holds it.
    m_model->setPageReader(
        [grouped](const MonthlyRow *after, int limit) { return grouped->page(after, limit); });
    // A chart failure shows its message and leaves the grid as it is; grid read failures come
    // through readFailed.
    try {
        showChart(filter);
    } catch (const UserError &e) {
        kovrel::showError(e.message());
    }
}

// One turnover and one profit bar per month that the list shows.
void MonthlyOverviewArea::showChart(const MonthlyFilter &filter) {
    QStringList months;
    // Month numbers are kept beside the names for the fallback labels.
    QList<int> numbers;
    QList<double> turnover, profit;
    // The chart reads monthlyTotals with the same filter, apart from the grouped rows the grid
    // pages through.
    for (const MonthlyRow &row : overviewService().monthlyTotals(filter)) {
        // Three letters of each name label the bars; when any two labels clash, every label is
        // then replaced by its month number, so months 6 and 7 read 6 and 7.
        months << finance::monthName(row.month).left(3);
        numbers << row.month;
        turnover << row.turnover;
        profit << row.profit;
    }
    // Short names, unless a language's months share their first letters.
    if (QSet<QString>(months.begin(), months.end()).size() < months.size())
        for (int i = 0; i < months.size(); ++i)
            months[i] = QString::number(numbers.at(i));
    // The title is the overview caption followed by the year, over one turnover and one profit
    // series.
    m_chart->showBars(
        QStringLiteral("%1 %2").arg(kovrel::lang(LanguageLine::MonthlyOverview)).arg(filter.year),
        months,
        {{kovrel::lang(LanguageLine::Sum), turnover, turnoverColour},
         {kovrel::lang(LanguageLine::Profit), profit, profitColour}});
}
