// The machinery tree's own columns as a user reads them: a task's current frequency (the one due
// first, else the one of the best priority) with its tolerance and unit, the resources flagged on
// its assignments, and the position's row number; nodes without them show empty cells.
#include "tests/domain/assets/ProdLineCommandsFixture.h"

#include "controls/tree/kvTreeList.h"
#include "domain/assets/kvProdLineViewer.h"

#include <QTest>

using namespace assetstest;

namespace {

class ProdLineTreeColumns : public ProdLineCommandsFixture {
protected:
    QString ResourceOf(const char* ACode) {
        return Value(
            QStringLiteral("SELECT resId FROM Resources WHERE resCode='%1'").arg(QLatin1String(ACode)));
    }
    void Exec(const QString& ASql) { shelltest::ExecSqlite(db, ASql); }
    // ANode's frequency rows replaced by one (type, frequency, tolerance, unit, priority) each.
    void SetFrequencies(const QString& ANode, const QStringList& ARows) {
        Exec(QStringLiteral("DELETE FROM CirFrequency WHERE cirf_cirId='%1'").arg(ANode));
        int n = 0;
        for (const QString& row : ARows)
            Exec(QStringLiteral("INSERT INTO CirFrequency(cirfId,cirf_cirId,cirfType,cirfFrequency,"
                                "cirfTolerance,cirf_uomId,cirfPriority) VALUES ('F%1%2','%3',%4)")
                     .arg(++n)
                     .arg(ANode.left(30), ANode, row));
    }
    // ANode's assignments replaced: one row per (resource code, column of its flag).
    void SetAssignments(const QString& ANode, const QList<std::pair<const char*, const char*>>& AFlags) {
        Exec(QStringLiteral("DELETE FROM Res2CatItemRole WHERE r2c_cirId='%1'").arg(ANode));
        for (const auto& [code, flag] : AFlags)
            Exec(QStringLiteral("INSERT INTO Res2CatItemRole(r2cId,r2c_cirId,r2c_resId,%1) VALUES "
                                "(lower(hex(randomblob(16))),'%2','%3',1)")
                     .arg(QLatin1String(flag), ANode, ResourceOf(code)));
    }
};

TEST_F(ProdLineTreeColumns, TasksShowTheirCurrentFrequencyTheirResourcesAndRowNumbers) {
    const QString first = NodeOf(QStringLiteral("L001-M001-C02"));
    const QString second = NodeOf(QStringLiteral("L001-M002-C02"));
    ASSERT_FALSE(first.isEmpty());
    ASSERT_FALSE(second.isEmpty());
    // The first task: two frequencies not yet due, the better priority is current.
    SetFrequencies(first, {QStringLiteral("1,100000,5,7,2"), QStringLiteral("2,90000,3,7,1")});
    // The second: one already overdue (one minute, last report ten days ago) goes before a better
    // priority.
    SetFrequencies(second, {QStringLiteral("1,100000,5,7,1"), QStringLiteral("1,1,0.5,13,3")});
    Exec(QStringLiteral("INSERT INTO Transactions(trId,tr_ttId,tr_cirId,trADate) VALUES "
                        "('FREQREPORT0000000000000000000001',303001,'%1',strftime('%Y-%m-%d "
                        "00:00:00.000','now','-10 days'))")
             .arg(second));
    SetAssignments(first, {{"CREW1-P1", "r2cDefault"},
                           {"CREW2", "r2cCoordinator"},
                           {"CREW2-P2", "r2cCoaction"},
                           {"CREW1-P2", "r2cApproveStart"}});
    SetAssignments(second, {{"CREW2-P1", "r2cDefault"}});
    const auto rowNo = [&](const QString& ANode, const char* AValue) {
        Exec(QStringLiteral("UPDATE EI2EI SET e2eRowNo=%1 WHERE e2e_eitID='%2' AND e2e_esuID=45001")
                 .arg(QLatin1String(AValue), ANode));
    };
    rowNo(first, "'07'");
    rowNo(second, "NULL");
    rowNo(NodeOf(QStringLiteral("L001-M001-C01")), "'3'");

    kv::TfrmProdLineViewer* viewer = OpenMachineTree();
    ASSERT_NE(viewer, nullptr) << messages.join(u'|').toStdString();
    shelltest::ResizeWindow(viewer->parentWidget(), 1400, 480);
    struct Case {
        const char* Node;
        QStringList Shown; // in the order of kColumns; "" is an empty cell
    };
    const QStringList columns = {"cirRowNo",        "cirfFrequency", "cirfTolerance", "PeriodicityUom",
                                 "DefaultResource", "Coordinator",   "IsCoaction",    "OrderStartApproval"};
    const Case cases[] = {
        {"L001-M001-C02", {"07", "90000", "3", "Day", "CREW1-P1", "CREW2", "CREW2-P2", "CREW1-P2"}},
        {"L001-M002-C02", {"", "1", "0.5", "Minute", "CREW2-P1", "", "", ""}},
        {"L001-M001-C01", {"3", "", "", "", "", "", "", ""}},
    };
    kv::TkvTreeList* tree = viewer->TreeList();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Node);
        ClickNode(viewer, QString::fromLatin1(c.Node));
        kv::TkvTreeListNode* node = FindNode(viewer, QString::fromLatin1(c.Node));
        ASSERT_NE(node, nullptr);
        QStringList shown;
        for (const QString& name : columns) {
            const int column = viewer->RootLevel()->ColumnMap.value(name.toLower(), -1);
            ASSERT_GE(column, 0) << name.toStdString();
            EXPECT_TRUE(tree->GetColumn(column)->Visible()) << name.toStdString();
            const QVariant value = node->Values(column);
            // Numbers as a user reads them: no trailing zeros of the decimal column.
            shown << (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float
                          ? QString::number(value.toDouble())
                          : value.toString().trimmed());
        }
        EXPECT_EQ(shown.join(u'|'), c.Shown.join(u'|'));
    }
    ClickNode(viewer, QStringLiteral("L001-M001-C02"));
    tree->scrollTo(
        tree->nodes()->indexOf(FindNode(viewer, QStringLiteral("L001-M001-C02")),
                               viewer->RootLevel()->ColumnMap.value(QStringLiteral("iscoaction"))));
    Shot(main.get(), QStringLiteral("ProdLineViewer_task_columns"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
}

} // namespace
