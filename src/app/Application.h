#pragma once

#include <QApplication>

// The program's application object. An exception that a slot or an event handler let
// through is shown in the error box instead of tearing down the event loop; any write it
// interrupted has rolled back by then, so the program goes on.
class Application : public QApplication {
    Q_OBJECT
public:
    Application(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};
