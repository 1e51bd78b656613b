/*
 * Reads the catalogue without changing it, as a list of all items or as one source row with typed
 * values, and returns SQL NULL as an invalid QVariant, distinct from empty text.
 */
#include "schema/routines/CatalogueRoutines.h"
#include "schema/routines/NativeQuery.h"
#include "schema/routines/RoutineValues.h"
#include <QStringList>

namespace schema::routines {

// The language test stands in the join and not in a WHERE, which would drop items without a name.
// Of several default languages the lowest lngID is used; with none, all names are NULL. catId as
// second sort key fixes the order of items with equal codes.
Rows getCatItemList(sqlite3* db, const Args&) {
    KeptQuery q(
        db, "SELECT C.catId, C.catUserCode, C.catCode, C.catCode2, L.lntShortText FROM CatalogueItem C"
            " LEFT JOIN _LangText L ON L.lntObjectID=C.catId AND L.lnt_obtID=?1"
            " AND L.lnt_lngID=(SELECT lngID FROM _Language WHERE lngDefaultLang<>0 ORDER BY lngID LIMIT 1)"
            " ORDER BY C.catCode, C.catId");
    q->bind(1, kCatalogueItemTexts);
    Rows rows;
    auto value = [&q](int col) { return q->isNull(col) ? QVariant() : QVariant(q->text(col)); };
    while (q->next())
        rows.push_back({q->text(0), value(1), value(2), value(3), value(4)});
    return rows;
}

Rows getCatSourceRow(sqlite3* db, const Args& a) {
    const QString source = textArg(a.value(0)).trimmed();
    if (source.isEmpty()) return {};
    QStringList columns;
    for (const char* c : kCatalogueSourceColumns)
        columns << QLatin1String(c);
    KeptQuery q(
        db,
        QStringLiteral("SELECT %1 FROM CatalogueSource WHERE catsrcId=?1").arg(columns.join(u',')).toUtf8());
    if (!q->bind(1, source).next()) return {};
    QVector<QVariant> row;
    for (int i = 0; i < columns.size(); ++i) {
        // SQLite stores a type with each value and not per column, so it is asked value by value.
        if (q->isNull(i))
            row << QVariant();
        else if (sqlite3_column_type(q->get(), i) == SQLITE_INTEGER)
            row << QVariant(q->integer(i));
        else if (sqlite3_column_type(q->get(), i) == SQLITE_FLOAT)
            row << QVariant(q->real(i));
        else
            row << QVariant(q->text(i));
    }
    return {row};
}

} // namespace schema::routines
