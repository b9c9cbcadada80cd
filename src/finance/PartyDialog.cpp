/*
 * Popup dialog for entering, editing, deactivating and deleting parties, next to a searchable list
 * of them. A single-shot timer delays the search while the user types or toggles the active-only
 * box, and runSearch hands the list model a page reader backed by DebtService. Picking a row
 * copies the party into the fields and stores its row stamp in the session under stampTable. Save
 * and delete send that stamp back with the write, pass rereadAfterChange to runScreenWrite
 * alongside it, and after a success reset the form through newParty, which always searches again.
 */
#include "finance/PartyDialog.h"

#include "core/AmountFormat.h"
#include "data/Session.h"
#include "export/ListExport.h"
#include "finance/FinanceWidgets.h"
#include "lang/LanguageLine.h"
#include "lang/LanguageTable.h"
#include "ui/Dialogs.h"
#include "ui/HelpRequest.h"
#include "ui/LanguageLabel.h"
#include "ui/Messages.h"
#include "ui/WidgetHelpers.h"
#include "ui/WorkArea.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

using finance::named;

namespace {

// The key under which the session keeps the stamp of the party being edited; selectRow stores it,
// and saveParty and deleteParty read it back.
const QString stampTable = QStringLiteral("POVERIOCI");

// Each call builds a new service bound to the session's database and current user.
DebtService debtService() {
    return DebtService(Session::instance().db(), Session::currentUserId());
}

// Column 2 exports the raw balance number while its display shows the formatted amount; any other
// role gives an empty value.
QVariant cellData(const PartyRecord &party, int column, int role) {
    if (role == kovrel::ExportValueRole && column == 2)
        return party.balance;
    if (role != Qt::DisplayRole)
        return {};
    switch (column) {
    case 0:
        return party.name;
    case 1:
        return party.phone;
    default:
        return kovrel::formatAmount(party.balance);
    }
}

QPushButton *button(const char *name, QWidget *parent) {
    auto *b = named(new QPushButton(parent), name);
    // An auto-default button would take Enter whenever it has focus; turning that off leaves Enter
    // to the dialog.
    b->setAutoDefault(false);
    return b;
}

} // namespace

PartyDialog::PartyDialog(QWidget *parent) : PopupDialog(parent), m_searchTimer(new QTimer(this)) {
    setObjectName(QStringLiteral("PartyDialog"));
    setWindowTitle(kovrel::lang(LanguageLine::CreditorDebtor));
    resize(658, 400);
    m_searchTimer->setObjectName(QStringLiteral("timSearch"));
    m_searchTimer->setInterval(600);
    m_searchTimer->setSingleShot(true);
    connect(m_searchTimer, &QTimer::timeout, this, &PartyDialog::runSearch);
    auto *layout = new QVBoxLayout(body());
    layout->addWidget(buildFields());
    layout->addWidget(buildButtons());
    layout->addWidget(buildSearchBar());
    buildGrid();
    layout->addWidget(m_grid, 1);
    applyLanguage();
}

QLineEdit *PartyDialog::addEdit(const char *name, int maxLength) {
    auto *edit = named(new QLineEdit(m_fields), name);
    edit->setMaxLength(maxLength);
    kovrel::setFieldKind(edit, kovrel::FieldKind::Text);
    return edit;
}

