/*
 * Keeps a column's sort readable and writable as a property and lets a column header be dragged to
 * another place. A press on a header remembers its column, a move past the drag distance turns the
 * press into a drag, and the release turns the drop point into an index for MoveColumnByUser,
 * which moves the column and then calls OnColumnMoved. The three mouse cases share m_dragColumn,
 * m_dragStart and m_dragging and rely on arriving in that order.
 */
#include "controls/editors/kvExtLookupView.h"

#include <QApplication>
#include <QMouseEvent>

namespace kv {

TkvExtLookupColumn::TkvSortOrder TkvExtLookupColumn::SortOrder() const {
    switch (sortOrder()) {
    case kvgrid::SortOrder::Ascending:
        return soAscending;
    case kvgrid::SortOrder::Descending:
        return soDescending;
    default:
        return soNone;
    }
}

void TkvExtLookupColumn::SetSortOrder(TkvSortOrder AOrder) {
    auto* view = qobject_cast<kvgrid::RecordView*>(View());
    // Without a RecordView behind the column there is nothing to sort, so the write is dropped
    // silently.
    if (!view) return;
    const kvgrid::SortOrder order = AOrder == soAscending    ? kvgrid::SortOrder::Ascending
                                    : AOrder == soDescending ? kvgrid::SortOrder::Descending
                                                             : kvgrid::SortOrder::None;
    if (order == sortOrder()) return;
    view->setSortOrder(this, order);
}

TkvExtLookupView::TkvExtLookupView(QWidget* AParent) : TkvGridDBTableView(AParent) {
    showIndicator = false;
    multiSelect = false;
    setEditing(false);
}

TkvExtLookupColumn* TkvExtLookupView::AddColumn(const QString& AName, const QString& AFieldName,
                                                const QString& ACaption, int AWidth) {
    // The unchecked cast relies on the column coming from NewColumn, which here makes a
    // TkvExtLookupColumn.
    auto* column = static_cast<TkvExtLookupColumn*>(CreateColumn());
    column->setObjectName(AName);
    column->setFieldName(AFieldName);
    column->setCaption(ACaption);
    column->setWidth(AWidth);
    column->setEditable(false);
    return column;
}

TkvExtLookupColumn* TkvExtLookupView::LeftmostVisibleColumn() const {
    const QList<kvgrid::GridColumn*> visible = visibleColumns();
    return visible.isEmpty() ? nullptr : qobject_cast<TkvExtLookupColumn*>(visible.first());
}

void TkvExtLookupView::MoveColumnByUser(int AFrom, int ATo) {
    // Fetched before the move, since afterwards AFrom may name a different column.
    kvgrid::GridColumn* moved = column(AFrom);
    if (!moved || AFrom == ATo || ATo < 0 || ATo >= columnCount()) return;
    moveColumn(AFrom, ATo);
    if (OnColumnMoved) OnColumnMoved(qobject_cast<TkvExtLookupColumn*>(moved));
}

// Probes at y 1, so a pointer that strayed up or down during the drag still gives a place. With no
// column hit, x above 0 and no visible column the result is -1, and the release then moves
// nothing.
int TkvExtLookupView::DropIndex(int AX) const {
    // The column under the point, or the last one beyond the right end.
    const kvgrid::HitInfo hit = hitTest(QPoint(AX, 1));
    if (hit.column) return columnIndex(hit.column);
    if (AX <= 0) return 0;
    const QList<kvgrid::GridColumn*> visible = visibleColumns();
    return visible.isEmpty() ? -1 : columnIndex(visible.last());
}

bool TkvExtLookupView::viewportEvent(QEvent* AEvent) {
    // A header dragged sideways past the drag distance moves its column instead of sorting.
    switch (AEvent->type()) {
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(AEvent);
        const kvgrid::HitInfo hit = hitTest(e->position().toPoint());
        // A press elsewhere or with another button stores nullptr, so the moves after it cannot
        // start a drag.
        m_dragColumn =
            e->button() == Qt::LeftButton && hit.code == kvgrid::HitCode::ColumnHeader ? hit.column : nullptr;
        m_dragStart = e->position().toPoint();
        m_dragging = false;
        break;
    }
    case QEvent::MouseMove: {
        auto* e = static_cast<QMouseEvent*>(AEvent);
        if (m_dragColumn && !m_dragging &&
            (e->position().toPoint() - m_dragStart).manhattanLength() >= QApplication::startDragDistance()) {
            m_dragging = true;
            viewport()->setCursor(Qt::SizeHorCursor);
        }
        if (m_dragging) return true;
        break;
    }
    case QEvent::MouseButtonRelease: {
        if (!m_dragging) {
            m_dragColumn = nullptr;
            break;
        }
        auto* e = static_cast<QMouseEvent*>(AEvent);
        // Both indexes are taken before m_dragColumn is cleared.
        const int from = columnIndex(m_dragColumn);
        const int to = DropIndex(e->position().toPoint().x());
        m_dragColumn = nullptr;
        m_dragging = false;
        viewport()->unsetCursor();
        // The view's own release must not take the drag for a click on the header.
        QMouseEvent cancel(QEvent::MouseButtonRelease, QPointF(-1, -1), e->globalPosition(), e->button(),
                           e->buttons(), e->modifiers());
        // The base class saw the press and needs a release to pair with it; the columns move only
        // after that.
        TkvGridDBTableView::viewportEvent(&cancel);
        if (from >= 0 && to >= 0) MoveColumnByUser(from, to);
        return true;
    }
    default:
        break;
    }
    return TkvGridDBTableView::viewportEvent(AEvent);
}

} // namespace kv
