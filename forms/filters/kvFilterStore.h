#pragma once
// Saved filters in the database: listing, reading, saving, copying and deleting them. Every
// write runs in one transaction and either stores all of its statements or none.
#include "core/interfaces/kvFixedKeys.h"
#include "forms/filters/kvFilterCondition.h"

#include <QHash>
#include <QList>
#include <QString>

namespace kv {
class IkvDB;
class IkvApp;
} // namespace kv

namespace kv::filters {

// _LangText object type of filter names.
inline const QString kFilterNameType = QStringLiteral("16");

struct SavedFilter {
    QString ID;
    QString ObjectID;
    int Type = 1; // 1 form filter, 2 report filter
    QString UserID;
    bool Public = false;
    bool Default = false;
    QString Condition;
    QString OwnerGroup;
    QString Name;
    QString DisplayName() const { return Default ? QLatin1Char('*') + Name : Name; }
};

class FilterStore {
public:
    FilterStore(IkvDB* ADB, IkvApp* AApp);

    // The filters of an object the current user may see, in list order (names in the current
    // language only).
    QList<SavedFilter> LoadFilters(const QString& AObjectID);
    // The valid rows of a filter by row number, and its names by language.
    QList<FilterRow> LoadRows(const QString& AFilterID, QHash<int, QString>* ANames = nullptr);

    // Writes the filter, its names and rows (rows left out of ARows are removed; rows of other
    // filters are never touched). New rows get their identifiers. False with AError set when the
    // condition is too long, the user may not store a phrase in a public filter, or a statement
    // fails; nothing is then written.
    bool Save(SavedFilter& AFilter, QList<FilterRow>& ARows, const QHash<int, QString>& ANames,
              QString* AError);
    // Copies a filter with its names (" Copy" appended) and rows into ANewID: never a default,
    // owned by the copying user's group. All or nothing.
    bool Copy(const QString& ASourceID, QString& ANewID, QString* AError);
    // Deletes a filter with its rows and list entry (soft or physical by the database setting).
    bool Remove(const QString& AFilterID, QString* AError);

    // Whether the current user may store the rows in a filter with the given public flag.
    bool MayStorePhrases(bool APublic, const QList<FilterRow>& ARows);

private:
    bool Exec(const QString& ASQL);
    bool InTransaction(const std::function<void()>& AWork, QString* AError);

    IkvDB* m_db;
    IkvApp* m_app;
};

} // namespace kv::filters
