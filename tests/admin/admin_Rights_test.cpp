// The rights manager: what its marks write is what the rights readers read, marks per subject
// kind, the administrative flag carried down and up the tree, who may edit or delete whom, the
// delete cascade in both delete modes (all or nothing), and a delegate's attempts refused with a
// reason and nothing written.
#include "tests/admin/RightsFixture.h"

#include "admin/kvColumnSplitBar.h"

#include <algorithm>
#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

using namespace kv;
using namespace kvtest;

namespace {

// The real database service with soft deletes: rows are kept with their validity cleared.
class SoftDeleteDB : public TkvDBImpl {
public:
    // The one thing changed: statements still go to the database as in the real service, and the
    // code under test sees the other delete mode.
    bool GetPhysicalDelete() override { return false; }
};

// Runs each test as the administrator unless it logs in as someone else. The helpers here switch
// the delete mode and read a mark.
class Rights : public RightsFixture {
protected:
    void SetUp() override {
        RightsFixture::SetUp();
        LogIn(QStringLiteral("admin"), kAdminPassword);
    }
    // The service object is new and has to be connected again. It gets the same seeded database,
    // so rows written before the switch are still there after it.
    void UseSoftDeletes() {
        SetDB(std::make_shared<SoftDeleteDB>());
        DBSys()->Connect(seeded.ConnectionString());
    }
    // A node that is not in the tree gives -1, which equals none of the Qt states, so a comparison
    // fails with a message and the test does not crash on a null node.
    Qt::CheckState Mark(TfrmRights& AForm, TkvRightsTree ATree, const QString& AKey) {
        TkvTreeListNode* node = AForm.FindNode(ATree, AKey);
        return node ? node->CheckState() : Qt::CheckState(-1);
    }
};

} // namespace

