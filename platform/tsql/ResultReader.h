#pragma once
// Result columns as SQL Server types and rows read into client values.
#include "platform/tsql/Translation.h"

struct sqlite3_stmt;

namespace tsql {

class SchemaCache;

// Fills q.clientColumns/q.kinds for a prepared statement: the translator's types
// where it knew them, SQLite's declared types (which carry the SQL Server names)
// and origin table/column otherwise.
void describeResult(TranslatedQuery& q, sqlite3_stmt* stmt, SchemaCache& schema);

// Columns whose type nobody knew take one from the first row's storage class.
void resolveFromRow(QVector<sqlclient::ColumnInfo>& columns, QVector<TypeKind>& kinds, sqlite3_stmt* stmt);

inline bool hasUnknownKinds(const QVector<TypeKind>& kinds) {
    for (TypeKind k : kinds)
        if (k == TypeKind::Unknown) return true;
    return false;
}

void readRow(sqlite3_stmt* stmt, const QVector<TypeKind>& kinds, QVector<QVariant>& row);
void readRowInto(sqlite3_stmt* stmt, const QVector<TypeKind>& kinds, sqlclient::RowSink& sink);

} // namespace tsql
