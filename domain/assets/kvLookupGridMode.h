#pragma once
// A look-up list dropped down in an administrator grid is read over a grid that holds all its rows:
// a grid in grid mode (only the rows in view read, as the single grid starts and a stored layout
// may leave a grid) leaves it when a list of its look-up columns drops down or closes up.
namespace kv {

class TkvGridDBTableView;

// Grid mode off as soon as no cell editor of AView is open: switching it reads the rows anew, which
// closes an open editor and would drop the value the user is picking in it.
void LeaveGridMode(TkvGridDBTableView* AView);
// Every look-up column of AView leaves grid mode before its own drop-down and close-up handlers run.
void LeaveGridModeOnLookups(TkvGridDBTableView* AView);

} // namespace kv
