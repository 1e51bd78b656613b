#pragma once
// The routine that reads a document's signing list (DMSDocument.dmsdSigning).
#include "schema/routines/TreeRoutines.h"

namespace schema::routines {

// (xml): one row per <item> of "<signing>...</signing>", in document order:
// ID, Group, Main, GroupSigned, ByID, When. A missing attribute is NULL (the
// program reads a NULL Main as true and a NULL GroupSigned as false); `when` is
// the local signing time "yyyy-mm-dd hh:nn:ss". NULL or text that is no signing
// list gives no rows.
Rows extractSigningIds(const Args& a);

} // namespace schema::routines
