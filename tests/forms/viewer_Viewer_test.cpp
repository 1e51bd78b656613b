// Metadata viewers on the embedded engine: a table viewer and a tree viewer opened by name,
// navigated with keys, edited on the edit sheet, saved (also a failed save), deleting several
// rows in one transaction, keep-key relocation, on-demand expansion, locating a deep node, and
// bad structure rows.
#include "controls/editors/kvProgressBar.h"
#include "controls/grid/kvGrid.h"
#include "controls/grid/kvGridColumn.h"
#include "controls/grid/kvGridTableView.h"
#include "controls/tree/kvTreeList.h"
#include "forms/langtexts/kvLangEditDialogs.h"
#include "platform/data/DataSet.h"
#include "tests/forms/viewer_ViewerFixture.h"

#include <QApplication>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

using namespace kv;
using namespace kvtest;

namespace {

class Viewer : public ViewerFixture {
protected:
    // Gives null when the current level has no edit form or one of another class, because
    // qobject_cast passes null through and rejects foreign types. The current level itself must
    // exist, as it is dereferenced without a check.
    TestDocEditForm* EditForm(TkvViewer* AViewer) {
        return qobject_cast<TestDocEditForm*>(AViewer->CurrentLevel()->EditForm.data());
    }
};

TEST_F(Viewer, TableViewerOpensNavigatesEditsAndSaves) {
    AddDocsViewer();
    TkvViewer* viewer = Open(QStringLiteral("vwDocs"));
    ASSERT_NE(viewer, nullptr) << messages.join(QLatin1Char('\n')).toStdString();
    TkvViewerLevel* root = viewer->RootLevel();
    ASSERT_NE(viewer->Grid(), nullptr);
    EXPECT_EQ(viewer->Grid()->objectName(), QStringLiteral("grdDocs"));
    EXPECT_EQ(root->View->objectName(), QStringLiteral("grdDocsView"));
    // No key was asked for, so the viewer must open on the first record.
    EXPECT_EQ(root->GetKeyValue().toInt(), 1);
    Screenshot(viewer, QStringLiteral("viewer_table_opened"));

    root->View->setFocus();
    // The moves go through the view's own key handling, which needs the focus set above. Two Down
    // presses take the viewer from record 1 to record 3.
    QTest::keyClick(root->View, Qt::Key_Down);
    QTest::keyClick(root->View, Qt::Key_Down);
    EXPECT_EQ(root->GetKeyValue().toInt(), 3);

    viewer->ShowEditForm();
    ASSERT_TRUE(viewer->IsEditSheetShown());
    TestDocEditForm* form = EditForm(viewer);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Name->text(), QStringLiteral("Document 3"));
    // The edit form gets the record's key as the parameter ID, here 3, which ties it to the row
    // the grid was on.
    EXPECT_EQ(form->LastParams.GetValue(QStringLiteral("ID")).toInt(), 3);
    form->Name->setFocus();
    // Selecting the old text first makes the typed text replace "Document 3"; otherwise it would
    // be mixed into the old name.
    form->Name->selectAll();
    QTest::keyClicks(form->Name, QStringLiteral("Pump manual"));
    // Typing alone must enable Save, before anything reaches the database.
    EXPECT_TRUE(viewer->UpdateToolBars().Save);
    Screenshot(viewer, QStringLiteral("viewer_table_edit_sheet"));
    viewer->SaveEditForm();
    // The name is read back with a separate query, which proves the write reached the table. The
    // dataset check after it proves the viewer's own row was brought up to date as well.
    QString name;
    DB()->QueryString(QStringLiteral("SELECT docName FROM Docs WHERE docID=3"), name);
    EXPECT_EQ(name, QStringLiteral("Pump manual"));
    EXPECT_EQ(root->DataSet->fieldByName(QStringLiteral("docName")).asString(),
              QStringLiteral("Pump manual"));
    // Saving does not close the edit sheet; going back to the grid takes a call of its own.
    EXPECT_TRUE(viewer->IsEditSheetShown());
    viewer->ShowGridSheet();
    Screenshot(viewer, QStringLiteral("viewer_table_after_save"));
}

