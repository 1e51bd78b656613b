#pragma once
// The field kinds. Each decides what it stores and how its values read as text.
#include "platform/data/Field.h"

namespace kvdata {

// char/varchar text; assignments are cut to the declared size.
class StringField : public Field {
public:
    explicit StringField(int size = 20) : Field(FieldType::String, size) {}

protected:
    StringField(FieldType type, int size) : Field(type, size) {}
    QVariant convertValue(const QVariant& v) const override;
    QVariant parseText(const QString& text) const override;
    bool emptyTextIsNull() const override { return false; }
};

class WideStringField : public StringField {
public:
    explicit WideStringField(int size = 20) : StringField(FieldType::WideString, size) {}
};

// A uniqueidentifier as its 38-character text.
class GuidField : public StringField {
public:
    GuidField() : StringField(FieldType::Guid, 38) {}
};

class MemoField : public StringField {
public:
    MemoField() : StringField(FieldType::Memo, 0) {}
};

// The integer kinds share one implementation with their range.
class IntegerField : public Field {
public:
    IntegerField() : IntegerField(FieldType::Integer) {}

protected:
    explicit IntegerField(FieldType type) : Field(type) {}
    QVariant convertValue(const QVariant& v) const override;
    QString formatValue(const QVariant& v, TextMode mode) const override;
    QVariant parseText(const QString& text) const override;
    virtual qint64 minValue() const { return INT32_MIN; }
    virtual qint64 maxValue() const { return INT32_MAX; }
};

// Small integers also serve as Booleans: AsBoolean is value <> 0, setting it
// writes 1/0, and the texts "True"/"False" (any case) convert to 1/0.
class SmallIntField : public IntegerField {
public:
    SmallIntField() : IntegerField(FieldType::SmallInt) {}

protected:
    QVariant parseText(const QString& text) const override;
    qint64 minValue() const override { return -32768; }
    qint64 maxValue() const override { return 32767; }
};

class LargeIntField : public IntegerField {
public:
    LargeIntField() : IntegerField(FieldType::LargeInt) {}

protected:
    QVariant convertValue(const QVariant& v) const override;
    qint64 minValue() const override { return INT64_MIN; }
    qint64 maxValue() const override { return INT64_MAX; }
};

// Text "True"/"False"; a display format "yes;no" names the two display texts.
class BooleanField : public Field {
public:
    BooleanField() : Field(FieldType::Boolean) {}

protected:
    QVariant convertValue(const QVariant& v) const override;
    QString formatValue(const QVariant& v, TextMode mode) const override;
    QVariant parseText(const QString& text) const override;
};

class FloatField : public Field {
public:
    FloatField() : Field(FieldType::Float) {}
    int precision = 15;

protected:
    explicit FloatField(FieldType type) : Field(type) {}
    QVariant convertValue(const QVariant& v) const override;
    QString formatValue(const QVariant& v, TextMode mode) const override;
    QVariant parseText(const QString& text) const override;
};

// money: a float shown as money.
class CurrencyField : public FloatField {
public:
    CurrencyField() : FloatField(FieldType::Currency) { setCurrency(true); }
};

// decimal/numeric of up to 18 digits with up to 4 decimals, kept as a double.
class BcdField : public FloatField {
public:
    explicit BcdField(int scale = 4) : FloatField(FieldType::Bcd), scale(scale) {}
    int scale;
};

// Date kinds: Date stores QDate, Time QTime, DateTime QDateTime. Numbers
// assigned to them are serial dates.
class DateTimeField : public Field {
public:
    DateTimeField() : Field(FieldType::DateTime) {}

protected:
    explicit DateTimeField(FieldType type) : Field(type) {}
    QVariant convertValue(const QVariant& v) const override;
    QString formatValue(const QVariant& v, TextMode mode) const override;
    QVariant parseText(const QString& text) const override;
};

class DateField : public DateTimeField {
public:
    DateField() : DateTimeField(FieldType::Date) {}
};

class TimeField : public DateTimeField {
public:
    TimeField() : DateTimeField(FieldType::Time) {}
};

// Bytes; AsString reads them as Latin-1 so that text round-trips byte for byte.
class BlobField : public Field {
public:
    BlobField() : Field(FieldType::Blob) {}

protected:
    explicit BlobField(FieldType type) : Field(type) {}
    QVariant convertValue(const QVariant& v) const override;
    QString formatValue(const QVariant& v, TextMode mode) const override;
    bool emptyTextIsNull() const override { return false; }
};

class GraphicField : public BlobField {
public:
    GraphicField() : BlobField(FieldType::Graphic) {}
};

} // namespace kvdata
