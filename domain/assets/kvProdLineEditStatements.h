#pragma once
// The statements of the production-line node editor, in the framework's format syntax: keys and
// texts enter them only as quoted literals, dates as the dialect's literals.
#include <QString>

namespace kv::prodlinesql {

inline const QString PositionSql =
    QStringLiteral("SELECT "
                   "EE.*,C.*,E.*,L.*,CC.cc_cistId,CI.cat_ciutID,CI.cat_catgID,CI.catDefault_uomId,Rep.DocNo "
                   "AS RepDocNo,Ord.DocNo AS OrdDocNo,Rep.LastDate AS RepLastDate,Ord.LastDate AS "
                   "OrdLastDate,CASE WHEN ISNULL(cirfFrequency,0)<>0 THEN ABS(cirfVariance / cirfFrequency) "
                   "END AS Recurrence FROM EI2EI EE INNER JOIN CatItemRole C ON EE.e2e_eitId=C.cirId INNER "
                   "JOIN EntityItem E ON E.eitId=C.cirId INNER JOIN _LangText L ON C.cirId=L.lntObjectID AND "
                   "L.lnt_obtID=112 AND L.lnt_lngID=%1:d INNER JOIN CatComponent CC ON C.cir_ccId=CC.ccId "
                   "INNER JOIN EntityStruct ES ON EE.e2e_esuID=ES.esuID LEFT JOIN CatalogueItem CI ON "
                   "C.cir_catID=CI.catID OUTER APPLY(SELECT TOP 1 trADate + dbo.kv_timeof(trATime) AS "
                   "LastDate,trADocNo AS DocNo  FROM Transactions  WHERE tr_ttId IN (303001, 303010) AND "
                   "tr_cirId = cirId  ORDER BY trADate + dbo.kv_timeof(trATime) DESC) Rep OUTER APPLY(SELECT "
                   "TOP 1 trBDate + dbo.kv_timeof(trBTime) AS LastDate,trADocNo AS DocNo  FROM Transactions  "
                   "WHERE tr_ttId IN (302001, 302010) AND tr_cirId = cirId  ORDER BY trBDate + "
                   "dbo.kv_timeof(trBTime) DESC) Ord OUTER APPLY(SELECT TOP 1 * FROM "
                   "dbo.GetCirVariance(C.cirId,NULL,NULL,0,%1:d) WHERE cirfType IN(1,2,4)) F WHERE "
                   "ES.esuGroup=450 AND EE.e2eID=%0:s");
inline const QString NodeSql =
    QStringLiteral("SELECT C.*,E.*,L.* FROM CatItemRole C INNER JOIN EntityItem E ON C.cirId=E.eitID INNER "
                   "JOIN _LangText L ON C.cirId=L.lntObjectID AND L.lnt_obtID=112 AND L.lnt_lngID=%d WHERE "
                   "C.cirId=%s");
inline const QString StructureSql =
    QStringLiteral("SELECT csPrimary,cs_cstId FROM CatStructure WHERE csID=%s");
inline const QString PositionItemSql =
    QStringLiteral("SELECT cirId,cir_ccId FROM EI2EI INNER JOIN CatItemRole ON e2e_eitId=cirId WHERE "
                   "e2eID=%s");
inline const QString ParentSql =
    QStringLiteral("SELECT cir_ccId,cirId,dbo.IsCirReadOnly(C.cirId,%1:s,%2:s) AS IsReadOnly FROM EI2EI  "
                   "LEFT JOIN CatItemRole C ON e2e_eitId=C.cirId  LEFT JOIN CatalogueItem CI ON "
                   "C.cir_catID=CI.catID WHERE e2eID=%0:s");
inline const QString ParentValiditySql = QStringLiteral("SELECT e2eFrom,e2eTo FROM EI2EI WHERE e2eID=%s");
inline const QString HasQuantitySql =
    QStringLiteral("SELECT 1 FROM CatComponent WHERE ccId=%s AND ccIsCatQuantity=1");
inline const QString CatalogueBoundSql =
    QStringLiteral("SELECT COUNT(*) FROM CatItemRole WHERE cir_catId IS NOT NULL AND cirId=%s");
inline const QString PrimaryBindsSql =
    QStringLiteral("SELECT COUNT(*) FROM CatComponent2CatStructure C2S INNER JOIN CatStructure CS ON "
                   "C2S.cc2cs_csId=CS.csId WHERE CS.csPrimary=1 AND C2S.cc2cs_ccId=%s AND CS.cs_cstId=%s");
inline const QString ParentPathSql = QStringLiteral("SELECT dbo.GetCirPath(%0:s,%1:d,2) AS LongPath");
inline const QString ComponentChoiceSql =
    QStringLiteral("SELECT ccId,lntShortCut,lntShortText,cistListFormName,ccIsVariant,cc_cistId FROM "
                   "CatComponent CC INNER JOIN CatItemStandType ON cc_cistId=cistId INNER JOIN "
                   "CatComponentRule CCR ON CC.ccId=CCR.ccrInferior_ccId INNER JOIN "
                   "CatComponent2CatStructure C2S ON CC.ccId=C2S.cc2cs_ccId INNER JOIN _LangText LT ON "
                   "CC.ccLangTextId=LT.lntObjectID  WHERE CCR.ccrSuperior_ccId %s AND CCR.ccr_csId=%s AND "
                   "C2S.cc2cs_csId=%s AND LT.lnt_obtID=100 AND LT.lnt_lngID=%d");
inline const QString ComponentListSql =
    QStringLiteral("SELECT ccId,lntShortCut,lntShortText,cistListFormName,ccIsVariant,cc_cistId FROM "
                   "CatComponent INNER JOIN CatItemStandType ON cc_cistId=cistId INNER JOIN _LangText ON "
                   "ccLangTextId=lntObjectID WHERE lnt_obtID=100 AND lnt_lngID=%d");
// The items a component may take, less those the user's groups hide: an item is hidden when the
// user's groups have rules for its group or its further groups and none of those rules shows it.
// The hidden items are found once for the statement (from the few groups with rules), not per item.
inline const QString CatalogueChoiceSql = QStringLiteral(
    "SELECT "
    "catId,catUserCode,catCode,catCode2,lntShortCut,lntShortText,catDefault_uomId,"
    "catDefaultQty,CONVERT(bit,CASE "
    "WHEN cat_cistId=7 THEN 1 ELSE 0 END) AS IsNorm,CONVERT(bit,CASE WHEN "
    "CC1.ccIsCatQuantity=1 THEN 1 ELSE 0 END) AS IsQty FROM CatalogueItem CI INNER JOIN "
    "CatComponent CC1 ON CC1.ccId=catDefault_ccId INNER JOIN _LangText ON catId=lntObjectID "
    "AND lnt_obtID=101 AND lnt_lngID=%0:d INNER JOIN CatComponent CC2 ON "
    "cat_cistId=CC2.cc_cistId WHERE CC2.ccId=%1:s AND catId NOT IN(SELECT R.ItemId FROM (SELECT "
    "I.catId AS ItemId,G.c2uVisible FROM CatalogueItem I INNER JOIN Catg2Usg G ON "
    "G.c2u_catgId=I.cat_catgId INNER JOIN _Users2Groups U ON U.u2g_usgID=G.c2u_usgID WHERE "
    "U.u2gUser_usgID=%2:s UNION ALL SELECT X.c2c_catId,G.c2uVisible FROM Catg2Cat X INNER JOIN "
    "Catg2Usg G ON G.c2u_catgId=X.c2c_catgId INNER JOIN _Users2Groups U ON "
    "U.u2g_usgID=G.c2u_usgID WHERE U.u2gUser_usgID=%2:s AND X.c2c_catId IS NOT NULL) R GROUP "
    "BY R.ItemId HAVING SUM(CASE WHEN R.c2uVisible=1 THEN 1 ELSE 0 END) = 0)");
inline const QString CatalogueItemSql =
    QStringLiteral("SELECT "
                   "catId,catUserCode,catCode,catCode2,lntShortCut,lntShortText,catDefault_uomId,"
                   "catDefaultQty,CONVERT(bit,CASE "
                   "WHEN cat_cistId=7 THEN 1 ELSE 0 END) AS IsNorm,CONVERT(bit,CASE WHEN "
                   "CC1.ccIsCatQuantity=1 THEN 1 ELSE 0 END) AS IsQty FROM CatalogueItem CI INNER JOIN "
                   "CatComponent CC1 ON CC1.ccId=catDefault_ccId INNER JOIN _LangText ON catId=lntObjectID "
                   "AND lnt_obtID=101 AND lnt_lngID=%0:d WHERE catId=%1:s");
inline const QString CatalogueDetailSql =
    QStringLiteral("SELECT lntShortText AS CatalogNameLook,catName3 AS CatalogNameSAPLook,catCode AS "
                   "CatalogCodeLook,catCode2 AS CatalogCode2Look,lntLongText AS CatalogDescLook,catMarkLabel "
                   "AS CatalogParam1Look,catDrawingNumber AS CatalogDrawingNumLook,catPrice AS "
                   "CatalogPriceLook,catRepas AS CatalogRepasLook,catBalance AS "
                   "CatalogBalanceLook,catMinBalance AS CatalogMinBalanceLook, (SELECT TOP 1 subName FROM "
                   "Sub2Cat INNER JOIN Subjects ON s2c_subId=subId WHERE s2c_catId=catId AND s2cDefault=1 "
                   "AND s2c_s2ctId=1) AS DefaultProducer,dbo.GetCatGroupPath(cat_catgId,%0:d,2) AS GroupPath "
                   "FROM CatalogueItem INNER JOIN _LangText ON catId=lntObjectID AND lnt_obtID=101 AND "
                   "lnt_lngID=%0:d WHERE catId=%1:s");
inline const QString UnitChoiceSql =
    QStringLiteral("SELECT U.uomId,L.lntShortCut,L.lntShortText FROM UOM U INNER JOIN _LangText L ON "
                   "U.uomLangTextId=L.lntObjectID WHERE L.lnt_obtID=109 AND L.lnt_lngID=%d AND EXISTS "
                   "(SELECT * FROM Uom2UomStandType S WHERE S.uom2uomst_uomId=U.uomId AND "
                   "S.uom2uomst_uomstId=%d)");
inline const QString UnitListSql =
    QStringLiteral("SELECT U.uomId,L.lntShortCut,L.lntShortText FROM UOM U INNER JOIN _LangText L ON "
                   "U.uomLangTextId=L.lntObjectID WHERE L.lnt_obtID=109 AND L.lnt_lngID=%d");
inline const QString CatalogueFitsSql =
    QStringLiteral("SELECT COUNT(*) FROM CatItemStandType CT INNER JOIN CatalogueItem CI ON "
                   "CT.cistId=CI.cat_cistId INNER JOIN CatComponent CC ON CT.cistId=CC.cc_cistId WHERE "
                   "CI.catId=%s AND CC.ccId=%s");
inline const QString ParentBoundSql = QStringLiteral("SELECT %0:s FROM EI2EI WHERE e2eID=%1:s");
inline const QString PrimaryBoundSql =
    QStringLiteral("SELECT %2:s(%0:s) FROM EI2EI WHERE e2e_eitID=%1:s AND e2e_esuID=45001");
inline const QString OtherPrimarySql =
    QStringLiteral("SELECT COUNT(*) FROM EI2EI WHERE e2eID<>%0:s AND e2e_eitID=%2:s AND e2e_esuID=45001 AND "
                   "%1:s BETWEEN e2eFrom AND e2eTo");
inline const QString CopyCatalogueNamesSql =
    QStringLiteral("UPDATE _LangText SET "
                   "lntShortcut=L.lntShortcut,lntShortText=L.lntShortText,lntLastUpdated=GETDATE() FROM "
                   "_LangText INNER JOIN _LangText L ON L.lnt_lngID=_LangText.lnt_lngID AND L.lnt_obtID=101 "
                   "AND L.lnt_lngID<>%0:d INNER JOIN CatalogueItem ON catId=L.lntObjectID AND catId=%2:s "
                   "WHERE _LangText.lnt_obtID=112 AND _LangText.lntObjectID=%1:s");
inline const QString InsertCatalogueNamesSql =
    QStringLiteral("INSERT INTO _LangText "
                   "(lnt_obtID,lnt_lngID,lntObjectID,lntShortcut,lntShortText,lntLastUpdated) SELECT "
                   "%0:s,lnt_lngID,%1:s,lntShortcut,lntShortText,GETDATE() FROM CatalogueItem INNER JOIN "
                   "_LangText ON lntObjectID=catId WHERE lnt_obtID=%2:s AND lnt_lngID<>%3:d AND catId=%4:s");
inline const QString CollisionSql =
    QStringLiteral("DECLARE @date datetime,@code varchar(50) SELECT @date=%4:s(trADate) FROM Transactions "
                   "WHERE trADate%0:s%1:s AND trId IN (SELECT trId FROM Transactions INNER JOIN CatItemRole "
                   "ON tr_cirId=cirId WHERE cirId IN(SELECT %2:s UNION SELECT eref_eitId FROM "
                   "EntityReferences WHERE erefTop_e2eID=%3:s) AND NOT EXISTS(SELECT * FROM EI2EI WHERE "
                   "e2e_eitID=cirId AND e2e_esuID=45001 AND trADate BETWEEN e2eFrom AND e2eTo AND e2eID NOT "
                   "IN(SELECT %3:s UNION SELECT eref_e2eId FROM EntityReferences WHERE erefTop_e2eID=%3:s))) "
                   "IF @date IS NOT NULL SELECT TOP 1 @code=trADocNo FROM Transactions WHERE trADate%0:s%1:s "
                   "AND trId IN (SELECT trId FROM Transactions INNER JOIN CatItemRole ON tr_cirId=cirId "
                   "WHERE cirId IN(SELECT %2:s UNION SELECT eref_eitId FROM EntityReferences WHERE "
                   "erefTop_e2eID=%3:s) AND NOT EXISTS(SELECT * FROM EI2EI WHERE e2e_eitID=cirId AND "
                   "e2e_esuID=45001 AND trADate BETWEEN e2eFrom AND e2eTo AND e2eID NOT IN(SELECT %3:s UNION "
                   "SELECT eref_e2eId FROM EntityReferences WHERE erefTop_e2eID=%3:s))) AND trADate=@date "
                   "ELSE BEGIN SELECT @date=%4:s(trBDate) FROM Transactions WHERE trBDate%0:s%1:s AND "
                   "tr_ttID IN(301010,302010,302001) AND trId IN (SELECT trId FROM Transactions INNER JOIN "
                   "CatItemRole ON tr_cirId=cirId WHERE cirId IN(SELECT %2:s UNION SELECT eref_eitId FROM "
                   "EntityReferences WHERE erefTop_e2eID=%3:s) AND NOT EXISTS(SELECT * FROM EI2EI WHERE "
                   "e2e_eitID=cirId AND e2e_esuID=45001 AND trBDate BETWEEN e2eFrom AND e2eTo AND e2eID NOT "
                   "IN(SELECT %3:s UNION SELECT eref_e2eId FROM EntityReferences WHERE erefTop_e2eID=%3:s))) "
                   "IF @date IS NOT NULL SELECT TOP 1 @code=trADocNo FROM Transactions WHERE trBDate%0:s%1:s "
                   "AND tr_ttID IN(301010,302010,302001) AND trId IN (SELECT trId FROM Transactions INNER "
                   "JOIN CatItemRole ON tr_cirId=cirId WHERE cirId IN(SELECT %2:s UNION SELECT eref_eitId "
                   "FROM EntityReferences WHERE erefTop_e2eID=%3:s) AND NOT EXISTS(SELECT * FROM EI2EI WHERE "
                   "e2e_eitID=cirId AND e2e_esuID=45001 AND trBDate BETWEEN e2eFrom AND e2eTo AND e2eID NOT "
                   "IN(SELECT %3:s UNION SELECT eref_e2eId FROM EntityReferences WHERE erefTop_e2eID=%3:s))) "
                   "AND trBDate=@date END SELECT @code,@date");
inline const QString NarrowLinksFromSql =
    QStringLiteral("WITH Src(ID,DateFrom)AS(SELECT e2e_eitID,e2eFrom FROM EI2EI WHERE e2eID IN(SELECT %0:s "
                   "UNION SELECT eref_e2eID FROM EntityReferences WHERE erefTop_e2eID=%0:s))UPDATE EI2EI SET "
                   "e2eFrom=DateFrom FROM EI2EI INNER JOIN Src ON ID=e2e_eitID WHERE e2e_esuID<>45001 AND "
                   "e2eFrom<DateFrom");
inline const QString NarrowLinksToSql =
    QStringLiteral("WITH Src(ID,DateTill)AS(SELECT e2e_eitID,e2eTo FROM EI2EI WHERE e2eID IN(SELECT %0:s "
                   "UNION SELECT eref_e2eID FROM EntityReferences WHERE erefTop_e2eID=%0:s))UPDATE EI2EI SET "
                   "e2eTo=DateTill FROM EI2EI INNER JOIN Src ON ID=e2e_eitID WHERE e2e_esuID<>45001 AND "
                   "e2eTo>DateTill");
inline const QString StackParentSql =
    QStringLiteral("SELECT e2eID FROM EI2EI WHERE e2e_eitID=%0:s AND e2e_esuID=%1:s AND %2:s BETWEEN e2eFrom "
                   "AND e2eTo");
inline const QString ChildrenSql =
    QStringLiteral("SELECT e2eID,dbo.IsCirReadOnly(C.cirId,%1:s,%2:s) AS IsReadOnly FROM EI2EI  LEFT JOIN "
                   "CatItemRole C ON e2e_eitId=C.cirId  LEFT JOIN CatalogueItem CI ON C.cir_catID=CI.catID "
                   "WHERE e2eParent_e2eID=%0:s");
inline const QString UsageDocumentsSql =
    QStringLiteral("SELECT COUNT(*) FROM Transactions WHERE tr_cirID=%0:s OR trVariant_cirID=%0:s");
inline const QString UsageAlternativeSql =
    QStringLiteral("SELECT COUNT(*) FROM EI2EI INNER JOIN EntityStruct ON e2e_esuID=esuID WHERE e2e_eitID=%s "
                   "AND e2e_esuID<>%s AND esuGroup=450");
inline const QString UsageMeterSql =
    QStringLiteral("SELECT COUNT(*) FROM CirFrequency WHERE cirfMetricsReadings_cirId=%s");
inline const QString DeletePositionSql = QStringLiteral("DELETE FROM EI2EI WHERE e2eId=%s");
inline const QString PositionsLeftSql =
    QStringLiteral("SELECT COUNT(*) FROM EI2EI WHERE e2e_eitID=%0:s AND e2e_esuID=%1:s");
inline const QString DeleteLinksSql =
    QStringLiteral("DELETE FROM EI2EI WHERE e2eParent_eitID=%0:s OR e2e_eitID=%0:s");
inline const QString DeleteResourcesSql = QStringLiteral("DELETE FROM Res2CatItemRole WHERE r2c_cirId=%s");
inline const QString DeleteFrequenciesSql = QStringLiteral("DELETE FROM CirFrequency WHERE cirf_cirId=%s");
inline const QString DeleteEntitySql = QStringLiteral("DELETE FROM EntityItem WHERE eitId=%s");
inline const QString DeleteNodeSql = QStringLiteral("DELETE FROM CatItemRole WHERE cirId=%s");
inline const QString DeleteTextsSql =
    QStringLiteral("DELETE FROM _LangText WHERE lnt_obtID=%s AND lntObjectID=%s");

} // namespace kv::prodlinesql
