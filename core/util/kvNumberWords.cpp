/*
 * Spells numbers and money amounts in words from per-language tables that are built together on
 * the first lookup and then only read. An amount is first split into a rounded integer part and
 * hundredths. The integer part is then taken in groups of three digits from the right, and each
 * group's words and scale word are put in front of the text so far. Words that change with the
 * scale are kept as "n=word" lists and chosen at lookup by a threshold search. The Czech speller
 * at the end works without the tables: it reads the decimal digits from left to right and joins
 * the words with no separator.
 */
#include "core/util/kvNumberWords.h"

#include "platform/common/Exception.h"

#include <array>
#include <cmath>
#include <QHash>
#include <QStringList>

namespace kv {

namespace {

// One language: entries 0-99 the number words (a "#"-list holds forms), 100-108
// the hundreds, 109 the rule of the scale words ("1", "2" or "3"), 110 the forms
// of "thousand", 111 those of "million".
using WordTable = std::array<QString, 112>;

// Both are bases to add to: kHundreds plus a digit 1-9 gives entries 100-108, and kRule plus a
// scale of 1 or 2 gives 110 or 111.
enum : int { kHundreds = 99, kRule = 109 };

// Splits at commas only, so an item may contain spaces ("one hundred") or semicolons. The literals
// have to be UTF-8.
QStringList split(const char* words) {
    return QString::fromUtf8(words).split(QLatin1Char(','));
}

// Fills 0-99 from the words 0-19, the tens 20-90 and a rule for the compounds.
template <class Compound>
void fillNumbers(WordTable& t, const char* below20, const char* tens, Compound compound) {
    // The lists are read by position without a length check: below20 needs 20 words and tens needs
    // 8, starting with the word for 20.
    const QStringList low = split(below20);
    const QStringList ten = split(tens);
    for (int i = 0; i < 20; ++i)
        t[i] = low.at(i);
    for (int d = 2; d <= 9; ++d) {
        t[d * 10] = ten.at(d - 2);
        // The compound callback gets the tens word, the tens digit and a unit of 1-9. Round tens
        // never reach it, so a language can give 20 and 21 different stems.
        for (int u = 1; u <= 9; ++u)
            t[d * 10 + u] = compound(ten.at(d - 2), d, u);
    }
}

// The hundreds are split into nine entries here, while the thousand and million lists are stored
// whole and searched on each lookup, because the right form depends on the number.
void fillRest(WordTable& t, const char* hundreds, const char* rule, const char* thousand,
              const char* million) {
    const QStringList h = split(hundreds);
    for (int i = 0; i < 9; ++i)
        t[100 + i] = h.at(i);
    t[kRule] = QString::fromUtf8(rule);
    t[110] = QString::fromUtf8(thousand);
    t[111] = QString::fromUtf8(million);
}

WordTable english() {
    WordTable t;
    const QStringList units = split("one,two,three,four,five,six,seven,eight,nine");
    fillNumbers(
        t,
        "zero,one,two,three,four,five,six,seven,eight,nine,ten,eleven,twelve,thirteen,fourteen,fifteen,"
        "sixteen,seventeen,eighteen,nineteen",
        "twenty,thirty,fourty,fifty,sixty,seventy,eighty,ninety",
        [&](const QString& tens, int, int u) { return tens + QLatin1Char('-') + units.at(u - 1); });
    fillRest(t,
             "one hundred,two hundred,three hundred,four hundred,five hundred,six hundred,seven hundred,"
             "eight hundred,nine hundred",
             "1", "999=thousand", "999=million");
    return t;
}

WordTable czech() {
    WordTable t;
    // Compounds take their units from this list and not from the words below 20, so 2 alone is
    // "dvě" but 22 is "dvacet dva".
    const QStringList units = split("jedna,dva,tři,čtyři,pět,šest,sedm,osm,devět");
    fillNumbers(
        t,
        "nula,jedna,dvě,tři,čtyři,pět,šest,sedm,osm,devět,deset,jedenáct,dvanáct,třináct,čtrnáct,patnáct,"
        "šestnáct,sedmnáct,osmnáct,devatenáct",
        "dvacet,třicet,čtyřicet,padesát,šedesát,sedmdesát,osmdesát,devadesát",
        [&](const QString& tens, int, int u) { return tens + QLatin1Char(' ') + units.at(u - 1); });
    fillRest(t, "sto,dvěstě,třista,čtyřista,pětset,šestset,sedmset,osmset,devětset", "1",
             "1=tisíc;4=tisíce;999=tisíc", "1=milion;4=miliony;999=milionů");
    return t;
}

WordTable hungarian() {
    WordTable t;
    const QStringList units = split("egy,kettő,három,négy,öt,hat,hét,nyolc,kilenc");
    fillNumbers(
        t,
        "zero,egy,kettő,három,négy,öt,hat,hét,nyolc,kilenc,tíz,tizenegy,tizenkettő,tizenhárom,tizennégy,"
        "tizenöt,tizenhat,tizenhét,tizennyolc,tizenkilenc",
        "húsz,harminc,negyven,ötven,hatvan,hetven,nyolcvan,kilencven",
        [&](const QString& tens, int d, int u) {
            // 20 alone is "húsz" but its compounds start with "huszon": 21 gives "huszonegy",
            // while 31 keeps the plain tens word and gives "harmincegy".
            return (d == 2 ? QStringLiteral("huszon") : tens) + units.at(u - 1);
        });
    fillRest(t, "egyszáz,kettőszáz,háromszáz,négyszáz,ötszáz,hatszáz,hétszáz,nyolcszáz,kilencszáz", "1",
             "999=ezer", "999=millió-");
    return t;
}

WordTable polish() {
    WordTable t;
    const QStringList units = split("jeden,dwa,trzy,cztery,pięć,sześć,siedem,osiem,dziewięć");
    fillNumbers(
        t,
        "zero,jeden,dwa,trzy,cztery,pięć,sześć,siedem,osiem,dziewięć,dziesięć,jedenaście,dwanaście,"
        "trzynaście,czternaście,piętnaście,szesnaście,siedemnaście,osiemnaście,dziewiętnaście",
        "dwadzieścia,trzydzieści,czterdzieści,pięćdziesiąt,sześćdziesiąt,siedemdziesiąt,osiemdziesiąt,"
        "dziewięćdziesiąt",
        [&](const QString& tens, int, int u) { return tens + QLatin1Char(' ') + units.at(u - 1); });
    // The bracketed word is for exactly 1. With rule "3", 1 gives "tysiąc", 21 goes by its last
    // digit 1 to "tysięcy", and 22 goes by 2 to "tysiące".
    fillRest(t, "sto,dwieście,trzysta,czterysta,pięćset,sześćset,siedemset,osiemset,dziewięćset", "3",
             "[1=tysiąc];1=tysięcy;4=tysiące;9=tysięcy", "[1=milion];1=milionów;4=miliony;9=milionów");
    return t;
}

// German compounds put the unit first ("einundzwanzig"); one is "eins" alone, "ein" before
// "tausend" and "eine" before "Million".
WordTable german() {
    WordTable t;
    // Compounds need "ein" where the word alone is "eins", hence a unit list of its own.
    const QStringList units = split("ein,zwei,drei,vier,fünf,sechs,sieben,acht,neun");
    fillNumbers(
        t,
        "null,eins,zwei,drei,vier,fünf,sechs,sieben,acht,neun,zehn,elf,zwölf,dreizehn,vierzehn,"
        "fünfzehn,sechzehn,siebzehn,achtzehn,neunzehn",
        "zwanzig,dreißig,vierzig,fünfzig,sechzig,siebzig,achtzig,neunzig",
        [&](const QString& tens, int, int u) { return units.at(u - 1) + QStringLiteral("und") + tens; });
    // Must follow fillNumbers, which stores the plain "eins" here. The keys are the forms passed
    // to NumberWordForm: -1 for hundredths, 0 for the units group, 1 for thousands and 2 for
    // millions.
    t[1] = QStringLiteral("#;-1=eins;0=eins;1=ein;2=eine");
    fillRest(t,
             "einhundert,zweihundert,dreihundert,vierhundert,fünfhundert,sechshundert,siebenhundert,"
             "achthundert,neunhundert",
             "1", "999=tausend", "1=Million;999=Millionen");
    return t;
}

// Ukrainian and Russian: 1 and 2 (alone and as the last word of a compound) have
// a feminine and a masculine form, chosen by the scale.
QString genderForms(const QString& prefix, const char* pattern, const QString& feminine,
                    const QString& masculine) {
    // Both words carry the same tens prefix, so a compound entry holds complete phrases and a
    // lookup needs no further joining. The prefix is empty for 1 and 2 alone.
    return QString::fromUtf8(pattern).arg(prefix + feminine, prefix + masculine);
}

WordTable ukrainian() {
    WordTable t;
    const QStringList units = split("одна,дві,три,чотири,п'ять,шість,сім,вісім,дев'ять");
    // There are no items for -1 and 0, so both fall through to the first threshold, 1, and take
    // the feminine form, as thousands do. Only millions take the masculine.
    const char* forms = "#;1=%1;2=%2";
    fillNumbers(t,
                "нуль,одна,дві,три,чотири,п'ять,шість,сім,вісім,дев'ять,десять,одинадцять,дванадцять,"
                "тринадцять,чотирнадцять,п'ятнадцять,шістнадцять,сімнадцять,вісімнадцять,дев'ятнадцять",
                "двадцять,тридцять,сорок,п'ятдесят,шістдесят,сімдесят,вісімдесят,дев'яносто",
                [&](const QString& tens, int, int u) {
                    const QString prefix = tens + QLatin1Char(' ');
                    if (u == 1)
                        return genderForms(prefix, forms, QStringLiteral("одна"), QStringLiteral("один"));
                    if (u == 2)
                        return genderForms(prefix, forms, QStringLiteral("дві"), QStringLiteral("два"));
                    return prefix + units.at(u - 1);
                });
    // Replaces the plain words for 1 and 2 that fillNumbers has just stored, so it has to come
    // after that call.
    t[1] = genderForms(QString(), forms, QStringLiteral("одна"), QStringLiteral("один"));
    t[2] = genderForms(QString(), forms, QStringLiteral("дві"), QStringLiteral("два"));
    fillRest(t, "сто,двісті,триста,чотириста,п'ятсот,шістсот,сімсот,вісімсот,дев'ятсот", "2",
             "0=тисяч;1=тисяча;4=тисячі;20=тисяч", "0=мільйонів;1=мільйон;4=мільйони;20=мільйонів");
    return t;
}

WordTable russian() {
    WordTable t;
    const QStringList units = split("одна,две,три,четыре,пять,шесть,семь,восемь,девять");
    // Unlike the Ukrainian pattern, form 0 is masculine, to agree with "рубль", while -1 is
    // feminine for "копейка". So 1 is "один" in the units group and "одна" among the hundredths.
    const char* forms = "#;-1=%1;0=%2;1=%1;2=%2";
    fillNumbers(t,
                "ноль,одна,две,три,четыре,пять,шесть,семь,восемь,девять,десять,одиннадцать,двенадцать,"
                "тринадцать,четырнадцать,пятнадцать,шестнадцать,семнадцать,восемнадцать,девятнадцать",
                "двадцать,тридцать,сорок,пятьдесят,шестьдесят,семьдесят,восемьдесят,девяносто",
                [&](const QString& tens, int, int u) {
                    const QString prefix = tens + QLatin1Char(' ');
                    if (u == 1)
                        return genderForms(prefix, forms, QStringLiteral("одна"), QStringLiteral("один"));
                    if (u == 2)
                        return genderForms(prefix, forms, QStringLiteral("две"), QStringLiteral("два"));
                    return prefix + units.at(u - 1);
                });
    t[1] = genderForms(QString(), forms, QStringLiteral("одна"), QStringLiteral("один"));
    t[2] = genderForms(QString(), forms, QStringLiteral("две"), QStringLiteral("два"));
    fillRest(t, "сто,двести,триста,четыреста,пятьсот,шестьсот,семьсот,восемьсот,девятьсот", "2",
             "0=тысяч;1=тысяча;4=тысячи;20=тысяч", "0=миллионов;1=миллион;4=миллиона;20=миллионов");
    return t;
}

// Returns null for a language without a table, which the callers turn into an empty string. The
// hash is never changed after it is built, so the pointers and the string views taken from its
// entries stay valid.
const WordTable* table(int lcid) {
    static const QHash<int, WordTable> tables = {
        {1033, english()},   {1029, czech()},   {1038, hungarian()}, {1045, polish()},
        {1058, ukrainian()}, {1049, russian()}, {1031, german()},
    };
    const auto it = tables.constFind(lcid);
    return it == tables.constEnd() ? nullptr : &it.value();
}

// The word of the first item "n=word" whose n is at least Value.
QString wordForValue(QStringView list, int value) {
    // The items must be in ascending order, as the first threshold that is large enough wins. With
    // "1=milion;4=miliony;999=milionů", 1 gives "milion", 3 gives "miliony" and 5 gives "milionů".
    for (QStringView item : list.split(QLatin1Char(';'))) {
        const qsizetype eq = item.indexOf(QLatin1Char('='));
        // Skips the empty item that a leading semicolon leaves once the "#" or the bracketed part
        // has been cut off.
        if (eq < 0) continue;
        bool ok = false;
        const int n = item.left(eq).toInt(&ok);
        if (ok && n >= value) return item.mid(eq + 1).toString();
    }
    // A value above the last threshold has no word.
    return QString();
}

// Words for a group of 0-999, without its scale word. A group of 0 gives an empty string, which is
// how AmountInWords knows to leave it out. The scale only selects the form of the last one or two
// digits.
QString tripletWords(int value, int scale, int lcid, const QString& separator) {
    if (value < 100) return NumberWordForm(value, scale, lcid, false);
    QString words = HundredsWord(value / 100, lcid);
    const QString rest = NumberWordForm(value % 100, scale, lcid, false);
    // Round hundreds have no rest, and without this test they would end in a stray separator.
    if (!rest.isEmpty()) words += separator + rest;
    return words;
}

QString upperFirst(QString text) {
    // Indexing an empty string is invalid, hence the test.
    if (!text.isEmpty()) text[0] = text.at(0).toUpper();
    return text;
}

// As splitAmount returns it, whole is not negative and hundredths is within 0-99.
struct SplitAmount {
    qint64 whole = 0;
    int hundredths = 0;
};

// The magnitude's integer part and its hundredths, rounded as the run-time
// library rounds (half to even). Amounts from Limit on are refused: the tables
// have scale words up to millions only. Hundredths that round up to 100 carry into the
// integer part, so 1.996 is two units rather than one.
SplitAmount splitAmount(double amount, double limit) {
    const double magnitude = std::fabs(amount);
    // This has to come before the conversion to qint64, which is undefined for NaN, infinity or a
    // value out of range.
    if (!std::isfinite(magnitude) || magnitude >= limit)
        throw kvp::Exception(QStringLiteral("Amount %1 is out of the range of amounts in words")
                                 .arg(QString::number(amount, 'f', 2)));
    SplitAmount s;
    const double whole = std::trunc(magnitude);
    s.whole = qint64(whole);
    // nearbyint follows the current rounding mode, by default half to even: 0.125 gives 12 and
    // 0.375 gives 38.
    s.hundredths = int(std::nearbyint((magnitude - whole) * 100));
    if (s.hundredths >= 100) {
        ++s.whole;
        s.hundredths -= 100;
    }
    return s;
}

QString czechUnit(int digit) {
    static const QStringList units = split("jedna,dva,tři,čtyři,pět,šest,sedm,osm,devět");
    return digit >= 1 && digit <= 9 ? units.at(digit - 1) : QString();
}

} // namespace

// The form matters only for entries that start with "#". Zero is empty unless forced, so that
// empty groups vanish while a digit or an amount of zero can still be spoken.
QString NumberWordForm(int index, int form, int lcid, bool force) {
    const WordTable* t = table(lcid);
    if (!t || index < 0 || index > 99 || (index == 0 && !force)) return QString();
    const QString& entry = (*t)[index];
    if (!entry.startsWith(QLatin1Char('#'))) return entry;
    return wordForValue(QStringView(entry).mid(1), form);
}

QString HundredsWord(int hundreds, int lcid) {
    const WordTable* t = table(lcid);
    if (!t || hundreds < 1 || hundreds > 9) return QString();
    return (*t)[kHundreds + hundreds];
}

// The form of "thousand" (scale 1) or "million" (scale 2) that agrees with number, the group's
// value of 0-999. A group of 0 has no scale word.
QString ScaleWord(int number, int scale, int lcid) {
    const WordTable* t = table(lcid);
    if (!t || number == 0 || scale < 1 || scale > 2) return QString();
    const QString& rule = (*t)[kRule];
    const QStringView list = (*t)[kRule + scale];
    if (rule == QLatin1String("2")) {
        // Below 20 the last two digits decide, above that the last one. In the Russian list 21
        // becomes 1 and gives "тысяча", 112 becomes 12 and gives "тысяч", and 100 becomes 0 and
        // also gives "тысяч".
        const int v = number % 100 < 20 ? number % 100 : number % 10;
        return wordForValue(list, v);
    }
    if (rule == QLatin1String("3")) {
        // "[n=word];rest": the bracketed word for exactly n, else the rest by the last digit.
        const qsizetype close = list.indexOf(QLatin1Char(']'));
        if (list.startsWith(QLatin1Char('[')) && close > 0) {
            const QStringView first = list.mid(1, close - 1);
            const qsizetype eq = first.indexOf(QLatin1Char('='));
            if (eq > 0 && first.left(eq).toInt() == number) return first.mid(eq + 1).toString();
            return wordForValue(list.mid(close + 1), number % 10);
        }
    }
    // Rule "1" compares the whole group value, so in Czech 2 gives "tisíce" but 22 gives "tisíc".
    return wordForValue(list, number);
}

QString AmountInWords(int lcid, const QString& separator, const QString& unitName, double amount,
                      const QString& subUnitName, bool digitByDigit) {
    // Digit by digit needs no scale words; up to 10^15 the hundredths are exact.
    const SplitAmount a = splitAmount(amount, digitByDigit ? 1e15 : 1e9);
    QString text;
    if (digitByDigit) {
        // Digits come off from the right and each word is put in front, so the name goes with the
        // first one taken. In English with a space as separator, 12.45 grows from "five cents" to
        // "four five cents", then "two dollars four five cents", then "one two dollars four five
        // cents".
        for (int h = a.hundredths; h > 0; h /= 10) {
            // Forced, so that a zero inside the number is spoken: 105 reads "one zero five".
            const QString word = NumberWordForm(h % 10, 0, lcid, true);
            text = text.isEmpty() ? word + QLatin1Char(' ') + subUnitName : word + separator + text;
        }
        bool first = true;
        for (qint64 w = a.whole; w > 0; w /= 10) {
            const QString word = NumberWordForm(int(w % 10), 0, lcid, true);
            if (first) {
                const QString unit = word + QLatin1Char(' ') + unitName;
                text = text.isEmpty() ? unit : unit + QLatin1Char(' ') + text;
                first = false;
            } else {
                text = word + separator + text;
            }
        }
        return upperFirst(text);
    }

    if (a.whole == 0) {
        // No integer words: the zero word and the unit name, not a leading separator.
        text = NumberWordForm(0, 0, lcid, true) + separator + unitName;
    } else {
        const QString units = tripletWords(int(a.whole % 1000), 0, lcid, separator);
        // An empty units group still needs the unit name: 2000 starts as just the name, and "two
        // thousand" is put in front of it below.
        text = units.isEmpty() ? unitName : units + separator + unitName;
        qint64 rest = a.whole / 1000;
        for (int scale = 1; scale <= 2 && rest > 0; ++scale, rest /= 1000) {
            const int triplet = int(rest % 1000);
            // The same scale picks the gender of the numeral here and the scale word below, so in
            // Russian 2000 gives "две тысячи" and 2000000 gives "два миллиона".
            const QString words = tripletWords(triplet, scale, lcid, separator);
            if (!words.isEmpty())
                text = words + separator + ScaleWord(triplet, scale, lcid) + separator + text;
        }
    }
    // Form -1 marks the hundredths, whose gender can differ from that of the main unit.
    if (a.hundredths > 0 && a.hundredths < 100)
        text += separator + tripletWords(a.hundredths, -1, lcid, separator) + separator + subUnitName;
    return upperFirst(text);
}

// Chooses the noun by the same last-digits reduction as rule "2" in ScaleWord: 1 and 21 give
// "рубль", 3 gives "рубля", 11 and 0 give "рублей".
QString RoubleWordForm(int value, bool kopeck) {
    static const QString roubles = QStringLiteral("0=рублей;1=рубль;4=рубля;20=рублей");
    static const QString kopecks = QStringLiteral("0=копеек;1=копейка;4=копейки;20=копеек");
    value = std::abs(value);
    const int v = value % 100 < 20 ? value % 100 : value % 10;
    return wordForValue(kopeck ? kopecks : roubles, v);
}

QString RoubleAmountInWords(const QString& separator, double amount) {
    // Split here as well as in AmountInWords, with the same limit, so the nouns agree with the
    // rounded figures: 1.996 is spoken as 2 and takes "рубля".
    const SplitAmount a = splitAmount(amount, 1e9);
    // The remainder by 1000 keeps the last two digits, which are all that the choice of noun
    // depends on.
    return AmountInWords(1049, separator, RoubleWordForm(int(a.whole % 1000), false), amount,
                         RoubleWordForm(a.hundredths, true), false);
}

// Handles 1 to 999999999 and returns an empty string for anything else. For example, 1012 gives
// "jeden", "tisíc" and "dvanáct", joined as "jedentisícdvanáct".
QString NumberToCzechWords(int number) {
    if (number < 1 || number > 999999999) return QString();
    const QString digits = QString::number(number);
    const int length = int(digits.size());
    const bool belowMillion = number < 1000000;
    const int thousandsTriplet = (number / 1000) % 1000;
    QString text;
    // Set at a tens digit of 1, whose word already includes the units digit. The units step then
    // adds only the scale word and clears the flag for the next group.
    bool teen = false;
    for (int i = 0; i < length; ++i) {
        const int d = digits.at(i).unicode() - '0';
        const int place = length - 1 - i; // 0 the last digit
        const int group = place / 3;      // 0 units, 1 thousands, 2 millions
        switch (place % 3) {
        case 2: // hundreds
            if (d == 1)
                text += QStringLiteral("jednosto");
            else if (d == 2)
                text += QStringLiteral("dvěstě");
            else if (d == 3 || d == 4)
                text += czechUnit(d) + QStringLiteral("sta");
            else if (d >= 5)
                text += czechUnit(d) + QStringLiteral("set");
            break;
        case 1: // tens
            teen = d == 1;
            if (teen) {
                // Indexed by the units digit and holding only the irregular words. A null entry
                // means the unit plus "náct", as in "dvanáct"; 11 is handled before the lookup.
                static const std::array<const char*, 10> teens = {"deset",   nullptr,     nullptr, nullptr,
                                                                  "čtrnáct", "patnáct",   nullptr, nullptr,
                                                                  nullptr,   "devatenáct"};
                // A tens digit always has a units digit after it, so i + 1 is within the string.
                const int next = digits.at(i + 1).unicode() - '0';
                text += next == 1     ? QStringLiteral("jedenáct")
                        : teens[next] ? QString::fromUtf8(teens[next])
                                      : czechUnit(next) + QStringLiteral("náct");
            } else if (d >= 2 && d <= 4) {
                text += czechUnit(d) + QStringLiteral("cet");
            } else if (d == 5) {
                text += QStringLiteral("padesát");
            } else if (d == 6) {
                text += QStringLiteral("šedesát");
            } else if (d == 7 || d == 8) {
                text += czechUnit(d) + QStringLiteral("desát");
            } else if (d == 9) {
                text += QStringLiteral("devadesát");
            }
            break;
        default: // units, then the scale word of the group
            if (!teen && d == 1)
                text += group == 0 ? QStringLiteral("jedna") : QStringLiteral("jeden");
            else if (!teen && d > 1)
                text += czechUnit(d);
            // The scale word is added at the units digit even when that digit is 0, since the
            // group's earlier digits may not be. An all-zero thousands group is left out: 2000000
            // gives "dvamiliony".
            if (group == 1) {
                if (!teen && d >= 2 && d <= 4)
                    text += QStringLiteral("tisíce");
                else if (belowMillion || thousandsTriplet != 0)
                    text += QStringLiteral("tisíc");
            } else if (group == 2) {
                // No test for an empty group is needed, as the millions digits are the leading
                // ones and so never all zero.
                text += teen || d > 4 || d == 0 ? QStringLiteral("milionů")
                        : d == 1                ? QStringLiteral("milion")
                                                : QStringLiteral("miliony");
            }
            teen = false;
            break;
        }
    }
    return text;
}

} // namespace kv