TEST_F(Rights, WhatTheMarksWriteIsWhatTheReadersRead) {
    // Each case starts from Novak in no group; the marks are written as the manager writes them
    // (subject, tree, node, new state); the level is Novak's for the form right.
    struct Write {
        // Subject and Key name the row whose marks are shown, Tree and Node the row whose mark is
        // changed. One link can be written from either end: Fitters with Novak ticked and Novak
        // with Fitters ticked are the same membership.
        TkvRightsTree Subject;
        QString Key;
        TkvRightsTree Tree;
        QString Node;
        // For the form right, Checked is a full grant (level 2), PartiallyChecked a read-only one
        // (level 1), and Unchecked takes the grant away (level 0).
        Qt::CheckState State;
    };
    struct Case {
        const char* Name;
        QList<Write> Writes;
        // Runs after the writes. The readers must treat a row whose validity is cleared as if it
        // were not there.
        QString Invalidate; // a statement that leaves an invalid row behind
        int Level;
    };
    // Where several grants reach Novak the highest counts: read-only through Fitters gives 1, full
    // through Planners gives 2, and the result is 2. The read-only grants are written as Checked
    // and then PartiallyChecked, the order in which clicks pass through the states.
    const Case cases[] = {
        {"none", {}, {}, 0},
        {"read-only through a group",
         {{rtGroups, kFitters, rtUsers, kNovak, Qt::Checked},
          {rtGroups, kFitters, rtRights, kFormRight, Qt::Checked},
          {rtGroups, kFitters, rtRights, kFormRight, Qt::PartiallyChecked}},
         {},
         1},
        {"full in one group, read-only in another",
         {{rtUsers, kNovak, rtGroups, kFitters, Qt::Checked},
          {rtUsers, kNovak, rtGroups, kPlanners, Qt::Checked},
          {rtRights, kFormRight, rtGroups, kPlanners, Qt::Checked},
          {rtGroups, kFitters, rtRights, kFormRight, Qt::Checked},
          {rtGroups, kFitters, rtRights, kFormRight, Qt::PartiallyChecked}},
         {},
         2},
        {"a direct grant to the user", {{rtUsers, kNovak, rtRights, kFormRight, Qt::Checked}}, {}, 2},
        {"granted, then revoked",
         {{rtRights, kFormRight, rtUsers, kNovak, Qt::Checked},
          {rtRights, kFormRight, rtUsers, kNovak, Qt::Unchecked}},
         {},
         0},
        {"an invalid membership",
         {{rtGroups, kFitters, rtUsers, kNovak, Qt::Checked},
          {rtGroups, kFitters, rtRights, kFormRight, Qt::Checked}},
         QStringLiteral("UPDATE _Users2Groups SET u2gValid=0 WHERE u2g_usgID<>u2gUser_usgID"),
         0},
        {"an invalid grant",
         {{rtUsers, kNovak, rtRights, kFormRight, Qt::Checked}},
         QStringLiteral(
             "UPDATE _UsrGrpRights SET ugrValid=0 WHERE ugr_usgID='A1000000000000000000000000000003'"),
         0},
        {"a removed membership made valid again",
         {{rtGroups, kFitters, rtRights, kFormRight, Qt::Checked},
          {rtGroups, kFitters, rtUsers, kNovak, Qt::Checked},
          {rtGroups, kFitters, rtUsers, kNovak, Qt::Unchecked},
          {rtUsers, kNovak, rtGroups, kFitters, Qt::Checked}},
         {},
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Takes Novak out of every group but keeps the row that links him to himself. The direct
        // grant has to give level 2 with that row as his one membership.
        Exec(QStringLiteral(
            "DELETE FROM _Users2Groups WHERE u2gUser_usgID='A1000000000000000000000000000003' AND "
            "u2g_usgID<>u2gUser_usgID"));
        // The groups' grants are cleared along with Novak's own, because one left on a group would
        // reach him through a membership written by the next case.
        Exec(
            QStringLiteral("DELETE FROM _UsrGrpRights WHERE ugr_usgID IN ('A1000000000000000000000000000001',"
                           "'A1000000000000000000000000000002','A1000000000000000000000000000003')"));
        for (const Write& w : c.Writes)
            EXPECT_TRUE(TkvRightsStore::ChangeMark(w.Subject, w.Key, w.Tree, w.Node, w.State));
        // Comes last, so that it hits the rows the marks have just written.
        if (!c.Invalidate.isEmpty()) Exec(c.Invalidate);
        EXPECT_EQ(Level(kNovak, kFormRight), c.Level);
    }
    // The administrator is refused none of these changes, so no message box may have come up in
    // any case.
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(QLatin1Char('\n')).toStdString();

    // The form itself: Novak with the read-only grant opens it, without any grant he does not, an
    // administrator always does, and a form nobody guards is open to him.
    Exec(
        QStringLiteral("DELETE FROM _Users2Groups WHERE u2gUser_usgID='A1000000000000000000000000000003' AND "
                       "u2g_usgID<>u2gUser_usgID"));
    struct Access {
        const char* Name;
        QString Grant; // Novak's own grant of the form right: "", "0" full, "1" read-only
        bool Admin;
        bool Units;
    };
    // An empty grant means that no row is written at all. The administrator case has none either,
    // so his access comes from the flag alone.
    const Access accesses[] = {{"no grant", {}, false, false},
                               {"read-only", QStringLiteral("1"), false, true},
                               {"administrator", {}, true, true}};
    for (const Access& a : accesses) {
        SCOPED_TRACE(a.Name);
        Exec(QStringLiteral("DELETE FROM _UsrGrpRights WHERE ugr_usgID='A1000000000000000000000000000003'"));
        if (!a.Grant.isEmpty()) Grant(kNovak, kFormRight, a.Grant == QLatin1String("1"));
        // The flag and usgInternal are written in every round, so that no case depends on what the
        // one before it left on Novak's row.
        Exec(QStringLiteral("UPDATE _UsersGroups SET usgAdmin=%1,usgInternal='%2' WHERE "
                            "usgID='A1000000000000000000000000000003'")
                 .arg(a.Admin ? 1 : 0)
                 .arg(MakePasswordDigest(AdminInternalText(kNovak, QStringLiteral("secret1"), false))));
        // Novak logs in anew in each round, after his rows have been changed, so the checks below
        // see the rights of this case and not those of an earlier login.
        AppSocket()->RegisterForms(nullptr);
        LogIn(QStringLiteral("novak"), QStringLiteral("secret1"));
        EXPECT_EQ(forms->HasAccess(QStringLiteral("frmUOM"), true), a.Units);
        // An administrator has level 2 without a grant; the others have 0 without a grant and 1
        // with the read-only one.
        EXPECT_EQ(app->GetRightLevel(kFormRight, false), a.Admin ? 2 : a.Grant.isEmpty() ? 0 : 1);
        EXPECT_TRUE(forms->HasAccess(QStringLiteral("frmCostCenters"), true)) << "an unguarded form";
    }
}

TEST_F(Rights, MarksFollowTheSubjectAndClicksWriteAtOnce) {
    // Planners holds the action right in full and Novak is a member. The combined view further
    // down needs this: Fitters ends without that right, so his tick there can come from Planners
    // alone.
    Grant(kPlanners, kActionRight, false);
    Join(kPlanners, kNovak);
    auto form = OpenManager();
    TkvTreeList* groups = form->GroupsTree();
    TkvTreeList* users = form->UsersTree();
    TkvTreeList* rights = form->RightsTree();

    // A group as the subject: Novak joins by a click, the form right cycles full, read-only, none.
    ClickNode(groups, form->FindNode(rtGroups, kFitters));
    // A click on a row makes its tree the subject; from then on the other two trees show marks for
    // that row.
    EXPECT_EQ(form->SubjectTree(), rtGroups);
    EXPECT_EQ(form->SubjectKey(), kFitters);
    ClickMark(users, form->FindNode(rtUsers, kNovak));
    // Read straight after the click, with no saving step between, so the click itself must have
    // written the membership.
    EXPECT_EQ(Count(QStringLiteral(
                  "SELECT COUNT(*) FROM _Users2Groups WHERE u2g_usgID='A1000000000000000000000000000001' "
                  "AND u2gUser_usgID='A1000000000000000000000000000003' AND u2gValid<>0")),
              1);
    // The fourth step starts the cycle over and leaves Fitters with the form right in full, which
    // the combined view below relies on.
    const struct {
        Qt::CheckState Mark;
        int Level;
    } cycle[] = {{Qt::Checked, 2}, {Qt::PartiallyChecked, 1}, {Qt::Unchecked, 0}, {Qt::Checked, 2}};
    // Each click is checked twice, by the mark shown and by the level Novak gets through his new
    // membership, so that screen and database cannot drift apart.
    for (const auto& step : cycle) {
        ClickMark(rights, form->FindNode(rtRights, kFormRight));
        EXPECT_EQ(Mark(*form, rtRights, kFormRight), step.Mark);
        EXPECT_EQ(Level(kNovak, kFormRight), step.Level);
    }
    // A generic right under a form right has three states too; an action right two.
    ClickMark(rights, form->FindNode(rtRights, kGenericRight));
    // The second click takes the generic right from full to read-only. It stays so, and both the
    // combined view and the last part of the test build on it.
    ClickMark(rights, form->FindNode(rtRights, kGenericRight));
    EXPECT_EQ(Mark(*form, rtRights, kGenericRight), Qt::PartiallyChecked);
    EXPECT_EQ(Level(kNovak, kGenericRight), 1);
    // The second click goes straight from full to none, with no read-only step. The level is not
    // checked here, as Novak has this right through Planners whatever Fitters holds.
    for (Qt::CheckState expected : {Qt::Checked, Qt::Unchecked}) {
        ClickMark(rights, form->FindNode(rtRights, kActionRight));
        EXPECT_EQ(Mark(*form, rtRights, kActionRight), expected);
    }
    EXPECT_EQ(Mark(*form, rtGroups, kFitters), Qt::Unchecked) << "the subject's tree carries no marks";
    screenshot(*form, QStringLiteral("admin"), QStringLiteral("rights_group"));

    // A user as the subject: his groups, and his own grants only (none).
    ClickNode(users, form->FindNode(rtUsers, kNovak));
    EXPECT_EQ(form->SubjectTree(), rtUsers);
    // Fitters was joined by the click above, Planners by the preparation.
    EXPECT_EQ(Mark(*form, rtGroups, kFitters), Qt::Checked);
    EXPECT_EQ(Mark(*form, rtGroups, kPlanners), Qt::Checked);
    // Not ticked although Novak's level for the form right is 2 at this point: that comes from
    // Fitters, and this view shows his own grants alone.
    EXPECT_EQ(Mark(*form, rtRights, kFormRight), Qt::Unchecked);
    screenshot(*form, QStringLiteral("admin"), QStringLiteral("rights_user"));

    // The combined view: everything his groups give him; a click there changes nothing.
    form->Action(QStringLiteral("actComplexRights"))->trigger();
    EXPECT_TRUE(form->CombinedView());
    // The form right in full and the generic right read-only come from Fitters, the action right
    // from Planners.
    EXPECT_EQ(Mark(*form, rtRights, kFormRight), Qt::Checked);
    EXPECT_EQ(Mark(*form, rtRights, kGenericRight), Qt::PartiallyChecked);
    EXPECT_EQ(Mark(*form, rtRights, kActionRight), Qt::Checked);
    // The stored rows are compared as a whole, so a change the clicks made to any of the rows
    // SecurityRows() reads would be noticed, not just one to the rows clicked on.
    const QList<QStringList> before = SecurityRows();
    ClickMark(rights, form->FindNode(rtRights, kActionRight));
    ClickMark(groups, form->FindNode(rtGroups, kFitters));
    EXPECT_EQ(SecurityRows(), before);
    EXPECT_EQ(Mark(*form, rtRights, kActionRight), Qt::Checked);
    screenshot(*form, QStringLiteral("admin"), QStringLiteral("rights_combined"));
    // The same action switches the combined view off again, and the action right loses its tick
    // because Novak has no grant of his own.
    form->Action(QStringLiteral("actComplexRights"))->trigger();
    EXPECT_EQ(Mark(*form, rtRights, kActionRight), Qt::Unchecked);

    // A right as the subject: its holders, read-only ones ticked too; a click grants in full.
    ClickNode(rights, form->FindNode(rtRights, kGenericRight));
    EXPECT_EQ(form->SubjectTree(), rtRights);
    // Fitters holds this right read-only, yet the mark is a full tick: with a right as the subject
    // the marks tell who holds it, not how far.
    EXPECT_EQ(Mark(*form, rtGroups, kFitters), Qt::Checked);
    EXPECT_EQ(Mark(*form, rtUsers, kNovak), Qt::Unchecked);
    ClickMark(users, form->FindNode(rtUsers, kNovak));
    // Novak had level 1 through Fitters; the click adds a full grant of his own, and the higher of
    // the two counts.
    EXPECT_EQ(Level(kNovak, kGenericRight), 2);
    screenshot(*form, QStringLiteral("admin"), QStringLiteral("rights_right"));
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(QLatin1Char('\n')).toStdString();
}

TEST_F(Rights, TheAdministrativeFlagGoesDownWhenSetAndUpWhenCleared) {
    // top > child > leaf, and the child's sibling.
    const QString top = QStringLiteral("A4000000000000000000000000000001");
    const QString child = QStringLiteral("A4000000000000000000000000000002");
    const QString leaf = QStringLiteral("A4000000000000000000000000000003");
    const QString sibling = QStringLiteral("A4000000000000000000000000000004");
    // All four rights start without the flag. The parent column builds the tree: child and sibling
    // hang under top, leaf under child.
    Exec(
        QStringLiteral("INSERT INTO _RightObjects (rigID,rigParent_rigID,rig_obtID,rigAdmin,rigValid) VALUES "
                       "('%1',NULL,2,0,1),('%2','%1',2,0,1),('%3','%2',2,0,1),('%4','%1',2,0,1)")
            .arg(top, child, leaf, sibling));
    // Each right gets a name. The placeholder occurs twice, so the id is also part of the name and
    // the names differ.
    for (const QString& id : {top, child, leaf, sibling})
        Exec(QStringLiteral("INSERT INTO _LangText (lnt_obtID,lntObjectID,lnt_lngID,lntShortText) VALUES "
                            "(2,'%1',1033,'Flag %1')")
                 .arg(id));
    auto form = OpenManager();
    // One digit per right in the order top, child, leaf, sibling. A digit appears when the
    // database and the tree agree; a question mark shows that just one of them was updated.
    const auto flags = [&] {
        QString text;
        for (const QString& id : {top, child, leaf, sibling}) {
            const bool stored = DB()->QueryBoolean(
                QStringLiteral("SELECT rigAdmin FROM _RightObjects WHERE rigID='%1'").arg(id));
            const bool shown = form->FindNode(rtRights, id)->Values(TfrmRights::AdminColumn).toBool();
            text += stored == shown ? QString::number(int(stored)) : QStringLiteral("?");
        }
        return text;
    };
    // Setting the flag on top carries it down through every level, to the leaf as well.
    ClickCell(form->RightsTree(), form->FindNode(rtRights, top), TfrmRights::AdminColumn);
    EXPECT_EQ(flags(), QStringLiteral("1111"));
    screenshot(*form, QStringLiteral("admin"), QStringLiteral("rights_admin_flags"));
    // Clearing goes the other way: the leaf, its parent and top lose the flag. The sibling is not
    // on that path and keeps it, which gives 0001.
    ClickCell(form->RightsTree(), form->FindNode(rtRights, leaf), TfrmRights::AdminColumn);
    EXPECT_EQ(flags(), QStringLiteral("0001")) << "the leaf and everything above it; the sibling stays";

    // A user who is no administrator sees neither the column nor the administrative right.
    AppSocket()->RegisterForms(nullptr);
    // The flags stay as the clicks left them, and the checks below need both kinds: the sibling
    // still has the flag and must be hidden, top has lost it and must be shown.
    LogIn(QStringLiteral("delegate"), QStringLiteral("secret1"));
    auto delegated = OpenManager();
    EXPECT_FALSE(delegated->RightsTree()->GetColumn(TfrmRights::AdminColumn)->Visible());
    EXPECT_EQ(delegated->FindNode(rtRights, sibling), nullptr);
    EXPECT_NE(delegated->FindNode(rtRights, top), nullptr);
    EXPECT_EQ(delegated->FindNode(rtUsers, QStringLiteral("58160267022211D7983200E0983F00A5")), nullptr);
    EXPECT_NE(delegated->FindNode(rtUsers, kNovak), nullptr);
}

// Asks the store the two questions for pairs of login and target, then checks that the tool bar
// gives the same answers.
TEST_F(Rights, WhoMayEditOrDeleteWhom) {
    // A second administrator besides the seeded one, needed to tell the rules for administrators
    // in general from those for kvSysAdminID.
    const QString otherAdmin = QStringLiteral("A1000000000000000000000000000005");
    Exec(QStringLiteral(
             "INSERT INTO _UsersGroups (usgID,usgType,usgLoginName,usgName,usg_lngID,usgAdmin,usgPass,"
             "usgInternal,usgValid) VALUES ('%1',1,'boss','Boss',1033,1,'%2','%3',1)")
             .arg(otherAdmin, MakePasswordDigest(QStringLiteral("secret1")),
                  MakePasswordDigest(AdminInternalText(otherAdmin, QStringLiteral("secret1"), false))));
    struct Case {
        const char* Login;
        QString Target;
        bool Edit, Delete;
    };
    const QString sys = kvSysAdminID;
    // The rules in the table: kvSysAdminID can be neither edited nor deleted, by admin or by boss.
    // Boss and the delegate may edit their own rows but not delete them. An administrator may edit
    // and delete another one, the delegate may do neither to an administrator, and an ordinary
    // user such as Novak is open to all three.
    const Case cases[] = {
        {"admin", sys, false, false},         {"admin", otherAdmin, true, true},
        {"admin", kNovak, true, true},        {"boss", otherAdmin, true, false},
        {"boss", sys, false, false},          {"boss", kNovak, true, true},
        {"delegate", kDelegate, true, false}, {"delegate", otherAdmin, false, false},
        {"delegate", kNovak, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Login) + " on " + c.Target.toStdString());
        AppSocket()->RegisterForms(nullptr);
        // Both questions are answered for whoever is logged in, so every case needs its own login.
        // The seeded administrator has a different password from the others.
        LogIn(QString::fromLatin1(c.Login), QString::fromLatin1(c.Login) == QLatin1String("admin")
                                                ? kAdminPassword
                                                : QStringLiteral("secret1"));
        EXPECT_EQ(TkvRightsStore::CanEditUser(c.Target), c.Edit);
        EXPECT_EQ(TkvRightsStore::CanDeleteUser(c.Target), c.Delete);
    }
    // The tool bar follows the rules for the focused user.
    auto form = OpenManager();
    ClickNode(form->UsersTree(), form->FindNode(rtUsers, kDelegate));
    EXPECT_TRUE(form->Action(QStringLiteral("actEditUser"))->isEnabled());
    EXPECT_FALSE(form->Action(QStringLiteral("actDelUser"))->isEnabled());
    EXPECT_FALSE(form->Action(QStringLiteral("actDelGroup"))->isEnabled());
}

