/*
 * Checks the reversible scrambling of text into hex digits under a key of three 16-bit numbers.
 * The text goes through UTF-8 bytes, and the key changes after each byte. The key comes from an
 * argument, from a settings file or from the value current in the process, and the tests pin the
 * stored form because existing texts must remain readable.
 */
#include "core/util/kvScramble.h"
#include "core/util/kvTypes.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>

namespace {

TEST(ScrambleTest, EmptyTextStaysEmpty) {
    EXPECT_EQ(kv::ScrambleToHex(QString()), QString());
    EXPECT_EQ(kv::UnscrambleHex(u""), QString());
}

// Pins the stored format of the built-in key: the key rolls with the scrambled
// byte, so "a" followed by "a" scrambles differently.
TEST(ScrambleTest, BuiltInKeyGivesTheStoredForm) {
    EXPECT_EQ(kv::ScrambleToHex(QStringLiteral("aba")), QStringLiteral("0B4A78"));
    EXPECT_EQ(kv::ScrambleToHex(QStringLiteral("aa")), QStringLiteral("0B49"));
    // Reading accepts lower-case digits although writing produces upper case.
    EXPECT_EQ(kv::UnscrambleHex(u"0b4a78"), QStringLiteral("aba"));
}

// The roll's product exceeds an int; it is computed unsigned (a signed overflow would not even
// compile here, in a constant expression).
TEST(ScrambleTest, KeyRollWrapsUnsigned) {
    constexpr kv::ScrambleKey key{0, 52845, 22719};
    static_assert(kv::RollScrambleKey(0xFFFF, 0xFF, key) == 34969);
    // With key and byte both zero the product vanishes and only the addend is left.
    static_assert(kv::RollScrambleKey(0, 0, key) == 22719);
    EXPECT_EQ(kv::UnscrambleHex(kv::ScrambleToHex(QStringLiteral("\u00FF\u00FF"), {0xFFFF, 0xFFFF, 0xFFFF}),
                                {0xFFFF, 0xFFFF, 0xFFFF}),
              QStringLiteral("\u00FF\u00FF"));
}

// The global settings file may carry its own key; what it lacks keeps the built-in value.
TEST(ScrambleTest, KeyFromTheGlobalSettingsFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("global.ini"));
    const kv::ScrambleKey builtIn;
    // Each call replaces the whole file, and closing it before the read makes sure the content has
    // left the write buffer.
    auto key = [&](const QByteArray& AContent) {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(AContent);
        f.close();
        return kv::ReadScrambleKey(path);
    };
    // Numbers may be decimal or hexadecimal, the latter with 0x or $ in front.
    const kv::ScrambleKey all = key("[Scramble]\nStartKey=0x1234\nMultiplier=$00FF\nAddend=7\n");
    EXPECT_EQ(all.start, 0x1234);
    EXPECT_EQ(all.multiplier, 0xFF);
    EXPECT_EQ(all.addend, 7);
    // 65536 is one more than 16 bits hold, -1 is below the range and x is no number. Each bad
    // entry falls back on its own to the built-in value.
    const kv::ScrambleKey some = key("[Scramble]\nMultiplier=65536\nAddend=-1\nStartKey=x\n");
    EXPECT_EQ(some.start, builtIn.start);
    EXPECT_EQ(some.multiplier, builtIn.multiplier);
    EXPECT_EQ(some.addend, builtIn.addend);
    // A missing file is no error and gives the built-in key.
    const kv::ScrambleKey none = kv::ReadScrambleKey(dir.filePath(QStringLiteral("missing.ini")));
    EXPECT_EQ(none.start, builtIn.start);
    EXPECT_EQ(kv::ScrambleToHex(QStringLiteral("aba"), none), QStringLiteral("0B4A78"));
}

TEST(ScrambleTest, RoundTripsAnyTextWithAnyKey) {
    // The texts include multi-byte letters, a leading null character that must not end the text,
    // and a length at which the key has rolled many times.
    const QString texts[] = {QStringLiteral("sa"),
                             QStringLiteral("P@ssw0rd!"),
                             QStringLiteral("Žluťoučký kůň"),
                             QStringLiteral("пароль"),
                             QString(QChar(0)) + QStringLiteral("x"),
                             QString(300, QLatin1Char('z'))};
    const kv::ScrambleKey keys[] = {{}, {0, 0, 0}, {0xFFFF, 1, 0xFFFF}, {0x1234, 0x8001, 7}};
    for (const kv::ScrambleKey& key : keys) {
        for (const QString& text : texts) {
            const QString hex = kv::ScrambleToHex(text, key);
            // Two digits stand for each UTF-8 byte, not for each character: a Cyrillic letter
            // takes four.
            EXPECT_EQ(hex.size(), 2 * text.toUtf8().size());
            EXPECT_EQ(hex, hex.toUpper());
            EXPECT_EQ(kv::UnscrambleHex(hex, key), text);
            EXPECT_EQ(kv::UnscrambleHex(hex.toLower(), key), text);
        }
    }
}

TEST(ScrambleTest, WrongKeyGivesOtherTextNotAnError) {
    const QString hex = kv::ScrambleToHex(QStringLiteral("secret"));
    kv::ScrambleKey other;
    other.start ^= 0x0100;
    // Nothing in the scrambled form reveals which key made it, so a caller can't rely on an
    // exception to notice a wrong key.
    EXPECT_NE(kv::UnscrambleHex(hex, other), QStringLiteral("secret"));
}

TEST(ScrambleTest, TextThatIsNotHexPairsRaises) {
    // Covers an odd number of digits, letters beyond F, blanks, a sign, and a character outside
    // ASCII. The blanks and the sign matter because lenient number parsers accept them.
    for (const char16_t* bad : {u"0", u"ABC", u"0G", u"  ", u"1-", u"\u00E90"})
        EXPECT_THROW(kv::UnscrambleHex(bad), kv::Exception) << QString::fromUtf16(bad).toStdString();
}

TEST(ScrambleTest, SettingsReplaceTheBuiltInKeyEverywhere) {
    // The current key is shared by the whole process, so it is saved here and put back below.
    // Otherwise later tests that pin the stored form would fail.
    const kv::ScrambleKey builtIn = kv::CurrentScrambleKey();
    const QString before = kv::ScrambleToHex(QStringLiteral("login"));
    kv::SetScrambleKey({0x1111, 0x2222, 0x3333});
    const QString after = kv::ScrambleToHex(QStringLiteral("login"));
    EXPECT_EQ(after, kv::ScrambleToHex(QStringLiteral("login"), {0x1111, 0x2222, 0x3333}));
    EXPECT_EQ(kv::UnscrambleHex(after), QStringLiteral("login"));
    // The checks before this line don't leave the test when they fail, so the key is restored even
    // then.
    kv::SetScrambleKey(builtIn);
    EXPECT_NE(after, before);
    EXPECT_EQ(kv::ScrambleToHex(QStringLiteral("login")), before);
}

} // namespace
