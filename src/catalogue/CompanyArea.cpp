/*
 * Builds the supplier-companies screen from three parts: an entry form of labelled edits with
 * save, delete and print buttons, a search bar with text, search-column and sort combos and an
 * export button, and a paged grid fed by CompanyService. Choosing a grid row copies that company
 * into the form, sets m_selectedId and remembers its row stamp in the Session. Saving inserts when
 * m_selectedId is -1 and otherwise updates with that id and stamp; deleting sends the same stamp.
 * Every search goes through runSearch, which gives showCompanies a CompanySearch that the model's
 * page reader captures.
 */
#include "catalogue/CompanyArea.h"

#include "catalogue/SearchChoices.h"
#include "data/Database.h"
#include "data/Session.h"
#include "export/ListExport.h"
#include "lang/LanguageLine.h"
#include "lang/LanguageTable.h"
#include "print/ListReports.h"
#include "print/ReportOutput.h"
#include "ui/Dialogs.h"
#include "ui/Messages.h"
#include "ui/WidgetHelpers.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Key under which the chosen row's stamp is kept in the Session; saveCompany and deleteSelected
// read it back with the same key.
const QString stampTable = QStringLiteral("COMPANY");

// Grid columns: title line and width in pixels.
struct GridColumn {
    LanguageLine titleLine;
    int width;
};
// One entry per grid column, in the order companyCell serves them: 0 name, 1 contact person, 2
// address, 3 phone. applyLanguage builds the model's column titles from the same array.
constexpr GridColumn gridColumns[] = {{LanguageLine::CompanyColumn, 220},
                                      {LanguageLine::ContactPerson, 200},
                                      {LanguageLine::Address, 180},
                                      {LanguageLine::Phone, 170}};
// Rows read at a time: a screenful and more, so scrolling rarely waits.
constexpr int pageSize = 200;

// Only the display role yields a value; other roles get an empty QVariant. Any column past 2 falls
// to the default branch and shows the phone.
QVariant companyCell(const CompanyListRow &row, int column, int role) {
    if (role != Qt::DisplayRole)
        return {};
    const Company &c = row.company;
    switch (column) {
    case 0:
        return c.name();
    case 1:
        return c.contactPerson();
    case 2:
        return c.address();
    default:
        return c.phone();
    }
}

// Each call builds its own service on the session's database, so a page reader keeps no service
// between reads.
CompanyService companyService() {
    return CompanyService(Session::instance().db());
}

