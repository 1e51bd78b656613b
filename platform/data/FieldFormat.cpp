/*
 * Converts field values between date-times, serial day numbers counted from 1899-12-30, and text.
 * The text functions take their locale and patterns from the single settings object behind
 * fieldTextFormats(), so a change there affects writing and parsing alike. That object also holds
 * the format hooks; the default hooks fall back to the plain text functions when the display
 * format is empty.
 */
#include "platform/data/FieldFormat.h"

#include <cmath>

namespace kvdata {

namespace {
const QDate kSerialBase(1899, 12, 30);
constexpr double kMsPerDay = 86400000.0;
} // namespace

QDateTime zeroDateTime() {
    return QDateTime(kSerialBase, QTime(0, 0));
}

bool isDateTimeValue(const QVariant& v) {
    const int id = v.metaType().id();
    return id == QMetaType::QDateTime || id == QMetaType::QDate || id == QMetaType::QTime;
}

// Text also ends up in the default branch and is read as a number, so date text has to go through
// textToDateTime() first. What is no number counts as 0.0 and gives the zero date.
QDateTime valueToDateTime(const QVariant& v) {
    switch (v.metaType().id()) {
    case QMetaType::QDateTime:
        return v.toDateTime();
    case QMetaType::QDate:
        return QDateTime(v.toDate(), QTime(0, 0));
    case QMetaType::QTime:
        return QDateTime(kSerialBase, v.toTime());
    default:
        return serialToDateTime(v.toDouble());
    }
}

QDateTime serialToDateTime(double serial) {
    // Negative serials count days backwards but the fraction still runs forward.
    double days = std::trunc(serial);
    double frac = std::fabs(serial - days);
    // For -1.25, days is -1 and frac 0.25, so ms is 21600000 and the result 1899-12-29 06:00. A
    // fraction that rounds up to 86400000 is carried into the next day by addMSecs.
    qint64 ms = qint64(std::llround(frac * kMsPerDay));
    QDateTime dt(kSerialBase.addDays(qint64(days)), QTime(0, 0));
    return dt.addMSecs(ms);
}

double dateTimeToSerial(const QDateTime& dt) {
    if (!dt.isValid()) return 0.0;
    double days = double(kSerialBase.daysTo(dt.date()));
    double frac = dt.time().msecsSinceStartOfDay() / kMsPerDay;
    // Mirrors serialToDateTime(): before the base date the time is subtracted, so 1899-12-29 06:00
    // gives -1 - 0.25 = -1.25 and converts back to the same moment.
    return days >= 0 ? days + frac : days - frac;
}

FieldTextFormats& fieldTextFormats() {
    // Built on the first call. The lambda only stores the default hooks and must not call them,
    // because they call this function themselves.
    static FieldTextFormats formats = [] {
        FieldTextFormats f;
        f.locale = QLocale::c();
        f.formatFloat = defaultFormatFloat;
        f.formatDateTime = defaultFormatDateTime;
        return f;
    }();
    return formats;
}

QString defaultFormatFloat(double value, const QString& format) {
    if (format.isEmpty()) return floatToText(value);
    // Sections "positive;negative;zero": only the first one is read here.
    QString fmt = format.section(QLatin1Char(';'), 0, 0);
    int dot = fmt.indexOf(QLatin1Char('.'));
    // A 0 after the point is a required decimal, a # an optional one: "0.00" gives 2 and 2,
    // "0.###" gives 0 and 3.
    int minDecimals = 0, maxDecimals = 0;
    if (dot >= 0) {
        for (int i = dot + 1; i < fmt.size(); ++i) {
            if (fmt[i] == QLatin1Char('0')) {
                ++minDecimals;
                ++maxDecimals;
            } else if (fmt[i] == QLatin1Char('#')) {
                ++maxDecimals;
            }
        }
    }
    const QLocale& loc = fieldTextFormats().locale;
    QLocale l = loc;
    // A comma anywhere in the section turns grouping on: in the C locale 1234.5 reads 1,234.50
    // with "#,##0.00" and 1234.50 with "0.00".
    l.setNumberOptions(fmt.contains(QLatin1Char(',')) ? QLocale::NumberOptions()
                                                      : QLocale::OmitGroupSeparator);
    QString text = l.toString(value, 'f', maxDecimals);
    // Trim optional ('#') decimals that are zero.
    if (maxDecimals > minDecimals) {
        QChar dec = l.decimalPoint().at(0);
        int decPos = text.lastIndexOf(dec);
        if (decPos >= 0) {
            int keep = text.size();
            // With "0.###", 1.5 is first written as 1.500 and cut to 1.5; 2 loses its three zeros
            // and then the bare separator too.
            while (keep > decPos + 1 + minDecimals && text[keep - 1] == QLatin1Char('0'))
                --keep;
            if (keep == decPos + 1) keep = decPos;
            text.truncate(keep);
        }
    }
    return text;
}

QString defaultFormatDateTime(const QDateTime& value, const QString& format) {
    const FieldTextFormats& f = fieldTextFormats();
    if (format.isEmpty() || format == QLatin1String("c")) return dateTimeToText(value);
    if (format == QLatin1String("t")) return value.time().toString(QStringLiteral("HH:mm"));
    if (format == QLatin1String("tt")) return value.time().toString(f.timeFormat);
    if (format == QLatin1String("ddddd")) return value.date().toString(f.dateFormat);
    // Translate Delphi tokens to Qt's: "m" after "h" means minutes, "nn" is minutes.
    QString out;
    // Set by an hour token and cleared by the next other letter; separators such as ':' leave it
    // alone. So "hh:mm" becomes "HH:mm", while "dd.mm.yyyy" becomes "dd.MM.yyyy".
    bool afterHour = false;
    for (int i = 0; i < format.size();) {
        QChar c = format[i].toLower();
        int run = 1;
        while (i + run < format.size() && format[i + run].toLower() == c)
            ++run;
        QString token;
        switch (c.unicode()) {
        case 'y':
            token = run <= 2 ? QStringLiteral("yy") : QStringLiteral("yyyy");
            break;
        case 'm':
            if (afterHour && run <= 2)
                token = QString(run, QLatin1Char('m'));
            else
                token = QString(qMin(run, 4), QLatin1Char('M'));
            break;
        case 'd':
            token = QString(qMin(run, 4), QLatin1Char('d'));
            break;
        case 'h':
            token = QString(qMin(run, 2), QLatin1Char('H'));
            afterHour = true;
            break;
        case 'n':
            token = QString(qMin(run, 2), QLatin1Char('m'));
            afterHour = false;
            break;
        case 's':
            token = QString(qMin(run, 2), QLatin1Char('s'));
            break;
        case 'z':
            token = QStringLiteral("zzz");
            break;
        case '"':
        case '\'': {
            int end = format.indexOf(format[i], i + 1);
            // An unclosed quote makes the rest of the format literal; run then steps past the end,
            // which stops the loop.
            if (end < 0) end = format.size();
            token = QLatin1Char('\'') + format.mid(i + 1, end - i - 1) + QLatin1Char('\'');
            run = end - i + 1;
            break;
        }
        default:
            token = QString(run, format[i]);
            break;
        }
        if (c.isLetter() && c != QLatin1Char('h')) afterHour = false;
        out += token;
        i += run;
    }
    return value.toString(out);
}

QString floatToText(double value) {
    // Up to 15 significant digits, like the platform's float-to-text.
    return fieldTextFormats().locale.toString(value, 'g', 15);
}

bool textToFloat(const QString& text, double& out) {
    bool ok = false;
    QString t = text.trimmed();
    out = fieldTextFormats().locale.toDouble(t, &ok);
    // Accepts a point as decimal separator where the configured locale rejects the text. The out
    // value is overwritten even when the result is false.
    if (!ok) out = QLocale::c().toDouble(t, &ok);
    return ok;
}

QString dateToText(const QDate& d) {
    return d.toString(fieldTextFormats().dateFormat);
}
QString timeToText(const QTime& t) {
    return t.toString(fieldTextFormats().timeFormat);
}

QString dateTimeToText(const QDateTime& dt) {
    if (dt.time() == QTime(0, 0)) return dateToText(dt.date());
    return dateToText(dt.date()) + QLatin1Char(' ') + timeToText(dt.time());
}

bool textToDateTime(const QString& text, QDateTime& out) {
    const FieldTextFormats& f = fieldTextFormats();
    QString t = text.trimmed();
    const QString both = f.dateFormat + QLatin1Char(' ') + f.timeFormat;
    // Text with a date alone becomes midnight, which matches how dateTimeToText() writes midnight.
    for (const QString& fmt : {both, f.dateFormat}) {
        QDateTime dt = QDateTime::fromString(t, fmt);
        if (dt.isValid()) {
            out = dt;
            return true;
        }
        QDate d = QDate::fromString(t, fmt);
        if (d.isValid()) {
            out = QDateTime(d, QTime(0, 0));
            return true;
        }
    }
    QTime tm = QTime::fromString(t, f.timeFormat);
    if (tm.isValid()) {
        out = QDateTime(kSerialBase, tm);
        return true;
    }
    // Tried last, for text such as 2024-03-05T14:30:00.250. If this fails too, out keeps its old
    // value.
    QDateTime iso = QDateTime::fromString(t, Qt::ISODateWithMs);
    if (iso.isValid()) {
        out = iso;
        return true;
    }
    return false;
}

} // namespace kvdata
