/*
 * Shows an edit value in a QLabel: the base editor turns the value into text and passes it to
 * SetInnerText, while wrapping and alignment follow the active properties.
 */
#include "controls/editors/kvDBLabel.h"

#include <QLabel>

namespace kv {

TkvCustomLabel::TkvCustomLabel(QWidget* AParent) : TkvCustomEdit(new TkvLabelProperties, AParent, false) {
    auto* label = new QLabel(this);
    // Markup inside a value shows as typed instead of being rendered.
    label->setTextFormat(Qt::PlainText);
    SetInner(label);
    setFocusPolicy(Qt::NoFocus);
}

QLabel* TkvCustomLabel::Label() const {
    return static_cast<QLabel*>(Inner());
}

void TkvCustomLabel::PropertiesChangedEvent() {
    if (auto* props = qobject_cast<TkvLabelProperties*>(ActiveProperties())) {
        Label()->setWordWrap(props->WordWrap);
        Label()->setAlignment(props->QtAlignment());
    }
    TkvCustomEdit::PropertiesChangedEvent();
}

QString TkvCustomLabel::InnerText() const {
    return Label()->text();
}

void TkvCustomLabel::SetInnerText(const QString& AText) {
    Label()->setText(AText);
}

} // namespace kv
