/*
 * The components screen: a form for one component above a search bar and a paged list. The
 * constructor builds the three panels, then wires the controls and the lookup lists. runSearch
 * gives the list model a page reader holding a copy of the current filter, and each page is then
 * read through a fresh ComponentService. Choosing a row copies its values into the form and
 * remembers the row's stamp in the session under rowStampTable; save and delete send that stamp
 * back, and the path that calls rereadKeepingPosition reloads the list and finds the component
 * again by id. m_selectedId of -1 means the form holds a new component.
 */
#include "catalogue/ComponentsArea.h"

#include "catalogue/SearchChoices.h"
#include "core/AmountFormat.h"
#include "core/Errors.h"
#include "core/Numbers.h"
#include "core/Stamps.h"
#include "data/LookupCache.h"
#include "data/Session.h"
#include "export/ListExport.h"
#include "lang/LanguageLine.h"
#include "lang/LanguageTable.h"
#include "print/ListReports.h"
#include "print/ReportOutput.h"
#include "stock/StockHistoryDialog.h"
#include "stock/StockReportsDialog.h"
#include "stock/StocktakeDialog.h"
#include "ui/Dialogs.h"
#include "ui/LanguageLabel.h"
#include "ui/LookupCombos.h"
#include "ui/Messages.h"
#include "ui/WidgetHelpers.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Key under which the session keeps the stamp of the row shown in the form; showInForm stores it
// and saveComponent and deleteComponent read it back, so all three must use this same string.
const QString rowStampTable = QStringLiteral("COMPONENT");
// Rows read at a time: a screenful and more, so scrolling rarely waits.
constexpr int pageSize = 200;

// The list's columns: width, bold, right-aligned, caption line.
struct GridColumn {
    int width;
    bool bold;
    bool rightAligned;
    LanguageLine captionLine;
};
// Column order is the index used by cellText, exportValue and cellData: 0 name, 1 quantity, 2 buy
// price, 3 sell price, 4 group. cellData reads gridColumns[column] for the font role, so the list
// must never have more columns than this array.
constexpr GridColumn gridColumns[] = {
    {245, true, false, LanguageLine::Component}, // Comp_name
    {100, false, true, LanguageLine::Quantity},  // Number
    {130, false, true, LanguageLine::BuyPrice},  // Buy_price
    {130, false, true, LanguageLine::SellPrice}, // Sell_price
    {160, false, false, LanguageLine::Group},    // Group_name
};

using kovrel::named;

// 32767 is QLineEdit's own default length limit, so fields given no limit keep the usual
// behaviour.
QLineEdit *formEdit(QWidget *parent, const char *name, kovrel::FieldKind kind,
                    int maxLength = 32767) {
    auto *edit = named<QLineEdit>(parent, name);
    kovrel::setFieldKind(edit, kind);
    edit->setMaxLength(maxLength);
    return edit;
}

QComboBox *lookupCombo(QWidget *parent, const char *name) {
    auto *combo = named<QComboBox>(parent, name);
    combo->setEditable(false); // lookup combos change only by selection
    combo->setMinimumContentsLength(16);
    return combo;
}

// A new service over the session database on each call; the page reader calls this for every page,
// so the database is looked up when the page is read, not when the search was set.
ComponentService service() {
    return ComponentService(Session::instance().db());
}

// Quantity is shown as a plain integer, prices through formatAmount; any column past 3 falls to
// the group name.
QString cellText(const ComponentListRow &row, int column) {
    switch (column) {
    case 0:
        return row.name;
    case 1:
        return QString::number(row.quantity);
    case 2:
        return kovrel::formatAmount(row.buyPrice);
    case 3:
        return kovrel::formatAmount(row.sellPrice);
    default:
        return row.groupName;
    }
}

