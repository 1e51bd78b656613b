/*
 * Turns a 16-bit update number into three Base64 characters and back, and compares a stored number
 * with an expected one.
 */
#include "orvex/kvOrvexUpdateNo.h"

#include <QByteArray>

namespace orvex {

QString EncodeUpdateNo(quint16 number) {
    const char bytes[2] = {char(number >> 8), char(number & 0xff)};
    // Two bytes encode to three characters and one "=": 258 (bytes 1 and 2) gives "AQI=", kept as
    // "AQI".
    return QString::fromLatin1(QByteArray(bytes, 2).toBase64().left(3));
}

quint16 DecodeUpdateNo(const QString& text) {
    if (text.isEmpty()) return 0;
    const auto decoded =
        QByteArray::fromBase64Encoding((text + u'=').toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != 2) return 0;
    return quint16((quint8(decoded.decoded[0]) << 8) | quint8(decoded.decoded[1]));
}

bool MatchesUpdateNo(quint16 stored, quint16 expected) {
    return expected == kUpdateNoWildcard || stored == expected;
}

} // namespace orvex
