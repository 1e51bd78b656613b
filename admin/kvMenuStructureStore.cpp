/*
 * Reads and writes `_ActionStruct` with plain SQL built from quoted literals. Children reads one
 * level in position order, and both the recursive delete and Move work from the lists it returns.
 * IsWithin climbs the parent links row by row, and Move asks it first so that an entry can't be
 * hung below itself. Deleting and moving run in a transaction, where an exception is shown and
 * turned into false, while Add is a single insert whose result is tested directly. Nothing is
 * cached between calls, so each call starts from the rows as stored.
 */
#include "admin/kvMenuStructureStore.h"

#include "core/interfaces/kvCore_Interfaces.h"
#include "core/services/kvPrompter.h"
#include "core/util/kvFormat.h"
#include "core/util/kvSqlLiterals.h"
#include "core/util/kvStrings.h"
#include "core/util/kvWaitCursor.h"
#include "platform/common/Exception.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"

#include <functional>
#include <memory>

namespace kv {

namespace {

QString Q(const QVariant& AValue) {
    return VarToQuotedSQL(AValue);
}

// A top entry or a separator must be stored as NULL, because Children looks for the top level with
// IS NULL and would not find an empty string.
QString IdOrNull(const QString& AID) {
    return AID.isEmpty() ? QStringLiteral("NULL") : Q(AID);
}

// The entry's row: its group, parent and position.
TkvMenuEntry Entry(const QString& AID) {
    // Returned unchanged when no row matches, so an empty ID tells IsWithin and Move that the
    // entry doesn't exist.
    TkvMenuEntry entry;
    std::unique_ptr<kvdata::DataSet> ds(DB()->CreateDataSet(
        Format(QStringLiteral("SELECT acsID,acsParent_acsID,acsPosition FROM _ActionStruct WHERE acsID=%s"),
               {Q(AID)}),
        false, true));
    ds->open();
    if (ds->eof()) return entry;
    entry.ID = ds->field(0)->asString().trimmed();
    entry.Parent = ds->field(1)->asString().trimmed();
    entry.Position = ds->field(2)->asInteger();
    return entry;
}

// Writes one position without looking at the siblings. The caller has to renumber the rest of the
// level in the same transaction, or two entries share a position.
void WritePosition(const QString& AID, int APosition) {
    DB()->ExecSQL(
        Format(QStringLiteral("UPDATE _ActionStruct SET acsPosition=%d WHERE acsID=%s"), {APosition, Q(AID)}),
        false, true);
}

} // namespace

// Groups 4 and 5 offer action group 2, and group 6 offers 4. The default takes the rest, so 1, 2,
// 3 and 7 as well as a number outside the range get action group 1.
QList<int> TkvMenuStructureStore::OfferedActionGroups(int AMenuGroup) {
    switch (AMenuGroup) {
    case 4:
    case 5:
        return {2};
    case 6:
        return {4};
    default:
        return {1};
    }
}

QList<TkvMenuEntry> TkvMenuStructureStore::Children(int AGroup, const QString& AParent) {
    // The comparison operator is part of this text because SQL finds no row with "= NULL": the top
    // level needs " IS NULL", a submenu "=" and the quoted id.
    const QString parent = AParent.isEmpty() ? QStringLiteral(" IS NULL") : QStringLiteral("=") + Q(AParent);
    // The LEFT JOIN keeps an entry that has no matching row in the inner select. That covers
    // separators, and also entries whose action is invalid or has no text in the user's language;
    // they stay in the level and count when positions are renumbered.
    std::unique_ptr<kvdata::DataSet> ds(DB()->CreateDataSet(
        Format(QStringLiteral(
                   "SELECT S.*,A.actName,A.actType,A.lntShortText,A.otgName FROM _ActionStruct S LEFT JOIN "
                   "(SELECT * FROM _Actions A INNER JOIN _LangText L ON A.actID=L.lntObjectID INNER JOIN "
                   "_ObjectGroup G ON A.act_otgID=G.otgID WHERE A.actValid<>0 AND L.lnt_obtID=6 AND "
                   "L.lnt_lngID=%d) A ON S.acs_actID=A.actID WHERE S.acsValid<>0 AND S.acsGroup=%d AND "
                   "S.acsParent_acsID%s ORDER BY S.acsPosition"),
               {App()->GetLangID(), AGroup, parent}),
        false, true));
    ds->open();
    QList<TkvMenuEntry> entries;
    const auto text = [&](const char* AName) {
        return ds->fieldByName(QString::fromLatin1(AName)).asString();
    };
    for (; !ds->eof(); ds->next()) {
        TkvMenuEntry entry;
        entry.ID = text("acsID").trimmed();
        entry.Parent = text("acsParent_acsID").trimmed();
        entry.ActionID = text("acs_actID").trimmed();
        entry.ActionName = text("actName");
        entry.Caption = text("lntShortText");
        entry.Owner = text("otgName");
        entry.ActionType = ds->fieldByName(QStringLiteral("actType")).asInteger();
        entry.Position = ds->fieldByName(QStringLiteral("acsPosition")).asInteger();
        entries << entry;
    }
    return entries;
}

QString TkvMenuStructureStore::Add(int AGroup, const QString& AParent, int APosition,
                                   const QString& AActionID) {
    // The id is made here and not by the database, so it can be handed back without reading the
    // new row again.
    const QString id = GuidWithoutDashes();
    const bool added = DB()->ExecSQL(
        Format(
            QStringLiteral("INSERT INTO _ActionStruct (acsID,acsParent_acsID,acs_actID,acsGroup,acsPosition,"
                           "acsLastUpdated)VALUES(%s,%s,%s,%d,%d,GETDATE())"),
            {Q(id), IdOrNull(AParent), IdOrNull(AActionID), AGroup, APosition}),
        false, false);
    return added ? id : QString();
}

// Walks the subtree depth-first and removes an entry after its children, so no remaining row
// points to a parent that is already gone. With A above B and C, and C above D, the order is D, C,
// B, A.
bool TkvMenuStructureStore::DeleteSubtree(int AGroup, const QString& AID) {
    // Read once before the walk, so the whole subtree is removed in the same way.
    const bool physical = DB()->GetPhysicalDelete();
    std::function<void(const QString&)> remove = [&](const QString& AEntry) {
        // The level is read completely before the recursion starts, so the deletes below don't
        // disturb a running query.
        QList<TkvMenuEntry> children = Children(AGroup, AEntry);
        for (auto child = children.rbegin(); child != children.rend(); ++child)
            remove(child->ID);
        DB()->ExecSQL(
            physical ? Format(QStringLiteral("DELETE FROM _ActionStruct WHERE acsID=%s"), {Q(AEntry)})
                     : Format(QStringLiteral("UPDATE _ActionStruct SET acsValid=0, acsLastUpdated=GETDATE() "
                                             "WHERE acsID=%s"),
                              {Q(AEntry)}),
            false, true);
    };
    try {
        return DB()->RunInTransaction([&] {
            remove(AID);
            return true;
        });
    } catch (const std::exception& E) {
        // Has to come before ShowError: whatever it rethrows leaves for the caller without a
        // message.
        kvp::RethrowIfAbort(E);
        ShowError(QString::fromUtf8(E.what()));
        return false;
    }
}

bool TkvMenuStructureStore::IsWithin(int AGroup, const QString& ADragged, const QString& ANode) {
    // Climbs from ANode towards the top and compares each id on the way, starting with ANode
    // itself. For C below B below A, asking whether C is within A reads C, B and A and then
    // answers true. The climb also ends when a parent's row can't be found.
    for (TkvMenuEntry entry = Entry(ANode); !entry.ID.isEmpty(); entry = Entry(entry.Parent)) {
        if (entry.ID.compare(ADragged, Qt::CaseInsensitive) == 0) return true;
        if (entry.Parent.isEmpty()) break;
    }
    // The ids alone lead through the rows, so the group isn't needed for the climb.
    Q_UNUSED(AGroup);
    return false;
}

bool TkvMenuStructureStore::Move(int AGroup, const QString& ADragged, const QString& AAttach) {
    // Dropping an entry into its own subtree would cut that branch off from the top, so this is
    // refused before anything is read for writing.
    if (ADragged.isEmpty() || AAttach.isEmpty() || IsWithin(AGroup, ADragged, AAttach)) return false;
    const TkvMenuEntry dragged = Entry(ADragged);
    const TkvMenuEntry attach = Entry(AAttach);
    if (dragged.ID.isEmpty() || attach.ID.isEmpty()) return false;
    TkvWaitCursor wait;
    try {
        return DB()->RunInTransaction([&] {
            // Both this list and the former level below are read before the first write. The loops
            // depend on that: they use indexes and neighbours from the old order.
            const QList<TkvMenuEntry> level = Children(AGroup, attach.Parent);
            const auto indexOf = [](const QList<TkvMenuEntry>& AList, const QString& AID) {
                for (int i = 0; i < AList.size(); ++i)
                    if (AList[i].ID.compare(AID, Qt::CaseInsensitive) == 0) return i;
                return -1;
            };
            const int ia = indexOf(level, attach.ID);
            const int a = attach.Position;
            if (dragged.Parent.compare(attach.Parent, Qt::CaseInsensitive) == 0) {
                const int id = indexOf(level, dragged.ID);
                // The dragged entry takes the attach entry's position, and the entries from there
                // to its old place move one step towards the gap. With positions 0 to 4, dragging
                // 3 onto 1 makes it 1, while the old 1 and 2 become 2 and 3. Dragging 1 onto 3
                // makes it 3, while the old 3 and 2 become 2 and 1.
                WritePosition(dragged.ID, a);
                if (a < dragged.Position) {
                    for (int k = ia, n = 1; k < id; ++k, ++n) // moving up: the ones between shift down
                        WritePosition(level[k].ID, a + n);
                } else {
                    for (int k = ia, n = 1; k > id; --k, ++n) // moving down: the ones between shift up
                        WritePosition(level[k].ID, a - n);
                }
                return true;
            }
            // Another level: behind the attach node there, and the gap left behind closes.
            const QList<TkvMenuEntry> former = Children(AGroup, dragged.Parent);
            // Dropped on position 2 of a level 0 to 4, the entry gets 3 and the former 3 and 4
            // become 4 and 5. In the level it leaves, the followers count up from its old
            // position: without 1, the entries at 2 and 3 become 1 and 2. If it isn't in that
            // list, the index starts at 0 and the k > 0 test skips the loop.
            WritePosition(dragged.ID, a + 1);
            for (int k = ia + 1, n = 2; k < level.size(); ++k, ++n)
                WritePosition(level[k].ID, a + n);
            for (int k = indexOf(former, dragged.ID) + 1, p = dragged.Position; k > 0 && k < former.size();
                 ++k, ++p)
                WritePosition(former[k].ID, p);
            // The one write that changes the level. The entries below the dragged one keep
            // pointing to its id, so they move along without being touched.
            DB()->ExecSQL(Format(QStringLiteral("UPDATE _ActionStruct SET acsParent_acsID=%s WHERE acsID=%s"),
                                 {IdOrNull(attach.Parent), Q(dragged.ID)}),
                          false, true);
            return true;
        });
    } catch (const std::exception& E) {
        kvp::RethrowIfAbort(E);
        ShowError(QString::fromUtf8(E.what()));
        return false;
    }
}

} // namespace kv
