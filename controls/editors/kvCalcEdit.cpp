/*
 * Adds a pop-up calculator to the number editor and moves a value there and back. DropDown settles
 * typed text, seeds the calculator from m_value and shows it; its Accepted signal brings a result
 * to UserSetValue, while Cancelled just closes. The pop-up and calculator are created once and
 * reused, so visibility, not a null pointer, tells whether the editor is dropped down.
 */
#include "controls/editors/kvCalcEdit.h"

#include "controls/editors/kvCalculator.h"
#include "controls/editors/kvDropDown.h"
#include "core/util/kvTypes.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>

namespace kv {

TkvCalcEditProperties::TkvCalcEditProperties(QObject* AParent) : TkvCustomNumberEditProperties(AParent) {
    Buttons().Add(TkvEditButton::bkGlyph)->Width = GlyphButtonWidth;
}

QImage TkvCalcEditProperties::GetGlyph() {
    if (m_glyph.isNull()) {
        m_glyph = QImage(16, 16, QImage::Format_ARGB32);
        m_glyph.fill(Qt::transparent);
        QPainter p(&m_glyph);
        p.setPen(QColor(0x40, 0x40, 0x40));
        p.setBrush(QColor(0xF0, 0xF0, 0xF0));
        p.drawRect(2, 1, 11, 14);
        p.fillRect(4, 3, 8, 3, QColor(0x30, 0x70, 0x30));
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col)
                p.fillRect(4 + col * 3, 8 + row * 2, 2, 1, QColor(0x40, 0x40, 0x40));
    }
    return m_glyph;
}

// A source whose glyph has not been drawn yet leaves this object's glyph alone; it can still be
// drawn on demand.
void TkvCalcEditProperties::Assign(const TkvCustomEditProperties& ASource) {
    TkvCustomNumberEditProperties::Assign(ASource);
    if (auto* source = qobject_cast<const TkvCalcEditProperties*>(&ASource))
        if (!source->m_glyph.isNull()) m_glyph = source->m_glyph;
}

TkvCustomCalcEdit::TkvCustomCalcEdit(QWidget* AParent)
    : TkvCustomNumberEdit(new TkvCalcEditProperties, AParent) {}

TkvCalculator* TkvCustomCalcEdit::Calculator() const {
    return m_popup && m_popup->isVisible() ? m_calculator : nullptr;
}

void TkvCustomCalcEdit::DropDown() {
    if (!CanModify()) return;
    // A value being typed is where the calculation starts.
    if (m_modified && !ValidateEdit()) return;
    // Built on the first opening alone, so the signals below are connected once and a result is
    // not taken twice.
    if (!m_popup) {
        m_popup = new TkvDropDown(this);
        m_calculator = new TkvCalculator(m_popup);
        m_popup->SetContent(m_calculator);
        connect(m_calculator, &TkvCalculator::Accepted, this, [this](double AValue) {
            // Closing comes first, so OnCloseUp runs while the editor still has its old value, and
            // focus is back in the line before the new one is set.
            CloseUp();
            if (UserSetValue(AValue) && IsInplace()) emit EditingFinished();
        });
        connect(m_calculator, &TkvCalculator::Cancelled, this, &TkvCustomCalcEdit::CloseUp);
    }
    // OnInitPopup runs before m_value is read, so a value set by the handler is the one the
    // calculator starts from. A null value starts it at 0.
    if (auto& handler = ActiveProperties()->OnInitPopup) handler(this);
    m_calculator->Reset(VarIsClear(m_value) ? 0 : m_value.toDouble());
    m_popup->Popup(m_calculator->sizeHint() + QSize(2, 2));
    m_calculator->setFocus();
    if (auto& handler = ActiveProperties()->OnPopup) handler(this);
}

void TkvCustomCalcEdit::CloseUp() {
    // Closing an already hidden pop-up does nothing, so OnCloseUp is not called again and focus is
    // not moved.
    if (!m_popup || !m_popup->isVisible()) return;
    m_popup->hide();
    LineEdit()->setFocus();
    if (auto& handler = ActiveProperties()->OnCloseUp) handler(this);
}

void TkvCustomCalcEdit::ButtonClicked(int AIndex) {
    if (AIndex == 0)
        DropDown();
    else
        FireButtonClick(AIndex);
}

bool TkvCustomCalcEdit::InnerKeyPress(QKeyEvent* AEvent) {
    if (AEvent->key() == Qt::Key_Down && (AEvent->modifiers() & Qt::AltModifier)) {
        DropDown();
        return true;
    }
    return TkvCustomNumberEdit::InnerKeyPress(AEvent);
}

} // namespace kv
