/*
 * Builds and runs the screen where a new sale is entered and where a stored sale is shown,
 * changed, deleted, printed or returned. The same screen also makes, loads, deletes and toggles
 * named configurations of components. The constructor assembles panels whose widgets are kept as
 * members, and connectControls wires row, tax, instalment and button signals to slots. Those slots
 * read the screen, ask SaleCalculator for totals and show the result. enterLayout resets the sale
 * state and picks the sale or configuration layout, and showStoredSale then fills the fields from
 * a SaleDocument. Saving gathers the screen into a SaleDocument through saleFromScreen, asks the
 * clerk's confirmations and hands the document to SaleService.
 */
#include "sales/SaleArea.h"

#include "catalogue/ComponentService.h"
#include "catalogue/CustomerDialog.h"
#include "controls/LcdLabel.h"
#include "controls/RebateMarker.h"
#include "controls/SaleRowBox.h"
#include "controls/SellLabel.h"
#include "core/AmountFormat.h"
#include "core/Errors.h"
#include "core/InitFile.h"
#include "core/Numbers.h"
#include "core/ProgramSettings.h"
#include "data/Component.h"
#include "data/ComponentChoice.h"
#include "data/LookupCache.h"
#include "data/Session.h"
#include "lang/LanguageLine.h"
#include "lang/LanguageTable.h"
#include "print/DocumentPrinting.h"
#include "sales/ConfigurationService.h"
#include "sales/CreditNoteDialog.h"
#include "sales/CreditNoteService.h"
#include "sales/InstalmentsDialog.h"
#include "sales/InvoiceNumberDialog.h"
#include "sales/QuickComponentSearch.h"
#include "sales/SaleRowPanel.h"
#include "sales/SaleService.h"
#include "sales/SerialNumbersDialog.h"
#include "ui/Dialogs.h"
#include "ui/LanguageLabel.h"
#include "ui/Messages.h"
#include "ui/WidgetHelpers.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

// Reads the installation's tax settings from the init file again on each call. The stored mode
// number is clamped into 0..2 before the cast, so a stored 7 gives mode 2 and a stored -1 gives
// mode 0.
TaxSettings taxSettingsOfInstallation() {
    const InitSettings &settings = initSettings();
    TaxSettings tax;
    tax.mode = static_cast<TaxMode>(std::clamp(settings.taxMode, 0, 2));
    tax.rebateBeforeTax = settings.swapRebateAndTax;
    tax.vatAddedMarker = settings.vatAddedMarker;
    return tax;
}

namespace {

// A row's entries, read through the connection of the moment whenever they are needed.
ChoiceListSource componentEntries(int groupId, bool makerBeforeName) {
    // Each call builds a new ComponentChoice on the session's database of that moment, so the
    // source never holds on to a connection. The any-component row id is turned into everyGroup,
    // so such rows list components of every group.
    const auto choice = [groupId, makerBeforeName] {
        return ComponentChoice(
            Session::instance().db(),
            groupId == SaleRowSource::anyComponentRow ? ComponentChoice::everyGroup : groupId,
            makerBeforeName);
    };
    // Every member of the source goes through choice(), so each count, read or search queries
    // again rather than keeping earlier results.
    ChoiceListSource source;
    source.count = [choice] { return choice().count(); };
    source.read = [choice](int offset, int limit) { return choice().read(offset, limit); };
    source.positionOf = [choice](int id) { return choice().positionOf(id); };
    source.positionBefore = [choice](const QString &typed) {
        return choice().positionBefore(typed);
    };
    source.firstWithWords = [choice](const QStringList &words) {
        return choice().firstWithWords(words);
    };
    return source;
}

// Registry key that holds the VAT percent last entered on a new sale. prepareVatField reads it and
// rememberVatPercent writes it.
const QString vatRegistryValue = QStringLiteral("vatProcAmount");
// Longest text each customer field accepts.
constexpr int customerFieldLength = 50;
// Compared with defaultTaxPercent from the init file. When the setting equals this value, no
// default is written into the turnover-tax or VAT edit.
constexpr double noDefaultTax = -1234;

using kovrel::named;

// The calculator carries the current tax settings and formats its amounts with the program's
// amount format. enterLayout builds it again, so a changed init file takes effect with the next
// sale.
SaleCalculator calculatorOfInstallation() {
    return SaleCalculator(taxSettingsOfInstallation(),
                          [](double amount) { return kovrel::formatAmount(amount); });
}

QString editTextOf(double value) {
    return kovrel::numberToEditText(value);
}

// A stored tax: its percentage when one was stored, else the amount as entered.
std::pair<QString, bool> storedTaxInput(double percent, double amount) {
    // A nonzero percent wins. Percent 0 with amount 15 gives the edit text of 15 and false, and
    // showStoredTaxes leaves the paired check box unchecked for it.
    if (percent != 0)
        return {editTextOf(percent), true};
    return {editTextOf(amount), false};
}

// A tax edit capped at 90 pixels wide, shared by every tax line of the totals column.
QLineEdit *shortEdit(QWidget *parent, const char *name) {
    auto *edit = named<QLineEdit>(parent, name);
    edit->setMaximumWidth(90);
    return edit;
}

} // namespace

// m_rows must exist, and buildCommentAndInstalments must run, before buildCustomerPanel and
// buildTotalsColumn, because those two place m_commentBox and m_instalmentBox in their layouts.
// setSaleLayout(true) leaves the sale widgets showing until enterLayout picks a screen.
SaleArea::SaleArea(QWidget *parent)
    : WorkArea(QStringLiteral("panelOut"), Screen::NewSale, std::nullopt, parent),
      m_calculator(calculatorOfInstallation()) {
    m_rows = new SaleRowPanel(this);
    auto *bottom = new QHBoxLayout;
    buildCommentAndInstalments();
    bottom->addWidget(buildCustomerPanel(), 1);
    bottom->addWidget(buildConfigurationPanel(), 1);
    bottom->addWidget(buildTotalsColumn());

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(3);
    layout->addWidget(buildTopPanel());
    layout->addWidget(m_rows, 1);
    layout->addLayout(bottom);
    layout->addWidget(buildButtons());

    m_serials = new SerialNumbersDialog(this);
    m_instalmentDialog = new InstalmentsDialog(this);
    // The invoice dialog gets a factory rather than a service, so each use opens a SaleService on
    // the connection and user of that moment.
    m_invoiceDialog = new InvoiceNumberDialog(
        [] { return SaleService(Session::instance().db(), Session::currentUserId()); }, this);
    connectControls();
    connectKeys();
    connectLookupLists();
    setSaleLayout(true);
}

// A LanguageLabel remembers its line, so LanguageLabel::applyLanguageTo can translate it again
// when the language changes. The text is also set now for the first showing.
QLabel *SaleArea::caption(QWidget *parent, const char *name, LanguageLine line) {
    auto *label = named<LanguageLabel>(parent, name);
    label->setLanguageItem(line);
    label->setText(kovrel::lang(line));
    return label;
}

QFrame *SaleArea::buildTopPanel() {
    m_top = named<QFrame>(this, "panTopConfig");
    m_configChoice = named<QComboBox>(m_top, "cbOutImeKofiguracije");
    m_configChoice->setMinimumContentsLength(30);
    m_configChoice->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_configChoiceCaption =
        caption(m_top, "labOutKonfiguracija", LanguageLine::ConfigurationCaption);
    m_configName = named<QLineEdit>(m_top, "edOutImeKonfiguracije");
    m_configName->setMaxLength(50);
    m_configName->setMinimumWidth(250);
    m_configNameCaption = caption(m_top, "labOutImeKonfiguracije", LanguageLine::ConfigurationName);
    m_quickSearch = new QuickComponentSearch(this, m_top);
    m_quickSearch->setMinimumWidth(180);
    // The finder runs once per search. It passes the cached manufacturer list when a LookupCache
    // exists, or an empty list otherwise, and asks for at most shownRows results.
    m_quickSearch->setFinder([](const QString &text) {
        const LookupList manufacturers =
            LookupCache::hasInstance() ? LookupCache::instance().manufacturers() : LookupList();
        return ComponentService(Session::instance().db())
            .findComponentsForSale(text, manufacturers, QuickComponentSearch::shownRows);
    });
    m_barcode = named<QPushButton>(m_top, "btnOutBarKod");
    m_barcode->setFocusPolicy(Qt::NoFocus);
    // Buttons and check boxes that take their text from a language line are collected in
    // m_captions, and applyLanguage sets their texts from that list.
    m_captions.append({m_barcode, LanguageLine::BarCode});

    auto *layout = new QHBoxLayout(m_top);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_configChoiceCaption);
    layout->addWidget(m_configChoice);
    layout->addWidget(m_configNameCaption);
    layout->addWidget(m_configName);
    layout->addWidget(m_quickSearch, 1);
    layout->addWidget(m_barcode);
    return m_top;
}

