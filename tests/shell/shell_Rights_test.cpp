// A user who is no administrator opens the units form whose record commands are partly denied
// to him: the denials stored in the database hold on every copy of the form (the first, a second
// instance and the one docked in a container), on the bar and on the keyboard.
#include "shell_LoggedInTests.h"
#include "shell_TestSupport.h"

#include "controls/grid/kvGrid.h"
#include "controls/grid/kvGridTableView.h"
#include "core/interfaces/kvCore_InterfacesSys.h"
#include "core/ui/kvChildAction.h"
#include "core/util/kvCoding.h"
#include "forms/containers/kvFormContainer.h"
#include "forms/dialogs/kvSingleGrid.h"
#include "forms/registry/kvFormsMessages.h"
#include "forms/toolbar/kvToolBarProxy.h"
#include "platform/data/DataSet.h"
#include "shell/kvMain.h"
#include "shell/kvStartup.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QToolBar>
#include <QWindow>

using namespace shelltest;

namespace {

const QString kFormID = QStringLiteral("2F87E3C13309B4CB395DDAA81E770037"); // the seeded units form
const QString kUser = QStringLiteral("AD000000000000000000000000000002");
const QString kGroup = QStringLiteral("AD000000000000000000000000000003");
const QString kDataSetID = QStringLiteral("AD000000000000000000000000000004");
const QString kFormRight = QStringLiteral("AD000000000000000000000000000011");
const QString kDeleteRight = QStringLiteral("AD000000000000000000000000000012");
const QString kDataSetRight = QStringLiteral("AD000000000000000000000000000013");
const QString kNewRight = QStringLiteral("AD000000000000000000000000000014");
const QString kRefreshRight = QStringLiteral("AD000000000000000000000000000015");

class ShellRights : public SeededDatabaseTest {
protected:
    QString ActionID(const QString& AName) {
        QString id;
        kv::DB()->QueryString(QStringLiteral("SELECT actID FROM _Actions WHERE actName='%1'").arg(AName), id);
        return id;
    }
    // The units form of the seed with its menu entry, a container that docks it, and the user Novak in a
    // group that may open the form but may neither delete on it nor add rows to its dataset; the refresh is
    // protected too and granted to the group.
    void DescribeUnitsAndNovak() {
        Exec(QStringLiteral(
            "INSERT INTO _Actions (actID,actName,actGroup,actType,actExtInfo,actSystem,actValid) "
            "VALUES ('AD000000000000000000000000000022','actUnitsDocked',1,5,'cntUnits',0,1)"));
        Exec(QStringLiteral("INSERT INTO _Containers (cnsID,cnsName,cnsType,cnsValid) VALUES "
                            "('AD000000000000000000000000000031','cntUnits',3,1)"));
        Exec(QStringLiteral("INSERT INTO _ContainerRegister (ctrID,ctr_cnsID,ctrFrmName,ctrIsMaster,ctrOrder,"
                            "ctrValid) VALUES ('AD000000000000000000000000000032',"
                            "'AD000000000000000000000000000031','frmUOM',1,1,1)"));
        Exec(QStringLiteral("INSERT INTO _DataSets (dstID,dstName,dst_frmID,dstValid) VALUES "
                            "('%1','dstfrmUOMgrdMasterMain','%2',1)")
                 .arg(kDataSetID, kFormID));
        Exec(QStringLiteral("INSERT INTO _UsersGroups (usgID,usgType,usgLoginName,usgName,usg_lngID,usgAdmin,"
                            "usgPass) VALUES ('%1',1,'novak','Jan Novak',1033,0,'%2'),"
                            "('%3',2,NULL,'Storekeepers',1033,0,NULL)")
                 .arg(kUser, kv::MD5Hex(QStringLiteral("heslo"), 1250), kGroup));
        Exec(QStringLiteral("INSERT INTO _Users2Groups (u2g_usgID,u2gUser_usgID) VALUES ('%1','%2')")
                 .arg(kGroup, kUser));
        Exec(
            QStringLiteral("INSERT INTO _RightObjects (rigID,rigParent_rigID,rig_obtID,rigObjectID,rigValid) "
                           "VALUES ('%1',NULL,3,'%2',1),('%3','%1',6,'%4',1),('%5','%1',6,'%6',1),"
                           "('%7',NULL,28,'%8',1),('%9','%7',6,'%10',1)")
                .arg(kFormRight, kFormID, kDeleteRight, ActionID(QStringLiteral("actDelete")), kRefreshRight,
                     ActionID(QStringLiteral("actRefresh")), kDataSetRight, kDataSetID, kNewRight)
                .arg(ActionID(QStringLiteral("actNew"))));
        Exec(QStringLiteral("INSERT INTO _UsrGrpRights (ugr_usgID,ugr_rigID,ugrReadOnly,ugrValid) VALUES "
                            "('%1','%2',0,1),('%1','%3',0,1)")
                 .arg(kGroup, kFormRight, kRefreshRight));
    }
    // The active bar of AForm and the bar's item of an action.
    static kv::TkvToolBarProxy* BarOf(QWidget* AForm) {
        for (auto* bar : AForm->findChildren<kv::TkvToolBarProxy*>())
            if (kv::FrameworkFormOf(bar) == AForm) return bar;
        return nullptr;
    }
    static QAction* Item(kv::TkvToolBarProxy* ABar, const QString& AName) {
        return ABar->Bar()->findChild<QAction*>(QStringLiteral("tb_") + AName);
    }
    int Units() { return kv::DB()->QueryInteger(QStringLiteral("SELECT COUNT(*) FROM UOM")); }
};

TEST_F(ShellRights, DeniedRecordCommandsAreRefusedOnEveryCopyOfTheForm) {
    DescribeUnitsAndNovak();
    ASSERT_EQ(kv::AppSys()->Login({QStringLiteral("novak"), QStringLiteral("heslo"), false, 0}), 0);
    ASSERT_FALSE(kv::App()->IsAdmin());
    Prompts prompts; // every question about deleting is answered Yes
    auto main = ShowMainWindow();
    // The restrictions as read from the database: the form's own and its dataset's.
    const kv::TkvFormChildActionsRestrictEx* restrict =
        main->GetChildActionsRestrict(QStringLiteral("frmUOM"));
    ASSERT_NE(restrict, nullptr);
    EXPECT_EQ(restrict->FormRestrictions, QStringList{QStringLiteral("actDelete")});
    ASSERT_EQ(restrict->DataSetRestrictions.count(QStringLiteral("dstfrmuomgrdmastermain")), 1u);

    main->ExecuteAction(QStringLiteral("actUOM"));
    // The plant reuses open forms: Shift held asks for a new copy.
    QTest::keyPress(main->windowHandle(), Qt::Key_Shift, Qt::ShiftModifier);
    main->ExecuteAction(QStringLiteral("actUOM"));
    QTest::keyRelease(main->windowHandle(), Qt::Key_Shift, Qt::NoModifier);
    main->ExecuteAction(QStringLiteral("actUnitsDocked"));
    QApplication::processEvents();
    ASSERT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    auto* first = qobject_cast<kv::TfrmSingleGrid*>(kv::Forms()->FindOpenForm(QStringLiteral("frmUOM")));
    auto* second = qobject_cast<kv::TfrmSingleGrid*>(kv::Forms()->FindOpenForm(QStringLiteral("frmUOM_1")));
    auto* container =
        qobject_cast<kv::TkvFormContainer*>(kv::Forms()->FindOpenForm(QStringLiteral("cntUnits")));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr) << "a second copy";
    ASSERT_NE(container, nullptr);
    auto* docked =
        qobject_cast<kv::TfrmSingleGrid*>(container->FindInnerInfo(QStringLiteral("frmUOM"))->Form);
    ASSERT_NE(docked, nullptr);
    EXPECT_EQ(docked->objectName(), QStringLiteral("frmUOM_IF"));

