/*
 * Keeps a nesting counter in step with SQLite's single real transaction, and offers a savepoint
 * guard for smaller atomic groups. begin(), commit() and rollback() first call count(), which
 * checks the counter against SQLite's autocommit flag, so a transaction SQLite ended itself is
 * noticed before they act. The guard leaves the counter alone.
 */
#include "platform/tsql/TransactionState.h"
#include "platform/tsql/EngineErrors.h"
#include "platform/tsql/SqliteStatement.h"
#include <sqlite3.h>

namespace tsql {

int TransactionState::count() {
    if (m_count > 0 && sqlite3_get_autocommit(m_db)) m_count = 0;
    if (m_count == 0) m_doomed = false;
    return m_count;
}

void TransactionState::refuseIfDoomed() {
    if (doomed())
        throw makeError(3930,
                        QStringLiteral("The current transaction cannot be committed and cannot support "
                                       "operations that write to the log file. Roll back the transaction."));
}

void TransactionState::begin() {
    if (count() == 0)
        // IMMEDIATE takes the write lock now, so a second connection's write in
        // between cannot make a later write of ours fail on a stale snapshot.
        execNative(m_db, "BEGIN IMMEDIATE");
    ++m_count;
}

void TransactionState::commit() {
    if (count() == 0)
        throw makeError(
            err::kCommitWithoutBegin,
            QStringLiteral("The COMMIT TRANSACTION request has no corresponding BEGIN TRANSACTION."));
    refuseIfDoomed();
    // After two begins, the first commit only lowers 2 to 1 and the second runs COMMIT. If that
    // throws, the counter stays at 1 for a transaction still open.
    if (m_count == 1) execNative(m_db, "COMMIT");
    --m_count;
}

void TransactionState::rollback() {
    if (count() == 0)
        throw makeError(
            err::kRollbackWithoutBegin,
            QStringLiteral("The ROLLBACK TRANSACTION request has no corresponding BEGIN TRANSACTION."));
    rollbackIfOpen();
}

void TransactionState::rollbackIfOpen() {
    m_count = 0;
    m_doomed = false;
    if (!sqlite3_get_autocommit(m_db)) sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
}

AtomicStep::AtomicStep(sqlite3* db) : m_db(db) {
    execNative(m_db, "SAVEPOINT kv_step");
    m_open = true;
}

AtomicStep::~AtomicStep() {
    if (m_open) {
        // ROLLBACK TO undoes the changes but leaves the savepoint on the stack, so RELEASE must
        // follow. Result codes are ignored because a destructor must not throw.
        sqlite3_exec(m_db, "ROLLBACK TO kv_step", nullptr, nullptr, nullptr);
        sqlite3_exec(m_db, "RELEASE kv_step", nullptr, nullptr, nullptr);
    }
}

void AtomicStep::done() {
    if (m_open) {
        m_open = false;
        execNative(m_db, "RELEASE kv_step");
    }
}

} // namespace tsql
