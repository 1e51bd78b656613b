#pragma once
// The internal statuses a document may take: every unrestricted status, and a restricted one where
// a grant gives it (a row of `Res2CatItemRole` with all five role flags off, naming the document
// type and the status for a resource on a task).
#include "schema/routines/TreeRoutines.h"

namespace schema::routines {

// (document type, task, resource, date): tsitID, tsitRestrictedUse, tsitSignedOnly,
// tsitLangTextId, by tsitID. A restricted status is listed when a grant of that type names it for
// the resource or a crew above it in the resource tree, on the task or a node above it in the
// production-line structure, as both trees stand on the day. With any argument NULL, or an
// unknown one, only the unrestricted statuses.
Rows getTranStatusIntType(sqlite3* db, const Args& a);

} // namespace schema::routines
