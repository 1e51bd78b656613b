#pragma once
// One level of an action tree of _ActionStruct: the rows under a parent (or the top) of a group,
// in their order, joined to their valid non-system actions.
#include <QString>
#include <vector>

namespace kv {

struct TkvActionTreeRow {
    QString ID;
    QString ActionName; // empty when the row's action is invalid or a system action
    int ActionType = 0;
    bool IsSeparator = false;
};

// AParentID empty: the top level.
std::vector<TkvActionTreeRow> ReadActionTreeRows(int AGroup, const QString& AParentID);

} // namespace kv
