/*
 * Carries out parsed T-SQL schema statements as SQLite DDL and keeps the engine's catalogue in
 * step with them. run() picks the handler for the statement; a handler builds SQL text, executes
 * it, and records in the catalogue what SQLite's own schema does not keep, such as declared types
 * and constraint names. Foreign keys also get triggers, which are made from catalogue entries, so
 * a reference is recorded before its triggers are created. Changes SQLite cannot make in place go
 * through rebuildTable, which reads the new definition from the catalogue; callers therefore
 * change the catalogue first.
 */
#include "platform/tsql/DdlExecutor.h"
#include "platform/common/ScopeExit.h"
#include "platform/tsql/Catalog.h"
#include "platform/tsql/EngineErrors.h"
#include "platform/tsql/EngineSession.h"
#include "platform/tsql/ForeignKeyTriggers.h"
#include "platform/tsql/SchemaCache.h"
#include "platform/tsql/SqliteStatement.h"
#include "platform/tsql/TransactionState.h"
#include "platform/tsql/Translator.h"
#include "platform/tsql/TriggerTranslator.h"
#include <sqlite3.h>

namespace tsql {

using namespace ast;

namespace {

// Translation for DDL: no parameters (the SQL is stored in the schema), no variables.
class DdlEnv : public TranslationEnv {
public:
    const SqlType* variableType(const QString&) const override { return nullptr; }
    QString tableVariable(const QString&) const override { return QString(); }
    int literalAt(int) const override { return -1; }
};

// Drops the sort direction; the order of the columns is kept.
QStringList columnNames(const std::vector<IndexColumn>& cols) {
    QStringList out;
    for (const IndexColumn& c : cols)
        out << c.name;
    return out;
}

QString quotedList(const QStringList& names) {
    QStringList q;
    for (const QString& n : names)
        q << Translator::quote(n);
    return q.join(QStringLiteral(", "));
}

// Throws instead of returning null, so the callers can use the reference without a check.
Catalog& catalogOf(sqlite3* db) {
    Catalog* c = Catalog::of(db);
    if (!c)
        throw makeError(err::kGeneric,
                        QStringLiteral("The engine's catalogue is not available on this connection."));
    return *c;
}

CatalogColumn catalogColumn(const ast::ColumnDef& c, bool inKey, const QString& defaultText) {
    CatalogColumn cc;
    const SqlType t = typeFromAst(c.type);
    cc.name = c.name;
    cc.typeName = t.name;
    cc.size = t.size;
    cc.precision = t.precision;
    cc.scale = t.scale;
    // A column that says neither NULL nor NOT NULL is nullable, unless it is in the key or is an
    // IDENTITY column.
    cc.nullable = !inKey && c.nullability != Nullability::NotNull && !c.identity;
    cc.identity = c.identity;
    cc.defaultText = defaultText;
    return cc;
}

QString typeSql(const SqlType& t) {
    // A negative size is written out as (-1) after the type's name, so that it stays visible in
    // the column's declaration.
    QString s = t.size < 0 ? t.name + QStringLiteral("(-1)") : sqliteColumnType(t);
    // SQLite must know this collation on the connection that uses the column; otherwise statements
    // that compare or sort it fail.
    if (t.isText()) s += QStringLiteral(" COLLATE KV_CI");
    return s;
}

} // namespace

QString DdlExecutor::indexName(const QString& table, const QString& index) {
    // SQLite index names are unique in the whole database, those of SQL Server only within a
    // table. The prefix lets two tables each have an IX_Date, as "Orders.IX_Date" and
    // "Items.IX_Date".
    return table + u'.' + index;
}

// Views count too, because tables and views share one set of names. The name is compared without
// regard to ASCII case.
bool DdlExecutor::tableExists(const QString& name) {
    SqliteStatement st(
        m_session.db(),
        "SELECT 1 FROM sqlite_schema WHERE type IN ('table','view') AND name=?1 COLLATE NOCASE");
    st.bind(1, name);
    return st.step();
}

// The translator is given the expression as the single column of a query, and the leading keyword
// is then cut off. This depends on its output beginning with exactly those seven characters.
QString DdlExecutor::defaultSql(const Expr& e) {
    DdlEnv env;
    Translator tr(m_session.schema(), env);
    const TranslatedQuery q = tr.expressions({&e});
    return QString::fromUtf8(q.sql).mid(7); // after "SELECT "
}

QString DdlExecutor::columnSql(const ast::ColumnDef& c, bool identityKey, bool inKey) {
    const QString name = Translator::quote(c.name);
    // SQLite allows AUTOINCREMENT on nothing but a column declared INTEGER PRIMARY KEY, so the
    // T-SQL type, bigint for example, is kept in the catalogue alone.
    if (identityKey) return name + QStringLiteral(" INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL");
    const SqlType t = typeFromAst(c.type);
    QString s = name + u' ' + (c.identity ? QStringLiteral("INTEGER") : typeSql(t));
    if (c.nullability == Nullability::NotNull || inKey || c.identity) s += QStringLiteral(" NOT NULL");
    // SQLite takes an expression as a default only inside parentheses.
    if (c.defaultValue) s += QStringLiteral(" DEFAULT (") + defaultSql(*c.defaultValue) + u')';
    return s;
}

void DdlExecutor::run(const Stmt& s) {
    // Covers the whole handler, since one T-SQL statement may need many SQLite statements and
    // catalogue changes. A handler that throws leaves before step.done() and the invalidation
    // below.
    AtomicStep step(m_session.db());
    switch (s.kind) {
    case StmtKind::CreateTable:
        createTable(as<CreateTableStmt>(s));
        break;
    case StmtKind::AlterTable:
        alterTable(as<AlterTableStmt>(s));
        break;
    case StmtKind::CreateIndex:
        createIndex(as<CreateIndexStmt>(s));
        break;
    case StmtKind::DropIndex:
        dropIndex(as<DropIndexStmt>(s));
        break;
    case StmtKind::DropTable:
        dropTable(as<DropTableStmt>(s));
        break;
    case StmtKind::CreateView:
        createView(as<CreateViewStmt>(s));
        break;
    case StmtKind::CreateTrigger:
        createTrigger(as<CreateTriggerStmt>(s));
        break;
    case StmtKind::DropTrigger:
        dropTrigger(as<DropTriggerStmt>(s));
        break;
    // Other kinds of statement pass through without effect.
    default:
        break;
    }
    step.done();
    // Comes after the handler, so that lookups made later do not rely on entries read before the
    // change.
    catalogOf(m_session.db()).invalidate();
}

void DdlExecutor::createTable(const CreateTableStmt& s) {
    const QString table = Translator::tableName(s.name);
    if (tableExists(table))
        throw makeError(err::kObjectExists,
                        QStringLiteral("There is already an object named '%1' in the database.").arg(table));
    // Gather the keys written on columns and on the table.
    QString pkName;
    QStringList pk;
    QVector<const TableConstraint*> uniques, foreign;
    QVector<QPair<QString, const TableConstraint*>> columnForeign;
    for (const ast::ColumnDef& c : s.table.columns)
        for (const TableConstraint& k : c.constraints) {
            // A key on a column names that column itself; its constraint carries no column list to
            // read. The same holds for a foreign key on a column, so the column's name is stored
            // beside the pointer.
            if (k.type == ConstraintType::PrimaryKey)
                pk = QStringList{c.name}, pkName = k.name;
            else if (k.type == ConstraintType::ForeignKey)
                columnForeign.append({c.name, &k});
            else
                uniques.append(&k); // a column UNIQUE: its column list is the column
        }
    for (const TableConstraint& k : s.table.constraints) {
        if (k.type == ConstraintType::PrimaryKey)
            pk = columnNames(k.columns), pkName = k.name;
        else if (k.type == ConstraintType::Unique)
            uniques.append(&k);
        else
            foreign.append(&k);
    }
    // IDENTITY as the whole key is SQLite's own AUTOINCREMENT key.
    QString identityKey;
    qint64 identitySeed = 1;
    // A table without a key gets its IDENTITY column as that key all the same: only
    // SQLite's key hands out values (another key keeps the column unnumbered).
    for (const ast::ColumnDef& c : s.table.columns)
        if (c.identity &&
            (pk.isEmpty() || (pk.size() == 1 && c.name.compare(pk[0], Qt::CaseInsensitive) == 0))) {
            identityKey = c.name;
            identitySeed = c.identitySeed;
            break;
        }

    QStringList defs;
    QVector<CatalogColumn> catalogue;
    for (const ast::ColumnDef& c : s.table.columns) {
        // Key columns become NOT NULL even where the statement does not say so, both in the SQL
        // and in the catalogue.
        const bool inKey = pk.contains(c.name, Qt::CaseInsensitive);
        defs << columnSql(c, !identityKey.isEmpty() && c.name.compare(identityKey, Qt::CaseInsensitive) == 0,
                          inKey);
        catalogue << catalogColumn(c, inKey,
                                   c.defaultValue ? u'(' + defaultSql(*c.defaultValue) + u')' : QString());
    }
    // An IDENTITY key already carries PRIMARY KEY in its column definition, and SQLite refuses a
    // second one.
    if (!pk.isEmpty() && identityKey.isEmpty())
        defs << QStringLiteral("PRIMARY KEY (") + quotedList(pk) + u')';
    // The clause leaves out ON DELETE and ON UPDATE; those actions are handed to addReference
    // further down.
    auto references = [&](const QStringList& cols, const TableConstraint& k) {
        return QStringLiteral("FOREIGN KEY (%1) REFERENCES %2 (%3)")
            .arg(quotedList(cols), Translator::quote(Translator::tableName(k.references.table)),
                 quotedList(k.references.columns));
    };
    for (const TableConstraint* k : foreign)
        defs << references(columnNames(k->columns), *k);
    for (const auto& [col, k] : columnForeign)
        defs << references(QStringList{col}, *k);
    execNative(m_session.db(), (QStringLiteral("CREATE TABLE ") + Translator::quote(table) +
                                QStringLiteral(" (") + defs.join(QStringLiteral(", ")) + u')')
                                   .toUtf8());

    Catalog& cat = catalogOf(m_session.db());
    if (!identityKey.isEmpty() && identitySeed != 1) { // the first key AUTOINCREMENT hands out
        // SQLite creates sqlite_sequence together with the first AUTOINCREMENT table, so this has
        // to follow CREATE TABLE. The next key is the stored number plus one: a seed of 100 stores
        // 99.
        SqliteStatement seq(m_session.db(), "INSERT INTO sqlite_sequence (name, seq) VALUES (?1, ?2)");
        seq.bind(1, table);
        seq.bind(2, identitySeed - 1);
        seq.step();
    }
    cat.addTable(table, catalogue);
    if (!pk.isEmpty()) cat.setPrimaryKey(table, pkName, pk);
    for (const TableConstraint* k : uniques) {
        QStringList cols = columnNames(k->columns);
        // The constraint's own list is empty here, so the column is found by looking for the one
        // that holds this very constraint object.
        if (cols.isEmpty()) // UNIQUE written on a column
            for (const ast::ColumnDef& c : s.table.columns)
                for (const TableConstraint& ck : c.constraints)
                    if (&ck == k) cols << c.name;
        // An unnamed UNIQUE on Code in Orders becomes UQ_Orders_Code, and its SQLite index
        // "Orders.UQ_Orders_Code".
        const QString name =
            k->name.isEmpty() ? QStringLiteral("UQ_%1_%2").arg(table, cols.join(u'_')) : k->name;
        execNative(m_session.db(), QStringLiteral("CREATE UNIQUE INDEX %1 ON %2 (%3)")
                                       .arg(Translator::quote(indexName(table, name)),
                                            Translator::quote(table), quotedList(cols))
                                       .toUtf8());
        cat.addIndex(table, name, cols, true);
    }
    for (const TableConstraint* k : foreign)
        cat.addReference(
            k->name.isEmpty()
                ? QStringLiteral("FK_%1_%2").arg(table, Translator::tableName(k->references.table))
                : k->name,
            table, columnNames(k->columns), Translator::tableName(k->references.table), k->references.columns,
            k->references.onDelete, k->references.onUpdate);
    // An unnamed key on a column is named after the column, while one on the table, above, is
    // named after the table it references.
    for (const auto& [col, k] : columnForeign)
        cat.addReference(k->name.isEmpty() ? QStringLiteral("FK_%1_%2").arg(table, col) : k->name, table,
                         QStringList{col}, Translator::tableName(k->references.table), k->references.columns,
                         k->references.onDelete, k->references.onUpdate);
    // Reads the references back from the catalogue, which supplies the complete entries that the
    // triggers are made from.
    for (const CatalogReference& r : cat.references(table))
        fk::createTriggers(m_session.db(), cat, r);
}

// SQLite cannot change a column in place: a new table from the catalogue's
// definition, the rows copied, indexes and triggers made again.
void DdlExecutor::rebuildTable(const QString& table) {
    sqlite3* db = m_session.db();
    Catalog& cat = catalogOf(db);
    // The callers have just changed the definition; the table read next must show those changes.
    cat.invalidate();
    const CatalogTable* ct = cat.table(table);
    if (!ct) throw makeError(err::kInvalidObject, QStringLiteral("Invalid object name '%1'.").arg(table));
    // Saved now because DROP TABLE removes the table's indexes and triggers with it. Indexes
    // SQLite made itself for a key have no SQL text and come back with the new table.
    QStringList recreate;
    {
        SqliteStatement st(db, "SELECT sql FROM sqlite_schema WHERE tbl_name=?1 COLLATE NOCASE AND type IN "
                               "('index','trigger') AND sql IS NOT NULL");
        st.bind(1, ct->name);
        while (st.step())
            recreate << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0)));
    }
    // The columns the table really has. The catalogue may already list one more, when ADD COLUMN
    // was refused because of its default. The block finalizes the statement, as an unfinished read
    // could block the DROP TABLE below.
    QStringList existing;
    {
        SqliteStatement st(db, "SELECT name FROM pragma_table_info(?1)");
        st.bind(1, ct->name);
        while (st.step())
            existing << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0)));
    }
    QStringList defs, common;
    QString autoKey; // the IDENTITY column made SQLite's key (see createTable)
    // Must choose the same column as createTable does, or a rebuilt table would stop numbering its
    // rows.
    for (const CatalogColumn& c : ct->columns)
        if (c.identity &&
            (ct->primaryKey.isEmpty() ||
             (ct->primaryKey.size() == 1 && c.name.compare(ct->primaryKey[0], Qt::CaseInsensitive) == 0)))
            autoKey = c.name;
    const bool identityKey = !autoKey.isEmpty();
    for (const CatalogColumn& c : ct->columns) {
        const SqlType t = makeType(c.typeName, c.size, c.precision, c.scale);
        QString d = Translator::quote(c.name) + u' ';
        if (identityKey && c.name.compare(autoKey, Qt::CaseInsensitive) == 0)
            d += QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
        else
            d += typeSql(t);
        if (!c.nullable) d += QStringLiteral(" NOT NULL");
        if (!c.defaultText.isEmpty()) d += QStringLiteral(" DEFAULT (") + c.defaultText + u')';
        defs << d;
        // A column missing from the old table is left out of the copy and so takes its default.
        // With Id and Name present and Created new, the copy names Id and Name, and each row gets
        // the default of Created.
        if (existing.contains(c.name, Qt::CaseInsensitive)) common << Translator::quote(c.name);
    }
    if (!ct->primaryKey.isEmpty() && !identityKey)
        defs << QStringLiteral("PRIMARY KEY (") + quotedList(ct->primaryKey) + u')';
    const QString q = Translator::quote(ct->name);
    // The temporary name must be free before the new table is created.
    execNative(db, "DROP TABLE IF EXISTS \"__kv_rebuild\"");
    execNative(db,
               (QStringLiteral("CREATE TABLE \"__kv_rebuild\" (") + defs.join(QStringLiteral(", ")) + u')')
                   .toUtf8());
    // A NULL in a column that has just become NOT NULL makes this fail, while the old table is
    // still there.
    execNative(db, QStringLiteral("INSERT INTO \"__kv_rebuild\" (%1) SELECT %1 FROM %2")
                       .arg(common.join(QStringLiteral(", ")), q)
                       .toUtf8());
    // Views and triggers elsewhere may still name the table when it is gone for a moment. A modern
    // RENAME checks and rewrites such references and would fail on them; the legacy mode leaves
    // them alone, and they fit again once the name is back.
    execNative(db, "PRAGMA legacy_alter_table=ON");
    {
        // Switches the mode back also when the DROP or the RENAME throws.
        kvp::ScopeExit legacyOff([&] { execNative(db, "PRAGMA legacy_alter_table=OFF"); });
        execNative(db, ("DROP TABLE " + q).toUtf8());
        execNative(db, ("ALTER TABLE \"__kv_rebuild\" RENAME TO " + q).toUtf8());
    }
    // The saved SQL names the original table, so it can run only after the rename.
    for (const QString& sql : recreate)
        execNative(db, sql.toUtf8());
}

