#pragma once

#include <QObject>

// Keys that work the same in every screen and dialog of the program, watched for the whole
// application:
// - Enter on a focused button presses it, as Space does;
// - Tab leaves a multi-line text box for the next field (Shift+Tab for the one before), and
//   Ctrl+Tab puts a tab character into the text instead.
class KeyboardHabits : public QObject {
    Q_OBJECT
public:
    explicit KeyboardHabits(QObject *parent = nullptr) : QObject(parent) {}

    // Installs one watcher on the running application (once, whatever the number of calls).
    static void installOnApplication();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
