#pragma once

#include "lang/LanguageLine.h"
#include "sales/InstalmentSchedule.h"
#include "sales/SaleCalculator.h"
#include "sales/SaleRecords.h"
#include "ui/WorkArea.h"

#include <QList>
#include <QPointer>
#include <optional>
#include <utility>

// The tax mode and its switches as the installation's settings file sets them.
TaxSettings taxSettingsOfInstallation();

class LcdLabel;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class SaleRowBox;
class SaleRowPanel;
class SerialNumbersDialog;
class InstalmentsDialog;
class InvoiceNumberDialog;
class SaleService;
class QuickComponentSearch;

// The sale work area (panelOut): a sale composed row by row, by choice or by scanned bar
// code, for a customer, with the taxes of the installation, instalments, serial numbers and
// an invoice number; saved, printed, opened again from the sales overview, changed or
// deleted. Its second layout composes and manages configurations.
class SaleArea : public WorkArea {
    Q_OBJECT
public:
    explicit SaleArea(QWidget *parent = nullptr);

    void openArea() override;
    void openAs(Screen screen) override;
    // Shows a stored sale for changing, printing or deleting.
    void openStoredSale(int saleId);
    void applyLanguage() override;
    void showScannedComponent(const Component &component) override;
    bool hasUnsavedWork() const override;
    bool saveWork() override;

    Screen currentScreen() const { return m_screen; }
    // -1 while a new sale is on screen.
    int currentSaleId() const { return m_saleId; }
    const SaleTotals &totals() const { return m_totals; }
    const InstalmentSchedule &instalments() const { return m_schedule; }
    SaleRowPanel *rows() const { return m_rows; }
    SerialNumbersDialog *serialNumbersDialog() const { return m_serials; }

    // The steps behind the controls, for the keyboard and for tests.
    void recalculateSaleTotals();
    // Ctrl+Z: takes back the last row step (a component placed, or a scan that raised a
    // quantity); false when there is none left.
    bool takeBackLastRowStep();
    QuickComponentSearch *quickSearch() const { return m_quickSearch; }
    void saveSale();
    void deleteSale();
    void printSale();
    void returnGoods();
    bool confirmUnknownSerials(const SaleDocument &sale);
    void offerReturn(const QString &why);

protected:
    QWidget *firstEntryField() const override;

private:
    QFrame *buildTopPanel();
    QFrame *buildCustomerPanel();
    void buildCommentAndInstalments();
    QWidget *buildTotalsColumn();
    QFrame *buildTaxPanels();
    QFrame *buildConfigurationPanel();
    QFrame *buildButtons();
    void connectControls();
    void connectKeys();
    void connectLookupLists();
    QLabel *caption(QWidget *parent, const char *name, LanguageLine line);

    void enterLayout(Screen screen);
    void resetSaleFields();
    void showTaxPanelOfMode();
    void setSaleLayout(bool sale);
    void prepareVatField();
    void rebuildRowsWhenChanged();
    void clearSaleRows();
    void fillConfigurationLists();

    void chooseComponent(SaleRowBox *row);
    void takeComponentPrice(SaleRowBox *row, const Component &component);
    void placeScannedComponent(SaleRowBox *row, const Component &component);
    void reportScannedRow(SaleRowBox *row);
    void rememberRowStep(SaleRowBox *row, int quantityBefore);
    void addSearchedComponent(int componentId);
    void chooseCustomer();
    void updateDueDate();
    void rememberVatPercent();
    void showTotals(const SaleRecalculation &result);
    void focusTaxField(TaxField field);

    void changeInstalmentCount(int count);
    void recalculateInstalments();
    void showInstalments();
    void takeInstalmentCheck(QListWidgetItem *item);
    void editInstalment(QListWidgetItem *item);

    void syncSerialNumbers();
    void showSerialNumbers();

    SaleTaxInputs taxInputs() const;
    QList<SaleRow> rowValues() const;
    SaleDocument saleFromScreen(const TaxValues &values);
    std::optional<QString> askInvoiceNumber();
    void printSaleDocument(int saleId);
    void openOverview();
    void showStoredSale(const SaleDocument &sale);
    void showStoredTaxes(const StoredSaleAmounts &amounts);
    void showStoredLines(const QList<SaleLineRecord> &lines);
    void selectStoredConfiguration(const QString &name);

