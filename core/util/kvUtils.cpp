// Text, SQL literal, identifier, Variant, typed-text and date routines.
#include "core/util/kvUtils.h"

#include "core/util/kvFormat.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <QLocale>
#include <QRegularExpression>
#include <QUuid>

namespace kv {

namespace {

QString invalidInteger(const QString& text) {
    return QStringLiteral("'%1' is not a valid integer value").arg(text);
}
QString invalidFloat(const QString& text) {
    return QStringLiteral("'%1' is not a valid floating point value").arg(text);
}

// Delphi's StrToInt: leading blanks, a sign, decimal or "$"/"0x" hexadecimal
// digits. Values beyond 32 bits (an Int64 written as typed text) stay 64-bit
// rather than failing to read back.
QVariant strToInt(const QString& text) {
    // The text is consumed from the front in a fixed order: blanks, one sign, then the base
    // prefix. "-$1F" therefore reads as -31, while "$-1F" is refused.
    QString s = text;
    while (!s.isEmpty() && s.at(0) == QLatin1Char(' '))
        s.remove(0, 1);
    bool negative = false;
    if (!s.isEmpty() && (s.at(0) == QLatin1Char('-') || s.at(0) == QLatin1Char('+'))) {
        negative = s.at(0) == QLatin1Char('-');
        s.remove(0, 1);
    }
    int base = 10;
    if (s.startsWith(QLatin1Char('$'))) {
        base = 16;
        s.remove(0, 1);
    } else if (s.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16;
        s.remove(0, 2);
    }
    // The first character left must be a letter or digit. Without this test a second sign, as in
    // "+-5", would reach the conversion, which understands signs itself.
    bool ok = !s.isEmpty() && s.at(0).isLetterOrNumber();
    const quint64 magnitude = ok ? s.toULongLong(&ok, base) : 0;
    // The negative side reaches one further than the positive: 9223372036854775808 is accepted
    // only behind a minus sign.
    if (!ok || magnitude > quint64(std::numeric_limits<qint64>::max()) + (negative ? 1 : 0))
        throw kvp::Exception(invalidInteger(text));
    // The negation is done on the unsigned number, where wrapping is defined, so the lowest 64-bit
    // value comes out without a signed overflow.
    const qint64 value = negative ? qint64(0 - magnitude) : qint64(magnitude);
    if (value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max())
        return QVariant(int(value));
    // Unsigned hexadecimal from 80000000 to FFFFFFFF wraps into the negative 32-bit range, so
    // "$80000000" gives -2147483648. The same magnitude in decimal stays a positive 64-bit value.
    if (base == 16 && !negative && magnitude <= std::numeric_limits<quint32>::max())
        return QVariant(int(qint32(quint32(magnitude)))); // "$FFFFFFFF" is -1 as there
    return QVariant(value);
}

int strToInt32(const QString& text) {
    const QVariant v = strToInt(text);
    // strToInt narrows whatever fits to int, so another type here means the number is beyond 32
    // bits.
    if (v.typeId() != QMetaType::Int) throw kvp::Exception(invalidInteger(text));
    return v.toInt();
}

// Delphi's StrToFloat with the decimal point: blanks around, no thousands separators.
double strToFloat(const QString& text, const QString& shownText) {
    bool ok = false;
    const QString s = text.trimmed();
    // An empty text skips the conversion and leaves ok false, so it raises the error below instead
    // of reading as 0.
    const double value = s.isEmpty() ? 0 : QLocale::c().toDouble(s, &ok);
    // The message shows shownText, which lets a caller that rewrote the decimal sign report the
    // text as it was received.
    if (!ok) throw kvp::Exception(invalidFloat(shownText));
    return value;
}

using kvp::isFloatType;
using kvp::isIntegerType;

bool isStringType(int typeId) {
    return typeId == QMetaType::QString || typeId == QMetaType::QChar || typeId == QMetaType::QByteArray;
}

// A wall-clock date-time as milliseconds, ignoring time zones and DST as the
// program's date arithmetic always has (an invalid value is day 0, 1899-12-30).
qint64 wallClockMsecs(const QDateTime& dt) {
    static const qint64 day0 = QDate(1899, 12, 30).toJulianDay();
    if (!dt.isValid()) return day0 * 86400000LL;
    // Each calendar day counts as exactly 86400000 ms, so 00:00 on two successive days is 24 hours
    // apart even when the clock changes between them.
    return dt.date().toJulianDay() * 86400000LL + dt.time().msecsSinceStartOfDay();
}

// Delphi's Trim: every character up to the blank counts as blank.
QString trimControl(const QString& text) {
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && text.at(start).unicode() <= ' ')
        ++start;
    // The start bound stops this loop on a text of blanks only: both indexes meet at the end and
    // the result is empty.
    while (end > start && text.at(end - 1).unicode() <= ' ')
        --end;
    return text.mid(start, end - start);
}

} // namespace