QPushButton *namedButton(const char *name, QWidget *parent) {
    auto *button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

QLabel *namedLabel(const char *name, QWidget *parent) {
    auto *label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

} // namespace

// buildGrid must run after the other two builders because it wires the grid to m_entryForm,
// m_saveButton and m_searchText. applyLanguage comes last since it sets text on widgets that every
// builder created. The grid gets stretch factor 1, so it takes the spare height.
CompanyArea::CompanyArea(QWidget *parent)
    : WorkArea("panelCompany", Screen::Companies, LanguageLine::SupplierCompaniesTitle, parent) {
    auto *layout = new QVBoxLayout(this);
    buildEntryForm();
    buildSearchBar();
    buildGrid();
    layout->addWidget(m_entryForm);
    layout->addWidget(m_searchBar);
    layout->addWidget(m_grid, 1);
    applyLanguage();
}

// The call order fixes both the field's place in the form grid and the label line that
// applyLanguage reads. m_entryForm must exist before the first call because it parents the edit
// and the label.
QLineEdit *CompanyArea::addField(const char *editName, const char *labelName,
                                 LanguageLine labelLine, int maxLength) {
    auto *edit = new QLineEdit(m_entryForm);
    edit->setObjectName(QString::fromLatin1(editName));
    edit->setMaxLength(maxLength);
    kovrel::setFieldKind(edit, kovrel::FieldKind::Text);
    m_fields.append({edit, namedLabel(labelName, m_entryForm), labelLine});
    return edit;
}

void CompanyArea::buildEntryForm() {
    m_entryForm = new QFrame(this);
    m_entryForm->setObjectName(QStringLiteral("panelCompanyTop"));
    // Twelve fields in fixed order. maxLength caps the typed text, for example 150 characters for
    // the name and 4 for warranty months.
    m_name = addField("edCompanyName", "labelCompanyName", LanguageLine::Company, 150);
    m_address = addField("edCompanyAddress", "labelCompanyAddress", LanguageLine::Address, 100);
    m_city = addField("edCompanyCity", "LabelCompanyCity", LanguageLine::City, 50);
    m_email = addField("edCompanyEmail", "labelCompanyEmail", LanguageLine::EMail, 50);
    m_phone = addField("edCompanyPhone", "LabelPhone", LanguageLine::Phone, 50);
    m_fax = addField("edCompanyFax", "labelCompanyFax", LanguageLine::Fax, 50);
    m_mobile = addField("edCompanyMobile", "LabelCompanyMobile", LanguageLine::Mobile, 50);
    m_bankAccount = addField("edCompanyZiro", "labelCompanyZiro", LanguageLine::BankAccount, 50);
    m_contactPerson = addField("edCompanyContactPerson", "labelCompanyContactPerson",
                               LanguageLine::ContactPerson, 50);
    m_note = addField("edCompanyNote", "labelCompanyNote", LanguageLine::Note, 200);
    m_webCity = addField("edCompanyWebCity", "labelCompanyWebCity", LanguageLine::WebSite, 50);
    m_warrantyMonths = addField("edCompanyWarrantyMonths", "labelCompanyWarrantyMonths",
                                LanguageLine::SupplierWarrantyMonths, 4);
    // Replaces the Text kind that addField set. The validator accepts 0 to 1200 and is owned by
    // the edit.
    kovrel::setFieldKind(m_warrantyMonths, kovrel::FieldKind::Amount);
    m_warrantyMonths->setValidator(new QIntValidator(0, 1200, m_warrantyMonths));
    m_saveButton = namedButton("btnSaveCompany", m_entryForm);
    m_deleteButton = namedButton("btnDeleteCompany", m_entryForm);
    m_printButton = namedButton("btnPrintCompanyList", m_entryForm);

    auto *grid = new QGridLayout(m_entryForm);
    // Each grid row holds two label/edit pairs: field i goes to row i/2, in columns 0-1 for even i
    // and 2-3 for odd i. For example, field 5 lands at row 2, columns 2 and 3.
    for (int i = 0; i < m_fields.size(); ++i) {
        const int column = (i % 2) * 2;
        grid->addWidget(m_fields.at(i).label, i / 2, column);
        grid->addWidget(m_fields.at(i).edit, i / 2, column + 1);
    }
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_saveButton);
    buttons->addWidget(m_deleteButton);
    buttons->addWidget(m_printButton);
    buttons->addStretch();
    // The buttons take the row after the last field and span all four columns. With twelve fields
    // that is (12+1)/2 = 6; with eleven it would also be 6, below the lone field of row 5.
    grid->addLayout(buttons, static_cast<int>(m_fields.size() + 1) / 2, 0, 1, 4);

    connect(m_saveButton, &QPushButton::clicked, this, &CompanyArea::saveCompany);
    connect(m_deleteButton, &QPushButton::clicked, this, &CompanyArea::deleteSelected);
    connect(m_printButton, &QPushButton::clicked, this, &CompanyArea::printList);
}

