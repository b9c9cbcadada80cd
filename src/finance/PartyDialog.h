#pragma once

#include "finance/DebtService.h"
#include "lang/LanguageLine.h"
#include "ui/PagedListModel.h"
#include "ui/PopupDialog.h"

#include <QList>
#include <utility>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTableView;
class QTimer;

using PartyListModel = RowListModel<PartyRecord>;

// The creditors and debtors as a pop-up: find, add, change and delete them, each with its
// balance (claims less debts over all its entries).
class PartyDialog : public PopupDialog {
    Q_OBJECT
public:
    explicit PartyDialog(QWidget *parent = nullptr);

    // Starts afresh (a new party, the list of active ones) and shows the dialog modally.
    int openForEditing();
    // The fresh start of openForEditing without showing the dialog.
    void prepareForOpening();
    void runSearch();
    void applyLanguage() override;
    int partyOnScreen() const { return m_partyId; }
    PartyListModel *model() const { return m_model; }

protected:
    void done(int result) override;

private:
    QWidget *buildFields();
    QWidget *buildButtons();
    QWidget *buildSearchBar();
    void buildGrid();
    QLineEdit *addEdit(const char *name, int maxLength);
    void selectRow(int row);
    void rereadAfterChange(int partyId, int row);
    void newParty();
    void saveParty();
    void deleteParty();
    void setStoredPartyButtons(bool visible);

    QWidget *m_fields = nullptr;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_address = nullptr;
    QLineEdit *m_phone = nullptr;
    QLineEdit *m_city = nullptr;
    QLineEdit *m_email = nullptr;
    QLineEdit *m_country = nullptr;
    QCheckBox *m_active = nullptr;
    QPushButton *m_new = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_delete = nullptr;
    QPushButton *m_export = nullptr;
    QLineEdit *m_searchText = nullptr;
    QCheckBox *m_activeOnly = nullptr;
    QTableView *m_grid = nullptr;
    PartyListModel *m_model = nullptr;
    QTimer *m_searchTimer = nullptr;
    QList<std::pair<QWidget *, LanguageLine>> m_captions;
    int m_partyId = PartyRecord::newParty;
    bool m_refilling = false;
};
