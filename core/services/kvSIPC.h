#pragma once
// Texts to the listening windows of other running programs of the user (and of this one),
// carried over the per-user local channel. A window of a class is a
// kvwin::LocalChannelListener of that class name.
#include <QByteArray>
#include <QString>

namespace kv {

// Sends AText to every listener of AClassName (compared ignoring case), each in turn, waiting
// until each has handled it. The payload is the text in UTF-8 with a terminating zero byte (an
// empty text sends that one byte). True when at least one listener received it.
bool SendCopyDataToWindowClass(const QString& AClassName, const QString& AText);

// The text of a received payload: the UTF-8 bytes before the first zero byte.
QString CopyDataToText(const QByteArray& APayload);

} // namespace kv
