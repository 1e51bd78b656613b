/*
 * Finds an item's place in a structure, what stands above it and which item a position belongs to.
 * Calls that start from an item go through positionAt, which remembers its answers in the handle's
 * memo; those that start from a position query the tables directly. The direct parent is read from
 * EI2EI, ancestors by level from EntityReferences.
 */
#include "schema/routines/TreeRoutines.h"
#include "schema/routines/NativeQuery.h"
#include "schema/routines/RoutineMemo.h"
#include "schema/routines/RoutineValues.h"

namespace schema::routines {

QString positionAt(sqlite3* db, const QString& item, qint64 structure, const QVariant& date) {
    const auto day = dateArg(date);
    if (item.isNull() || !day) return {};
    // Lists ask for the positions of the same items on the same day on every refresh.
    const QString key =
        item + u':' + QString::number(structure) + u':' + QString::number(day->date().toJulianDay());
    RoutineMemo& memo = routineMemo(db);
    if (std::optional<QString> kept = memo.positions.find(key)) return *kept;
    // The start is compared with the day's end and the end with the day's start, so a position
    // that ends at 09:00 or begins at 15:00 counts for the whole day. When one replaces another
    // that day, the later start wins.
    KeptQuery q(db, "SELECT e2eID, e2e_eitID FROM EI2EI WHERE e2e_eitID=?1 AND e2e_esuID=?2 AND e2eFrom<=?3"
                    " AND e2eTo>=?4 ORDER BY e2eFrom DESC LIMIT 1");
    q->bind(1, item).bind(2, structure).bind(3, dayEnd(day->date())).bind(4, dayStart(day->date()));
    QString position;
    if (q->next()) {
        position = q->text(0);
        // Its path is asked next, as often as not: the position's item as stored.
        if (!position.isNull()) RoutineMemo::keep(memo.items, position, q->text(1));
    }
    // A null position is handed to the memo too, since "no position" is an answer like any other.
    RoutineMemo::keep(memo.positions, key, position);
    return position;
}

QVariant getE2eFromCir(sqlite3* db, const Args& a) {
    const QString position = positionAt(db, textArg(a.value(0)), kProductionLine, a.value(1));
    return position.isNull() ? QVariant() : QVariant(position);
}

QVariant getCirFromE2e(sqlite3* db, const Args& a) {
    const QString position = textArg(a.value(0));
    if (position.isNull()) return {};
    KeptQuery q(db, "SELECT e2e_eitID FROM EI2EI WHERE e2eID=?1");
    const QString item = firstText(q->bind(1, position));
    return item.isNull() ? QVariant() : QVariant(item);
}

QVariant getParentForCir(sqlite3* db, const Args& a) {
    const QString position = textArg(a.value(0));
    const auto level = intArg(a.value(1));
    const bool self = intArg(a.value(2)).value_or(0) != 0;
    if (position.isNull() || !level) return {};
    if (*level == 0) {
        KeptQuery q(db, "SELECT e2eParent_e2eID FROM EI2EI WHERE e2eID=?1");
        const QString parent = firstText(q->bind(1, position));
        return parent.isNull() ? QVariant() : QVariant(parent);
    }
    // Any negative level is taken as depth 1, the top.
    const qint64 depth = *level < 0 ? 1 : *level;
    KeptQuery q(db, "SELECT erefTop_e2eID FROM EntityReferences WHERE eref_e2eID=?1 AND erefTopLevelId=?2");
    const QString ancestor = firstText(q->bind(1, position).bind(2, depth));
    if (!ancestor.isNull()) return ancestor;
    // A position's own depth is its number of ancestors plus one: with two ancestors it is 3, so
    // level 3 answers the position itself if the flag is set. Selecting from EI2EI makes an
    // unknown position give no row instead of depth 1.
    KeptQuery own(db, "SELECT (SELECT COUNT(*) FROM EntityReferences WHERE eref_e2eID=?1) + 1"
                      " FROM EI2EI WHERE e2eID=?1");
    if (self && own->bind(1, position).next() && own->integer(0) == depth) return position;
    return {};
}

Rows getErefParents(sqlite3* db, const Args& a) {
    const auto structure = intArg(a.value(0));
    if (!structure) return {};
    const QString position = positionAt(db, textArg(a.value(1)), *structure, a.value(2));
    Rows rows;
    if (position.isNull()) return rows;
    KeptQuery q(db, "SELECT erefTop_eitId, erefTop_e2eID, erefTopLevelId FROM EntityReferences"
                    " WHERE eref_e2eID=?1 ORDER BY erefTopLevelId");
    q->bind(1, position);
    while (q->next())
        rows.push_back({q->text(0), q->text(1), q->integer(2)});
    return rows;
}

} // namespace schema::routines
