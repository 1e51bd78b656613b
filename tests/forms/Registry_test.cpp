// The registry's start-up load, registrations, rights, aliases, container registers, the
// action-update bracket and the shutdown.
#include "core/interfaces/kvCore_InterfacesSys.h"
#include "tests/forms/FormsFixture.h"
#include "tests/forms/TestForms.h"

#include "controls/base/kvStyles.h"
#include "controls/grid/kvGrid.h"
#include "controls/grid/kvGridTableView.h"

#include <QFile>
#include <QLineEdit>

using namespace kv;
using namespace kvtest;

namespace {

// Works on the registry without opening forms. Most tests write metadata rows, call Reload so that
// the start-up load sees them, and then ask the registry; rows written after Reload test the
// reading of single names instead.
class Registry : public FormsFixture {};

TEST_F(Registry, StartupLoadReadsFormsRightsAliasesContainersAndCalls) {
    const QString parts = AddForm(QStringLiteral("frmParts"));
    AddText(3, 1033, parts, QStringLiteral("Spare parts"));
    const QString secret = AddForm(QStringLiteral("frmSecret"));
    AddFormRight(secret, false);
    const QString readOnly = AddForm(QStringLiteral("frmReadOnly"));
    // The third argument makes the right read-only. The form is then allowed, but GetAccess()
    // answers false further down.
    AddFormRight(readOnly, true, true);
    // The blanks around the class name are deliberate: the form must still be recognised as a
    // viewer.
    AddForm(QStringLiteral("frmViewerForm"), 3, QString(), QStringLiteral("  TfrmPlanViewer "));
    Exec(QStringLiteral("INSERT INTO _FormAlias (fraAlias,fraForm) VALUES ('frmPieces','frmParts')"));
    // Both options hold unusable values, so the checks on the container below show what each falls
    // back to: false for the switch and 0 for the timer.
    const QString cns =
        AddContainer(QStringLiteral("cntStore"), 3, QStringLiteral("HideSinglePage=true;RefreshTimer=x"));
    AddInner(cns, QStringLiteral("frmParts"), true, 1);
    // Only this test's calls: the seeded ones go.
    Exec(QStringLiteral("DELETE FROM _FormCallRegister"));
    // One call of each sort: a form alone, a container with an inner form it does not have, and a
    // container alone. Only the second cannot be resolved.
    Exec(QStringLiteral(
        "INSERT INTO _FormCallRegister (fcrID,fcrFormName,fcrFieldNameEnd,fcrValid) VALUES "
        "('C1','frmParts','_parID',1),('C2','cntStore.frmMissing','_x',1),('C3','cntStore','_y',1)"));
    Reload();

    EXPECT_EQ(forms->StartupStatements().size(), 6);
    IkvFormRegInfo* reg = forms->GetFormRegInfo(QStringLiteral("FRMPARTS"));
    EXPECT_TRUE(reg->IsLoaded());
    EXPECT_EQ(reg->GetFormID(), parts);
    EXPECT_EQ(reg->GetViewID(), parts);
    // The access value has three states: null when no right is defined, false for read-only and
    // true for full access. A null must not be taken for a denial.
    EXPECT_TRUE(VarIsNull(reg->GetAccess())) << "no right object: rights not determined";
    EXPECT_EQ(forms->GetFormCaption(QStringLiteral("frmPieces")), QStringLiteral("Spare parts"));
    // Comparing the pointers proves that an alias leads to the same object and not to a copy that
    // could drift apart.
    EXPECT_EQ(forms->GetFormRegInfo(QStringLiteral("frmPieces")), reg)
        << "an alias finds the same registration";
    EXPECT_EQ(forms->AliasOfFormName(QStringLiteral("frmParts")), QStringLiteral("frmPieces"));

    EXPECT_FALSE(forms->HasAccess(QStringLiteral("frmSecret"), false));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], QStringLiteral("You haven't access right for this form. (frmSecret)"));
    // False means read-only here. A denied form is recognised by HasAccess, as with frmSecret
    // above.
    EXPECT_EQ(forms->GetFormRegInfo(QStringLiteral("frmReadOnly"))->GetAccess(), QVariant(false));
    EXPECT_EQ(forms->GetFormRegInfo(QStringLiteral("frmViewerForm"))->GetKind(), fkViewer);

    ASSERT_TRUE(forms->IsContainer(QStringLiteral("CNTSTORE")));
    const TkvFormContainerRegister* store = forms->FindContainer(QStringLiteral("cntStore"));
    EXPECT_EQ(store->ContainerType, 3);
    EXPECT_FALSE(store->HideSinglePage) << "only the text 1 switches it on";
    EXPECT_EQ(store->RefreshTimer, 0);
    EXPECT_EQ(forms->GetInnerFormCount(QStringLiteral("cntStore")), 1);

    // Call items whose target does not split are dropped (the seeded calls stand beside these).
    QStringList calls;
    // Writes each call as ending, form and container, so that an empty part stays visible:
    // "_y>|cntStore" has no form. C2 is missing from the result because frmMissing is not an inner
    // form of cntStore.
    for (const TkvFormToCallItem& item : forms->FormCalls())
        if (QStringList({"_parID", "_x", "_y"}).contains(item.FieldNameEnd))
            calls << item.FieldNameEnd + QLatin1Char('>') + item.FormName + QLatin1Char('|') +
                         item.ContainerName;
    EXPECT_EQ(calls, QStringList({"_parID>frmParts|", "_y>|cntStore"}));
}