QFrame *SaleArea::buildCustomerPanel() {
    m_customerPanel = named<QFrame>(this, "panelOutCustomer");
    // Every customer field gets the same length cap and text field kind. resetSaleFields clears
    // them together through clearPanelEdits on m_customerPanel.
    const auto edit = [this](const char *name) {
        auto *field = named<QLineEdit>(m_customerPanel, name);
        field->setMaxLength(customerFieldLength);
        kovrel::setFieldKind(field, kovrel::FieldKind::Text);
        return field;
    };
    m_customer = edit("edOutCustomer");
    m_address = edit("edOutCustomerAddress");
    m_city = edit("edOutCustomerCity");
    m_phone = edit("edOutCustomerPhone");
    m_vatNumber = edit("edOutCustomerVATNumber");
    m_domesticTaxNumber = edit("edOutCustomerPDVNumber");
    m_customerList = named<QPushButton>(m_customerPanel, "btnOutCustomerList");
    m_customerList->setText(QStringLiteral("..."));
    m_customerList->setFixedWidth(28);
    m_saleDate = named<QDateEdit>(m_customerPanel, "dtOutEnter");
    m_dueDate = named<QDateEdit>(m_customerPanel, "dtOutDatePayed");
    for (QDateEdit *date : {m_saleDate, m_dueDate}) {
        date->setCalendarPopup(true);
        date->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
        date->setMinimumWidth(110);
    }
    m_paid = named<QCheckBox>(m_customerPanel, "checkOutPayed");
    m_captions.append({m_paid, LanguageLine::PaidCaption});

    // Two columns of fields keep the panel low, so the sale rows get the height.
    auto *grid = new QGridLayout(m_customerPanel);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(2);
    auto *customerLine = new QHBoxLayout;
    customerLine->addWidget(m_customer);
    customerLine->addWidget(m_customerList);
    m_vatNumberCaption = caption(m_customerPanel, "Flabel9", LanguageLine::VatNumber);
    auto *saleDateLine = new QHBoxLayout;
    saleDateLine->addWidget(m_saleDate);
    saleDateLine->addWidget(m_paid);
    // Puts the caption in the given column and the widget in the next column. When a line of
    // widgets is passed, the line is placed instead and the widget argument is ignored.
    const auto field = [&](int row, int column, QLabel *label, QWidget *widget,
                           QLayout *line = nullptr) {
        grid->addWidget(label, row, column);
        if (line)
            grid->addLayout(line, row, column + 1);
        else
            grid->addWidget(widget, row, column + 1);
    };
    field(0, 0, caption(m_customerPanel, "Flabel4", LanguageLine::Customer), nullptr, customerLine);
    field(1, 0, caption(m_customerPanel, "Flabel5", LanguageLine::Address), m_address);
    field(2, 0, caption(m_customerPanel, "Flabel6", LanguageLine::City), m_city);
    field(3, 0, caption(m_customerPanel, "Flabel7", LanguageLine::Phone), m_phone);
    field(0, 2, m_vatNumberCaption, m_vatNumber);
    field(1, 2, caption(m_customerPanel, "Flabel10", LanguageLine::PdvNumber), m_domesticTaxNumber);
    field(2, 2, caption(m_customerPanel, "Flabel11", LanguageLine::SaleDate), nullptr,
          saleDateLine);
    field(3, 2, caption(m_customerPanel, "Flabel12", LanguageLine::PaymentDuePrefix), m_dueDate);
    // Columns 1 and 3 hold the fields and take the extra width. The comment box spans all four
    // columns on row 4, and row 5 takes the leftover height.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    grid->addWidget(m_commentBox, 4, 0, 1, 4);
    grid->setRowStretch(5, 1);
    return m_customerPanel;
}

// The comment goes below the customer, the instalments below the total.
void SaleArea::buildCommentAndInstalments() {
    // Both boxes are only made here. buildCustomerPanel places the comment box in its grid, and
    // buildTotalsColumn places the instalment box.
    m_commentBox = new QWidget(this);
    auto *commentLayout = new QVBoxLayout(m_commentBox);
    commentLayout->setContentsMargins(0, 0, 0, 0);
    commentLayout->setSpacing(1);
    m_comment = named<QPlainTextEdit>(m_commentBox, "memoOutComment");
    m_comment->setMaximumHeight(40);
    commentLayout->addWidget(caption(m_commentBox, "labOutComment", LanguageLine::Comment));
    commentLayout->addWidget(m_comment);
    // One line of the layout: the caption beside the memo.
    commentLayout->setDirection(QBoxLayout::LeftToRight);

    m_instalmentBox = new QWidget(this);
    auto *instalments = new QGridLayout(m_instalmentBox);
    instalments->setContentsMargins(0, 0, 0, 0);
    instalments->setVerticalSpacing(1);
    m_instalmentCount = named<QSpinBox>(m_instalmentBox, "edOutBrojRata");
    // The upper bound is the schedule's own maximum, so a count passed to changeInstalmentCount
    // stays within what InstalmentSchedule takes.
    m_instalmentCount->setRange(0, InstalmentSchedule::maxInstalments);
    m_instalmentList = named<QListWidget>(m_instalmentBox, "lbOutBrojRata");
    m_instalmentList->setFont(QFont(QStringLiteral("Courier New"), 9));
    m_instalmentList->setMinimumHeight(40);
    m_instalmentList->setMaximumHeight(90);
    instalments->addWidget(caption(m_instalmentBox, "Label57", LanguageLine::NumberOfInstalments),
                           0, 0);
    instalments->addWidget(m_instalmentCount, 0, 1);
    instalments->setColumnStretch(2, 1);
    instalments->addWidget(m_instalmentList, 1, 0, 1, 3);
}

QFrame *SaleArea::buildTaxPanels() {
    auto *holder = new QFrame(this);
    auto *layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    // Each call makes one tax edit and, when a check box name is given, its box, and registers
    // them in m_taxEdits and m_taxChecks. Every later loop over tax fields works from these two
    // lists, not from the panels.
    const auto taxLine = [this](QFrame *panel, QGridLayout *grid, int row, TaxField field,
                                const char *editName, const char *checkName) {
        QLineEdit *edit = shortEdit(panel, editName);
        m_taxEdits.append({field, edit});
        grid->addWidget(edit, row, 0);
        if (checkName) {
            auto *check = named<QCheckBox>(panel, checkName);
            m_taxChecks.append({field, check});
            grid->addWidget(check, row, 1);
        }
    };

    // There is one panel per tax mode, and showTaxPanelOfMode shows only the panel of the current
    // mode.
    m_noVat = named<QFrame>(holder, "panNoVAT");
    auto *noVat = new QGridLayout(m_noVat);
    noVat->setContentsMargins(0, 0, 0, 0);
    taxLine(m_noVat, noVat, 0, TaxField::TurnoverTax, "edOutPorezNaPromet", "checkPorezProcenat");
    taxLine(m_noVat, noVat, 1, TaxField::Rebate, "edOutRabat", "checkPorezRabat");

    m_vat = named<QFrame>(holder, "panVat");
    auto *vat = new QGridLayout(m_vat);
    vat->setContentsMargins(0, 0, 0, 0);
    vat->addWidget(caption(m_vat, "Label63", LanguageLine::VatPercent), 0, 1);
    // The VAT rate gets no check box, so taxInputs passes it on as text alone.
    taxLine(m_vat, vat, 0, TaxField::VatRate, "edVatProcAmount", nullptr);
    vat->addWidget(caption(m_vat, "Label64", LanguageLine::Vat), 1, 0);
    // The VAT amount and the amount less VAT are labels, not inputs. showTotals fills them from
    // the calculator, and showStoredTaxes fills the VAT amount for a stored sale.
    m_vatAmount = named<QLabel>(m_vat, "labVatAmount");
    vat->addWidget(m_vatAmount, 1, 1);
    vat->addWidget(caption(m_vat, "Label65", LanguageLine::AmountLessVat), 2, 0);
    m_totalLessVat = named<QLabel>(m_vat, "labTotalLessVat");
    vat->addWidget(m_totalLessVat, 2, 1);

    m_gstPst = named<QFrame>(holder, "panGSTPST");
    auto *gstPst = new QGridLayout(m_gstPst);
    gstPst->setContentsMargins(0, 0, 0, 0);
    taxLine(m_gstPst, gstPst, 0, TaxField::Gst, "edOutGST", "checkOutGST");
    taxLine(m_gstPst, gstPst, 1, TaxField::Pst, "edOutPST", "checkOutPST");
    taxLine(m_gstPst, gstPst, 2, TaxField::Discount, "edOutDiscount", "checkOutDiscount");

    for (QFrame *panel : {m_noVat, m_vat, m_gstPst})
        layout->addWidget(panel);
    return holder;
}

QWidget *SaleArea::buildTotalsColumn() {
    auto *column = named<QFrame>(this, "FlatPanel2");
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(buildTaxPanels());

    auto *figures = new QGridLayout;
    m_amountBeforeTaxCaption = caption(column, "Label55", LanguageLine::Subtotal);
    m_amountBeforeTax = named<QLabel>(column, "labIznosBezPoreza");
    m_buyValueCaption = caption(column, "Label58", LanguageLine::BuyPrice);
    m_buyValue = named<QLabel>(column, "labKupovnaSuma");
    for (QLabel *figure : {m_amountBeforeTax, m_buyValue})
        figure->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    figures->addWidget(m_amountBeforeTaxCaption, 0, 0);
    figures->addWidget(m_amountBeforeTax, 0, 1);
    figures->addWidget(m_buyValueCaption, 1, 0);
    figures->addWidget(m_buyValue, 1, 1);
    layout->addLayout(figures);

    m_total = new LcdLabel(column);
    // configureAsSaleTotal sets the look of the display, and showTotals pads the total text to its
    // characterCount.
    LcdLabel::configureAsSaleTotal(*m_total);
    layout->addWidget(m_total, 0, Qt::AlignRight);
    layout->addWidget(m_instalmentBox, 1);
    return column;
}

