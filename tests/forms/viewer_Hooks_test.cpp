// What a viewer class of the domain overrides or calls: its own delete of each selected record
// inside the viewer's one transaction, a refused main dataset that ends the opening, an edit form
// whose save changes the whole list, the edit sheet as the form reports it, the focused record
// made visible and selected, and an extra tool-bar dock on the grid sheet.
#include "controls/grid/kvGridTableView.h"
#include "controls/tree/kvTreeList.h"
#include "platform/data/DataSet.h"
#include "tests/forms/viewer_ViewerFixture.h"

#include <QApplication>
#include <QStackedWidget>
#include <QTest>
#include <QToolBar>

using namespace kv;
using namespace kvtest;

namespace {

// A documents viewer that deletes a document's lines with it; the delete of one document may be
// made to fail.
class CascadeViewer : public TkvViewer {
    Q_OBJECT
public:
    // Q_INVOKABLE lets the constructor be called through the meta-object, which is all that the
    // registration of the class hands over.
    Q_INVOKABLE explicit CascadeViewer(QWidget* AParent = nullptr) : TkvViewer(AParent) {}
    // These switches and records are static because the viewer is created inside OpenForm, before
    // a test can reach the object. They outlive the viewer, so SetUp resets them.
    static inline int FailAt = 0; // the document whose delete fails; 0: none
    static inline bool Accept = true;
    // Kept for comparing addresses; the tests do not read through it, since the dataset may be
    // gone after a refused opening.
    static inline kvdata::DataSet* Validated = nullptr;
    static inline QStringList Deleted;

