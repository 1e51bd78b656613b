/*
 * Reads one level of an action tree with a single query and copies it into plain rows; a caller
 * gets the levels below by passing a row's ID as the next parent.
 */
#include "shell/kvActionTree.h"

#include "core/util/kvFormat.h"
#include "core/util/kvSqlLiterals.h"
#include "shell/kvDataRead.h"

namespace kv {

std::vector<TkvActionTreeRow> ReadActionTreeRows(int AGroup, const QString& AParentID) {
    // The top level needs IS NULL, as a comparison with = matches no NULL parent in SQL.
    const QString parent =
        AParentID.isEmpty() ? QStringLiteral(" IS NULL") : QStringLiteral("=") + VarToQuotedSQL(AParentID);
    // The validity conditions sit inside the joined subquery, so a row with an invalid or system
    // action stays, with an empty name. It is not a separator, because that flag tests the row's
    // own acs_actID.
    auto ds = OpenReadOnly(Format(
        QStringLiteral("SELECT S.acsID,A.actType,A.actName,(CASE WHEN S.acs_actID IS NULL THEN 1 ELSE 0 END) "
                       "AS IsSeparator FROM _ActionStruct S LEFT JOIN (SELECT * FROM _Actions WHERE "
                       "actValid<>0 AND (actSystem=0 OR actSystem IS NULL)) A ON S.acs_actID=A.actID WHERE "
                       "S.acsParent_acsID%s AND S.acsGroup=%d AND acsValid<>0 ORDER BY S.acsPosition"),
        {parent, AGroup}));
    std::vector<TkvActionTreeRow> rows;
    for (ds->first(); !ds->eof(); ds->next())
        rows.push_back({FieldText(*ds, "acsID"), FieldText(*ds, "actName").trimmed(),
                        FieldValue(*ds, "actType").toInt(), FieldIsSet(*ds, "IsSeparator")});
    return rows;
}

} // namespace kv
