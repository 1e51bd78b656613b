/*
 * Implements the masked text editor and the properties of its button variant on top of a
 * QLineEdit. When the properties change, the stored mask is translated to the line edit's own
 * syntax and applied together with the length limit. When the text is read back, a mask with
 * nothing filled in is reported as empty.
 */
#include "controls/editors/kvMaskEdit.h"

#include <algorithm>
#include <QLineEdit>

namespace kv {

TkvButtonEditProperties::TkvButtonEditProperties(QObject* AParent) : TkvMaskEditProperties(AParent) {
    Buttons().Add(TkvEditButton::bkEllipsis);
}

// Copies the mask character by character, replacing each mask symbol by its QLineEdit counterpart.
// The middle part, about saving literals, is not used. For example "!00/00;1;_" becomes "99/99;_".
QString TranslateEditMask(const QString& AEditMask) {
    if (AEditMask.isEmpty()) return QString();
    const QStringList parts = AEditMask.split(u';');
    const QString mask = parts.value(0);
    const QString blank = parts.value(2);
    static const QString qtMeta = QStringLiteral("AaNnXx90Dd#HhBb><!\\[]{}");
    QString result;
    for (int i = 0; i < mask.size(); ++i) {
        const QChar c = mask[i];
        switch (c.unicode()) {
        // The two syntaxes use 0 and 9 the opposite way round: QLineEdit requires a digit for 9
        // and leaves it optional for 0.
        case '0':
            result += u'9';
            break; // digit required
        case '9':
            result += u'0';
            break; // digit optional
        case '#':
            result += u'#';
            break; // digit or sign, optional
        case 'L':
            result += u'A';
            break; // letter required
        case 'l':
            result += u'a';
            break; // letter optional
        case 'A':
            result += u'N';
            break; // letter or digit required
        case 'a':
            result += u'n';
            break; // letter or digit optional
        case 'C':
            result += u'X';
            break; // any character required
        case 'c':
            result += u'x';
            break; // any character optional
        case '!':
            break; // trailing blanks: the line edit keeps them anyway
        case '>':
            if (i + 1 < mask.size() && mask[i + 1] == u'<') {
                result += u'!';
                ++i;
            } else {
                result += u'>';
            }
            break;
        case '<':
            result += u'<';
            break;
        case '\\':
            if (i + 1 < mask.size()) {
                result += u'\\';
                result += mask[++i];
            }
            break;
        default:
            // A literal that QLineEdit would read as a mask symbol must be escaped, so "D00"
            // becomes "\D99".
            if (qtMeta.contains(c)) result += u'\\';
            result += c;
        }
    }
    if (!blank.isEmpty()) result += u';' + blank.left(1);
    return result;
}

TkvCustomMaskEdit::TkvCustomMaskEdit(TkvCustomEditProperties* AProperties, QWidget* AParent)
    : TkvCustomEdit(AProperties, AParent) {
    SetInner(new QLineEdit(this));
}

QLineEdit* TkvCustomMaskEdit::LineEdit() const {
    return static_cast<QLineEdit*>(Inner());
}

void TkvCustomMaskEdit::PropertiesChangedEvent() {
    if (auto* props = qobject_cast<TkvMaskEditProperties*>(ActiveProperties())) {
        const QString mask = TranslateEditMask(props->EditMask);
        // Setting a mask moves the cursor, so a mask the line already reports is not set again.
        if (LineEdit()->inputMask() != mask) LineEdit()->setInputMask(mask);
        // 32767 is QLineEdit's default limit. While a mask is set, the mask itself determines the
        // length.
        LineEdit()->setMaxLength(props->MaxLength > 0 ? props->MaxLength : 32767);
    }
    TkvCustomEdit::PropertiesChangedEvent();
}

// With the mask "99.99" and no input, the line's text is just ".", which becomes an empty string.
// Without a mask the same "." is returned as typed.
QString TkvCustomMaskEdit::InnerText() const {
    // A masked text with nothing typed (only its literals left) counts as empty.
    const QLineEdit* line = LineEdit();
    const QString text = line->text();
    if (!line->inputMask().isEmpty() &&
        std::none_of(text.begin(), text.end(), [](QChar c) { return c.isLetterOrNumber(); }))
        return QString();
    return text;
}

} // namespace kv