// --- SQL literals ---

QString VarToQuotedSQL(const QVariant& value) {
    const QString text = VarToStr(value);
    // Null, Unassigned and the empty text meet here, since VarToStr gives an empty text for the
    // first two. Other values, numbers included, are written as quoted text: 5 becomes '5' and
    // it's becomes 'it''s'.
    if (text.isEmpty()) return QStringLiteral("NULL");
    return QuoteString(text, true, true, QStringLiteral("'"), true);
}

QString VarToSQLNumber(const QVariant& value) {
    QString text = FormatVarDef(value, QStringLiteral("NULL"), QStringLiteral("%s"));
    // The comma must be replaced before the pattern test, which knows only the point. "1,5"
    // becomes 1.5, but "1,234.5" becomes "1.234.5" and is refused.
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    if (text == QLatin1String("NULL")) return text;
    // The text goes into SQL unquoted: only a plain number may pass.
    static const QRegularExpression number(
        QStringLiteral("^\\s*[-+]?(\\d+\\.?\\d*|\\.\\d+)([eE][-+]?\\d+)?\\s*$"));
    if (!number.match(text).hasMatch()) throw kvp::Exception(invalidFloat(VarToStr(value)));
    return text.trimmed();
}

QString QuoteString(const QString& text, bool doubleInner, bool quoteEmpty, const QString& quote,
                    bool addQuotes) {
    QString result = text;
    // Inner quotes are doubled before the outer ones are added, otherwise the enclosing pair would
    // be doubled too. A quote of more than one character is never doubled, only put around the
    // text.
    if (doubleInner && quote.size() == 1) result.replace(quote, quote + quote);
    if (addQuotes && (quoteEmpty || !text.isEmpty())) result = quote + result + quote;
    return result;
}

QString FormatVarDef(const QVariant& value, const QString& defaultText, const QString& fmt) {
    if (VarIsNull(value)) return defaultText;
    const QString text = VarToStr(value);
    // Unassigned has an empty text and so gets the default here, although the Null test above does
    // not cover it.
    if (text.isEmpty()) return defaultText;
    return Format(fmt, QVariantList{text});
}

// --- Identifiers ---

QString GuidWithoutDashes() {
    // Id128 leaves out braces and dashes but writes lower-case digits, hence the upper-casing.
    return QUuid::createUuid().toString(QUuid::Id128).toUpper();
}

QString StrToIdentifier(const QString& text) {
    QString result;
    // One extra place is reserved for the underscore that may be put in front.
    result.reserve(text.size() + 1);
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Plain ASCII ranges are tested because the Unicode letter tests would also keep accented
        // letters. "é 1a" is reduced to "1a" and then becomes "_1a".
        if ((u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '_')
            result += c;
    }
    if (result.isEmpty()) return QStringLiteral("_");
    if (result.at(0).unicode() <= '9' && result.at(0).unicode() >= '0') result.prepend(QLatin1Char('_'));
    return result;
}

