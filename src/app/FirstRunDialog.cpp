/*
 * Asks for the first administrator of an empty database. askForFirstAdministrator opens the dialog
 * only when no employee exists. The dialog's accept checks the form with checkFirstAdministrator,
 * then hands the entries to the store function, which builds an Employee and inserts it. The
 * dialog closes only after store has returned without throwing, so Accepted means the
 * administrator is stored.
 */
#include "app/FirstRunDialog.h"

#include "core/Errors.h"
#include "data/Database.h"
#include "data/Employee.h"
#include "lang/LanguageLine.h"
#include "lang/LanguageTable.h"
#include "ui/Dialogs.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

std::optional<QString> checkFirstAdministrator(const FirstAdministrator &e,
                                               const QString &repeatedPassword) {
    // Names consisting only of blanks are refused. The user name and the password are not checked
    // here; the database rules apply to them in store.
    if (e.firstName.trimmed().isEmpty() || e.lastName.trimmed().isEmpty())
        return kovrel::lang(LanguageLine::FirstAndLastNameEmpty);
    if (e.password != repeatedPassword)
        return kovrel::lang(LanguageLine::PasswordsDoNotMatch);
    return std::nullopt;
}

FirstRunDialog::FirstRunDialog(std::function<void(const FirstAdministrator &)> store,
                               QWidget *parent)
    : QDialog(parent), m_error(new QLabel(this)), m_store(std::move(store)) {
    // Each widget gets an object name so it can be found by that name.
    setObjectName(QStringLiteral("FirstRunDialog"));
    setWindowTitle(QStringLiteral("Kovrel"));
    auto *form = new QFormLayout(this);
    auto *intro = new QLabel(kovrel::lang(LanguageLine::NewDatabaseEnterAdministrator), this);
    intro->setObjectName(QStringLiteral("labelFirstRunIntro"));
    intro->setWordWrap(true);
    form->addRow(intro);
    // The user name uses the program-wide limit; the names are capped at 20 characters and the
    // passwords at 128.
    m_userName = addField("edFirstUserName", kovrel::maxUserNameLength);
    m_firstName = addField("edFirstFirstName", 20);
    m_lastName = addField("edFirstLastName", 20);
    m_password = addField("edFirstPassword", 128);
    m_rePassword = addField("edFirstRePassword", 128);
    m_password->setEchoMode(QLineEdit::Password);
    m_rePassword->setEchoMode(QLineEdit::Password);
    form->addRow(kovrel::lang(LanguageLine::UserName), m_userName);
    form->addRow(kovrel::lang(LanguageLine::FirstName), m_firstName);
    form->addRow(kovrel::lang(LanguageLine::LastName), m_lastName);
    form->addRow(kovrel::lang(LanguageLine::Password), m_password);
    form->addRow(kovrel::lang(LanguageLine::RetypePassword), m_rePassword);
    m_error->setObjectName(QStringLiteral("labelFirstRunError"));
    m_error->setStyleSheet(QStringLiteral("color: maroon;"));
    form->addRow(m_error);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btnFirstRunOk"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("btnFirstRunCancel"));
    // The buttons speak the program's language, not the one of the Qt library.
    buttons->button(QDialogButtonBox::Ok)->setText(kovrel::lang(LanguageLine::Ok));
    buttons->button(QDialogButtonBox::Cancel)->setText(kovrel::lang(LanguageLine::Cancel));
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &FirstRunDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

QLineEdit *FirstRunDialog::addField(const char *name, int maxLength) {
    auto *edit = new QLineEdit(this);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setMaxLength(maxLength);
    return edit;
}

FirstAdministrator FirstRunDialog::entries() const {
    // First and last names are trimmed, but the user name and password are passed as typed, so
    // blanks in a password are kept.
    return {m_userName->text(), m_firstName->text().trimmed(), m_lastName->text().trimmed(),
            m_password->text()};
}

void FirstRunDialog::accept() {
    // A form problem is shown and the dialog stays open; store is not called.
    if (const auto problem = checkFirstAdministrator(entries(), m_rePassword->text())) {
        m_error->setText(*problem);
        return;
    }
    try {
        m_store(entries());
    } catch (const UserError &e) {
        m_error->setText(e.message());
        return;
    }
    QDialog::accept();
}

bool askForFirstAdministrator(Database &db) {
    // A database that already has employees needs nothing, and this counts as success.
    if (db.countEmployees() > 0)
        return true;
    FirstRunDialog dialog([&db](const FirstAdministrator &entries) {
        Employee admin;
        admin.setUsername(entries.userName);
        admin.setFirstName(entries.firstName);
        admin.setLastName(entries.lastName);
        db.insertFirstAdministrator(admin, entries.password);
    });
    // Accepted only after store succeeded, so false means the user cancelled.
    return Dialogs::current().execDialog(dialog) == QDialog::Accepted;
}
