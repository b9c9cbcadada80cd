#pragma once

#include "finance/OverviewService.h"
#include "ui/PagedListModel.h"
#include "ui/WorkArea.h"

#include <QList>
#include <utility>

class OverviewChart;
class QCheckBox;
class QComboBox;
class QPushButton;
class QTableView;

using MonthlyModel = RowListModel<MonthlyRow>;

// The monthly overview: turnover and profit per month of a year, optionally per employee and
// per day, in a grid, and per month as bars beside it.
class MonthlyOverviewArea : public WorkArea {
    Q_OBJECT
public:
    static constexpr int firstYear = 2000;

    explicit MonthlyOverviewArea(QWidget *parent = nullptr);

    void openArea() override;
    void runSearch() override;
    void applyLanguage() override;

    MonthlyFilter currentFilter() const;
    MonthlyModel *model() const { return m_model; }
    // The years offered: from firstYear to the current year, so every year to come is too.
    void fillYears(int currentYear);

private:
    QWidget *buildFilterPanel();
    void buildGrid();
    void fillEmployees();
    void showChart(const MonthlyFilter &filter);

    QComboBox *m_firstMonth = nullptr;
    QComboBox *m_lastMonth = nullptr;
    QComboBox *m_year = nullptr;
    QComboBox *m_employee = nullptr;
    QCheckBox *m_perEmployee = nullptr;
    QCheckBox *m_perDay = nullptr;
    QPushButton *m_search = nullptr;
    QPushButton *m_export = nullptr;
    QTableView *m_grid = nullptr;
    MonthlyModel *m_model = nullptr;
    OverviewChart *m_chart = nullptr;
};
