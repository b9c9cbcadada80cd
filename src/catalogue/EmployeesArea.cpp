/*
 * Builds and drives the employee screen: an entry form on top, a search bar below it and a paged
 * table filled through EmployeeService::listEmployeesPage. Text edits go to
 * WorkArea::searchChanged, while the two combos and the active-only box call runSearch, which
 * hands the model a new page reader. Choosing a row copies that employee into the form and
 * remembers its stamp in the session under EMPLOYEE. Save and delete read that stamp back, run
 * through runScreenWrite, then reopen the area or reread the list. m_employeeOnScreen is -1 for a
 * new entry and the shown id otherwise, and it decides between insert and update.
 */
#include "catalogue/EmployeesArea.h"

#include "catalogue/SearchChoices.h"
#include "core/Numbers.h"
#include "core/Stamps.h"
#include "data/Database.h"
#include "data/LookupCache.h"
#include "data/Session.h"
#include "export/ListExport.h"
#include "lang/LanguageLine.h"
#include "lang/LanguageTable.h"
#include "print/ListReports.h"
#include "print/ReportOutput.h"
#include "ui/Dialogs.h"
#include "ui/Messages.h"
#include "ui/WidgetHelpers.h"

#include <QBrush>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Session key under which showEmployee remembers the row stamp, and saveEmployee and
// deleteEmployee read it back.
const QString stampTable = QStringLiteral("EMPLOYEE");
const QColor inactiveRowColour(128, 0, 0);
// The six titled columns come first, with the note at index 5; applyLanguage appends the active
// mark as index 6.
constexpr int activeMarkColumn = 6;
constexpr int noteColumn = 5;
const LanguageLine columnTitleLines[] = {LanguageLine::UserName, LanguageLine::FirstName,
                                         LanguageLine::LastName, LanguageLine::Phone,
                                         LanguageLine::EMail,    LanguageLine::Note};

// Builds a service on the session's database at each call; the page reader lambda calls this
// rather than holding a service.
EmployeeService service() {
    return EmployeeService(Session::instance().db());
}

// Rows read at a time: a screenful and more, so scrolling rarely waits.
constexpr int pageSize = 200;

// Index 6, or any index not listed, falls to default and shows Yes or No from active().
QString cellText(const Employee &employee, int column) {
    switch (column) {
    case 0:
        return employee.username();
    case 1:
        return employee.firstName();
    case 2:
        return employee.lastName();
    case 3:
        return employee.phone();
    case 4:
        return employee.email();
    case noteColumn:
        return employee.note();
    default:
        return kovrel::lang(employee.active() ? LanguageLine::Yes : LanguageLine::No);
    }
}

// Inactive employees are drawn in maroon across the whole row.
QVariant employeeCell(const EmployeeListRow &row, int column, int role) {
    // Only display text and the inactive foreground are supplied; every other role gets an empty
    // QVariant, leaving the view's default.
    if (role == Qt::DisplayRole)
        return cellText(row.employee, column);
    if (role == Qt::ForegroundRole && !row.employee.active())
        return QBrush(inactiveRowColour);
    return {};
}

} // namespace

QString EmployeesArea::ownAccountDeletedMessage() {
    return kovrel::lang(LanguageLine::LoggedEmployeeDeleted);
}

// The parts are built before the layout takes them, and applyLanguage runs last because it labels
// widgets and columns that must already exist.
EmployeesArea::EmployeesArea(QWidget *parent)
    : WorkArea(QStringLiteral("panelRadnici"), Screen::Employees, LanguageLine::Employees, parent) {
    auto *layout = new QVBoxLayout(this);
    buildForm();
    buildSearchBar();
    buildGrid();
    layout->addWidget(m_top);
    layout->addWidget(m_search);
    layout->addWidget(m_grid, 1);
    applyLanguage();
}

// applyLanguage sets each registered widget's text property from its line, so a language change
// relabels all of them.
void EmployeesArea::addCaption(QWidget *widget, LanguageLine line) {
    m_captions.append({widget, line});
}

