#pragma once
// Bringing the documents' rates in line with their resources' rates.
#include "schema/routines/TreeRoutines.h"

namespace schema::routines {

// (kind, user id): kind "O" the orders, "R" the reports, "X" the documents of the other types:
// every such document neither closed (7) nor cancelled (9) whose "Whom" has a rate on its start
// day (getRateByRes with inherit 1) gets that rate per its norm unit (the hour when none) in
// trRate, and the user as its last writer when the rate changed; documents without a rate, or
// whose norm unit has no factor to hours, or on a task read-only for the user, keep theirs.
// Refused: an unknown kind or user.
void updTranResRate(sqlite3* db, const Args& a);

} // namespace schema::routines
