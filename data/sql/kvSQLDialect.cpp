/*
 * Turns dates and variants into SQL literal text for the dialect number passed in; no state is
 * kept, so calls may come in any order. The two date routines hold the formats, and the variant
 * routines reach them through toDateTime, which brings the three date-like types to one. A caller
 * picks between a literal shaped by the value's own type and one shaped by the column's type. A
 * dialect number without its own case gets the default form, which is also the one sdSQLServer
 * uses.
 */
#include "data/sql/kvSQLDialect.h"

#include "core/util/kvFormat.h"
#include "core/util/kvStrings.h"
#include "core/util/kvTypes.h"
#include "core/util/kvVariants.h"
#include "platform/data/FieldType.h"

#include <cstdio>

namespace kv {

namespace {

// A date alone becomes midnight of that day. Other types give an invalid date-time, so the callers
// here check the type first.
QDateTime toDateTime(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::QDateTime:
        return v.toDateTime();
    case QMetaType::QDate:
        return QDateTime(v.toDate(), QTime(0, 0));
    case QMetaType::QTime:
        // A time alone is a time of the platform's day zero.
        return QDateTime(QDate(1899, 12, 30), v.toTime());
    default:
        return {};
    }
}

bool isDateVariant(const QVariant& v) {
    const int t = v.typeId();
    return t == QMetaType::QDateTime || t == QMetaType::QDate || t == QMetaType::QTime;
}

QString decimalPoint(QString text) {
    return text.replace(QLatin1Char(','), QLatin1Char('.'));
}

[[noreturn]] void raiseNotANumber(const QString& text) {
    throw Exception(Format(QStringLiteral("Value '%s' is not a valid number."), {text}));
}

} // namespace

// For 7 March 2024 the results are #3/7/2024#, TO_DATE('2024-03-07','YYYY-MM-DD'), '03/07/2024'
// and, by default, '2024-03-07'.
QString SQLDateLiteral(quint8 ADialect, const QDate& d) {
    switch (ADialect) {
    case sdJet:
        return Format(QStringLiteral("#%d/%d/%.4d#"), {d.month(), d.day(), d.year()});
    case sdOracle:
        return Format(QStringLiteral("TO_DATE('%.4d-%.2d-%.2d','YYYY-MM-DD')"),
                      {d.year(), d.month(), d.day()});
    case sdMonthFirst:
        return Format(QStringLiteral("'%.2d/%.2d/%.4d'"), {d.month(), d.day(), d.year()});
    default:
        return Format(QStringLiteral("'%.4d-%.2d-%.2d'"), {d.year(), d.month(), d.day()});
    }
}

QString SQLDateTimeLiteral(quint8 ADialect, const QDateTime& AValue) {
    const QDate d = AValue.date();
    const QTime t = AValue.time();
    switch (ADialect) {
    case sdJet:
        // Jet gets dots between the time parts and no padding: five past nine and two seconds
        // reads 9.5.2.
        return Format(QStringLiteral("#%d/%d/%.4d %d.%d.%d#"),
                      {d.month(), d.day(), d.year(), t.hour(), t.minute(), t.second()});
    case sdOracle:
        return Format(QStringLiteral("TO_DATE('%.4d-%.2d-%.2d %d:%d:%d','YYYY-MM-DD HH24:MI:SS')"),
                      {d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second()});
    case sdMonthFirst:
        return Format(QStringLiteral("'%.2d/%.2d/%.4d %.2d:%.2d:%.2d'"),
                      {d.month(), d.day(), d.year(), t.hour(), t.minute(), t.second()});
    default: {
        // Every posted date passes here: printed directly rather than through Format.
        char text[48];
        // The usual result, such as '2024-03-07 09:05:02.045', is 25 characters, well within the
        // buffer. Of the four forms only this one keeps milliseconds.
        const int n = std::snprintf(text, sizeof text, "'%.4d-%.2d-%.2d %.2d:%.2d:%.2d.%.3d'", d.year(),
                                    d.month(), d.day(), t.hour(), t.minute(), t.second(), t.msec());
        return QString::fromLatin1(text, n);
    }
    }
}

