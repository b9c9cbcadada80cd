#pragma once

#include "print/ListReports.h"
#include "ui/PagedListModel.h"
#include "ui/PopupDialog.h"

#include <QVariantList>
#include <array>
#include <functional>

class QDateEdit;
class QLabel;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTableView;

// The stock's value (now or at the end of a past day, per group), what to order (per
// supplier) and the dead stock (no sale for a number of days): each a list with its totals,
// printable and exportable like every list.
class StockReportsDialog : public PopupDialog {
    Q_OBJECT
public:
    explicit StockReportsDialog(QWidget *parent = nullptr);

    void applyLanguage() override;

private:
    // One page: its controls above a list, and what showing, printing and exporting it does.
    struct Page {
        QWidget *widget = nullptr;
        QTableView *grid = nullptr;
        RowListModel<QVariantList> *model = nullptr;
        QLabel *totals = nullptr;
        QPushButton *show = nullptr;
        QPushButton *print = nullptr;
        QPushButton *exportList = nullptr;
        QList<TableReportColumn> columns;
        QList<QVariantList> rows; // the columns' values, then the row's position
        QStringList totalTexts;
        std::function<void(Page &)> fill;
        std::function<QString()> title;
    };

    enum PageIndex { ValuePage, OrderPage, DeadStockPage };
    Page &addPage(PageIndex index, const char *name, QList<TableReportColumn> columns,
                  const QList<QWidget *> &controls);
    void showPage(Page &page);
    void printPage(const Page &page);

    void fillStockValue(Page &page);
    void fillOrderProposal(Page &page);
    void fillDeadStock(Page &page);

    QTabWidget *m_pages;
    QDateEdit *m_valueDay;
    QLabel *m_valueDayLabel;
    QSpinBox *m_deadDays;
    QLabel *m_deadDaysLabel;
    std::array<Page, 3> m_list;
    QPushButton *m_close;
};
