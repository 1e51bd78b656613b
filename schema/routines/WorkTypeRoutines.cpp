/*
 * Lists the work types, or the reasons of a work type, that a catalogue group allows. Both queries
 * first let groupWithBindings climb from the given group to the nearest one with bindings, then
 * read the rows of that one group; bindings of different levels are not merged. The reasons start
 * from a node, whose catalogue item supplies the group.
 */
#include "schema/routines/WorkTypeRoutines.h"
#include "schema/routines/NativeQuery.h"
#include "schema/routines/RoutineValues.h"
#include <QSet>

namespace schema::routines {
namespace {

// Keeps a missing text NULL, so that the caller can tell it from an empty one.
QVariant textOrNull(NativeQuery& q, int column) {
    return q.isNull(column) ? QVariant() : QVariant(q.text(column));
}

// The group itself when `bound` finds rows for it, else the nearest group above it that has some;
// a null QString when none has. A loop in the parent links ends the walk.
QString groupWithBindings(sqlite3* db, QString group, const QByteArray& bound) {
    // Groups already visited; meeting one again means that the parent links form a loop.
    QSet<QString> seen;
    // Both statements are prepared once and used again at each level, so they are reset before the
    // next bind. `bound` must take the group as ?1; whether it returns a row is all that counts.
    KeptQuery has(db, bound);
    KeptQuery parent(db, "SELECT catgParent_catgId FROM CatGroup WHERE catgId=?1");
    while (!group.isEmpty() && !seen.contains(group)) {
        seen.insert(group);
        const bool found = has->bind(1, group).next();
        has->reset();
        if (found) return group;
        // A top group, or one that does not exist, yields an empty text here and so ends the loop.
        // If A has no bindings and its parent B has some, B is returned and the groups above B are
        // not looked at.
        group = firstText(parent->bind(1, group)).trimmed();
        parent->reset();
    }
    return {};
}

} // namespace

Rows getWorkTypeByCatgId(sqlite3* db, const Args& a) {
    const auto language = intArg(a.value(1));
    const QString group = groupWithBindings(db, textArg(a.value(0)).trimmed(),
                                            "SELECT 1 FROM WorkType2Catg WHERE wt2catg_catgID=?1");
    if (group.isNull() || !language) return {};
    // The names come by a left join, so a work type without a text in this language stays in the
    // list with NULL names.
    KeptQuery q(db, "SELECT W.wrtID, L.lntShortcut, L.lntShortText, W.wrtOrder, COALESCE(B.wt2catgDefault, 0)"
                    " FROM WorkType2Catg B INNER JOIN WorkType W ON W.wrtID=B.wt2catg_wrtID"
                    " LEFT JOIN _LangText L ON L.lntObjectID=W.wrtID AND L.lnt_obtID=?2 AND L.lnt_lngID=?3"
                    " WHERE B.wt2catg_catgID=?1 ORDER BY W.wrtOrder, W.wrtID");
    q->bind(1, group).bind(2, kWorkTypeTexts).bind(3, *language);
    Rows rows;
    while (q->next())
        rows.push_back({q->text(0), textOrNull(*q, 1), textOrNull(*q, 2),
                        q->isNull(3) ? QVariant() : QVariant(q->integer(3)), q->integer(4) != 0});
    return rows;
}

Rows getWorkTypeReasonByCir(sqlite3* db, const Args& a) {
    const QString workType = textArg(a.value(0)).trimmed();
    const QString node = textArg(a.value(1)).trimmed();
    const auto language = intArg(a.value(2));
    const auto day = dateArg(a.value(3));
    if (workType.isEmpty() || node.isEmpty() || !language || !day) return {};
    KeptQuery item(db,
                   "SELECT C.cat_catgId FROM CatItemRole R INNER JOIN CatalogueItem C ON C.catId=R.cir_catId"
                   " WHERE R.cirId=?1");
    // The validity dates play no part in choosing the group: one whose bindings are all outside
    // the day still ends the climb, and the list is then empty. A node without an item gives an
    // empty group and no rows.
    const QString group = groupWithBindings(db, firstText(item->bind(1, node)).trimmed(),
                                            "SELECT 1 FROM WorkTypeReason2Catg WHERE wor2catg_catgID=?1");
    if (group.isNull()) return {};
    // A binding counts if it is valid at some time of the day, and an open start or end sets no
    // limit. Reasons without a name come first, as SQLite sorts NULL before text.
    KeptQuery q(db,
                "SELECT R.worID, R.wor_wrtID, R.worSpecial, L.lntShortcut, L.lntShortText"
                " FROM WorkTypeReason2Catg B INNER JOIN WorkTypeReason R ON R.worID=B.wor2catg_worID"
                " LEFT JOIN _LangText L ON L.lntObjectID=R.worID AND L.lnt_obtID=?3 AND L.lnt_lngID=?4"
                " WHERE B.wor2catg_catgID=?1 AND R.wor_wrtID=?2"
                " AND (B.wor2catgValidFrom IS NULL OR B.wor2catgValidFrom<=?5)"
                " AND (B.wor2catgValidTo IS NULL OR B.wor2catgValidTo>=?6) ORDER BY L.lntShortcut, R.worID");
    q->bind(1, group).bind(2, workType).bind(3, kWorkTypeReasonTexts).bind(4, *language);
    q->bind(5, dayEnd(day->date())).bind(6, dayStart(day->date()));
    Rows rows;
    while (q->next())
        rows.push_back({q->text(0), q->text(1), q->isNull(2) ? QVariant() : QVariant(q->integer(2) != 0),
                        textOrNull(*q, 3), textOrNull(*q, 4)});
    return rows;
}

} // namespace schema::routines
