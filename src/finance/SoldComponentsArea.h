#pragma once

#include "finance/OverviewService.h"
#include "lang/LanguageLine.h"
#include "ui/PagedListModel.h"
#include "ui/WorkArea.h"

#include <QList>
#include <utility>

class OverviewChart;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

using SoldComponentsModel = RowListModel<SoldComponentRow>;

// The sold-components overview: how many of each component were sold in a period and for
// how much, or every sold line with its sale, with the total and, on demand, the best
// selling components as bars.
class SoldComponentsArea : public WorkArea {
    Q_OBJECT
public:
    static constexpr int chartedComponents = 10;

    explicit SoldComponentsArea(QWidget *parent = nullptr);

    void openArea() override;
    void runSearch() override;
    void applyLanguage() override;

    SoldComponentsFilter currentFilter() const;
    SoldComponentsModel *model() const { return m_model; }

private:
    QWidget *buildFilterPanel();
    void buildGrid();
    void showChart(SoldComponentsFilter filter);

    QDateEdit *m_from = nullptr;
    QDateEdit *m_to = nullptr;
    QLineEdit *m_name = nullptr;
    QCheckBox *m_perSale = nullptr;
    QCheckBox *m_chartOn = nullptr;
    QComboBox *m_sort = nullptr;
    QLabel *m_total = nullptr;
    QTableView *m_grid = nullptr;
    QPushButton *m_export = nullptr;
    SoldComponentsModel *m_model = nullptr;
    OverviewChart *m_chart = nullptr;
    QList<std::pair<QWidget *, LanguageLine>> m_captions;
};
