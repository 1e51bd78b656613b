// "Copy tree" writes its copies in batches: the copied subtrees must equal their sources node by
// node (component, catalogue item and binding, texts, assignments, frequencies, row number, the
// shape of the tree and the closure), with new numbers from the registers, and a failure in any
// batch must leave nothing behind.
#include "tests/domain/assets/AssetsFixture.h"
#include "tests/domain/assets/PrimaryTreeDrop.h"

#include "domain/assets/kvTreeCopy.h"
#include "domain/assets/kvTreeOperations.h"

#include <QDate>

using namespace assetstest;

namespace {

// Nodes are named by their codes in the tests, and the helpers turn a code into the item's key or
// into the key of its position in the tree. Copies get new keys and codes, so sources and copies
// are compared through Shapes, which leaves both out.
class TreeCopy : public AssetsFixture {
protected:
    QString NodeOf(const QString& ACode) {
        return Value(QStringLiteral("SELECT cirId FROM CatItemRole WHERE cirCode='%1'").arg(ACode));
    }
    // Items and positions have separate keys: this is the EI2EI row that places the item in
    // structure 45001, which is what a drop works with.
    QString PositionOf(const QString& ACode) {
        return Value(QStringLiteral("SELECT e2eID FROM EI2EI WHERE e2e_esuID=45001 AND e2e_eitID='%1'")
                         .arg(NodeOf(ACode)));
    }
    // Text that is not a number counts as 0, so a failed query can look like an empty result.
    int Count(const QString& ASql) { return Value(ASql).toInt(); }
    // What a node is, besides its keys and code: one text per position under ATop (a node), sorted.
    QStringList Shapes(const QString& ACondition) {
        // ACondition is appended to the WHERE clause and may use the aliases E, C, PC, P and L.
        // Nulls become '-' because joining text with NULL would lose the whole line. The parent's
        // cir_ccId stands for the place in the tree, as parent keys differ between source and
        // copy. The inner join to P drops a node whose parent position and parent item disagree,
        // so a broken link shows up as a missing line.
        QStringList shapes = Column(
            QStringLiteral(
                "SELECT CAST(C.cir_ccId AS "
                "varchar(10))+'|'+ISNULL(C.cir_catId,'-')+'|'+ISNULL(CAST(C.cirCatBinding AS "
                "varchar(5)),'-')+'|'+ISNULL(L.lntShortText,'-')+'|'+ISNULL(CAST(E.e2eRowNo AS "
                "varchar(10)),'-')+'|'+"
                "CAST(PC.cir_ccId AS varchar(10))+'|'+ISNULL(C.cir_nrgId,'-')+'|'+CAST((SELECT COUNT(*) FROM "
                "Res2CatItemRole R WHERE R.r2c_cirId=C.cirId AND R.r2cDefault<>0) AS "
                "varchar(5))+'|'+CAST((SELECT "
                "COUNT(*) FROM Res2CatItemRole R WHERE R.r2c_cirId=C.cirId) AS varchar(5))+'|'+CAST((SELECT "
                "COUNT(*) "
                "FROM CirFrequency F WHERE F.cirf_cirId=C.cirId) AS varchar(5))+'|'+CAST((SELECT COUNT(*) "
                "FROM "
                "EntityReferences X WHERE X.eref_e2eID=E.e2eID) AS varchar(5)) FROM EI2EI E INNER JOIN "
                "CatItemRole C "
                "ON C.cirId=E.e2e_eitID INNER JOIN CatItemRole PC ON PC.cirId=E.e2eParent_eitID INNER JOIN "
                "EI2EI P ON "
                "P.e2eID=E.e2eParent_e2eID AND P.e2e_eitID=E.e2eParent_eitID LEFT JOIN _LangText L ON "
                "L.lntObjectID=C.cirId AND L.lnt_obtID=112 AND L.lnt_lngID=1033 WHERE E.e2e_esuID=45001 "
                "AND ") +
            ACondition);
        // The query sets no order, so sorting makes two lists comparable. Equal lines are kept, so
        // the number of alike nodes counts too.
        shapes.sort();
        return shapes;
    }
    kv::TkvTreeDrop Drop(const QStringList& ACodes, const QString& ATarget) {
        QStringList positions;
        for (const QString& code : ACodes)
            positions << PositionOf(code);
        return PrimaryTreeDrop(positions, PositionOf(ATarget));
    }
    // The machines and components of line 1 get the demo's number registers of their kind.
    void NumberTheFirstLine() {
        // A node whose cir_ccId has no matching register ends up with NULL here; the first test
        // checks that all six got one. The pattern leaves L001 itself untouched.
        shelltest::ExecSqlite(
            db, QStringLiteral(
                    "UPDATE CatItemRole SET cir_nrgId=(SELECT nrgID FROM _NumReg WHERE nrgDecompValInt="
                    "CatItemRole.cir_ccId AND nrg_nrdID IS NOT NULL) WHERE cirCode LIKE 'L001-%'"));
    }
};

TEST_F(TreeCopy, CopiesEqualTheirSourcesAndTakeNewNumbers) {
    NumberTheFirstLine();
    // Every item key present before the copy; whatever is not in this list afterwards is a copy.
    const QStringList before = Column(QStringLiteral("SELECT cirId FROM CatItemRole"));
    const QString line1 = NodeOf(QStringLiteral("L001")), line2 = NodeOf(QStringLiteral("L002"));
    const QStringList sources =
        Shapes(QStringLiteral("E.e2eID IN (SELECT eref_e2eID FROM EntityReferences WHERE erefTop_eitId='%1')")
                   .arg(line1));
    ASSERT_EQ(sources.size(), 6);
    const QStringList numbered = Column(QStringLiteral(
        "SELECT cirCode FROM CatItemRole WHERE cir_nrgId IS NOT NULL AND cirCode LIKE 'L001-%'"));
    ASSERT_EQ(numbered.size(), 6) << "every node of the line has a register";
    QVariant locate;
    ASSERT_TRUE(kv::RunTreeOperation(
        kv::TkvTreeOperation::CopyTree,
        Drop({QStringLiteral("L001-M001"), QStringLiteral("L001-M002")}, QStringLiteral("L002")), locate));
    // The condition names the alias C, so each query that takes it has to call CatItemRole C.
    const QString isNew = QStringLiteral("C.cirId NOT IN ('%1')").arg(before.join(QStringLiteral("','")));
    // The machines' parent is now L002 instead of L001, so the lists can only match if both lines
    // have the same cir_ccId.
    EXPECT_EQ(Shapes(isNew), sources) << "the copies under line 2 are the sources under line 1";
    // Read from EntityReferences, not from the parent links, so this proves that the closure rows
    // were written for the copies as well.
    EXPECT_EQ(
        Count(QStringLiteral("SELECT COUNT(*) FROM EI2EI E INNER JOIN CatItemRole C ON C.cirId=E.e2e_eitID "
                             "WHERE %1 AND E.e2eID IN (SELECT eref_e2eID FROM EntityReferences WHERE "
                             "erefTop_eitId='%2')")
                  .arg(isNew, line2)),
        6)
        << "every copy hangs below line 2";
    EXPECT_EQ(
        Count(QStringLiteral("SELECT COUNT(*) FROM EI2EI E INNER JOIN CatItemRole C ON C.cirId=E.e2e_eitID "
                             "INNER JOIN EI2EI T ON T.e2eID='%2' WHERE %1 AND E.e2eFrom>=T.e2eFrom AND "
                             "E.e2eTo=T.e2eTo")
                  .arg(isNew, PositionOf(QStringLiteral("L002")))),
        6)
        << "the copies are valid inside line 2";
    EXPECT_EQ(Count(QStringLiteral(
                        "SELECT COUNT(*) FROM EntityItem WHERE eitID IN (SELECT C.cirId FROM CatItemRole "
                        "C WHERE %1) AND eit_entID=450")
                        .arg(isNew)),
              6);
    // New numbers: per register one after the other, none taken twice.
    const QStringList codes =
        Column(QStringLiteral("SELECT C.cirCode FROM CatItemRole C WHERE %1").arg(isNew));
    ASSERT_EQ(codes.size(), 6);
    for (const QString& code : codes) {
        // Shapes leaves the code out, so a copy that kept its source's code would be noticed only
        // here.
        EXPECT_FALSE(numbered.contains(code)) << code.toStdString();
        EXPECT_EQ(codes.count(code), 1) << code.toStdString();
    }
    // The query gives one row per repeated code. Without repeats there is no row, which Count
    // reads as 0; any row would give at least 2.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM CatItemRole GROUP BY cirCode HAVING COUNT(*)>1")),
              0);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
}

