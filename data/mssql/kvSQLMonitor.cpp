/*
 * Keeps one handler per owner in a single list and calls them in the order they were added; the
 * owner's pointer is only compared, so it serves as a key for Add, Remove and Contains.
 */
#include "data/mssql/kvSQLMonitor.h"

#include <vector>

namespace kv::SQLMonitors {

namespace {
struct Entry {
    const void* owner;
    TkvSQLMonitorHandler handler;
};
std::vector<Entry>& list() {
    // Built at first use, so a monitor can be added even while other static objects are still
    // being set up.
    static std::vector<Entry> l;
    return l;
}
} // namespace

bool Add(const void* AOwner, TkvSQLMonitorHandler AHandler) {
    if (Contains(AOwner)) return false;
    list().push_back({AOwner, std::move(AHandler)});
    return true;
}

void Remove(const void* AOwner) {
    auto& l = list();
    std::erase_if(l, [AOwner](const Entry& e) { return e.owner == AOwner; });
}

bool IsEmpty() {
    return list().empty();
}

bool Contains(const void* AOwner) {
    for (const Entry& e : list())
        if (e.owner == AOwner) return true;
    return false;
}

int Count() {
    return int(list().size());
}

void Report(const TkvSQLMonitorEvent& AEvent) {
    if (list().empty()) return;
    // A copy: a monitor may switch the trace off while it is being told.
    const std::vector<Entry> copy = list();
    for (const Entry& e : copy)
        if (e.handler) e.handler(AEvent);
}

} // namespace kv::SQLMonitors
