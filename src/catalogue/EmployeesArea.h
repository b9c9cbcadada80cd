#pragma once

#include "catalogue/EmployeeService.h"
#include "lang/LanguageLine.h"
#include "ui/PagedListModel.h"
#include "ui/WorkArea.h"

#include <QList>
#include <utility>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;

using EmployeeListModel = RowListModel<EmployeeListRow>;

// The employees work area: the user accounts of the program with their salary kind,
// administrator and active flags, a searchable list and save and delete.
class EmployeesArea : public WorkArea {
    Q_OBJECT
public:
    // The plain message shown when the logged-in employee deleted his own account.
    static QString ownAccountDeletedMessage();

    explicit EmployeesArea(QWidget *parent = nullptr);

    void openArea() override;
    void runSearch() override;
    void applyLanguage() override;

    // The id of the employee on the form, -1 for a new one.
    int employeeOnScreen() const { return m_employeeOnScreen; }

signals:
    // The logged-in employee no longer exists: the main window ends the program.
    void programMustEnd(const QString &message);

protected:
    QAbstractButton *formSaveButton() const override;
    QWidget *firstEntryField() const override;

private:
    void buildForm();
    void buildSearchBar();
    void buildGrid();
    void fillSearchChoices();
    EmployeeSearch currentSearch();
    void resetForm();
    void selectRow(int row);
    void showEmployee(const Employee &employee);
    bool checkEntries();
    Employee employeeFromForm() const;
    void saveEmployee();
    void deleteEmployee();
    void printList();
    void rereadAfterChange(int employeeId, int row);
    QLineEdit *addEdit(const char *name, int maxLength);
    void addCaption(QWidget *widget, LanguageLine line);
    bool m_refilling = false;

    QWidget *m_top = nullptr;
    QWidget *m_search = nullptr;
    QLineEdit *m_userName = nullptr;
    QLineEdit *m_password = nullptr;
    QLineEdit *m_rePassword = nullptr;
    QLineEdit *m_firstName = nullptr;
    QLineEdit *m_lastName = nullptr;
    QLineEdit *m_address = nullptr;
    QLineEdit *m_phone = nullptr;
    QLineEdit *m_city = nullptr;
    QLineEdit *m_email = nullptr;
    QLineEdit *m_note = nullptr;
    QLineEdit *m_salary = nullptr;
    QRadioButton *m_fixedSalary = nullptr;
    QRadioButton *m_percentage = nullptr;
    QCheckBox *m_admin = nullptr;
    QCheckBox *m_active = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_delete = nullptr;
    QPushButton *m_print = nullptr;
    QPushButton *m_export = nullptr;
    QLineEdit *m_searchText = nullptr;
    QComboBox *m_searchField = nullptr;
    QComboBox *m_searchSort = nullptr;
    QCheckBox *m_activeOnly = nullptr;
    QTableView *m_grid = nullptr;
    EmployeeListModel *m_model = nullptr;
    // Controls whose text is a language line.
    QList<std::pair<QWidget *, LanguageLine>> m_captions;
    int m_employeeOnScreen = -1;
};
