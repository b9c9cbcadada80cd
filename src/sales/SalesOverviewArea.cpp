/*
 * Shows the sales overview: a paged grid of stored sales or of pro-forma invoices, filtered by the
 * top panel's controls, a line of totals under it, and a strip of credit notes for the same days
 * and customer name. runSearch is the one path from the controls to the lists: it tidies the
 * fields, builds a SalesOverviewFilter through currentFilter, gives each model a page reader that
 * holds that filter, and queues the totals. The cell functions in the anonymous namespace turn
 * rows into display text, export values and fonts for both models. Enter on a sale row asks for
 * that sale to be opened; on a credit-note row it prints the note.
 */
#include "sales/SalesOverviewArea.h"

#include "catalogue/CustomerDialog.h"
#include "core/AmountFormat.h"
#include "core/Dates.h"
#include "core/Errors.h"
#include "data/Session.h"
#include "export/ListExport.h"
#include "lang/LanguageLine.h"
#include "lang/LanguageTable.h"
#include "print/DocumentPrinting.h"
#include "sales/CreditNoteDialog.h"
#include "sales/CreditNoteService.h"
#include "sales/SaleArea.h"
#include "sales/SaleService.h"
#include "ui/Dialogs.h"
#include "ui/LanguageLabel.h"
#include "ui/Messages.h"
#include "ui/WidgetHelpers.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {

using kovrel::named;

// The grid's columns: width, title line, right-aligned, bold.
const struct {
    // buildGrid sets each column's width from this table, listColumns takes the title and
    // alignment from it, and cellData takes the bold flag from it.
    int width;
    LanguageLine titleLine;
    bool right, bold;
} gridColumns[] = {
    {98, LanguageLine::EmployeeColumn, false, false},       // employeeName
    {80, LanguageLine::DateColumn, false, false},           // date_enter
    {85, LanguageLine::ConfigurationCaption, false, false}, // f_config_name
    {40, LanguageLine::PaidColumn, true, false},            // payed
    {80, LanguageLine::PaymentDate, false, false},          // payed_date
    {80, LanguageLine::TotalColumn, true, true},            // suma
    {98, LanguageLine::CustomerColumn, false, false},       // customer_name
    {80, LanguageLine::Unpaid, true, false},                // neplaceno
    {80, LanguageLine::ProfitColumn, true, true},           // ukupnaRazlikaUCeni
};

// A new service is built on each call from the session's database, so a page reader or a queued
// totals call uses the session that is current when it runs.
SalesOverviewService overviewService() {
    return SalesOverviewService(Session::instance().db());
}

// This is the index of the profit entry in gridColumns. It is the last entry, so removing it from
// the list keeps columns 0 to 7 at the indexes that displayed and exportValue switch on.
constexpr int profitColumn = 8;

// Profit is the administrator's: for anyone else the list has no such column, so neither the
// grid nor an export of it holds it.
bool showsProfit() {
    return Session::hasInstance() && Session::instance().adminLoggedIn();
}