// Built afresh from gridColumns on each call so the captions follow the current language;
// applyLanguage calls it again after a language change.
QList<PagedListModel::Column> listColumns() {
    QList<PagedListModel::Column> columns;
    for (const GridColumn &column : gridColumns)
        columns.append({kovrel::lang(column.captionLine), column.rightAligned
                                                              ? Qt::AlignRight | Qt::AlignVCenter
                                                              : Qt::AlignLeft | Qt::AlignVCenter});
    return columns;
}

// Under the export role the numeric columns give raw numbers rather than the formatted cell text;
// the name and group columns give an empty QVariant here.
QVariant exportValue(const ComponentListRow &row, int column) {
    switch (column) {
    case 1:
        return row.quantity;
    case 2:
        return row.buyPrice;
    case 3:
        return row.sellPrice;
    default:
        return {};
    }
}

// Display text, export value, and a bold font only for columns marked bold (the name); every other
// role gets an empty QVariant.
QVariant cellData(const ComponentListRow &row, int column, int role) {
    if (role == Qt::DisplayRole)
        return cellText(row, column);
    if (role == kovrel::ExportValueRole)
        return exportValue(row, column);
    if (role == Qt::FontRole && gridColumns[column].bold) {
        QFont font;
        font.setBold(true);
        return font;
    }
    return {};
}

} // namespace

// The panels are built before they are added to the layout, and the signals are connected only
// after every widget they use exists; the grid gets stretch 1 so it takes the spare height.
ComponentsArea::ComponentsArea(QWidget *parent)
    : WorkArea(QStringLiteral("panelComponent"), Screen::Components, LanguageLine::ComponentsTitle,
               parent) {
    auto *layout = new QVBoxLayout(this);
    buildForm();
    buildSearchBar();
    buildGrid();
    layout->addWidget(m_formPanel);
    layout->addWidget(m_searchPanel);
    layout->addWidget(m_grid, 1);
    connectSearchBar();
    connectLookupLists();
}

