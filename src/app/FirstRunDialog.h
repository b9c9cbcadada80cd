#pragma once

#include <QDialog>
#include <optional>

class QLabel;
class QLineEdit;

// The first administrator of a new database.
struct FirstAdministrator {
    QString userName, firstName, lastName, password;
};

// The reason the entries cannot make an administrator, or nullopt when they can.
std::optional<QString> checkFirstAdministrator(const FirstAdministrator &entries,
                                               const QString &repeatedPassword);

// Asked once, when the program finds a database without employees.
class FirstRunDialog : public QDialog {
    Q_OBJECT
public:
    explicit FirstRunDialog(QWidget *parent = nullptr);
    FirstAdministrator entries() const;

    void accept() override; // refuses with an inline message while the entries are not valid

private:
    QLineEdit *addField(const char *name, int maxLength);

    QLineEdit *m_userName, *m_firstName, *m_lastName, *m_password, *m_rePassword;
    QLabel *m_error;
};
