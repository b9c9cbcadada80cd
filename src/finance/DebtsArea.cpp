/*
 * Runs the debts screen: an entry panel above a search panel, a paged grid of the chosen party's
 * entries, and three bold total labels below it. The party combo and the search fields feed one
 * DebtFilter, which drives both the grid's page reader and the totals. Choosing a row copies the
 * entry into the entry fields and remembers its stamp in the session under stampTable. saveEntry
 * hands that stamp to DebtService::saveDebt, and when the write meets a changed row the list is
 * reread and the entry chosen again. A successful save or delete calls openArea, which refills
 * parties, clears both panels and searches again.
 */
#include "finance/DebtsArea.h"

#include "core/AmountFormat.h"
#include "core/Dates.h"
#include "core/Errors.h"
#include "core/Numbers.h"
#include "data/Session.h"
#include "export/ListExport.h"
#include "finance/FinanceWidgets.h"
#include "finance/PartyDialog.h"
#include "lang/LanguageLine.h"
#include "print/ListReports.h"
#include "print/ReportOutput.h"
#include "ui/Dialogs.h"
#include "ui/LanguageLabel.h"
#include "ui/Messages.h"
#include "ui/WidgetHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

using finance::named;

namespace {

// Session key for the stamp of the entry on screen: selectEntry stores the stamp under it and
// saveEntry reads it back, so both must use this same key.
const QString stampTable = QStringLiteral("DUGOVANJA");
// Foreground of every cell of an inactive entry.
const QColor inactiveColour(128, 0, 0);
// Sort entries that follow the leading none entry, so a combo index equals its DebtFilter::Sort
// value: 0 (none) is ById, 1 is ByDate and so on up to 4 for ByCreator. Reordering this list
// changes the sort each entry asks for.
const LanguageLine sortLines[] = {LanguageLine::Date, LanguageLine::Debt, LanguageLine::Claim,
                                  LanguageLine::EnteredBy};

// A fresh service per call, bound to the session database and to the user logged in at that
// moment; the page readers built by runSearch call it again for every page they read.
DebtService debtService() {
    return DebtService(Session::instance().db(), Session::currentUserId());
}

// Raw values for export: the day as a QDate and the amounts as numbers. The description and
// creator columns, 1 and 4, return an empty QVariant here.
QVariant exportValue(const DebtEntry &entry, int column) {
    switch (column) {
    case 0:
        return entry.date.date();
    case 2:
        return entry.debt;
    case 3:
        return entry.claim;
    default:
        return {};
    }
}

// The export role is checked before any other so that export gets raw values. The inactive colour
// applies to every column of the row, and any display column past 3 falls to the default and shows
// the creator's name.
QVariant cellData(const DebtEntry &entry, int column, int role) {
    if (role == kovrel::ExportValueRole)
        return exportValue(entry, column);
    if (role == Qt::ForegroundRole)
        return entry.active ? QVariant() : QVariant(inactiveColour);
    if (role != Qt::DisplayRole)
        return {};
    switch (column) {
    case 0:
        return kovrel::dateToText(entry.date.date());
    case 1:
        return entry.description;
    case 2:
        return kovrel::formatAmount(entry.debt);
    case 3:
        return kovrel::formatAmount(entry.claim);
    default:
        return entry.creatorName;
    }
}

// A named label whose font is its own font made bold.
QLabel *totalLabel(QWidget *parent, const char *name) {
    auto *label = named(new QLabel(parent), name);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}

} // namespace

