#pragma once
// The schema's routines as plain functions over a SQLite handle, so that they can
// be called and tested without the engine's dispatch. Argument lists are those of
// the T-SQL calls; every routine answers NULL (an invalid QVariant) for a NULL key.
#include <QVariant>
#include <QVector>

struct sqlite3;

namespace schema::routines {

using Args = QVector<QVariant>;
using Rows = QVector<QVector<QVariant>>;

inline constexpr qint64 kProductionLine = 45001;
inline constexpr qint64 kResourceTree = 46001;

// Position (EI2EI.e2eID) of an item in a structure valid on the day of `date`
// (both validity days included); the latest-starting one when several are.
QString positionAt(sqlite3* db, const QString& item, qint64 structure, const QVariant& date);

QVariant getE2eFromCir(sqlite3* db, const Args& a); // (node, date)
QVariant getCirFromE2e(sqlite3* db, const Args& a); // (position)
// (position, level, flag): level 0 the parent position; -1 the top position of the
// line; n > 0 the position at depth n (1 = top). A position that is itself the one
// asked for (a top position for -1, its own depth for n) answers itself when flag
// is not 0, NULL otherwise.
QVariant getParentForCir(sqlite3* db, const Args& a);
// (structure, node, date): one row per ancestor of the node's position, top first:
// erefTop_eitId, erefTop_e2eID, erefTopLevelId.
Rows getErefParents(sqlite3* db, const Args& a);

// Path texts, top first, joined by the separator setting of the kind (7705-7708,
// default "\"). Form 1 short (shortcuts), 2 long (names); any other form takes the
// path type setting of the kind (7711-7714) when it is 1 or 2, else long.
QVariant getCirPath(sqlite3* db, const Args& a);         // (position, language, form)
QVariant getResPathPri(sqlite3* db, const Args& a);      // (resource, language, form), today's tree
QVariant getCatGroupPath(sqlite3* db, const Args& a);    // (catgId, language, form)
QVariant getCatLocationPath(sqlite3* db, const Args& a); // (catlId, language, form)

// (form name): the valid `_Forms` row of that name (case-insensitive) of the
// organisation's own object group or of a shared group (level > 1), lowest level first.
QVariant formName2FormId(sqlite3* db, const Args& a);
// (register, highest code): the register's next code: prefix + counter padded with
// zeros to the register's length; the counter follows the highest code's number, or
// starts at the register's minimum (1 when none). An unknown register gives "UNK".
QVariant generDocNum(sqlite3* db, const Args& a);

// (date, time): the day of `date` with the time of day of `time` (midnight when NULL).
QVariant combineDateAndTime(const Args& a);
// (value): its time of day on 1900-01-01, the day the engine's date addition counts from,
// so that date + kv_timeof(t) is the date at that time.
QVariant timeOf(const Args& a);

} // namespace schema::routines
