/*
 * Builds and drives the customer pop-up: an entry form, a button row, a search bar and a paged
 * list, stacked in the dialog body in that order. Each search-bar edit restarts a 600 ms
 * single-shot timer whose timeout runs runSearch, which gives the model a page reader bound to the
 * current search. Selecting a row copies that customer into the form and remembers its stamp in
 * the session under stampTable. Save and delete go through runScreenWrite with that remembered
 * stamp, and m_selectedId tells a new customer (newCustomerId) from a stored one, choosing insert
 * or update and allowing or refusing a choice.
 */
#include "catalogue/CustomerDialog.h"

#include "core/AmountFormat.h"
#include "core/Errors.h"
#include "data/Session.h"
#include "export/ListExport.h"
#include "lang/LanguageLine.h"
#include "lang/LanguageTable.h"
#include "ui/Dialogs.h"
#include "ui/HelpRequest.h"
#include "ui/LanguageLabel.h"
#include "ui/WidgetHelpers.h"
#include "ui/WorkArea.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Session key under which showCustomer stores the shown customer's stamp and saveCustomer and
// deleteCustomer read it back, so each write is checked against the row last shown.
const QString stampTable = QStringLiteral("CUSTOMERS");
// The comment box's textChanged handler cuts its text to this many characters.
constexpr int commentLimit = 149;
// Width and heading of each list column, in the order cellData returns them; the last entry, index
// 3, is the turnover.
const struct {
    int width;
    LanguageLine titleLine;
} gridColumns[] = {{260, LanguageLine::NameColumn},
                   {150, LanguageLine::Phone},
                   {140, LanguageLine::City},
                   {100, LanguageLine::Turnover}};
// Items of the search-field combo after its leading "all" entry; runSearch casts the combo index
// straight to CustomerSearchField, so index 0 is "all" and these lines must follow the enum's
// order.
const LanguageLine searchFieldLines[] = {LanguageLine::Name, LanguageLine::VatNumber,
                                         LanguageLine::City, LanguageLine::Contact};

// A new service on the session database per call; page readers call it each time a page is read.
CustomerService service() {
    return CustomerService(Session::instance().db());
}

// Headings in the current language, rebuilt on every applyLanguage; the last column, the turnover,
// is right-aligned like an amount.
QList<PagedListModel::Column> listColumns() {
    QList<PagedListModel::Column> columns;
    for (const auto &column : gridColumns)
        columns.append({kovrel::lang(column.titleLine)});
    columns.last().alignment = Qt::AlignRight | Qt::AlignVCenter;
    return columns;
}

QVariant cellData(const CustomerRecord &customer, int column, int role) {
    // For export the turnover goes out as a plain number, or empty text when the customer has
    // none, instead of the formatted amount.
    if (role == kovrel::ExportValueRole && column == 3)
        return customer.turnover ? QVariant(*customer.turnover) : QVariant(QString());
    // Only display text is served; every other role gets an empty value.
    if (role != Qt::DisplayRole)
        return {};
    switch (column) {
    case 0:
        return customer.name;
    case 1:
        return customer.phone;
    case 2:
        return customer.city;
    default:
        // Column 3 falls here: the formatted turnover, blank when it is unset.
        return customer.turnover ? kovrel::formatAmount(*customer.turnover) : QString();
    }
}

// autoDefault is off so a focused button does not take over Enter; only the dialog's default
// button, Save, reacts to it.
QPushButton *button(const char *name, QWidget *parent) {
    auto *b = new QPushButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

} // namespace

CustomerDialog::CustomerDialog(QWidget *parent)
    : PopupDialog(parent), m_searchTimer(new QTimer(this)) {
    setObjectName(QStringLiteral("CustomerDialog"));
    setWindowTitle(kovrel::lang(LanguageLine::Customers));
    resize(820, 600);
    m_searchTimer->setObjectName(QStringLiteral("timSearch"));
    // A single-shot timer restarted on each edit runs one search 600 ms after the last change.
    m_searchTimer->setInterval(600);
    m_searchTimer->setSingleShot(true);
    connect(m_searchTimer, &QTimer::timeout, this, &CustomerDialog::runSearch);

    // The order of addWidget sets the top-to-bottom order; the list gets stretch 1 so it takes any
    // extra height.
    auto *layout = new QVBoxLayout(body());
    layout->addWidget(buildFields());
    layout->addWidget(buildButtons());
    layout->addWidget(buildSearchBar());
    buildGrid();
    layout->addWidget(m_grid, 1);
    // Must come after buildGrid and buildSearchBar, as it fills m_model's headings and
    // m_searchField's items; until then captions are empty.
    applyLanguage();
}