QString WideToIdentifier(const QString& text) {
    return StrToIdentifier(text);
}

// --- Strings and tokens ---

QString GetToken(const QString& text, int index, QChar separator) {
    if (index < 0) return QString();
    qsizetype start = 0;
    // Each round moves start behind one more separator. For "a;b;c" and index 1, start becomes 2
    // and the next separator is at 3, which gives "b". Running out of separators means there is no
    // such token.
    for (int i = 0; i < index; ++i) {
        start = text.indexOf(separator, start);
        if (start < 0) return QString();
        ++start;
    }
    const qsizetype end = text.indexOf(separator, start);
    return end < 0 ? text.mid(start) : text.mid(start, end - start);
}

int TokenCount(const QString& text, QChar separator) {
    // Empty tokens count as well: "a;" has two, and GetToken returns an empty text for index 1.
    return text.isEmpty() ? 0 : int(text.count(separator)) + 1;
}

QString TakeCharsInSet(const QString& text, int& pos, const QString& chars) {
    // A position below 1 is read as 1. p stays 1-based like pos, so the character it stands for is
    // at p - 1.
    const int start = std::max(pos, 1);
    int p = start;
    while (p <= text.size() && chars.contains(text.at(p - 1)))
        ++p;
    // With "123abc", pos 1 and the digits as chars, the result is "123" and pos becomes 4. A pos
    // behind the end of the text stays where it is and the result is empty.
    pos = std::max(pos, p);
    return text.mid(start - 1, p - start);
}

QString TrimLeftSet(const QString& text, const QString& chars) {
    qsizetype i = 0;
    while (i < text.size() && chars.contains(text.at(i)))
        ++i;
    return text.mid(i);
}

QString TrimRightSet(const QString& text, const QString& chars) {
    qsizetype n = text.size();
    while (n > 0 && chars.contains(text.at(n - 1)))
        --n;
    return text.left(n);
}

QString TrimSet(const QString& text, const QString& chars) {
    return TrimRightSet(TrimLeftSet(text, chars), chars);
}

QString CommonTextPrefix(const QString& text, const QString& other) {
    qsizetype n = std::min(text.size(), other.size());
    // The longest possible prefix is tried first and shortened one character at a time. "Order12"
    // and "ORDER99" meet at five characters, and the result "Order" keeps the case of the first
    // text.
    while (n > 0 && QStringView(text).left(n).compare(QStringView(other).left(n), Qt::CaseInsensitive) != 0)
        --n;
    return text.left(n);
}

QString FillString(QChar ch, int count) {
    return count <= 0 ? QString() : QString(count, ch);
}

QString PadString(const QString& text, int length, QChar padChar, bool padLeft) {
    if (length <= 0) return QString();
    const QChar pad = padChar.isNull() ? QLatin1Char(' ') : padChar;
    // The justify calls only lengthen a text, so it is cut first to make the result exactly length
    // characters. "7" padded on the left to 3 with "0" gives "007", and "abcdef" cut to 4 gives
    // "abcd".
    const QString cut = text.left(length);
    return padLeft ? cut.rightJustified(length, pad) : cut.leftJustified(length, pad);
}

bool TextToBool(const char* text) {
    if (!text) return false;
    // strchr also finds the terminating zero of its search string. Without the test of text[0] an
    // empty text would count as found and read as false.
    return !(text[0] && std::strchr("0FNfn", text[0]));
}

bool TextToBool(const QString& text) {
    // A null QString is also empty, so this test has to come before the next one for the two to
    // give different answers.
    if (text.isNull()) return false;
    if (text.isEmpty()) return true;
    const char16_t c = text.at(0).unicode();
    return !(c == '0' || c == 'F' || c == 'N' || c == 'f' || c == 'n');
}

QString IncludeTrailingChar(const QString& text, QChar ch) {
    return text.endsWith(ch) ? text : text + ch;
}

