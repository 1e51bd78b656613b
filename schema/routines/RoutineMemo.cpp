#include "schema/routines/RoutineMemo.h"
#include "platform/tsql/ConnectionHooks.h"
#include "schema/routines/NativeQuery.h"
#include <memory>
#include <QDateTime>
#include <sqlite3.h>

namespace schema::routines {

namespace {

constexpr char kSlot[] = "RoutineMemo";

// The tables the memos are read from (lower case).
bool memoReads(const char* table) {
    static const char* const kRead[] = {"_params",     "_langtext", "entityreferences", "ei2ei",
                                        "catitemrole", "resources", "catlocation"};
    const QByteArray name = QByteArray(table).toLower();
    for (const char* t : kRead)
        if (name == t) return true;
    return false;
}

// Tells the connection's memo about every row its statements change.
void noteChangedRow(void* db, int, const char* database, const char* table, sqlite3_int64) {
    std::shared_ptr<void>* slot = tsql::routineKept(static_cast<sqlite3*>(db), kSlot);
    if (!slot || !*slot) return;
    auto& memo = *static_cast<RoutineMemo*>(slot->get());
    if (qstrcmp(database, "temp") != 0 && memoReads(table))
        memo.readTableChanged = true;
    else
        ++memo.otherTableRows;
}

// Commits by other connections: this connection's own leave the count as it is.
qint64 otherConnectionsCommits(sqlite3* db) {
    KeptQuery q(db, "PRAGMA data_version");
    return q->next() ? q->integer(0) : -2;
}

// Commits to the file by any connection, this one's own included, read without a statement
// (-1 when the file cannot tell). While it stands still no other connection committed either.
qint64 anyConnectionsCommits(sqlite3* db) {
    unsigned int version = 0;
    return sqlite3_file_control(db, "main", SQLITE_FCNTL_DATA_VERSION, &version) == SQLITE_OK
               ? qint64(version)
               : -1;
}

} // namespace

int& readWholeAfter() {
    // A whole structure of 100,000 positions and its names are read in the time of two to four
    // thousand searches by key on a new connection: a list of a few hundred rows keeps to its
    // searches, a longer one pays for the whole read once and has the rest in memory.
    static int after = 500;
    return after;
}

RoutineMemo& routineMemo(sqlite3* db) {
    static thread_local RoutineMemo unkept; // not kept: read for this call only
    std::shared_ptr<void>* slot = sqlite3_get_autocommit(db) ? tsql::routineKept(db, kSlot) : nullptr;
    if (!slot) {
        unkept = RoutineMemo();
        return unkept;
    }
    if (!*slot) {
        *slot = std::make_shared<RoutineMemo>();
        // The hook outlives the memo (the slot is emptied before the connection closes): it
        // finds the memo through the slot each time.
        tsql::addRowChangeListener(db, noteChangedRow, db);
    }
    auto& memo = *static_cast<RoutineMemo*>(slot->get());
    const qint64 changes = sqlite3_total_changes64(db);
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // Every changed row told by the hook and none in a table the memo reads (rows changed
    // without the hook being told, as by a DELETE of a whole table, count as such a change).
    const bool onlyOtherTables = !memo.readTableChanged && changes - memo.changes == memo.otherTableRows;
    bool current = memo.changes >= 0 && onlyOtherTables && now >= memo.dayStartMs && now < memo.dayEndMs;
    if (current && changes != memo.changes) {
        memo.changes = changes;
        memo.otherTableRows = 0;
    }
    // The count of other connections' commits is a statement of its own: asked only when the
    // file's count moved (a list calls the routines once per row).
    const qint64 fileVersion = anyConnectionsCommits(db);
    const bool fileStill = fileVersion >= 0 && fileVersion == memo.fileVersion && memo.dataVersion >= 0;
    const qint64 dataVersion = fileStill ? memo.dataVersion : otherConnectionsCommits(db);
    if (current && dataVersion != memo.dataVersion) current = false;
    memo.fileVersion = fileVersion;
    if (!current) {
        memo = RoutineMemo();
        memo.changes = changes;
        memo.dataVersion = dataVersion;
        memo.fileVersion = fileVersion;
        const QDate today = QDate::currentDate();
        memo.dayStartMs = today.startOfDay().toMSecsSinceEpoch();
        memo.dayEndMs = today.addDays(1).startOfDay().toMSecsSinceEpoch();
    }
    return memo;
}

} // namespace schema::routines
