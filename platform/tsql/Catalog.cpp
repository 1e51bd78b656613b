/*
 * Records the tables, columns, indexes, foreign keys and other objects of a database in SQLite
 * side tables named __kv_*, and answers questions about them. The changing methods empty the
 * cache, turn names into object ids and then edit those rows; they do not alter the described
 * tables themselves. table() and column() read through a cache filled by Impl::load, while the
 * other lookups query the side tables directly. The side tables must exist first, which
 * ensureSchema sees to. A map shared by the whole process leads from a connection to its Catalog,
 * and failures are thrown as SqlError.
 */
#include "platform/tsql/Catalog.h"
#include "platform/sqlclient/SqlClient.h"
#include "platform/sqlite/SqliteQuery.h"
#include "platform/tsql/CatalogTables.h"
#include "platform/tsql/CatalogViews.h"
#include <QHash>
#include <QMutex>
#include <sqlite3.h>
#include <unordered_map>

namespace tsql {

namespace {

// Guards the map only. It is not held while a Catalog found through the map is being used.
QMutex g_catalogsMutex;
// A static inside the function is built on first use, so it does not depend on the order in which
// other globals are initialised. Callers hold g_catalogsMutex while they use the reference.
std::unordered_map<sqlite3*, Catalog*>& catalogs() {
    static std::unordered_map<sqlite3*, Catalog*> map;
    return map;
}

// The default number serves plain SQLite failures; errors that copy a server's message pass that
// message's own number.
[[noreturn]] void fail(const QString& message, int number = 50000) {
    throw sqlclient::SqlError(message, number, 16);
}

// Makes one cache key out of the spellings of a name: "[dbo].[Orders]" and "ORDERS" both become
// "orders".
QString foldKey(const QString& name) {
    return Catalog::bareName(name).toCaseFolded();
}

// A prepared statement for one call with the catalogue's errors; statements are never kept, so
// that the connection can always be closed.
class Query : public kvsqlite::SqliteQuery {
public:
    // The callback ends in fail, which throws, so code after a reported SQLite error does not run
    // and callers need not test result codes.
    Query(sqlite3* db, const char* sql)
        : kvsqlite::SqliteQuery(db, sql, [](sqlite3* d, int) {
              fail(QStringLiteral("Catalogue: %1").arg(QString::fromUtf8(sqlite3_errmsg(d))));
          }) {}
};

// For fixed SQL without parameters. The message is copied before sqlite3_free because fail leaves
// by an exception and would otherwise leak SQLite's buffer.
void exec(sqlite3* db, const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        const QString msg = QString::fromUtf8(err ? err : "error");
        sqlite3_free(err);
        fail(QStringLiteral("Catalogue: %1").arg(msg));
    }
}

// Empty parts are skipped, so an empty text gives an empty list and not a list with one empty
// name.
QStringList splitColumns(const QString& list) {
    QStringList out;
    for (const QString& part : list.split(QLatin1Char(','), Qt::SkipEmptyParts))
        out << part.trimmed();
    return out;
}

// Writes the form that splitColumns reads back; brackets and prefixes are removed so that stored
// names compare equal to those in __kv_columns.
QString joinColumns(const QStringList& columns) {
    QStringList bare;
    for (const QString& c : columns)
        bare << Catalog::bareName(c);
    return bare.join(QLatin1Char(','));
}

// "((0))" and "('a')" as a server reports them come back to the text inside.
QString stripDefaultParens(QString text) {
    text = text.trimmed();
    while (text.size() >= 2 && text.front() == QLatin1Char('(') && text.back() == QLatin1Char(')')) {
        // Checks that the first parenthesis is closed by the last one. In "(1)+(2)" the depth is
        // back at 0 on the third character, so the text stays whole, while "((0))" loses one pair
        // a turn and ends as "0".
        int depth = 0;
        bool wraps = true;
        for (int i = 0; i < text.size() - 1; ++i) {
            if (text[i] == QLatin1Char('('))
                ++depth;
            else if (text[i] == QLatin1Char(')') && --depth == 0) {
                wraps = false;
                break;
            }
        }
        if (!wraps) break;
        text = text.mid(1, text.size() - 2).trimmed();
    }
    return text;
}

} // namespace

// The pointer refers into this table's own vector and is valid only as long as the table is.
const CatalogColumn* CatalogTable::column(const QString& name) const {
    const int i = columnIndex(name);
    return i < 0 ? nullptr : &columns[i];
}

