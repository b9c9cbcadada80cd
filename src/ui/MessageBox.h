#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The program's own modal message box: a borderless box with rounded corners, an error,
// warning or question icon, the text and an Ok button (Yes and No for a question). Its width
// follows the text; it stands in the middle of the program's window.
class MessageBox : public QDialog {
    Q_OBJECT
public:
    explicit MessageBox(QWidget *parent = nullptr);

    void showError(const QString &text);
    void showWarning(const QString &text);
    // A yes/no question; true only for yes. Enter takes the default answer, Esc says no.
    bool ask(const QString &text, bool noByDefault);

    // Lays the box out for the text without showing it (showMessageBox does this first).
    void layoutFor(const QString &text, bool warning);
    void layoutForQuestion(const QString &text, bool noByDefault);
    QLabel *textLabel() const { return m_lab; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    enum class Kind { Error, Warning, Question };
    void layoutAs(const QString &text, Kind kind);
    void centreOnProgramWindow();
    void showMessageBox(const QString &text, bool warning);

    QLabel *m_lab;
    QLabel *m_iconError;
    QLabel *m_iconWarning;
    QLabel *m_iconQuestion;
    QPushButton *m_ok;
    QPushButton *m_yes;
    QPushButton *m_no;
};