QString ToFileName(const QString& text) {
    QString result = trimControl(text);
    // Characters are replaced one for one in place, so the length after trimming does not change:
    // "a/b:c" becomes "a_b_c".
    for (QChar& c : result) {
        switch (c.unicode()) {
        case '"':
        case '/':
        case ':':
        case '<':
        case '>':
        case '\\':
        case '|':
            c = QLatin1Char('_');
            break;
        default:
            break;
        }
    }
    return result;
}

// --- Variants ---

QString VarToStr(const QVariant& value) {
    return VarToText(value);
}

QVariant VarNz(const QVariant& value, const QVariant& defaultValue) {
    return VarIsNull(value) ? defaultValue : value;
}

bool VarToBoolDef(const QVariant& value, bool defaultValue) {
    if (VarIsNull(value)) return defaultValue;
    // An Unassigned value is false whatever the default is; only Null takes the default.
    if (!value.isValid()) return false;
    const int type = value.typeId();
    if (type == QMetaType::Bool) return value.toBool();
    if (isIntegerType(type) || isFloatType(type)) return value.toDouble() != 0;
    if (isStringType(type)) {
        const QString s = value.toString().trimmed();
        if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return true;
        if (s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) return false;
        bool ok = false;
        // Texts other than the two words must read as a number: "-1" is true, "0.0" is false, and
        // "yes" or an empty text falls through to the exception.
        const double d = QLocale::c().toDouble(s, &ok);
        if (ok) return d != 0;
    }
    throw kvp::Exception(QStringLiteral("Could not convert variant of type (%1) into type (Boolean)")
                             .arg(QString::fromLatin1(value.typeName())));
}

bool VarSameValue(const QVariant& a, const QVariant& b) {
    // Unassigned is settled before Null, so the two are never equal to each other and the
    // comparisons below see only real values.
    if (VarIsEmpty(a) || VarIsEmpty(b)) return VarIsEmpty(a) && VarIsEmpty(b);
    if (VarIsNull(a) || VarIsNull(b)) return VarIsNull(a) && VarIsNull(b);
    const int ta = a.typeId();
    const int tb = b.typeId();
    const bool numA = isIntegerType(ta) || isFloatType(ta) || ta == QMetaType::Bool;
    const bool numB = isIntegerType(tb) || isFloatType(tb) || tb == QMetaType::Bool;
    if (numA != numB && (isStringType(ta) || isStringType(tb))) {
        // A text compared with a number is read as a number, as Variants do.
        bool ok = false;
        const double d = QLocale::c().toDouble((numA ? b : a).toString().trimmed(), &ok);
        // "1.50" equals 1.5, while "abc" differs from every number, 0 included, because ok must
        // hold as well.
        return ok && d == (numA ? a : b).toDouble();
    }
    // Integers are compared without going through double, which cannot tell 9007199254740993 from
    // 9007199254740992.
    if (isIntegerType(ta) && isIntegerType(tb)) return a == b;
    // Booleans take part as 1 and 0, so true equals 1.
    if (numA && numB) return a.toDouble() == b.toDouble();
    return a == b;
}

// --- Typed value text ---

QString VarToTypedText(const QVariant& value) {
    if (VarIsClear(value) || value.typeId() == QMetaType::QObjectStar) return QStringLiteral("(n)");
    const int type = value.typeId();
    if (isIntegerType(type)) return QStringLiteral("(i)") + VarToStr(value);
    // At most 15 significant digits are written, then the point becomes a comma: 1.5 gives
    // "(f)1,5".
    if (isFloatType(type))
        return QStringLiteral("(f)") + FloatToText(value.toDouble(), FloatFormat::General, 15, 0)
                                           .replace(QLatin1Char('.'), QLatin1Char(','));
    if (type == QMetaType::QDateTime)
        return QStringLiteral("(d)") + FormatDateTimeCompact(value.toDateTime());
    // A date without a time is written as the start of its day, so it reads back as a date-time.
    if (type == QMetaType::QDate)
        return QStringLiteral("(d)") + FormatDateTimeCompact(value.toDate().startOfDay());
    if (type == QMetaType::Bool) return value.toBool() ? QStringLiteral("(b)1") : QStringLiteral("(b)0");
    return VarToStr(value);
}

