/*
 * Routes error and warning texts to the current Dialogs object and plain messages to a replaceable
 * status sink, and gives line-edit checks that, on a bad value, show an error through
 * prikaziGresku, move the focus to the edit and return false.
 */
#include "app/Messages.h"

#include "app/Dialogs.h"
#include "app/Helpers.h"
#include "lang/LanguageTable.h"

#include <QLineEdit>

namespace {
// The sink lives in a function-local static, so it exists before first use; while no sink is set,
// prikaziPoruku drops the text.
std::function<void(const QString &)> &statusSink() {
    static std::function<void(const QString &)> sink;
    return sink;
}

bool refuse(QLineEdit *edit, const QString &message, bool focusOnlyWhenEnabled) {
    kovrel::prikaziGresku(message);
    if (!focusOnlyWhenEnabled || edit->isEnabled())
        edit->setFocus();
    return false;
}
} // namespace

void kovrel::prikaziGresku(const QString &text) {
    Dialogs::current().showError(text);
}
void kovrel::prikaziUpozorenje(const QString &text) {
    Dialogs::current().showWarning(text);
}

void kovrel::prikaziPoruku(const QString &text) {
    if (statusSink())
        statusSink()(text);
}

void kovrel::setStatusSink(std::function<void(const QString &)> sink) {
    statusSink() = std::move(sink);
}

bool kovrel::requireText(QLineEdit *edit, const QString &fieldLabel) {
    if (!edit->text().trimmed().isEmpty())
        return true;
    return refuse(edit, fieldLabel + u' ' + lang(59), true);
}

bool kovrel::requireInteger(QLineEdit *edit) {
    return isInteger(edit->text()) || refuse(edit, lang(68), false);
}

bool kovrel::requireNumber(QLineEdit *edit) {
    return isNumber(edit->text()) || refuse(edit, lang(245), false);
}
