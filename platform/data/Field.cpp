/*
 * Converts field values on their way into and out of the dataset that holds them. Assignments go
 * through convertForStorage, whose virtual parseText and convertValue give each kind its rules,
 * and then to the dataset. The numeric, boolean and date readers fetch the stored variant, give a
 * default for Null and raise ConversionError for text they cannot read. Views use displayText,
 * text and setText, where a hook, if set, takes the place of the built-in conversion.
 */
#include "platform/data/Field.h"

#include "platform/data/DataError.h"
#include "platform/data/DataSet.h"
#include "platform/data/FieldFormat.h"

#include <cmath>

namespace kvdata {

namespace {

bool isFloatVariant(const QVariant& v) {
    int id = v.metaType().id();
    return id == QMetaType::Double || id == QMetaType::Float;
}

bool isTextVariant(const QVariant& v) {
    return v.metaType().id() == QMetaType::QString;
}

} // namespace

Field::Field(FieldType type, int size) : m_size(size), m_type(type) {}

Field::~Field() = default;

int Field::index() const {
    return m_dataSet ? m_dataSet->fieldIndex(this) : -1;
}

QVariant Field::value() const {
    return m_dataSet ? m_dataSet->fieldValue(*this) : QVariant();
}

void Field::setValue(const QVariant& v) {
    if (!m_dataSet) throw DataSetError(QStringLiteral("Field '%1' has no dataset").arg(m_name));
    // Conversion comes first, so a ConversionError leaves the record as it was.
    m_dataSet->setFieldValue(*this, convertForStorage(v));
}

QVariant Field::oldValue() const {
    return m_dataSet ? m_dataSet->fieldOldValue(*this) : QVariant();
}

QVariant Field::convertForStorage(const QVariant& v) const {
    if (isNullValue(v)) return nullValue();
    if (isTextVariant(v) && !isTextType(m_type)) {
        QString text = v.toString();
        if (text.isEmpty() && emptyTextIsNull()) return nullValue();
        // Text for a non-text kind takes two steps: parseText reads it, then convertValue brings
        // the result to the stored form, so a parser need not return the final type.
        return convertValue(parseText(text));
    }
    return convertValue(v);
}

QVariant Field::convertValue(const QVariant& v) const {
    return v;
}

QString Field::formatValue(const QVariant& v, TextMode) const {
    return v.toString();
}

QVariant Field::parseText(const QString& text) const {
    return text;
}

void Field::conversionFailed(const QString& text, const char* what) const {
    throw ConversionError(QStringLiteral("'%1' is not a valid %2").arg(text, QLatin1String(what)));
}

QString Field::asString() const {
    QVariant v = value();
    return isNullValue(v) ? QString() : formatValue(v, TextMode::Plain);
}

void Field::setAsString(const QString& text) {
    // Tested here as well because convertForStorage turns '' into Null for non-text kinds only.
    if (text.isEmpty() && emptyTextIsNull())
        clear();
    else
        setValue(text);
}

qint64 Field::asLargeInt() const {
    QVariant v = value();
    // The stored kind directly (here and in asFloat, asBoolean): QVariant's
    // conversions go the general way.
    if (v.typeId() == QMetaType::Int) return *static_cast<const int*>(v.constData());
    if (v.typeId() == QMetaType::LongLong) return *static_cast<const qlonglong*>(v.constData());
    if (isNullValue(v)) return 0;
    // Rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3.
    if (isFloatVariant(v)) return std::llround(v.toDouble());
    // The cast drops the fraction, so a serial of 2.75 gives 2, where a stored float would round
    // to 3.
    if (isDateTimeValue(v)) return qint64(dateTimeToSerial(valueToDateTime(v)));
    if (isTextVariant(v)) {
        bool ok = false;
        qint64 n = v.toString().trimmed().toLongLong(&ok);
        // The whole trimmed text must be an integer: ' 12 ' gives 12, while '12.5' and blank text
        // raise.
        if (!ok) conversionFailed(v.toString(), "integer value");
        return n;
    }
    return v.toLongLong();
}

double Field::asFloat() const {
    QVariant v = value();
    if (v.typeId() == QMetaType::Double) return *static_cast<const double*>(v.constData());
    if (isNullValue(v)) return 0.0;
    if (isDateTimeValue(v)) return dateTimeToSerial(valueToDateTime(v));
    if (isTextVariant(v)) {
        double d = 0;
        if (!textToFloat(v.toString(), d)) conversionFailed(v.toString(), "floating point value");
        return d;
    }
    return v.toDouble();
}

void Field::setAsFloat(double v) {
    setValue(v);
}

bool Field::asBoolean() const {
    QVariant v = value();
    if (v.typeId() == QMetaType::Bool) return *static_cast<const bool*>(v.constData());
    if (isNullValue(v)) return false;
    if (isTextVariant(v)) {
        QString t = v.toString().trimmed();
        // Blank text counts as False here, though asLargeInt raises for it.
        if (t.isEmpty()) return false;
        QChar c = t.at(0).toUpper();
        // Words are judged by their first letter, so 'yes' and 'True' both pass, but a digit must
        // stand alone: '10' matches neither line and raises.
        if (c == QLatin1Char('T') || c == QLatin1Char('Y') || t == QLatin1String("1")) return true;
        if (c == QLatin1Char('F') || c == QLatin1Char('N') || t == QLatin1String("0")) return false;
        conversionFailed(t, "boolean value");
    }
    if (isFloatVariant(v)) return v.toDouble() != 0.0;
    return v.metaType().id() == QMetaType::Bool ? v.toBool() : v.toLongLong() != 0;
}

void Field::setAsBoolean(bool v) {
    setValue(v);
}

QDateTime Field::asDateTime() const {
    QVariant v = value();
    if (isNullValue(v)) return zeroDateTime();
    if (isTextVariant(v)) {
        QDateTime dt;
        if (!textToDateTime(v.toString(), dt)) conversionFailed(v.toString(), "date and time");
        return dt;
    }
    return valueToDateTime(v);
}

QByteArray Field::asBytes() const {
    QVariant v = value();
    if (isNullValue(v)) return {};
    if (v.metaType().id() == QMetaType::QByteArray) return v.toByteArray();
    // Other values give their Plain text in UTF-8, without the text hooks.
    return asString().toUtf8();
}

QString Field::displayText() const {
    if (onGetText) {
        QString text;
        // The handler replaces formatting altogether and runs for Null too; if it leaves the text
        // untouched, the result is empty.
        onGetText(const_cast<Field&>(*this), text, true);
        return text;
    }
    QVariant v = value();
    return isNullValue(v) ? QString() : formatValue(v, TextMode::Display);
}

QString Field::text() const {
    if (onGetText) {
        QString text;
        onGetText(const_cast<Field&>(*this), text, false);
        return text;
    }
    QVariant v = value();
    return isNullValue(v) ? QString() : formatValue(v, TextMode::Edit);
}

void Field::setText(const QString& text) {
    // With a handler set nothing is assigned here; storing the value is up to the handler.
    if (onSetText)
        onSetText(*this, text);
    else
        setAsString(text);
}

} // namespace kvdata