// Runs the delete four times on Novak, with a failing statement, with the answer No, physically
// and softly, and compares what is left each time. A system group comes last.
TEST_F(Rights, DeletingAUserTakesEverythingOfHisInEitherModeOrNothing) {
    // Gives Novak one of everything the cascade has to deal with. It is used twice with the same
    // fixed ids, so whatever survives the first delete must be cleared before the second call.
    const auto prepare = [this] {
        Join(kFitters, kNovak);
        Grant(kNovak, kFormRight, false);
        // Two filters are needed because they are treated differently: the first is public, the
        // second private. The column and the name belong to the private one and have to go with
        // it.
        Exec(QStringLiteral("INSERT INTO _PropertyStore (pseID,pse_usgID,pseValid) VALUES "
                            "('A5000000000000000000000000000001','%1',1);"
                            "INSERT INTO _UserDefValues (udv_frvID,udv_usgID,udvValid) VALUES "
                            "('A5000000000000000000000000000002','%1',1);"
                            "INSERT INTO _Filters (fltID,fltType,flt_usgID,fltPublic,fltValid) VALUES "
                            "('A5000000000000000000000000000003',1,'%1',1,1),('"
                            "A5000000000000000000000000000004',1,'%1',0,1);"
                            "INSERT INTO _FiltersColumn (flcID,flc_fltID,flcValid) VALUES "
                            "('A5000000000000000000000000000005',"
                            "'A5000000000000000000000000000004',1);"
                            "INSERT INTO _LangText (lnt_obtID,lntObjectID,lnt_lngID,lntShortText) VALUES "
                            "(16,'A5000000000000000000000000000004',1033,'Mine')")
                 .arg(kNovak));
    };
    // What is left of Novak: user row, memberships, grants, layouts, default values, public
    // filter owned, private filter, its columns, its name.
    const auto left = [this] {
        const QString n = VarToQuotedSQL(kNovak);
        // Default values, the public filter and the name are counted whether valid or not; the
        // other counts skip invalid rows. The public filter is counted by its owner, so it drops
        // to 0 when it loses him, even though the row stays. The counts of private filters and of
        // columns are not limited to Novak.
        return QStringList{
            QString::number(Count(
                QStringLiteral("SELECT COUNT(*) FROM _UsersGroups WHERE usgID=%1 AND usgValid<>0").arg(n))),
            QString::number(Count(
                QStringLiteral("SELECT COUNT(*) FROM _Users2Groups WHERE u2gUser_usgID=%1 AND u2gValid<>0")
                    .arg(n))),
            QString::number(
                Count(QStringLiteral("SELECT COUNT(*) FROM _UsrGrpRights WHERE ugr_usgID=%1 AND ugrValid<>0")
                          .arg(n))),
            QString::number(
                Count(QStringLiteral("SELECT COUNT(*) FROM _PropertyStore WHERE pse_usgID=%1 AND pseValid<>0")
                          .arg(n))),
            QString::number(
                Count(QStringLiteral("SELECT COUNT(*) FROM _UserDefValues WHERE udv_usgID=%1").arg(n))),
            QString::number(Count(
                QStringLiteral("SELECT COUNT(*) FROM _Filters WHERE flt_usgID=%1 AND fltPublic<>0").arg(n))),
            QString::number(
                Count(QStringLiteral("SELECT COUNT(*) FROM _Filters WHERE fltPublic=0 AND fltValid<>0"))),
            QString::number(Count(QStringLiteral("SELECT COUNT(*) FROM _FiltersColumn WHERE flcValid<>0"))),
            QString::number(Count(QStringLiteral("SELECT COUNT(*) FROM _LangText WHERE lnt_obtID=16 AND "
                                                 "lntObjectID='A5000000000000000000000000000004'"))),
        }
            .join(QLatin1Char(' '));
    };
    prepare();
    const QString all = left();
    // The two memberships are the one in Fitters and the row that links Novak to himself.
    EXPECT_EQ(all, QStringLiteral("1 2 1 1 1 1 1 1 1"));

    // A failing statement in the middle rolls the whole cascade back.
    Exec(QStringLiteral("DROP TABLE _User2GridView"));
    // Answered with Yes, so that the refusal comes from the failing statement and not from the
    // question.
    boxes.answers = {mrYes};
    EXPECT_FALSE(TkvRightsStore::DeleteHolder(kNovak));
    // The same nine counts as before the attempt: whatever was deleted ahead of the failing
    // statement is back.
    EXPECT_EQ(left(), all);
    // The table is put back, empty, because the deletes that follow must get past this statement.
    Exec(QStringLiteral(
        "CREATE TABLE _User2GridView (ugv_grwID char(32) NOT NULL, ugv_usgID char(32) NOT NULL, "
        "ugvValid bit NOT NULL DEFAULT 1, ugvLastUpdated datetime, ugvLastNodeID int)"));

    // Declining the question deletes nothing either.
    boxes.answers = {mrNo};
    EXPECT_FALSE(TkvRightsStore::DeleteHolder(kNovak));
    EXPECT_EQ(left(), all);
    EXPECT_EQ(boxes.texts.last(), QStringLiteral("Do you want to delete this record?"));

    // Physical: the public filter stays without owner, private filters and default values go.
    boxes.answers = {mrYes};
    ASSERT_TRUE(TkvRightsStore::DeleteHolder(kNovak));
    // The sixth count is 0 although the public filter still exists: it has no owner now, which the
    // next count confirms.
    EXPECT_EQ(left(), QStringLiteral("0 0 0 0 0 0 0 0 0"));
    EXPECT_EQ(Count(QStringLiteral(
                  "SELECT COUNT(*) FROM _Filters WHERE fltID='A5000000000000000000000000000003' AND "
                  "flt_usgID IS NULL")),
              1);
    // Counted without looking at validity, so the 0 means that the row itself is gone.
    EXPECT_EQ(Count(QStringLiteral(
                  "SELECT COUNT(*) FROM _UsersGroups WHERE usgID='A1000000000000000000000000000003'")),
              0);

    // Soft: rows stay invalid; the public filter keeps its owner, the default values stay.
    Exec(QStringLiteral(
             "INSERT INTO _UsersGroups (usgID,usgType,usgLoginName,usgName,usg_lngID,usgAdmin,usgValid) "
             "VALUES ('%1',1,'novak','Jan Novak',1033,0,1);"
             "INSERT INTO _Users2Groups (u2g_usgID,u2gUser_usgID,u2gValid) VALUES ('%1','%1',1)")
             .arg(kNovak));
    // The public filter outlived the first delete, and prepare() is about to insert one with the
    // same id.
    Exec(QStringLiteral("DELETE FROM _Filters WHERE fltID='A5000000000000000000000000000003'"));
    prepare();
    UseSoftDeletes();
    boxes.answers = {mrYes};
    ASSERT_TRUE(TkvRightsStore::DeleteHolder(kNovak));
    // The ones are, in order, the default values, the public filter that still has its owner, and
    // the name of the private filter. The name is counted although the filter it belongs to is
    // invalid by now.
    EXPECT_EQ(left(), QStringLiteral("0 0 0 0 1 1 0 0 1"));
    // The same query gave 0 after the physical delete: this time the user's row is kept.
    EXPECT_EQ(Count(QStringLiteral(
                  "SELECT COUNT(*) FROM _UsersGroups WHERE usgID='A1000000000000000000000000000003'")),
              1);
    // The rows of his grant and membership are still stored, so the reader has to skip them for
    // being invalid.
    EXPECT_EQ(Level(kNovak, kFormRight), 0);

    // A system row is never deleted.
    Exec(
        QStringLiteral("UPDATE _UsersGroups SET usgSystem=1 WHERE usgID='A1000000000000000000000000000001'"));
    // Yes again, so it is the system mark that stops the delete. The texts pile up over the whole
    // test, which is why just the last one is compared.
    boxes.answers = {mrYes};
    EXPECT_FALSE(TkvRightsStore::DeleteHolder(kFitters));
    EXPECT_EQ(boxes.texts.last(), QStringLiteral("This is a system value. It cannot be deleted."));
}

