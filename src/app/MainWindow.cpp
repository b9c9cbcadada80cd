/*
 * Runs the program's frameless main window. It draws its own title bar, bottom bar, clock,
 * speed-button row and menu, and swaps full-size work areas in and out below them. Construction
 * reads settings and language before any widget exists, builds only the login area, and leaves the
 * other areas to activateFirstTime, which the first showEvent queues. Every move between areas
 * goes through openWorkArea, which asks about unsaved work, refreshes the lookup lists, opens the
 * area as a screen and presses that screen's speed button. Typed and scanned bar codes both end in
 * takeScannedCode.
 */
#include "app/MainWindow.h"

#include "admin/AdministrationArea.h"
#include "admin/BackupArchive.h"
#include "admin/BackupService.h"
#include "admin/HelpViewer.h"
#include "admin/LanguageEditor.h"
#include "app/LoginArea.h"
#include "app/Startup.h"
#include "app/WorkAreaFactory.h"
#include "catalogue/ComponentService.h"
#include "catalogue/CustomerDialog.h"
#include "catalogue/EmployeesArea.h"
#include "claims/ClaimsDialog.h"
#include "claims/SerialSearchDialog.h"
#include "controls/LcdLabel.h"
#include "core/AmountFormat.h"
#include "core/DebugLog.h"
#include "core/Errors.h"
#include "core/ProgramSettings.h"
#include "core/Stamps.h"
#include "data/LookupCache.h"
#include "data/Session.h"
#include "import/ImportWizard.h"
#include "lang/LanguageLine.h"
#include "lang/LanguageSetup.h"
#include "lang/LanguageTable.h"
#include "print/DocumentPrinting.h"
#include "receipt/ReceiptArea.h"
#include "sales/SaleArea.h"
#include "ui/BarcodeCollector.h"
#include "ui/Dialogs.h"
#include "ui/HelpRequest.h"
#include "ui/KeyboardHabits.h"
#include "ui/LanguageLabel.h"
#include "ui/LookupCombos.h"
#include "ui/Messages.h"
#include "ui/ScanDetector.h"
#include "ui/WidgetHelpers.h"
#include "ui/WorkArea.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QScreen>
#include <QSettings>
#include <QShortcut>
#include <QTextStream>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <cmath>

namespace {

// The one window that instance() returns: set in the constructor, and cleared in the destructor
// only while it still points to that window.
MainWindow *g_form = nullptr;

// Top of the work areas while the menu is hidden: the 26-pixel title bar plus a 38-pixel strip for
// the 33-pixel speed buttons. Once the menu shows, its height is added.
constexpr int workAreaTop = 64;
constexpr int titleBarHeight = 26;
constexpr int bottomBarHeight = 26;
constexpr int restoredWidth = 790;
constexpr int restoredHeight = 590;

// Screens on which F7 types a bar code.
const QList<Screen> barcodeScreens = {Screen::Components,    Screen::NewReceipt,
                                      Screen::StoredReceipt, Screen::NewSale,
                                      Screen::Configuration, Screen::StoredSale};
// Screens that take a scan wherever the focus is: a scan there always means goods moving. On
// the components screen a scanned code is typed into the form's bar code field instead.
const QList<Screen> scanAnywhereScreens = {Screen::NewReceipt, Screen::StoredReceipt,
                                           Screen::NewSale, Screen::Configuration,
                                           Screen::StoredSale};
// Screens whose lists the search debounce runs.
const QList<Screen> searchScreens = {
    Screen::Employees, Screen::Companies,      Screen::Components, Screen::ReceiptOverview,
    Screen::Salaries,  Screen::SoldComponents, Screen::Debts};

// The read-only filter and order boxes of the searchable lists change only by selection: a
// key typed there must not change what a list shows. Drop-downs of the forms take typed
// letters (the application's keyboard habits).
bool isListFilter(const QComboBox &combo) {
    // Built once. It matches any name that contains "Search" or "Sort", plus the two exact names,
    // so "cbSortOrder" matches and "cbGroup" does not.
    static const QRegularExpression filterNames(
        QStringLiteral("Search|Sort|^cbPlataRadnik$|^cbPregledInCompany$"));
    return filterNames.match(combo.objectName()).hasMatch();
}

// buildMenu and applyMenuCaptions skip an item with a null name, so a separator's caption line is
// never read.
struct MenuItemSpec {
    const char *name; // null for a separator
    LanguageLine captionLine;
};

struct MenuSpec {
    const char *name;
    LanguageLine captionLine;
    QList<MenuItemSpec> items;
};

// These names are the keys of m_menus and m_menuItems. kDestinations, administrationPages and
// buildMenu look items up by them, and value() gives null for a name that is not listed here.
const QList<MenuSpec> menuLayout = {
    {"labMenuSelling",
     LanguageLine::SellingMenu,
     {{"Prodajadelova1", LanguageLine::Sale},
      {"Pregledprodatihdelova1", LanguageLine::SalesOverview},
      {"Mesecnipregled1", LanguageLine::MonthlyOverview},
      {"Pregledprodatihkomponenti1", LanguageLine::SoldComponents},
      {nullptr, LanguageLine::Sale},
      {"SerialSearch1", LanguageLine::SerialSearch},
      {"Claims1", LanguageLine::WarrantyClaims}}},
    {"labMenuIn",
     LanguageLine::GoodsReceiptMenu,
     {{"Ulazrobe1", LanguageLine::GoodsReceipt},
      {"Pregledulazarobe1", LanguageLine::GoodsReceiptOverview}}},
    {"labMenuAdmin",
     LanguageLine::AdministrationMenu,
     {{"Components1", LanguageLine::ComponentsMenuItem},
      {"Groups1", LanguageLine::GroupsMenuItem},
      {"Employees1", LanguageLine::EmployeesMenuItem},
      {"Companies1", LanguageLine::SupplierCompaniesMenuItem},
      {"Payments1", LanguageLine::SalariesMenuItem},
      {"Proizvodjaci1", LanguageLine::Manufacturer},
      {"Createcomputersystem1", LanguageLine::CreateComputerSystem},
      {"DugovanjePotrazivanje1", LanguageLine::DebtsAndClaimsMenu},
      {nullptr, {}},
      {"Languagesetup1", LanguageLine::LanguageSetup},
      {"Backupdatabase1", LanguageLine::BackupDatabase},
      {"Tekstgarancije1", LanguageLine::WarrantyTextMenuItem},
      {"Firmrecepient1", LanguageLine::FirmDataMenuItem},
      {"Loadfirmlogo1", LanguageLine::LoadFirmLogo},
      {"Importdata1", LanguageLine::ImportData}}},
    {"labMenuAbout",
     LanguageLine::AboutMenu,
     {{"Aboutprogram1", LanguageLine::About}, {"Exit1", LanguageLine::ExitProgram}}},
};

// Administration pages opened by menu items.
const QHash<QString, int> administrationPages = {{"Tekstgarancije1", 0}, {"Firmrecepient1", 1},
                                                 {"Loadfirmlogo1", 2},   {"Languagesetup1", 3},
                                                 {"Aboutprogram1", 4},   {"Backupdatabase1", 5}};

// A filled bar used as a title, speed-button or bottom background; buildChrome recolours Image12
// afterwards.
QLabel *barImage(QWidget *parent, const char *name) {
    auto *image = new QLabel(parent);
    image->setObjectName(QString::fromLatin1(name));
    image->setAutoFillBackground(true);
    image->setStyleSheet(QStringLiteral("background-color: rgb(0, 0, 100);"));
    return image;
}

// The menu shows below the title bar, above the speed buttons, while someone is logged in.
int menuHeight(const QMenuBar *menu) {
    // A hidden menu takes no height, so before login the work areas start right at workAreaTop.
    return menu->isHidden() ? 0 : menu->sizeHint().height();
}

// Where the work areas go: below the title bar, the menu and the speed buttons, above the
// bottom bar.
QRect workAreaRect(const QWidget *client, const QMenuBar *menu) {
    // Example: a 790×590 client with a 22-pixel menu gives top 86 and the rect (1, 86, 789, 478).
    // With the menu hidden it gives (1, 64, 789, 500).
    const int top = workAreaTop + menuHeight(menu);
    return {1, top, client->width() - 1, client->height() - (top + bottomBarHeight)};
}

// Each half is rounded on its own: outer 1366 and inner 790 give 683 − 395 = 288. For outer 1365,
// lround(682.5) is 683, so the result is the same 288.
int centred(int outer, int inner) {
    return static_cast<int>(std::lround(outer / 2.0)) - static_cast<int>(std::lround(inner / 2.0));
}

} // namespace

