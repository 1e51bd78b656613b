/*
 * Lists internal statuses in two passes: the first collects the granted status ids, the second
 * walks the status table and filters with them. The resource and the task are each widened to a
 * set of themselves and what stands above them, and a grant counts when its resource is in the one
 * set and its node in the other. Grants matter to restricted statuses alone, so an empty set of
 * them still lets the rest through.
 */
#include "schema/routines/StatusRoutines.h"
#include "schema/routines/NativeQuery.h"
#include "schema/routines/RoutineValues.h"
#include <QSet>

namespace schema::routines {
namespace {

// The item and the items above its position in a structure on the day of `date`.
QSet<QString> itemAndAncestors(sqlite3* db, const QString& item, qint64 structure, const QVariant& date) {
    QSet<QString> scope{item};
    const QString position = positionAt(db, item, structure, date);
    // An item without a position on that day still stands for itself, so a grant made directly on
    // it applies.
    if (position.isNull()) return scope;
    KeptQuery up(db, "SELECT erefTop_eitId FROM EntityReferences WHERE eref_e2eID=?1");
    up->bind(1, position);
    while (up->next())
        scope.insert(up->text(0).trimmed());
    return scope;
}

} // namespace

Rows getTranStatusIntType(sqlite3* db, const Args& a) {
    const auto type = intArg(a.value(0));
    const QString task = textArg(a.value(1)).trimmed();
    const QString resource = textArg(a.value(2)).trimmed();
    const bool grantsApply = type && !task.isEmpty() && !resource.isEmpty() && dateArg(a.value(3));
    QSet<qint64> granted;
    if (grantsApply) {
        const QSet<QString> resources = itemAndAncestors(db, resource, kResourceTree, a.value(3));
        const QSet<QString> nodes = itemAndAncestors(db, task, kProductionLine, a.value(3));
        // A NULL role flag counts as off. The query narrows by type and flags; the two sets are
        // matched in the loop.
        KeptQuery grants(db, "SELECT r2c_tsitId, r2c_resId, r2c_cirId FROM Res2CatItemRole WHERE r2c_ttId=?1"
                             " AND r2c_tsitId IS NOT NULL AND COALESCE(r2cDefault,0)=0"
                             " AND COALESCE(r2cCoordinator,0)=0 AND COALESCE(r2cCoaction,0)=0"
                             " AND COALESCE(r2cApproveStart,0)=0 AND COALESCE(r2cApproveFinish,0)=0");
        grants->bind(1, *type);
        while (grants->next())
            if (resources.contains(grants->text(1).trimmed()) && nodes.contains(grants->text(2).trimmed()))
                granted.insert(grants->integer(0));
    }
    KeptQuery q(db, "SELECT tsitId, tsitRestrictedUse, tsitSignedOnly, tsitLangTextId FROM TranStatusIntType"
                    " ORDER BY tsitId");
    Rows rows;
    while (q->next()) {
        const bool restricted = !q->isNull(1) && q->integer(1) != 0;
        // With 5 granted, a restricted status 7 is skipped. A NULL restriction counts as
        // unrestricted but is still answered as NULL.
        if (restricted && !granted.contains(q->integer(0))) continue;
        rows.push_back({q->integer(0), q->isNull(1) ? QVariant() : QVariant(restricted),
                        q->isNull(2) ? QVariant() : QVariant(q->integer(2) != 0),
                        q->isNull(3) ? QVariant() : QVariant(q->text(3))});
    }
    return rows;
}

} // namespace schema::routines