QFrame *SaleArea::buildConfigurationPanel() {
    // This panel is shown only on the configuration screen. Its list receives every configuration,
    // with those not offered for sale in grey, as fillConfigurationLists fills it.
    m_configPanel = named<QFrame>(this, "panelBrisiKonfiguraciju");
    m_configToDelete = named<QComboBox>(m_configPanel, "cboutBrisiKonfiguraciju");
    m_configToDelete->setMinimumContentsLength(24);
    m_configToDelete->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_deleteConfig = named<QPushButton>(m_configPanel, "btnDeleteKonfiguraca");
    m_toggleConfig = named<QPushButton>(m_configPanel, "btnDeactivateConfiguration");
    m_captions.append({m_deleteConfig, LanguageLine::Delete});
    m_captions.append({m_toggleConfig, LanguageLine::DeActivate});
    auto *layout = new QGridLayout(m_configPanel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(caption(m_configPanel, "Label32", LanguageLine::ConfigurationToDelete), 0, 0,
                      1, 3);
    layout->addWidget(m_configToDelete, 1, 0);
    layout->addWidget(m_deleteConfig, 1, 1);
    layout->addWidget(m_toggleConfig, 1, 2);
    layout->setColumnStretch(3, 1);
    return m_configPanel;
}

QFrame *SaleArea::buildButtons() {
    auto *bar = named<QFrame>(this, "FlatPanel4");
    m_save = named<QPushButton>(bar, "btnOutProdaj");
    m_print = named<QPushButton>(bar, "btnOutPrint");
    m_delete = named<QPushButton>(bar, "btnDeleteOut");
    m_return = named<QPushButton>(bar, "btnOutReturn");
    m_serialButton = named<QPushButton>(bar, "btnSerialNumbers");
    m_newSale = named<QPushButton>(bar, "btnOutNew");
    m_createConfig = named<QPushButton>(bar, "btnOutSnimiKonfiguraciju");
    m_proForma = named<QCheckBox>(bar, "checkOutPredracun");
    m_captions.append({m_save, LanguageLine::Save});
    m_captions.append({m_print, LanguageLine::Print});
    m_captions.append({m_delete, LanguageLine::Delete});
    m_captions.append({m_return, LanguageLine::ReturnGoods});
    m_captions.append({m_serialButton, LanguageLine::SerialNo});
    m_captions.append({m_createConfig, LanguageLine::CreateConfiguration});
    m_captions.append({m_proForma, LanguageLine::ProFormaInvoice});
    m_save->setDefault(false);
    auto *column = new QVBoxLayout(bar);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(1);
    auto *layout = new QHBoxLayout;
    column->addLayout(layout);
    // The action buttons and the pro-forma box run left to right, and the stretch pushes the
    // new-sale button to the far right.
    for (QWidget *w :
         QList<QWidget *>{static_cast<QWidget *>(m_save), static_cast<QWidget *>(m_createConfig),
                          static_cast<QWidget *>(m_print), static_cast<QWidget *>(m_delete),
                          static_cast<QWidget *>(m_return), static_cast<QWidget *>(m_serialButton),
                          static_cast<QWidget *>(m_proForma)})
        layout->addWidget(w);
    layout->addStretch();
    layout->addWidget(m_newSale);

    // The keys of a sale, always in sight, so a sale needs no mouse.
    m_keysHint = named<QLabel>(bar, "labOutKeys");
    m_keysHint->setWordWrap(true);
    QFont small = m_keysHint->font();
    // The hint uses ninety percent of the inherited font size and the placeholder colour.
    small.setPointSizeF(small.pointSizeF() * 0.9);
    m_keysHint->setFont(small);
    m_keysHint->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(m_keysHint);
    return bar;
}

// Ctrl+S sells (or stores the configuration), Ctrl+P prints, Ctrl+N starts a new sale and
// Ctrl+L opens the customer list, wherever the focus is on this screen.
void SaleArea::connectKeys() {
    // pressButtonByKey takes a list of buttons for one key. Ctrl+S names both save and
    // create-configuration, and setSaleLayout shows only one of them at a time.
    kovrel::pressButtonByKey(this, Qt::CTRL | Qt::Key_S, {m_save, m_createConfig});
    kovrel::pressButtonByKey(this, Qt::CTRL | Qt::Key_P, {m_print});
    // Ctrl+R goes to the return button. returnGoods does nothing unless a stored sale is open.
    kovrel::pressButtonByKey(this, Qt::CTRL | Qt::Key_R, {m_return});
    kovrel::pressButtonByKey(this, Qt::CTRL | Qt::Key_N, {m_newSale});
    kovrel::pressButtonByKey(this, Qt::CTRL | Qt::Key_L, {m_customerList});
    // Ctrl+E moves to the quick search and selects its text, so typing replaces the last search.
    // WidgetWithChildrenShortcut keeps this key to this area.
    auto *search = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_E), this);
    search->setContext(Qt::WidgetWithChildrenShortcut);
    connect(search, &QShortcut::activated, this, [this] {
        m_quickSearch->setFocus(Qt::ShortcutFocusReason);
        m_quickSearch->selectAll();
    });
    // In a text field Ctrl+Z undoes the typing, as everywhere; elsewhere it takes back a row.
    auto *undo = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z), this);
    undo->setContext(Qt::WidgetWithChildrenShortcut);
    connect(undo, &QShortcut::activated, this, &SaleArea::takeBackLastRowStep);
}

void SaleArea::connectControls() {
    // componentChosen feeds two slots in connection order: chooseComponent fills the row first,
    // then the lambda below marks the sale as changed by the user. amountChanged likewise
    // recomputes and then marks.
    connect(m_rows, &SaleRowPanel::componentChosen, this, &SaleArea::chooseComponent);
    connect(m_quickSearch, &QuickComponentSearch::componentPicked, this,
            &SaleArea::addSearchedComponent);
    connect(m_rows, &SaleRowPanel::amountChanged, this, &SaleArea::recalculateSaleTotals);
    connect(m_rows, &SaleRowPanel::componentChosen, this, [this] { m_changedByUser = true; });
    connect(m_rows, &SaleRowPanel::amountChanged, this, [this] { m_changedByUser = true; });
    connect(m_barcode, &QPushButton::clicked, this, &WorkArea::barcodeEntryRequested);
    connect(m_customerList, &QPushButton::clicked, this, &SaleArea::chooseCustomer);
    connect(m_paid, &QCheckBox::toggled, this, &SaleArea::updateDueDate);
    // The VAT rate edit goes through rememberVatPercent, which stores the typed rate and then
    // recalculates. The other tax edits recalculate directly when editing finishes.
    for (const auto &[field, edit] : std::as_const(m_taxEdits)) {
        if (field == TaxField::VatRate)
            connect(edit, &QLineEdit::editingFinished, this, &SaleArea::rememberVatPercent);
        else
            connect(edit, &QLineEdit::editingFinished, this, &SaleArea::recalculateSaleTotals);
    }
    for (const auto &[field, box] : std::as_const(m_taxChecks)) {
        // toggled fires on any change, so the caption also follows boxes set by code, such as
        // those set by showStoredTaxes.
        connect(box, &QCheckBox::toggled, this,
                [field, box](bool checked) { box->setText(taxCheckBoxCaption(field, checked)); });
        // Only a click by the user recomputes; code setting the boxes does not.
        connect(box, &QCheckBox::clicked, this, &SaleArea::recalculateSaleTotals);
    }
    // A new sale date moves the instalment dates only. The sale total stays as it is.
    connect(m_saleDate, &QDateEdit::dateChanged, this, [this] { recalculateInstalments(); });
    connect(m_instalmentCount, &QSpinBox::valueChanged, this, &SaleArea::changeInstalmentCount);
    // itemChanged also fires when showInstalments sets check states, and takeInstalmentCheck skips
    // those through m_fillingInstalments.
    connect(m_instalmentList, &QListWidget::itemChanged, this, &SaleArea::takeInstalmentCheck);
    connect(m_instalmentList, &QListWidget::itemActivated, this, &SaleArea::editInstalment);
    // activated fires only on a choice made by the user. Code that resets a list to index 0 or
    // selects a stored configuration therefore loads no lines.
    connect(m_configChoice, &QComboBox::activated, this,
            [this] { loadConfiguration(m_configChoice); });
    connect(m_configToDelete, &QComboBox::activated, this,
            [this] { loadConfiguration(m_configToDelete); });
    connect(m_save, &QPushButton::clicked, this, &SaleArea::saveSale);
    connect(m_print, &QPushButton::clicked, this, &SaleArea::printSale);
    connect(m_delete, &QPushButton::clicked, this, &SaleArea::deleteSale);
    connect(m_return, &QPushButton::clicked, this, &SaleArea::returnGoods);
    connect(m_serialButton, &QPushButton::clicked, this, &SaleArea::showSerialNumbers);
    // A new sale is asked of the owner through workAreaRequested, with this area's object name.
    connect(m_newSale, &QPushButton::clicked, this,
            [this] { emit workAreaRequested(objectName(), Screen::NewSale, LanguageLine::Sale); });
    connect(m_createConfig, &QPushButton::clicked, this, &SaleArea::createConfiguration);
    connect(m_deleteConfig, &QPushButton::clicked, this, &SaleArea::deleteConfiguration);
    connect(m_toggleConfig, &QPushButton::clicked, this, &SaleArea::toggleConfiguration);
}

// Changed groups take the rows away; changed components refill them when the area opens next.
void SaleArea::connectLookupLists() {
    // Without a LookupCache nothing is followed. The rows are then rebuilt only while the panel
    // has none.
    if (!LookupCache::hasInstance())
        return;
    connect(&LookupCache::instance(), &LookupCache::groupsListChanged, this, [this] {
        // Rows are dropped at once, so no row keeps a changed group. m_rowsChanged makes the next
        // rebuildRowsWhenChanged build them again.
        m_rows->dropRows();
        m_rowsChanged = true;
    });
    connect(&LookupCache::instance(), &LookupCache::componentsListChanged, this,
            [this] { m_rowsChanged = true; });
}