TEST_F(Rights, TheManagerDeletesAGroupWithItsGrantsAndMemberships) {
    // Novak gets the form right through Fitters alone, so the last check can show that he loses it
    // along with the group.
    Join(kFitters, kNovak);
    Grant(kFitters, kFormRight, false);
    auto form = OpenManager();
    // The command works on the focused row, so the group has to be clicked first.
    ClickNode(form->GroupsTree(), form->FindNode(rtGroups, kFitters));
    // Laid ready beforehand, because the question comes up while trigger() is still running.
    boxes.answers = {mrYes};
    form->Action(QStringLiteral("actDelGroup"))->trigger();
    // The same window is asked again without being reopened, so the delete must also have updated
    // the tree.
    EXPECT_EQ(form->FindNode(rtGroups, kFitters), nullptr);
    // Neither this count nor the next looks at validity: in physical mode the rows themselves must
    // be gone.
    EXPECT_EQ(Count(QStringLiteral(
                  "SELECT COUNT(*) FROM _UsrGrpRights WHERE ugr_usgID='A1000000000000000000000000000001'")),
              0);
    EXPECT_EQ(Count(QStringLiteral(
                  "SELECT COUNT(*) FROM _Users2Groups WHERE u2g_usgID='A1000000000000000000000000000001'")),
              0);
    EXPECT_EQ(Level(kNovak, kFormRight), 0);
}

