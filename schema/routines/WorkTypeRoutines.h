#pragma once
// Work types and their special reasons as the catalogue groups allow them (`WorkType2Catg`,
// `WorkTypeReason2Catg`), with their names in a language.
#include "schema/routines/TreeRoutines.h"

namespace schema::routines {

inline constexpr qint64 kWorkTypeTexts = 119;
inline constexpr qint64 kWorkTypeReasonTexts = 114;

// (group, language): wrtID, lntShortcut, lntShortText, wrtOrder, Def: the work types bound to the
// group, or, when it has none, to the nearest group above it that has some; Def is the binding's
// default flag; names NULL where the language has none. No rows for a NULL or unknown group.
Rows getWorkTypeByCatgId(sqlite3* db, const Args& a);
// (work type, node, language, date): worID, wor_wrtID, worSpecial, lntShortcut, lntShortText: the
// reasons of the work type bound, valid on the day, to the catalogue group of the node's item (or
// the nearest group above it with bindings). No rows for a NULL key or date.
Rows getWorkTypeReasonByCir(sqlite3* db, const Args& a);

} // namespace schema::routines