void SaleArea::applyLanguage() {
    LanguageLabel::applyLanguageTo(this);
    // The cast to QAbstractButton covers the push buttons and the paid and pro-forma check boxes.
    // Entries of any other widget type are skipped.
    for (const auto &[widget, line] : std::as_const(m_captions))
        if (auto *button = qobject_cast<QAbstractButton *>(widget))
            button->setText(kovrel::lang(line));
    m_barcode->setToolTip(kovrel::lang(LanguageLine::ScanBarCodeHint));
    m_quickSearch->applyLanguage();
    m_newSale->setText(kovrel::lang(LanguageLine::NewSale));
    m_customerList->setToolTip(kovrel::lang(LanguageLine::Customer) + QStringLiteral(" (Ctrl+L)"));
    m_keysHint->setText(kovrel::lang(LanguageLine::SaleKeysHint));
    // A tax check box caption depends on whether the box is checked, so it is rebuilt from the
    // box's present state.
    for (const auto &[field, box] : std::as_const(m_taxChecks))
        box->setText(taxCheckBoxCaption(field, box->isChecked()));
    m_serials->applyLanguage();
    m_instalmentDialog->applyLanguage();
    m_invoiceDialog->applyLanguage();
    // The customer list is made when first opened; once made it follows the language too.
    if (auto *customers = findChild<CustomerDialog *>(QStringLiteral("fCustomers")))
        customers->applyLanguage();
}

QWidget *SaleArea::firstEntryField() const {
    // On the configuration screen the name edit comes first. Otherwise the first enabled row in
    // panel order comes first, and the customer field when no row is enabled.
    if (m_screen == Screen::Configuration)
        return m_configName;
    const QList<SaleRowBox *> rows = m_rows->rowsInOrder();
    for (SaleRowBox *row : rows)
        if (row->isEnabled())
            return row;
    return m_customer;
}

namespace {

// The registry value "refuseSaleBeyondStock": selling more than the stock holds is refused
// (off: the clerk is asked).
bool refusesSalesBeyondStock() {
    // The setting counts as off when it was never written.
    return kovrel::programSettings().value(QStringLiteral("refuseSaleBeyondStock"), false).toBool();
}

} // namespace

SaleService SaleArea::saleService() const {
    // A new service is made on each call, so the stock rule and the shop warranty months are read
    // from the registry as they stand at that moment.
    SaleService service(Session::instance().db(), Session::currentUserId());
    service.setRefuseSalesBeyondStock(refusesSalesBeyondStock());
    service.setShopWarrantyMonths(kovrel::shopWarrantyMonths(kovrel::programSettings()));
    return service;
}

// A serial number the shop never received may be sold, once the clerk says so.
bool SaleArea::confirmUnknownSerials(const SaleDocument &sale) {
    // Unknown serials are asked about one at a time. The first No returns false, and later serials
    // are not asked. With no unknown serials the result is true.
    for (const auto &[serial, component] : saleService().unknownSerials(sale))
        if (!Dialogs::current().askYesNo(
                kovrel::lang(LanguageLine::QuestionSellUnknownSerial).arg(serial, component),
                Dialogs::Question::Destructive))
            return false;
    return true;
}

// Selling more than is in stock is asked about, default No, naming each component and its
// stock; with the shop's setting on, it is refused outright. True when the save may go on.
bool SaleArea::confirmStockShortages(const SaleDocument &sale) {
    // When no component of the sale exceeds its stock, nothing is asked.
    const QList<StockShortage> shortages = saleService().stockShortages(sale);
    if (shortages.isEmpty())
        return true;
    QStringList lines;
    for (const StockShortage &shortage : shortages)
        lines << kovrel::lang(LanguageLine::StockShortage)
                     .arg(shortage.componentName)
                     .arg(shortage.wanted)
                     .arg(shortage.inStock);
    // When refused, only the first shortage is named. Shortages for A (wanted 3, stock 1) and B
    // give an error naming A and 1 alone.
    if (refusesSalesBeyondStock()) {
        kovrel::showError(kovrel::lang(LanguageLine::CannotSellBeyondStock)
                              .arg(shortages.first().componentName)
                              .arg(shortages.first().inStock));
        return false;
    }
    // The question shows one line per shortage, a blank line, and then the sell-anyway text.
    return Dialogs::current().askYesNo(lines.join(u'\n') + QStringLiteral("\n\n") +
                                           kovrel::lang(LanguageLine::QuestionSellAnyway),
                                       Dialogs::Question::Destructive);
}

// --- entering the area ---

void SaleArea::openArea() {
    openAs(Screen::NewSale);
}

void SaleArea::openAs(Screen screen) {
    // Opening is refused with a UserError while no component exists at all. Any requested screen
    // other than Configuration opens as a new sale.
    if (!ComponentService(Session::instance().db()).hasAnyComponent())
        throw UserError(kovrel::lang(LanguageLine::NoComponentsYet));
    enterLayout(screen == Screen::Configuration ? Screen::Configuration : Screen::NewSale);
}

void SaleArea::enterLayout(Screen screen) {
    // All per-sale state returns to that of a new sale: no customer, the new-sale id, zero stamps,
    // no stored invoice number and no undo steps. showStoredSale sets its own values afterwards.
    m_screen = screen;
    m_changedByUser = false;
    m_rowSteps.clear();
    // Rebuilt so tax settings changed in the init file apply from this point.
    m_calculator = calculatorOfInstallation();
    m_customerId = SaleCustomer::none;
    m_customerStamp = 0;
    m_customerAsChosen = {};
    m_saleId = SaleDocument::newSaleId;
    m_saleStamp = 0;
    m_storedInvoiceNumber.clear();
    resetSaleFields();
    const bool sale = screen != Screen::Configuration;
    setSaleLayout(sale);
    if (sale) {
        showTaxPanelOfMode();
    } else {
        // A configuration has no taxes, instalments or serial numbers, so those widgets are
        // hidden. The buy value stays for the administrator.
        for (QWidget *w :
             QList<QWidget *>{static_cast<QWidget *>(m_noVat), static_cast<QWidget *>(m_vat),
                              static_cast<QWidget *>(m_gstPst), m_instalmentBox,
                              static_cast<QWidget *>(m_serialButton)})
            w->hide();
        const bool admin = Session::instance().adminLoggedIn();
        m_buyValue->setVisible(admin);
        m_buyValueCaption->setVisible(admin);
    }
    // Order matters: the configuration list is filled, the rows are rebuilt if needed, and then
    // clearSaleRows empties them and recomputes the totals from the empty rows.
    fillConfigurationLists();
    rebuildRowsWhenChanged();
    clearSaleRows();
}

void SaleArea::resetSaleFields() {
    // updateDueDate is called directly because setChecked(false) on a box that is already
    // unchecked emits no toggled signal.
    const QDate today = QDate::currentDate();
    m_saleDate->setDate(today);
    m_dueDate->setDate(today);
    m_paid->setChecked(false);
    updateDueDate();
    kovrel::clearPanelEdits(m_customerPanel);
    m_configName->clear();
    m_comment->clear();
    m_proForma->setChecked(false);
    m_proForma->setEnabled(true);
    const double defaultTax = initSettings().defaultTaxPercent;
    // Every tax edit starts at 0. Then only the turnover tax takes the default percent, unless the
    // setting equals the sentinel. The VAT edit gets its own default in prepareVatField.
    for (const auto &[field, edit] : std::as_const(m_taxEdits))
        edit->setText(QStringLiteral("0"));
    for (const auto &[field, edit] : std::as_const(m_taxEdits))
        if (field == TaxField::TurnoverTax && defaultTax != noDefaultTax)
            edit->setText(editTextOf(defaultTax));
    for (const auto &[field, box] : std::as_const(m_taxChecks)) {
        // The tax check boxes keep their checked state from before. Only their captions are
        // brought in line here.
        const QSignalBlocker blocker(box);
        box->setText(taxCheckBoxCaption(field, box->isChecked()));
    }
    m_serials->list().clear();
    m_serials->refreshGrid();
    m_schedule.clear();
    {
        // Blocked so changeInstalmentCount does not run. The schedule was already cleared above.
        const QSignalBlocker blocker(m_instalmentCount);
        m_instalmentCount->setValue(0);
    }
    showInstalments();
    m_vatAmount->setText(kovrel::formatAmount(0));
    m_totalLessVat->setText(kovrel::formatAmount(0));
}

void SaleArea::setSaleLayout(bool sale) {
    // These widgets belong to selling and show only on a sale. The next group belongs to
    // configurations and shows only on the configuration screen.
    for (QWidget *w : QList<QWidget *>{
             static_cast<QWidget *>(m_configChoice), m_configChoiceCaption,
             static_cast<QWidget *>(m_save), m_commentBox, static_cast<QWidget *>(m_paid),
             static_cast<QWidget *>(m_customerPanel), static_cast<QWidget *>(m_proForma),
             m_instalmentBox, static_cast<QWidget *>(m_serialButton),
             static_cast<QWidget *>(m_newSale), static_cast<QWidget *>(m_keysHint)})
        w->setVisible(sale);
    for (QWidget *w : QList<QWidget *>{static_cast<QWidget *>(m_configName), m_configNameCaption,
                                       static_cast<QWidget *>(m_createConfig),
                                       static_cast<QWidget *>(m_configPanel)})
        w->setVisible(!sale);
    // Delete, print and return are hidden on every layout. showStoredSale shows those that apply
    // to a stored sale.
    m_delete->hide();
    m_print->hide();
    m_return->hide();
    // What the goods cost the shop is the administrator's to see.
    const bool admin = Session::instance().adminLoggedIn();
    m_buyValue->setVisible(admin);
    m_buyValueCaption->setVisible(admin);
    m_amountBeforeTax->show();
    m_amountBeforeTaxCaption->show();
}

