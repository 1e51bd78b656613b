#pragma once
// A prepared native SQLite statement for the routines: the shared statement wrapper with
// SchemaError (SQLite's message) as its error.
#include "platform/sqlite/SqliteQuery.h"

#include <memory>
#include <QByteArrayView>
#include <QString>
#include <sqlite3.h>

namespace schema::routines {

class NativeQuery : public kvsqlite::SqliteQuery {
public:
    NativeQuery(sqlite3* db, QByteArrayView sql);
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

// A routine's statement kept on its connection: prepared at the first call, reset and
// reused by the next ones (routines run once per row of a list). When the kept one is
// stepping (a routine reached again from its own statement) or the handle has no engine
// runtime, this call prepares a statement of its own.
class KeptQuery {
public:
    KeptQuery(sqlite3* db, QByteArrayView sql);
    ~KeptQuery();
    KeptQuery(const KeptQuery&) = delete;
    KeptQuery& operator=(const KeptQuery&) = delete;

    NativeQuery& operator*() { return *m_query; }
    NativeQuery* operator->() { return m_query.get(); }

private:
    std::shared_ptr<NativeQuery> m_query;
};

// The first column of the first row as text, a null QString without a row.
QString firstText(NativeQuery& q);

} // namespace schema::routines