// The preparation runs as the administrator, because the delegate would be refused the very rows
// it writes.
TEST_F(Rights, ADelegateIsRefusedWithAReasonAndNothingIsWritten) {
    Grant(kPlanners, kActionRight, false); // a right the delegate lacks
    Join(kPlanners, kNovak);               // so Novak holds one too
    AppSocket()->RegisterForms(nullptr);
    LogIn(QStringLiteral("delegate"), QStringLiteral("secret1"));
    // The delegate may open the manager, so the refusals below come from the rules for each change
    // and not from a closed window.
    ASSERT_TRUE(forms->HasAccess(QStringLiteral("frmRights"), true));
    const QString own = QStringLiteral("You cannot change your own group memberships or rights.");
    const QString notHeld =
        QStringLiteral("You cannot grant, change or delete a right you do not hold in full.");
    const QString groupHolds =
        QStringLiteral("You cannot add members to a group that holds a right you do not hold in full.");
    const QString userHolds = QStringLiteral(
        "You cannot set the password of or delete a user who holds a right you do not hold in full.");
    struct Case {
        const char* Attempt;
        // Returns true when the change went through. SetAdminFlag gives a result that is empty
        // when nothing was changed, so its case turns that into a bool.
        std::function<bool()> Run;
        QString Message;
    };
    // Some cases go through ChangeMark, as a click does, others call SetMembership, SetGrant or a
    // delete directly; the rules have to hold on each way in. A change to the delegate himself is
    // refused with its own message even where he holds the right, as with the form right.
    const Case cases[] = {
        {"join a group himself", [] { return TkvRightsStore::SetMembership(kFitters, kDelegate, true); },
         own},
        {"join the group of every new right",
         [] {
             return TkvRightsStore::ChangeMark(rtUsers, kDelegate, rtGroups, kAllRightsGroup, Qt::Checked);
         },
         own},
        {"grant himself a right he holds",
         [] { return TkvRightsStore::ChangeMark(rtRights, kFormRight, rtUsers, kDelegate, Qt::Checked); },
         own},
        {"drop his own grant", [] { return TkvRightsStore::SetGrant(kDelegate, kFormRight, Qt::Unchecked); },
         own},
        {"grant a right he lacks",
         [] { return TkvRightsStore::ChangeMark(rtGroups, kFitters, rtRights, kActionRight, Qt::Checked); },
         notHeld},
        {"revoke a right he lacks",
         [] { return TkvRightsStore::SetGrant(kPlanners, kActionRight, Qt::Unchecked); }, notHeld},
        {"add a member to a group holding more",
         [] { return TkvRightsStore::ChangeMark(rtGroups, kPlanners, rtUsers, kClerk, Qt::Checked); },
         groupHolds},
        {"delete a right he lacks", [] { return TkvRightsStore::DeleteRight(kActionRight); }, notHeld},
        {"delete a user holding more", [] { return TkvRightsStore::DeleteHolder(kNovak); }, userHolds},
        {"set the flag of a right", [] { return !TkvRightsStore::SetAdminFlag(kFormRight, true).isEmpty(); },
         notHeld},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Attempt);
        // Taken anew for each case, so that a change is reported under the attempt that made it.
        const QList<QStringList> before = SecurityRows();
        boxes.texts.clear();
        // Yes is laid ready in case a delete asks. Since exactly one text is expected, the refusal
        // must come before the question: asking first would leave two texts.
        boxes.answers = {mrYes};
        EXPECT_FALSE(c.Run());
        EXPECT_EQ(boxes.texts, QStringList{c.Message});
        EXPECT_EQ(SecurityRows(), before);
    }
    // This call returns its reason as text, while the attempts above showed theirs in a message
    // box. It applies to Novak because he has the action right through Planners.
    EXPECT_EQ(TkvRightsStore::PasswordRefusal(kNovak), userHolds);

    // What he holds in full he may hand on, and a group holding only such rights takes members.
    boxes.texts.clear();
    // The delegate holds the form right in full, so he may also pass it on as read-only.
    EXPECT_TRUE(TkvRightsStore::ChangeMark(rtGroups, kFitters, rtRights, kFormRight, Qt::PartiallyChecked));
    // Allowed because the form right is the one right Fitters holds. With Planners the same step
    // was refused above.
    EXPECT_TRUE(TkvRightsStore::ChangeMark(rtGroups, kFitters, rtUsers, kNovak, Qt::Checked));
    EXPECT_EQ(Level(kNovak, kFormRight), 1);
    // Taking Novak out of the group with more rights is allowed; then his password may be set.
    EXPECT_TRUE(TkvRightsStore::SetMembership(kPlanners, kNovak, false));
    // An empty text means that there is no objection.
    EXPECT_EQ(TkvRightsStore::PasswordRefusal(kNovak), QString());
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(QLatin1Char('\n')).toStdString();

    // Through the window: a click on his own membership keeps the mark and says why.
    auto form = OpenManager();
    // Makes the delegate's own row the subject, so that the click on Fitters is an attempt to join
    // the group himself.
    ClickNode(form->UsersTree(), form->FindNode(rtUsers, kDelegate));
    ClickMark(form->GroupsTree(), form->FindNode(rtGroups, kFitters));
    // The mark has to stay as it was, or the window would show a membership that was not stored.
    EXPECT_EQ(form->FindNode(rtGroups, kFitters)->CheckState(), Qt::Unchecked);
    // The list was empty before the window opened, so the click gave this one message and no
    // other.
    EXPECT_EQ(boxes.texts, QStringList{own});
    screenshot(*form, QStringLiteral("admin"), QStringLiteral("rights_delegate"));
}

