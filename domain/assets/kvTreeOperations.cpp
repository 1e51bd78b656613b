/*
 * Works out what a drop in the tree may do and carries it out on the EI2EI positions.
 * DropMenuState answers for the menu only and writes nothing; RunTreeOperation thins out the
 * dragged keys, checks the rights and then runs one of the writers inside a transaction. The
 * writers share the same path: ReadTarget gives the new parent and the limits of its validity,
 * Subtrees lists the source rows parents first, and a map from old to new keys gives each copied
 * row its parent. Values travel as ready SQL literals, so a string put into a statement must
 * already be quoted. A writer that returns false makes the whole transaction roll back.
 */
#include "domain/assets/kvTreeOperations.h"

#include "core/interfaces/kvCore_Interfaces.h"
#include "core/services/kvPrompter.h"
#include "core/util/kvFormat.h"
#include "core/util/kvSqlLiterals.h"
#include "core/util/kvStrings.h"
#include "core/util/kvTypes.h"
#include "core/util/kvVariants.h"
#include "core/util/kvWaitCursor.h"
#include "domain/assets/kvTreeCopy.h"
#include "domain/common/kvDomainGlobals.h"
#include "platform/data/DataSet.h"

#include <memory>
#include <QHash>

namespace kv {

namespace {

// Already carries its quotes, because it stands in for the result of VarToQuotedSQL in
// TkvTargetData and goes into statements as it is.
const char* const kRootEntity = "'E68277CAD2BC47DEBF75ED65E2C7C73A'";
// The end given to new positions when there is no target, or when the target's own end is null.
const QDate kOpenEnd(2100, 1, 1);

// Dates are written as midnight of the day, so comparisons with e2eFrom and e2eTo work on whole
// days.
QString DateLiteral(const QDate& ADate) {
    return DB()->DateToSQL(QDateTime(ADate, QTime(0, 0)));
}

// The list goes between the brackets of an IN clause, so AKeys must not be empty: IN () is a
// syntax error in SQL. RunTreeOperation returns before its first call when no key is left.
QString KeysList(const QStringList& AKeys) {
    QStringList literals;
    for (const QString& key : AKeys)
        literals << VarToQuotedSQL(key);
    return literals.join(QLatin1Char(','));
}

// Expects a statement that yields one number, such as SELECT COUNT(*); rows selected directly
// would be read as a number, not counted.
bool Any(const QString& ASql) {
    return DB()->QueryInteger(ASql) > 0;
}

QString UserLiteral() {
    return VarToQuotedSQL(App()->GetUserID());
}

// The rows of a statement, each as its values by column.
QList<QVariantList> Rows(const QString& ASql) {
    std::unique_ptr<kvdata::DataSet> rows(DB()->CreateDataSet(ASql, false, true));
    rows->open();
    QList<QVariantList> result;
    for (; !rows->eof(); rows->next()) {
        QVariantList values;
        for (int i = 0; i < rows->fieldCount(); ++i)
            values << rows->field(i)->value();
        result << values;
    }
    return result;
}

// A statement inside the operation's transaction: false (after the error was shown) rolls back.
bool Exec(const QString& ASql) {
    return DB()->ExecSQL(ASql, false, false);
}

// ASql counts the rows that forbid the operation, so a count of 0 lets it go on. True means that
// the user has been told and the caller must stop.
bool Refused(const QString& ASql, const char* AText) {
    if (!Any(ASql)) return false;
    Prompt(QString::fromLatin1(AText), mtInformation, {mbOK});
    return true;
}

// The target position's node and validity; without a target, the root entity and no dates.
struct TkvTargetData {
    QString Node = QString::fromLatin1(kRootEntity);
    // Stays null without a target, and Later then leaves the other date as it is.
    QVariant From;
    QDate To = kOpenEnd;
};

// A null target and a key that finds no row both give the defaults: root entity, no start, open
// end.
TkvTargetData ReadTarget(const QVariant& ATarget) {
    TkvTargetData data;
    if (VarIsNull(ATarget)) return data;
    const QList<QVariantList> rows =
        Rows(Format(QStringLiteral("SELECT %s FROM EI2EI WHERE e2eId=%s"),
                    {QStringLiteral("e2e_eitId,e2eFrom,e2eTo"), VarToQuotedSQL(ATarget)}));
    if (rows.isEmpty()) return data;
    data.Node = VarToQuotedSQL(rows[0][0]);
    data.From = rows[0][1];
    if (!VarIsNull(rows[0][2])) data.To = rows[0][2].toDate();
    return data;
}

// Keeps a new position from starting before its parent: with a target from 1 March and a drop date
// of 15 January the result is 1 March, with a target from 1 January it is 15 January. A null or
// invalid start sets no limit.
QDate Later(const QVariant& AFrom, const QDate& ADate) {
    if (VarIsNull(AFrom) || !AFrom.toDate().isValid()) return ADate;
    return qMax(AFrom.toDate(), ADate);
}

// The placeholders take, in order, the new position, parent position, node, parent node,
// structure, start, end and, last, the source position. Row number and note come from the source
// row, so a source key that no longer exists inserts nothing and raises no error.
const char* const kInsertPosition =
    "INSERT INTO EI2EI "
    "(e2eId,e2eParent_e2eId,e2e_eitId,e2eParent_eitId,e2e_esuId,e2eFrom,e2eTo,e2eLastUpdated,"
    "e2eRowNo,e2eNote) SELECT %s,%s,%s,%s,%d,%s,%s,GETDATE(),e2eRowNo,e2eNote FROM EI2EI WHERE e2eId=%s";

// The subtrees of all dragged positions at once, each parents first: position, parent position
// (Null for the key), number register, node. The closure finds every position below the keys in
// one statement (ACondition on E narrows them); walking down from each key over the positions
// kept reaches what a recursive statement per key would.
QList<QList<QVariantList>> Subtrees(const TkvTreeDrop& ADrop, const QString& ACondition) {
    const QString keys = KeysList(ADrop.Keys);
    const QString columns = QStringLiteral("E.e2eID,E.e2eParent_e2eID,C.cir_nrgId,C.cirId");
    const QList<QVariantList> below = Rows(Format(
        QStringLiteral("SELECT %0:s FROM EI2EI E INNER JOIN CatItemRole C ON C.cirId=E.e2e_eitID WHERE "
                       "E.e2e_esuID=%1:s AND E.e2eID IN (SELECT eref_e2eID FROM EntityReferences WHERE "
                       "erefTop_e2eID IN (%2:s)) AND %3:s"),
        {columns, DB()->VarToSQL(ADrop.SourceStructure), keys, ACondition}));
    // The dragged positions are read apart from those below them and without ACondition, so a key
    // is part of its subtree even when the condition would have left it out.
    QHash<QString, QVariantList> own;
    for (const QVariantList& row : Rows(Format(
             QStringLiteral("SELECT %s FROM EI2EI E INNER JOIN CatItemRole C ON C.cirId=E.e2e_eitID WHERE "
                            "E.e2eID IN (%s)"),
             {columns, keys})))
        own.insert(VarToStr(row[0]), row);
    // Holds pointers into the rows of below, which therefore has to stay unchanged until the walk
    // is done.
    QHash<QString, QList<const QVariantList*>> children;
    for (const QVariantList& row : below)
        children[VarToStr(row[1])] << &row;
    QList<QList<QVariantList>> subtrees;
    // Gives one entry per key in the order of ADrop.Keys, an empty one for a key without a row,
    // because the callers pair subtrees[k] with Keys[k].
    for (const QString& key : ADrop.Keys) {
        QList<QVariantList> rows;
        if (!own.contains(key)) {
            subtrees << rows;
            continue;
        }
        QVariantList top = own.value(key);
        top[1] = Null();
        rows << top;
        // Appends to the list while walking it, which is why it goes by index: an iterator would
        // not survive the growth. A key A with children B and C, and D below B, comes out as A, B,
        // C, D. A position whose parent the condition removed is never reached, nor is anything
        // below it.
        for (qsizetype i = 0; i < rows.size(); ++i)
            for (const QVariantList* child : children.value(VarToStr(rows[i][0])))
                rows << *child;
        subtrees << rows;
    }
    return subtrees;
}

// The positions the source viewer shows below the dragged ones.
QList<QList<QVariantList>> VisibleSubtrees(const TkvTreeDrop& ADrop) {
    return Subtrees(ADrop, Format(QStringLiteral("E.e2eID IN (SELECT X.e2eId FROM (%s) X)"),
                                  {VisiblePositionsSQL(ADrop.SourceTreeSQL)}));
}

// The new keys of one source position, remembered so that the rows below it can name them as their
// parent.
struct TkvCopied {
    QString Position, Node; // literals
};

// Updates the rows of the dragged positions alone and leaves their dates as they are. The
// positions below still point to the same parent keys, so they follow without being written.
bool MoveKeys(const TkvTreeDrop& ADrop) {
    const TkvTargetData target = ReadTarget(ADrop.Target);
    for (const QString& key : ADrop.Keys)
        // The parent node moves with the parent position, so that both name the same parent.
        if (!Exec(Format(
                QStringLiteral("UPDATE EI2EI SET e2eParent_e2eId=%0:s,e2eParent_eitId=%4:s,e2e_esuID=%1:s,"
                               "e2eWhoUpdated=%3:s,e2eLastUpdated=GETDATE() WHERE e2eId=%2:s"),
                {DB()->VarToSQL(ADrop.Target), DB()->VarToSQL(ADrop.TargetStructure), VarToQuotedSQL(key),
                 VarToQuotedSQL(App()->GetUserName()), target.Node})))
            return false;
    return true;
}

// Every dragged subtree still open at the date, copied under the target from the new start; every
// old position copied ends the day before (one that would start after that day goes). Read in one
// statement, written in batches of a few set-based statements.
bool MoveKeysWithValidity(const TkvTreeDrop& ADrop, QVariant& ALocateKey) {
    const TkvTargetData target = ReadTarget(ADrop.Target);
    const QDate start = Later(target.From, ADrop.Date);
    // The date condition narrows only the positions below the keys; a child that ended before the
    // drop date stays behind together with its own subtree.
    const QList<QList<QVariantList>> subtrees =
        Subtrees(ADrop, Format(QStringLiteral("E.e2eTo>=%s"), {DateLiteral(ADrop.Date)}));
    QList<TkvMoveRow> moves;
    for (qsizetype k = 0; k < ADrop.Keys.size(); ++k) {
        const QString& key = ADrop.Keys[k];
        QHash<QString, TkvCopied> copies;
        for (const QVariantList& row : subtrees[k]) {
            const QString old = VarToStr(row[0]);
            TkvMoveRow move;
            move.OldPosition = VarToQuotedSQL(old);
            move.Position = VarToQuotedSQL(GuidWithoutDashes());
            // The node is kept: a move gives the old node a new position, whereas CopyTree makes a
            // new key for both.
            move.Node = VarToQuotedSQL(row[3]);
            TkvCopied parent{DB()->VarToSQL(ADrop.Target), target.Node};
            // Only the key itself hangs directly under the target. The parents-first order makes
            // sure that a parent's new keys are in the map before its children ask for them.
            if (old != key) parent = copies.value(VarToStr(row[1]), parent);
            move.ParentPosition = parent.Position;
            move.ParentNode = parent.Node;
            copies.insert(old, {move.Position, move.Node});
            // The locate key is a plain value, so one quote is cut off each end of the literal:
            // 'AB12' has 6 characters, and mid(1, 4) gives AB12.
            if (VarToStr(ADrop.SourceKey) == key && old == key)
                ALocateKey = move.Position.mid(1, move.Position.size() - 2);
            moves << move;
        }
    }
    // The closing day is the day before the new start, so old and new positions do not overlap: a
    // start on 1 May closes the old ones on 30 April.
    for (const QString& batch : MoveWithValidityBatches(
             moves, {ADrop.TargetStructure.toInt(), DateLiteral(start), DateLiteral(target.To),
                     DateLiteral(start.addDays(-1)), VarToQuotedSQL(App()->GetUserName())}))
        if (!Exec(batch)) return false;
    return true;
}

bool CopyTree(const TkvTreeDrop& ADrop, QVariant& ALocateKey) {
    const TkvTargetData target = ReadTarget(ADrop.Target);
    // A default start from the domain globals takes the place of the drop date; either one is
    // still moved forward to the target's start when that is later.
    const QVariant defaultStart = DomainGlobals() ? DomainGlobals()->DefaultValidityFrom() : QVariant();
    const QDate start = Later(
        target.From, VarIsNull(defaultStart) || !defaultStart.isValid() ? ADrop.Date : defaultStart.toDate());
    // One sequence serves all dragged subtrees. A new one per key would ask the register again
    // before the earlier copies are written and could get the same number twice.
    TkvNumberSequence numbers;
    const bool registers = DB()->GetDocNumReg() != nullptr;
    // The copies of every dragged subtree, parents first; written together below.
    QList<TkvCopyRow> copies;
    const QList<QList<QVariantList>> subtrees = VisibleSubtrees(ADrop);
    for (qsizetype k = 0; k < ADrop.Keys.size(); ++k) {
        const QString& key = ADrop.Keys[k];
        QHash<QString, TkvCopied> copied;
        for (const QVariantList& row : subtrees[k]) {
            const QString old = VarToStr(row[0]);
            const QString registerId = VarToStr(row[2]).trimmed();
            TkvCopyRow copy;
            copy.OldPosition = VarToQuotedSQL(old);
            copy.OldNode = VarToQuotedSQL(row[3]);
            // Node and position get separate new keys, and the old ones stay in the row so that
            // the batch can find what to copy from.
            copy.Node = VarToQuotedSQL(GuidWithoutDashes());
            copy.Position = VarToQuotedSQL(GuidWithoutDashes());
            if (old == key && VarToStr(ADrop.SourceKey) == key)
                ALocateKey = copy.Position.mid(1, copy.Position.size() - 2);
            // A node without a register keeps its code.
            copy.Code =
                registerId.isEmpty() || !registers ? QStringLiteral("NULL") : numbers.Next(registerId);
            TkvCopied parent{DB()->VarToSQL(ADrop.Target), target.Node};
            if (old != key) parent = copied.value(VarToStr(row[1]), parent);
            copy.ParentPosition = parent.Position;
            copy.ParentNode = parent.Node;
            copied.insert(old, {copy.Position, copy.Node});
            copies << copy;
        }
    }
    // The batches run in list order, and a later one may need parents written by an earlier one,
    // so they must not be reordered.
    for (const QString& batch :
         CopyTreeBatches(copies, {ADrop.TargetStructure.toInt(), DateLiteral(start), DateLiteral(target.To),
                                  VarToQuotedSQL(App()->GetUserName())}))
        if (!Exec(batch)) return false;
    return true;
}

// Gives existing nodes further positions under the target and creates no nodes. With ATree the
// positions shown below each key come along, each under the new position of its parent; without it
// each key is linked alone.
bool Attach(const TkvTreeDrop& ADrop, bool ATree, QVariant& ALocateKey) {
    const TkvTargetData target = ReadTarget(ADrop.Target);
    const QDate start = Later(target.From, ADrop.Date);
    const QList<QList<QVariantList>> subtrees = ATree ? VisibleSubtrees(ADrop) : QList<QList<QVariantList>>();
    for (qsizetype k = 0; k < ADrop.Keys.size(); ++k) {
        const QString& key = ADrop.Keys[k];
        QList<QVariantList> rows;
        if (ATree) {
            rows = subtrees[k];
        } else {
            QVariant node;
            DB()->QueryVariant(Format(QStringLiteral("SELECT %s FROM EI2EI WHERE e2eId=%s"),
                                      {QStringLiteral("e2e_eitId"), VarToQuotedSQL(key)}),
                               node);
            // Built with the same columns as a row from Subtrees (position, parent, register,
            // node), so that one loop serves both cases.
            rows << QVariantList{key, Null(), Null(), node};
        }
        QHash<QString, TkvCopied> copies;
        for (const QVariantList& row : rows) {
            const QString old = VarToStr(row[0]);
            const QString position = VarToQuotedSQL(GuidWithoutDashes());
            const QString node = VarToQuotedSQL(row[3]);
            if (old == key && VarToStr(ADrop.SourceKey) == key)
                ALocateKey = position.mid(1, position.size() - 2);
            TkvCopied parent{DB()->VarToSQL(ADrop.Target), target.Node};
            if (old != key) parent = copies.value(VarToStr(row[1]), parent);
            // Each position is inserted by its own statement, and the parents-first order means
            // that the parent row already exists when its child goes in.
            if (!Exec(Format(QString::fromLatin1(kInsertPosition),
                             {position, parent.Position, node, parent.Node, ADrop.TargetStructure.toInt(),
                              DateLiteral(start), DateLiteral(target.To), VarToQuotedSQL(old)})))
                return false;
            copies.insert(old, {position, node});
        }
    }
    return true;
}

} // namespace

// Cuts the first marked part only, and looks for the closing marker from the opening one onwards.
// With X before, Y between and Z after the markers the result is XZ; if either marker is missing
// the statement comes back whole.
QString VisiblePositionsSQL(const QString& ATreeSQL) {
    const QString open = QStringLiteral("/*CUT>*/"), close = QStringLiteral("/*<CUT*/");
    const qsizetype from = ATreeSQL.indexOf(open);
    const qsizetype to = from < 0 ? -1 : ATreeSQL.indexOf(close, from);
    if (from < 0 || to < 0) return ATreeSQL;
    return ATreeSQL.left(from) + ATreeSQL.mid(to + close.size());
}

// An operation on a key takes in what lies below it, so a key nested under another dragged one
// would be handled twice. Fewer than two keys cannot be nested and cost no query.
void NormalizeDraggedKeys(QStringList& AKeys, QVariant& ASourceKey) {
    if (AKeys.size() < 2) return;
    QStringList below;
    for (const QString& key : AKeys) {
        QStringList others = AKeys;
        // A key is tested against the other keys only, so a closure row that links it to itself
        // could not remove it.
        others.removeAll(key);
        if (Any(Format(QStringLiteral("SELECT COUNT(*) FROM EntityReferences WHERE erefTop_e2eID IN (%s) AND "
                                      "eref_e2eID=%s"),
                       {KeysList(others), VarToQuotedSQL(key)})))
            below << key;
    }
    // Removal waits until every key has been tested: the loop above walks AKeys itself, and each
    // test needs the complete list.
    for (const QString& key : below)
        AKeys.removeAll(key);
    if (below.contains(VarToStr(ASourceKey)) && !AKeys.isEmpty()) ASourceKey = AKeys.first();
}

// Shown depends only on the kind of the two structures, Enabled also on the data. A drop from a
// primary to another primary structure shows Move and CopyTree; one from a primary to an
// alternative structure shows the two attach items. MoveWithValidity needs the same structure on
// both sides.
TkvDropMenu DropMenuState(const TkvTreeDrop& ADrop) {
    TkvDropMenu menu;
    const QString K = KeysList(ADrop.Keys);
    const QString T = VarToQuotedSQL(ADrop.Target);
    const QString D = DateLiteral(ADrop.Date);
    const bool noTarget = VarIsNull(ADrop.Target);
    const bool sameStructure = VarToStr(ADrop.SourceStructure) == VarToStr(ADrop.TargetStructure);
    menu.Move.Shown = ADrop.SourcePrimary == ADrop.TargetPrimary;
    menu.MoveWithValidity.Shown = sameStructure;
    menu.CopyTree.Shown = ADrop.SourcePrimary && ADrop.TargetPrimary;
    menu.Attach.Shown = menu.AttachTree.Shown = !ADrop.TargetPrimary;
    // The queries below matter to the two move items only, so a drop that shows neither skips
    // them.
    if (menu.Move.Shown || menu.MoveWithValidity.Shown) {
        // False as soon as one dragged position is already a direct child of the target.
        const bool notThere =
            noTarget ||
            !Any(Format(
                QStringLiteral("SELECT COUNT(*) FROM EI2EI WHERE e2eID IN (%s) AND e2eParent_e2eID=%s"),
                {K, T}));
        // Looks at the nodes of the dragged positions themselves, not at those below them.
        const bool noTask =
            !Any(Format(QStringLiteral("SELECT COUNT(*) FROM CatItemRole INNER JOIN CatComponent ON "
                                       "cir_ccId=ccId INNER JOIN EI2EI ON cirId=e2e_eitId WHERE "
                                       "cc_cistId=7 AND e2eId IN (%s)"),
                        {K}));
        // Two tests against the target's validity. No transaction of a dragged node or one below
        // it may lie outside it, the first and last day still being inside: with a target from 1
        // January to 31 December, one dated 10 January of the next year blocks the move. And each
        // dragged position must overlap the target by more than a shared boundary day. A null date
        // makes its comparison unknown in SQL and so blocks nothing.
        const bool documentsFit =
            noTarget ||
            (!Any(Format(QStringLiteral("WITH SubSet(ID)AS(SELECT e2e_eitID FROM EI2EI WHERE e2eID IN (%0:s) "
                                        "UNION SELECT eref_eitId FROM "
                                        "EntityReferences WHERE erefTop_e2eID IN (%0:s))SELECT COUNT(*) FROM "
                                        "Transactions INNER JOIN "
                                        "SubSet ON tr_cirId=ID OUTER APPLY (SELECT e2eFrom AS DestFrom,e2eTo "
                                        "AS DestTill FROM EI2EI "
                                        "WHERE e2eID=%1:s) D WHERE trADate<DestFrom OR trADate>DestTill"),
                         {K, T})) &&
             !Any(Format(QStringLiteral(
                             "SELECT COUNT(*) FROM EI2EI A INNER JOIN EI2EI T ON T.e2eID=%1:s WHERE A.e2eID "
                             "IN (%0:s) AND (A.e2eFrom>=T.e2eTo OR A.e2eTo<=T.e2eFrom)"),
                         {K, T})));
        const bool taskDocuments = Any(Format(
            QStringLiteral(
                "SELECT COUNT(*) FROM CatItemRole INNER JOIN CatComponent ON cir_ccId=ccId INNER JOIN EI2EI "
                "ON cirId=e2e_eitId WHERE cc_cistId=7 AND e2eId IN (%s) AND EXISTS(SELECT * FROM "
                "Transactions WHERE tr_cirId=cirId)"),
            {K}));
        // Strict on both sides: a target that starts or ends on the drop date itself does not
        // count as valid.
        const bool targetValid =
            noTarget ||
            Any(Format(
                QStringLiteral("SELECT COUNT(*) FROM EI2EI WHERE e2eID=%0:s AND e2eFrom<%1:s AND e2eTo>%1:s"),
                {T, D}));
        // False when a dragged position ends on or before the drop date, as nothing of it would be
        // left to move.
        const bool openAfter = !Any(
            Format(QStringLiteral("SELECT COUNT(*) FROM EI2EI WHERE e2eID IN(%s) AND e2eTo<=%s"), {K, D}));
        // A node with cc_cistId 7 stops a plain move only if transactions refer to it, but stops a
        // move with validity in either case.
        menu.Move.Enabled = menu.Move.Shown && notThere && documentsFit && (noTask || !taskDocuments);
        menu.MoveWithValidity.Enabled =
            menu.MoveWithValidity.Shown && notThere && targetValid && noTask && openAfter;
    }
    // Only the end of the target is tested here. It may start after the drop date, because
    // CopyTree and Attach begin at the later of the two.
    const bool targetOpen =
        noTarget ||
        Any(Format(QStringLiteral("SELECT COUNT(*) FROM EI2EI WHERE e2eID=%s AND e2eTo>%s"), {T, D}));
    menu.CopyTree.Enabled = menu.CopyTree.Shown && targetOpen;
    menu.Attach.Enabled = menu.Attach.Shown && targetOpen;
    menu.AttachTree.Enabled = menu.AttachTree.Shown && targetOpen;
    return menu;
}

// ADrop is a copy of its own, so thinning out the keys does not change the caller's drop. False
// stands for a refusal, an empty key list or a failed write alike.
bool RunTreeOperation(TkvTreeOperation AOperation, TkvTreeDrop ADrop, QVariant& ALocateKey) {
    TkvWaitCursor wait;
    ALocateKey = ADrop.SourceKey;
    // Attach links each key alone, so nested keys are separate wishes there and all of them stay.
    if (AOperation != TkvTreeOperation::Attach) NormalizeDraggedKeys(ADrop.Keys, ADrop.SourceKey);
    // Set again because the call above may have replaced the source key by the first key that is
    // left.
    ALocateKey = ADrop.SourceKey;
    if (ADrop.Keys.isEmpty()) return false;
    const QString K = KeysList(ADrop.Keys);
    const QString D = DateLiteral(ADrop.Date);
    // Takes any key list as its first argument: the target here, the dragged keys in the Attach
    // case below.
    const QString target = QStringLiteral(
        "SELECT COUNT(*) FROM EI2EI WHERE e2eId IN(%0:s) AND dbo.IsCirReadOnly(e2e_eitId,%1:s,%2:s)=1");
    if (Refused(Format(target, {VarToQuotedSQL(ADrop.Target), UserLiteral(), D}),
                "You do not have edit rights for target item."))
        return false;
    switch (AOperation) {
    case TkvTreeOperation::Move:
    case TkvTreeOperation::MoveWithValidity:
        // A move carries along everything below the keys, so the whole closure is checked,
        // including positions that the source viewer does not show.
        if (Refused(Format(QStringLiteral(
                               "WITH MovedCir(Id)AS(  SELECT e2e_eitId FROM EI2EI WHERE e2eID IN(%0:s)  "
                               "UNION ALL  SELECT eref_eitId  FROM EntityReferences  WHERE erefTop_e2eId "
                               "IN(%0:s))SELECT COUNT(*) FROM MovedCir WHERE "
                               "dbo.IsCirReadOnly(Id,%1:s,%2:s)=1"),
                           {K, UserLiteral(), D}),
                    "You do not have edit rights for moved item."))
            return false;
        break;
    case TkvTreeOperation::Attach:
        if (Refused(Format(target, {K, UserLiteral(), D}), "You do not have edit rights for linked item."))
            return false;
        break;
    case TkvTreeOperation::AttachTree:
        // Checks the dragged nodes and, of those below, only the ones the source viewer shows, the
        // same choice that VisibleSubtrees makes for the write.
        if (Refused(Format(QStringLiteral(
                               "WITH Original(e2eId) AS (SELECT X.e2eId FROM (%0:s) X),CopiedCir(Id)AS(  "
                               "SELECT e2e_eitId FROM EI2EI WHERE e2eID IN(%2:s)  UNION ALL  SELECT "
                               "eref_eitId  FROM EntityReferences    INNER JOIN Original ON eref_e2eID=e2eId "
                               " WHERE erefTop_e2eId IN(%2:s))SELECT COUNT(*) FROM CopiedCir WHERE "
                               "dbo.IsCirReadOnly(Id,%1:s,%3:s)=1"),
                           {VisiblePositionsSQL(ADrop.SourceTreeSQL), UserLiteral(), K, D}),
                    "You do not have edit rights for linked item."))
            return false;
        break;
    case TkvTreeOperation::CopyTree:
        break;
    }
    // The writers set this local variable, so that after a rollback ALocateKey still names the
    // source position and not a new one that was never stored. Move leaves it alone, since its
    // positions keep their keys.
    QVariant locate = ALocateKey;
    const bool written = DB()->RunInTransaction([&] {
        switch (AOperation) {
        case TkvTreeOperation::Move:
            return MoveKeys(ADrop);
        case TkvTreeOperation::MoveWithValidity:
            return MoveKeysWithValidity(ADrop, locate);
        case TkvTreeOperation::CopyTree:
            return CopyTree(ADrop, locate);
        case TkvTreeOperation::Attach:
            return Attach(ADrop, false, locate);
        case TkvTreeOperation::AttachTree:
            return Attach(ADrop, true, locate);
        }
        return false;
    });
    if (written) ALocateKey = locate;
    return written;
}

} // namespace kv
