#pragma once

#include <QUrl>
#include <QWidget>

class QLabel;
class QTextBrowser;
class QToolButton;

// The help window: a borderless window with a title strip that drags it, a maximise toggle
// and a close button, and a browser showing the pages of the help folder. Links between
// pages stay in the window; links to the web or to mail open in the desktop's programs.
class HelpWindow : public QWidget {
    Q_OBJECT
public:
    explicit HelpWindow(QWidget *parent = nullptr);

    // Shows the page (a full file path) and the window; not modal.
    void showPage(const QString &pagePath);
    QString pageShown() const;
    // The hints of the title-bar buttons in the active language.
    void applyLanguage();

signals:
    // A link to a page of the help folder that does not exist (its full path).
    void missingPage(const QString &path);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placeTitleButtons();
    void followLink(const QUrl &link);
    void showTitleOfPage();

    QLabel *m_title = nullptr;
    QToolButton *m_close = nullptr;
    QToolButton *m_maximize = nullptr;
    QTextBrowser *m_browser = nullptr;
};
