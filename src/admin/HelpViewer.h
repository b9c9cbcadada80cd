#pragma once

#include "core/HelpIndex.h"

#include <QObject>
#include <QPointer>
#include <functional>

class HelpWindow;
class QWidget;

// Opens the help page of a topic: looks the topic up in the help folder's index (read anew
// at every request) and shows the page of the active language in the one help window.
class HelpViewer : public QObject {
    Q_OBJECT
public:
    // helpFolder ends with a separator; languageFile gives the active language file's name
    // ("english.dat") at the time of a request; the window belongs to windowOwner.
    HelpViewer(const QString &helpFolder, std::function<QString()> languageFile,
               QWidget *windowOwner);
    ~HelpViewer() override;

    // Shows the page of the topic; a missing index or page is reported by the message
    // "ERROR:Can not find help file " and its path, and shows no window (false).
    bool showHelp(const QString &topic);
    // The help window, once a page was shown.
    HelpWindow *window() const;

private:
    bool readIndex(const QString &path);
    void showInWindow(const QString &pagePath);
    static void reportMissing(const QString &path);

    QString m_helpFolder;
    std::function<QString()> m_languageFile;
    QPointer<QWidget> m_windowOwner;
    QPointer<HelpWindow> m_window;
    kovrel::HelpIndex m_index;
};
