// Typed value text and the compact date-time.
#include "core/util/kvTypedText.h"

#include "core/util/kvFormat.h"
#include "core/util/kvTypes.h"
#include "core/util/kvVariants.h"

#include <limits>
#include <QLocale>

namespace kv {

namespace {

QString invalidInteger(const QString& AText) {
    return QStringLiteral("'%1' is not a valid integer value").arg(AText);
}
QString invalidFloat(const QString& AText) {
    return QStringLiteral("'%1' is not a valid floating point value").arg(AText);
}

// Delphi's StrToInt: leading blanks, a sign, decimal or "$"/"0x" hexadecimal
// digits. Values beyond 32 bits (an Int64 written as typed text) stay 64-bit
// rather than failing to read back.
QVariant strToInt(const QString& AText) {
    QString s = AText;
    // Blanks and the sign are taken off a copy, so the error message can still quote the text as
    // it was given.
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
    // The character after sign and prefix has to be a letter or digit, which sends an empty text,
    // "-", "- 5" and "$-1" to the error.
    bool ok = !s.isEmpty() && s.at(0).isLetterOrNumber();
    const quint64 magnitude = ok ? s.toULongLong(&ok, base) : 0;
    // The negative side reaches one further than the positive one, so -9223372036854775808 is
    // still read while the same digits without the sign are refused.
    if (!ok || magnitude > quint64(std::numeric_limits<qint64>::max()) + (negative ? 1 : 0))
        throw kvp::Exception(invalidInteger(AText));
    // The subtraction is done unsigned, where it wraps; negating the lowest 64-bit value as a
    // signed number would overflow.
    const qint64 value = negative ? qint64(0 - magnitude) : qint64(magnitude);
    if (value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max())
        return QVariant(int(value));
    // Unsigned hexadecimal texts that fill 32 bits are taken as a bit pattern: "$80000000" gives
    // the int -2147483648, while decimal 2147483648 stays a qint64.
    if (base == 16 && !negative && magnitude <= std::numeric_limits<quint32>::max())
        return QVariant(int(qint32(quint32(magnitude)))); // "$FFFFFFFF" is -1 as there
    return QVariant(value);
}

// Reads one date or time field. A value that strToInt could only return as 64-bit is refused here
// instead of being cut down to an int.
int strToInt32(const QString& AText) {
    const QVariant v = strToInt(AText);
    if (v.typeId() != QMetaType::Int) throw kvp::Exception(invalidInteger(AText));
    return v.toInt();
}

// Delphi's StrToFloat with the decimal point: blanks around, no thousands separators.
double strToFloat(const QString& AText, const QString& AShownText) {
    bool ok = false;
    const QString s = AText.trimmed();
    // For a blank text ok stays false, so it raises the error and the 0 is never returned.
    const double value = s.isEmpty() ? 0 : QLocale::c().toDouble(s, &ok);
    if (!ok) throw kvp::Exception(invalidFloat(AShownText));
    return value;
}

using kvp::isFloatType;
using kvp::isIntegerType;

} // namespace

QString VarToTypedText(const QVariant& AValue) {
    // A QObject pointer has no meaning outside its own process, so it is written as having no
    // value.
    if (VarIsClear(AValue) || AValue.typeId() == QMetaType::QObjectStar) return QStringLiteral("(n)");
    const int type = AValue.typeId();
    if (isIntegerType(type)) return QStringLiteral("(i)") + VarToStr(AValue);
    // The point becomes a comma, so 1.5 is written as "(f)1,5"; TypedTextToVar swaps it back
    // before converting.
    if (isFloatType(type))
        return QStringLiteral("(f)") + FloatToText(AValue.toDouble(), FloatFormat::General, 15, 0)
                                           .replace(QLatin1Char('.'), QLatin1Char(','));
    if (type == QMetaType::QDateTime)
        return QStringLiteral("(d)") + FormatDateTimeCompact(AValue.toDateTime());
    // A plain date is written with the time at which its day starts and reads back as a QDateTime,
    // not as a QDate.
    if (type == QMetaType::QDate)
        return QStringLiteral("(d)") + FormatDateTimeCompact(AValue.toDate().startOfDay());
    if (type == QMetaType::Bool) return AValue.toBool() ? QStringLiteral("(b)1") : QStringLiteral("(b)0");
    return VarToStr(AValue);
}

QVariant TypedTextToVar(const QString& AText) {
    // The prefix is matched in lower case, so "(I)5" is read like "(i)5".
    const QString prefix = AText.left(3).toLower();
    const QString rest = AText.mid(3);
    // Any text other than exactly "1" gives false, "(b)true" included.
    if (prefix == QLatin1String("(b)")) return QVariant(rest == QLatin1String("1"));
    if (prefix == QLatin1String("(d)")) return QVariant(ParseDateTimeCompact(rest));
    if (prefix == QLatin1String("(f)")) {
        // Written with a decimal comma whatever the writer's locale; read the same way.
        QString number = rest;
        number.replace(QLatin1Char(','), QLatin1Char('.'));
        // The second argument is the text before the comma was swapped, so an error shows what was
        // really received.
        return QVariant(strToFloat(number, rest));
    }
    if (prefix == QLatin1String("(i)")) return strToInt(rest);
    if (prefix == QLatin1String("(n)")) return Null();
    // The whole text is returned, including any bracketed start that is not a known prefix.
    return QVariant(AText);
}

// --- The compact date-time ---

QString FormatDateTimeCompact(const QDateTime& AValue) {
    // Milliseconds and time zone are not written, so they are lost on the way through the text.
    return AValue.toString(QStringLiteral("yyyyMMddHHmmss"));
}

QDateTime ParseDateTimeCompact(const QString& AText) {
    // "240305143000" has 12 characters and becomes "20240305143000". Characters after the
    // fourteenth are not looked at.
    const QString s = AText.size() < 14 ? QStringLiteral("20") + AText : AText;
    const int year = strToInt32(s.mid(0, 4));
    const int month = strToInt32(s.mid(4, 2));
    // A field that the text does not reach is empty and raises the integer error, so a date
    // without its time is refused.
    const int day = strToInt32(s.mid(6, 2));
    const int hour = strToInt32(s.mid(8, 2));
    const int minute = strToInt32(s.mid(10, 2));
    const int second = strToInt32(s.mid(12, 2));
    // Checked before building the result, because QDate would otherwise silently become an invalid
    // date; 30 February ends here.
    if (year < 1 || year > 9999 || !QDate::isValid(year, month, day))
        throw kvp::Exception(QStringLiteral("Invalid argument to date encode"));
    if (!QTime::isValid(hour, minute, second))
        throw kvp::Exception(QStringLiteral("Invalid argument to time encode"));
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second));
}

} // namespace kv
