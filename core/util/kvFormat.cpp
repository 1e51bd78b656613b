/*
 * Writes numbers and variants as text and fills "%" templates with them. Formatter walks a
 * template from left to right, takes arguments through one moving index and passes floats to
 * FloatToText and %s values to VarToText. FloatToText has toDecimal round the value to decimal
 * digits, which fixedDigits, currencyText and exponentText then lay out. Separators and currency
 * patterns come from the FormatSettings passed along. A template that does not fit its arguments
 * ends in an exception, so no half-filled text is returned.
 */
#include "core/util/kvFormat.h"

#include "platform/common/Exception.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <QDate>
#include <QDateTime>
#include <QTime>

namespace kv {

namespace {

// A finite double as decimal digits: value = 0.<digits> * 10^exponent.
struct Decimal {
    QString digits; // no leading zeros, no trailing zeros; empty for zero
    // Where the decimal point stands relative to the digits: 123.45 is "12345" with exponent 3,
    // 0.00123 is "123" with exponent -2. Zero has exponent 0 and no sign.
    int exponent = 0;
    bool negative = false;
};

// Delphi works on 18 significant digits (the extended type) and rounds half away
// from zero on them; the exact double is taken to 18 digits first so that e.g.
// 2.675 (really 2.67499999...) rounds down like there and 0.125 rounds up.
constexpr int kMaxDigits = 18;

// Rounds to `keep` significant digits or, with keepIsDecimals, to `keep` digits after the decimal
// point. 2.675 to two decimals is read as 2.67499999999999982, so the digit after "267" is a 4 and
// the result stays 2.67.
Decimal toDecimal(double value, int keep, bool keepIsDecimals) {
    Decimal d;
    d.negative = std::signbit(value);
    const QString s = QString::number(std::fabs(value), 'e', kMaxDigits - 1);
    const qsizetype ePos = s.indexOf(QLatin1Char('e'));
    QString all = s.left(1) + s.mid(2, ePos - 2);
    // The text has one digit before the point, while Decimal counts from before the first digit,
    // hence the 1 added.
    int exponent = s.mid(ePos + 1).toInt() + 1;
    // In scientific notation only zero starts with "0". It leaves here with no digits and without
    // a sign, so -0.0 is written like 0.
    if (all.at(0) == QLatin1Char('0')) {
        d.negative = false;
        return d;
    }
    // k is the number of leading digits to keep. It can be 0 and still round up: 0.06 to one
    // decimal drops every digit, but the first one dropped is a 5, so the result is 0.1.
    int k = keepIsDecimals ? exponent + keep : keep;
    k = std::min(k, kMaxDigits);
    // The value lies more than one place below the last decimal kept, so it cannot round up to it.
    if (k < 0) {
        d.negative = false;
        return d;
    }
    bool roundUp = k < all.size() && all.at(k) >= QLatin1Char('5');
    all.truncate(k);
    if (roundUp) {
        int i = int(all.size()) - 1;
        // Carries through nines: 9.996 to two decimals keeps "999", which turns into "000".
        while (i >= 0 && all.at(i) == QLatin1Char('9')) {
            all[i] = QLatin1Char('0');
            --i;
        }
        if (i >= 0) {
            all[i] = QChar(all.at(i).unicode() + 1);
        } else {
            // The carry ran past the first digit, so a new leading 1 shifts the point: "000"
            // becomes "1000" with exponent 2, which is 10.
            all.prepend(QLatin1Char('1'));
            ++exponent;
        }
    }
    // Callers rely on digits without trailing zeros, as the General format takes its number of
    // decimals from their count. Formats of fixed length pad the zeros back.
    while (!all.isEmpty() && all.endsWith(QLatin1Char('0')))
        all.chop(1);
    if (all.isEmpty()) {
        // A value rounded away to nothing loses its sign, so -0.001 with two decimals is written
        // "0.00" and not "-0.00".
        d.negative = false;
        return d;
    }
    d.digits = all;
    d.exponent = exponent;
    return d;
}

// minDigits pads the exponent with zeros and is limited to 0 to 4: exponent 5 with three digits
// and a forced sign gives "E+005".
QString exponentText(int exponent, int minDigits, bool forceSign) {
    QString text = QStringLiteral("E");
    if (exponent < 0)
        text += QLatin1Char('-');
    else if (forceSign)
        text += QLatin1Char('+');
    text += QString::number(std::abs(exponent)).rightJustified(std::clamp(minDigits, 0, 4), QLatin1Char('0'));
    return text;
}

// Integer and fraction digits of a fixed rendition, without sign.
QString fixedDigits(const Decimal& d, int decimals, const FormatSettings& fs, bool thousands) {
    // Digits that end before the decimal point are filled up with zeros: "12" with exponent 4
    // gives "1200".
    QString intPart;
    if (d.exponent <= 0 || d.digits.isEmpty())
        intPart = QStringLiteral("0");
    else
        intPart = d.digits.left(d.exponent).leftJustified(d.exponent, QLatin1Char('0'));
    if (thousands && intPart.size() > 3) {
        QString grouped;
        const qsizetype n = intPart.size();
        for (qsizetype i = 0; i < n; ++i) {
            // Counts from the right end, so 1234567 gets separators before its second and fifth
            // digits. The test i > 0 keeps one from leading the number.
            if (i > 0 && (n - i) % 3 == 0) grouped += fs.thousandSeparator;
            grouped += intPart.at(i);
        }
        intPart = grouped;
    }
    if (decimals <= 0) return intPart;
    QString frac;
    frac.reserve(decimals);
    for (int i = 0; i < decimals; ++i) {
        // A negative position is a zero between the point and the first digit: 0.05 has exponent
        // -1, so the first decimal is a filled-in 0 and the second is the 5. Positions past the
        // last digit are zeros as well.
        const int pos = d.exponent + i; // index into digits
        frac += (pos >= 0 && pos < d.digits.size()) ? d.digits.at(pos) : QLatin1Char('0');
    }
    return intPart + fs.decimalSeparator + frac;
}

// The number comes in without a sign; the negative pattern alone adds the minus or the brackets. A
// pattern number outside the listed cases is written as pattern 0.
QString currencyText(const QString& number, bool negative, const FormatSettings& fs) {
    const QString& c = fs.currencyString;
    if (!negative) {
        switch (fs.currencyFormat) {
        case 1:
            return number + c;
        case 2:
            return c + QLatin1Char(' ') + number;
        case 3:
            return number + QLatin1Char(' ') + c;
        default:
            return c + number;
        }
    }
    const QString n = number;
    switch (fs.negCurrFormat) {
    case 1:
        return QLatin1Char('-') + c + n;
    case 2:
        return c + QLatin1Char('-') + n;
    case 3:
        return c + n + QLatin1Char('-');
    case 4:
        return QLatin1Char('(') + n + c + QLatin1Char(')');
    case 5:
        return QLatin1Char('-') + n + c;
    case 6:
        return n + QLatin1Char('-') + c;
    case 7:
        return n + c + QLatin1Char('-');
    case 8:
        return QLatin1Char('-') + n + QLatin1Char(' ') + c;
    case 9:
        return QLatin1Char('-') + c + QLatin1Char(' ') + n;
    case 10:
        return n + QLatin1Char(' ') + c + QLatin1Char('-');
    case 11:
        return c + QLatin1Char(' ') + n + QLatin1Char('-');
    case 12:
        return c + QLatin1String(" -") + n;
    case 13:
        return n + QLatin1String("- ") + c;
    case 14:
        return QLatin1String("(") + c + QLatin1Char(' ') + n + QLatin1Char(')');
    case 15:
        return QLatin1Char('(') + n + QLatin1Char(' ') + c + QLatin1Char(')');
    default:
        return QLatin1Char('(') + c + n + QLatin1Char(')');
    }
}

} // namespace

// Only the first character of each separator is kept, as the settings hold single characters.
// currencyDecimals keeps its default of 2.
FormatSettings FormatSettings::fromLocale(const QLocale& locale) {
    FormatSettings fs;
    fs.decimalSeparator = locale.decimalPoint().isEmpty() ? QLatin1Char('.') : locale.decimalPoint().at(0);
    fs.thousandSeparator =
        locale.groupSeparator().isEmpty() ? QLatin1Char(',') : locale.groupSeparator().at(0);
    fs.currencyString = locale.currencySymbol();
    // The currency pattern is read off a sample amount: whether the symbol leads, and whether a
    // blank, a no-break space or a narrow no-break space occurs in it.
    const QString one = locale.toCurrencyString(1.0);
    const bool prefix = one.startsWith(fs.currencyString);
    const bool spaced =
        one.contains(QLatin1Char(' ')) || one.contains(QChar(0x00A0)) || one.contains(QChar(0x202F));
    fs.currencyFormat = prefix ? (spaced ? 2 : 0) : (spaced ? 3 : 1);
    // Negative amounts get a leading minus in the same layout: "-$ 1", "-$1", "-1 $" or "-1$".
    fs.negCurrFormat = prefix ? (spaced ? 9 : 1) : (spaced ? 8 : 5);
    return fs;
}

// The meaning of digits depends on the format: the number of decimals for Fixed, Number and
// Currency, the least number of exponent digits for Exponent and General. NaN and infinity are
// answered first because toDecimal needs a finite value.
QString FloatToText(double value, FloatFormat format, int precision, int digits, const FormatSettings& fs) {
    if (std::isnan(value)) return QStringLiteral("NAN");
    if (std::isinf(value)) return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    precision = std::clamp(precision, 1, kMaxDigits);

    if (format == FloatFormat::Fixed || format == FloatFormat::Number || format == FloatFormat::Currency) {
        digits = std::clamp(digits, 0, kMaxDigits);
        // For the fixed formats precision only limits the size. With precision 18, 1e18 has 19
        // integer digits and is written as "1E18" through the General format.
        const Decimal probe = toDecimal(value, precision, false);
        if (probe.exponent > precision) // too large for fixed notation
            return FloatToText(value, FloatFormat::General, precision, 0, fs);
        const Decimal d = toDecimal(value, digits, true);
        const QString number = fixedDigits(d, digits, fs, format != FloatFormat::Fixed);
        if (format == FloatFormat::Currency) return currencyText(number, d.negative, fs);
        return d.negative ? QLatin1Char('-') + number : number;
    }

    const Decimal d = toDecimal(value, precision, false);
    const QString sign = d.negative ? QStringLiteral("-") : QString();
    if (format == FloatFormat::Exponent) {
        // Exponent format always shows precision digits, so the dropped zeros come back: 1234.5
        // with precision 15 and three exponent digits is "1.23450000000000E+003". Zero has no
        // digits and is written as zeros with exponent 0.
        const QString all = d.digits.isEmpty() ? QString(precision, QLatin1Char('0'))
                                               : d.digits.leftJustified(precision, QLatin1Char('0'));
        QString text = sign + all.at(0);
        if (precision > 1) text += fs.decimalSeparator + all.mid(1);
        return text + exponentText(d.digits.isEmpty() ? 0 : d.exponent - 1, digits, true);
    }

    // General: the shorter of fixed and scientific, trailing zeros dropped.
    if (d.digits.isEmpty()) return QStringLiteral("0");
    // Scientific notation starts when the integer part needs more than precision digits or the
    // value is below 0.0001: 0.0001 stays as it is, 0.00001 becomes "1E-5" when no exponent digits
    // are asked for.
    if (d.exponent > precision || d.exponent < -3) {
        QString text = sign + d.digits.at(0);
        if (d.digits.size() > 1) text += fs.decimalSeparator + d.digits.mid(1);
        return text + exponentText(d.exponent - 1, digits, false);
    }
    // Just enough decimals to show the remaining digits: "12345" with exponent 3 needs two. A
    // whole number gives zero or less, which is raised to 0.
    const int decimals = std::max(0, int(d.digits.size()) - d.exponent);
    return sign + fixedDigits(d, decimals, fs, false);
}

namespace {

// Sign and magnitude are kept apart so that the full signed and unsigned 64-bit ranges fit in one
// form.
struct IntArg {
    bool negative = false;
    quint64 magnitude = 0;
    bool wide = false; // 64-bit: %u and %x of a negative value use 64 bits
};

bool toIntArg(const QVariant& v, IntArg& out) {
    if (!v.isValid()) return false;
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::SChar:
    case QMetaType::Long:
    case QMetaType::LongLong: {
        const qint64 i = v.toLongLong();
        out.negative = i < 0;
        // Negating in unsigned arithmetic also works for the lowest 64-bit value, whose magnitude
        // has no signed counterpart.
        out.magnitude = i < 0 ? quint64(0) - quint64(i) : quint64(i);
        // A long counts as 64-bit only where the platform makes it 8 bytes.
        out.wide = v.typeId() == QMetaType::LongLong || (v.typeId() == QMetaType::Long && sizeof(long) == 8);
        return true;
    }
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        out.negative = false;
        out.magnitude = v.toULongLong();
        out.wide =
            v.typeId() == QMetaType::ULongLong || (v.typeId() == QMetaType::ULong && sizeof(long) == 8);
        return true;
    default:
        return false;
    }
}

// Accepts what toIntArg accepts as well, but not numeric strings; %f with a string argument
// therefore raises the exception.
bool toFloatArg(const QVariant& v, double& out) {
    if (!v.isValid()) return false;
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        out = v.toDouble();
        return true;
    default: {
        // Integers are accepted too: values read from the database may come back
        // as integers where the template expects a float.
        IntArg i;
        if (!toIntArg(v, i)) return false;
        out = i.negative ? -double(i.magnitude) : double(i.magnitude);
        return true;
    }
    }
}

} // namespace

