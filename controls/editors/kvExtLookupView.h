#pragma once
// The grid view an extended lookup combo shows as its list: a DB table view whose columns carry
// their sort as a stored property ("SortOrder") and whose column headers the user may drag to
// another place; each move is reported to the handler.
#include "controls/grid/kvGridTableView.h"

#include <functional>

namespace kv {

class TkvExtLookupColumn : public TkvGridDBColumn {
    Q_OBJECT
    Q_PROPERTY(TkvSortOrder SortOrder READ SortOrder WRITE SetSortOrder)

public:
    enum TkvSortOrder { soNone, soAscending, soDescending };
    Q_ENUM(TkvSortOrder)

    explicit TkvExtLookupColumn(QObject* AParent = nullptr) : TkvGridDBColumn(AParent) {}
    TkvSortOrder SortOrder() const;
    // Sorts the view by this column alone (soNone takes it out of the sort).
    void SetSortOrder(TkvSortOrder AOrder);
};

class TkvExtLookupView : public TkvGridDBTableView {
    Q_OBJECT

public:
    explicit TkvExtLookupView(QWidget* AParent = nullptr);

    TkvExtLookupColumn* AddColumn(const QString& AName, const QString& AFieldName, const QString& ACaption,
                                  int AWidth);
    // Moves column AFrom to place ATo as a header drag does (the handler is told).
    void MoveColumnByUser(int AFrom, int ATo);
    // The leftmost visible column, or nullptr.
    TkvExtLookupColumn* LeftmostVisibleColumn() const;
    // Called after the user moved a column.
    std::function<void(TkvExtLookupColumn* AColumn)> OnColumnMoved;

protected:
    TkvGridColumn* NewColumn() override { return new TkvExtLookupColumn; }
    bool viewportEvent(QEvent* AEvent) override;

private:
    // The place a header dropped at viewport x would take.
    int DropIndex(int AX) const;
    kvgrid::GridColumn* m_dragColumn = nullptr;
    QPoint m_dragStart;
    bool m_dragging = false;
};

} // namespace kv
