#include "controls/editors/kvDropDown.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSizeGrip>
#include <QVBoxLayout>

namespace kv {

TkvDropDown::TkvDropDown(QWidget* AEditor) : QFrame(AEditor, Qt::Popup), m_editor(AEditor) {
    setFrameShape(QFrame::Box);
    setLineWidth(1);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(1, 1, 1, 1);
    m_layout->setSpacing(0);
}

void TkvDropDown::SetContent(QWidget* AContent) {
    m_layout->insertWidget(0, AContent, 1);
}

void TkvDropDown::SetSizeable(bool ASizeable) {
    if (ASizeable && !m_grip) {
        m_grip = new QSizeGrip(this);
        m_layout->addWidget(m_grip, 0, Qt::AlignRight | Qt::AlignBottom);
    } else if (m_grip) {
        m_grip->setVisible(ASizeable);
    }
}

void TkvDropDown::Popup(const QSize& ASize) {
    const QSize size = m_remembered.isValid() ? m_remembered : ASize;
    QPoint at = m_editor->mapToGlobal(QPoint(0, m_editor->height()));
    if (const QScreen* screen = m_editor->screen()) {
        const QRect area = screen->availableGeometry();
        if (at.y() + size.height() > area.bottom())
            at.setY(m_editor->mapToGlobal(QPoint(0, 0)).y() - size.height());
        at.setX(qMin(at.x(), area.right() - size.width()));
    }
    resize(size);
    move(at);
    show();
}

void TkvDropDown::resizeEvent(QResizeEvent* AEvent) {
    QFrame::resizeEvent(AEvent);
    if (isVisible() && m_grip && m_grip->isVisible()) m_remembered = size();
}

void TkvDropDown::hideEvent(QHideEvent* AEvent) {
    QFrame::hideEvent(AEvent);
    emit Closed();
}

} // namespace kv