void DdlExecutor::alterTable(const AlterTableStmt& s) {
    sqlite3* db = m_session.db();
    Catalog& cat = catalogOf(db);
    const QString table = Translator::tableName(s.table);
    const QString q = Translator::quote(table);
    if (!tableExists(table))
        throw makeError(err::kInvalidObject, QStringLiteral("Invalid object name '%1'.").arg(table));
    switch (s.action) {
    case AlterTableStmt::Action::Add: {
        // One rebuild serves the whole statement, however many columns and keys ask for it.
        bool rebuild = false;
        for (const ast::ColumnDef& c : s.columns) {
            try {
                execNative(db, ("ALTER TABLE " + q + " ADD COLUMN " + columnSql(c, false, false)).toUtf8());
            } catch (const sqlclient::SqlError& e) {
                // SQLite adds no column whose default is not a constant (GETDATE()): the
                // rebuilt table has it, and the rows copied in take the default.
                if (!e.message().contains(u"non-constant default")) throw;
                rebuild = true;
            }
            // Recorded even when SQLite refused the column, because rebuildTable adds it from this
            // entry.
            cat.addColumn(
                table, catalogColumn(c, false,
                                     c.defaultValue ? u'(' + defaultSql(*c.defaultValue) + u')' : QString()));
        }
        for (const TableConstraint& k : s.constraints) {
            const QStringList cols = columnNames(k.columns);
            if (k.type == ConstraintType::PrimaryKey) {
                // SQLite cannot add a primary key to an existing table; the key is recorded here
                // and put in place by the rebuild.
                cat.setPrimaryKey(table, k.name, cols);
                rebuild = true;
            } else if (k.type == ConstraintType::Unique) {
                const QString name = k.name.isEmpty() ? QStringLiteral("UQ_%1").arg(cols.join(u'_')) : k.name;
                execNative(db, QStringLiteral("CREATE UNIQUE INDEX %1 ON %2 (%3)")
                                   .arg(Translator::quote(indexName(table, name)), q, quotedList(cols))
                                   .toUtf8());
                cat.addIndex(table, name, cols, true);
            } else {
                // Enforced by triggers: SQLite adds no foreign key to an existing table.
                const qint64 id = cat.addReference(
                    k.name.isEmpty() ? QStringLiteral("FK_%1_%2").arg(table, cols.join(u'_')) : k.name, table,
                    cols, Translator::tableName(k.references.table), k.references.columns,
                    k.references.onDelete, k.references.onUpdate);
                // The table may have older references; the id picks out the one just added. Its
                // rows are checked before the triggers are made, so a violation throws first.
                for (const CatalogReference& r : cat.references(table))
                    if (r.constraintId == id) {
                        // The existing rows are checked unless WITH NOCHECK, as on SQL Server.
                        if (s.withCheck != AlterTableStmt::WithCheck::NoCheck) fk::validate(db, cat, r);
                        fk::createTriggers(db, cat, r);
                    }
            }
        }
        // Comes last, so the new table has all added columns and keys, and the indexes and
        // triggers created above are saved and made again.
        if (rebuild) rebuildTable(table);
        break;
    }
    case AlterTableStmt::Action::DropColumn:
        for (const QString& c : s.names) {
            try {
                execNative(db, ("ALTER TABLE " + q + " DROP COLUMN " + Translator::quote(c)).toUtf8());
            } catch (const sqlclient::SqlError& e) {
                // These two messages of SQLite become SQL Server's error 4922; other errors go on
                // unchanged. The catalogue drops the column only after SQLite has done so.
                if (!e.message().contains(u"no such column") && !e.message().contains(u"cannot drop")) throw;
                throw makeError(4922, QStringLiteral("ALTER TABLE DROP COLUMN %1 failed because one or more "
                                                     "objects access this column.")
                                          .arg(c));
            }
            cat.dropColumn(table, c);
        }
        break;
    case AlterTableStmt::Action::DropConstraint:
        for (const QString& n : s.names) {
            // The triggers are found through the reference's id, so they go before the reference
            // leaves the catalogue.
            for (const CatalogReference& r : cat.references(table))
                if (r.name.compare(Catalog::bareName(n), Qt::CaseInsensitive) == 0)
                    fk::dropTriggers(db, r.constraintId);
            // A name is tried as a foreign key first; only when it is none is it looked up as an
            // index, and the SQLite index is dropped if the catalogue had it.
            if (!cat.dropReference(n) && cat.dropIndex(table, n))
                sqlite3_exec(
                    db,
                    ("DROP INDEX IF EXISTS " + Translator::quote(indexName(table, n))).toUtf8().constData(),
                    nullptr, nullptr, nullptr);
        }
        break;
    case AlterTableStmt::Action::AlterColumn:
        for (const ast::ColumnDef& c : s.columns) {
            // ALTER COLUMN does not say whether the column is in the key, so this comes from the
            // current schema; a key column stays NOT NULL.
            const bool inKey = m_session.schema().table(table) &&
                               m_session.schema().table(table)->column(c.name) &&
                               m_session.schema().table(table)->column(c.name)->inPrimaryKey;
            CatalogColumn cc = catalogColumn(c, inKey, QString());
            // The statement gives a type and nullability; default and identity are carried over
            // from the old entry, or the rebuild would lose them.
            if (const CatalogColumn* old = cat.column(table, c.name))
                cc.defaultText = old->defaultText, cc.identity = old->identity;
            cat.alterColumn(table, cc);
        }
        rebuildTable(table);
        break;
    case AlterTableStmt::Action::EnableTrigger:
    case AlterTableStmt::Action::DisableTrigger:
        setTriggersEnabled(table, s.names, s.action == AlterTableStmt::Action::EnableTrigger);
        break;
    case AlterTableStmt::Action::CheckConstraint:
    case AlterTableStmt::Action::NocheckConstraint: {
        const bool enabled = s.action == AlterTableStmt::Action::CheckConstraint;
        const bool all = s.names.size() == 1 && s.names[0] == u"ALL";
        // WITH CHECK re-validates the rows; plain CHECK only turns the checks back on.
        for (const CatalogReference& r : cat.references(table))
            if (all || s.names.contains(r.name, Qt::CaseInsensitive)) {
                // Checked before the switch, so a row that violates the key throws and leaves this
                // reference as it was.
                if (enabled && s.withCheck == AlterTableStmt::WithCheck::Check) fk::validate(db, cat, r);
                cat.setReferenceEnabled(r.name, enabled);
            }
        break;
    }
    }
}

