#pragma once

#include "stock/StocktakeService.h"
#include "ui/PagedListModel.h"
#include "ui/PopupDialog.h"

#include <optional>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableView;

// Counting the stock. Without an open count: the groups to count (none ticked: all) and
// "Start count". While counting: a scan field (each scan counts one piece), the list of the
// count's components with the pieces counted, a field to type the pieces of the selected one,
// the count sheets to print or export as a workbook, a filled workbook to import, "Apply" and
// "Cancel count". The report of the last applied count prints at any time.
class StocktakeDialog : public PopupDialog {
    Q_OBJECT
public:
    explicit StocktakeDialog(QWidget *parent = nullptr);

    void applyLanguage() override;

private:
    QWidget *buildStartPanel();
    QWidget *buildCountPanel();
    QWidget *buildButtons();
    void showState();
    StocktakeService service() const;

    void startCount();
    void countScan();
    void typeCounted();
    void printCountSheets();
    void exportCountSheets();
    void importCounts();
    void applyCount();
    void cancelCount();
    void printReport();
    // Runs a write of the count; its refusal is shown in the window. False when refused.
    bool runWrite(const std::function<void()> &write);

    std::optional<Stocktake> m_open;
    QWidget *m_startPanel;
    QListWidget *m_groups;
    QPushButton *m_start;
    QWidget *m_countPanel;
    QLabel *m_info;
    QLineEdit *m_scan;
    QLineEdit *m_counted;
    QLabel *m_scanLabel;
    QLabel *m_countedLabel;
    QTableView *m_grid;
    RowListModel<StocktakeLine> *m_model;
    QPushButton *m_printSheets;
    QPushButton *m_exportSheets;
    QPushButton *m_import;
    QPushButton *m_apply;
    QPushButton *m_cancel;
    QPushButton *m_report;
    QPushButton *m_close;
};