namespace {
// One way into a work area: its speed button, its menu item, and what it opens.
struct Destination {
    // Object name of the speed button; markOpenScreen, applyRights and applyLanguage pair it with
    // its entry by position.
    const char *button;
    // Null when no menu item leads to the area; keyColumn then shows no key for it.
    const char *menuItem;
    // Object name of the work area that openWorkArea looks up. Sale and configuration both name
    // panelOut, and only the screen below tells them apart.
    const char *panel;
    // Passed to openAs and compared by markOpenScreen. Screen::Login marks log off, which logOff
    // handles instead of goTo.
    Screen screen;
    LanguageLine titleLine;
    LanguageLine hintLine;
    // applyRights shows these buttons only while an administrator is logged in; the others show
    // only after logIn.
    bool adminOnly;
    const char *glyph; // shown when the icon is missing
    const char *icon;  // resource name below :/icons/
    const char *key;   // the shortcut that presses the button
};

// The speed buttons in their row order, with their icons and keys (F7 and F10 belong to the
// bar code, F1 to help).
const Destination kDestinations[] = {
    {"btnMenuOut", "Prodajadelova1", "panelOut", Screen::NewSale, LanguageLine::Sale,
     LanguageLine::Sale, false, "$", "sale", "F2"},
    {"btnMenuPregledOut", "Pregledprodatihdelova1", "panelPregledOut", Screen::SalesOverview,
     LanguageLine::SalesOverview, LanguageLine::SalesOverview, false, "S", "sales-overview", "F3"},
    {"btnMenuProdateKomponente", "Pregledprodatihkomponenti1", "panelProdateKomponente",
     Screen::SoldComponents, LanguageLine::SoldComponents, LanguageLine::SoldComponents, true, "SC",
     "sold-components", "Ctrl+F3"},
    {"btnMenuIn", "Ulazrobe1", "panelIn", Screen::NewReceipt, LanguageLine::GoodsReceipt,
     LanguageLine::GoodsReceipt, true, "In", "receipt", "F4"},
    {"btnMenuPregledIn", "Pregledulazarobe1", "panelPregledIn", Screen::ReceiptOverview,
     LanguageLine::GoodsReceiptOverview, LanguageLine::GoodsReceiptOverview, true, "IO",
     "receipt-overview", "Ctrl+F4"},
    {"btnMenuRadnici", "Employees1", "panelRadnici", Screen::Employees, LanguageLine::Employees,
     LanguageLine::Employees, true, "E", "employees", "Ctrl+F8"},
    {"btnMenuAdministration", nullptr, "panelAdministration", Screen::Administration,
     LanguageLine::Administration, LanguageLine::Administration, true, "A", "administration",
     "F12"},
    {"btnMenuPlata", "Payments1", "panelPlata", Screen::Salaries, LanguageLine::Salaries,
     LanguageLine::Salaries, true, "P", "salaries", "F9"},
    {"btnMenuComponent", "Components1", "panelComponent", Screen::Components,
     LanguageLine::ComponentsTitle, LanguageLine::ComponentsTitle, true, "C", "components", "F5"},
    {"btnMenuKompanije", "Companies1", "panelCompany", Screen::Companies,
     LanguageLine::SupplierCompaniesTitle, LanguageLine::SupplierCompaniesTitle, true, "Co",
     "companies", "F8"},
    {"btnMenuGroup", "Groups1", "panelGroup", Screen::Groups, LanguageLine::Groups,
     LanguageLine::Groups, true, "G", "groups", "F6"},
    {"btnMenuKreirajKonfiguraciju", "Createcomputersystem1", "panelOut", Screen::Configuration,
     LanguageLine::Configurations, LanguageLine::Configurations, true, "K", "configuration",
     "Ctrl+F2"},
    {"btnMenuMesecniPregled", "Mesecnipregled1", "panMesecniPregled", Screen::MonthlyOverview,
     LanguageLine::MonthlyOverview, LanguageLine::MonthlyOverview, true, "M", "monthly-overview",
     "F11"},
    {"btnMenuProizvodjaci", "Proizvodjaci1", "panelProizvodjac", Screen::Manufacturers,
     LanguageLine::Manufacturers, LanguageLine::Manufacturer, true, "Mf", "manufacturers",
     "Ctrl+F6"},
    {"btnMenuDug", "DugovanjePotrazivanje1", "panelDug", Screen::Debts,
     LanguageLine::DebtsAndClaimsMenu, LanguageLine::DebtsAndClaimsMenu, true, "D", "debts",
     "Ctrl+F9"},
    {"btnMenuLogOff", nullptr, "PanelLogin", Screen::Login, LanguageLine::LogOff,
     LanguageLine::LogOff, false, "X", "log-off", "Ctrl+F12"},
};

// The key of a destination as the menus and hints show it.
QString keyText(const Destination &d) {
    // The key string in the platform's own notation, so "Ctrl+F3" shows as the platform writes
    // that shortcut.
    return QKeySequence(QString::fromLatin1(d.key)).toString(QKeySequence::NativeText);
}
} // namespace

// The debug folder is set before build so build's trace lines have a place to go. g_form is set
// first so code reached from build can find the window through instance().
MainWindow::MainWindow(const QString &installationFolder, QWidget *parent)
    : QMainWindow(parent, Qt::FramelessWindowHint), m_installationFolder(installationFolder) {
    kovrel::setDebugLogFolder(installationFolder);
    g_form = this;
    // Nothing escapes the construction: a failure becomes the reason the program cannot start.
    try {
        build();
    } catch (...) {
        // An exception of any type is kept as text, and the constructor still completes with a
        // partly built window.
        m_startupError = kovrel::currentExceptionMessage();
    }
}

