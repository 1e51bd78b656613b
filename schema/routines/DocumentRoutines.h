#pragma once
// What the document editor reads of a document's links and texts.
#include "schema/routines/TreeRoutines.h"

namespace schema::routines {

inline constexpr qint64 kTranTypeTexts = 125;
inline constexpr qint64 kInternalStatusTexts = 126;

// (document, language): one row IsCoaction, HasCoaction, IsRelatedTask, HasRelatedTask, IsDerived,
// HasDerived, IsMeasure, HasMeasure, StatusText. "Is" when the document is the child of a link of
// the kind, "Has" when it is the parent of one: coactions 47005/47009, related tasks 47004/47010,
// derived documents 47001/47006, measures (source reports) 47007/47008. StatusText is the name of
// its internal status in the language. No row for a NULL or unknown document.
Rows getTranStatus(sqlite3* db, const Args& a);
// (document, language, heading, sources, note): the information text of a document, one line each:
// with heading 1 "<type name> <number> of <date>"; with sources 1 the same line for each document
// it was derived from (47001), nearest first; with note 1 its note. NULL for a NULL or unknown
// document or when nothing is asked.
QVariant getTranNotes(sqlite3* db, const Args& a);

} // namespace schema::routines

namespace schema::routines {

// (group status): the group's external status made again from its documents (`tr_tseId`) and the
// documents linked below them (derived 47001/47006, related 47004/47010, coactions 47005/47009),
// cancelled ones (9) aside: all closed (7) gives closed, all open (0) open, any other mix in
// progress (1); only cancelled ones give cancelled. A NULL, unknown or empty group is left alone.
void recalcDocTset(sqlite3* db, const Args& a);
// (type, -, -, start date, start time, -, deadline, variance, variance unit, norm, norm unit):
// one row StartDate, FinishDate: the start's day at the start's time of day, finishing after the
// norm (converted through the units' factors) or, without one, at the deadline; a variance widens
// the finish by as much. The arguments marked - are not read. No row without a start date.
Rows getTranDates(sqlite3* db, const Args& a);

} // namespace schema::routines