// A table level's record opens in its edit form as a tree's node does: by a double-click on one of
// its cells or by Enter; a double-click on a column header stays the header's.
TEST_F(Viewer, ATableRecordOpensInItsEditFormByDoubleClickOrEnter) {
    // Row is a zero-based view row while Opened is a document key, so row 2 stands for document 3
    // and row 4 for document 5.
    struct Case {
        const char* Name;
        int Row;    // the record clicked, -1: the header above the first record
        bool Enter; // Enter instead of a double-click
        int Opened; // the record the edit form opens, 0: none
    };
    const Case cases[] = {{"DoubleClick", 2, false, 3}, {"Enter", 4, true, 5}, {"Header", -1, false, 0}};
    AddDocsViewer();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TkvViewer* viewer = Open(QStringLiteral("vwDocs"));
        ASSERT_NE(viewer, nullptr) << messages.join(QLatin1Char('\n')).toStdString();
        // The same viewer name is opened on every pass, so the grid sheet is put in front before
        // any cell is measured or clicked.
        if (viewer->IsEditSheetShown()) viewer->ShowGridSheet();
        TkvGridDBTableView* view = viewer->RootLevel()->View;
        TkvGridColumn* name = view->GetColumnByFieldName(QStringLiteral("docName"));
        // The header case has row -1, for which there is no cell. It borrows the first row's cell
        // for the horizontal position and then moves to 4 pixels above that cell's top edge, which
        // lies in the header.
        QPoint at = view->cellRect(qMax(c.Row, 0), name).center();
        if (c.Row < 0) at.setY(view->cellRect(0, name).top() - 4);
        // Checks the computed point before it is used, so that a change of layout fails here and
        // not as a puzzling result of the click.
        ASSERT_EQ(view->hitTest(at).code, c.Row < 0 ? kvgrid::HitCode::ColumnHeader : kvgrid::HitCode::Cell);
        // A single click first makes the row current. Enter has no position of its own and opens
        // whichever record is current, so without this click the Enter case would not reach row 4.
        if (c.Row >= 0) QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        if (c.Enter)
            QTest::keyClick(view, Qt::Key_Return);
        else
            QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
        // Runs the event loop for a moment, so that work queued by the click or key is done before
        // the sheet is checked.
        QTest::qWait(20);
        EXPECT_EQ(viewer->IsEditSheetShown(), c.Opened != 0);
        if (c.Opened != 0) {
            ASSERT_NE(EditForm(viewer), nullptr);
            EXPECT_EQ(EditForm(viewer)->LastParams.GetValue(QStringLiteral("ID")).toInt(), c.Opened);
        }
        Screenshot(viewer, QStringLiteral("viewer_table_opened_by_%1").arg(QLatin1String(c.Name)));
        // Leaves the grid sheet in front for the next case, whatever this one opened.
        viewer->ShowGridSheet();
    }
}

// Expand all and Collapse all open or close every group of a grouped grid (the main window runs
// them from the bar; here the form's commands are called).
TEST_F(Viewer, ExpandAndCollapseAllActOnTheGroupsOfAGroupedGrid) {
    AddDocsViewer();
    TkvViewer* viewer = Open(QStringLiteral("vwDocs"));
    ASSERT_NE(viewer, nullptr) << messages.join(QLatin1Char('\n')).toStdString();
    TkvCustomGridTableView* view = viewer->RootLevel()->View;
    // Makes the document kind the first grouping level, so that the view has groups to open and
    // close.
    view->setGroupIndex(view->GetColumnByFieldName(QStringLiteral("docKind")), 0);
    // With no groups the check below would be true for both states and the test would prove
    // nothing.
    ASSERT_GT(view->groupCount(), 0);
    // True only when every group is in the wanted state; the first group that differs ends the
    // search.
    const auto allGroups = [&](bool AExpanded) {
        for (int g = 0; g < view->groupCount(); ++g)
            if (view->isGroupExpanded(g) != AExpanded) return false;
        return true;
    };
    viewer->ExpandAll();
    EXPECT_TRUE(allGroups(true));
    viewer->CollapseAll();
    EXPECT_TRUE(allGroups(false));
    Screenshot(viewer, QStringLiteral("viewer_groups_collapsed"));
    // Expanding a second time, now from a state known to be collapsed, shows that the command
    // really changes the groups. The first call could also pass on groups that were open from the
    // start.
    viewer->ExpandAll();
    EXPECT_TRUE(allGroups(true));
    Screenshot(viewer, QStringLiteral("viewer_groups_expanded"));
}

