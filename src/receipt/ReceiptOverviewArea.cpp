/*
 * Lists stored goods receipts in a table view that switches between two paged models: one line per
 * receipt, or one line per receipt row. The search bar's controls form a ReceiptFilter. runSearch
 * puts the matching model on the grid, gives it a page reader bound to that filter, shows or hides
 * the component column, fits the widths and asks the service for the totals line. Captions are
 * kept with their language lines and set again by applyLanguage. In receipt mode, choosing a line
 * emits receiptChosen with that receipt's number.
 */
#include "receipt/ReceiptOverviewArea.h"

#include "core/AmountFormat.h"
#include "core/Dates.h"
#include "core/Errors.h"
#include "core/Numbers.h"
#include "data/LookupCache.h"
#include "data/Session.h"
#include "export/ListExport.h"
#include "lang/LanguageLine.h"
#include "lang/LanguageTable.h"
#include "receipt/ReceiptService.h"
#include "ui/LookupCombos.h"
#include "ui/Messages.h"
#include "ui/WidgetHelpers.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Each model reads this many lines per page from the service.
constexpr int pageSize = 200;
// Holds the component name in row mode only; in receipt mode it is hidden and gets no width.
constexpr int componentColumn = 2;

// The list's columns: width, right-aligned, caption line.
struct GridColumn {
    int width;
    bool rightAligned;
    LanguageLine captionLine;
};
// The array's order gives the column index that receiptCell and receiptExportValue switch on: 0 is
// the number and 7 is the amount.
constexpr GridColumn gridColumns[] = {
    {95, true, LanguageLine::ReceiptNumber},     // in_id
    {95, false, LanguageLine::EmployeeColumn},   // employeeName
    {150, false, LanguageLine::ComponentColumn}, // imeKomponente, row mode only
    {115, false, LanguageLine::DateColumn},      // date_enter
    {120, false, LanguageLine::CompanyColumn},   // company_name
    {55, false, LanguageLine::PaidColumn},       // payed, a word
    {85, false, LanguageLine::PaymentDate},      // payed_date
    {70, true, LanguageLine::TotalColumn},       // suma
};

using kovrel::named;

// A new service on the session database for each call, so page readers that run later reach the
// database only when they fetch.
ReceiptService service() {
    return ReceiptService(Session::instance().db());
}

// Captions are read from the language table at call time, which is why applyLanguage calls this
// again for both models.
QList<PagedListModel::Column> listColumns() {
    QList<PagedListModel::Column> columns;
    for (const GridColumn &column : gridColumns)
        columns.append({kovrel::lang(column.captionLine), column.rightAligned
                                                              ? Qt::AlignRight | Qt::AlignVCenter
                                                              : Qt::AlignLeft | Qt::AlignVCenter});
    return columns;
}

// The date through kovrel::dateToText, then a space and a 24-hour time, so 14:05 follows the date
// as "14:05".
QString dateTimeText(const QDateTime &dt) {
    return kovrel::dateToText(dt.date()) + u' ' + dt.time().toString(QStringLiteral("HH:mm"));
}

// The stored value of a column where it is not text (the amount is the caller's).
QVariant receiptExportValue(const StoredReceipt &receipt, int column) {
    // Export gets the stored date-time, the paid flag as a bool and the payment date, or a null
    // variant when there is none. Other columns give an empty variant here, and the receipt-mode
    // lambda supplies the amount itself.
    switch (column) {
    case 3:
        return receipt.receiptDate;
    case 5:
        return receipt.paid;
    case 6:
        return receipt.paymentDate.isValid() ? QVariant(receipt.paymentDate.date()) : QVariant();
    default:
        return {};
    }
}

