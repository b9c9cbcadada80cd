#pragma once

#include <QDialog>
#include <functional>
#include <optional>

class Database;

class QLabel;
class QLineEdit;

// The first administrator of a new database.
struct FirstAdministrator {
    QString userName, firstName, lastName, password;
};

// The reason the form refuses the entries, or nullopt when it takes them (the rules of every
// stored employee, such as a usable password, are the database's).
std::optional<QString> checkFirstAdministrator(const FirstAdministrator &entries,
                                               const QString &repeatedPassword);

// Asked once, when the program finds a database without employees.
class FirstRunDialog : public QDialog {
    Q_OBJECT
public:
    // store saves the administrator; a UserError it throws is the refusal shown.
    explicit FirstRunDialog(std::function<void(const FirstAdministrator &)> store,
                            QWidget *parent = nullptr);
    FirstAdministrator entries() const;

    // Stores the administrator and closes; a refusal is shown in the dialog, which stays open.
    void accept() override;

private:
    QLineEdit *addField(const char *name, int maxLength);

    QLineEdit *m_userName, *m_firstName, *m_lastName, *m_password, *m_rePassword;
    QLabel *m_error;
    std::function<void(const FirstAdministrator &)> m_store;
};

// When the database has no employee yet, asks for its first administrator and stores him.
// Returns false when the user cancelled the question.
bool askForFirstAdministrator(Database &db);
