#pragma once
// The writes of the rights manager and the rules that guard them: memberships, grants, the
// administrative flag of a right with its propagation through the tree, who may edit or delete
// whom, and the deletes of users, groups and rights. Every change is written at once; a refusal
// shows why (through the prompter) and writes nothing.
//
// A user who is no administrator but may open the manager (a delegate) keeps the manager's view,
// within these limits: he never changes his own memberships or grants, never changes a grant of or
// deletes a right he does not hold in full, never adds a member to a group that holds such a
// right, and never sets a password for or deletes a user who holds one. A new user joins the
// default group, so a delegate makes none while that group holds such a right.
#include <QHash>
#include <QString>
#include <QStringList>

namespace kv {

// The three trees of the manager; the subject is the focused node of one of them.
enum TkvRightsTree { rtNone = 0, rtGroups = 1, rtUsers = 2, rtRights = 3 };

class TkvRightsStore {
public:
    // The marks of ATree for the subject AKey of ASubjectTree (keys in upper case); the combined
    // view reads a user's rights through every group he is a member of (the full grant wins).
    static QHash<QString, Qt::CheckState> Marks(TkvRightsTree ASubjectTree, const QString& AKey,
                                                TkvRightsTree ATree, bool ACombined);

    // A mark of ANode in ATree changed to AState while AKey of ASubjectTree is the subject: the
    // membership or grant it stands for is written. False when refused or failed.
    static bool ChangeMark(TkvRightsTree ASubjectTree, const QString& AKey, TkvRightsTree ATree,
                           const QString& ANode, Qt::CheckState AState);
    static bool SetMembership(const QString& AGroupID, const QString& AUserID, bool AMember);
    // Checked: a full grant; partly checked: read-only; unchecked: revoked.
    static bool SetGrant(const QString& AHolderID, const QString& ARightID, Qt::CheckState AState);

    // Form rights and generic rights under a form right offer a read-only grant.
    static bool IsThreeState(const QString& ARightID);

    // Sets or clears the administrative flag (administrators only): set on the right and every
    // right below it, cleared on the right and every right above it, in one transaction. The
    // rights whose flag was written, in tree order; empty when refused or failed.
    static QStringList SetAdminFlag(const QString& ARightID, bool AAdmin);

    // May the logged-in user edit or delete the user AUserID (the manager's rules)?
    static bool CanEditUser(const QString& AUserID);
    static bool CanDeleteUser(const QString& AUserID);
    // A delegate may not set the password of a user who holds a right he lacks: the refusal text,
    // empty when he may.
    static QString PasswordRefusal(const QString& AUserID);
    // Every new user joins this group.
    static const QString& DefaultGroupID();
    // A delegate may not make a user who would get, through the default group, a right he lacks:
    // the refusal text, empty when he may.
    static QString NewUserRefusal();

    // Deletes a group or a user with everything that belongs to it, by the delete mode, after the
    // question; the whole cascade or nothing. False when refused, declined or failed.
    static bool DeleteHolder(const QString& AID);
    // Deletes a right object (its grants; its children go to the root right).
    static bool DeleteRight(const QString& ARightID);
};

} // namespace kv
