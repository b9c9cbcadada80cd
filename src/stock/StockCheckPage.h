#pragma once

#include "stock/StockCheckService.h"
#include "ui/PagedListModel.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QTableView;

// The administration page that checks every component's stock against the stock ledger and
// lists those that differ, with the first ledger row where each stops adding up.
class StockCheckPage : public QWidget {
    Q_OBJECT
public:
    explicit StockCheckPage(QWidget *parent = nullptr);

    void applyLanguage();
    // Runs the check and shows its result.
    void checkStock();

private:
    void showResult(int checked);

    QPushButton *m_check;
    QLabel *m_result;
    QTableView *m_grid;
    RowListModel<StockDiscrepancy> *m_model;
    QList<StockDiscrepancy> m_found;
    int m_checked = -1; // components in the last check; -1 before one ran
};
