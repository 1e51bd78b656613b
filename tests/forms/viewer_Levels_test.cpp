// Reaching a grid viewer's detail levels as a user does: a record's expand button (or plus and
// minus) shows its details inside the master's rows, nested details inside them, one expanded
// record per level, and the level tabs kept where the master is not a table.
#include "controls/grid/kvGrid.h"
#include "controls/grid/kvGridTableView.h"
#include "platform/data/DataSet.h"
#include "tests/forms/viewer_ViewerFixture.h"

#include <QTabBar>
#include <QTest>

using namespace kv;
using namespace kvtest;

namespace {

class ViewerLevels : public ViewerFixture {
protected:
    void SetUp() override {
        ViewerFixture::SetUp();
        AddLinesTable(); // lines 1 | 2 3 | 4 5 6 of documents 1 to 3
        Exec(QStringLiteral(
            "CREATE TABLE Notes (ntID int NOT NULL PRIMARY KEY, nt_lnID int, ntText varchar(50))"));
        Exec(QStringLiteral(
            "INSERT INTO Notes VALUES (1,2,'Check'),(2,2,'Order'),(3,3,'Paint'),(4,5,'Weld')"));
    }
    // Documents with their lines, and the lines with their notes.
    QString AddLevelsViewer() {
        const QString form = AddDocsViewer();
        AddLevel(
            form, LevelID(QStringLiteral("Docs")), QStringLiteral("DocLines"), 1,
            AddStatement(QStringLiteral("SELECT lnID,ln_docID,lnText FROM Lines WHERE ln_docID=#MDST_docID# "
                                        "ORDER BY lnID"),
                         QStringLiteral("lnID")));
        AddLevel(
            form, LevelID(QStringLiteral("DocLines")), QStringLiteral("LineNotes"), 1,
            AddStatement(QStringLiteral("SELECT ntID,nt_lnID,ntText FROM Notes WHERE nt_lnID=#MDST_lnID# "
                                        "ORDER BY ntID"),
                         QStringLiteral("ntID")));
        return form;
    }
    QString LevelID(const QString& AName) {
        std::unique_ptr<kvdata::DataSet> rows(DB()->CreateDataSet(
            QStringLiteral("SELECT vwsID FROM _ViewerStructure WHERE vwsName='%1'").arg(AName), false, true));
        rows->open();
        return rows->field(0)->asString();
    }
    // The keys the level's view shows, top to bottom.
    static QList<int> Shown(TkvViewerLevel* ALevel) {
        QList<int> keys;
        TkvGridDBTableView* view = ALevel->View;
        if (!ALevel->DataSet->isActive()) return keys;
        for (int row = 0; row < view->rowCount(); ++row)
            keys << view->cellText(row, view->GetColumnByFieldName(ALevel->KeyField)).toInt();
        return keys;
    }
    static void ClickRow(TkvViewerLevel* ALevel, int ARow) {
        TkvGridDBTableView* view = ALevel->View;
        const QRect cell = view->cellRect(ARow, view->GetColumn(1));
        ASSERT_TRUE(cell.isValid()) << "row " << ARow << " of " << ALevel->LevelName.toStdString();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    }
    // The expand button left of a record's cells.
    static void ClickExpander(TkvViewerLevel* ALevel, int ARow) {
        TkvGridDBTableView* view = ALevel->View;
        const QRect cell = view->cellRect(ARow, view->GetColumn(0));
        ASSERT_TRUE(cell.isValid()) << "row " << ARow << " of " << ALevel->LevelName.toStdString();
        const QPoint at(cell.left() - 8, cell.center().y());
        ASSERT_EQ(view->hitTest(at).code, kvgrid::HitCode::MasterExpander);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    }
    static int Expanded(TkvViewerLevel* ALevel) { return ALevel->View->expandedMasterRow(); }
    static void PressOnFocus(Qt::Key AKey, Qt::KeyboardModifiers AModifiers = {}) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, AKey, AModifiers);
    }
    static bool Showing(TkvViewerLevel* ALevel) { return ALevel->View && ALevel->View->isVisible(); }
};