// Both panels are built before buildGrid because it wires keys to m_searchDescription and
// m_entryPanel; applyLanguage runs last because it sets the model's columns and fills m_sort.
DebtsArea::DebtsArea(QWidget *parent)
    : WorkArea(QStringLiteral("panelDug"), Screen::Debts, LanguageLine::DebtsAndClaims, parent),
      m_partyDialog(new PartyDialog(this)) {
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(buildEntryPanel());
    layout->addWidget(buildSearchPanel());
    buildGrid();
    layout->addWidget(m_grid, 1);
    auto *totals = new QHBoxLayout;
    m_debtTotal = totalLabel(this, "labDugovanjeSum");
    m_claimTotal = totalLabel(this, "labPotraznjaSum");
    m_balance = totalLabel(this, "lbDugStanje");
    totals->addStretch();
    totals->setSpacing(24);
    for (QLabel *label : {m_debtTotal, m_claimTotal, m_balance})
        totals->addWidget(label);
    layout->addLayout(totals);
    applyLanguage();
}

QWidget *DebtsArea::buildEntryPanel() {
    m_entryPanel = named(new QFrame(this), "panelDugTop");
    auto *grid = new QGridLayout(m_entryPanel);
    m_party = named(new QComboBox(m_entryPanel), "cbPoverioc");
    m_party->setMinimumWidth(260);
    auto *partyLabel = named(new LanguageLabel(m_entryPanel), "Flabel1");
    partyLabel->setLanguageItem(LanguageLine::CreditorDebtor);
    partyLabel->setBuddy(m_party);
    auto *editParties = named(new QPushButton(m_entryPanel), "Flabel2");
    editParties->setFlat(true);
    editParties->setCursor(Qt::PointingHandCursor);
    editParties->setStyleSheet(QStringLiteral("color: blue; text-decoration: underline;"));
    // m_captions gathers widgets whose text applyLanguage sets through their text property, so
    // these buttons show no text until it runs.
    m_captions.append({editParties, LanguageLine::AddChange});
    m_description = named(new QLineEdit(m_entryPanel), "edDugOpis");
    // Descriptions are capped at 100 characters as typed.
    m_description->setMaxLength(100);
    kovrel::setFieldKind(m_description, kovrel::FieldKind::Text);
    m_date = finance::dayPicker(m_entryPanel, "dtDugDatum", QDate::currentDate());
    m_amount = named(new QLineEdit(m_entryPanel), "edDugIznos");
    kovrel::setFieldKind(m_amount, kovrel::FieldKind::Amount);
    kovrel::shapeAsNumberField(m_amount);
    m_debt = named(new QRadioButton(m_entryPanel), "rbDug");
    m_claim = named(new QRadioButton(m_entryPanel), "rbPotraznja");
    // A new entry starts as a debt; the two radio buttons share a parent, so checking one unchecks
    // the other.
    m_debt->setChecked(true);
    m_active = named(new QCheckBox(m_entryPanel), "checkDugActive");
    m_save = named(new QPushButton(m_entryPanel), "btnDugSave");
    m_delete = named(new QPushButton(m_entryPanel), "btnDugDelete");
    m_print = named(new QPushButton(m_entryPanel), "btnDugPrint");
    m_export = named(new QPushButton(m_entryPanel), "btnDugExport");
    m_captions.append({{m_debt, LanguageLine::Debt},
                       {m_claim, LanguageLine::Claim},
                       {m_active, LanguageLine::ActiveCaption},
                       {m_save, LanguageLine::Save},
                       {m_delete, LanguageLine::Delete},
                       {m_print, LanguageLine::Print},
                       {m_export, LanguageLine::Export}});
    // Adds a language label at the given cell with the field as its buddy, for fields whose label
    // needs no member of its own.
    const auto caption = [&](const char *name, LanguageLine line, QWidget *buddy, int row,
                             int column) {
        auto *label = named(new LanguageLabel(m_entryPanel), name);
        label->setLanguageItem(line);
        label->setBuddy(buddy);
        grid->addWidget(label, row, column);
    };
    grid->addWidget(partyLabel, 0, 0);
    grid->addWidget(m_party, 0, 1, 1, 2);
    grid->addWidget(editParties, 0, 3);
    caption("labDugOpis", LanguageLine::Description, m_description, 1, 0);
    grid->addWidget(m_description, 1, 1, 1, 3);
    caption("labDugDatum", LanguageLine::Date, m_date, 2, 0);
    grid->addWidget(m_date, 2, 1);
    caption("labDugIznos", LanguageLine::Amount, m_amount, 2, 2);
    grid->addWidget(m_amount, 2, 3);
    grid->addWidget(m_debt, 3, 1);
    grid->addWidget(m_claim, 3, 2);
    grid->addWidget(m_active, 3, 3);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *button : {m_save, m_delete, m_print, m_export})
        buttons->addWidget(button);
    buttons->addStretch();
    grid->addLayout(buttons, 4, 1, 1, 3);
    grid->setColumnStretch(4, 1);

    connect(editParties, &QPushButton::clicked, this, &DebtsArea::editParties);
    connect(m_save, &QPushButton::clicked, this, &DebtsArea::saveEntry);
    connect(m_delete, &QPushButton::clicked, this, &DebtsArea::deleteEntry);
    connect(m_print, &QPushButton::clicked, this, &DebtsArea::printCard);
    connect(m_export, &QPushButton::clicked, this, [this] {
        showExportMenu(m_export,
                       {m_grid, QStringLiteral("debts_demand"), QStringLiteral("debts_demand")});
    });
    // A new party means a new list, so choosing one reruns the search; fillParties blocks this
    // signal while it refills the combo.
    connect(m_party, &QComboBox::currentIndexChanged, this, &WorkArea::searchChanged);
    return m_entryPanel;
}

