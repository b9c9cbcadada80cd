// A new user pressing help everywhere: every work area and the two pop-up windows open the
// page of their own topic, in the folder of the active language, in one help window.
#include "admin/HelpViewer.h"
#include "admin/HelpWindow.h"
#include "app/MainWindow.h"
#include "catalogue/CustomerDialog.h"
#include "core/Files.h"
#include "core/HelpIndex.h"
#include "finance/PartyDialog.h"
#include "support/ScriptedDialogs.h"
#include "support/TestHelpers.h"
#include "support/TestInstallation.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// The help files are installed before the window is built. The window is built before the database
// is opened, and it is activated last.
class HelpWalk : public ::testing::Test {
protected:
    void SetUp() override {
        inst.installHelp();
        form = std::make_unique<MainWindow>(inst.home());
        inst.openDatabase(false);
        form->activateFirstTime();
    }
    void TearDown() override {
        form.reset();
        inst.closeDatabase();
    }
    void logIn() {
        childNamed<QLineEdit>(form.get(), "edLoginUserName")->setText("admin");
        childNamed<QLineEdit>(form.get(), "edLoginPassword")->setText("secret");
        childNamed<QPushButton>(form.get(), "btnLogin")->click();
    }
    // Written to the window's settings under "language". The help viewer reads this value on each
    // request, so the next request uses the new folder.
    void useLanguage(const QString &file) { form->registry().setValue("language", file); }
    // Reads the installed index anew and maps the topic the same way the viewer does. The result
    // is that page inside the given language's folder.
    QString expectedPage(const QString &language, const QString &topic) const {
        const kovrel::HelpIndex index(
            QString::fromUtf8(kovrel::readRegularFile(inst.folders().help + "helpIndex.vq")));
        return inst.folders().help + language + '/' + index.pageFor(topic);
    }
    // Empty when no help window exists or it is hidden, so a failed request cannot match an
    // earlier page.
    QString pageShown() const {
        HelpWindow *window = form->helpViewer()->window();
        return window && window->isVisible() ? window->pageShown() : QString();
    }
    void pressHelp() { childNamed<QToolButton>(form.get(), "btnHelp")->click(); }
    // The key goes to whatever widget has focus, so the main window must be active first.
    void pressF1() { QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1); }

    TestInstallation inst{false};
    ScriptedDialogs dialogs;
    std::unique_ptr<MainWindow> form;
};

// The help button in English, the F1 key in Serbian.
TEST_F(HelpWalk, EveryWorkAreaOpensItsOwnPageInBothLanguages) {
    // Before login, the current screen is the login one, so help opens the Login topic.
    pressHelp();
    EXPECT_EQ(pageShown(), expectedPage("english", "Login"));
    HelpWindow *window = form->helpViewer()->window();
    logIn();
    form->show();
    form->activateWindow();
    // Waiting for activation gives the window keyboard focus, which the F1 presses in the Serbian
    // pass need.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    for (const QString language : {"english", "srpski"}) {
        useLanguage(language + ".dat");
        for (const QString &button : workAreaButtons) {
            // Each button switches to its work area. The topic is then taken from the screen the
            // window actually shows.
            childNamed<QToolButton>(form.get(), qPrintable(button))->click();
            if (language == "english") {
                pressHelp();
            } else {
                form->activateWindow(); // the help window took the focus
                ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
                pressF1();
            }
            const QString topic = kovrel::helpTopicOfScreen(form->currentScreen());
            EXPECT_EQ(pageShown().toStdString(), expectedPage(language, topic).toStdString())
                << button.toStdString();
            // Failing here means the topic was missing from the index and fell back to the
            // contents page.
            EXPECT_FALSE(pageShown().endsWith("index.htm")) << button.toStdString();
        }
    }
    // Both languages and every work area reused the window first opened on the login screen.
    EXPECT_EQ(form->helpViewer()->window(), window) << "one window serves every request";
    EXPECT_TRUE(dialogs.plainMessages.isEmpty()) << dialogs.plainMessages.join('\n').toStdString();
}

// The customer window by its F1 key, the creditor window by its button.
TEST_F(HelpWalk, TheCustomerAndCreditorWindowsAskForTheirOwnTopics) {
    // The customer window is asked through F1 sent to the dialog, and the creditor window through
    // its own help button, both in Serbian.
    logIn();
    useLanguage("srpski.dat");
    CustomerDialog *customers = form->customersDialog();
    customers->show();
    customers->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(customers));
    QTest::keyClick(customers, Qt::Key_F1);
    EXPECT_EQ(pageShown(), expectedPage("srpski", "Customers"));
    customers->hide();
    // The creditor window is found as a child of the main window.
    auto *parties = form->findChild<PartyDialog *>();
    ASSERT_NE(parties, nullptr);
    childNamed<QPushButton>(parties, "btnHelp")->click();
    EXPECT_EQ(pageShown(), expectedPage("srpski", "Poverioc"));
}

// With the help folder deleted, the first missing file is the index. It is named in full, and no
// window is created.
TEST_F(HelpWalk, WithoutTheHelpFolderTheButtonSaysWhatIsMissing) {
    QDir(inst.folders().help).removeRecursively();
    pressHelp();
    EXPECT_EQ(dialogs.plainMessages,
              QStringList{"ERROR:Can not find help file " + inst.folders().help + "helpIndex.vq"});
    EXPECT_EQ(form->helpViewer()->window(), nullptr);
}

// Triggering the About action switches to TabSheet5. That tab shows the build's version string and
// the database folder in native separators.
TEST_F(HelpWalk, TheAboutMenuShowsTheVersionAndTheDatabaseInUse) {
    logIn();
    form->findChild<QAction *>("Aboutprogram1")->trigger();
    auto *pages = childNamed<QTabWidget>(form.get(), "PageControl1");
    EXPECT_EQ(pages->currentWidget()->objectName(), "TabSheet5");
    EXPECT_EQ(childNamed<QLabel>(form.get(), "labAboutVersion")->text(), KOVREL_VERSION);
    EXPECT_TRUE(childNamed<QLabel>(form.get(), "labAboutDatabase")
                    ->text()
                    .contains(QDir::toNativeSeparators(inst.folders().database)));
}

} // namespace