// Every record move asks about unsaved changes first; a cancel keeps the user on the record.
TEST_F(Viewer, RecordMovesAskAboutUnsavedChangesFirst) {
    AddDocsViewer();
    TkvViewer* viewer = Open(QStringLiteral("vwDocs"));
    ASSERT_NE(viewer, nullptr) << messages.join(QLatin1Char('\n')).toStdString();
    TkvViewerLevel* root = viewer->RootLevel();
    root->View->setFocus();
    // Record 2 has neighbours on both sides, so each of the four moves would lead to another
    // record if it were not stopped.
    QTest::keyClick(root->View, Qt::Key_Down);
    viewer->ShowEditForm();
    TestDocEditForm* form = EditForm(viewer);
    ASSERT_NE(form, nullptr);
    form->Name->setFocus();
    // Leaves an unsaved edit in the form. The suffix is what later shows whether the edit survived
    // a cancelled move.
    QTest::keyClicks(form->Name, QStringLiteral(" (draft)"));
    answer = kv::mrCancel;
    for (void (TkvViewer::*move)() :
         {&TkvViewer::GotoFirst, &TkvViewer::GotoPrior, &TkvViewer::GotoNext, &TkvViewer::GotoLast}) {
        // Emptied before each move, so the comparison below demands exactly one question per move:
        // neither a missing one nor a repeated one passes.
        prompts.clear();
        (viewer->*move)();
        EXPECT_EQ(prompts, QStringList{QStringLiteral("Do you want to save changes?")});
        EXPECT_EQ(root->GetKeyValue().toInt(), 2);
        EXPECT_TRUE(form->Name->text().endsWith(QStringLiteral(" (draft)")));
    }
    // The same edit is still pending here, because none of the cancelled moves dropped it.
    answer = kv::mrNo; // the edits are dropped and the move goes on
    viewer->GotoFirst();
    EXPECT_EQ(root->GetKeyValue().toInt(), 1);
}

// "Edit language texts" edits the texts of the current record's entity; the viewer shows them.
TEST_F(Viewer, LanguageTextsOfTheCurrentRecordAreEditedAndShown) {
    // This test builds its own viewer, since the shown text has to come from _LangText through the
    // statement. The left join keeps documents that have no text yet, and the key is cast because
    // the text table is joined on a character key.
    const QString form = AddForm(QStringLiteral("vwNamed"), 3);
    AddFormRight(form, true);
    const QString level =
        AddLevel(form, QString(), QStringLiteral("Named"), 1,
                 AddStatement(QStringLiteral(
                                  "SELECT D.docID,D.docName,L.lntShortText FROM Docs D LEFT JOIN _LangText L "
                                  "ON L.lnt_obtID=16 AND L.lnt_lngID=1033 AND "
                                  "L.lntObjectID=CAST(D.docID AS varchar(32)) ORDER BY D.docID"),
                              QStringLiteral("docID")));
    // AddLevel has no argument for this column, so it is filled in afterwards, but before the
    // viewer is opened. The value names the key field and the same number 16 that the statement
    // joins on, which is why an edited text turns up in the grid.
    Exec(QStringLiteral("UPDATE _ViewerStructure SET vwsEntityItemField='docID;16' WHERE vwsID='%1'")
             .arg(level));
    TkvViewer* viewer = Open(QStringLiteral("vwNamed"));
    ASSERT_NE(viewer, nullptr) << messages.join(QLatin1Char('\n')).toStdString();
    TkvViewerLevel* root = viewer->RootLevel();
    root->View->setFocus();
    QTest::keyClick(root->View, Qt::Key_Down);
    ASSERT_EQ(root->GetKeyValue().toInt(), 2);
    QString opened;
    // EditLangTexts does not return until its modal dialog is closed, so the steps inside the
    // dialog are queued beforehand and run from the dialog's own event loop. An ASSERT in here
    // leaves only the lambda; if no dialog is found, opened stays empty and the check after the
    // call reports it.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<TfrmLngEditLocal*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        opened = dialog->windowTitle();
        QTableWidget* grid = dialog->grdLang;
        int row = -1;
        // The row is looked up by its language number, so the test does not depend on the order in
        // which the dialog lists languages. 1033 is the language the viewer's statement shows.
        for (int r = 0; r < grid->rowCount(); ++r)
            if (grid->item(r, TfrmLngEditLocal::colLangID)->text().toInt() == 1033) row = r;
        ASSERT_GE(row, 0);
        TypeIntoCell(grid, row, TfrmLngEditLocal::colName, QStringLiteral("Gear box"));
        Screenshot(dialog, QStringLiteral("viewer_edit_language_texts"));
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("btnOk")), Qt::LeftButton);
    });
    viewer->EditLangTexts();
    EXPECT_FALSE(opened.isEmpty()) << "no text editor opened";
    // Showing the new text must not move the user: record 2 stays current and its lntShortText
    // already holds the typed value.
    EXPECT_EQ(root->GetKeyValue().toInt(), 2);
    EXPECT_EQ(root->DataSet->fieldByName(QStringLiteral("lntShortText")).asString(),
              QStringLiteral("Gear box"));
    Screenshot(viewer, QStringLiteral("viewer_language_text_shown"));
}

