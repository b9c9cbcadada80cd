#pragma once

#include <QString>
#include <exception>

// An ordinary failure whose message is ready to show to the user.
class UserError : public std::exception {
public:
    explicit UserError(QString message)
        : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// The row changed (language line 260) or vanished (261) since the screen read it.
// Deliberately not an UserError: screens catch it to re-read their list.
class RowChangedError : public std::exception {
public:
    explicit RowChangedError(QString message)
        : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};
