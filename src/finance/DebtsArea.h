#pragma once

#include "finance/DebtService.h"
#include "lang/LanguageLine.h"
#include "ui/PagedListModel.h"
#include "ui/WorkArea.h"

#include <QList>
#include <utility>

class PartyDialog;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;

using DebtListModel = RowListModel<DebtEntry>;

// The debts work area: the debts and claims of one creditor or debtor in a date range, with
// the debt and claim totals and the balance; an entry is entered or changed above the list,
// and the list prints as the party's account card.
class DebtsArea : public WorkArea {
    Q_OBJECT
public:
    explicit DebtsArea(QWidget *parent = nullptr);

    void openArea() override;
    void runSearch() override;
    void applyLanguage() override;

    DebtFilter currentFilter() const;
    DebtListModel *model() const { return m_model; }
    PartyDialog *partyDialog() const { return m_partyDialog; }
    int entryOnScreen() const { return m_entryId; }
    // Shows the listed entry in the entry fields.
    void selectEntry(int row);
    void saveEntry();
    void deleteEntry();
    void printCard();
    // Opens the creditor dialog; the party list follows what was changed there.
    void editParties();

protected:
    QAbstractButton *formSaveButton() const override;
    QWidget *firstEntryField() const override;

private:
    QWidget *buildEntryPanel();
    QWidget *buildSearchPanel();
    void buildGrid();
    void fillParties();
    void newEntry();
    void showTotals(const DebtFilter &filter);
    void rereadAfterChange(int entryId, int row);

    QComboBox *m_party = nullptr;
    QLineEdit *m_description = nullptr;
    QDateEdit *m_date = nullptr;
    QLineEdit *m_amount = nullptr;
    QRadioButton *m_debt = nullptr;
    QRadioButton *m_claim = nullptr;
    QCheckBox *m_active = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_delete = nullptr;
    QPushButton *m_print = nullptr;
    QPushButton *m_export = nullptr;
    QLineEdit *m_searchDescription = nullptr;
    QDateEdit *m_from = nullptr;
    QDateEdit *m_to = nullptr;
    QCheckBox *m_activeOnly = nullptr;
    QComboBox *m_sort = nullptr;
    QLabel *m_debtTotal = nullptr;
    QLabel *m_claimTotal = nullptr;
    QLabel *m_balance = nullptr;
    QTableView *m_grid = nullptr;
    DebtListModel *m_model = nullptr;
    PartyDialog *m_partyDialog = nullptr;
    QWidget *m_entryPanel = nullptr;
    QWidget *m_searchPanel = nullptr;
    QList<std::pair<QWidget *, LanguageLine>> m_captions;
    int m_entryId = DebtEntry::newEntry;
};
