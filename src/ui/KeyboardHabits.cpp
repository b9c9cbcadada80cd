#include "ui/KeyboardHabits.h"

#include "ui/WidgetHelpers.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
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

constexpr char keptCharactersProperty[] = "typeAheadKeeps";

bool isSearchCharacter(const QComboBox &box, const QKeyEvent &key, bool searching) {
    const QString text = key.text();
    if (text.size() != 1 || !text.at(0).isPrint() ||
        key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    if (box.property(keptCharactersProperty).toString().contains(text.at(0)))
        return false;
    // A space alone opens the list, as always; inside a search it is part of the name.
    return searching || !text.at(0).isSpace();
}

// Through the model's own search, which a long list answers from the database.
int firstEntryStartingWith(const QComboBox &box, const QString &typed) {
    return box.findText(typed, Qt::MatchStartsWith);
}

} // namespace

void KeyboardHabits::keepCharactersFromTypeAhead(QComboBox *box, const QString &characters) {
    box->setProperty(keptCharactersProperty, characters);
}

// The drop-down's own search takes one letter at a time and a space opens the list, so
// "Intel Core" typed quickly would choose an entry starting with "Core".
bool KeyboardHabits::typeAhead(QObject *watched, const QKeyEvent &key) {
    auto *box = qobject_cast<QComboBox *>(watched);
    if (!box || box->isEditable() || !box->isEnabled() || box->view()->isVisible() ||
        box->property(kovrel::discardsTypedKeysProperty).toBool())
        return false;
    const bool searching = m_typedInto == box && m_sinceLastLetter.isValid() &&
                           m_sinceLastLetter.elapsed() <= QApplication::keyboardInputInterval();
    if (!isSearchCharacter(*box, key, searching))
        return false;
    if (!searching)
        m_typed.clear();
    m_typedInto = box;
    m_typed += key.text();
    m_sinceLastLetter.start();
    const int found = firstEntryStartingWith(*box, m_typed);
    if (found >= 0 && found != box->currentIndex()) {
        box->setCurrentIndex(found);
        emit box->activated(found);
        emit box->textActivated(box->itemText(found));
    }
    return true;
}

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
           insertsTab<QTextEdit>(watched, key) || typeAhead(watched, key);
}
