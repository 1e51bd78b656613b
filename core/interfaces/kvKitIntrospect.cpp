/*
 * Keeps one process-wide map from data source to the controls bound to it, held by weak pointers
 * so that a control destroyed without unregistering reads as null and is skipped.
 */
#include "core/interfaces/kvKitIntrospect.h"

#include <QHash>

namespace kv {

namespace {
QHash<kvdata::DataSource*, QList<QPointer<QObject>>>& BoundControls() {
    static QHash<kvdata::DataSource*, QList<QPointer<QObject>>> map;
    return map;
}
} // namespace

void KitRegisterBoundControl(kvdata::DataSource* ASource, QObject* AControl) {
    if (!ASource || !AControl) return;
    QList<QPointer<QObject>>& list = BoundControls()[ASource];
    if (!list.contains(AControl)) list.append(AControl);
}

void KitUnregisterBoundControl(kvdata::DataSource* ASource, QObject* AControl) {
    auto it = BoundControls().find(ASource);
    if (it == BoundControls().end()) return;
    it->removeAll(AControl);
    // Destroyed controls left null entries; dropping them lets a list of dead controls count as
    // empty and its key go.
    it->removeAll(nullptr);
    if (it->isEmpty()) BoundControls().erase(it);
}

QList<QObject*> KitBoundControls(kvdata::DataSource* ASource) {
    QList<QObject*> result;
    for (const QPointer<QObject>& p : BoundControls().value(ASource))
        if (p) result.append(p.data());
    return result;
}

} // namespace kv
