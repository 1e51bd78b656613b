#include "core/util/kvScramble.h"
#include "core/util/kvTypes.h"

#include <gtest/gtest.h>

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
    EXPECT_EQ(kv::UnscrambleHex(u"0b4a78"), QStringLiteral("aba"));
}

TEST(ScrambleTest, RoundTripsAnyTextWithAnyKey) {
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
    EXPECT_NE(kv::UnscrambleHex(hex, other), QStringLiteral("secret"));
}

TEST(ScrambleTest, TextThatIsNotHexPairsRaises) {
    for (const char16_t* bad : {u"0", u"ABC", u"0G", u"  ", u"1-", u"\u00E90"})
        EXPECT_THROW(kv::UnscrambleHex(bad), kv::Exception) << QString::fromUtf16(bad).toStdString();
}

TEST(ScrambleTest, SettingsReplaceTheBuiltInKeyEverywhere) {
    const kv::ScrambleKey builtIn = kv::CurrentScrambleKey();
    const QString before = kv::ScrambleToHex(QStringLiteral("login"));
    kv::SetScrambleKey({0x1111, 0x2222, 0x3333});
    const QString after = kv::ScrambleToHex(QStringLiteral("login"));
    EXPECT_EQ(after, kv::ScrambleToHex(QStringLiteral("login"), {0x1111, 0x2222, 0x3333}));
    EXPECT_EQ(kv::UnscrambleHex(after), QStringLiteral("login"));
    kv::SetScrambleKey(builtIn);
    EXPECT_NE(after, before);
    EXPECT_EQ(kv::ScrambleToHex(QStringLiteral("login")), before);
}

} // namespace