TEST_F(Registry, AdministratorIsGrantedAndViewRightsChooseTheView) {
    const QString plan = AddForm(QStringLiteral("frmPlan"));
    // This right denies the form to the group. The administrator must get full access all the
    // same.
    AddFormRight(plan, false);
    const QString views = AddForm(QStringLiteral("frmViews"));
    Exec(QStringLiteral(
             "INSERT INTO _FormView (frvID,frv_frmID,frvValid) VALUES ('V2000000000000000000000000000002',"
             "'%1',1)")
             .arg(views));
    // The right is attached to the view and not to the form, and the next statement grants it to
    // the group as writable.
    Exec(QStringLiteral("INSERT INTO _RightObjects (rigID,rig_obtID,rigObjectID,rigValid) VALUES "
                        "('R2000000000000000000000000000002',27,'V2000000000000000000000000000002',1)"));
    Exec(QStringLiteral("INSERT INTO _UsrGrpRights (ugr_usgID,ugr_rigID,ugrReadOnly,ugrValid) VALUES "
                        "('%1','R2000000000000000000000000000002',0,1)")
             .arg(kGroup));
    const QString noView = AddForm(QStringLiteral("frmNoView"));
    // This right object points at the form itself and no group is granted it. The form also has no
    // view, so even the administrator is refused below.
    Exec(QStringLiteral("INSERT INTO _RightObjects (rigID,rig_obtID,rigObjectID,rigValid) VALUES "
                        "('R3000000000000000000000000000003',27,'%1',1)")
             .arg(noView));
    // Set before Reload so that the start-up load already runs for an administrator.
    app->Admin = true;
    Reload();
    EXPECT_TRUE(forms->HasAccess(QStringLiteral("frmPlan"), true));
    EXPECT_EQ(forms->GetFormRegInfo(QStringLiteral("frmPlan"))->GetAccess(), QVariant(true));
    // A form without view rights uses its own ID as the view ID, as the first test shows. Here the
    // granted view takes its place.
    EXPECT_EQ(forms->GetFormRegInfo(QStringLiteral("frmViews"))->GetViewID(),
              QStringLiteral("V2000000000000000000000000000002"));
    EXPECT_FALSE(forms->HasAccess(QStringLiteral("frmNoView"), true)) << "no writable view: denied";
}

TEST_F(Registry, NamesOutsideTheStartupLoadAreReadOneByOne) {
    // Reload comes before the row is written, so the load cannot know frmLate and the registry has
    // to read it when first asked.
    Reload();
    const QString late = AddForm(QStringLiteral("frmLate"));
    EXPECT_EQ(forms->GetFormID(QStringLiteral("frmLate")), late);
    // No caption: the name, and the next call asks again.
    EXPECT_EQ(forms->GetFormCaption(QStringLiteral("frmLate")), QStringLiteral("frmLate"));
    // No reset is needed before the next question, because a caption that was not found is not
    // remembered.
    AddText(3, 1033, late, QStringLiteral("Late form"));
    EXPECT_EQ(forms->GetFormCaption(QStringLiteral("frmLate")), QStringLiteral("Late form"));
    // A name without row keeps kind 0 and is not denied.
    EXPECT_TRUE(forms->HasAccess(QStringLiteral("frmNowhere"), false));
    // Asking for an unknown name still gives a registration to work with, and callers recognise it
    // by its kind.
    EXPECT_EQ(forms->GetFormRegInfo(QStringLiteral("frmNowhere"))->GetKind(), fkNone);
}

