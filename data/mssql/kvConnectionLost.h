#pragma once
// The notice a factory sends to the main window when its link to the server
// dropped: a posted event carrying the server and database, handled by the main
// window at its next turn of the event loop (the running operation ends with a
// silent abort meanwhile).
#include <QEvent>
#include <QString>

namespace kv {

class TkvConnectionLostEvent : public QEvent {
public:
    TkvConnectionLostEvent(const QString& AHost, const QString& ADatabase)
        : QEvent(EventType()), Host(AHost), Database(ADatabase) {}
    // Registered with Qt once per process.
    static QEvent::Type EventType();
    // host + "/" + database, as the notice shows it.
    QString Text() const { return Host + QLatin1Char('/') + Database; }

    const QString Host;
    const QString Database;
};

// With a main form: posts the event to it and raises the silent abort. Without
// one: returns, and the caller raises the client's own error.
void NotifyConnectionLost(const QString& AHost, const QString& ADatabase);

} // namespace kv
