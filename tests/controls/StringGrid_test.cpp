// The string grid driven with real keys and clicks: typing and Tab between cells, fixed cells,
// whole-column selection from the header row, clipboard paste and a paste that does not fit.
#include "KitTestSupport.h"

#include "controls/stringgrid/kvAdvStringGrid.h"

#include <QClipboard>
#include <QSignalSpy>

using namespace kv;
using namespace kvtest;

namespace {

// Drives a 4 by 4 grid in a shown window with mouse and key events, then checks cell texts,
// selection and the CellsChanged signal. Row 0 and column 0 carry labels and the other cells start
// empty, so the tests count body cells from 1 and name them column first. A click has to come
// before typing, because the keys go to whichever widget has the focus. Each test gets a new
// fixture, so edits and selections do not carry over.
class StringGridTest : public ::testing::Test {
protected:
    void SetUp() override {
        grid = w.Add(new TkvAdvStringGrid);
        grid->SetColCount(4);
        grid->SetRowCount(4);
        for (int c = 1; c < 4; ++c)
            grid->SetCells(c, 0, QStringLiteral("Col %1").arg(c));
        for (int r = 1; r < 4; ++r)
            grid->SetCells(0, r, QString::number(r));
        for (int c = 0; c < 4; ++c)
            grid->SetColWidths(c, 70);
        grid->setMinimumHeight(150);
        w.Show(360);
        grid->setFocus();
    }
    QPoint CellCentre(int ACol, int ARow) const {
        // The model index takes the row first, unlike the grid's own calls. The result is in
        // viewport coordinates, which is why Click sends its event to the viewport.
        return grid->visualRect(grid->model()->index(ARow, ACol)).center();
    }
    void Click(int ACol, int ARow, Qt::KeyboardModifiers AModifiers = {}) {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, AModifiers, CellCentre(ACol, ARow));
    }
    // Each key goes to the widget holding the focus, as typed keys do (the first opens the editor).
    // Return commits the edit on the next turn of the event loop.
    static void Enter() {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QApplication::processEvents();
    }
    static void Type(const QString& AText) {
        // The focus is looked up again for each character, since the first one moves it to the
        // editor. Only Latin-1 text can be typed this way.
        for (const QChar ch : AText)
            QTest::keyClick(QApplication::focusWidget(), ch.toLatin1());
    }
    QStringList Body() const {
        QStringList cells;
        // Goes row by row, so with three body columns cell (2, 2) is item 4 of the list.
        for (int r = 1; r < grid->RowCount(); ++r)
            for (int c = 1; c < grid->ColCount(); ++c)
                cells << grid->Cells(c, r);
        return cells;
    }
    Window w;
    TkvAdvStringGrid* grid = nullptr;
};

TEST_F(StringGridTest, TypingEditsCellsAndTabMovesOn) {
    QSignalSpy changed(grid, &TkvAdvStringGrid::CellsChanged);
    grid->MaxEditLength = 6;
    Click(1, 1);
    Type("Pump check");
    // Tab has to commit the first edit as well as move on, as no Return is sent for that cell.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(grid->currentColumn(), 2);
    Type("12");
    Enter();
    EXPECT_EQ(grid->Cells(1, 1), "Pump c"); // cut at the length limit
    EXPECT_EQ(grid->Ints(2, 1), 12);
    ASSERT_EQ(changed.count(), 2);
    // The rectangle counts cells: column, row, columns wide, rows high.
    EXPECT_EQ(changed[0][0].toRect(), QRect(1, 1, 1, 1));
    EXPECT_EQ(changed[1][0].toRect(), QRect(2, 1, 1, 1));
    Shot(&w.widget, "stringgrid_typed");

    // Fixed cells and a grid without editing take no typing.
    Click(0, 2);
    Type("x");
    EXPECT_EQ(grid->Cells(0, 2), "2");
    grid->SetEditing(false);
    Click(3, 3);
    Type("y");
    EXPECT_EQ(grid->Cells(3, 3), "");
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(StringGridTest, HeaderRowClicksSelectWholeColumns) {
    Click(1, 0);
    EXPECT_EQ(grid->SelectedColumns(), QList<int>{1});
    Click(3, 0, Qt::ControlModifier);
    EXPECT_EQ(grid->SelectedColumns(), (QList<int>{1, 3}));
    // Selection gives the bounding block without the header row, so it spans column 2 although
    // that column is not selected.
    EXPECT_EQ(grid->Selection(), QRect(QPoint(1, 1), QPoint(3, 3)));
    Shot(&w.widget, "stringgrid_columns");
    Click(2, 0);
    Click(3, 0, Qt::ShiftModifier);
    EXPECT_EQ(grid->SelectedColumns(), (QList<int>{2, 3}));
    // A hidden column keeps its text and comes back with a width.
    grid->HideColumn(2);
    EXPECT_EQ(grid->ColWidths(2), 0);
    EXPECT_TRUE(grid->IsHiddenColumn(2));
    grid->SetColWidths(2, 50);
    EXPECT_EQ(grid->ColWidths(2), 50);
    EXPECT_EQ(grid->Cells(2, 0), "Col 2");
}

TEST_F(StringGridTest, CtrlVPastesIntoTheSelection) {
    QSignalSpy changed(grid, &TkvAdvStringGrid::CellsChanged);
    // Tabs part the cells and line ends close the rows. The last line end must not count as a
    // third row: from row 2 that would need row 4, and the grid ends at row 3.
    QApplication::clipboard()->setText("a\tb\r\nc\td\r\n");
    Click(2, 2);
    QTest::keyClick(grid, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Body(), (QStringList{"", "", "", "", "a", "b", "", "c", "d"}));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].toRect(), QRect(2, 2, 2, 2));
    EXPECT_EQ(grid->Selection(), QRect(2, 2, 2, 2));
    Shot(&w.widget, "stringgrid_pasted");
}

