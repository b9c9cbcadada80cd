/*
 * Shows three stock reports as tabs: the stock's value per group, what to order per supplier, and
 * dead stock. The constructor builds each tab with addPage, which joins a table view to a
 * RowListModel whose page reader slices that page's rows held in memory. Pressing Show runs
 * showPage. It calls the page's fill function, which asks StockReportsService for data and sets
 * the page's rows and totalTexts. It then appends each row's position, which the model needs, and
 * reloads the list. printPage sends the same columns, rows and totals to a table report, and
 * export works from the grid.
 */
#include "stock/StockReportsDialog.h"

#include "core/AmountFormat.h"
#include "core/Dates.h"
#include "core/Errors.h"
#include "data/Session.h"
#include "export/ListExport.h"
#include "lang/LanguageLine.h"
#include "lang/LanguageTable.h"
#include "print/ReportOutput.h"
#include "stock/StockReportsService.h"
#include "ui/WidgetHelpers.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

using kovrel::lang;
using kovrel::named;
using ColumnKind = TableReportColumn::Kind;

// Alignment for the Number and Amount columns.
constexpr Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;

// A new service over the session's database for each fill.
StockReportsService reports() {
    return StockReportsService(Session::instance().db());
}

// An invalid date, such as a component that never sold, becomes an empty cell instead of text.
QString dateText(const QDate &date) {
    return date.isValid() ? kovrel::dateToText(date) : QString();
}

} // namespace