// %s takes strings and characters; any other value is written as Delphi writes a
// Variant passed to Format (its text; Null and Unassigned give the empty text).
QString VarToText(const QVariant& v, const FormatSettings& fs) {
    if (!v.isValid() || v.typeId() == QMetaType::Nullptr) return QString();
    switch (v.typeId()) {
    case QMetaType::QString:
        return v.toString();
    case QMetaType::QChar:
        return QString(v.toChar());
    case QMetaType::QByteArray:
        return QString::fromUtf8(v.toByteArray());
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
    case QMetaType::Float:
        // 15 significant digits hide the binary remainder of a double, so 0.1 is written "0.1".
        return FloatToText(v.toDouble(), FloatFormat::General, 15, 0, fs);
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QTime:
        return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        // A time of exactly midnight is left out, so such a date-time reads like a plain date.
        return dt.time() == QTime(0, 0) ? dt.toString(QStringLiteral("yyyy-MM-dd"))
                                        : dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    default:
        return v.toString();
    }
}

namespace {

// Serves one template: run(), specifier() and count() move the same position, and nextArg() moves
// the argument index. The inputs are held by reference, so the object must not outlive them;
// Format uses it only as a temporary.
class Formatter {
public:
    Formatter(const QString& fmt, const QVariantList& args, const FormatSettings& fs)
        : m_fmt(fmt), m_args(args), m_fs(fs) {}