void CompanyArea::buildSearchBar() {
    m_searchBar = new QFrame(this);
    m_searchBar->setObjectName(QStringLiteral("panelCompSearch"));
    m_searchLabel = namedLabel("Label15", m_searchBar);
    m_searchText = new QLineEdit(m_searchBar);
    m_searchText->setObjectName(QStringLiteral("edCompSearchString"));
    kovrel::markAsSearchField(m_searchText);
    m_searchText->setMaxLength(150);
    kovrel::setFieldKind(m_searchText, kovrel::FieldKind::Text);
    m_searchFieldLabel = namedLabel("Label16", m_searchBar);
    m_searchField = new QComboBox(m_searchBar);
    m_searchField->setObjectName(QStringLiteral("cbCompSearchFieldName"));
    m_sortLabel = namedLabel("Label19", m_searchBar);
    m_searchSort = new QComboBox(m_searchBar);
    m_searchSort->setObjectName(QStringLiteral("cbCompSearchSort"));
    m_exportButton = namedButton("FlatButton3", m_searchBar);

    auto *row = new QHBoxLayout(m_searchBar);
    for (QWidget *w :
         {static_cast<QWidget *>(m_searchLabel), static_cast<QWidget *>(m_searchText),
          static_cast<QWidget *>(m_searchFieldLabel), static_cast<QWidget *>(m_searchField),
          static_cast<QWidget *>(m_sortLabel), static_cast<QWidget *>(m_searchSort),
          static_cast<QWidget *>(m_exportButton)})
        row->addWidget(w);
    row->addStretch();

    // Typing goes through searchChanged, while a change of either combo reloads at once through
    // runSearch.
    connect(m_searchText, &QLineEdit::textChanged, this, &CompanyArea::searchChanged);
    connect(m_searchField, &QComboBox::currentIndexChanged, this, &CompanyArea::runSearch);
    connect(m_searchSort, &QComboBox::currentIndexChanged, this, &CompanyArea::runSearch);
    // The export menu works from the grid as it stands, together with two fixed names.
    connect(m_exportButton, &QPushButton::clicked, this, [this] {
        showExportMenu(m_exportButton,
                       {m_grid, QStringLiteral("Company"), QStringLiteral("companies")});
    });
}

void CompanyArea::buildGrid() {
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("gridCompanyList"));
    // The model identifies rows by company id and draws cells through companyCell; the grid is its
    // parent.
    m_model = new CompanyListModel([](const CompanyListRow &row) { return row.company.id(); },
                                   companyCell, m_grid);
    m_model->setPageSize(pageSize);
    m_grid->setModel(m_model);
    // A page that fails to read reaches the user as an error message through this connection.
    connect(m_model, &PagedListModel::readFailed, this, &kovrel::showError);
    kovrel::setUpList(m_grid);
    // Widths come from gridColumns; a column added there also needs a case in companyCell.
    for (int c = 0; c < static_cast<int>(std::size(gridColumns)); ++c)
        m_grid->setColumnWidth(c, gridColumns[c].width);
    addFittedGrid(m_grid);
    // Rows chosen in the grid under RowKeys::MoveChooses are loaded into the form through
    // selectRow.
    kovrel::chooseRowsBy(
        m_grid, [this](int row) { selectRow(row); }, kovrel::RowKeys::MoveChooses);
    // Links the search field to the grid: the first callable runs the search, and the second loads
    // a chosen row through selectRow.
    kovrel::chooseFoundRowOnEnter(
        m_searchText, m_grid, [this] { runSearch(); }, [this](int row) { selectRow(row); });
    // The callable empties the form and sets m_selectedId to -1, so the next save inserts. It also
    // clears the grid selection and puts focus on the name field.
    kovrel::submitFormByKeys(m_entryForm, m_saveButton, [this] {
        kovrel::clearPanelEdits(m_entryForm);
        m_selectedId = -1;
        m_grid->clearSelection();
        m_name->setFocus();
    });
}

// Runs from the constructor and as the WorkArea override. Label texts come from each Field's
// labelLine, and column titles come from gridColumns in grid order.
void CompanyArea::applyLanguage() {
    for (const Field &field : m_fields)
        field.label->setText(kovrel::lang(field.labelLine));
    m_saveButton->setText(kovrel::lang(LanguageLine::Save));
    m_printButton->setText(kovrel::lang(LanguageLine::Print));
    m_deleteButton->setText(kovrel::lang(LanguageLine::Delete));
    m_exportButton->setText(kovrel::lang(LanguageLine::Export));
    m_searchLabel->setText(kovrel::lang(LanguageLine::Search));
    m_searchFieldLabel->setText(kovrel::lang(LanguageLine::SearchIn));
    m_sortLabel->setText(kovrel::lang(LanguageLine::SortBy));
    QList<PagedListModel::Column> columns;
    for (const GridColumn &column : gridColumns)
        columns.append({kovrel::lang(column.titleLine)});
    m_model->setColumns(columns);
}

