/*
 * Answers what columns a table or view has, loading each name on first use and keeping the answer
 * until the schema changes. A lookup goes to the temp entries first, then the cached tables, then
 * load(), which prefers the engine's catalogue over SQLite's own schema. refreshIfChanged()
 * compares SQLite's schema version with the last one seen and must run before lookups that should
 * notice outside changes.
 */
#include "platform/tsql/SchemaCache.h"
#include "platform/tsql/Catalog.h"
#include "platform/tsql/SqliteStatement.h"
#include <sqlite3.h>

namespace tsql {

const TableColumn* TableInfo::column(const QString& n) const {
    for (const TableColumn& c : columns)
        if (c.name.compare(n, Qt::CaseInsensitive) == 0) return &c;
    return nullptr;
}

// Names come in the table's column order, not in the order of the key.
QStringList TableInfo::primaryKey() const {
    QStringList out;
    for (const TableColumn& c : columns)
        if (c.inPrimaryKey) out << c.name;
    return out;
}

static QString text(sqlite3_stmt* st, int col) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
    return p ? QString::fromUtf8(p, sqlite3_column_bytes(st, col)) : QString();
}

// The cache owns the result: the pointer dies when the cache is cleared or when its temp entry is
// replaced or removed.
const TableInfo* SchemaCache::table(const QString& name) {
    const QString key = name.toLower();
    if (auto t = m_temps.constFind(key); t != m_temps.constEnd()) return t->get();
    auto it = m_tables.constFind(key);
    // A failed load is stored as null too, so an unknown name costs no second query, but it stays
    // unknown until the cache is cleared.
    if (it == m_tables.constEnd()) it = m_tables.insert(key, load(name));
    return it->get();
}

std::shared_ptr<TableInfo> SchemaCache::load(const QString& name) {
    auto info = std::make_shared<TableInfo>();
    // The catalogue's declared SQL Server types come first.
    if (Catalog* catalog = Catalog::of(m_db)) {
        if (const CatalogTable* t = catalog->table(name)) {
            info->name = t->name;
            for (const CatalogColumn& cc : t->columns) {
                TableColumn c;
                c.name = cc.name;
                c.type = makeType(cc.typeName, cc.size, cc.precision, cc.scale);
                c.nullable = cc.nullable;
                c.identity = cc.identity;
                c.inPrimaryKey = t->primaryKey.contains(cc.name, Qt::CaseInsensitive);
                info->columns << c;
            }
            // An entry without columns is no answer, so the lookup goes on to SQLite's schema.
            if (!info->columns.isEmpty()) return info;
        }
    }
    // Not in the catalogue (a view, a catalogue table, a table made by raw SQL):
    // SQLite's declared types carry the SQL Server names the engine gave them.
    SqliteStatement kind(m_db,
                         "SELECT name, type FROM sqlite_schema WHERE name=?1 COLLATE NOCASE "
                         "AND type IN ('table','view') UNION ALL SELECT name, type FROM sqlite_temp_schema "
                         "WHERE name=?1 COLLATE NOCASE AND type IN ('table','view')");
    kind.bind(1, name);
    if (!kind.step()) return nullptr;
    info->name = text(kind.get(), 0);
    info->isView = text(kind.get(), 1) == u"view";
    SqliteStatement cols(m_db, "SELECT name, type, \"notnull\", pk FROM pragma_table_info(?1)");
    cols.bind(1, info->name);
    while (cols.step()) {
        TableColumn c;
        c.name = text(cols.get(), 0);
        c.type = parseDeclaredType(text(cols.get(), 1));
        c.nullable = sqlite3_column_int(cols.get(), 2) == 0;
        // pk is the column's 1-based position in the key, and 0 outside it. Identity is not read
        // here and stays false.
        c.inPrimaryKey = sqlite3_column_int(cols.get(), 3) > 0;
        info->columns << c;
    }
    return info;
}

void SchemaCache::invalidate() {
    m_tables.clear();
    // Forces the next refreshIfChanged() to see a difference, which also invalidates the
    // catalogue; this method does not. Temp entries survive both.
    m_version = -1;
}

int SchemaCache::schemaVersion() {
    if (!m_versionQuery) // asked before every batch: prepared once
        m_versionQuery = std::make_unique<SqliteStatement>(m_db, "PRAGMA schema_version");
    const int v = m_versionQuery->step() ? sqlite3_column_int(m_versionQuery->get(), 0) : 0;
    // Without the reset the statement would stay open on its row, and the next call would step
    // past it instead of reading the version afresh.
    m_versionQuery->reset();
    return v;
}

SchemaCache::SchemaCache(sqlite3* db) : m_db(db) {}

SchemaCache::~SchemaCache() = default;

bool SchemaCache::refreshIfChanged() {
    const int v = schemaVersion();
    if (v == m_version) return false;
    m_tables.clear();
    // load() reads from the catalogue, so clearing only m_tables would refill it with stale
    // columns.
    if (Catalog* catalog = Catalog::of(m_db)) catalog->invalidate();
    m_version = v;
    return true;
}

void SchemaCache::addTemp(const QString& name, TableInfo info) {
    m_temps.insert(name.toLower(), std::make_shared<TableInfo>(std::move(info)));
}

void SchemaCache::removeTemp(const QString& name) {
    m_temps.remove(name.toLower());
}

} // namespace tsql