void SaleArea::showTaxPanelOfMode() {
    const TaxSettings &tax = m_calculator.settings();
    // Exactly one of the three panels matches each of the three modes.
    m_noVat->setVisible(tax.mode == TaxMode::TurnoverTaxAndRebate);
    m_vat->setVisible(tax.mode == TaxMode::Vat);
    m_gstPst->setVisible(tax.mode == TaxMode::GstPst);
    // The VAT number field shows in turnover-tax and VAT modes and is hidden under GST/PST.
    const bool vatNumber = tax.mode != TaxMode::GstPst;
    m_vatNumber->setVisible(vatNumber);
    m_vatNumberCaption->setVisible(vatNumber);
    if (tax.mode == TaxMode::Vat) {
        prepareVatField();
        // With VAT added on top, the amount less VAT shows the same figure.
        const bool beforeTax = !tax.vatAdded();
        m_amountBeforeTax->setVisible(beforeTax);
        m_amountBeforeTaxCaption->setVisible(beforeTax);
    }
}

void SaleArea::prepareVatField() {
    // A missing registry value is first written as "0", so the read below has a value.
    QSettings registry = kovrel::programSettings();
    if (!registry.contains(vatRegistryValue))
        registry.setValue(vatRegistryValue, QStringLiteral("0"));
    const double defaultTax = initSettings().defaultTaxPercent;
    for (const auto &[field, edit] : std::as_const(m_taxEdits)) {
        if (field != TaxField::VatRate)
            continue;
        // The default tax percent from the init file wins over the remembered registry value
        // unless it equals the sentinel. A default of 20 shows 20 whatever the registry holds.
        edit->setText(defaultTax != noDefaultTax ? editTextOf(defaultTax)
                                                 : registry.value(vatRegistryValue).toString());
        // When the settings make the VAT percent read-only, the edit is both read-only and
        // disabled.
        edit->setReadOnly(m_calculator.settings().vatPercentReadOnly());
        edit->setEnabled(!m_calculator.settings().vatPercentReadOnly());
    }
}

void SaleArea::rebuildRowsWhenChanged() {
    // The rows are rebuilt only when lookups changed since the last build or the panel has no rows
    // yet. A rebuild runs queries for every group.
    if (!m_rowsChanged && m_rows->hasRows())
        return;
    // The wait cursor is set once and restored on both paths. The catch below restores it and
    // rethrows, so a failed build neither leaves the cursor set nor clears m_rowsChanged.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        LookupCache &lookups = LookupCache::instance();
        Database &db = Session::instance().db();
        const InitSettings &settings = initSettings();
        SaleRowSource source;
        // Groups come from the cache, or from the database while the cache holds none.
        source.groups = lookups.groups().isEmpty() ? db.loadGroupList() : lookups.groups();
        QList<int> groupIds;
        for (const LookupEntry &group : std::as_const(source.groups))
            groupIds.append(group.id);
        // groupsWithEntries lists the groups that have active components. anyComponentEntries
        // tells whether any component exists across all groups.
        source.groupsWithEntries = ComponentChoice::groupsWithActiveComponents(db, groupIds);
        source.anyComponentEntries =
            ComponentChoice(db, ComponentChoice::everyGroup, settings.makerBeforeName).exists();
        // Only the flag is captured. componentEntries reaches the database through the session
        // each time it is asked.
        source.entriesOf = [makerBeforeName = settings.makerBeforeName](int groupId) {
            return componentEntries(groupId, makerBeforeName);
        };
        source.anyComponentCaption = kovrel::lang(LanguageLine::AnyComponent);
        source.anyComponentRows = settings.anyComponentRows;
        // A width of zero or less in the init file gives boxes 170 pixels wide.
        source.boxWidth = settings.comboWidth > 0 ? settings.comboWidth : 170;
        source.rightToLeft = settings.rightToLeft;
        m_rows->rebuild(source);
        m_rowsChanged = false;
    } catch (...) {
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
}

void SaleArea::clearSaleRows() {
    // The totals are cleared before the rows, and the recalculation then also recomputes the
    // instalments from the empty sale.
    m_totals = SaleTotals();
    m_rows->clearRows();
    recalculateSaleTotals();
}

void SaleArea::fillConfigurationLists() {
    const bool sale = m_screen != Screen::Configuration;
    // Only the list of the current screen is filled: the choice list on a sale, or the delete list
    // on the configuration screen. listNames is told which one.
    QComboBox *list = sale ? m_configChoice : m_configToDelete;
    // Blocked so clearing and refilling the list emits no signals.
    const QSignalBlocker blocker(list);
    list->clear();
    QList<ConfigurationName> names;
    try {
        names = ConfigurationService(Session::instance().db()).listNames(sale);
    } catch (const MessageError &e) {
        kovrel::showError(e.message());
    }
    // Index 0 is a placeholder: EmptyList when no names came back, None otherwise. Real names
    // start at index 1, which is why the loaders and the delete and toggle actions reject
    // currentIndex < 1.
    list->addItem(kovrel::lang(names.isEmpty() ? LanguageLine::EmptyList : LanguageLine::None));
    for (const ConfigurationName &name : std::as_const(names)) {
        list->addItem(name.name);
        // The delete list shows every configuration; those not offered for sale are grey.
        if (!name.active)
            list->setItemData(list->count() - 1, QColor(Qt::gray), Qt::ForegroundRole);
    }
    // An empty list is disabled, so only its placeholder is ever shown.
    list->setEnabled(!names.isEmpty());
    list->setCurrentIndex(0);
}

// --- rows ---

void SaleArea::chooseComponent(SaleRowBox *row) {
    // Index 0 is the row's empty entry. The stock, component id, values and buy price are cleared,
    // the totals recomputed, and no undo step is recorded.
    if (row->currentIndex() < 1) {
        row->setStockShown(0);
        row->setComponentId(-1);
        row->setRowValues(0, 0, 0);
        row->setBuyPrice(0);
        recalculateSaleTotals();
        return;
    }
    try {
        // The component is read by the id stored with the selected combo entry.
        const Component component =
            ComponentService(Session::instance().db()).readComponent(kovrel::selectedComboId(row));
        takeComponentPrice(row, component);
        // The step records a quantity of 0, so taking it back empties the row again.
        rememberRowStep(row, 0);
    } catch (const MessageError &e) {
        // On a read error the row keeps what it had, and the totals are still recomputed below.
        kovrel::showError(e.message());
    }
    recalculateSaleTotals();
}

// Stock figure, today's sell price (or the one the user types), buy price and quantity.
void SaleArea::takeComponentPrice(SaleRowBox *row, const Component &component) {
    row->setStockShown(component.quantity());
    double price = component.sellPrice();
    // With askPriceOnChoice the clerk may type a price. A cancelled dialog keeps the offered text,
    // and text that parseNumber rejects keeps the sell price. With a sell price of 12.5 and a
    // cancelled dialog, the row gets 12.5.
    if (initSettings().askPriceOnChoice) {
        const QString offered = kovrel::numberToEditText(price);
        const QString typed = Dialogs::current()
                                  .askText(kovrel::lang(LanguageLine::Price), QString(), offered)
                                  .value_or(offered);
        price = kovrel::parseNumber(typed.trimmed()).value_or(price);
    }
    row->setUnitPrice(price);
    row->setBuyPrice(component.buyPrice());
    // The quantity becomes 1 only when it was 0, so a row already counting 3 keeps 3 when its
    // price is taken again.
    if (row->quantity() == 0)
        row->setQuantity(1);
    row->setComponentId(component.id());
}

void SaleArea::showScannedComponent(const Component &component) {
    m_changedByUser = true;
    // A component whose group has no row cannot be placed. The clerk is told its name and nothing
    // changes.
    SaleRowBox *groupRow = m_rows->groupRowOf(component.groupId());
    if (!groupRow) {
        kovrel::showNotice(kovrel::lang(LanguageLine::ScannedComponentHasNoRow) + u' ' +
                           component.name());
        return;
    }
    const auto holdsIt = [&component](const SaleRowBox *row) {
        return SaleRowPanel::isSelected(row) && row->componentId() == component.id();
    };
    SaleRowBox *target = groupRow;
    // The group row is used when it is empty or already holds this component. When it holds
    // another component, the first any-component row that is empty or holds this one is taken, or
    // else a free any-component row from the panel.
    if (SaleRowPanel::isSelected(groupRow) && !holdsIt(groupRow)) {
        target = nullptr;
        for (SaleRowBox *row : m_rows->rowsInOrder()) {
            if (row->isAnyComponentRow() && (row->currentIndex() < 1 || holdsIt(row))) {
                target = row;
                break;
            }
        }
        if (!target)
            target = m_rows->freeAnyComponentRow();
    }
    // A row that already holds the component counts one more. The step keeps the old quantity, so
    // Ctrl+Z brings 3 back to 2.
    if (holdsIt(target)) {
        rememberRowStep(target, target->quantity());
        target->setQuantity(target->quantity() + 1);
        reportScannedRow(target);
        return;
    }
    placeScannedComponent(target, component);
}

