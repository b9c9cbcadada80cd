#pragma once

#include <QString>
#include <memory>
#include <optional>

class QAction;
class QDialog;
class QMenu;
class QPoint;

// A document a print preview shows; the layer that prints makes the preview window for it.
class PreviewDocument {
public:
    virtual ~PreviewDocument() = default;
    virtual std::unique_ptr<QDialog> makeWindow() const = 0;
};

// Every modal window of the program (questions, messages, file choosers, its own dialogs, print
// options and previews) runs through this seam, so tests answer them all by script. Without an
// installed implementation the real windows are shown.
class Dialogs {
public:
    // A question that deletes or throws away work defaults to "no".
    enum class Question { Plain, Destructive };

    virtual ~Dialogs() = default;

    // The program's own message box (error or warning icon).
    virtual void showError(const QString &text) = 0;
    virtual void showWarning(const QString &text) = 0;
    // A plain system message box (start-up problems, a few administration notices).
    virtual void showPlainMessage(const QString &text) = 0;
    // Yes/no question in the program's own message box; true only for yes.
    virtual bool askYesNo(const QString &text, Question kind = Question::Plain) = 0;
    // What to do with work not saved yet before it is left: Save, Discard or Cancel in the
    // program's own message box, Cancel by default and on Esc.
    enum class UnsavedWork { Save, Discard, Cancel };
    virtual UnsavedWork askAboutUnsavedWork(const QString &text) = 0;
    // Input box; nullopt when cancelled.
    virtual std::optional<QString> askText(const QString &title, const QString &prompt,
                                           const QString &initial = QString()) = 0;
    // File dialogs; an empty string when cancelled.
    virtual QString openFileName(const QString &caption, const QString &dir,
                                 const QString &filter) = 0;
    virtual QString saveFileName(const QString &caption, const QString &dir,
                                 const QString &filter) = 0;

    // Shows one of the program's own modal dialogs and returns its result (QDialog::Accepted
    // or Rejected).
    virtual int execDialog(QDialog &dialog);
    // Pops the menu up at the screen point and returns the chosen entry, nullptr when the
    // user left the menu without choosing.
    virtual QAction *chooseMenuEntry(QMenu &menu, const QPoint &screenPoint);
    // Shows the document in a print preview, modally; the user prints or saves it from there.
    virtual void showPreview(const PreviewDocument &document);

    static Dialogs &current();
    // Installs d (not owned); nullptr restores the widget-based default. Returns the
    // implementation installed before.
    static Dialogs *install(Dialogs *d);

    // Runs the window modally and returns its result: the only place a modal window runs. The
    // real implementation's own windows (the message box) run through here directly.
    static int runModal(QDialog &dialog);
};