void MainWindow::build() {
    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(QStringLiteral("Kovrel"));
    QApplication::setApplicationDisplayName(QStringLiteral("Kovrel"));
    // Seeded with the current milliseconds cut to 32 bits.
    kovrel::seedRandomStamps(static_cast<quint32>(QDateTime::currentMSecsSinceEpoch()));
    openRegistry();
    // The session's folders must exist before loadLanguage, which reads the language folder from
    // them.
    m_session = std::make_unique<Session>(ProgramFolders::under(m_installationFolder));
    m_lookups = std::make_unique<LookupCache>();
    // The sale screen rebuilds its rows after groups or components changed.
    for (const auto changed :
         {&LookupCache::groupsListChanged, &LookupCache::componentsListChanged})
        connect(m_lookups.get(), changed, this, [this] { m_componentsChanged = true; });
    writeDebugLog(QStringLiteral("create step1"));

    // Settings and language come before the widgets: every screen may read its captions
    // from the language table while it is built.
    readSettings();
    KeyboardHabits::installOnApplication();
    writeDebugLog(QStringLiteral("create step8"));
    // On a language failure build stops here, before any widget, chrome or work area is made,
    // leaving m_startupError as the only result.
    const bool hideLoginChoice = loadLanguage();
    if (!m_startupError.isEmpty())
        return;
    reportInitFileError();
    warnOfRefusedAmountFormat();
    // The stored character set is turned into an index once, at start.
    m_charSetIndex = kovrel::charSetIndexOf(kovrel::storedCharSet(*m_registry));
    writeDebugLog(QStringLiteral("create step14"));

    buildChrome();
    buildWorkAreas();
    for (WorkArea *area : m_areas)
        layoutWorkArea(area);
    // The status and refusal sinks capture this window; the destructor clears them.
    kovrel::setStatusSink([this](const QString &text) { showNotice(text); });
    // After a refusal, the title bar goes back to the title of the area on show. The login area
    // and areas without a title are left alone.
    kovrel::setRefusalSink([this] {
        const WorkArea *area = visibleWorkArea();
        if (area && area != m_login && area->titleLine())
            showStatusLine(*area->titleLine());
    });
    buildHelp();
    writeDebugLog(QStringLiteral("create step15"));

    showWorkArea(m_login);
    showStatusLine(LanguageLine::Login);
    m_currentScreen = Screen::Login;
    m_login->setLanguageChoiceVisible(!hideLoginChoice);
    // With hideClock the clock is hidden and its timer never started, so it does not tick unseen.
    m_lcdTime->setVisible(!initSettings().hideClock);
    if (!initSettings().hideClock)
        m_clockTimer->start();

    // Needs the chrome and the login area: it sizes and centres the window, then places them.
    layoutWindow();
    // Runs last, after the language and widgets are built.
    writeMissingPrintOptions();
    writeDebugLog(QStringLiteral("create step26"));
}

// The three global handlers capture this window, so they are cleared before it goes.
MainWindow::~MainWindow() {
    kovrel::setStatusSink({});
    kovrel::setRefusalSink({});
    kovrel::setHelpHandler({});
    if (g_form == this)
        g_form = nullptr;
}

MainWindow *MainWindow::instance() {
    return g_form;
}

// Writes an empty "mnozitiSa" when the key is missing, so the key is always present afterwards.
void MainWindow::openRegistry() {
    m_registry.reset(new QSettings(kovrel::programSettings()));
    if (!m_registry->contains(QStringLiteral("mnozitiSa")))
        m_registry->setValue(QStringLiteral("mnozitiSa"), QString());
}

// A first start (no "version" yet) turns the serial-number, price and comment print
// options on; the manufacturer option starts off.
void MainWindow::writeMissingPrintOptions() {
    if (!m_registry->contains(QStringLiteral("version"))) {
        for (const char *option : {"printSerial", "printIndividualPrices", "printComment"})
            m_registry->setValue(QString::fromLatin1(option), QStringLiteral("true"));
        m_registry->setValue(QStringLiteral("version"), QStringLiteral("3"));
    }
    // Checked on every start, not only the first, so a settings store that already had "version"
    // still gets this option.
    if (!m_registry->contains(QStringLiteral("printProizvodjac")))
        m_registry->setValue(QStringLiteral("printProizvodjac"), QStringLiteral("false"));
}

void MainWindow::readSettings() {
    initSettings() = InitSettings();
    const InitFileResult result =
        readInitFile(QDir(m_installationFolder).filePath(QStringLiteral("initFile.vq")));
    initSettings() = result.settings;
    // A format that setAmountFormat refuses is remembered for the warning and replaced by the
    // default, so initSettings never holds a refused format.
    if (!kovrel::setAmountFormat(initSettings().amountFormat)) {
        m_refusedAmountFormat = initSettings().amountFormat;
        m_amountFormatRefused = true;
        initSettings().amountFormat = kovrel::defaultAmountFormat;
    }
    // Only kept here; reportInitFileError shows it once the language is loaded.
    m_initFileError = result.error;
}

// After the language is loaded, so that the message is in the user's language.
void MainWindow::reportInitFileError() {
    if (!m_initFileError.isEmpty())
        Dialogs::current().showPlainMessage(
            kovrel::lang(LanguageLine::ErrorReadingInitFile).arg(m_initFileError));
}

// Shown once at start, after the language is read, so the shop learns why amounts look
// different from what initFile.vq asks for.
void MainWindow::warnOfRefusedAmountFormat() {
    if (!m_amountFormatRefused)
        return;
    Dialogs::current().showPlainMessage(
        kovrel::lang(LanguageLine::AmountFormatShowsNoDigits)
            .arg(m_refusedAmountFormat, kovrel::defaultAmountFormat));
}

// Returns whether the login language choice should be hidden. Every failure returns false with
// m_startupError set, and the notices show one dialog each.
bool MainWindow::loadLanguage() {
    try {
        const kovrel::LanguageStartResult result =
            kovrel::loadLanguageAtStart(*m_registry, m_session->folders().language);
        if (result.baseMissing) {
            m_startupError = kovrel::lang(LanguageLine::EnglishDatMissing);
            return false;
        }
        for (const QString &notice : result.notices)
            Dialogs::current().showPlainMessage(notice);
        return result.hideLoginChoice;
    } catch (const UserError &e) {
        m_startupError = e.message();
        return false;
    }
}

