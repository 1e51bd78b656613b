#include "schema/routines/RoutineMemo.h"
#include "platform/tsql/ConnectionHooks.h"
#include <memory>
#include <sqlite3.h>

namespace schema::routines {

RoutineMemo& routineMemo(sqlite3* db) {
    static thread_local RoutineMemo unkept; // not kept: read for this call only
    std::shared_ptr<void>* slot = sqlite3_get_autocommit(db) ? tsql::routineKept(db, "RoutineMemo") : nullptr;
    if (!slot) {
        unkept = RoutineMemo();
        return unkept;
    }
    if (!*slot) *slot = std::make_shared<RoutineMemo>();
    auto& memo = *static_cast<RoutineMemo*>(slot->get());
    unsigned int version = 0; // the pager's count of changes to the file, by any connection
    sqlite3_file_control(db, "main", SQLITE_FCNTL_DATA_VERSION, &version);
    const qint64 dataVersion = version;
    const qint64 changes = sqlite3_total_changes64(db);
    const QDate today = QDate::currentDate();
    if (memo.changes != changes || memo.dataVersion != dataVersion || memo.day != today) {
        memo = RoutineMemo();
        memo.changes = changes;
        memo.dataVersion = dataVersion;
        memo.day = today;
    }
    return memo;
}

} // namespace schema::routines
