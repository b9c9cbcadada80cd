/*
 * Routes the program's messages: errors and warnings go to the current Dialogs message box, and
 * notices go to whatever sink the main window registered. The two sinks are function-local statics
 * that stay empty until registered, so a notice sent before setStatusSink is dropped, and an error
 * sent before setRefusalSink only shows the box. The require checks refuse bad field input by
 * showing an error and focusing the edit, and they return false so a screen can stop before
 * calling a service.
 */
#include "ui/Messages.h"

#include "core/Numbers.h"
#include "lang/LanguageLine.h"
#include "lang/LanguageTable.h"
#include "ui/Dialogs.h"

#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>

namespace {
// A function-local static is built on first use, so a sink can be registered or read at any time
// without depending on the order in which globals are initialised.
std::function<void(const QString &)> &statusSink() {
    static std::function<void(const QString &)> sink;
    return sink;
}

std::function<void()> &refusalSink() {
    static std::function<void()> sink;
    return sink;
}

// The caption of the label that names the field ("Buy price" of "&Buy price:"), empty when
// no label names it.
QString fieldName(const QLineEdit *edit) {
    // The first label in the edit's window whose buddy is this edit wins. For example, "&Buy
    // price:" loses the ampersand, is trimmed, and loses its trailing colon, giving "Buy price".
    for (const QLabel *label : edit->window()->findChildren<QLabel *>())
        if (label->buddy() == edit)
            return label->text().remove(u'&').trimmed().remove(QRegularExpression(":$")).trimmed();
    return {};
}

// Always returns false, so callers can write `ok || refuse(...)`. requireText passes true and
// leaves a disabled edit unfocused; the number checks always focus the edit.
bool refuse(QLineEdit *edit, const QString &message, bool focusOnlyWhenEnabled) {
    kovrel::showError(message);
    if (!focusOnlyWhenEnabled || edit->isEnabled())
        edit->setFocus();
    return false;
}
} // namespace

void kovrel::showError(const QString &text) {
    // A refusal ends what the status label said about the last success.
    if (refusalSink())
        refusalSink()();
    Dialogs::current().showError(text);
}
void kovrel::showWarning(const QString &text) {
    Dialogs::current().showWarning(text);
}

// With no sink registered, the notice is silently dropped.
void kovrel::showNotice(const QString &text) {
    if (statusSink())
        statusSink()(text);
}

void kovrel::setStatusSink(std::function<void(const QString &)> sink) {
    statusSink() = std::move(sink);
}

void kovrel::setRefusalSink(std::function<void()> sink) {
    refusalSink() = std::move(sink);
}

bool kovrel::requireText(QLineEdit *edit, const QString &fieldLabel) {
    if (!edit->text().trimmed().isEmpty())
        return true;
    return refuse(edit, fieldLabel + u' ' + lang(LanguageLine::MustNotBeEmpty), true);
}

bool kovrel::requireInteger(QLineEdit *edit) {
    return isInteger(edit->text()) || refuse(edit, lang(LanguageLine::EnterWholeNumber), false);
}

bool kovrel::requireNumber(QLineEdit *edit) {
    if (isNumber(edit->text()))
        return true;
    // When a buddy label exists, its caption is appended in brackets, so the error names the
    // field, for example "... (Buy price)".
    const QString field = fieldName(edit);
    return refuse(edit,
                  field.isEmpty()
                      ? lang(LanguageLine::EnterValidNumber)
                      : lang(LanguageLine::EnterValidNumber) + QStringLiteral(" (") + field + u')',
                  false);
}