// Event filters: a resize of the client area refits the work areas, and a left press on the bars,
// the info label or the clock drags the frameless window.
void MainWindow::buildChrome() {
    m_client = new QWidget(this);
    m_client->setObjectName(QStringLiteral("clientArea"));
    setCentralWidget(m_client);
    // The work areas follow the window's size.
    m_client->installEventFilter(this);

    m_image5 = barImage(m_client, "Image5");
    m_image12 = barImage(m_client, "Image12");
    m_image13 = barImage(m_client, "Image13");
    m_image12->setStyleSheet(QStringLiteral("background-color: rgb(225, 230, 240);"));
    m_labelInfo = new QLabel(m_client);
    m_labelInfo->setObjectName(QStringLiteral("LabelINFO"));
    m_labelInfo->setStyleSheet(QStringLiteral("color: white; font-weight: bold;"));
    for (QWidget *w : {static_cast<QWidget *>(m_image5), static_cast<QWidget *>(m_image12),
                       static_cast<QWidget *>(m_image13), static_cast<QWidget *>(m_labelInfo)})
        w->installEventFilter(this);

    // placeTitleButtons lays these out right to left in the order quit, maximize, minimize, help.
    m_quitButton = kovrel::titleBarButton(m_client, "btnQuit", QStringLiteral("x"));
    m_maximizeButton = kovrel::titleBarButton(m_client, "btnMaximize", QStringLiteral("□"));
    m_minimizeButton = kovrel::titleBarButton(m_client, "btnMinimize", QStringLiteral("_"));
    m_helpButton = kovrel::titleBarButton(m_client, "btnHelp", QStringLiteral("?"));
    // layoutWindow reads the checked state: checked fills the screen's available area, unchecked
    // restores 790×590.
    m_maximizeButton->setCheckable(true);
    connect(m_quitButton, &QToolButton::clicked, this, &QWidget::close);
    connect(m_minimizeButton, &QToolButton::clicked, this, &QWidget::showMinimized);
    connect(m_maximizeButton, &QToolButton::toggled, this, [this] { layoutWindow(); });
    connect(m_helpButton, &QToolButton::clicked, this, [] { kovrel::requestHelp(); });
    m_helpButton->setToolTip(QStringLiteral("F1"));

    m_lcdTime = new LcdLabel(m_client);
    LcdLabel::configureAsClock(*m_lcdTime);
    m_lcdTime->installEventFilter(this);
    m_clockTimer = new QTimer(this);
    m_clockTimer->setObjectName(QStringLiteral("timVreme"));
    // The caption is first set at the first tick, one second after the timer starts.
    m_clockTimer->setInterval(1000);
    connect(m_clockTimer, &QTimer::timeout, this, [this] {
        m_lcdTime->setCaption(QTime::currentTime().toString(QStringLiteral("hh:mm:ss")));
    });

    // A single-shot 400 ms debounce that each searchChanged restarts. Keys at 0, 150 and 300 ms
    // give one search, at 700 ms.
    m_timerSearch = new QTimer(this);
    m_timerSearch->setObjectName(QStringLiteral("timerSearch"));
    m_timerSearch->setInterval(400);
    m_timerSearch->setSingleShot(true);
    // A precise timer keeps the pause at 400 ms, where the default coarse timer may drift by a few
    // percent.
    m_timerSearch->setTimerType(Qt::PreciseTimer);
    connect(m_timerSearch, &QTimer::timeout, this, &MainWindow::runSearchOfCurrentScreen);

    // Scanned or typed bar codes arrive here; the screen on show takes their component.
    m_barcodeEntry = new QLineEdit(m_client);
    m_barcodeEntry->setObjectName(QStringLiteral("edOutBarCod"));
    // One pixel in the corner: out of sight, yet it can hold the focus and take keys.
    m_barcodeEntry->setGeometry(0, 0, 1, 1);
    m_barcodes = new BarcodeCollector(m_barcodeEntry);
    connect(m_barcodes, &BarcodeCollector::scanned, this, &MainWindow::takeScannedCode);
    // The detector asks takesScanAt where a scan is taken and isKnownBarcode whether a code is
    // real. Its scans and the collector's go to the same slot.
    m_scanDetector =
        new ScanDetector([this](const QWidget *w) { return takesScanAt(w); },
                         [this](const QString &code) { return isKnownBarcode(code); }, {}, this);
    m_scanDetector->installOnApplication();
    connect(m_scanDetector, &ScanDetector::scanned, this, &MainWindow::takeScannedCode);

    auto *f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(f1, &QShortcut::activated, this, [] { kovrel::requestHelp(); });
    auto *f7 = new QShortcut(QKeySequence(Qt::Key_F7), this);
    connect(f7, &QShortcut::activated, this, &MainWindow::typeBarcode);
    auto *f10 = new QShortcut(QKeySequence(Qt::Key_F10), this);
    // F10 clicks the first child named btnOutBarKod, and does nothing while no such button exists,
    // as before the remaining areas are built.
    connect(f10, &QShortcut::activated, this, [this] {
        if (auto *button = findChild<QAbstractButton *>(QStringLiteral("btnOutBarKod")))
            button->click();
    });

    buildSpeedButtons();
    buildMenu();
}

// Help pages follow the active language; a request without a topic asks for the page of
// the work area on show.
void MainWindow::buildHelp() {
    m_help = std::make_unique<HelpViewer>(
        m_session->folders().help,
        [this] { return m_registry->value(QStringLiteral("language")).toString(); }, this);
    kovrel::setHelpHandler([this](const QString &topic) {
        m_help->showHelp(topic.isEmpty() ? kovrel::helpTopicOfScreen(m_currentScreen) : topic);
    });
}

void MainWindow::buildSpeedButtons() {
    // The loop index is the index into kDestinations and into m_speedButtons, because each button
    // is appended in table order.
    for (int i = 0; i < static_cast<int>(std::size(kDestinations)); ++i) {
        const Destination &d = kDestinations[i];
        auto *button = new QToolButton(m_client);
        button->setObjectName(QString::fromLatin1(d.button));
        button->setText(QString::fromLatin1(d.glyph));
        const QIcon icon(QStringLiteral(":/icons/%1.png").arg(QLatin1String(d.icon)));
        // The second check catches an icon file that does not load. The button then keeps its text
        // glyph.
        if (!icon.isNull() && !icon.availableSizes().isEmpty()) {
            button->setIcon(icon);
            button->setIconSize(QSize(24, 24));
        }
        // The button of the screen on show stays pressed (logging off is no screen).
        button->setCheckable(d.screen != Screen::Login);
        button->setShortcut(QKeySequence(QString::fromLatin1(d.key)));
        button->setFixedSize(33, 33);
        // Like the title-bar buttons, a speed button is worked by the mouse only.
        button->setFocusPolicy(Qt::NoFocus);
        // Every button starts hidden: logIn and applyRights show the ones the user may use.
        button->hide();
        m_speedButtons.append(button);
        // Log off gets its own slot, because it asks first and then returns to the login area
        // rather than opening a screen.
        if (QLatin1String(d.button) == QLatin1String("btnMenuLogOff"))
            connect(button, &QToolButton::clicked, this, &MainWindow::logOff);
        else
            connect(button, &QToolButton::clicked, this, [this, i] { goTo(i); });
    }
}

