/*
 * Parses, formats and edits numbers in the separators of the current default locale.
 * ParseNumberText and FormatNumber do the conversions; the properties class uses them to turn
 * values into text and back and to judge each typed character. The editor sends printable keys
 * through IsValidChar before they reach its QLineEdit, so the line changes only by characters that
 * were accepted there. While focused it shows a plain editable number, otherwise a formatted one.
 */
#include "controls/editors/kvNumberEdit.h"

#include "core/util/kvTypes.h"
#include "platform/data/Field.h"

#include <cmath>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>

namespace kv {

namespace {
QString GroupSeparator() {
    return QLocale().groupSeparator();
}
QString DecimalSeparator() {
    return QLocale().decimalPoint();
}
} // namespace

// AValue is set to 0 first and stays 0 on failure, so callers must look at the result to tell a
// real zero from bad text.
bool ParseNumberText(const QString& AText, double& AValue) {
    AValue = 0;
    QString text = AText;
    const QString group = GroupSeparator();
    // Group separators are dropped wherever they stand: with a comma as separator, "1,2,34" reads
    // as 1234.
    if (!group.isEmpty()) text.remove(group);
    text = text.trimmed();
    if (text.isEmpty()) return false;
    // A trailing or leading separator ("12," or ",5") reads as a number too.
    const QString point = DecimalSeparator();
    if (text.endsWith(point)) text += u'0';
    QLocale locale;
    locale.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double value = locale.toDouble(text, &ok);
    if (!ok || !std::isfinite(value)) return false;
    if (value != 0 && (std::fabs(value) < 5e-324 || std::fabs(value) > 1.7976931348623157e308)) return false;
    AValue = value;
    return true;
}

// Takes three things from the pattern: a comma before the point turns grouping on, each 0 after
// the point is a fixed decimal and each # an optional one. The number is written with all
// decimals, then surplus zeros are cut. With ",0.##" and English separators, 1234.5 is first
// "1,234.50" and ends as "1,234.5".
QString FormatNumber(double AValue, const QString& APattern) {
    const int point = APattern.indexOf(u'.');
    const QString integral = point < 0 ? APattern : APattern.left(point);
    const QString fraction = point < 0 ? QString() : APattern.mid(point + 1);
    const int minDecimals = int(fraction.count(u'0'));
    const int maxDecimals = minDecimals + int(fraction.count(u'#'));
    QLocale locale;
    if (!integral.contains(u',')) locale.setNumberOptions(QLocale::OmitGroupSeparator);
    QString text = locale.toString(AValue, 'f', maxDecimals);
    if (maxDecimals > minDecimals) {
        const QString sep = locale.decimalPoint();
        const int at = text.lastIndexOf(sep);
        if (at >= 0) {
            int end = text.size();
            while (end > at + sep.size() + minDecimals && text[end - 1] == u'0')
                --end;
            // When no decimals remain, the separator goes too: "1,234.00" ends as "1,234".
            if (end == at + sep.size()) end = at;
            text.truncate(end);
        }
    }
    // A small negative number can round to zero and keep its sign: -0.001 with "0.##" gives
    // "-0.00", then "-0".
    if (text == QStringLiteral("-0")) text = QStringLiteral("0");
    return text;
}

TkvCustomNumberEditProperties::TkvCustomNumberEditProperties(QObject* AParent)
    : TkvCustomEditProperties(AParent) {
    ValidateOnEnter = true;
}

void TkvCustomNumberEditProperties::SetDecimalPlaces(int AValue) {
    if (m_decimalPlaces == AValue) return;
    m_decimalPlaces = AValue;
    emit PropertiesChanged();
}

void TkvCustomNumberEditProperties::SetNullable(bool AValue) {
    if (m_nullable == AValue) return;
    m_nullable = AValue;
    emit PropertiesChanged();
}

// Unlike the other setters this one does not return early on an equal value: the flag must be set
// even if the bound equals the one already held.
void TkvCustomNumberEditProperties::SetMinValue(double AValue) {
    m_minValue = AValue;
    m_assigned |= avMinValue;
    emit PropertiesChanged();
}

void TkvCustomNumberEditProperties::SetMaxValue(double AValue) {
    m_maxValue = AValue;
    m_assigned |= avMaxValue;
    emit PropertiesChanged();
}

void TkvCustomNumberEditProperties::SetNullString(const QString& AValue) {
    if (m_nullString == AValue) return;
    m_nullString = AValue;
    emit PropertiesChanged();
}

void TkvCustomNumberEditProperties::SetUseThousandSeparator(bool AValue) {
    if (m_useThousandSeparator == AValue) return;
    m_useThousandSeparator = AValue;
    emit PropertiesChanged();
}

// An explicit DisplayFormat wins, and the thousand separator setting then has no influence on the
// displayed text.
QString TkvCustomNumberEditProperties::EffectiveDisplayFormat() const {
    if (!DisplayFormat.isEmpty()) return DisplayFormat;
    return m_useThousandSeparator ? QStringLiteral(",0.##") : QStringLiteral("0.##");
}

QString TkvCustomNumberEditProperties::DisplayText(const QVariant& AValue, bool AFocused) const {
    // Null and the empty string are treated alike. Without focus a nullable editor shows its null
    // string and any other shows a formatted zero.
    if (VarIsClear(AValue) || (AValue.typeId() == QMetaType::QString && AValue.toString().isEmpty())) {
        if (AFocused) return QString();
        if (m_nullable) return m_nullString;
        return FormatNumber(0, EffectiveDisplayFormat());
    }
    bool ok = false;
    double value = AValue.toDouble(&ok);
    // QVariant converts strings by C locale rules, so "12.5" is read in any locale; the user's
    // separators are tried only after that fails.
    if (!ok && AValue.typeId() == QMetaType::QString) ok = ParseNumberText(AValue.toString(), value);
    if (!ok) return AFocused ? QString() : AValue.toString();
    if (AFocused) {
        if (!EditFormat.isEmpty()) return FormatNumber(value, EditFormat);
        QLocale locale;
        locale.setNumberOptions(QLocale::OmitGroupSeparator);
        // The shortest exact form keeps decimals that the display format rounds away: 1234.5678 is
        // shown as "1234.57" with "0.##" but edited as "1234.5678".
        return locale.toString(value, 'f', QLocale::FloatingPointShortest);
    }
    return FormatNumber(value, EffectiveDisplayFormat());
}

bool TkvCustomNumberEditProperties::ValueFromText(const QString& AText, QVariant& AValue,
                                                  QString& AError) const {
    // The null string is accepted as input as well, so text shown for null converts back to null
    // if the editor is nullable, otherwise to 0.
    if (AText.isEmpty() || AText == m_nullString) {
        AValue = m_nullable ? Null() : QVariant(0.0);
        return true;
    }
    double value = 0;
    if (!ParseNumberText(AText, value)) {
        AError = tr("'%1' is not a valid number").arg(AText);
        return false;
    }
    AValue = value;
    return true;
}

// Builds the text as it would be after the key and accepts the character only if that text is
// still a number. With two decimal places and "1.25", a 7 at the end is refused because three
// decimals would follow the point, while a 7 at the start gives "71.25" and passes.
bool TkvCustomNumberEditProperties::IsValidChar(QChar AChar, const QString& AText, int ASelStart,
                                                int ASelLength, int ACaret) const {
    const QString point = DecimalSeparator();
    const QString group = GroupSeparator();
    const bool allowed = AChar.isDigit() || AChar == u'+' || AChar == u'-' || QString(AChar) == point ||
                         AChar == u'e' || AChar == u'E' ||
                         (m_useThousandSeparator && QString(AChar) == group);
    if (!allowed) return false;
    // Without decimal places the separator itself is refused, not only the digits after it.
    if (m_decimalPlaces <= 0 && QString(AChar) == point) return false;
    QString candidate = AText;
    int caret = ACaret;
    if (ASelLength > 0) {
        candidate.remove(ASelStart, ASelLength);
        caret = ASelStart;
    }
    // A lone minus does not parse, but it must pass or a negative number could not be started.
    if (AChar == u'-' && candidate.isEmpty()) return true;
    // The bound matters because QString::insert pads the string with spaces when the position lies
    // past its end.
    candidate.insert(qBound(0, caret, int(candidate.size())), AChar);
    const int at = candidate.indexOf(point);
    if (at >= 0) {
        const int exponent = candidate.indexOf(u'e', at + 1, Qt::CaseInsensitive);
        // Digits of an exponent are not decimals, so counting stops at the e.
        const int end = exponent >= 0 ? exponent : int(candidate.size());
        if (end - (at + int(point.size())) > m_decimalPlaces) return false;
    }
    double value = 0;
    return ParseNumberText(candidate, value);
}

TkvCurrencyEditProperties::TkvCurrencyEditProperties(QObject* AParent)
    : TkvCustomNumberEditProperties(AParent) {
    // Since this format is not empty, UpdateDisplay prefers it to the bound field's display
    // format.
    DisplayFormat = QStringLiteral(",0.00");
}

TkvCustomNumberEdit::TkvCustomNumberEdit(TkvCustomEditProperties* AProperties, QWidget* AParent)
    : TkvCustomEdit(AProperties, AParent) {
    SetInner(new QLineEdit(this));
}

QLineEdit* TkvCustomNumberEdit::LineEdit() const {
    return static_cast<QLineEdit*>(Inner());
}

TkvCustomNumberEditProperties* TkvCustomNumberEdit::NumberProperties() const {
    return qobject_cast<TkvCustomNumberEditProperties*>(ActiveProperties());
}

// Null and unreadable strings both give 0, so this result cannot tell them from a real zero.
double TkvCustomNumberEdit::Value() const {
    if (VarIsClear(m_value)) return 0;
    if (m_value.typeId() == QMetaType::QString) {
        double value = 0;
        return ParseNumberText(m_value.toString(), value) ? value : 0;
    }
    return m_value.toDouble();
}

// Limits the value to the assigned bounds: with 1 and 10, 25 is stored as 10. If the bounds cross,
// the minimum wins for values below it.
void TkvCustomNumberEdit::SetValue(double AValue) {
    const TkvCustomNumberEditProperties* props = NumberProperties();
    double value = AValue;
    if (props) {
        if (props->HasMinValue() && props->MinValue() > value)
            value = props->MinValue();
        else if (props->HasMaxValue() && value > props->MaxValue())
            value = props->MaxValue();
    }
    if (!CanModify()) return;
    SetEditValue(value);
}

void TkvCustomNumberEdit::UpdateDisplay() {
    const TkvCustomNumberEditProperties* props = NumberProperties();
    const kvdata::Field* field = ValueField();
    // The field's display format serves only an unfocused editor with a value and no DisplayFormat
    // of its own; the base class handles the rest.
    if (!props || m_focused || !field || !props->DisplayFormat.isEmpty() ||
        field->displayFormat().isEmpty() || VarIsClear(m_value)) {
        TkvCustomEdit::UpdateDisplay();
        return;
    }
    bool ok = false;
    const double value = m_value.toDouble(&ok);
    m_updating = true;
    SetInnerText(ok ? FormatNumber(value, field->displayFormat()) : m_value.toString());
    m_updating = false;
}

bool TkvCustomNumberEdit::InnerKeyPress(QKeyEvent* AEvent) {
    const QString text = AEvent->text();
    const TkvCustomNumberEditProperties* props = NumberProperties();
    if (!props || text.size() != 1 || !text[0].isPrint() ||
        (AEvent->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return TkvCustomEdit::InnerKeyPress(AEvent);
    QChar c = text[0];
    const QString group = GroupSeparator();
    const QString point = DecimalSeparator();
    const bool isGroup = props->UseThousandSeparator() && QString(c) == group;
    // Either a comma or a point types the decimal separator, unless it is the group separator in
    // use. Where the decimal separator is a comma and the group separator a point, a typed point
    // becomes a comma only with thousand separators off.
    if (!isGroup && (c == u',' || c == u'.') && point.size() == 1) c = point[0];
    QLineEdit* line = LineEdit();
    if (line->isReadOnly()) return true;
    // selectionStart() is -1 without a selection, so the cursor position stands in.
    const int selStart = line->hasSelectedText() ? line->selectionStart() : line->cursorPosition();
    const int selLength = line->hasSelectedText() ? int(line->selectedText().size()) : 0;
    if (!props->IsValidChar(c, line->text(), selStart, selLength, line->cursorPosition()))
        return true; // refused characters are dropped silently
    // Asked only for an accepted character and before the line changes; on false the key is
    // consumed and the text stays.
    if (!UserChanging()) return true;
    m_updating = true; // the change is ours, not a second edit
    // insert() replaces selected text, matching the text that IsValidChar tested.
    line->insert(QString(c));
    m_updating = false;
    return true;
}

} // namespace kv