TEST_F(ViewerLevels, UserOpensDetailsInsideTheRecordsOneRecordPerLevel) {
    const QString form = AddLevelsViewer();
    AddText(4, 1033, AddControl(form, QStringLiteral("grdDocLinesLevel")), QStringLiteral("Lines"));
    TkvViewer* viewer = Open(QStringLiteral("vwDocs"));
    ASSERT_NE(viewer, nullptr) << messages.join(QLatin1Char('\n')).toStdString();
    TkvViewerLevel* docs = viewer->RootLevel();
    ASSERT_EQ(docs->Children.size(), 1u);
    TkvViewerLevel* lines = docs->Children[0].get();
    ASSERT_EQ(lines->Children.size(), 1u);
    TkvViewerLevel* notes = lines->Children[0].get();
    TkvGrid* grid = viewer->Grid();
    // The details live in the documents' rows: no level tabs, nothing read before a record opens.
    EXPECT_TRUE(grid->DetailsInRows());
    EXPECT_FALSE(grid->LevelTabs()->isVisible());
    EXPECT_EQ(lines->GridLevel->Caption, QStringLiteral("Lines"));
    EXPECT_FALSE(Showing(lines));
    EXPECT_FALSE(lines->DataSet->isActive());

    // The expand button of document 2: its lines under its row, the record current.
    ClickExpander(docs, 1);
    EXPECT_EQ(Expanded(docs), 1);
    EXPECT_EQ(docs->GetKeyValue().toInt(), 2);
    EXPECT_TRUE(Showing(lines));
    EXPECT_EQ(Shown(lines), QList<int>({2, 3}));
    EXPECT_FALSE(notes->DataSet->isActive()) << "the lines' own details wait for a line to open";
    Screenshot(viewer, QStringLiteral("details_viewer_lines"));

    // Another document opened: the first closes, the one detail dataset holds the new rows.
    ClickExpander(docs, 2);
    EXPECT_EQ(Expanded(docs), 2);
    EXPECT_EQ(docs->GetKeyValue().toInt(), 3);
    EXPECT_EQ(Shown(lines), QList<int>({4, 5, 6}));

    // A line clicked: the lines are the current level; its expand button shows its notes.
    ClickRow(lines, 1);
    EXPECT_EQ(viewer->CurrentLevel(), lines);
    EXPECT_EQ(lines->GetKeyValue().toInt(), 5);
    ClickExpander(lines, 1);
    EXPECT_TRUE(Showing(notes));
    EXPECT_EQ(Shown(notes), QList<int>({4}));
    ClickRow(notes, 0);
    EXPECT_EQ(viewer->CurrentLevel(), notes);
    EXPECT_EQ(grid->FocusedView(), notes->View) << "the innermost view has the focus";
    Screenshot(viewer, QStringLiteral("details_viewer_nested"));

    // Another line by key: its notes would be the old line's, so they close.
    ClickRow(lines, 1);
    PressOnFocus(Qt::Key_Up);
    EXPECT_EQ(lines->GetKeyValue().toInt(), 4);
    EXPECT_EQ(Expanded(lines), -1);
    EXPECT_FALSE(notes->DataSet->isActive());
    // Plus opens the focused record, minus closes it.
    PressOnFocus(Qt::Key_Plus);
    EXPECT_EQ(Expanded(lines), 0);
    EXPECT_TRUE(Shown(notes).isEmpty()) << "line 4 has no notes";
    PressOnFocus(Qt::Key_Minus);
    EXPECT_EQ(Expanded(lines), -1);

    // The documents move by key: everything under the old document closes.
    ClickRow(docs, 2);
    EXPECT_EQ(viewer->CurrentLevel(), docs);
    PressOnFocus(Qt::Key_Up);
    EXPECT_EQ(docs->GetKeyValue().toInt(), 2);
    EXPECT_EQ(Expanded(docs), -1);
    EXPECT_FALSE(Showing(lines));
    EXPECT_FALSE(lines->DataSet->isActive());
    EXPECT_FALSE(notes->DataSet->isActive());
    PressOnFocus(Qt::Key_Plus);
    EXPECT_EQ(Shown(lines), QList<int>({2, 3}));
    Screenshot(viewer, QStringLiteral("details_viewer_by_key"));

    // The tool bar's next record on the documents moves past the open one, which closes.
    viewer->GotoNext();
    EXPECT_EQ(docs->GetKeyValue().toInt(), 3);
    EXPECT_EQ(Expanded(docs), -1);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

// The record moves of the tool bar act on the view that has the focus: a detail moves through
// its own rows and the master stays; its master's row does not change under it.
// A detail's record opens in the detail level's edit form as a master's does: a line by a
// double-click on its cell, a note by Enter.
TEST_F(ViewerLevels, ADetailRecordOpensInItsLevelsEditForm) {
    AddLevelsViewer();
    TkvViewer* viewer = Open(QStringLiteral("vwDocs"));
    ASSERT_NE(viewer, nullptr) << messages.join(QLatin1Char('\n')).toStdString();
    TkvViewerLevel* docs = viewer->RootLevel();
    TkvViewerLevel* lines = docs->Children[0].get();
    TkvViewerLevel* notes = lines->Children[0].get();
    ClickExpander(docs, 2);
    ASSERT_EQ(Shown(lines), QList<int>({4, 5, 6}));
    const QPoint line = lines->View->cellRect(1, lines->View->GetColumn(1)).center();
    QTest::mouseClick(lines->View->viewport(), Qt::LeftButton, {}, line);
    QTest::mouseDClick(lines->View->viewport(), Qt::LeftButton, {}, line);
    QTest::qWait(20);
    ASSERT_TRUE(viewer->IsEditSheetShown());
    EXPECT_EQ(viewer->CurrentLevel(), lines);
    auto* form = qobject_cast<TestDocEditForm*>(lines->EditForm.data());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->LastParams.GetValue(QStringLiteral("ID")).toInt(), 5);
    Screenshot(viewer, QStringLiteral("details_viewer_line_opened"));
    viewer->ShowGridSheet();

    ClickRow(lines, 1); // line 5, with one note
    ClickExpander(lines, 1);
    ASSERT_EQ(Shown(notes), QList<int>({4}));
    ClickRow(notes, 0);
    PressOnFocus(Qt::Key_Return);
    QTest::qWait(20);
    ASSERT_TRUE(viewer->IsEditSheetShown());
    EXPECT_EQ(viewer->CurrentLevel(), notes);
    form = qobject_cast<TestDocEditForm*>(notes->EditForm.data());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->LastParams.GetValue(QStringLiteral("ID")).toInt(), 4);
    viewer->ShowGridSheet();
}

