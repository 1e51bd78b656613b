/*
 * Turns passwords into self-describing digests and checks passwords against them. The iteration
 * count and salt are kept inside the stored text, so verifying reads them back and repeats the
 * derivation; digests made with another count stay usable. The shape of the stored text picks the
 * form: salted first, then 32 hexadecimal digits, otherwise refusal.
 */
#include "schema/PasswordHash.h"
#include <openssl/evp.h>
#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QStringList>

namespace schema {
namespace {

constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;

// libcrypto's PBKDF2-HMAC-SHA256: the same digest as any other implementation, several times
// faster than Qt's, so that a login costs the user no more than a guess costs an attacker.
QByteArray pbkdf2(const QString& password, const QByteArray& salt, int iterations) {
    const QByteArray utf8 = password.toUtf8();
    QByteArray key(kHashBytes, Qt::Uninitialized);
    if (PKCS5_PBKDF2_HMAC(utf8.constData(), int(utf8.size()),
                          reinterpret_cast<const unsigned char*>(salt.constData()), int(salt.size()),
                          iterations, EVP_sha256(), kHashBytes,
                          reinterpret_cast<unsigned char*>(key.data())) != 1)
        return {}; // never equal to a stored digest
    return key;
}

bool sameBytes(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size()) return false;
    // Differing bits accumulate: 0x41 against 0x43 leaves 0x02, which later equal bytes cannot
    // clear.
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

bool isHex(const QString& s) {
    // Empty text must fail: a failed derivation yields an empty array, which would match an empty
    // stored hash.
    if (s.isEmpty() || s.size() % 2 != 0) return false;
    for (QChar c : s)
        if (!c.isDigit() && !(c.toUpper() >= u'A' && c.toUpper() <= u'F')) return false;
    return true;
}

} // namespace

QString hashPassword(const QString& password, int iterations) {
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
    // The generator fills whole 32-bit words, so the salt size must stay a multiple of four: 16
    // bytes are 4 words.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()), kSaltBytes / 4);
    const QByteArray hash = pbkdf2(password, salt, iterations);
    return QStringLiteral("PBKDF2$%1$%2$%3")
        .arg(iterations)
        .arg(QString::fromLatin1(salt.toHex()), QString::fromLatin1(hash.toHex()));
}

bool isSaltedDigest(const QString& stored) {
    const QStringList parts = stored.split(u'$');
    bool ok = false;
    // A count that is not a number, zero or negative is refused before it reaches the derivation.
    // Part lengths are not checked here: a hash part of other than 64 digits fails in sameBytes,
    // since the derived key has 32 bytes.
    return parts.size() == 4 && parts[0] == u"PBKDF2" && parts[1].toInt(&ok) > 0 && ok && isHex(parts[2]) &&
           isHex(parts[3]);
}

QString legacyMd5Hex(const QString& text) {
    return QString::fromLatin1(
        QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex().toUpper());
}

bool verifyPassword(const QString& stored, const QString& password) {
    if (isSaltedDigest(stored)) {
        const QStringList parts = stored.split(u'$');
        const QByteArray salt = QByteArray::fromHex(parts[2].toLatin1());
        const QByteArray expected = QByteArray::fromHex(parts[3].toLatin1());
        return sameBytes(pbkdf2(password, salt, parts[1].toInt()), expected);
    }
    if (stored.size() == 32 && isHex(stored)) // the old form is compared exactly (upper case)
        return sameBytes(legacyMd5Hex(password).toLatin1(), stored.toLatin1());
    return false;
}

} // namespace schema
