/*
 * Runs the goods-receipt entry screen: a header with supplier, dates, paid flag and warranty, a
 * row panel where one row at a time is entered or taken back out for editing, and a grid listing
 * the rows held in m_draft. storeRow moves the row panel's input into the draft, and showGrid and
 * showReceiptTotal redraw from the draft, so the grid and the total never hold rows of their own.
 * Saving builds a Receipt from the screen, asks the new-price questions, then has ReceiptService
 * insert or replace it, opens a fresh screen and prints the saved receipt. Opening a stored
 * receipt remembers its row stamp in the Session; replace and delete send that stamp back, and a
 * change made elsewhere meanwhile comes back as RowChangedError.
 */
#include "receipt/ReceiptArea.h"

#include "catalogue/ComponentService.h"
#include "core/AmountFormat.h"
#include "core/Errors.h"
#include "core/InitFile.h"
#include "core/Numbers.h"
#include "core/ProgramSettings.h"
#include "core/Stamps.h"
#include "data/Component.h"
#include "data/LookupCache.h"
#include "data/SerialRegistry.h"
#include "data/Session.h"
#include "lang/LanguageLine.h"
#include "lang/LanguageTable.h"
#include "print/DocumentPrinting.h"
#include "receipt/NewPriceDialog.h"
#include "ui/Dialogs.h"
#include "ui/LookupCombos.h"
#include "ui/Messages.h"
#include "ui/WidgetHelpers.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>
#include <limits>

namespace {

// The item data of the first, empty entry of the component list; the code tests for that entry by
// index 0, not by this value.
constexpr int noneId = -1234;
// The key under which the Session keeps the row stamp of the opened receipt, written by
// openStoredReceipt and read by saveReceipt and deleteReceipt.
const QString rowStampTable = QStringLiteral("COMP_IN");
// The object name of the work area that deleteReceipt and a failed open ask for.
const QString overviewPanel = QStringLiteral("panelPregledIn");

// The row grid: width and caption line of each column.
constexpr std::pair<int, LanguageLine> gridColumns[] = {{230, LanguageLine::Component},
                                                        {100, LanguageLine::Amount},
                                                        {120, LanguageLine::Price},
                                                        {140, LanguageLine::Sum},
                                                        {160, LanguageLine::SerialNumbers}};

using kovrel::named;

// Not editable, so only listed entries can be chosen; the minimum contents length keeps the combo
// about 24 characters wide whatever it holds.
QComboBox *listCombo(QWidget *parent, const char *name) {
    auto *combo = named<QComboBox>(parent, name);
    combo->setEditable(false);
    combo->setMinimumContentsLength(24);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    return combo;
}

QDateTimeEdit *dateField(QWidget *parent, const char *name, const QString &format) {
    auto *field = named<QDateTimeEdit>(parent, name);
    field->setCalendarPopup(true);
    field->setDisplayFormat(format);
    return field;
}

// Gives "first last (username)", or empty text when no user is given.
QString creatorCaption(const Employee *employee) {
    if (!employee)
        return {};
    return employee->firstName() + u' ' + employee->lastName() + QStringLiteral(" (") +
           employee->username() + u')';
}

} // namespace

// The grid gets stretch factor 1, so it takes the height left over by the header, the row panel
// and the buttons; the lookup lists are filled last, once the combos exist.
ReceiptArea::ReceiptArea(QWidget *parent)
    : WorkArea(QStringLiteral("panelIn"), Screen::NewReceipt, LanguageLine::GoodsReceipt, parent) {
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(buildHeader());
    layout->addWidget(buildRowPanel());
    buildGrid();
    layout->addWidget(m_grid, 1);
    layout->addWidget(buildButtons());
    m_newPrices = new NewPriceDialog(this);
    connectControls();
    connectLookupLists();
}

