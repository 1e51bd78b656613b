#pragma once
// The rows of `_Actions` as the actions window writes them: the name rules, the 108 shortcut
// choices and the shortcut text of a key (the text the main window reads back with
// QKeySequence::fromString), an action saved with its texts and, when new, with its right object
// in one transaction, and an action deleted with its menu entries and its right.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace kv {

// One action as the window edits it; the caption and the hint are its texts in the user's language.
struct TkvActionRow {
    QString ID; // empty until saved
    QString Name;
    QString Caption;
    QString Hint;
    int Group = 1; // 1 menus, 2 form tool bars, 3 special actions, 4 popup menu
    int Type = 2;  // 1 submenu, 2 standard, 3 standard MDI, 5 form, 6 external
    QString ExtInfo;
    QString HotKey;
    QByteArray Icon; // PNG; empty for none
    bool Favorities = false;
    bool System = false;
    QString Owner;       // the object group's name, as read
    QString LastUpdated; // as read
};

class TkvActionsStore {
public:
    // A letter or "_" first, then letters, digits or "_".
    static bool IsValidName(const QString& AName);
    // The shortcut choices in their fixed order (108 entries).
    static QStringList HotKeyChoices();
    // The shortcut text of AKey with AModifiers; empty for Backspace, Enter, the arrows and
    // Delete pressed without a modifier, and for a modifier key alone.
    static QString HotKeyText(int AKey, Qt::KeyboardModifiers AModifiers);
    // The icon of an image file as it is stored (PNG, at most 16 by 16 pixels kept as they are,
    // larger ones scaled down); empty when the file holds no image Qt reads.
    static QByteArray IconFromFile(const QString& AFileName);

    // The valid actions of AGroups with a text in the user's language, by name.
    static QList<TkvActionRow> Load(const QList<int>& AGroups);
    // Writes ARow (a new one gets its id, the user's object group and a right object of type 6
    // under the actions' parent right, all in one transaction). Raises "Invalid Action name!" or
    // "Duplicated Action name!" and writes nothing; group 3 makes a system action.
    static void Save(TkvActionRow& ARow);
    // Deletes the action, its menu entries and its right object in one transaction, after the
    // question; a system action is refused with its message. False when nothing was deleted.
    static bool Delete(const QString& AID);
};

} // namespace kv