// Fills both combos once with the same captions, so each combo's index is a choice number for
// CompanySearch. Signals are blocked during the fill, so adding items and setting index 0 do not
// each fire runSearch; the caller loads the list itself.
void CompanyArea::fillSearchCombos() {
    if (m_searchField->count() > 0)
        return;
    const QSignalBlocker blockField(m_searchField);
    const QSignalBlocker blockSort(m_searchSort);
    for (const SearchChoice &choice : companySearchChoices()) {
        m_searchField->addItem(choice.caption);
        m_searchSort->addItem(choice.caption);
    }
    m_searchField->setCurrentIndex(0);
    m_searchSort->setCurrentIndex(0);
}

QWidget *CompanyArea::firstEntryField() const {
    return m_name;
}

void CompanyArea::openArea() {
    resetArea();
    kovrel::showNotice(kovrel::lang(LanguageLine::SupplierCompaniesTitle));
}

// Clears the form and the search bar, drops the selection and lists every company with a default
// CompanySearch (empty text, field 0, sort 0). The search text is cleared with signals blocked so
// that searchChanged does not start a second load.
void CompanyArea::resetArea() {
    kovrel::clearPanelEdits(m_entryForm);
    {
        const QSignalBlocker block(m_searchText);
        kovrel::clearPanelEdits(m_searchBar);
    }
    m_selectedId = -1;
    fillSearchCombos();
    showCompanies(CompanySearch{});
    m_name->setFocus();
}

// Trims the search text and writes it back with signals blocked, so textChanged does not re-enter
// searchChanged; "  acme " becomes "acme" and is searched as such. The combo indexes go straight
// into CompanySearch as choice numbers.
void CompanyArea::runSearch() {
    const QString text = m_searchText->text().trimmed();
    if (text != m_searchText->text()) {
        const QSignalBlocker block(m_searchText);
        m_searchText->setText(text);
    }
    showCompanies({text, m_searchField->currentIndex(), m_searchSort->currentIndex()});
}

// A page failing to read is shown through the model's readFailed; the list ends there.
void CompanyArea::showCompanies(const CompanySearch &search) {
    // The search is captured by value, so later edits to the bar do not change the pages of this
    // list. The model calls the reader with the last row it has read and a row limit.
    m_model->setPageReader([search](const CompanyListRow *after, int limit) {
        return companyService().listCompaniesPage(search, after, limit);
    });
}

// A row outside 0 to rowCount-1 leaves the form and m_selectedId as they are and only moves focus
// to the name. For a valid row, the stamp is remembered under stampTable, and the next save or
// delete sends it as the stamp seen.
void CompanyArea::selectRow(int row) {
    if (row >= 0 && row < m_model->rowCount()) {
        const Company company = m_model->rowAt(row).company;
        kovrel::showNotice(kovrel::lang(LanguageLine::EditCompany));
        m_selectedId = company.id();
        fillForm(company);
        Session::instance().rememberRowStamp(stampTable, company.stamp());
        m_grid->selectRow(row);
    }
    m_name->setFocus();
}

void CompanyArea::fillForm(const Company &c) {
    m_name->setText(c.name());
    m_address->setText(c.address());
    m_city->setText(c.city());
    m_email->setText(c.email());
    m_phone->setText(c.phone());
    m_fax->setText(c.fax());
    m_mobile->setText(c.mobile());
    m_bankAccount->setText(c.bankAccount());
    m_contactPerson->setText(c.contactPerson());
    m_note->setText(c.note());
    m_webCity->setText(c.webAddress());
    m_warrantyMonths->setText(QString::number(c.warrantyMonths()));
}

