/*
 * Turns assigned variants into the type each field kind stores, and stored values into text and
 * back. convertValue settles the stored type and enforces size and range; parseText only reads the
 * text, so integer text comes back without a range check and date text as a full date-time. Bad
 * input ends in a ConversionError or in conversionFailed(), which must not return, because the
 * code after it relies on a good value.
 */
#include "platform/data/FieldTypes.h"

#include "platform/data/DataError.h"
#include "platform/data/FieldFormat.h"

#include <cmath>

namespace kvdata {

namespace {

int typeId(const QVariant& v) {
    return v.metaType().id();
}

} // namespace

// --- text ---------------------------------------------------------------

QVariant StringField::convertValue(const QVariant& v) const {
    // QVariant would write a bool in lower case; these spellings match the ones BooleanField uses.
    QString s = typeId(v) == QMetaType::Bool ? (v.toBool() ? QStringLiteral("True") : QStringLiteral("False"))
                                             : v.toString();
    // The size counts UTF-16 units, and 0 means no limit: with size 5, "Hamburg" is stored as
    // "Hambu". Memo text is never cut, even if a size is set.
    if (size() > 0 && s.size() > size() && dataType() != FieldType::Memo) s.truncate(size());
    return s;
}

QVariant StringField::parseText(const QString& text) const {
    return text;
}

// --- integers -----------------------------------------------------------

QVariant IntegerField::convertValue(const QVariant& v) const {
    qint64 n = 0;
    int id = typeId(v);
    if (id == QMetaType::Double || id == QMetaType::Float) {
        double d = v.toDouble();
        // Checked before rounding, because llround has no defined result for NaN, infinity or a
        // number too large for 64 bits. Values in range round half away from zero: 2.5 gives 3 and
        // -2.5 gives -3.
        if (!std::isfinite(d) || d < double(minValue()) || d > double(maxValue()))
            throw ConversionError(
                QStringLiteral("%1 is not a valid value for field '%2'").arg(floatToText(d), fieldName()));
        n = std::llround(d);
    } else if (id == QMetaType::Bool) {
        n = v.toBool() ? 1 : 0;
    } else if (isDateTimeValue(v)) {
        // Unlike a plain double, a date-time is cut to its whole days: 1899-12-31 18:00 is serial
        // 1.75 and gives 1.
        n = qint64(dateTimeToSerial(valueToDateTime(v)));
    } else {
        bool ok = false;
        n = v.toLongLong(&ok);
        if (!ok) conversionFailed(v.toString(), "integer value");
    }
    if (n < minValue() || n > maxValue())
        throw ConversionError(
            QStringLiteral("%1 is not a valid value for field '%2'. The allowed range is %3 to %4")
                .arg(n)
                .arg(fieldName())
                .arg(minValue())
                .arg(maxValue()));
    // The range check above makes this narrowing lossless. SmallIntField shares this code with its
    // own limits and so stores an int as well.
    return int(n);
}

QString IntegerField::formatValue(const QVariant& v, TextMode mode) const {
    const QString& fmt = mode == TextMode::Display ? displayFormat()
                         : mode == TextMode::Edit  ? editFormat()
                                                   : QString();
    if (!fmt.isEmpty()) return fieldTextFormats().formatFloat(v.toDouble(), fmt);
    return QString::number(v.toLongLong());
}

QVariant IntegerField::parseText(const QString& text) const {
    bool ok = false;
    qlonglong n = text.trimmed().toLongLong(&ok);
    if (!ok) conversionFailed(text, "integer value");
    return n;
}

QVariant SmallIntField::parseText(const QString& text) const {
    QString t = text.trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) return 1;
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) return 0;
    return IntegerField::parseText(text);
}

QVariant LargeIntField::convertValue(const QVariant& v) const {
    int id = typeId(v);
    if (id == QMetaType::Double || id == QMetaType::Float) {
        double d = v.toDouble();
        // The limit lies just below 2^63, about 9.223e18. INT64_MAX itself cannot serve as the
        // bound, since as a double it rounds up to 2^63, which no longer fits. Integer input skips
        // this test and can use the full range.
        if (!std::isfinite(d) || std::fabs(d) >= 9.2e18)
            throw ConversionError(
                QStringLiteral("%1 is not a valid value for field '%2'").arg(floatToText(d), fieldName()));
        return qlonglong(std::llround(d));
    }
    if (id == QMetaType::Bool) return qlonglong(v.toBool() ? 1 : 0);
    if (isDateTimeValue(v)) return qlonglong(dateTimeToSerial(valueToDateTime(v)));
    bool ok = false;
    qlonglong n = v.toLongLong(&ok);
    if (!ok) conversionFailed(v.toString(), "integer value");
    return n;
}

// --- Boolean ------------------------------------------------------------

QVariant BooleanField::convertValue(const QVariant& v) const {
    int id = typeId(v);
    if (id == QMetaType::Bool) return v.toBool();
    // Tested as a double so that 0.4 counts as true; going through toLongLong it would round to 0.
    if (id == QMetaType::Double || id == QMetaType::Float) return v.toDouble() != 0.0;
    bool ok = false;
    qlonglong n = v.toLongLong(&ok);
    // Words such as "True" fail here as well; only parseText understands them, while numeric text
    // such as "2" is true.
    if (!ok) conversionFailed(v.toString(), "boolean value");
    return n != 0;
}