TEST_F(TreeCopy, AFailureInALaterBatchLeavesNothing) {
    // Rows go into batches of the size given, in their order.
    const QList<kv::TkvCopyRow> rows(5);
    // Five rows in batches of two make 2 + 2 + 1, hence three batches.
    EXPECT_EQ(kv::CopyTreeBatches(rows, {45001, "'2026-01-01'", "'2100-01-01'", "'u'"}, 2).size(), 3);
    // Marks one source position in the second of the two dropped machines. The copy has to carry
    // the note into its new row for the trigger to refuse it.
    shelltest::ExecSqlite(db, QStringLiteral("UPDATE EI2EI SET e2eNote='refused' WHERE e2eID='%1'")
                                  .arg(PositionOf(QStringLiteral("L001-M002-C02"))));
    // The trigger fires on inserts only, so the marked source row stays. In SQLite, ABORT undoes
    // just the failing statement and keeps earlier ones of the transaction, so removing the rows
    // already written is up to the copy operation.
    shelltest::ExecSqlite(
        db, QStringLiteral("CREATE TRIGGER RefuseNote BEFORE INSERT ON EI2EI WHEN "
                           "NEW.e2eNote='refused' BEGIN SELECT RAISE(ABORT,'refused by test'); END"));
    // The tables in which a copy could leave rows behind; comparing their row counts finds
    // leftovers, but not changes to existing rows.
    const QStringList counts = {QStringLiteral("CatItemRole"),     QStringLiteral("EI2EI"),
                                QStringLiteral("_LangText"),       QStringLiteral("EntityItem"),
                                QStringLiteral("Res2CatItemRole"), QStringLiteral("CirFrequency"),
                                QStringLiteral("EntityReferences")};
    QStringList before;
    for (const QString& table : counts)
        before << Value(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table));
    QVariant locate;
    EXPECT_FALSE(kv::RunTreeOperation(
        kv::TkvTreeOperation::CopyTree,
        Drop({QStringLiteral("L001-M001"), QStringLiteral("L001-M002")}, QStringLiteral("L002")), locate));
    QStringList after;
    for (const QString& table : counts)
        after << Value(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table));
    EXPECT_EQ(after, before);
    // Either channel will do: the check fails only if neither a prompt nor a message was recorded.
    EXPECT_FALSE(prompts->texts.isEmpty() && messages.isEmpty()) << "the database error is shown";
}

} // namespace