QWidget *DebtsArea::buildSearchPanel() {
    m_searchPanel = named(new QFrame(this), "panelDugSearch");
    auto *row = new QHBoxLayout(m_searchPanel);
    m_searchDescription = named(new QLineEdit(m_searchPanel), "edDugTraziOpis");
    kovrel::markAsSearchField(m_searchDescription);
    kovrel::setFieldKind(m_searchDescription, kovrel::FieldKind::Text);
    // The range opens on the first day of the current month and ends today.
    const QDate today = QDate::currentDate();
    m_from =
        finance::dayPicker(m_searchPanel, "dtDugTraziOd", QDate(today.year(), today.month(), 1));
    m_to = finance::dayPicker(m_searchPanel, "dtDugTraziDo", today);
    m_activeOnly = named(new QCheckBox(m_searchPanel), "checkDugSearchActive");
    m_sort = named(new QComboBox(m_searchPanel), "cbDugSort");
    m_captions.append({m_activeOnly, LanguageLine::ShowActiveOnly});
    row->addWidget(m_searchDescription, 1);
    row->addWidget(m_from);
    row->addWidget(m_to);
    row->addWidget(m_activeOnly);
    auto *sortLabel = named(new LanguageLabel(m_searchPanel), "labDugSort");
    sortLabel->setLanguageItem(LanguageLine::SortBy);
    sortLabel->setBuddy(m_sort);
    row->addWidget(sortLabel);
    row->addWidget(m_sort);
    // Each search field reruns the search as it changes; runSearch trims the description under a
    // signal blocker so its own trim does not fire this again.
    connect(m_searchDescription, &QLineEdit::textChanged, this, &WorkArea::searchChanged);
    for (QDateEdit *picker : {m_from, m_to})
        connect(picker, &QDateEdit::dateChanged, this, &WorkArea::searchChanged);
    connect(m_activeOnly, &QCheckBox::toggled, this, &WorkArea::searchChanged);
    connect(m_sort, &QComboBox::currentIndexChanged, this, &WorkArea::searchChanged);
    return m_searchPanel;
}