// What a receipt shows in a column; `amount` is the last column's text.
QVariant receiptCell(const StoredReceipt &receipt, int column, int role, const QString &component,
                     const QString &amount) {
    // Only the component column gets a background, in both modes, and it is visible only in row
    // mode.
    if (role == Qt::BackgroundRole && column == componentColumn)
        return QColor(255, 248, 220);
    if (role == kovrel::ExportValueRole)
        return receiptExportValue(receipt, column);
    if (role != Qt::DisplayRole)
        return {};
    // Display texts by the column order of gridColumns.
    switch (column) {
    case 0:
        return receipt.id;
    case 1:
        return receipt.creatorName;
    case 2:
        return component;
    case 3:
        return dateTimeText(receipt.receiptDate);
    case 4:
        return receipt.companyName;
    case 5:
        // The paid flag is shown as the language's yes or no word, not as a bool.
        return kovrel::lang(receipt.paid ? LanguageLine::Yes : LanguageLine::No);
    case 6:
        return kovrel::dateToText(receipt.paymentDate.date());
    case 7:
        return amount;
    default:
        return {};
    }
}

// Builds a RowListModel keyed by each row's id, parented so that it is deleted with the grid.
template <typename Model> Model *listModel(typename Model::CellData cell, QObject *parent) {
    auto *model =
        new Model([](const auto &row) -> qint64 { return row.id; }, std::move(cell), parent);
    return model;
}

} // namespace

// The search bar goes on top, the grid takes all stretch and the bold totals label sits below.
// Lookup lists are connected last, once m_company exists.
ReceiptOverviewArea::ReceiptOverviewArea(QWidget *parent)
    : WorkArea(QStringLiteral("panelPregledIn"), Screen::ReceiptOverview,
               LanguageLine::GoodsReceiptOverview, parent) {
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(buildSearchBar());
    buildGrid();
    layout->addWidget(m_grid, 1);
    m_totals = named<QLabel>(this, "labPregledInUkupno");
    m_totals->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_totals->setStyleSheet(QStringLiteral("font-weight: bold;"));
    layout->addWidget(m_totals);
    connectLookupLists();
}

QFrame *ReceiptOverviewArea::buildSearchBar() {
    // Every widget gets an object name through named<>, which is kept as it stands.
    auto *bar = named<QFrame>(this, "panelInSearchTop");
    m_company = named<QComboBox>(bar, "cbPregledInCompany");
    m_company->setMinimumContentsLength(20);
    m_fromChecked = named<QCheckBox>(bar, "checkPregledInFrom");
    m_from = named<QDateTimeEdit>(bar, "dtPregledInFrom");
    m_toChecked = named<QCheckBox>(bar, "checkPregledInTo");
    m_to = named<QDateTimeEdit>(bar, "dtPregledInTo");
    for (QDateTimeEdit *date : {m_from, m_to}) {
        date->setCalendarPopup(true);
        date->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
    }
    // The whole of today: from its first moment to its last.
    const QDate today = QDate::currentDate();
    m_from->setDateTime(QDateTime(today, QTime(0, 0)));
    m_to->setDateTime(QDateTime(today, QTime(23, 59, 59, 999)));
    m_unpaidOnly = named<QCheckBox>(bar, "checkPregledInNotPayed");
    m_rowMode = named<QCheckBox>(bar, "checkPregledInViewComponenets");
    m_search = named<QPushButton>(bar, "btnPregledInSearch");
    m_export = named<QPushButton>(bar, "btnPregledInExport");

    auto *rows = new QVBoxLayout(bar);
    rows->setContentsMargins(0, 0, 0, 0);
    auto *first = new QHBoxLayout;
    auto *second = new QHBoxLayout;
    rows->addLayout(first);
    rows->addLayout(second);
    // Each label is recorded with its language line and stays blank until applyLanguage sets its
    // text.
    const auto caption = [&](QHBoxLayout *line, const char *name, LanguageLine captionLine) {
        auto *label = named<QLabel>(bar, name);
        m_captions.append({label, captionLine});
        line->addWidget(label);
    };
    caption(first, "Label20", LanguageLine::Company);
    first->addWidget(m_company);
    first->addSpacing(12);
    first->addWidget(m_fromChecked);
    caption(first, "Label23", LanguageLine::From);
    first->addWidget(m_from);
    first->addSpacing(12);
    first->addWidget(m_toChecked);
    caption(first, "Label31", LanguageLine::To);
    first->addWidget(m_to);
    first->addStretch();
    second->addWidget(m_unpaidOnly);
    second->addWidget(m_rowMode);
    second->addStretch();
    second->addWidget(m_search);
    second->addWidget(m_export);
    // Check boxes and buttons go into the same caption list; applyLanguage tells them apart from
    // labels by cast.
    m_captions.append({m_unpaidOnly, LanguageLine::UnpaidOnly});
    m_captions.append({m_rowMode, LanguageLine::ShowComponents});
    m_captions.append({m_search, LanguageLine::Search});
    m_captions.append({m_export, LanguageLine::Export});
    // Nothing is listed until Search is pressed or the area is opened. The export menu gets the
    // grid and two fixed strings.
    connect(m_search, &QPushButton::clicked, this, &ReceiptOverviewArea::runSearch);
    connect(m_export, &QPushButton::clicked, this, [this] {
        showExportMenu(m_export, {m_grid, QStringLiteral("Component"), QStringLiteral("import")});
    });
    return bar;
}