// A save that the form refuses must count as unsolved changes, so that the caller does not go on
// and lose the edits.
TEST_F(Viewer, FailedSaveKeepsTheUserOnTheRecord) {
    AddDocsViewer();
    TkvViewer* viewer = Open(QStringLiteral("vwDocs"));
    ASSERT_NE(viewer, nullptr);
    viewer->ShowEditForm();
    TestDocEditForm* form = EditForm(viewer);
    ASSERT_NE(form, nullptr);
    form->Name->setFocus();
    form->Name->selectAll();
    QTest::keyClick(form->Name, Qt::Key_Delete); // an empty name: the form refuses to save
    // The user agrees to save, so a false result can only come from the save itself and not from a
    // cancelled question.
    answer = mrYes;
    EXPECT_FALSE(viewer->CheckUnsavedChanges(true));
    // Exactly one attempt was made: the refusal is neither skipped nor retried.
    EXPECT_EQ(form->Saves, 1);
    EXPECT_TRUE(viewer->IsEditSheetShown());
    EXPECT_TRUE(form->IsEditing());
    EXPECT_EQ(viewer->RootLevel()->GetKeyValue().toInt(), 1);
    // Without cancel offered the answer is the same: the edits are not dropped.
    EXPECT_FALSE(viewer->CheckUnsavedChanges(false));
    Screenshot(viewer, QStringLiteral("viewer_table_failed_save"));
}

TEST_F(Viewer, InsertRelocatesTheNewRecordEvenWhenTheFilterHidesIt) {
    AddDocsViewer();
    TkvViewer* viewer = Open(QStringLiteral("vwDocs"));
    ASSERT_NE(viewer, nullptr);
    // The filter is set on the dataset's SQL object and shows in the rows only after the refresh
    // below, so the order of these two calls matters.
    AsDEO(viewer->RootLevel()->DataSet.get())->GetSQLObject()->SetFilter(QStringLiteral("docKind='A'"));
    viewer->RefreshData(false);
    viewer->AddRecord(false);
    ASSERT_TRUE(viewer->IsEditSheetShown());
    TestDocEditForm* form = EditForm(viewer);
    QTest::keyClicks(form->Name, QStringLiteral("New drawing"));
    viewer->SaveEditForm();
    // The table starts with eight documents, so the new one gets key 9. Being on it shows that the
    // viewer found the record although the filter does not let it through.
    EXPECT_EQ(viewer->RootLevel()->GetKeyValue().toInt(), 9) << prompts.join(QLatin1Char('|')).toStdString();
    // Reaching the hidden record must not cost the user a question.
    EXPECT_TRUE(prompts.isEmpty());
}

