#pragma once

#include <QString>
#include <exception>

// A failure whose message is ready to show to the user.
class MessageError : public std::exception {
public:
    explicit MessageError(QString message)
        : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// An ordinary refusal or failure: shown, and the screen goes on.
class UserError : public MessageError {
public:
    using MessageError::MessageError;
};

// The row changed (language line 260) or vanished (261) since the screen read it.
// Deliberately not a UserError: screens catch it to re-read their list.
class RowChangedError : public MessageError {
public:
    using MessageError::MessageError;
};
