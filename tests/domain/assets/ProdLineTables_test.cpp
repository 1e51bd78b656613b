// The plant menu's viewers, the machinery table and the approval of the machinery's change log, as
// a user meets them: opened from the menu, rows chosen with the keyboard, commands from the bar.
#include "tests/domain/assets/ProdLineCommandsFixture.h"

#include "controls/grid/kvGridTableView.h"
#include "controls/tree/kvTreeList.h"
#include "core/interfaces/kvCore_InterfacesSys.h"
#include "core/util/kvProperties.h"
#include "domain/assets/kvBaseDnDViewer.h"
#include "domain/assets/kvCirLogViewer.h"
#include "domain/assets/kvProdLineTableViewer.h"
#include "domain/assets/kvProdLineViewer.h"
#include "forms/containers/kvContainerKinds.h"
#include "forms/viewer/kvViewerLevel.h"
#include "platform/data/DataSet.h"
#include "platform/grid/RecordView.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabWidget>
#include <QTest>

using namespace assetstest;

namespace {

// The two helpers let a test act through the menu and the keyboard alone. What the shell reports
// gathers in messages, so a test that must run quietly ends by expecting that list to be empty.
class ProdLineTables : public ProdLineCommandsFixture {
protected:
    // The action is clicked under the plant menu, pending events get 20 ms, and the form is then
    // looked up by name among the open ones. The result is null when no such form is open or it is
    // not a viewer, so callers assert it before use.
    kv::TkvViewer* OpenFromMenu(const char* AAction, const char* AForm) {
        shelltest::ClickMenuPath(
            main->MainMenu(),
            {QStringLiteral("actModulesMenu"), QStringLiteral("actPlantMenu"), QString::fromLatin1(AAction)});
        QTest::qWait(20);
        auto* viewer = qobject_cast<kv::TkvViewer*>(kv::Forms()->FindOpenForm(QString::fromLatin1(AForm)));
        if (viewer) shelltest::ResizeWindow(viewer->parentWidget(), 900, 420);
        return viewer;
    }
    // Moves the grid's focus with the arrow keys to the row whose AField reads AValue.
    bool GoToRow(kv::TkvViewer* AViewer, const char* AField, const QString& AValue) {
        kv::TkvGridDBTableView* view = AViewer->RootLevel()->View;
        QWidget* grid = view;
        grid->setFocus();
        // Ctrl+Home puts the search on the first row wherever the previous one ended, so rows can
        // be looked for in any order.
        QTest::keyClick(grid, Qt::Key_Home, Qt::ControlModifier);
        // The focused row is compared before Down is pressed: with three rows, rows 0, 1 and 2 are
        // all read. On success the focus stays on the match, which the callers rely on; an empty
        // grid returns false at once.
        for (int i = 0; i < view->rowCount(); ++i) {
            if (AViewer->RootLevel()->GetFieldValue(QString::fromLatin1(AField)).toString() == AValue)
                return true;
            QTest::keyClick(grid, Qt::Key_Down);
        }
        return false;
    }
};

TEST_F(ProdLineTables, ThePlantMenuOpensTheSixMachineryViewers) {
    struct Case {
        const char* Action;
        const char* Form;
        const QMetaObject* Class;
    };
    const Case cases[] = {
        {"actMachineTree", "vwMachineTree", &kv::TfrmProdLineViewer::staticMetaObject},
        {"actProdLineTable", "vwProdLineTable", &kv::TfrmProdLineTableViewer::staticMetaObject},
        {"actCirLog", "vwCirLog", &kv::TfrmCirLogViewer::staticMetaObject},
        {"actCatGroups", "vwCatGroups", &kv::TfrmCatGroupViewer::staticMetaObject},
        {"actSubjectsTree", "vwSubjectsTree", &kv::TfrmSubjectsTreeViewer::staticMetaObject},
        {"actCatLocations", "vwCatLocations", &kv::TfrmCatLocationsViewer::staticMetaObject},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Action);
        kv::TkvViewer* viewer = OpenFromMenu(c.Action, c.Form);
        ASSERT_NE(viewer, nullptr) << messages.join(u'|').toStdString();
        // Comparing meta-objects demands exactly this class, where a cast would also accept one
        // derived from it.
        EXPECT_EQ(viewer->metaObject(), c.Class);
        EXPECT_FALSE(viewer->RootLevel()->IsEmpty());
        Shot(main.get(), QStringLiteral("%1_from_the_plant_menu").arg(QLatin1String(c.Form)));
        CloseViewer(viewer);
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
}

// A user who is not an administrator: the second line hidden, the first line's second machine
// read-only. Each row is edited in its own structure at today's date.
TEST_F(ProdLineTables, TheTableEditsEachRowInItsOwnStructureAndNeitherAddsNorDeletes) {
    const QString user = kv::App()->GetUserID();
    // The rights are changed before the viewer opens, so that its first load already meets them.
    shelltest::ExecSqlite(db,
                          QStringLiteral("UPDATE _UsersGroups SET usgAdmin=0 WHERE usgID='%1'").arg(user));
    // The flag pairs are read-only, then hidden: 0,1 hides the line L002 and 1,0 makes L001-M002
    // read-only. Both rows share %2, the current user.
    shelltest::ExecSqlite(
        db, QStringLiteral(
                "INSERT INTO CatItemRoleRight (crrID,crr_cirId,crr_usgID,crrReadOnly,crrHidden) VALUES "
                "('C0000000000000000000000000000001','%1','%2',0,1),"
                "('C0000000000000000000000000000002','%3','%2',1,0)")
                .arg(NodeOf(QStringLiteral("L002")), user, NodeOf(QStringLiteral("L001-M002"))));
    // MIN makes the choice repeatable when several positions qualify. The L001- filter keeps the
    // choice off the hidden line, whose rows could not be reached in the grid.
    const QString alternative = Value(
        QStringLiteral("SELECT MIN(e2eID) FROM EI2EI E INNER JOIN CatItemRole C ON C.cirId=E.e2e_eitId WHERE "
                       "E.e2e_esuID<>45001 AND C.cirCode LIKE 'L001-%'"));
    kv::TkvViewer* viewer = OpenFromMenu("actProdLineTable", "vwProdLineTable");
    ASSERT_NE(viewer, nullptr) << messages.join(u'|').toStdString();
    struct Case {
        const char* What;
        QString Position;
        QString Structure;
        bool ReadOnly;
    };
    // The read-only right was given to L001-M002 alone, while the second case asks about its
    // component C01, so it also checks that the right reaches the nodes below.
    const Case cases[] = {
        {"a machine of the primary structure", PositionOf(QStringLiteral("L001-M001")),
         QStringLiteral("45001"), false},
        {"a component under the read-only machine", PositionOf(QStringLiteral("L001-M002-C01")),
         QStringLiteral("45001"), true},
        {"a position of an alternative structure", alternative,
         Value(QStringLiteral("SELECT e2e_esuID FROM EI2EI WHERE e2eID='%1'").arg(alternative)), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        ASSERT_FALSE(c.Position.isEmpty());
        // Rows are sought by position and not by code, because one machine may hold positions in
        // several structures and the code would not tell them apart.
        ASSERT_TRUE(GoToRow(viewer, "e2eID", c.Position));
        EXPECT_FALSE(Enabled(viewer, "actNew"));
        EXPECT_FALSE(Enabled(viewer, "actDelete"));
        kv::TkvParams params;
        // The parameters describe the focused row, so this has to follow GoToRow. A fresh set for
        // each case keeps a value of the previous row from passing for this one.
        viewer->GetNewRecordParams(&params, false);
        EXPECT_EQ(params.GetValue(QStringLiteral("StructID")).toString(), c.Structure);
        EXPECT_EQ(params.GetValue(QStringLiteral("Platnost")).toDate(), QDate::currentDate());
        EXPECT_EQ(params.GetValue(QStringLiteral("ReadOnly")).toBool(), c.ReadOnly);
    }
    // The hidden line shows no row.
    EXPECT_FALSE(GoToRow(viewer, "cirCode", QStringLiteral("L002-M001")));
    Shot(main.get(), QStringLiteral("vwProdLineTable_rights"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
}

TEST_F(ProdLineTables, ApprovingChangesStampsOnlyTheUnapprovedRows) {
    // The log is emptied first, so the expected lists can name its whole content: rows 1 and 3 are
    // open, row 2 was already approved by Boss.
    shelltest::ExecSqlite(
        db,
        QStringLiteral(
            "DELETE FROM CatItemRoleLog; INSERT INTO CatItemRoleLog (cirlId,cirl_cirId,cirlType,cirlWhen,"
            "cirlCode,cirlApprovedBy,cirlApprovedWhen) VALUES "
            "('L0000000000000000000000000000001','%1','U','2026-01-05 10:00:00.000','L001-M001',NULL,NULL),"
            "('L0000000000000000000000000000002','%1','U','2026-01-04 10:00:00.000','L001-M001','Boss',"
            "'2026-01-04 12:00:00.000'),"
            "('L0000000000000000000000000000003','%2','I','2026-01-03 10:00:00.000','L001-M002',NULL,NULL)")
            .arg(NodeOf(QStringLiteral("L001-M001")), NodeOf(QStringLiteral("L001-M002"))));
    // Each row becomes one text of id, approver and age of the stamp. Row 2, stamped on 4 January
    // 2026, lies before the limit of 1 February and reads "Boss:old"; a stamp set during the test
    // reads "now", and a row without a date "open".
    const QString stamps = QStringLiteral(
        "SELECT cirlId + ':' + COALESCE(cirlApprovedBy,'-') + ':' + CASE WHEN cirlApprovedWhen IS NULL "
        "THEN 'open' "
        "WHEN cirlApprovedWhen<'2026-02-01' THEN 'old' ELSE 'now' END FROM CatItemRoleLog ORDER BY cirlId");
    const QStringList before = Column(stamps);
    kv::TkvViewer* viewer = OpenFromMenu("actCirLog", "vwCirLog");
    ASSERT_NE(viewer, nullptr) << messages.join(u'|').toStdString();
    QWidget* grid = viewer->RootLevel()->View.data();
    grid->setFocus();
    // Selecting everything puts the approved row among the chosen ones too, so leaving it
    // untouched is up to the command. The selection is made once and serves both answers.
    QTest::keyClick(grid, Qt::Key_A, Qt::ControlModifier);
    ASSERT_TRUE(Enabled(viewer, "actApproveChanges"));
    const QString name = kv::App()->GetUserName();
    struct Case {
        const char* What;
        kv::TModalResult Answer;
        QStringList After;
    };
    // No comes first because it needs the log as it was inserted; after Yes no open row would be
    // left to prove that nothing changed.
    const Case cases[] = {
        {"No changes nothing", kv::mrNo, before},
        {"Yes stamps the open rows only",
         kv::mrYes,
         {"L0000000000000000000000000000001:" + name + ":now", "L0000000000000000000000000000002:Boss:old",
          "L0000000000000000000000000000003:" + name + ":now"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        prompts->texts.clear();
        // The answer is set before the click, since the question comes up while the command runs.
        prompts->answer = c.Answer;
        // A fatal failure inside a helper only leaves that helper; the macro makes it end the test
        // here as well.
        ASSERT_NO_FATAL_FAILURE(Click(viewer, "actApproveChanges"));
        QTest::qWait(20);
        // A list of one text also checks that the question is asked once for the whole selection,
        // not once per row.
        EXPECT_EQ(prompts->texts, QStringList{QStringLiteral("Are you sure to approve changes?")});
        EXPECT_EQ(Column(stamps), c.After);
    }
    Shot(main.get(), QStringLiteral("vwCirLog_approved"));
    // An empty log offers nothing to approve.
    shelltest::ExecSqlite(db, QStringLiteral("DELETE FROM CatItemRoleLog"));
    // The rows were deleted behind the viewer's back, directly in the database, so it has to be
    // refreshed to notice.
    ASSERT_NO_FATAL_FAILURE(Click(viewer, "actRefresh"));
    QTest::qWait(250); // a list emptied by a refresh: its bar follows on the viewer's timer
    EXPECT_FALSE(Enabled(viewer, "actApproveChanges"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
}

} // namespace

namespace {

// The node's detail grids under the machinery tree: each shows the rows of the focused node.
TEST_F(ProdLineTables, TheDetailGridsFollowTheNodeOfTheTree) {
    shelltest::ClickMenuPath(main->MainMenu(),
                             {QStringLiteral("actModulesMenu"), QStringLiteral("actPlantMenu"),
                              QStringLiteral("actMachineTreeDetails")});
    QTest::qWait(20);
    kv::TfrmMasterDetailContainer* container = nullptr;
    // The container is recognised by its class among the MDI windows; the cast gives null for
    // other forms, and the first match is kept.
    for (QMdiSubWindow* window : main->MdiArea()->subWindowList()) {
        if (!container) container = qobject_cast<kv::TfrmMasterDetailContainer*>(window->widget());
    }
    ASSERT_NE(container, nullptr) << messages.join(u'|').toStdString();
    shelltest::ResizeWindow(container->FrameWindow(), 1000, 640);
    auto* tree = qobject_cast<kv::TfrmProdLineViewer*>(container->GetMasterForm());
    ASSERT_NE(tree, nullptr);
    struct Case {
        const char* Detail;
        const char* CountSql; // %1: the node
    };
    // The resources query counts an assignment once if at least one of its five flags is set: one
    // with only r2cCoordinator counts, one with all five at zero does not.
    const Case cases[] = {
        {"frmCirDefResource", "SELECT COUNT(*) FROM Res2CatItemRole WHERE r2c_cirId='%1' AND (r2cDefault<>0 "
                              "OR r2cCoordinator<>0 OR "
                              "r2cApproveStart<>0 OR r2cApproveFinish<>0 OR r2cCoaction<>0)"},
        {"frmMeasureDefinition", "SELECT COUNT(*) FROM TranMeasure WHERE trm_cirId='%1'"},
    };
    auto* pages = container->findChild<QTabWidget*>(QStringLiteral("pgcDetail"));
    ASSERT_NE(pages, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Detail);
        int page = -1;
        // The detail's page is the one whose widget contains the detail's form.
        for (int i = 0; i < pages->count(); ++i)
            if (container->FindInnerInfo(QString::fromLatin1(c.Detail)) &&
                pages->widget(i)->isAncestorOf(container->FindInnerInfo(QString::fromLatin1(c.Detail))->Form))
                page = i;
        // When no page holds the form yet, the page is taken by its fixed place: 0 for the
        // resources, 2 for the measures. A change in the order of the tabs has to be repeated
        // here.
        if (page < 0) page = c.Detail == QLatin1String("frmCirDefResource") ? 0 : 2;
        QTest::mouseClick(pages->tabBar(), Qt::LeftButton, {}, pages->tabBar()->tabRect(page).center());
        QTest::qWait(20);
        // Two tasks and then a machine are visited, so the details must change between nodes of
        // different kinds.
        for (const char* code : {"L001-M001-C02", "L001-M002-C02", "L001-M001"}) {
            // The details follow the node the master's editor shows: the node is opened with Enter.
            ClickNode(tree, QString::fromLatin1(code));
            QTest::keyClick(tree->TreeList(), Qt::Key_Return);
            QTest::qWait(20);
            ASSERT_TRUE(tree->IsEditSheetShown());
            // The detail is looked up anew after its page was clicked and the node opened, as it
            // may not have existed when the pages were searched.
            kv::TkvIFInfo* info = container->FindInnerInfo(QString::fromLatin1(c.Detail));
            ASSERT_NE(info, nullptr);
            ASSERT_NE(info->Form, nullptr);
            kvdata::DataSet* rows = info->Form->GetToolBarDataSet();
            ASSERT_NE(rows, nullptr);
            // The expected number is read from the database for the same node, so it follows the
            // test data and may also be zero.
            EXPECT_EQ(int(rows->recordCount()),
                      Count(QString::fromLatin1(c.CountSql).arg(NodeOf(QString::fromLatin1(code)))))
                << code;
            // The same command switches both ways, so the edit sheet must be showing before it is
            // clicked; it brings back the tree, where the next node is chosen.
            ASSERT_NO_FATAL_FAILURE(Click(tree, "actGridFormSwitch"));
            QTest::qWait(20);
            ASSERT_FALSE(tree->IsEditSheetShown());
        }
        // The loop ended on the machine, so a task is opened again for the picture.
        ClickNode(tree, QStringLiteral("L001-M001-C02"));
        QTest::keyClick(tree->TreeList(), Qt::Key_Return);
        QTest::qWait(20);
        Shot(container, QStringLiteral("cntMachineTree_%1").arg(QLatin1String(c.Detail)));
        // Back to the tree once more, because the next detail starts by clicking a node there.
        ASSERT_NO_FATAL_FAILURE(Click(tree, "actGridFormSwitch"));
        QTest::qWait(20);
    }
    container->FrameWindow()->close();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
}

} // namespace