void DdlExecutor::setTriggersEnabled(const QString& table, const QStringList& names, bool enabled) {
    const bool all = names.size() == 1 && names[0] == u"ALL";
    // Changes the enabled flag in the engine's own object table; the SQLite triggers themselves
    // stay in place.
    SqliteStatement st(
        m_session.db(),
        "UPDATE __kv_objects SET enabled=?2 WHERE xtype='TR' AND parent_id=(SELECT id FROM "
        "__kv_objects WHERE name=?1 AND xtype='U') AND (?3 OR instr(?4, ',' || lower(name) || ',') > 0)");
    st.bind(1, table);
    st.bind(2, enabled ? 1 : 0);
    st.bind(3, all ? 1 : 0);
    // Commas on both sides make the search match whole names: "A,TR_B" becomes ",a,tr_b,", in
    // which ",tr_b," is found and ",tr," is not.
    st.bind(4, u',' + names.join(u',').toLower() + u',');
    while (st.step()) {
    }
}

void DdlExecutor::createIndex(const CreateIndexStmt& s) {
    const QString table = Translator::tableName(s.table);
    QStringList cols, names;
    for (const IndexColumn& c : s.columns) {
        // The sort direction goes into the SQL; the catalogue gets the plain names.
        cols << Translator::quote(c.name) + (c.descending ? QStringLiteral(" DESC") : QString());
        names << c.name;
    }
    execNative(m_session.db(), QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                                   .arg(s.unique ? QStringLiteral("UNIQUE ") : QString(),
                                        Translator::quote(indexName(table, s.name)), Translator::quote(table),
                                        cols.join(QStringLiteral(", ")))
                                   .toUtf8());
    catalogOf(m_session.db()).addIndex(table, s.name, names, s.unique);
}

