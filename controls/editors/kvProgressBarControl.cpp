/*
 * Shows a value by passing it to the cell painter from a small inner widget. UpdateDisplay only
 * schedules a repaint; BarArea then reads value and properties afresh from its owner, so it keeps
 * no copy that could go stale.
 */
#include "controls/editors/kvProgressBarControl.h"

#include "core/util/kvTypes.h"

#include <QPainter>
#include <QStyleOptionViewItem>

namespace kv {

namespace {
// The painted bar inside the control.
class BarArea : public QWidget {
public:
    explicit BarArea(TkvCustomProgressBar* AOwner) : QWidget(AOwner), m_owner(AOwner) {
        setMinimumSize(24, 16);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QStyleOptionViewItem option;
        option.initFrom(this);
        option.rect = rect();
        PaintProgressBarCell(&p, option, m_owner->EditValue(), *m_owner->BarProperties());
    }

private:
    TkvCustomProgressBar* m_owner;
};
} // namespace

TkvCustomProgressBar::TkvCustomProgressBar(QWidget* AParent)
    : TkvCustomEdit(new TkvProgressBarProperties, AParent, false) {
    setFocusPolicy(Qt::NoFocus);
    SetInner(new BarArea(this));
}

// When the active properties are of another class the editor's own are used, which the constructor
// made a TkvProgressBarProperties.
TkvProgressBarProperties* TkvCustomProgressBar::BarProperties() const {
    auto* props = qobject_cast<TkvProgressBarProperties*>(ActiveProperties());
    return props ? props : static_cast<TkvProgressBarProperties*>(Properties());
}

double TkvCustomProgressBar::Position() const {
    return VarIsClear(m_value) ? 0 : m_value.toDouble();
}

QSize TkvCustomProgressBar::sizeHint() const {
    return QSize(120, 20);
}

void TkvCustomProgressBar::UpdateDisplay() {
    if (Inner()) Inner()->update();
}

QString TkvCustomProgressBar::DisplayTextNow() const {
    const TkvProgressBarProperties* props = BarProperties();
    const double span = props->Max - props->Min;
    // On a scale of 50 to 250 a position of 100 gives 50 * 100 / 200 = 25%; a scale without extent
    // gives 0%.
    return QStringLiteral("%1%").arg(span > 0 ? qRound((Position() - props->Min) * 100 / span) : 0);
}

// Nothing can be typed here, so the held value is handed back and reading cannot fail.
bool TkvCustomProgressBar::ReadDisplay(QVariant& AValue, QString&) {
    AValue = m_value;
    return true;
}

} // namespace kv
