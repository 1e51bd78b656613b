// Viewers with details: a viewer docked as the detail of a master-detail container reads its
// master's record (detail part, master fields, nothing while the master inserts), a master
// viewer reports its record and sheets to the container, detail levels shown on their own read
// the rows of their master row, and a saved tree node with changed children reads them again.
#include "controls/grid/kvGrid.h"
#include "controls/grid/kvGridTableView.h"
#include "controls/tree/kvTreeList.h"
#include "core/interfaces/kvNotifications.h"
#include "core/util/kvFormat.h"
#include "forms/containers/kvContainerKinds.h"
#include "platform/data/DataSet.h"
#include "tests/forms/viewer_ViewerFixture.h"

#include <QComboBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

using namespace kv;
using namespace kvtest;

namespace {

class ViewerDetails : public ViewerFixture {
protected:
    void SetUp() override {
        ViewerFixture::SetUp();
        AddLinesTable();
    }
    // The lines statement: all lines on its own, the master document's lines as a detail.
    QString LinesStatement() {
        const QString id =
            AddStatement(QStringLiteral("SELECT lnID,ln_docID,lnText FROM Lines WHERE #MDPART# "
                                        "ORDER BY lnID"),
                         QStringLiteral("lnID"));
        Exec(QStringLiteral(
                 "UPDATE _SqlCommands SET sqcMasterPart='1=1',sqcDetailPart='ln_docID=#MDST_docID#' "
                 "WHERE sqcID='%1'")
                 .arg(id));
        return id;
    }
    QString AddLinesViewer() {
        const QString form = AddForm(QStringLiteral("vwLines"), 3);
        AddFormRight(form, true);
        AddLevel(form, QString(), QStringLiteral("Lines"), 1, LinesStatement());
        return form;
    }
    TfrmMasterDetailContainer* OpenContainer() {
        const QString id = AddContainer(QStringLiteral("cntDocs"), 1, QString(), QStringLiteral("Documents"));
        AddInner(id, QStringLiteral("vwDocs"), true, 1);
        AddInner(id, QStringLiteral("vwLines"), false, 2);
        Reload();
        InstallViewer(forms);
        forms->RegisterEditForm(QStringLiteral("edDoc"), &TestDocEditForm::staticMetaObject);
        EXPECT_TRUE(forms->OpenContainerEx(QStringLiteral("cntDocs"), nullptr, nullptr, {}))
            << messages.join(QLatin1Char('\n')).toStdString();
        auto* container =
            qobject_cast<TfrmMasterDetailContainer*>(forms->FindOpenForm(QStringLiteral("cntDocs")));
        if (container) container->FrameWindow()->resize(700, 560);
        return container;
    }
    QString LevelFormID(const QString& AName) {
        QString id;
        DB()->QueryString(QStringLiteral("SELECT frmID FROM _Forms WHERE frmName='%1'").arg(AName), id);
        return id;
    }
    static TkvViewer* Inner(TfrmMasterDetailContainer* AContainer, const char* AName) {
        TkvIFInfo* info = AContainer->FindInnerInfo(QLatin1String(AName));
        return info ? qobject_cast<TkvViewer*>(info->Form.data()) : nullptr;
    }
    static QList<int> Keys(TkvViewerLevel* ALevel) {
        QList<int> keys;
        kvdata::DataSet* ds = ALevel->DataSet.get();
        if (!ds->isActive()) return keys;
        ds->fetchAll();
        for (ds->first(); !ds->eof(); ds->next())
            keys << ds->fieldByName(ALevel->KeyField).asInteger();
        return keys;
    }
};

TEST_F(ViewerDetails, DetailViewerInAContainerFollowsItsMasterViewer) {
    AddDocsViewer();
    AddLinesViewer();
    // On its own the lines viewer shows the master part: every line.
    TkvViewer* alone = Open(QStringLiteral("vwLines"));
    ASSERT_NE(alone, nullptr) << messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(alone->IsDetailInContainer());
    EXPECT_EQ(Keys(alone->RootLevel()).size(), 6);
    alone->FrameWindow()->close();

    TfrmMasterDetailContainer* container = OpenContainer();
    ASSERT_NE(container, nullptr);
    TkvViewer* docs = Inner(container, "vwDocs");
    TkvViewer* lines = Inner(container, "vwLines");
    ASSERT_NE(docs, nullptr);
    ASSERT_NE(lines, nullptr) << messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(docs->IsDetailInContainer());
    EXPECT_TRUE(lines->IsDetailInContainer());
    EXPECT_EQ(Keys(lines->RootLevel()), QList<int>({1})) << "the lines of the master's first document";

    QStringList events;
    for (const char* name :
         {"_SysEditSheetOpening_", "_SysEditSheetOpened_", "_SysSeekSheetOpened_", "fc_AfterMasterSeek"}) {
        const QString event = QLatin1String(name);
        container->AddEventHandler(event,
                                   TkvPropertyEvent(this, [&events, event](QObject*) { events << event; }));
    }

    // The master opens document 3 on its edit sheet: the details read its lines.
    docs->RootLevel()->View->setFocus();
    QTest::keyClick(docs->RootLevel()->View, Qt::Key_Down);
    QTest::keyClick(docs->RootLevel()->View, Qt::Key_Down);
    docs->ShowEditForm();
    ASSERT_TRUE(docs->IsEditSheetShown());
    EXPECT_EQ(container->GetValue(QStringLiteral("fc_MasterKeyValue")).toInt(), 3);
    EXPECT_EQ(Keys(lines->RootLevel()), QList<int>({4, 5, 6}));
    EXPECT_EQ(events,
              QStringList({QStringLiteral("_SysEditSheetOpening_"), QStringLiteral("_SysEditSheetOpened_"),
                           QStringLiteral("fc_AfterMasterSeek")}));
    Screenshot(container->FrameWindow(), QStringLiteral("viewer_detail_in_container"));

    // While the master enters a new document the detail shows nothing.
    events.clear();
    docs->AddRecord(false);
    ASSERT_TRUE(docs->IsInserting());
    EXPECT_TRUE(container->IsMasterInserting());
    EXPECT_TRUE(Keys(lines->RootLevel()).isEmpty());
    EXPECT_FALSE(lines->UpdateToolBars().New) << "no new detail under a master being entered";
    docs->CancelEdit();
    EXPECT_TRUE(lines->UpdateToolBars().New);
    docs->ShowGridSheet();
    EXPECT_TRUE(events.contains(QStringLiteral("_SysSeekSheetOpened_")));
    EXPECT_EQ(Keys(lines->RootLevel()), QList<int>({4, 5, 6}));
    Screenshot(container->FrameWindow(), QStringLiteral("viewer_detail_master_back_on_grid"));
}

// Several viewer masters are views the user chooses above the details; leaving a detail page
// closes the viewer's data, which is read again, on the same record, when the page comes back.
TEST_F(ViewerDetails, ViewerMastersAreChosenAboveTheDetails) {
    AddDocsViewer();
    AddDocsViewer(QStringLiteral("vwDocsArchive"));
    AddDocsViewer(QStringLiteral("vwDocsCopy"));
    AddLinesViewer();
    AddText(3, 1033, LevelFormID(QStringLiteral("vwDocs")), QStringLiteral("Documents"));
    AddText(3, 1033, LevelFormID(QStringLiteral("vwDocsArchive")), QStringLiteral("Archive"));
    const QString id = AddContainer(QStringLiteral("cntViews"), 1, QString(), QStringLiteral("Views"));
    AddInner(id, QStringLiteral("vwDocs"), true, 1);
    AddInner(id, QStringLiteral("vwDocsArchive"), true, 2);
    AddInner(id, QStringLiteral("vwLines"), false, 3);
    AddInner(id, QStringLiteral("vwDocsCopy"), false, 4);
    Reload();
    InstallViewer(forms);
    forms->RegisterEditForm(QStringLiteral("edDoc"), &TestDocEditForm::staticMetaObject);
    ASSERT_TRUE(forms->OpenContainerEx(QStringLiteral("cntViews"), nullptr, nullptr, {}))
        << messages.join(QLatin1Char('\n')).toStdString();
    auto* container =
        qobject_cast<TfrmMasterDetailContainer*>(forms->FindOpenForm(QStringLiteral("cntViews")));
    ASSERT_NE(container, nullptr);
    container->FrameWindow()->resize(700, 560);
    QComboBox* views = container->MasterViews();
    ASSERT_TRUE(views->isVisible());
    ASSERT_EQ(views->count(), 2);
    EXPECT_EQ(views->itemText(0), QStringLiteral("Documents"));
    EXPECT_EQ(views->itemText(1), QStringLiteral("Archive"));
    EXPECT_EQ(container->GetMasterForm()->FormName(), QStringLiteral("vwDocs"));
    views->setFocus();
    QTest::keyClick(views, Qt::Key_Down);
    ASSERT_NE(container->GetMasterForm(), nullptr);
    EXPECT_EQ(container->GetMasterForm()->FormName(), QStringLiteral("vwDocsArchive"));
    EXPECT_EQ(container->MasterPages()->currentIndex(), 1);
    Screenshot(container, QStringLiteral("container_master_views"));

    // The lines' page left for another detail: its data closes; back on it, it reads again.
    TkvViewer* lines = Inner(container, "vwLines");
    ASSERT_NE(lines, nullptr);
    QTabBar* details = container->DetailPages()->tabBar();
    QTest::mouseClick(details, Qt::LeftButton, {}, details->tabRect(1).center());
    EXPECT_FALSE(lines->RootLevel()->DataSet->isActive());
    QTest::mouseClick(details, Qt::LeftButton, {}, details->tabRect(0).center());
    EXPECT_TRUE(lines->RootLevel()->DataSet->isActive());
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
    container->FrameWindow()->close();
}

TEST_F(ViewerDetails, DetailLevelShownOnItsOwnReadsTheLinesOfTheMasterRow) {
    const QString form = AddDocsViewer();
    std::unique_ptr<kvdata::DataSet> rows(DB()->CreateDataSet(
        QStringLiteral("SELECT vwsID FROM _ViewerStructure WHERE vwsName='Docs'"), false, true));
    rows->open();
    AddLevel(
        form, rows->field(0)->asString(), QStringLiteral("DocLines"), 1,
        AddStatement(QStringLiteral("SELECT lnID,ln_docID,lnText FROM Lines WHERE ln_docID=#MDST_docID#"),
                     QStringLiteral("lnID")));
    TkvViewer* viewer = Open(QStringLiteral("vwDocs"));
    ASSERT_NE(viewer, nullptr) << messages.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(viewer->RootLevel()->Children.size(), 1u);
    TkvViewerLevel* detail = viewer->RootLevel()->Children[0].get();
    EXPECT_FALSE(detail->DataSet->isActive()) << "not shown, not read";

    // A master row opened by plus: its detail inside the row reads the row's lines.
    TkvGridDBTableView* master = viewer->RootLevel()->View;
    master->setFocus();
    master->setFocusedRow(1);
    QTest::keyClick(master, Qt::Key_Plus);
    EXPECT_EQ(Keys(detail), QList<int>({2, 3}));
    QTest::mouseClick(detail->View->viewport(), Qt::LeftButton, {},
                      detail->View->cellRect(0, detail->View->GetColumn(1)).center());
    EXPECT_EQ(viewer->CurrentLevel(), detail);
    Screenshot(viewer, QStringLiteral("viewer_detail_level_shown"));

    // Another master row: the open one closes, and opening the new one reads its lines.
    master->setFocus();
    QTest::keyClick(master, Qt::Key_Down);
    EXPECT_EQ(viewer->CurrentLevel(), viewer->RootLevel());
    EXPECT_FALSE(detail->DataSet->isActive());
    QTest::keyClick(master, Qt::Key_Plus);
    EXPECT_EQ(Keys(detail), QList<int>({4, 5, 6}));
    master->setFocusedRow(4);
    QTest::keyClick(master, Qt::Key_Plus);
    EXPECT_TRUE(Keys(detail).isEmpty());

    // A detail statement that fails is told once per opening; the master row still moves.
    Exec(QStringLiteral("DROP TABLE Lines"));
    messages.clear();
    QTest::keyClick(master, Qt::Key_Up);
    EXPECT_TRUE(messages.isEmpty()) << "a closed detail reads nothing";
    QTest::keyClick(master, Qt::Key_Plus);
    EXPECT_EQ(messages.size(), 1);
    EXPECT_EQ(viewer->RootLevel()->GetKeyValue().toInt(), 4);
}

TEST_F(ViewerDetails, SavedTreeNodeWithChangedChildrenReadsThemAgainOnExpand) {
    AddTreeViewer();
    TkvViewer* viewer = Open(QStringLiteral("vwTree"));
    ASSERT_NE(viewer, nullptr) << messages.join(QLatin1Char('\n')).toStdString();
    TkvTreeList* tree = viewer->TreeList();
    TkvTreeListNode* machine = tree->TopNode(0);
    machine->Expand(false);
    ASSERT_EQ(machine->Count(), 2);
    machine->SetFocused(true);
    viewer->ShowEditForm();
    auto* form = qobject_cast<TestDocEditForm*>(viewer->CurrentLevel()->EditForm.data());
    ASSERT_NE(form, nullptr);
    // A third unit comes under the machine while its record is saved.
    Exec(QStringLiteral("INSERT INTO Nodes VALUES (50,1,'Unit 50')"));
    form->ChildrenChangedOnSave = true;
    QTest::keyClicks(form->Name, QStringLiteral(" A"));
    viewer->SaveEditForm();
    viewer->ShowGridSheet();
    ASSERT_EQ(tree->TopNode(0), machine);
    EXPECT_EQ(machine->Count(), 0);
    EXPECT_TRUE(machine->HasChildren());
    machine->Expand(false);
    EXPECT_EQ(machine->Count(), 3);
}

// A saved tree record whose position took another validity: its children are read again on the
// next expand; when the level's statement no longer reads the record itself (its validity no longer
// covers the tree's date), its node leaves the tree and the edit sheet follows the next node.
TEST_F(ViewerDetails, SavedTreeNodeWithAnotherValidityReadsItsChildrenAgainOrLeaves) {
    struct Case {
        const char* What;
        int Machine;
        const char* Meanwhile; // written while the record is saved
        QList<int> Tops;       // the top nodes after the save
        int Children;          // of the machine, once expanded again (-1: gone)
    };
    const Case cases[] = {
        {"still read: a third unit below it", 1, "INSERT INTO Nodes VALUES (50,1,'Unit 50')", {1, 4, 7}, 3},
        {"no longer read", 4, "DELETE FROM Nodes WHERE ndID=4", {1, 7}, -1},
    };
    AddTreeViewer();
    TkvViewer* viewer = Open(QStringLiteral("vwTree"));
    ASSERT_NE(viewer, nullptr) << messages.join(QLatin1Char('\n')).toStdString();
    TkvTreeList* tree = viewer->TreeList();
    auto tops = [&] {
        QList<int> keys;
        for (int i = 0; i < tree->TopCount(); ++i)
            keys << viewer->NodeKey(tree->TopNode(i)).toInt();
        return keys;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        TkvTreeListNode* machine = nullptr;
        for (int i = 0; i < tree->TopCount(); ++i)
            if (viewer->NodeKey(tree->TopNode(i)).toInt() == c.Machine) machine = tree->TopNode(i);
        ASSERT_NE(machine, nullptr);
        machine->Expand(false);
        ASSERT_EQ(machine->Count(), 2);
        machine->SetFocused(true);
        viewer->ShowEditForm();
        auto* form = qobject_cast<TestDocEditForm*>(viewer->CurrentLevel()->EditForm.data());
        ASSERT_NE(form, nullptr);
        Exec(QString::fromLatin1(c.Meanwhile));
        form->ValidityChangedOnSave = true;
        QTest::keyClicks(form->Name, QStringLiteral(" B"));
        viewer->SaveEditForm();
        form->ValidityChangedOnSave = false;
        EXPECT_EQ(tops(), c.Tops);
        if (c.Children < 0) {
            ASSERT_NE(tree->FocusedNode(), nullptr);
            EXPECT_NE(viewer->NodeKey(tree->FocusedNode()).toInt(), c.Machine);
            EXPECT_TRUE(viewer->IsEditSheetShown()) << "the edit sheet follows the next node";
            viewer->ShowGridSheet();
            Screenshot(viewer, QStringLiteral("viewer_tree_node_left_after_validity_change"));
        } else {
            ASSERT_EQ(tree->FocusedNode(), machine);
            EXPECT_EQ(machine->Count(), 0);
            EXPECT_TRUE(machine->HasChildren());
            machine->Expand(false);
            EXPECT_EQ(machine->Count(), c.Children);
        }
        viewer->ShowGridSheet();
    }
    EXPECT_TRUE(prompts.isEmpty()) << prompts.join(QLatin1Char('|')).toStdString();
}

TEST_F(ViewerDetails, FullyLoadedTreeReadsEveryNodeInOneStatement) {
    AddTreeViewer(QStringLiteral("SELECT ndID,ndParent AS ParentId,ndName,"
                                 "CASE WHEN ndParent IS NULL THEN 0 ELSE 1 END AS TreeLevelId FROM Nodes"));
    Exec(QStringLiteral("UPDATE _ViewerStructure SET vwsExtInfo='TreeFullyLoaded=1;GetParentSQL=SELECT "
                        "ndParent FROM Nodes WHERE ndID=%s' WHERE vwsName='Tree'"));
    TkvViewer* viewer = Open(QStringLiteral("vwTree"));
    ASSERT_NE(viewer, nullptr) << messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(viewer->RootLevel()->TreeFullyLoaded);
    TkvTreeList* tree = viewer->TreeList();
    EXPECT_EQ(tree->TopCount(), 3);
    kvdata::DataSet* ds = viewer->RootLevel()->DataSet.get();
    ds->fetchAll();
    EXPECT_EQ(ds->recordCount(), 12) << "every node read at once";
    // Expand all goes to the bottom of the focused subtree from the rows already read.
    tree->TopNode(0)->SetFocused(true);
    viewer->ExpandAll();
    EXPECT_EQ(tree->NodeCount(), 3 + 2 + 3);
    EXPECT_EQ(ds->recordCount(), 12);
    viewer->CollapseAll();
    ASSERT_TRUE(viewer->RootLevel()->LocateKey(12));
    EXPECT_EQ(tree->FocusedNode()->Level(), 4);
    Screenshot(viewer, QStringLiteral("viewer_tree_fully_loaded"));
}

TEST_F(ViewerDetails, NotificationsReachTheBaseAndANewCallKeepsUnsavedEdits) {
    AddDocsViewer();
    TkvViewer* viewer = Open(QStringLiteral("vwDocs"));
    ASSERT_NE(viewer, nullptr);
    QStringList notified;
    QObject::connect(viewer, &TkvAdvancedForm::notified, viewer,
                     [&](const QString& AEvent) { notified << AEvent; });
    viewer->Notify(kvnBeforeLocalize, viewer);
    EXPECT_FALSE(viewer->Grid()->updatesEnabled()) << "one paint after localizing";
    viewer->Notify(kvnAfterLocalize, viewer);
    EXPECT_TRUE(viewer->Grid()->updatesEnabled());
    EXPECT_EQ(notified, QStringList({kvnBeforeLocalize, kvnAfterLocalize}));

    // A new call with unsaved edits on the edit sheet leaves the record and the edits alone.
    viewer->ShowEditForm();
    auto* form = qobject_cast<TestDocEditForm*>(viewer->CurrentLevel()->EditForm.data());
    ASSERT_NE(form, nullptr);
    QTest::keyClicks(form->Name, QStringLiteral(" draft"));
    TkvParams params;
    params.SetValue(QStringLiteral("LocateID"), 5);
    viewer->Notify(kvnCallInitialization, &params);
    EXPECT_EQ(viewer->RootLevel()->GetKeyValue().toInt(), 1);
    EXPECT_TRUE(form->IsEditing());
    viewer->CancelEdit();
    viewer->Notify(kvnCallInitialization, &params);
    EXPECT_EQ(viewer->RootLevel()->GetKeyValue().toInt(), 5);
}

} // namespace