// Every form edit is parented to m_top and marked as text; the salary edit is re-marked as an
// amount right after it is made.
QLineEdit *EmployeesArea::addEdit(const char *name, int maxLength) {
    auto *edit = new QLineEdit(m_top);
    edit->setObjectName(QLatin1String(name));
    edit->setMaxLength(maxLength);
    kovrel::setFieldKind(edit, kovrel::FieldKind::Text);
    return edit;
}

void EmployeesArea::buildForm() {
    m_top = new QWidget(this);
    m_top->setObjectName(QStringLiteral("panelRadniciTop"));
    auto *grid = new QGridLayout(m_top);
    // Each field takes two grid columns: its label at column*2 and the field at column*2+1, with
    // the label as buddy of the field.
    auto place = [&](const char *labelName, LanguageLine line, QWidget *field, int row,
                     int column) {
        auto *label = new QLabel(m_top);
        label->setObjectName(QLatin1String(labelName));
        label->setBuddy(field);
        addCaption(label, line);
        grid->addWidget(label, row, column * 2);
        grid->addWidget(field, row, column * 2 + 1);
    };
    m_userName = addEdit("edUserName", 20);
    m_password = addEdit("edPassword", 20);
    m_rePassword = addEdit("edRePassword", 20);
    m_firstName = addEdit("edFirstName", 20);
    m_lastName = addEdit("edLastName", 20);
    m_address = addEdit("edAdress", 100);
    m_phone = addEdit("edPhone", 50);
    m_city = addEdit("edCity", 50);
    m_email = addEdit("edEmail", 50);
    m_note = addEdit("edNote", 200);
    m_salary = addEdit("edPlata", 20);
    kovrel::setFieldKind(m_salary, kovrel::FieldKind::Amount);
    kovrel::shapeAsNumberField(m_salary);
    // Both password fields hide what is typed.
    for (QLineEdit *secret : {m_password, m_rePassword})
        secret->setEchoMode(QLineEdit::Password);
    place("labelUsername", LanguageLine::UserName, m_userName, 0, 0);
    place("labelPassword", LanguageLine::Password, m_password, 1, 0);
    place("LabelRePassword", LanguageLine::RetypePassword, m_rePassword, 2, 0);
    place("labelFirstName", LanguageLine::FirstName, m_firstName, 0, 1);
    place("labelLastName", LanguageLine::LastName, m_lastName, 1, 1);
    place("labelAdresa", LanguageLine::Address, m_address, 2, 1);
    place("LabelTelefon", LanguageLine::Phone, m_phone, 3, 0);
    place("fCity", LanguageLine::City, m_city, 3, 1);
    place("LabelEmail", LanguageLine::EMail, m_email, 4, 0);
    place("LabelNote", LanguageLine::Note, m_note, 4, 1);

    // Both radio buttons have m_top as parent, so Qt's auto-exclusive behaviour leaves only one
    // checked; resetForm and showEmployee pick which.
    m_fixedSalary = new QRadioButton(m_top);
    m_fixedSalary->setObjectName(QStringLiteral("rbPlata"));
    m_percentage = new QRadioButton(m_top);
    m_percentage->setObjectName(QStringLiteral("rbPlataProcenat"));
    m_admin = new QCheckBox(m_top);
    m_admin->setObjectName(QStringLiteral("checkBoxAdmin"));
    m_active = new QCheckBox(m_top);
    m_active->setObjectName(QStringLiteral("checkRadnikAktivan"));
    addCaption(m_fixedSalary, LanguageLine::FixedSalary);
    addCaption(m_percentage, LanguageLine::PercentageOfSales);
    addCaption(m_admin, LanguageLine::Administrator);
    addCaption(m_active, LanguageLine::Active);
    auto *salaryRow = new QHBoxLayout;
    salaryRow->addWidget(m_fixedSalary);
    salaryRow->addWidget(m_percentage);
    salaryRow->addWidget(m_salary);
    // The salary row spans the first two grid columns of row 5, beside the admin and active boxes.
    grid->addLayout(salaryRow, 5, 0, 1, 2);
    grid->addWidget(m_admin, 5, 2);
    grid->addWidget(m_active, 5, 3);

    m_save = new QPushButton(m_top);
    m_save->setObjectName(QStringLiteral("btnSnimiRadnika"));
    m_delete = new QPushButton(m_top);
    m_delete->setObjectName(QStringLiteral("btnDeleteEmployee"));
    m_print = new QPushButton(m_top);
    m_print->setObjectName(QStringLiteral("btnEmployeePrint"));
    addCaption(m_save, LanguageLine::Save);
    addCaption(m_delete, LanguageLine::Delete);
    m_export = new QPushButton(m_top);
    m_export->setObjectName(QStringLiteral("btnEmployeeExport"));
    addCaption(m_print, LanguageLine::Print);
    addCaption(m_export, LanguageLine::Export);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_save);
    buttons->addWidget(m_delete);
    buttons->addWidget(m_print);
    buttons->addWidget(m_export);
    buttons->addStretch();
    grid->addLayout(buttons, 6, 0, 1, 4);
    connect(m_save, &QPushButton::clicked, this, &EmployeesArea::saveEmployee);
    connect(m_delete, &QPushButton::clicked, this, &EmployeesArea::deleteEmployee);
    connect(m_print, &QPushButton::clicked, this, &EmployeesArea::printList);
    // The callback given to submitFormByKeys empties the form, clears the grid selection and puts
    // focus on the user name.
    kovrel::submitFormByKeys(m_top, m_save, [this] {
        resetForm();
        m_grid->clearSelection();
        m_userName->setFocus();
    });
    connect(m_export, &QPushButton::clicked, this, [this] {
        showExportMenu(m_export, {m_grid, QStringLiteral("Employee"), QStringLiteral("employees")});
    });
}

