/*
 * A splitter whose handle turns a drag into size requests, which a callback may correct or refuse
 * before the panes move.
 */
#include "controls/containers/kvSplitter.h"

#include <QMouseEvent>

namespace kv {

namespace {

class VetoHandle : public QSplitterHandle {
public:
    VetoHandle(Qt::Orientation AOrientation, TkvSplitter* ASplitter)
        : QSplitterHandle(AOrientation, ASplitter), m_splitter(ASplitter) {}

protected:
    // The base handlers are not called, since they would move the handle without asking.
    void mousePressEvent(QMouseEvent* AEvent) override {
        if (AEvent->button() == Qt::LeftButton)
            m_offset = orientation() == Qt::Horizontal ? AEvent->position().toPoint().x()
                                                       : AEvent->position().toPoint().y();
    }
    void mouseMoveEvent(QMouseEvent* AEvent) override {
        if (!(AEvent->buttons() & Qt::LeftButton)) return;
        const QPoint at = m_splitter->mapFromGlobal(AEvent->globalPosition().toPoint());
        // Subtracting the grab point stops the handle from jumping: grabbed at 2 with the cursor
        // at 150, it requests 148.
        const int pos = (orientation() == Qt::Horizontal ? at.x() : at.y()) - m_offset;
        m_splitter->RequestSize(pos);
    }
    void mouseReleaseEvent(QMouseEvent*) override {}

private:
    TkvSplitter* m_splitter;
    int m_offset = 0;
};

} // namespace

TkvSplitter::TkvSplitter(Qt::Orientation AOrientation, QWidget* AParent) : QSplitter(AOrientation, AParent) {
    setChildrenCollapsible(false);
}

QSplitterHandle* TkvSplitter::createHandle() {
    return new VetoHandle(orientation(), this);
}

bool TkvSplitter::RequestSize(int ANewSize) {
    int size = ANewSize;
    bool accept = true;
    if (OnCanResize) OnCanResize(this, size, accept);
    if (!accept) return false;
    // Applied after the callback, so a correction to 10 still becomes 30 with the default minimum.
    size = qMax(size, MinSize);
    moveSplitter(size, 1);
    // Reads the size back because moveSplitter() may stop short of the requested position.
    emit Moved(sizes().value(0));
    return true;
}

} // namespace kv
