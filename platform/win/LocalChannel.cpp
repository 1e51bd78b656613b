/*
 * Carries byte messages to listeners of a class name, by direct call within the process and over
 * local sockets to other processes. A listener enters itself in the process-wide Listeners list
 * and opens a socket whose name starts with the digest of its class; SendToLocalChannel serves the
 * listed ones first, then finds the rest by that name prefix in the shared folder. On the wire a
 * message is a four-byte length and the payload, answered by one byte once the receiver has
 * returned.
 */
#include "platform/win/LocalChannel.h"

#include "platform/common/PrivateFolder.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QSet>
#include <QStandardPaths>
#include <QtEndian>
#include <sys/socket.h>
#include <unistd.h>

namespace kvwin {

namespace {

QList<LocalChannelListener*>& Listeners() {
    static QList<LocalChannelListener*> list;
    return list;
}

// The first part of the socket names of a class: a digest keeps names short and file-safe.
QString ClassPrefix(const QString& AClassName) {
    // Lower-cased first, so that spellings differing only in case share a prefix. Both the
    // listener's path and the sender's search are built from this, so a change here must reach all
    // programs that talk to each other.
    const QByteArray digest =
        QCryptographicHash::hash(AClassName.toLower().toUtf8(), QCryptographicHash::Sha256).toHex();
    return QString::fromLatin1(digest.left(16)) + u'-';
}

// Asks the kernel who is at the other end, so the answer does not rest on anything the peer sends.
// A failed query counts as another user.
bool PeerIsSameUser(const QLocalSocket* ASocket) {
    ucred cred{};
    socklen_t len = sizeof(cred);
    const int fd = int(ASocket->socketDescriptor());
    return fd >= 0 && getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == getuid();
}

// The length is big-endian and does not count itself: a payload of 5 bytes gives 00 00 00 05 and 9
// bytes in all.
QByteArray Frame(const QByteArray& APayload) {
    QByteArray frame(4, Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(APayload.size()), frame.data());
    return frame + APayload;
}

// The timeout applies to each wait, not to the whole exchange, so a slow listener can take longer
// than ATimeoutMs in total.
bool SendOne(const QString& APath, const QByteArray& AFrame, int ATimeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(APath);
    if (!socket.waitForConnected(ATimeoutMs)) return false;
    socket.write(AFrame);
    while (socket.bytesToWrite() > 0)
        if (!socket.waitForBytesWritten(ATimeoutMs)) return false;
    while (socket.bytesAvailable() < 1)
        if (!socket.waitForReadyRead(ATimeoutMs)) return false;
    char ack = 0;
    return socket.getChar(&ack) && ack == 1;
}

} // namespace

QString LocalChannelFolder() {
    QString base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (base.isEmpty()) base = QDir::tempPath() + QStringLiteral("/runtime-") + QString::number(getuid());
    const QString folder = base + QStringLiteral("/kv-channel");
    // A folder someone else owns (or a link to one) would let others see or replace our sockets.
    return kvp::EnsurePrivateFolder(folder) ? folder : QString();
}

LocalChannelListener::LocalChannelListener(const QString& AClassName, Receiver AReceiver, QObject* AParent)
    : QObject(AParent), m_className(AClassName), m_receiver(std::move(AReceiver)) {
    // Done before the folder is checked: a listener without a socket still gets what its own
    // process sends.
    Listeners().append(this);
    const QString folder = LocalChannelFolder();
    if (folder.isEmpty()) return;
    static int counter = 0;
    const QString path = folder + u'/' + ClassPrefix(AClassName) +
                         QString::number(QCoreApplication::applicationPid()) + u'-' +
                         QString::number(++counter);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(path); // a socket left by an ended process of the same id
    m_server->listen(path);
    connect(m_server, &QLocalServer::newConnection, this, &LocalChannelListener::OnNewConnection);
}

LocalChannelListener::~LocalChannelListener() {
    Listeners().removeAll(this);
}

bool LocalChannelListener::IsListening() const {
    return m_server && m_server->isListening();
}

QString LocalChannelListener::SocketPath() const {
    return IsListening() ? m_server->fullServerName() : QString();
}

QString LocalChannelListener::ErrorString() const {
    return m_server ? m_server->errorString() : QStringLiteral("No private runtime folder");
}

void LocalChannelListener::Deliver(const QByteArray& APayload) {
    if (m_receiver) m_receiver(APayload);
}

void LocalChannelListener::OnNewConnection() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!PeerIsSameUser(socket)) {
            socket->abort();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { OnReadyRead(socket); });
        // Bytes that came in before readyRead was connected may raise no further signal, so they
        // are handled here.
        if (socket->bytesAvailable() > 0) OnReadyRead(socket);
    }
}

void LocalChannelListener::OnReadyRead(QLocalSocket* ASocket) {
    // Every complete message that has arrived, each answered; a partial one waits for more.
    QPointer<QLocalSocket> guard(ASocket);
    while (guard && ASocket->bytesAvailable() >= 4) {
        char header[4];
        // Only looked at, not taken: if the payload is still incomplete, the next readyRead finds
        // the header in its place.
        ASocket->peek(header, 4);
        const qint64 size = qFromBigEndian<quint32>(header);
        if (size > LocalChannelMaxPayload) {
            ASocket->abort(); // no sender of ours writes that much: nothing of it is kept
            return;
        }
        if (ASocket->bytesAvailable() < 4 + size) return;
        ASocket->skip(4);
        // Taken out of the socket before the receiver runs, so that an event loop started there
        // does not deliver the same message again.
        const QByteArray payload = ASocket->read(size);
        Deliver(payload);
        // The receiver may have caused the socket to be deleted; then there is nobody left to
        // answer.
        if (!guard) return;
        ASocket->putChar(1);
        ASocket->flush();
    }
}

int SendToLocalChannel(const QString& AClassName, const QByteArray& APayload, int ATimeoutMs) {
    if (APayload.size() > LocalChannelMaxPayload) return 0; // no listener would take it
    int reached = 0;
    QSet<QString> ownSockets;
    // Collected before any call, because a receiver may create or remove listeners and so change
    // the list being walked.
    QList<QPointer<LocalChannelListener>> own;
    for (LocalChannelListener* l : Listeners()) {
        if (l->ClassName().compare(AClassName, Qt::CaseInsensitive) != 0) continue;
        own.append(l);
        ownSockets.insert(QFileInfo(l->SocketPath()).fileName());
    }
    for (const QPointer<LocalChannelListener>& l : own) {
        if (!l) continue; // removed by an earlier receiver
        l->Deliver(APayload);
        ++reached;
    }

    const QString folder = LocalChannelFolder();
    if (folder.isEmpty()) return reached;
    const QByteArray frame = Frame(APayload);
    // Qt lists sockets under System; with Files alone they would not be found.
    const QStringList names =
        QDir(folder).entryList({ClassPrefix(AClassName) + u'*'}, QDir::System | QDir::Files, QDir::Name);
    for (const QString& name : names) {
        // These listeners have had the payload by direct call, and waiting for their answer here
        // would block the very thread that has to give it.
        if (ownSockets.contains(name)) continue;
        if (SendOne(folder + u'/' + name, frame, ATimeoutMs)) ++reached;
    }
    return reached;
}

} // namespace kvwin