void ComponentsArea::buildForm() {
    m_formPanel = named<QFrame>(this, "panelComponentTop");
    m_name = formEdit(m_formPanel, "edCompName", kovrel::FieldKind::Text, 30);
    m_count = formEdit(m_formPanel, "edCompCount", kovrel::FieldKind::Amount);
    // Stock is set directly here, also below zero.
    m_count->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9+-]*")), m_count));
    m_buyPrice = formEdit(m_formPanel, "edCompBuyPrice", kovrel::FieldKind::Amount);
    m_sellPrice = formEdit(m_formPanel, "edCompSellPrice", kovrel::FieldKind::Amount);
    m_minStock = formEdit(m_formPanel, "edCompMinStock", kovrel::FieldKind::Amount);
    m_maxStock = formEdit(m_formPanel, "edCompMaxStock", kovrel::FieldKind::Amount);
    m_warrantyMonths = formEdit(m_formPanel, "edCompWarrantyMonths", kovrel::FieldKind::Amount);
    kovrel::shapeAsNumberField(m_warrantyMonths, 5);
    kovrel::shapeAsNumberField(m_count, 8);
    kovrel::shapeAsNumberField(m_minStock, 8);
    kovrel::shapeAsNumberField(m_maxStock, 8);
    kovrel::shapeAsNumberField(m_buyPrice);
    kovrel::shapeAsNumberField(m_sellPrice);
    m_barCode = formEdit(m_formPanel, "edCompBarCod", kovrel::FieldKind::Text, 20);
    m_group = lookupCombo(m_formPanel, "cbCompGroup");
    m_manufacturer = lookupCombo(m_formPanel, "cbCompProizvodjac");
    m_active = named<QCheckBox>(m_formPanel, "checkComponentActive");
    // The active box is hidden, yet compFromForm still reads it and resetForm checks it, so a
    // component saved from an emptied form is active.
    m_active->setVisible(false);
    m_save = named<QPushButton>(m_formPanel, "btnSaveComponent");
    m_delete = named<QPushButton>(m_formPanel, "btnDeleteComponent");
    // Delete and history stay hidden until showInForm puts a stored component in the form, as both
    // need m_selectedId.
    m_delete->setVisible(false);
    m_print = named<QPushButton>(m_formPanel, "btnGroupPrint");
    m_history = named<QPushButton>(m_formPanel, "btnComponentHistory");
    m_history->setVisible(false);
    m_stocktake = named<QPushButton>(m_formPanel, "btnStocktake");
    m_stockReports = named<QPushButton>(m_formPanel, "btnStockReports");

    // The bar code caption is a LanguageLabel that sets its own text through applyLanguageTo, so
    // its entry below has no name and is never added to m_captions.
    auto *barCodeLabel = named<LanguageLabel>(m_formPanel, "Flabel5");
    barCodeLabel->setLanguageItem(LanguageLine::BarCode);
    // Three lines of fields, so the list below keeps the height: the name; the figures; the
    // choices. The Tab key goes through them line by line in the order they are typed.
    const struct {
        const char *label;
        LanguageLine line;
        QWidget *field;
        int row, column;
    } fields[] = {
        {"labelCompName", LanguageLine::Component, m_name, 0, 0},
        {"labelCount", LanguageLine::QuantityInStock, m_count, 1, 0},
        {"labelBuyPrice", LanguageLine::BuyPrice, m_buyPrice, 1, 2},
        {"labelSellPrice", LanguageLine::SellPrice, m_sellPrice, 1, 4},
        {"labelComponentGroup", LanguageLine::Group, m_group, 2, 0},
        {"Label25", LanguageLine::Manufacturer, m_manufacturer, 2, 2},
        {nullptr, LanguageLine::BarCode, m_barCode, 2, 4},
        {"labelCompMinStock", LanguageLine::MinimumStock, m_minStock, 3, 0},
        {"labelCompMaxStock", LanguageLine::MaximumStock, m_maxStock, 3, 2},
        {"labelCompWarrantyMonths", LanguageLine::WarrantyMonths, m_warrantyMonths, 3, 4}};
    auto *grid = new QGridLayout(m_formPanel);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(4);
    // Each label goes in the given column and its field one column to the right; the name field
    // spans columns 1 to 3, leaving column 4 of row 0 for the active box. Column 6 takes the spare
    // width so the fields stay at the left.
    for (const auto &f : fields) {
        QLabel *label = barCodeLabel;
        if (f.label) {
            label = named<QLabel>(m_formPanel, f.label);
            m_captions.append({label, f.line});
        }
        grid->addWidget(label, f.row, f.column);
        grid->addWidget(f.field, f.row, f.column + 1, 1, f.field == m_name ? 3 : 1);
    }
    grid->addWidget(m_active, 0, 4, 1, 2);
    grid->setColumnStretch(6, 1);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *button : {m_save, m_delete, m_print, m_history, m_stocktake, m_stockReports})
        buttons->addWidget(button);
    buttons->addStretch();
    // The button row sits under the four field rows and spans all seven grid columns.
    grid->addLayout(buttons, 4, 0, 1, 7);
    m_captions.append({m_save, LanguageLine::Save});
    m_captions.append({m_delete, LanguageLine::Delete});
    m_captions.append({m_print, LanguageLine::Print});
    m_captions.append({m_history, LanguageLine::StockHistory});
    m_captions.append({m_stocktake, LanguageLine::Stocktake});
    m_captions.append({m_stockReports, LanguageLine::StockReports});
    m_captions.append({m_active, LanguageLine::ActiveCaption});
}