void ReceiptOverviewArea::buildGrid() {
    m_grid = named<QTableView>(this, "gridPregledIn");
    // Receipt mode: the amount column exports the raw total as a number but displays it formatted,
    // and the component text is empty.
    m_receipts = listModel<ReceiptListModel>(
        [](const StoredReceipt &receipt, int column, int role) {
            if (role == kovrel::ExportValueRole && column == 7)
                return QVariant(receipt.total);
            return receiptCell(receipt, column, role, {}, kovrel::formatAmount(receipt.total));
        },
        m_grid);
    // Row mode: lines are keyed by their receipt's number, so all rows of one receipt share a key.
    // The last column shows quantity, an x and the price's edit text; for 3 pieces at 12.5 it
    // starts with "3x".
    m_rows = new ReceiptRowListModel(
        [](const ReceiptRowLine &line) -> qint64 { return line.receipt.id; },
        [](const ReceiptRowLine &line, int column, int role) {
            // The quantity and the unit price of the row, not an amount.
            const QString quantityTimesPrice =
                QString::number(line.quantity) + u'x' + kovrel::numberToEditText(line.price);
            return receiptCell(line.receipt, column, role, line.componentName, quantityTimesPrice);
        },
        m_grid);
    // Both models get the same page size and columns, and a failed page read is shown as an error.
    for (PagedListModel *model :
         {static_cast<PagedListModel *>(m_receipts), static_cast<PagedListModel *>(m_rows)}) {
        model->setPageSize(pageSize);
        model->setColumns(listColumns());
        connect(model, &PagedListModel::readFailed, this, &kovrel::showError);
    }
    // The grid starts in receipt mode with the component column hidden.
    m_grid->setModel(m_receipts);
    kovrel::setUpList(m_grid);
    m_grid->setWordWrap(false);
    showColumnsOfMode(false);
    addFittedGrid(m_grid);
    // Enter, like choosing a row with the mouse, calls openClickedReceipt with the row index.
    kovrel::chooseRowsBy(
        m_grid, [this](int row) { openClickedReceipt(row); }, kovrel::RowKeys::EnterChooses);
}

// The widths the spare width is spread from; the component column takes none while hidden.
void ReceiptOverviewArea::showColumnsOfMode(bool rowMode) {
    // In row mode all eight columns get their widths from gridColumns.
    for (int c = 0; c < static_cast<int>(std::size(gridColumns)); ++c)
        m_grid->setColumnWidth(c, c == componentColumn && !rowMode ? 0 : gridColumns[c].width);
    m_grid->setColumnHidden(componentColumn, !rowMode);
}

void ReceiptOverviewArea::connectLookupLists() {
    // Without a LookupCache the company list stays empty. Otherwise it is filled now and again
    // whenever the cached company list changes.
    if (!LookupCache::hasInstance())
        return;
    connect(&LookupCache::instance(), &LookupCache::companiesListChanged, this,
            [this] { refillCompanies(); });
    refillCompanies();
}