void EmployeesArea::buildSearchBar() {
    m_search = new QWidget(this);
    m_search->setObjectName(QStringLiteral("panelEmployeeSearch"));
    auto *row = new QHBoxLayout(m_search);
    auto caption = [&](const char *name, LanguageLine line) {
        auto *label = new QLabel(m_search);
        label->setObjectName(QLatin1String(name));
        addCaption(label, line);
        row->addWidget(label);
    };
    m_searchText = new QLineEdit(m_search);
    m_searchText->setObjectName(QStringLiteral("edEmployeeSearchString"));
    kovrel::markAsSearchField(m_searchText);
    kovrel::setFieldKind(m_searchText, kovrel::FieldKind::Text);
    m_searchField = new QComboBox(m_search);
    m_searchField->setObjectName(QStringLiteral("cbEmployeeSearchFieldName"));
    m_searchSort = new QComboBox(m_search);
    m_searchSort->setObjectName(QStringLiteral("cbEmployeeSearchSort"));
    m_activeOnly = new QCheckBox(m_search);
    m_activeOnly->setObjectName(QStringLiteral("checkRadnikPrikaziAktivne"));
    addCaption(m_activeOnly, LanguageLine::ShowActiveOnly);
    caption("Label3", LanguageLine::Search);
    row->addWidget(m_searchText, 1);
    caption("Label17", LanguageLine::SearchIn);
    row->addWidget(m_searchField);
    caption("Label22", LanguageLine::SortBy);
    row->addWidget(m_searchSort);
    row->addWidget(m_activeOnly);

    // Typing goes through WorkArea::searchChanged, while a combo or check box change reruns the
    // search at once.
    connect(m_searchText, &QLineEdit::textEdited, this, &WorkArea::searchChanged);
    for (QComboBox *combo : {m_searchField, m_searchSort})
        connect(combo, &QComboBox::currentIndexChanged, this, &EmployeesArea::runSearch);
    connect(m_activeOnly, &QCheckBox::toggled, this, &EmployeesArea::runSearch);
}