QWidget *PartyDialog::buildFields() {
    m_fields = named(new QWidget(body()), "panelFields");
    auto *grid = new QGridLayout(m_fields);
    // Each call places a label beside its field: logical column 0 fills grid columns 0 and 1, and
    // logical column 1 fills grid columns 2 and 3; the label becomes the field's buddy.
    const auto place = [&](const char *labelName, LanguageLine line, QWidget *field, int row,
                           int column) {
        auto *label = named(new LanguageLabel(m_fields), labelName);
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
    m_active = named(new QCheckBox(m_fields), "checkAktivan");
    m_captions.append({m_active, LanguageLine::Active});
    place("Flabel1", LanguageLine::Name, m_name, 0, 0);
    place("Flabel2", LanguageLine::Address, m_address, 1, 0);
    place("Flabel4", LanguageLine::City, m_city, 2, 0);
    place("Flabel3", LanguageLine::Phone, m_phone, 0, 1);
    place("Flabel5", LanguageLine::EMailCaption, m_email, 1, 1);
    place("Flabel6", LanguageLine::Country, m_country, 2, 1);
    // The active box sits in the field column of the first pair, below the city.
    grid->addWidget(m_active, 3, 1);
    return m_fields;
}

QWidget *PartyDialog::buildButtons() {
    auto *panel = new QWidget(body());
    auto *row = new QHBoxLayout(panel);
    m_new = button("btnNew", panel);
    m_save = button("btnSave", panel);
    m_delete = button("btnDelete", panel);
    m_captions.append({m_new, LanguageLine::Add});
    m_captions.append({m_save, LanguageLine::Save});
    m_captions.append({m_delete, LanguageLine::Delete});
    auto *help = button("btnHelp", panel);
    help->setText(QStringLiteral("?"));
    for (QPushButton *b : {m_new, m_save, m_delete, help})
        row->addWidget(b);
    setDefaultButton(m_save);
    row->addStretch();
    connect(help, &QPushButton::clicked, this,
            [] { kovrel::requestHelp(QStringLiteral("Poverioc")); });
    connect(m_new, &QPushButton::clicked, this, [this] {
        newParty();
        m_name->setFocus();
    });
    connect(m_save, &QPushButton::clicked, this, &PartyDialog::saveParty);
    connect(m_delete, &QPushButton::clicked, this, &PartyDialog::deleteParty);
    return panel;
}

QWidget *PartyDialog::buildSearchBar() {
    auto *panel = new QWidget(body());
    auto *row = new QHBoxLayout(panel);
    m_searchText = named(new QLineEdit(panel), "edSearchString");
    m_searchText->setMaxLength(150);
    markAsNoInput(m_searchText);
    m_activeOnly = named(new QCheckBox(panel), "checkPrikaziAktivne");
    // Checked by default, so the first search lists only active parties.
    m_activeOnly->setChecked(true);
    m_export = button("btnExport", panel);
    m_captions.append({m_activeOnly, LanguageLine::ShowActiveOnly});
    m_captions.append({m_export, LanguageLine::Export});
    auto *label = named(new LanguageLabel(panel), "Flabel7");
    label->setLanguageItem(LanguageLine::Search);
    label->setBuddy(m_searchText);
    row->addWidget(label);
    row->addWidget(m_searchText, 1);
    row->addWidget(m_activeOnly);
    row->addWidget(m_export);
    connect(m_export, &QPushButton::clicked, this, [this] {
        showExportMenu(m_export,
                       {m_grid, QStringLiteral("obligee_list"), QStringLiteral("obligee_list")});
    });
    // Each edit or toggle restarts the single-shot timer, so a search runs only after 600 ms
    // without further changes.
    const auto restartTimer = [this] { m_searchTimer->start(); };
    connect(m_searchText, &QLineEdit::textEdited, this, restartTimer);
    connect(m_activeOnly, &QCheckBox::toggled, this, restartTimer);
    return panel;
}

void PartyDialog::buildGrid() {
    m_grid = named(new QTableView(body()), "grid");
    m_model = new PartyListModel([](const PartyRecord &p) { return p.id; }, cellData, m_grid);
    kovrel::setUpList(m_grid, m_model, {330, 150, 120});
    connect(m_model, &PagedListModel::readFailed, this, &PartyDialog::showPopupError);
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) { selectRow(current.row()); });
    kovrel::chooseFoundRowOnEnter(
        m_searchText, m_grid, [this] { runSearch(); }, [this](int row) { selectRow(row); });
    connect(m_grid, &QTableView::clicked, this,
            [this](const QModelIndex &index) { selectRow(index.row()); });
}

void PartyDialog::applyLanguage() {
    PopupDialog::applyLanguage();
    // The captions are kept as widget and line pairs and set through the text property, which both
    // the buttons and the check boxes have.
    for (const auto &[widget, line] : m_captions)
        widget->setProperty("text", kovrel::lang(line));
    m_model->setColumns(finance::titledColumns(
        {LanguageLine::NameColumn, LanguageLine::Phone, LanguageLine::Balance}, {2}));
}

int PartyDialog::openForEditing() {
    prepareForOpening();
    m_name->setFocus();
    return Dialogs::current().execDialog(*this);
}

void PartyDialog::prepareForOpening() {
    // A search still pending from earlier is dropped before newParty searches again.
    m_searchTimer->stop();
    m_searchText->clear();
    newParty();
}

void PartyDialog::done(int result) {
    // Stopping the timer keeps a pending search from running after the dialog has closed.
    m_searchTimer->stop();
    PopupDialog::done(result);
}

