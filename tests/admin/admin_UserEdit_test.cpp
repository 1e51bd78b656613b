// The user, group and right editors as an administrator or a delegate fills them in: password
// rules and digests that the login verifies, logins unique in any letter case, a new user's two
// memberships, the domain account, the right tree kept free of cycles, one right per object.
#include "admin/kvChooseUser.h"
#include "admin/kvGroupEdit.h"
#include "admin/kvRightsEdit.h"
#include "admin/kvUserEdit.h"
#include "core/interfaces/kvFixedKeys.h"
#include "tests/admin/RightsFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

using namespace kv;
using namespace kvtest;

namespace {

// A second administrator beside admin, for the cases where one administrator edits another or
// himself.
const QString kBoss = QStringLiteral("A1000000000000000000000000000005");

// The tests work the editors through key and mouse events, then check three things: the messages
// collected in boxes, the rows written, and whether a real login accepts the result. Editors
// opened by OpenUser are shown without being modal, so a test can press OK, look at the refusal
// and carry on in the same window; those opened from the manager are modal and are filled in by a
// WhenModal handler.
class UserEdit : public RightsFixture {
protected:
    void SetUp() override {
        RightsFixture::SetUp();
        // The row gets both digests an administrator has: one of the password alone, and one of a
        // text made from the ID and the password. The second therefore fits this row only, and has
        // to be built with the same ID that is inserted.
        Exec(QStringLiteral(
                 "INSERT INTO _UsersGroups (usgID,usgType,usgLoginName,usgName,usg_lngID,usgAdmin,usgPass,"
                 "usgInternal,usgValid) VALUES ('%1',1,'boss','Boss',1033,1,'%2','%3',1)")
                 .arg(kBoss, MakePasswordDigest(QStringLiteral("secret1")),
                      MakePasswordDigest(AdminInternalText(kBoss, QStringLiteral("secret1"), false))));
        // The users of the fixture keep their metadata in the designers' layer.
        Exec(QStringLiteral(
            "UPDATE _UsersGroups SET usg_otgID='3EDCC491435B4394B1F217E408E85519' WHERE usgType=1"));
        // The login comes last, so the session begins with the added administrator and the changed
        // layer already in the database.
        LogIn(QStringLiteral("admin"), kAdminPassword);
    }
    // An empty ID opens the editor for a new user, any other ID for that user. The caller owns the
    // editor and can still ask it for UserID after OK has closed it.
    std::unique_ptr<TfrmUserEdit> OpenUser(const QString& AID) {
        auto editor = std::make_unique<TfrmUserEdit>();
        editor->Prepare(nullptr, AID);
        editor->show();
        return editor;
    }
    // Sends key events instead of calling setText, so the box behaves as under a user's hands. The
    // old content is deleted first, so an empty AText leaves the box empty.
    void Type(QLineEdit* ABox, const QString& AText) {
        ABox->setFocus();
        ABox->selectAll();
        QTest::keyClick(ABox, Qt::Key_Delete);
        QTest::keyClicks(ABox, AText);
    }
    // The space bar on the focused box, as a user ticks a box without a caption.
    void Tick(QCheckBox* ABox) {
        ABox->setFocus();
        QTest::keyClick(ABox, Qt::Key_Space);
    }
    void Ok(QPushButton* AButton) { QTest::mouseClick(AButton, Qt::LeftButton); }
    // Reads one column of a user's row as text. NULL and an empty string look the same here; where
    // the difference matters, the tests ask the database with IS NULL.
    QString Column(const QString& AID, const char* AColumn) {
        QString value;
        DB()->QueryString(
            QStringLiteral("SELECT %1 FROM _UsersGroups WHERE usgID='%2'").arg(QLatin1String(AColumn), AID),
            value);
        return value.trimmed();
    }
    // This is a real login: when it succeeds, the user it names becomes the current one. A test
    // that goes on as somebody else has to log in again afterwards.
    bool LogsIn(const QString& ALogin, const QString& APassword) {
        return app->Login({ALogin, APassword, false, 0}) == lrLoggedIn;
    }
};

} // namespace

