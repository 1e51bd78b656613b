#pragma once
// How far a task is from falling due by its frequencies (`CirFrequency`).
#include "schema/routines/TreeRoutines.h"

namespace schema::routines {

inline constexpr qint64 kMinuteUnit = 13;
inline constexpr qint64 kUnitTexts = 109;

// (node, date, type, due only, language): the node's frequency rows, each with cirfVariance, what
// is left of its frequency at the date (NOW when NULL): frequency minus the amount measured since
// the task's last report (types 1, 3, 6) or order (types 4, 5, 7; both by their start):
//  - 1, 4: the calendar time since then in the row's unit; 2 the same less the downtimes (type
//    305010) of the node and the nodes above it; without such a document the task is due (0);
//  - 3, 5: what the meter node's readings grew since then (a reading marked as a reset counts
//    from zero; status 4 and cancelled documents are left out), in the meter item's reading unit;
//  - 6, 7: the meter node's last measurement since then (NULL without one).
// Negative when overdue. Also cirfVariance_uomId (its unit), cirfUomText (the unit's shortcut in
// the language), cirfLastDate (the report or order counted from) and cirfDue (the variance is at
// most the tolerance). Argument 3 keeps the rows of one type (NULL all), argument 4 = 1 only the
// rows that are due. Rows with a negative variance first, then by priority, type and key. No rows
// for a NULL or unknown node.
Rows getCirVariance(sqlite3* db, const Args& a);

} // namespace schema::routines
