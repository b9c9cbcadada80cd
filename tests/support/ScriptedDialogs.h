#pragma once

#include "ui/Dialogs.h"

#include <QQueue>
#include <QStringList>

// Answers the program's modal questions from a script and records every message, so GUI
// tests never meet a real dialog. Installed for the lifetime of the object.
class ScriptedDialogs : public Dialogs {
public:
    ScriptedDialogs();
    ~ScriptedDialogs() override;

    void showError(const QString &text) override { errors << text; }
    void showWarning(const QString &text) override { warnings << text; }
    void showPlainMessage(const QString &text) override { plainMessages << text; }
    bool askYesNo(const QString &text) override;
    std::optional<QString> askText(const QString &title, const QString &prompt,
                                   const QString &initial) override;
    QString openFileName(const QString &, const QString &, const QString &) override;
    QString saveFileName(const QString &, const QString &, const QString &) override;

    // Answers used in order; an unscripted question answers "no" / cancel / "".
    QQueue<bool> yesNoAnswers;
    QQueue<std::optional<QString>> textAnswers;
    QQueue<QString> fileAnswers;

    QStringList errors, warnings, plainMessages, questions, prompts;
    QString lastError() const { return errors.isEmpty() ? QString() : errors.last(); }
    void clear();
};
