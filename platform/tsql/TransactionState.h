#pragma once
// SQL Server transaction semantics over one SQLite connection: BEGIN TRANSACTION
// nests a counter (@@TRANCOUNT), only the outermost COMMIT commits, ROLLBACK
// always rolls back everything.
struct sqlite3;

namespace tsql {

class TransactionState {
public:
    explicit TransactionState(sqlite3* db) : m_db(db) {}
    int count(); // @@TRANCOUNT; 0 again when SQLite itself ended the transaction
    void begin();
    void commit();   // error 3902 when none is open
    void rollback(); // error 3903 when none is open
    void rollbackIfOpen();

    // A transaction an error made uncommittable (XACT_ABORT ON inside TRY): it
    // may only be rolled back; writes and COMMIT raise 3930.
    void doom() {
        if (count() > 0) m_doomed = true;
    }
    bool doomed() { return count() > 0 && m_doomed; }
    int xactState() { return count() == 0 ? 0 : (m_doomed ? -1 : 1); } // XACT_STATE()
    void refuseIfDoomed();                                             // 3930 when doomed

private:
    sqlite3* m_db;
    int m_count = 0;
    bool m_doomed = false;
};

// Makes a group of SQLite statements one atomic step (a DDL statement that also
// writes catalogue rows): a savepoint released on success, undone on failure.
class AtomicStep {
public:
    explicit AtomicStep(sqlite3* db);
    ~AtomicStep(); // rolls back unless done() was called
    void done();
    AtomicStep(const AtomicStep&) = delete;
    AtomicStep& operator=(const AtomicStep&) = delete;

private:
    sqlite3* m_db;
    bool m_open = false;
};

} // namespace tsql