// Every caption label goes into m_captions with its language line, which is all applyLanguage
// needs to retranslate it.
QFrame *ReceiptArea::buildHeader() {
    m_header = named<QFrame>(this, "panelInTop");
    m_company = listCombo(m_header, "cbInCompany");
    m_receiptDate = dateField(m_header, "dtInEnter", QStringLiteral("dd-MM-yyyy HH:mm"));
    m_paid = named<QCheckBox>(m_header, "checkInPayed");
    m_dueDate = dateField(m_header, "dtInDatePayed", QStringLiteral("dd-MM-yyyy"));
    m_group = listCombo(m_header, "cbInGroup");
    // The supplier's warranty on this delivery, when it differs from the supplier's usual one.
    m_supplierWarranty = named<QSpinBox>(m_header, "edInSupplierWarranty");
    // Months from 0 to 600; 0 stores the supplier's usual warranty.
    m_supplierWarranty->setRange(0, 600);
    m_creator = named<QLabel>(m_header, "labelInImeRadnika");
    m_total = named<QLabel>(m_header, "labelInUkupno");
    m_total->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 14pt;"));
    m_total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    auto *grid = new QGridLayout(m_header);
    const auto caption = [&](const char *name, LanguageLine line, int row, int column) {
        auto *label = named<QLabel>(m_header, name);
        m_captions.append({label, line});
        grid->addWidget(label, row, column);
    };
    caption("Label27", LanguageLine::Company, 0, 0);
    grid->addWidget(m_company, 0, 1);
    caption("Label26", LanguageLine::Date, 0, 2);
    grid->addWidget(m_receiptDate, 0, 3);
    grid->addWidget(m_paid, 0, 4);
    caption("Label5", LanguageLine::Group, 1, 0);
    grid->addWidget(m_group, 1, 1);
    caption("labelInPayed", LanguageLine::PaymentDuePrefix, 1, 2);
    grid->addWidget(m_dueDate, 1, 3);
    auto *warranty = new QHBoxLayout;
    auto *warrantyCaption = named<QLabel>(m_header, "labInSupplierWarranty");
    m_captions.append({warrantyCaption, LanguageLine::SupplierWarrantyMonths});
    warranty->addWidget(warrantyCaption);
    warranty->addWidget(m_supplierWarranty);
    grid->addLayout(warranty, 1, 4);
    grid->addWidget(m_creator, 2, 0, 1, 3);
    grid->addWidget(m_total, 2, 3, 1, 2);
    grid->setColumnStretch(5, 1);
    // The paid box is a button, so applyLanguage sets its text through the QAbstractButton branch.
    m_captions.append({m_paid, LanguageLine::PaidYes});
    return m_header;
}