TEST_F(UserEdit, ANewUserNeedsALongEnoughPasswordTypedTwiceAndJoinsTheDefaultGroup) {
    auto editor = OpenUser(QString());
    EXPECT_FALSE(editor->btnOk->isEnabled()) << "no login yet";
    // The confirmation box is closed at first, so the password has to be typed before its
    // confirmation.
    EXPECT_FALSE(editor->edConfirm->isEnabled());
    EXPECT_TRUE(editor->chkAdmin->isVisible()) << "the system administrator makes administrators";
    // The login contains an apostrophe, brackets and SQL comment signs, all of which must be
    // stored and found again as plain text.
    const QString login = QStringLiteral("o'neil [x] -- /*y*/");
    Type(editor->edLogin, login);
    // Takes the first object group if the editor has not chosen one, so that a missing choice does
    // not get in the way of the password checks.
    if (editor->cbObjectGroup->currentIndex() < 0) editor->cbObjectGroup->setCurrentIndex(0);
    EXPECT_TRUE(editor->btnOk->isEnabled());
    screenshot(*editor, QStringLiteral("admin"), QStringLiteral("useredit_new"));
    struct Attempt {
        QString Password, Confirmation, Message;
    };
    // The attempts run one after another in the same editor. Five characters are too few and six
    // are enough, since "abcdef" gets as far as the comparison, where a different letter case
    // counts as different. The last password is accepted and contains an apostrophe.
    const Attempt attempts[] = {
        {QString(), QString(), QStringLiteral("Enter password.")},
        {QStringLiteral("abcde"), QStringLiteral("abcde"), QStringLiteral("Entered password is short.")},
        {QStringLiteral("abcdef"), QStringLiteral("abcdeF"),
         QStringLiteral("Password and password confirmation are different.")},
        {QStringLiteral("abc'ef"), QStringLiteral("abc'ef"), QString()},
    };
    for (const Attempt& a : attempts) {
        SCOPED_TRACE(a.Password.toStdString());
        boxes.texts.clear();
        // The first attempt types nothing at all, which leaves the password boxes as they were
        // when the editor opened.
        if (!a.Password.isEmpty()) {
            Type(editor->edPassword, a.Password);
            Type(editor->edConfirm, a.Confirmation);
        }
        Ok(editor->btnOk);
        EXPECT_EQ(boxes.texts, a.Message.isEmpty() ? QStringList() : QStringList{a.Message});
        // A refusal keeps the editor open and an accepted user closes it, so it must be visible
        // exactly when a message is expected.
        EXPECT_EQ(editor->isVisible(), !a.Message.isEmpty());
        if (!a.Message.isEmpty()) {
            // As long as the user is refused the editor has no ID to give; the ID read after the
            // loop is that of the saved row.
            EXPECT_TRUE(editor->UserID().isEmpty());
        }
    }
    const QString id = editor->UserID();
    ASSERT_EQ(id.size(), 32);
    EXPECT_EQ(Column(id, "usgLoginName"), login);
    EXPECT_EQ(Column(id, "usgName"), login) << "the login stands in for an empty full name";
    // The digest for administrators stays empty for an ordinary user.
    EXPECT_EQ(Column(id, "usgInternal"), QString());
    // The password must not be found in readable form; the doubled apostrophe is the SQL spelling
    // of the one that was typed.
    EXPECT_TRUE(
        Rows(QStringLiteral("SELECT usgPass FROM _UsersGroups WHERE usgPass LIKE '%abc''ef%'")).isEmpty());
    QStringList groups;
    // The query gives its rows in no fixed order, so the groups found and the groups expected are
    // both sorted before they are compared.
    for (const QStringList& row :
         Rows(QStringLiteral("SELECT u2g_usgID FROM _Users2Groups WHERE u2gUser_usgID='%1' AND u2gValid<>0")
                  .arg(id)))
        groups << row[0];
    groups.sort();
    QStringList expected{kDefaultGroup, id};
    expected.sort();
    EXPECT_EQ(groups, expected) << "the self row and the default group";
    // The login was stored as typed but is accepted in capitals, so letter case does not matter
    // when logging in either.
    EXPECT_TRUE(LogsIn(login.toUpper(), QStringLiteral("abc'ef")));

    // The same login in other letters is refused for the next new user.
    LogIn(QStringLiteral("admin"), kAdminPassword);
    auto second = OpenUser(QString());
    Type(second->edLogin, login.toUpper());
    if (second->cbObjectGroup->currentIndex() < 0) second->cbObjectGroup->setCurrentIndex(0);
    // Password and group are valid this time, so the login is the one thing left to refuse.
    Type(second->edPassword, QStringLiteral("abcdef"));
    Type(second->edConfirm, QStringLiteral("abcdef"));
    boxes.texts.clear();
    Ok(second->btnOk);
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Login name can not be duplicated.")});
    EXPECT_TRUE(second->isVisible());
    // The refused login is left selected, so the next key typed replaces it.
    EXPECT_EQ(second->edLogin->selectedText(), login.toUpper());
}

