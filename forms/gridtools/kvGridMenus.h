#pragma once
// The pop-up menus of a grid, chosen by what lies under the mouse: the column menu on a header,
// a cell, the indicator or an empty place (copy, sort, column selector, quick filters on the
// column's value, alignment, best fit), and the summary menu on a footer cell. A menu is built
// afresh at every right click; the last one lives until the next.
#include "platform/grid/GridTypes.h"

#include <QPoint>
#include <QString>

class QMenu;

namespace kv {

class TkvCustomGridTableView;

// Opens the menu for the element at the cursor (APos: viewport coordinates; the cursor's when
// omitted). Nothing opens where no menu belongs.
void PopupGridMenu(TkvCustomGridTableView* AView);
void PopupGridMenuAt(TkvCustomGridTableView* AView, const QPoint& AViewportPos);
// The same for a hit already tested (the view's mouse-up hook).
void PopupGridMenuFor(TkvCustomGridTableView* AView, const kvgrid::HitInfo& AHit, const QPoint& AGlobalPos);
// The menu opened last (nullptr when none is open).
QMenu* CurrentGridMenu();
// Makes AMenu the menu opened last; the previous one goes.
void SetCurrentGridMenu(QMenu* AMenu);

// Object names of the menus' actions, for callers that look them up.
namespace gridmenu {
inline constexpr const char* FilterForEdit = "edtFilterFor";
inline constexpr const char* FilterOutEdit = "edtFilterOut";
} // namespace gridmenu

} // namespace kv