QFrame *ReceiptArea::buildRowPanel() {
    m_rowPanel = named<QFrame>(this, "panelInStavka");
    m_rowPanel->setFrameShape(QFrame::StyledPanel);
    m_component = listCombo(m_rowPanel, "cbInComponent");
    m_quantity = named<QSpinBox>(m_rowPanel, "edInCol");
    // The spin box itself accepts any int; storeRow, not this range, refuses quantities below 1.
    m_quantity->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    m_quantity->setMinimumWidth(80);
    m_price = named<QLineEdit>(m_rowPanel, "edInBuyPrice");
    kovrel::setFieldKind(m_price, kovrel::FieldKind::Amount);
    m_amount = named<QLineEdit>(m_rowPanel, "edInSum");
    kovrel::setFieldKind(m_amount, kovrel::FieldKind::Amount);
    m_amount->setReadOnly(true);
    kovrel::shapeAsNumberField(m_price);
    kovrel::shapeAsNumberField(m_amount);
    m_amount->setFocusPolicy(Qt::NoFocus); // the focus moves on to the next row's component
    // Each piece's serial number, scanned or typed with Enter after each.
    m_serials = named<QLineEdit>(m_rowPanel, "edInSerials");
    kovrel::setFieldKind(m_serials, kovrel::FieldKind::Text);
    m_stock = named<QLabel>(m_rowPanel, "labelInTrenutnaKolicina");
    m_stockValue = named<QLabel>(m_rowPanel, "labUkupnaVrednostUMagacinu");
    m_addRow = named<QPushButton>(m_rowPanel, "btnInAddRow");
    m_deleteRow = named<QPushButton>(m_rowPanel, "btnInDeleteRow");
    // The fields keep their places while the button comes and goes.
    QSizePolicy keepPlace = m_deleteRow->sizePolicy();
    keepPlace.setRetainSizeWhenHidden(true);
    m_deleteRow->setSizePolicy(keepPlace);

    auto *grid = new QGridLayout(m_rowPanel);
    const std::tuple<const char *, LanguageLine, QWidget *> fields[] = {
        {"Label30", LanguageLine::Component, m_component},
        {"Label28", LanguageLine::Amount, m_quantity},
        {"Label29", LanguageLine::Price, m_price},
        {"labelInIznos", LanguageLine::Sum, m_amount}};
    int column = 0;
    // Each caption sits on row 0 above its field on row 1; column ends at 4, so the buttons land
    // in columns 4 and 5 and the serial and stock lines span all 6 columns.
    for (const auto &[name, line, field] : fields) {
        auto *label = named<QLabel>(m_rowPanel, name);
        m_captions.append({label, line});
        grid->addWidget(label, 0, column);
        grid->addWidget(field, 1, column++);
    }
    grid->addWidget(m_addRow, 1, column);
    grid->addWidget(m_deleteRow, 1, column + 1);
    auto *stockCaption = named<QLabel>(m_rowPanel, "LabelInTrenutnaKolicinaCaption");
    auto *valueCaption = named<QLabel>(m_rowPanel, "Label18");
    m_captions.append({stockCaption, LanguageLine::QuantityInStock});
    m_captions.append({valueCaption, LanguageLine::StockValueBuySell});
    auto *stockLine = new QHBoxLayout;
    stockLine->addWidget(stockCaption);
    stockLine->addSpacing(5);
    stockLine->addWidget(m_stock);
    stockLine->addSpacing(30);
    stockLine->addWidget(valueCaption);
    stockLine->addWidget(m_stockValue);
    stockLine->addStretch();
    auto *serialsCaption = named<QLabel>(m_rowPanel, "labInSerials");
    m_captions.append({serialsCaption, LanguageLine::SerialNumberPrefix});
    auto *serialLine = new QHBoxLayout;
    serialLine->addWidget(serialsCaption);
    serialLine->addWidget(m_serials, 1);
    grid->addLayout(serialLine, 2, 0, 1, column + 2);
    grid->addLayout(stockLine, 3, 0, 1, column + 2);
    grid->setColumnStretch(0, 2);
    m_captions.append({m_addRow, LanguageLine::Add});
    m_captions.append({m_deleteRow, LanguageLine::RemoveRow});
    return m_rowPanel;
}

QWidget *ReceiptArea::buildButtons() {
    auto *bar = new QWidget(this);
    m_save = named<QPushButton>(bar, "btnSaveIn");
    m_delete = named<QPushButton>(bar, "btnDeleteIn");
    m_print = named<QPushButton>(bar, "btnInPrint");
    m_barcode = named<QPushButton>(bar, "btnInBarKod");
    m_print->hide(); // shown with a stored receipt
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QPushButton *button : {m_save, m_delete, m_print})
        layout->addWidget(button);
    layout->addStretch();
    layout->addWidget(m_barcode);
    m_captions.append({m_save, LanguageLine::Save});
    m_captions.append({m_delete, LanguageLine::Delete});
    m_captions.append({m_print, LanguageLine::Print});
    m_captions.append({m_barcode, LanguageLine::BarCode});
    return bar;
}

void ReceiptArea::buildGrid() {
    m_grid = named<QTableWidget>(this, "gridIn");
    // The column count comes from gridColumns, so the cells array in showGrid must keep the same
    // count and order.
    m_grid->setColumnCount(static_cast<int>(std::size(gridColumns)));
    kovrel::setUpList(m_grid);
    for (int c = 0; c < static_cast<int>(std::size(gridColumns)); ++c)
        m_grid->setColumnWidth(c, gridColumns[c].first);
    addFittedGrid(m_grid); // the columns take the window's width, also maximised
}

