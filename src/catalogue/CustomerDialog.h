#pragma once

#include "catalogue/CustomerService.h"
#include "lang/LanguageLine.h"
#include "ui/PagedListModel.h"
#include "ui/PopupDialog.h"

#include <QList>
#include <utility>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class QTimer;

// The customer register as a pop-up: find, add, change, delete and choose the customer of
// a sale or of the sales overview's search. After OK the caller reads chosenCustomer().
using CustomerListModel = RowListModel<CustomerRecord>;

class CustomerDialog : public PopupDialog {
    Q_OBJECT
public:
    explicit CustomerDialog(QWidget *parent = nullptr);

    // Starts afresh (new-customer form, fresh list) and shows the dialog modally.
    int openForChoice();
    // The fresh start of openForChoice without showing the dialog.
    void prepareForOpening();
    void runSearch();
    void applyLanguage() override;

    // The customer being edited or chosen; CustomerRecord::newCustomerId while a new one is
    // entered.
    int selectedCustomerId() const { return m_selectedId; }
    // The form's fields with the selected id, as the callers read them after OK.
    CustomerRecord chosenCustomer() const;

protected:
    void done(int result) override;

private:
    QWidget *buildFields();
    QWidget *buildSearchBar();
    QWidget *buildButtons();
    void buildGrid();
    QLineEdit *addEdit(const char *name, int maxLength);
    void selectRow(int row);
    void showCustomer(const CustomerRecord &customer);
    void newCustomer();
    void saveCustomer();
    void deleteCustomer();
    void chooseCustomer();
    void rereadAfterChange(int customerId, int row);
    void setStoredCustomerButtons(bool visible);

    QWidget *m_fields = nullptr;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_address = nullptr;
    QLineEdit *m_phone = nullptr;
    QLineEdit *m_city = nullptr;
    QLineEdit *m_email = nullptr;
    QLineEdit *m_country = nullptr;
    QLineEdit *m_mobile = nullptr;
    QLineEdit *m_vatNumber = nullptr;
    QLineEdit *m_domesticTaxNumber = nullptr;
    QLineEdit *m_contactPerson = nullptr;
    QLineEdit *m_postCode = nullptr;
    QLineEdit *m_fax = nullptr;
    QPlainTextEdit *m_comment = nullptr;
    QCheckBox *m_active = nullptr;
    QLineEdit *m_searchText = nullptr;
    QComboBox *m_searchField = nullptr;
    QCheckBox *m_activeOnly = nullptr;
    QTableView *m_grid = nullptr;
    CustomerListModel *m_model = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_delete = nullptr;
    QPushButton *m_new = nullptr;
    QPushButton *m_select = nullptr;
    QPushButton *m_export = nullptr;
    QPushButton *m_help = nullptr;
    QTimer *m_searchTimer = nullptr;
    // Controls whose text is a language line.
    QList<std::pair<QWidget *, LanguageLine>> m_captions;
    int m_selectedId = CustomerRecord::newCustomerId;
    bool m_refilling = false;
};
