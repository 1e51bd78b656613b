/*
 * Holds the SQL templates with which a bulk change of selected tree positions offers values,
 * checks a new date or component, and writes the result. Plain %s and %d slots take the arguments
 * in order, while numbered ones such as %0:s name an argument by index and can repeat it, so
 * argument order is part of each statement's contract. Nodes are reached through the positions in
 * EI2EI. The narrowing, name-copying and frequency statements work from what is stored when they
 * run, so they belong after the writes whose results they use.
 */
#pragma once
// The statements of the production-line tree's mass update. Placeholders: K (the selected
// positions as SQL literals), the user's id or name as literals, dates as the dialect's literals.
#include <QString>

namespace kv::massupdatesql {

// The nodes of the selected positions.
inline const QString NodesOf = QStringLiteral("SELECT e2e_eitID FROM EI2EI WHERE e2eID IN(%s)");
// Narrows the selection to nodes whose component has cc_cistId 7. IsTaskType, UpdateTaskNodes,
// TouchTaskNodes and FrequencyOfTasks repeat this filter, so a change here has to be made there
// too.
inline const QString TaskNodesOf =
    QStringLiteral("SELECT cirId FROM CatItemRole INNER JOIN CatComponent ON cir_ccId=ccId INNER JOIN EI2EI "
                   "ON cirId=e2e_eitId WHERE cc_cistId=7 AND e2eId IN (%s)");
inline const QString IsTaskType =
    QStringLiteral("SELECT COUNT(*) FROM CatComponent WHERE ccId=%d AND cc_cistId=7");

// ---- Value look-ups.
inline const QString CatalogueChoice = QStringLiteral(
    "SELECT catId,catUserCode,lntShortText FROM CatalogueItem INNER JOIN _LangText ON catId=lntObjectID AND "
    "lnt_obtID=101 AND lnt_lngID=%0:d INNER JOIN CatComponent ON cat_cistId=cc_cistId WHERE ccId=%1:s AND "
    "1=(SELECT CASE WHEN ISNULL(ccIsVariant,0)=0 OR catDefault_ccId=ccId THEN 1 ELSE 0 END)");
// EXISTS keeps a unit to one row however many Uom2UomStandType rows link it to the wanted type; a
// plain join would repeat it.
inline const QString UnitChoice = QStringLiteral(
    "SELECT U.uomId,L.lntShortCut,L.lntShortText FROM UOM U INNER JOIN _LangText L ON "
    "U.uomLangTextId=L.lntObjectID WHERE L.lnt_obtID=109 AND L.lnt_lngID=%d AND EXISTS (SELECT * FROM "
    "Uom2UomStandType S WHERE S.uom2uomst_uomId=U.uomId AND S.uom2uomst_uomstId=%d)");
// The UNION adds a row of nulls, which gives the list an empty choice, and also drops repeated
// resources.
inline const QString ResourceChoice = QStringLiteral(
    "SELECT resID,dbo.GetResPathPri(resID,%d,6) AS Name FROM Resources INNER JOIN EI2EI ON e2e_eitID=resId "
    "AND e2e_esuID=46001 WHERE %s BETWEEN e2eFrom AND e2eTo UNION SELECT NULL,NULL");
// Counts nodes, not positions: two selected positions of one node count once, because the
// selection sits inside IN.
inline const QString BoundToCatalogue = QStringLiteral(
    "SELECT COUNT(*) FROM CatItemRole WHERE cir_catId IS NOT NULL AND cirId IN (SELECT e2e_eitID "
    "FROM EI2EI WHERE e2eId IN (%s))");

// ---- Component choice.
inline const QString OtherStructures = QStringLiteral(
    "SELECT DISTINCT B.e2e_esuID FROM EI2EI A INNER JOIN EI2EI B ON A.e2e_eitID=B.e2e_eitID AND "
    "A.e2e_esuID<>B.e2e_esuID WHERE A.e2eID IN(%s)");
// The first slot is the select list, so the caller decides which columns come back. Rows are
// matched by node, so other positions of the same nodes in the given structure count as well as
// the selected ones.
inline const QString ParentTypes =
    QStringLiteral("SELECT %s FROM EI2EI A INNER JOIN CatItemRole C ON C.cirId=A.e2eParent_eitID WHERE "
                   "A.e2e_eitID IN(SELECT e2e_eitID FROM EI2EI WHERE e2eID IN(%s)) AND A.e2e_esuID=%s");
// The counterpart of ParentTypes: the selected nodes are matched as parents, and C is the child's
// row.
inline const QString ChildTypes =
    QStringLiteral("SELECT %s FROM EI2EI A INNER JOIN CatItemRole C ON C.cirId=A.e2e_eitID WHERE "
                   "A.e2eParent_eitID IN(SELECT e2e_eitID FROM EI2EI WHERE e2eID IN(%s)) AND A.e2e_esuID=%s");
// The alias ccId matters: SameStandType joins its inner statement on that name.
inline const QString RuleBelow = QStringLiteral(
    "SELECT ccrInferior_ccId AS ccId FROM CatComponentRule WHERE ccr_csId=%s AND ccrSuperior_ccId IN (%s)");
inline const QString RuleAbove = QStringLiteral(
    "SELECT ccrSuperior_ccId AS ccId FROM CatComponentRule WHERE ccr_csId=%s AND ccrInferior_ccId IN (%s)");
// The %s slot takes a whole statement that returns a column ccId. If component %d does not exist,
// the comparison is with NULL and the result is empty.
inline const QString SameStandType =
    QStringLiteral("SELECT C.ccId FROM CatComponent C INNER JOIN (%s) I ON I.ccId=C.ccId WHERE "
                   "C.cc_cistId=(SELECT cc_cistId FROM CatComponent WHERE ccId=%d)");
// The IN slot accepts a list of ids or a nested statement, and repeated ids in it do no harm. A
// component without a text in the language is left out.
inline const QString ComponentChoice =
    QStringLiteral("SELECT ccId,lntShortText,lntShortcut FROM CatComponent INNER JOIN _LangText ON "
                   "ccLangTextId=lntObjectID AND lnt_lngID=%d AND lnt_obtID=100 WHERE ccId IN(%s)");

// ---- Checks.
inline const QString ReadOnlySelection = QStringLiteral(
    "SELECT COUNT(*) FROM EI2EI WHERE e2eId IN(%0:s) AND dbo.IsCirReadOnly(e2e_eitId,%1:s,%2:s)=1");
// %2:s is the new date, %3:s the date column, %4:s the operator and %5:s the date of the rights
// check. A position below also counts when its date equals the selected one's. With e2eTo and >,
// moving an end from 31 December to 31 March of the next year still counts a child ending on 31
// December, which the operator alone would miss.
inline const QString ReadOnlyChildren = QStringLiteral(
    "WITH ChildCir(Id)AS(  SELECT eref_eitId  FROM EntityReferences    INNER JOIN EI2EI P ON "
    "erefTop_e2eID=P.e2eId    INNER JOIN EI2EI D ON eref_e2eID=D.e2eId  WHERE erefTop_e2eId IN(%0:s) AND "
    "(D.%3:s%4:s%2:s OR D.%3:s=P.%3:s))SELECT COUNT(*) FROM ChildCir WHERE "
    "dbo.IsCirReadOnly(Id,%1:s,%5:s)=1");
// The comparison is strict: a position that ends exactly on the given date is not counted.
// StartsAfter treats the start the same way.
inline const QString EndsBefore =
    QStringLiteral("SELECT COUNT(*) FROM EI2EI WHERE e2eID IN(%0:s) AND e2eTo<%1:s");
inline const QString StartsAfter =
    QStringLiteral("SELECT COUNT(*) FROM EI2EI WHERE e2eID IN(%0:s) AND e2eFrom>%1:s");
// Returns the latest start among parents that begin after the new date, or NULL when none does.
// With parents from 1 January and 1 March and a new date of 1 February, the answer is 1 March.
inline const QString ParentStart =
    QStringLiteral("SELECT MAX(EP.e2eFrom) FROM EI2EI EP INNER JOIN EI2EI EC ON EC.e2eParent_e2eID=EP.e2eID "
                   "WHERE EC.e2eID IN(%0:s) AND %1:s<EP.e2eFrom");
// Like ParentStart, but the limit comes from the same node's positions in structure 45001. The
// join is by node, so a selected position in 45001 is compared with itself too.
inline const QString PrimaryStart =
    QStringLiteral("SELECT MAX(EP.e2eFrom) FROM EI2EI EP INNER JOIN EI2EI EA ON EP.e2e_eitID=EA.e2e_eitID "
                   "WHERE EA.e2eID IN(%0:s) AND %1:s<EP.e2eFrom AND EP.e2e_esuID=45001");
// MIN picks the tightest limit: with parents ending on 30 June and 30 September and a new end of
// 31 December, the answer is 30 June.
inline const QString ParentEnd =
    QStringLiteral("SELECT MIN(EP.e2eTo) FROM EI2EI EP INNER JOIN EI2EI EC ON EC.e2eParent_e2eID=EP.e2eID "
                   "WHERE EC.e2eID IN(%0:s) AND %1:s>EP.e2eTo");
// The end-date twin of PrimaryStart, with the same join by node.
inline const QString PrimaryEnd =
    QStringLiteral("SELECT MIN(EP.e2eTo) FROM EI2EI EP INNER JOIN EI2EI EA ON EP.e2e_eitID=EA.e2e_eitID "
                   "WHERE EA.e2eID IN(%0:s) AND %1:s>EP.e2eTo AND EP.e2e_esuID=45001");
// BETWEEN includes both ends, so touching another position on its first or last day counts. The
// last condition excludes just the position itself, so two selected positions of one node can
// count against each other.
inline const QString OverlapsOtherPosition = QStringLiteral(
    "SELECT COUNT(*) FROM EI2EI E1 INNER JOIN EI2EI E2 ON E1.e2e_eitID=E2.e2e_eitID WHERE E2.e2eID IN(%0:s) "
    "AND E1.e2e_esuID=45001 AND %1:s BETWEEN E1.e2eFrom AND E1.e2eTo AND E1.e2eID<>E2.e2eID");

// The documents of the selected nodes and of the nodes below the selected positions that no other
// primary position (outside the selected subtrees) covers at the document's date: %0:s the date
// column, %1:s the operator, %2:s the new date, %3:s K.
inline const QString UncoveredDocuments = QStringLiteral(
    "FROM Transactions WHERE %0:s%1:s%2:s AND tr_cirId IN (SELECT e2e_eitID FROM EI2EI WHERE e2eID IN(%3:s) "
    "UNION SELECT eref_eitId FROM EntityReferences WHERE erefTop_e2eID IN(%3:s)) AND NOT EXISTS(SELECT * "
    "FROM EI2EI WHERE e2e_eitID=tr_cirId AND e2e_esuID=45001 AND %0:s BETWEEN e2eFrom AND e2eTo AND e2eID "
    "NOT IN(SELECT e2eID FROM EI2EI WHERE e2eID IN(%3:s) UNION SELECT eref_e2eId FROM EntityReferences WHERE "
    "erefTop_e2eID IN(%3:s)))");
// Starts with AND, so it has to follow a statement that already has its WHERE.
inline const QString BDateTypes = QStringLiteral(" AND tr_ttID IN(301010,302010,302001)");

// ---- Writes.
inline const QString ClearResourceFlag =
    QStringLiteral("UPDATE Res2CatItemRole SET %0:s=0 WHERE %0:s<>0 AND r2c_cirId IN (%1:s)");
// Leaves the row of resource %2:s alone, so the flag moves to that resource without being cleared
// there first.
inline const QString ClearOtherResourceFlags = QStringLiteral(
    "UPDATE Res2CatItemRole SET %0:s=0 WHERE %0:s<>0 AND r2c_resId<>%2:s AND r2c_cirId IN (%1:s)");
// Reaches existing links only; AddResourceFlag covers the nodes that have no link to the resource
// yet.
inline const QString SetResourceFlag =
    QStringLiteral("UPDATE Res2CatItemRole SET %0:s=1 WHERE r2c_resId=%2:s AND r2c_cirId IN (%1:s)");
// NOT EXISTS prevents a second link between the same node and resource. NEWID() gives 36
// characters, and without its four hyphens the key has 32.
inline const QString AddResourceFlag = QStringLiteral(
    "INSERT INTO Res2CatItemRole(r2cId,r2c_resId,r2c_cirId,%0:s) SELECT REPLACE(NEWID(),'-',''),%2:s,cirId,1 "
    "FROM CatItemRole WHERE cirId IN (%1:s) AND NOT EXISTS (SELECT * FROM Res2CatItemRole WHERE "
    "r2c_cirId=cirId AND r2c_resId=%2:s)");
// %0:s is a column name and goes in as text, so it must come from code and not from input. The
// user and server time are stamped in the same statement.
inline const QString UpdatePositions = QStringLiteral(
    "UPDATE EI2EI SET %0:s=%1:s,e2eWhoUpdated=%3:s,e2eLastUpdated=GETDATE() WHERE e2eID IN(%2:s)");
// Src holds the starts of the selected positions and of those below them, as stored now, so this
// runs after UpdatePositions. Positions outside 45001 are only narrowed: with a start of 1 March,
// a link from 1 January moves to 1 March and one from 1 May stays.
inline const QString NarrowLinksFrom = QStringLiteral(
    "WITH Src(ID,DateFrom)AS(SELECT e2e_eitID,e2eFrom FROM EI2EI WHERE e2eID IN(SELECT e2eID FROM EI2EI "
    "WHERE e2eID IN(%0:s) UNION SELECT eref_e2eID FROM EntityReferences WHERE erefTop_e2eID IN(%0:s)))UPDATE "
    "EI2EI SET e2eFrom=DateFrom FROM EI2EI INNER JOIN Src ON ID=e2e_eitID WHERE e2e_esuID<>45001 AND "
    "e2eFrom<DateFrom");
// The same for the end: with an end of 30 June, a link until 31 December is cut to 30 June and one
// until 31 May stays.
inline const QString NarrowLinksTill = QStringLiteral(
    "WITH Src(ID,DateTill)AS(SELECT e2e_eitID,e2eTo FROM EI2EI WHERE e2eID IN(SELECT e2eID FROM EI2EI WHERE "
    "e2eID IN(%0:s) UNION SELECT eref_e2eID FROM EntityReferences WHERE erefTop_e2eID IN(%0:s)))UPDATE "
    "EI2EI SET e2eTo=DateTill FROM EI2EI INNER JOIN Src ON ID=e2e_eitID WHERE e2e_esuID<>45001 AND "
    "e2eTo>DateTill");
inline const QString UpdateNodes = QStringLiteral(
    "UPDATE CatItemRole SET %s=%s WHERE cirId IN (SELECT e2e_eitID FROM EI2EI WHERE e2eID IN(%s))");
// Ordering by the present cirCode lets the new codes follow the old sequence. Nodes already
// carrying the target cir_nrgId are left out, so they keep their codes.
inline const QString NodesToRenumber =
    QStringLiteral("SELECT cirId FROM CatItemRole WHERE cirId IN(SELECT e2e_eitID FROM EI2EI WHERE e2eID "
                   "IN(%1:s)) AND cir_nrgId<>%0:s ORDER BY cirCode");
// Writes cir_nrgId and cirCode together for one node, so the two cannot drift apart.
inline const QString Renumber =
    QStringLiteral("UPDATE CatItemRole SET cir_nrgId=%0:s,cirCode=%1:s WHERE cirId=%2:s");
// The last slot takes BoundOnly or an empty text. With BoundOnly the stamp reaches the nodes
// UpdateBinding selects and no others.
inline const QString TouchNodes = QStringLiteral(
    "UPDATE EntityItem SET eitWhoUpdated=%s,eitWhenUpdated=GETDATE() WHERE eitID IN (SELECT cirId FROM "
    "CatItemRole INNER JOIN EI2EI ON cirId=e2e_eitID WHERE e2eId IN (%s)%s)");
inline const QString BoundOnly = QStringLiteral(" AND cir_catId IS NOT NULL");
// Copies the catalogue item's texts onto the node's texts, language by language, where
// cirCatBinding is 1. It updates existing text rows and adds none, and it reads the binding as
// stored, so a binding change has to be written first.
inline const QString CatalogueNames = QStringLiteral(
    "WITH Fake(fakeObjectID,fake_lngID,fakeShortcut,fakeShortText)AS(SELECT cirId,L.lnt_lngID,L.lntShortcut,"
    "L.lntShortText FROM CatItemRole INNER JOIN CatalogueItem ON cir_catId=catId AND cirCatBinding=1 INNER "
    "JOIN _LangText L ON L.lntObjectID=catId AND L.lnt_obtID=101 WHERE cirId IN (SELECT e2e_eitID FROM EI2EI "
    "WHERE e2eId IN (%s)))UPDATE _LangText SET lntShortcut=fakeShortcut,lntShortText=fakeShortText,"
    "lntLastUpdated=GETDATE() FROM Fake WHERE lnt_obtId=112 AND lntObjectID=fakeObjectID AND "
    "lnt_lngID=fake_lngID");
// Nodes without a catalogue item are skipped, so a binding value is not written where there is
// nothing to bind to.
inline const QString UpdateBinding = QStringLiteral(
    "UPDATE CatItemRole SET %s=%s WHERE cirId IN (SELECT e2e_eitID FROM EI2EI WHERE e2eID IN(%s)) AND "
    "cir_catId IS NOT NULL");
inline const QString UpdateTaskNodes = QStringLiteral(
    "UPDATE CatItemRole SET %s=%s WHERE cirId IN (SELECT cirId FROM CatItemRole INNER JOIN CatComponent ON "
    "cir_ccId=ccId INNER JOIN EI2EI ON cirId=e2e_eitId WHERE cc_cistId=7 AND e2eId IN (%s))");
// Uses the node filter of UpdateTaskNodes, so nodes outside that filter are not stamped as
// changed.
inline const QString TouchTaskNodes = QStringLiteral(
    "UPDATE EntityItem SET eitWhoUpdated=%s,eitWhenUpdated=GETDATE() WHERE eitID IN (SELECT cirId FROM "
    "CatItemRole INNER JOIN CatComponent ON cir_ccId=ccId INNER JOIN EI2EI ON cirId=e2e_eitId WHERE "
    "cc_cistId=7 AND e2eId IN (%s))");
// Just the head of a statement: AddMissingFrequencies or UpdateFrequencies has to follow directly.
// The leading semicolon ends whatever precedes, as WITH requires. TOP 1 prefers a negative
// cirfVariance, then the lowest cirfPriority, and OUTER APPLY keeps nodes without a frequency,
// with a null fId. Slots 2 and 3 leave 0 and 1 to UpdateFrequencies, so the joined text is
// formatted in one call.
inline const QString FrequencyOfTasks = QStringLiteral(
    ";WITH IdSet(cId,fId)AS(SELECT cirId,cirfId FROM EI2EI INNER JOIN CatItemRole ON cirId=e2e_eitID INNER "
    "JOIN CatComponent ON cir_ccId=ccId OUTER APPLY(SELECT TOP 1 * FROM "
    "dbo.GetCirVariance(cirId,NULL,NULL,0,%3:d) ORDER BY (CASE WHEN cirfVariance < 0 THEN 0 ELSE 1 END), "
    "cirfPriority) F WHERE e2eID IN(%2:s) AND cc_cistId=7)");
// Gives task nodes with a null fId a row with zero frequency and tolerance. It precedes
// UpdateFrequencies, which has no row to change for such nodes.
inline const QString AddMissingFrequencies = QStringLiteral(
    "INSERT INTO CirFrequency(cirfId,cirfType,cirf_cirId,cirfFrequency,cirfTolerance,cirf_uomId,"
    "cirfPriority)SELECT REPLACE(NEWID(),'-',''),2,cId,0,0,7,1 FROM IdSet WHERE fId IS NULL");
// Needs the IdSet head again, because a WITH clause lasts for one statement only. It changes the
// one frequency chosen per node, not the others.
inline const QString UpdateFrequencies =
    QStringLiteral("UPDATE CirFrequency SET %0:s=%1:s WHERE cirfId IN(SELECT fId FROM IdSet)");

} // namespace kv::massupdatesql