TEST_F(Viewer, DeletesSeveralSelectedRowsInOneTransaction) {
    AddDocsViewer();
    // These two names make later deletes fail: document 5 is refused by the check made beforehand,
    // document 7 by the delete itself. They are set before the viewer opens and reads its rows.
    Exec(QStringLiteral("UPDATE Docs SET docName='dbrefuse' WHERE docID=7"));
    Exec(QStringLiteral("UPDATE Docs SET docName='locked' WHERE docID=5"));
    TkvViewer* viewer = Open(QStringLiteral("vwDocs"));
    ASSERT_NE(viewer, nullptr);
    TkvGridDBTableView* view = viewer->RootLevel()->View;
    // selectRow adds to the selection, so the three calls leave documents 1, 2 and 3 selected
    // together.
    for (int row : {0, 1, 2})
        view->selectRow(row);
    Screenshot(viewer, QStringLiteral("viewer_table_three_selected"));
    viewer->DeleteSelectedRecords();
    // Eight documents less the three selected leaves five, with keys 4 to 8.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM Docs")), 5);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM Docs WHERE docID<=3")), 0);

    // A refused check deletes nothing; a refusal while deleting rolls every delete back.
    for (const QList<int>& rows : {QList<int>{0, 1}, QList<int>{2, 3}}) {
        // Since selectRow only adds, the previous selection has to go first. The rows are now
        // documents 4 to 8: rows 0 and 1 are documents 4 and 5, rows 2 and 3 are documents 6 and
        // 7. Each pair joins an ordinary document with one that is refused.
        view->clearSelection();
        for (int row : rows)
            view->selectRow(row);
        viewer->DeleteSelectedRecords();
        // A count still at five means that the ordinary document of the pair was kept too, so a
        // delete of several rows takes all of them or none.
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM Docs")), 5);
    }
}

TEST_F(Viewer, ReadOnlyOrUngrantedViewerNeverDeletes) {
    AddDocsViewer(QStringLiteral("vwDocs"), false); // no right row: access unknown, read-only
    TkvViewer* viewer = Open(QStringLiteral("vwDocs"));
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(viewer->RootLevel()->EditReadOnly);
    EXPECT_FALSE(viewer->UpdateToolBars().Delete);
    // Both commands are called directly although the toolbar offers no delete, because the
    // commands must hold the rule themselves and not rely on a disabled button.
    viewer->DeleteSelectedRecords();
    viewer->AddRecord(false);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM Docs")), 8);
    EXPECT_TRUE(messages.contains(QStringLiteral("It is not allowed to insert new row.")));
}

TEST_F(Viewer, SelectionParametersForReportsAndCommands) {
    AddDocsViewer();
    // The doubled quote puts a single apostrophe into the name. Key 20 leaves a gap after the
    // first eight documents and serves as the target of the locate below.
    Exec(QStringLiteral("INSERT INTO Docs VALUES (20,'It''s','A')"));
    TkvViewer* viewer = Open(QStringLiteral("vwDocs"));
    ASSERT_NE(viewer, nullptr);
    QVariant value;
    ASSERT_TRUE(viewer->GetParamValue(QStringLiteral(":CONTEXT_ORDER_TABLE"), value));
    // With no rows selected, the current record alone makes up the table: its key 1 with order 0.
    EXPECT_EQ(value.toString(), QStringLiteral("(SELECT 1 AS ID,0 AS ORD)"));
    TkvGridDBTableView* view = viewer->RootLevel()->View;
    // The rows are picked out of order on purpose. Rows 4, 1 and 2 are documents 5, 2 and 3, and
    // the filter must list them as they were picked, not as the grid sorts them.
    for (int row : {4, 1, 2})
        view->selectRow(row);
    ASSERT_TRUE(viewer->GetParamValue(QStringLiteral(":Filter"), value));
    EXPECT_EQ(value.toString(), QStringLiteral("5,2,3"));
    // The row selected last, document 3, is also the current record.
    EXPECT_EQ(viewer->RootLevel()->GetKeyValue().toInt(), 3);
    ASSERT_TRUE(viewer->GetParamValue(QStringLiteral(":Condition"), value));
    EXPECT_EQ(value.toString(), QStringLiteral("0"));
    TkvParams params;
    params.SetValue(QStringLiteral("LocateID"), 20);
    viewer->Reinitialize(&params, false);
    EXPECT_EQ(viewer->RootLevel()->GetKeyValue().toInt(), 20);
    // No document has this key. The viewer then goes to the first record; it does not stay on 20.
    params.SetValue(QStringLiteral("LocateID"), 999);
    viewer->Reinitialize(&params, false);
    EXPECT_EQ(viewer->RootLevel()->GetKeyValue().toInt(), 1);
}

