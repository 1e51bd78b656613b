#pragma once
// The statements of the task frequency editor. A position counts on every day of its validity,
// the last included: "today" is compared as a day (from before tomorrow, to from today on), never
// as the current time against a midnight end.
#include <QString>

namespace kv::cirfsql {

inline const QString FrequencySql = QStringLiteral("SELECT * FROM CirFrequency WHERE cirfId=%s");

// The nodes that can drive a frequency: placed in the primary structure today, other than the
// task itself (%0 language, %1 path type, %2 the task quoted, %3 tomorrow, %4 today), whose
// catalogue item takes what one of the MeterList conditions asks (the condition, then
// MeterListTail). The nodes are found from their items (a few thousand take readings or
// measurements) and not from the structure's positions (every node of the plant, each looked up
// twice); grouped by key, they come in the order of the structure's index, so its pages and the
// paths' rows are met one after another (listed in their items' order the same reads were about
// a tenth slower on a large plant). The key listed is the node's own, in the letter case it holds
// it in; the path is that of the position the join found (a node has one primary position on a
// day).
inline const QString MeterListHead = QStringLiteral(
    "SELECT M.cirId,dbo.GetCirPath(e2eID,%0:d,%1:d) AS CirPath FROM EI2EI INNER JOIN (SELECT cirId FROM "
    "CatItemRole WHERE cirId<>%2:s AND cir_catId IN (SELECT catId FROM CatalogueItem WHERE ");
inline const QString MeterListTail = QStringLiteral(
    ") GROUP BY cirId) M ON e2e_eitID=M.cirId WHERE e2e_esuID=45001 AND e2eFrom<%0:s AND e2eTo>=%1:s");
inline const QString MeterListAny = QStringLiteral("catIsMetricsReadings=1 OR catIsMeasurement=1");
inline const QString MeterListReadings = QStringLiteral("catIsMetricsReadings=1");
inline const QString MeterListMeasurements = QStringLiteral("catIsMeasurement=1");

inline const QString CalendarCountSql =
    QStringLiteral("SELECT COUNT(*) FROM CirFrequency WHERE cirf_cirId=%0:s AND cirfType IN(1,2,4) AND "
                   "cirfId<>%1:s");
inline const QString TaskOfFrequencySql =
    QStringLiteral("SELECT cirf_cirId FROM CirFrequency WHERE cirfId=%s");
inline const QString MeterOnPathSql = QStringLiteral(
    "SELECT COUNT(*) FROM EntityReferences WHERE "
    "erefTop_eitId=dbo.GetCirFromE2e(dbo.GetParentForCir(dbo.GetE2eFromCir(%s,GETDATE()),0,0)) AND "
    "eref_eitId=%s AND eref_esuID=45001");
inline const QString MeterUnitSql = QStringLiteral(
    "SELECT lntShortCut FROM CatItemRole INNER JOIN CatalogueItem ON cir_catId=catId LEFT JOIN Uom ON "
    "catMetricsReadings_uomId=uomId LEFT JOIN _LangText ON uomLangTextId=lntObjectID AND lnt_obtID=109 AND "
    "lnt_lngID=%1:d WHERE cirId=%0:s");
inline const QString DeleteSql = QStringLiteral("DELETE FROM CirFrequency WHERE cirfId=%s");

inline const QString UnitListSql =
    QStringLiteral("SELECT U.uomId,L.lntShortCut,L.lntShortText FROM UOM U INNER JOIN _LangText L ON "
                   "U.uomLangTextId=L.lntObjectID WHERE L.lnt_obtID=109 AND L.lnt_lngID=%d");
inline const QString UnitChoiceSql =
    QStringLiteral("SELECT U.uomId,L.lntShortCut,L.lntShortText FROM UOM U INNER JOIN _LangText L ON "
                   "U.uomLangTextId=L.lntObjectID WHERE L.lnt_obtID=109 AND L.lnt_lngID=%d AND EXISTS "
                   "(SELECT * FROM Uom2UomStandType S WHERE S.uom2uomst_uomId=U.uomId AND "
                   "S.uom2uomst_uomstId=%d)");

} // namespace kv::cirfsql

namespace kv {

// The meter-node list of a task (ATaskSql a quoted key, or NULL): AFilter one of the MeterList
// conditions on the node's catalogue item. Today is the client's day.
QString CirFrequencyMeterListSql(int ALangID, int APathType, const QString& ATaskSql, const QString& AFilter);

} // namespace kv
