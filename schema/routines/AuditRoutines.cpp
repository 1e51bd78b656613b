/*
 * Gives the audit-log triggers their two answers: whether a table is logged, looked up in _Tables
 * without regard to case, and the name of this host.
 */
#include "schema/routines/AuditRoutines.h"
#include "schema/routines/NativeQuery.h"
#include "schema/routines/RoutineValues.h"
#include <QSysInfo>

namespace schema::routines {

QVariant isLogActive(sqlite3* db, const Args& a) {
    const QString table = textArg(a.value(0));
    // A NULL name counts as not logged.
    if (table.isNull()) return 0;
    KeptQuery q(db, "SELECT 1 FROM _Tables WHERE tblName=?1 COLLATE NOCASE AND tblLog<>0");
    return q->bind(1, table.trimmed()).next() ? 1 : 0;
}

QVariant getHostName(const Args&) {
    return QSysInfo::machineHostName().left(128);
}

} // namespace schema::routines
