#pragma once
// The program's default string and small-integer field classes. Every dataset
// that makes its fields by default creates these (the dataset component's unit
// registers them with the field factory at start).
#include "platform/data/FieldTypes.h"

namespace kv {

// A string field whose display text follows its edit mask; "\/" in the mask is
// shown as a plain slash, not as the locale's date separator.
class TkvStringField : public kvdata::StringField {
public:
    explicit TkvStringField(int ASize = 20) : kvdata::StringField(ASize) {}

    // Edit mask "mask;save literals;blank" (empty: none).
    QString EditMask;

    void GetText(QString& AText, bool ADisplayText) const;

protected:
    QString formatValue(const QVariant& AValue, TextMode AMode) const override;
};

// A small integer that doubles as a Boolean: AsBoolean is value <> 0, setting it writes 1 or 0.
class TkvSmallIntField : public kvdata::SmallIntField {
public:
    bool GetAsBoolean() const;
    void SetAsBoolean(bool AValue);
};

// Formats a value through an edit mask ("mask;save literals;blank character").
// Literals are escaped with "\", "/" is the date separator and ":" the time
// separator; "L l A a C c 0 9 #" take the next character of the value, ">" and
// "<" switch to upper and lower case, "<>" ends it. With literals saved (the
// default), the value holds the literals at their places and they are skipped.
QString FormatMaskText(const QString& AEditMask, const QString& AValue, QChar ADateSeparator,
                       QChar ATimeSeparator = QLatin1Char(':'));

// Makes the two classes the default string and small-integer field classes
// (done once at start; calling it again does no harm).
void RegisterDataSetFieldClasses();

} // namespace kv
