#pragma once
// Messages between the running programs of one user: the stand-in for sending a copy-data
// message to every top-level window of a window class.
//
// A listener stands for one window of a class. Each listener owns a local socket in a folder of
// the user's runtime folder that only the user can enter; the socket's name is made of a digest
// of the class name (compared ignoring case), the process id and a counter, so that any number
// of programs and listeners may listen on one class. Sockets accept the same user only.
//
// A message is the payload bytes, sent whole; the sender waits until the receiver's callback
// has run (the receiver answers one byte), as the window message did. Listeners of the sending
// process get the payload by a direct call.
#include <functional>
#include <QByteArray>
#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

namespace kvwin {

class LocalChannelListener : public QObject {
    Q_OBJECT

public:
    using Receiver = std::function<void(const QByteArray& APayload)>;

    // Starts listening at once; IsListening tells whether that worked.
    LocalChannelListener(const QString& AClassName, Receiver AReceiver, QObject* AParent = nullptr);
    ~LocalChannelListener() override;

    const QString& ClassName() const { return m_className; }
    bool IsListening() const;
    // The socket's full path (empty when not listening).
    QString SocketPath() const;
    QString ErrorString() const;

    // Delivers a payload to the receiver (the direct call of the sending process).
    void Deliver(const QByteArray& APayload);

private:
    void OnNewConnection();
    void OnReadyRead(QLocalSocket* ASocket);

    QString m_className;
    Receiver m_receiver;
    QLocalServer* m_server = nullptr;
};

// Sends APayload to every listener of AClassName (ignoring case) of this user, in this process
// first; a listener that does not answer within ATimeoutMs counts as not reached. Returns the
// number of listeners reached.
int SendToLocalChannel(const QString& AClassName, const QByteArray& APayload, int ATimeoutMs = 5000);

// The folder of the sockets (created, user-only, on first use).
QString LocalChannelFolder();

// The largest payload a listener accepts (the texts sent are short): a connection announcing
// more is dropped at once, and a larger payload is not sent.
constexpr qint64 LocalChannelMaxPayload = 1024 * 1024;

} // namespace kvwin