TEST_F(Rights, TheMenusOfTheToolBarHoldTheCommandsAndOpenTheStartPanelOfTheFocusedRow) {
    auto form = OpenManager();
    // The three menus and what each holds.
    struct Menu {
        const char* Name;
        QStringList Commands;
    };
    // The order counts too, as the lists are compared entry by entry. Rights have no start panel,
    // hence the shorter third menu.
    const Menu menus[] = {
        {"actGroup", {"actAddGroup", "actEditGroup", "actDelGroup", "actStartPanelGroup"}},
        {"actUser", {"actAddUser", "actEditUser", "actDelUser", "actStartPanelUser"}},
        {"actRight", {"actAddRight", "actEditRight", "actDelRight"}},
    };
    for (const Menu& m : menus) {
        SCOPED_TRACE(m.Name);
        QAction* menu = form->Action(QString::fromLatin1(m.Name));
        // These two checks end the test at once, because the pointers are used right below.
        ASSERT_NE(menu, nullptr);
        ASSERT_NE(menu->menu(), nullptr);
        QStringList held;
        for (QAction* a : menu->menu()->actions())
            if (!a->isSeparator()) held << a->objectName();
        EXPECT_EQ(held, m.Commands);
    }
    // The start panel of the focused group (its default button disabled) and of the focused user
    // (enabled), as the shell's configurator is asked for them.
    QStringList asked;
    // Stands in for the shell and notes each request as the id, followed by " default" when the
    // default button is enabled. It holds a reference to the local list, so it has to be taken
    // away again before the test ends.
    SetStartPanelConfigurator([&](const QString& AUsgID, bool ADefaultEnabled, QWidget*) {
        asked << AUsgID + (ADefaultEnabled ? QStringLiteral(" default") : QString());
    });
    // Each tree keeps a focused row of its own: the click on the user must not take the group's
    // command away, so both are expected to be enabled.
    ClickNode(form->GroupsTree(), form->FindNode(rtGroups, kFitters));
    ClickNode(form->UsersTree(), form->FindNode(rtUsers, kNovak));
    ASSERT_TRUE(form->Action(QStringLiteral("actStartPanelGroup"))->isEnabled());
    ASSERT_TRUE(form->Action(QStringLiteral("actStartPanelUser"))->isEnabled());
    // Through the menu as a user opens it: the menu button, then the entry.
    auto* button = qobject_cast<QToolButton*>(
        form->findChild<QToolBar*>()->widgetForAction(form->Action(QStringLiteral("actUser"))));
    ASSERT_NE(button, nullptr);
    // Queued before the click because an open menu runs its own event loop and mouseClick does not
    // return until the menu closes. The timer fires inside that loop and works the menu from
    // there.
    QTimer::singleShot(0, [&] {
        QMenu* menu = form->Action(QStringLiteral("actUser"))->menu();
        screenshot(*menu, QStringLiteral("admin"), QStringLiteral("rights_user_menu"));
        menu->setActiveAction(form->Action(QStringLiteral("actStartPanelUser")));
        // Return runs the active entry and closes the menu, which lets the mouse click below come
        // back.
        QTest::keyClick(menu, Qt::Key_Return);
    });
    QTest::mouseClick(button, Qt::LeftButton);
    form->Action(QStringLiteral("actStartPanelGroup"))->trigger();
    // The user comes first because his entry was chosen in the menu before the group's command was
    // triggered.
    EXPECT_EQ(asked, (QStringList{kNovak + QStringLiteral(" default"), kFitters}));
    SetStartPanelConfigurator(nullptr);
    form->Action(QStringLiteral("actStartPanelGroup"))->trigger(); // without the shell: nothing
    // Still the two earlier requests: with the configurator gone the command does nothing and does
    // not fail.
    EXPECT_EQ(asked.size(), 2);
}

