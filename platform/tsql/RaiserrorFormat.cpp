// RAISERROR's message formatting, as SQL Server documents it: printf-like
// format items for integers and texts, NULL shown as "(null)".
#include "platform/tsql/EngineErrors.h"
#include "platform/tsql/RaisedError.h"

namespace tsql {

bool rollsBackTransaction(int number) {
    switch (number) {
    case 241:  // Conversion failed when converting date and/or time from character string.
    case 242:  // ... resulted in an out-of-range value.
    case 245:  // Conversion failed when converting the varchar value ... to data type int.
    case 8114: // Error converting data type varchar to numeric.
    case 8169: // Conversion failed when converting from a character string to uniqueidentifier.
        return true;
    default:
        return false;
    }
}

namespace {

// A longer message is cut to its first 2044 characters, so that with the three dots it is exactly
// 2047 long.
constexpr int kMaxMessage = 2047; // longer messages end in "..."

// A double is missing from this list, so a floating-point argument for %d ends in error 2786 and
// is not rounded.
bool isNumber(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

// `index` counts from 0 and the message from 1. Arguments taken by '*' count too: in "%*d" the
// width is parameter 1 and the number parameter 2.
[[noreturn]] void mismatch(int index) {
    throw makeError(2786,
                    QStringLiteral("The data type of substitution parameter %1 does not match the expected "
                                   "type of its format item.")
                        .arg(index + 1));
}

// Width and precision of -1 mean "not given". A precision of 0 is a real value: it cuts a text to
// nothing.
struct Spec {
    bool left = false, plus = false, zero = false, alt = false, space = false;
    int width = -1, precision = -1;
    QChar type;
};

QString pad(QString body, const Spec& s, bool numeric) {
    if (s.width < 0 || body.size() >= s.width) return body;
    const qsizetype fill = s.width - body.size();
    if (s.left) return body + QString(fill, u' ');
    // Zeros go between the sign and the digits: -42 with "%06d" has a fill of 3 and becomes
    // "-00042". A '-' flag or a given precision turns zero filling off, and texts pass numeric =
    // false to get blanks.
    if (s.zero && numeric && s.precision < 0) {
        const qsizetype signs =
            body.startsWith(u'-') || body.startsWith(u'+') || body.startsWith(u' ') ? 1 : 0;
        return body.left(signs) + QString(fill, u'0') + body.mid(signs);
    }
    return QString(fill, u' ') + body;
}

// The unsigned forms keep the low 32 bits, so -1 gives "ffffffff" with %x and 4294967295 with %u;
// %d and %i use the whole 64-bit value.
QString integerText(qint64 v, const Spec& s) {
    QString digits;
    QString prefix;
    switch (s.type.unicode()) {
    case 'o':
        digits = QString::number(quint32(v), 8);
        if (s.alt && v != 0) prefix = QStringLiteral("0");
        break;
    case 'x':
    case 'X':
        digits = QString::number(quint32(v), 16);
        if (s.type == u'X') digits = digits.toUpper();
        if (s.alt && v != 0) prefix = s.type == u'X' ? QStringLiteral("0X") : QStringLiteral("0x");
        break;
    case 'u':
        digits = QString::number(quint32(v));
        break;
    default: // d, i
        digits = QString::number(v < 0 ? -v : v);
        prefix = v < 0     ? QStringLiteral("-")
                 : s.plus  ? QStringLiteral("+")
                 : s.space ? QStringLiteral(" ")
                           : QString();
        break;
    }
    // Precision is the least number of digits and leaves out the sign: -42 with "%.5d" gives
    // "-00042", six characters.
    if (s.precision >= 0 && digits.size() < s.precision)
        digits = QString(s.precision - digits.size(), u'0') + digits;
    return prefix + digits;
}

} // namespace

QString formatRaiserrorMessage(const QString& format, const QVector<QVariant>& args) {
    QString out;
    int next = 0;
    // Hands out the arguments from left to right. Past the end it returns an invalid QVariant,
    // which counts as null, so an item without an argument prints "(null)" and raises no error.
    auto take = [&](int& index) -> QVariant {
        index = next;
        return next < args.size() ? args[next++] : (++next, QVariant());
    };
    const qsizetype n = format.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = format[i];
        if (c != u'%') {
            out += c;
            continue;
        }
        if (i + 1 < n && format[i + 1] == u'%') {
            out += u'%';
            ++i;
            continue;
        }
        Spec s;
        qsizetype j = i + 1;
        // Flags are read before the width, so in "%05d" the 0 is a flag and the width is 5.
        for (; j < n; ++j) {
            const QChar f = format[j];
            if (f == u'-')
                s.left = true;
            else if (f == u'+')
                s.plus = true;
            else if (f == u'0')
                s.zero = true;
            else if (f == u'#')
                s.alt = true;
            else if (f == u' ')
                s.space = true;
            else
                break;
        }
        // Reads a '*' or a run of digits into `target` and moves j past it. With neither, the
        // target keeps its value: the width stays -1, and a lone "." leaves the precision at 0. A
        // NULL for '*' counts as not given.
        auto number = [&](int& target) {
            int index = 0;
            if (j < n && format[j] == u'*') {
                const QVariant v = take(index);
                target = v.isNull() ? -1 : v.toInt();
                ++j;
                return;
            }
            if (j < n && format[j].isDigit()) {
                target = 0;
                while (j < n && format[j].isDigit())
                    target = target * 10 + format[j++].digitValue();
            }
        };
        number(s.width);
        if (j < n && format[j] == u'.') {
            ++j;
            s.precision = 0;
            number(s.precision);
        }
        // The size prefix is skipped without being stored; integerText goes by the type letter
        // alone.
        if (j < n && (format[j] == u'h' || format[j] == u'l' || format[j] == u'I')) {
            if (format[j] == u'I' && format.mid(j, 3) == u"I64") j += 2;
            ++j;
        }
        if (j >= n || !QStringView(u"diosuxX").contains(format[j])) { // no format item: kept as written
            out += QStringView(format).mid(i, qMin(j + 1, n) - i);
            // The loop's ++i then steps past the last character copied. "%5z" ends with j = 2,
            // copies three characters and goes on at index 3.
            i = qMin(j, n - 1);
            continue;
        }
        s.type = format[j];
        i = j;
        int index = 0;
        const QVariant v = take(index);
        // This test comes before the type checks, so that NULL fits both %s and %d.
        if (v.isNull()) {
            out += pad(QStringLiteral("(null)"), s, false);
            continue;
        }
        if (s.type == u's') {
            if (v.typeId() != QMetaType::QString && v.typeId() != QMetaType::QByteArray) mismatch(index);
            QString text = v.toString();
            // Cutting comes before padding: "%6.3s" with "abcdef" gives three blanks and "abc".
            if (s.precision >= 0) text.truncate(s.precision);
            out += pad(text, s, false);
        } else {
            if (!isNumber(v)) mismatch(index);
            out += pad(integerText(v.toLongLong(), s), s, true);
        }
    }
    if (out.size() > kMaxMessage) out = out.left(kMaxMessage - 3) + QStringLiteral("...");
    return out;
}

} // namespace tsql