void ComponentsArea::buildSearchBar() {
    m_searchPanel = named<QFrame>(this, "panelComponentSearch");
    m_searchText = named<QLineEdit>(m_searchPanel, "edComponentSearchString");
    kovrel::markAsSearchField(m_searchText);
    m_searchText->setMaxLength(150);
    m_searchField = lookupCombo(m_searchPanel, "cbComponentSearchField");
    m_searchGroup = lookupCombo(m_searchPanel, "cbComponentSearchGroupName");
    m_searchManufacturer = lookupCombo(m_searchPanel, "cbComponentSearchProizvodjac");
    m_quantityFilter = named<QCheckBox>(m_searchPanel, "checkComponentonentSearchCount");
    m_quantityLimit = named<QSpinBox>(m_searchPanel, "edComponentSearchCount");
    // The limit starts at 1 and can go from 1 to 10000; it matters only while the quantity box is
    // checked.
    m_quantityLimit->setRange(1, 10000);
    m_quantityLimit->setValue(1);
    m_searchActive = named<QCheckBox>(m_searchPanel, "checkComponentSearchActive");
    // Hidden but checked, so the list shows only active components; resetForm checks it again each
    // time.
    m_searchActive->setVisible(false);
    m_searchActive->setChecked(true);
    m_sort = lookupCombo(m_searchPanel, "cbComponentSearchSort");
    m_export = named<QPushButton>(m_searchPanel, "btnExportComponent");

    // Each caption followed by the controls it names.
    const struct {
        const char *label;
        LanguageLine line;
        QList<QWidget *> controls;
    } parts[] = {{"Label9", LanguageLine::Search, {m_searchField, m_searchText}},
                 {"Label10", LanguageLine::InGroup, {m_searchGroup}},
                 {"Label60", LanguageLine::Manufacturer, {m_searchManufacturer}},
                 {"Label11", LanguageLine::QuantityUpTo, {m_quantityFilter, m_quantityLimit}},
                 {"Label13", LanguageLine::SortBy, {m_sort}}};
    // Two rows: what to look for on the first, how to filter and sort on the second.
    auto *rows = new QVBoxLayout(m_searchPanel);
    rows->setContentsMargins(0, 0, 0, 0);
    auto *firstRow = new QHBoxLayout;
    auto *secondRow = new QHBoxLayout;
    rows->addLayout(firstRow);
    rows->addLayout(secondRow);
    int index = 0;
    for (const auto &part : parts) {
        // The first two parts (search field with text, and group) go on the first row, the rest on
        // the second.
        QHBoxLayout *bar = index++ < 2 ? firstRow : secondRow;
        auto *label = named<QLabel>(m_searchPanel, part.label);
        m_captions.append({label, part.line});
        bar->addWidget(label);
        for (QWidget *control : part.controls)
            bar->addWidget(control, control == m_searchText ? 1 : 0);
    }
    secondRow->addWidget(m_searchActive);
    secondRow->addWidget(m_export);
    secondRow->addStretch();
    m_captions.append({m_export, LanguageLine::Export});
    m_captions.append({m_searchActive, LanguageLine::ActiveCaption});
}

void ComponentsArea::buildGrid() {
    m_grid = named<QTableView>(this, "gridComponentList");
    // The model tells rows apart by component id and draws cells through cellData; it is a child
    // of the grid.
    m_model = new ComponentListModel([](const ComponentListRow &row) { return row.id; }, cellData,
                                     m_grid);
    m_model->setPageSize(pageSize);
    m_model->setColumns(listColumns());
    m_grid->setModel(m_model);
    // A failed page read is shown as an error message instead of leaving the list to fail
    // silently.
    connect(m_model, &PagedListModel::readFailed, this, &kovrel::showError);
    kovrel::setUpList(m_grid);
    for (int c = 0; c < int(std::size(gridColumns)); ++c)
        m_grid->setColumnWidth(c, gridColumns[c].width);
    addFittedGrid(m_grid);
    // MoveChooses: moving the current row with the keys also shows that row in the form.
    kovrel::chooseRowsBy(
        m_grid, [this](int row) { selectRow(row); }, kovrel::RowKeys::MoveChooses);
    // Enter in the search text runs the search and then chooses a found row through selectRow.
    kovrel::chooseFoundRowOnEnter(
        m_searchText, m_grid, [this] { runSearch(); }, [this](int row) { selectRow(row); });
}

