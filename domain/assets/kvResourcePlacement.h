#pragma once
// Where a resource may stand in the primary resource structure (46001): its component must be
// one the structure takes, and the structure's rules must allow it under the component of the
// resource above (or at the top). The editor's component list and the tree's drops obey the same.
#include <QString>
#include <QStringList>
#include <QVariant>

namespace kv {

// Why the resources placed by APositions may not all stand under the position AParent (Null: at
// the top); empty when they may.
QString ResourcePlacementRefusal(const QVariant& AParent, const QStringList& APositions);

} // namespace kv
