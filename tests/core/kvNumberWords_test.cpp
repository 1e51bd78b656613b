/*
 * Pins the exact wording that amounts and whole numbers get in seven languages, so a change to a
 * word table or a plural rule shows up as a changed text. A parameterised table drives complete
 * amounts through the formatter, and later tests take the word, hundreds and scale lookups apart
 * to pin the gender and plural choices on their own. Roubles, which bring their own unit names,
 * and Czech written as one word are checked separately.
 */
#include "core/util/kvNumberWords.h"

#include "platform/common/Exception.h"

#include <gtest/gtest.h>

namespace {

using namespace kv;

// Windows language identifiers. A number without tables, such as 9999 in the lookups below, gives
// empty words instead of an error.
constexpr int kEnglish = 1033, kCzech = 1029, kHungarian = 1038, kPolish = 1045, kUkrainian = 1058,
              kRussian = 1049, kGerman = 1031;

// The expected text is UTF-8, because it is compared with the result of toStdString, which is
// UTF-8 too.
struct AmountCase {
    int lcid;
    double amount;
    const char* expected;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it must stay
// in the namespace of AmountCase. Without it a failing row would be shown as raw bytes.
void PrintTo(const AmountCase& c, std::ostream* os) {
    *os << c.lcid << " " << c.amount;
}

class AmountTable : public ::testing::TestWithParam<AmountCase> {};

TEST_P(AmountTable, WritesTheAmount) {
    const AmountCase& c = GetParam();
    // The short unit names U and S make it visible where each unit lands and whether the
    // hundredths part was written.
    EXPECT_EQ(
        AmountInWords(c.lcid, QStringLiteral(" "), QStringLiteral("U"), c.amount, QStringLiteral("S"), false)
            .toStdString(),
        std::string(c.expected));
}

// The rows pin rules as well as words. The amount is rounded to hundredths first, so 1.996 becomes
// 200 hundredths and reads as two with no S part, while the exact tie 0.125 gives twelve. The sign
// is dropped and a zero fraction is left out, but a zero whole part is still spoken. Gender
// depends on language and place: Russian 1.21 has a masculine one for the whole part and a
// feminine one for the hundredths.
INSTANTIATE_TEST_SUITE_P(
    Languages, AmountTable,
    ::testing::Values(
        AmountCase{kCzech, 21, "Dvacet jedna U"}, AmountCase{kCzech, 22, "Dvacet dva U"},
        AmountCase{kCzech, 2, "Dvě U"}, AmountCase{kCzech, 1000, "Jedna tisíc U"},
        AmountCase{kCzech, 3000, "Tři tisíce U"}, AmountCase{kCzech, 5000, "Pět tisíc U"},
        AmountCase{kCzech, 4000000, "Čtyři miliony U"}, AmountCase{kCzech, 200, "Dvěstě U"},
        AmountCase{kCzech, 1234.56, "Jedna tisíc dvěstě třicet čtyři U padesát šest S"},
        AmountCase{kEnglish, 1250000, "One million two hundred fifty thousand U"},
        AmountCase{
            kEnglish, 999999999.99,
            "Nine hundred ninety-nine million nine hundred ninety-nine thousand nine hundred ninety-nine U "
            "ninety-nine S"},
        AmountCase{kEnglish, 1000001, "One million one U"}, AmountCase{kEnglish, 40, "Fourty U"},
        AmountCase{kEnglish, 5.0, "Five U"}, AmountCase{kEnglish, 7.05, "Seven U five S"},
        AmountCase{kEnglish, 0.5, "Zero U fifty S"}, AmountCase{kEnglish, 0, "Zero U"},
        AmountCase{kEnglish, 1.996, "Two U"}, AmountCase{kEnglish, 0.125, "Zero U twelve S"},
        AmountCase{kEnglish, -21, "Twenty-one U"}, AmountCase{kGerman, 21, "Einundzwanzig U"},
        AmountCase{kGerman, 1000, "Ein tausend U"}, AmountCase{kGerman, 1000000, "Eine Million U"},
        AmountCase{kGerman, 2000000, "Zwei Millionen U"}, AmountCase{kGerman, 101, "Einhundert eins U"},
        AmountCase{kGerman, 1234.56, "Ein tausend zweihundert vierunddreißig U sechsundfünfzig S"},
        AmountCase{kGerman, 17.3, "Siebzehn U dreißig S"},
        AmountCase{kHungarian, 1999, "Egy ezer kilencszáz kilencvenkilenc U"},
        AmountCase{kHungarian, 2000000, "Kettő millió- U"}, AmountCase{kHungarian, 25, "Huszonöt U"},
        AmountCase{kPolish, 1000, "Jeden tysiąc U"}, AmountCase{kPolish, 2000, "Dwa tysiące U"},
        AmountCase{kPolish, 5000, "Pięć tysięcy U"}, AmountCase{kPolish, 22000, "Dwadzieścia dwa tysiące U"},
        AmountCase{kPolish, 11000, "Jedenaście tysięcy U"}, AmountCase{kPolish, 1000000, "Jeden milion U"},
        AmountCase{kUkrainian, 1, "Одна U"}, AmountCase{kUkrainian, 1000000, "Один мільйон U"},
        AmountCase{kUkrainian, 22000, "Двадцять дві тисячі U"},
        AmountCase{kRussian, 21000, "Двадцать одна тысяча U"},
        AmountCase{kRussian, 12000, "Двенадцать тысяч U"}, AmountCase{kRussian, 3000, "Три тысячи U"},
        AmountCase{kRussian, 2000000, "Два миллиона U"},
        AmountCase{kRussian, 1.21, "Один U двадцать одна S"}));

// German amounts are written as one word: the caller passes an empty separator.
TEST(kvNumberWords, GermanWrittenTogether) {
    // 2031999 splits into 2 million, 31 thousand and 999. Only the first letter of the whole text
    // is raised; the inner capital belongs to the noun Million.
    EXPECT_EQ(AmountInWords(kGerman, QString(), QString(), 2031999, QString(), false),
              QStringLiteral("ZweiMillioneneinunddreißigtausendneunhundertneunundneunzig"));
    // With the last argument true the digits of 100 are read one by one, so no hundred appears.
    EXPECT_EQ(AmountInWords(kGerman, QStringLiteral(" "), QStringLiteral("Euro"), 100, QString(), true),
              QStringLiteral("Eins null null Euro"));
}

// The second argument is the place of the number: 0 for units, 1 for thousands, 2 for millions and
// -1 for hundredths. In Russian, thousands and hundredths take the feminine form.
TEST(kvNumberWords, RussianGenderFollowsTheScale) {
    EXPECT_EQ(NumberWordForm(1, 0, kRussian, false), QStringLiteral("один"));
    EXPECT_EQ(NumberWordForm(1, 1, kRussian, false), QStringLiteral("одна"));
    EXPECT_EQ(NumberWordForm(1, 2, kRussian, false), QStringLiteral("один"));
    EXPECT_EQ(NumberWordForm(1, -1, kRussian, false), QStringLiteral("одна"));
    // Only the last word of a compound follows the gender: fifty stays the same and two changes.
    EXPECT_EQ(NumberWordForm(52, -1, kRussian, false), QStringLiteral("пятьдесят две"));
    EXPECT_EQ(NumberWordForm(52, 0, kRussian, false), QStringLiteral("пятьдесят два"));
    // Ukrainian units are feminine where the Russian ones are masculine, so the two languages
    // can't share one gender rule.
    EXPECT_EQ(NumberWordForm(1, 0, kUkrainian, false), QStringLiteral("одна"));
    EXPECT_EQ(NumberWordForm(2, 2, kUkrainian, false), QStringLiteral("два"));
}

TEST(kvNumberWords, TableLookups) {
    // Zero has a word only when the last argument asks for it; otherwise it is empty, so a zero
    // group can be skipped.
    EXPECT_EQ(NumberWordForm(0, 0, kCzech, false), QString());
    EXPECT_EQ(NumberWordForm(0, 0, kCzech, true), QStringLiteral("nula"));
    EXPECT_EQ(NumberWordForm(5, 0, 9999, true), QString());
    // This lookup stops below 100; hundreds come from HundredsWord.
    EXPECT_EQ(NumberWordForm(100, 0, kEnglish, true), QString());
    EXPECT_EQ(HundredsWord(9, kUkrainian), QStringLiteral("дев'ятсот"));
    EXPECT_EQ(HundredsWord(1, 9999), QString());
    // A group of zero thousands must not leave a lone scale word in the text.
    EXPECT_EQ(ScaleWord(0, 1, kRussian), QString());
    EXPECT_EQ(ScaleWord(21, 1, kRussian), QStringLiteral("тысяча"));
    EXPECT_EQ(ScaleWord(12, 1, kRussian), QStringLiteral("тысяч"));
    // The last two digits decide before the last one: 111 ends in 11 and takes the plural used for
    // 12, although its last digit is 1. 21 does take the singular.
    EXPECT_EQ(ScaleWord(111, 1, kRussian), QStringLiteral("тысяч"));
    EXPECT_EQ(ScaleWord(104, 2, kRussian), QStringLiteral("миллиона"));
    EXPECT_EQ(ScaleWord(1, 1, kPolish), QStringLiteral("tysiąc"));
    // Polish keeps the singular for exactly 1, so 21 takes the plural here, unlike Russian.
    EXPECT_EQ(ScaleWord(21, 1, kPolish), QStringLiteral("tysięcy"));
    EXPECT_EQ(ScaleWord(4, 2, kPolish), QStringLiteral("miliony"));
}

TEST(kvNumberWords, DigitByDigit) {
    const auto words = [](int lcid, double amount) {
        // The comma shows that the separator stands only between digits; the units are set off by
        // spaces.
        return AmountInWords(lcid, QStringLiteral(","), QStringLiteral("U"), amount, QStringLiteral("S"),
                             true);
    };
    EXPECT_EQ(words(kEnglish, 12.34), QStringLiteral("One,two U three,four S"));
    // Hundredths have two digits, so .5 is read as five, zero.
    EXPECT_EQ(words(kEnglish, 105.5), QStringLiteral("One,zero,five U five,zero S"));
    EXPECT_EQ(words(kEnglish, 7), QStringLiteral("Seven U"));
    // Digit by digit a zero whole part is dropped with its unit, and so is the leading zero of 07.
    // The word form of 0.5 keeps its zero.
    EXPECT_EQ(words(kEnglish, 0.07), QStringLiteral("Seven S"));
    EXPECT_EQ(words(kCzech, 20), QStringLiteral("Dvě,nula U"));
    // The limit that makes the word form raise for 1e9 doesn't apply when digits are read singly.
    EXPECT_EQ(words(kEnglish, 1e9), QStringLiteral("One,zero,zero,zero,zero,zero,zero,zero,zero,zero U"));
}

TEST(kvNumberWords, OutOfRangeAmountsRaise) {
    // 1e9 is the first whole amount refused; the table above still accepts 999999999.99.
    EXPECT_THROW(AmountInWords(kEnglish, " ", "U", 1e9, "S", false), kvp::Exception);
    // NaN compares false with everything, so a check written only as "too large" would let it
    // through.
    EXPECT_THROW(AmountInWords(kEnglish, " ", "U", std::numeric_limits<double>::quiet_NaN(), "S", false),
                 kvp::Exception);
    // The limit applies to the size of the amount, so dropping the sign doesn't bring this one
    // into range.
    EXPECT_THROW(RoubleAmountInWords(" ", -2e9), kvp::Exception);
}

// The flag chooses kopecks instead of roubles. The plural follows the last two digits, then the
// last one: 11 and 0 take the same form, 21 the form of 1.
TEST(kvNumberWords, Roubles) {
    EXPECT_EQ(RoubleWordForm(1, false), QStringLiteral("рубль"));
    EXPECT_EQ(RoubleWordForm(3, false), QStringLiteral("рубля"));
    EXPECT_EQ(RoubleWordForm(11, false), QStringLiteral("рублей"));
    EXPECT_EQ(RoubleWordForm(21, false), QStringLiteral("рубль"));
    EXPECT_EQ(RoubleWordForm(0, false), QStringLiteral("рублей"));
    EXPECT_EQ(RoubleWordForm(2, true), QStringLiteral("копейки"));
    EXPECT_EQ(RoubleWordForm(1, true), QStringLiteral("копейка"));
    // Both parts are two, but the rouble is masculine and the kopeck feminine, so the numerals
    // differ.
    EXPECT_EQ(RoubleAmountInWords(" ", 2.02), QStringLiteral("Два рубля две копейки"));
    EXPECT_EQ(RoubleAmountInWords(" ", 21000), QStringLiteral("Двадцать одна тысяча рублей"));
    EXPECT_EQ(RoubleAmountInWords(" ", 101.11), QStringLiteral("Сто один рубль одиннадцать копеек"));
    // 499.9 hundredths round to 500, which carries into the roubles and leaves no kopecks to
    // write.
    EXPECT_EQ(RoubleAmountInWords(" ", 4.999), QStringLiteral("Пять рублей"));
}

TEST(kvNumberWords, CzechOneWord) {
    // One is feminine when it ends the number but masculine before a scale word, so 1001 contains
    // both forms. This differs from AmountInWords, which writes a feminine one before the Czech
    // thousand.
    const std::pair<int, const char*> cases[] = {
        {1, "jedna"},
        {214, "dvěstěčtrnáct"},
        {1001, "jedentisícjedna"},
        {11000, "jedenácttisíc"},
        {22000, "dvacetdvatisíce"},
        {100000, "jednostotisíc"},
        {1000000, "jedenmilion"},
        {2000000, "dvamiliony"},
        {15000000, "patnáctmilionů"},
        {20000000, "dvacetmilionů"},
        {1001000, "jedenmilionjedentisíc"},
        {123456789, "jednostodvacettřimilionyčtyřistapadesátšesttisícsedmsetosmdesátdevět"},
        {999999999, "devětsetdevadesátdevětmilionůdevětsetdevadesátdevěttisícdevětsetdevadesátdevět"},
        {0, ""},
        {-5, ""},
        {1000000000, ""},
    };
    // Zero, negative numbers and numbers from 1000000000 up give an empty text here, not an
    // exception.
    for (const auto& [n, words] : cases)
        EXPECT_EQ(NumberToCzechWords(n), QString::fromUtf8(words)) << n;
}

} // namespace
