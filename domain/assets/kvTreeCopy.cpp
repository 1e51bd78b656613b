/*
 * Builds the SQL batches that copy or move branches of a tree held in EI2EI, and hands out running
 * numbers for codes. Both batch builders load a slice of the caller's rows into a table variable
 * @map, which pairs old keys with new ones, and then append a shared tail of set-based statements
 * that join on it. They return text and execute nothing, so running the batches in list order, and
 * any transaction around them, is up to the caller. The number sequence returns quoted literals,
 * the form in which a code goes into the map.
 */
#include "domain/assets/kvTreeCopy.h"

#include "core/interfaces/kvCore_Interfaces.h"
#include "core/util/kvFormat.h"
#include "core/util/kvSqlLiterals.h"

namespace kv {

namespace {

// The statements after the map is filled: nodes, texts, entity rows, positions, assignments and
// frequencies of every mapped copy.
const char* const kCopyStatements[] = {
    "INSERT INTO CatItemRole (cirCode,cirId,cirAutogen,cir_catId,cir_ccId,cir_uomId,cir_nrgId,cirNormQty,"
    "cirNorm_uomID,cirDownTime,cirLimitDownTime,cirNote,cirDesc,cirCatBinding,cir_cocId,cirUserCode,cirQty) "
    "SELECT COALESCE(M.code,C.cirCode),M.node,C.cirAutogen,C.cir_catId,C.cir_ccId,C.cir_uomId,C.cir_nrgId,"
    "C.cirNormQty,C.cirNorm_uomID,C.cirDownTime,C.cirLimitDownTime,C.cirNote,C.cirDesc,C.cirCatBinding,"
    "C.cir_cocId,C.cirUserCode,C.cirQty FROM @map M INNER JOIN CatItemRole C ON C.cirId=M.oldNode ORDER BY "
    "M.seq",
    "INSERT INTO [_LangText] (lnt_obtID,lntObjectID,lnt_lngID,lntShortcut,lntShortText,lntLongText,"
    "lntLastUpdated) SELECT L.lnt_obtID,M.node,L.lnt_lngID,L.lntShortcut,L.lntShortText,L.lntLongText,"
    "GETDATE() FROM @map M INNER JOIN [_LangText] L ON L.lnt_obtID=112 AND L.lntObjectID=M.oldNode",
    "INSERT INTO EntityItem(eitID,eit_entID,eitWhoInserted,eitWhenInserted) SELECT "
    "M.node,'450',%3:s,GETDATE() "
    "FROM @map M ORDER BY M.seq",
    "INSERT INTO EI2EI (e2eId,e2eParent_e2eId,e2e_eitId,e2eParent_eitId,e2e_esuId,e2eFrom,e2eTo,"
    "e2eLastUpdated,e2eRowNo,e2eNote) SELECT M.pos,M.parentPos,M.node,M.parentNode,%0:d,%1:s,%2:s,GETDATE(),"
    "E.e2eRowNo,E.e2eNote FROM @map M INNER JOIN EI2EI E ON E.e2eId=M.oldPos ORDER BY M.seq",
    "INSERT INTO Res2CatItemRole(r2c_resId,r2c_cirId,r2cDefault,r2cCoordinator,r2cCoaction,r2c_ttId,"
    "r2c_tsitId,r2cApproveStart,r2cApproveFinish) SELECT R.r2c_resId,M.node,R.r2cDefault,R.r2cCoordinator,"
    "R.r2cCoaction,R.r2c_ttId,R.r2c_tsitId,R.r2cApproveStart,R.r2cApproveFinish FROM @map M INNER JOIN "
    "Res2CatItemRole R ON R.r2c_cirId=M.oldNode",
    "INSERT INTO CirFrequency(cirfId,cirfType,cirf_cirId,cirfMetricsReadings_cirId,cirfFrequency,"
    "cirfTolerance,cirf_uomId,cirfPriority) SELECT REPLACE(NEWID(),'-',''),F.cirfType,M.node,"
    "F.cirfMetricsReadings_cirId,F.cirfFrequency,F.cirfTolerance,F.cirf_uomId,F.cirfPriority FROM @map M "
    "INNER JOIN CirFrequency F ON F.cirf_cirId=M.oldNode",
};

} // namespace

// An empty row list gives an empty batch list. The new keys come from the caller, so a parent's
// new position must already be known when its children's rows are made.
QStringList CopyTreeBatches(const QList<TkvCopyRow>& ARows, const TkvCopyTarget& ATarget, int ABatchSize) {
    QString tail;
    // The templates pick their arguments by index: %0 structure, %1 and %2 the validity period, %3
    // the user. Reordering this list would silently change the SQL.
    for (const char* statement : kCopyStatements)
        tail += QLatin1Char(' ') + Format(QString::fromLatin1(statement),
                                          {ATarget.Structure, ATarget.From, ATarget.To, ATarget.User});
    QStringList batches;
    // A batch size of zero or less counts as 1, as the loop would otherwise not advance. SQL
    // Server takes at most 1000 rows in one VALUES list, which bounds the useful size.
    for (qsizetype first = 0; first < ARows.size(); first += qMax(1, ABatchSize)) {
        QStringList values;
        for (qsizetype i = first; i < qMin(ARows.size(), first + qMax(1, ABatchSize)); ++i) {
            const TkvCopyRow& r = ARows[i];
            // The fields are inserted without added quotes, so they must arrive as SQL literals. A
            // NULL code makes the copy keep the source's code through COALESCE.
            values << QStringLiteral("(%1,%2,%3,%4,%5,%6,%7,%8)")
                          .arg(QString::number(i), r.OldPosition, r.OldNode, r.Position, r.Node,
                               r.ParentPosition, r.ParentNode, r.Code);
        }
        // A table variable lives for one batch, so every batch declares and fills its own.
        batches << QStringLiteral("DECLARE @map TABLE(seq int,oldPos char(32),oldNode char(32),pos char(32),"
                                  "node char(32),parentPos char(32),parentNode char(32),code varchar(50)) "
                                  "INSERT INTO @map VALUES ") +
                       values.join(QLatin1Char(',')) + tail;
    }
    return batches;
}

QStringList MoveWithValidityBatches(const QList<TkvMoveRow>& ARows, const TkvMoveTarget& ATarget,
                                    int ABatchSize) {
    // The new position gets the overlap of the old validity and the target period. With From 50,
    // To 99 and Closing 49, an old row 10 to 90 yields a new one 50 to 90 and itself ends at 49.
    // An old row starting at 60 is deleted, since ending it at 49 would put its end before its
    // start. The insert must run first because it reads the old rows.
    const QString tail = Format(
        QStringLiteral(
            " INSERT INTO EI2EI (e2eId,e2eParent_e2eId,e2e_eitId,e2eParent_eitId,e2e_esuId,e2eFrom,e2eTo,"
            "e2eLastUpdated,e2eRowNo,e2eNote) SELECT M.pos,M.parentPos,M.node,M.parentNode,%0:d,CASE WHEN "
            "%1:s < E.e2eFrom THEN E.e2eFrom ELSE %1:s END,CASE WHEN E.e2eTo < %2:s THEN E.e2eTo ELSE %2:s "
            "END,GETDATE(),E.e2eRowNo,E.e2eNote FROM @map M INNER JOIN EI2EI E ON E.e2eId=M.oldPos ORDER BY "
            "M.seq DELETE FROM EI2EI WHERE e2eID IN (SELECT oldPos FROM @map) AND e2eFrom>%3:s UPDATE EI2EI "
            "SET e2eTo=%3:s,e2eWhoUpdated=%4:s,e2eLastUpdated=GETDATE() WHERE e2eId IN (SELECT oldPos FROM "
            "@map) AND e2eTo>%3:s"),
        {ATarget.Structure, ATarget.From, ATarget.To, ATarget.Closing, ATarget.User});
    QStringList batches;
    for (qsizetype first = 0; first < ARows.size(); first += qMax(1, ABatchSize)) {
        QStringList values;
        // The index runs on across batches: five rows at size 2 give seq 0-1, 2-3 and 4. Parents
        // listed before their children are thus inserted no later than they are.
        for (qsizetype i = first; i < qMin(ARows.size(), first + qMax(1, ABatchSize)); ++i) {
            const TkvMoveRow& r = ARows[i];
            values << QStringLiteral("(%1,%2,%3,%4,%5,%6)")
                          .arg(QString::number(i), r.OldPosition, r.Position, r.Node, r.ParentPosition,
                               r.ParentNode);
        }
        batches << QStringLiteral("DECLARE @map TABLE(seq int,oldPos char(32),pos char(32),node char(32),"
                                  "parentPos char(32),parentNode char(32)) INSERT INTO @map VALUES ") +
                       values.join(QLatin1Char(',')) + tail;
    }
    return batches;
}

// The service is asked on a register's first call; after that a numeric register is counted in
// memory, per sequence object.
QString TkvNumberSequence::Next(const QString& ARegister) {
    IkvDocNumReg* numbers = DB()->GetDocNumReg();
    auto it = m_counters.find(ARegister);
    if (it == m_counters.end()) {
        const QString first = numbers->NextNumber(ARegister);
        IkvDocNumRegItem* item = numbers->GetRegister(ARegister);
        TkvCounter counter;
        counter.Prefix = item ? item->GetPrefix() : QString();
        // If the number lacks the register's prefix, the whole text has to parse as a number to be
        // counted on.
        if (!first.startsWith(counter.Prefix)) counter.Prefix.clear();
        const QString digits = first.mid(counter.Prefix.size());
        bool numeric = false;
        counter.Value = digits.toLongLong(&numeric);
        // The width keeps leading zeros: "AB0099" with prefix "AB" is stored as 99, width 4.
        counter.Width = int(digits.size());
        // A number that does not end in digits cannot be counted on: the service answers each.
        if (numeric) m_counters.insert(ARegister, counter);
        return VarToQuotedSQL(first);
    }
    // The stored value is the last one handed out, so it is raised before use: 99 becomes
    // "AB0100". Past the width the number just grows, 9999 to 10000.
    ++it->Value;
    return VarToQuotedSQL(it->Prefix +
                          QString::number(it->Value).rightJustified(it->Width, QLatin1Char('0')));
}

} // namespace kv