// Captions here are plain; applyMenuCaptions later adds the mnemonic letters and the key column.
void MainWindow::buildMenu() {
    m_menuBar = new QMenuBar(m_client);
    m_menuBar->setObjectName(QStringLiteral("MainMenu1"));
    for (const MenuSpec &spec : menuLayout) {
        QMenu *menu = m_menuBar->addMenu(kovrel::lang(spec.captionLine));
        menu->setObjectName(QString::fromLatin1(spec.name));
        m_menus.insert(QString::fromLatin1(spec.name), menu);
        for (const MenuItemSpec &item : spec.items) {
            if (!item.name) {
                menu->addSeparator();
                continue;
            }
            QAction *action = menu->addAction(kovrel::lang(item.captionLine));
            const QString name = QString::fromLatin1(item.name);
            action->setObjectName(name);
            m_menuItems.insert(name, action);
        }
    }
    // A destination's menu item runs the same goTo as its speed button.
    for (int i = 0; i < static_cast<int>(std::size(kDestinations)); ++i)
        if (kDestinations[i].menuItem)
            connect(m_menuItems.value(QString::fromLatin1(kDestinations[i].menuItem)),
                    &QAction::triggered, this, [this, i] { goTo(i); });
    for (auto it = administrationPages.cbegin(); it != administrationPages.cend(); ++it) {
        const int page = it.value();
        // The page is shown only when the administration area actually opened; the user may have
        // chosen to stay with unsaved work.
        connect(m_menuItems.value(it.key()), &QAction::triggered, this, [this, page] {
            if (openWorkArea(QStringLiteral("panelAdministration"), Screen::Administration,
                             LanguageLine::Administration))
                workArea(QStringLiteral("panelAdministration"))->showPage(page);
        });
    }
    // The wizard runs modally over the administration area, and only after that area opened.
    connect(m_menuItems.value(QStringLiteral("Importdata1")), &QAction::triggered, this, [this] {
        if (!openWorkArea(QStringLiteral("panelAdministration"), Screen::Administration,
                          LanguageLine::Administration))
            return;
        ImportWizard wizard(this);
        Dialogs::current().execDialog(wizard);
    });
    connect(m_menuItems.value(QStringLiteral("Exit1")), &QAction::triggered, this, &QWidget::close);
    // The serial numbers and the claims, from any screen.
    QAction *serials = m_menuItems.value(QStringLiteral("SerialSearch1"));
    // These actions are added to the window itself, so their shortcuts work on every screen, also
    // while the menu bar is hidden. Before login the slots return at once.
    serials->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F));
    addAction(serials);
    connect(serials, &QAction::triggered, this, &MainWindow::openSerialSearch);
    QAction *claims = m_menuItems.value(QStringLiteral("Claims1"));
    claims->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_K));
    addAction(claims);
    connect(claims, &QAction::triggered, this, &MainWindow::openClaims);
    // The menu shows only after login.
    m_menuBar->hide();
}

// Only the login area is built with the window, so that it shows at once whatever the size
// of the program; the others follow at the first activation, while the user types.
void MainWindow::buildWorkAreas() {
    m_login = new LoginArea(m_client);
    m_areas = {m_login};
    connectWorkArea(m_login);
    connect(m_login, &LoginArea::loginRequested, this, [this] { logIn(); });
    connect(m_login, &LoginArea::languageChosen, this, &MainWindow::switchLanguageAtLogin);
}

// The new areas go in front of the login area in m_areas. visibleWorkArea and workArea scan that
// list in order and return the first match.
void MainWindow::buildRemainingWorkAreas() {
    const QList<WorkArea *> areas = createWorkAreas(m_client);
    m_areas = areas + m_areas;
    for (WorkArea *area : areas) {
        connectWorkArea(area);
        // The login fields hold no work: leaving them unsent loses nothing.
        area->trackUserInput();
        // Only read-only combos whose names mark them as list filters drop typed keys; form combos
        // keep typing.
        for (QComboBox *combo : area->findChildren<QComboBox *>())
            if (!combo->isEditable() && isListFilter(*combo))
                kovrel::discardTypedKeys(combo);
        area->fitGrids(width() - 20);
        layoutWorkArea(area);
    }
    // Deleting the logged-in employee ends the program.
    for (WorkArea *area : areas)
        if (auto *employees = qobject_cast<EmployeesArea *>(area))
            connect(employees, &EmployeesArea::programMustEnd, this, [this](const QString &text) {
                Dialogs::current().showPlainMessage(text);
                m_endWithoutQuestion = true;
                close();
                // Queued: the end comes from the running event loop, never before it.
                QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
            });
    // The customer dialog exists only from here on, which is why applyLanguage checks it for null.
    m_customers = new CustomerDialog(this);
    // The language editor is taken only when the administration panel is an AdministrationArea.
    // Otherwise it stays null, and every use checks for that.
    if (auto *admin =
            qobject_cast<AdministrationArea *>(workArea(QStringLiteral("panelAdministration"))))
        m_languageEditor = admin->languageEditor();
    if (m_languageEditor)
        connect(m_languageEditor, &LanguageEditor::languageApplyRequested, this,
                &MainWindow::applyLanguage);
}

// Each area's searches restart the debounce, its requests for another area go through
// openWorkArea, and its own show requests go to showAreaAsIs.
void MainWindow::connectWorkArea(WorkArea *area) {
    connect(area, &WorkArea::searchChanged, this, &MainWindow::restartSearchTimer);
    connect(area, &WorkArea::workAreaRequested, this, &MainWindow::openWorkArea);
    connect(area, &WorkArea::showRequested, this,
            [this, area](Screen screen) { showAreaAsIs(area, screen); });
    connect(area, &WorkArea::barcodeEntryRequested, this, [this, area] {
        // The focus is remembered only when it is not already on the entry, so a second request
        // keeps the clerk's original field.
        if (QApplication::focusWidget() != m_barcodeEntry)
            m_focusBeforeBarcodeEntry = QApplication::focusWidget();
        // Inside the area the screen's own keys (Ctrl+S, Ctrl+P) work while it waits.
        m_barcodeEntry->setParent(area);
        // Reparenting can change the entry's place, so it is shrunk again to one pixel at the
        // area's corner.
        m_barcodeEntry->setGeometry(0, 0, 1, 1);
        m_barcodeEntry->show();
        m_barcodeEntry->clear();
        m_barcodeEntry->setFocus(Qt::OtherFocusReason);
    });
}

// A stored document opened from its overview: the area keeps what it was given.
void MainWindow::showAreaAsIs(WorkArea *area, Screen screen) {
    m_lookups->refreshAllLists();
    m_currentScreen = screen;
    showWorkArea(area);
    area->forgetUserInput();
}

// A linear search by object name. It gives null for a panel not built yet, as for every area but
// login before the first activation.
WorkArea *MainWindow::workArea(const QString &panelName) const {
    for (WorkArea *area : m_areas)
        if (area->objectName() == panelName)
            return area;
    return nullptr;
}

// isVisibleTo(m_client) ignores whether the window itself is on screen, so it also works while the
// window is minimized or not yet shown.
WorkArea *MainWindow::visibleWorkArea() const {
    for (WorkArea *area : m_areas)
        if (area->isVisibleTo(m_client))
            return area;
    return nullptr;
}

// Also hides the panel, so every caller that lays out all areas must show one afterwards.
void MainWindow::layoutWorkArea(QWidget *panel) {
    panel->hide();
    panel->setGeometry(workAreaRect(m_client, m_menuBar));
}

void MainWindow::showWorkArea(QWidget *panel) {
    for (WorkArea *area : m_areas)
        if (area != panel)
            area->hide();
    // Read before show(): only an area that was already on show reorders its Tabs here.
    const bool wasShown = panel->isVisible();
    panel->show();
    panel->raise();
    // An area shown anew orders its Tab chain itself; one on show may have changed its layout
    // (the sale and the configuration share one).
    if (auto *area = qobject_cast<WorkArea *>(panel); area && wasShown)
        area->orderTabs();
}

// Does nothing before the first activation.
void MainWindow::clearPanelEdits(QWidget *panel) {
    if (!m_firstActivation)
        kovrel::clearPanelEdits(panel);
}