// Too tall, too wide, or starting too far down: one message, the grid and the clipboard as before.
TEST_F(StringGridTest, PasteLargerThanTheGridIsRefusedWhole) {
    struct Case {
        const char* name;
        QString clip;
        int col, row;
    };
    // The last case fits in width (columns 2 and 3), but its two rows from row 3 would need row 4.
    const Case cases[] = {
        {"tall", "1\n2\n3\n4\n", 1, 1}, {"wide", "1\t2\t3\t4", 1, 1}, {"from_below", "1\t2\n3\t4", 2, 3}};
    // Fills the body with distinct texts, A1 to C3, so that even a partly done paste would show.
    for (int c = 1; c < 4; ++c)
        for (int r = 1; r < 4; ++r)
            grid->SetCells(c, r, QStringLiteral("%1%2").arg(QChar(u'A' + c - 1)).arg(r));
    const QStringList before = Body();
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        ErrorCatcher errors;
        QSignalSpy changed(grid, &TkvAdvStringGrid::CellsChanged);
        QApplication::clipboard()->setText(tc.clip);
        Click(tc.col, tc.row);
        QTest::keyClick(grid, Qt::Key_V, Qt::ControlModifier);
        // Stops here on failure because the next line reads the first message.
        ASSERT_EQ(errors.Messages.size(), 1);
        EXPECT_TRUE(errors.Messages[0].contains("Nothing was pasted")) << errors.Messages[0].toStdString();
        EXPECT_EQ(Body(), before);
        EXPECT_EQ(QApplication::clipboard()->text(), tc.clip);
        EXPECT_EQ(changed.count(), 0);
    }
    Shot(&w.widget, "stringgrid_paste_refused");
}

TEST_F(StringGridTest, RowsFitTheirTextAndAddRowGrows) {
    const int plain = grid->rowHeight(2);
    grid->SetCells(1, 2, "first line\nsecond line\nthird line");
    grid->AutoSizeRows();
    EXPECT_GT(grid->rowHeight(2), 2 * plain);
    grid->AddRow();
    EXPECT_EQ(grid->RowCount(), 5);
    // The new row must be in view for the click to reach it.
    grid->scrollToBottom();
    Click(1, 4);
    Type("new");
    Enter();
    EXPECT_EQ(grid->Cells(1, 4), "new");
    grid->SetRowCharsets(1, 238); // no effect on Unicode text
    EXPECT_EQ(grid->Cells(0, 1), "1");
    Shot(&w.widget, "stringgrid_row_heights");
}

TEST_F(StringGridTest, TextFormRoundTripsAwkwardCells) {
    grid->SetCells(1, 1, "tab\there");
    grid->SetCells(2, 1, "two\nlines");
    // Holds a real backslash followed by the letter t, which must not come back as a tab.
    grid->SetCells(3, 1, "back\\slash \\t");
    grid->SetCells(1, 3, QStringLiteral("\u00e9t\u00e9"));
    const QString text = grid->SaveToText();
    // The line break inside cell (2, 1) must be written some other way, or the count would exceed
    // four.
    EXPECT_EQ(text.count(u'\n'), 4); // one line per row
    TkvAdvStringGrid copy;
    // Starts with one row, so the four rows found later must come from the loading.
    copy.SetRowCount(1);
    copy.LoadFromText(text);
    ASSERT_EQ(copy.RowCount(), 4);
    ASSERT_EQ(copy.ColCount(), 4);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(copy.Cells(c, r), grid->Cells(c, r)) << c << "," << r;
}

} // namespace
