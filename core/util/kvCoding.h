#pragma once
// The two standard codings the client needs: Base64 decoding (RFC 4648, the
// database update number) and the MD5 digest (RFC 1321, stored user passwords).
#include <array>
#include <QByteArray>
#include <QByteArrayView>
#include <QCryptographicHash>
#include <QString>
#include <QStringView>

namespace kv {

// --- Base64 -----------------------------------------------------------------

// Decoding table for the characters 33 ("!") to 128: the 6-bit value of each, or
// kBase64Pad for "=" and every character outside the alphabet.
using Base64Table = std::array<quint8, 96>;
inline constexpr quint8 kBase64Pad = 0xFF;

const Base64Table& StandardBase64Table();

// Groups of four characters give one to three bytes. A character below 33 or above
// 127, one the table marks as padding, or one missing at the end counts as padding:
// a padding third or fourth character ends that group's output early, decoding
// goes on with the next group (so callers pass unbroken text). A group always
// yields its first byte, padding adding no bits; a last group of one character is
// not read.
QByteArray DecodeBase64WithTable(QStringView text, const Base64Table& table);
QByteArray Base64Decode(QStringView text);

// --- MD5 --------------------------------------------------------------------

struct MD5Context {
    QCryptographicHash hash{QCryptographicHash::Md5};
};

void MD5Init(MD5Context& context);
void MD5Update(MD5Context& context, QByteArrayView data);
// The 16 raw digest bytes; the context starts over afterwards.
QByteArray MD5Final(MD5Context& context);
QByteArray MD5OfString(QByteArrayView data);

// Two upper-case hexadecimal digits for each of the first `count` bytes.
QString BytesToHex(QByteArrayView data, qsizetype count);

// 32 upper-case hexadecimal digits: the digest of the bytes, or of the text's bytes
// in a Windows code page (1250, 1251, 1252 ..., the code page of the user's
// language; see WideToAnsiCP), the form in which user passwords are stored.
QString MD5Hex(QByteArrayView data);
QString MD5Hex(const QString& text, int codePage);

} // namespace kv
