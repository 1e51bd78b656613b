/*
 * Turns string values into masked display text and lets small integers serve as Booleans. A string
 * field's GetText goes through formatValue, which calls FormatMaskText for display only; the
 * stored value is not changed. FormatMaskText first has SplitMask cut the edit mask into its
 * parts, then walks the mask and the value side by side. The field factory creates the two field
 * classes once RegisterDataSetFieldClasses has run.
 */
#include "data/dataset/kvDataSetFields.h"

#include "core/util/kvLocaleFormats.h"
#include "platform/data/FieldFactory.h"

namespace kv {

namespace {

// The mask characters are treated alike: each takes one character of the value, without checking
// that it is a letter or a digit.
bool IsMaskChar(QChar c) {
    switch (c.unicode()) {
    case 'L':
    case 'l':
    case 'A':
    case 'a':
    case 'C':
    case 'c':
    case '0':
    case '9':
    case '#':
        return true;
    default:
        return false;
    }
}

// The mask part and its two options of "mask;save literals;blank".
struct MaskParts {
    QString Mask;
    // Stays true when the mask has no second part.
    bool SaveLiterals = true;
};

// Splits at ";" except where a backslash precedes it. The backslash stays in the part, because
// FormatMaskText needs it to see the literal. For example, "00\;00;0;_" gives the mask "00\;00"
// and, as the second part starts with 0, SaveLiterals false.
MaskParts SplitMask(const QString& AEditMask) {
    QStringList parts;
    QString current;
    for (int i = 0; i < AEditMask.size(); ++i) {
        const QChar c = AEditMask.at(i);
        if (c == QLatin1Char('\\') && i + 1 < AEditMask.size()) {
            current += c;
            current += AEditMask.at(++i);
        } else if (c == QLatin1Char(';')) {
            parts << current;
            current.clear();
        } else {
            current += c;
        }
    }
    parts << current;
    MaskParts result;
    result.Mask = parts.value(0);
    if (parts.size() > 1 && parts.at(1).startsWith(QLatin1Char('0'))) result.SaveLiterals = false;
    return result;
}

} // namespace

// With "." as the date separator, the mask "00/00" turns both "12/31" and "1231" into "12.31": in
// the first the saved "/" is skipped in the value, in the second the next character is a digit and
// is kept for the next mask position. Value characters beyond the end of the mask are dropped.
QString FormatMaskText(const QString& AEditMask, const QString& AValue, QChar ADateSeparator,
                       QChar ATimeSeparator) {
    const MaskParts parts = SplitMask(AEditMask);
    const QString& mask = parts.Mask;
    QString result;
    int pos = 0; // next character of the value
    enum { NoCase, Upper, Lower } caseMode = NoCase;
    for (int i = 0; i < mask.size(); ++i) {
        const QChar m = mask.at(i);
        QChar literal;
        if (m == QLatin1Char('\\') && i + 1 < mask.size()) {
            literal = mask.at(++i);
        } else if (m == QLatin1Char('>')) {
            if (i + 1 < mask.size() && mask.at(i + 1) == QLatin1Char('<')) {
                caseMode = NoCase;
                ++i;
            } else {
                caseMode = Upper;
            }
            continue;
        } else if (m == QLatin1Char('<')) {
            caseMode = Lower;
            continue;
        } else if (m == QLatin1Char('!')) {
            continue;
        } else if (IsMaskChar(m)) {
            // A value that is too short is filled up with spaces, so "12" in the mask "0000" gives
            // "12" and two spaces.
            QChar c = pos < AValue.size() ? AValue.at(pos++) : QLatin1Char(' ');
            if (caseMode == Upper) c = c.toUpper();
            if (caseMode == Lower) c = c.toLower();
            result += c;
            continue;
        } else if (m == QLatin1Char('/')) {
            literal = ADateSeparator;
        } else if (m == QLatin1Char(':')) {
            literal = ATimeSeparator;
        } else {
            literal = m;
        }
        result += literal;
        // A saved literal sits in the value at its place; a value typed without
        // it goes on with its next letter or digit.
        if (parts.SaveLiterals && pos < AValue.size() && !AValue.at(pos).isLetterOrNumber()) ++pos;
    }
    return result;
}

void TkvStringField::GetText(QString& AText, bool ADisplayText) const {
    const QVariant v = value();
    // Null is caught before formatting; otherwise a mask would show its bare literals for an empty
    // field.
    AText = kvdata::isNullValue(v) ? QString()
                                   : formatValue(v, ADisplayText ? TextMode::Display : TextMode::Plain);
}

QString TkvStringField::formatValue(const QVariant& AValue, TextMode AMode) const {
    const QString plain = kvdata::StringField::formatValue(AValue, AMode);
    if (AMode != TextMode::Display || EditMask.isEmpty()) return plain;
    QString mask = EditMask;
    // With the mask "00\/00" the value "1231" first becomes "12^31" and then "12/31", whatever the
    // locale's date separator is; an unescaped "/" shows that separator.
    mask.replace(QStringLiteral("\\/"), QStringLiteral("\\^"));
    QString text = FormatMaskText(mask, plain, LocaleFormats()->DateSeparator);
    text.replace(QLatin1Char('^'), QLatin1Char('/'));
    return text;
}

bool TkvSmallIntField::GetAsBoolean() const {
    // Null reads as false, and any value other than 0, such as -1, as true.
    return !isNull() && asInteger() != 0;
}

void TkvSmallIntField::SetAsBoolean(bool AValue) {
    setValue(AValue ? 1 : 0);
}

// The factory makes string fields with the default constructor, so they start with size 20.
void RegisterDataSetFieldClasses() {
    kvdata::FieldFactory::registerClass(kvdata::FieldType::String,
                                        [] { return std::make_unique<TkvStringField>(); });
    kvdata::FieldFactory::registerClass(kvdata::FieldType::SmallInt,
                                        [] { return std::make_unique<TkvSmallIntField>(); });
}

} // namespace kv