QString BooleanField::formatValue(const QVariant& v, TextMode mode) const {
    bool b = v.toBool();
    // With "yes;no", true picks section 0 and false section 1. Edit text stays True/False whatever
    // the format says.
    if (mode == TextMode::Display && displayFormat().contains(QLatin1Char(';')))
        return displayFormat().section(QLatin1Char(';'), b ? 0 : 1, b ? 0 : 1);
    return b ? QStringLiteral("True") : QStringLiteral("False");
}

QVariant BooleanField::parseText(const QString& text) const {
    QString t = text.trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 ||
        t.compare(QLatin1String("T"), Qt::CaseInsensitive) == 0 || t == QLatin1String("1"))
        return true;
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0 ||
        t.compare(QLatin1String("F"), Qt::CaseInsensitive) == 0 || t == QLatin1String("0"))
        return false;
    // The display texts are tried after the fixed words, so a fixed word keeps its meaning even if
    // the format uses it too.
    if (displayFormat().contains(QLatin1Char(';'))) {
        if (t.compare(displayFormat().section(QLatin1Char(';'), 0, 0), Qt::CaseInsensitive) == 0) return true;
        if (t.compare(displayFormat().section(QLatin1Char(';'), 1, 1), Qt::CaseInsensitive) == 0)
            return false;
    }
    conversionFailed(text, "boolean value");
}

// --- floats -------------------------------------------------------------

QVariant FloatField::convertValue(const QVariant& v) const {
    int id = typeId(v);
    if (isDateTimeValue(v)) return dateTimeToSerial(valueToDateTime(v));
    if (id == QMetaType::Bool) return v.toBool() ? 1.0 : 0.0;
    bool ok = false;
    // QVariant reads text by C rules, so "1,5" fails here even in a comma locale; parseText goes
    // through textToFloat(), which honours the locale.
    double d = v.toDouble(&ok);
    if (!ok) conversionFailed(v.toString(), "floating point value");
    return d;
}

QString FloatField::formatValue(const QVariant& v, TextMode mode) const {
    QString fmt = mode == TextMode::Display ? displayFormat()
                  : mode == TextMode::Edit  ? editFormat()
                                            : QString();
    // Only the display text gets the money pattern, so 1234.5 shows as 1,234.50 with the default
    // hook but is edited as 1234.5. An explicit display format takes precedence.
    if (fmt.isEmpty() && mode == TextMode::Display && isCurrency()) fmt = QStringLiteral("#,##0.00");
    if (!fmt.isEmpty()) return fieldTextFormats().formatFloat(v.toDouble(), fmt);
    return floatToText(v.toDouble());
}

QVariant FloatField::parseText(const QString& text) const {
    double d = 0;
    if (!textToFloat(text, d)) conversionFailed(text, "floating point value");
    return d;
}

// --- dates --------------------------------------------------------------

QVariant DateTimeField::convertValue(const QVariant& v) const {
    QDateTime dt;
    int id = typeId(v);
    if (isDateTimeValue(v)) {
        dt = valueToDateTime(v);
    } else if (id == QMetaType::QString) {
        // Text is read as a date only, never as a serial number; serials must arrive as numbers.
        if (!textToDateTime(v.toString(), dt)) conversionFailed(v.toString(), "date and time");
    } else {
        bool ok = false;
        double d = v.toDouble(&ok);
        if (!ok) conversionFailed(v.toString(), "date and time");
        dt = serialToDateTime(d);
    }
    // Narrows to the stored type: serial 2.25 is 1900-01-01 06:00, of which a Date field keeps the
    // day and a Time field 06:00.
    switch (dataType()) {
    case FieldType::Date:
        return dt.date();
    case FieldType::Time:
        return dt.time();
    default:
        return dt;
    }
}

QString DateTimeField::formatValue(const QVariant& v, TextMode mode) const {
    // Widens a stored QDate or QTime so that the hook always gets a date-time. A time lies on
    // 1899-12-30, which date tokens in its format would show.
    QDateTime dt = valueToDateTime(v);
    const QString& fmt = mode == TextMode::Display ? displayFormat()
                         : mode == TextMode::Edit  ? editFormat()
                                                   : QString();
    if (!fmt.isEmpty()) return fieldTextFormats().formatDateTime(dt, fmt);
    switch (dataType()) {
    case FieldType::Date:
        return dateToText(dt.date());
    case FieldType::Time:
        return timeToText(dt.time());
    default:
        return dateTimeToText(dt);
    }
}

QVariant DateTimeField::parseText(const QString& text) const {
    QDateTime dt;
    if (!textToDateTime(text, dt)) conversionFailed(text, "date and time");
    return dt;
}

// --- binary -------------------------------------------------------------

QVariant BlobField::convertValue(const QVariant& v) const {
    // Converted explicitly because QVariant would encode the text as UTF-8, giving two bytes for
    // "ä" where formatValue expects one. Characters outside Latin-1 are not preserved.
    if (typeId(v) == QMetaType::QString) return v.toString().toLatin1();
    return v.toByteArray();
}

QString BlobField::formatValue(const QVariant& v, TextMode mode) const {
    if (mode == TextMode::Display)
        return dataType() == FieldType::Graphic ? QStringLiteral("(GRAPHIC)") : QStringLiteral("(BLOB)");
    return QString::fromLatin1(v.toByteArray());
}

} // namespace kvdata
