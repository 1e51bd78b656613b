/*
 * Sorts each value into a class by its QVariant type and compares by class, so an integer 5 equals
 * a double 5.0. valuesMatch decides a single pair, while matchKeyText gives one value a text for
 * an index; both lean on classify, so a change to the classes changes both.
 */
#include "platform/data/ValueMatch.h"
#include "platform/common/Variants.h"

#include "platform/data/FieldFormat.h"

#include <QDateTime>

namespace kvdata {

namespace {

enum class Cls { Null, Number, Date, Text, Other };

Cls classify(const QVariant& v) {
    if (isNullValue(v)) return Cls::Null;
    const int type = v.typeId();
    if (type == QMetaType::Bool || kvp::isIntegerType(type) || kvp::isFloatType(type)) return Cls::Number;
    switch (type) {
    case QMetaType::QDateTime:
    case QMetaType::QDate:
    case QMetaType::QTime:
        return Cls::Date;
    case QMetaType::QString:
        return Cls::Text;
    default:
        return Cls::Other;
    }
}

QString asText(const QVariant& v) {
    if (v.metaType().id() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    if (classify(v) == Cls::Date) return dateTimeToText(valueToDateTime(v));
    return v.toString();
}

} // namespace

bool valuesMatch(const QVariant& recordValue, const QVariant& searched, LocateOptions options) {
    Cls a = classify(recordValue), b = classify(searched);
    // Settled before any text is made: a Null turned into an empty text could pass as a prefix of
    // anything under PartialKey.
    if (a == Cls::Null || b == Cls::Null) return a == b;
    const bool partial = options.testFlag(LocateOption::PartialKey);
    // PartialKey skips the typed comparisons, so a record's 125 matches a searched 12 as "125"
    // starts with "12".
    if (!partial) {
        if (a == Cls::Number && b == Cls::Number) return recordValue.toDouble() == searched.toDouble();
        // A text that does not convert gives false here and does not fall through to the text
        // comparison.
        if (a == Cls::Number && b == Cls::Text) {
            double d = 0;
            return textToFloat(searched.toString(), d) && d == recordValue.toDouble();
        }
        if (a == Cls::Date && b == Cls::Date)
            return valueToDateTime(recordValue) == valueToDateTime(searched);
        if (a == Cls::Date && b == Cls::Text) {
            QDateTime dt;
            return textToDateTime(searched.toString(), dt) && dt == valueToDateTime(recordValue);
        }
    }
    const Qt::CaseSensitivity cs =
        options.testFlag(LocateOption::CaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    const QString ra = asText(recordValue), sb = asText(searched);
    return partial ? ra.startsWith(sb, cs) : ra.compare(sb, cs) == 0;
}

QString matchKeyText(const QVariant& v) {
    switch (classify(v)) {
    case Cls::Null:
        // A control character keeps Null apart from an empty text, whose key is empty.
        return QStringLiteral("\x01");
    case Cls::Number:
        // 17 significant digits tell different doubles apart, while an integer 5 and a double 5.0
        // both give "5".
        return QString::number(v.toDouble(), 'g', 17);
    case Cls::Date:
        return valueToDateTime(v).toString(Qt::ISODateWithMs);
    default:
        return asText(v);
    }
}

} // namespace kvdata
