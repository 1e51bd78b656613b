#pragma once
// Drags between the kit's tree lists in tests. The offscreen platform runs no drag loop
// (QDrag::exec returns at once), so a drag starts with the real mouse, and the events the loop
// would send to the tree under the mouse (enter, move, drop) are sent to its viewport.
#include "controls/tree/kvTreeList.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QTest>

namespace kvtest {

// Presses on APos of the tree and moves the mouse far enough to start a drag.
inline void MouseDrag(kv::TkvCustomTreeList& ATree, const QPoint& APos) {
    QTest::mousePress(ATree.viewport(), Qt::LeftButton, {}, APos);
    // The first move makes it a drag, the next one past the drag distance starts it.
    const QPoint away = APos + QPoint(QApplication::startDragDistance() + 8, 4);
    QTest::mouseMove(ATree.viewport(), APos + QPoint(2, 0));
    QTest::mouseMove(ATree.viewport(), away);
    QTest::mouseRelease(ATree.viewport(), Qt::LeftButton, {}, away);
}

// Enter and move over APos of ATarget (true when accepted there), then the drop when ADrop.
inline bool DeliverDrag(kv::TkvCustomTreeList& ATarget, const QMimeData* AData, const QPoint& APos,
                        bool ADrop) {
    QDragEnterEvent enter(APos, Qt::MoveAction, AData, Qt::LeftButton, {});
    QApplication::sendEvent(ATarget.viewport(), &enter);
    if (!enter.isAccepted()) return false;
    QDragMoveEvent move(APos, Qt::MoveAction, AData, Qt::LeftButton, {});
    QApplication::sendEvent(ATarget.viewport(), &move);
    if (ADrop) {
        QDropEvent drop(APos, Qt::MoveAction, AData, Qt::LeftButton, {});
        QApplication::sendEvent(ATarget.viewport(), &drop);
    }
    return move.isAccepted();
}

} // namespace kvtest