    QString run() {
        QString out;
        out.reserve(m_fmt.size() + 16 * m_args.size());
        const qsizetype n = m_fmt.size();
        while (m_pos < n) {
            const qsizetype pct = m_fmt.indexOf(QLatin1Char('%'), m_pos);
            if (pct < 0) {
                out += QStringView(m_fmt).mid(m_pos);
                break;
            }
            out += QStringView(m_fmt).mid(m_pos, pct - m_pos);
            m_pos = pct + 1;
            // A "%" as the last character has no type to follow it.
            if (m_pos >= n) fail();
            if (m_fmt.at(m_pos) == QLatin1Char('%')) {
                out += QLatin1Char('%');
                ++m_pos;
                continue;
            }
            out += specifier();
        }
        return out;
    }

private:
    [[noreturn]] void fail() const {
        throw kvp::Exception(QStringLiteral("Format '%1' invalid or incompatible with argument").arg(m_fmt));
    }

    // Past the end this gives a null character, which matches none of the characters tested for,
    // so callers can peek without checking the length.
    QChar peek() const { return m_pos < m_fmt.size() ? m_fmt.at(m_pos) : QChar(); }

    const QVariant& nextArg() {
        // An explicit index is checked here, when the argument is taken, and not when it is
        // parsed.
        if (m_argIndex < 0 || m_argIndex >= m_args.size()) fail();
        return m_args.at(m_argIndex++);
    }