TEST_F(Registry, CodeRegistrationsCheckTheirClass) {
    Reload();
    forms->RegisterMDIForm(QStringLiteral("frmParts"), &TestPartsForm::staticMetaObject, false, nullptr);
    // The second registration differs only in letter case, so it counts as the same name and
    // throws instead of replacing the first.
    EXPECT_THROW(
        forms->RegisterMDIForm(QStringLiteral("FRMPARTS"), &TestPartsForm::staticMetaObject, false, nullptr),
        Exception);
    // The class must fit the kind of registration: a form made for MDI use is refused as a modal
    // dialog, and a null class is refused below.
    EXPECT_THROW(forms->RegisterModalForm(QStringLiteral("dlgX"), &TestPartsForm::staticMetaObject),
                 Exception);
    EXPECT_THROW(forms->RegisterMDIForm(QStringLiteral("frmNil"), nullptr, false, nullptr), Exception);
    forms->RegisterViewerClass(&TestPartsForm::staticMetaObject);
    forms->RegisterViewerClass(&TestOrdersForm::staticMetaObject);
    // A viewer class is found by its full name or, as the next check shows, without its namespace
    // and in any letter case.
    EXPECT_EQ(forms->FindViewerClass(QStringLiteral("kvtest::TestOrdersForm")),
              &TestOrdersForm::staticMetaObject);
    EXPECT_EQ(forms->FindViewerClass(QStringLiteral("testpartsform")), &TestPartsForm::staticMetaObject);
}

// A grid is read-only without a view or when its first view does not allow editing (a detail
// that edits changes nothing); any other control is no grid and never read-only.
TEST_F(Registry, AGridIsReadOnlyWithoutAViewOrWhenItsFirstViewDoesNotEdit) {
    Reload();
    QWidget form;
    auto* edit = new QLineEdit(&form);
    // The grid and the line edit are children of a widget on the stack, which frees them at the
    // end of the test.
    auto* grid = new TkvGrid(&form);
    EXPECT_FALSE(forms->IsGridReadOnly(nullptr));
    EXPECT_FALSE(forms->IsGridReadOnly(edit));
    EXPECT_TRUE(forms->IsGridReadOnly(grid)) << "a grid without a view";

    TkvCustomGridTableView* master = grid->CreateView(QStringLiteral("DB Table"));
    grid->GetLevels()->SetGridView(master);
    TkvCustomGridTableView* detail = grid->CreateView(QStringLiteral("DB Table"));
    // Add() creates a level below the root, so this view is a detail of the master and never the
    // first view.
    grid->GetLevels()->Add()->SetGridView(detail);
    // All four combinations are tried. The second and third decide: a detail that edits does not
    // make the grid editable, and a detail that does not edit does not make it read-only.
    const struct {
        bool MasterEdits, DetailEdits, ReadOnly;
    } cases[] = {{false, false, true}, {false, true, true}, {true, false, false}, {true, true, false}};
    for (const auto& c : cases) {
        master->setEditing(c.MasterEdits);
        detail->setEditing(c.DetailEdits);
        EXPECT_EQ(forms->IsGridReadOnly(grid), c.ReadOnly)
            << "master edits " << c.MasterEdits << ", detail edits " << c.DetailEdits;
    }
}

TEST_F(Registry, SplitContainerForm) {
    const QString cns = AddContainer(QStringLiteral("cntStore"), 3);
    AddForm(QStringLiteral("frmParts"));
    AddInner(cns, QStringLiteral("frmParts"), true, 1);
    Reload();
    struct Case {
        QString text;
        bool ok;
        QString container, form;
    };
    // The outputs are filled even on failure: cntStore.frmOther gives both parts although frmOther
    // is not in the container. A prefix that names no container, such as PKG, is dropped and the
    // form alone is returned.
    const Case cases[] = {
        {QString(), false, QString(), QString()},
        {QStringLiteral("frmParts"), true, QString(), QStringLiteral("frmParts")},
        {QStringLiteral("cntStore"), true, QStringLiteral("cntStore"), QString()},
        {QStringLiteral("cntStore.frmParts"), true, QStringLiteral("cntStore"), QStringLiteral("frmParts")},
        {QStringLiteral("cntStore.frmOther"), false, QStringLiteral("cntStore"), QStringLiteral("frmOther")},
        {QStringLiteral("PKG.frmParts"), true, QString(), QStringLiteral("frmParts")},
    };
    for (const Case& c : cases) {
        // Fresh strings for every case, so an output left untouched reads as empty and not as the
        // value of the case before.
        QString container, form;
        EXPECT_EQ(forms->SplitContainerForm(c.text, container, form), c.ok) << c.text.toStdString();
        EXPECT_EQ(container, c.container) << c.text.toStdString();
        EXPECT_EQ(form, c.form) << c.text.toStdString();
    }
}

