#include "schema/routines/CatalogueRoutines.h"
#include "schema/routines/NativeQuery.h"

namespace schema::routines {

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

} // namespace schema::routines
