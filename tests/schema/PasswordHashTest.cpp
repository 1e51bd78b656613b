/*
 * Checks how passwords are turned into stored text and compared with it later. hashPassword writes
 * a mark, the iteration count, the salt and the digest into one string, parted by dollar signs,
 * and verifyPassword works from that string and the password alone. A bare MD5 in upper-case
 * hexadecimal is accepted as an older form. The tests share no state and can run in any order.
 */
#include "schema/PasswordHash.h"
#include <gtest/gtest.h>
#include <QPasswordDigestor>
#include <QRegularExpression>

using namespace schema;

TEST(PasswordHash, SaltedDigestVerifiesOnlyItsPassword) {
    const QString digest = hashPassword(QStringLiteral("Tajné heslo 1"), 1000);
    // 32 hexadecimal digits are a salt of 16 bytes and 64 are a digest of 32 bytes, the length of
    // SHA-256.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^PBKDF2\\$1000\\$[0-9a-f]{32}\\$[0-9a-f]{64}$"))
                    .match(digest)
                    .hasMatch())
        << digest.toStdString();
    EXPECT_TRUE(isSaltedDigest(digest));
    EXPECT_TRUE(verifyPassword(digest, QStringLiteral("Tajné heslo 1")));
    EXPECT_FALSE(verifyPassword(digest, QStringLiteral("tajné heslo 1")));
    EXPECT_FALSE(verifyPassword(digest, QString()));
}

TEST(PasswordHash, EachDigestHasItsOwnSalt) {
    const QString a = hashPassword(QStringLiteral("same"), 1000);
    const QString b = hashPassword(QStringLiteral("same"), 1000);
    // Password and count are equal, so only the salt can make the two differ.
    EXPECT_NE(a, b);
    EXPECT_TRUE(verifyPassword(a, QStringLiteral("same")));
    EXPECT_TRUE(verifyPassword(b, QStringLiteral("same")));
}

TEST(PasswordHash, DefaultIterationsAreWrittenIntoTheDigest) {
    EXPECT_TRUE(hashPassword(QStringLiteral("x")).startsWith(QStringLiteral("PBKDF2$120000$")));
}

TEST(PasswordHash, LegacyMd5FormIsAcceptedExactly) {
    // MD5("secret") in upper-case hexadecimal, as the old program stored it.
    const QString legacy = QStringLiteral("5EBE2294ECD0E0F08EAB7690D2A6EE69");
    EXPECT_EQ(legacyMd5Hex(QStringLiteral("secret")), legacy);
    EXPECT_TRUE(verifyPassword(legacy, QStringLiteral("secret")));
    EXPECT_FALSE(verifyPassword(legacy, QStringLiteral("Secret")));
    // The same bytes in lower case are refused: the old form is compared as text.
    EXPECT_FALSE(verifyPassword(legacy.toLower(), QStringLiteral("secret")));
    EXPECT_FALSE(isSaltedDigest(legacy));
}

TEST(PasswordHash, TamperedOrMalformedDigestsNeverVerify) {
    QString digest = hashPassword(QStringLiteral("pw"), 1000);
    QString tampered = digest;
    // Swaps the last digit for another valid one, so the text stays well formed and only the
    // digest is wrong.
    tampered[tampered.size() - 1] = tampered.back() == u'0' ? u'1' : u'0';
    // replace() changes digest itself, which is why tampered was copied from it beforehand.
    const QStringList bad = {tampered,
                             digest.replace(QStringLiteral("$1000$"), QStringLiteral("$1001$")),
                             QStringLiteral("PBKDF2$0$00$00"),
                             QStringLiteral("PBKDF2$1000$zz$00"),
                             QStringLiteral("PBKDF2$1000$00"),
                             QStringLiteral("pw"),
                             QString()};
    for (const QString& stored : bad)
        EXPECT_FALSE(verifyPassword(stored, QStringLiteral("pw"))) << stored.toStdString();
}

// Digests stored by earlier versions (Qt's PBKDF2) and known vectors (RFC 7914's PBKDF2-HMAC-SHA256
// one, cut to 32 bytes) must keep verifying with the digest computed by libcrypto.
TEST(PasswordHash, StoredDigestsOfKnownVectorsVerify) {
    // Two of the salts have 4 bytes, so verification must not insist on the 16 that new digests
    // get.
    const struct {
        const char* password;
        const char* stored;
    } vectors[] = {
        {"passwd", "PBKDF2$1$73616c74$55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"},
        {"Password",
         "PBKDF2$80000$4e61436c$4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56"},
        {"Tajné heslo 1", "PBKDF2$120000$00112233445566778899aabbccddeeff$"
                          "19e6f876639bc5b490ee1628e3254e64da82a7866b344802072fd0cfbcef437a"},
    };
    for (const auto& v : vectors) {
        // The literal is UTF-8; read as Latin-1, the accented letter would become two characters
        // and give another digest.
        const QString password = QString::fromUtf8(v.password);
        const QString stored = QString::fromLatin1(v.stored);
        SCOPED_TRACE(v.password);
        EXPECT_TRUE(verifyPassword(stored, password));
        EXPECT_FALSE(verifyPassword(stored, password + u'x'));
        // The same digest as Qt's implementation, which wrote the stored ones.
        const QStringList parts = stored.split(u'$');
        const QByteArray qt = QPasswordDigestor::deriveKeyPbkdf2(
            QCryptographicHash::Sha256, password.toUtf8(), QByteArray::fromHex(parts[2].toLatin1()),
            parts[1].toInt(), 32);
        EXPECT_EQ(QString::fromLatin1(qt.toHex()), parts[3]);
    }
}