QString SQLDateVarLiteral(quint8 ADialect, const QVariant& AValue) {
    if (!isDateVariant(AValue)) return QStringLiteral("NULL");
    // A time alone passes the test too and yields day zero, 1899-12-30, as its date.
    return SQLDateLiteral(ADialect, toDateTime(AValue).date());
}

QString SQLDateTimeVarLiteral(quint8 ADialect, const QVariant& AValue) {
    if (!isDateVariant(AValue)) return QStringLiteral("NULL");
    return SQLDateTimeLiteral(ADialect, toDateTime(AValue));
}

QString SQLVarLiteral(quint8 ADialect, const QVariant& v) {
    if (VarIsClear(v)) return QStringLiteral("NULL");
    if (kvp::isIntegerType(v.typeId())) return v.toString();
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return decimalPoint(v.toString());
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::QDateTime:
    case QMetaType::QDate:
    case QMetaType::QTime:
        return SQLDateTimeLiteral(ADialect, toDateTime(v));
    default:
        return QuoteString(VarToStr(v));
    }
}

QString SQLFieldValueLiteral(quint8 ADialect, const QVariant& AValue, kvdata::FieldType AFieldType) {
    using kvdata::FieldType;
    // Tested before the column type, so a null in a number column gives NULL instead of raising.
    if (VarIsClear(AValue)) return QStringLiteral("NULL");
    // The value's text only where the literal is made of it (dates and flags have their own).
    const auto textOf = [&AValue] { return VarToStr(AValue); };
    switch (AFieldType) {
    case FieldType::String:
    case FieldType::WideString:
    case FieldType::Guid:
    case FieldType::Memo:
        return QuoteString(textOf());
    case FieldType::Integer:
    case FieldType::SmallInt:
    case FieldType::LargeInt: {
        // These two types need no check. Other values are judged by their text: " 42 " gives 42,
        // while "4.5" raises because it is no whole number.
        if (AValue.typeId() == QMetaType::Int || AValue.typeId() == QMetaType::LongLong)
            return QString::number(AValue.toLongLong());
        const QString text = textOf();
        bool ok = false;
        text.trimmed().toLongLong(&ok);
        if (!ok) raiseNotANumber(text);
        return text.trimmed();
    }
    case FieldType::Boolean:
        return VarToBoolDef(AValue, false) ? QStringLiteral("1") : QStringLiteral("0");
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::Bcd: {
        // Either separator is accepted; the literal always carries a decimal point.
        const QString text = textOf();
        // "1,5" becomes 1.5. Every comma is replaced, so "1,234.5" turns into "1.234.5", fails the
        // conversion below and raises with the text as it was given.
        const QString sql = decimalPoint(text.trimmed());
        bool ok = false;
        sql.toDouble(&ok);
        if (!ok) raiseNotANumber(text);
        return sql;
    }
    case FieldType::Date:
        // The variant routine answers NULL to anything that is not date-like, so a text value is
        // converted by QVariant here first.
        if (!isDateVariant(AValue)) return SQLDateLiteral(ADialect, AValue.toDateTime().date());
        return SQLDateVarLiteral(ADialect, AValue);
    case FieldType::Time:
    case FieldType::DateTime:
        if (!isDateVariant(AValue)) return SQLDateTimeLiteral(ADialect, AValue.toDateTime());
        return SQLDateTimeVarLiteral(ADialect, AValue);
    default:
        // A column type without a case gives NULL whatever the value, so a new type needs its own
        // case before its values can be written.
        return QStringLiteral("NULL");
    }
}

QString SQLServerTimeQuery(quint8 ADialect) {
    switch (ADialect) {
    case sdJet:
        return QStringLiteral("SELECT Now()");
    case sdOracle:
        return QStringLiteral("SELECT SYSDATE FROM DUAL");
    case sdMonthFirst:
        return QStringLiteral("SELECT current_date");
    default:
        return QStringLiteral("SELECT GETDATE()");
    }
}

} // namespace kv