void EmployeesArea::buildGrid() {
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("gridEmployeeList"));
    // The model identifies rows by employee id and draws their cells through employeeCell.
    m_model = new EmployeeListModel([](const EmployeeListRow &row) { return row.employee.id(); },
                                    employeeCell, m_grid);
    m_model->setPageSize(pageSize);
    m_grid->setModel(m_model);
    // A page that fails to read is reported through showError.
    connect(m_model, &PagedListModel::readFailed, this, &kovrel::showError);
    kovrel::setUpList(m_grid);
    // The note column is hidden here and again after every runSearch.
    m_grid->setColumnHidden(noteColumn, true);
    m_grid->setColumnWidth(activeMarkColumn, 60);
    // The hidden note keeps its share of the fitted width: the last column takes what is left.
    m_grid->horizontalHeader()->setStretchLastSection(true);
    addFittedGrid(m_grid);
    // Moving the current row and clicking both fill the form; the click also covers the row that
    // is already current, which emits no currentRowChanged.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) { selectRow(current.row()); });
    connect(m_grid, &QTableView::clicked, this,
            [this](const QModelIndex &index) { selectRow(index.row()); });
    // The two callbacks let chooseFoundRowOnEnter rerun the search or take a found row into the
    // form when Enter is pressed in the search text.
    kovrel::chooseFoundRowOnEnter(
        m_searchText, m_grid, [this] { runSearch(); }, [this](int row) { selectRow(row); });
}

void EmployeesArea::applyLanguage() {
    for (const auto &[widget, line] : m_captions)
        widget->setProperty("text", kovrel::lang(line));
    QList<PagedListModel::Column> columns;
    for (const LanguageLine line : columnTitleLines)
        columns.append({kovrel::lang(line)});
    columns.append({kovrel::lang(LanguageLine::Active)}); // "Yes" or "No", as the check box says
    m_model->setColumns(columns);
    // The indexes are saved before the choices are refilled and restored with signals blocked, so
    // a language change keeps the chosen search and sort without rerunning the search; -1 from an
    // empty combo becomes 0.
    const int field = m_searchField->currentIndex();
    const int sort = m_searchSort->currentIndex();
    fillSearchChoices();
    const QSignalBlocker fieldBlocker(m_searchField);
    const QSignalBlocker sortBlocker(m_searchSort);
    m_searchField->setCurrentIndex(std::max(0, field));
    m_searchSort->setCurrentIndex(std::max(0, sort));
}

void EmployeesArea::fillSearchChoices() {
    // Without a LookupCache the choices stay as they are; openArea fills them later while the
    // field combo is still empty.
    if (!LookupCache::hasInstance())
        return;
    // Signals stay blocked while refilling, so clearing and adding items triggers no runSearch.
    const QSignalBlocker fieldBlocker(m_searchField);
    const QSignalBlocker sortBlocker(m_searchSort);
    m_searchField->clear();
    m_searchSort->clear();
    // Both combos get the same choices in the same order, so either index maps to a column through
    // choiceColumn.
    for (const SearchChoice &choice : employeeSearchChoices()) {
        m_searchField->addItem(choice.caption);
        m_searchSort->addItem(choice.caption);
    }
    m_searchField->setCurrentIndex(0);
    m_searchSort->setCurrentIndex(0);
}

void EmployeesArea::resetForm() {
    // The fixed-salary radio is checked and both panels' edits are cleared. Setting -1 makes the
    // next save an insert, and a new entry starts active and not an administrator.
    m_fixedSalary->setChecked(true);
    kovrel::clearPanelEdits(m_top);
    kovrel::clearPanelEdits(m_search);
    m_employeeOnScreen = -1;
    m_admin->setChecked(false);
    m_active->setChecked(true);
}

QWidget *EmployeesArea::firstEntryField() const {
    return m_userName;
}