void SaleArea::placeScannedComponent(SaleRowBox *row, const Component &component) {
    // The combo entry is selected first and the id set, and then the price is taken. The quantity
    // is forced to 1 whatever takeComponentPrice left.
    m_rows->selectComponent(row, component.id(), component.name());
    row->setComponentId(component.id());
    takeComponentPrice(row, component);
    row->setQuantity(1);
    rememberRowStep(row, 0);
    recalculateSaleTotals();
    reportScannedRow(row);
}

void SaleArea::rememberRowStep(SaleRowBox *row, int quantityBefore) {
    // A step keeps the row, its selected component id and the quantity before the change.
    // takeBackLastRowStep checks all three against the row as it stands.
    m_rowSteps.append({row, kovrel::selectedComboId(row), quantityBefore});
}

bool SaleArea::takeBackLastRowStep() {
    // Steps are undone newest first. Scanning one component twice records (row, id, 0) and then
    // (row, id, 1). The first Ctrl+Z sets the quantity back to 1, and the second empties the row.
    while (!m_rowSteps.isEmpty()) {
        const RowStep step = m_rowSteps.takeLast();
        SaleRowBox *row = step.row;
        // A step whose row was emptied or given another component since is gone already.
        if (!row || !SaleRowPanel::isSelected(row) || row->componentId() != step.componentId)
            continue;
        m_changedByUser = true;
        const QString name = row->currentText();
        // A positive quantity before means the step only raised the count. Zero means the step
        // chose the component.
        if (step.quantityBefore > 0) {
            row->setQuantity(step.quantityBefore);
        } else {
            {
                // Blocked so setting index 0 emits nothing from the row. chooseComponent is then
                // called once directly, which clears the row and recomputes the totals.
                const QSignalBlocker blocker(row);
                row->setCurrentIndex(0);
            }
            chooseComponent(row);
        }
        kovrel::showNotice(kovrel::lang(LanguageLine::TakenBack) + u' ' + name);
        // One valid step is taken back per call. False means the list ran out with no step left to
        // undo.
        return true;
    }
    return false;
}

void SaleArea::addSearchedComponent(int componentId) {
    try {
        // A component picked in the quick search is placed exactly as a scanned one would be.
        showScannedComponent(ComponentService(Session::instance().db()).readComponent(componentId));
    } catch (const MessageError &e) {
        kovrel::showError(e.message());
    }
}

void SaleArea::reportScannedRow(SaleRowBox *row) {
    // The notice reads like "Group:caption, Component:text, Quantity:n" in the current language.
    kovrel::showNotice(kovrel::lang(LanguageLine::Group) + u':' + row->groupCaption() +
                       QStringLiteral(", ") + kovrel::lang(LanguageLine::ComponentColumn) + u':' +
                       row->currentText() + QStringLiteral(", ") +
                       kovrel::lang(LanguageLine::Quantity) + u':' +
                       QString::number(row->quantity()));
}

// --- customer, dates, taxes ---

void SaleArea::chooseCustomer() {
    // The dialog is made on first use and found again by its object name, the name applyLanguage
    // also looks for.
    CustomerDialog *dialog = findChild<CustomerDialog *>(QStringLiteral("fCustomers"));
    if (!dialog) {
        dialog = new CustomerDialog(this);
        dialog->setObjectName(QStringLiteral("fCustomers"));
        dialog->applyLanguage();
    }
    // The dialog is prepared before each run. A cancelled dialog leaves the customer fields as
    // they were.
    dialog->prepareForOpening();
    if (Dialogs::current().execDialog(*dialog) != QDialog::Accepted)
        return;
    const CustomerRecord customer = dialog->chosenCustomer();
    m_customer->setText(customer.name);
    m_address->setText(customer.address);
    m_phone->setText(customer.phone);
    m_city->setText(customer.city);
    m_vatNumber->setText(customer.vatNumber);
    m_domesticTaxNumber->setText(customer.domesticTaxNumber);
    m_customerId = customer.id;
    m_customerStamp = customer.stamp;
    // This copy of the customer as picked is passed with the sale to
    // SaleService::customerQuestionLine when saving, and showStoredSale sets it from the stored
    // customer.
    m_customerAsChosen = {
        customer.id,   customer.stamp, customer.name,      customer.address,
        customer.city, customer.phone, customer.vatNumber, customer.domesticTaxNumber};
}

void SaleArea::updateDueDate() {
    // A paid sale is paid on its sale date; an unpaid one falls due on this date.
    m_dueDate->setEnabled(!m_paid->isChecked());
}

void SaleArea::rememberVatPercent() {
    for (const auto &[field, edit] : std::as_const(m_taxEdits)) {
        if (field != TaxField::VatRate)
            continue;
        // The rate is trimmed in place. A stored sale never writes the registry, so opening an old
        // invoice leaves the default for new sales unchanged. An empty rate is not stored either.
        edit->setText(edit->text().trimmed());
        if (m_screen != Screen::StoredSale && !edit->text().isEmpty())
            kovrel::programSettings().setValue(vatRegistryValue, edit->text());
    }
    recalculateSaleTotals();
}

SaleTaxInputs SaleArea::taxInputs() const {
    SaleTaxInputs inputs;
    // A field with no check box, such as the VAT rate, counts as unchecked.
    const auto checked = [this](TaxField field) {
        for (const auto &[f, box] : m_taxChecks)
            if (f == field)
                return box->isChecked();
        return false;
    };
    for (const auto &[field, edit] : m_taxEdits) {
        // Each edit's trimmed text is paired with its box state. The VAT rate keeps only its text.
        const TaxInputText input{edit->text().trimmed(), checked(field)};
        switch (field) {
        case TaxField::TurnoverTax:
            inputs.turnoverTax = input;
            break;
        case TaxField::Rebate:
            inputs.rebate = input;
            break;
        case TaxField::VatRate:
            inputs.vatRate = input.text;
            break;
        case TaxField::Gst:
            inputs.gst = input;
            break;
        case TaxField::Pst:
            inputs.pst = input;
            break;
        case TaxField::Discount:
            inputs.discount = input;
            break;
        }
    }
    return inputs;
}

QList<SaleRow> SaleArea::rowValues() const {
    QList<SaleRow> values;
    // Every row goes in, in panel order, including empty and disabled rows. Each one carries its
    // enabled flag and combo index along with the figures.
    for (const SaleRowBox *row : m_rows->rowsInOrder())
        values.append({row->quantity(), row->unitPrice(), row->rebatePercent(), row->buyPrice(),
                       row->isEnabled(), row->currentIndex()});
    return values;
}

void SaleArea::focusTaxField(TaxField field) {
    // Only an edit visible in this area takes the focus. Fields of the hidden tax panels are
    // skipped.
    for (const auto &[f, edit] : std::as_const(m_taxEdits))
        if (f == field && edit->isVisibleTo(this))
            edit->setFocus();
}

void SaleArea::recalculateSaleTotals() {
    // The totals come from the rows and the tax texts as they stand on screen.
    const SaleRecalculation result = m_calculator.recalculate(rowValues(), taxInputs());
    if (!result.ok()) {
        const TaxInputFailure failure = *result.failure;
        // A VAT rate failure is reported only on a new sale. On a stored sale it stays silent, and
        // in either case the previous totals stay on screen because showTotals is skipped.
        if (failure.field != TaxField::VatRate || m_screen == Screen::NewSale) {
            kovrel::showError(kovrel::lang(failure.languageLine));
            focusTaxField(failure.field);
        }
        return;
    }
    showTotals(result);
    recalculateInstalments();
}

void SaleArea::showTotals(const SaleRecalculation &result) {
    // m_saleTotal is what recalculateInstalments spreads over the instalments.
    m_totals = result.totals;
    m_saleTotal = result.saleTotal;
    m_amountBeforeTax->setText(result.texts.amountBeforeTax);
    // Right-aligned, as a till shows its total.
    m_total->setCaption(result.texts.totalText.rightJustified(m_total->characterCount()));
    // The tooltip carries the total without the padding.
    m_total->setToolTip(result.texts.totalText);
    m_buyValue->setText(result.texts.buyValue);
    // The VAT texts are set only when the calculator gives them. Otherwise the labels keep their
    // last text.
    if (result.texts.vatAmount)
        m_vatAmount->setText(*result.texts.vatAmount);
    if (result.texts.totalLessVat)
        m_totalLessVat->setText(*result.texts.totalLessVat);
}

// --- instalments ---

void SaleArea::changeInstalmentCount(int count) {
    // Negative counts are treated as 0.
    m_schedule.setCount(std::max(0, count));
    recalculateInstalments();
}

void SaleArea::recalculateInstalments() {
    try {
        // The schedule is recomputed from the sale total and sale date. A UserError is shown, and
        // the list is redrawn either way.
        m_schedule.recalculate(m_saleTotal, m_saleDate->date());
    } catch (const UserError &e) {
        kovrel::showError(e.message());
    }
    showInstalments();
}

void SaleArea::showInstalments() {
    // While the flag is set, takeInstalmentCheck ignores the itemChanged signals that filling the
    // list causes.
    m_fillingInstalments = true;
    const int current = m_instalmentList->currentRow();
    m_instalmentList->clear();
    for (int i = 0; i < m_schedule.count(); ++i) {
        auto *item = new QListWidgetItem(m_schedule.lineText(i), m_instalmentList);
        // Each line is checkable and starts checked when its instalment is paid.
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(m_schedule.line(i).paid ? Qt::Checked : Qt::Unchecked);
    }
    if (current >= 0 && current < m_instalmentList->count())
        m_instalmentList->setCurrentRow(current);
    m_fillingInstalments = false;
}

void SaleArea::takeInstalmentCheck(QListWidgetItem *item) {
    if (m_fillingInstalments)
        return;
    const int index = m_instalmentList->row(item);
    m_schedule.setPaid(index, item->checkState() == Qt::Checked);
    recalculateInstalments();
}