TEST_F(ViewerLevels, RecordMovesActOnTheFocusedLevelsView) {
    AddLevelsViewer();
    TkvViewer* viewer = Open(QStringLiteral("vwDocs"));
    ASSERT_NE(viewer, nullptr) << messages.join(QLatin1Char('\n')).toStdString();
    TkvViewerLevel* docs = viewer->RootLevel();
    TkvViewerLevel* lines = docs->Children[0].get();
    ClickExpander(docs, 2);
    ClickRow(lines, 0);
    ASSERT_TRUE(lines->View->hasFocus());
    // The master's scrolls while a detail moves would reload that detail: none may happen.
    int lineOpens = 0;
    lines->DataSet->beforeOpen = [&](kvdata::DataSet&) { ++lineOpens; };
    struct Move {
        void (TkvViewer::*Command)();
        int Line;
    } moves[] = {{&TkvViewer::GotoLast, 6},
                 {&TkvViewer::GotoPrior, 5},
                 {&TkvViewer::GotoFirst, 4},
                 {&TkvViewer::GotoNext, 5}};
    for (const Move& m : moves) {
        (viewer->*m.Command)();
        EXPECT_EQ(lines->GetKeyValue().toInt(), m.Line);
        EXPECT_EQ(docs->GetKeyValue().toInt(), 3);
        EXPECT_EQ(Expanded(docs), 2);
    }
    EXPECT_EQ(lineOpens, 0);
    lines->DataSet->beforeOpen = nullptr;
    Screenshot(viewer, QStringLiteral("viewer_levels_detail_moves"));
    // Back on the documents, the moves are theirs again.
    ClickRow(docs, 2);
    viewer->GotoFirst();
    EXPECT_EQ(docs->GetKeyValue().toInt(), 1);
    EXPECT_FALSE(lines->DataSet->isActive());
    PressOnFocus(Qt::Key_Plus);
    EXPECT_EQ(Shown(lines), QList<int>({1}));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

TEST_F(ViewerLevels, ControlRowHidesALevelAndItsExpandButton) {
    const QString form = AddLevelsViewer();
    AddControl(form, QStringLiteral("grdLineNotesLevel"), false);
    TkvViewer* viewer = Open(QStringLiteral("vwDocs"));
    ASSERT_NE(viewer, nullptr) << messages.join(QLatin1Char('\n')).toStdString();
    TkvViewerLevel* lines = viewer->RootLevel()->Children[0].get();
    TkvViewerLevel* notes = lines->Children[0].get();
    EXPECT_FALSE(notes->GridLevel->Visible);

    // The lines open inside a document; a line has nothing to open and the notes never read.
    ClickExpander(viewer->RootLevel(), 1);
    EXPECT_TRUE(Showing(lines));
    EXPECT_FALSE(lines->View->hasDetails());
    ClickRow(lines, 0);
    PressOnFocus(Qt::Key_Plus);
    EXPECT_FALSE(Showing(notes));
    EXPECT_FALSE(notes->DataSet->isActive());
    Screenshot(viewer, QStringLiteral("viewer_levels_hidden_by_metadata"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

// A card view cannot open records in its rows: its details keep the level tabs, shown under it.
TEST_F(ViewerLevels, CardMasterKeepsTheLevelTabs) {
    AddLevelsViewer();
    Exec(QStringLiteral("UPDATE _ViewerStructure SET vwsType=7 WHERE vwsName='Docs'"));
    TkvViewer* viewer = Open(QStringLiteral("vwDocs"));
    ASSERT_NE(viewer, nullptr) << messages.join(QLatin1Char('\n')).toStdString();
    TkvViewerLevel* lines = viewer->RootLevel()->Children[0].get();
    TkvGrid* grid = viewer->Grid();
    EXPECT_FALSE(grid->DetailsInRows());
    QTabBar* tabs = grid->LevelTabs();
    ASSERT_TRUE(tabs->isVisible());
    ASSERT_EQ(tabs->count(), 3);
    viewer->RootLevel()->View->setFocus();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    EXPECT_EQ(grid->ActiveLevel(), lines->GridLevel);
    EXPECT_TRUE(Showing(lines));
    EXPECT_EQ(Shown(lines), QList<int>({1}));
    PressOnFocus(Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(grid->ActiveLevel(), lines->Children[0]->GridLevel);
    Screenshot(viewer, QStringLiteral("viewer_levels_card_tabs"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

TEST_F(ViewerLevels, ViewerWithoutDetailsShowsNoTabs) {
    AddDocsViewer();
    TkvViewer* plain = Open(QStringLiteral("vwDocs"));
    ASSERT_NE(plain, nullptr) << messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(plain->Grid()->LevelTabs()->isVisible());
    plain->RootLevel()->View->setFocus();
    PressOnFocus(Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(plain->Grid()->ActiveLevel(), plain->RootLevel()->GridLevel);
    EXPECT_EQ(plain->CurrentLevel(), plain->RootLevel());
    Screenshot(plain, QStringLiteral("viewer_levels_none"));
}

} // namespace
