#include "core/util/kvCoding.h"
#include "core/util/kvTypes.h"

#include <gtest/gtest.h>

namespace {

struct DigestCase {
    const char* text;
    const char* md5;
};

// RFC 1321, appendix A.5, in upper case.
const DigestCase kRfc1321[] = {
    {"", "D41D8CD98F00B204E9800998ECF8427E"},
    {"a", "0CC175B9C0F1B6A831C399E269772661"},
    {"abc", "900150983CD24FB0D6963F7D28E17F72"},
    {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
    {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "D174AB98D277D9F5A5611C2C9F419D9F"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57EDF4A22BE3C955AC49DA2E2107B67A"},
};

TEST(MD5Test, Rfc1321SuiteInUpperCase) {
    for (const DigestCase& c : kRfc1321) {
        EXPECT_EQ(kv::MD5Hex(QByteArray(c.text)), QLatin1String(c.md5)) << c.text;
        EXPECT_EQ(kv::MD5Hex(QString::fromLatin1(c.text), 1252), QLatin1String(c.md5)) << c.text;
    }
}

TEST(MD5Test, ContextInPiecesEqualsOneShotAndStartsOverAfterFinal) {
    const QByteArray text = kRfc1321[6].text;
    kv::MD5Context context;
    kv::MD5Init(context);
    for (qsizetype i = 0; i < text.size(); i += 7)
        kv::MD5Update(context, text.mid(i, 7));
    const QByteArray digest = kv::MD5Final(context);
    EXPECT_EQ(digest, kv::MD5OfString(text));
    EXPECT_EQ(digest.size(), 16);
    EXPECT_EQ(kv::BytesToHex(kv::MD5Final(context), 16), QLatin1String(kRfc1321[0].md5));
}

TEST(MD5Test, TextIsDigestedInTheGivenCodePage) {
    // Expected values: MD5 of the code page bytes (C8 61 73, C6 F3 EA, 47 72 3F 6E).
    EXPECT_EQ(kv::MD5Hex(QStringLiteral("Čas"), 1250), QStringLiteral("2B718E940521AA5CC00A0667825A3808"));
    EXPECT_EQ(kv::MD5Hex(QStringLiteral("Жук"), 1251), QStringLiteral("B2FD3EED60C4B1DFA31B26911D6D1CEA"));
    // A character the code page lacks is digested as "?".
    EXPECT_EQ(kv::MD5Hex(QStringLiteral("Grün"), 1251), QStringLiteral("CE5D5DEA45E862F538BE6CC5917EA8A9"));
}

TEST(BytesToHexTest, WritesTheFirstCountBytes) {
    EXPECT_EQ(kv::BytesToHex("\x01\xAB\xFF", 3), QStringLiteral("01ABFF"));
    EXPECT_EQ(kv::BytesToHex("\x01\xAB\xFF", 2), QStringLiteral("01AB"));
    EXPECT_EQ(kv::BytesToHex("\x01", 5), QStringLiteral("01"));
}

struct Base64Case {
    const char16_t* text;
    QByteArray bytes;
};

TEST(Base64Test, DecodesGroupsOfFour) {
    const Base64Case cases[] = {
        {u"", {}},
        {u"QUJD", "ABC"},
        {u"QUI=", "AB"},
        {u"QQ==", "A"},
        {u"QUI", "AB"}, // a missing character counts as padding
        {u"QUJDRA", "ABCD"},
        {u"Q", {}}, // a last group of one character is not read
        {u"QUJDR", "ABC"},
        {u"=", {}},
        {u"+/+/", "\xFB\xFF\xBF"},
        {u"AQI=", "\x01\x02"}, // update number 258 as stored, "=" appended
        {u"QQ==QUJD", "AABC"}, // padding ends a group, decoding goes on
        {u"QU=DQUJD", "AABC"},
        {u"QUJD\nQUJD", "ABC\x01\x05\x09"}, // a line break shifts the groups
        {u"QU\u00C9D", "A"},                // a character above 127 is padding
    };
    for (const Base64Case& c : cases)
        EXPECT_EQ(kv::Base64Decode(c.text), c.bytes) << QString::fromUtf16(c.text).toStdString();
}

TEST(Base64Test, DecodesWithAnotherTable) {
    kv::Base64Table urlSafe = kv::StandardBase64Table();
    urlSafe['+' - 33] = kv::kBase64Pad;
    urlSafe['/' - 33] = kv::kBase64Pad;
    urlSafe['-' - 33] = 62;
    urlSafe['_' - 33] = 63;
    EXPECT_EQ(kv::DecodeBase64WithTable(u"-_-_", urlSafe), QByteArray("\xFB\xFF\xBF"));
    // Only padding: the group still yields its first byte, padding adding no bits.
    EXPECT_EQ(kv::DecodeBase64WithTable(u"+/+/", urlSafe), QByteArray(1, '\0'));
}

} // namespace