// Builds the titles and alignments in the current language. applyLanguage calls it, and so does
// openArea, which adds or drops the profit column when the person logged in has changed.
QList<PagedListModel::Column> listColumns() {
    QList<PagedListModel::Column> columns;
    for (const auto &column : gridColumns)
        columns.append({kovrel::lang(column.titleLine),
                        (column.right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter});
    if (!showsProfit())
        columns.removeAt(profitColumn);
    return columns;
}

// Gives the display text of a grid cell by column index. Dates go through the shop's date format
// and amounts through formatAmount. Column 8, and any index past it, falls to the default and
// shows the profit.
QVariant displayed(const SalesOverviewRow &row, int column) {
    switch (column) {
    case 0:
        return row.employeeName;
    case 1:
        return kovrel::dateToText(row.saleDate.date());
    case 2:
        return row.configName;
    case 3: // stored as "t" or "f"; read as a word
        return kovrel::lang(row.paidFlag == QLatin1String("t") ? LanguageLine::Yes
                                                               : LanguageLine::No);
    case 4:
        // An unset payment date gives an empty cell rather than the text of an invalid date.
        return row.paidDate.isValid() ? kovrel::dateToText(row.paidDate) : QString();
    case 5:
        return kovrel::formatAmount(row.total);
    case 6:
        return row.customerName;
    case 7:
        // unpaid is empty when the sale has no unpaid instalment (the subquery's sum is null), so
        // the cell stays blank instead of showing zero.
        return row.unpaid ? kovrel::formatAmount(*row.unpaid) : QString();
    default:
        return kovrel::formatAmount(row.profit);
    }
}

// The stored value of the columns that are not text.
QVariant exportValue(const SalesOverviewRow &row, int column) {
    switch (column) {
    case 1:
        return row.saleDate;
    case 4:
        return row.paidDate.isValid() ? QVariant(row.paidDate) : QVariant(QString());
    case 5:
        return row.total;
    case 7:
        return row.unpaid ? QVariant(*row.unpaid) : QVariant(QString());
    case profitColumn:
        return row.profit;
    default:
        return {};
    }
}

// This is the single cell function of the sales model. It returns the display text, the export
// value, or a bold font for the columns flagged bold (total and profit). Every other role gets an
// empty QVariant.
QVariant cellData(const SalesOverviewRow &row, int column, int role) {
    if (role == Qt::DisplayRole)
        return displayed(row, column);
    if (role == kovrel::ExportValueRole)
        return exportValue(row, column);
    if (role == Qt::FontRole && gridColumns[column].bold) {
        QFont bold;
        bold.setBold(true);
        return bold;
    }
    return {};
}

// The credit-note list: number, date, invoice, customer, refund, how it was paid back, reason.
enum CreditNoteColumn {
    // The enumerators are the column indexes of the credit-note model. They follow the order of
    // creditNoteColumns and creditNoteWidths, so a new column must be added to all three.
    NoteNumber,
    NoteDate,
    NoteInvoice,
    NoteCustomer,
    NoteRefund,
    NoteWay,
    NoteReason
};
const int creditNoteWidths[] = {80, 80, 80, 120, 80, 80, 160};

// Only the date and the refund have an export value; the other columns return an empty QVariant
// for export. Roles other than display and export are empty too.
QVariant creditNoteCell(const CreditNoteRow &row, int column, int role) {
    if (role == kovrel::ExportValueRole) {
        if (column == NoteDate)
            return row.date;
        if (column == NoteRefund)
            return row.total;
        return {};
    }
    if (role != Qt::DisplayRole)
        return {};
    switch (column) {
    case NoteNumber:
        return row.number;
    case NoteDate:
        return kovrel::dateToText(row.date.date());
    case NoteInvoice:
        return row.invoiceNumber;
    case NoteCustomer:
        return row.customerName;
    case NoteRefund:
        return kovrel::formatAmount(row.total);
    // refundAsClaim picks the short label for a refund kept as a claim; any other refund shows the
    // cash label.
    case NoteWay:
        return kovrel::lang(row.refundAsClaim ? LanguageLine::RefundClaimShort
                                              : LanguageLine::RefundCashShort);
    default:
        return row.reason;
    }
}

QList<PagedListModel::Column> creditNoteColumns() {
    // Only the refund column is right-aligned; the others keep the Column default.
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    return {{kovrel::lang(LanguageLine::CreditNote)},
            {kovrel::lang(LanguageLine::DateColumn)},
            {kovrel::lang(LanguageLine::InvoiceNumberColumn)},
            {kovrel::lang(LanguageLine::CustomerColumn)},
            {kovrel::lang(LanguageLine::AmountColumn), right},
            {kovrel::lang(LanguageLine::RefundWay)},
            {kovrel::lang(LanguageLine::ReturnReasonLabel)}};
}

// Like overviewService, this is built on each call. It also takes the current user and the
// installation's tax settings.
CreditNoteService creditNoteService() {
    return CreditNoteService(Session::instance().db(), Session::currentUserId(),
                             taxSettingsOfInstallation());
}

} // namespace

