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

private:
    sqlite3* m_db;
    int m_count = 0;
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
