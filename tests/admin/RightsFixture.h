#pragma once
// A small rights world over the seeded database: two groups, a user Novak, the units form guarded
// by a form right with a generic right below it, an action right, and a user Delegate who may open
// the rights manager and holds only the form right in full. Helpers read what the readers read.
#include "admin/kvRightsForm.h"
#include "controls/tree/kvTreeList.h"
#include "tests/admin/AdminFixture.h"

#include "common/Screenshot.h"

#include <QApplication>
#include <QStyle>
#include <QTest>
#include <QTimer>

namespace kvtest {

inline const QString kFitters = QStringLiteral("A1000000000000000000000000000001");
inline const QString kPlanners = QStringLiteral("A1000000000000000000000000000002");
inline const QString kNovak = QStringLiteral("A1000000000000000000000000000003");
inline const QString kDelegate = QStringLiteral("A1000000000000000000000000000004");
inline const QString kUnitsForm = QStringLiteral("2F87E3C13309B4CB395DDAA81E770037");
inline const QString kFormRight = QStringLiteral("A2000000000000000000000000000001");
inline const QString kGenericRight = QStringLiteral("A2000000000000000000000000000002");
inline const QString kActionRight = QStringLiteral("A2000000000000000000000000000003");
inline const QString kUnitsAction = QStringLiteral("A3000000000000000000000000000001");

class RightsFixture : public AdminFixture {
protected:
    void SetUp() override {
        AdminFixture::SetUp();
        const QString pass = VarToQuotedSQL(MakePasswordDigest(QStringLiteral("secret1")));
        Exec(Format(QStringLiteral(
                        "INSERT INTO _UsersGroups (usgID,usgType,usgLoginName,usgName,usg_lngID,usgAdmin,"
                        "usgPass,usgValid) VALUES (%s,2,NULL,'Fitters',1033,0,NULL,1),"
                        "(%s,2,NULL,'Planners [it''s] -- /*x*/',1033,0,NULL,1),"
                        "(%s,1,'novak','Jan Novak',1033,0,%s,1),(%s,1,'delegate','Del Egate',1033,0,%s,1)"),
                    {VarToQuotedSQL(kFitters), VarToQuotedSQL(kPlanners), VarToQuotedSQL(kNovak), pass,
                     VarToQuotedSQL(kDelegate), pass}));
        Exec(Format(
            QStringLiteral("INSERT INTO _Users2Groups (u2g_usgID,u2gUser_usgID,u2gValid) VALUES (%s,%s,1),"
                           "(%s,%s,1)"),
            {VarToQuotedSQL(kNovak), VarToQuotedSQL(kNovak), VarToQuotedSQL(kDelegate),
             VarToQuotedSQL(kDelegate)}));
        Exec(Format(
            QStringLiteral(
                "INSERT INTO _Actions (actID,actName,actGroup,actType,actExtInfo,act_otgID,actSystem,"
                "actValid) VALUES (%s,'actUnitsTest',1,5,'frmUOM','3EDCC491435B4394B1F217E408E85519',0,1)"),
            {VarToQuotedSQL(kUnitsAction)}));
        Exec(Format(
            QStringLiteral("INSERT INTO _RightObjects (rigID,rigParent_rigID,rig_obtID,rigObjectID,rigAdmin,"
                           "rigSystem,rigValid) VALUES (%s,NULL,3,%s,0,0,1),(%s,%s,2,NULL,0,0,1),"
                           "(%s,NULL,6,%s,0,0,1)"),
            {VarToQuotedSQL(kFormRight), VarToQuotedSQL(kUnitsForm), VarToQuotedSQL(kGenericRight),
             VarToQuotedSQL(kFormRight), VarToQuotedSQL(kActionRight), VarToQuotedSQL(kUnitsAction)}));
        Exec(Format(
            QStringLiteral("INSERT INTO _LangText (lnt_obtID,lntObjectID,lnt_lngID,lntShortText) VALUES "
                           "(2,%s,1033,'Edit unit prices'),(6,%s,1033,'Units test')"),
            {VarToQuotedSQL(kGenericRight), VarToQuotedSQL(kUnitsAction)}));
        // The delegate opens the manager and holds the form right in full.
        for (const QString& right : ManagerRights())
            Grant(kDelegate, right, false);
        Grant(kDelegate, kFormRight, false);
    }