void ReceiptArea::connectControls() {
    // Refilling the list resets it to the empty entry, so showComponentPriceAndStock then finds no
    // component and leaves the price field as it is.
    connect(m_group, &QComboBox::activated, this, [this] {
        fillComponentList();
        showComponentPriceAndStock();
    });
    connect(m_component, &QComboBox::activated, this, &ReceiptArea::showComponentPriceAndStock);
    // Either change recomputes the row amount.
    connect(m_quantity, &QSpinBox::valueChanged, this, &ReceiptArea::showRowAmount);
    connect(m_price, &QLineEdit::textChanged, this, &ReceiptArea::showRowAmount);
    // Enter in the component goes on to the quantity; in the quantity or the price it stores
    // the row.
    m_component->installEventFilter(this);
    m_quantity->installEventFilter(this);
    m_price->installEventFilter(this);
    connect(m_serials, &QLineEdit::returnPressed, this, &ReceiptArea::takeSerial);
    connect(m_addRow, &QPushButton::clicked, this, &ReceiptArea::storeRow);
    connect(m_deleteRow, &QPushButton::clicked, this, &ReceiptArea::deleteEditedRow);
    connect(m_grid, &QTableWidget::cellClicked, this, [this](int row) { selectRow(row); });
    // Enter or a double click on a row takes it out for editing, as a click does.
    connect(m_grid, &QTableWidget::activated, this,
            [this](const QModelIndex &index) { selectRow(index.row()); });
    connect(m_paid, &QCheckBox::toggled, this, &ReceiptArea::updatePaidDate);
    connect(m_save, &QPushButton::clicked, this, &ReceiptArea::saveReceipt);
    connect(m_delete, &QPushButton::clicked, this, &ReceiptArea::deleteReceipt);
    // m_receiptId is -1 on a new receipt, which printReceipt ignores.
    connect(m_print, &QPushButton::clicked, this, [this] { printReceipt(m_receiptId); });
    connect(m_barcode, &QPushButton::clicked, this, &WorkArea::barcodeEntryRequested);
    kovrel::pressButtonByKey(this, Qt::CTRL | Qt::Key_S, {m_save});
    kovrel::pressButtonByKey(this, Qt::CTRL | Qt::Key_P, {m_print});
}

void ReceiptArea::connectLookupLists() {
    // Without a lookup cache the supplier and group combos stay empty; with one, they are filled
    // now and again each time a list changes.
    if (!LookupCache::hasInstance())
        return;
    LookupCache &lookups = LookupCache::instance();
    connect(&lookups, &LookupCache::companiesListChanged, this,
            [this] { kovrel::fillLookupCombo(LookupCache::instance().companies(), m_company); });
    connect(&lookups, &LookupCache::groupsListChanged, this,
            [this] { kovrel::fillLookupCombo(LookupCache::instance().groups(), m_group); });
    kovrel::fillLookupCombo(lookups.companies(), m_company);
    kovrel::fillLookupCombo(lookups.groups(), m_group);
}

bool ReceiptArea::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::KeyPress) {
        const bool enter = kovrel::isEnterKey(static_cast<QKeyEvent *>(event)->key());
        // The component list moves on only while its popup is closed, so Enter inside the open
        // list still picks an entry; returning true keeps the key from going further.
        if (enter && watched == m_component && !m_component->view()->isVisible()) {
            m_quantity->setFocus(Qt::TabFocusReason);
            m_quantity->selectAll();
            return true;
        }
        if (enter && (watched == m_quantity || watched == m_price)) {
            storeRow();
            return true;
        }
    }
    return WorkArea::eventFilter(watched, event);
}

void ReceiptArea::applyLanguage() {
    for (const auto &[widget, line] : m_captions) {
        if (auto *label = qobject_cast<QLabel *>(widget))
            label->setText(kovrel::lang(line));
        else if (auto *button = qobject_cast<QAbstractButton *>(widget))
            button->setText(kovrel::lang(line));
    }
    // Runs after the loop, because m_captions holds Add for this button; while a row is out for
    // editing the caption must read Change.
    m_addRow->setText(kovrel::lang(m_draft.isEditing() ? LanguageLine::Change : LanguageLine::Add));
    m_barcode->setToolTip(kovrel::lang(LanguageLine::ScanBarCodeHint));
    QStringList titles;
    for (const auto &column : gridColumns)
        titles << kovrel::lang(column.second);
    m_grid->setHorizontalHeaderLabels(titles);
    m_newPrices->applyLanguage();
    // The total's prefix is language text, so it is drawn again.
    showReceiptTotal();
}

QWidget *ReceiptArea::firstEntryField() const {
    return m_company;
}

// A new service on the session's database for each call; it holds no state between calls.
ReceiptService ReceiptArea::service() const {
    return ReceiptService(Session::instance().db());
}

// --- opening ---