// The form and search panel are reset before the list is read again.
void EmployeesArea::openArea() {
    resetForm();
    kovrel::showNotice(kovrel::lang(LanguageLine::Employees));
    if (m_searchField->count() == 0)
        fillSearchChoices();
    runSearch();
    if (m_userName->isVisible() && m_userName->isEnabled())
        m_userName->setFocus();
}

EmployeeSearch EmployeesArea::currentSearch() {
    // The trimmed text is written back into the edit, so the field shows exactly what is searched.
    m_searchText->setText(m_searchText->text().trimmed());
    const auto &choices = employeeSearchChoices();
    EmployeeSearch search;
    search.text = m_searchText->text();
    // Indexes become column names through choiceColumn; the service still passes them through
    // searchableColumn before use.
    search.searchColumn = choiceColumn(choices, m_searchField->currentIndex());
    search.sortColumn = choiceColumn(choices, m_searchSort->currentIndex());
    search.activeOnly = m_activeOnly->isChecked();
    return search;
}

// A page failing to read is shown through the model's readFailed; the list ends there.
void EmployeesArea::runSearch() {
    const EmployeeSearch search = currentSearch();
    // While m_refilling is set, selectRow ignores row signals fired as the model swaps its reader,
    // so the form is not overwritten during the reload.
    m_refilling = true;
    m_model->setPageReader([search](const EmployeeListRow *after, int limit) {
        return service().listEmployeesPage(search, after, limit);
    });
    m_refilling = false;
    // The column hiding is reapplied after the reader swap. The active mark is hidden when only
    // active employees are listed, where it would always say Yes.
    m_grid->setColumnHidden(noteColumn, true);
    m_grid->setColumnHidden(activeMarkColumn, search.activeOnly);
}

void EmployeesArea::selectRow(int row) {
    // Calls during a refill and row indexes outside the loaded rows, such as -1 from an emptied
    // selection, are ignored.
    if (m_refilling || row < 0 || row >= m_model->rowCount())
        return;
    kovrel::showNotice(kovrel::lang(LanguageLine::EditEmployee));
    showEmployee(m_model->rowAt(row).employee);
}

// The stored password is only a hash: both password fields stay empty, and leaving them
// empty keeps the password.
void EmployeesArea::showEmployee(const Employee &employee) {
    m_employeeOnScreen = employee.id();
    m_userName->setText(employee.username());
    m_password->clear();
    m_rePassword->clear();
    m_firstName->setText(employee.firstName());
    m_lastName->setText(employee.lastName());
    m_address->setText(employee.address());
    m_phone->setText(employee.phone());
    m_city->setText(employee.city());
    m_email->setText(employee.email());
    m_note->setText(employee.note());
    m_salary->setText(kovrel::numberToEditText(employee.salary()));
    (employee.percentageFlag() != 0 ? m_percentage : m_fixedSalary)->setChecked(true);
    m_active->setChecked(employee.active());
    m_admin->setChecked(employee.admin());
    // Save and delete later send this remembered stamp, the version the form was filled from.
    Session::instance().rememberRowStamp(stampTable, employee.stamp());
}

// What only the form knows: the password typed twice alike and a salary that reads as a number.
// Every other rule is the service's, shown as it refuses the save.
bool EmployeesArea::checkEntries() {
    if (m_password->text() != m_rePassword->text()) {
        kovrel::showError(kovrel::lang(LanguageLine::PasswordsDoNotMatch));
        m_password->setFocus();
        return false;
    }
    if (!kovrel::isNumber(m_salary->text())) {
        kovrel::showError(kovrel::lang(LanguageLine::SalaryMustNotBeNegative));
        return false;
    }
    return true;
}

