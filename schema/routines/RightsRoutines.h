#pragma once
// Rights on production-line nodes (`CatItemRoleRight`): a row makes its node and every node
// below it in the production-line structure read-only or hidden for a user, or for the members
// of a group, while the row is valid. Hidden implies read-only: what a user may not see, the
// user may not change either. Administrators are never restricted.
#include "schema/routines/TreeRoutines.h"

namespace schema::routines {

// (node, user id, date): 1 when the user may not change the node on that day, 0 when they may;
// NULL for a NULL or unknown node or user, or a NULL date.
QVariant isCirReadOnly(sqlite3* db, const Args& a);
// (node, user id, date): 1 when the node is hidden from the user on that day, 0 when not; NULL as
// for isCirReadOnly.
QVariant isCirHidden(sqlite3* db, const Args& a);

} // namespace schema::routines
