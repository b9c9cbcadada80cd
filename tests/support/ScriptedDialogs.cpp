#include "ScriptedDialogs.h"

ScriptedDialogs::ScriptedDialogs() {
    Dialogs::install(this);
}
ScriptedDialogs::~ScriptedDialogs() {
    Dialogs::install(nullptr);
}

bool ScriptedDialogs::askYesNo(const QString &text) {
    questions << text;
    return yesNoAnswers.isEmpty() ? false : yesNoAnswers.dequeue();
}

std::optional<QString> ScriptedDialogs::askText(const QString &, const QString &prompt,
                                                const QString &) {
    prompts << prompt;
    return textAnswers.isEmpty() ? std::nullopt : textAnswers.dequeue();
}

QString ScriptedDialogs::openFileName(const QString &, const QString &, const QString &) {
    return fileAnswers.isEmpty() ? QString() : fileAnswers.dequeue();
}

QString ScriptedDialogs::saveFileName(const QString &, const QString &, const QString &) {
    return fileAnswers.isEmpty() ? QString() : fileAnswers.dequeue();
}

int ScriptedDialogs::execDialog(QDialog &dialog) {
    openedDialogs << dialog.objectName();
    dialog.setResult(QDialog::Rejected);
    if (!dialogAnswers.isEmpty())
        dialogAnswers.dequeue()(dialog);
    return dialog.result();
}

void ScriptedDialogs::clear() {
    errors.clear();
    warnings.clear();
    plainMessages.clear();
    questions.clear();
    prompts.clear();
    openedDialogs.clear();
}