    void loadConfiguration(QComboBox *list);
    void createConfiguration();
    void deleteConfiguration();
    void toggleConfiguration();

    SaleService saleService() const;
    bool confirmStockShortages(const SaleDocument &sale);

    SaleRowPanel *m_rows = nullptr;
    QFrame *m_top = nullptr;
    QComboBox *m_configChoice = nullptr;
    QLabel *m_configChoiceCaption = nullptr;
    QLineEdit *m_configName = nullptr;
    QLabel *m_configNameCaption = nullptr;
    QPushButton *m_barcode = nullptr;
    QuickComponentSearch *m_quickSearch = nullptr;

    QFrame *m_customerPanel = nullptr;
    QLineEdit *m_customer = nullptr;
    QLineEdit *m_address = nullptr;
    QLineEdit *m_city = nullptr;
    QLineEdit *m_phone = nullptr;
    QLineEdit *m_vatNumber = nullptr;
    QLineEdit *m_domesticTaxNumber = nullptr;
    QLabel *m_vatNumberCaption = nullptr;
    QPushButton *m_customerList = nullptr;
    QDateEdit *m_saleDate = nullptr;
    QDateEdit *m_dueDate = nullptr;
    QCheckBox *m_paid = nullptr;

    QWidget *m_commentBox = nullptr;
    QPlainTextEdit *m_comment = nullptr;
    QWidget *m_instalmentBox = nullptr;
    QSpinBox *m_instalmentCount = nullptr;
    QListWidget *m_instalmentList = nullptr;

    QFrame *m_noVat = nullptr;
    QFrame *m_vat = nullptr;
    QFrame *m_gstPst = nullptr;
    QList<std::pair<TaxField, QLineEdit *>> m_taxEdits;
    QList<std::pair<TaxField, QCheckBox *>> m_taxChecks;
    QLabel *m_vatAmount = nullptr;
    QLabel *m_totalLessVat = nullptr;
    QLabel *m_amountBeforeTax = nullptr;
    QLabel *m_amountBeforeTaxCaption = nullptr;
    QLabel *m_buyValue = nullptr;
    QLabel *m_buyValueCaption = nullptr;
    LcdLabel *m_total = nullptr;

    QFrame *m_configPanel = nullptr;
    QComboBox *m_configToDelete = nullptr;
    QPushButton *m_deleteConfig = nullptr;
    QPushButton *m_toggleConfig = nullptr;

    QPushButton *m_save = nullptr;
    QPushButton *m_print = nullptr;
    QPushButton *m_return = nullptr;
    QPushButton *m_delete = nullptr;
    QPushButton *m_serialButton = nullptr;
    QPushButton *m_newSale = nullptr;
    QLabel *m_keysHint = nullptr;
    QPushButton *m_createConfig = nullptr;
    QCheckBox *m_proForma = nullptr;

    SerialNumbersDialog *m_serials = nullptr;
    InstalmentsDialog *m_instalmentDialog = nullptr;
    InvoiceNumberDialog *m_invoiceDialog = nullptr;

    QList<std::pair<QWidget *, LanguageLine>> m_captions;
    SaleCalculator m_calculator;
    SaleTotals m_totals;
    double m_saleTotal = 0;
    InstalmentSchedule m_schedule;
    Screen m_screen = Screen::NewSale;
    int m_saleId = SaleDocument::newSaleId;
    int m_saleStamp = 0;
    QString m_storedInvoiceNumber; // of the stored sale on screen
    int m_customerId = SaleCustomer::none;
    int m_customerStamp = 0;
    bool m_rowsChanged = true;
    // The rows in the order the clerk filled them, for Ctrl+Z; a quantity of 0 before means
    // the row was empty or held another component.
    struct RowStep {
        QPointer<SaleRowBox> row;
        int componentId;
        int quantityBefore;
    };
    QList<RowStep> m_rowSteps;
    bool m_fillingInstalments = false;
    bool m_changedByUser = false;    // rows chosen or changed by the user since the sale was shown
    SaleCustomer m_customerAsChosen; // the chosen customer's texts when chosen or loaded
};