    // The right objects that guard the rights manager's window and its action.
    QStringList ManagerRights() {
        QStringList rights;
        for (const Guarded& g : GuardedActions() + GuardedWindows())
            if (g.What == QLatin1String("ADMN.frmRights") || g.What == QLatin1String("frmRights"))
                rights << g.RightID;
        return rights;
    }
    void Grant(const QString& AHolder, const QString& ARight, bool AReadOnly) {
        Exec(Format(
            QStringLiteral("INSERT INTO _UsrGrpRights (ugr_usgID,ugr_rigID,ugrReadOnly,ugrValid) VALUES "
                           "(%s,%s,%d,1)"),
            {VarToQuotedSQL(AHolder), VarToQuotedSQL(ARight), AReadOnly ? 1 : 0}));
    }
    void Join(const QString& AGroup, const QString& AUser) {
        Exec(Format(
            QStringLiteral("INSERT INTO _Users2Groups (u2g_usgID,u2gUser_usgID,u2gValid) VALUES (%s,%s,1)"),
            {VarToQuotedSQL(AGroup), VarToQuotedSQL(AUser)}));
    }
    int Level(const QString& AUser, const QString& ARight) {
        return app->GetUserRightLevel(AUser, ARight, true);
    }
    int Count(const QString& ASql) { return DB()->QueryInteger(ASql); }
    // Every membership and grant row, to see that a refusal wrote nothing.
    QList<QStringList> SecurityRows() {
        return Rows(QStringLiteral(
                   "SELECT u2g_usgID,u2gUser_usgID,u2gValid FROM _Users2Groups ORDER BY 1,2")) +
               Rows(QStringLiteral(
                   "SELECT ugr_usgID,ugr_rigID,ugrReadOnly,ugrValid FROM _UsrGrpRights ORDER BY 1,2")) +
               Rows(QStringLiteral("SELECT rigID,rigValid FROM _RightObjects ORDER BY 1")) +
               Rows(QStringLiteral("SELECT usgID,usgValid FROM _UsersGroups ORDER BY 1"));
    }

    // The rights manager as the logged-in user opens it, shown.
    std::unique_ptr<TfrmRights> OpenManager() {
        auto form = std::make_unique<TfrmRights>();
        form->Initialize(nullptr);
        form->show();
        QApplication::setActiveWindow(form.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
        form->GroupsTree()->setFocus();
        return form;
    }
    // Runs AFill on the modal dialog of type T as soon as it shows (the caller then opens it).
    template <typename T> void WhenModal(std::function<void(T&)> AFill) {
        auto* timer = new QTimer(qApp);
        timer->setInterval(5);
        QObject::connect(timer, &QTimer::timeout, timer, [timer, AFill] {
            auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible()) return;
            timer->stop();
            timer->deleteLater();
            AFill(*dialog);
            if (dialog->isVisible()) dialog->reject();
        });
        timer->start();
    }
    // A click on a node's caption (it becomes the focused node of its tree).
    void ClickNode(TkvTreeList* ATree, TkvTreeListNode* ANode) {
        ASSERT_TRUE(ANode);
        ATree->scrollTo(ATree->nodes()->indexOf(ANode));
        const QRect cell = ATree->visualRect(ATree->nodes()->indexOf(ANode));
        QTest::mouseClick(ATree->viewport(), Qt::LeftButton, {}, cell.center());
    }
    // A click on a node's check mark (the box comes first in the cell).
    void ClickMark(TkvTreeList* ATree, TkvTreeListNode* ANode) {
        ASSERT_TRUE(ANode);
        ATree->scrollTo(ATree->nodes()->indexOf(ANode)); // as a user scrolls to it first
        const QRect cell = ATree->visualRect(ATree->nodes()->indexOf(ANode));
        const int box = ATree->style()->pixelMetric(QStyle::PM_IndicatorWidth);
        const int margin = ATree->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, ATree) + 1;
        QTest::mouseClick(ATree->viewport(), Qt::LeftButton, {},
                          QPoint(cell.left() + margin + box / 2, cell.center().y()));
    }
    // A click on a cell of another column of the node's row.
    void ClickCell(TkvTreeList* ATree, TkvTreeListNode* ANode, int AColumn) {
        ASSERT_TRUE(ANode);
        const QModelIndex index = ATree->nodes()->indexOf(ANode).siblingAtColumn(AColumn);
        QTest::mouseClick(ATree->viewport(), Qt::LeftButton, {}, ATree->visualRect(index).center());
    }
};

} // namespace kvtest
