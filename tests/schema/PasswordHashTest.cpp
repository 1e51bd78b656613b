#include "schema/PasswordHash.h"
#include <gtest/gtest.h>
#include <QRegularExpression>

using namespace schema;

TEST(PasswordHash, SaltedDigestVerifiesOnlyItsPassword) {
    const QString digest = hashPassword(QStringLiteral("Tajné heslo 1"), 1000);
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
    EXPECT_FALSE(verifyPassword(legacy.toLower(), QStringLiteral("secret")));
    EXPECT_FALSE(isSaltedDigest(legacy));
}

TEST(PasswordHash, TamperedOrMalformedDigestsNeverVerify) {
    QString digest = hashPassword(QStringLiteral("pw"), 1000);
    QString tampered = digest;
    tampered[tampered.size() - 1] = tampered.back() == u'0' ? u'1' : u'0';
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
