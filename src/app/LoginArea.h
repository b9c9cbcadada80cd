/*
 * Declares the login panel that MainWindow owns. MainWindow reads and focuses the fields through
 * the accessors, hides the language choice once one is stored, and listens to both signals.
 */
#pragma once

#include "ui/WorkArea.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The login panel: user name, password, the Login button and, on the very first start,
// the language choice.
class LoginArea : public WorkArea {
    Q_OBJECT
public:
    explicit LoginArea(QWidget *parent = nullptr);

    QLineEdit *userNameEdit() const { return m_userName; }
    QLineEdit *passwordEdit() const { return m_password; }
    QComboBox *languageCombo() const { return m_language; }
    void setLanguageChoiceVisible(bool visible);
    void clearFields();
    void applyLanguage() override;

signals:
    void loginRequested(const QString &userName, const QString &password);
    void languageChosen(int index);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // The fixed-size form box that holds every field; resizeEvent keeps it centred.
    QWidget *m_box;
    QLineEdit *m_userName;
    QLineEdit *m_password;
    QPushButton *m_login;
    QComboBox *m_language;
    QLabel *m_userNameLabel;
    QLabel *m_passwordLabel;
    QLabel *m_languageLabel;
};