void ReceiptArea::openArea() {
    // Refuses to open with a UserError when no component exists; otherwise m_receiptId -1 marks a
    // new receipt, which saveReceipt inserts and deleteReceipt leaves alone.
    if (!service().anyComponentExists())
        throw UserError(kovrel::lang(LanguageLine::NoComponentsYet));
    m_receiptId = -1;
    resetReceiptScreen();
    const QDateTime now = QDateTime::currentDateTime();
    m_receiptDate->setDateTime(now);
    m_dueDate->setDateTime(now);
    m_print->hide();
    m_delete->hide();
    showComponentPriceAndStock();
}

// The draft is cleared before the total and the grid are drawn, and the group is set to its first
// entry before fillComponentList, because the component list depends on the chosen group.
void ReceiptArea::resetReceiptScreen() {
    m_rowsChangedByUser = false;
    m_creator->setText(creatorCaption(Session::instance().currentUser()));
    m_draft.clear();
    showReceiptTotal();
    endRowEditing();
    kovrel::clearPanelEdits(m_header);
    kovrel::clearPanelEdits(m_rowPanel);
    showGrid();
    m_paid->setChecked(false);
    updatePaidDate();
    m_quantity->setValue(0);
    m_supplierWarranty->setValue(0);
    if (m_group->count() > 0)
        m_group->setCurrentIndex(0);
    fillComponentList();
    showCurrentQuantity(0);
    if (m_company->count() > 0)
        m_company->setCurrentIndex(0);
    showStockValue();
}

void ReceiptArea::openStoredReceipt(int receiptId) {
    try {
        const std::optional<WholeReceipt> whole = service().readWholeReceipt(receiptId);
        // No receipt under this id means another workstation deleted it; the error is shown and
        // the overview opens.
        if (!whole)
            throw RowChangedError(kovrel::lang(LanguageLine::RecordDeletedByAnotherUser));
        const StoredReceipt *stored = &whole->header;
        emit showRequested(Screen::StoredReceipt);
        m_receiptId = stored->id;
        // The stamp is kept for replaceReceipt and deleteReceipt to send back with this id.
        Session::instance().rememberRowStamp(rowStampTable, stored->stamp);
        resetReceiptScreen();
        kovrel::showNotice(kovrel::lang(LanguageLine::GoodsReceiptNoPrefix) +
                           QString::number(stored->id));
        m_receiptDate->setDateTime(stored->receiptDate);
        m_dueDate->setDateTime(stored->paymentDate);
        m_paid->setChecked(stored->paid);
        m_supplierWarranty->setValue(stored->supplierWarrantyMonths);
        kovrel::selectComboObject(m_company, stored->companyId);
        m_creator->setText(kovrel::lang(LanguageLine::EnteredByPrefix) +
                           Session::instance().db().getEmployeeDisplayName(stored->creatorId));
        // Each stored row becomes a draft row whose price text is rebuilt from the stored price.
        QList<DraftRow> rows;
        for (const ReceiptRow &row : whole->rows)
            rows.append({row.componentId, row.componentName, row.quantity, row.price,
                         kovrel::numberToEditText(row.price), row.serials});
        m_draft.open(stored->total, rows);
        showReceiptTotal();
        showComponentPriceAndStock();
        showGrid();
        m_delete->show();
        m_print->show();
        // Filling the fields is not user input: after this an untouched stored receipt has no
        // unsaved work to ask about.
        forgetUserInput();
    } catch (const MessageError &e) {
        kovrel::showError(e.message());
        openOverviewAfterWork();
    }
}

// After a save or delete nothing is left to ask about on the way out.
void ReceiptArea::openNewReceipt() {
    forgetWork();
    emit workAreaRequested(objectName(), Screen::NewReceipt, titleLine());
}

void ReceiptArea::openOverviewAfterWork() {
    forgetWork();
    emit workAreaRequested(overviewPanel, Screen::ReceiptOverview,
                           LanguageLine::GoodsReceiptOverview);
}

void ReceiptArea::forgetWork() {
    m_rowsChangedByUser = false;
    forgetUserInput();
}

bool ReceiptArea::hasUnsavedWork() const {
    return m_rowsChangedByUser || hasUnsavedInput();
}

// True only when the save went through; a refused save, such as one with no supplier, leaves the
// work unsaved and gives false.
bool ReceiptArea::saveWork() {
    saveReceipt();
    return !hasUnsavedWork();
}