QVariant TypedTextToVar(const QString& text) {
    // The prefix is matched without regard to case, so "(I)5" is read like "(i)5".
    const QString prefix = text.left(3).toLower();
    const QString rest = text.mid(3);
    if (prefix == QLatin1String("(b)")) return QVariant(rest == QLatin1String("1"));
    if (prefix == QLatin1String("(d)")) return QVariant(ParseDateTimeCompact(rest));
    if (prefix == QLatin1String("(f)")) {
        // Written with a decimal comma whatever the writer's locale; read the same way.
        QString number = rest;
        number.replace(QLatin1Char(','), QLatin1Char('.'));
        // The converted copy is parsed, but an error message shows the number with its comma.
        return QVariant(strToFloat(number, rest));
    }
    if (prefix == QLatin1String("(i)")) return strToInt(rest);
    if (prefix == QLatin1String("(n)")) return Null();
    return QVariant(text);
}

// --- Dates ---

QString FormatDateTimeCompact(const QDateTime& value) {
    // Milliseconds are dropped. An invalid date-time gives an empty text, which
    // ParseDateTimeCompact refuses.
    return value.toString(QStringLiteral("yyyyMMddHHmmss"));
}

QDateTime ParseDateTimeCompact(const QString& text) {
    // The century is only put in front, so "240305070809" becomes "20240305070809". A bare
    // "20240305" is refused: it turns into "2020240305", which has no digits left for the minute.
    const QString s = text.size() < 14 ? QStringLiteral("20") + text : text;
    const int year = strToInt32(s.mid(0, 4));
    const int month = strToInt32(s.mid(4, 2));
    const int day = strToInt32(s.mid(6, 2));
    const int hour = strToInt32(s.mid(8, 2));
    const int minute = strToInt32(s.mid(10, 2));
    const int second = strToInt32(s.mid(12, 2));
    // The parts are numbers by now but may still be out of range; month 13 or 30 February ends
    // here.
    if (year < 1 || year > 9999 || !QDate::isValid(year, month, day))
        throw kvp::Exception(QStringLiteral("Invalid argument to date encode"));
    if (!QTime::isValid(hour, minute, second))
        throw kvp::Exception(QStringLiteral("Invalid argument to time encode"));
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second));
}

bool TryParseDateYMD(const QString& text, QDate& date) {
    QString s = text;
    s.remove(QLatin1Char('-'));
    bool okY = false;
    bool okM = false;
    bool okD = false;
    // Dashes are gone by now, so the parts sit at fixed places and need leading zeros: "2024-3-5"
    // shrinks to "202435", has no day and gives false. The caller's date is written only on
    // success.
    const int year = s.mid(0, 4).toInt(&okY);
    const int month = s.mid(4, 2).toInt(&okM);
    const int day = s.mid(6, 2).toInt(&okD);
    if (!okY || !okM || !okD || year < 1 || year > 9999 || !QDate::isValid(year, month, day)) return false;
    date = QDate(year, month, day);
    return true;
}

int CompareDateTimePrec(int precision, const QDateTime& a, const QDateTime& b) {
    static constexpr qint64 unitMsecs[] = {1, 1000, 60000, 3600000};
    const qint64 diff = wallClockMsecs(a) - wallClockMsecs(b);
    // The distance counts, not the clock fields: at precision 2, 10:00:59 and 10:01:01 are equal,
    // while 10:00:00 and 10:01:00 are a full 60000 ms apart and are not. Equality is thus not
    // transitive, which rules this out as a sort order. A precision outside 0 to 3 never gives 0.
    if (precision >= 0 && precision <= 3 && std::abs(diff) < unitMsecs[precision]) return 0;
    return diff >= 0 ? 1 : -1;
}

} // namespace kv