void SaleArea::editInstalment(QListWidgetItem *item) {
    // An item not found in the list gives -1 and is ignored.
    const int index = m_instalmentList->row(item);
    if (index < 0)
        return;
    // The dialog shows the 1-based instalment number and returns nothing when cancelled.
    const std::optional<InstalmentLine> edited =
        m_instalmentDialog->editInstalment(index + 1, m_schedule.line(index));
    if (!edited)
        return;
    m_schedule.setLine(index, *edited);
    recalculateInstalments();
}

// --- serial numbers ---

void SaleArea::syncSerialNumbers() {
    // Each selected row gets an entry keyed by serialKeyOf with its current component text, so the
    // serial lists follow the rows as they now stand.
    for (SaleRowBox *row : m_rows->selectedRows())
        m_serials->list().upsert(SaleRowPanel::serialKeyOf(row), row->currentText());
}

void SaleArea::showSerialNumbers() {
    syncSerialNumbers();
    m_serials->refreshGrid();
    m_serials->showSerialNumbers();
}

// --- saving, deleting, printing ---

std::optional<QString> SaleArea::askInvoiceNumber() {
    // With numbering turned off since, a stored sale keeps the number it was printed with.
    if (!initSettings().invoiceNumbers)
        return m_storedInvoiceNumber;
    // The dialog receives the sale id and the pro-forma state. A missing answer cancels the save.
    return m_invoiceDialog->askNumber(m_saleId, m_proForma->isChecked());
}

SaleDocument SaleArea::saleFromScreen(const TaxValues &values) {
    SaleDocument sale;
    sale.id = m_saleId;
    sale.stamp = m_saleStamp;
    sale.saleDate = m_saleDate->date();
    sale.dueDate = m_dueDate->date();
    sale.paid = m_paid->isChecked();
    sale.proForma = m_proForma->isChecked();
    // The customer name is trimmed in the field itself, so the screen shows the name that gets
    // stored.
    m_customer->setText(m_customer->text().trimmed());
    sale.customer = {
        m_customerId,   m_customerStamp, m_customer->text(),  m_address->text(),
        m_city->text(), m_phone->text(), m_vatNumber->text(), m_domesticTaxNumber->text()};
    // A configuration name goes with the sale only when the choice list is enabled and a real
    // entry is chosen.
    if (m_configChoice->isEnabled() && m_configChoice->currentIndex() > 0)
        sale.configName = m_configChoice->currentText();
    sale.comment = m_comment->toPlainText();
    // The totals are recomputed from the values checkInputs returned, not from those last shown on
    // screen.
    const SaleTotals totals = m_calculator.computeTotals(rowValues(), values);
    sale.amounts = m_calculator.storedAmounts(totals, values);
    // Only rows with a component chosen become lines. Their serial numbers are found by the same
    // key syncSerialNumbers used.
    for (SaleRowBox *row : m_rows->selectedRows()) {
        SaleLineRecord line;
        line.componentId = row->componentId();
        line.quantity = row->quantity();
        line.unitPrice = row->unitPrice();
        line.rebatePercent = row->rebatePercent();
        line.buyPrice = row->buyPrice();
        line.serialNumbers = m_serials->list().serialNumbersOf(SaleRowPanel::serialKeyOf(row));
        sale.lines.append(line);
    }
    sale.instalments = m_schedule.records();
    return sale;
}

void SaleArea::saveSale() {
    // A sale with no component chosen is refused before anything is asked.
    if (!m_rows->hasSelectedRow()) {
        kovrel::showError(kovrel::lang(LanguageLine::NoComponentChosen));
        return;
    }
    // Serials are brought up to date first, so the lines built below carry the current rows' keys.
    syncSerialNumbers();
    const std::optional<QString> invoiceNumber = askInvoiceNumber();
    // No number means the clerk cancelled, and nothing is saved.
    if (!invoiceNumber)
        return;
    // The tax texts are checked under the Save rule. The first failing field is named and focused.
    const TaxCheckResult check = m_calculator.checkInputs(taxInputs(), TaxCheckRule::Save);
    if (!check.ok()) {
        kovrel::showError(kovrel::lang(check.failure->languageLine));
        focusTaxField(check.failure->field);
        return;
    }
    SaleDocument sale = saleFromScreen(check.values);
    sale.invoiceNumber = *invoiceNumber;
    try {
        // Both confirmations read the database. An error there is shown and stops the save.
        if (!confirmStockShortages(sale) || !confirmUnknownSerials(sale))
            return;
    } catch (const MessageError &e) {
        kovrel::showError(e.message());
        return;
    }
    // Asked before the save: no question waits while the save holds the database.
    CustomerAnswer answer = CustomerAnswer::LeaveCustomers;
    // The customer is stored only on Yes. No question is asked when customerQuestionLine returns
    // none.
    if (const std::optional<LanguageLine> question =
            SaleService::customerQuestionLine(sale, m_customerAsChosen))
        if (Dialogs::current().askYesNo(kovrel::lang(*question)))
            answer = CustomerAnswer::StoreCustomer;
    SavedSale saved;
    try {
        saved = saleService().saveSale(sale, answer);
    } catch (const RowChangedError &e) {
        kovrel::showError(e.message());
        enterLayout(Screen::NewSale);
        emit showRequested(Screen::NewSale);
        return;
    } catch (const InvoiceCreditedError &e) {
        offerReturn(e.message());
        return;
    } catch (const MessageError &e) {
        kovrel::showError(e.message());
        return;
    }
    // After a save the screen becomes a new sale, and the saved sale is printed by its new id.
    enterLayout(Screen::NewSale);
    emit showRequested(Screen::NewSale);
    kovrel::showNotice(kovrel::lang(LanguageLine::SaleSaved));
    printSaleDocument(saved.saleId);
}

void SaleArea::printSaleDocument(int saleId) {
    QSettings registry = kovrel::programSettings();
    // Printing reads the database, the init settings, the registry and the program folder at this
    // moment.
    DocumentPrinting printing(Session::instance().db(), initSettings(), registry,
                              Session::instance().folders().program);
    printing.printInvoice(saleId);
}

void SaleArea::printSale() {
    // Only a sale that has an id can be printed.
    if (m_saleId != SaleDocument::newSaleId)
        printSaleDocument(m_saleId);
}

void SaleArea::deleteSale() {
    // Only a stored sale can be deleted, and only after a Yes to the destructive question.
    if (m_screen != Screen::StoredSale || m_saleId == SaleDocument::newSaleId)
        return;
    if (!Dialogs::current().askYesNo(kovrel::lang(LanguageLine::QuestionDeleteRow),
                                     Dialogs::Question::Destructive))
        return;
    try {
        saleService().deleteSale(m_saleId, m_saleStamp);
    } catch (const RowChangedError &e) {
        kovrel::showError(e.message());
        openOverview();
        return;
    } catch (const InvoiceCreditedError &e) {
        offerReturn(e.message());
        return;
    } catch (const MessageError &e) {
        kovrel::showError(e.message());
        return;
    }
    enterLayout(Screen::NewSale);
    emit showRequested(Screen::NewSale);
    kovrel::showNotice(kovrel::lang(LanguageLine::SaleDeleted));
}

// Goods of the stored invoice taken back with a credit note; the invoice, claimed by the
// return, is then opened again as it stands.
void SaleArea::returnGoods() {
    if (m_screen != Screen::StoredSale || m_saleId == SaleDocument::newSaleId)
        return;
    // The credit note dialog works on the stored sale's id. A dialog that is not ready is not
    // shown, and nothing changes.
    CreditNoteDialog dialog(m_saleId, this);
    if (!dialog.isReady() || Dialogs::current().execDialog(dialog) != QDialog::Accepted)
        return;
    // The invoice is read again, so the screen shows it after the return.
    openStoredSale(m_saleId);
}

// Why the stored invoice cannot be deleted or lose pieces, and the way that can.
void SaleArea::offerReturn(const QString &why) {
    // A Yes opens the return, and returnGoods checks again that a stored sale is open.
    if (Dialogs::current().askYesNo(why + QStringLiteral("\n\n") +
                                    kovrel::lang(LanguageLine::QuestionOpenReturn)))
        returnGoods();
}

// --- a stored sale ---

// The sale was deleted meanwhile or could not be read: the overview shows what is left.
void SaleArea::openOverview() {
    emit workAreaRequested(QStringLiteral("panelPregledOut"), Screen::SalesOverview,
                           LanguageLine::SalesOverview);
}

void SaleArea::openStoredSale(int saleId) {
    SaleDocument sale;
    try {
        // The sale is read before the screen changes, so a failed read leaves the screen as it was
        // and opens the overview.
        sale = saleService().loadSale(saleId);
    } catch (const MessageError &e) {
        kovrel::showError(e.message());
        openOverview();
        return;
    }
    // The lists are refreshed first: the rows then offer today's components.
    emit showRequested(Screen::StoredSale);
    try {
        // enterLayout resets everything as for a new sale, and showStoredSale then switches
        // m_screen to StoredSale and fills the fields.
        enterLayout(Screen::NewSale);
        showStoredSale(sale);
    } catch (const MessageError &e) {
        kovrel::showError(e.message());
    }
    // Filling the fields may fire the same signals as typing, so the input record and the changed
    // flag are cleared afterwards. An untouched stored sale then reports no unsaved work.
    forgetUserInput();
    m_changedByUser = false;
}

