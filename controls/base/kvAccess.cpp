/*
 * Turns access flags and an edit style into the visibility, colours and bold font of a control.
 * Flag, style and read-only changes all end in Apply, which rebuilds the look from the palette and
 * boldness saved by SetLookTarget.
 */
#include "controls/base/kvAccess.h"

#include <QWidget>

namespace kv {

TkvAccessFlags GetPropertiesAccess(const QObject* AProperties) {
    if (auto* access = dynamic_cast<const IkvPropertiesAccess*>(AProperties)) return access->GetAccess();
    return afVisible;
}

TkvAccessState::TkvAccessState(QWidget* AControl, bool ALooks) : m_control(AControl), m_looks(ALooks) {
    SetLookTarget(AControl);
    QObject::connect(&m_style, &TkvEditStyle::Changed, AControl, [this] { Apply(); });
}

// Saves the baseline that Apply starts from, so pass a widget not yet styled; otherwise its
// overlay colours would count as inherited. Nothing is repainted until the next Apply.
void TkvAccessState::SetLookTarget(QWidget* ATarget) {
    m_target = ATarget;
    if (ATarget) {
        m_inherited = ATarget->palette();
        m_inheritedBold = ATarget->font().bold();
    }
}

void TkvAccessState::SetAccess(TkvAccessFlags AFlags) {
    m_flags = AFlags;
    // Only hides: setting afVisible again does not show the control, the caller must do that.
    if (!(AFlags & afVisible)) m_control->setVisible(false);
    UpdateLook(m_propertiesReadOnly);
}

void TkvAccessState::SetStyle(QObject* AStyle) {
    if (!m_looks) return;
    m_style.Overlay().Assign(AStyle);
    Apply();
}

void TkvAccessState::UpdateLook(bool APropertiesReadOnly) {
    m_propertiesReadOnly = APropertiesReadOnly;
    if (!m_looks) return;
    // Both setters may emit Changed, which is connected to Apply; blocking it leaves the single
    // call below.
    const QSignalBlocker block(&m_style);
    m_style.SetReadOnlyLook(HasReadOnlyLookFlags(m_flags) || APropertiesReadOnly);
    m_style.SetStyled((m_flags & afStyled) != 0);
    Apply();
}

void TkvAccessState::Apply() {
    if (!m_looks || !m_target) return;
    // Starting from the saved palette, not the current one, lets a removed style or read-only
    // state restore the old colours.
    QPalette palette = m_inherited;
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Base,
                         m_style.EffectiveColor(m_inherited.color(group, QPalette::Base)));
        palette.setColor(group, QPalette::Window,
                         m_style.EffectiveColor(m_inherited.color(group, QPalette::Window)));
        const QColor text = m_style.EffectiveTextColor(m_inherited.color(group, QPalette::Text));
        palette.setColor(group, QPalette::Text, text);
        palette.setColor(group, QPalette::WindowText, text);
    }
    m_target->setPalette(palette);
    QFont font = m_target->font();
    font.setBold(m_style.EffectiveBold(m_inheritedBold));
    m_target->setFont(font);
    m_target->setAutoFillBackground(true);
}

} // namespace kv
