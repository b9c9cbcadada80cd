#pragma once

#include "lang/LanguageLine.h"
#include "receipt/Receipt.h"
#include "ui/PagedListModel.h"
#include "ui/WorkArea.h"

#include <QList>
#include <utility>

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QFrame;
class QLabel;
class QPushButton;
class QTableView;

using ReceiptListModel = RowListModel<StoredReceipt>;
using ReceiptRowListModel = RowListModel<ReceiptRowLine>;

// The receipt overview: stored receipts by supplier, date range and paid state, one line
// per receipt or one per receipt row, newest first. A click on a receipt opens it in the
// goods receipt area.
class ReceiptOverviewArea : public WorkArea {
    Q_OBJECT
public:
    explicit ReceiptOverviewArea(QWidget *parent = nullptr);

    void openArea() override;
    // Lists the receipts the filters choose; refuses a reversed date range (line 78).
    void runSearch() override;
    void applyLanguage() override;

    bool showsRows() const;
    ReceiptFilter currentFilter() const;

signals:
    void receiptChosen(int receiptId);

protected:
    QWidget *firstEntryField() const override;

private:
    QFrame *buildSearchBar();
    void buildGrid();
    void showColumnsOfMode(bool rowMode);
    void connectLookupLists();
    void refillCompanies();
    void showTotals(const ReceiptFilter &filter);
    void openClickedReceipt(int row);

    QComboBox *m_company = nullptr;
    QCheckBox *m_fromChecked = nullptr;
    QDateTimeEdit *m_from = nullptr;
    QCheckBox *m_toChecked = nullptr;
    QDateTimeEdit *m_to = nullptr;
    QCheckBox *m_unpaidOnly = nullptr;
    QCheckBox *m_rowMode = nullptr;
    QPushButton *m_export = nullptr;
    QPushButton *m_search = nullptr;
    QLabel *m_totals = nullptr;
    QTableView *m_grid = nullptr;
    ReceiptListModel *m_receipts = nullptr;
    ReceiptRowListModel *m_rows = nullptr;

    QList<std::pair<QWidget *, LanguageLine>> m_captions;
};