// The company has no id or stamp; saveCompany adds both for an update. Empty warranty text becomes
// 0 through toInt.
Company CompanyArea::companyFromForm() const {
    Company c;
    c.setName(m_name->text());
    c.setAddress(m_address->text());
    c.setCity(m_city->text());
    c.setEmail(m_email->text());
    c.setPhone(m_phone->text());
    c.setFax(m_fax->text());
    c.setMobile(m_mobile->text());
    c.setBankAccount(m_bankAccount->text());
    c.setContactPerson(m_contactPerson->text());
    c.setNote(m_note->text());
    c.setWebAddress(m_webCity->text());
    c.setWarrantyMonths(m_warrantyMonths->text().toInt());
    return c;
}

// The id is read before runSearch reloads the model. rowAfterReload then gives a row of the new
// list from that id and the kept row; a negative result selects nothing.
void CompanyArea::reselectAfterChange(int keptRow) {
    const int id = m_selectedId;
    runSearch();
    const int row = m_model->rowAfterReload(id, keptRow);
    // Without a kept row only the edited company itself is selected again.
    if (row >= 0 && (keptRow >= 0 || m_model->idAt(row) == id))
        selectRow(row);
}

// keptRow is the grid's current row before the write, or -1 when there is none. With m_selectedId
// -1 the form inserts a new company; otherwise it updates that id with the stamp remembered when
// the row was chosen. The second callable given to runScreenWrite reselects through
// reselectAfterChange.
void CompanyArea::saveCompany() {
    Company company = companyFromForm();
    const int keptRow = m_grid->currentIndex().row();
    runScreenWrite(
        [&] {
            // Insert and update report different messages. The line is chosen during the write and
            // shown after resetArea.
            LanguageLine doneLine = LanguageLine::DataSaved;
            if (m_selectedId == -1) {
                companyService().insertCompany(company);
                doneLine = LanguageLine::NewCompanySaved;
            } else {
                company.setId(m_selectedId);
                company.setStamp(Session::instance().rememberedRowStamp(stampTable));
                companyService().updateCompany(company);
            }
            resetArea();
            kovrel::showNotice(kovrel::lang(doneLine));
        },
        [&] { reselectAfterChange(keptRow); });
}

// Nothing happens when no company is selected or when the destructive yes/no question is declined.
// The delete sends the remembered stamp as the one seen.
void CompanyArea::deleteSelected() {
    if (m_selectedId == -1 ||
        !Dialogs::current().askYesNo(kovrel::lang(LanguageLine::QuestionDeleteRow),
                                     Dialogs::Question::Destructive))
        return;
    const int keptRow = m_grid->currentIndex().row();
    runScreenWrite(
        [&] {
            companyService().deleteCompany(m_selectedId,
                                           Session::instance().rememberedRowStamp(stampTable));
            resetArea();
            kovrel::showNotice(kovrel::lang(LanguageLine::CompanyDeleted));
        },
        [&] { reselectAfterChange(keptRow); });
}

// The list as it stands, filter and order included, every row; the screen stays as it is.
void CompanyArea::printList() {
    // Each row holds nine values in the order of the nine ReportData field names below; a new
    // column must enter both lists at the same position.
    previewReport([this] {
        QList<QVariantList> rows;
        for (const CompanyListRow &row : m_model->everyRow()) {
            const Company &c = row.company;
            rows << QVariantList{c.name(),   c.phone(), c.contactPerson(), c.address(),   c.city(),
                                 c.mobile(), c.fax(),   c.email(),         c.webAddress()};
        }
        return PreparedReport::of(companyListReport(shopLogo(Session::instance().folders().program),
                                                    QDateTime::currentDateTime()),
                                  ReportData({"company_name", "phone", "Contact_person", "Address",
                                              "City", "Mobile", "Fax", "Email", "Webcity"},
                                             rows));
    });
}

QAbstractButton *CompanyArea::formSaveButton() const {
    return m_saveButton;
}