// --- the component list and the row editors ---

void ReceiptArea::fillComponentList() {
    // Signals stay blocked while the list is emptied and refilled; it always ends on the empty
    // entry.
    const QSignalBlocker blocker(m_component);
    m_component->clear();
    m_component->addItem(kovrel::noneEntryText(), noneId);
    for (const LookupEntry &entry : service().componentChoices(kovrel::selectedComboId(m_group),
                                                               initSettings().makerBeforeName))
        m_component->addItem(entry.name, entry.id);
    m_component->setCurrentIndex(0);
}

void ReceiptArea::showComponentPriceAndStock() {
    if (const std::optional<Component> component = chosenComponent()) {
        m_price->setText(kovrel::numberToEditText(component->buyPrice()));
        showCurrentQuantity(component->quantity());
    }
}

// Reads the component fresh from the database on every call, so stock figures are current; the
// empty entry gives nothing, and a UserError from the read is shown and gives nothing as well.
std::optional<Component> ReceiptArea::chosenComponent() {
    if (m_component->currentIndex() <= 0)
        return std::nullopt;
    try {
        return ComponentService(Session::instance().db())
            .readComponent(kovrel::selectedComboId(m_component));
    } catch (const UserError &e) {
        kovrel::showError(e.message());
        return std::nullopt;
    }
}

// A quantity is a whole number: it is shown without the decimals of amounts.
void ReceiptArea::showCurrentQuantity(int quantity) {
    m_stock->setText(QString::number(quantity));
}

void ReceiptArea::showStockValue() {
    const auto [buyValue, sellValue] = ComponentService(Session::instance().db()).stockValue();
    // Shown as "buy/sell", both values formatted as amounts.
    m_stockValue->setText(kovrel::formatAmount(buyValue) + u'/' + kovrel::formatAmount(sellValue));
}

void ReceiptArea::showReceiptTotal() {
    m_total->setText(kovrel::lang(LanguageLine::TotalPrefix) +
                     kovrel::formatAmount(m_draft.total()));
}

void ReceiptArea::showRowAmount() {
    // Text that does not read as a number leaves the last amount shown; a price of 12.5 with
    // quantity 4 shows 50.
    const std::optional<double> price = kovrel::parseNumber(m_price->text().trimmed());
    if (price)
        m_amount->setText(kovrel::formatAmount(*price * m_quantity->value()));
}

void ReceiptArea::showGrid() {
    const QList<DraftRow> &rows = m_draft.rows();
    // The row count follows the draft, and every cell gets a new item; all columns but the
    // component name align right.
    m_grid->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const DraftRow &row = rows[r];
        const QString cells[] = {row.listText, QString::number(row.quantity), row.priceText,
                                 kovrel::formatAmount(row.amount()),
                                 row.serials.join(QStringLiteral(", "))};
        for (int c = 0; c < static_cast<int>(std::size(cells)); ++c) {
            auto *item = new QTableWidgetItem(cells[c]);
            if (c > 0)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_grid->setItem(r, c, item);
        }
    }
}

void ReceiptArea::endRowEditing() {
    m_addRow->setText(kovrel::lang(LanguageLine::Add));
    m_deleteRow->hide();
}

// The component of a row or a scan; the first entry when the group list lacks it.
void ReceiptArea::selectComponent(int componentId) {
    const QSignalBlocker blocker(m_component);
    kovrel::selectComboObject(m_component, componentId);
}

// --- rows ---

bool ReceiptArea::storeRow() {
    if (m_component->currentIndex() <= 0) {
        m_component->setFocus();
        kovrel::showError(kovrel::lang(LanguageLine::ChooseComponent));
        return false;
    }
    const std::optional<double> price = kovrel::parseNumber(m_price->text().trimmed());
    if (!price || *price <= 0) {
        m_price->setFocus();
        kovrel::showError(kovrel::lang(LanguageLine::PriceAndQuantityInvalid));
        return false;
    }
    if (m_quantity->value() < 1) {
        m_quantity->setFocus();
        kovrel::showError(kovrel::lang(LanguageLine::PriceAndQuantityInvalid));
        return false;
    }
    const QStringList serials = serialregistry::serialsIn(m_serials->text());
    if (serials.size() > m_quantity->value()) {
        m_serials->setFocus();
        kovrel::showError(kovrel::lang(LanguageLine::PriceAndQuantityInvalid));
        return false;
    }
    // The draft gets the price both as a number for the amounts and as the user's own text for the
    // grid.
    m_draft.storeRow({kovrel::selectedComboId(m_component), m_component->currentText(),
                      m_quantity->value(), *price, m_price->text().trimmed(), serials});
    m_serials->clear();
    m_rowsChangedByUser = true;
    showReceiptTotal();
    showGrid();
    endRowEditing();
    // The fields are emptied for the next row, while the component stays chosen.
    m_quantity->setValue(0);
    m_price->setText(QStringLiteral("0"));
    if (m_component->isEnabled())
        m_component->setFocus();
    return true;
}