TEST_F(UserEdit, AdministratorDigestsAreWhatTheLoginVerifies) {
    // An untouched password stays; the system administrator makes Novak an administrator, which
    // needs a password; another administrator changes his own and stays an administrator.
    struct Case {
        const char* Name;
        QString Login, Password; // who edits
        QString Target;
        bool TickAdmin;
        QString NewPassword;
        QString Message;
        QString TargetLogin; // who logs in afterwards with the new password
    };
    // The order matters. The first case must be refused without saving, or the tick in the second
    // would take the administrator flag away instead of setting it. The fourth logs in with
    // boss-new1, the password that the third has just set.
    const Case cases[] = {
        {"made administrator without a password", QStringLiteral("admin"), kAdminPassword, kNovak, true,
         QString(), QStringLiteral("Enter password."), QString()},
        {"made administrator", QStringLiteral("admin"), kAdminPassword, kNovak, true,
         QStringLiteral("novak-new"), QString(), QStringLiteral("novak")},
        {"another administrator's password", QStringLiteral("admin"), kAdminPassword, kBoss, false,
         QStringLiteral("boss-new1"), QString(), QStringLiteral("boss")},
        {"his own password", QStringLiteral("boss"), QStringLiteral("boss-new1"), kBoss, false,
         QStringLiteral("boss-new2"), QString(), QStringLiteral("boss")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Takes the forms of the previous session off the socket before the next user logs in.
        AppSocket()->RegisterForms(nullptr);
        LogIn(c.Login, c.Password);
        auto editor = OpenUser(c.Target);
        EXPECT_EQ(editor->edPassword->text(), TfrmUserEdit::PasswordPlaceholder());
        if (c.TickAdmin) Tick(editor->chkAdmin);
        if (!c.NewPassword.isEmpty()) {
            Type(editor->edPassword, c.NewPassword);
            Type(editor->edConfirm, c.NewPassword);
        }
        boxes.texts.clear();
        Ok(editor->btnOk);
        EXPECT_EQ(boxes.texts, c.Message.isEmpty() ? QStringList() : QStringList{c.Message});
        // The refused case has no new password, so there is nothing to verify or to log in with.
        if (c.TargetLogin.isEmpty()) continue;
        // The stored digest must match the text rebuilt from the target's ID and the new password.
        // Had the editor used the ID of the user who edits, the case in which admin changes the
        // other administrator would fail here.
        EXPECT_TRUE(VerifyPasswordDigest(Column(c.Target, "usgInternal"),
                                         AdminInternalText(c.Target, c.NewPassword, false), 1250));
        EXPECT_TRUE(DB()->QueryBoolean(
            QStringLiteral("SELECT usgAdmin FROM _UsersGroups WHERE usgID='%1'").arg(c.Target)));
        EXPECT_TRUE(LogsIn(c.TargetLogin, c.NewPassword));
        // The login on the line before has switched the session, so this asks about the edited
        // user and not about the one who edited.
        EXPECT_TRUE(app->IsAdmin());
    }
    // Untouched boxes keep the stored password.
    AppSocket()->RegisterForms(nullptr);
    LogIn(QStringLiteral("admin"), kAdminPassword);
    const QString before = Column(kDelegate, "usgPass");
    auto editor = OpenUser(kDelegate);
    Type(editor->edName, QStringLiteral("Renamed"));
    Ok(editor->btnOk);
    EXPECT_EQ(Column(kDelegate, "usgPass"), before);
    EXPECT_EQ(Column(kDelegate, "usgName"), QStringLiteral("Renamed"));
}

TEST_F(UserEdit, TheDomainAccountIsAskedAboutAndAnAdministratorHasNone) {
    auto editor = OpenUser(kNovak);
    Type(editor->edDomain, QStringLiteral("PLANT\\novak"));
    // This host is in no domain: the question comes; No keeps the dialog open, Yes saves.
    boxes.answers = {mrNo};
    Ok(editor->btnOk);
    EXPECT_EQ(boxes.texts,
              QStringList{QStringLiteral(
                  "Entered domain account is not valid.\r\nDo you want to create user anyway?")});
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(Column(kNovak, "usgDomainLogin"), QString());
    // The editor is still open with the same account in it, so a second click on OK asks the same
    // question again, this time answered with Yes.
    boxes.answers = {mrYes};
    Ok(editor->btnOk);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(Column(kNovak, "usgDomainLogin"), QStringLiteral("PLANT\\novak"));

    // Ticking the administrator box empties and disables the domain box; the row keeps NULL.
    editor = OpenUser(kNovak);
    EXPECT_EQ(editor->edDomain->text(), QStringLiteral("PLANT\\novak"));
    Tick(editor->chkAdmin);
    EXPECT_FALSE(editor->edDomain->isEnabled());
    EXPECT_TRUE(editor->edDomain->text().isEmpty());
    // Turning a user into an administrator requires a new password, so without these two lines OK
    // would be refused.
    Type(editor->edPassword, QStringLiteral("admin-2"));
    Type(editor->edConfirm, QStringLiteral("admin-2"));
    screenshot(*editor, QStringLiteral("admin"), QStringLiteral("useredit_administrator"));
    Ok(editor->btnOk);
    // Asks with IS NULL because Column would return the same empty text for NULL and for an empty
    // string. The ID written out here is Novak's.
    EXPECT_EQ(Count(QStringLiteral(
                  "SELECT COUNT(*) FROM _UsersGroups WHERE usgID='A1000000000000000000000000000003' "
                  "AND usgDomainLogin IS NULL AND usgAdmin=1")),
              1);
}

TEST_F(UserEdit, ADelegateSetsNoPasswordOfAUserWhoHoldsMoreAndMakesNoAdministrator) {
    // Novak gets the right through his group and not directly, so the check has to count rights
    // held by membership as well.
    Grant(kPlanners, kActionRight, false);
    Join(kPlanners, kNovak);
    AppSocket()->RegisterForms(nullptr);
    LogIn(QStringLiteral("delegate"), QStringLiteral("secret1"));
    auto editor = OpenUser(kNovak);
    // A delegate does not even see the box that makes administrators, whereas the system
    // administrator does.
    EXPECT_FALSE(editor->chkAdmin->isVisible());
    const QString before = Column(kNovak, "usgPass");
    Type(editor->edPassword, QStringLiteral("taken-over"));
    Type(editor->edConfirm, QStringLiteral("taken-over"));
    Ok(editor->btnOk);
    EXPECT_EQ(boxes.texts,
              QStringList{QStringLiteral("You cannot set the password of or delete a user who holds a "
                                         "right you do not hold in full.")});
    EXPECT_EQ(Column(kNovak, "usgPass"), before);
    screenshot(*editor, QStringLiteral("admin"), QStringLiteral("useredit_delegate"));
    // Without the extra right the same change goes through.
    Exec(QStringLiteral("DELETE FROM _Users2Groups WHERE u2g_usgID='A1000000000000000000000000000002'"));
    boxes.texts.clear();
    // The password typed before is still in the boxes. That the same click now succeeds shows that
    // the rights are looked at on each OK and not just when the editor opens.
    Ok(editor->btnOk);
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(LogsIn(QStringLiteral("novak"), QStringLiteral("taken-over")));
    EXPECT_FALSE(app->IsAdmin());
}

TEST_F(UserEdit, ADelegateMakesNoUserWhileTheDefaultGroupHoldsARightHeLacks) {
    // Every new user joins the default group: it must not hand out what the delegate cannot grant.
    Grant(kDefaultGroup, kActionRight, false);
    AppSocket()->RegisterForms(nullptr);
    LogIn(QStringLiteral("delegate"), QStringLiteral("secret1"));
    // Users and groups share one table, so this counts both; an unchanged number proves that no
    // new row was left behind by the refusal.
    const auto users = [this] { return Rows(QStringLiteral("SELECT usgID FROM _UsersGroups")).size(); };
    const auto before = users();
    auto editor = OpenUser(QString());
    Type(editor->edLogin, QStringLiteral("helper"));
    if (editor->cbObjectGroup->currentIndex() < 0) editor->cbObjectGroup->setCurrentIndex(0);
    Type(editor->edPassword, QStringLiteral("abcdef"));
    Type(editor->edConfirm, QStringLiteral("abcdef"));
    Ok(editor->btnOk);
    EXPECT_EQ(boxes.texts,
              QStringList{QStringLiteral(
                  "You cannot add members to a group that holds a right you do not hold in full.")});
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(users(), before) << "nothing written";
    screenshot(*editor, QStringLiteral("admin"), QStringLiteral("useredit_delegate_new"));

    // Once the default group holds nothing more than the delegate, the same user is made.
    Exec(QStringLiteral("DELETE FROM _UsrGrpRights WHERE ugr_usgID='%1'").arg(kDefaultGroup));
    boxes.texts.clear();
    // Nothing is typed again: the refusal has kept the whole entry, and the rights of the default
    // group are looked at afresh.
    Ok(editor->btnOk);
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(QLatin1Char('\n')).toStdString();
    // Exactly one row more, so the refused attempt has left nothing behind that the second one
    // would add to.
    EXPECT_EQ(users(), before + 1);
    EXPECT_TRUE(LogsIn(QStringLiteral("helper"), QStringLiteral("abcdef")));
}

TEST_F(UserEdit, TheGroupEditorNeedsANameAndTheManagerShowsTheNewGroup) {
    auto manager = OpenManager();
    // The editor is modal: it is filled in once it shows.
    QString created;
    WhenModal<TfrmGroupEdit>([&](TfrmGroupEdit& AEditor) {
        TfrmGroupEdit* editor = &AEditor;
        EXPECT_FALSE(editor->btnOk->isEnabled());
        QTest::keyClicks(editor->edName, QStringLiteral("Night shift [B] 'x'"));
        QTest::keyClicks(editor->edDesc, QStringLiteral("Fitters at night"));
        EXPECT_TRUE(editor->btnOk->isEnabled());
        screenshot(*editor, QStringLiteral("admin"), QStringLiteral("groupedit_new"));
        QTest::mouseClick(editor->btnOk, Qt::LeftButton);
        // The ID is fetched inside the handler, while the modal editor is certain to exist.
        created = editor->GroupID();
    });
    // The call returns once the editor has closed, so the ID can be used straight after it.
    manager->Action(QStringLiteral("actAddGroup"))->trigger();
    ASSERT_EQ(created.size(), 32);
    // Groups are kept in the same table as users and differ by the type: 2 here, 1 for the users
    // of the fixture.
    EXPECT_EQ(
        Rows(
            QStringLiteral("SELECT usgType,usgName,usgDesc FROM _UsersGroups WHERE usgID='%1'").arg(created)),
        (QList<QStringList>{{QStringLiteral("2"), QStringLiteral("Night shift [B] 'x'"),
                             QStringLiteral("Fitters at night")}}));
    ASSERT_TRUE(manager->FindNode(rtGroups, created));
    // The new group has the focus, which is why the edit action further down finds it without
    // another click.
    EXPECT_EQ(manager->GroupsTree()->FocusedNode(), manager->FindNode(rtGroups, created));

    // Editing renames it.
    WhenModal<TfrmGroupEdit>([&](TfrmGroupEdit& AEditor) {
        TfrmGroupEdit* editor = &AEditor;
        EXPECT_EQ(editor->edName->text(), QStringLiteral("Night shift [B] 'x'"));
        // Selecting the old name first makes the typed one replace it.
        editor->edName->selectAll();
        QTest::keyClicks(editor->edName, QStringLiteral("Late shift"));
        QTest::mouseClick(editor->btnOk, Qt::LeftButton);
    });
    manager->Action(QStringLiteral("actEditGroup"))->trigger();
    // The open manager shows the new name by itself, without being reloaded by the test.
    EXPECT_EQ(manager->FindNode(rtGroups, created)->Values(0).toString(), QStringLiteral("Late shift"));
}

TEST_F(UserEdit, ARightNeverHangsBelowItselfAndAnObjectHasOneRight) {
    // An object list for actions that offers the group the parameter names.
    Exec(QStringLiteral(
        "INSERT INTO _SqlCommands (sqcID,sqcCommand) VALUES ('A6000000000000000000000000000001',"
        "'SELECT actID AS ID,actName AS txtName FROM _Actions WHERE actGroup=:ActGroup AND actValid<>0 "
        "ORDER BY actName');"
        "UPDATE _ObjectType SET obtItemList='A6000000000000000000000000000001' WHERE obtID=6;"
        "INSERT INTO _SqlCommands (sqcID,sqcCommand) VALUES ('A6000000000000000000000000000002',"
        "'SELECT frmID AS ID,frmName AS txtName FROM _Forms WHERE frmValid<>0');"
        "UPDATE _ObjectType SET obtItemList='A6000000000000000000000000000002' WHERE obtID=3"));
    // A chain: the generic right under the form right, and a grandchild under it.
    const QString grandchild = QStringLiteral("A2000000000000000000000000000009");
    Exec(QStringLiteral(
             "INSERT INTO _RightObjects (rigID,rigParent_rigID,rig_obtID,rigAdmin,rigValid) VALUES "
             "('%1','%2',2,0,1);INSERT INTO _LangText (lnt_obtID,lntObjectID,lnt_lngID,lntShortText) "
             "VALUES (2,'%1',1033,'Grandchild')")
             .arg(grandchild, kGenericRight));
    // The manager is opened after the rows have been inserted, so its tree and the editor's lists
    // contain them.
    auto manager = OpenManager();
    // Runs the right editor once: AFill is registered first because the action does not return
    // while the modal editor is open. With an ID, the right's node is clicked so that the edit
    // action applies to it; with an empty ID a new right is added.
    const auto edit = [&](const QString& AID, const std::function<void(TfrmRightsEdit&)>& AFill) {
        WhenModal<TfrmRightsEdit>(AFill);
        if (!AID.isEmpty()) ClickNode(manager->RightsTree(), manager->FindNode(rtRights, AID));
        manager->Action(AID.isEmpty() ? QStringLiteral("actAddRight") : QStringLiteral("actEditRight"))
            ->trigger();
    };
    // Picks an entry by its data, ignoring letter case, as MatchFixedString does by default. An
    // empty AData picks the entry without a parent. If nothing matches, findData gives -1 and the
    // box is left without a choice.
    const auto choose = [](QComboBox* ABox, const QString& AData) {
        ABox->setCurrentIndex(ABox->findData(AData, Qt::UserRole, Qt::MatchFixedString));
    };
    // Moving the form right under its child or grandchild is refused.
    for (const QString& below : {kGenericRight, grandchild}) {
        SCOPED_TRACE(below.toStdString());
        boxes.texts.clear();
        edit(kFormRight, [&](TfrmRightsEdit& AEditor) {
            // The type of an existing right is fixed; it can be chosen for a new one, as the cases
            // below do.
            EXPECT_FALSE(AEditor.cbType->isEnabled());
            choose(AEditor.cbParent, below);
            QTest::mouseClick(AEditor.btnOk, Qt::LeftButton);
            EXPECT_TRUE(AEditor.isVisible());
        });
        EXPECT_EQ(boxes.texts,
                  QStringList{QStringLiteral("You cannot connect access right to it's own child.")});
        // The row itself is checked too: the form right must still be at the top, with no parent.
        EXPECT_EQ(Count(QStringLiteral(
                            "SELECT COUNT(*) FROM _RightObjects WHERE rigID='%1' AND rigParent_rigID IS NULL")
                            .arg(kFormRight)),
                  1);
    }
    // A second right for the units form is refused.
    boxes.texts.clear();
    // The units form already has its right, kFormRight, so a second one is refused even though
    // this one would stand at the top of the tree.
    edit(QString(), [&](TfrmRightsEdit& AEditor) {
        choose(AEditor.cbParent, QString());
        AEditor.cbType->setCurrentIndex(AEditor.cbType->findData(3));
        choose(AEditor.cbObject, kUnitsForm);
        QTest::mouseClick(AEditor.btnOk, Qt::LeftButton);
    });
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Rights for this object already exist.")});
    // Under a form right the action list is the form's (group 2), and the action's second right
    // there is accepted.
    Exec(QStringLiteral("UPDATE _Actions SET actGroup=2 WHERE actID='%1'").arg(kUnitsAction));
    QString made;
    boxes.texts.clear();
    edit(QString(), [&](TfrmRightsEdit& AEditor) {
        choose(AEditor.cbParent, kFormRight);
        AEditor.cbType->setCurrentIndex(AEditor.cbType->findData(6));
        EXPECT_GE(AEditor.cbObject->findData(kUnitsAction, Qt::UserRole, Qt::MatchFixedString), 0);
        EXPECT_LT(AEditor.cbObject->findData(QStringLiteral("52495A5B5C0EE7F57E07BDD5AEF9ACE6")), 0)
            << "a main-menu action is no form action";
        choose(AEditor.cbObject, kUnitsAction);
        // The right of an action takes no typed names, so the grid is closed here, unlike for the
        // generic right further down.
        EXPECT_FALSE(AEditor.grdNames->isEnabled());
        screenshot(AEditor, QStringLiteral("admin"), QStringLiteral("rightedit_action"));
        QTest::mouseClick(AEditor.btnOk, Qt::LeftButton);
        made = AEditor.RightID();
    });
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(QLatin1Char('\n')).toStdString();
    // The action had one right before and now has a second one below the form right.
    EXPECT_EQ(
        Count(QStringLiteral("SELECT COUNT(*) FROM _RightObjects WHERE rigObjectID='%1' AND rig_obtID=6")
                  .arg(kUnitsAction)),
        2);
    ASSERT_TRUE(manager->FindNode(rtRights, made));
    // A new generic right is named in every language by the copy button; the group of every new
    // right receives it.
    edit(QString(), [&](TfrmRightsEdit& AEditor) {
        choose(AEditor.cbParent, QString());
        AEditor.cbType->setCurrentIndex(AEditor.cbType->findData(2));
        // A generic right has no object to choose, and without a name it cannot be saved.
        EXPECT_FALSE(AEditor.btnOk->isEnabled());
        // One row of the grid is typed and made the current one; btnCopy has to fill the rest,
        // which the count of texts against the number of languages confirms.
        AEditor.grdNames->setCurrentCell(0, TfrmRightsEdit::ColName);
        AEditor.grdNames->item(0, TfrmRightsEdit::ColName)
            ->setText(QStringLiteral("Close orders 'now' -- [x]"));
        QTest::mouseClick(AEditor.btnCopy, Qt::LeftButton);
        screenshot(AEditor, QStringLiteral("admin"), QStringLiteral("rightedit_generic"));
        QTest::mouseClick(AEditor.btnOk, Qt::LeftButton);
        made = AEditor.RightID();
    });
    const int languages = DB()->GetLanguages()->recordCount();
    EXPECT_EQ(
        Count(QStringLiteral("SELECT COUNT(*) FROM _LangText WHERE lnt_obtID=2 AND lntObjectID='%1' AND "
                             "lntShortText='Close orders ''now'' -- [x]'")
                  .arg(made)),
        languages);
    // Level answers 0 for a group even though it has been given the right, so the grant has to be
    // confirmed from the table itself.
    EXPECT_EQ(Level(kAllRightsGroup, made), 0) << "a group is no user";
    EXPECT_EQ(
        Count(QStringLiteral("SELECT COUNT(*) FROM _UsrGrpRights WHERE ugr_rigID='%1' AND ugr_usgID='%2'")
                  .arg(made, kAllRightsGroup)),
        1);
}

TEST_F(UserEdit, ANewUserGrantedOneWindowOpensItAndNoAdministrationWindow) {
    auto manager = OpenManager();
    QString created;
    // Here the user is made through the manager's own action, so the manager takes him into its
    // tree, where he can be clicked afterwards.
    WhenModal<TfrmUserEdit>([&](TfrmUserEdit& AEditor) {
        Type(AEditor.edLogin, QStringLiteral("mechanic"));
        Type(AEditor.edName, QStringLiteral("Mechanic"));
        if (AEditor.cbObjectGroup->currentIndex() < 0) AEditor.cbObjectGroup->setCurrentIndex(0);
        Type(AEditor.edPassword, QStringLiteral("wrench1"));
        Type(AEditor.edConfirm, QStringLiteral("wrench1"));
        Ok(AEditor.btnOk);
        created = AEditor.UserID();
    });
    manager->Action(QStringLiteral("actAddUser"))->trigger();
    ASSERT_EQ(created.size(), 32);
    // The new user is the subject; a click on the units form's right grants it to him.
    ClickNode(manager->UsersTree(), manager->FindNode(rtUsers, created));
    EXPECT_EQ(manager->SubjectKey(), created);
    // The mark applies to the subject chosen just before. Clicking the right first would grant it
    // to whoever was the subject until then.
    ClickMark(manager->RightsTree(), manager->FindNode(rtRights, kFormRight));
    screenshot(*manager, QStringLiteral("admin"), QStringLiteral("rights_new_user_granted"));
    // The manager is closed before the session changes, so that no window of the administrator is
    // left when the new user logs in.
    manager.reset();
    AppSocket()->RegisterForms(nullptr);
    LogIn(QStringLiteral("mechanic"), QStringLiteral("wrench1"));
    // Both halves are needed: the window that was granted opens, and the membership in the default
    // group brings no administration window with it.
    EXPECT_TRUE(forms->HasAccess(QStringLiteral("frmUOM"), true));
    for (const QString& window : TPkgInterface::WindowNames())
        EXPECT_FALSE(forms->HasAccess(window, true)) << window.toStdString();
}

TEST_F(UserEdit, TheUserChooserOffersUsersWithoutAdministrationOrTheDefaultSettingsRight) {
    // The right is granted before the chooser is created, so that it is already there when the
    // list of users is filled.
    Grant(kDelegate, kvRightEditDefaultSettings, false);
    TfrmChooseUser chooser;
    chooser.show();
    QStringList offered;
    for (int i = 0; i < chooser.cbUser->count(); ++i)
        offered << chooser.cbUser->itemData(i).toString();
    EXPECT_TRUE(offered.contains(kNovak));
    EXPECT_TRUE(offered.contains(kClerk));
    EXPECT_FALSE(offered.contains(kDelegate)) << "holds the right directly";
    EXPECT_FALSE(offered.contains(kBoss)) << "an administrator";
    // Nothing is chosen at first, so OK stays closed until the Down key selects a user.
    EXPECT_FALSE(chooser.btnOk->isEnabled());
    chooser.cbUser->setFocus();
    QTest::keyClick(chooser.cbUser, Qt::Key_Down);
    EXPECT_TRUE(chooser.btnOk->isEnabled());
    // The chooser returns the ID stored with the entry, not the name it displays.
    EXPECT_EQ(chooser.UserID(), chooser.cbUser->itemData(chooser.cbUser->currentIndex()).toString());
    screenshot(chooser, QStringLiteral("admin"), QStringLiteral("useredit_chooser"));
}
