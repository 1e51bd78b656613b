/*
 * Tests message delivery between listeners and senders that share a class name, within one process
 * and across two. Some tests use SendToLocalChannel, others talk to the listener's socket
 * directly, so that frames can be joined, cut or given a false length. A frame is a four-byte
 * big-endian payload length followed by the payload, and the listener answers a delivered message
 * with one byte of value 1. Listeners run on the event loop of their thread, so the raw socket
 * tests must keep it turning through WaitFor.
 */
#include "platform/win/LocalChannel.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QtEndian>
#include <QUuid>

using kvwin::LocalChannelListener;
using kvwin::SendToLocalChannel;

namespace {

// The random part keeps listeners of other tests, or of another run at the same time, from
// receiving these messages and changing the delivery counts.
QString UniqueClass() {
    return QStringLiteral("Test_") + QUuid::createUuid().toString(QUuid::Id128) +
           QStringLiteral("_NotifyWnd");
}

// Runs the event loop until ADone or the timeout.
template <class F> bool WaitFor(F ADone, int AMs = 5000) {
    QElapsedTimer t;
    t.start();
    while (!ADone() && t.elapsed() < AMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Asks the condition once more after the loop, so ADone may run again after it was true.
    // Conditions with side effects, such as those collecting answers below, must allow for that.
    return ADone();
}

TEST(LocalChannel, EveryListenerOfTheClassReceivesIgnoringCase) {
    const QString cls = UniqueClass();
    QList<QByteArray> first, second, other;
    LocalChannelListener a(cls, [&](const QByteArray& p) { first.append(p); });
    LocalChannelListener b(cls.toUpper(), [&](const QByteArray& p) { second.append(p); });
    LocalChannelListener c(UniqueClass(), [&](const QByteArray& p) { other.append(p); });
    ASSERT_TRUE(a.IsListening()) << a.ErrorString().toStdString();

    // Returns the number of listeners reached. The lists are compared right after the call with no
    // event loop in between, so the send may return only once both listeners have their message.
    // The explicit size 2 keeps the zero byte in the payload.
    EXPECT_EQ(SendToLocalChannel(cls.toLower(), QByteArray("x\0", 2)), 2);
    EXPECT_EQ(first, QList<QByteArray>({QByteArray("x\0", 2)}));
    EXPECT_EQ(second, first);
    EXPECT_TRUE(other.isEmpty());
    EXPECT_EQ(SendToLocalChannel(UniqueClass(), "y"), 0);
}

TEST(LocalChannel, SocketsAreUserOnly) {
    LocalChannelListener l(UniqueClass(), {});
    ASSERT_TRUE(l.IsListening());
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                            QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                            QFileDevice::WriteOther | QFileDevice::ExeOther;
    EXPECT_FALSE(QFileInfo(l.SocketPath()).permissions() & others);
    EXPECT_FALSE(QFileInfo(kvwin::LocalChannelFolder()).permissions() & others);
}

TEST(LocalChannel, OversizedFrameIsDroppedWithoutDelivery) {
    int delivered = 0;
    LocalChannelListener l(UniqueClass(), [&](const QByteArray&) { ++delivered; });
    QLocalSocket socket;
    socket.connectToServer(l.SocketPath());
    ASSERT_TRUE(socket.waitForConnected(2000));
    char header[4];
    // One byte over the limit, and no payload follows: the listener has to decide by the header
    // alone.
    qToBigEndian<quint32>(quint32(kvwin::LocalChannelMaxPayload + 1), header);
    socket.write(header, 4);
    socket.flush();
    EXPECT_TRUE(WaitFor([&] { return socket.state() == QLocalSocket::UnconnectedState; }));
    EXPECT_EQ(delivered, 0);
}

// An empty payload is a valid message and gives a frame of just the four header bytes.
QByteArray Frame(const QByteArray& APayload) {
    char header[4];
    qToBigEndian<quint32>(quint32(APayload.size()), header);
    return QByteArray(header, 4) + APayload;
}

// Messages that arrive together are all delivered and answered, in order; a partial one
// waits for its rest.
TEST(LocalChannel, EveryCompleteMessageOfOneReadIsDelivered) {
    QList<QByteArray> got;
    LocalChannelListener l(UniqueClass(), [&](const QByteArray& p) { got.append(p); });
    QLocalSocket socket;
    socket.connectToServer(l.SocketPath());
    ASSERT_TRUE(socket.waitForConnected(2000));
    const QByteArray third = Frame("three");
    // Three whole frames and the first five bytes of a fourth: its header and the 't' of "three".
    // The remaining "hree" follows later.
    socket.write(Frame("one") + Frame(QByteArray()) + Frame("two") + third.left(5));
    socket.flush();
    EXPECT_TRUE(WaitFor([&] { return got.size() == 3; }));
    // readAll empties the socket, so answers are gathered here across both waits. The exact check
    // at the end expects four bytes for four messages, the empty one included.
    QByteArray acks;
    EXPECT_TRUE(WaitFor([&] {
        acks += socket.readAll();
        return acks.size() >= 2;
    }));
    socket.write(third.mid(5));
    socket.flush();
    EXPECT_TRUE(WaitFor([&] { return got.size() == 4; }));
    EXPECT_EQ(got, (QList<QByteArray>{"one", QByteArray(), "two", "three"}));
    EXPECT_TRUE(WaitFor([&] {
        acks += socket.readAll();
        return acks.size() >= 4;
    }));
    EXPECT_EQ(acks, QByteArray(4, '\1'));
}

// A header that claims far more than any message of the program holds ends the connection at
// once instead of buffering what follows; such a payload is not sent either.
TEST(LocalChannel, HugeAnnouncedPayloadDropsTheConnection) {
    int delivered = 0;
    LocalChannelListener l(UniqueClass(), [&](const QByteArray&) { ++delivered; });
    for (const quint32 claimed : {quint32(64 * 1024 * 1024), quint32(2 * 1024 * 1024)}) {
        QLocalSocket socket;
        socket.connectToServer(l.SocketPath());
        ASSERT_TRUE(socket.waitForConnected(2000));
        char header[4];
        qToBigEndian<quint32>(claimed, header);
        socket.write(header, 4);
        socket.write(QByteArray(1000, 'x'));
        socket.flush();
        EXPECT_TRUE(WaitFor([&] { return socket.state() == QLocalSocket::UnconnectedState; })) << claimed;
    }
    // The sender keeps to the same limit: the listener is alive, yet nobody is reached.
    EXPECT_EQ(SendToLocalChannel(l.ClassName(), QByteArray(kvwin::LocalChannelMaxPayload + 1, 'x')), 0);
    EXPECT_EQ(delivered, 0);
}

// The other end of the next test: a listener in a second process (started with
// KV_CHANNEL_CHILD set) that prints what it receives.
TEST(LocalChannelChild, ListenAndPrint) {
    const QString cls = qEnvironmentVariable("KV_CHANNEL_CHILD");
    if (cls.isEmpty()) GTEST_SKIP() << "helper of CrossProcess";
    QByteArray got;
    bool done = false;
    LocalChannelListener l(cls, [&](const QByteArray& p) {
        got = p;
        done = true;
    });
    std::printf("READY\n");
    // Output to a pipe is buffered, so without the flush the parent would wait for READY until its
    // deadline.
    std::fflush(stdout);
    ASSERT_TRUE(WaitFor([&] { return done; }, 15000));
    // Hexadecimal, because %s would stop at a zero byte in the payload.
    std::printf("GOT %s\n", got.toHex().constData());
    std::fflush(stdout);
}

TEST(LocalChannel, CrossProcessSendWaitsForTheReceiver) {
    const QString cls = UniqueClass();
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KV_CHANNEL_CHILD"), cls);
    child.setProcessEnvironment(env);
    // Starts this same test program again, narrowed to the helper test, which finds its class name
    // in the environment.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=LocalChannelChild.*")});
    ASSERT_TRUE(child.waitForStarted(5000));
    QByteArray out;
    QDeadlineTimer deadline(15000);
    // The wait returns false on timeout and also when the child ends early; the assertion below
    // then shows what was printed so far.
    while (!out.contains("READY") && child.waitForReadyRead(int(deadline.remainingTime())))
        out += child.readAll();
    ASSERT_TRUE(out.contains("READY")) << out.constData();

    // The 16 bytes are 14 characters and two zeros, the one written and the terminator of the
    // literal. Without the size the payload would end before the first zero.
    const QByteArray payload("Text\x1dName\x1f(i)5\0", 16);
    EXPECT_EQ(SendToLocalChannel(cls.toUpper(), payload), 1);
    ASSERT_TRUE(child.waitForFinished(15000));
    out += child.readAll();
    EXPECT_TRUE(out.contains("GOT " + payload.toHex())) << out.constData();
    EXPECT_EQ(child.exitCode(), 0);
}

} // namespace
