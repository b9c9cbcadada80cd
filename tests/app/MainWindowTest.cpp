/*
 * Drives the main window of a test installation through its main paths: start-up with and without
 * a settings file, log-in and log-off for an administrator and a clerk, and the speed buttons,
 * keys and menu items that open work areas. It also covers tab order and focus, the search timer,
 * the message box layout, and the questions asked before unsaved work is lost. The fixture builds
 * the window, opens the database and then runs activateFirstTime; teardown destroys the window
 * before closing the database. A subclass also shows and activates the window for keyboard tests.
 * ScriptedDialogs records each message and question and gives the answers queued before each
 * action.
 */
#include "app/MainWindow.h"
#include "admin/BackupArchive.h"
#include "catalogue/EmployeesArea.h"
#include "catalogue/NamedListService.h"
#include "core/AmountFormat.h"
#include "core/Stamps.h"
#include "data/LookupCache.h"
#include "data/Session.h"
#include "lang/LanguageFile.h"
#include "lang/LanguageLine.h"
#include "lang/LanguageTable.h"
#include "support/ScriptedDialogs.h"
#include "support/TestHelpers.h"
#include "support/TestInstallation.h"
#include "ui/MessageBox.h"
#include "ui/WorkArea.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

// All speed buttons in their order on screen, with log-off last.
const QStringList allSpeedButtons = workAreaButtons + QStringList{"btnMenuLogOff"};

class MainWindowScreen : public ::testing::Test {
protected:
    void SetUp() override {
        form = std::make_unique<MainWindow>(inst.home());
        ASSERT_TRUE(form->startupError().isEmpty());
        inst.openDatabase(false);
        form->activateFirstTime();
    }
    void TearDown() override {
        form.reset();
        inst.closeDatabase();
    }

    // Logs in as a user would: fills both fields, then clicks the login button.
    void logIn(const QString &user, const QString &password) {
        form->findChild<QLineEdit *>("edLoginUserName")->setText(user);
        form->findChild<QLineEdit *>("edLoginPassword")->setText(password);
        form->findChild<QPushButton *>("btnLogin")->click();
    }
    // Returns the names of speed buttons that are not hidden, in the order of allSpeedButtons, so
    // the result can be compared as a list.
    QStringList visibleSpeedButtons() const {
        QStringList names;
        for (const QString &name : allSpeedButtons)
            if (!form->findChild<QToolButton *>(name)->isHidden())
                names << name;
        return names;
    }
    bool menuVisible(const char *name) const {
        // A menu's visibility is that of its action in the menu bar.
        return form->findChild<QMenu *>(name)->menuAction()->isVisible();
    }
    bool menuItemVisible(const char *name) const {
        return form->findChild<QAction *>(name)->isVisible();
    }

    TestInstallation inst{false};
    ScriptedDialogs dialogs;
    std::unique_ptr<MainWindow> form;
};

TEST_F(MainWindowScreen, StartsOnTheLoginPanelWithoutSettingsFile) {
    EXPECT_EQ(form->currentScreen(), Screen::Login);
    EXPECT_EQ(form->visibleWorkArea()->objectName(), "PanelLogin");
    EXPECT_TRUE(visibleSpeedButtons().isEmpty());
    EXPECT_TRUE(form->findChild<QWidget *>("lcdTime")->isHidden());
    // 790 by 590 is the window's size before any maximise; the restore test below expects the same
    // size.
    EXPECT_EQ(form->size(), QSize(790, 590));
    EXPECT_EQ(form->findChild<QLabel *>("LabelINFO")->text(), "Login");
    EXPECT_TRUE(dialogs.plainMessages.isEmpty());
}

TEST_F(MainWindowScreen, AdministratorSeesEverySpeedButtonAndMenu) {
    logIn("ADMIN", "secret");
    EXPECT_EQ(visibleSpeedButtons(), allSpeedButtons);
    EXPECT_TRUE(form->session().adminLoggedIn());
    for (const char *menu : {"labMenuSelling", "labMenuIn", "labMenuAdmin", "labMenuAbout"})
        EXPECT_TRUE(menuVisible(menu)) << menu;
    EXPECT_TRUE(menuItemVisible("Mesecnipregled1"));
    EXPECT_EQ(form->currentScreen(), Screen::SalesOverview);
    EXPECT_EQ(form->visibleWorkArea()->objectName(), "panelPregledOut");
    // Buttons are laid out in a row from x = 6, 38 pixels apart.
    EXPECT_EQ(form->findChild<QToolButton *>("btnMenuOut")->x(), 6);
    EXPECT_EQ(form->findChild<QToolButton *>("btnMenuLogOff")->x(), 6 + 15 * 38);
}

// Without a backup of the last seven days the status line says so at login; a fresh one
// keeps it quiet.
TEST_F(MainWindowScreen, LoginWarnsOfAnOverdueBackup) {
    auto *info = form->findChild<QLabel *>("LabelINFO");
    const QString zipFolder = inst.home() + "/zip";
    ASSERT_TRUE(QDir().mkpath(zipFolder));
    // An archive named for a time eight days back is older than the seven-day limit, so this
    // log-in warns.
    QFile old(zipFolder + "/" + backup::archiveName(QDateTime::currentDateTime().addDays(-8)));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.close();
    logIn("admin", "secret");
    EXPECT_EQ(info->text(), kovrel::lang(LanguageLine::NoRecentBackupMakeOne));

    // Log-off asks first, so a yes is queued. The second archive is one day old and keeps the next
    // log-in quiet.
    dialogs.yesNoAnswers.enqueue(true);
    form->logOff();
    QFile fresh(zipFolder + "/" + backup::archiveName(QDateTime::currentDateTime().addDays(-1)));
    ASSERT_TRUE(fresh.open(QIODevice::WriteOnly));
    fresh.close();
    logIn("admin", "secret");
    EXPECT_NE(info->text(), kovrel::lang(LanguageLine::NoRecentBackupMakeOne));
}