TEST_F(Viewer, TreeViewerExpandsOnDemandAndLocatesADeepNode) {
    AddTreeViewer();
    TkvViewer* viewer = Open(QStringLiteral("vwTree"));
    ASSERT_NE(viewer, nullptr) << messages.join(QLatin1Char('\n')).toStdString();
    TkvTreeList* tree = viewer->TreeList();
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->objectName(), QStringLiteral("dbtTree"));
    ASSERT_EQ(tree->TopCount(), 3);
    EXPECT_EQ(tree->NodeCount(), 3); // only the top level was read
    // The node knows that it has children although none of them has been read, which is what lets
    // the tree offer to expand it.
    EXPECT_TRUE(tree->TopNode(0)->HasChildren());
    Screenshot(viewer, QStringLiteral("viewer_tree_opened"));

    tree->TopNode(0)->Expand(false);
    ASSERT_EQ(tree->TopNode(0)->Count(), 2);
    EXPECT_TRUE(tree->TopNode(0)->Items(0)->HasChildren());  // node 2 has the chain below it
    EXPECT_FALSE(tree->TopNode(0)->Items(1)->HasChildren()); // node 3 is a leaf
    Screenshot(viewer, QStringLiteral("viewer_tree_expanded"));

    // Only the top level and the children of node 1 are in the tree at this point. Finding node 12
    // means reading the branch down to it, not just searching the loaded nodes.
    ASSERT_TRUE(viewer->RootLevel()->LocateKey(12));
    ASSERT_NE(tree->FocusedNode(), nullptr);
    EXPECT_EQ(viewer->NodeKey(tree->FocusedNode()).toInt(), 12);
    // Levels count from 0 at the top, so level 4 is the fifth and deepest level of the tree.
    EXPECT_EQ(tree->FocusedNode()->Level(), 4);
    EXPECT_EQ(viewer->RootLevel()->GetFieldValue(QStringLiteral("ndName")).toString(),
              QStringLiteral("Part 12"));
    // The master key of a tree record is the key of its parent node, here 11 for node 12.
    EXPECT_EQ(viewer->RootLevel()->GetMasterKeyValue().toInt(), 11);
    Screenshot(viewer, QStringLiteral("viewer_tree_located"));
    // An unknown key is reported by the result and is no error.
    EXPECT_FALSE(viewer->RootLevel()->LocateKey(999));

    viewer->CollapseAll();
    // In a tree Expand all works from the focused node, so the second top node is focused first.
    // Its two children appear through this call.
    tree->TopNode(1)->SetFocused(true);
    viewer->ExpandAll();
    EXPECT_EQ(tree->TopNode(1)->Count(), 2);
    EXPECT_TRUE(tree->TopNode(1)->Expanded());

    // Expand all of a subtree reads it with one recursive query: the whole chain under node 1.
    viewer->Reinitialize(nullptr, false);
    // Starting again has dropped the nodes read earlier, so the count below measures only what
    // Expand all reads.
    ASSERT_EQ(tree->NodeCount(), 3);
    tree->TopNode(0)->SetFocused(true);
    viewer->ExpandAll();
    // Three top nodes, the two children of node 1 and the three nodes of the chain below node 2
    // make eight.
    EXPECT_EQ(tree->NodeCount(), 3 + 2 + 3);
    // The dataset must not be left with this extra field once the recursive read is done.
    EXPECT_EQ(viewer->RootLevel()->DataSet->findField(QStringLiteral("TreeLevelId")), nullptr);
    Screenshot(viewer, QStringLiteral("viewer_tree_expand_all"));
}

// In T-SQL neither a WITH clause nor a plain ORDER BY may stand inside a derived table, so this
// statement checks that the viewer copes with both when it reads a tree level by level. The
// condition 1=1 gives the filter text, which starts with AND, something to attach to.
TEST_F(Viewer, TreeStatementWithItsOwnWithClauseAndOrderWorks) {
    AddTreeViewer(QStringLiteral(
        "WITH N AS (SELECT ndID,ndParent,ndName FROM Nodes) SELECT ndID,ndParent AS ParentId,ndName FROM N "
        "WHERE 1=1 #TreeParentFilter# ORDER BY ndName"));
    TkvViewer* viewer = Open(QStringLiteral("vwTree"));
    ASSERT_NE(viewer, nullptr) << messages.join(QLatin1Char('\n')).toStdString();
    TkvTreeList* tree = viewer->TreeList();
    ASSERT_EQ(tree->TopCount(), 3);
    EXPECT_TRUE(tree->TopNode(0)->HasChildren());
    // Locating has to work on such a statement as well, down to the deepest node.
    ASSERT_TRUE(viewer->RootLevel()->LocateKey(12));
}

