#pragma once
// C++ access to the engine's catalogue (the __kv_* tables of CatalogTables.h) and
// the emulated SQL Server catalogue views over them.
//
// One Catalog belongs to one SQLite connection: registerRuntime() creates it and
// Catalog::of(db) finds it. It keeps a per-connection cache of table definitions
// for the semantic pass; every mutation below clears the cache. Call invalidate()
// after anything else that may change the catalogue rows behind its back (a
// ROLLBACK of a transaction that ran DDL, an ATTACH, raw SQL on __kv_*).
//
// Mutations only write catalogue rows: the DDL executor creates, alters and drops
// the SQLite objects themselves. Names are stored as declared and looked up
// case-insensitively; an optional "dbo." or "[...]" around a name is accepted.
#include <memory>
#include <optional>
#include <QString>
#include <QStringList>
#include <QVector>

struct sqlite3;

namespace tsql {

struct CatalogColumn {
    QString name;
    QString typeName;  // lower-case SQL Server type name: "char", "varchar", "int", "datetime", ...
    int size = 0;      // declared length of character/binary types, -1 for MAX, 0 otherwise
    int precision = 0; // decimal/numeric only (0: the type's default)
    int scale = 0;
    bool nullable = true;
    bool identity = false;
    QString defaultText; // the DEFAULT expression as written, empty when none
    int ordinal = 0;     // 1-based, set by the catalogue
};

struct CatalogIndex {
    int indexId = 0; // 1 for the primary key, 2.. for the others (as sysindexes.indid)
    QString name;
    bool primary = false;
    bool unique = false;
    QStringList columns;
};

struct CatalogReference {
    qint64 constraintId = 0;
    QString name;
    QString table;
    QStringList columns;
    QString refTable;
    QStringList refColumns;
    bool enabled = true;
    // Declared referential actions ("CASCADE", "SET NULL", "SET DEFAULT", "NO ACTION"); empty when none.
    QString onDelete, onUpdate;
};

struct CatalogTable {
    qint64 objectId = 0;
    QString name; // as declared
    QVector<CatalogColumn> columns;
    QStringList primaryKey; // empty when the table has none

    // Case-insensitive; nullptr when absent.
    const CatalogColumn* column(const QString& name) const;
    int columnIndex(const QString& name) const; // -1 when absent
};

class Catalog {
public:
    explicit Catalog(sqlite3* db);
    ~Catalog();
    Catalog(const Catalog&) = delete;
    Catalog& operator=(const Catalog&) = delete;

    // The catalogue of a connection registerRuntime() prepared, nullptr otherwise.
    static Catalog* of(sqlite3* db);

    // Creates the __kv_* tables when missing and the emulated views (TEMP views,
    // remade on every connection). registerRuntime() calls it.
    void ensureSchema();
    // TABLE_CATALOG of INFORMATION_SCHEMA views; "main" until set.
    void setDatabaseName(const QString& name);
    QString databaseName() const;

    // --- writing (each clears the cache; throws sqlclient::SqlError on failure) ---
    // Adds a user table ('U') and its columns; returns its object id. Throws when a
    // table of that name exists.
    qint64 addTable(const QString& name, const QVector<CatalogColumn>& columns);
    // With its columns, indexes, keys, triggers and its own references; refused (3726)
    // while another table's foreign key points at it.
    void dropTable(const QString& name);
    void renameTable(const QString& name, const QString& newName);
    void addColumn(const QString& table, const CatalogColumn& column);
    void dropColumn(const QString& table, const QString& column);
    void renameColumn(const QString& table, const QString& column, const QString& newName);
    // Replaces the type, size, precision, scale, nullability (and default) of a column.
    void alterColumn(const QString& table, const CatalogColumn& column);

    // The primary key as index 1 plus a 'PK' object named `constraintName`
    // (generated "PK_<table>" when empty).
    void setPrimaryKey(const QString& table, const QString& constraintName, const QStringList& columns);
    // Returns the new index id.
    int addIndex(const QString& table, const QString& name, const QStringList& columns, bool unique);
    // Drops an index or the primary key by name; false when there is none.
    bool dropIndex(const QString& table, const QString& name);
    // A foreign key ('F' object, whose definition keeps the referential actions);
    // returns its constraint id.
    qint64 addReference(const QString& name, const QString& table, const QStringList& columns,
                        const QString& refTable, const QStringList& refColumns,
                        const QString& onDelete = QString(), const QString& onUpdate = QString());
    bool dropReference(const QString& name);
    void setReferenceEnabled(const QString& name, bool enabled);

    // Other objects: 'V' views, 'P' procedures, 'FN'/'TF' functions, 'TR' triggers
    // (parent = the table for triggers). Returns the object id.
    qint64 addObject(const QString& name, const QString& xtype, const QString& parentTable = QString(),
                     const QString& definition = QString());
    bool dropObject(const QString& name, const QString& xtype);
    void setObjectEnabled(const QString& name, const QString& xtype, bool enabled);
    QString objectDefinition(const QString& name, const QString& xtype) const;

    // --- reading ---
    // Cached per connection; nullptr when no such table (or view with recorded columns).
    // The pointers stay valid until the next mutation or invalidate().
    const CatalogTable* table(const QString& name);
    const CatalogColumn* column(const QString& table, const QString& column);
    bool hasTable(const QString& name) { return table(name) != nullptr; }
    QStringList tableNames() const;
    // Like SQL Server's OBJECT_ID: any object by name, nullopt when absent.
    std::optional<qint64> objectId(const QString& name) const;
    QString objectXtype(qint64 id) const;
    // Like INDEX_COL: the keyNo-th (1-based) column of index indexId, empty when none.
    QString indexColumn(const QString& table, int indexId, int keyNo) const;
    QVector<CatalogIndex> indexes(const QString& table) const;
    QVector<CatalogReference> references(const QString& table) const;      // foreign keys of `table`
    QVector<CatalogReference> referencesTo(const QString& refTable) const; // keys pointing at it

    void invalidate();

    // "dbo.[X]" / "[X]" / "X" -> "X".
    static QString bareName(const QString& name);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace tsql
