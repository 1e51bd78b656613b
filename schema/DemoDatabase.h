#pragma once
// A database to try the program on: the schema, a demo plant of a chosen size and a start
// panel with the demo viewers, in a new file that appears under its name only when complete.
#include "schema/DemoPlant.h"

namespace schema {

// The demo viewers and a few code lists become favourite actions, each protected by a right of
// the group "All rights" (the administrator's), and the administrator's start panel.
void chooseDemoFavourites(sqlclient::Connection& conn);

// Makes `path` with the schema (the administrator's password `adminPassword`), a demo plant and
// the demo favourites. It is built as "<path>.creating" and renamed into place, replacing a file
// of that name only when `replace` says so; a creation cut short leaves nothing under the name.
// Raises SchemaError.
DemoPlantStats createDemoDatabase(const QString& path, const DemoPlantSize& size, quint64 seed,
                                  const QString& adminPassword, bool replace = false);

} // namespace schema
