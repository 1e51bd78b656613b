#pragma once
// The pop-up menu of a tree list: on a column header, a node or an empty place, the column menu
// (copy, sort, remove and choose columns, alignment, best fit). A tree list has no grouping,
// no quick filters and no footer, so those items and the summary menu never show on it.
#include <QPoint>

class QDialog;
class QMenu;

namespace kv {

class TkvTreeList;

// Opens the menu for AColumn (-1: no column) at AGlobalPos; the menu opened last is
// CurrentGridMenu's.
void PopupTreeMenu(TkvTreeList* ATree, int AColumn, const QPoint& AGlobalPos);
// The menu of a right-button release at a point of the tree's viewport or of its header.
void PopupTreeMenuAtViewport(TkvTreeList* ATree, const QPoint& AViewportPos);
void PopupTreeMenuAtHeader(TkvTreeList* ATree, const QPoint& AHeaderPos);
// The tree's column chooser (nullptr while it was never opened).
QDialog* TreeColumnChooser(TkvTreeList* ATree);

} // namespace kv