void ReceiptArea::selectRow(int row) {
    // Row indexes outside the draft, such as -1, are ignored.
    if (row < 0 || row >= m_draft.rows().size())
        return;
    // A row taken out before goes back first; when its input is refused, it stays out.
    if (m_draft.isEditing() && !storeRow())
        return;
    // The fields take the row's own values; its price text is shown as the user typed it.
    const DraftRow &taken = m_draft.takeRowForEditing(row);
    m_grid->selectRow(row);
    m_quantity->setValue(taken.quantity);
    m_price->setText(taken.priceText);
    m_serials->setText(taken.serials.join(QStringLiteral(", ")));
    m_amount->setText(kovrel::formatAmount(taken.amount()));
    // Chosen with signals blocked, so nothing reacts to the change and the row's price stays in
    // its field.
    selectComponent(taken.componentId);
    // The row keeps its own price; only the stock figure is the component's.
    if (const std::optional<Component> component = chosenComponent())
        showCurrentQuantity(component->quantity());
    if (m_component->isEnabled())
        m_component->setFocus();
    m_addRow->setText(kovrel::lang(LanguageLine::Change));
    m_deleteRow->show();
    showReceiptTotal();
}

void ReceiptArea::deleteEditedRow() {
    // The draft drops the row taken out for editing; the fields are then emptied as after storing
    // a row.
    m_draft.deleteEditedRow();
    m_serials->clear();
    m_rowsChangedByUser = true;
    showGrid();
    endRowEditing();
    m_quantity->setValue(0);
    m_price->setText(QStringLiteral("0"));
    m_component->setFocus();
}

// A serial number scanned (or typed and Enter) is one more piece of the row: the quantity
// grows to the count of serial numbers, and the field is ready for the next one.
void ReceiptArea::takeSerial() {
    // An empty field does nothing; otherwise the quantity only grows: with quantity 1 and "A1, B2"
    // typed, it becomes 2 and the field reads "A1, B2, " for the next scan.
    const QStringList serials = serialregistry::serialsIn(m_serials->text());
    if (serials.isEmpty())
        return;
    if (m_quantity->value() < serials.size())
        m_quantity->setValue(static_cast<int>(serials.size()));
    m_serials->setText(serials.join(QStringLiteral(", ")) + QStringLiteral(", "));
}

void ReceiptArea::updatePaidDate() {
    // A paid receipt is paid on its receipt date; an unpaid one is due on this date.
    m_dueDate->setEnabled(!m_paid->isChecked());
}

void ReceiptArea::showScannedComponent(const Component &component) {
    // A component from another group first switches the group and refills the list, so the
    // component can be found in it.
    if (kovrel::selectedComboId(m_group) != component.groupId()) {
        kovrel::selectComboObject(m_group, component.groupId());
        fillComponentList();
    }
    // Scanning the chosen component again counts one more piece, so three scans give quantity 3;
    // another component starts over at 1 with its stored buy price.
    if (m_component->currentIndex() > 0 && kovrel::selectedComboId(m_component) == component.id()) {
        m_quantity->setValue(m_quantity->value() + 1);
    } else {
        selectComponent(component.id());
        showComponentPriceAndStock();
        m_quantity->setValue(1);
    }
    // A quantity typed next replaces the one the scan set; Enter then stores the row.
    m_quantity->setFocus();
    m_quantity->selectAll();
}

// --- saving and deleting ---

