#pragma once

#include "ui/Dialogs.h"

#include <QDialog>
#include <QQueue>
#include <QStringList>
#include <functional>

// Answers the program's modal questions from a script and records every message, so GUI
// tests never meet a real dialog. Installed for the lifetime of the object.
class ScriptedDialogs : public Dialogs {
public:
    ScriptedDialogs();
    ~ScriptedDialogs() override;

    void showError(const QString &text) override { errors << text; }
    void showWarning(const QString &text) override { warnings << text; }
    void showPlainMessage(const QString &text) override { plainMessages << text; }
    bool askYesNo(const QString &text, Question kind) override;
    UnsavedWork askAboutUnsavedWork(const QString &text) override;
    std::optional<QString> askText(const QString &title, const QString &prompt,
                                   const QString &initial) override;
    QString openFileName(const QString &, const QString &, const QString &) override;
    QString saveFileName(const QString &, const QString &, const QString &) override;
    // Runs the next scripted answer on the dialog (it may fill fields and click buttons)
    // and returns the dialog's result; an unscripted dialog is rejected.
    int execDialog(QDialog &dialog) override;
    // Chooses the entry named by the next menu answer (its objectName); none when unscripted.
    QAction *chooseMenuEntry(QMenu &menu, const QPoint &screenPoint) override;

    // Answers used in order; an unscripted question answers "no" / cancel / "".
    QQueue<bool> yesNoAnswers;
    QQueue<UnsavedWork> unsavedWorkAnswers; // unscripted: Cancel
    QQueue<std::optional<QString>> textAnswers;
    QQueue<QString> fileAnswers;
    QQueue<std::function<void(QDialog &)>> dialogAnswers;
    QQueue<QString> menuAnswers;

    QStringList errors, warnings, plainMessages, questions, prompts;
    QStringList destructiveQuestions; // the questions asked with "no" as their default
    QStringList unsavedWorkQuestions;
    QStringList openedDialogs;  // objectName of each dialog shown
    QStringList openedMenus;    // objectName of each menu popped up
    QStringList suggestedFiles; // the file each save dialog proposed
    QString lastError() const { return errors.isEmpty() ? QString() : errors.last(); }
    void clear();
};
