#pragma once

#include "lang/LanguageLine.h"
#include "sales/CreditNoteRecords.h"
#include "sales/SalesOverviewService.h"
#include "ui/PagedListModel.h"
#include "ui/WorkArea.h"

#include <QList>
#include <utility>

class QCheckBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
struct CustomerRecord;

// The sales overview work area: stored sales or pro-forma invoices, filtered by customer,
// city, configuration, date range, payment state and serial number, a page at a time, with
// the sums of all listed documents. Clicking a document asks for it to be opened in the sale
// work area.
using SalesOverviewModel = RowListModel<SalesOverviewRow>;

class SalesOverviewArea : public WorkArea {
    Q_OBJECT
public:
    explicit SalesOverviewArea(QWidget *parent = nullptr);

    void openArea() override;
    void runSearch() override;
    void applyLanguage() override;

    // The filter the controls describe.
    SalesOverviewFilter currentFilter() const;
    // Asks, then deletes the pro-formas of the date range and searches again.
    void deleteProFormas();
    SalesOverviewModel *model() const { return m_model; }

signals:
    // The user clicked a document: the sale work area shows it.
    void saleOpenRequested(int saleId);

protected:
    QWidget *firstEntryField() const override;

private:
    QWidget *buildFilterPanel();
    void buildGrid();
    // Opens the customer dialog; the customer chosen there filters the list.
    void chooseCustomer();
    void filterByCustomer(const CustomerRecord &customer);
    void switchProFormas(bool on);
    void showTotals(const SalesOverviewFilter &filter);
    void openDocumentAt(int row);
    QWidget *buildCreditNotePanel();
    void buildCreditNoteGrid();
    void showCreditNotes(const SalesOverviewFilter &filter);
    void printCreditNoteAt(int row);
    void returnGoods();

    QLineEdit *m_customerName = nullptr;
    QLineEdit *m_customerCity = nullptr;
    QLineEdit *m_configName = nullptr;
    QLineEdit *m_serialNumber = nullptr;
    QDateTimeEdit *m_from = nullptr;
    QDateTimeEdit *m_to = nullptr;
    QCheckBox *m_fromOn = nullptr;
    QCheckBox *m_toOn = nullptr;
    QCheckBox *m_unpaidOnly = nullptr;
    QCheckBox *m_proFormas = nullptr;
    QPushButton *m_chooseCustomer = nullptr;
    QPushButton *m_search = nullptr;
    QPushButton *m_deleteProFormas = nullptr;
    QPushButton *m_export = nullptr;
    QCheckBox *m_creditNotesOn = nullptr;
    QPushButton *m_return = nullptr;
    QPushButton *m_exportCreditNotes = nullptr;
    QWidget *m_creditNotePanel = nullptr;
    QTableView *m_creditNoteGrid = nullptr;
    RowListModel<CreditNoteRow> *m_creditNoteModel = nullptr;
    QLabel *m_totals = nullptr;
    int m_searchNumber = 0; // the totals shown belong to the latest search
    QTableView *m_grid = nullptr;
    SalesOverviewModel *m_model = nullptr;
    QList<std::pair<QWidget *, LanguageLine>> m_captions;
    int m_customerId = SalesOverviewFilter::noCustomer;
};