Receipt ReceiptArea::receiptFromScreen() const {
    // The total is the draft's running total, and the rows come from the draft, as DraftRow
    // carries them.
    Receipt receipt;
    receipt.creatorId = Session::currentUserId();
    receipt.companyId = kovrel::selectedComboId(m_company);
    receipt.receiptDate = m_receiptDate->dateTime();
    receipt.dueDate = m_dueDate->dateTime();
    receipt.paid = m_paid->isChecked();
    receipt.total = m_draft.total();
    receipt.rows = m_draft.receiptRows();
    receipt.supplierWarrantyMonths = m_supplierWarranty->value();
    return receipt;
}

// The questions come before the save: a dialog left open inside the save's transaction
// would hold up every other workstation's saves.
void ReceiptArea::askNewPrices(QList<ReceiptRow> &rows) {
    // Does nothing unless offering new prices is switched on; each answer goes to the row the
    // question names, and a closed dialog leaves that row without new prices.
    if (!initSettings().offerNewPrices)
        return;
    for (const PriceQuestion &question : service().priceQuestions(rows))
        rows[question.rowIndex].newPrices =
            m_newPrices->ask(question.componentName, question.storedPrices);
}

void ReceiptArea::saveReceipt() {
    // Checks in order: a supplier is chosen, a row out for editing goes back into the draft, and
    // the draft has rows; each failure returns with the screen unchanged.
    if (m_company->currentIndex() <= 0) {
        m_company->setFocus();
        kovrel::showError(kovrel::lang(LanguageLine::ChooseSupplierCompany));
        return;
    }
    // A row taken out for editing belongs to the receipt: it goes back first.
    if (m_draft.isEditing() && !storeRow())
        return;
    if (m_draft.isEmpty()) {
        m_component->setFocus();
        kovrel::showError(kovrel::lang(LanguageLine::ReceiptHasNoRows));
        return;
    }
    Receipt receipt = receiptFromScreen();
    int savedId = -1;
    try {
        askNewPrices(receipt.rows);
        // -1 marks a new receipt, which is inserted; a stored one is replaced only with the stamp
        // remembered when it was opened, and both get a new random stamp.
        if (m_receiptId == -1)
            savedId = service().insertReceipt(receipt, kovrel::nextRandomStamp());
        else
            savedId = service().replaceReceipt(
                m_receiptId, Session::instance().rememberedRowStamp(rowStampTable), receipt,
                kovrel::nextRandomStamp());
    } catch (const RowChangedError &e) {
        // The receipt changed elsewhere, so this screen's copy is dropped for a new one; any other
        // UserError keeps the screen for another try.
        kovrel::showError(e.message());
        openNewReceipt();
        return;
    } catch (const UserError &e) {
        kovrel::showError(e.message());
        return;
    }
    // The screen is reset before printing, so nothing of the saved receipt stays to edit.
    openNewReceipt();
    kovrel::showNotice(kovrel::lang(LanguageLine::GoodsReceiptSaved));
    printReceipt(savedId);
}

void ReceiptArea::printReceipt(int receiptId) {
    // A negative id, as on a receipt not yet saved, prints nothing.
    if (receiptId < 0)
        return;
    QSettings storedSettings = kovrel::programSettings();
    DocumentPrinting(Session::instance().db(), initSettings(), storedSettings,
                     Session::instance().folders().program)
        .printReceipt(receiptId);
}

void ReceiptArea::deleteReceipt() {
    // A new receipt has nothing stored to delete.
    if (m_receiptId == -1)
        return;
    const QString number = QString::number(m_receiptId);
    // The question names the receipt's number and is marked destructive; any answer but yes leaves
    // the receipt as it is.
    if (!Dialogs::current().askYesNo(kovrel::lang(LanguageLine::DeleteGoodsReceiptNo) + u' ' +
                                         number + u'?',
                                     Dialogs::Question::Destructive))
        return;
    try {
        service().deleteReceipt(m_receiptId, Session::instance().rememberedRowStamp(rowStampTable));
    } catch (const RowChangedError &e) {
        // Deleted meanwhile by another workstation: the overview shows what is left.
        kovrel::showError(e.message());
        openOverviewAfterWork();
        return;
    } catch (const UserError &e) {
        kovrel::showError(e.message());
        return;
    }
    openOverviewAfterWork();
    kovrel::showNotice(kovrel::lang(LanguageLine::ReceiptDeletedPrefix) + number);
}
