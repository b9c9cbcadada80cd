#pragma once

#include "print/ReportOutput.h"
#include "ui/Dialogs.h"

#include <QDialog>
#include <QList>
#include <QQueue>
#include <QStringList>
#include <functional>

// Answers every modal window of the program from a script and records every message and every
// report previewed, so tests never meet a real window. Installed for the lifetime of the
// object; the implementation installed before it comes back afterwards.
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
    // Records the report instead of opening the preview window; a report with a text that does
    // not fit its box fails the test that printed it.
    void showPreview(const PreviewDocument &document) override;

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
    QStringList openedDialogs;     // objectName of each dialog shown
    QStringList openedMenus;       // objectName of each menu popped up
    QStringList suggestedFiles;    // the file each save dialog proposed
    QList<PreparedReport> reports; // every report previewed, in order
    QString lastError() const { return errors.isEmpty() ? QString() : errors.last(); }
    // Every text of the last report previewed, page after page.
    QStringList lastReportTexts() const;
    void clear();

private:
    Dialogs *m_before;
};