// The order of steps matters. The filter panel assigns m_captions and the credit-note panel
// appends to it, and both models must exist before applyLanguage sets their columns and captions.
// trackUserInput runs last, once every control exists.
SalesOverviewArea::SalesOverviewArea(QWidget *parent)
    : WorkArea(QStringLiteral("panelPregledOut"), Screen::SalesOverview,
               LanguageLine::SalesOverview, parent) {
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(buildFilterPanel());
    buildGrid();
    layout->addWidget(m_grid, 1);
    m_totals = named(new QLabel(this), "labPregledOutTotals");
    layout->addWidget(m_totals);
    layout->addWidget(buildCreditNotePanel());
    applyLanguage();
    trackUserInput();
}

QWidget *SalesOverviewArea::buildFilterPanel() {
    auto *panel = named(new QFrame(this), "panelPregledOutTop");
    auto *grid = new QGridLayout(panel);
    // Places a LanguageLabel at the given grid cell with a buddy field, so the label's shortcut
    // moves focus to that field.
    const auto caption = [&](const char *name, LanguageLine line, QWidget *buddy, int row,
                             int column) {
        auto *label = named(new LanguageLabel(panel), name);
        label->setLanguageItem(line);
        label->setBuddy(buddy);
        grid->addWidget(label, row, column);
    };
    m_customerName = named(new QLineEdit(panel), "edOutSearchCustomerName");
    m_chooseCustomer = named(new QPushButton(QStringLiteral("..."), panel), "btnOutSearchCustomer");
    m_customerCity = named(new QLineEdit(panel), "edOutSearchCustomerCity");
    m_configName = named(new QLineEdit(panel), "edOutSearchImeKonfiguracije");
    m_serialNumber = named(new QLineEdit(panel), "edOutSearchSerijskiBroj");
    m_from = named(new QDateTimeEdit(panel), "dtPregledOutFrom");
    m_to = named(new QDateTimeEdit(panel), "dtPregledOutTo");
    // Both pickers show only the day, month and year; openArea sets the time of day behind them.
    for (QDateTimeEdit *picker : {m_from, m_to}) {
        picker->setCalendarPopup(true);
        picker->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
    }
    m_fromOn = named(new QCheckBox(panel), "checkPregledOutFrom");
    m_toOn = named(new QCheckBox(panel), "checkPregledOutTo");
    m_unpaidOnly = named(new QCheckBox(panel), "checkPregledOutNotPayed");
    m_proFormas = named(new QCheckBox(panel), "checkPregledOutPredracuni");
    m_search = named(new QPushButton(panel), "btnPregledOutSearch");
    m_deleteProFormas = named(new QPushButton(panel), "btnPregledOutPredracunDelete");
    // This button stays hidden until the pro-forma box is clicked on; switchProFormas shows or
    // hides it.
    m_deleteProFormas->hide();
    m_export = named(new QPushButton(panel), "FlatButton1");
    m_creditNotesOn = named(new QCheckBox(panel), "checkPregledOutCreditNotes");
    // Credit notes are listed by default. Clicking the box runs the search again, which shows or
    // hides them.
    m_creditNotesOn->setChecked(true);
    m_return = named(new QPushButton(panel), "btnPregledOutReturn");

    // These are the widgets whose text applyLanguage sets from a language line. The list is
    // assigned here, so buildCreditNotePanel must append its own entry after this runs.
    m_captions = {{m_unpaidOnly, LanguageLine::UnpaidOnly},
                  {m_proFormas, LanguageLine::ShowProFormaInvoicesOnly},
                  {m_search, LanguageLine::Search},
                  {m_deleteProFormas, LanguageLine::DeleteProFormaInvoices},
                  {m_export, LanguageLine::Export},
                  {m_creditNotesOn, LanguageLine::ShowCreditNotes},
                  {m_return, LanguageLine::ReturnGoods}};

    // Rows 0 to 3 hold the text filters in columns 0 to 2, the date range with its check boxes in
    // columns 3 to 5, and the buttons in column 6. Column 7 stretches, which keeps everything else
    // to the left.
    caption("Label8", LanguageLine::Customer, m_customerName, 0, 0);
    grid->addWidget(m_customerName, 0, 1);
    grid->addWidget(m_chooseCustomer, 0, 2);
    caption("Label39", LanguageLine::City, m_customerCity, 1, 0);
    grid->addWidget(m_customerCity, 1, 1);
    caption("Label34", LanguageLine::ConfigurationCaption, m_configName, 2, 0);
    grid->addWidget(m_configName, 2, 1);
    caption("labSerijskiBroj", LanguageLine::SerialNumberPrefix, m_serialNumber, 3, 0);
    grid->addWidget(m_serialNumber, 3, 1);
    caption("Label14", LanguageLine::From, m_from, 0, 3);
    grid->addWidget(m_fromOn, 0, 4);
    grid->addWidget(m_from, 0, 5);
    caption("Label24", LanguageLine::To, m_to, 1, 3);
    grid->addWidget(m_toOn, 1, 4);
    grid->addWidget(m_to, 1, 5);
    grid->addWidget(m_unpaidOnly, 2, 3, 1, 3);
    grid->addWidget(m_proFormas, 3, 3, 1, 3);
    grid->addWidget(m_search, 0, 6);
    grid->addWidget(m_deleteProFormas, 1, 6);
    grid->addWidget(m_export, 2, 6);
    grid->addWidget(m_return, 3, 6);
    grid->addWidget(m_creditNotesOn, 4, 3, 1, 3);
    grid->setColumnStretch(7, 1);
    connect(m_return, &QPushButton::clicked, this, &SalesOverviewArea::returnGoods);
    // Ctrl+R presses the return button, which starts a credit note for the selected sale.
    kovrel::pressButtonByKey(this, Qt::CTRL | Qt::Key_R, {m_return});
    connect(m_creditNotesOn, &QCheckBox::clicked, this, &SalesOverviewArea::runSearch);

    connect(m_search, &QPushButton::clicked, this, &SalesOverviewArea::runSearch);
    connect(m_chooseCustomer, &QPushButton::clicked, this, &SalesOverviewArea::chooseCustomer);
    connect(m_proFormas, &QCheckBox::clicked, this, &SalesOverviewArea::switchProFormas);
    connect(m_deleteProFormas, &QPushButton::clicked, this, &SalesOverviewArea::deleteProFormas);
    connect(m_export, &QPushButton::clicked, this, [this] {
        showExportMenu(m_export,
                       {m_grid, QStringLiteral("Sold_item"), QStringLiteral("soldItems")});
    });
    // Return in any of the four text filters runs the search, just as the Search button does.
    for (QLineEdit *edit : {m_customerName, m_customerCity, m_configName, m_serialNumber})
        connect(edit, &QLineEdit::returnPressed, this, &SalesOverviewArea::runSearch);
    return panel;
}