void DebtsArea::buildGrid() {
    m_grid = named(new QTableView(this), "gridDug");
    // Rows are identified by entry id, which rowAfterReload uses to find an entry again after a
    // reread; cellData also serves export through ExportValueRole.
    m_model = new DebtListModel([](const DebtEntry &entry) { return entry.id; }, cellData, m_grid);
    // Five widths, one for each column that applyLanguage titles.
    kovrel::setUpList(m_grid, m_model, {90, 300, 100, 100, 110});
    connect(m_model, &PagedListModel::readFailed, this, &kovrel::showError);
    // Moving the selection also chooses the row, so the entry fields follow the cursor.
    kovrel::chooseRowsBy(
        m_grid, [this](int row) { selectEntry(row); }, kovrel::RowKeys::MoveChooses);
    kovrel::chooseFoundRowOnEnter(
        m_searchDescription, m_grid, [this] { runSearch(); },
        [this](int row) { selectEntry(row); });
    // The callback given with the save button resets the panel to a blank new entry: fields
    // cleared, entry id reset, selection dropped and the cursor in the description.
    kovrel::submitFormByKeys(m_entryPanel, m_save, [this] {
        kovrel::clearPanelEdits(m_entryPanel);
        newEntry();
        m_grid->clearSelection();
        m_description->setFocus();
    });
    addFittedGrid(m_grid);
}

void DebtsArea::applyLanguage() {
    LanguageLabel::applyLanguageTo(this);
    // Setting the text property reaches buttons, radio buttons and check boxes alike, so one list
    // holds them all.
    for (const auto &[widget, line] : m_captions)
        widget->setProperty("text", kovrel::lang(line));
    m_searchDescription->setPlaceholderText(kovrel::lang(LanguageLine::SearchInDescriptionsHint));
    m_searchDescription->setToolTip(kovrel::lang(LanguageLine::SearchInDescriptionsHint));
    // Columns 2 and 3, debt and claim, are right-aligned as amounts.
    m_model->setColumns(
        finance::titledColumns({LanguageLine::Date, LanguageLine::Description, LanguageLine::Debt,
                                LanguageLine::Claim, LanguageLine::EnteredBy},
                               {2, 3}));
    // The sort combo is refilled under a signal blocker so a language change keeps the chosen
    // order without a new search; max turns the -1 of the still empty combo on the first call into
    // 0, the none entry.
    const QSignalBlocker blocker(m_sort);
    const int chosen = std::max(0, m_sort->currentIndex());
    m_sort->clear();
    m_sort->addItem(kovrel::noneEntryText());
    for (const LanguageLine line : sortLines)
        m_sort->addItem(kovrel::lang(line));
    m_sort->setCurrentIndex(chosen);
    m_partyDialog->applyLanguage();
}

QWidget *DebtsArea::firstEntryField() const {
    return m_description;
}

// Keeps the chosen party when it is still offered.
void DebtsArea::fillParties() {
    // If the earlier party is no longer offered, findData gives -1 and the first party is chosen;
    // with nothing chosen before, the first party is chosen too. The blocker keeps the refill from
    // running a search, so callers search themselves.
    const QVariant chosen = m_party->currentData();
    const QSignalBlocker blocker(m_party);
    m_party->clear();
    for (const LookupEntry &entry : debtService().activeParties())
        m_party->addItem(entry.name, entry.id);
    m_party->setCurrentIndex(chosen.isValid() ? std::max(0, m_party->findData(chosen)) : 0);
}

// Marks the fields as a new entry, so the next save inserts; delete is hidden because nothing
// stored is on screen, and the active box is checked again.
void DebtsArea::newEntry() {
    kovrel::showNotice(kovrel::lang(LanguageLine::DebtsAndClaims));
    m_entryId = DebtEntry::newEntry;
    m_delete->hide();
    m_active->setChecked(true);
}

// Parties are refilled before the search so the filter has a party, and newEntry follows the
// clearing so the active box ends checked.
void DebtsArea::openArea() {
    fillParties();
    kovrel::clearPanelEdits(m_entryPanel);
    kovrel::clearPanelEdits(m_searchPanel);
    newEntry();
    m_description->setFocus();
    runSearch();
}

