#pragma once
// What the translator knows of tables and views: every column's SQL Server type,
// nullability and primary-key membership. Read from the engine's catalogue
// (__kv_columns, __kv_indexes) and, for tables it does not describe, from SQLite's
// declared types. Cleared whenever the schema changes.
#include "platform/tsql/SqlType.h"
#include <memory>
#include <QHash>
#include <QString>
#include <QVector>

struct sqlite3;

namespace tsql {

class SqliteStatement;

struct TableColumn {
    QString name;
    SqlType type;
    bool nullable = true;
    bool identity = false;
    bool inPrimaryKey = false;
};

struct TableInfo {
    QString name; // as declared
    bool isView = false;
    QVector<TableColumn> columns;
    const TableColumn* column(const QString& name) const;
    QStringList primaryKey() const;
};

class SchemaCache {
public:
    explicit SchemaCache(sqlite3* db);
    ~SchemaCache();
    // nullptr when no table or view has that name (compared case-insensitively).
    const TableInfo* table(const QString& name);
    void invalidate();
    // Clears the cache when another connection (or raw SQL) changed the schema.
    // Returns true when it was cleared.
    bool refreshIfChanged();
    // Table variables: TEMP tables the interpreter creates with declared types.
    void addTemp(const QString& name, TableInfo info);
    void removeTemp(const QString& name);
    int schemaVersion();

private:
    std::shared_ptr<TableInfo> load(const QString& name);
    sqlite3* m_db;
    QHash<QString, std::shared_ptr<TableInfo>> m_tables; // lower-case name -> info (null: absent)
    QHash<QString, std::shared_ptr<TableInfo>> m_temps;
    int m_version = -1;
    std::unique_ptr<SqliteStatement> m_versionQuery;
};

} // namespace tsql
