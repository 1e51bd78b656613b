#pragma once
// The one base of every exception the program raises. The message is the text a
// user sees (the system's own message texts); what() gives it as UTF-8.
#include <exception>
#include <QByteArray>
#include <QString>

namespace kvp {

class Exception : public std::exception {
public:
    explicit Exception(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    const QString& message() const noexcept { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// Raised to end an operation without a message (the framework's silent abort).
class Abort : public Exception {
public:
    Abort() : Exception(QStringLiteral("Operation aborted")) {}
};

} // namespace kvp
