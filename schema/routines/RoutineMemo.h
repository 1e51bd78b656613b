#pragma once
// What the routines remember on a connection between calls: settings valid today,
// the path parts of tree items, whole paths of positions and the position of an
// item in a structure on a day. Kept while the day stays, no other connection
// changes the database and this connection changes none of the tables they are read
// from (its writes to other tables, such as documents, keep them); inside a
// transaction everything is read afresh and not kept, since a rollback takes back
// changes without a trace in the change counters.
#include "schema/routines/KeyedTexts.h"
#include "schema/routines/TextMemo.h"
#include <QDate>
#include <QHash>
#include <QSet>
#include <QString>
#include <QVariant>
#include <vector>

struct sqlite3;

namespace schema::routines {

struct RoutineMemo {
    qint64 changes = -1;                 // this connection's count of changed rows when last checked
    qint64 dataVersion = -1;             // the count of other connections' commits
    qint64 fileVersion = -1;             // the file's count of commits by any connection (-1: unknown)
    qint64 dayStartMs = 0, dayEndMs = 0; // the local day the memo holds, in ms since the epoch
    // Rows this connection changed since the last check, told by its update hook: in tables
    // the memo does not read, and whether any in a table it reads.
    qint64 otherTableRows = 0;
    bool readTableChanged = false;
    QHash<qint64, QVariant> texts, numbers; // settings of group 0 by code
    TextMemo parts;                         // path part by text type, language, form and item
    TextMemo paths;     // whole path (null: none) by text type, language, form and position
    TextMemo positions; // position (null: none) by item, structure and day
    TextMemo items;     // item of a position found by the above, as stored

    // A list that names many positions reads them and their names one by one, each a search
    // in a large file; past `readWholeAfter()` such reads the rest of the structure and of the
    // kind of names is read whole, in one pass over adjacent index pages. A key not found in
    // what was read whole is read by key as before (a key written in another case, say).
    KeyedTexts treeRows;                   // position -> its item and parent (none: a top position)
    QSet<qint64> wholeStructures;          // structures read whole into treeRows
    QHash<QString, KeyedTexts> wholeNames; // part prefix -> object -> shortcut and name
    int positionsReadByKey = 0;            // since the last structure read whole
    int namesReadByKey = 0;                // since the last kind of names read whole

    // A form of path asked for (text type, language, form asked), with the settings it was
    // read with, and the paths made of positions read whole: by their row in treeRows (a
    // null QString: not made yet), found with the position's row instead of by a key text.
    struct PathForm {
        qint64 textType = 0, language = 0, form = 0;
        bool shortNames = false;
        QString prefix;    // tells the form apart in the part and path memos
        QString separator; // between the parts
        std::vector<QString> wholePaths;
    };
    std::vector<PathForm> pathForms;

    // Inserts into one of the memos, emptying it first when it holds a plant's worth.
    static void keep(TextMemo& memo, QStringView key, const QString& value) {
        constexpr int kMaxEntries = 500000; // a bound for plants beyond any known size
        if (memo.size() >= kMaxEntries) memo.clear();
        memo.insert(key, value);
    }
};

// How many positions (or names) a connection reads by key before it reads the rest of their
// structure (or kind) whole; changed by tests only.
int& readWholeAfter();

// The memo of the connection, current as of now (emptied when the database or the
// day changed); a scratch memo emptied at every call inside a transaction.
RoutineMemo& routineMemo(sqlite3* db);

} // namespace schema::routines
