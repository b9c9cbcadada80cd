/*
 * Tests HelpViewer against a help folder built in a temporary directory. The fixture writes an
 * index file and pages for two languages. Each test calls showHelp with a topic while the
 * fixture's language callback returns a ".dat" name whose stem picks the language folder. Results
 * are read back through the viewer's window and its children found by object name. Error messages
 * are collected in ScriptedDialogs' plainMessages instead of being shown, and DesktopRecorder
 * takes the web and mail addresses that would otherwise start a browser.
 */
#include "support/ScriptedDialogs.h"

#include "admin/HelpViewer.h"
#include "admin/HelpWindow.h"

#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Records the addresses the desktop would open instead of starting a browser.
class DesktopRecorder : public QObject {
    Q_OBJECT
public:
    // Routes QDesktopServices::openUrl for each of these three schemes to this object's slot named
    // "open", so an opened address is only recorded.
    DesktopRecorder() {
        for (const char *scheme : {"http", "https", "mailto"})
            QDesktopServices::setUrlHandler(scheme, this, "open");
    }
    // Unregisters the same schemes so that no handler is left pointing at a destroyed recorder
    // when later tests open addresses.
    ~DesktopRecorder() override {
        for (const char *scheme : {"http", "https", "mailto"})
            QDesktopServices::unsetUrlHandler(scheme);
    }
    // Every address handed to the desktop, in order and with duplicates kept; tests compare its
    // size to count the hand-overs.
    QList<QUrl> opened;
public slots:
    // Declared as a slot because setUrlHandler invokes the handler by the method name given as a
    // string.
    void open(const QUrl &url) { opened << url; }
};

// A help folder of two languages with a handful of pages.
class HelpViewerTest : public ::testing::Test {
protected:
    // "Dug" names a page that exists in no language folder. The " component " entry has spaces
    // around the key and before the page name, and its page is written later for English only.
    void SetUp() override {
        write("helpIndex.vq", "Employee=employees.htm\n  component = parts.htm\nDug=missing.htm\n");
        for (const char *language : {"english", "srpski"}) {
            const QString folder = QString::fromLatin1(language) + '/';
            write(folder + "index.htm", "<html><title>Contents</title><body>start</body></html>");
            // The title begins with the folder name, so the title strip shows which language was
            // loaded, for example "english/Employees". The three links are one page that exists,
            // one web address and one page that does not exist.
            write(folder + "employees.htm",
                  "<html><title>" + folder +
                      "Employees</title><body>"
                      "<a href=\"index.htm\">back</a> <a href=\"https://example.org/x\">web</a>"
                      " <a href=\"nowhere.htm\">broken</a></body></html>");
        }
        // Only English gets this page, so asking for the same topic in Serbian fails.
        write("english/ parts.htm", "<html><body>parts</body></html>");
    }

    // Creates any missing parent folders first, so names such as "english/index.htm" work. A
    // failed ASSERT here returns from this helper only, although the test is still marked failed.
    void write(const QString &name, const QString &text) {
        const QString path = helpFolder() + name;
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
    }
    QString helpFolder() const { return dir.path() + "/help/"; }
    // Empty while the viewer has no window yet, so a test can check that a failed request created
    // none.
    QString pageShown() const { return viewer.window() ? viewer.window()->pageShown() : QString(); }
    QTextBrowser *browser() const { return viewer.window()->findChild<QTextBrowser *>("wb"); }
    // The exact message the viewer reports. The path is the help folder and the name joined as
    // given, with no separator conversion.
    QString missing(const QString &name) const {
        return "ERROR:Can not find help file " + helpFolder() + name;
    }

    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    // The stem before ".dat" selects the folder: "english.dat" shows pages from "english/", and
    // "deutsch.dat" looks in "deutsch/".
    QString language = "english.dat";
    // Must stay declared after dir, because members are initialised in declaration order and
    // helpFolder() reads dir. The callback is read on each request, so assigning language between
    // calls switches folders.
    HelpViewer viewer{helpFolder(), [this] { return language; }, nullptr};
};

// Topics match regardless of case ("employee" finds "Employee"). An unknown or empty topic falls
// back to index.htm and still counts as success.
TEST_F(HelpViewerTest, ATopicOpensItsPageInTheFolderOfTheActiveLanguage) {
    const std::tuple<const char *, const char *, QString> cases[] = {
        {"english.dat", "Employee", "english/employees.htm"},
        {"srpski.dat", "employee", "srpski/employees.htm"},
        // Listed as "  component = parts.htm": the page name begins with the space.
        {"english.dat", "Component", "english/ parts.htm"},
        {"srpski.dat", "Login", "srpski/index.htm"}, // not in the index
        {"english.dat", "", "english/index.htm"},
    };
    // Assigning language before each call is enough, because the viewer asks the callback every
    // time.
    for (const auto &[file, topic, page] : cases) {
        language = file;
        EXPECT_TRUE(viewer.showHelp(topic)) << topic;
        EXPECT_EQ(pageShown(), helpFolder() + page) << topic;
    }
    // None of the five requests produced an error message.
    EXPECT_TRUE(dialogs.plainMessages.isEmpty());
    EXPECT_TRUE(viewer.window()->isVisible());
}

