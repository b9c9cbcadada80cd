#include "ui/Messages.h"

#include "core/Numbers.h"
#include "lang/LanguageTable.h"
#include "ui/Dialogs.h"

#include <QLineEdit>

namespace {
std::function<void(const QString &)> &statusSink() {
    static std::function<void(const QString &)> sink;
    return sink;
}

bool refuse(QLineEdit *edit, const QString &message, bool focusOnlyWhenEnabled) {
    kovrel::showError(message);
    if (!focusOnlyWhenEnabled || edit->isEnabled())
        edit->setFocus();
    return false;
}
} // namespace

void kovrel::showError(const QString &text) {
    Dialogs::current().showError(text);
}
void kovrel::showWarning(const QString &text) {
    Dialogs::current().showWarning(text);
}

void kovrel::showNotice(const QString &text) {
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
