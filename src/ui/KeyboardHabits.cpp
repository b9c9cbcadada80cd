#include "ui/KeyboardHabits.h"

#include "ui/WidgetHelpers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QToolButton>

namespace {

// Push and tool buttons only: Enter on a check box walks on through a form, as elsewhere.
bool pressesFocusedButton(QObject *watched, const QKeyEvent &key) {
    auto *button = qobject_cast<QAbstractButton *>(watched);
    if (!button || !(qobject_cast<QPushButton *>(button) || qobject_cast<QToolButton *>(button)) ||
        button->isCheckable() || !button->hasFocus() || !button->isEnabled() ||
        key.modifiers() & ~Qt::KeypadModifier || !kovrel::isEnterKey(key.key()))
        return false;
    button->animateClick();
    return true;
}

// The text box's own text cursor, for a Ctrl+Tab typed into it; nothing for other widgets or
// a read-only box.
template <typename Box> bool insertsTab(QObject *watched, const QKeyEvent &key) {
    auto *box = qobject_cast<Box *>(watched);
    if (!box || box->isReadOnly() || key.key() != Qt::Key_Tab ||
        key.modifiers() != Qt::ControlModifier)
        return false;
    box->insertPlainText(QStringLiteral("\t"));
    return true;
}

// A text box shown for the first time learns that Tab moves on.
void letTabLeave(QObject *watched) {
    if (auto *plain = qobject_cast<QPlainTextEdit *>(watched))
        plain->setTabChangesFocus(true);
    else if (auto *rich = qobject_cast<QTextEdit *>(watched))
        rich->setTabChangesFocus(true);
}

} // namespace

void KeyboardHabits::installOnApplication() {
    if (!qApp || qApp->findChild<KeyboardHabits *>(QString(), Qt::FindDirectChildrenOnly))
        return;
    qApp->installEventFilter(new KeyboardHabits(qApp));
}

bool KeyboardHabits::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::Polish || event->type() == QEvent::FocusIn)
        letTabLeave(watched);
    // A Ctrl+Tab is offered to the window first as a shortcut; it belongs to the text box.
    if (event->type() == QEvent::ShortcutOverride) {
        const auto &key = static_cast<const QKeyEvent &>(*event);
        if ((qobject_cast<QPlainTextEdit *>(watched) || qobject_cast<QTextEdit *>(watched)) &&
            key.key() == Qt::Key_Tab && key.modifiers() == Qt::ControlModifier) {
            event->accept();
            return true;
        }
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto &key = static_cast<const QKeyEvent &>(*event);
    return pressesFocusedButton(watched, key) || insertsTab<QPlainTextEdit>(watched, key) ||
           insertsTab<QTextEdit>(watched, key);
}