void ComponentsArea::connectSearchBar() {
    // Typing goes to WorkArea::searchChanged, while the combos and check boxes below rerun the
    // search at once.
    connect(m_searchText, &QLineEdit::textChanged, this, &WorkArea::searchChanged);
    for (QComboBox *combo : {m_searchField, m_searchGroup, m_searchManufacturer, m_sort})
        connect(combo, &QComboBox::currentIndexChanged, this, &ComponentsArea::runSearch);
    for (QCheckBox *check : {m_quantityFilter, m_searchActive})
        connect(check, &QAbstractButton::clicked, this, &ComponentsArea::runSearch);
    // The limit is part of the filter only while its box is checked, so changing it otherwise
    // needs no new search.
    connect(m_quantityLimit, &QSpinBox::valueChanged, this, [this] {
        if (m_quantityFilter->isChecked())
            runSearch();
    });
    connect(m_save, &QPushButton::clicked, this, &ComponentsArea::saveComponent);
    connect(m_delete, &QPushButton::clicked, this, &ComponentsArea::deleteComponent);
    connect(m_print, &QPushButton::clicked, this, &ComponentsArea::printList);
    connect(m_history, &QPushButton::clicked, this, &ComponentsArea::showStockHistory);
    // Ctrl+H: the selected component's stock history.
    kovrel::pressButtonByKey(this, Qt::CTRL | Qt::Key_H, {m_history});
    connect(m_stocktake, &QPushButton::clicked, this, &ComponentsArea::openStocktake);
    connect(m_stockReports, &QPushButton::clicked, this, &ComponentsArea::openStockReports);
    // The function passed here returns the form to a new component: emptied, no list row selected,
    // focus on the name.
    kovrel::submitFormByKeys(m_formPanel, m_save, [this] {
        resetForm();
        m_grid->clearSelection();
        m_name->setFocus();
    });
    connect(m_export, &QPushButton::clicked, this, [this] {
        showExportMenu(m_export,
                       {m_grid, QStringLiteral("Component"), QStringLiteral("components")});
    });
}

void ComponentsArea::connectLookupLists() {
    // With no lookup cache the combos are neither filled nor kept up to date.
    if (!LookupCache::hasInstance())
        return;
    LookupCache &lookups = LookupCache::instance();
    // Each list change refills both the form's combo and the search bar's combo, whose first entry
    // is All.
    connect(&lookups, &LookupCache::groupsListChanged, this, &ComponentsArea::refillGroupCombos);
    connect(&lookups, &LookupCache::manufacturersListChanged, this,
            &ComponentsArea::refillManufacturerCombos);
    refillGroupCombos();
    refillManufacturerCombos();
}

void ComponentsArea::refillGroupCombos() {
    kovrel::fillLookupCombo(LookupCache::instance().groups(), m_group);
    kovrel::fillLookupCombo(LookupCache::instance().groups(), m_searchGroup,
                            kovrel::FirstEntry::All);
}

void ComponentsArea::refillManufacturerCombos() {
    kovrel::fillLookupCombo(LookupCache::instance().manufacturers(), m_manufacturer);
    kovrel::fillLookupCombo(LookupCache::instance().manufacturers(), m_searchManufacturer,
                            kovrel::FirstEntry::All);
}

void ComponentsArea::fillSortCombo() {
    // Filled once only; the captions come from componentSortChoices and are not rebuilt on
    // language change here.
    if (m_sort->count() > 0)
        return;
    // Adding items would emit currentIndexChanged and so run a search; openArea runs its own right
    // after.
    const QSignalBlocker blocker(m_sort);
    for (const SearchChoice &choice : componentSortChoices())
        m_sort->addItem(choice.caption);
    m_sort->setCurrentIndex(0);
}

