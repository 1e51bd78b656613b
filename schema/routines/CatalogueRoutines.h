#pragma once
// The schema's routines over the catalogue, as plain functions over a SQLite handle.
#include "schema/routines/TreeRoutines.h"

namespace schema::routines {

inline constexpr qint64 kCatalogueItemTexts = 101; // _LangText object type of catalogue items

// (): every catalogue item, by code: catId, catUserCode, catCode, catCode2 and its
// name in the default language (NULL where it has none). The callers pass no
// language, so the list shows the names every installation has.
Rows getCatItemList(sqlite3* db, const Args& a);

} // namespace schema::routines
