/*
 * Turns clicks on membership and grant marks into rows of _Users2Groups and _UsrGrpRights, and
 * reads those rows back as check states. Marks answers what a subject is linked to; ChangeMark
 * sorts out which side is group, user or right and hands over to SetMembership or SetGrant.
 * Nothing is cached here, so each call asks the database again. Callers who are not administrators
 * are measured against the rights they hold in full before a write. Removals follow the database's
 * delete mode, either deleting rows or clearing their valid flag.
 */
#include "admin/kvRightsStore.h"

#include "core/interfaces/kvCore_Interfaces.h"
#include "core/interfaces/kvFixedKeys.h"
#include "core/services/kvPrompter.h"
#include "core/util/kvFormat.h"
#include "core/util/kvSqlLiterals.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"

#include <functional>
#include <memory>

namespace kv {

namespace {

const QString kOwnChange = QStringLiteral("You cannot change your own group memberships or rights.");
const QString kRightNotHeld =
    QStringLiteral("You cannot grant, change or delete a right you do not hold in full.");
const QString kGroupHoldsMore =
    QStringLiteral("You cannot add members to a group that holds a right you do not hold in full.");
const QString kUserHoldsMore = QStringLiteral(
    "You cannot set the password of or delete a user who holds a right you do not hold in full.");
const QString kSystemValue = QStringLiteral("This is a system value. It cannot be deleted.");

// The quotes come from here, so the statement templates write a bare %s around which no quotes may
// be added.
QString Q(const QString& AValue) {
    return VarToQuotedSQL(AValue);
}

// Each "%s" of ATemplate is the one identifier AID.
QString WithId(const char* ATemplate, const QString& AID) {
    return QString::fromLatin1(ATemplate).replace(QStringLiteral("%s"), Q(AID));
}

// The data set is owned here and freed when the loop ends, so a visitor must copy what it wants to
// keep.
template <typename F> void ForEachRow(const QString& ASql, F AVisit) {
    std::unique_ptr<kvdata::DataSet> ds(DB()->CreateDataSet(ASql, false, true));
    ds->open();
    for (; !ds->eof(); ds->next())
        AVisit(*ds);
}

// IDs are trimmed and upper-cased so that they match as hash keys; whoever looks up a result of
// Marks needs the upper-case form.
QString Text(kvdata::DataSet& ADS, int AField) {
    return ADS.field(AField)->asString().trimmed().toUpper();
}

// Always returns false, so a caller can show the reason and report failure in one return
// statement.
bool Refuse(const QString& AWhy) {
    Prompt(AWhy, mtWarning, {mbOK});
    return false;
}

bool IsAdministrator() {
    return App()->IsAdmin();
}

bool IsSelf(const QString& AID) {
    return AID.compare(App()->GetUserID(), Qt::CaseInsensitive) == 0;
}

// The rights the logged-in user holds in full through his memberships, as a sub-query.
QString RightsHeldInFull() {
    // A right counts only if the membership is valid, the grant is valid and the grant is not
    // read-only. The text is meant to stand inside the NOT IN (...) of the two tests below.
    return Format(QStringLiteral("SELECT H.ugr_rigID FROM [_UsrGrpRights] H INNER JOIN [_Users2Groups] M ON "
                                 "H.ugr_usgID=M.u2g_usgID WHERE M.u2gUser_usgID=%s AND M.u2gValid<>0 AND "
                                 "H.ugrValid<>0 AND H.ugrReadOnly=0"),
                  {Q(App()->GetUserID())});
}

bool HoldsRightInFull(const QString& ARightID) {
    return App()->GetRightLevel(ARightID, false) == 2;
}

// Does the group hold (directly) a right the logged-in user lacks in full?
bool GroupHoldsMore(const QString& AGroupID) {
    // Read-only grants of the group count too: if group and user both hold a right read-only, that
    // right is missing from the sub-query, the count is 1 and the answer is true.
    return DB()->QueryInteger(
               Format(QStringLiteral("SELECT COUNT(*) FROM [_UsrGrpRights] WHERE ugr_usgID=%s AND "
                                     "ugrValid<>0 AND ugr_rigID NOT IN (%s)"),
                      {Q(AGroupID), RightsHeldInFull()})) > 0;
}

// Does the user hold (through any of his groups) a right the logged-in user lacks in full?
bool UserHoldsMore(const QString& AUserID) {
    // A right that reaches the user through two groups is counted twice, which does no harm
    // because only "more than none" matters.
    return DB()->QueryInteger(
               Format(QStringLiteral("SELECT COUNT(*) FROM [_UsrGrpRights] G INNER JOIN [_Users2Groups] M ON "
                                     "G.ugr_usgID=M.u2g_usgID WHERE M.u2gUser_usgID=%s AND M.u2gValid<>0 AND "
                                     "G.ugrValid<>0 AND G.ugr_rigID NOT IN (%s)"),
                      {Q(AUserID), RightsHeldInFull()})) > 0;
}

bool Exec(const QString& ASql) {
    return DB()->ExecSQL(ASql, false, false);
}

// Removes a row by the delete mode: physically, or marked invalid with its change time.
bool RemoveRow(const QString& ATable, const QString& APrefix, const QString& AWhere) {
    // APrefix builds the column names, so "ugr" gives ugrValid and ugrLastUpdated. AWhere goes in
    // unchanged and must already hold quoted values. After a soft removal the row still exists,
    // which is why the setters look for it before inserting.
    if (DB()->GetPhysicalDelete())
        return Exec(Format(QStringLiteral("DELETE FROM [%s] WHERE %s"), {ATable, AWhere}));
    return Exec(Format(QStringLiteral("UPDATE [%s] SET %sValid=0,%sLastUpdated=GETDATE() WHERE %s"),
                       {ATable, APrefix, APrefix, AWhere}));
}

bool Confirmed() {
    // With confirmation switched off this agrees without asking; otherwise only an explicit Yes
    // counts.
    if (!DB()->GetConfirmDelete()) return true;
    return Prompt(QStringLiteral("Do you want to delete this record?"), mtConfirmation, {mbYes, mbNo},
                  mbNo) == mrYes;
}

// The order matters. Public filters lose their owner first, so the later statements, which select
// by flt_usgID, reach only the private ones. Texts and columns go before the filters because their
// sub-queries still need the filter rows. The holder's own row goes last. Both sides of
// _Users2Groups are cleared, so one list serves groups and users.
const char* const kPhysicalCascade[] = {
    "DELETE FROM [_UsrGrpRights] WHERE ugr_usgID=%s",
    "DELETE FROM [_Users2Groups] WHERE u2g_usgID=%s",
    "DELETE FROM [_Users2Groups] WHERE u2gUser_usgID=%s",
    "DELETE FROM _PropertyStore WHERE pse_usgID=%s",
    "DELETE FROM [_UserDefValues] WHERE udv_usgID=%s",
    "DELETE FROM [_User2GridView] WHERE ugv_usgID=%s",
    "UPDATE [_Filters] SET flt_usgID=NULL,fltLastUpdated=GETDATE() WHERE flt_usgID=%s AND fltPublic<>0",
    "DELETE FROM [_LangText] WHERE lnt_obtID=16 AND lntObjectID IN (SELECT fltID FROM [_Filters] WHERE "
    "flt_usgID=%s)",
    "DELETE FROM _FiltersColumn WHERE flc_fltID IN (SELECT fltID FROM [_Filters] WHERE flt_usgID=%s)",
    "DELETE FROM [_Filters] WHERE flt_usgID=%s",
    "DELETE FROM [_UsersGroups] WHERE usgID=%s",
};

// Public filters are left valid and keep their owner here, since the row they point to remains in
// the table; hence the fltPublic=0 tests on filters and their columns.
const char* const kSoftCascade[] = {
    "UPDATE [_UsrGrpRights] SET ugrValid=0,ugrLastUpdated=GETDATE() WHERE ugr_usgID=%s",
    "UPDATE [_Users2Groups] SET u2gValid=0,u2gLastUpdated=GETDATE() WHERE u2g_usgID=%s",
    "UPDATE [_Users2Groups] SET u2gValid=0,u2gLastUpdated=GETDATE() WHERE u2gUser_usgID=%s",
    "UPDATE _PropertyStore SET pseValid=0,pseLastUpdated=GETDATE() WHERE pse_usgID=%s",
    "UPDATE [_User2GridView] SET ugvValid=0,ugvLastUpdated=GETDATE() WHERE ugv_usgID=%s",
    "UPDATE _FiltersColumn SET flcValid=0,flcLastUpdated=GETDATE() WHERE flc_fltID IN (SELECT fltID FROM "
    "[_Filters] WHERE flt_usgID=%s AND fltPublic=0)",
    "UPDATE [_Filters] SET fltValid=0,fltLastUpdated=GETDATE() WHERE flt_usgID=%s AND fltPublic=0",
    "UPDATE [_UsersGroups] SET usgValid = 0, usgLastUpdated = GETDATE() WHERE usgID=%s",
};

} // namespace

QHash<QString, Qt::CheckState> TkvRightsStore::Marks(TkvRightsTree ASubjectTree, const QString& AKey,
                                                     TkvRightsTree ATree, bool ACombined) {
    // An ID absent from the result has no mark. An empty result is also the answer when there is
    // no subject or when the subject's own tree is asked for.
    QHash<QString, Qt::CheckState> marks;
    if (ASubjectTree == rtNone || ATree == ASubjectTree || AKey.isEmpty()) return marks;
    const QString key = Q(AKey);
    const auto ticks = [&](const QString& ASql) {
        ForEachRow(ASql, [&](kvdata::DataSet& ADS) { marks.insert(Text(ADS, 0), Qt::Checked); });
    };
    const auto grants = [&](const QString& ASql) {
        ForEachRow(ASql, [&](kvdata::DataSet& ADS) {
            const Qt::CheckState state = ADS.field(1)->asBoolean() ? Qt::PartiallyChecked : Qt::Checked;
            // A missing entry is created as Unchecked, so the first row always sets it. With one
            // read-only and one full grant of the same right the result is Checked, whichever row
            // comes first.
            Qt::CheckState& mark = marks[Text(ADS, 0)];
            if (mark != Qt::Checked) mark = state; // a full grant wins over read-only ones
        });
    };
    if (ASubjectTree == rtRights) {
        // ATree is not consulted: holders may be groups or users, and both trees get the same set
        // of IDs. Read-only grants appear as plain ticks here.
        ticks(
            Format(QStringLiteral("SELECT ugr_usgID FROM [_UsrGrpRights] WHERE ugr_rigID=%s AND ugrValid<>0"),
                   {key}));
    } else if (ATree == rtUsers) {
        // The subject can only be a group at this point, because a right as subject and equal
        // trees were dealt with above.
        ticks(Format(
            QStringLiteral("SELECT u2gUser_usgID FROM [_Users2Groups] WHERE u2g_usgID=%s AND u2gValid<>0"),
            {key}));
    } else if (ATree == rtGroups) {
        ticks(Format(
            QStringLiteral("SELECT u2g_usgID FROM [_Users2Groups] WHERE u2gUser_usgID=%s AND u2gValid<>0"),
            {key}));
    } else if (ACombined && ASubjectTree == rtUsers) {
        // Joins the user's valid memberships to the grants of those groups, so one right may
        // arrive once per group; grants merges them.
        grants(Format(QStringLiteral("SELECT [_UsrGrpRights].ugr_rigID,[_UsrGrpRights].ugrReadOnly,"
                                     "[_UsrGrpRights].ugrValid FROM [_UsrGrpRights],[_Users2Groups] WHERE "
                                     "[_UsrGrpRights].ugr_usgID=[_Users2Groups].u2g_usgID AND "
                                     "[_Users2Groups].u2gUser_usgID=%s AND u2gValid <> 0 AND ugrValid <> 0"),
                      {key}));
    } else {
        // Grants written directly on the subject: a group, or a user when the combined view is
        // off.
        grants(
            Format(QStringLiteral("SELECT ugr_rigID,ugrReadOnly FROM [_UsrGrpRights] WHERE ugr_usgID=%s AND "
                                  "ugrValid<>0"),
                   {key}));
    }
    return marks;
}

bool TkvRightsStore::ChangeMark(TkvRightsTree ASubjectTree, const QString& AKey, TkvRightsTree ATree,
                                const QString& ANode, Qt::CheckState AState) {
    if (ASubjectTree == rtNone || ATree == ASubjectTree) return false;
    // With a right as subject the clicked node is the holder, so the two IDs swap places. The mark
    // has two states there, so PartiallyChecked is written as a full grant.
    if (ASubjectTree == rtRights)
        return SetGrant(ANode, AKey, AState == Qt::Unchecked ? Qt::Unchecked : Qt::Checked);
    if (ATree == rtRights) return SetGrant(AKey, ANode, AState);
    const bool member = AState != Qt::Unchecked;
    // SetMembership wants the group first, whichever of the two trees holds the subject.
    return ASubjectTree == rtGroups ? SetMembership(AKey, ANode, member) : SetMembership(ANode, AKey, member);
}

// Without administrator status nobody changes his own memberships, and adding is refused if the
// group holds more than the caller. Removing someone else skips that second test.
bool TkvRightsStore::SetMembership(const QString& AGroupID, const QString& AUserID, bool AMember) {
    if (!IsAdministrator()) {
        if (IsSelf(AUserID)) return Refuse(kOwnChange);
        if (AMember && GroupHoldsMore(AGroupID)) return Refuse(kGroupHoldsMore);
    }
    const QString where =
        Format(QStringLiteral("u2g_usgID=%s AND u2gUser_usgID=%s"), {Q(AGroupID), Q(AUserID)});
    if (!AMember) return RemoveRow(QStringLiteral("_Users2Groups"), QStringLiteral("u2g"), where);
    // The count ignores u2gValid on purpose: a softly removed membership is found and made valid
    // again instead of being inserted a second time.
    if (DB()->QueryInteger(Format(QStringLiteral("SELECT COUNT(*) FROM [_Users2Groups] WHERE %s"), {where})) >
        0)
        return Exec(
            Format(QStringLiteral("UPDATE [_Users2Groups] SET u2gValid=1,u2gLastUpdated=GETDATE() WHERE %s"),
                   {where}));
    return Exec(
        Format(QStringLiteral("INSERT INTO [_Users2Groups] (u2g_usgID,u2gUser_usgID,u2gValid,u2gLastUpdated) "
                              "VALUES (%s,%s,1,GETDATE())"),
               {Q(AGroupID), Q(AUserID)}));
}

// AHolderID may be a group or a user. Callers who are not administrators need the right in full
// for revoking as well as for granting.
bool TkvRightsStore::SetGrant(const QString& AHolderID, const QString& ARightID, Qt::CheckState AState) {
    if (!IsAdministrator()) {
        if (IsSelf(AHolderID)) return Refuse(kOwnChange);
        if (!HoldsRightInFull(ARightID)) return Refuse(kRightNotHeld);
    }
    const QString where =
        Format(QStringLiteral("ugr_usgID=%s AND ugr_rigID=%s"), {Q(AHolderID), Q(ARightID)});
    if (AState == Qt::Unchecked)
        return RemoveRow(QStringLiteral("_UsrGrpRights"), QStringLiteral("ugr"), where);
    // Checked gives 0 and PartiallyChecked gives 1; Unchecked has already left through RemoveRow.
    const int readOnly = AState == Qt::PartiallyChecked ? 1 : 0;
    // Invalid rows are counted too. A full grant that was softly revoked and is now set to
    // PartiallyChecked becomes the same row with ugrValid=1 and ugrReadOnly=1.
    if (DB()->QueryInteger(Format(QStringLiteral("SELECT COUNT(*) FROM [_UsrGrpRights] WHERE %s"), {where})) >
        0)
        return Exec(Format(
            QStringLiteral(
                "UPDATE [_UsrGrpRights] SET ugrReadOnly=%d,ugrValid=1,ugrLastUpdated=GETDATE() WHERE %s"),
            {readOnly, where}));
    return Exec(Format(QStringLiteral("INSERT INTO [_UsrGrpRights] (ugr_usgID,ugr_rigID,ugrReadOnly,ugrValid,"
                                      "ugrLastUpdated) VALUES (%s,%s,%d,1,GETDATE())"),
                       {Q(AHolderID), Q(ARightID), readOnly}));
}

// True for a right of type 3, or of type 2 directly below one of type 3; a type 2 right below
// another type 2 gives false. The left join keeps rights that have no parent in the query.
bool TkvRightsStore::IsThreeState(const QString& ARightID) {
    return DB()->QueryInteger(
               Format(QStringLiteral("SELECT COUNT(*) FROM [_RightObjects] R LEFT JOIN [_RightObjects] P ON "
                                     "P.rigID=R.rigParent_rigID WHERE R.rigID=%s AND (R.rig_obtID=3 OR "
                                     "(R.rig_obtID=2 AND P.rig_obtID=3))"),
                      {Q(ARightID)})) > 0;
}

// Setting the flag spreads down to all descendants, clearing it climbs to all ancestors. With A
// over B over C, setting B changes B and C, while clearing B changes B and A. Returns the changed
// IDs in upper case, or an empty list when refused or not written.
QStringList TkvRightsStore::SetAdminFlag(const QString& ARightID, bool AAdmin) {
    if (!IsAdministrator()) {
        Refuse(kRightNotHeld);
        return {};
    }
    QHash<QString, QString> parentOf;
    QHash<QString, QStringList> childrenOf;
    ForEachRow(QStringLiteral("SELECT rigID,rigParent_rigID FROM [_RightObjects] WHERE rigValid<>0"),
               [&](kvdata::DataSet& ADS) {
                   const QString id = Text(ADS, 0), parent = Text(ADS, 1);
                   parentOf.insert(id, parent);
                   childrenOf[parent] << id;
               });
    const QString start = ARightID.trimmed().toUpper();
    QStringList chain;
    if (AAdmin) {
        // The right, then each child followed by its own subtree.
        std::function<void(const QString&)> down = [&](const QString& AID) {
            // Added before descending, so the contains test below also stops a loop in the parent
            // links.
            chain << AID;
            for (const QString& child : childrenOf.value(AID))
                if (!chain.contains(child)) down(child);
        };
        down(start);
    } else {
        // Ends at a right without a parent, at a parent that is not among the valid rows, or on
        // meeting an ID again.
        for (QString id = start; !id.isEmpty() && !chain.contains(id); id = parentOf.value(id))
            chain << id;
    }
    // The whole chain is written in one transaction; the first failing statement returns false and
    // the caller gets an empty list.
    const bool written = DB()->RunInTransaction([&] {
        for (const QString& id : chain)
            if (!Exec(Format(
                    QStringLiteral(
                        "UPDATE _RightObjects SET rigAdmin=%d,rigLastUpdated=GETDATE() WHERE rigID=%s"),
                    {AAdmin ? 1 : 0, Q(id)})))
                return false;
        return true;
    });
    return written ? chain : QStringList();
}

// The order decides. A system administrator may edit anyone else, but his own row goes on through
// the later tests. The row kvSysAdminID is then closed, a user flagged usgAdmin is open only to
// himself, and other users are open.
bool TkvRightsStore::CanEditUser(const QString& AUserID) {
    if (AUserID.isEmpty()) return false;
    if (App()->IsSysAdmin() && !IsSelf(AUserID)) return true;
    if (AUserID.compare(kvSysAdminID, Qt::CaseInsensitive) == 0) return false;
    if (DB()->QueryBoolean(
            Format(QStringLiteral("SELECT usgAdmin FROM [_UsersGroups] WHERE usgID=%s"), {Q(AUserID)})))
        return IsSelf(AUserID);
    return true;
}

// Unlike editing, deleting oneself is ruled out first, even for a system administrator.
bool TkvRightsStore::CanDeleteUser(const QString& AUserID) {
    if (AUserID.isEmpty() || IsSelf(AUserID)) return false;
    if (App()->IsSysAdmin()) return true;
    if (AUserID.compare(kvSysAdminID, Qt::CaseInsensitive) == 0) return false;
    return !DB()->QueryBoolean(
        Format(QStringLiteral("SELECT usgAdmin FROM [_UsersGroups] WHERE usgID=%s"), {Q(AUserID)}));
}

// An empty string means the password may be set. The text is returned, not shown, so prompting is
// left to the caller.
QString TkvRightsStore::PasswordRefusal(const QString& AUserID) {
    if (IsAdministrator() || !UserHoldsMore(AUserID)) return QString();
    return kUserHoldsMore;
}

const QString& TkvRightsStore::DefaultGroupID() {
    static const QString id = QStringLiteral("3EF2562327A846F597B1104824A5417E");
    return id;
}

// Applies the group test of SetMembership to the default group before any user exists; empty means
// no objection.
QString TkvRightsStore::NewUserRefusal() {
    if (IsAdministrator() || !GroupHoldsMore(DefaultGroupID())) return QString();
    return kGroupHoldsMore;
}

// All refusals come before the confirmation, so nobody is asked about a deletion that would then
// be turned down. Only usgType 1 is treated as a user; other types skip the user tests.
bool TkvRightsStore::DeleteHolder(const QString& AID) {
    const bool isUser =
        DB()->QueryInteger(
            Format(QStringLiteral("SELECT usgType FROM [_UsersGroups] WHERE usgID=%s"), {Q(AID)})) == 1;
    if (isUser && !CanDeleteUser(AID)) return false;
    if (DB()->QueryBoolean(
            Format(QStringLiteral("SELECT usgSystem FROM [_UsersGroups] WHERE usgID=%s"), {Q(AID)})))
        return Refuse(kSystemValue);
    if (isUser && !IsAdministrator() && UserHoldsMore(AID)) return Refuse(kUserHoldsMore);
    if (!Confirmed()) return false;
    // Read once before the transaction, so a single cascade runs from start to end.
    const bool physical = DB()->GetPhysicalDelete();
    return DB()->RunInTransaction([&] {
        if (physical) {
            for (const char* statement : kPhysicalCascade)
                if (!Exec(WithId(statement, AID))) return false;
        } else {
            for (const char* statement : kSoftCascade)
                if (!Exec(WithId(statement, AID))) return false;
        }
        return true;
    });
}

// System rights are refused to administrators as well. Dependent rows are not handled here; the
// removal is left to DeleteRightObject.
bool TkvRightsStore::DeleteRight(const QString& ARightID) {
    if (DB()->QueryBoolean(
            Format(QStringLiteral("SELECT rigSystem FROM [_RightObjects] WHERE rigID=%s"), {Q(ARightID)})))
        return Refuse(kSystemValue);
    if (!IsAdministrator() && !HoldsRightInFull(ARightID)) return Refuse(kRightNotHeld);
    if (!Confirmed()) return false;
    return DB()->DeleteRightObject(ARightID);
}

} // namespace kv
