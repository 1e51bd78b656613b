/*
 * Maps an arbitrary value to one of three check states and paints and toggles a box for it.
 * StateOf and ValueOf translate between values and states using the properties' ValueChecked and
 * ValueUnchecked. A click or Space in CheckBoxArea calls Toggle, which picks the next state and
 * passes its value to UserSetValue. No state is stored beside m_value: painting asks State() each
 * time, so UpdateDisplay need only request a repaint. PaintCheckBox works from a TkvCheckBoxLook
 * alone and needs no editor.
 */
#include "controls/editors/kvCheckEdit.h"

#include "controls/base/kvStyles.h"
#include "core/util/kvTypes.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>

namespace kv {

namespace {

// Null matches only null. The string test comes before the bool test and decides mixed pairs: the
// text "TRUE" equals the bool true, whose text is "true", but the text "1" does not. A number
// against a bool goes by toBool, so 1 and 2 both match true.
bool SameValue(const QVariant& AValue, const QVariant& ARef) {
    if (VarIsClear(AValue) || VarIsClear(ARef)) return VarIsClear(AValue) && VarIsClear(ARef);
    if (ARef.typeId() == QMetaType::QString || AValue.typeId() == QMetaType::QString)
        return AValue.toString().compare(ARef.toString(), Qt::CaseInsensitive) == 0;
    if (ARef.typeId() == QMetaType::Bool || AValue.typeId() == QMetaType::Bool)
        return AValue.toBool() == ARef.toBool();
    return AValue == ARef;
}

// The painted box inside the editor.
class CheckBoxArea : public QWidget {
public:
    explicit CheckBoxArea(TkvCustomCheckBox* AOwner) : QWidget(AOwner), m_owner(AOwner) {
        setFocusPolicy(Qt::StrongFocus);
        // Makes the widget repaint when the pointer enters or leaves, which the underMouse() look
        // depends on.
        setAttribute(Qt::WA_Hover);
        setMinimumSize(17, 17);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const TkvCheckBoxProperties* props = m_owner->CheckProperties();
        TkvCheckBoxLook look;
        look.State = m_owner->State();
        look.NullStyle = props->NullStyle;
        look.ReadOnly = props->ReadOnly();
        look.Enabled = isEnabled();
        look.Hot = underMouse();
        look.Pressed = m_pressed;
        look.Focused = hasFocus();
        // The alignment property moves the box only when there is no caption; with one, the box
        // stays at the left and the text follows it.
        const Qt::Alignment align =
            props->Caption.isEmpty() ? props->QtAlignment() : Qt::AlignLeft | Qt::AlignVCenter;
        // The rectangle returned is where the box was really painted, and the caption is placed
        // from its right edge.
        const QRect box = PaintCheckBox(p, rect(), look, align);
        if (!props->Caption.isEmpty()) {
            p.setPen(isEnabled() ? palette().color(QPalette::WindowText) : QColor(Qt::black));
            p.drawText(rect().adjusted(box.right() + 5, 0, -1, -1), Qt::AlignLeft | Qt::AlignVCenter,
                       props->Caption);
        }
    }
    void mousePressEvent(QMouseEvent* AEvent) override {
        if (AEvent->button() == Qt::LeftButton) {
            m_pressed = true;
            update();
        }
    }
    void mouseReleaseEvent(QMouseEvent* AEvent) override {
        // Tested before the button and m_pressed, so the handler gets releases of any button, even
        // without a press seen here.
        if (m_owner->IsInplace() && m_owner->InplaceMouseUp) {
            // In a cell the host's mouse-up handler takes the release instead of the box.
            m_pressed = false;
            m_owner->InplaceMouseUp(m_owner, AEvent);
            return;
        }
        if (AEvent->button() == Qt::LeftButton && m_pressed) {
            m_pressed = false;
            // Dragging off the box before letting go cancels the click.
            if (rect().contains(AEvent->position().toPoint())) m_owner->Toggle();
            update();
        }
    }
    void keyPressEvent(QKeyEvent* AEvent) override {
        if (AEvent->key() == Qt::Key_Space)
            m_owner->Toggle();
        else
            QWidget::keyPressEvent(AEvent);
    }

private:
    TkvCustomCheckBox* m_owner;
    bool m_pressed = false;
};

} // namespace

// ValueChecked is tested first and wins if both values are equal. A value matching neither shows
// as grayed, not just null.
TkvCheckBoxProperties::TkvCheckState TkvCheckBoxProperties::StateOf(const QVariant& AValue) const {
    if (SameValue(AValue, ValueChecked)) return cbsChecked;
    if (SameValue(AValue, ValueUnchecked)) return cbsUnchecked;
    return cbsGrayed;
}

// Grayed is stored as null, so toggling through it does not bring back an unusual value that was
// shown as grayed before.
QVariant TkvCheckBoxProperties::ValueOf(TkvCheckState AState) const {
    switch (AState) {
    case cbsChecked:
        return ValueChecked;
    case cbsUnchecked:
        return ValueUnchecked;
    default:
        return Null();
    }
}

QString TkvCheckBoxProperties::DisplayText(const QVariant& AValue, bool AFocused) const {
    switch (StateOf(AValue)) {
    case cbsChecked:
        return QStringLiteral("True");
    case cbsUnchecked:
        return QStringLiteral("False");
    default:
        return QString();
    }
}

// Centres the box vertically and places it by AAlign, left being the fallback. In a 17 x 19 area
// at the origin, all three alignments put it at x = 2, y = 3: centred gives (17 - 13) / 2 and
// right gives 16 - 13 - 1, since right() is 16.
QRect PaintCheckBox(QPainter& APainter, const QRect& ARect, const TkvCheckBoxLook& ALook,
                    Qt::Alignment AAlign) {
    constexpr int size = 13;
    int x = ARect.left() + 2;
    if (AAlign & Qt::AlignHCenter)
        x = ARect.left() + (ARect.width() - size) / 2;
    else if (AAlign & Qt::AlignRight)
        x = ARect.right() - size - 1;
    const QRect box(x, ARect.top() + (ARect.height() - size) / 2, size, size);
    const QPalette palette;
    using P = TkvCheckBoxProperties;
    const bool grayed = ALook.State == P::cbsGrayed;
    // Hovering or pressing highlights the frame without focus; focus does so only when enabled,
    // and read-only rules out both.
    const bool active = !ALook.ReadOnly && ((ALook.Hot || ALook.Pressed) || (ALook.Focused && ALook.Enabled));
    const QColor frame = active ? palette.color(QPalette::Highlight) : palette.color(QPalette::Dark);
    QColor inside = palette.color(QPalette::Base);
    // The order sets the precedence: pressed over hot, and both over the disabled and grayed
    // fills. The inactive null fill appears only when none of those apply.
    if ((ALook.Hot || ALook.Pressed) && !ALook.ReadOnly)
        inside = ALook.Pressed ? QColor(0xC2, 0xDD, 0xF5) : QColor(0xE5, 0xF1, 0xFB);
    else if (ALook.ReadOnly || !ALook.Enabled)
        inside = ColorFromBGR(0xF0F0F0);
    else if (grayed && ALook.NullStyle == P::nssInactive)
        inside = palette.color(QPalette::Button);
    // Pen, brush and render hints change below; saving them leaves the caller's painter as it was.
    APainter.save();
    APainter.setPen(frame);
    APainter.setBrush(Qt::NoBrush);
    // A one-pixel outline extends one pixel past the rectangle's size, so the rectangle is shrunk
    // by one to keep the frame within 13 x 13.
    APainter.drawRect(box.adjusted(0, 0, -1, -1));
    APainter.fillRect(box.adjusted(2, 2, -2, -2), inside);
    // A grayed box has a mark only in the nssGrayedChecked style; it is then drawn in the darker
    // frame colour to differ from a real tick.
    const bool mark = ALook.State == P::cbsChecked || (grayed && ALook.NullStyle == P::nssGrayedChecked);
    if (mark) {
        const QColor markColor =
            (!ALook.Enabled || grayed) ? palette.color(QPalette::Dark) : palette.color(QPalette::ButtonText);
        QPen pen(markColor, 2);
        APainter.setPen(pen);
        APainter.setRenderHint(QPainter::Antialiasing);
        const QPointF a(box.left() + 3, box.top() + 6.5), b(box.left() + 5.5, box.top() + 9),
            c(box.left() + 10, box.top() + 3.5);
        APainter.drawPolyline(QPolygonF({a, b, c}));
    }
    if (ALook.Focused) {
        QPen focus(palette.color(QPalette::WindowText), 1, Qt::DotLine);
        APainter.setPen(focus);
        // The mark may have switched antialiasing on, which would blur the dots of the focus line.
        APainter.setRenderHint(QPainter::Antialiasing, false);
        APainter.drawRect(box.adjusted(-1, -1, 0, 0));
    }
    APainter.restore();
    return box;
}

TkvCustomCheckBox::TkvCustomCheckBox(QWidget* AParent)
    : TkvCustomEdit(new TkvCheckBoxProperties, AParent, false) {
    // The inner widget reads its state from the editor when painted, so it can be set before the
    // value is. Starting with ValueUnchecked matters because a null value would normally show as
    // grayed.
    SetInner(new CheckBoxArea(this));
    SetEditValue(CheckProperties()->ValueUnchecked);
}

TkvCheckBoxProperties* TkvCustomCheckBox::CheckProperties() const {
    auto* props = qobject_cast<TkvCheckBoxProperties*>(ActiveProperties());
    return props ? props : static_cast<TkvCheckBoxProperties*>(Properties());
}

TkvCheckBoxProperties::TkvCheckState TkvCustomCheckBox::State() const {
    return CheckProperties()->StateOf(m_value);
}

// Steps from checked to unchecked, then to grayed if AllowGrayed is set, and back to checked. A
// value that matches neither state goes to checked, even when AllowGrayed is off.
void TkvCustomCheckBox::Toggle() {
    const TkvCheckBoxProperties* props = CheckProperties();
    TkvCheckBoxProperties::TkvCheckState next = TkvCheckBoxProperties::cbsChecked;
    switch (State()) {
    case TkvCheckBoxProperties::cbsChecked:
        next = TkvCheckBoxProperties::cbsUnchecked;
        break;
    case TkvCheckBoxProperties::cbsUnchecked:
        next = props->AllowGrayed ? TkvCheckBoxProperties::cbsGrayed : TkvCheckBoxProperties::cbsChecked;
        break;
    default:
        next = TkvCheckBoxProperties::cbsChecked;
    }
    // In a cell one toggle is a whole edit, so it is reported at once, but only if UserSetValue
    // took the value.
    if (UserSetValue(props->ValueOf(next)) && IsInplace()) emit EditingFinished();
}

void TkvCustomCheckBox::UpdateDisplay() {
    if (Inner()) Inner()->update();
}

// The editor's own text is its caption; the state as text comes from the properties' DisplayText.
QString TkvCustomCheckBox::DisplayTextNow() const {
    return CheckProperties()->Caption;
}

bool TkvCustomCheckBox::ReadDisplay(QVariant& AValue, QString& AError) {
    AValue = m_value;
    return true;
}

QSize TkvCustomCheckBox::sizeHint() const {
    const QString caption = CheckProperties()->Caption;
    // With a caption, the box ends at x = 14 and the text starts 5 pixels on, at 19; the 22 leaves
    // 3 pixels to spare after it.
    return QSize(caption.isEmpty() ? 17 : 22 + fontMetrics().horizontalAdvance(caption), 19);
}

} // namespace kv
