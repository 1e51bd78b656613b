/*
 * Turns a text into a zero-terminated UTF-8 payload for the local channel and a received payload
 * back into text.
 */
#include "core/services/kvSIPC.h"

#include "platform/win/LocalChannel.h"

namespace kv {

bool SendCopyDataToWindowClass(const QString& AClassName, const QString& AText) {
    if (AClassName.isEmpty()) return false;
    QByteArray payload = AText.toUtf8();
    payload.append('\0');
    return kvwin::SendToLocalChannel(AClassName, payload) > 0;
}

QString CopyDataToText(const QByteArray& APayload) {
    // Without a zero byte the whole payload is the text.
    const qsizetype end = APayload.indexOf('\0');
    return QString::fromUtf8(end < 0 ? APayload : APayload.left(end));
}

} // namespace kv
