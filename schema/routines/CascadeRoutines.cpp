/*
 * Deletes a production-line node or a catalogue item together with the rows that refer to it. The
 * item path first collects the nodes made from the item; both paths widen their nodes with subtree
 * and hand the list to deleteNodes. The tree is read in full before the first delete. atomically
 * puts the whole work into one Step, whose savepoint is rolled back when anything throws, and
 * raises the error again with the key in its text.
 */
#include "schema/routines/CascadeRoutines.h"
#include "platform/sqlclient/SqlClient.h"
#include "schema/routines/NativeQuery.h"
#include "schema/routines/RoutineValues.h"
#include <QSet>
#include <QStringList>

namespace schema::routines {
namespace {

constexpr int kChunk = 500; // keys a statement over an unindexed column takes at once

// A savepoint around one routine's writes: released on success, undone when an error leaves it.
class Step {
public:
    explicit Step(sqlite3* db) : m_db(db) { NativeQuery(db, "SAVEPOINT kv_cascade").run(); }
    // ROLLBACK TO undoes the writes but leaves the savepoint open, so RELEASE has to follow. Plain
    // sqlite3_exec with its result ignored is used because a destructor that runs while an
    // exception is passing must not throw.
    ~Step() {
        if (m_open) {
            sqlite3_exec(m_db, "ROLLBACK TO kv_cascade", nullptr, nullptr, nullptr);
            sqlite3_exec(m_db, "RELEASE kv_cascade", nullptr, nullptr, nullptr);
        }
    }
    // m_open is cleared only after the release, so an error thrown by it still leads to the
    // rollback.
    void done() {
        NativeQuery(m_db, "RELEASE kv_cascade").run();
        m_open = false;
    }

private:
    sqlite3* m_db;
    bool m_open = true;
};

void run(sqlite3* db, const char* sql, const QString& key) {
    KeptQuery q(db, sql);
    q->bind(1, key).run();
}

// Runs `sql` ("... IN (%1)") for the keys, a chunk at a time.
void runForKeys(sqlite3* db, const char* sql, const QStringList& keys) {
    // SQLite limits the parameters of one statement, hence the chunks: 1200 keys run as 500, 500
    // and 200. An empty list runs nothing.
    for (qsizetype from = 0; from < keys.size(); from += kChunk) {
        const QStringList part = keys.mid(from, kChunk);
        QStringList marks;
        for (qsizetype i = 0; i < part.size(); ++i)
            marks << QStringLiteral("?%1").arg(i + 1);
        // The text is built anew for each chunk because the last one may need fewer placeholders.
        NativeQuery q(db, QString::fromLatin1(sql).arg(marks.join(u',')).toUtf8());
        for (qsizetype i = 0; i < part.size(); ++i)
            q.bind(int(i) + 1, part[i]);
        q.run();
    }
}

// The node and every node below it in the production-line structures, at any date.
QStringList subtree(sqlite3* db, const QString& node) {
    // `order` is both the queue and the result of a breadth-first walk, and `seen` stops repeats
    // and cycles. With A over B and C, and both of these over D, the result is A, B, C, D.
    QSet<QString> seen{node};
    QStringList order{node};
    KeptQuery below(db, "SELECT DISTINCT eref_eitId FROM EntityReferences WHERE erefTop_eitId=?1"
                        " AND eref_esuID IN (SELECT esuID FROM EntityStruct WHERE esuGroup=450)");
    // The list grows inside the loop, so it is walked by index; an iterator could be left dangling
    // by an append.
    for (qsizetype i = 0; i < order.size(); ++i) {
        below->bind(1, order[i]);
        while (below->next()) {
            const QString item = below->text(0).trimmed();
            if (!item.isEmpty() && !seen.contains(item)) {
                seen.insert(item);
                order << item;
            }
        }
        // SQLite refuses new bindings on a statement that has been stepped and not reset.
        below->reset();
    }
    return order;
}

// Opens no savepoint itself; the callers run it inside atomically.
void deleteNodes(sqlite3* db, const QStringList& nodes) {
    // The document keys are collected first, since the deletes below change the very table this
    // query reads.
    QStringList documents;
    KeptQuery docs(db, "SELECT trId FROM Transactions WHERE tr_cirId=?1");
    for (const QString& node : nodes) {
        docs->bind(1, node);
        while (docs->next())
            documents << docs->text(0);
        docs->reset();
    }
    for (const QString& doc : documents) {
        run(db, "DELETE FROM EI2EI WHERE e2e_eitID=?1", doc);
        run(db, "DELETE FROM EI2EI WHERE e2eParent_eitID=?1", doc); // derived links and 1901 bindings
        run(db, "DELETE FROM Transactions WHERE trId=?1", doc);
        run(db, "DELETE FROM EntityItem WHERE eitID=?1", doc);
    }
    // The nodes' own documents are gone by now, so this reaches documents of other nodes, which
    // stay and lose only the reference.
    runForKeys(db, "UPDATE Transactions SET trVariant_cirId=NULL WHERE trVariant_cirId IN (%1)", nodes);
    runForKeys(db, "DELETE FROM TranMeasure WHERE trmMeasure_cirId IN (%1)", nodes);
    for (const QString& node : nodes) {
        run(db, "DELETE FROM CirFrequency WHERE cirf_cirId=?1", node);
        // Rows of other nodes that name this one are kept with the column cleared.
        run(db, "UPDATE CirFrequency SET cirfMetricsReadings_cirId=NULL WHERE cirfMetricsReadings_cirId=?1",
            node);
        run(db, "DELETE FROM TranMeasure WHERE trm_cirId=?1", node);
        run(db, "DELETE FROM Res2CatItemRole WHERE r2c_cirId=?1", node);
        run(db, "DELETE FROM CatItemRoleRight WHERE crr_cirId=?1", node);
        run(db, "DELETE FROM EI2EI WHERE e2eParent_eitID=?1", node);
        run(db, "DELETE FROM EI2EI WHERE e2e_eitID=?1", node);
        run(db, "DELETE FROM _LangText WHERE lntObjectID=?1 AND lnt_obtID=112", node);
        // The node's own two rows go last, after the rows that refer to it.
        run(db, "DELETE FROM CatItemRole WHERE cirId=?1", node);
        run(db, "DELETE FROM EntityItem WHERE eitID=?1", node);
    }
}

// Runs a deletion as one step; an error undoes the step and names the key.
template <class Body> void atomically(sqlite3* db, const QString& what, const QString& key, Body body) {
    // Both handlers throw again, so the function is left without done() and the destructor of
    // `step` rolls back.
    Step step(db);
    try {
        body();
    } catch (const sqlclient::SqlError& e) {
        throw sqlclient::SqlError(
            QStringLiteral("The %1 %2 could not be deleted: %3").arg(what, key, e.message()), 50000, 16);
    } catch (const kvp::Exception& e) {
        throw sqlclient::SqlError(
            QStringLiteral("The %1 %2 could not be deleted: %3").arg(what, key, e.message()), 50000, 16);
    }
    step.done();
}

} // namespace

void cascadeDeleteCir(sqlite3* db, const Args& a) {
    const QString node = textArg(a.value(0)).trimmed();
    // An empty or NULL key ends here, before a savepoint is opened.
    if (node.isEmpty()) return;
    atomically(db, QStringLiteral("node"), node, [&] { deleteNodes(db, subtree(db, node)); });
}

void cascadeDeleteCat(sqlite3* db, const Args& a) {
    const QString item = textArg(a.value(0)).trimmed();
    if (item.isEmpty()) return;
    atomically(db, QStringLiteral("catalogue item"), item, [&] {
        KeptQuery nodesOf(db, "SELECT cirId FROM CatItemRole WHERE cir_catId=?1");
        QStringList roots;
        nodesOf->bind(1, item);
        while (nodesOf->next())
            roots << nodesOf->text(0);
        // The item's nodes are read to the end before the tree walks and deletes begin.
        nodesOf->reset();
        QStringList nodes;
        QSet<QString> seen;
        // One node of the item may lie below another: if X is over Y and both are roots, the walks
        // give X, Y and then Y again, and `seen` keeps Y once.
        for (const QString& root : roots)
            for (const QString& n : subtree(db, root))
                if (!seen.contains(n)) {
                    seen.insert(n);
                    nodes << n;
                }
        // The nodes refer to the item through cir_catId, so they go before its own rows.
        deleteNodes(db, nodes);
        run(db, "DELETE FROM Sub2Cat WHERE s2c_catId=?1", item);
        run(db, "DELETE FROM Catg2Cat WHERE c2c_catId=?1", item);
        run(db, "DELETE FROM Cat2Cat WHERE cat2catSuperior_catId=?1", item);
        run(db, "DELETE FROM Cat2Cat WHERE cat2catInferior_catId=?1", item);
        run(db, "DELETE FROM EI2EI WHERE e2eParent_eitID=?1 AND e2e_esuID=1901", item);
        runForKeys(db, "UPDATE Transactions SET trUndef_catId=NULL WHERE trUndef_catId IN (%1)", {item});
        run(db, "DELETE FROM _LangText WHERE lntObjectID=?1 AND lnt_obtID=101", item);
        run(db, "DELETE FROM CatalogueItem WHERE catId=?1", item);
        run(db, "DELETE FROM EntityItem WHERE eitID=?1", item);
    });
}

} // namespace schema::routines
