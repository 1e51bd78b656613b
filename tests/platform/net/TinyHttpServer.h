/*
 * Answers HTTP requests with canned replies so that a test can download from its own process. The
 * constructor starts the thread and returns once Run() is listening, so Port() and Url() are valid
 * from then on. Run() owns the listener and its sockets; its event loop collects each request,
 * notes the path in m_requests and sends what Response() builds, except for the two stalling
 * routes. The request list is shared between the threads under m_mutex, while the port is written
 * once before the constructor continues.
 */
#pragma once
// A tiny HTTP/1.1 server on 127.0.0.1 for download tests. It runs on its own thread
// (the downloads under test block the calling thread) and answers fixed routes:
//   /file      200, text/plain, Body()
//   /big       200, application/octet-stream, BigBody() (1 MiB)
//   /redirect  302 to /file
//   /loop      302 to /loop
//   /stall     nothing at all: the connection stays open and silent
//   /stallbody 200 with 100 bytes announced, 10 sent, then silence
//   otherwise  404
#include <memory>
#include <QByteArray>
#include <QEventLoop>
#include <QHostAddress>
#include <QMutex>
#include <QSemaphore>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

namespace kvtest {

class TinyHttpServer {
public:
    TinyHttpServer() {
        m_thread.reset(QThread::create([this] { Run(); }));
        m_thread->start();
        // Waits for the release in Run(); without it a caller could read m_port while it is still
        // 0.
        m_ready.acquire();
    }
    ~TinyHttpServer() {
        // quit() ends the local event loop in Run(), and wait() must follow because that thread
        // still uses the members.
        m_thread->quit();
        m_thread->wait();
    }

    quint16 Port() const { return m_port; }
    QString Url(const QString& APath) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(APath);
    }
    QStringList Requests() const {
        QMutexLocker lock(&m_mutex);
        return m_requests;
    }

    static QByteArray Body() { return QByteArrayLiteral("Didizivuraz download test\n"); }
    static QByteArray BigBody() {
        QByteArray body(1 << 20, '\0');
        for (int i = 0; i < body.size(); ++i)
            body[i] = char('a' + i % 26);
        return body;
    }

private:
    void Run() {
        QTcpServer server;
        // Port 0 lets the system pick a free port, so serverPort() can be read only after
        // listen().
        server.listen(QHostAddress::LocalHost, 0);
        m_port = server.serverPort();
        QObject::connect(&server, &QTcpServer::newConnection, &server, [this, &server] {
            while (QTcpSocket* socket = server.nextPendingConnection()) {
                // A request head may arrive in pieces, so each connection gathers its bytes here
                // until the blank line.
                auto buffer = std::make_shared<QByteArray>();
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                    buffer->append(socket->readAll());
                    if (!buffer->contains("\r\n\r\n")) return;
                    // "GET /file HTTP/1.1" gives "/file"; a head without spaces gives an empty
                    // path and ends as a 404.
                    const QByteArray path = buffer->split(' ').value(1);
                    {
                        QMutexLocker lock(&m_mutex);
                        m_requests << QString::fromLatin1(path);
                    }
                    if (path == "/stall") return;
                    if (path == "/stallbody") {
                        socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: "
                                      "100\r\n\r\n0123456789");
                        return;
                    }
                    socket->write(Response(path));
                    // Closes only after the pending bytes are written, so even the 1 MiB body goes
                    // out whole.
                    socket->disconnectFromHost();
                });
            }
        });
        m_ready.release();
        QEventLoop loop;
        loop.exec();
    }

    static QByteArray Response(const QByteArray& APath) {
        auto ok = [](const QByteArray& type, const QByteArray& body) {
            return "HTTP/1.1 200 OK\r\nContent-Type: " + type +
                   "\r\nContent-Length: " + QByteArray::number(body.size()) +
                   "\r\nConnection: close\r\n\r\n" + body;
        };
        auto redirect = [](const QByteArray& to) {
            return "HTTP/1.1 302 Found\r\nLocation: " + to +
                   "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        };
        if (APath == "/file") return ok("text/plain", Body());
        if (APath == "/big") return ok("application/octet-stream", BigBody());
        if (APath == "/redirect") return redirect("/file");
        if (APath == "/loop") return redirect("/loop");
        return QByteArrayLiteral(
            "HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\nConnection: close\r\n\r\nNot found");
    }

    std::unique_ptr<QThread> m_thread;
    QSemaphore m_ready;
    quint16 m_port = 0;
    mutable QMutex m_mutex;
    QStringList m_requests;
};

} // namespace kvtest
