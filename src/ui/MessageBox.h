#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The program's own modal message box: a borderless box with rounded corners, an error or
// warning icon, the text and an Ok button. Its width follows the text.
class MessageBox : public QDialog {
    Q_OBJECT
public:
    explicit MessageBox(QWidget *parent = nullptr);

    void showError(const QString &text);
    void showWarning(const QString &text);

    // Lays the box out for the text without showing it (showMessageBox does this first).
    void layoutFor(const QString &text, bool warning);
    QLabel *textLabel() const { return m_lab; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void showMessageBox(const QString &text, bool warning);

    QLabel *m_lab;
    QLabel *m_iconError;
    QLabel *m_iconWarning;
    QPushButton *m_ok;
};
