#pragma once
// Reversible scrambling of stored credentials (DB.ini "Login"/"Pswd", the named
// connections, the mail settings) into upper-case hexadecimal text, two digits per
// byte. The text's bytes are its UTF-8 form. Each byte is XORed with the high byte
// of a 16-bit key that rolls with every scrambled byte:
//   k := addend - (k + scrambled) * multiplier   (mod 65536)
// This is obfuscation, not encryption: it only keeps secrets out of plain sight.
#include <QString>
#include <QStringView>

namespace kv {

// The key every writer and reader of stored credentials shares. The defaults are
// the built-in key; the global settings file may replace it (ReadScrambleKey,
// SetScrambleKey) once at start-up, before any credential is read or written.
struct ScrambleKey {
    quint16 start = 0x6A3D;
    quint16 multiplier = 52845;
    quint16 addend = 22719;
};

const ScrambleKey& CurrentScrambleKey();
void SetScrambleKey(const ScrambleKey& key);

// The key after one scrambled byte, computed unsigned: the product exceeds the range of int.
constexpr quint16 RollScrambleKey(quint16 k, uchar scrambled, const ScrambleKey& key) {
    return quint16(quint32(key.addend) - (quint32(k) + scrambled) * quint32(key.multiplier));
}

// The key of the global settings file: section "Scramble", keys "StartKey", "Multiplier" and
// "Addend" (decimal, or hexadecimal after "0x" or "$"); a missing file or key, or a value outside
// 0..65535, keeps the built-in value. Read once at start-up, before any credential.
ScrambleKey ReadScrambleKey(const QString& AGlobalIniFile);

// The empty text gives the empty text.
QString ScrambleToHex(const QString& text, const ScrambleKey& key = CurrentScrambleKey());

// Upper- or lower-case digits. A wrong key gives garbage, not an error; text that
// is not an even number of hexadecimal digits raises kv::Exception.
QString UnscrambleHex(QStringView hex, const ScrambleKey& key = CurrentScrambleKey());

} // namespace kv
