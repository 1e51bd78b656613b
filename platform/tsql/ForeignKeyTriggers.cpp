/*
 * Enforces foreign keys through SQLite triggers written from the catalogue's reference records.
 * Each constraint gets four: insert and update on the child table, delete and key update on the
 * parent. The small helpers build SQL fragments, triggerSql() assembles them, and createTriggers()
 * runs the result after dropping the previous set. A failed check raises a marker text that
 * sqliteError() turns into error 547. ensureTriggers() fills in constraints that have no triggers
 * yet, while validate() checks the rows already in a table, which triggers never look at.
 */
#include "platform/tsql/ForeignKeyTriggers.h"
#include "platform/tsql/EngineErrors.h"
#include "platform/tsql/SqliteStatement.h"
#include "platform/tsql/TransactionState.h"
#include "platform/tsql/Translator.h"
#include <sqlite3.h>

namespace tsql::fk {

namespace {

QString q(const QString& identifier) {
    return Translator::quote(identifier);
}

// Doubling the quotes keeps a name such as O'Neil inside the SQL string: it becomes 'O''Neil'. The
// parameter is taken by value because it is changed in place.
QString literal(QString text) {
    text.replace(u'\'', QStringLiteral("''"));
    return u'\'' + text + u'\'';
}

// The closing '$' ends the number, so the prefix of constraint 1, "__kv_fk1$", does not match the
// triggers of constraint 12. ensureTriggers() spells the same pattern in SQL and must change along
// with it.
QString triggerPrefix(qint64 constraintId) {
    return QStringLiteral("__kv_fk%1$").arg(constraintId);
}

// The flag is read each time the trigger fires, so switching a constraint on or off takes no new
// triggers. If the row is gone the subquery is NULL, and a WHEN that needs it does not hold.
QString enabled(qint64 constraintId) {
    return QStringLiteral("(SELECT enabled FROM __kv_references WHERE constraint_id=%1)").arg(constraintId);
}

// "<alias>.<a1> = <row>.<b1> AND ...": the left side is the probed table, so
// its collation and index decide the comparison.
QString match(const QString& alias, const QStringList& probed, const QString& row, const QStringList& given) {
    // Columns pair up by position. `alias` and `row` are inserted as given, so the caller quotes
    // them; probing (CustId) with OLD (Id) gives "__c"."CustId" = OLD."Id".
    QStringList parts;
    for (int i = 0; i < probed.size() && i < given.size(); ++i)
        parts << alias + u'.' + q(probed[i]) + QStringLiteral(" = ") + row + u'.' + q(given[i]);
    return parts.join(QStringLiteral(" AND "));
}

// SQL Server checks a foreign key only when none of its columns is NULL.
QString allNotNull(const QString& row, const QStringList& cols) {
    // For a key of two columns, one NULL is enough to make the whole condition false and skip the
    // check.
    QStringList parts;
    for (const QString& c : cols)
        parts << row + u'.' + q(c) + QStringLiteral(" IS NOT NULL");
    return parts.join(QStringLiteral(" AND "));
}

QString keyChanged(const QStringList& cols) {
    // IS NOT treats NULL as a value: NULL to 5 counts as a change and NULL to NULL does not, where
    // <> would give NULL for both.
    QStringList parts;
    for (const QString& c : cols)
        parts << QStringLiteral("OLD.%1 IS NOT NEW.%1").arg(q(c));
    return u'(' + parts.join(QStringLiteral(" OR ")) + u')';
}

QString parentExists(const CatalogReference& r, const QString& row, const QStringList& rowCols) {
    // The alias "__p" keeps the parent's columns apart from the other row even when a table refers
    // to itself.
    return QStringLiteral("EXISTS (SELECT 1 FROM %1 AS \"__p\" WHERE %2)")
        .arg(q(r.refTable), match(QStringLiteral("\"__p\""), r.refColumns, row, rowCols));
}

QString childExists(const CatalogReference& r) {
    // Looks for children by the parent's OLD key, since the row has already been changed or
    // removed when the trigger runs.
    return QStringLiteral("EXISTS (SELECT 1 FROM %1 AS \"__c\" WHERE %2)")
        .arg(q(r.table), match(QStringLiteral("\"__c\""), r.columns, QStringLiteral("OLD"), r.refColumns));
}

QString raise(const QString& statementKind, bool reference, const CatalogReference& r) {
    // The error names the other side of the conflict: the child table when a parent row is
    // changed, the parent table when a child row is. Of a composite key only the first column is
    // reported.
    const QString marker =
        reference ? foreignKeyMarker(statementKind, true, r.name, r.table, r.columns.value(0))
                  : foreignKeyMarker(statementKind, false, r.name, r.refTable, r.refColumns.value(0));
    // ABORT undoes the failing statement but leaves the transaction open, as suits an error that
    // ends only its statement.
    return QStringLiteral("SELECT RAISE(ABORT, %1)").arg(literal(marker));
}

// What a declared action does to the child rows of the parent row OLD; empty for NO ACTION.
QString childAction(Catalog& cat, const CatalogReference& r, const QString& action, bool onUpdate) {
    // Children with a NULL in the key are left alone, because = never matches NULL.
    const QString where =
        QStringLiteral(" WHERE ") + match(q(r.table), r.columns, QStringLiteral("OLD"), r.refColumns);
    if (action == u"CASCADE" && !onUpdate) return QStringLiteral("DELETE FROM ") + q(r.table) + where;
    QStringList sets;
    for (int i = 0; i < r.columns.size() && i < r.refColumns.size(); ++i) {
        QString value;
        if (action == u"CASCADE") {
            // Example: with Orders.CustId referring to Cust.Id, an update cascade gives UPDATE
            // "Orders" SET "CustId" = NEW."Id" WHERE "Orders"."CustId" = OLD."Id".
            value = QStringLiteral("NEW.") + q(r.refColumns[i]);
        } else if (action == u"SET NULL") {
            value = QStringLiteral("NULL");
        } else if (action == u"SET DEFAULT") {
            const CatalogColumn* c = cat.column(r.table, r.columns[i]);
            // The default's text is written into the trigger when it is built, in parentheses so
            // that an expression is accepted as a value. A column without a default gets NULL.
            value = c && !c->defaultText.isEmpty() ? u'(' + c->defaultText + u')' : QStringLiteral("NULL");
        } else {
            // Any other action text counts as no action; the empty result tells triggerSql() to
            // raise an error instead.
            return QString();
        }
        sets << q(r.columns[i]) + QStringLiteral(" = ") + value;
    }
    return QStringLiteral("UPDATE ") + q(r.table) + QStringLiteral(" SET ") +
           sets.join(QStringLiteral(", ")) + where;
}

QStringList triggerSql(Catalog& cat, const CatalogReference& r) {
    const QString prefix = triggerPrefix(r.constraintId);
    const QString on = enabled(r.constraintId);
    QString childCols, parentCols;
    for (const QString& c : r.columns)
        childCols += (childCols.isEmpty() ? QString() : QStringLiteral(", ")) + q(c);
    for (const QString& c : r.refColumns)
        parentCols += (parentCols.isEmpty() ? QString() : QStringLiteral(", ")) + q(c);
    // Fires when the key is complete, the constraint is on and no parent row matches. As the
    // triggers run AFTER the change, a row that refers to itself finds itself and passes.
    const QString childCheck = allNotNull(QStringLiteral("NEW"), r.columns) + QStringLiteral(" AND ") + on +
                               QStringLiteral(" AND NOT ") +
                               parentExists(r, QStringLiteral("NEW"), r.columns);
    QStringList out;
    out << QStringLiteral("CREATE TRIGGER %1 AFTER INSERT ON %2 FOR EACH ROW WHEN %3 BEGIN %4; END")
               .arg(q(prefix + QStringLiteral("insert")), q(r.table), childCheck,
                    raise(QStringLiteral("INSERT"), false, r));
    // UPDATE OF limits the trigger to statements that set a key column, so other updates cost no
    // parent lookup.
    out << QStringLiteral("CREATE TRIGGER %1 AFTER UPDATE OF %2 ON %3 FOR EACH ROW WHEN %4 BEGIN %5; END")
               .arg(q(prefix + QStringLiteral("update")), childCols, q(r.table), childCheck,
                    raise(QStringLiteral("UPDATE"), false, r));

    const QString deleteAction = childAction(cat, r, r.onDelete, false);
    // Without an action the trigger fires only if children exist, and raises. With one it needs no
    // such test: the DELETE or UPDATE simply matches no rows when there are none.
    out << QStringLiteral("CREATE TRIGGER %1 AFTER DELETE ON %2 FOR EACH ROW WHEN %3 BEGIN %4; END")
               .arg(q(prefix + QStringLiteral("delete")), q(r.refTable),
                    deleteAction.isEmpty() ? on + QStringLiteral(" AND ") + childExists(r) : on,
                    deleteAction.isEmpty() ? raise(QStringLiteral("DELETE"), true, r) : deleteAction);
    // A key still held by the row (unchanged, or changed only in case) leaves the children valid.
    const QString updateAction = childAction(cat, r, r.onUpdate, true);
    // UPDATE OF fires even when a column is set to the value it had. Without the keyChanged()
    // test, SET NULL would then clear children whose parent key never moved. Without an action,
    // changing key 5 to 7 raises only if no parent row holds 5 any more and a child still does.
    out << QStringLiteral("CREATE TRIGGER %1 AFTER UPDATE OF %2 ON %3 FOR EACH ROW WHEN %4 BEGIN %5; END")
               .arg(q(prefix + QStringLiteral("keyupdate")), parentCols, q(r.refTable),
                    updateAction.isEmpty() ? on + QStringLiteral(" AND NOT ") +
                                                 parentExists(r, QStringLiteral("OLD"), r.refColumns) +
                                                 QStringLiteral(" AND ") + childExists(r)
                                           : on + QStringLiteral(" AND ") + keyChanged(r.refColumns),
                    updateAction.isEmpty() ? raise(QStringLiteral("UPDATE"), true, r) : updateAction);
    return out;
}

} // namespace

void createTriggers(sqlite3* db, Catalog& cat, const CatalogReference& r) {
    // Clearing the old set first makes a repeated call a replacement; CREATE TRIGGER would fail on
    // a name that exists.
    dropTriggers(db, r.constraintId);
    for (const QString& sql : triggerSql(cat, r))
        execNative(db, sql.toUtf8());
}

void dropTriggers(sqlite3* db, qint64 constraintId) {
    QStringList names;
    {
        // The names are gathered in a scope of their own, so the statement reading sqlite_schema
        // is closed before the drops change that table. The prefix is compared with substr()
        // because LIKE would read its underscores as wildcards.
        SqliteStatement st(db, "SELECT name FROM sqlite_schema WHERE type='trigger' AND "
                               "substr(name, 1, length(?1)) = ?1");
        st.bind(1, triggerPrefix(constraintId));
        while (st.step())
            names << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0)));
    }
    for (const QString& n : names)
        execNative(db, ("DROP TRIGGER " + q(n)).toUtf8());
}

