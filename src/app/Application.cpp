#include "app/Application.h"

#include "app/Startup.h"
#include "ui/Dialogs.h"

#include <QTextStream>

namespace {

void showStrayError(const QString &message) {
    // The error box has events of its own: a failure while it shows is only written down.
    static bool showing = false;
    QTextStream(stderr) << "kovrel: " << message << "\n";
    if (showing)
        return;
    showing = true;
    try {
        Dialogs::current().showError(message);
    } catch (...) {
    }
    showing = false;
}

} // namespace

Application::Application(int &argc, char **argv) : QApplication(argc, argv) {}

bool Application::notify(QObject *receiver, QEvent *event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        showStrayError(kovrel::currentExceptionMessage());
        return false;
    }
}