void MainWindow::placeTitleButtons() {
    const int w = m_client->width();
    m_image5->setGeometry(0, 0, w, titleBarHeight);
    m_image13->setGeometry(0, m_client->height() - bottomBarHeight, w, bottomBarHeight);
    // The info label leaves 240 pixels for the title buttons: 550 pixels wide in a 790-pixel
    // window.
    m_labelInfo->setGeometry(8, 3, std::max(0, w - 240), titleBarHeight - 6);
    int x = w - m_quitButton->width() - 5;
    for (QToolButton *button : {m_quitButton, m_maximizeButton, m_minimizeButton, m_helpButton}) {
        button->move(x, 3);
        x -= button->width() + 5;
    }
    // The clock sits 114 pixels from the right edge, 4 pixels into the bottom bar. It is raised so
    // the bar image does not cover it.
    m_lcdTime->move(w - 114, m_client->height() - bottomBarHeight + 4);
    m_lcdTime->raise();
    layoutSpeedButtons();
}

// Hidden buttons are skipped, so the visible ones pack from x = 6 in steps of 38 (33 plus a
// 5-pixel gap): 6, 44, 82, and so on.
void MainWindow::layoutSpeedButtons() {
    const int w = m_client->width();
    const int menu = menuHeight(m_menuBar);
    m_menuBar->setGeometry(0, titleBarHeight, w, menu);
    m_image12->setGeometry(0, titleBarHeight + menu, w, workAreaTop - titleBarHeight);
    int x = 6;
    for (QToolButton *button : m_speedButtons) {
        if (button->isHidden())
            continue;
        button->setGeometry(x, titleBarHeight + menu + 3, 33, 33);
        x += button->width() + 5;
    }
}

void MainWindow::layoutWindow() {
    // The visible area is read before layoutWorkArea hides all of them.
    WorkArea *visible = visibleWorkArea();
    // Hiding the areas takes the focus away; the field that had it gets it back.
    QWidget *focused = QApplication::focusWidget();
    if (!visible || !visible->isAncestorOf(focused))
        focused = nullptr;
    // Maximized means the primary screen's available geometry; the window is then centred on the
    // full screen geometry. On a 1920×1080 screen with 1040 available, y becomes 540 − 520 = 20.
    if (m_maximizeButton->isChecked()) {
        if (const QScreen *screen = QApplication::primaryScreen())
            setGeometry(screen->availableGeometry());
    } else {
        resize(restoredWidth, restoredHeight);
    }
    if (const QScreen *screen = QApplication::primaryScreen())
        move(centred(screen->geometry().width(), width()),
             centred(screen->geometry().height(), height()));
    // The window has no frame: the client area is as wide as the window, also before the
    // window was first shown and laid out.
    m_client->resize(size());
    for (WorkArea *area : m_areas)
        area->fitGrids(width() - 20);
    for (WorkArea *area : m_areas)
        layoutWorkArea(area);
    placeTitleButtons();
    // The components are flagged as changed, as a change in the lookup lists flags them.
    m_componentsChanged = true;
    // layoutWorkArea hid every area, so one is shown again: the one that was visible, or the login
    // area.
    showWorkArea(visible ? visible : m_login);
    if (focused)
        focused->setFocus(Qt::OtherFocusReason);
    else
        (visible ? visible : m_login)->focusFirstEntryField();
}

// Called from the event filter on each client resize. Unlike layoutWorkArea it does not hide the
// areas, so the one on show stays shown.
void MainWindow::fitClientArea() {
    // However the window got its size (its own button, the screen, the window manager), the
    // grids take the width.
    for (WorkArea *area : m_areas) {
        area->fitGrids(width() - 20);
        area->setGeometry(workAreaRect(m_client, m_menuBar));
    }
    placeTitleButtons();
}

void MainWindow::goTo(int index) {
    const Destination &d = kDestinations[index];
    openWorkArea(QString::fromLatin1(d.panel), d.screen, d.titleLine);
}

// Work that leaving the visible area would lose is saved, discarded or kept as the user
// answers; Cancel (the default) keeps him where he is. True when the area may be left.
bool MainWindow::mayLeaveVisibleArea() {
    // Save leaves only when saveWork succeeds; Discard leaves; Cancel keeps the user in the area
    // with the focus on its first field. Ending without a question skips all of this.
    WorkArea *visible = visibleWorkArea();
    if (m_endWithoutQuestion || !visible || !visible->hasUnsavedWork())
        return true;
    switch (Dialogs::current().askAboutUnsavedWork(
        kovrel::lang(LanguageLine::QuestionSaveUnsavedChanges))) {
    case Dialogs::UnsavedWork::Save:
        return visible->saveWork();
    case Dialogs::UnsavedWork::Discard:
        return true;
    case Dialogs::UnsavedWork::Cancel:
        break;
    }
    visible->focusFirstEntryField();
    return false;
}

// Returns false for an unknown panel, when the user stays with unsaved work, or when the area
// throws a MessageError. Other exceptions pass through to the caller. The lists are refreshed
// before openAs, so the area opens with current data.
bool MainWindow::openWorkArea(const QString &panelName, Screen screen,
                              std::optional<LanguageLine> titleLine) {
    WorkArea *area = workArea(panelName);
    if (!area)
        return false;
    if (!mayLeaveVisibleArea()) {
        markOpenScreen(); // the button of the area kept stays the pressed one
        return false;
    }
    const Screen previousScreen = m_currentScreen;
    try {
        m_lookups->refreshAllLists();
        m_currentScreen = screen;
        area->openAs(screen);
        area->forgetUserInput();
        showWorkArea(area);
        area->focusFirstEntryField();
        if (titleLine)
            showStatusLine(*titleLine);
    } catch (const MessageError &e) {
        // The area refused to open: the user stays where he was.
        m_currentScreen = previousScreen;
        showError(e.message());
        markOpenScreen();
        return false;
    }
    markOpenScreen();
    return true;
}

bool MainWindow::checkLogin(const QString &userName, const QString &password) {
    const std::optional<Employee> employee = Database::instance().checkLogin(userName, password);
    if (!employee)
        return false;
    // The session keeps its own copy of the employee that checkLogin returned.
    m_session->setCurrentUser(std::make_unique<Employee>(*employee));
    return true;
}

// Speed buttons and kDestinations are paired by position, so both lists must keep the same order.
void MainWindow::applyRights(bool admin) {
    m_session->setAdminLoggedIn(admin);
    for (int i = 0; i < m_speedButtons.size(); ++i)
        if (kDestinations[i].adminOnly)
            m_speedButtons[i]->setVisible(admin);
    // Monthly overview is hidden on its own because its Selling menu stays visible to everyone.
    m_menuItems.value(QStringLiteral("Mesecnipregled1"))->setVisible(admin);
    for (const char *group : {"labMenuIn", "labMenuAdmin", "labMenuAbout"})
        m_menus.value(QString::fromLatin1(group))->menuAction()->setVisible(admin);
}

