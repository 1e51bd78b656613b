#pragma once
// The statements of the catalogue item editors and the item viewer, as the forms compose them
// (Format templates; keys and texts arrive as SQL literals).
#include <QString>

namespace kv::catitemsql {

// The edit record: language, item key.
inline const QString EditSql = QStringLiteral(
    "SELECT C.*,E.*,L.*,(SELECT TOP 1 subName FROM Sub2Cat INNER JOIN Subjects ON s2c_subId=subId WHERE "
    "s2c_catId=C.catId AND s2cDefault=1 AND s2c_s2ctId=1) AS DefaultProducer FROM CatalogueItem C INNER JOIN "
    "EntityItem E ON C.catId=E.eitID INNER JOIN _LangText L ON catId=lntObjectID AND lnt_obtID=101 AND "
    "lnt_lngID=%0:d WHERE catId=%1:s");
// The current group and location with their paths: key, language, path form.
inline const QString GroupPathSql = QStringLiteral(
    "SELECT catgId,dbo.GetCatGroupPath(catgId,%1:d,%2:d) AS catgPath FROM CatGroup WHERE catgID=%0:s");
inline const QString LocationPathSql = QStringLiteral(
    "SELECT catlId,dbo.GetCatLocationPath(catlId,%1:d,%2:d) AS catlPath FROM CatLocation WHERE catlID=%0:s");
// The groups of a stand type: stand type, language, path form.
inline const QString StandTypeGroupsSql = QStringLiteral(
    "SELECT catgId,dbo.GetCatGroupPath(catgId,%1:d,%2:d) AS catgPath FROM CatGroup WHERE catg_cistId=%0:d");
// Units of a unit stand type: language, unit stand type.
inline const QString MeteringUnitsSql = QStringLiteral(
    "SELECT U.uomId,L.lntShortCut,L.lntShortText FROM UOM U INNER JOIN _LangText L ON "
    "U.uomLangTextId=L.lntObjectID WHERE L.lnt_obtID=109 AND L.lnt_lngID=%d AND EXISTS (SELECT * FROM "
    "Uom2UomStandType S WHERE S.uom2uomst_uomId=U.uomId AND S.uom2uomst_uomstId=%d)");
inline const QString StatusSql =
    QStringLiteral("SELECT * FROM CatStatus INNER JOIN _LangText ON catsId=lntObjectID AND lnt_obtID=107 AND "
                   "lnt_lngID=%d");
// The shared component list narrowed to the catalogue components of a stand type, and whole.
inline const QString ItemComponentsSql = QStringLiteral(
    "SELECT ccId,lntShortCut,lntShortText,cistCatgListFormName FROM CatComponent INNER JOIN _LangText ON "
    "ccLangTextId=lntObjectID INNER JOIN CatItemStandType ON cc_cistId=cistId WHERE lnt_obtID=100 AND "
    "lnt_lngID=%d AND cc_cistId=%d AND ccIsCatalogueItem=1");
inline const QString AllComponentsSql = QStringLiteral(
    "SELECT ccId,lntShortCut,lntShortText,cistCatgListFormName FROM CatComponent INNER JOIN _LangText ON "
    "ccLangTextId=lntObjectID INNER JOIN CatItemStandType ON cc_cistId=cistId WHERE lnt_obtID=100 AND "
    "lnt_lngID=%d");
// The shared unit list narrowed to the units of the item's stand type, and whole.
inline const QString StandTypeUnitsSql = QStringLiteral(
    "SELECT U.uomId,L.lntShortCut,L.lntShortText FROM UOM U INNER JOIN _LangText L ON "
    "U.uomLangTextId=L.lntObjectID AND L.lnt_obtID=109 AND L.lnt_lngID=%0:d INNER JOIN Uom2UomStandType ON "
    "uom2uomst_uomId=uomId WHERE EXISTS(SELECT * FROM CatItemStandType WHERE cist_uomstId=uom2uomst_uomstId "
    "AND cistId=%1:d)");
inline const QString AllUnitsSql =
    QStringLiteral("SELECT U.uomId,L.lntShortCut,L.lntShortText FROM UOM U INNER JOIN _LangText L ON "
                   "U.uomLangTextId=L.lntObjectID WHERE L.lnt_obtID=109 AND L.lnt_lngID=%d");
// Both path forms of a group or a location: language, key.
inline const QString GroupHintSql =
    QStringLiteral("SELECT dbo.GetCatGroupPath(%1:s,%0:d,1),dbo.GetCatGroupPath(%1:s,%0:d,2)");
inline const QString LocationHintSql =
    QStringLiteral("SELECT dbo.GetCatLocationPath(%1:s,%0:d,1),dbo.GetCatLocationPath(%1:s,%0:d,2)");
inline const QString SourceRowSql = QStringLiteral("SELECT * FROM dbo.GetCatSourceRow(%s)");

// Another item with the same mark label and the same default producer (or, for an item without
// one, another item without one): key, mark label.
inline const QString MarkLabelTakenSql = QStringLiteral(
    "DECLARE @subId char(32) SELECT @subId=s2c_subId FROM Sub2Cat WHERE s2c_s2ctId=1 AND s2cDefault=1 AND "
    "s2c_catId=%0:s IF @@ROWCOUNT = 0 SELECT 1 FROM CatalogueItem WHERE catId<>%0:s AND catMarkLabel=%1:s "
    "AND "
    "NOT EXISTS(SELECT * FROM Sub2Cat WHERE s2c_s2ctId=1 AND s2cDefault=1 AND s2c_catId=catId) ELSE SELECT 1 "
    "FROM CatalogueItem INNER JOIN Sub2Cat ON s2c_catId=catId WHERE s2c_s2ctId=1 AND s2cDefault=1 AND "
    "s2c_subId=@subId AND s2c_catId<>%0:s AND catMarkLabel=%1:s");
inline const QString ProducerNameSql = QStringLiteral(
    "SELECT subName FROM Sub2Cat INNER JOIN Subjects ON s2c_subId=subId WHERE s2c_s2ctId=1 AND "
    "s2cDefault=1 AND s2c_catId=%s");
inline const QString ProducerCountSql =
    QStringLiteral("SELECT COUNT(*) FROM Sub2Cat WHERE s2c_s2ctId=1 AND s2cDefault=1 AND s2c_catId=%s");
inline const QString MoveNodesSql =
    QStringLiteral("UPDATE CatItemRole SET cir_ccId=%s WHERE cir_catId IN(%s)");
inline const QString CountCodeSql = QStringLiteral("SELECT COUNT(*) FROM CatalogueItem WHERE %s=%s");

// Uses that forbid a delete, in the order they are checked: key.
inline const QString RelatedTasksSql = QStringLiteral(
    "SELECT COUNT(*) FROM Cat2Cat WHERE cat2catSuperior_catId=%0:s OR cat2catInferior_catId=%0:s");
inline const QString UsedInStructureSql =
    QStringLiteral("SELECT COUNT(*) FROM CatItemRole WHERE cir_catId=%0:s");
inline const QString UsedInDocumentsSql =
    QStringLiteral("SELECT COUNT(*) FROM Transactions WHERE trUndef_catId=%0:s");
// The delete, in order: key.
inline const char* const DeleteSql[] = {
    "DELETE FROM Sub2Cat WHERE s2c_catId=%0:s",
    "DELETE FROM Catg2Cat WHERE c2c_catId=%0:s",
    "DELETE FROM EI2EI WHERE e2eParent_eitID=%0:s AND e2e_esuId=1901",
    "DELETE FROM EntityItem WHERE eitID=%0:s",
    "DELETE FROM _LangText WHERE lnt_obtID=101 AND lntObjectID=%0:s",
    "DELETE FROM CatalogueItem WHERE catId=%0:s",
};

} // namespace kv::catitemsql
