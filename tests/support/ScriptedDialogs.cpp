/*
 * Stands in for the program's dialogs during a test. Each ask method records what was asked and
 * returns the next queued answer of its kind, or a refusing default when that queue is empty. The
 * constructor installs this object and keeps the implementation it replaced, and the destructor
 * puts that one back, so nested instances must end in the reverse order of their creation. Each
 * preview is checked for overflowing text and kept. clear empties the records but leaves the
 * answer queues and the reports.
 */
#include "ScriptedDialogs.h"

#include "support/ReportChecks.h"

#include <QAction>
#include <QMenu>
#include <gtest/gtest.h>

// install hands back the implementation that was in place, which is kept here to restore later.
ScriptedDialogs::ScriptedDialogs() : m_before(Dialogs::install(this)) {}
ScriptedDialogs::~ScriptedDialogs() {
    Dialogs::install(m_before);
}

bool ScriptedDialogs::askYesNo(const QString &text, Question kind) {
    questions << text;
    if (kind == Question::Destructive)
        destructiveQuestions << text;
    // A destructive question is recorded in both lists. An empty queue answers false.
    return yesNoAnswers.isEmpty() ? false : yesNoAnswers.dequeue();
}

Dialogs::UnsavedWork ScriptedDialogs::askAboutUnsavedWork(const QString &text) {
    unsavedWorkQuestions << text;
    return unsavedWorkAnswers.isEmpty() ? UnsavedWork::Cancel : unsavedWorkAnswers.dequeue();
}

std::optional<QString> ScriptedDialogs::askText(const QString &, const QString &prompt,
                                                const QString &) {
    prompts << prompt;
    return textAnswers.isEmpty() ? std::nullopt : textAnswers.dequeue();
}

QString ScriptedDialogs::openFileName(const QString &, const QString &, const QString &) {
    // Shares fileAnswers with saveFileName, so the queued names are used by open and save dialogs
    // alike, in the order they are called.
    return fileAnswers.isEmpty() ? QString() : fileAnswers.dequeue();
}

QString ScriptedDialogs::saveFileName(const QString &, const QString &proposed, const QString &) {
    suggestedFiles << proposed;
    return fileAnswers.isEmpty() ? QString() : fileAnswers.dequeue();
}

int ScriptedDialogs::execDialog(QDialog &dialog) {
    openedDialogs << dialog.objectName();
    // The result is set to Rejected before the answer runs, so a dialog with no answer, or one
    // whose answer neither accepts nor rejects it, comes back rejected. The dialog is never
    // actually executed.
    dialog.setResult(QDialog::Rejected);
    if (!dialogAnswers.isEmpty())
        dialogAnswers.dequeue()(dialog);
    return dialog.result();
}

QAction *ScriptedDialogs::chooseMenuEntry(QMenu &menu, const QPoint &) {
    openedMenus << menu.objectName();
    if (menuAnswers.isEmpty())
        return nullptr;
    // The answer is used up even when no action of that objectName exists, and then nullptr comes
    // back just as for an unscripted menu.
    return menu.findChild<QAction *>(menuAnswers.dequeue());
}

void ScriptedDialogs::showPreview(const PreviewDocument &document) {
    const auto *preview = dynamic_cast<const ReportPreview *>(&document);
    // ASSERT_NE leaves this method on failure, so a document that is not a report is never
    // recorded.
    ASSERT_NE(preview, nullptr) << "only reports are previewed";
    const PreparedReport &report = preview->report();
    // overflowsOf gives "" when every text fits. A report that overflows fails the test with its
    // title as the message but is still recorded.
    EXPECT_EQ(overflowsOf(report.pages), "") << report.definition.title.toStdString();
    reports << report;
}

QStringList ScriptedDialogs::lastReportTexts() const {
    QStringList texts;
    if (!reports.isEmpty())
        for (const ReportPage &page : reports.last().pages)
            texts << page.texts();
    return texts;
}

void ScriptedDialogs::clear() {
    errors.clear();
    warnings.clear();
    plainMessages.clear();
    questions.clear();
    destructiveQuestions.clear();
    unsavedWorkQuestions.clear();
    prompts.clear();
    openedDialogs.clear();
    openedMenus.clear();
    suggestedFiles.clear();
}