void MainWindow::logIn() {
    bool ok = false;
    try {
        ok = checkLogin(m_login->userNameEdit()->text(), m_login->passwordEdit()->text());
    } catch (const UserError &e) {
        showError(e.message());
        return;
    }
    if (!ok) {
        m_login->userNameEdit()->setFocus();
        showError(kovrel::lang(LanguageLine::LoginFailed));
        layoutSpeedButtons();
        return;
    }
    applyRights(m_session->currentUser()->admin());
    // The menu is shown before the areas are laid out, so workAreaRect already counts its height.
    m_menuBar->show();
    for (WorkArea *area : m_areas)
        layoutWorkArea(area);
    for (const char *name : {"btnMenuPregledOut", "btnMenuOut", "btnMenuLogOff"})
        findChild<QToolButton *>(QString::fromLatin1(name))->show();
    layoutSpeedButtons();
    m_login->clearFields();
    // If the overview refuses to open, it is still shown as it is, so the user leaves the login
    // screen anyway.
    if (!openWorkArea(QStringLiteral("panelPregledOut"), Screen::SalesOverview,
                      LanguageLine::SalesOverview)) {
        WorkArea *overview = workArea(QStringLiteral("panelPregledOut"));
        showWorkArea(overview);
        overview->focusFirstEntryField();
    }
    warnWhenBackupIsOverdue();
}

// A shop should notice a missing backup long before it needs one.
void MainWindow::warnWhenBackupIsOverdue() {
    // Checked once per login, after the user has landed on the overview.
    if (!backup::backupOverdue(BackupPlaces::backupFolderOf(m_session->folders()),
                               QDateTime::currentDateTime()))
        return;
    // Only the administrator can open the backup page: anyone else is told whom to ask.
    showStatusLine(m_session->adminLoggedIn() ? LanguageLine::NoRecentBackupMakeOne
                                              : LanguageLine::NoRecentBackupAskAdministrator);
}

void MainWindow::logOff() {
    // Refusing either question, log off or leaving unsaved work, keeps the session unchanged.
    if (!Dialogs::current().askYesNo(kovrel::lang(LanguageLine::QuestionLogOff)) ||
        !mayLeaveVisibleArea())
        return;
    m_session->setCurrentUser(nullptr);
    applyRights(false);
    for (const char *name : {"btnMenuPregledOut", "btnMenuOut", "btnMenuLogOff", "btnMenuDug"})
        findChild<QToolButton *>(QString::fromLatin1(name))->hide();
    // Hidden before the areas are laid out, so they take back the menu's height.
    m_menuBar->hide();
    showStatusLine(LanguageLine::Login);
    for (WorkArea *area : m_areas)
        layoutWorkArea(area);
    showWorkArea(m_login);
    m_currentScreen = Screen::Login;
    markOpenScreen();
    m_login->clearFields();
    m_login->userNameEdit()->setFocus();
    layoutSpeedButtons();
}

void MainWindow::showError(const QString &text) {
    kovrel::showError(text);
}
void MainWindow::showWarning(const QString &text) {
    kovrel::showWarning(text);
}
void MainWindow::showNotice(const QString &text) {
    // A screen often announces its own title as a notice: it then follows the language too.
    const WorkArea *area = visibleWorkArea();
    const std::optional<LanguageLine> titleLine = area ? area->titleLine() : std::nullopt;
    // The line is kept only when the text equals the visible area's title in the current language.
    // Any other notice clears it and stays exactly as given.
    m_statusLine = titleLine && text == kovrel::lang(*titleLine) ? titleLine : std::nullopt;
    m_labelInfo->setText(text);
}

void MainWindow::showStatusLine(LanguageLine line) {
    m_statusLine = line;
    m_labelInfo->setText(kovrel::lang(line));
}

void MainWindow::applyLanguage() {
    try {
        LanguageLabel::applyLanguageTo(this);
        m_minimizeButton->setToolTip(kovrel::lang(LanguageLine::Minimize));
        m_quitButton->setToolTip(kovrel::lang(LanguageLine::ExitProgram));
        // A hint reads as the caption followed by its key, such as "Sale (F2)" in the native key
        // notation.
        for (int i = 0; i < m_speedButtons.size(); ++i)
            m_speedButtons[i]->setToolTip(kovrel::lang(kDestinations[i].hintLine) + " (" +
                                          keyText(kDestinations[i]) + u')');
        applyMenuCaptions();
        for (WorkArea *area : m_areas)
            area->applyLanguage();
        kovrel::retitleNoneEntries(this);
        if (m_customers)
            m_customers->applyLanguage();
        // The title bar shows the open screen's title, or a line, in the new language too.
        if (m_statusLine)
            m_labelInfo->setText(kovrel::lang(*m_statusLine));
    } catch (const UserError &e) {
        showError(e.message());
    }
    // Right to left only when the settings ask for it: otherwise nothing changes.
    if (initSettings().rightToLeft)
        setLayoutDirection(Qt::RightToLeft);
}

// Menu captions from the language, each with a letter to reach it by Alt (menus) or by its
// letter in an open menu, and the key of its work area beside it.
void MainWindow::applyMenuCaptions() {
    // One letters string is passed for all menu titles, and a fresh one for the items of each
    // menu.
    QString titleLetters;
    for (const MenuSpec &spec : menuLayout) {
        QMenu *menu = m_menus.value(QString::fromLatin1(spec.name));
        // Three spaces lead each title.
        menu->setTitle(QStringLiteral("   ") +
                       kovrel::withMnemonic(kovrel::lang(spec.captionLine), titleLetters));
        QString itemLetters;
        for (const MenuItemSpec &item : spec.items) {
            if (!item.name)
                continue;
            QAction *action = m_menuItems.value(QString::fromLatin1(item.name));
            const QString caption = kovrel::lang(item.captionLine);
            action->setText(kovrel::withMnemonic(caption, itemLetters) + keyColumn(item.name));
        }
    }
}

// "\t" and the key of the work area the menu item opens; empty for other items.
QString MainWindow::keyColumn(const char *menuItem) {
    // The first destination whose menu item matches gives the key. QMenu shows the text after the
    // tab in its shortcut column, as in "Components\tF5".
    for (const Destination &d : kDestinations)
        if (d.menuItem && qstrcmp(d.menuItem, menuItem) == 0)
            return u'\t' + keyText(d);
    return {};
}

// The speed button of the screen on show is pressed, every other one raised.
void MainWindow::markOpenScreen() {
    // The match is by screen, not by panel, so sale and configuration press different buttons
    // although they share panelOut. Login presses none.
    for (int i = 0; i < m_speedButtons.size(); ++i)
        m_speedButtons[i]->setChecked(kDestinations[i].screen == m_currentScreen &&
                                      m_currentScreen != Screen::Login);
}

void MainWindow::fillLanguageLists() {
    const QStringList names = kovrel::listLanguages(m_session->folders().language);
    // With no language files the program shows an error and closes from the event loop.
    if (names.isEmpty()) {
        showError(kovrel::lang(LanguageLine::NoLanguageFiles));
        QTimer::singleShot(0, this, &QWidget::close);
        return;
    }
    QComboBox *combo = m_login->languageCombo();
    combo->clear();
    combo->setEnabled(true);
    combo->addItems(names);
    const QString stored = m_registry->value(QStringLiteral("language")).toString();
    // A stored "English.dat" loses its four-character extension and is looked up as "English". A
    // value that does not end in ".dat", or names no listed language, selects the first entry.
    const int index = names.indexOf(stored.left(stored.size() - 4));
    combo->setCurrentIndex(index >= 0 && stored.endsWith(QStringLiteral(".dat")) ? index : 0);
    if (m_languageEditor)
        m_languageEditor->setLanguages(names, combo->currentIndex());
}