QLineEdit *CustomerDialog::addEdit(const char *name, int maxLength) {
    // Edits are parented to m_fields, so buildFields must create m_fields first; clearPanelEdits
    // and trimPanelEdits act on that panel.
    auto *edit = new QLineEdit(m_fields);
    edit->setObjectName(QLatin1String(name));
    edit->setMaxLength(maxLength);
    kovrel::setFieldKind(edit, kovrel::FieldKind::Text);
    return edit;
}

QWidget *CustomerDialog::buildFields() {
    m_fields = new QWidget(body());
    m_fields->setObjectName(QStringLiteral("panelFields"));
    auto *grid = new QGridLayout(m_fields);
    // Puts a label and its field side by side: logical column c uses grid columns 2c and 2c+1, so
    // column 1 lands in grid columns 2 and 3; the buddy links the label to its field.
    auto place = [&](const char *labelName, LanguageLine line, QWidget *field, int row,
                     int column) {
        auto *label = new LanguageLabel(m_fields);
        label->setObjectName(QLatin1String(labelName));
        label->setLanguageItem(line);
        label->setBuddy(field);
        grid->addWidget(label, row, column * 2);
        grid->addWidget(field, row, column * 2 + 1);
    };
    m_name = addEdit("edNaziv", 100);
    m_address = addEdit("edAdresa", 100);
    m_phone = addEdit("edTelefon", 50);
    m_city = addEdit("edGrad", 50);
    m_email = addEdit("edEmail", 50);
    m_country = addEdit("edZemlja", 50);
    m_mobile = addEdit("edMobilni", 50);
    m_vatNumber = addEdit("edVatNumber", 50);
    m_domesticTaxNumber = addEdit("edPdvNumber", 50);
    m_contactPerson = addEdit("edKontakt", 50);
    m_postCode = addEdit("edPostBroj", 20);
    m_fax = addEdit("edFax", 50);
    m_comment = new QPlainTextEdit(m_fields);
    m_comment->setObjectName(QStringLiteral("memoKomentar"));
    m_comment->setMaximumHeight(60);
    // the stored comment holds at most commentLimit characters
    connect(m_comment, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = m_comment->toPlainText();
        // setPlainText below fires textChanged again, but the text is then within the limit, so it
        // stops; 160 pasted characters become the first 149.
        if (text.size() > commentLimit)
            m_comment->setPlainText(text.left(commentLimit));
    });
    m_active = new QCheckBox(m_fields);
    m_active->setObjectName(QStringLiteral("checkAktivan"));
    // A checkbox caption is language text, so it is set from m_captions in applyLanguage.
    m_captions.append({m_active, LanguageLine::Active});

    place("Flabel1", LanguageLine::Name, m_name, 0, 0);
    place("Flabel2", LanguageLine::Address, m_address, 1, 0);
    place("Flabel13", LanguageLine::PostalCode, m_postCode, 2, 0);
    place("Flabel4", LanguageLine::City, m_city, 3, 0);
    place("Flabel6", LanguageLine::Country, m_country, 4, 0);
    place("Flabel11", LanguageLine::Contact, m_contactPerson, 5, 0);
    place("Flabel3", LanguageLine::Phone, m_phone, 0, 1);
    place("Flabel8", LanguageLine::Mobile, m_mobile, 1, 1);
    place("Flabel14", LanguageLine::Fax, m_fax, 2, 1);
    place("Flabel5", LanguageLine::EMailCaption, m_email, 3, 1);
    place("Flabel9", LanguageLine::VatNumber, m_vatNumber, 4, 1);
    place("Flabel15", LanguageLine::PdvNumber, m_domesticTaxNumber, 5, 1);
    place("Flabel10", LanguageLine::CommentCaption, m_comment, 6, 0);
    // The active box shares row 6 with the comment, spanning the right pair of grid columns.
    grid->addWidget(m_active, 6, 2, 1, 2);
    return m_fields;
}

