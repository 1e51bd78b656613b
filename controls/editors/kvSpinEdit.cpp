/*
 * Turns a number editor into one that steps. Keys and buttons end in Spin, which takes the typed
 * text or the stored value, adds the step and passes the sum through Fit to UserSetValue. Typed
 * text goes through the same Fit in ValueFromText.
 */
#include "controls/editors/kvSpinEdit.h"

#include "core/util/kvTypes.h"

#include <cmath>
#include <QKeyEvent>
#include <QLineEdit>

namespace kv {

TkvSpinEditProperties::TkvSpinEditProperties(QObject* AParent) : TkvCustomNumberEditProperties(AParent) {
    SetDecimalPlaces(0);
    // Index 0 steps up, index 1 down.
    Buttons().Add(TkvEditButton::bkText)->Caption = QStringLiteral("\u25B2");
    Buttons().Add(TkvEditButton::bkText)->Caption = QStringLiteral("\u25BC");
}

// Also resets the decimal places, so a different number of places has to be set after the type.
void TkvSpinEditProperties::SetValueType(TkvSpinValueType AValue) {
    if (m_valueType == AValue) return;
    m_valueType = AValue;
    SetDecimalPlaces(AValue == vtInt ? 0 : 2);
    emit PropertiesChanged();
}

QVariant TkvSpinEditProperties::Fit(double AValue) const {
    double value = AValue;
    // Each bound holds on its own, as in the number editor.
    if (HasMinValue()) value = qMax(MinValue(), value);
    if (HasMaxValue()) value = qMin(MaxValue(), value);
    // llround takes halves away from zero: 2.5 becomes 3 and -2.5 becomes -3.
    if (m_valueType == vtInt) return QVariant(qlonglong(std::llround(value)));
    return value;
}

bool TkvSpinEditProperties::ValueFromText(const QString& AText, QVariant& AValue, QString& AError) const {
    if (!TkvCustomNumberEditProperties::ValueFromText(AText, AValue, AError)) return false;
    // A cleared value stays cleared instead of becoming 0. With a maximum of 100, typing 150 gives
    // 100.
    if (!VarIsClear(AValue)) AValue = Fit(AValue.toDouble());
    return true;
}

TkvCustomSpinEdit::TkvCustomSpinEdit(QWidget* AParent)
    : TkvCustomNumberEdit(new TkvSpinEditProperties, AParent) {}

TkvSpinEditProperties* TkvCustomSpinEdit::SpinProperties() const {
    auto* props = qobject_cast<TkvSpinEditProperties*>(ActiveProperties());
    return props ? props : static_cast<TkvSpinEditProperties*>(Properties());
}

void TkvCustomSpinEdit::Spin(double ADelta) {
    if (!CanModify()) return;
    // The text being typed is the starting point; one that does not read counts as 0.
    double current = 0;
    // With 5 stored and 7 typed over it, a step of 1 gives 8, not 6. An empty value starts from 0.
    if (m_modified) {
        if (!ParseNumberText(LineEdit()->text(), current)) current = 0;
    } else if (!VarIsClear(m_value)) {
        current = m_value.toDouble();
    }
    if (UserSetValue(SpinProperties()->Fit(current + ADelta))) LineEdit()->selectAll();
}

// Buttons from index 2 on are not spin buttons and report their click.
void TkvCustomSpinEdit::ButtonClicked(int AIndex) {
    if (AIndex == 0 || AIndex == 1)
        Spin(AIndex == 0 ? SpinProperties()->Increment : -SpinProperties()->Increment);
    else
        FireButtonClick(AIndex);
}

// The stepping keys are used up even when Spin does nothing because the editor may not be
// modified.
bool TkvCustomSpinEdit::InnerKeyPress(QKeyEvent* AEvent) {
    const TkvSpinEditProperties* props = SpinProperties();
    switch (AEvent->key()) {
    case Qt::Key_Up:
        Spin(props->Increment);
        return true;
    case Qt::Key_Down:
        Spin(-props->Increment);
        return true;
    case Qt::Key_PageUp:
        Spin(props->LargeIncrement);
        return true;
    case Qt::Key_PageDown:
        Spin(-props->LargeIncrement);
        return true;
    default:
        return TkvCustomNumberEdit::InnerKeyPress(AEvent);
    }
}

} // namespace kv