void SalesOverviewArea::buildGrid() {
    m_grid = named(new QTableView(this), "gridPregledOut");
    // Rows are identified by sale id, which openDocumentAt emits. The model's Qt parent is the
    // grid, so it is deleted with the grid.
    m_model = new SalesOverviewModel([](const SalesOverviewRow &row) { return row.saleId; },
                                     cellData, m_grid);
    m_grid->setModel(m_model);
    connect(m_model, &PagedListModel::readFailed, this, &kovrel::showError);
    kovrel::setUpList(m_grid);
    for (int column = 0; column < int(std::size(gridColumns)); ++column)
        m_grid->setColumnWidth(column, gridColumns[column].width);
    // Choosing a row, Enter included, goes to openDocumentAt.
    kovrel::chooseRowsBy(
        m_grid, [this](int row) { openDocumentAt(row); }, kovrel::RowKeys::EnterChooses);
    addFittedGrid(m_grid);
}

// The credit notes of the same days and customer, under the invoices they refer to, with
// their own export; Enter on one shows it printed.
QWidget *SalesOverviewArea::buildCreditNotePanel() {
    // The panel is created before the grid because buildCreditNoteGrid makes the panel its grid's
    // parent.
    m_creditNotePanel = named(new QWidget(this), "panelCreditNotes");
    auto *title = named(new LanguageLabel(m_creditNotePanel), "labCreditNotes");
    title->setLanguageItem(LanguageLine::CreditNotes);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    m_exportCreditNotes = named(new QPushButton(m_creditNotePanel), "btnExportCreditNotes");
    // Appended so that applyLanguage also translates this button. m_captions was already assigned
    // in buildFilterPanel.
    m_captions.append({m_exportCreditNotes, LanguageLine::Export});
    connect(m_exportCreditNotes, &QPushButton::clicked, this, [this] {
        showExportMenu(m_exportCreditNotes, {m_creditNoteGrid, QStringLiteral("Credit_note"),
                                             QStringLiteral("creditNotes")});
    });
    buildCreditNoteGrid();
    auto *heading = new QHBoxLayout;
    heading->addWidget(title);
    heading->addStretch();
    heading->addWidget(m_exportCreditNotes);
    auto *layout = new QVBoxLayout(m_creditNotePanel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(heading);
    layout->addWidget(m_creditNoteGrid);
    return m_creditNotePanel;
}

void SalesOverviewArea::buildCreditNoteGrid() {
    m_creditNoteGrid = named(new QTableView(m_creditNotePanel), "gridCreditNotes");
    m_creditNoteModel =
        new RowListModel<CreditNoteRow>([](const CreditNoteRow &row) { return row.creditNoteId; },
                                        creditNoteCell, m_creditNoteGrid);
    m_creditNoteGrid->setModel(m_creditNoteModel);
    connect(m_creditNoteModel, &PagedListModel::readFailed, this, &kovrel::showError);
    kovrel::setUpList(m_creditNoteGrid);
    for (int column = 0; column < int(std::size(creditNoteWidths)); ++column)
        m_creditNoteGrid->setColumnWidth(column, creditNoteWidths[column]);
    // The height is capped at 120 pixels, so the credit notes stay a narrow strip under the sales
    // grid.
    m_creditNoteGrid->setMaximumHeight(120);
    // Choosing a credit-note row prints that note.
    kovrel::chooseRowsBy(
        m_creditNoteGrid, [this](int row) { printCreditNoteAt(row); },
        kovrel::RowKeys::EnterChooses);
    addFittedGrid(m_creditNoteGrid);
}

// Runs from the constructor and whenever the language changes. It updates the labels, sets each
// caption through its text property (which works for both buttons and check boxes), and resets the
// column titles of both models.
void SalesOverviewArea::applyLanguage() {
    LanguageLabel::applyLanguageTo(this);
    for (const auto &[widget, line] : m_captions)
        widget->setProperty("text", kovrel::lang(line));
    m_model->setColumns(listColumns());
    m_creditNoteModel->setColumns(creditNoteColumns());
}

QWidget *SalesOverviewArea::firstEntryField() const {
    return m_customerName;
}

// The range of today: from its start to its last moment, so that today's sales are in.
void SalesOverviewArea::openArea() {
    // Who logged in decides whether profit is listed.
    if (const auto columns = listColumns(); m_model->columnCount() != columns.size()) {
        // The columns are reset only when their count changes, for example 9 for an administrator
        // against 8 for anyone else. refitGrids then adjusts the grids to the new columns.
        m_model->setColumns(columns);
        refitGrids();
    }
    // Each opening drops the customer chosen earlier. The dates below filter only while their
    // check boxes are ticked, and this method leaves the boxes as they are.
    m_customerId = SalesOverviewFilter::noCustomer;
    const QDate today = QDate::currentDate();
    m_from->setDateTime(QDateTime(today, QTime(0, 0)));
    m_to->setDateTime(QDateTime(today, QTime(23, 59, 59, 999)));
    m_customerName->setFocus();
    runSearch();
}

// Reads the controls as they stand, without trimming. from and to stay unset unless their boxes
// are ticked, so the range can be open at either end.
SalesOverviewFilter SalesOverviewArea::currentFilter() const {
    SalesOverviewFilter filter;
    filter.proFormas = m_proFormas->isChecked();
    filter.customerId = m_customerId;
    filter.customerName = m_customerName->text();
    filter.customerCity = m_customerCity->text();
    filter.configName = m_configName->text();
    filter.serialNumber = m_serialNumber->text();
    if (m_fromOn->isChecked())
        filter.from = m_from->dateTime();
    if (m_toOn->isChecked())
        filter.to = m_to->dateTime();
    filter.unpaidOnly = m_unpaidOnly->isChecked();
    return filter;
}

void SalesOverviewArea::runSearch() {
    // The name is trimmed in the field itself, so a name made only of spaces counts as empty below
    // and drops the chosen customer.
    m_customerName->setText(m_customerName->text().trimmed());
    // In pro-forma mode the serial number and the dates still filter. Clearing the name also drops
    // any chosen customer, through the check that follows.
    if (m_proFormas->isChecked()) {
        // Pro-formas are listed by date alone.
        m_customerName->clear();
        m_customerCity->clear();
        m_configName->clear();
        m_unpaidOnly->setChecked(false);
    }
    // A customer chosen from the list filters only while its name stands in the field.
    if (m_customerName->text().isEmpty())
        m_customerId = SalesOverviewFilter::noCustomer;
    const SalesOverviewFilter filter = currentFilter();
    // If the range ends before it starts, the error is shown and both lists and the totals stay as
    // they were.
    try {
        SalesOverviewService::checkRange(filter);
    } catch (const UserError &e) {
        kovrel::showError(e.message());
        return;
    }
    // The reader keeps its own copy of the filter, so later pages use this search's filter even if
    // the controls change in the meantime.
    m_model->setPageReader([filter](const SalesOverviewRow *after, int limit) {
        return overviewService().listPage(filter, after, limit);
    });
    showCreditNotes(filter);
    // Totals may cover every document of the shop: they follow once the list shows, so
    // neither the login nor a search waits for them. A newer search supersedes them.
    m_totals->clear();
    // Example: two quick searches raise the number to 1 and then 2. The first queued call sees 1 ≠
    // 2 and shows nothing, so only the latest filter's totals appear.
    const int search = ++m_searchNumber;
    QTimer::singleShot(0, this, [this, filter, search] {
        if (search == m_searchNumber)
            showTotals(filter);
    });
}

// Writes one line with the document count, the total and the unpaid sum, and adds the profit for
// the administrator. A UserError clears the line and shows its message; other exceptions are not
// caught here.
void SalesOverviewArea::showTotals(const SalesOverviewFilter &filter) {
    try {
        const SalesOverviewTotals totals = overviewService().totals(filter);
        QString text =
            QStringLiteral("%1 %2   %3%4   %5: %6")
                .arg(kovrel::lang(LanguageLine::DocumentsPrefix))
                .arg(totals.count)
                .arg(kovrel::lang(LanguageLine::TotalPrefix), kovrel::formatAmount(totals.total),
                     kovrel::lang(LanguageLine::Unpaid), kovrel::formatAmount(totals.unpaid));
        if (showsProfit())
            text += QStringLiteral("   %1: %2")
                        .arg(kovrel::lang(LanguageLine::ProfitColumn),
                             kovrel::formatAmount(totals.profit));
        m_totals->setText(text);
    } catch (const UserError &e) {
        m_totals->clear();
        kovrel::showError(e.message());
    }
}

// Each click on the pro-forma box shows or hides the delete button to match. The search then
// clears the fields that pro-formas ignore.
void SalesOverviewArea::switchProFormas(bool on) {
    m_deleteProFormas->setVisible(on);
    runSearch();
}

void SalesOverviewArea::chooseCustomer() {
    CustomerDialog dialog(this);
    if (dialog.openForChoice() == QDialog::Accepted)
        filterByCustomer(dialog.chosenCustomer());
}

// The chosen customer's id filters along with its name and city. runSearch keeps the id only while
// the name field is not empty.
void SalesOverviewArea::filterByCustomer(const CustomerRecord &customer) {
    m_customerName->setText(customer.name);
    m_customerCity->setText(customer.city);
    m_customerId = customer.id;
    runSearch();
}

// Nothing happens unless the user confirms the destructive question. The filter is read from the
// controls at that moment and passed to the service, which deletes the pro-formas the overview
// lists for it. The list is then searched again.
void SalesOverviewArea::deleteProFormas() {
    if (!Dialogs::current().askYesNo(kovrel::lang(LanguageLine::QuestionDeleteRow),
                                     Dialogs::Question::Destructive))
        return;
    const SalesOverviewFilter filter = currentFilter();
    runScreenWrite([&] {
        SaleService(Session::instance().db(), Session::currentUserId()).deleteProFormas(filter);
    });
    runSearch();
}

void SalesOverviewArea::openDocumentAt(int row) {
    // A negative id means there is no sale at that row, and nothing is emitted.
    const qint64 id = m_model->idAt(row);
    if (id >= 0)
        emit saleOpenRequested(static_cast<int>(id));
}

// The credit notes of the listed days and customer name, shown when there are any; none
// while pro-formas are listed.
void SalesOverviewArea::showCreditNotes(const SalesOverviewFilter &filter) {
    // Only the date range and the customer name carry over. City, configuration, serial number,
    // unpaid state and the chosen customer's id do not filter credit notes. When credit notes are
    // not wanted, the model keeps its previous reader and the panel is only hidden.
    const bool wanted = m_creditNotesOn->isChecked() && !filter.proFormas;
    if (wanted) {
        CreditNoteFilter notes;
        notes.from = filter.from;
        notes.to = filter.to;
        notes.customerName = filter.customerName;
        m_creditNoteModel->setPageReader([notes](const CreditNoteRow *after, int limit) {
            return creditNoteService().listPage(notes, after, limit);
        });
    }
    // The panel shows only when credit notes are wanted and the model holds rows at this point.
    m_creditNotePanel->setVisible(wanted && m_creditNoteModel->rowCount() > 0);
}

// Rows without an id are ignored; otherwise the note is printed on this workstation.
void SalesOverviewArea::printCreditNoteAt(int row) {
    const qint64 id = m_creditNoteModel->idAt(row);
    if (id < 0)
        return;
    DocumentPrinting::printCreditNoteHere(static_cast<int>(id));
}

// Goods of the selected invoice taken back with a credit note.
void SalesOverviewArea::returnGoods() {
    // Nothing happens with no selected row or while pro-formas are listed.
    const int row = m_grid->currentIndex().row();
    if (row < 0 || m_proFormas->isChecked())
        return;
    const qint64 id = m_model->idAt(row);
    if (id < 0)
        return;
    CreditNoteDialog dialog(static_cast<int>(id), this);
    // A dialog that is not ready, or one that is cancelled, leaves the lists as they are. An
    // accepted one runs the search again, which refreshes both the sales and the credit notes.
    if (!dialog.isReady() || Dialogs::current().execDialog(dialog) != QDialog::Accepted)
        return;
    runSearch();
}
