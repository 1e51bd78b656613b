#pragma once
// A drop inside the primary machinery structure, as dragging nodes onto another node of the same
// tree makes it, dated today.
#include "domain/assets/kvTreeOperations.h"

#include <QDate>
#include <QStringList>

namespace assetstest {

// APositions: the dragged positions (the first is the drag's source); ATarget: the position they
// are dropped on.
inline kv::TkvTreeDrop PrimaryTreeDrop(const QStringList& APositions, const QString& ATarget) {
    kv::TkvTreeDrop drop;
    drop.Keys = APositions;
    drop.SourceKey = drop.Keys.value(0);
    drop.SourceStructure = 45001;
    drop.TargetStructure = 45001;
    drop.SourceTreeSQL = QStringLiteral("SELECT E.e2eID FROM EI2EI E WHERE E.e2e_esuID=45001");
    drop.Target = ATarget;
    drop.HasDropNode = true;
    drop.Date = QDate::currentDate();
    return drop;
}

} // namespace assetstest
