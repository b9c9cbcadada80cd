#pragma once

#include <QString>
#include <exception>

// An ordinary failure whose message is ready to show to the user.
class EGreska : public std::exception {
public:
    explicit EGreska(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// The row changed (language line 260) or vanished (261) since the screen read it.
// Deliberately not an EGreska: screens catch it to re-read their list.
class EChangedException : public std::exception {
public:
    explicit EChangedException(QString message)
        : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};