void DdlExecutor::dropIndex(const DropIndexStmt& s) {
    const QString table = Translator::tableName(s.table);
    sqlite3* db = m_session.db();
    // Looks for the prefixed name indexName builds and also for the bare name, so an index created
    // without the prefix can be dropped too.
    SqliteStatement st(db, "SELECT name FROM sqlite_schema WHERE type='index' AND (name=?1 COLLATE NOCASE OR "
                           "name=?2 COLLATE NOCASE)");
    st.bind(1, indexName(table, s.index));
    st.bind(2, s.index);
    if (!st.step())
        throw makeError(3701,
                        QStringLiteral("Cannot drop the index '%1.%2', because it does not exist or you do "
                                       "not have permission.")
                            .arg(table, s.index));
    const QString name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0)));
    // The name is copied first, because SQLite's text is no longer valid after a reset. The reset
    // itself ends the read of the schema, which would otherwise keep DROP INDEX from running.
    st.reset();
    execNative(db, ("DROP INDEX " + Translator::quote(name)).toUtf8());
    catalogOf(db).dropIndex(table, s.index);
}

void DdlExecutor::dropTable(const DropTableStmt& s) {
    for (const Name& n : s.tables) {
        const QString table = Translator::tableName(n);
        if (!tableExists(table))
            throw makeError(3701,
                            QStringLiteral("Cannot drop the table '%1', because it does not exist or you do "
                                           "not have permission.")
                                .arg(table));
        // Its own foreign keys have triggers on the tables they reference.
        for (const CatalogReference& r : catalogOf(m_session.db()).references(table))
            fk::dropTriggers(m_session.db(), r.constraintId);
        execNative(m_session.db(), ("DROP TABLE " + Translator::quote(table)).toUtf8());
        // Follows the loop over the references, which needs the table's catalogue entries. SQLite
        // has by then removed the table's own indexes and triggers.
        catalogOf(m_session.db()).dropTable(table);
    }
}