TEST_F(Viewer, BadStructureRowsGiveOneMessageNamingTheRow) {
    // A detail row naming a missing statement: one message; the master still opens.
    const QString form = AddDocsViewer();
    // AddDocsViewer returns the form's id, but a detail level needs the id of its parent structure
    // row, so that is read from the table.
    std::unique_ptr<kvdata::DataSet> rows(DB()->CreateDataSet(
        QStringLiteral("SELECT vwsID FROM _ViewerStructure WHERE vwsName='Docs'"), false, true));
    rows->open();
    AddLevel(form, rows->field(0)->asString(), QStringLiteral("Lines"), 1, QStringLiteral("MISSING"));
    TkvViewer* viewer = Open(QStringLiteral("vwDocs"));
    ASSERT_NE(viewer, nullptr);
    // A fault in a detail level is kept in the viewer's list of problems and the viewer is still
    // returned. The cases below have the fault in the root level, where no viewer can be returned.
    ASSERT_EQ(viewer->BuildProblems().size(), 1);
    EXPECT_TRUE(viewer->BuildProblems()[0].contains(QStringLiteral("'Lines'")));
    EXPECT_TRUE(viewer->BuildProblems()[0].contains(QStringLiteral("does not exist")));
    EXPECT_EQ(viewer->RootLevel()->GetKeyValue().toInt(), 1);

    // Expected is only a part of the message, so the rest of its wording is left open.
    struct Case {
        const char* Name;
        int Kind;
        QString Command;
        const char* Expected;
    };
    // Kinds 0 and 11 are both rejected as base object types. The other two cases use kind 1, which
    // is valid for a table, and fail later: one when its statement runs, the other because the
    // rows lack the key field docID.
    const QList<Case> cases = {
        {"vwNoKind", 0, QStringLiteral("SELECT docID FROM Docs"), "Wrong base object type."},
        {"vwBad", 11, QStringLiteral("SELECT docID FROM Docs"), "Wrong base object type."},
        {"vwFails", 1, QStringLiteral("SELECT nothing FROM NoSuchTable"), "its statement fails"},
        {"vwNoKey", 1, QStringLiteral("SELECT docName FROM Docs"), "key field 'docID'"},
    };
    for (const Case& c : cases) {
        const QString id = AddForm(QString::fromLatin1(c.Name), 3);
        AddFormRight(id, true);
        AddLevel(id, QString(), QString::fromLatin1(c.Name), c.Kind,
                 AddStatement(c.Command, QStringLiteral("docID")));
        // Messages pile up over the cases, so they are cleared to let the size check below count
        // those of one viewer.
        messages.clear();
        EXPECT_EQ(Open(QString::fromLatin1(c.Name)), nullptr) << c.Name;
        ASSERT_EQ(messages.size(), 1) << c.Name;
        EXPECT_TRUE(messages[0].contains(QString::fromLatin1(c.Expected))) << messages[0].toStdString();
    }
}

