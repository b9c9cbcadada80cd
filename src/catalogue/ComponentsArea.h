#pragma once

#include "catalogue/ComponentService.h"
#include "lang/LanguageLine.h"
#include "ui/PagedListModel.h"
#include "ui/WorkArea.h"

#include <QList>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableView;
class LanguageLabel;

// The components work area: the entry form on top, the search bar, the list below.
// Selecting a row fills the form; saving without a selection inserts a new component.
using ComponentListModel = RowListModel<ComponentListRow>;

class ComponentsArea : public WorkArea {
    Q_OBJECT
public:
    explicit ComponentsArea(QWidget *parent = nullptr);

    void openArea() override;
    void runSearch() override;
    void applyLanguage() override;
    // A scanned bar code: its component fills the form for changing.
    void showScannedComponent(const Component &component) override;

    // -1 while the form holds a new component.
    int selectedComponentId() const { return m_selectedId; }

signals:
    // A document chosen in a component's stock history, to open on its own screen.
    void receiptOpenRequested(int receiptId);
    void saleOpenRequested(int saleId);

protected:
    QAbstractButton *formSaveButton() const override;
    QWidget *firstEntryField() const override;

private:
    void buildForm();
    void buildSearchBar();
    void buildGrid();
    void connectSearchBar();
    void connectLookupLists();
    void refillGroupCombos();
    void refillManufacturerCombos();
    void fillSortCombo();

    void resetForm();
    ComponentFilter currentFilter() const;
    void selectRow(int row);
    void showInForm(const ComponentListRow &item);
    void rereadKeepingPosition();

    void saveComponent();
    bool formIsValid();
    Component compFromForm() const;
    void deleteComponent();
    void printList();
    void showStockHistory();
    void openStocktake();
    void openStockReports();

    QFrame *m_formPanel = nullptr;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_count = nullptr;
    QLineEdit *m_minStock = nullptr;
    QLineEdit *m_maxStock = nullptr;
    QLineEdit *m_warrantyMonths = nullptr;
    QLineEdit *m_buyPrice = nullptr;
    QLineEdit *m_sellPrice = nullptr;
    QLineEdit *m_barCode = nullptr;
    QComboBox *m_group = nullptr;
    QComboBox *m_manufacturer = nullptr;
    QCheckBox *m_active = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_delete = nullptr;
    QPushButton *m_print = nullptr;
    QPushButton *m_history = nullptr;
    QPushButton *m_stocktake = nullptr;
    QPushButton *m_stockReports = nullptr;

    QFrame *m_searchPanel = nullptr;
    QLineEdit *m_searchText = nullptr;
    QComboBox *m_searchField = nullptr;
    QComboBox *m_searchGroup = nullptr;
    QComboBox *m_searchManufacturer = nullptr;
    QCheckBox *m_quantityFilter = nullptr;
    QSpinBox *m_quantityLimit = nullptr;
    QCheckBox *m_searchActive = nullptr;
    QComboBox *m_sort = nullptr;
    QPushButton *m_export = nullptr;

    QTableView *m_grid = nullptr;
    ComponentListModel *m_model = nullptr;

    // Captions set from language lines when a language is applied.
    QList<std::pair<QWidget *, LanguageLine>> m_captions;

    int m_selectedId = -1;
};