    // A number or "*" (the next argument, an integer); -1 when there is none.
    int count() {
        if (peek() == QLatin1Char('*')) {
            ++m_pos;
            IntArg i;
            if (!toIntArg(nextArg(), i)) fail();
            const qint64 v = i.negative ? -qint64(i.magnitude) : qint64(i.magnitude);
            // Keeps the value within the range of int and bounds the padding that a width can ask
            // for.
            return int(std::clamp<qint64>(v, -1000000, 1000000));
        }
        // isDigit() also accepts digits of other scripts; the comparison with "9" leaves only 0 to
        // 9.
        if (!peek().isDigit() || peek().unicode() > '9') return -1;
        qint64 v = 0;
        while (peek().isDigit() && peek().unicode() <= '9') {
            // The limit is applied at each digit, so a long run of digits cannot overflow.
            v = std::min<qint64>(v * 10 + (peek().unicode() - '0'), 1000000);
            ++m_pos;
        }
        return int(v);
    }

    // The first number may be an index or a width, and only a following ":" tells which. In
    // "%1:-8.2f" the 1 becomes the argument index, then "-" and 8 give a left-aligned width and 2
    // the precision. In "%8.2f" the 8 stays the width.
    QString specifier() {
        bool left = false;
        int width = count();
        if (peek() == QLatin1Char(':')) {
            if (width < 0) fail();
            ++m_pos;
            m_argIndex = width;
            width = -1;
        }
        if (width < 0) {
            if (peek() == QLatin1Char('-')) {
                left = true;
                ++m_pos;
            }
            width = count();
        }
        int prec = -1;
        if (peek() == QLatin1Char('.')) {
            ++m_pos;
            prec = count();
            // A "." without a number means precision 0, so "%.f" writes no decimals.
            if (prec < 0) prec = 0;
        }
        if (m_pos >= m_fmt.size()) fail();
        const char type = char(m_fmt.at(m_pos).toUpper().unicode());
        ++m_pos;
        QString text = convert(type, prec);
        // Width pads with blanks and never shortens a longer text.
        if (width > text.size()) text = left ? text.leftJustified(width) : text.rightJustified(width);
        return text;
    }

