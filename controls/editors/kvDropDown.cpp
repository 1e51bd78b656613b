/*
 * Places a framed pop-up window next to its editor and sizes it to the screen. Popup compares the
 * room below and above, cuts the height to fit and shows the window; a size the user has dragged
 * with the grip replaces the requested one from then on.
 */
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
    // Index 0 and stretch 1 keep the content above the size grip and let it take the spare height,
    // whichever was added first.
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

int TkvDropDown::HeightFor(int AContentHeight) const {
    const QMargins margins = m_layout->contentsMargins();
    int height = AContentHeight + 2 * frameWidth() + margins.top() + margins.bottom();
    // isHidden rather than isVisible: before the pop-up is shown, its children are not visible
    // yet, but the grip's height must already count.
    if (m_grip && !m_grip->isHidden()) height += m_grip->sizeHint().height() + m_layout->spacing();
    return height;
}

int TkvDropDown::RoomBelow() const {
    const QScreen* screen = m_editor->screen();
    if (!screen) return QWIDGETSIZE_MAX;
    // QRect::bottom is the last row inside, hence the 1: a screen of 1080 rows from 0 has its
    // bottom at 1079.
    return screen->availableGeometry().bottom() + 1 -
           m_editor->mapToGlobal(QPoint(0, m_editor->height())).y();
}

int TkvDropDown::RoomAbove() const {
    const QScreen* screen = m_editor->screen();
    if (!screen) return 0;
    return m_editor->mapToGlobal(QPoint(0, 0)).y() - screen->availableGeometry().top();
}

int TkvDropDown::RoomHeight() const {
    return qMax(RoomBelow(), RoomAbove());
}

void TkvDropDown::Popup(const QSize& ASize) {
    QSize size = m_remembered.isValid() ? m_remembered : ASize;
    const int below = RoomBelow(), above = RoomAbove();
    QPoint at = m_editor->mapToGlobal(QPoint(0, m_editor->height()));
    // With 300 wanted, 200 below and 500 above, it opens above at full height. With 150 above, it
    // stays below and is cut to 200.
    if (size.height() > below && above > below) {
        size.setHeight(qMin(size.height(), above));
        at.setY(m_editor->mapToGlobal(QPoint(0, 0)).y() - size.height());
    } else {
        size.setHeight(qMin(size.height(), below));
    }
    if (const QScreen* screen = m_editor->screen())
        at.setX(qMin(at.x(), screen->availableGeometry().right() + 1 - size.width()));
    resize(size);
    move(at);
    show();
}

void TkvDropDown::resizeEvent(QResizeEvent* AEvent) {
    QFrame::resizeEvent(AEvent);
    // A pop-up without a visible grip remembers nothing, so Popup keeps using the size it is
    // given.
    if (isVisible() && m_grip && m_grip->isVisible()) m_remembered = size();
}

void TkvDropDown::hideEvent(QHideEvent* AEvent) {
    QFrame::hideEvent(AEvent);
    emit Closed();
}

} // namespace kv