void DdlExecutor::createView(const CreateViewStmt& s) {
    const QString name = Translator::tableName(s.name);
    if (tableExists(name))
        throw makeError(err::kObjectExists,
                        QStringLiteral("There is already an object named '%1' in the database.").arg(name));
    DdlEnv env;
    Translator tr(m_session.schema(), env);
    // The query is translated once, here; the view keeps the resulting SQLite text, and the
    // catalogue stores that text as well, not the T-SQL.
    const TranslatedQuery q = tr.query(*s.query);
    QString sql = QStringLiteral("CREATE VIEW ") + Translator::quote(name);
    if (!s.columns.isEmpty()) sql += u'(' + quotedList(s.columns) + u')';
    sql += QStringLiteral(" AS ") + QString::fromUtf8(q.sql);
    execNative(m_session.db(), sql.toUtf8());
    catalogOf(m_session.db()).addObject(name, QStringLiteral("V"), QString(), QString::fromUtf8(q.sql));
}

void DdlExecutor::createTrigger(const CreateTriggerStmt& s) {
    // Drops the schema prefix: dbo.TR_Order is kept as TR_Order.
    const QString name = s.name.last();
    const QString table = Translator::tableName(s.table);
    if (s.timing == CreateTriggerStmt::Timing::InsteadOf)
        throw makeError(err::kNotSupported, QStringLiteral("INSTEAD OF triggers are not supported."),
                        s.offset);
    if (!tableExists(table))
        throw makeError(err::kInvalidObject, QStringLiteral("Invalid object name '%1'.").arg(table));
    // One T-SQL trigger may need several SQLite statements; the catalogue gets a single entry
    // under the T-SQL name.
    const QStringList statements = translateTrigger(m_session.schema(), s, name, table);
    for (const QString& sql : statements) {
        execNative(m_session.db(), sql.toUtf8());
    }
    catalogOf(m_session.db()).addObject(name, QStringLiteral("TR"), table);
}