// With no party chosen the filter carries newParty and the list stays empty. Sort index 0, the
// none entry, means ById, and a -1 index is raised to 0 as well.
DebtFilter DebtsArea::currentFilter() const {
    DebtFilter filter;
    const QVariant party = m_party->currentData();
    filter.partyId = party.isValid() ? party.toInt() : PartyRecord::newParty;
    filter.description = m_searchDescription->text().trimmed();
    filter.from = m_from->date();
    filter.to = m_to->date();
    filter.activeOnly = m_activeOnly->isChecked();
    filter.sort = std::max(0, m_sort->currentIndex());
    return filter;
}

void DebtsArea::runSearch() {
    // Writing the trimmed text back under a blocker keeps it from firing searchChanged a second
    // time.
    if (m_searchDescription->text() != m_searchDescription->text().trimmed()) {
        const QSignalBlocker blocker(m_searchDescription);
        m_searchDescription->setText(m_searchDescription->text().trimmed());
    }
    const DebtFilter filter = currentFilter();
    // The filter is captured by value, so later pages of this list keep the filter of this search
    // even when fields change before scrolling.
    m_model->setPageReader([filter](const DebtEntry *after, int limit) {
        return debtService().entriesPage(filter, after, limit);
    });
    showTotals(filter);
}

// On a UserError the message is shown and the labels get the zero totals of the default
// DebtTotals, so they do not keep the sums of an earlier search.
void DebtsArea::showTotals(const DebtFilter &filter) {
    DebtTotals totals;
    try {
        totals = debtService().totals(filter);
    } catch (const UserError &e) {
        kovrel::showError(e.message());
    }
    m_debtTotal->setText(kovrel::lang(LanguageLine::Debt) + QStringLiteral(": ") +
                         kovrel::formatAmount(totals.debts));
    m_claimTotal->setText(kovrel::lang(LanguageLine::Claim) + QStringLiteral(": ") +
                          kovrel::formatAmount(totals.claims));
    // Balance is debts less claims: debts of 300 and claims of 120 show 180.
    m_balance->setText(kovrel::lang(LanguageLine::Balance) + QStringLiteral(": ") +
                       kovrel::formatAmount(totals.balance()));
}

void DebtsArea::selectEntry(int row) {
    // Rows out of range, such as -1 for no current row, leave the fields as they are.
    if (row < 0 || row >= m_model->rowCount())
        return;
    const DebtEntry &entry = m_model->rowAt(row);
    kovrel::showNotice(kovrel::lang(LanguageLine::EditDebtOrClaim));
    m_entryId = entry.id;
    m_description->setText(entry.description);
    m_date->setDate(entry.date.date());
    // A claim stores 0 as its debt, so a positive debt marks a debt and otherwise the claim amount
    // is shown; for a debt of 250 the amount field gets 250 and Debt is checked.
    const bool isDebt = entry.debt > 0;
    m_amount->setText(kovrel::numberToEditText(isDebt ? entry.debt : entry.claim));
    (isDebt ? m_debt : m_claim)->setChecked(true);
    m_active->setChecked(entry.active);
    // The stamp is kept for saveEntry, which sends it as rememberedStamp so the service can refuse
    // an entry saved elsewhere in between.
    Session::instance().rememberRowStamp(stampTable, entry.stamp);
    m_delete->show();
}

