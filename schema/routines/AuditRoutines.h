#pragma once
// The routines the audit-log triggers call, as plain functions.
#include "schema/routines/TreeRoutines.h"

namespace schema::routines {

// (table name): 1 when the table's `_Tables` row asks for the audit log (tblLog), else 0;
// the trigger asks on every firing, so turning the flag off stops the log at once.
QVariant isLogActive(sqlite3* db, const Args& a);
// (): the host name written into the log rows, at most 128 characters (logHost).
QVariant getHostName(const Args& a);

} // namespace schema::routines
