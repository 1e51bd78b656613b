#pragma once
// The process-wide list of SQL monitors. Every statement a factory sends is
// reported to each monitor in the list; the trace puts one monitor in the list,
// so each statement is traced once however many factories exist. Main thread only.
#include <functional>
#include <QString>

namespace kv {

struct TkvSQLMonitorEvent {
    QString Statement; // the statement as sent ("CONNECT <database>" for a connect)
    QString Result;    // "OK." or the error text
    bool IsError = false;
    qint64 ElapsedMs = -1; // -1 when not timed
};

using TkvSQLMonitorHandler = std::function<void(const TkvSQLMonitorEvent&)>;

namespace SQLMonitors {
// Adds the owner's monitor; false (nothing added) when the owner is in the list already.
bool Add(const void* AOwner, TkvSQLMonitorHandler AHandler);
void Remove(const void* AOwner);
bool IsEmpty();
bool Contains(const void* AOwner);
int Count();
void Report(const TkvSQLMonitorEvent& AEvent);
} // namespace SQLMonitors

} // namespace kv