// The editor is offered its unsaved changes first. The registry changes only after loadLanguage
// succeeded, so a failed load keeps the stored language.
void MainWindow::switchLanguageAtLogin(int index) {
    const QString name = m_login->languageCombo()->itemText(index);
    // The editor's changes not yet saved would be replaced by the chosen language.
    if (m_languageEditor && !m_languageEditor->offerToSaveChanges())
        return;
    try {
        const QString file = name + QStringLiteral(".dat");
        const QString notice = kovrel::loadLanguage(m_session->folders().language, file,
                                                    kovrel::storedCharSet(*m_registry));
        m_registry->setValue(QStringLiteral("language"), file);
        if (m_languageEditor)
            m_languageEditor->selectLanguage(index);
        applyLanguage();
        if (!notice.isEmpty())
            showWarning(notice);
    } catch (const UserError &e) {
        showError(e.message());
    }
}

// Runs once: the flag is cleared first, so a later or nested call returns at once.
void MainWindow::activateFirstTime() {
    if (!m_firstActivation)
        return;
    m_firstActivation = false;
    buildRemainingWorkAreas();
    fillLanguageLists();
    applyLanguage();
    // The login field gets the focus only if the login area is still the one on show.
    if (m_login->isVisibleTo(m_client))
        m_login->userNameEdit()->setFocus();
    QDir().mkpath(BackupPlaces::backupFolderOf(m_session->folders()));
    try {
        // A database fault while loading the stamps or lists is shown, and the window carries on.
        m_lookups->loadTableStamps();
        m_lookups->refreshAllLists();
    } catch (const UserError &e) {
        showError(e.message());
    }
}

// Closing is refused when the user keeps the language editor's changes, stays with unsaved work,
// or declines to quit with unsaved input. Ending without a question skips the first and last
// checks, and mayLeaveVisibleArea lets it through.
void MainWindow::closeEvent(QCloseEvent *event) {
    if (!m_endWithoutQuestion && m_languageEditor && !m_languageEditor->offerToSaveChanges()) {
        event->ignore();
        return;
    }
    const WorkArea *area = visibleWorkArea();
    if (area && area->hasUnsavedWork()) {
        if (!mayLeaveVisibleArea()) {
            event->ignore();
            return;
        }
    } else if (!m_endWithoutQuestion && area && area->hasUnsavedInput() &&
               !Dialogs::current().askYesNo(
                   kovrel::lang(LanguageLine::QuestionQuitWithUnsavedInput),
                   Dialogs::Question::Destructive)) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

void MainWindow::showEvent(QShowEvent *event) {
    QMainWindow::showEvent(event);
    // Queued with zero delay, so the login area is painted before the remaining areas are built.
    // Each show before then queues one call; the flag makes the extras return.
    if (m_firstActivation)
        QTimer::singleShot(0, this, &MainWindow::activateFirstTime);
}

// Before login there is no search. A found sale or receipt opens in the first SaleArea or
// ReceiptArea the window holds.
void MainWindow::openSerialSearch() {
    if (m_currentScreen == Screen::Login)
        return;
    SerialSearchDialog dialog(this);
    connect(&dialog, &SerialSearchDialog::saleOpenRequested, this, [this](int saleId) {
        if (auto *sale = findChild<SaleArea *>())
            sale->openStoredSale(saleId);
    });
    connect(&dialog, &SerialSearchDialog::receiptOpenRequested, this, [this](int receiptId) {
        if (auto *receipt = findChild<ReceiptArea *>())
            receipt->openStoredReceipt(receiptId);
    });
    connect(&dialog, &SerialSearchDialog::creditNotePrintRequested, this,
            &DocumentPrinting::printCreditNoteHere);
    Dialogs::current().execDialog(dialog);
}

void MainWindow::openClaims() {
    if (m_currentScreen == Screen::Login)
        return;
    ClaimsDialog dialog(this);
    Dialogs::current().execDialog(dialog);
}

// Only on bar code screens. The typed text goes into the same entry that scans fill.
void MainWindow::typeBarcode() {
    if (!barcodeScreens.contains(m_currentScreen))
        return;
    if (const auto text = Dialogs::current().askText(QStringLiteral("Kovrel"),
                                                     kovrel::lang(LanguageLine::EnterBarCode)))
        m_barcodeEntry->setText(*text);
}

// Only on bar code screens with an area on show. A database fault is shown and the code is
// dropped.
void MainWindow::takeScannedCode(const QString &code) {
    WorkArea *area = visibleWorkArea();
    if (!barcodeScreens.contains(m_currentScreen) || !area)
        return;
    std::optional<Component> component;
    try {
        component = ComponentService(m_session->db()).findComponentByBarcode(code);
    } catch (const UserError &e) {
        showError(e.message());
        return;
    }
    // A code that matches no component is dropped.
    if (!component)
        return;
    area->showScannedComponent(*component);
    // The focus follows the work: a screen that moved it (the receipt's quantity) keeps it;
    // otherwise it goes back to where the clerk was before F10.
    if (m_barcodeEntry->hasFocus() || !QApplication::focusWidget()) {
        QWidget *before = m_focusBeforeBarcodeEntry;
        if (before && before->isVisible() && area->isAncestorOf(before))
            before->setFocus(Qt::OtherFocusReason);
        else
            area->focusFirstEntryField();
    }
}

// False on screens outside the list (the components screen uses its own field), on the entry
// itself, and in other windows such as dialogs. Otherwise only widgets inside the visible area
// take a scan.
bool MainWindow::takesScanAt(const QWidget *widget) const {
    if (!scanAnywhereScreens.contains(m_currentScreen) || widget == m_barcodeEntry ||
        widget->window() != window())
        return false;
    const WorkArea *area = visibleWorkArea();
    return area && area->isAncestorOf(widget);
}

// The same lookup as takeScannedCode, only asking whether a component exists.
bool MainWindow::isKnownBarcode(const QString &code) const {
    try {
        return ComponentService(m_session->db()).findComponentByBarcode(code).has_value();
    } catch (const UserError &) {
        return false; // typed on as text; the scan path reports a database fault
    }
}

void MainWindow::restartSearchTimer() {
    m_timerSearch->stop();
    m_timerSearch->start();
}

// Runs only when the screen is searchable and the visible area was opened as that screen. A
// database fault is shown instead of a result.
void MainWindow::runSearchOfCurrentScreen() {
    m_timerSearch->stop();
    if (!searchScreens.contains(m_currentScreen))
        return;
    WorkArea *area = visibleWorkArea();
    if (!area || area->screen() != m_currentScreen)
        return;
    try {
        area->runSearch();
    } catch (const UserError &e) {
        showError(e.message());
    }
}

// A resize of the client area refits the areas and is never consumed. A left press on any other
// watched widget starts a system move and is consumed; without a native window handle the press
// passes on.
bool MainWindow::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_client) {
        if (event->type() == QEvent::Resize)
            fitClientArea();
        return false;
    }
    if (event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton && windowHandle()) {
        windowHandle()->startSystemMove();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::writeDebugLog(const QString &text) const {
    kovrel::writeDebugTrace(text);
}