void DebtsArea::saveEntry() {
    // Fields are trimmed first, so a description of spaces only counts as empty. The checks run in
    // saveDebt's order: party, amount, description.
    kovrel::trimPanelEdits(m_entryPanel);
    const QVariant party = m_party->currentData();
    // An entry with empty text also counts as no party chosen.
    if (!party.isValid() || m_party->currentText().trimmed().isEmpty()) {
        kovrel::showError(kovrel::lang(LanguageLine::ChooseCreditorDebtor));
        m_party->setFocus();
        return;
    }
    const std::optional<double> amount = kovrel::parseNumber(m_amount->text());
    // Text that does not parse and any amount of 0 or less are refused alike; the amount is kept
    // positive and the radio buttons say which side it belongs to.
    if (!amount || *amount <= 0) {
        kovrel::showError(kovrel::lang(LanguageLine::DebtAmountMustBePositive));
        m_amount->setFocus();
        return;
    }
    if (m_description->text().isEmpty()) {
        kovrel::showError(kovrel::lang(LanguageLine::EnterDescription));
        m_description->setFocus();
        return;
    }
    DebtInput input;
    input.id = m_entryId;
    input.partyId = party.toInt();
    input.description = m_description->text();
    input.date = m_date->date();
    input.amount = *amount;
    input.isClaim = m_claim->isChecked();
    input.active = m_active->isChecked();
    input.rememberedStamp = Session::instance().rememberedRowStamp(stampTable);
    // The grid row is taken before the write, while it still points at the entry, for a reread to
    // use.
    const int row = m_grid->currentIndex().row();
    // When runScreenWrite returns false the fields keep what was typed; the second callback
    // rereads the list and chooses the entry again.
    if (!runScreenWrite([&] { debtService().saveDebt(input); },
                        [&] { rereadAfterChange(input.id, row); }))
        return;
    // After saving, openArea clears the panels and lists again, leaving a blank new entry.
    openArea();
    kovrel::showNotice(kovrel::lang(LanguageLine::DataSaved));
}

// Shows the other workstation's entry and its fresh stamp.
void DebtsArea::rereadAfterChange(int entryId, int row) {
    runSearch();
    // rowAfterReload finds the entry by id in the fresh list, given its old row; -1 means it is no
    // longer listed and nothing is chosen.
    const int keptRow = m_model->rowAfterReload(entryId, row);
    if (keptRow < 0)
        return;
    m_grid->selectRow(keptRow);
    // selectEntry also remembers the fresh stamp, so the next save is checked against it.
    selectEntry(keptRow);
}

void DebtsArea::deleteEntry() {
    // With a new entry on screen nothing stored exists, so no question is asked.
    if (m_entryId == DebtEntry::newEntry ||
        !Dialogs::current().askYesNo(kovrel::lang(LanguageLine::QuestionDeleteRow),
                                     Dialogs::Question::Destructive))
        return;
    const int entryId = m_entryId;
    if (!runScreenWrite([&] { debtService().deleteDebt(entryId); }))
        return;
    openArea();
    kovrel::showNotice(kovrel::lang(LanguageLine::EntryDeleted));
}

void DebtsArea::editParties() {
    // The party list is refilled after the dialog since parties may have been added, changed or
    // deactivated there; the search follows because fillParties blocks the combo's own signal.
    m_partyDialog->openForEditing();
    fillParties();
    runSearch();
}

// The card prints the list as it stands and the totals as the screen shows them.
void DebtsArea::printCard() {
    const QString partyName = m_party->currentText();
    const DebtFilter filter = currentFilter();
    // Totals and entries are read inside the report callback with the filter taken at the press,
    // and the party name is the combo text at that moment.
    previewReport([filter, partyName] {
        const DebtTotals sums = debtService().totals(filter);
        const DebtCardTotals totals{partyName, kovrel::formatAmount(sums.debts),
                                    kovrel::formatAmount(sums.claims),
                                    kovrel::formatAmount(sums.balance())};
        QList<QVariantList> rows;
        for (const DebtEntry &entry : debtService().entries(filter))
            rows << QVariantList{entry.date.date(), entry.description, entry.debt, entry.claim};
        return PreparedReport::of(debtCardReport(shopLogo(Session::instance().folders().program),
                                                 QDateTime::currentDateTime(), totals),
                                  ReportData({"Datum", "opis", "Dugovanje", "Potraznja"}, rows));
    });
}

QAbstractButton *DebtsArea::formSaveButton() const {
    return m_save;
}