// A clerk cannot open the backup page, so the warning sends him to the administrator.
TEST_F(MainWindowScreen, AClerkIsToldToAskTheAdministratorForTheOverdueBackup) {
    inst.addEmployee("mika", "pw", false, true);
    logIn("mika", "pw");
    const QString shown = form->findChild<QLabel *>("LabelINFO")->text();
    EXPECT_EQ(shown, kovrel::lang(LanguageLine::NoRecentBackupAskAdministrator));
    EXPECT_NE(shown, kovrel::lang(LanguageLine::NoRecentBackupMakeOne));
}

TEST_F(MainWindowScreen, EmployeeSeesOnlySellingAndTheMenuFollowsAfterAnAdministrator) {
    inst.addEmployee("mika", "pw", false, true);
    logIn("admin", "secret");
    dialogs.yesNoAnswers.enqueue(true);
    form->findChild<QToolButton *>("btnMenuLogOff")->click();
    logIn("mika", "pw");
    // Hidden buttons leave no gap: with three buttons visible, log-off moves up to 6 + 2 × 38 =
    // 82.
    EXPECT_EQ(visibleSpeedButtons(),
              QStringList({"btnMenuOut", "btnMenuPregledOut", "btnMenuLogOff"}));
    EXPECT_EQ(form->findChild<QToolButton *>("btnMenuLogOff")->x(), 6 + 2 * 38);
    EXPECT_FALSE(form->session().adminLoggedIn());
    EXPECT_TRUE(menuVisible("labMenuSelling"));
    for (const char *menu : {"labMenuIn", "labMenuAdmin", "labMenuAbout"})
        EXPECT_FALSE(menuVisible(menu)) << menu;
    EXPECT_FALSE(menuItemVisible("Mesecnipregled1"));
    EXPECT_TRUE(menuItemVisible("Pregledprodatihkomponenti1"));
}

TEST_F(MainWindowScreen, RefusedLoginsShowLine74AndChangeNothing) {
    // The cases are a wrong password, an unknown name, the employee added here with the last flag
    // false, and two empty fields. Each must leave the window on the log-in screen with no user
    // and no speed buttons.
    inst.addEmployee("gone", "pw", false, false);
    struct Case {
        const char *user, *password;
    } cases[] = {{"admin", "wrong"}, {"nobody", "secret"}, {"gone", "pw"}, {"", ""}};
    for (const Case &c : cases) {
        // Cleared for each case, so lastError holds only that case's error.
        dialogs.clear();
        logIn(c.user, c.password);
        EXPECT_EQ(dialogs.lastError(), kovrel::lang(LanguageLine::LoginFailed)) << c.user;
        EXPECT_EQ(form->currentScreen(), Screen::Login);
        EXPECT_EQ(form->session().currentUser(), nullptr);
        EXPECT_TRUE(visibleSpeedButtons().isEmpty());
    }
}

TEST_F(MainWindowScreen, LogoffAsksFirst) {
    logIn("admin", "secret");
    // A no keeps the session and the sales overview that the administrator's log-in opened.
    dialogs.yesNoAnswers.enqueue(false);
    form->findChild<QToolButton *>("btnMenuLogOff")->click();
    EXPECT_EQ(dialogs.questions.last(), kovrel::lang(LanguageLine::QuestionLogOff));
    EXPECT_NE(form->session().currentUser(), nullptr);
    EXPECT_EQ(form->currentScreen(), Screen::SalesOverview);

    dialogs.yesNoAnswers.enqueue(true);
    form->findChild<QToolButton *>("btnMenuLogOff")->click();
    EXPECT_EQ(form->session().currentUser(), nullptr);
    EXPECT_EQ(form->currentScreen(), Screen::Login);
    EXPECT_EQ(form->visibleWorkArea()->objectName(), "PanelLogin");
    EXPECT_TRUE(visibleSpeedButtons().isEmpty());
    EXPECT_TRUE(form->findChild<QLineEdit *>("edLoginUserName")->text().isEmpty());
}

TEST_F(MainWindowScreen, SpeedButtonsOpenTheirWorkAreas) {
    // The sale area opens only when the shop has a component to sell.
    inst.db().insertRow("component", {{"comp_name", "Disk"}, {"random", 100}});
    logIn("admin", "secret");
    // New sale and configuration both use the panelOut area; only the screen tells them apart.
    struct Case {
        const char *button, *panel;
        Screen screen;
    } cases[] = {{"btnMenuGroup", "panelGroup", Screen::Groups},
                 {"btnMenuKreirajKonfiguraciju", "panelOut", Screen::Configuration},
                 {"btnMenuOut", "panelOut", Screen::NewSale},
                 {"btnMenuAdministration", "panelAdministration", Screen::Administration},
                 {"btnMenuDug", "panelDug", Screen::Debts}};
    for (const Case &c : cases) {
        form->findChild<QToolButton *>(c.button)->click();
        EXPECT_EQ(form->currentScreen(), c.screen) << c.button;
        EXPECT_EQ(form->visibleWorkArea()->objectName(), c.panel) << c.button;
    }
    // With no component left, the sale button shows an error and the window stays on the last
    // screen, Debts.
    inst.db().run("DELETE FROM component");
    form->findChild<QToolButton *>("btnMenuOut")->click();
    EXPECT_EQ(dialogs.lastError(), kovrel::lang(LanguageLine::NoComponentsYet));
    EXPECT_EQ(form->currentScreen(), Screen::Debts);
    // Menu actions open areas too and put the area's title into the title bar.
    form->findChild<QAction *>("Components1")->trigger();
    EXPECT_EQ(form->currentScreen(), Screen::Components);
    EXPECT_EQ(form->findChild<QLabel *>("LabelINFO")->text(),
              kovrel::lang(LanguageLine::ComponentsTitle));
}

