/*
 * Turns text into hexadecimal digits and back with a 16-bit rolling key. Both directions start
 * from key.start and advance through RollScrambleKey after each byte, so they must be given the
 * same ScrambleKey. The process-wide key in g_key serves as the default argument; ReadScrambleKey
 * only returns a key, and it takes effect through SetScrambleKey.
 */
#include "core/util/kvScramble.h"

#include "core/util/kvTypes.h"
#include "platform/win/IniFile.h"

#include <QByteArray>

namespace kv {
namespace {

ScrambleKey g_key;

// Gives -1 for a character that is not a hexadecimal digit, which UnscrambleHex turns into an
// exception.
int hexValue(QChar c) {
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9') return u - '0';
    if (u >= 'A' && u <= 'F') return u - 'A' + 10;
    if (u >= 'a' && u <= 'f') return u - 'a' + 10;
    return -1;
}

} // namespace

const ScrambleKey& CurrentScrambleKey() {
    return g_key;
}

void SetScrambleKey(const ScrambleKey& key) {
    g_key = key;
}

ScrambleKey ReadScrambleKey(const QString& AGlobalIniFile) {
    ScrambleKey key;
    if (AGlobalIniFile.isEmpty()) return key;
    const kvwin::IniFile ini(AGlobalIniFile);
    const QString section = QStringLiteral("Scramble");
    auto read = [&](const char* AName, quint16& AValue) {
        // The default -1 lies outside the accepted range, so a missing key leaves AValue at its
        // built-in value.
        const int value = ini.ReadInteger(section, QLatin1String(AName), -1);
        if (value >= 0 && value <= 0xFFFF) AValue = quint16(value);
    };
    read("StartKey", key.start);
    read("Multiplier", key.multiplier);
    read("Addend", key.addend);
    return key;
}

QString ScrambleToHex(const QString& text, const ScrambleKey& key) {
    static constexpr char digits[] = "0123456789ABCDEF";
    const QByteArray plain = text.toUtf8();
    QString hex(plain.size() * 2, Qt::Uninitialized);
    QChar* out = hex.data();
    quint16 k = key.start;
    for (const char p : plain) {
        // Only the key's high byte is used: with k = 0x1234, byte 0x41 becomes 0x41 ^ 0x12 = 0x53,
        // written "53".
        const uchar c = uchar(p) ^ uchar(k >> 8);
        *out++ = QLatin1Char(digits[c >> 4]);
        *out++ = QLatin1Char(digits[c & 0xF]);
        k = RollScrambleKey(k, c, key);
    }
    return hex;
}

QString UnscrambleHex(QStringView hex, const ScrambleKey& key) {
    // Must come before the loop, which reads two digits for each byte.
    if (hex.size() % 2 != 0) throw Exception(QStringLiteral("Scrambled text has an odd number of digits"));
    QByteArray plain(hex.size() / 2, Qt::Uninitialized);
    quint16 k = key.start;
    for (qsizetype i = 0; i < plain.size(); ++i) {
        const int hi = hexValue(hex[2 * i]);
        const int lo = hexValue(hex[2 * i + 1]);
        if (hi < 0 || lo < 0)
            throw Exception(
                QStringLiteral("Scrambled text holds a character that is not a hexadecimal digit"));
        const uchar c = uchar(hi << 4 | lo);
        plain[i] = char(c ^ uchar(k >> 8));
        // Rolls with the scrambled byte c, not the plain one, just as ScrambleToHex does;
        // otherwise the keys would diverge after the first byte.
        k = RollScrambleKey(k, c, key);
    }
    return QString::fromUtf8(plain);
}

} // namespace kv