TEST_F(Viewer, DemoPlantViewersOpenOnTheGeneratedPlant) {
    GenerateDemoPlant();
    app->Admin = true; // the demo forms carry no rights of their own
    // A plain tree of the plant's nodes by their parent items (the seeded machinery tree is a viewer
    // class of the domain, not registered here).
    const QString plantTree = AddForm(QStringLiteral("vwPlantTree"), 3);
    AddFormRight(plantTree, true);
    // The extra text steers the tree: the root value selects the top nodes, the filter replaces
    // #TreeParentFilter# with the parent's value put in, and GetParentSQL finds a node's parent
    // when a key is located. #Lang# becomes 1033 through the test tools. The empty last argument
    // replaces the default edit form.
    AddLevel(
        plantTree, QString(), QStringLiteral("PlantTree"), 4,
        AddStatement(QStringLiteral("SELECT E.e2e_eitID AS cirId,E.e2eParent_eitID AS ParentId,C.cirCode,"
                                    "L.lntShortText AS cirName FROM EI2EI E INNER JOIN CatItemRole C ON "
                                    "C.cirId=E.e2e_eitID LEFT JOIN _LangText L ON L.lntObjectID=C.cirId AND "
                                    "L.lnt_obtID=112 AND L.lnt_lngID=#Lang# WHERE E.e2e_esuID=45001 "
                                    "#TreeParentFilter# ORDER BY E.e2eRowNo"),
                     QStringLiteral("cirId")),
        QStringLiteral("MasterRootValue=(s)E68277CAD2BC47DEBF75ED65E2C7C73A;TreeParentFilter= AND "
                       "E.e2eParent_eitID%s;GetParentSQL=SELECT e2eParent_eitID FROM EI2EI WHERE "
                       "e2e_esuID=45001 AND e2e_eitID=%s"),
        QString());
    Reload();
    TkvViewer* documents = Open(QStringLiteral("vwDocuments"));
    ASSERT_NE(documents, nullptr) << messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(documents->RootLevel()->DataSet->recordCount(), 40);
    // The admin flag set above makes the viewer writable without a right row.
    EXPECT_FALSE(documents->RootLevel()->EditReadOnly);
    Screenshot(documents, QStringLiteral("viewer_demo_documents"));

    TkvViewer* machines = Open(QStringLiteral("vwPlantTree"));
    ASSERT_NE(machines, nullptr) << messages.join(QLatin1Char('\n')).toStdString();
    TkvTreeList* tree = machines->TreeList();
    ASSERT_EQ(tree->TopCount(), 2); // two production lines
    // Values counts columns from 0 in the order of the statement, so 2 is cirCode, after cirId and
    // ParentId.
    EXPECT_EQ(tree->TopNode(0)->Values(2).toString(), QStringLiteral("L001"));
    // The deepest node: a component, reached through its machine and line.
    QVariant component;
    ASSERT_TRUE(
        DB()->QueryVariant(QStringLiteral("SELECT MAX(cirId) FROM CatItemRole WHERE cir_ccId=3"), component));
    ASSERT_TRUE(machines->RootLevel()->LocateKey(component));
    // The line is at level 0, its machine at 1 and the component at 2.
    EXPECT_EQ(tree->FocusedNode()->Level(), 2);
    Screenshot(machines, QStringLiteral("viewer_demo_machine_tree"));
}

TEST_F(Viewer, ProgressColumnsDrawOverrunsRedOnTheirOwnScale) {
    const QString form = AddForm(QStringLiteral("vwProgress"), 3);
    AddFormRight(form, true);
    // Done runs from 25 for document 1 to 200 for document 8. Document 4 reaches 100 exactly, and
    // documents 5 to 8 go beyond the scale.
    AddLevel(form, QString(), QStringLiteral("Progress"), 1,
             AddStatement(QStringLiteral("SELECT docID,docName,docID*25 AS Done FROM Docs ORDER BY docID"),
                          QStringLiteral("docID")));
    TkvViewer* viewer = Open(QStringLiteral("vwProgress"));
    ASSERT_NE(viewer, nullptr) << messages.join(QLatin1Char('\n')).toStdString();
    TkvGridColumn* done = viewer->RootLevel()->View->GetColumn(2);
    ASSERT_EQ(done->fieldName(), QStringLiteral("Done"));
    // The properties class is chosen before LoadLayout, and the per-value function checked below
    // is expected on the column after that call.
    done->SetPropertiesClassName(QStringLiteral("TkvProgressBarProperties"));
    viewer->LoadLayout();
    auto* props = qobject_cast<TkvProgressBarProperties*>(done->ActiveProperties());
    ASSERT_NE(props, nullptr);
    ASSERT_TRUE(props->CellProperties);
    // Values up to and including the maximum, null and text that is no number all get the column's
    // own properties back, not a copy.
    for (const QVariant& value : {QVariant(50), QVariant(100), QVariant(), QVariant(QStringLiteral("x"))})
        EXPECT_EQ(props->CellProperties(value), props) << value.toString().toStdString();
    // 150 exceeds the maximum of 100, so a separate copy is returned whose scale ends at 150 and
    // whose bar starts in red.
    const TkvProgressBarProperties* over = props->CellProperties(150);
    ASSERT_NE(over, props);
    EXPECT_EQ(over->Max, 150);
    EXPECT_EQ(over->BeginColor, QColor(Qt::red));
    // The text "150" and the number 150 give the same object, so copies are kept by numeric value
    // and drawing again does not create new ones.
    EXPECT_EQ(props->CellProperties(QStringLiteral("150")), over) << "one copy per value";
    EXPECT_NE(props->CellProperties(200), over);
    EXPECT_EQ(props->Max, 100) << "the column keeps its own scale";
    done->setWidth(160);
    Screenshot(viewer, QStringLiteral("viewer_progress_columns"));
}

} // namespace