StockReportsDialog::StockReportsDialog(QWidget *parent) : PopupDialog(parent) {
    setObjectName(QStringLiteral("fStockReports"));
    m_pages = named<QTabWidget>(body(), "pagesStockReports");
    m_valueDayLabel = named<QLabel>(body(), "labelStockValueDay");
    m_valueDay = named<QDateEdit>(body(), "dateStockValue");
    m_valueDay->setCalendarPopup(true);
    m_valueDay->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
    // Today is the default, and fillStockValue reads it as the current stock instead of going
    // through the ledger.
    m_valueDay->setDate(QDate::currentDate());
    m_deadDaysLabel = named<QLabel>(body(), "labelDeadStockDays");
    m_deadDays = named<QSpinBox>(body(), "spinDeadStockDays");
    // Any whole number of days from 1 to 3650 is allowed; 180 is the default.
    m_deadDays->setRange(1, 3650);
    m_deadDays->setValue(180);

    // addPage returns a reference into m_list, so each fill is set on the stored page. The
    // reference stays valid because the std::array member never moves its elements.
    addPage(ValuePage, "TabStockValue",
            {{LanguageLine::Group, 260},
             {LanguageLine::Pieces, 100, ColumnKind::Number},
             {LanguageLine::ValueAtBuyPrice, 180, ColumnKind::Amount}},
            {m_valueDayLabel, m_valueDay})
        .fill = [this](Page &page) { fillStockValue(page); };
    addPage(OrderPage, "TabWhatToOrder",
            {{LanguageLine::Supplier, 110},
             {LanguageLine::Component, 150},
             {LanguageLine::QuantityInStock, 50, ColumnKind::Number},
             {LanguageLine::MinimumStock, 65, ColumnKind::Number},
             {LanguageLine::ToOrder, 50, ColumnKind::Number},
             {LanguageLine::ValueAtBuyPrice, 115, ColumnKind::Amount}},
            {})
        .fill = [this](Page &page) { fillOrderProposal(page); };
    addPage(DeadStockPage, "TabDeadStock",
            {{LanguageLine::Component, 180},
             {LanguageLine::Group, 95},
             {LanguageLine::QuantityInStock, 50, ColumnKind::Number},
             {LanguageLine::LastSale, 80},
             {LanguageLine::ValueAtBuyPrice, 135, ColumnKind::Amount}},
            {m_deadDaysLabel, m_deadDays})
        .fill = [this](Page &page) { fillDeadStock(page); };
    // Used as the printed title: today gives the plain title, and any other day adds that day's
    // date.
    m_list[ValuePage].title = [this] {
        return m_valueDay->date() == QDate::currentDate()
                   ? lang(LanguageLine::StockValue)
                   : lang(LanguageLine::StockValueOn).arg(dateText(m_valueDay->date()));
    };
    m_list[OrderPage].title = [] { return lang(LanguageLine::WhatToOrder); };
    // For example, with 180 days the title reads the dead-stock line followed by " (180)".
    m_list[DeadStockPage].title = [this] {
        return lang(LanguageLine::DeadStock) + QStringLiteral(" (%1)").arg(m_deadDays->value());
    };

    m_close = named<QPushButton>(body(), "btnCloseStockReports");
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(body());
    layout->addWidget(m_pages, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(m_close);
    layout->addLayout(bottom);
    resize(780, 540); // inside the smallest main window (790 x 590)
    // Language is applied first so the columns are set on each model. Only the value tab is filled
    // when the dialog opens; the other tabs stay empty until their Show button is pressed.
    applyLanguage();
    showPage(m_list[ValuePage]);
}

StockReportsDialog::Page &StockReportsDialog::addPage(PageIndex index, const char *name,
                                                      QList<TableReportColumn> columns,
                                                      const QList<QWidget *> &controls) {
    // The lambdas below capture page by reference, which holds because the page lives in the
    // dialog's fixed array for the dialog's whole life.
    Page &page = m_list[index];
    page.widget = named<QWidget>(m_pages, name);
    page.columns = std::move(columns);
    page.grid = new QTableView(page.widget);
    // For example, "TabStockValue" gives "gridTabStockValue".
    page.grid->setObjectName(QStringLiteral("grid") + QString::fromLatin1(name));
    // The row id is the last element, the position that showPage appends. The export role gets the
    // raw value. The display role formats Amount columns and passes other columns through
    // unchanged.
    page.model = new RowListModel<QVariantList>(
        [](const QVariantList &row) { return row.constLast().toLongLong(); },
        [&page](const QVariantList &row, int column, int role) -> QVariant {
            if (role == kovrel::ExportValueRole)
                return row.value(column);
            if (role != Qt::DisplayRole)
                return {};
            return page.columns.at(column).kind == ColumnKind::Amount
                       ? QVariant(kovrel::formatAmount(row.value(column).toDouble()))
                       : row.value(column);
        },
        page.grid);
    // `after` is the last row already shown, and the next page starts one past its position. For
    // example, after position 49 with a limit of 50, this returns rows 50 to 99; past the end it
    // returns an empty list.
    page.model->setPageReader([&page](const QVariantList *after, int limit) {
        // The rows were read at once; each carries its position last.
        return page.rows.mid(after ? after->constLast().toLongLong() + 1 : 0, limit);
    });
    // The stored widths are scaled by 1.4, so 260 becomes 364.
    QList<int> widths;
    for (const TableReportColumn &column : page.columns)
        widths << int(column.width * 1.4);
    kovrel::setUpList(page.grid, page.model, widths);
    // The page's controls are found by its name plus a suffix, for example "TabStockValueTotals".
    page.totals = named<QLabel>(page.widget, (QByteArray(name) + "Totals").constData());
    page.show = named<QPushButton>(page.widget, (QByteArray(name) + "Show").constData());
    page.print = named<QPushButton>(page.widget, (QByteArray(name) + "Print").constData());
    page.exportList = named<QPushButton>(page.widget, (QByteArray(name) + "Export").constData());
    connect(page.show, &QPushButton::clicked, this, [this, &page] { showPage(page); });
    connect(page.print, &QPushButton::clicked, this, [this, &page] { printPage(page); });
    // `name` is one of the string literals passed by the constructor, so it outlives the
    // connection. The export name drops the first three characters, so "TabStockValue" becomes
    // "StockValue".
    connect(page.exportList, &QPushButton::clicked, this, [&page, name] {
        showExportMenu(page.exportList,
                       {page.grid, QStringLiteral("Row"), QString::fromLatin1(name).mid(3)});
    });
    auto *top = new QHBoxLayout;
    for (QWidget *control : controls)
        top->addWidget(control);
    top->addWidget(page.show);
    top->addStretch();
    top->addWidget(page.print);
    top->addWidget(page.exportList);
    auto *layout = new QVBoxLayout(page.widget);
    layout->addLayout(top);
    layout->addWidget(page.grid, 1);
    layout->addWidget(page.totals);
    // The tab text starts empty; applyLanguage sets it.
    m_pages->addTab(page.widget, QString());
    return page;
}

void StockReportsDialog::applyLanguage() {
    PopupDialog::applyLanguage();
    setPopupTitle(lang(LanguageLine::StockReports));
    // These titles follow PageIndex order, which is also the order the tabs were added, so the
    // array index matches the tab index.
    const LanguageLine titles[] = {LanguageLine::StockValue, LanguageLine::WhatToOrder,
                                   LanguageLine::DeadStock};
    for (int index = 0; index < int(m_list.size()); ++index) {
        Page &page = m_list[index];
        m_pages->setTabText(index, lang(titles[index]));
        QList<PagedListModel::Column> columns;
        for (const TableReportColumn &column : page.columns)
            columns.append({lang(column.title), column.kind == ColumnKind::Text
                                                    ? Qt::AlignLeft | Qt::AlignVCenter
                                                    : right});
        page.model->setColumns(columns);
        page.show->setText(lang(LanguageLine::ShowReport));
        page.print->setText(lang(LanguageLine::Print));
        page.exportList->setText(lang(LanguageLine::Export));
    }
    m_valueDayLabel->setText(lang(LanguageLine::OnDay));
    m_deadDaysLabel->setText(lang(LanguageLine::NoSaleForDays));
    m_close->setText(lang(LanguageLine::Close));
}

void StockReportsDialog::showPage(Page &page) {
    try {
        // Clearing first makes each Show start from nothing instead of adding to the last result.
        page.rows.clear();
        page.totalTexts.clear();
        page.fill(page);
        // Positions are appended after fill, so the last element of each row is its index in rows.
        // The model's id function and page reader both depend on this.
        for (qsizetype position = 0; position < page.rows.size(); ++position)
            page.rows[position].append(position);
    } catch (const MessageError &e) {
        showPopupError(e.message());
    }
    // The list reloads and the totals are redrawn even when fill threw.
    page.model->reload();
    QStringList shown;
    // Empty totals are skipped and the rest are joined with three spaces; for example {"Total",
    // "", "12"} shows "Total   12".
    for (const QString &total : page.totalTexts)
        if (!total.isEmpty())
            shown << total;
    page.totals->setText(shown.join(QStringLiteral("   ")));
}

void StockReportsDialog::printPage(const Page &page) {
    previewReport([&page] {
        QStringList names;
        // One report field name per column, c0 to cN-1, in column order.
        for (qsizetype column = 0; column < page.columns.size(); ++column)
            names << QStringLiteral("c%1").arg(column);
        return PreparedReport::of(tableReport(shopLogo(Session::instance().folders().program),
                                              QDateTime::currentDateTime(), page.title(),
                                              page.columns, page.totalTexts),
                                  ReportData(names, page.rows));
    });
}

// Per group; the total is added from the values as shown.
void StockReportsDialog::fillStockValue(Page &page) {
    const QDate day = m_valueDay->date();
    // Any day from today onward reads the current stock; only earlier days subtract ledger
    // movements.
    const bool today = day >= QDate::currentDate();
    StockReportsService service = reports();
    int pieces = 0;
    double value = 0;
    for (const StockValueRow &row :
         service.stockValueByGroup(today ? std::nullopt : std::optional(day))) {
        // Each value is rounded as it is shown before it is summed, so the total matches the
        // listed figures.
        const double shown = kovrel::shownAmount(row.value);
        page.rows.append({row.groupName, row.pieces, shown});
        pieces += row.pieces;
        value += shown;
    }
    // The totals line up with the columns: the label under Group, then pieces, then value.
    page.totalTexts = {lang(LanguageLine::Total), QString::number(pieces),
                       kovrel::formatAmount(value)};
    // This warning comes after filling, so the rows computed for a day before the ledger still
    // appear.
    const QDate start = service.ledgerStart();
    if (!today && start.isValid() && day < start)
        showPopupError(lang(LanguageLine::LedgerStartsOn).arg(dateText(start)));
}

void StockReportsDialog::fillOrderProposal(Page &page) {
    double value = 0;
    for (const OrderLine &line : reports().orderProposal()) {
        const double shown = kovrel::shownAmount(line.toOrder * line.buyPrice);
        // A supplierId of 0 means the component was never received, and the "no receipt yet" text
        // is shown instead of a supplier.
        page.rows.append({line.supplierId ? line.supplierName : lang(LanguageLine::NoReceiptYet),
                          line.name, line.stock, line.minStock, line.toOrder, shown});
        value += shown;
    }
    // There are six entries, one per column; only the label and the value are filled.
    page.totalTexts = {lang(LanguageLine::Total), {}, {}, {}, {}, kovrel::formatAmount(value)};
}

void StockReportsDialog::fillDeadStock(Page &page) {
    int pieces = 0;
    double value = 0;
    for (const DeadStockRow &row : reports().deadStock(m_deadDays->value(), QDate::currentDate())) {
        const double shown = kovrel::shownAmount(row.value());
        // The ledger entries are only read, never changed; an invalid lastSale shows as an empty
        // cell.
        page.rows.append({row.name, row.groupName, row.stock, dateText(row.lastSale), shown});
        pieces += row.stock;
        value += shown;
    }
    page.totalTexts = {
        lang(LanguageLine::Total), {}, QString::number(pieces), {}, kovrel::formatAmount(value)};
}