    QString convert(char type, int prec) {
        switch (type) {
        case 'D':
        case 'U':
        case 'X': {
            IntArg i;
            if (!toIntArg(nextArg(), i)) fail();
            QString digits;
            bool minus = false;
            if (type == 'D') {
                digits = QString::number(i.magnitude);
                minus = i.negative;
            } else {
                quint64 bits = i.magnitude;
                // Gives the two's complement bits in the argument's own size: -1 under %x is
                // "FFFFFFFF" for an int and sixteen "F" for a 64-bit value.
                if (i.negative)
                    bits = i.wide ? quint64(0) - i.magnitude : quint64(quint32(0u - quint32(i.magnitude)));
                digits = type == 'U' ? QString::number(bits) : QString::number(bits, 16).toUpper();
            }
            // Precision is a least number of digits. The zeros go in before the minus is added, so
            // "%.3d" with -5 gives "-005".
            if (prec > digits.size()) digits = digits.rightJustified(prec, QLatin1Char('0'));
            return minus ? QLatin1Char('-') + digits : digits;
        }
        case 'E':
        case 'F':
        case 'G':
        case 'N':
        case 'M': {
            double v = 0;
            if (!toFloatArg(nextArg(), v)) fail();
            switch (type) {
            case 'E':
                // For %e and %g the template's precision means significant digits, 15 by default,
                // and the exponent gets at least three digits.
                return FloatToText(v, FloatFormat::Exponent, prec < 0 ? 15 : prec, 3, m_fs);
            case 'G':
                return FloatToText(v, FloatFormat::General, prec < 0 ? 15 : prec, 3, m_fs);
            case 'F':
                // For %f, %n and %m it means decimals instead, so the significant digits are set
                // to the maximum.
                return FloatToText(v, FloatFormat::Fixed, kMaxDigits, prec < 0 ? 2 : prec, m_fs);
            case 'N':
                return FloatToText(v, FloatFormat::Number, kMaxDigits, prec < 0 ? 2 : prec, m_fs);
            default:
                return FloatToText(v, FloatFormat::Currency, kMaxDigits,
                                   prec < 0 ? m_fs.currencyDecimals : prec, m_fs);
            }
        }
        case 'S': {
            QString s = VarToText(nextArg(), m_fs);
            // For strings precision is a greatest length: "%.3s" cuts "abcdef" to "abc".
            if (prec >= 0 && prec < s.size()) s.truncate(prec);
            return s;
        }
        default:
            fail();
        }
    }

    const QString& m_fmt;
    const QVariantList& m_args;
    const FormatSettings& m_fs;
    qsizetype m_pos = 0;
    qsizetype m_argIndex = 0;
};

} // namespace

QString Format(const QString& fmt, const QVariantList& args, const FormatSettings& settings) {
    return Formatter(fmt, args, settings).run();
}

QString Format(const QString& fmt, const QVariantList& args) {
    // Built once on first use and shared by later calls, which only read it.
    static const FormatSettings invariant;
    return Formatter(fmt, args, invariant).run();
}

// Lets callers write the arguments in braces; the result uses the invariant settings too.
QString Format(const QString& fmt, std::initializer_list<QVariant> args) {
    return Format(fmt, QVariantList(args));
}

} // namespace kv