QWidget *CustomerDialog::buildButtons() {
    auto *panel = new QWidget(body());
    auto *row = new QHBoxLayout(panel);
    m_save = button("btnSave", panel);
    m_delete = button("btnDelete", panel);
    m_new = button("btnNew", panel);
    m_select = button("btnSelect", panel);
    m_export = button("btnExport", panel);
    m_export->hide(); // the customers' list is not offered for export
    // The help button has no caption entry; its text stays "?".
    m_help = button("btnHelp", panel);
    m_help->setText(QStringLiteral("?"));
    m_captions.append({m_save, LanguageLine::Save});
    m_captions.append({m_delete, LanguageLine::Delete});
    m_captions.append({m_new, LanguageLine::Add});
    m_captions.append({m_select, LanguageLine::Select});
    m_captions.append({m_export, LanguageLine::Export});
    for (QPushButton *b : {m_save, m_delete, m_new, m_select, m_export, m_help})
        row->addWidget(b);
    // Save is the default button, so Enter in a form field saves.
    setDefaultButton(m_save);
    row->addStretch();
    connect(m_save, &QPushButton::clicked, this, &CustomerDialog::saveCustomer);
    connect(m_delete, &QPushButton::clicked, this, &CustomerDialog::deleteCustomer);
    connect(m_new, &QPushButton::clicked, this, &CustomerDialog::newCustomer);
    connect(m_select, &QPushButton::clicked, this, &CustomerDialog::chooseCustomer);
    connect(m_export, &QPushButton::clicked, this, [this] {
        showExportMenu(m_export, {m_grid, QStringLiteral("Customer"), QStringLiteral("customers")});
    });
    connect(m_help, &QPushButton::clicked, this,
            [] { kovrel::requestHelp(QStringLiteral("Customers")); });
    return panel;
}

QWidget *CustomerDialog::buildSearchBar() {
    auto *panel = new QWidget(body());
    auto *row = new QHBoxLayout(panel);
    auto caption = [&](const char *name, LanguageLine line) {
        auto *label = new LanguageLabel(panel);
        label->setObjectName(QLatin1String(name));
        label->setLanguageItem(line);
        row->addWidget(label);
    };
    m_searchText = new QLineEdit(panel);
    markAsNoInput(m_searchText);
    m_searchText->setObjectName(QStringLiteral("edSearchString"));
    m_searchText->setMaxLength(150);
    m_searchField = new QComboBox(panel);
    m_searchField->setObjectName(QStringLiteral("cbSearchField"));
    m_activeOnly = new QCheckBox(panel);
    m_activeOnly->setObjectName(QStringLiteral("checkPrikaziAktivne"));
    // The list starts limited to active customers.
    m_activeOnly->setChecked(true);
    m_captions.append({m_activeOnly, LanguageLine::ShowActiveOnly});
    caption("Flabel7", LanguageLine::Search);
    row->addWidget(m_searchText, 1);
    caption("Flabel12", LanguageLine::SearchIn);
    row->addWidget(m_searchField);
    row->addWidget(m_activeOnly);

    // textEdited fires only on user edits, so runSearch's trimming and prepareForOpening's clear
    // do not restart the timer.
    auto restartTimer = [this] { m_searchTimer->start(); };
    connect(m_searchText, &QLineEdit::textEdited, this, restartTimer);
    connect(m_searchField, &QComboBox::currentIndexChanged, this, restartTimer);
    connect(m_activeOnly, &QCheckBox::toggled, this, restartTimer);
    return panel;
}

