#pragma once
// A prepared native SQLite statement for the routines: the shared statement wrapper with
// SchemaError (SQLite's message) as its error.
#include "platform/sqlite/SqliteQuery.h"

#include <QString>
#include <sqlite3.h>

namespace schema::routines {

class NativeQuery : public kvsqlite::SqliteQuery {
public:
    NativeQuery(sqlite3* db, const char* sql);
    NativeQuery& bind(int index, const QString& text) { // a null QString binds NULL
        SqliteQuery::bind(index, text);
        return *this;
    }
    NativeQuery& bind(int index, qint64 value) {
        SqliteQuery::bind(index, value);
        return *this;
    }
    bool next() { return step(); } // false at the end
};

// The first column of the first row as text, a null QString without a row.
QString firstText(NativeQuery& q);

} // namespace schema::routines
