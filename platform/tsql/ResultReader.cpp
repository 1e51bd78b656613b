/*
 * Describes the columns of a prepared SQLite statement in SQL Server terms and reads its rows by
 * that description. describeResult settles names, types and origins before any row is needed and
 * leaves a kind Unknown where no source has the type. resolveFromRow fills those gaps from the row
 * the statement stands on, so it has to run after a step that gave a row and before that row is
 * read. The two read functions then pass each value on with the kind of its column.
 */
#include "platform/tsql/ResultReader.h"
#include "platform/tsql/SchemaCache.h"
#include <sqlite3.h>

namespace tsql {

static QString utf8(const char* s) {
    return s ? QString::fromUtf8(s) : QString();
}

void describeResult(TranslatedQuery& q, sqlite3_stmt* stmt, SchemaCache& schema) {
    const int n = sqlite3_column_count(stmt);
    // The translator's columns count only as a whole: if their number differs from SQLite's, none
    // is used, since their positions could no longer be matched.
    const bool fromTranslation = q.columns.size() == n;
    q.clientColumns.resize(n);
    q.kinds.resize(n);
    for (int i = 0; i < n; ++i) {
        sqlclient::ColumnInfo& ci = q.clientColumns[i];
        ResultColumn rc = fromTranslation ? q.columns[i] : ResultColumn{};
        ci.name = fromTranslation ? rc.name : utf8(sqlite3_column_name(stmt, i));
        SqlType t = rc.type;
        const QString declared = utf8(sqlite3_column_decltype(stmt, i));
        if (!t.known() && !declared.isEmpty()) t = parseDeclaredType(declared);
        ci.baseTable = rc.baseTable;
        ci.baseColumn = rc.baseColumn;
        ci.isKey = rc.isKey;
        ci.nullable = rc.nullable;
        if (!fromTranslation) {
            ci.baseTable = utf8(sqlite3_column_table_name(stmt, i));
            ci.baseColumn = utf8(sqlite3_column_origin_name(stmt, i));
            // A computed column has no origin table, so its name is empty here and the catalogue
            // is not asked.
            if (!ci.baseTable.isEmpty())
                if (const TableInfo* info = schema.table(ci.baseTable))
                    if (const TableColumn* c = info->column(ci.baseColumn)) {
                        ci.baseTable = info->name;
                        ci.isKey = c->inPrimaryKey;
                        ci.nullable = c->nullable;
                        if (c->type.known()) t = c->type; // the catalogue keeps sizes SQLite cannot (MAX)
                    }
        }
        if (rc.lengthOfParam >= 0) q.hasLiteralLengths = true;
        ci.typeName = t.name;
        ci.size = t.size;
        ci.precision = t.precision;
        ci.scale = t.scale;
        q.kinds[i] = t.kind;
    }
    q.described = true;
}

// `columns` must be at least as long as `kinds`, because both are indexed by the same i.
void resolveFromRow(QVector<sqlclient::ColumnInfo>& columns, QVector<TypeKind>& kinds, sqlite3_stmt* stmt) {
    for (int i = 0; i < kinds.size(); ++i) {
        if (kinds[i] != TypeKind::Unknown) continue;
        SqlType t;
        switch (sqlite3_column_type(stmt, i)) {
        case SQLITE_INTEGER: {
            const sqlite3_int64 v = sqlite3_column_int64(stmt, i);
            // 2147483647 still gives int, 2147483648 gives bigint. Just this one row decides,
            // whatever the later rows hold.
            t = makeType(v >= INT_MIN && v <= INT_MAX ? QStringLiteral("int") : QStringLiteral("bigint"));
            break;
        }
        case SQLITE_FLOAT:
            t = makeType(QStringLiteral("float"));
            break;
        case SQLITE_BLOB:
            t = makeType(QStringLiteral("varbinary"), -1);
            break;
        // Texts land here, and so does a NULL, which has no storage class to tell a type from.
        default:
            t = makeType(QStringLiteral("varchar"), -1);
            break;
        }
        columns[i].typeName = t.name;
        columns[i].size = t.size;
        kinds[i] = t.kind;
    }
}

void readRow(sqlite3_stmt* stmt, const QVector<TypeKind>& kinds, QVector<QVariant>& row) {
    const int n = int(kinds.size());
    row.resize(n);
    for (int i = 0; i < n; ++i)
        row[i] = readValue(stmt, i, kinds[i]);
}

void readRowInto(sqlite3_stmt* stmt, const QVector<TypeKind>& kinds, sqlclient::RowSink& sink) {
    const int n = int(kinds.size());
    for (int i = 0; i < n; ++i)
        readValueInto(stmt, i, kinds[i], sink);
}

} // namespace tsql