TEST_F(Rights, TheSplitBarSizesTheRightsNameColumnAndKeepsToItsEdge) {
    auto form = OpenManager();
    TkvTreeList* rights = form->RightsTree();
    TkvColumnSplitBar* bar = form->NameSplitBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->isVisible());
    // The right end of the first column in viewport coordinates, which already take sideways
    // scrolling into account.
    const auto edge = [&] {
        return rights->header()->sectionViewportPosition(0) + rights->header()->sectionSize(0);
    };
    // One pixel of play: the bar may be centred on the edge itself or on the last pixel of the
    // column.
    const auto onEdge = [&] {
        return bar->geometry().center().x() == edge() - 1 || bar->geometry().center().x() == edge();
    };
    EXPECT_TRUE(onEdge());
    // Dragged as a user drags it, by a table of moves.
    for (int dx : {60, -100, -1000}) {
        SCOPED_TRACE(dx);
        const int before = rights->header()->sectionSize(0);
        const QPoint grip(bar->width() / 2, bar->height() / 2);
        // The bar moves along while it is dragged, so a point in its own coordinates would shift
        // with it. The grip is kept in global coordinates and converted anew for each event.
        const QPoint global = bar->mapToGlobal(grip);
        QTest::mousePress(bar, Qt::LeftButton, {}, grip);
        // Half the way as a move, the rest with the release, so the end position has to be taken
        // from the release as well.
        QTest::mouseMove(bar, bar->mapFromGlobal(global + QPoint(dx / 2, 0)));
        QTest::mouseRelease(bar, Qt::LeftButton, {}, bar->mapFromGlobal(global + QPoint(dx, 0)));
        // Never narrower than the bar's or the header's least width.
        const int expected = std::max(
            {TkvColumnSplitBar::kMinColumnWidth, rights->header()->minimumSectionSize(), before + dx});
        // One pixel of tolerance, the same as for the position of the bar.
        EXPECT_NEAR(rights->header()->sectionSize(0), expected, 1);
        EXPECT_TRUE(onEdge());
    }
    // It follows the column resized by its header, and the tree's height.
    rights->header()->resizeSection(0, 250);
    EXPECT_TRUE(onEdge());
    form->resize(form->width(), form->height() + 120);
    // The resize reaches the child widgets through events, which must be handled before the
    // heights are compared.
    QCoreApplication::processEvents();
    // As high as the viewport, that is, without the header above it.
    EXPECT_EQ(bar->height(), rights->viewport()->height());
    screenshot(*form, QStringLiteral("admin"), QStringLiteral("rights_splitbar"));

    // A user who is no administrator gets no bar.
    form.reset();
    LogIn(QStringLiteral("delegate"), QStringLiteral("secret1"));
    auto delegate = OpenManager();
    // The bar is not created at all for him, so there is a null pointer here and not a hidden
    // widget.
    EXPECT_EQ(delegate->NameSplitBar(), nullptr);
}