void PartyDialog::runSearch() {
    m_searchTimer->stop();
    // The trimmed text is written back so the field shows exactly what was searched for.
    m_searchText->setText(m_searchText->text().trimmed());
    const PartySearch search{m_searchText->text(), m_activeOnly->isChecked()};
    // While m_refilling is set, selectRow ignores the row changes the reload sends, so the fields
    // are not overwritten while the list refills.
    m_refilling = true;
    // The search is captured by value, so later pages are read with the same text and box state
    // even if the user changes them meanwhile.
    m_model->setPageReader([search](const PartyRecord *after, int limit) {
        return debtService().partiesPage(search, after, limit);
    });
    m_refilling = false;
}

void PartyDialog::selectRow(int row) {
    if (m_refilling || row < 0 || row >= m_model->rowCount())
        return;
    const PartyRecord &party = m_model->rowAt(row);
    setPopupTitle(kovrel::lang(LanguageLine::EditCreditorDebtor));
    m_partyId = party.id;
    m_name->setText(party.name);
    m_address->setText(party.address);
    m_phone->setText(party.phone);
    m_city->setText(party.city);
    m_email->setText(party.email);
    m_country->setText(party.country);
    m_active->setChecked(party.active);
    // The stamp read with the row is the one that save or delete sends back through the session.
    Session::instance().rememberRowStamp(stampTable, party.stamp);
    setStoredPartyButtons(true);
}

void PartyDialog::setStoredPartyButtons(bool visible) {
    m_delete->setVisible(visible);
    m_new->setVisible(visible);
}

void PartyDialog::newParty() {
    setPopupTitle(kovrel::lang(LanguageLine::NewCreditorDebtor));
    kovrel::clearPanelEdits(m_fields);
    m_active->setChecked(true);
    // The newParty id marks an unsaved party: saving creates it, and delete returns at once.
    m_partyId = PartyRecord::newParty;
    setStoredPartyButtons(false);
    runSearch();
}

void PartyDialog::saveParty() {
    kovrel::trimPanelEdits(m_fields);
    if (!popupRequireText(m_name, kovrel::lang(LanguageLine::EnterName)))
        return;
    PartyRecord party;
    party.id = m_partyId;
    party.name = m_name->text();
    party.address = m_address->text();
    party.phone = m_phone->text();
    party.city = m_city->text();
    party.email = m_email->text();
    party.country = m_country->text();
    party.active = m_active->isChecked();
    party.stamp = Session::instance().rememberedRowStamp(stampTable);
    // The row is taken before the write, because a successful save runs newParty, which reloads
    // the list.
    const int row = m_grid->currentIndex().row();
    runScreenWrite(
        [&] {
            debtService().saveParty(party);
            newParty();
            showNotice(kovrel::lang(LanguageLine::DataSaved));
            m_name->setFocus();
        },
        [&] { rereadAfterChange(party.id, row); });
}

// Shows the other workstation's data and its fresh stamp; a vanished row leaves the
// cursor where it was.
void PartyDialog::rereadAfterChange(int partyId, int row) {
    runSearch();
    // A negative row from rowAfterReload leaves the selection untouched.
    const int keptRow = m_model->rowAfterReload(partyId, row);
    if (keptRow >= 0) {
        m_grid->selectRow(keptRow);
        selectRow(keptRow);
    }
}

// The party's entries go with it, so the question names how many.
void PartyDialog::deleteParty() {
    if (m_partyId == PartyRecord::newParty)
        return;
    const int partyId = m_partyId;
    int entries = 0;
    // A MessageError while counting entries is shown to the user and ends the deletion.
    try {
        entries = debtService().entryCount(partyId);
    } catch (const MessageError &e) {
        kovrel::showError(e.message());
        return;
    }
    if (!Dialogs::current().askYesNo(kovrel::lang(LanguageLine::QuestionDeletePartyWithEntries)
                                         .arg(m_name->text())
                                         .arg(entries),
                                     Dialogs::Question::Destructive))
        return;
    const int row = m_grid->currentIndex().row();
    // When the write fails the dialog stays on the party; only a success clears the fields and
    // shows the notice.
    if (!runScreenWrite(
            [&] {
                debtService().deleteParty(partyId,
                                          Session::instance().rememberedRowStamp(stampTable));
            },
            [&] { rereadAfterChange(partyId, row); }))
        return;
    newParty();
    showNotice(kovrel::lang(LanguageLine::CreditorDebtorDeleted));
    m_name->setFocus();
}
