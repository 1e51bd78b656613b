// Reaching a grid viewer's detail levels as a user does: the level tabs over the grid (by mouse
// and by Ctrl+PgDown / Ctrl+PgUp), a detail shown under its master's view following the master
// row, nested details, and the way back keeping each master's focused row.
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
    static void ClickTab(TkvGrid* AGrid, int AIndex) {
        QTabBar* tabs = AGrid->LevelTabs();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(AIndex).center());
    }
    static void PressOnFocus(Qt::Key AKey, Qt::KeyboardModifiers AModifiers = {}) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, AKey, AModifiers);
    }
    static bool Showing(TkvViewerLevel* ALevel) { return ALevel->View && ALevel->View->isVisible(); }
};

TEST_F(ViewerLevels, UserSwitchesToDetailsByTabsAndKeysAndTheyFollowTheirMasters) {
    const QString form = AddLevelsViewer();
    // The lines' tab takes its caption from the form's texts.
    AddText(4, 1033, AddControl(form, QStringLiteral("grdDocLinesLevel")), QStringLiteral("Lines"));
    TkvViewer* viewer = Open(QStringLiteral("vwDocs"));
    ASSERT_NE(viewer, nullptr) << messages.join(QLatin1Char('\n')).toStdString();
    TkvViewerLevel* docs = viewer->RootLevel();
    ASSERT_EQ(docs->Children.size(), 1u);
    TkvViewerLevel* lines = docs->Children[0].get();
    ASSERT_EQ(lines->Children.size(), 1u);
    TkvViewerLevel* notes = lines->Children[0].get();
    TkvGrid* grid = viewer->Grid();
    QTabBar* tabs = grid->LevelTabs();
    ASSERT_TRUE(tabs->isVisible());
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("Docs"));
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("Lines"));
    EXPECT_EQ(tabs->tabText(2), QStringLiteral("grdLineNotesLevel"));
    EXPECT_FALSE(Showing(lines));

    ClickRow(docs, 1);
    EXPECT_EQ(docs->GetKeyValue().toInt(), 2);
    Screenshot(viewer, QStringLiteral("viewer_levels_master"));

    // The lines' tab: the lines of document 2 under the documents, and the keys go to them.
    ClickTab(grid, 1);
    EXPECT_EQ(grid->ActiveLevel(), lines->GridLevel);
    EXPECT_TRUE(Showing(docs));
    EXPECT_TRUE(Showing(lines));
    EXPECT_EQ(Shown(lines), QList<int>({2, 3}));
    EXPECT_TRUE(lines->View->hasFocus());
    EXPECT_EQ(viewer->CurrentLevel(), lines);
    Screenshot(viewer, QStringLiteral("viewer_levels_detail"));

    // The master moves by mouse and by keys; the lines follow.
    ClickRow(docs, 2);
    EXPECT_EQ(viewer->CurrentLevel(), docs) << "the focused view's level is current";
    EXPECT_EQ(Shown(lines), QList<int>({4, 5, 6}));
    Screenshot(viewer, QStringLiteral("viewer_levels_detail_follows"));
    PressOnFocus(Qt::Key_Down);
    EXPECT_EQ(docs->GetKeyValue().toInt(), 4);
    EXPECT_TRUE(Shown(lines).isEmpty());
    PressOnFocus(Qt::Key_Up);
    EXPECT_EQ(Shown(lines), QList<int>({4, 5, 6}));

    // A line, then its notes by key: the lines become the master view.
    ClickRow(lines, 1);
    EXPECT_EQ(viewer->CurrentLevel(), lines);
    EXPECT_EQ(lines->GetKeyValue().toInt(), 5);
    PressOnFocus(Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(grid->ActiveLevel(), notes->GridLevel);
    EXPECT_EQ(tabs->currentIndex(), 2);
    EXPECT_EQ(viewer->CurrentLevel(), notes);
    EXPECT_FALSE(Showing(docs));
    EXPECT_TRUE(Showing(lines));
    EXPECT_EQ(Shown(notes), QList<int>({4}));
    ClickRow(lines, 0);
    EXPECT_TRUE(Shown(notes).isEmpty()) << "line 4 has no notes";
    ClickRow(lines, 1);
    EXPECT_EQ(Shown(notes), QList<int>({4}));
    Screenshot(viewer, QStringLiteral("viewer_levels_nested"));
    PressOnFocus(Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(grid->ActiveLevel(), notes->GridLevel) << "the last tab stays";

    // Back up: every master keeps its focused row.
    PressOnFocus(Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(grid->ActiveLevel(), lines->GridLevel);
    EXPECT_FALSE(Showing(notes));
    EXPECT_EQ(lines->GetKeyValue().toInt(), 5);
    EXPECT_EQ(lines->View->focusedRow(), 1);
    PressOnFocus(Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(grid->ActiveLevel(), docs->GridLevel);
    EXPECT_EQ(viewer->CurrentLevel(), docs);
    EXPECT_FALSE(Showing(lines));
    EXPECT_EQ(docs->View->focusedRow(), 2);
    EXPECT_EQ(docs->GetKeyValue().toInt(), 3);
    EXPECT_EQ(tabs->currentIndex(), 0);
    Screenshot(viewer, QStringLiteral("viewer_levels_back"));

    // A hidden detail closes when its master moves and reads the new master's rows when shown.
    PressOnFocus(Qt::Key_Up);
    EXPECT_FALSE(lines->DataSet->isActive());
    EXPECT_FALSE(notes->DataSet->isActive());
    ClickTab(grid, 2);
    EXPECT_TRUE(Showing(lines));
    EXPECT_EQ(Shown(lines), QList<int>({2, 3}));
    EXPECT_EQ(Shown(notes), QList<int>({1, 2}));

    // The tool bar's next record, with the lines focused, moves them under the shown notes,
    // which read once; the documents stay.
    ClickRow(lines, 0);
    int noteOpens = 0;
    notes->DataSet->beforeOpen = [&](kvdata::DataSet&) { ++noteOpens; };
    viewer->GotoNext();
    EXPECT_EQ(docs->GetKeyValue().toInt(), 2);
    EXPECT_EQ(lines->GetKeyValue().toInt(), 3);
    EXPECT_EQ(Shown(notes), QList<int>({3}));
    EXPECT_EQ(noteOpens, 1);
    notes->DataSet->beforeOpen = nullptr;
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

// The record moves of the tool bar act on the view that has the focus: a detail moves through
// its own rows and the master stays; its master's row does not change under it.
TEST_F(ViewerLevels, RecordMovesActOnTheFocusedLevelsView) {
    AddLevelsViewer();
    TkvViewer* viewer = Open(QStringLiteral("vwDocs"));
    ASSERT_NE(viewer, nullptr) << messages.join(QLatin1Char('\n')).toStdString();
    TkvViewerLevel* docs = viewer->RootLevel();
    TkvViewerLevel* lines = docs->Children[0].get();
    ClickRow(docs, 2);
    ClickTab(viewer->Grid(), 1);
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
    }
    EXPECT_EQ(lineOpens, 0);
    lines->DataSet->beforeOpen = nullptr;
    Screenshot(viewer, QStringLiteral("viewer_levels_detail_moves"));
    // Back on the documents, the moves are theirs again.
    ClickRow(docs, 2);
    viewer->GotoFirst();
    EXPECT_EQ(docs->GetKeyValue().toInt(), 1);
    EXPECT_EQ(Shown(lines), QList<int>({1}));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

TEST_F(ViewerLevels, ControlRowHidesALevelAndItsTab) {
    const QString form = AddLevelsViewer();
    AddText(4, 1033, AddControl(form, QStringLiteral("grdDocLinesLevel")), QStringLiteral("Lines"));
    AddControl(form, QStringLiteral("grdLineNotesLevel"), false);
    TkvViewer* viewer = Open(QStringLiteral("vwDocs"));
    ASSERT_NE(viewer, nullptr) << messages.join(QLatin1Char('\n')).toStdString();
    TkvViewerLevel* lines = viewer->RootLevel()->Children[0].get();
    TkvViewerLevel* notes = lines->Children[0].get();
    EXPECT_FALSE(notes->GridLevel->Visible);
    TkvGrid* grid = viewer->Grid();
    QTabBar* tabs = grid->LevelTabs();
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("Lines"));

    // The keys reach the lines and stop there; the notes never show nor read.
    ClickRow(viewer->RootLevel(), 1);
    PressOnFocus(Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(grid->ActiveLevel(), lines->GridLevel);
    ClickRow(lines, 0);
    PressOnFocus(Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(grid->ActiveLevel(), lines->GridLevel);
    EXPECT_FALSE(Showing(notes));
    EXPECT_FALSE(notes->DataSet->isActive());
    Screenshot(viewer, QStringLiteral("viewer_levels_hidden_by_metadata"));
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