// A new sale with a component chosen, or any sale whose rows or fields the user changed.
bool SaleArea::hasUnsavedWork() const {
    if (m_screen != Screen::NewSale && m_screen != Screen::StoredSale)
        return false; // a configuration is saved under its name, not left half-made
    // On a new sale, a chosen component alone counts as unsaved work.
    return m_changedByUser || hasUnsavedInput() ||
           (m_screen == Screen::NewSale && m_rows->hasSelectedRow());
}

bool SaleArea::saveWork() {
    // saveSale reports nothing back, so success is judged by whether hasUnsavedWork is false
    // afterwards.
    saveSale();
    return !hasUnsavedWork();
}

void SaleArea::showStoredSale(const SaleDocument &sale) {
    // The id, stamp and invoice number are kept for a later save, delete or print of this stored
    // sale.
    m_screen = Screen::StoredSale;
    m_saleId = sale.id;
    m_saleStamp = sale.stamp;
    m_storedInvoiceNumber = sale.invoiceNumber;
    m_customerId = sale.customer.id;
    m_customerAsChosen = sale.customer;
    m_customerStamp = sale.customer.stamp;
    m_saleDate->setDate(sale.saleDate);
    m_dueDate->setDate(sale.dueDate);
    m_paid->setChecked(sale.paid);
    m_comment->setPlainText(sale.comment);
    m_customer->setText(sale.customer.name);
    m_phone->setText(sale.customer.phone);
    m_address->setText(sale.customer.address);
    m_city->setText(sale.customer.city);
    m_vatNumber->setText(sale.customer.vatNumber);
    m_domesticTaxNumber->setText(sale.customer.domesticTaxNumber);
    // The taxes are filled before the lines. Setting the check boxes also updates their captions
    // through toggled.
    showStoredTaxes(sale.amounts);
    // A pro-forma may become a sale; a sale never becomes a pro-forma.
    m_proForma->setChecked(sale.proForma);
    m_proForma->setEnabled(sale.proForma);
    m_delete->show();
    // This runs with the choice list's signals blocked, so no configuration lines are loaded over
    // the stored ones.
    selectStoredConfiguration(sale.configName);
    showStoredLines(sale.lines);
    // The count is set with signals blocked, so changeInstalmentCount does not reshape the loaded
    // schedule.
    m_schedule = InstalmentSchedule::fromRecords(sale.instalments);
    {
        const QSignalBlocker blocker(m_instalmentCount);
        m_instalmentCount->setValue(m_schedule.count());
    }
    // The totals are recomputed from the filled rows and taxes, which also recomputes the
    // instalments from the loaded schedule.
    recalculateSaleTotals();
    m_print->show();
    // A pro-forma has no goods to return, so the return button stays hidden for it.
    m_return->setVisible(!sale.proForma);
    kovrel::showNotice(kovrel::lang(LanguageLine::SaleNoPrefix) + QString::number(sale.id));
}

void SaleArea::showStoredTaxes(const StoredSaleAmounts &amounts) {
    // The entries are read by the numeric value of TaxField, so their order must match the
    // enumerators: turnover tax, rebate, VAT rate, GST, PST, discount. A missing rebate or
    // discount counts as 0.
    const std::pair<QString, bool> stored[] = {
        storedTaxInput(amounts.turnoverTax, amounts.turnoverTaxAmount),
        storedTaxInput(amounts.rebate.value_or(0), amounts.rebateAmount.value_or(0)),
        {editTextOf(amounts.vat), true},
        storedTaxInput(amounts.gst, amounts.gstAmount),
        storedTaxInput(amounts.pst, amounts.pstAmount),
        storedTaxInput(amounts.discount.value_or(0), amounts.discountAmount.value_or(0)),
    };
    // The VAT entry's flag is never used, because the VAT rate has no check box.
    for (const auto &[field, edit] : std::as_const(m_taxEdits))
        edit->setText(stored[static_cast<int>(field)].first);
    for (const auto &[field, box] : std::as_const(m_taxChecks))
        box->setChecked(stored[static_cast<int>(field)].second);
    m_vatAmount->setText(kovrel::formatAmount(amounts.vatAmount));
}

// Each line goes to its group row, or to the next free any-component row when that is taken;
// lines beyond the rows get extra any-component rows, so a re-save keeps every line.
void SaleArea::showStoredLines(const QList<SaleLineRecord> &lines) {
    for (const SaleLineRecord &line : lines) {
        // rowForLine returns the group row, or the next free any-component row, as the comment
        // above says.
        SaleRowBox *row = m_rows->rowForLine(line.groupId);
        m_rows->selectComponent(row, line.componentId, line.componentName);
        row->setRowValues(line.quantity, line.rebatePercent, line.unitPrice);
        row->setComponentId(line.componentId);
        row->setBuyPrice(line.buyPrice);
        row->setStockShown(line.stock);
        // The stored serial numbers go into the list under the row's key, so a re-save sends them
        // back.
        m_serials->list().upsert(SaleRowPanel::serialKeyOf(row), row->currentText(),
                                 line.serialNumbers);
    }
    m_serials->refreshGrid();
}

// A configuration no longer offered for sale is still shown for the sale made from it.
void SaleArea::selectStoredConfiguration(const QString &name) {
    // Blocked so no choice loads configuration lines. Index 0 is the placeholder.
    const QSignalBlocker blocker(m_configChoice);
    m_configChoice->setCurrentIndex(0);
    if (name.isEmpty())
        return;
    int index = m_configChoice->findText(name);
    // A name missing from the list but still in the database is added at the end, and the list is
    // enabled for it.
    if (index < 0 && ConfigurationService(Session::instance().db()).exists(name)) {
        m_configChoice->addItem(name);
        m_configChoice->setEnabled(true);
        index = m_configChoice->count() - 1;
    }
    // The index must be above 0, so a name neither listed nor stored leaves the placeholder
    // selected.
    if (index > 0)
        m_configChoice->setCurrentIndex(index);
}

// --- configurations ---

void SaleArea::loadConfiguration(QComboBox *list) {
    // A disabled list or the placeholder loads nothing.
    if (!list->isEnabled() || list->currentIndex() < 1)
        return;
    // The rows are cleared first, so a configuration replaces the current sale rather than adding
    // to it.
    clearSaleRows();
    QList<ConfigurationLine> lines;
    try {
        lines = ConfigurationService(Session::instance().db()).loadLines(list->currentText());
    } catch (const MessageError &e) {
        kovrel::showError(e.message());
        return;
    }
    ComponentService components(Session::instance().db());
    for (const ConfigurationLine &line : std::as_const(lines)) {
        // Each line goes to its group row, or to a free any-component row.
        SaleRowBox *row = m_rows->rowForLine(line.groupId);
        // A component no longer offered in its row (made inactive) is not sold again.
        if (!SaleRowPanel::offers(row, line.componentId))
            continue;
        {
            // Blocked so selecting the entry does not call chooseComponent, and no undo steps are
            // recorded.
            const QSignalBlocker blocker(row);
            kovrel::selectComboObject(row, line.componentId);
        }
        try {
            // A component that cannot be read is reported, and only its line is skipped.
            takeComponentPrice(row, components.readComponent(line.componentId));
        } catch (const MessageError &e) {
            kovrel::showError(e.message());
            continue;
        }
        // The configuration's quantity, rebate and buy price replace those takeComponentPrice set.
        row->setQuantity(line.quantity);
        row->setRebate(line.rebatePercent);
        row->setBuyPrice(line.buyPrice);
    }
    // The totals are recomputed once, after all lines are placed.
    recalculateSaleTotals();
}

void SaleArea::createConfiguration() {
    // A missing name is refused and reported by requireText.
    if (!kovrel::requireText(m_configName, kovrel::lang(LanguageLine::ConfigurationName)))
        return;
    QList<ConfigurationLine> lines;
    // Each chosen row gives its component, quantity and rebate. Prices are not stored with the
    // configuration.
    for (SaleRowBox *row : m_rows->selectedRows()) {
        ConfigurationLine line;
        line.componentId = row->componentId();
        line.quantity = row->quantity();
        line.rebatePercent = row->rebatePercent();
        lines.append(line);
    }
    // runScreenWrite reports failure by returning false, and the screen then stays as it is.
    const bool created = runScreenWrite([&] {
        ConfigurationService(Session::instance().db())
            .createConfiguration(m_configName->text(), lines);
    });
    if (!created)
        return;
    // On success the configuration screen is entered again, which clears the rows and refills the
    // list.
    enterLayout(Screen::Configuration);
    kovrel::showNotice(kovrel::lang(LanguageLine::ConfigurationCreated));
}

void SaleArea::deleteConfiguration() {
    // A disabled list or the placeholder cannot be deleted.
    if (!m_configToDelete->isEnabled() || m_configToDelete->currentIndex() < 1)
        return;
    const QString name = m_configToDelete->currentText();
    // The name is read before the write, because enterLayout refills the list afterwards.
    if (!runScreenWrite(
            [&] { ConfigurationService(Session::instance().db()).deleteConfiguration(name); }))
        return;
    enterLayout(Screen::Configuration);
    kovrel::showNotice(kovrel::lang(LanguageLine::Configuration) + u' ' + name + u' ' +
                       kovrel::lang(LanguageLine::DeletedSuffix));
}

void SaleArea::toggleConfiguration() {
    if (!m_configToDelete->isEnabled() || m_configToDelete->currentIndex() < 1)
        return;
    const QString name = m_configToDelete->currentText();
    // After a successful write the configuration screen is entered again, so the list is filled
    // anew.
    if (runScreenWrite(
            [&] { ConfigurationService(Session::instance().db()).toggleConfiguration(name); }))
        enterLayout(Screen::Configuration);
}
