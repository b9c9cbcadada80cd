/*
 * Supplies the widget-based side of the Dialogs seam and the static switch that picks which
 * implementation answers. current() returns whatever install() last set, else a function-local
 * WidgetDialogs built on the first call; install() swaps the pointer and hands back the previous
 * one, so a test can put it back when done. The non-pure virtuals all end in runModal: showPreview
 * goes through the virtual execDialog, so an implementation that overrides execDialog also answers
 * previews.
 */
#include "ui/Dialogs.h"

#include "ui/MessageBox.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QMenu>
#include <QMessageBox>
#include <utility>

namespace {

// The real dialogs of the running program.
class WidgetDialogs : public Dialogs {
public:
    void showError(const QString &text) override { messageBox().showError(text); }
    void showWarning(const QString &text) override { messageBox().showWarning(text); }
    void showPlainMessage(const QString &text) override {
        // The active window is the parent, or none when no window of the program is active; the
        // title is the application name.
        QMessageBox::information(QApplication::activeWindow(), QApplication::applicationName(),
                                 text);
    }
    bool askYesNo(const QString &text, Question kind) override {
        // Destructive maps to noByDefault, so No becomes the default and focused button.
        return messageBox().ask(text, kind == Question::Destructive);
    }
    UnsavedWork askAboutUnsavedWork(const QString &text) override {
        return messageBox().askAboutUnsavedWork(text);
    }
    std::optional<QString> askText(const QString &title, const QString &prompt,
                                   const QString &initial) override {
        // ok tells a cancelled input box apart from an accepted empty text, which is returned as
        // an empty string, not nullopt.
        bool ok = false;
        const QString text = QInputDialog::getText(QApplication::activeWindow(), title, prompt,
                                                   QLineEdit::Normal, initial, &ok);
        return ok ? std::optional<QString>(text) : std::nullopt;
    }
    QString openFileName(const QString &caption, const QString &dir,
                         const QString &filter) override {
        return QFileDialog::getOpenFileName(QApplication::activeWindow(), caption, dir, filter);
    }
    QString saveFileName(const QString &caption, const QString &dir,
                         const QString &filter) override {
        return QFileDialog::getSaveFileName(QApplication::activeWindow(), caption, dir, filter);
    }

private:
    // The box is built on the first message and then reused for every later one, which lays it out
    // afresh each time.
    MessageBox &messageBox() {
        if (!m_box)
            m_box = std::make_unique<MessageBox>();
        return *m_box;
    }
    std::unique_ptr<MessageBox> m_box;
};

Dialogs *g_installed = nullptr;

} // namespace

int Dialogs::runModal(QDialog &dialog) {
    return dialog.exec();
}

int Dialogs::execDialog(QDialog &dialog) {
    return runModal(dialog);
}

QAction *Dialogs::chooseMenuEntry(QMenu &menu, const QPoint &screenPoint) {
    return menu.exec(screenPoint);
}

void Dialogs::showPreview(const PreviewDocument &document) {
    // The preview window lives only for this call and is destroyed when execDialog returns.
    const std::unique_ptr<QDialog> window = document.makeWindow();
    execDialog(*window);
}

Dialogs &Dialogs::current() {
    if (g_installed)
        return *g_installed;
    // Built on the first call that finds nothing installed, and kept to the end of the program.
    static WidgetDialogs widgets;
    return widgets;
}

Dialogs *Dialogs::install(Dialogs *d) {
    // Returns the old pointer so the caller can restore it later.
    return std::exchange(g_installed, d);
}
