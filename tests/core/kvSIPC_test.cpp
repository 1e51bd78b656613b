/*
 * Sends text to windows found by class name and checks the bytes that arrive. Listeners in the
 * test play the receiving windows, and the payload is turned back into text and typed values,
 * which covers the way there and back.
 */
#include "core/services/kvSIPC.h"
#include "core/util/kvTypedText.h"
#include "platform/win/LocalChannel.h"

#include <gtest/gtest.h>
#include <QUuid>

namespace {

// A fresh name for each call keeps other running programs and parallel test runs from receiving
// the texts.
QString UniqueClass() {
    return QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral("_ApplicationNotifyWnd");
}

TEST(kvSIPC, NoWindowOfTheClassSendsNothing) {
    EXPECT_FALSE(kv::SendCopyDataToWindowClass(UniqueClass(), QStringLiteral("x")));
    // An empty class name finds no window; it is not a wildcard.
    EXPECT_FALSE(kv::SendCopyDataToWindowClass(QString(), QStringLiteral("x")));
}

TEST(kvSIPC, EveryWindowOfTheClassGetsTheTextIgnoringCase) {
    const QString cls = UniqueClass();
    QList<QByteArray> a, b;
    kvwin::LocalChannelListener first(cls, [&](const QByteArray& p) { a.append(p); });
    kvwin::LocalChannelListener second(cls.toLower(), [&](const QByteArray& p) { b.append(p); });

    // A text as the form registry builds it: named typed values after a leading text.
    const QString text = QStringLiteral("Open") + QChar(29) + QStringLiteral("Name") + QChar(31) +
                         kv::VarToTypedText(QStringLiteral("Čerpadlo")) + QChar(29) +
                         QStringLiteral("Count") + QChar(31) + kv::VarToTypedText(42);
    EXPECT_TRUE(kv::SendCopyDataToWindowClass(cls.toUpper(), text));
    // Checked right after sending with no event loop in between, so delivery must be complete when
    // the call returns.
    ASSERT_EQ(a.size(), 1);
    EXPECT_EQ(b, a);
    EXPECT_TRUE(a[0].endsWith('\0'));
    const QString received = kv::CopyDataToText(a[0]);
    EXPECT_EQ(received, text);
    // Character 29 parts the entries and 31 a name from its value, so entry 2 is Count and its
    // second half the typed number.
    const QStringList count = received.split(QChar(29)).at(2).split(QChar(31));
    EXPECT_EQ(kv::TypedTextToVar(count.at(1)), QVariant(42));

    EXPECT_TRUE(kv::SendCopyDataToWindowClass(cls, QString()));
    EXPECT_EQ(a.last(), QByteArray(1, '\0')); // an empty text is the terminating zero alone
    EXPECT_EQ(kv::CopyDataToText(a.last()), QString());
}

} // namespace
