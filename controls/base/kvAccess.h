#pragma once
// Access flags of the kit's controls and editor properties, and the helper that turns them
// into behaviour and looks: a cleared afVisible hides the control for good (until the bit is
// set and the control shown again), afReadOnly refuses changes, the read-only bits and the
// properties' ReadOnly grey the control, afStyled lays the overlay style over it.
#include "controls/base/kvStyles.h"
#include "core/interfaces/kvControlAccess.h"

#include <QPalette>
#include <QPointer>

class QWidget;

namespace kv {

// Implemented by editor properties that carry flags (all but label and progress bar);
// grid items hand their flags to their properties through it.
class IkvPropertiesAccess {
public:
    static constexpr const char* IID = "{770640B7-67E8-4FB9-868D-729E18A38358}";
    virtual ~IkvPropertiesAccess() = default;
    virtual void SetAccess(TkvAccessFlags AFlags) = 0;
    virtual TkvAccessFlags GetAccess() const = 0;
};

// The flags of an editor-properties object: afVisible alone when it is absent or carries none.
TkvAccessFlags GetPropertiesAccess(const QObject* AProperties);

// Any of the three bits that give the read-only look.
inline bool HasReadOnlyLookFlags(TkvAccessFlags AFlags) {
    return (AFlags & (afReadOnly | afLinkReadOnly | afCodeReadOnly)) != 0;
}

// Per control: the flags, the edit style, and the look applied to the widget that paints
// the value (the inner line edit of an editor, or the control itself).
class TkvAccessState {
public:
    // ALooks false: the flags only hide (check box, radio group, label, progress bar, button).
    TkvAccessState(QWidget* AControl, bool ALooks);

    TkvAccessFlags Flags() const { return m_flags; }
    // Stores the flags; without afVisible hides the control; then the look follows.
    void SetAccess(TkvAccessFlags AFlags);
    // Adds AStyle's assigned values to the overlay (a TkvStyle or an edit style).
    void SetStyle(QObject* AStyle);
    // What a visibility request may do: never show while afVisible is clear.
    bool MayShow(bool AVisible) const { return !AVisible || (m_flags & afVisible); }
    bool RefusesChanges() const { return (m_flags & afReadOnly) != 0; }

    TkvEditStyle& Style() { return m_style; }
    // The widget whose palette and font carry the look (default: the control).
    void SetLookTarget(QWidget* ATarget);
    // Recomputes the look; APropertiesReadOnly: the active properties' ReadOnly.
    void UpdateLook(bool APropertiesReadOnly);
    bool HasLooks() const { return m_looks; }

private:
    void Apply();

    QWidget* m_control;
    QPointer<QWidget> m_target;
    QPalette m_inherited;
    bool m_inheritedBold = false;
    bool m_looks;
    bool m_propertiesReadOnly = false;
    TkvAccessFlags m_flags = kvDefaultAccessFlags;
    TkvEditStyle m_style;
};

} // namespace kv
