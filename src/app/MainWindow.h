#pragma once

#include "core/InitFile.h"
#include "core/Screen.h"
#include "lang/LanguageLine.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <memory>
#include <optional>

class HelpViewer;
class LoginArea;
class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QSettings;
class QTimer;
class QToolButton;
class Session;
class LookupCache;
class LcdLabel;
class CustomerDialog;
class LanguageEditor;
class BarcodeCollector;
class ScanDetector;
class WorkArea;
struct ProgramFolders;

// The main window: holds every work area as a panel and shows one at a time, owns the
// speed buttons, the menu, the status label, the clock, the search debounce and the
// session of the logged-in employee.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // Reads the settings file and the registry, loads the language. Check startupError()
    // afterwards: a non-empty text means the program cannot go on.
    explicit MainWindow(const QString &installationFolder, QWidget *parent = nullptr);
    ~MainWindow() override;

    static MainWindow *instance();

    QString startupError() const { return m_startupError; }
    // Notices gathered during start (bad settings file, missing language file).
    QStringList startupNotices() const { return m_startupNotices; }

    // First activation: language lists, language applied, backup folders, stamp cache.
    void activateFirstTime();

    Screen currentScreen() const { return m_currentScreen; }
    bool componentsChanged() const { return m_componentsChanged; }
    void setComponentsChanged(bool on) { m_componentsChanged = on; }
    Session &session() const { return *m_session; }
    LookupCache &lookups() const { return *m_lookups; }
    QSettings &registry() const { return *m_registry; }
    WorkArea *workArea(const QString &panelName) const;
    WorkArea *visibleWorkArea() const;
    // The customer dialog the sale screens open.
    CustomerDialog *customersDialog() const { return m_customers; }
    HelpViewer *helpViewer() const { return m_help.get(); }
    int charSetIndex() const { return m_charSetIndex; }

    // Work-area mechanics.
    void layoutWorkArea(QWidget *panel);
    void showWorkArea(QWidget *panel);
    void clearPanelEdits(QWidget *panel);
    void layoutWindow();
    // Opens a work area as its speed button does: refresh the lists, set currentScreen,
    // reset the area, show it and write its title.
    bool openWorkArea(const QString &panelName, Screen screen,
                      std::optional<LanguageLine> titleLine);
    bool mayLeaveVisibleArea();

    // Session.
    bool checkLogin(const QString &userName, const QString &password);
    void logIn();
    void logOff();
    void warnWhenBackupIsOverdue();

    // Messages.
    void showError(const QString &text);
    void showWarning(const QString &text);
    void showNotice(const QString &text);
    // Language line n in the status label, which shows it anew when the language changes.
    void showStatusLine(LanguageLine line);

    // Language.
    void applyLanguage();
    void switchLanguageAtLogin(int index);

    // Search debounce shared by every list screen.
    void restartSearchTimer();
    void runSearchOfCurrentScreen();

    void writeDebugLog(const QString &text) const;
    // F7: on the screens that take bar codes, asks for one and passes it to edOutBarCod.
    void typeBarcode();
    void openSerialSearch();
    void openClaims();
    BarcodeCollector *barcodeCollector() const { return m_barcodes; }
    // Scans typed anywhere on the sale and receipt screens, without F10 first.
    ScanDetector *scanDetector() const { return m_scanDetector; }
    // A bar code the collector took: its component goes to the screen on show.
    void takeScannedCode(const QString &code);
    bool takesScanAt(const QWidget *widget) const;
    bool isKnownBarcode(const QString &code) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    // Asks first when the visible work area has input that was not saved.
    void closeEvent(QCloseEvent *event) override;

private:
    void build();
    void readSettings();
    void reportInitFileError();
    void warnOfRefusedAmountFormat();
    void writeMissingPrintOptions();
    void openRegistry();
    bool loadLanguage(); // true when the login language choice was offered before
    void buildChrome();
    void buildHelp();
    void buildSpeedButtons();
    void buildMenu();
    void buildWorkAreas();
    void buildRemainingWorkAreas();
    void applyRights(bool admin);
    void layoutSpeedButtons();
    void placeTitleButtons();
    void fitClientArea();
    void fillLanguageLists();
    void goTo(int destinationIndex);
    void applyMenuCaptions();
    static QString keyColumn(const char *menuItem);
    void markOpenScreen();
    void connectWorkArea(WorkArea *area);
    void showAreaAsIs(WorkArea *area, Screen screen);

    QString m_installationFolder;
    std::unique_ptr<QSettings> m_registry;
    std::unique_ptr<Session> m_session;
    std::unique_ptr<LookupCache> m_lookups;
    std::unique_ptr<HelpViewer> m_help;
    QString m_startupError;
    QString m_refusedAmountFormat;
    QString m_initFileError;
    bool m_amountFormatRefused = false;
    QStringList m_startupNotices;
    bool m_firstActivation = true;
    bool m_componentsChanged = true;
    bool m_endWithoutQuestion = false; // the program must end (own account deleted)
    Screen m_currentScreen = Screen::Login;
    int m_charSetIndex = -1;
    // The language line the status label shows; none for other text.
    std::optional<LanguageLine> m_statusLine;

    QWidget *m_client = nullptr;
    QLabel *m_image5 = nullptr;
    QLabel *m_image12 = nullptr;
    QLabel *m_image13 = nullptr;
    QLabel *m_labelInfo = nullptr;
    QToolButton *m_quitButton = nullptr;
    QToolButton *m_minimizeButton = nullptr;
    QToolButton *m_maximizeButton = nullptr;
    QToolButton *m_helpButton = nullptr;
    LcdLabel *m_lcdTime = nullptr;
    QTimer *m_clockTimer = nullptr;
    QTimer *m_timerSearch = nullptr;
    QLineEdit *m_barcodeEntry = nullptr;
    BarcodeCollector *m_barcodes = nullptr;
    ScanDetector *m_scanDetector = nullptr;
    QPointer<QWidget> m_focusBeforeBarcodeEntry; // where F10 was pressed
    QMenuBar *m_menuBar = nullptr;
    QHash<QString, QMenu *> m_menus;
    QHash<QString, QAction *> m_menuItems;
    QList<QToolButton *> m_speedButtons; // in their row order
    LoginArea *m_login = nullptr;
    CustomerDialog *m_customers = nullptr;
    LanguageEditor *m_languageEditor = nullptr;
    QList<WorkArea *> m_areas;
};
