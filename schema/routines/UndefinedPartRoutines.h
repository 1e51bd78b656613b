#pragma once
// Placing a document's undefined catalogue part into the production line.
#include "schema/routines/TreeRoutines.h"

namespace schema::routines {

// (document, user name or login): a node for the document's undefined catalogue part
// (trUndef_catId) below the document's task in the production line, from today on: its component
// type, unit and the document's quantity (1 when none), the item's names, no register nor code
// (the caller numbers it); the document takes it as its variant. A node of that item already
// below the task today is taken instead of a new one. Refused: an unknown document, user or item,
// a document without an undefined part, a task without a place in the line today or read-only
// for the user.
void generUndefToTree(sqlite3* db, const Args& a);

} // namespace schema::routines
