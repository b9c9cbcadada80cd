/*
 * Shows help pages in a borderless top-level window. A black frame holds a title strip and a text
 * browser. The strip drags the window through the window system, and it carries the close and
 * maximise buttons, which are placed by hand against its right edge. The browser opens no links
 * itself: followLink keeps local pages inside the window, sends web and mail links to the desktop
 * and emits missingPage for absent files. Close and Escape only hide the window, so the same
 * instance can be shown again.
 */
#include "admin/HelpWindow.h"

#include "lang/LanguageLine.h"
#include "lang/LanguageTable.h"
#include "ui/WidgetHelpers.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QShortcut>
#include <QTextBrowser>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

namespace {

using kovrel::named;

// Default window size in pixels; titleHeight is the strip's fixed height and is also used to
// centre the buttons vertically.
constexpr int windowWidth = 775;
constexpr int windowHeight = 513;
constexpr int titleHeight = 25;
constexpr int buttonGap = 5;

// Schemes the desktop's own programs open; anything else that is not a file goes nowhere.
bool opensOnTheDesktop(const QUrl &link) {
    // The scheme is lowercased, so "HTTP:" and "Mailto:" count as well.
    const QString scheme = link.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
           scheme == QLatin1String("mailto");
}

} // namespace

// Qt::Window makes the widget a top-level window even with a parent, which keeps it tied to its
// owner.
HelpWindow::HelpWindow(QWidget *parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("fHelp"));
    setWindowTitle(QStringLiteral("Kovrel"));
    resize(windowWidth, windowHeight);
    // The window is centred on the primary screen by moving its centre onto the screen's centre;
    // without a screen it keeps its default position.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());

    auto *frame = named<QWidget>(this, "panelFrame");
    frame->setAutoFillBackground(true);
    // Together with the frame layout's 1,0,1,1 margins, the black background shows as a one-pixel
    // border on the sides and bottom.
    frame->setStyleSheet(QStringLiteral("#panelFrame { background-color: black; }"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);

    m_title = named<QLabel>(frame, "imgTitle");
    m_title->setFixedHeight(titleHeight);
    m_title->setStyleSheet(QStringLiteral(
        "background-color: rgb(0, 0, 100); color: white; font-weight: bold; padding-left: 8px;"));
    m_title->setCursor(Qt::SizeAllCursor);
    // The filter handles the strip's resizes and presses; see eventFilter.
    m_title->installEventFilter(this);
    m_browser = named<QTextBrowser>(frame, "wb");
    // With link opening off, every click arrives at followLink through anchorClicked.
    m_browser->setOpenLinks(false);
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(1, 0, 1, 1);
    layout->setSpacing(0);
    layout->addWidget(m_title);
    layout->addWidget(m_browser, 1);

    m_close = kovrel::titleBarButton(m_title, "btnClose", QStringLiteral("x"));
    m_maximize = kovrel::titleBarButton(m_title, "btnMaximize", QStringLiteral("□"));
    // The checked state drives maximising and restoring through the toggled handler.
    m_maximize->setCheckable(true);
    // Hiding rather than closing keeps the window alive for HelpViewer's next request.
    connect(m_close, &QToolButton::clicked, this, &QWidget::hide);
    connect(m_maximize, &QToolButton::toggled, this,
            [this](bool on) { on ? showMaximized() : showNormal(); });
    connect(m_browser, &QTextBrowser::anchorClicked, this, &HelpWindow::followLink);
    // The title follows each new source, whether set by showPage or by a followed link.
    connect(m_browser, &QTextBrowser::sourceChanged, this, &HelpWindow::showTitleOfPage);
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::hide);
}

void HelpWindow::showPage(const QString &pagePath) {
    // Buttons are placed before the window is shown.
    placeTitleButtons();
    m_browser->setSource(QUrl::fromLocalFile(pagePath));
    show();
    raise();
    activateWindow();
}

QString HelpWindow::pageShown() const {
    return m_browser->source().toLocalFile();
}

void HelpWindow::applyLanguage() {
    m_close->setToolTip(kovrel::lang(LanguageLine::Close));
    m_maximize->setToolTip(kovrel::lang(LanguageLine::Maximize));
}

void HelpWindow::showTitleOfPage() {
    m_title->setText(m_browser->documentTitle());
}

// A link to another page or a place in this one stays here; the web and mail go to the
// desktop.
void HelpWindow::followLink(const QUrl &link) {
    if (opensOnTheDesktop(link)) {
        QDesktopServices::openUrl(link);
        return;
    }
    // A relative link is resolved against the page shown: page /help/en/a.htm with link b.htm#x
    // gives /help/en/b.htm#x, whose local file is /help/en/b.htm.
    const QUrl target = m_browser->source().resolved(link);
    // Links of any other scheme that do not lead to a local file are ignored.
    if (!target.isLocalFile())
        return;
    if (!QFileInfo(target.toLocalFile()).isFile()) {
        // The current page stays shown; the owner reports the missing path.
        emit missingPage(target.toLocalFile());
        return;
    }
    m_browser->setSource(target);
}

void HelpWindow::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    placeTitleButtons();
}

void HelpWindow::placeTitleButtons() {
    // Example: with a 773-pixel title strip and a 21-pixel close button, x = 773 - 21 - 5 = 747
    // and y = (25 - 21) / 2 = 2; the maximise button then lands at 747 - 5 - 21 = 721.
    const int x = m_title->width() - m_close->width() - buttonGap;
    const int y = (titleHeight - m_close->height()) / 2;
    m_close->move(x, y);
    m_maximize->move(x - buttonGap - m_maximize->width(), y);
}

// Pressing the title strip drags the window, by the window system's own move; the buttons
// follow the strip's right edge.
bool HelpWindow::eventFilter(QObject *watched, QEvent *event) {
    // The strip's own resize event moves the buttons as well, so they track its right edge when
    // the window is maximised.
    if (watched == m_title && event->type() == QEvent::Resize)
        placeTitleButtons();
    if (watched == m_title && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton && windowHandle()) {
        windowHandle()->startSystemMove();
        // Returning true consumes the press so the label does not also handle it.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
