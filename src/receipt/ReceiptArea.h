#pragma once

#include "data/Component.h"
#include "lang/LanguageLine.h"
#include "receipt/ReceiptDraft.h"
#include "receipt/ReceiptService.h"
#include "ui/WorkArea.h"

#include <QList>
#include <optional>
#include <utility>

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;
class NewPriceDialog;

// The goods receipt work area: a delivery from a supplier entered row by row, saved (stock
// rises), opened again from the overview, changed (it gets a new number) or deleted.
class ReceiptArea : public WorkArea {
    Q_OBJECT
public:
    explicit ReceiptArea(QWidget *parent = nullptr);

    // A new, empty receipt.
    void openArea() override;
    // Shows a stored receipt for changing or deleting; on a failure the overview opens again.
    void openStoredReceipt(int receiptId);
    void applyLanguage() override;
    void showScannedComponent(const Component &component) override;
    // Rows stored or deleted, or fields typed, since the receipt was shown.
    bool hasUnsavedWork() const override;
    bool saveWork() override;

    // -1 while a new receipt is entered.
    int currentReceiptId() const { return m_receiptId; }
    const ReceiptDraft &draft() const { return m_draft; }

protected:
    QWidget *firstEntryField() const override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QFrame *buildHeader();
    QFrame *buildRowPanel();
    QWidget *buildButtons();
    void buildGrid();
    void connectControls();
    void connectLookupLists();

    void resetReceiptScreen();
    void fillComponentList();
    void showComponentPriceAndStock();
    std::optional<Component> chosenComponent();
    void showCurrentQuantity(int quantity);
    void showStockValue();
    void showReceiptTotal();
    void showRowAmount();
    void showGrid();
    void endRowEditing();
    void selectComponent(int componentId);

    bool storeRow(); // btnInAddRow: false when the row's input was refused
    void selectRow(int row);
    void deleteEditedRow();
    void updatePaidDate();
    void takeSerial();

    void saveReceipt();
    void askNewPrices(QList<ReceiptRow> &rows);
    Receipt receiptFromScreen() const;
    void deleteReceipt();
    void printReceipt(int receiptId);
    void openNewReceipt();
    void openOverviewAfterWork();
    void forgetWork();

    ReceiptService service() const;

    QFrame *m_header = nullptr;
    QComboBox *m_company = nullptr;
    QDateTimeEdit *m_receiptDate = nullptr;
    QCheckBox *m_paid = nullptr;
    QDateTimeEdit *m_dueDate = nullptr;
    QComboBox *m_group = nullptr;
    QLabel *m_creator = nullptr;
    QLabel *m_total = nullptr;

    QFrame *m_rowPanel = nullptr;
    QComboBox *m_component = nullptr;
    QSpinBox *m_quantity = nullptr;
    QLineEdit *m_serials = nullptr;
    QSpinBox *m_supplierWarranty = nullptr;
    QLineEdit *m_price = nullptr;
    QLineEdit *m_amount = nullptr;
    QLabel *m_stock = nullptr;
    QLabel *m_stockValue = nullptr;
    QPushButton *m_addRow = nullptr;
    QPushButton *m_deleteRow = nullptr;

    QPushButton *m_save = nullptr;
    QPushButton *m_delete = nullptr;
    QPushButton *m_print = nullptr;
    QPushButton *m_barcode = nullptr;
    QTableWidget *m_grid = nullptr;
    NewPriceDialog *m_newPrices = nullptr;

    // Captions set from language lines when a language is applied.
    QList<std::pair<QWidget *, LanguageLine>> m_captions;

    int m_receiptId = -1;
    ReceiptDraft m_draft;
    bool m_rowsChangedByUser = false;
};