    // The id comes from the parameters of the running delete. For FailAt the method returns false
    // after the lines and the document have already been deleted, so the old rows can be there
    // again only if the viewer rolls its transaction back.
    bool DeleteCurrentRecord() override {
        const int id = DeletingParams()->GetValue(QStringLiteral("ID")).toInt();
        // Noted before the first statement, so a delete that fails is in the list too.
        Deleted << QString::number(id);
        DB()->ExecSQL(QStringLiteral("DELETE FROM Lines WHERE ln_docID=%1").arg(id), false, true);
        if (!TkvViewer::DeleteCurrentRecord()) return false;
        return id != FailAt;
    }
    bool ValidateMainDataSet(kvdata::DataSet* ADataSet) override {
        Validated = ADataSet;
        return Accept;
    }
};

// Its save also files a copy of the machine as a new top node: the tree must be read again.
class CopyingEditForm : public TestDocEditForm {
    Q_OBJECT
public:
    // Invokable for the same reason as the viewer's constructor: the form is registered by its
    // meta-object.
    Q_INVOKABLE explicit CopyingEditForm(QWidget* AHost = nullptr) : TestDocEditForm(AHost) {}
    static inline bool RequeryList = true;
    // The new node is written straight to the table, so the tree cannot know of it from the saved
    // record. RequeryList is set after the base class has saved, so that the test's value is the
    // one the viewer gets.
    void SaveRecord(TkvSaveInfo* AInfo) override {
        TestDocEditForm::SaveRecord(AInfo);
        DB()->ExecSQL(QStringLiteral("INSERT INTO Nodes VALUES (100,NULL,'Machine copy')"), false, true);
        AInfo->RequeryList = RequeryList;
    }
};

class ViewerHooks : public ViewerFixture {
protected:
    void SetUp() override {
        ViewerFixture::SetUp();
        AddLinesTable();
        // The form names its viewer class as text; OpenCascade registers that class before it
        // opens the form.
        const QString form =
            AddForm(QStringLiteral("vwCascade"), 3, QString(), QStringLiteral("CascadeViewer"));
        AddFormRight(form, true);
        AddLevel(form, QString(), QStringLiteral("Docs"), 1,
                 AddStatement(QStringLiteral("SELECT docID,docName,docKind FROM Docs ORDER BY docID"),
                              QStringLiteral("docID")));
        // Static values would otherwise carry over from the test that ran before.
        CascadeViewer::FailAt = 0;
        CascadeViewer::Accept = true;
        CascadeViewer::Validated = nullptr;
        CascadeViewer::Deleted.clear();
        CopyingEditForm::RequeryList = true;
    }
    // Classes are registered again on each call, after Reload and InstallViewer and before
    // OpenForm needs them. The result is null when the opening is refused or when the open form is
    // not a CascadeViewer.
    CascadeViewer* OpenCascade(const QMetaObject* AEditForm = &TestDocEditForm::staticMetaObject) {
        Reload();
        InstallViewer(forms);
        forms->RegisterViewerClass(&CascadeViewer::staticMetaObject);
        forms->RegisterEditForm(QStringLiteral("edDoc"), AEditForm);
        TkvParams params;
        if (!forms->OpenForm(QStringLiteral("vwCascade"), &params)) return nullptr;
        auto* viewer = qobject_cast<CascadeViewer*>(forms->FindOpenForm(QStringLiteral("vwCascade")));
        // The parent is the window around the viewer. It gets a fixed size, and the events are
        // processed, so that the grid is laid out before a test clicks its cells.
        if (viewer && viewer->parentWidget()) viewer->parentWidget()->resize(660, 400);
        QApplication::processEvents();
        return viewer;
    }
    // Runs a record command as the form tool bar does (the forms tests have no main window that
    // lends the bar its actions).
    static void RunCommand(TkvViewer* AViewer, void (TkvMDIForm::*ACommand)()) {
        (AViewer->*ACommand)();
        // Lets work that the command has queued run before the test looks at the result.
        QApplication::processEvents();
    }
    // Clicks the first cell of each row, with Ctrl after the first: the rows are selected together.
    static void SelectRows(TkvGridDBTableView* AView, const QList<int>& ARows) {
        // value(0) gives null for an empty column list, which the next line reports.
        kvgrid::GridColumn* column = AView->visibleColumns().value(0);
        ASSERT_NE(column, nullptr);
        for (int i = 0; i < ARows.size(); ++i)
            QTest::mouseClick(AView->viewport(), Qt::LeftButton, i ? Qt::ControlModifier : Qt::NoModifier,
                              AView->cellRect(ARows[i], column).center());
    }
};

TEST_F(ViewerHooks, TheViewersOwnDeleteRunsForEachSelectedRecordInOneTransaction) {
    struct Case {
        const char* Name;
        int FailAt;
        int DocsLeft, LinesLeft;
        QStringList Deleted; // the records the viewer's delete was run for
    };
    // Documents 1, 2 and 3 have 1 + 2 + 3 = 6 lines. If all three deletes succeed, 8 - 3 = 5
    // documents and no lines are left. If document 2 fails, document 3 has already been deleted
    // and document 1 is not tried; the rollback brings back all 8 documents and 6 lines.
    const Case cases[] = {
        {"every delete succeeds", 0, 5, 0, {"3", "2", "1"}},
        {"the second delete fails", 2, 8, 6, {"3", "2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case fills the tables anew, because the first one really deletes its records.
        Exec(QStringLiteral("DELETE FROM Lines"));
        Exec(QStringLiteral("DELETE FROM Docs"));
        // arg replaces both places of %1, so the number goes into the key and the name.
        for (int i = 1; i <= 8; ++i)
            Exec(QStringLiteral("INSERT INTO Docs (docID,docName,docKind) VALUES (%1,'Document %1','A')")
                     .arg(i));
        int line = 1;
        for (int doc = 1; doc <= 3; ++doc)
            for (int n = 0; n < doc; ++n, ++line)
                Exec(QStringLiteral("INSERT INTO Lines VALUES (%1,%2,'Line')").arg(line).arg(doc));
        CascadeViewer* viewer = OpenCascade();
        ASSERT_NE(viewer, nullptr) << messages.join('\n').toStdString();
        CascadeViewer::FailAt = c.FailAt;
        CascadeViewer::Deleted.clear();
        // Emptied so that the first prompt found below is the question of the delete.
        prompts.clear();
        SelectRows(viewer->RootLevel()->View, {0, 1, 2});
        Screenshot(viewer, QStringLiteral("viewer_hooks_three_selected"));
        RunCommand(viewer, &TkvMDIForm::DeleteRecord);
        EXPECT_EQ(prompts.value(0), QStringLiteral("Do you want to delete this record?"));
        // Rows 0, 1 and 2 are documents 1, 2 and 3, and the expected order is the reverse: the
        // last selected row is deleted first.
        EXPECT_EQ(CascadeViewer::Deleted, c.Deleted);
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM Docs")), c.DocsLeft);
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM Lines")), c.LinesLeft);
        // The viewer's own dataset must agree with the table, after a rollback as well.
        EXPECT_EQ(int(viewer->RootLevel()->DataSet->recordCount()), c.DocsLeft);
        Screenshot(viewer, QStringLiteral("viewer_hooks_after_delete_%1").arg(c.FailAt));
    }
}

TEST_F(ViewerHooks, ARefusedMainDataSetEndsTheOpeningSilently) {
    CascadeViewer::Accept = false;
    EXPECT_EQ(OpenCascade(), nullptr);
    // Shows that the opening ended at the hook and not at some earlier step.
    EXPECT_NE(CascadeViewer::Validated, nullptr) << "asked with the root level's dataset";
    EXPECT_EQ(forms->FindOpenForm(QStringLiteral("vwCascade")), nullptr);
    EXPECT_TRUE(mdi->subWindowList().isEmpty());
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    EXPECT_TRUE(prompts.isEmpty());

    CascadeViewer::Accept = true;
    CascadeViewer* viewer = OpenCascade();
    ASSERT_NE(viewer, nullptr);
    // Accepted this time, the dataset given to the hook must be the very object the root level
    // goes on using.
    EXPECT_EQ(CascadeViewer::Validated, viewer->RootLevel()->DataSet.get());
}

TEST_F(ViewerHooks, ASaveThatChangesTheListReadsTheLevelAgainOnTheSavedRecord) {
    AddTreeViewer();
    for (bool requery : {true, false}) {
        SCOPED_TRACE(requery ? "list re-read" : "node refreshed only");
        // Removes the copy filed by the pass before, so that the tree starts with three top nodes
        // again and key 100 is free.
        Exec(QStringLiteral("DELETE FROM Nodes WHERE ndID=100"));
        CopyingEditForm::RequeryList = requery;
        Reload();
        InstallViewer(forms);
        forms->RegisterEditForm(QStringLiteral("edDoc"), &CopyingEditForm::staticMetaObject);
        TkvParams params;
        ASSERT_TRUE(forms->OpenForm(QStringLiteral("vwTree"), &params)) << messages.join('\n').toStdString();
        auto* viewer = qobject_cast<TkvViewer*>(forms->FindOpenForm(QStringLiteral("vwTree")));
        ASSERT_NE(viewer, nullptr);
        viewer->parentWidget()->resize(660, 400);
        TkvTreeList* tree = viewer->TreeList();
        ASSERT_EQ(tree->TopCount(), 3);
        tree->setFocus();
        QTest::keyClick(tree, Qt::Key_Home);
        // The key is remembered rather than the node, since reading the list again may replace the
        // tree's nodes.
        const QVariant saved = viewer->NodeKey(tree->FocusedNode());
        // Checked before the command too, so that the true value below can only come from it.
        EXPECT_FALSE(viewer->IsEditSheetActive());
        RunCommand(viewer, &TkvMDIForm::EditRecord);
        ASSERT_TRUE(viewer->IsEditSheetActive()) << "the form reports the edit sheet";
        auto* form = qobject_cast<CopyingEditForm*>(viewer->CurrentLevel()->EditForm.data());
        ASSERT_NE(form, nullptr);
        form->Name->setFocus();
        // With the old name selected, typing replaces it instead of adding to it.
        form->Name->selectAll();
        QTest::keyClicks(form->Name, QStringLiteral("Renamed"));
        RunCommand(viewer, &TkvMDIForm::SaveRecord);
        // The copy is in the table in both passes. Reading the list again shows it as the fourth
        // top node; refreshing the saved node alone leaves three.
        EXPECT_EQ(tree->TopCount(), requery ? 4 : 3);
        ASSERT_NE(tree->FocusedNode(), nullptr);
        EXPECT_EQ(viewer->NodeKey(tree->FocusedNode()), saved) << "stays on the saved node";
        Screenshot(viewer, QStringLiteral("viewer_hooks_saved_%1").arg(requery));
    }
}

TEST_F(ViewerHooks, TheFocusedRecordIsShownSelectedAndAnExtraDockSitsOnTheGridSheet) {
    CascadeViewer* viewer = OpenCascade();
    ASSERT_NE(viewer, nullptr);
    TkvGridDBTableView* view = viewer->RootLevel()->View;
    SelectRows(view, {0, 1});
    view->setFocus();
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(view, Qt::Key_Down, Qt::ControlModifier); // the focus moves, the selection stays
    // Read from the view rather than worked out, because the five key presses stop early if the
    // list is short.
    const int focused = view->focusedRow();
    viewer->SelectFocusedRecord();
    EXPECT_TRUE(view->isRowSelected(focused));
    // The focused record replaces the earlier selection and is not added to it.
    EXPECT_FALSE(view->isRowSelected(0));

    auto* dock = new QToolBar(QStringLiteral("Extra"));
    dock->setObjectName(QStringLiteral("tbExtra"));
    dock->addAction(QStringLiteral("Extra command"));
    viewer->PlaceToolBarDock(dock);
    // The layout has to place the new bar before its geometry can be compared.
    QApplication::processEvents();
    QWidget* sheet = viewer->findChild<QWidget*>(QStringLiteral("GridSheet"));
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(dock->parentWidget(), sheet);
    EXPECT_TRUE(dock->isVisible());
    // The bar's geometry is relative to the sheet, so the grid's top left corner is mapped to the
    // sheet as well before the two heights are compared.
    EXPECT_LT(dock->geometry().top(), view->mapTo(sheet, QPoint(0, 0)).y()) << "above the level's grid";
    Screenshot(viewer, QStringLiteral("viewer_hooks_extra_dock"));
}

} // namespace

#include "viewer_Hooks_test.moc"
