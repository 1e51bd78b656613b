#pragma once
// Deleting a production-line node or a catalogue item with everything that hangs on it, as one
// step inside the caller's transaction: either all of it goes, or nothing does and the error names
// the key.
#include "schema/routines/TreeRoutines.h"

namespace schema::routines {

// (node): the node and every node below it in the production-line structures (group 450), with
// their positions in any structure and the positions below those, their documents (with the
// documents' links, bindings and entity rows), frequencies, measure definitions, resource
// assignments and grants, node rights, names and entity rows; documents elsewhere that name one
// of them as their variant lose the reference. A node already gone is no error.
void cascadeDeleteCir(sqlite3* db, const Args& a);
// (item): the item's nodes as cascadeDeleteCir deletes them, its partner bindings, alternative
// groups, related items both ways, bound documents (1901 bindings), names and entity row, and
// the item itself; documents naming it as their undefined part keep the document and lose the
// reference. An item already gone is no error.
void cascadeDeleteCat(sqlite3* db, const Args& a);

} // namespace schema::routines