    const int units = Units();
    ASSERT_GT(units, 0);
    struct Copy {
        const char* Name;
        kv::TfrmSingleGrid* Form;
        QWidget* Frame;
    } copies[] = {{"first", first, first->FrameWindow()},
                  {"second", second, second->FrameWindow()},
                  {"docked", docked, container->FrameWindow()}};
    for (const Copy& c : copies) {
        SCOPED_TRACE(c.Name);
        main->MdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(c.Frame));
        QApplication::processEvents();
        kv::TkvToolBarProxy* bar = BarOf(c.Form);
        ASSERT_NE(bar, nullptr);
        ASSERT_EQ(bar->Filters()->DataSet(), c.Form->DataSet());
        // Neither denied command is offered; the granted protected one is.
        EXPECT_FALSE(Item(bar, QStringLiteral("actDelete"))->isVisible());
        EXPECT_FALSE(Item(bar, QStringLiteral("actNew"))->isVisible());
        EXPECT_TRUE(Item(bar, QStringLiteral("actRefresh"))->isVisible());
        Screenshot(main.get(), QStringLiteral("rights_units_") + QString::fromLatin1(c.Name));
        // The keys of both commands in the grid change nothing.
        kv::TkvGridDBTableView* view = c.Form->View();
        view->setFocus();
        QTest::keyClick(view, Qt::Key_Delete, Qt::ControlModifier);
        QTest::keyClick(view, Qt::Key_N, Qt::ControlModifier);
        QApplication::processEvents();
        EXPECT_FALSE(c.Form->DataSet()->isInserting());
        EXPECT_EQ(Units(), units);
        // An action shown again by mistake is still refused when it runs.
        for (const QString& name : {QStringLiteral("actDelete"), QStringLiteral("actNew")}) {
            kv::TkvChildAction* action = bar->FindAction(name);
            action->setVisible(true);
            action->setEnabled(true);
            QApplication::processEvents();
            QTest::mouseClick(bar->Bar()->widgetForAction(Item(bar, name)), Qt::LeftButton);
            QApplication::processEvents();
        }
        EXPECT_FALSE(c.Form->DataSet()->isInserting());
        EXPECT_EQ(Units(), units);
    }
    main->close();
}

} // namespace
