/*
 * Answers whether a user's rights restrict a node on a given day. Both public functions run one
 * shared check that differs only in the Restriction: it reads the arguments and the account,
 * gathers the node with its ancestors, and stops at the first of them that has a matching rights
 * row.
 */
#include "schema/routines/RightsRoutines.h"
#include "schema/routines/NativeQuery.h"
#include "schema/routines/RoutineValues.h"

namespace schema::routines {
namespace {

enum class Restriction { ReadOnly, Hidden };

QVariant restricted(sqlite3* db, const Args& a, Restriction kind) {
    const QString node = textArg(a.value(0)).trimmed();
    const QString user = textArg(a.value(1)).trimmed();
    const auto day = dateArg(a.value(2));
    if (node.isEmpty() || user.isEmpty() || !day) return {};
    KeptQuery account(db, "SELECT usgAdmin FROM _UsersGroups WHERE usgID=?1");
    if (!account->bind(1, user).next()) return {};
    // Decided before the node is looked up, so an administrator gets 0 even for an unknown node.
    if (!account->isNull(0) && account->integer(0) != 0) return 0;
    KeptQuery known(db, "SELECT 1 FROM CatItemRole WHERE cirId=?1");
    if (!known->bind(1, node).next()) return {};
    // The node and its ancestors on that day; a node without a position there stands alone.
    QStringList scope{node};
    const QString position = positionAt(db, node, kProductionLine, a.value(2));
    if (!position.isNull()) {
        KeptQuery up(db, "SELECT erefTop_eitId FROM EntityReferences WHERE eref_e2eID=?1");
        up->bind(1, position);
        while (up->next())
            scope << up->text(0);
    }
    const QByteArray sql =
        kind == Restriction::Hidden
            ? "SELECT 1 FROM CatItemRoleRight WHERE crr_cirId=?1 AND crrHidden<>0"
              " AND (crrValidFrom IS NULL OR crrValidFrom<=?3) AND (crrValidTo IS NULL OR crrValidTo>=?4)"
              " AND (crr_usgID=?2 OR crr_usgID IN (SELECT u2g_usgID FROM _Users2Groups WHERE u2gUser_usgID=?2"
              " AND COALESCE(u2gValid,1)<>0)) LIMIT 1"
            : "SELECT 1 FROM CatItemRoleRight WHERE crr_cirId=?1 AND (crrReadOnly<>0 OR crrHidden<>0)"
              " AND (crrValidFrom IS NULL OR crrValidFrom<=?3) AND (crrValidTo IS NULL OR crrValidTo>=?4)"
              " AND (crr_usgID=?2 OR crr_usgID IN (SELECT u2g_usgID FROM _Users2Groups WHERE u2gUser_usgID=?2"
              " AND COALESCE(u2gValid,1)<>0)) LIMIT 1";
    KeptQuery right(db, sql);
    for (const QString& item : scope) {
        // A right counts when its validity overlaps the day at all: one that starts on 2024-03-05
        // at 14:00 already applies to a question about 09:00, since it is compared with
        // 23:59:59.999 of that day.
        right->bind(1, item).bind(2, user).bind(3, dayEnd(day->date())).bind(4, dayStart(day->date()));
        const bool found = right->next();
        // The statement serves the whole scope, and SQLite accepts new bindings only after a
        // reset.
        right->reset();
        if (found) return 1;
    }
    return 0;
}

} // namespace

QVariant isCirReadOnly(sqlite3* db, const Args& a) {
    return restricted(db, a, Restriction::ReadOnly);
}

QVariant isCirHidden(sqlite3* db, const Args& a) {
    return restricted(db, a, Restriction::Hidden);
}

} // namespace schema::routines
