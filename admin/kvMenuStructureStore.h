#pragma once
// The rows of `_ActionStruct` as the menu-structure window writes them: one tree of entries per
// menu or tool bar (an action or a separator each), ordered by position among their siblings.
// Entries are added at the end of a level, removed with everything below them, and moved by drag
// and drop; a move renumbers its levels in one transaction, and any failing write undoes it all.
#include <QList>
#include <QString>

namespace kv {

struct TkvMenuEntry {
    QString ID;
    QString Parent;   // empty at the top
    QString ActionID; // empty for a separator
    QString ActionName;
    QString Caption;
    QString Owner;
    int ActionType = 0; // 0 for a separator
    int Position = 0;
};

class TkvMenuStructureStore {
public:
    // The action groups offered for a menu group (1 to 7).
    static QList<int> OfferedActionGroups(int AMenuGroup);
    // The valid entries of AGroup below AParent (empty: the top), by position as a number.
    static QList<TkvMenuEntry> Children(int AGroup, const QString& AParent);
    // A new entry at APosition below AParent; AActionID empty for a separator. Its id, or empty
    // when the insert failed (the error was shown).
    static QString Add(int AGroup, const QString& AParent, int APosition, const QString& AActionID);
    // Removes the entry and everything below it, bottom-up, by the delete mode, in one transaction.
    static bool DeleteSubtree(int AGroup, const QString& AID);
    // Is ANode ADragged itself or below it?
    static bool IsWithin(int AGroup, const QString& ADragged, const QString& ANode);
    // Drops ADragged onto AAttach: renumbers the level(s) and moves the entry (with its subtree)
    // to AAttach's level. False when refused (onto itself or below itself) or when a write
    // failed; then nothing changed.
    static bool Move(int AGroup, const QString& ADragged, const QString& AAttach);
};

} // namespace kv
