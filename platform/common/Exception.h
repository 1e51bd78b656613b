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

// Called first in a handler that catches more than the abort (std::exception, Exception): lets the
// silent abort go on up unchanged, so that only real errors are handled there. Rethrows the error
// being handled when it is the abort.
inline void RethrowIfAbort(const std::exception& e) {
    if (dynamic_cast<const Abort*>(&e)) throw;
}

} // namespace kvp
