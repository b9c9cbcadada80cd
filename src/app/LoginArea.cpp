/*
 * Builds the login panel as a fixed-size form box that stays centred in the work area. The Login
 * button and Return in either field all emit one loginRequested signal with the typed name and
 * password. Picking a language emits languageChosen with the combo index. The captions stay empty
 * until applyLanguage fills them from the language table.
 */
#include "app/LoginArea.h"

#include "data/Employee.h"
#include "lang/LanguageLine.h"
#include "lang/LanguageTable.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

LoginArea::LoginArea(QWidget *parent)
    : WorkArea(QStringLiteral("PanelLogin"), Screen::Login, std::nullopt, parent),
      m_box(new QWidget(this)), m_userName(new QLineEdit(m_box)), m_password(new QLineEdit(m_box)),
      m_login(new QPushButton(QStringLiteral("Login"), m_box)), m_language(new QComboBox(m_box)),
      m_userNameLabel(new QLabel(m_box)), m_passwordLabel(new QLabel(m_box)),
      m_languageLabel(new QLabel(m_box)) {
    m_box->setObjectName(QStringLiteral("panelQLogin"));
    m_userName->setObjectName(QStringLiteral("edLoginUserName"));
    m_password->setObjectName(QStringLiteral("edLoginPassword"));
    m_login->setObjectName(QStringLiteral("btnLogin"));
    m_language->setObjectName(QStringLiteral("cbLoginLanguage"));
    m_userNameLabel->setObjectName(QStringLiteral("LabelLoginUserName"));
    m_passwordLabel->setObjectName(QStringLiteral("labelLoginPassword"));
    m_languageLabel->setObjectName(QStringLiteral("Label4"));
    // Only the password is masked; the user name length follows the shared limit, so a name longer
    // than the database accepts cannot be typed.
    m_password->setEchoMode(QLineEdit::Password);
    m_userName->setMaxLength(kovrel::maxUserNameLength);
    m_password->setMaxLength(128);

    auto *form = new QFormLayout(m_box);
    form->addRow(m_userNameLabel, m_userName);
    form->addRow(m_passwordLabel, m_password);
    form->addRow(QString(), m_login);
    form->addRow(m_languageLabel, m_language);
    m_box->setFixedSize(320, 150);

    // One lambda serves three triggers, so the button and both Return keys send the same signal
    // with the fields as they are at that moment.
    const auto requestLogin = [this] {
        emit loginRequested(m_userName->text(), m_password->text());
    };
    connect(m_login, &QPushButton::clicked, this, requestLogin);
    connect(m_userName, &QLineEdit::returnPressed, this, requestLogin);
    connect(m_password, &QLineEdit::returnPressed, this, requestLogin);
    // activated fires only when the user picks an item, so filling the combo or setting its index
    // in code never switches the language.
    connect(m_language, &QComboBox::activated, this, &LoginArea::languageChosen);
}

void LoginArea::setLanguageChoiceVisible(bool visible) {
    m_language->setVisible(visible);
    m_languageLabel->setVisible(visible);
}

void LoginArea::clearFields() {
    m_userName->clear();
    m_password->clear();
}

void LoginArea::applyLanguage() {
    m_userNameLabel->setText(kovrel::lang(LanguageLine::UserName));
    m_passwordLabel->setText(kovrel::lang(LanguageLine::Password));
    m_login->setText(kovrel::lang(LanguageLine::Login));
    m_languageLabel->setText(kovrel::lang(LanguageLine::LanguageCaption));
}

void LoginArea::resizeEvent(QResizeEvent *event) {
    WorkArea::resizeEvent(event);
    // Integer centring: an 800×500 area and the 320×150 box give (240, 175). An area smaller than
    // the box gives negative offsets, and the box is then clipped on both sides.
    m_box->move((width() - m_box->width()) / 2, (height() - m_box->height()) / 2);
}
