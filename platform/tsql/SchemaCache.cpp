#include "platform/tsql/SchemaCache.h"
#include "platform/tsql/SqliteStatement.h"
#include <sqlite3.h>

namespace tsql {

const TableColumn* TableInfo::column(const QString& n) const {
    for (const TableColumn& c : columns)
        if (c.name.compare(n, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

QStringList TableInfo::primaryKey() const {
    QStringList out;
    for (const TableColumn& c : columns)
        if (c.inPrimaryKey)
            out << c.name;
    return out;
}

static QString text(sqlite3_stmt* st, int col) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
    return p ? QString::fromUtf8(p, sqlite3_column_bytes(st, col)) : QString();
}

const TableInfo* SchemaCache::table(const QString& name) {
    const QString key = name.toLower();
    if (auto t = m_temps.constFind(key); t != m_temps.constEnd())
        return t->get();
    auto it = m_tables.constFind(key);
    if (it == m_tables.constEnd())
        it = m_tables.insert(key, load(name));
    return it->get();
}

std::shared_ptr<TableInfo> SchemaCache::load(const QString& name) {
    auto info = std::make_shared<TableInfo>();
    const QByteArray n = name.toUtf8();
    {
        // The catalogue's declared SQL Server types come first.
        SqliteStatement st(m_db,
                           "SELECT o.name, o.xtype, c.name, c.type_name, c.size, c.precision, c.scale, c.nullable, "
                           "c.is_identity FROM __kv_objects o JOIN __kv_columns c ON c.object_id=o.id "
                           "WHERE o.name=?1 AND o.xtype IN ('U','V') ORDER BY c.ordinal");
        st.bind(1, name);
        while (st.step()) {
            info->name = text(st.get(), 0);
            info->isView = text(st.get(), 1) == u"V";
            TableColumn c;
            c.name = text(st.get(), 2);
            c.type = makeType(text(st.get(), 3), sqlite3_column_int(st.get(), 4), sqlite3_column_int(st.get(), 5),
                              sqlite3_column_int(st.get(), 6));
            c.nullable = sqlite3_column_int(st.get(), 7) != 0;
            c.identity = sqlite3_column_int(st.get(), 8) != 0;
            info->columns << c;
        }
    }
    if (!info->columns.isEmpty()) {
        SqliteStatement st(m_db, "SELECT i.columns FROM __kv_indexes i JOIN __kv_objects o ON o.id=i.object_id "
                                 "WHERE o.name=?1 AND o.xtype='U' AND i.is_primary=1");
        st.bind(1, name);
        if (st.step())
            for (const QString& k : text(st.get(), 0).split(u',', Qt::SkipEmptyParts))
                for (TableColumn& c : info->columns)
                    if (c.name.compare(k.trimmed(), Qt::CaseInsensitive) == 0)
                        c.inPrimaryKey = true;
        return info;
    }
    // Not in the catalogue (a view, a catalogue table, a table made by raw SQL):
    // SQLite's declared types carry the SQL Server names the engine gave them.
    SqliteStatement kind(m_db, "SELECT name, type FROM sqlite_schema WHERE name=?1 COLLATE NOCASE "
                               "AND type IN ('table','view') UNION ALL SELECT name, type FROM sqlite_temp_schema "
                               "WHERE name=?1 COLLATE NOCASE AND type IN ('table','view')");
    kind.bind(1, name);
    if (!kind.step())
        return nullptr;
    info->name = text(kind.get(), 0);
    info->isView = text(kind.get(), 1) == u"view";
    SqliteStatement cols(m_db, "SELECT name, type, \"notnull\", pk FROM pragma_table_info(?1)");
    cols.bind(1, info->name);
    while (cols.step()) {
        TableColumn c;
        c.name = text(cols.get(), 0);
        c.type = parseDeclaredType(text(cols.get(), 1));
        c.nullable = sqlite3_column_int(cols.get(), 2) == 0;
        c.inPrimaryKey = sqlite3_column_int(cols.get(), 3) > 0;
        info->columns << c;
    }
    Q_UNUSED(n);
    return info;
}

void SchemaCache::invalidate() {
    m_tables.clear();
    m_version = -1;
}

int SchemaCache::schemaVersion() {
    SqliteStatement st(m_db, "PRAGMA schema_version");
    return st.step() ? sqlite3_column_int(st.get(), 0) : 0;
}

bool SchemaCache::refreshIfChanged() {
    const int v = schemaVersion();
    if (v == m_version)
        return false;
    m_tables.clear();
    m_version = v;
    return true;
}

void SchemaCache::addTemp(const QString& name, TableInfo info) {
    m_temps.insert(name.toLower(), std::make_shared<TableInfo>(std::move(info)));
}

void SchemaCache::removeTemp(const QString& name) { m_temps.remove(name.toLower()); }

} // namespace tsql
