/*
 * Decides what an operator gives for two values of possibly different kinds, and converts values
 * from one kind to another. kindOf sorts a QVariant into one of eight kinds; unary and binary
 * choose a rule by kind and then convert the operands with toNumber, toInteger, toBoolean or
 * toDateTime. The order of the kind tests is part of the rules, with Null coming before Unassigned
 * and both before the conversions. Some helpers call back into binary, but with operands of a
 * simpler kind, so the recursion ends. An operation without a meaning throws EvalFailure.
 */
#include "platform/expr/ExprValues.h"
#include <cmath>
#include <limits>
#include <QLocale>
#include <QRegularExpression>

namespace kvexpr {
namespace {

// Day numbers count from 1899-12-30, the day 0 of the script language's dates.
constexpr qint64 kJulianDayOfDayZero = 2415019;
constexpr qint64 kMsPerDay = 86400000;

[[noreturn]] void failWith(const QString& message) {
    throw EvalFailure{message};
}

QString kindName(Kind k) {
    switch (k) {
    case Kind::Unassigned:
        return QStringLiteral("Unassigned");
    case Kind::Null:
        return QStringLiteral("Null");
    case Kind::Boolean:
        return QStringLiteral("Boolean");
    case Kind::Integer:
        return QStringLiteral("Integer");
    case Kind::Float:
        return QStringLiteral("Float");
    case Kind::Text:
        return QStringLiteral("Text");
    case Kind::Date:
        return QStringLiteral("Date");
    case Kind::DateTime:
        return QStringLiteral("DateTime");
    }
    return {};
}

[[noreturn]] void cannotConvert(Kind from, const char* to) {
    failWith(QStringLiteral("Cannot use a %1 value as %2").arg(kindName(from), QLatin1String(to)));
}

bool isDateKind(Kind k) {
    return k == Kind::Date || k == Kind::DateTime;
}
bool isNumberKind(Kind k) {
    return k == Kind::Integer || k == Kind::Float;
}

// Tries an integer first, then a float with ".", then the system's decimal separator. Whole
// numbers stay qint64, which keeps all their digits and lets later arithmetic remain in integers:
// "5" gives an Integer, "5.0" a Float.
std::optional<QVariant> parseNumber(const QString& text) {
    const QString s = text.trimmed();
    if (s.isEmpty()) return std::nullopt;
    bool ok = false;
    const qint64 n = s.toLongLong(&ok);
    if (ok) return QVariant(n);
    double d = s.toDouble(&ok);
    if (!ok) {
        QLocale system = QLocale::system();
        // Without this option a grouped text such as "1,234" could be read as 1234 on a system
        // that groups with commas.
        system.setNumberOptions(QLocale::RejectGroupSeparator);
        d = system.toDouble(s, &ok);
    }
    // Texts such as "inf" and "nan" convert with ok set; the finite test is what rejects them.
    if (!ok || !std::isfinite(d)) return std::nullopt;
    return QVariant(d);
}

// 1900-01-01 is day 2; dates before day 0 give negative numbers.
qint64 dayNumber(const QDate& d) {
    return d.toJulianDay() - kJulianDayOfDayZero;
}

// Milliseconds since day 0, the common measure of dates and times.
qint64 msSinceDayZero(const QDateTime& dt) {
    // Uses the calendar date and clock time as they stand, so daylight saving shifts do not enter:
    // noon on 1900-01-01 is 2.5 days.
    return dayNumber(dt.date()) * kMsPerDay + dt.time().msecsSinceStartOfDay();
}

QDateTime fromDayNumber(double days) {
    // Beyond the years 1 .. 9999 no date makes sense.
    if (!std::isfinite(days) || days < -693593.0 || days > 2958466.0)
        failWith(QStringLiteral("Date out of range"));
    // Rounding down, not towards zero, keeps the time of day from being negative: -1.25 splits
    // into day -2 and 0.75, which is 18:00 on 1899-12-28.
    double whole = std::floor(days);
    qint64 ms = std::llround((days - whole) * double(kMsPerDay));
    // Rounding to milliseconds can fill the whole day: 1.9999999999 gives 86400000 ms, which is no
    // valid QTime, so it becomes day 2 at 0:00.
    if (ms >= kMsPerDay) {
        whole += 1;
        ms -= kMsPerDay;
    }
    return QDateTime(QDate::fromJulianDay(qint64(whole) + kJulianDayOfDayZero),
                     QTime::fromMSecsSinceStartOfDay(int(ms)));
}

// The zero of the other operand's kind, for an Unassigned operand.
QVariant zeroLike(Kind other) {
    switch (other) {
    case Kind::Text:
        return QVariant(QString());
    case Kind::Boolean:
        return QVariant(false);
    default:
        return QVariant(qint64(0));
    }
}

int sign(qint64 v) {
    return v < 0 ? -1 : (v > 0 ? 1 : 0);
}
// Passes on the float results of binary arithmetic: 1E200 * 1E200 is infinite and raises an error
// here instead of spreading through the clause.
QVariant finite(double d) {
    if (!std::isfinite(d)) failWith(QStringLiteral("Floating point overflow"));
    return QVariant(d);
}
int sign(double v) {
    return v < 0 ? -1 : (v > 0 ? 1 : 0);
}

// Gives -1, 0 or 1. The first matching test decides, and a text takes the kind of the other side:
// "10" against 9 compares numbers and gives 1, while "10" against "9" compares texts and gives -1.
// A text that cannot be read as the other kind raises EvalFailure and does not count as merely
// unequal.
int compareValues(const QVariant& a, const QVariant& b) {
    const Kind ka = kindOf(a), kb = kindOf(b);
    if (ka == Kind::Null || kb == Kind::Null) return ka == kb ? 0 : (ka == Kind::Null ? -1 : 1);
    if (ka == Kind::Unassigned && kb == Kind::Unassigned) return 0;
    if (ka == Kind::Unassigned) return compareValues(zeroLike(kb), b);
    if (kb == Kind::Unassigned) return compareValues(a, zeroLike(ka));
    // The cast selects the qint64 overload of sign; a plain int would be ambiguous between the
    // two.
    if (ka == Kind::Text && kb == Kind::Text) return sign(qint64(a.toString().compare(b.toString())));
    if (isDateKind(ka) || isDateKind(kb))
        return sign(msSinceDayZero(toDateTime(a)) - msSinceDayZero(toDateTime(b)));
    // Numbers shrink to True or False here, so 5 = True holds.
    if (ka == Kind::Boolean || kb == Kind::Boolean) return int(toBoolean(a)) - int(toBoolean(b));
    const QVariant na = toNumber(a), nb = toNumber(b);
    // Integers are compared exactly; as doubles, 9007199254740993 and 9007199254740992 would be
    // equal.
    if (kindOf(na) == Kind::Integer && kindOf(nb) == Kind::Integer) {
        const qint64 x = na.toLongLong(), y = nb.toLongLong();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    return sign(na.toDouble() - nb.toDouble());
}

// Handles Add, Subtract and, as the default, Multiply. The builtins report overflow without
// undefined behaviour, and the operation is then repeated in doubles: 9223372036854775807 + 1
// gives a Float near 9.22E18.
QVariant integerOrFloat(Op op, qint64 a, qint64 b) {
    qint64 r = 0;
    bool overflow = false;
    switch (op) {
    case Op::Add:
        overflow = __builtin_add_overflow(a, b, &r);
        break;
    case Op::Subtract:
        overflow = __builtin_sub_overflow(a, b, &r);
        break;
    default:
        overflow = __builtin_mul_overflow(a, b, &r);
        break;
    }
    if (!overflow) return QVariant(r);
    const double x = double(a), y = double(b);
    return finite(op == Op::Add ? x + y : (op == Op::Subtract ? x - y : x * y));
}

// Expects at least one date operand and neither Null nor Unassigned, which binary has sorted out
// before.
QVariant dateArithmetic(Op op, const QVariant& a, const QVariant& b) {
    const Kind ka = kindOf(a), kb = kindOf(b);
    if (op == Op::Add || op == Op::Subtract) {
        if (isDateKind(ka) && !isDateKind(kb)) {
            const QVariant days = toNumber(b);
            const double shifted = toDouble(a) + (op == Op::Add ? 1 : -1) * days.toDouble();
            const QDateTime dt = fromDayNumber(shifted);
            // Only a Date moved by whole days stays a Date. A Date plus 1.5 becomes a DateTime at
            // noon of the next day, and a DateTime stays one even when moved by whole days.
            if (ka == Kind::Date && kindOf(days) == Kind::Integer) return QVariant(dt.date());
            return QVariant(dt);
        }
        // Turns "1 + date" into "date + 1". The swapped call takes the branch above, so this
        // recurses once.
        if (op == Op::Add && isDateKind(kb) && !isDateKind(ka)) return dateArithmetic(op, b, a);
        // Two Dates give an Integer: 2024-03-10 minus 2024-03-01 is 9. If either is a DateTime,
        // the last line gives a Float.
        if (op == Op::Subtract && ka == Kind::Date && kb == Kind::Date)
            return QVariant(dayNumber(a.toDate()) - dayNumber(b.toDate()));
    }
    // Both operands are plain numbers from here on, so binary cannot come back to this function.
    return binary(op, toNumber(a), toNumber(b));
}

// Works on bits if at least one side is a number and the other a number or text, otherwise on
// truth values. 6 and 3 is 2, and so is "6" and 3, but True and 6 is True because a Boolean takes
// part. Null on either side gives Null.
QVariant logic(Op op, const QVariant& a, const QVariant& b) {
    const Kind ka = kindOf(a), kb = kindOf(b);
    if (ka == Kind::Null || kb == Kind::Null) return nullValue();
    const bool numeric = (isNumberKind(ka) || ka == Kind::Text) && (isNumberKind(kb) || kb == Kind::Text) &&
                         !(ka == Kind::Text && kb == Kind::Text);
    if (numeric || (isNumberKind(ka) && isNumberKind(kb))) {
        const qint64 x = toInteger(a), y = toInteger(b);
        return QVariant(op == Op::And ? (x & y) : (op == Op::Or ? (x | y) : (x ^ y)));
    }
    const bool x = toBoolean(a), y = toBoolean(b);
    return QVariant(op == Op::And ? (x && y) : (op == Op::Or ? (x || y) : (x != y)));
}

} // namespace

QVariant nullValue() {
    // A valid QVariant that holds nullptr stands for Null, which keeps it apart from the invalid
    // QVariant that means Unassigned.
    return QVariant::fromValue(nullptr);
}

Kind kindOf(const QVariant& v) {
    if (!v.isValid()) return Kind::Unassigned;
    switch (v.typeId()) {
    case QMetaType::Nullptr:
        return Kind::Null;
    case QMetaType::Bool:
        return Kind::Boolean;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Char:
        return Kind::Integer;
    case QMetaType::ULongLong:
        // Values above the qint64 range count as Float, because toLongLong() could not hold them.
        return v.toULongLong() > quint64(std::numeric_limits<qint64>::max()) ? Kind::Float : Kind::Integer;
    case QMetaType::Double:
    case QMetaType::Float:
        return Kind::Float;
    case QMetaType::QString:
    case QMetaType::QChar:
        return Kind::Text;
    case QMetaType::QDate:
        return Kind::Date;
    case QMetaType::QDateTime:
        return Kind::DateTime;
    default:
        failWith(QStringLiteral("Values of type %1 are not supported").arg(QLatin1String(v.typeName())));
    }
}

// Reduces Qt's many number types to qint64 and double, the forms the arithmetic works with.
// Unsupported types throw from kindOf.
QVariant normalized(const QVariant& v) {
    switch (kindOf(v)) {
    case Kind::Integer:
        return QVariant(v.toLongLong());
    case Kind::Float:
        return QVariant(v.toDouble());
    case Kind::Text:
        return QVariant(v.toString());
    default:
        return v;
    }
}

QString floatText(double d) {
    // Whole numbers below 1E15 are written without exponent or decimal point, so 2.0 gives "2".
    // The bound also keeps the cast to qint64 in range.
    if (d == std::trunc(d) && std::fabs(d) < 1e15) return QString::number(qint64(d));
    // "1e+20" and "1e-05" are written "1E20" and "1E-5".
    static const QRegularExpression exponent(QStringLiteral("e\\+?(-?)0*(\\d)"));
    // Fifteen digits hide binary rounding: 0.1 + 0.2 is written "0.3".
    return QString::number(d, 'g', 15).replace(exponent, QStringLiteral("E\\1\\2"));
}

QString toText(const QVariant& v) {
    const Kind k = kindOf(v);
    switch (k) {
    case Kind::Unassigned:
        return QString();
    case Kind::Null:
        // Null has no text form and raises an error, whereas Unassigned gives an empty text.
        cannotConvert(k, "text");
    case Kind::Boolean:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case Kind::Integer:
        return QString::number(v.toLongLong());
    case Kind::Float:
        return floatText(v.toDouble());
    case Kind::Text:
        return v.toString();
    case Kind::Date:
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case Kind::DateTime:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    }
    return QString();
}

QVariant toNumber(const QVariant& v) {
    const Kind k = kindOf(v);
    switch (k) {
    case Kind::Unassigned:
        return QVariant(qint64(0));
    case Kind::Integer:
    case Kind::Float:
        return normalized(v);
    case Kind::Text:
        if (auto n = parseNumber(v.toString())) return *n;
        failWith(QStringLiteral("'%1' is not a valid number").arg(v.toString()));
    case Kind::Date:
        return QVariant(dayNumber(v.toDate()));
    case Kind::DateTime:
        // A DateTime is a Float even at midnight, while a Date is an Integer. Date arithmetic
        // relies on this difference to choose the kind of its result.
        return QVariant(double(msSinceDayZero(v.toDateTime())) / double(kMsPerDay));
    default:
        cannotConvert(k, "a number");
    }
}

double toDouble(const QVariant& v) {
    return toNumber(v).toDouble();
}

qint64 toInteger(const QVariant& v) {
    const QVariant n = toNumber(v);
    if (kindOf(n) == Kind::Integer) return n.toLongLong();
    // In the default rounding mode 2.5 becomes 2 and 3.5 becomes 4.
    const double r = std::nearbyint(n.toDouble());
    // The upper bound is exclusive because 2^63 itself does not fit in qint64. The negated form of
    // the test also catches NaN, for which every comparison is false.
    if (!(r >= -9.2233720368547758e18 && r < 9.2233720368547758e18))
        failWith(QStringLiteral("Number too large for an integer"));
    return qint64(r);
}

bool toBoolean(const QVariant& v) {
    const Kind k = kindOf(v);
    switch (k) {
    case Kind::Unassigned:
        return false;
    case Kind::Boolean:
        return v.toBool();
    case Kind::Integer:
    case Kind::Float:
        return v.toDouble() != 0;
    // The words are tried before numbers: "TRUE" gives True, "0" False and "2.5" True. Any other
    // text is an error, not False.
    case Kind::Text: {
        const QString s = v.toString().trimmed();
        if (s.compare(u"true", Qt::CaseInsensitive) == 0) return true;
        if (s.compare(u"false", Qt::CaseInsensitive) == 0) return false;
        if (auto n = parseNumber(s)) return n->toDouble() != 0;
        failWith(QStringLiteral("'%1' is not a valid boolean value").arg(v.toString()));
    }
    default:
        cannotConvert(k, "True or False");
    }
}

// Returns the first format that matches the whole trimmed text, so the order of the formats
// settles ambiguous texts: "3.4.2024" is 3 April even on a system that puts the month first.
std::optional<QDateTime> parseDateTime(const QString& text) {
    const QString s = text.trimmed();
    if (s.isEmpty()) return std::nullopt;
    QString systemFormat = QLocale::system().dateFormat(QLocale::ShortFormat);
    QStringList dateFormats{QStringLiteral("yyyy-MM-dd"), QStringLiteral("d.M.yyyy")};
    // A short format with a two-digit year also gets a four-digit variant, tried first, so a
    // system with "M/d/yy" accepts "3/4/2024" too.
    if (!systemFormat.contains(QStringLiteral("yyyy")))
        dateFormats << QString(systemFormat).replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
    dateFormats << systemFormat;
    static const QString timeFormats[] = {QString(), QStringLiteral(" h:mm"), QStringLiteral(" h:mm:ss"),
                                          QStringLiteral("Th:mm:ss")};
    for (const QString& df : dateFormats) {
        for (const QString& tf : timeFormats) {
            QDateTime dt = QDateTime::fromString(s, df + tf);
            if (!dt.isValid()) continue;
            // Two-digit years fall within fifty years of today.
            if (!df.contains(QStringLiteral("yyyy")) && dt.date().year() < QDate::currentDate().year() - 50)
                dt = dt.addYears(100);
            return dt;
        }
    }
    return std::nullopt;
}

QDateTime toDateTime(const QVariant& v) {
    const Kind k = kindOf(v);
    switch (k) {
    case Kind::Date:
        return QDateTime(v.toDate(), QTime(0, 0));
    case Kind::DateTime:
        return v.toDateTime();
    case Kind::Text:
        if (auto dt = parseDateTime(v.toString())) return *dt;
        failWith(QStringLiteral("'%1' is not a valid date").arg(v.toString()));
    case Kind::Unassigned:
    case Kind::Integer:
    case Kind::Float:
        // A number is taken as a day number with the time in its fraction, so 2.25 is 1900-01-01
        // 6:00. Unassigned reads as 0 and gives day 0.
        return fromDayNumber(toDouble(v));
    default:
        cannotConvert(k, "a date");
    }
}

QVariant unary(Op op, const QVariant& a) {
    const Kind k = kindOf(a);
    if (k == Kind::Null) return nullValue();
    // Booleans, Unassigned and the words "true" and "false" are negated logically. Everything else
    // must convert to an integer and has its bits inverted, so not 5 is -6.
    if (op == Op::Not) {
        if (k == Kind::Boolean || k == Kind::Unassigned) return QVariant(!toBoolean(a));
        if (k == Kind::Text) {
            const QString s = a.toString().trimmed();
            if (s.compare(u"true", Qt::CaseInsensitive) == 0 || s.compare(u"false", Qt::CaseInsensitive) == 0)
                return QVariant(!toBoolean(a));
        }
        return QVariant(~toInteger(a));
    }
    const QVariant n = toNumber(a);
    // The smallest qint64 has no positive counterpart; negating it would overflow, so it goes on
    // as a double.
    if (kindOf(n) == Kind::Integer && n.toLongLong() != std::numeric_limits<qint64>::min())
        return QVariant(-n.toLongLong());
    return QVariant(-n.toDouble());
}

// Comparisons and logic return from the first switch because they have their own rules for Null:
// Null = Null is True, while Null + 1 is Null.
QVariant binary(Op op, const QVariant& a, const QVariant& b) {
    switch (op) {
    case Op::Equal:
        return QVariant(compareValues(a, b) == 0);
    case Op::NotEqual:
        return QVariant(compareValues(a, b) != 0);
    case Op::Less:
        return QVariant(compareValues(a, b) < 0);
    case Op::LessEqual:
        return QVariant(compareValues(a, b) <= 0);
    case Op::Greater:
        return QVariant(compareValues(a, b) > 0);
    case Op::GreaterEqual:
        return QVariant(compareValues(a, b) >= 0);
    case Op::And:
    case Op::Or:
    case Op::Xor:
        return logic(op, a, b);
    default:
        break;
    }
    const Kind ka = kindOf(a), kb = kindOf(b);
    if (ka == Kind::Null || kb == Kind::Null) return nullValue();
    if (ka == Kind::Unassigned && kb == Kind::Unassigned)
        return binary(op, QVariant(qint64(0)), QVariant(qint64(0)));
    // The missing operand takes a zero of the other side's kind: Unassigned + "abc" joins texts
    // and gives "abc", Unassigned + 5 gives 5.
    if (ka == Kind::Unassigned) return binary(op, zeroLike(kb), b);
    if (kb == Kind::Unassigned) return binary(op, a, zeroLike(ka));
    // Joining applies to two texts only. "2" + "3" is "23", but "2" + 3 goes on to the number
    // rules and gives 5.
    if (op == Op::Add && ka == Kind::Text && kb == Kind::Text) return QVariant(a.toString() + b.toString());
    if (isDateKind(ka) || isDateKind(kb)) return dateArithmetic(op, a, b);
    if (ka == Kind::Boolean || kb == Kind::Boolean) cannotConvert(Kind::Boolean, "a number");

    const QVariant na = toNumber(a), nb = toNumber(b);
    const bool integers = kindOf(na) == Kind::Integer && kindOf(nb) == Kind::Integer;
    switch (op) {
    case Op::Add:
    case Op::Subtract:
    case Op::Multiply:
        if (integers) return integerOrFloat(op, na.toLongLong(), nb.toLongLong());
        return finite(op == Op::Add        ? na.toDouble() + nb.toDouble()
                      : op == Op::Subtract ? na.toDouble() - nb.toDouble()
                                           : na.toDouble() * nb.toDouble());
    case Op::Divide: {
        // Tested after conversion, so the text "0" is caught as well. The quotient is a Float even
        // if it is whole.
        if (nb.toDouble() == 0) failWith(QStringLiteral("Division by zero"));
        return finite(na.toDouble() / nb.toDouble());
    }
    case Op::IntDivide:
    case Op::Modulo: {
        // Operands are rounded before the test for zero, so 7.6 div 2 is 8 div 2 = 4, and 5 div
        // 0.4 counts as a division by zero.
        const qint64 x = toInteger(na), y = toInteger(nb);
        if (y == 0) failWith(QStringLiteral("Division by zero"));
        // Dividing the smallest qint64 by -1 overflows, so -1 is handled apart; Negate gives a
        // Float in that one case.
        if (y == -1) return op == Op::Modulo ? QVariant(qint64(0)) : unary(Op::Negate, QVariant(x));
        // Truncates towards zero, and the remainder takes the sign of the left side: -7 div 2 is
        // -3 and -7 mod 2 is -1.
        return QVariant(op == Op::IntDivide ? x / y : x % y);
    }
    default:
        failWith(QStringLiteral("Unsupported operation"));
    }
}

} // namespace kvexpr