void ensureTriggers(sqlite3* db, Catalog& cat) {
    QVector<QPair<qint64, QString>> missing; // constraint id, child table
    {
        // The insert trigger stands for the whole set of four: a constraint that has it is
        // skipped.
        SqliteStatement st(db, "SELECT r.constraint_id, o.name FROM __kv_references r JOIN __kv_objects o "
                               "ON o.id = r.object_id WHERE NOT EXISTS (SELECT 1 FROM sqlite_schema WHERE "
                               "type='trigger' AND name = '__kv_fk' || r.constraint_id || '$insert')");
        while (st.step())
            missing.append(
                {sqlite3_column_int64(st.get(), 0),
                 QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 1)))});
    }
    // When nothing is missing, the function leaves before opening a step or writing.
    if (missing.isEmpty()) return;
    AtomicStep step(db);
    // cat.references() is asked by table, which may hold several constraints, so the id picks out
    // the one that lacks triggers.
    for (const auto& [id, table] : missing)
        for (const CatalogReference& r : cat.references(table))
            if (r.constraintId == id) createTriggers(db, cat, r);
    // Reached only when each missing set has been created; an error thrown on the way leaves the
    // step without done().
    step.done();
}

void validate(sqlite3* db, Catalog& cat, const CatalogReference& r) {
    // Searches for one orphan, a child row with a complete key and no parent; LIMIT 1 stops at the
    // first, as one is enough to refuse. The enabled flag plays no part here, so the rows are
    // checked even for a constraint that is switched off.
    const QString sql = QStringLiteral("SELECT 1 FROM %1 AS \"__c\" WHERE %2 AND NOT %3 LIMIT 1")
                            .arg(q(r.table), allNotNull(QStringLiteral("\"__c\""), r.columns),
                                 parentExists(r, QStringLiteral("\"__c\""), r.columns));
    SqliteStatement st(db, sql.toUtf8());
    if (st.step())
        throw foreignKeyError(QStringLiteral("ALTER TABLE"), false, r.name, cat.databaseName(), r.refTable,
                              r.refColumns.value(0));
}

} // namespace tsql::fk
