#pragma once
// What every grid of a framework form gets: its print link (kvGridPrint), the pop-up menus on a
// right-button release, sorting and footer totals by the database in grid mode (the view holds
// only part of the rows), and row and cell styles from the dataset's "FS__" columns. Handlers
// already set stay.
#include <functional>
#include <QString>

class QObject;

namespace kv {

class TkvCustomGridTableView;
class TkvTreeList;

// A TkvGrid (each of its views), a table view or a tree list.
void SetupGridControl(QObject* AControl);
void SetupGridView(TkvCustomGridTableView* AView);
// The column menu on a right click and the flat header.
void SetupTreeList(TkvTreeList* ATree);
// Row style from the column bound to "FS__", cell style from "FS__<field>", and
// "FS__IgnoreColumnStyles__" over both; codes name styles of the form registry (AStyles
// answers them in its place when given).
void HookGridContentStyles(TkvCustomGridTableView* AView,
                           std::function<QObject*(const QString&)> AStyles = {});

// Puts the view's sort columns into the dataset's ORDER BY and reopens it. An order the server
// refuses is undone column by column from the last, each refusal shown to the user.
void ApplyServerSort(TkvCustomGridTableView* AView);
// The rows a grid-mode view over a composed statement jumps to: the list's last ones read by the
// reverse order (at most ListTailRows of them, not every row), or from its start again after such
// a tail. False where the statement cannot do that (the view then reads every row for the end).
inline constexpr int ListTailRows = 1000;
bool ReadListEnd(TkvCustomGridTableView* AView, bool AToEnd);
// The rows before a tail of the list read: the tail read again one window longer by the reverse
// order. Returns the rows added in front (0 when the rows held start the list already).
int ReadEarlierRows(TkvCustomGridTableView* AView);

// Recomputes the view's footer totals on the server over the rows its dataset shows (only the
// selected records when ASelectedKeyField names the key field). False with AError when the
// statement failed: the totals are then emptied, never left stale. True without a statement
// to run (not grid mode, no summaries).
bool RecalcFooterSummaries(TkvCustomGridTableView* AView, const QString& ASelectedKeyField, QString* AError);

} // namespace kv