void DdlExecutor::dropTrigger(const DropTriggerStmt& s) {
    sqlite3* db = m_session.db();
    for (const Name& n : s.triggers) {
        const QString name = n.last();
        // The names are gathered before the first DROP, so that no read of the schema is open
        // while it changes.
        QStringList found;
        {
            // Finds the trigger and its parts, named with a '$' after the trigger's name: TR_Order
            // matches "TR_Order" and "TR_Order$x" but not "TR_Orders". Comparing a prefix avoids
            // LIKE, where the underscore would match any character.
            SqliteStatement st(
                db, "SELECT name FROM sqlite_schema WHERE type='trigger' AND "
                    "(name=?1 COLLATE NOCASE OR lower(substr(name, 1, length(?1) + 1)) = lower(?1 || '$'))");
            st.bind(1, name);
            while (st.step())
                found << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0)));
        }
        if (found.isEmpty())
            throw makeError(
                3701, QStringLiteral("Cannot drop the trigger '%1', because it does not exist or you do "
                                     "not have permission.")
                          .arg(name));
        for (const QString& t : found)
            execNative(db, ("DROP TRIGGER " + Translator::quote(t)).toUtf8());
        // The single catalogue entry goes after all of the trigger's SQLite parts.
        catalogOf(db).dropObject(name, QStringLiteral("TR"));
    }
}

} // namespace tsql