// Returns the position in the vector, counted from 0, and not the stored ordinal, which counts
// from 1; -1 means no such column.
int CatalogTable::columnIndex(const QString& name) const {
    const QString bare = Catalog::bareName(name);
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].name.compare(bare, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

// The connection is borrowed: nothing here opens or closes it.
struct Catalog::Impl {
    sqlite3* db = nullptr;
    QString databaseName = QStringLiteral("main");
    // Folded name -> definition; a null entry remembers that there is no such table.
    QHash<QString, std::shared_ptr<CatalogTable>> cache;

    // For callers that cannot go on without the table: a missing one throws 4902. Views are found
    // too, so column and index calls accept them.
    qint64 tableId(const QString& name) const {
        Query q(db, "SELECT id FROM __kv_objects WHERE name = ?1 AND xtype IN ('U','V')");
        q.bind(1, bareName(name));
        if (!q.step())
            fail(
                QStringLiteral(
                    "Cannot find the object \"%1\" because it does not exist or you do not have permissions.")
                    .arg(bareName(name)),
                4902);
        return q.integer(0);
    }
    // The variant for callers to whom absence is an ordinary answer, such as addTable or the
    // listing methods; 0 stands for "not there".
    qint64 tableIdOrZero(const QString& name) const {
        Query q(db, "SELECT id FROM __kv_objects WHERE name = ?1 AND xtype IN ('U','V')");
        q.bind(1, bareName(name));
        return q.step() ? q.integer(0) : 0;
    }
    // Also serves as an existence check: setPrimaryKey, addIndex and addReference ignore the
    // number and rely on error 207 for an unknown column.
    int columnOrdinal(qint64 tid, const QString& table, const QString& column) const {
        Query q(db, "SELECT ordinal FROM __kv_columns WHERE object_id = ?1 AND name = ?2");
        q.bind(1, tid).bind(2, bareName(column));
        if (!q.step()) fail(QStringLiteral("Invalid column name '%1'.").arg(bareName(column)), 207);
        Q_UNUSED(table);
        return q.int32(0);
    }
    // A parent of 0 is stored as NULL. No check for duplicate names is made here; addTable and
    // addObject do theirs before calling.
    qint64 insertObject(const QString& name, const QString& xtype, qint64 parent, const QString& definition) {
        Query q(db, "INSERT INTO __kv_objects(name, xtype, parent_id, definition) VALUES (?1, ?2, ?3, ?4)");
        q.bind(1, bareName(name)).bind(2, xtype);
        if (parent)
            q.bind(3, parent);
        else
            q.bindNull(3);
        q.bind(4, definition);
        q.run();
        // Has to be read before another insert on this connection, which would replace the value.
        return sqlite3_last_insert_rowid(db);
    }
    void insertColumn(qint64 tid, int ordinal, const CatalogColumn& c) {
        Query q(
            db,
            "INSERT INTO __kv_columns(object_id, ordinal, name, type_name, size, precision, scale, nullable,"
            " is_identity, default_text) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)");
        q.bind(1, tid).bind(2, ordinal).bind(3, bareName(c.name)).bind(4, c.typeName.toLower());
        q.bind(5, c.size).bind(6, c.precision).bind(7, c.scale).bind(8, c.nullable).bind(9, c.identity);
        // A blank default is stored as NULL, so "no default" has a single form in the table.
        if (c.defaultText.trimmed().isEmpty())
            q.bindNull(10);
        else
            q.bind(10, stripDefaultParens(c.defaultText));
        q.run();
    }
    // Rewrites a comma list column in __kv_indexes/__kv_references after a column rename.
    void renameInLists(qint64 tid, const QString& from, const QString& to) {
        // Compares whole entries, so renaming Id changes "Id,OrderId" to "Key,OrderId" and leaves
        // the second name alone.
        auto rename = [&](const QString& list) {
            QStringList cols = splitColumns(list);
            for (QString& c : cols)
                if (c.compare(from, Qt::CaseInsensitive) == 0) c = to;
            return cols.join(QLatin1Char(','));
        };
        {
            Query sel(db, "SELECT index_id, columns FROM __kv_indexes WHERE object_id = ?1");
            sel.bind(1, tid);
            // The new lists are collected first and written afterwards, so the SELECT is not
            // stepping through rows that are being updated.
            QVector<QPair<int, QString>> rows;
            while (sel.step())
                rows.append({sel.int32(0), rename(sel.text(1))});
            for (const auto& r : rows) {
                Query up(db, "UPDATE __kv_indexes SET columns = ?3 WHERE object_id = ?1 AND index_id = ?2");
                up.bind(1, tid).bind(2, r.first).bind(3, r.second).run();
            }
        }
        // The last two result columns tell which side of the key belongs to this table. Renaming
        // Customers.Id changes ref_columns of a key from Orders but not its columns, even if
        // Orders also has an Id; a table that refers to itself gets both lists renamed.
        Query sel(db, "SELECT constraint_id, columns, ref_columns, object_id = ?1, ref_object_id = ?1 FROM "
                      "__kv_references"
                      " WHERE object_id = ?1 OR ref_object_id = ?1");
        sel.bind(1, tid);
        struct Row {
            qint64 id;
            QString cols, refCols;
        };
        QVector<Row> rows;
        while (sel.step())
            rows.append({sel.integer(0), sel.int32(3) ? rename(sel.text(1)) : sel.text(1),
                         sel.int32(4) ? rename(sel.text(2)) : sel.text(2)});
        for (const Row& r : rows) {
            Query up(db,
                     "UPDATE __kv_references SET columns = ?2, ref_columns = ?3 WHERE constraint_id = ?1");
            up.bind(1, r.id).bind(2, r.cols).bind(3, r.refCols).run();
        }
    }
    // The sort key is 0 for a table and 1 for a view, so a table wins if both carry the name.
    // Returns null, without an error, when neither exists.
    std::shared_ptr<CatalogTable> load(const QString& name) const {
        Query q(
            db,
            "SELECT id, name FROM __kv_objects WHERE name = ?1 AND xtype IN ('U','V') ORDER BY xtype = 'V'");
        q.bind(1, bareName(name));
        if (!q.step()) return nullptr;
        auto t = std::make_shared<CatalogTable>();
        t->objectId = q.integer(0);
        t->name = q.text(1);
        Query cols(
            db, "SELECT ordinal, name, type_name, size, precision, scale, nullable, is_identity, default_text"
                " FROM __kv_columns WHERE object_id = ?1 ORDER BY ordinal");
        cols.bind(1, t->objectId);
        while (cols.step()) {
            CatalogColumn c;
            c.ordinal = cols.int32(0);
            c.name = cols.text(1);
            c.typeName = cols.text(2);
            c.size = cols.int32(3);
            c.precision = cols.int32(4);
            c.scale = cols.int32(5);
            c.nullable = cols.int32(6) != 0;
            c.identity = cols.int32(7) != 0;
            c.defaultText = cols.text(8);
            t->columns.append(std::move(c));
        }
        // The key columns stay empty when the table has no primary index.
        Query pk(db, "SELECT columns FROM __kv_indexes WHERE object_id = ?1 AND is_primary <> 0");
        pk.bind(1, t->objectId);
        if (pk.step()) t->primaryKey = splitColumns(pk.text(0));
        return t;
    }
};

// A second Catalog on the same connection takes over the map entry of the first.
Catalog::Catalog(sqlite3* db) : d(std::make_unique<Impl>()) {
    d->db = db;
    QMutexLocker lock(&g_catalogsMutex);
    catalogs()[db] = this;
}

Catalog::~Catalog() {
    QMutexLocker lock(&g_catalogsMutex);
    auto it = catalogs().find(d->db);
    // The entry is removed only if it still points here, so destroying an older Catalog does not
    // unregister a newer one on the same connection.
    if (it != catalogs().end() && it->second == this) catalogs().erase(it);
}

// Returns null for a connection without a Catalog. The caller does not own the pointer, and the
// lock ends with this call, so the Catalog has to outlive its use.
Catalog* Catalog::of(sqlite3* db) {
    QMutexLocker lock(&g_catalogsMutex);
    auto it = catalogs().find(db);
    return it == catalogs().end() ? nullptr : it->second;
}

// Runs the table definitions before the views, then empties the cache, which may remember names as
// missing from before.
void Catalog::ensureSchema() {
    exec(d->db, catalog::kSchemaDdl);
    for (int i = 0; i < catalog::kViewCount; ++i)
        exec(d->db, catalog::kViewDdl[i]);
    invalidate();
}

// Affects only the name that databaseName() reports; until it is called that is "main".
void Catalog::setDatabaseName(const QString& name) {
    d->databaseName = name;
}
QString Catalog::databaseName() const {
    return d->databaseName;
}

QString Catalog::bareName(const QString& name) {
    QString n = name.trimmed();
    // Removes one pair of brackets or double quotes, and only if both ends match.
    auto unbracket = [](QString s) {
        s = s.trimmed();
        if (s.size() >= 2 && ((s.front() == QLatin1Char('[') && s.back() == QLatin1Char(']')) ||
                              (s.front() == QLatin1Char('"') && s.back() == QLatin1Char('"'))))
            s = s.mid(1, s.size() - 2);
        return s;
    };
    // Schema prefix: the last dot outside brackets separates it from the name.
    int depth = 0, lastDot = -1;
    // Dots inside brackets are part of the name: "[dbo].[Order.Items]" is cut at the dot between
    // the two bracket pairs and gives "Order.Items".
    for (int i = 0; i < n.size(); ++i) {
        const QChar c = n[i];
        if (c == QLatin1Char('['))
            ++depth;
        else if (c == QLatin1Char(']'))
            --depth;
        else if (c == QLatin1Char('.') && depth == 0)
            lastDot = i;
    }
    if (lastDot >= 0) n = n.mid(lastDot + 1);
    return unbracket(n);
}

// The cache is emptied because it may hold a null entry for this very name. Nothing called below
// refills it, so clearing at the start is enough, here as in the other changing methods.
qint64 Catalog::addTable(const QString& name, const QVector<CatalogColumn>& columns) {
    invalidate();
    // Looks at tables and views only, so the name of a constraint does not stand in the way.
    if (d->tableIdOrZero(name))
        fail(QStringLiteral("There is already an object named '%1' in the database.").arg(bareName(name)),
             2714);
    const qint64 id = d->insertObject(name, QStringLiteral("U"), 0, QString());
    // Ordinals run from 1 in the order of the vector.
    int ordinal = 0;
    for (const CatalogColumn& c : columns)
        d->insertColumn(id, ++ordinal, c);
    return id;
}

void Catalog::dropTable(const QString& name) {
    invalidate();
    const qint64 id = d->tableId(name);
    // Only keys from other tables block the drop; a table that refers to itself can go. The test
    // comes before the first DELETE, so a refusal leaves all rows in place.
    Query refd(d->db, "SELECT o.name FROM __kv_references r JOIN __kv_objects o ON o.id = r.constraint_id"
                      " WHERE r.ref_object_id = ?1 AND r.object_id <> ?1");
    refd.bind(1, id);
    if (refd.step())
        fail(
            QStringLiteral("Could not drop object '%1' because it is referenced by a FOREIGN KEY constraint.")
                .arg(bareName(name)),
            3726);
    Query(d->db, "DELETE FROM __kv_columns WHERE object_id = ?1").bind(1, id).run();
    Query(d->db, "DELETE FROM __kv_indexes WHERE object_id = ?1").bind(1, id).run();
    // The constraint objects are found through __kv_references, so they must be deleted before the
    // reference rows are.
    Query(d->db, "DELETE FROM __kv_objects WHERE id IN (SELECT constraint_id FROM __kv_references WHERE "
                 "object_id = ?1)")
        .bind(1, id)
        .run();
    Query(d->db, "DELETE FROM __kv_references WHERE object_id = ?1").bind(1, id).run();
    // Takes the table's own row together with what hangs on it by parent_id, such as its primary
    // key object.
    Query(d->db, "DELETE FROM __kv_objects WHERE id = ?1 OR parent_id = ?1").bind(1, id).run();
}

// Only the name changes. Columns, indexes and references are tied to the id, so they follow
// without an update.
void Catalog::renameTable(const QString& name, const QString& newName) {
    invalidate();
    const qint64 id = d->tableId(name);
    Query(d->db, "UPDATE __kv_objects SET name = ?2 WHERE id = ?1")
        .bind(1, id)
        .bind(2, bareName(newName))
        .run();
}

void Catalog::addColumn(const QString& table, const CatalogColumn& column) {
    invalidate();
    const qint64 id = d->tableId(table);
    Query chk(d->db, "SELECT 1 FROM __kv_columns WHERE object_id = ?1 AND name = ?2");
    chk.bind(1, id).bind(2, bareName(column.name));
    if (chk.step())
        fail(QStringLiteral("Column names in each table must be unique. Column name '%1' in table '%2' is "
                            "specified more than once.")
                 .arg(bareName(column.name), bareName(table)),
             2705);
    // The new column goes last; with no columns yet, coalesce gives 0 and the ordinal becomes 1.
    Query mx(d->db, "SELECT coalesce(max(ordinal), 0) FROM __kv_columns WHERE object_id = ?1");
    mx.bind(1, id).step();
    d->insertColumn(id, mx.int32(0) + 1, column);
}

void Catalog::dropColumn(const QString& table, const QString& column) {
    invalidate();
    const qint64 id = d->tableId(table);
    const int ordinal = d->columnOrdinal(id, table, column);
    Query(d->db, "DELETE FROM __kv_columns WHERE object_id = ?1 AND ordinal = ?2")
        .bind(1, id)
        .bind(2, ordinal)
        .run();
    // Keep ordinals dense, as the server renumbers column ids in its views.
    Query(d->db, "UPDATE __kv_columns SET ordinal = -ordinal WHERE object_id = ?1 AND ordinal > ?2")
        .bind(1, id)
        .bind(2, ordinal)
        .run();
    // Second half of the shift. After dropping 2 from 1, 2, 3, 4, the rows 3 and 4 first became -3
    // and -4 and now become 2 and 3. Going through negative numbers means that no row takes an
    // ordinal another row still holds.
    Query(d->db, "UPDATE __kv_columns SET ordinal = -ordinal - 1 WHERE object_id = ?1 AND ordinal < 0")
        .bind(1, id)
        .run();
}

void Catalog::renameColumn(const QString& table, const QString& column, const QString& newName) {
    invalidate();
    const qint64 id = d->tableId(table);
    const int ordinal = d->columnOrdinal(id, table, column);
    const QString oldName = bareName(column);
    Query(d->db, "UPDATE __kv_columns SET name = ?3 WHERE object_id = ?1 AND ordinal = ?2")
        .bind(1, id)
        .bind(2, ordinal)
        .bind(3, bareName(newName))
        .run();
    // Index and foreign key lists store column names, not ordinals, so they have to be rewritten
    // as well.
    d->renameInLists(id, oldName, bareName(newName));
}

// Changes type, size, precision, scale and nullability; name and identity flag stay. A blank
// default is bound as NULL, and coalesce then keeps the stored one, so this call can replace a
// default but not remove it.
void Catalog::alterColumn(const QString& table, const CatalogColumn& column) {
    invalidate();
    const qint64 id = d->tableId(table);
    const int ordinal = d->columnOrdinal(id, table, column.name);
    Query q(d->db,
            "UPDATE __kv_columns SET type_name = ?3, size = ?4, precision = ?5, scale = ?6, nullable = ?7,"
            " default_text = coalesce(?8, default_text) WHERE object_id = ?1 AND ordinal = ?2");
    q.bind(1, id).bind(2, ordinal).bind(3, column.typeName.toLower()).bind(4, column.size);
    q.bind(5, column.precision).bind(6, column.scale).bind(7, column.nullable);
    if (column.defaultText.trimmed().isEmpty())
        q.bindNull(8);
    else
        q.bind(8, stripDefaultParens(column.defaultText));
    q.run();
}

void Catalog::setPrimaryKey(const QString& table, const QString& constraintName, const QStringList& columns) {
    invalidate();
    const qint64 id = d->tableId(table);
    // Called only for the error on an unknown column, before anything is written.
    for (const QString& c : columns)
        d->columnOrdinal(id, table, c);
    Query has(d->db, "SELECT 1 FROM __kv_indexes WHERE object_id = ?1 AND is_primary <> 0");
    has.bind(1, id);
    if (has.step())
        fail(QStringLiteral("Table '%1' already has a primary key defined on it.").arg(bareName(table)),
             1779);
    // An unnamed key gets its name from the stored table name and not from the caller's spelling:
    // Orders gives PK_Orders.
    Query tn(d->db, "SELECT name FROM __kv_objects WHERE id = ?1");
    tn.bind(1, id).step();
    const QString name =
        constraintName.trimmed().isEmpty() ? QStringLiteral("PK_") + tn.text(0) : bareName(constraintName);
    // The key is recorded twice, as an object under the table and as an index row; dropIndex and
    // dropTable remove both.
    d->insertObject(name, QStringLiteral("PK"), id, QString());
    // The key is the clustered index 1; an index that held id 1 moves up.
    Query mx(d->db, "SELECT coalesce(max(index_id), 1) FROM __kv_indexes WHERE object_id = ?1");
    mx.bind(1, id).step();
    // Must run before the INSERT below, which takes id 1. If no index has that id, it changes
    // nothing.
    Query(d->db, "UPDATE __kv_indexes SET index_id = ?2 WHERE object_id = ?1 AND index_id = 1")
        .bind(1, id)
        .bind(2, mx.int32(0) + 1)
        .run();
    Query(d->db, "INSERT INTO __kv_indexes(object_id, index_id, name, is_primary, is_unique, columns)"
                 " VALUES (?1, 1, ?2, 1, 1, ?3)")
        .bind(1, id)
        .bind(2, name)
        .bind(3, joinColumns(columns))
        .run();
}

int Catalog::addIndex(const QString& table, const QString& name, const QStringList& columns, bool unique) {
    invalidate();
    const qint64 id = d->tableId(table);
    for (const QString& c : columns)
        d->columnOrdinal(id, table, c);
    Query dup(d->db, "SELECT 1 FROM __kv_indexes WHERE object_id = ?1 AND name = ?2");
    dup.bind(1, id).bind(2, bareName(name));
    if (dup.step())
        fail(QStringLiteral("The operation failed because an index or statistics with name '%1' already "
                            "exists on table '%2'.")
                 .arg(bareName(name), bareName(table)),
             1913);
    // Id 1 is left for the primary key: the first ordinary index gets 2 even if the table has no
    // key yet.
    Query mx(d->db, "SELECT coalesce(max(index_id), 1) FROM __kv_indexes WHERE object_id = ?1");
    mx.bind(1, id).step();
    const int indexId = mx.int32(0) + 1;
    Query(d->db, "INSERT INTO __kv_indexes(object_id, index_id, name, is_primary, is_unique, columns)"
                 " VALUES (?1, ?2, ?3, 0, ?4, ?5)")
        .bind(1, id)
        .bind(2, indexId)
        .bind(3, bareName(name))
        .bind(4, unique)
        .bind(5, joinColumns(columns))
        .run();
    return indexId;
}

// An unknown index gives false, but an unknown table still throws from tableId.
bool Catalog::dropIndex(const QString& table, const QString& name) {
    invalidate();
    const qint64 id = d->tableId(table);
    Query sel(d->db, "SELECT index_id, is_primary FROM __kv_indexes WHERE object_id = ?1 AND name = ?2");
    sel.bind(1, id).bind(2, bareName(name));
    if (!sel.step()) return false;
    const int indexId = sel.int32(0);
    const bool primary = sel.int32(1) != 0;
    Query(d->db, "DELETE FROM __kv_indexes WHERE object_id = ?1 AND index_id = ?2")
        .bind(1, id)
        .bind(2, indexId)
        .run();
    // The index row holds no constraint id, so the object is found by parent and type; this relies
    // on setPrimaryKey allowing one key per table.
    if (primary)
        Query(d->db, "DELETE FROM __kv_objects WHERE parent_id = ?1 AND xtype = 'PK'").bind(1, id).run();
    return true;
}

qint64 Catalog::addReference(const QString& name, const QString& table, const QStringList& columns,
                             const QString& refTable, const QStringList& refColumns, const QString& onDelete,
                             const QString& onUpdate) {
    invalidate();
    const qint64 id = d->tableId(table);
    const qint64 refId = d->tableId(refTable);
    // Both column lists are checked against their own tables before the first row is written.
    for (const QString& c : columns)
        d->columnOrdinal(id, table, c);
    for (const QString& c : refColumns)
        d->columnOrdinal(refId, refTable, c);
    // The actions are kept as one text in the object's definition: CASCADE on delete alone gives
    // "CASCADE|", and the bar keeps the two places apart for readReferences.
    const QString actions = onDelete.isEmpty() && onUpdate.isEmpty()
                                ? QString()
                                : onDelete.toUpper() + QLatin1Char('|') + onUpdate.toUpper();
    // The object comes first because its new id is the constraint_id of the reference row.
    const qint64 cid = d->insertObject(name, QStringLiteral("F"), id, actions);
    Query(d->db,
          "INSERT INTO __kv_references(constraint_id, name, object_id, ref_object_id, columns, ref_columns)"
          " VALUES (?1, ?2, ?3, ?4, ?5, ?6)")
        .bind(1, cid)
        .bind(2, bareName(name))
        .bind(3, id)
        .bind(4, refId)
        .bind(5, joinColumns(columns))
        .bind(6, joinColumns(refColumns))
        .run();
    return cid;
}

// Finds the key by its name alone, without a table, and removes both of its rows; false means
// there was none.
bool Catalog::dropReference(const QString& name) {
    invalidate();
    Query sel(d->db, "SELECT constraint_id FROM __kv_references WHERE name = ?1");
    sel.bind(1, bareName(name));
    if (!sel.step()) return false;
    const qint64 cid = sel.integer(0);
    Query(d->db, "DELETE FROM __kv_references WHERE constraint_id = ?1").bind(1, cid).run();
    Query(d->db, "DELETE FROM __kv_objects WHERE id = ?1").bind(1, cid).run();
    return true;
}

// An unknown name matches no row and passes without an error.
void Catalog::setReferenceEnabled(const QString& name, bool enabled) {
    invalidate();
    Query(d->db, "UPDATE __kv_references SET enabled = ?2 WHERE name = ?1")
        .bind(1, bareName(name))
        .bind(2, enabled)
        .run();
}

qint64 Catalog::addObject(const QString& name, const QString& xtype, const QString& parentTable,
                          const QString& definition) {
    invalidate();
    const qint64 parent = parentTable.isEmpty() ? 0 : d->tableId(parentTable);
    // Unlike addTable, this refuses a name held by any kind of object.
    Query chk(d->db, "SELECT 1 FROM __kv_objects WHERE name = ?1");
    chk.bind(1, bareName(name));
    if (chk.step())
        fail(QStringLiteral("There is already an object named '%1' in the database.").arg(bareName(name)),
             2714);
    // The type is stored trimmed and in capitals; dropObject, setObjectEnabled and
    // objectDefinition treat their argument the same way, so " v" finds what was stored as "V".
    return d->insertObject(name, xtype.trimmed().toUpper(), parent, definition);
}

bool Catalog::dropObject(const QString& name, const QString& xtype) {
    invalidate();
    Query sel(d->db, "SELECT id FROM __kv_objects WHERE name = ?1 AND xtype = ?2");
    sel.bind(1, bareName(name)).bind(2, xtype.trimmed().toUpper());
    if (!sel.step()) return false;
    const qint64 id = sel.integer(0);
    // Views can have column rows too, since load reads them for both kinds, so these go with the
    // object.
    Query(d->db, "DELETE FROM __kv_columns WHERE object_id = ?1").bind(1, id).run();
    Query(d->db, "DELETE FROM __kv_objects WHERE id = ?1").bind(1, id).run();
    return true;
}

void Catalog::setObjectEnabled(const QString& name, const QString& xtype, bool enabled) {
    invalidate();
    Query(d->db, "UPDATE __kv_objects SET enabled = ?3 WHERE name = ?1 AND xtype = ?2")
        .bind(1, bareName(name))
        .bind(2, xtype.trimmed().toUpper())
        .bind(3, enabled)
        .run();
}

// An unknown object gives a null string and no error.
QString Catalog::objectDefinition(const QString& name, const QString& xtype) const {
    Query q(d->db, "SELECT definition FROM __kv_objects WHERE name = ?1 AND xtype = ?2");
    q.bind(1, bareName(name)).bind(2, xtype.trimmed().toUpper());
    return q.step() ? q.text(0) : QString();
}

const CatalogTable* Catalog::table(const QString& name) {
    const QString key = foldKey(name);
    auto it = d->cache.constFind(key);
    // A hit may be a remembered null, so repeated questions about a missing table cost no query.
    if (it != d->cache.constEnd()) return it->get();
    auto t = d->load(name);
    d->cache.insert(key, t);
    // The cache owns the table. The pointer is valid until the next invalidate(), so it must not
    // be kept across a call that changes the catalogue.
    return t.get();
}

const CatalogColumn* Catalog::column(const QString& tableName, const QString& columnName) {
    const CatalogTable* t = table(tableName);
    return t ? t->column(columnName) : nullptr;
}

QStringList Catalog::tableNames() const {
    Query q(d->db, "SELECT name FROM __kv_objects WHERE xtype = 'U' ORDER BY name");
    QStringList out;
    while (q.step())
        out << q.text(0);
    return out;
}

std::optional<qint64> Catalog::objectId(const QString& name) const {
    // Tables and views first, as names of constraints may repeat a table's.
    Query q(d->db, "SELECT id FROM __kv_objects WHERE name = ?1 ORDER BY xtype NOT IN ('U','V'), id LIMIT 1");
    q.bind(1, bareName(name));
    if (!q.step()) return std::nullopt;
    return q.integer(0);
}

QString Catalog::objectXtype(qint64 id) const {
    Query q(d->db, "SELECT xtype FROM __kv_objects WHERE id = ?1");
    q.bind(1, id);
    return q.step() ? q.text(0) : QString();
}

// keyNo counts from 1: for a list "A,B", 2 gives "B", while 0 or 3 gives a null string. Views are
// not searched.
QString Catalog::indexColumn(const QString& tableName, int indexId, int keyNo) const {
    if (keyNo < 1) return QString();
    Query q(d->db, "SELECT i.columns FROM __kv_indexes i JOIN __kv_objects o ON o.id = i.object_id"
                   " WHERE o.name = ?1 AND o.xtype = 'U' AND i.index_id = ?2");
    q.bind(1, bareName(tableName)).bind(2, indexId);
    if (!q.step()) return QString();
    const QStringList cols = splitColumns(q.text(0));
    return keyNo <= cols.size() ? cols[keyNo - 1] : QString();
}

// The primary key has id 1 and therefore comes first. An unknown table gives an empty list.
QVector<CatalogIndex> Catalog::indexes(const QString& tableName) const {
    QVector<CatalogIndex> out;
    const qint64 id = d->tableIdOrZero(tableName);
    if (!id) return out;
    Query q(d->db,
            "SELECT index_id, name, is_primary, is_unique, columns FROM __kv_indexes WHERE object_id = ?1"
            " ORDER BY index_id");
    q.bind(1, id);
    while (q.step())
        out.append({q.int32(0), q.text(1), q.int32(2) != 0, q.int32(3) != 0, splitColumns(q.text(4))});
    return out;
}

namespace {
// The condition is pasted into the SQL, so it has to be a fixed text from this code that uses ?1
// for the id; the id itself is bound.
QVector<CatalogReference> readReferences(sqlite3* db, const char* where, qint64 id) {
    const QByteArray sql =
        QByteArray("SELECT r.constraint_id, r.name, o.name, r.columns, ro.name, r.ref_columns, r.enabled,"
                   " f.definition FROM __kv_references r JOIN __kv_objects o ON o.id = r.object_id"
                   " JOIN __kv_objects ro ON ro.id = r.ref_object_id"
                   " LEFT JOIN __kv_objects f ON f.id = r.constraint_id WHERE ") +
        where + " ORDER BY r.constraint_id";
    Query q(db, sql.constData());
    q.bind(1, id);
    QVector<CatalogReference> out;
    while (q.step()) {
        const QString actions = q.text(7); // "<on delete>|<on update>"
        // The fields are filled by position, so the order must follow CatalogReference. "CASCADE|"
        // splits into CASCADE for delete and an empty text for update, and an empty definition
        // leaves both empty.
        out.append({q.integer(0), q.text(1), q.text(2), splitColumns(q.text(3)), q.text(4),
                    splitColumns(q.text(5)), q.int32(6) != 0, actions.section(QLatin1Char('|'), 0, 0),
                    actions.section(QLatin1Char('|'), 1, 1)});
    }
    return out;
}
} // namespace

// Keys that start from this table; referencesTo gives those that point at it, and a self-reference
// appears in both.
QVector<CatalogReference> Catalog::references(const QString& tableName) const {
    const qint64 id = d->tableIdOrZero(tableName);
    return id ? readReferences(d->db, "r.object_id = ?1", id) : QVector<CatalogReference>();
}

QVector<CatalogReference> Catalog::referencesTo(const QString& refTable) const {
    const qint64 id = d->tableIdOrZero(refTable);
    return id ? readReferences(d->db, "r.ref_object_id = ?1", id) : QVector<CatalogReference>();
}

// Clears everything, not one name, since a change may touch several entries. This frees the cached
// tables, so pointers from table() and column() end here.
void Catalog::invalidate() {
    d->cache.clear();
}

} // namespace tsql