void CustomerDialog::buildGrid() {
    m_grid = new QTableView(body());
    m_grid->setObjectName(QStringLiteral("grid"));
    // The model keys its rows by customer id.
    m_model = new CustomerListModel([](const CustomerRecord &c) { return c.id; }, cellData, m_grid);
    m_model->setColumns(listColumns());
    m_grid->setModel(m_model);
    // Page read errors are shown as pop-up errors.
    connect(m_model, &PagedListModel::readFailed, this, &CustomerDialog::showPopupError);
    kovrel::setUpList(m_grid);
    for (int column = 0; column < int(std::size(gridColumns)); ++column)
        m_grid->setColumnWidth(column, gridColumns[column].width);
    m_grid->horizontalHeader()->setStretchLastSection(true); // no empty strip at the right
    // Keyboard moves change the current row; the click connection covers clicking the row that is
    // already current, which emits no change.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) { selectRow(current.row()); });
    connect(m_grid, &QTableView::clicked, this,
            [this](const QModelIndex &index) { selectRow(index.row()); });
    // Enter in the search takes the highlighted customer, or the first found, into the sale;
    // with nothing found the dialog stays, with what was typed.
    kovrel::chooseFoundRowOnEnter(
        m_searchText, m_grid,
        [this] {
            // Enter while a search is pending runs it now, so the chosen row comes from what was
            // typed.
            if (m_searchTimer->isActive())
                runSearch();
        },
        [this](int row) {
            selectRow(row);
            // Choosing happens only while Select is visible; otherwise Enter just fills the form.
            if (m_select->isVisible())
                chooseCustomer();
        });
    // Enter or a double click on a row takes that customer into the sale.
    connect(m_grid, &QTableView::activated, this, [this](const QModelIndex &index) {
        selectRow(index.row());
        if (m_select->isVisible())
            chooseCustomer();
    });
}

void CustomerDialog::applyLanguage() {
    PopupDialog::applyLanguage();
    setWindowTitle(kovrel::lang(LanguageLine::Customers));
    for (const auto &[widget, line] : m_captions)
        widget->setProperty("text", kovrel::lang(line));
    m_model->setColumns(listColumns());
    // Clearing and refilling the combo would emit currentIndexChanged and restart the search
    // timer; the blocker stops that.
    const QSignalBlocker blocker(m_searchField);
    m_searchField->clear();
    m_searchField->addItem(kovrel::allEntryText());
    for (LanguageLine line : searchFieldLines)
        m_searchField->addItem(kovrel::lang(line));
    // After a language change the search field is back on "all".
    m_searchField->setCurrentIndex(0);
}

int CustomerDialog::openForChoice() {
    prepareForOpening();
    m_name->setFocus();
    // Callers read chosenCustomer() once this returns an accepted result.
    return Dialogs::current().execDialog(*this);
}

// Every opening, however the dialog is shown, starts on a new customer with the focus in its
// name.
void CustomerDialog::prepareForOpening() {
    // A pending search from the last opening is dropped; newCustomer then lists everything
    // matching the cleared text.
    m_searchTimer->stop();
    m_searchText->clear();
    newCustomer();
    m_name->setFocus();
}

void CustomerDialog::done(int result) {
    // Stops a pending search from running after the dialog has closed.
    m_searchTimer->stop();
    PopupDialog::done(result);
}

void CustomerDialog::runSearch() {
    m_searchTimer->stop();
    // The trimmed text is written back, so the field shows what was searched.
    m_searchText->setText(m_searchText->text().trimmed());
    const CustomerSearch search{m_searchText->text(),
                                CustomerSearchField(std::max(0, m_searchField->currentIndex())),
                                m_activeOnly->isChecked()};
    // selectRow ignores rows while the model is refilled, so a row change emitted by the refill
    // does not overwrite the form.
    m_refilling = true;
    // The search is captured by value, so later pages are read with the same criteria even if the
    // bar changes meanwhile.
    m_model->setPageReader([search](const CustomerRecord *after, int limit) {
        return service().searchCustomersPage(search, after, limit);
    });
    m_refilling = false;
}

void CustomerDialog::selectRow(int row) {
    // Rows outside the model, such as -1 when the current index is cleared, leave the form as it
    // is.
    if (m_refilling || row < 0 || row >= m_model->rowCount())
        return;
    setPopupTitle(kovrel::lang(LanguageLine::EditCustomer));
    showCustomer(m_model->rowAt(row));
    setStoredCustomerButtons(true);
}

void CustomerDialog::showCustomer(const CustomerRecord &c) {
    m_selectedId = c.id;
    m_name->setText(c.name);
    m_address->setText(c.address);
    m_phone->setText(c.phone);
    m_city->setText(c.city);
    m_email->setText(c.email);
    m_country->setText(c.country);
    m_mobile->setText(c.mobile);
    m_vatNumber->setText(c.vatNumber);
    m_domesticTaxNumber->setText(c.domesticTaxNumber);
    m_contactPerson->setText(c.contactPerson);
    m_postCode->setText(c.postCode);
    m_fax->setText(c.fax);
    m_comment->setPlainText(c.comment);
    m_active->setChecked(c.active);
    // The stamp remembered here is what update and delete pass on, so a row changed elsewhere
    // since it was shown is detected.
    Session::instance().rememberRowStamp(stampTable, c.stamp);
}