// Each failure returns false and adds exactly one message, naming the full path that was missing.
// Because no request succeeded, no window is ever created.
TEST_F(HelpViewerTest, AMissingIndexOrPageIsReportedAndShowsNoWindow) {
    EXPECT_FALSE(viewer.showHelp("Dug"));
    language = "srpski.dat";
    EXPECT_FALSE(viewer.showHelp("Component")); // only English has " parts.htm"
    language = "deutsch.dat";
    EXPECT_FALSE(viewer.showHelp("Employee"));
    // With the index gone, the message names the index file itself rather than any page.
    QFile::remove(helpFolder() + "helpIndex.vq");
    EXPECT_FALSE(viewer.showHelp("Employee"));
    EXPECT_EQ(dialogs.plainMessages,
              QStringList({missing("english/missing.htm"), missing("srpski/ parts.htm"),
                           missing("deutsch/employees.htm"), missing("helpIndex.vq")}));
    EXPECT_EQ(viewer.window(), nullptr);
}

// Closing only hides the window: the next request shows the same object again. Rewriting the index
// between the two calls changes the page shown, so the index is not cached.
TEST_F(HelpViewerTest, EveryRequestReadsTheIndexAnewAndReusesTheWindow) {
    ASSERT_TRUE(viewer.showHelp("Employee"));
    HelpWindow *window = viewer.window();
    viewer.window()->findChild<QToolButton *>("btnClose")->click();
    EXPECT_FALSE(window->isVisible());

    write("helpIndex.vq", "Employee=index.htm\n");
    ASSERT_TRUE(viewer.showHelp("Employee"));
    EXPECT_EQ(viewer.window(), window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(pageShown(), helpFolder() + "english/index.htm");
}

TEST_F(HelpViewerTest, LinksStayInTheHelpFolderAndTheWebGoesToTheDesktop) {
    DesktopRecorder desktop;
    ASSERT_TRUE(viewer.showHelp("Employee"));
    // The signal is emitted directly rather than clicking the link text. An https address goes to
    // the desktop and the current page stays.
    emit browser()->anchorClicked(QUrl("https://example.org/x"));
    EXPECT_EQ(desktop.opened, QList<QUrl>{QUrl("https://example.org/x")});
    EXPECT_EQ(pageShown(), helpFolder() + "english/employees.htm");

    // A relative link is resolved against the current page's folder, giving "english/nowhere.htm".
    // It is reported, and the page does not change.
    emit browser()->anchorClicked(QUrl("nowhere.htm"));
    EXPECT_EQ(dialogs.plainMessages, QStringList{missing("english/nowhere.htm")});
    EXPECT_EQ(pageShown(), helpFolder() + "english/employees.htm");

    // A link to a page that exists is loaded into the same window.
    emit browser()->anchorClicked(QUrl("index.htm"));
    EXPECT_EQ(pageShown(), helpFolder() + "english/index.htm");
    // Other schemes open nothing, neither here nor on the desktop.
    emit browser()->anchorClicked(QUrl("ftp://example.org/file"));
    EXPECT_EQ(pageShown(), helpFolder() + "english/index.htm");
    // Still one: only the https link ever reached the desktop.
    EXPECT_EQ(desktop.opened.size(), 1);
}

TEST_F(HelpViewerTest, TheWindowIsBorderlessWithAMaximiseToggleAndShowsThePageTitle) {
    ASSERT_TRUE(viewer.showHelp("Employee"));
    HelpWindow *window = viewer.window();
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::FramelessWindowHint));
    // A fixed starting size of 775 by 513 pixels.
    EXPECT_EQ(window->size(), QSize(775, 513));
    EXPECT_EQ(window->findChild<QLabel *>("imgTitle")->text(), "english/Employees");
    auto *maximize = window->findChild<QToolButton *>("btnMaximize");
    auto *close = window->findChild<QToolButton *>("btnClose");
    EXPECT_EQ(maximize->toolTip(), "Maximize");
    const int stripWidth = window->findChild<QLabel *>("imgTitle")->width();
    // Measured from the title strip's width to the close button's right edge; the next check
    // measures the gap between the two buttons.
    EXPECT_EQ(stripWidth - (close->x() + close->width()), 5) << "5 pixels from the edge";
    EXPECT_EQ(close->x() - (maximize->x() + maximize->width()), 5);
    // The same button toggles: the first click maximises and the second restores.
    maximize->click();
    EXPECT_TRUE(window->windowState().testFlag(Qt::WindowMaximized));
    maximize->click();
    EXPECT_FALSE(window->windowState().testFlag(Qt::WindowMaximized));
}

// A modal dialog blocks every window but its own: while one is open the help window becomes
// the dialog's, and afterwards it returns to its owner.
TEST_F(HelpViewerTest, WhileAModalDialogIsOpenTheWindowBelongsToIt) {
    // exec runs a nested event loop. The zero-delay timer therefore runs the lambda inside that
    // loop, while the dialog is modal.
    QDialog dialog;
    QTimer::singleShot(0, &dialog, [&] {
        EXPECT_TRUE(viewer.showHelp("Employee"));
        EXPECT_EQ(viewer.window()->parentWidget(), &dialog);
        EXPECT_TRUE(viewer.window()->isVisible());
        // Rejecting ends exec, so the test goes on with the dialog closed.
        dialog.reject();
    });
    dialog.exec();
    // Once no modal dialog is open, the same request gives the window back to no parent, making it
    // top-level again.
    ASSERT_TRUE(viewer.showHelp("Employee"));
    EXPECT_EQ(viewer.window()->parentWidget(), nullptr);
    EXPECT_TRUE(viewer.window()->isVisible());
}

} // namespace

#include "HelpViewerTest.moc"
