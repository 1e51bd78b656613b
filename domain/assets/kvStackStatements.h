/*
 * Holds the SQL of the stacks as templates. Indexed placeholders such as %0:s let one argument
 * appear several times, and keys must arrive already quoted because the templates add no quotes.
 */
#pragma once
// The statements of the multi-selection stacks, in the framework's format syntax.
#include <QString>

namespace kv::stacksql {

// %0 is the node and %1 the day.
inline const QString PhantomParentSql =
    QStringLiteral("SELECT ccIsPhantom FROM CatItemRole INNER JOIN CatComponent ON cir_ccId=ccId WHERE "
                   "cirId=dbo.GetCirFromE2e(dbo.GetParentForCir(dbo.GetE2eFromCir(%0:s,%1:s),0,1))");
// Takes links valid on day %1, both ends included, under the same parent as PhantomParentSql, and
// keeps those whose catalogue item Cat2Cat lists as inferior to that of %0.
inline const QString LinkedSiblingsSql =
    QStringLiteral("SELECT CU.cirId FROM EI2EI INNER JOIN CatItemRole CD ON CD.cirId=e2eParent_eitId INNER "
                   "JOIN CatItemRole CU ON CU.cirId=e2e_eitId WHERE e2e_esuID=45001 AND %1:s BETWEEN e2eFrom "
                   "AND e2eTo AND "
                   "CD.cirId=dbo.GetCirFromE2e(dbo.GetParentForCir(dbo.GetE2eFromCir(%0:s,%1:s),0,1)) AND "
                   "CU.cir_catId IN (SELECT cat2catInferior_catId FROM CatItemRole INNER JOIN Cat2Cat ON "
                   "cat2catSuperior_catId=cir_catId WHERE cirId=%0:s) ");
// %0 is the document and %1 the language. ReqWhoID climbs two 47001 links, to the parent's parent.
// Both link subqueries are scalar, so a second matching row makes the statement fail.
inline const QString TranCopySql = QStringLiteral(
    "SELECT "
    "tr_ttId,tr_cirId,trDocGroup,tr_tseId,trVariant_cirId,trUndef_catId,trCatQuantity,trPrice,trStockGroup,"
    "tr_wrtId,tr_worId,trNorm_uomID,trNormQty,trBDate,trBTime,trB_resId,trC_resId,trProject_trId,trA_subId,"
    "trB_subId,trC_subId,trNote,trDesc,tr_prgId,trVariance_uomId,trRate,(SELECT "
    "e2eParent_eitID FROM EI2EI WHERE e2e_eitID=T.trId AND e2e_esuID=47002) AS OdstID,(SELECT "
    "trA_resId FROM Transactions INNER JOIN EI2EI Req ON Req.e2eParent_eitID=trId AND "
    "Req.e2e_esuID=47001 INNER JOIN EI2EI Ord ON Ord.e2eParent_eitID=Req.e2e_eitID WHERE "
    "Ord.e2e_eitID=T.trId AND Ord.e2e_esuID=47001) AS "
    "ReqWhoID,dbo.GetTranNotes(T.trId,%1:d,1,0,1) AS Info FROM Transactions T WHERE trId=%0:s");
// %0 is the language, %1 the node and %2 the day. The left join keeps a node without a unit.
inline const QString NodeRowSql =
    QStringLiteral("SELECT cirNormQty,uomName,dbo.GetCirPath(dbo.GetE2eFromCir(C.cirId,%2:s),%0:d,1) AS "
                   "cirPath,dbo.GetCirPath(dbo.GetE2eFromCir(C.cirId,%2:s),%0:d,2) AS cirPathLong FROM "
                   "CatItemRole C LEFT JOIN (SELECT uomId,lntShortCut AS uomName FROM UOM INNER JOIN "
                   "_LangText ON uomLangTextId=lntObjectID AND lnt_obtID=109 AND lnt_lngID=%0:d) U ON "
                   "cirNorm_uomId=uomId WHERE C.cirId=%1:s");
// A missing text in language %0 gives no row.
inline const QString CatalogueNameSql =
    QStringLiteral("SELECT lntShortText FROM CatalogueItem INNER JOIN _LangText L ON catId=lntObjectID AND "
                   "lnt_obtID=101 AND lnt_lngID=%0:d WHERE catId=%1:s");
// The document an item stands for: its node, type and date.
inline const QString TransactionSql =
    QStringLiteral("SELECT tr_cirId,tr_ttId,trADate FROM Transactions WHERE trId=%s");

} // namespace kv::stacksql