CustomerRecord CustomerDialog::chosenCustomer() const {
    // Built from the form, not the list row, so unsaved edits count; stamp and turnover stay
    // default.
    CustomerRecord c;
    c.id = m_selectedId;
    c.name = m_name->text();
    c.address = m_address->text();
    c.phone = m_phone->text();
    c.city = m_city->text();
    c.email = m_email->text();
    c.country = m_country->text();
    c.mobile = m_mobile->text();
    c.vatNumber = m_vatNumber->text();
    c.domesticTaxNumber = m_domesticTaxNumber->text();
    c.contactPerson = m_contactPerson->text();
    c.postCode = m_postCode->text();
    c.fax = m_fax->text();
    c.comment = m_comment->toPlainText();
    c.active = m_active->isChecked();
    return c;
}

void CustomerDialog::setStoredCustomerButtons(bool visible) {
    // Delete and New only make sense for a stored customer.
    m_delete->setVisible(visible);
    m_new->setVisible(visible);
}

void CustomerDialog::newCustomer() {
    setPopupTitle(kovrel::lang(LanguageLine::NewCustomer));
    kovrel::clearPanelEdits(m_fields);
    m_comment->clear();
    m_active->setChecked(true);
    // With this id the next save inserts and chooseCustomer refuses.
    m_selectedId = CustomerRecord::newCustomerId;
    setStoredCustomerButtons(false);
    // The list is refilled with the current search.
    runSearch();
}

void CustomerDialog::saveCustomer() {
    // Trimming comes first, so a name of only spaces reaches the required-name check as empty.
    kovrel::trimPanelEdits(m_fields);
    if (!popupRequireText(m_name, kovrel::lang(LanguageLine::EnterName)))
        return;
    const CustomerRecord customer = chosenCustomer();
    // The row is taken before the write, so a reread can return the cursor there.
    const int row = m_grid->currentIndex().row();
    // The first callback writes and then resets to a new customer; the second rereads the list
    // around the changed customer.
    runScreenWrite(
        [&] {
            // newCustomerId means the form was never loaded from a row, so it is inserted; any
            // other id updates that row against its remembered stamp.
            if (customer.id == CustomerRecord::newCustomerId)
                service().insertCustomer(customer);
            else
                service().updateCustomer(customer,
                                         Session::instance().rememberedRowStamp(stampTable));
            newCustomer();
            showNotice(kovrel::lang(LanguageLine::DataSaved));
            m_name->setFocus();
        },
        [&] { rereadAfterChange(customer.id, row); });
}

// Shows the other workstation's data and its fresh stamp; a vanished row leaves the
// cursor where it was.
void CustomerDialog::rereadAfterChange(int customerId, int row) {
    runSearch();
    // rowAfterReload gives -1 when the customer is no longer listed.
    const int keptRow = m_model->rowAfterReload(customerId, row);
    if (keptRow < 0)
        return;
    m_grid->selectRow(keptRow);
    // Called directly as well, since selecting the already current row emits no change; this loads
    // the fresh fields and stamp into the form.
    selectRow(keptRow);
}

void CustomerDialog::deleteCustomer() {
    // A customer not yet stored has nothing to delete.
    if (m_selectedId == CustomerRecord::newCustomerId)
        return;
    const int customerId = m_selectedId;
    const int row = m_grid->currentIndex().row();
    // The form is reset only after runScreenWrite reports success.
    if (!runScreenWrite(
            [&] {
                service().deleteCustomer(customerId,
                                         Session::instance().rememberedRowStamp(stampTable));
            },
            [&] { rereadAfterChange(customerId, row); }))
        return;
    newCustomer();
    m_name->setFocus();
}

void CustomerDialog::chooseCustomer() {
    // OK is allowed only with a stored customer in the form.
    if (m_selectedId == CustomerRecord::newCustomerId) {
        showPopupError(kovrel::lang(LanguageLine::ChooseCustomerFirst));
        return;
    }
    accept();
}
