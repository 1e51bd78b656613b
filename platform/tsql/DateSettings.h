#pragma once
// The session's SET DATEFIRST and SET DATEFORMAT, kept with the connection's
// runtime state: DATEPART(weekday/week) and the reading of "a/b/c" dates follow them.
#include "platform/tsql/Ast.h"

struct sqlite3;

namespace tsql {

struct DateSettings {
    int dateFirst = 7;                     // 1 = Monday ... 7 = Sunday (us_english)
    char order[4] = {'m', 'd', 'y', '\0'}; // "mdy" (us_english), "dmy", "ymd", ...
};

// Null for a handle without the engine's runtime.
DateSettings* dateSettings(sqlite3* db);

// SET DATEFIRST n and SET DATEFORMAT dmy on the connection; false for other options.
bool applyDateSetting(sqlite3* db, const ast::SetOptionStmt& s);

} // namespace tsql
