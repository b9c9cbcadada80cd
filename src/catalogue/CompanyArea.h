/*
 * Declares the companies work area, which overrides WorkArea's openArea, runSearch, applyLanguage
 * and form hooks, and names the model type for its list rows.
 */
#pragma once

#include "catalogue/CompanyService.h"
#include "lang/LanguageLine.h"
#include "ui/PagedListModel.h"
#include "ui/WorkArea.h"

#include <QList>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

using CompanyListModel = RowListModel<CompanyListRow>;

// The supplier companies work area: the entry form, the search bar and the list.
class CompanyArea : public WorkArea {
    Q_OBJECT
public:
    explicit CompanyArea(QWidget *parent = nullptr);

    void openArea() override;
    void runSearch() override;
    void applyLanguage() override;

    // Id of the company loaded into the form, or -1 when the form holds a new one.
    int selectedId() const { return m_selectedId; }

protected:
    // The save button and first entry field that the base class asks for; the name edit is the
    // first field.
    QAbstractButton *formSaveButton() const override;
    QWidget *firstEntryField() const override;

private:
    // One form field: its edit, its label, and the language line that applyLanguage sets on the
    // label.
    struct Field {
        QLineEdit *edit;
        QLabel *label;
        LanguageLine labelLine;
    };
    void buildEntryForm();
    void buildSearchBar();
    void buildGrid();
    QLineEdit *addField(const char *editName, const char *labelName, LanguageLine labelLine,
                        int maxLength);
    void fillSearchCombos();
    void resetArea();
    void showCompanies(const CompanySearch &search);
    void selectRow(int row);
    void reselectAfterChange(int keptRow);
    Company companyFromForm() const;
    void fillForm(const Company &company);
    void saveCompany();
    void deleteSelected();
    void printList();

    // -1 means no company is selected: saving inserts and deleting does nothing.
    int m_selectedId = -1;
    QWidget *m_entryForm = nullptr;
    QWidget *m_searchBar = nullptr;
    // Fields in the order addField was called, which fixes their place in the form grid.
    QList<Field> m_fields;
    QLineEdit *m_name = nullptr, *m_address = nullptr, *m_city = nullptr, *m_email = nullptr,
              *m_phone = nullptr, *m_fax = nullptr, *m_mobile = nullptr, *m_bankAccount = nullptr,
              *m_contactPerson = nullptr, *m_note = nullptr, *m_webCity = nullptr,
              *m_warrantyMonths = nullptr;
    QPushButton *m_saveButton = nullptr, *m_deleteButton = nullptr, *m_printButton = nullptr,
                *m_exportButton = nullptr;
    QLineEdit *m_searchText = nullptr;
    QComboBox *m_searchField = nullptr, *m_searchSort = nullptr;
    QLabel *m_searchLabel = nullptr, *m_searchFieldLabel = nullptr, *m_sortLabel = nullptr;
    QTableView *m_grid = nullptr;
    // Owned by m_grid, its parent.
    CompanyListModel *m_model = nullptr;
};