void ReceiptOverviewArea::refillCompanies() {
    // The list starts with an "all" entry ahead of the companies.
    kovrel::fillLookupCombo(LookupCache::instance().companies(), m_company,
                            kovrel::FirstEntry::All);
}

void ReceiptOverviewArea::applyLanguage() {
    // Caption widgets are labels or buttons (check boxes included); anything else is left
    // unchanged.
    for (const auto &[widget, line] : m_captions) {
        if (auto *label = qobject_cast<QLabel *>(widget))
            label->setText(kovrel::lang(line));
        else if (auto *button = qobject_cast<QAbstractButton *>(widget))
            button->setText(kovrel::lang(line));
    }
    // Both models get new headers, so the one not on the grid is already right when the mode
    // switches.
    m_receipts->setColumns(listColumns());
    m_rows->setColumns(listColumns());
}

QWidget *ReceiptOverviewArea::firstEntryField() const {
    return m_company;
}

// Opening the area searches at once with the controls as they stand.
void ReceiptOverviewArea::openArea() {
    runSearch();
}

// The mode is read from the model on the grid, not from the check box, so ticking it changes
// nothing until the next search.
bool ReceiptOverviewArea::showsRows() const {
    return m_grid->model() == m_rows;
}

// A date bound applies only while its check box is ticked; otherwise that side is open.
ReceiptFilter ReceiptOverviewArea::currentFilter() const {
    ReceiptFilter filter;
    filter.companyId = kovrel::selectedComboId(m_company);
    if (m_fromChecked->isChecked())
        filter.from = m_from->dateTime();
    if (m_toChecked->isChecked())
        filter.to = m_to->dateTime();
    filter.unpaidOnly = m_unpaidOnly->isChecked();
    return filter;
}

void ReceiptOverviewArea::runSearch() {
    const ReceiptFilter filter = currentFilter();
    // Example: from the 10th at 00:00 and to the 9th at 23:59:59.999 is refused, and the grid
    // keeps its previous list.
    if (filter.from && filter.to && *filter.to < *filter.from) {
        kovrel::showError(kovrel::lang(LanguageLine::EndDateBeforeStartDate));
        return;
    }
    if (m_rowMode->isChecked()) {
        m_grid->setModel(m_rows);
        // The reader captures the filter by value, so later pages follow this search even if the
        // controls change in the meantime.
        m_rows->setPageReader([filter](const ReceiptRowLine *after, int limit) {
            return service().listReceiptRowsPage(filter, after, limit);
        });
    } else {
        m_grid->setModel(m_receipts);
        m_receipts->setPageReader([filter](const StoredReceipt *after, int limit) {
            return service().listReceiptsPage(filter, after, limit);
        });
    }
    showColumnsOfMode(m_rowMode->isChecked());
    // The columns are fitted to the area's width less 20, and only once the area is wider than
    // that.
    if (width() > 20)
        fitGridColumns(m_grid, width() - 20);
    // Totals come from their own queries over the same filter, so they cover every match, not only
    // the loaded pages.
    showTotals(filter);
}

void ReceiptOverviewArea::showTotals(const ReceiptFilter &filter) {
    // Row mode sums quantity × price over the rows; receipt mode counts receipts and sums their
    // stored totals.
    if (showsRows()) {
        m_totals->setText(kovrel::lang(LanguageLine::TotalPrefix) +
                          kovrel::formatAmount(service().rowsTotal(filter)));
        return;
    }
    const ReceiptTotals totals = service().receiptTotals(filter);
    m_totals->setText(kovrel::lang(LanguageLine::ReceiptsListedPrefix) +
                      QString::number(totals.count) + QStringLiteral("    ") +
                      kovrel::lang(LanguageLine::TotalPrefix) + kovrel::formatAmount(totals.total));
}

void ReceiptOverviewArea::openClickedReceipt(int row) {
    // In row mode, and for rows outside the receipt model, a choice does nothing.
    if (showsRows() || row < 0 || row >= m_receipts->rowCount())
        return;
    emit receiptChosen(m_receipts->rowAt(row).id);
}
