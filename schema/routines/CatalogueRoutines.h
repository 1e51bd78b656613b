#pragma once
// The schema's routines over the catalogue, as plain functions over a SQLite handle.
#include "schema/routines/TreeRoutines.h"

namespace schema::routines {

inline constexpr qint64 kCatalogueItemTexts = 101; // _LangText object type of catalogue items

// (): every catalogue item, by code: catId, catUserCode, catCode, catCode2 and its
// name in the default language (NULL where it has none). The callers pass no
// language, so the list shows the names every installation has.
Rows getCatItemList(sqlite3* db, const Args& a);

// The columns of a catalogue source row a new item takes, named like the item's columns.
inline constexpr const char* kCatalogueSourceColumns[] = {
    "cat_cistId",      "catCode",          "catCode2",      "catName3",      "catMarkLabel",
    "catDefault_ccId", "catDefault_uomId", "catDefaultQty", "cat_catgId",    "cat_catlId",
    "catNote",         "catCategory",      "catDimension",  "catTechParam1", "catTechParam2",
    "catTechParam3",   "catDrawingNumber", "catPrice",      "catWeight"};

// (source): one row of the source's item columns (kCatalogueSourceColumns); no row for a NULL or
// unknown source. It only reads: marking the source used is the caller's.
Rows getCatSourceRow(sqlite3* db, const Args& a);

} // namespace schema::routines