// Counts how often the registry lets the action apply its state; the other members are there only
// to satisfy the interface.
struct CountingAction : IkvActionSys {
    int applied = 0;
    int GetImageIndex() override { return 0; }
    void SetImageIndex(int) override {}
    void ApplyDeferredState() override { ++applied; }
    QObject* GetAction() override { return nullptr; }
};

TEST_F(Registry, ActionUpdateBracketAppliesOnceAtTheOuterEnd) {
    Reload();
    CountingAction a, b;
    forms->BeginActionUpdate();
    // Brackets nest. The inner end below applies nothing, and only the one that closes the
    // outermost bracket applies the queue.
    forms->BeginActionUpdate();
    forms->QueueActionUpdate(&a);
    // Queuing the same action twice must apply it once, so a command changed several times in one
    // bracket is refreshed only at the end.
    forms->QueueActionUpdate(&a);
    forms->QueueActionUpdate(&b);
    forms->EndActionUpdate();
    EXPECT_EQ(a.applied, 0);
    EXPECT_TRUE(forms->IsActionUpdatePending());
    forms->EndActionUpdate();
    EXPECT_EQ(a.applied, 1);
    EXPECT_EQ(b.applied, 1);
    // Held: survives the end of its bracket and goes with the next one.
    forms->BeginActionUpdate();
    forms->QueueActionUpdate(&a);
    // Holds the queue back: the end of this bracket leaves the count at 1, although the bracket is
    // the outermost one.
    forms->DeferActionUpdates();
    forms->EndActionUpdate();
    EXPECT_EQ(a.applied, 1);
    forms->BeginActionUpdate();
    // Nothing was queued in this bracket, so the count can rise to 2 only through the update held
    // from the last one.
    forms->EndActionUpdate();
    EXPECT_EQ(a.applied, 2);
    forms->EndActionUpdate(); // unbalanced: nothing
    EXPECT_FALSE(forms->IsActionUpdatePending());
}

TEST_F(Registry, ShutdownRemovesOnlyTheFilesOfThisInstance) {
    Exec(QStringLiteral("INSERT INTO _StyleRepository (sryID,sryCode,sryBgdColor,sryBold,sryValid) VALUES "
                        "('S1','Warning',255,1,1)"));
    // The main form is present only during the load. The hot key is checked after it has been
    // withdrawn and must still be there.
    SetMainForm(mainWindow);
    Reload();
    SetMainForm(nullptr);
    ASSERT_NE(forms->HotKey(), nullptr);
    EXPECT_EQ(forms->HotKey()->key(), QKeySequence(QStringLiteral("Ctrl+Alt+F12")));
    auto* style = qobject_cast<TkvStyle*>(forms->GetStyle(QStringLiteral("warning")));
    ASSERT_NE(style, nullptr);
    // The row stores 255, which is hex 0000FF. Its lowest byte is red, so the colour is (255, 0,
    // 0); read the usual way round it would be blue.
    EXPECT_EQ(style->Color(), QColor(255, 0, 0)) << "colours are stored with red in the lowest byte";
    EXPECT_TRUE(style->Bold());
    EXPECT_NE(forms->GetStyle(QStringLiteral("WARNING")), nullptr);
    const QString mine = app->TempDir + QStringLiteral("/export.xls");
    const QString editing = app->TempDir + QStringLiteral("/document-open-for-editing.docx");
    for (const QString& path : {mine, editing}) {
        // The file object ends with each round and closes the file, since Windows may refuse to
        // delete one that is still open.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Only the first file is registered. Both lie in the same folder, so a clean-up that emptied
    // the folder would also remove the second and fail the test.
    forms->RegisterTempFile(mine);
    forms->Shutdown();
    EXPECT_FALSE(QFile::exists(mine));
    EXPECT_TRUE(QFile::exists(editing)) << "a file the program did not make here survives";
    EXPECT_EQ(forms->GetStyle(QStringLiteral("Warning")), nullptr);
    // The hot key object outlives Shutdown and is only switched off, whereas the styles can no
    // longer be found.
    EXPECT_FALSE(forms->HotKey()->isEnabled());
}

} // namespace