// On every work area Tab goes through the visible controls as they stand on screen: row by
// row from the top, left to right within a row.
TEST_F(MainWindowScreen, TabFollowsTheScreenOnEveryWorkArea) {
    inst.db().insertRow("component", {{"comp_name", "Disk"}, {"random", 100}});
    logIn("admin", "secret");
    // Shown so that the widgets have real geometry and visibility for the focus walk.
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    for (const QString &name : allSpeedButtons) {
        if (name == "btnMenuLogOff")
            continue;
        form->findChild<QToolButton *>(name)->click();
        QWidget *area = form->visibleWorkArea();
        QList<QWidget *> chain;
        // Walks the focus chain from the area until it comes back round, or stops at a repeat so
        // that a ring that skips the area still ends. Only visible, enabled controls inside the
        // area that take Tab and have no focus proxy are kept, as Tab would visit them.
        for (QWidget *w = area->nextInFocusChain(); w != area && !chain.contains(w);
             w = w->nextInFocusChain())
            if (area->isAncestorOf(w) && w->isVisible() && w->isEnabled() &&
                (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy())
                chain << w;
        ASSERT_FALSE(chain.isEmpty()) << name.toStdString();
        // A control's place is its left edge at half its height, in the area's coordinates.
        const auto middle = [area](QWidget *w) {
            return w->mapTo(area, QPoint(0, w->height() / 2));
        };
        const auto before = [&](QWidget *a, QWidget *b) {
            const QPoint pa = middle(a), pb = middle(b);
            // Middles more than 8 pixels apart in height are different rows. Closer ones form one
            // row and are ordered by x, so controls at y 100 and y 105 compare by x.
            return std::abs(pa.y() - pb.y()) > 8 ? pa.y() < pb.y() : pa.x() < pb.x();
        };
        // The chain is a ring: it starts at the control that comes first on screen.
        const auto first = std::min_element(chain.begin(), chain.end(), before);
        // Rotating the ring to start at the first control on screen turns the check below into a
        // walk over neighbouring pairs.
        std::rotate(chain.begin(), first, chain.end());
        for (qsizetype i = 1; i < chain.size(); ++i)
            EXPECT_TRUE(before(chain.at(i - 1), chain.at(i)))
                << name.toStdString() << ": " << chain.at(i - 1)->objectName().toStdString()
                << " before " << chain.at(i)->objectName().toStdString();
    }
}

// Each work area has its key, shown in its menu item and its button's hint; the button of
// the screen on show stays pressed, and only that one.
TEST_F(MainWindowScreen, KeysOpenWorkAreasAndTheOpenScreensButtonStaysPressed) {
    inst.db().insertRow("component", {{"comp_name", "Disk"}, {"random", 100}});
    logIn("admin", "secret");
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    struct Case {
        QKeySequence key;
        const char *button, *menuItem;
        Screen screen;
    } cases[] = {{QKeySequence(Qt::Key_F5), "btnMenuComponent", "Components1", Screen::Components},
                 {QKeySequence(Qt::CTRL | Qt::Key_F2), "btnMenuKreirajKonfiguraciju",
                  "Createcomputersystem1", Screen::Configuration},
                 {QKeySequence(Qt::Key_F2), "btnMenuOut", "Prodajadelova1", Screen::NewSale},
                 {QKeySequence(Qt::Key_F3), "btnMenuPregledOut", "Pregledprodatihdelova1",
                  Screen::SalesOverview}};
    // A button's key presses it visibly and clicks it when it comes up again.
    const auto press = [this](const QKeySequence &key, const char *buttonName) {
        auto *button = form->findChild<QToolButton *>(buttonName);
        // Sent to the focused widget as a real key would be; the wait ends once the button is up
        // and its click has run.
        QTest::keySequence(QApplication::focusWidget(), key);
        EXPECT_TRUE(QTest::qWaitFor([button] { return !button->isDown(); })) << buttonName;
    };
    for (const Case &c : cases) {
        const QString name = QString::fromLatin1(c.button);
        press(c.key, c.button);
        EXPECT_EQ(form->currentScreen(), c.screen) << c.button;
        // Every speed button is checked: only the open screen's button may be pressed.
        for (const QString &other : allSpeedButtons)
            EXPECT_EQ(form->findChild<QToolButton *>(other)->isChecked(), other == name)
                << c.button << " / " << other.toStdString();
        auto *button = form->findChild<QToolButton *>(name);
        EXPECT_FALSE(button->icon().isNull()) << c.button;
        // The key's native text, such as F5, must end the button's hint in brackets and the menu
        // item after a tab.
        const QString keyText = c.key.toString(QKeySequence::NativeText);
        EXPECT_TRUE(button->toolTip().endsWith("(" + keyText + ")")) << c.button;
        EXPECT_TRUE(form->findChild<QAction *>(c.menuItem)->text().endsWith("\t" + keyText))
            << c.menuItem;
    }
    inst.db().run("DELETE FROM component");
    press(QKeySequence(Qt::Key_F2), "btnMenuOut"); // nothing to sell
    // The refused key leaves the overview open, with its button still the only one checked.
    EXPECT_EQ(form->currentScreen(), Screen::SalesOverview);
    EXPECT_TRUE(form->findChild<QToolButton *>("btnMenuPregledOut")->isChecked());
    EXPECT_FALSE(form->findChild<QToolButton *>("btnMenuOut")->isChecked());
}

TEST_F(MainWindowScreen, MaximiseAndRestoreKeepTheVisibleWorkArea) {
    logIn("admin", "secret");
    form->findChild<QToolButton *>("btnMenuComponent")->click();
    auto *maximize = form->findChild<QToolButton *>("btnMaximize");
    maximize->click();
    EXPECT_EQ(form->visibleWorkArea()->objectName(), "panelComponent");
    maximize->click();
    EXPECT_EQ(form->visibleWorkArea()->objectName(), "panelComponent");
    EXPECT_EQ(form->size(), QSize(790, 590));
    EXPECT_TRUE(form->componentsChanged());
}

TEST_F(MainWindowScreen, F7AsksForABarCodeOnlyOnScreensThatTakeOne) {
    logIn("admin", "secret");
    // The employees area takes no bar code, so F7 there asks nothing; on the components area the
    // queued answer lands in edOutBarCod.
    form->findChild<QToolButton *>("btnMenuRadnici")->click();
    form->typeBarcode();
    EXPECT_TRUE(dialogs.prompts.isEmpty());
    form->findChild<QToolButton *>("btnMenuComponent")->click();
    dialogs.textAnswers.enqueue(QString("8600123"));
    form->typeBarcode();
    EXPECT_EQ(dialogs.prompts.last(), kovrel::lang(LanguageLine::EnterBarCode));
    EXPECT_EQ(form->findChild<QLineEdit *>("edOutBarCod")->text(), "8600123");
}

TEST_F(MainWindowScreen, SearchDebounceRunsOnceAfterTheLastChange) {
    auto *timer = form->findChild<QTimer *>("timerSearch");
    ASSERT_NE(timer, nullptr);
    int runs = 0;
    QElapsedTimer sinceLastChange;
    qint64 delay = 0;
    QObject::connect(timer, &QTimer::timeout, [&] {
        ++runs;
        delay = sinceLastChange.elapsed();
    });
    // Four restarts 50 ms apart: only the last one may count, so the timer fires once, no sooner
    // than 400 ms after it.
    for (int i = 0; i < 4; ++i) {
        form->restartSearchTimer();
        sinceLastChange.start();
        QTest::qWait(50);
    }
    // Up to 5 seconds are allowed for the first run to arrive.
    EXPECT_TRUE(QTest::qWaitFor([&] { return runs > 0; }, 5000));
    QTest::qWait(450); // nothing more comes after the one run
    EXPECT_EQ(runs, 1);
    EXPECT_GE(delay, 395); // never before 400 ms after the last change
}

TEST_F(MainWindowScreen, AFirstStartWritesTheRegistryDefaults) {
    // A first start with no stored settings has written these defaults into the program's
    // QSettings.
    QSettings registry("Halvorn", "Kovrel");
    EXPECT_EQ(registry.value("language").toString(), "english.dat");
    EXPECT_EQ(registry.value("CharSet").toInt(), 238);
    EXPECT_EQ(registry.value("version").toString(), "3");
    for (const char *option : {"printSerial", "printIndividualPrices", "printComment"})
        EXPECT_EQ(registry.value(option).toString(), "true") << option;
    EXPECT_EQ(registry.value("printProizvodjac").toString(), "false");
    EXPECT_TRUE(registry.contains("mnozitiSa"));
    EXPECT_EQ(form->charSetIndex(), 0);
}

TEST_F(MainWindowScreen, TheLanguageChoiceIsOfferedOnlyOnTheFirstStart) {
    EXPECT_FALSE(form->findChild<QWidget *>("cbLoginLanguage")->isHidden());
    // A second window on the same installation is no longer a first start, so the language choice
    // and its label stay hidden.
    form.reset();
    form = std::make_unique<MainWindow>(inst.home());
    EXPECT_TRUE(form->findChild<QWidget *>("cbLoginLanguage")->isHidden());
    EXPECT_TRUE(form->findChild<QWidget *>("Label4")->isHidden());
}

// Every message line, in English and in Serbian and filled with a typical path, is shown
// whole: wrapped within the box and all of it in view.
TEST(MessageBox, EveryMessageLineIsShownWhole) {
    const QString folder = QStringLiteral(KOVREL_SOURCE_DIR "/resources/language/");
    // Put in place of every %N placeholder, so each line is measured with a long path in it.
    const QString path = QStringLiteral("/home/shop/kovrel/zip/BACKUP_20250101120000123.zip");
    MessageBox box;
    for (const char *file : {"english.dat", "srpski.dat"}) {
        const QStringList lines = kovrel::readLanguageFile(folder + file, 238);
        // The checked lines run from index 363 to the end of each file.
        for (int n = 363; n < lines.size(); ++n) {
            box.layoutFor(QString(lines.at(n)).replace(QRegularExpression("%\\d"), path), false);
            EXPECT_LE(box.textLabel()->width(), 700) << file << " line " << n;
            // The text area is exactly as tall as the label, so no part of the text scrolls out of
            // view.
            EXPECT_EQ(box.textArea()->height(), box.textLabel()->height()) << file << " line " << n;
            const QLabel *label = box.textLabel();
            // A wrapped label needs its height for its width; an unwrapped one needs its size
            // hint.
            const int needed = label->wordWrap() ? label->heightForWidth(label->width())
                                                 : label->sizeHint().height();
            EXPECT_GE(label->height(), needed) << file << " line " << n;
        }
    }
}

// Nothing of a message is cut: a long one wraps and the box grows with it; one taller than
// the screen scrolls.
TEST(MessageBox, TheBoxGrowsWithItsTextAndScrollsBeyondTheScreen) {
    MessageBox box;
    // 2000 characters of words cannot fit on one line, so the label wraps at its 700-pixel limit,
    // and the box, 780 wide, grows to at least ten lines of height.
    const QString words = QString("word ").repeated(400);
    box.layoutFor(words, false);
    EXPECT_EQ(box.textLabel()->width(), 700);
    EXPECT_EQ(box.width(), 780);
    EXPECT_TRUE(box.textLabel()->wordWrap());
    const int lineHeight = box.textLabel()->fontMetrics().height();
    EXPECT_GE(box.textLabel()->height(), 10 * lineHeight);
    EXPECT_EQ(box.textArea()->height(), box.textLabel()->height()) << "all of it in view";
    EXPECT_EQ(box.textArea()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_GT(box.height(), box.textLabel()->height());

    // 500 short lines are taller than the screen, so the box stops at the available height and the
    // text scrolls, with its scroll bar always shown. With false, the error icon shows and the
    // warning icon is hidden.
    box.layoutFor(QString("line\n").repeated(500), false);
    EXPECT_LE(box.height(), QApplication::primaryScreen()->availableGeometry().height());
    EXPECT_LT(box.textArea()->height(), box.textLabel()->height());
    EXPECT_EQ(box.textArea()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_FALSE(box.findChild<QWidget *>("imgIcoError")->isHidden());
    EXPECT_TRUE(box.findChild<QWidget *>("imgIcoW")->isHidden());

    // One character with true does not wrap, the box keeps at least 100 pixels of width, and the
    // warning icon replaces the error icon.
    box.layoutFor("!", true);
    EXPECT_GE(box.width(), 100);
    EXPECT_FALSE(box.textLabel()->wordWrap());
    EXPECT_TRUE(box.findChild<QWidget *>("imgIcoError")->isHidden());
    EXPECT_FALSE(box.findChild<QWidget *>("imgIcoW")->isHidden());
}

} // namespace

namespace {
TEST_F(MainWindowScreen, GridsAreFittedToTheWindowWidthFromTheStart) {
    logIn("admin", "secret");
    // Every grid of the window, shown or not, is checked right after log-in: each visible column
    // must be wider than 20 pixels, and their sum must fit the 790-pixel window.
    for (QTableView *grid : form->findChildren<QTableView *>()) {
        int total = 0;
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            if (!grid->isColumnHidden(c)) {
                EXPECT_GT(grid->columnWidth(c), 20) << grid->objectName().toStdString() << c;
                total += grid->columnWidth(c);
            }
        EXPECT_LE(total, 790) << grid->objectName().toStdString();
    }
}
} // namespace

namespace {
TEST_F(MainWindowScreen, DeletingTheLoggedInEmployeeEndsTheProgram) {
    logIn("admin", "secret");
    auto *employees = form->findChild<EmployeesArea *>();
    ASSERT_NE(employees, nullptr);
    // The employees area signals that the program must end; the window shows the message and
    // hides.
    emit employees->programMustEnd("bye");
    EXPECT_EQ(dialogs.plainMessages.last(), "bye");
    EXPECT_FALSE(form->isVisible());
    // The program's end is a posted call; it must not end the next test's waits.
    QCoreApplication::removePostedEvents(qApp, QEvent::MetaCall);
}
} // namespace

namespace {
TEST(MainWindowStart, SettingsFileErrorsAreReportedAndTheClockFollowsLine21) {
    TestInstallation inst(false);
    ScriptedDialogs dialogs;
    QByteArray settings;
    // Builds a 26-line settings file in which every line is x=, with values only at indexes 0, 1,
    // 3 and 11.
    for (int i = 0; i < 26; ++i)
        settings += "x=" +
                    QByteArray(i == 0    ? "170"
                               : i == 1  ? "6"
                               : i == 3  ? "###0.00"
                               : i == 11 ? "0"
                                         : "") +
                    "\r\n";
    writeFile(inst.home() + "/initFile.vq", settings);
    // With an empty debuglog.txt in the home folder, the start writes its steps into it; steps 1
    // and 26 must be there.
    writeFile(inst.home() + "/debuglog.txt", "");
    {
        // The block destroys the window before the log is read.
        MainWindow form(inst.home());
        EXPECT_TRUE(dialogs.plainMessages.isEmpty());
        EXPECT_FALSE(form.findChild<QWidget *>("lcdTime")->isHidden());
        EXPECT_TRUE(form.findChild<QTimer *>("timVreme")->isActive());
    }
    QFile log(inst.home() + "/debuglog.txt");
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray trace = log.readAll();
    EXPECT_TRUE(trace.contains(" - create step1\n"));
    EXPECT_TRUE(trace.contains(" - create step26\n"));

    // A value that is not a number gives one message naming the settings file; the window still
    // starts, with defaults, and the clock stays hidden.
    writeFile(inst.home() + "/initFile.vq", "width=wide\r\n");
    MainWindow form(inst.home());
    ASSERT_EQ(dialogs.plainMessages.size(), 1);
    EXPECT_TRUE(dialogs.plainMessages.first().startsWith("error reading initFile.vq:"));
    EXPECT_TRUE(form.startupError().isEmpty()); // the start goes on with the defaults
    EXPECT_TRUE(form.findChild<QWidget *>("lcdTime")->isHidden());
}

// An amount format that shows no digits would blank every amount: the default takes its place
// and the shop is told once, in its language.
TEST(MainWindowStart, AnAmountFormatWithoutDigitsFallsBackWithOneWarning) {
    TestInstallation inst(false);
    ScriptedDialogs dialogs;
    // An empty pattern, a lone quote and a lone semicolon each show no digits. Each must give one
    // warning that names the bad pattern and ###0.00, after which 12.5 prints as 12.50.
    for (const QByteArray &pattern : {QByteArray(""), QByteArray("'"), QByteArray(";")}) {
        dialogs.clear();
        QByteArray settings;
        for (int i = 0; i < 26; ++i)
            settings += "x=" +
                        (i == 0    ? QByteArray("170")
                         : i == 1  ? QByteArray("6")
                         : i == 3  ? pattern
                         : i == 11 ? QByteArray("0")
                                   : QByteArray()) +
                        "\r\n";
        writeFile(inst.home() + "/initFile.vq", settings);
        MainWindow form(inst.home());
        ASSERT_EQ(dialogs.plainMessages.size(), 1) << pattern.constData();
        EXPECT_EQ(dialogs.plainMessages.first(),
                  kovrel::lang(LanguageLine::AmountFormatShowsNoDigits)
                      .arg(QString::fromLatin1(pattern), "###0.00"));
        EXPECT_EQ(kovrel::formatAmount(12.5), "12.50");
    }
}

TEST(MainWindowStart, CannotStartWithoutTheBaseLanguage) {
    TestInstallation inst(false);
    ScriptedDialogs dialogs;
    // Without english.dat, the base language, the start stops with this fixed error text.
    QFile::remove(inst.folders().language + "english.dat");
    MainWindow form(inst.home());
    EXPECT_EQ(form.startupError(), "File english.dat must exists on hard as basic language");
}
} // namespace

namespace {
class ShownMainWindow : public MainWindowScreen {
protected:
    void SetUp() override {
        MainWindowScreen::SetUp();
        form->show();
        // The window must be active so that key clicks reach its focus widget.
        QApplication::setActiveWindow(form.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
    // The key goes where a real one would: to the widget with the keyboard focus.
    void pressSpace() { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space); }
};

TEST_F(ShownMainWindow, TheFocusIsInTheOpenAreaAndSpaceThereNeverEndsTheProgram) {
    // The title-bar buttons never take focus, so a Space can never press Quit.
    for (const char *name : {"btnQuit", "btnMaximize", "btnMinimize", "btnHelp"})
        EXPECT_EQ(form->findChild<QToolButton *>(name)->focusPolicy(), Qt::NoFocus) << name;
    const auto expectFocusInTheAreaAndSpace = [&](const QString &step) {
        const WorkArea *area = form->visibleWorkArea();
        const QWidget *focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr) << step.toStdString();
        EXPECT_TRUE(focused == area || area->isAncestorOf(focused))
            << step.toStdString() << ": " << focused->objectName().toStdString();
        pressSpace();
        EXPECT_TRUE(form->isVisible()) << step.toStdString();
    };

    logIn("admin", "secret");
    expectFocusInTheAreaAndSpace("login");
    for (const QString &button : allSpeedButtons) {
        if (button == "btnMenuLogOff")
            continue;
        // A space typed into a sale's field is work of its own: it is let go.
        dialogs.unsavedWorkAnswers = QQueue<Dialogs::UnsavedWork>({Dialogs::UnsavedWork::Discard});
        form->findChild<QToolButton *>(button)->click();
        expectFocusInTheAreaAndSpace(button);
    }
    // Queued again because the last Space may have been typed into a field; the employees form
    // then puts the focus in its user name field.
    dialogs.unsavedWorkAnswers = QQueue<Dialogs::UnsavedWork>({Dialogs::UnsavedWork::Discard});
    form->findChild<QAction *>("Employees1")->trigger();
    EXPECT_EQ(QApplication::focusWidget()->objectName(), "edUserName");
    form->findChild<QAction *>("Aboutprogram1")->trigger();
    expectFocusInTheAreaAndSpace("about page");
    form->findChild<QToolButton *>("btnMenuGroup")->click();
    auto *maximize = form->findChild<QToolButton *>("btnMaximize");
    // After both maximise and restore, the focus is back in the group name field.
    for (const char *step : {"maximised", "restored"}) {
        maximize->click();
        EXPECT_EQ(QApplication::focusWidget()->objectName(), "edGroupName") << step;
        expectFocusInTheAreaAndSpace(step);
    }
}

TEST_F(ShownMainWindow, QuittingWithUnsavedInputAsksFirst) {
    logIn("admin", "secret");
    form->findChild<QToolButton *>("btnMenuGroup")->click();
    auto *name = form->findChild<QLineEdit *>("edGroupName");
    QTest::keyClicks(name, "Cables");
    auto *quit = form->findChild<QToolButton *>("btnQuit");

    quit->click(); // unanswered: Cancel
    ASSERT_EQ(dialogs.unsavedWorkQuestions.size(), 1);
    EXPECT_EQ(dialogs.unsavedWorkQuestions.last(),
              kovrel::lang(LanguageLine::QuestionSaveUnsavedChanges));
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(name->text(), "Cables");

    // The Exit menu item asks the same question, and with no answer queued it cancels again.
    form->findChild<QAction *>("Exit1")->trigger();
    EXPECT_EQ(dialogs.unsavedWorkQuestions.size(), 2);
    EXPECT_TRUE(form->isVisible());

    // Save stores the typed group, then the program ends.
    dialogs.unsavedWorkAnswers.enqueue(Dialogs::UnsavedWork::Save);
    quit->click();
    ASSERT_TRUE(dialogs.errors.isEmpty()) << dialogs.lastError().toStdString();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(inst.db().scalar("SELECT count(*) FROM grupe WHERE group_name='Cables'").toInt(), 1);
}

// A form's typed input is work like a sale: leaving its area for another asks too.
TEST_F(ShownMainWindow, LeavingAFormWithTypedInputAsksAndDiscardLeaves) {
    logIn("admin", "secret");
    form->findChild<QToolButton *>("btnMenuKompanije")->click();
    QTest::keyClicks(form->findChild<QLineEdit *>("edCompanyName"), "Acme");
    form->findChild<QToolButton *>("btnMenuGroup")->click();
    // Leaving the company form with typed text asks first, and with no answer queued the form
    // stays open.
    EXPECT_EQ(dialogs.unsavedWorkQuestions.size(), 1);
    EXPECT_EQ(form->visibleWorkArea()->objectName(), "panelCompany");
    dialogs.unsavedWorkAnswers.enqueue(Dialogs::UnsavedWork::Discard);
    form->findChild<QToolButton *>("btnMenuGroup")->click();
    EXPECT_EQ(form->visibleWorkArea()->objectName(), "panelGroup");
    // Discarding left the area and stored no company.
    EXPECT_EQ(inst.db().scalar("SELECT count(*) FROM company").toInt(), 0);
}

// Another area's key during a sale asks first; Cancel (what Enter and Esc answer) keeps the
// sale as it was, Discard leaves it, Save stores it and goes on.
TEST_F(ShownMainWindow, LeavingASaleByAKeyAsksSaveDiscardOrCancel) {
    // One active component in stock in its own group, so the sale's list offers SSD.
    const int group = inst.db().insertRow("grupe", {{"group_name", "Disks"}, {"random", 1}});
    inst.db().insertRow("component", {{"comp_name", "SSD"},
                                      {"number", 5},
                                      {"sell_price", 100.0},
                                      {"f_group_id", group},
                                      {"aktivna", 1},
                                      {"random", 1}});
    logIn("admin", "secret");
    // The key presses the area's button visibly; it acts when the button comes up again.
    const auto pressKey = [this](Qt::Key key) {
        auto *button =
            form->findChild<QToolButton *>(key == Qt::Key_F2 ? "btnMenuOut" : "btnMenuPregledOut");
        // The key goes to the focused widget; the wait lasts until the button is up and has acted.
        QTest::keyClick(QApplication::focusWidget(), key);
        ASSERT_TRUE(QTest::qWaitFor([button] { return !button->isDown(); }));
    };
    const auto chooseSsd = [this] {
        auto *row = form->findChild<QComboBox *>("cbOut1");
        const int index = row->findText("SSD");
        ASSERT_GE(index, 0);
        // setCurrentIndex does not emit activated, the signal Qt sends only for a user's choice,
        // so it is emitted here by hand.
        row->setCurrentIndex(index);
        emit row->activated(index);
    };
    pressKey(Qt::Key_F2);
    ASSERT_EQ(form->currentScreen(), Screen::NewSale);
    chooseSsd();

    pressKey(Qt::Key_F3); // unscripted: Cancel
    ASSERT_EQ(dialogs.unsavedWorkQuestions,
              QStringList{kovrel::lang(LanguageLine::QuestionSaveUnsavedChanges)});
    EXPECT_EQ(form->currentScreen(), Screen::NewSale);
    EXPECT_EQ(form->findChild<QComboBox *>("cbOut1")->currentText(), "SSD");
    // The sale's button stays pressed because the screen did not change.
    EXPECT_TRUE(form->findChild<QToolButton *>("btnMenuOut")->isChecked());

    dialogs.unsavedWorkAnswers.enqueue(Dialogs::UnsavedWork::Discard);
    pressKey(Qt::Key_F3);
    EXPECT_EQ(form->currentScreen(), Screen::SalesOverview);
    // Discarding wrote no sale row.
    EXPECT_EQ(inst.db().scalar("SELECT count(*) FROM comp_out").toInt(), 0);

    pressKey(Qt::Key_F2);
    EXPECT_EQ(dialogs.unsavedWorkQuestions.size(), 2) << "an empty sale asks nothing";
    chooseSsd();
    dialogs.unsavedWorkAnswers.enqueue(Dialogs::UnsavedWork::Save);
    pressKey(Qt::Key_F3);
    // Save stores one sale row, then goes on to the overview.
    EXPECT_EQ(inst.db().scalar("SELECT count(*) FROM comp_out").toInt(), 1);
    EXPECT_EQ(form->currentScreen(), Screen::SalesOverview);
}

TEST_F(ShownMainWindow, QuittingAfterAnsweringDiscardOrWithoutInputEndsAtOnce) {
    logIn("admin", "secret");
    form->findChild<QToolButton *>("btnMenuKompanije")->click();
    QTest::keyClicks(form->findChild<QLineEdit *>("edCompanyName"), "Acme");
    dialogs.unsavedWorkAnswers.enqueue(Dialogs::UnsavedWork::Discard);
    form->findChild<QToolButton *>("btnQuit")->click();
    // Discard ends the program at once: one question, and the window hides.
    EXPECT_EQ(dialogs.unsavedWorkQuestions.size(), 1);
    EXPECT_FALSE(form->isVisible());

    form->show();
    // Opening the area again would drop the input: asked, and once discarded, forgotten.
    dialogs.unsavedWorkAnswers.enqueue(Dialogs::UnsavedWork::Discard);
    form->findChild<QToolButton *>("btnMenuKompanije")->click();
    // The input still in the form made the reopen ask; once it was discarded, quitting asks
    // nothing more, so the count stays at 2.
    EXPECT_EQ(dialogs.unsavedWorkQuestions.size(), 2);
    form->findChild<QToolButton *>("btnQuit")->click();
    EXPECT_EQ(dialogs.unsavedWorkQuestions.size(), 2);
    EXPECT_FALSE(form->isVisible());
}

TEST_F(MainWindowScreen, ChangedGroupsOrComponentsOfAnotherWorkstationMarkTheComponentsChanged) {
    // A second connection writes to the same database as another workstation would.
    auto other = inst.openSecondConnection();
    // Changes to groups and components mark the components changed; changes to companies and firm
    // data leave the flag alone.
    struct Case {
        const char *table;
        bool componentsChanged;
    } cases[] = {{"GRUPE", true}, {"COMPANY", false}, {"COMPONENT", true}, {"FIRMDATA", false}};
    // A first refresh reads the current stamps, so only later changes count.
    form->lookups().refreshAllLists();
    for (const Case &c : cases) {
        form->setComponentsChanged(false);
        // Change stamps are milliseconds: the other workstation writes in a later one.
        const qint64 before = form->lookups().readTableStamp(c.table);
        ASSERT_TRUE(QTest::qWaitFor([&] { return kovrel::millisecondsSinceBoot() > before; }));
        // A group is added through the group service; the other tables only get a new change
        // stamp.
        if (QLatin1String(c.table) == QLatin1String("GRUPE"))
            GroupService(*other).insertGroup("Cables");
        else
            other->stampTableChange(c.table);
        form->lookups().refreshAllLists();
        EXPECT_EQ(form->componentsChanged(), c.componentsChanged) << c.table;
    }
    form->setComponentsChanged(false);
    form->lookups().refreshAllLists(); // nothing changed since
    EXPECT_FALSE(form->componentsChanged());
}

// Returns a language of the given length whose line i reads "short i".
QByteArray shortLanguage(int lines) {
    QByteArray bytes;
    for (int i = 0; i < lines; ++i)
        bytes += "short " + QByteArray::number(i) + "\r\n";
    return bytes;
}

TEST(MainWindowStart, AShortLanguageFileStartsWithEnglishForTheMissingLinesAndOneNotice) {
    struct Case {
        const char *file; // the stored language, shortened to 100 lines
    } cases[] = {{"old.dat"}, {"english.dat"}};
    for (const Case &c : cases) {
        TestInstallation inst(false);
        ScriptedDialogs dialogs;
        // The stored language choice is a 100-line file: once a separate file, once the base
        // language itself.
        writeFile(inst.folders().language + c.file, shortLanguage(100));
        QSettings("Halvorn", "Kovrel").setValue("language", c.file);
        std::unique_ptr<MainWindow> form;
        ASSERT_NO_THROW(form = std::make_unique<MainWindow>(inst.home())) << c.file;
        EXPECT_TRUE(form->startupError().isEmpty()) << form->startupError().toStdString();
        ASSERT_EQ(dialogs.plainMessages.size(), 1) << c.file;
        // One notice names the file and how many of its 363 lines it has: 100.
        EXPECT_TRUE(dialogs.plainMessages.first().startsWith(
            QString("Language file \"%1\" has only 100 of its 363 lines").arg(c.file)));
        form->applyLanguage();
        EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.lastError().toStdString();
        EXPECT_EQ(form->findChild<QLabel *>("LabelLoginUserName")->text(), "short 51");
        EXPECT_EQ(form->findChild<QMenu *>("labMenuAbout")->title().remove(u'&'),
                  "   " + LanguageTable::builtInEnglish().at(179));
        // applyLanguage adds no second notice.
        EXPECT_EQ(dialogs.plainMessages.size(), 1);
    }
}

TEST(MainWindowStart, AnUnreadableBaseLanguageStopsTheStartWithItsReason) {
    TestInstallation inst(false);
    ScriptedDialogs dialogs;
    // The base language file holds these ten bytes; the start stops, and its error must contain
    // "is UTF-16 text".
    writeFile(inst.folders().language + "english.dat", QByteArray("\xFF\xFES\0a\0l\0e\0", 10));
    MainWindow form(inst.home());
    EXPECT_TRUE(form.startupError().contains("is UTF-16 text"))
        << form.startupError().toStdString();
}
} // namespace
