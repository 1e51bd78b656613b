// MERGE: the translated statements (Translator::merge) run in turn as one atomic
// step; the choices of rows are all made before the first change.
#include "platform/common/ScopeExit.h"
#include "platform/tsql/Ast.h"
#include "platform/tsql/BatchInterpreter.h"
#include "platform/tsql/EngineErrors.h"
#include "platform/tsql/EngineSession.h"
#include "platform/tsql/SqliteStatement.h"
#include "platform/tsql/TransactionState.h"
#include "platform/tsql/Translator.h"
#include <sqlite3.h>

namespace tsql {

using namespace ast;

// Steps the statement to its end, since SQLite has finished a change only once stepping reports no
// more rows. The change count is read before the guard gives the statement back.
qint64 BatchInterpreter::write(TranslatedQuery& q) {
    bool shared = false;
    auto st = acquire(q, shared);
    kvp::ScopeExit giveBack([&] { release(q, st, shared); });
    bind(*st, q);
    while (st->step()) {
    }
    return sqlite3_changes64(m_session.db());
}

// Slots of the MERGE node fix the order: 0 and 1 must exist, 2 and 3 are optional, those from 100
// choose rows and those from 200 apply the changes. Each loop ends at the first missing slot, so
// the numbering may have no gaps.
void BatchInterpreter::merge(const MergeStmt& m, sqlclient::BatchResult& out) {
    m_session.transactions().refuseIfDoomed();
    TranslatedQuery& fill = query(&m, 0);
    sqlite3* db = m_session.db();
    const QString source = fill.outputInserted, pairs = fill.outputDeleted;
    // A MERGE inside a WHILE reuses its two TEMP tables, so they are created once per interpreter
    // and emptied before each run. The DROP clears a table of the same name left on the
    // connection.
    if (!m_tempTables.contains(source)) {
        QStringList cols;
        for (const ResultColumn& c : fill.columns)
            cols << Translator::quote(c.name);
        execNative(db, "DROP TABLE IF EXISTS temp." + Translator::quote(source).toUtf8());
        execNative(db, "CREATE TEMP TABLE " + Translator::quote(source).toUtf8() + " (" +
                           cols.join(QStringLiteral(", ")).toUtf8() + ")");
        execNative(db, "DROP TABLE IF EXISTS temp." + Translator::quote(pairs).toUtf8());
        execNative(db, "CREATE TEMP TABLE " + Translator::quote(pairs).toUtf8() +
                           " (t INTEGER, s INTEGER, act INTEGER)");
        m_tempTables << source << pairs;
    }
    execNative(db, "DELETE FROM temp." + Translator::quote(source).toUtf8());
    execNative(db, "DELETE FROM temp." + Translator::quote(pairs).toUtf8());

    AtomicStep step(db);
    write(fill);
    write(query(&m, 1));
    if (TranslatedQuery* unmatched = m_batch->query(&m, 2)) write(*unmatched);
    // One returned row is enough to raise the error. Nothing in the target has changed yet, and
    // leaving without done() undoes the step.
    if (TranslatedQuery* twice = m_batch->query(&m, 3); twice && firstRow(*twice))
        throw makeError(
            8672, QStringLiteral("The MERGE statement attempted to UPDATE or DELETE the same row more than "
                                 "once. This happens when a target row matches more than one source row. "
                                 "A MERGE statement cannot UPDATE/DELETE the same row of the target table "
                                 "multiple times. Refine the ON clause to ensure a target row matches at "
                                 "most one source row, or use the GROUP BY clause to group the source "
                                 "rows."));
    for (int i = 0; TranslatedQuery* choose = m_batch->query(&m, 100 + i); ++i)
        write(*choose);
    qint64 changed = 0;
    for (int i = 0; TranslatedQuery* apply = m_batch->query(&m, 200 + i); ++i) {
        const bool insert = apply->verb == u"INSERT";
        if (insert) {
            checkIdentityInsert(*apply);
            m_session.startInsert();
        }
        const qint64 n = write(*apply);
        // Adds up over the clauses: 3 rows updated and 2 inserted give a row count of 5.
        changed += n;
        // Without the n > 0 test, an INSERT that added nothing would pick up the rowid of some
        // earlier insert on this connection.
        if (insert && !apply->identityTable.isEmpty() && n > 0)
            m_scopeIdentity = QVariant(qint64(sqlite3_last_insert_rowid(db)));
    }
    step.done();
    m_rowCount = changed;
    out.rowsAffected = changed;
}

} // namespace tsql
