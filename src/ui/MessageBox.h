#pragma once

#include "ui/Dialogs.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QScrollArea;

// The program's own modal message box: a borderless box with rounded corners, an error,
// warning or question icon, the text and an Ok button (Yes and No for a question; Save,
// Discard and Cancel for work not saved). Its width follows the text up to a limit, its
// height grows with the wrapped text up to the screen, and a longer text scrolls; it stands
// in the middle of the program's window. A button's first letter answers as the button.
class MessageBox : public QDialog {
    Q_OBJECT
public:
    explicit MessageBox(QWidget *parent = nullptr);

    void showError(const QString &text);
    void showWarning(const QString &text);
    // A yes/no question; true only for yes. Enter takes the default answer, Esc says no.
    bool ask(const QString &text, bool noByDefault);
    Dialogs::UnsavedWork askAboutUnsavedWork(const QString &text);

    // Lays the box out for the text without showing it (showMessageBox does this first).
    void layoutFor(const QString &text, bool warning);
    void layoutForQuestion(const QString &text, bool noByDefault);
    void layoutForUnsavedWork(const QString &text);
    QLabel *textLabel() const { return m_textLabel; }
    QScrollArea *textArea() const { return m_textArea; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    enum class Kind { Error, Warning, Question, UnsavedWork };
    enum Answer { Yes = QDialog::Accepted, No = QDialog::Rejected, Save = 2, Discard = 3 };
    void layoutAs(const QString &text, Kind kind);
    QSize laidOutText(const QString &text);
    void placeButtons(Kind kind, int formWidth, int top);
    QList<QPushButton *> visibleButtons() const;
    bool answerByLetter(const QString &typed);
    void centreOnProgramWindow();
    void showMessageBox(const QString &text, bool warning);

    QScrollArea *m_textArea;
    QLabel *m_textLabel;
    QLabel *m_iconError;
    QLabel *m_iconWarning;
    QLabel *m_iconQuestion;
    QPushButton *m_ok;
    QPushButton *m_yes;
    QPushButton *m_no;
    QPushButton *m_save;
    QPushButton *m_discard;
    QPushButton *m_cancel;
};