// Id and stamp are left unset; saveEmployee fills them for an insert or an update. The salary is
// converted only after checkEntries has accepted it as a number.
Employee EmployeesArea::employeeFromForm() const {
    Employee employee;
    employee.setUsername(m_userName->text());
    employee.setPassword(m_password->text());
    employee.setFirstName(m_firstName->text());
    employee.setLastName(m_lastName->text());
    employee.setAddress(m_address->text());
    employee.setPhone(m_phone->text());
    employee.setCity(m_city->text());
    employee.setEmail(m_email->text());
    employee.setNote(m_note->text());
    employee.setSalary(kovrel::toNumber(m_salary->text()));
    employee.setPercentageFlag(m_percentage->isChecked() ? 1 : 0);
    employee.setAdmin(m_admin->isChecked());
    employee.setActive(m_active->isChecked());
    return employee;
}

void EmployeesArea::saveEmployee() {
    if (!checkEntries())
        return;
    Employee employee = employeeFromForm();
    // The current row is taken before the write so rereadAfterChange can try to select it again.
    const int row = m_grid->currentIndex().row();
    runScreenWrite(
        [&] {
            LanguageLine notice = LanguageLine::NewEmployeeSaved;
            if (m_employeeOnScreen == -1) {
                employee.setStamp(kovrel::nextRandomStamp());
                service().insertEmployee(employee);
            } else {
                employee.setId(m_employeeOnScreen);
                employee.setStamp(Session::instance().rememberedRowStamp(stampTable));
                service().updateEmployee(employee);
                notice = LanguageLine::DataSaved;
            }
            // openArea resets the form and rereads the list, so after a save the form is empty for
            // a new entry.
            openArea();
            kovrel::showNotice(kovrel::lang(notice));
        },
        [&] { rereadAfterChange(employee.id(), row); });
}

// Shows the other workstation's data and its fresh stamp; a vanished row leaves the
// cursor where it was.
void EmployeesArea::rereadAfterChange(int employeeId, int row) {
    // The reload uses the current search. rowAfterReload gives a negative row when the employee is
    // no longer listed, for example after it was deleted elsewhere.
    runSearch();
    const int keptRow = m_model->rowAfterReload(employeeId, row);
    if (keptRow < 0)
        return;
    m_grid->selectRow(keptRow);
    selectRow(keptRow);
}

void EmployeesArea::deleteEmployee() {
    // Nothing happens while the form holds a new entry or when the user declines.
    if (m_employeeOnScreen == -1 ||
        !Dialogs::current().askYesNo(kovrel::lang(LanguageLine::QuestionDeleteRow),
                                     Dialogs::Question::Destructive))
        return;
    // Id and row are copied first, so the write and the later own-account check do not depend on
    // what rereadAfterChange puts on screen.
    const int employeeId = m_employeeOnScreen;
    const int row = m_grid->currentIndex().row();
    if (!runScreenWrite(
            [&] {
                service().deleteEmployee(employeeId,
                                         Session::instance().rememberedRowStamp(stampTable));
            },
            [&] { rereadAfterChange(employeeId, row); }))
        return;
    // Deleting one's own account ends the program with its message instead of reopening the
    // screen.
    if (employeeId == Session::currentUserId()) {
        emit programMustEnd(ownAccountDeletedMessage());
        return;
    }
    openArea();
    kovrel::showNotice(kovrel::lang(LanguageLine::EmployeeDeleted));
}

// The list as it stands, filter and order included, every row; the screen stays as it is.
void EmployeesArea::printList() {
    // Rows come from everyRow with the current filter and order. Each report row holds seven
    // fields in the same order as the seven ReportData names.
    previewReport([this] {
        QList<QVariantList> rows;
        for (const EmployeeListRow &row : m_model->everyRow()) {
            const Employee &e = row.employee;
            rows << QVariantList{e.firstName(), e.lastName(), e.username(), e.phone(),
                                 e.email(),     e.address(),  e.city()};
        }
        return PreparedReport::of(
            employeeListReport(shopLogo(Session::instance().folders().program)),
            ReportData({"First_name", "Last_name", "Username", "Phone", "Email", "Address", "City"},
                       rows));
    });
}

QAbstractButton *EmployeesArea::formSaveButton() const {
    return m_save;
}