void ComponentsArea::applyLanguage() {
    for (const auto &[widget, line] : m_captions) {
        if (auto *label = qobject_cast<QLabel *>(widget))
            label->setText(kovrel::lang(line));
        else if (auto *button = qobject_cast<QAbstractButton *>(widget))
            button->setText(kovrel::lang(line));
    }
    // The bar code caption and other LanguageLabels in the form translate themselves here, not
    // through m_captions.
    LanguageLabel::applyLanguageTo(m_formPanel);
    m_barCode->setToolTip(kovrel::lang(LanguageLine::ScanBarCodeHint));
    {
        // The entries' order must match ComponentFilter::SearchField: 0 no text search, 1 by name,
        // 2 by bar code. Signals are blocked so rebuilding the list starts no search.
        const QSignalBlocker blocker(m_searchField);
        m_searchField->clear();
        m_searchField->addItems({kovrel::allEntryText(),
                                 kovrel::lang(LanguageLine::ComponentColumn),
                                 kovrel::lang(LanguageLine::BarCode)});
        m_searchField->setCurrentIndex(0);
    }
    // Sets the header captions in the new language.
    m_model->setColumns(listColumns());
}

void ComponentsArea::resetForm() {
    kovrel::clearPanelEdits(m_formPanel);
    // -1 marks a new component: save inserts and delete does nothing.
    m_selectedId = -1;
    m_active->setChecked(true);
    m_searchActive->setChecked(true);
    m_delete->setVisible(false);
    m_history->setVisible(false);
}

QWidget *ComponentsArea::firstEntryField() const {
    return m_name;
}

// Order matters: the form is emptied, the sort combo is filled before runSearch reads it, then the
// manufacturer combo is set to its first entry with signals blocked.
void ComponentsArea::openArea() {
    resetForm();
    kovrel::showNotice(kovrel::lang(LanguageLine::ComponentsTitle));
    fillSortCombo();
    runSearch();
    {
        const QSignalBlocker blocker(m_manufacturer);
        m_manufacturer->setCurrentIndex(m_manufacturer->count() > 0 ? 0 : -1);
    }
    m_name->setFocus();
    m_barCode->clear();
}

// Turns the search bar into plain values for ComponentService.
ComponentFilter ComponentsArea::currentFilter() const {
    ComponentFilter filter;
    // An empty combo gives index -1; std::max maps it to 0, that is no text search, and likewise
    // to the first sort choice below.
    filter.searchField = std::max(0, m_searchField->currentIndex());
    filter.searchText = m_searchText->text();
    filter.groupId = kovrel::selectedComboId(m_searchGroup);
    filter.manufacturerId = kovrel::selectedComboId(m_searchManufacturer);
    // Left empty when unchecked, so no quantity limit; checked with 5, components with quantities
    // up to and including 5 are listed.
    if (m_quantityFilter->isChecked())
        filter.quantityLimit = m_quantityLimit->value();
    filter.activeOnly = m_searchActive->isChecked();
    filter.sortIndex = std::max(0, m_sort->currentIndex());
    return filter;
}

void ComponentsArea::runSearch() {
    // The filter is copied into the reader when runSearch runs, so later edits in the search bar
    // reach the list only through another runSearch.
    m_model->setPageReader([filter = currentFilter()](const ComponentListRow *after, int limit) {
        return service().listComponentsPage(filter, after, limit);
    });
}

void ComponentsArea::selectRow(int row) {
    // Rows outside the model are ignored, so a stale row number does nothing.
    if (row < 0 || row >= m_model->rowCount())
        return;
    const ComponentListRow item = m_model->rowAt(row);
    m_grid->selectRow(row);
    showInForm(item);
}

