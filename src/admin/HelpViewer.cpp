/*
 * Opens help pages in a single HelpWindow. Every request reads the index file in the help folder
 * again, maps the topic to a page inside the subfolder of the language active at that moment, and
 * checks that the page exists. The window is created on first use, reused afterwards and moved to
 * a new owner when needed. A missing index or page, whether found here or by the window when
 * following a link, is reported through the same message.
 */
#include "admin/HelpViewer.h"

#include "admin/HelpWindow.h"
#include "core/Errors.h"
#include "core/Files.h"
#include "lang/LanguageLine.h"
#include "lang/LanguageTable.h"
#include "ui/Dialogs.h"

#include <QApplication>
#include <QFileInfo>

HelpViewer::HelpViewer(const QString &helpFolder, std::function<QString()> languageFile,
                       QWidget *windowOwner)
    : m_helpFolder(helpFolder), m_languageFile(std::move(languageFile)),
      m_windowOwner(windowOwner) {}

// The window may have an owner that deletes it first; the QPointer then yields null, and deleting
// null does nothing.
HelpViewer::~HelpViewer() {
    delete m_window.data();
}

HelpWindow *HelpViewer::window() const {
    return m_window.data();
}

bool HelpViewer::showHelp(const QString &topic) {
    // m_helpFolder ends with a separator, so plain concatenation forms the path.
    const QString indexPath = m_helpFolder + QString::fromLatin1(kovrel::helpIndexFile);
    if (!readIndex(indexPath)) {
        reportMissing(indexPath);
        return false;
    }
    // The language file is asked for at each request, so a language switch applies to the next
    // help page without rebuilding the viewer.
    const QString pagePath = m_helpFolder + kovrel::helpLanguageFolder(m_languageFile()) +
                             QLatin1Char('/') + m_index.pageFor(topic);
    if (!QFileInfo(pagePath).isFile()) {
        reportMissing(pagePath);
        return false;
    }
    showInWindow(pagePath);
    return true;
}

bool HelpViewer::readIndex(const QString &path) {
    if (!QFileInfo(path).isFile())
        return false;
    // A file that cannot be read counts as a missing index; m_index then keeps whatever it held
    // before.
    try {
        m_index = kovrel::HelpIndex(QString::fromUtf8(kovrel::readRegularFile(path)));
    } catch (const UserError &) {
        return false;
    }
    return true;
}

// One window serves every request. While a modal dialog is open the window becomes the
// dialog's, so that it takes the mouse and keyboard beside it.
void HelpViewer::showInWindow(const QString &pagePath) {
    // The owner is resolved again on every request, so the window follows whichever modal dialog
    // is open now.
    QWidget *owner = QApplication::activeModalWidget();
    if (!owner)
        owner = m_windowOwner;
    if (!m_window) {
        m_window = new HelpWindow(owner);
        // A link to a missing page inside the window is reported the same way as a missing page
        // here.
        connect(m_window, &HelpWindow::missingPage, this, &HelpViewer::reportMissing);
    } else if (m_window->parentWidget() != owner) {
        // Passing the current flags keeps Qt::Window and the frameless look, which a bare
        // setParent would drop. Reparenting hides the widget, and showPage shows it again.
        m_window->setParent(owner, m_window->windowFlags());
    }
    m_window->applyLanguage();
    m_window->showPage(pagePath);
}

void HelpViewer::reportMissing(const QString &path) {
    Dialogs::current().showPlainMessage(kovrel::lang(LanguageLine::HelpFileMissing).arg(path));
}
