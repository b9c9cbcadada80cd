#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

class QComboBox;
class QKeyEvent;

// Keys that work the same in every screen and dialog of the program, watched for the whole
// application:
// - Enter on a focused button presses it, as Space does;
// - Tab leaves a multi-line text box for the next field (Shift+Tab for the one before), and
//   Ctrl+Tab puts a tab character into the text instead;
// - letters typed into a closed drop-down choose the first entry that starts with them, the
//   letters typed in quick succession (spaces included) forming one search.
class KeyboardHabits : public QObject {
    Q_OBJECT
public:
    explicit KeyboardHabits(QObject *parent = nullptr) : QObject(parent) {}

    // Installs one watcher on the running application (once, whatever the number of calls).
    static void installOnApplication();
    // Characters a drop-down keeps for keys of its own ("*" asks a quantity): they never
    // search.
    static void keepCharactersFromTypeAhead(QComboBox *box, const QString &characters);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool typeAhead(QObject *watched, const QKeyEvent &key);

    QPointer<QComboBox> m_typedInto;
    QString m_typed;
    QElapsedTimer m_sinceLastLetter;
};