// Shows a component found by bar code as if its row had been chosen; the stamp is copied so a
// later save checks against it. Members not set here (group name, min and max stock, warranty
// months) keep ComponentListRow's defaults.
void ComponentsArea::showScannedComponent(const Component &component) {
    ComponentListRow item;
    item.id = component.id();
    item.name = component.name();
    item.quantity = component.quantity();
    item.buyPrice = component.buyPrice();
    item.sellPrice = component.sellPrice();
    item.groupId = component.groupId();
    item.manufacturerId = component.manufacturerId();
    item.active = component.active();
    item.barCode = component.barCode();
    item.stamp = component.stamp();
    showInForm(item);
}

void ComponentsArea::showInForm(const ComponentListRow &item) {
    kovrel::showNotice(kovrel::lang(LanguageLine::EditComponent));
    // From here on save updates this id instead of inserting.
    m_selectedId = item.id;
    m_name->setText(item.name);
    m_count->setText(QString::number(item.quantity));
    m_barCode->setText(item.barCode);
    m_buyPrice->setText(kovrel::numberToEditText(item.buyPrice));
    m_sellPrice->setText(kovrel::numberToEditText(item.sellPrice));
    m_minStock->setText(QString::number(item.minStock));
    m_maxStock->setText(QString::number(item.maxStock));
    m_warrantyMonths->setText(QString::number(item.warrantyMonths));
    m_active->setChecked(item.active);
    // The stamp the row had when read; save and delete send it back so a change made elsewhere
    // since is detected.
    Session::instance().rememberRowStamp(rowStampTable, item.stamp);
    kovrel::selectComboObject(m_group, item.groupId);
    // A manufacturer id of 0 or less selects the combo's first entry, if it has one.
    if (item.manufacturerId > 0)
        kovrel::selectComboObject(m_manufacturer, item.manufacturerId);
    else if (m_manufacturer->count() > 0)
        m_manufacturer->setCurrentIndex(0);
    m_delete->setVisible(true);
    m_history->setVisible(true);
}

// Another workstation changed or deleted the row: show its current data and stamp. The
// edited component is found again by id, as sorting may have moved it.
void ComponentsArea::rereadKeepingPosition() {
    // The current list row, or 0 with none, is only a hint where to look; rowAfterReload searches
    // for m_selectedId.
    const int position = m_grid->currentIndex().isValid() ? m_grid->currentIndex().row() : 0;
    runSearch();
    const int row = m_model->rowAfterReload(m_selectedId, position);
    // A negative row means the component is no longer listed, so the form goes back to a new
    // component.
    if (row < 0) {
        resetForm();
        return;
    }
    m_grid->setCurrentIndex(m_model->index(row, 0));
    selectRow(row);
}

// What only the form knows: the numbers typed read as numbers. The name and the group are the
// service's rules, shown as it refuses the save.
bool ComponentsArea::formIsValid() {
    // Stops at the first field that fails, so only that field's message is shown.
    return kovrel::requireInteger(m_count) && kovrel::requireNumber(m_buyPrice) &&
           kovrel::requireNumber(m_sellPrice) && kovrel::requireInteger(m_minStock) &&
           kovrel::requireInteger(m_maxStock) && kovrel::requireInteger(m_warrantyMonths);
}

Component ComponentsArea::compFromForm() const {
    Component comp;
    comp.setName(m_name->text());
    // toInt is safe to use here because formIsValid has already required whole numbers in these
    // fields.
    comp.setQuantity(m_count->text().toInt());
    comp.setBuyPrice(kovrel::toNumber(m_buyPrice->text()));
    comp.setSellPrice(kovrel::toNumber(m_sellPrice->text()));
    comp.setGroupId(kovrel::selectedComboId(m_group));
    comp.setManufacturerId(kovrel::selectedComboId(m_manufacturer));
    comp.setActive(m_active->isChecked());
    // Trimmed so surrounding spaces never become part of a stored bar code; the service never
    // compares an empty one.
    comp.setBarCode(m_barCode->text().trimmed());
    comp.setMinStock(m_minStock->text().toInt());
    comp.setMaxStock(m_maxStock->text().toInt());
    comp.setWarrantyMonths(m_warrantyMonths->text().toInt());
    return comp;
}

// Nothing is written unless every number field reads as a number.
void ComponentsArea::saveComponent() {
    if (!formIsValid())
        return;
    Component comp = compFromForm();
    runScreenWrite(
        [&] {
            LanguageLine doneLine = LanguageLine::NewComponentSaved;
            if (m_selectedId == -1) {
                // A new row gets a fresh random stamp; an update sends the stamp remembered in
                // showInForm so the service can refuse a row changed since.
                comp.setStamp(kovrel::nextRandomStamp());
                service().insertComponent(comp);
            } else {
                comp.setId(m_selectedId);
                comp.setStamp(Session::instance().rememberedRowStamp(rowStampTable));
                service().updateComponent(comp);
                doneLine = LanguageLine::DataSaved;
            }
            // openArea empties the form and reruns the search, and it shows its own title notice,
            // so the saved or new message must follow it to stay visible.
            openArea();
            kovrel::showNotice(kovrel::lang(doneLine));
        },
        [&] { rereadKeepingPosition(); });
}

void ComponentsArea::deleteComponent() {
    // Nothing happens with no component in the form or when the user answers no.
    if (m_selectedId == -1 ||
        !Dialogs::current().askYesNo(kovrel::lang(LanguageLine::QuestionDeleteRow),
                                     Dialogs::Question::Destructive))
        return;
    runScreenWrite(
        [&] {
            // The service refuses a component still used by a receipt, sale or configuration, and
            // checks the remembered stamp.
            service().deleteComponent(m_selectedId,
                                      Session::instance().rememberedRowStamp(rowStampTable));
            openArea();
            kovrel::showNotice(kovrel::lang(LanguageLine::ComponentDeleted));
        },
        [&] { rereadKeepingPosition(); });
}

// The selected component's movements; a receipt or sale chosen there opens on its screen.
void ComponentsArea::showStockHistory() {
    // Needs a stored component; the dialog is given its id and the name in the form.
    if (m_selectedId == -1)
        return;
    StockHistoryDialog history(m_selectedId, m_name->text(), this);
    if (Dialogs::current().execDialog(history) != QDialog::Accepted)
        return;
    const auto chosen = history.chosenDocument();
    if (!chosen)
        return;
    // Only receipts and sales are opened; any other chosen kind is ignored.
    if (chosen->kind == stockledger::DocumentKind::Receipt)
        emit receiptOpenRequested(chosen->id);
    else if (chosen->kind == stockledger::DocumentKind::Sale)
        emit saleOpenRequested(chosen->id);
}

// Counting the stock; the list shows the stock the count left.
void ComponentsArea::openStocktake() {
    // The list is reread whatever the dialog returns, as the count may have changed stock.
    StocktakeDialog stocktake(this);
    Dialogs::current().execDialog(stocktake);
    rereadKeepingPosition();
}

// Reports only read, so the list is not reread afterwards.
void ComponentsArea::openStockReports() {
    StockReportsDialog stockReports(this);
    Dialogs::current().execDialog(stockReports);
}

// The list as it stands, filter and order included, every row; the screen stays as it is.
void ComponentsArea::printList() {
    // Reads every row of the list under the current filter and order; the screen's list and form
    // are left as they are.
    previewReport([this] {
        QList<QVariantList> rows;
        for (const ComponentListRow &row : m_model->everyRow())
            rows << QVariantList{row.name, row.quantity, row.buyPrice, row.sellPrice,
                                 row.groupName};
        return PreparedReport::of(
            componentListReport(shopLogo(Session::instance().folders().program)),
            ReportData({"Comp_name", "Number", "Buy_price", "Sell_price", "Group_name"}, rows));
    });
}

QAbstractButton *ComponentsArea::formSaveButton() const {
    return m_save;
}
