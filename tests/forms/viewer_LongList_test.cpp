// A long list in a viewer worked on as its user does: Ctrl+End reads the last rows by the reverse
// order (not every row) under a busy cursor, moving up from there reads the rows before them in
// windows, and Ctrl+Home the first ones again; the header menu filters in the database, and
// Ctrl+End then reads the filtered list's end; a header click sorts in the database and reads the
// sorted list in windows as the user moves down.
#include "tests/forms/viewer_ViewerFixture.h"

#include "controls/grid/kvGridTableView.h"
#include "core/interfaces/kvDataInterfaces.h"
#include "data/mssql/kvSQLMonitor.h"
#include "forms/gridtools/kvGridMenus.h"
#include "forms/gridtools/kvGridSetup.h"
#include "platform/data/DataSet.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QMenu>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>

using namespace kv;

namespace {

constexpr int kRows = 5000;

class LongList : public kvtest::ViewerFixture {
protected:
    void SetUp() override {
        ViewerFixture::SetUp();
        // Numbers that run against the keys, so the list's order is not the table's.
        Exec(QStringLiteral("CREATE TABLE Big (bgID int NOT NULL PRIMARY KEY, bgNo varchar(20), bgQty int)"));
        for (int first = 1; first <= kRows; first += 500) {
            QStringList rows;
            for (int i = first; i < first + 500; ++i)
                rows << QStringLiteral("(%1,'N%2',%3)")
                            .arg(i)
                            .arg(kRows + 1 - i, 5, 10, QLatin1Char('0'))
                            .arg(i % 7);
            Exec(QStringLiteral("INSERT INTO Big (bgID,bgNo,bgQty) VALUES ") + rows.join(u','));
        }
        const QString form = AddForm(QStringLiteral("vwBig"), 3);
        AddFormRight(form, true);
        AddLevel(form, QString(), QStringLiteral("Big"), 1,
                 AddStatement(QStringLiteral("SELECT B.bgID,B.bgNo,B.bgQty FROM Big B ORDER BY B.bgNo"),
                              QStringLiteral("bgID")));
        viewer = Open(QStringLiteral("vwBig"));
        ASSERT_NE(viewer, nullptr);
        viewer->parentWidget()->show();
        view = viewer->RootLevel()->View;
        ds = viewer->RootLevel()->DataSet.get();
        view->setFocus();
        QApplication::processEvents();
    }
    QString Cell(int ARow, const char* AField) {
        return view->cellText(ARow, view->GetColumnByFieldName(QString::fromLatin1(AField)));
    }
    QString Focused(const char* AField) { return Cell(view->focusedRow(), AField); }
    void Shot(const QString& AName) {
        QTest::qWait(20);
        Screenshot(viewer->parentWidget(), AName);
    }

    TkvViewer* viewer = nullptr;
    TkvGridDBTableView* view = nullptr;
    kvdata::DataSet* ds = nullptr;
};

TEST_F(LongList, CtrlEndReadsTheLastRowsByTheReverseOrderAndCtrlHomeTheFirstAgain) {
    ASSERT_LT(ds->recordCount(), kRows);
    // The cursor while the rows are read: the view hears of its new row inside the read.
    QList<Qt::CursorShape> cursors;
    QObject::connect(view, &kvgrid::RecordView::focusedRowChanged, view, [&] {
        cursors << (QApplication::overrideCursor() ? QApplication::overrideCursor()->shape()
                                                   : Qt::ArrowCursor);
    });
    const struct {
        int key;
        const char* number; // of the focused row
        bool tail;          // the rows read are the list's last ones
    } steps[] = {
        {Qt::Key_End, "N05000", true},
        {Qt::Key_Home, "N00001", false},
        {Qt::Key_End, "N05000", true},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.number);
        cursors.clear();
        QTest::keyClick(view, Qt::Key(s.key), Qt::ControlModifier);
        EXPECT_EQ(Focused("bgNo"), QLatin1String(s.number));
        EXPECT_EQ(view->selectedRows(), QList<int>{view->focusedRow()});
        EXPECT_LE(ds->recordCount(), ListTailRows);
        EXPECT_EQ(AsDEO(ds)->GetSQLObject()->IsTailOpen(), s.tail);
        if (s.tail) {
            EXPECT_TRUE(cursors.contains(Qt::WaitCursor));
        }
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        Shot(QStringLiteral("long_list_ctrl_") + (s.tail ? QStringLiteral("end") : QStringLiteral("home")));
    }
    // The tail is the list's end in its own order: the rows above the last one come before it.
    const int last = view->focusedRow();
    EXPECT_EQ(last, ds->recordCount() - 1);
    EXPECT_EQ(Cell(last - 1, "bgNo"), QStringLiteral("N04999"));
    // Up from the last row moves through the tail; Ctrl+Home then starts the list again.
    QTest::keyClick(view, Qt::Key_Up);
    EXPECT_EQ(Focused("bgNo"), QStringLiteral("N04999"));
    QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(Focused("bgNo"), QStringLiteral("N00001"));
    EXPECT_FALSE(AsDEO(ds)->GetSQLObject()->IsTailOpen());
    EXPECT_TRUE(prompts.isEmpty()) << prompts.join(u'|').toStdString();
}

// From the tail the user goes back up: past its first row the rows before it are read, one
// window more by the reverse order, and the focused record and the rows in sight stay; at the
// list's start nothing more is read.
TEST_F(LongList, UpFromTheTailReadsTheRowsBeforeItInWindows) {
    QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
    ASSERT_TRUE(AsDEO(ds)->GetSQLObject()->IsTailOpen());
    ASSERT_EQ(ds->recordCount(), ListTailRows);
    auto number = [](int AN) { return QStringLiteral("N%1").arg(AN, 5, 10, QLatin1Char('0')); };
    auto expectContiguous = [&] {
        const int first = kRows - ds->recordCount() + 1;
        for (int row : {0, 1, ds->recordCount() / 2, ds->recordCount() - 1})
            EXPECT_EQ(Cell(row, "bgNo"), number(first + row)) << row;
    };

    // Page up until the tail's first row is passed: the focus goes on one page above it.
    const int page = view->visibleRowCount();
    int presses = 0;
    QString before = Focused("bgNo");
    while (ds->recordCount() == ListTailRows && presses++ < ListTailRows) {
        before = Focused("bgNo");
        QTest::keyClick(view, Qt::Key_PageUp);
    }
    ASSERT_EQ(ds->recordCount(), 2 * ListTailRows);
    EXPECT_TRUE(AsDEO(ds)->GetSQLObject()->IsTailOpen());
    EXPECT_EQ(Focused("bgNo"), number(before.mid(1).toInt() - page));
    expectContiguous();
    Shot(QStringLiteral("long_list_tail_page_up"));

    // The scroll bar pulled to its top: the next window, the same rows still in sight.
    QScrollBar* bar = view->verticalScrollBar();
    const QString focused = Focused("bgNo");
    bar->triggerAction(QAbstractSlider::SliderToMinimum);
    QApplication::processEvents();
    ASSERT_EQ(ds->recordCount(), 3 * ListTailRows);
    EXPECT_EQ(Focused("bgNo"), focused);
    EXPECT_EQ(bar->value(), ListTailRows);
    expectContiguous();

    // Up on the first row held, down to the list's start, where nothing more comes.
    while (ds->recordCount() < kRows) {
        const int held = ds->recordCount();
        bar->triggerAction(QAbstractSlider::SliderToMinimum);
        QApplication::processEvents();
        ASSERT_GT(ds->recordCount(), held);
    }
    expectContiguous();
    EXPECT_EQ(Cell(0, "bgNo"), number(1));
    QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(Focused("bgNo"), number(1));
    EXPECT_FALSE(AsDEO(ds)->GetSQLObject()->IsTailOpen());
    // Up on the list's first row reads nothing and stays.
    int opens = 0;
    ds->beforeOpen = [&](kvdata::DataSet&) { ++opens; };
    QTest::keyClick(view, Qt::Key_Up);
    EXPECT_EQ(opens, 0);
    EXPECT_EQ(Focused("bgNo"), number(1));
    ds->beforeOpen = nullptr;
    EXPECT_LT(ds->recordCount(), kRows) << "the head is read in windows again";
    EXPECT_TRUE(prompts.isEmpty()) << prompts.join(u'|').toStdString();
}

TEST_F(LongList, TheHeaderMenuFiltersInTheDatabaseAndCtrlEndFindsTheFilteredEnd) {
    kvgrid::GridColumn* qty = view->GetColumnByFieldName(QStringLiteral("bgQty"));
    ASSERT_NE(qty, nullptr);
    const QString value = Cell(0, "bgQty");
    // Filter by the cell of the first row: only such rows, read from the database.
    QTest::mouseClick(view->viewport(), Qt::RightButton, {}, view->cellRect(0, qty).center());
    QApplication::processEvents();
    QMenu* menu = CurrentGridMenu();
    ASSERT_NE(menu, nullptr);
    QAction* byCell = nullptr;
    for (QAction* a : menu->actions())
        if (a->text() == QStringLiteral("Filter by cell")) byCell = a;
    ASSERT_NE(byCell, nullptr);
    ASSERT_TRUE(byCell->isEnabled());
    menu->close();
    byCell->trigger();
    QApplication::processEvents();
    ASSERT_GT(view->rowCount(), 0);
    for (int r = 0; r < view->rowCount(); ++r)
        ASSERT_EQ(Cell(r, "bgQty"), value) << r;
    EXPECT_LT(ds->recordCount(), kRows / 7 + 1);
    Shot(QStringLiteral("long_list_filtered"));
    // Ctrl+End in the filtered list: its last row, the filter kept.
    QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
    EXPECT_TRUE(AsDEO(ds)->GetSQLObject()->IsTailOpen());
    EXPECT_EQ(Focused("bgQty"), value);
    // The highest number among those rows: that of the lowest key with this quantity.
    const int key = value.toInt() == 0 ? 7 : value.toInt();
    EXPECT_EQ(Focused("bgNo"), QStringLiteral("N%1").arg(kRows + 1 - key, 5, 10, QLatin1Char('0')));
    for (int r = 0; r < view->rowCount(); ++r)
        ASSERT_EQ(Cell(r, "bgQty"), value) << r;
    EXPECT_TRUE(prompts.isEmpty()) << prompts.join(u'|').toStdString();
}

// Sorting by a column without an index: the database orders the rows for the first window only
// (a TOP it can keep while it reads) under the busy cursor; moving down past a window's end asks
// for the next, twice as long, and the rows come in one order, without a gap or a repeat,
// although most of them are equal in the sorted column.
TEST_F(LongList, AHeaderClickSortsInWindowsThatFollowTheUserDown) {
    struct Sent {
        QString statement;
        bool busy;
    };
    QList<Sent> sent;
    SQLMonitors::Add(this, [&](const TkvSQLMonitorEvent& AEvent) {
        if (!AEvent.Statement.contains(QStringLiteral("FROM Big"))) return;
        const QCursor* cursor = QApplication::overrideCursor();
        sent << Sent{AEvent.Statement, cursor && cursor->shape() == Qt::WaitCursor};
    });
    kvgrid::GridColumn* qty = view->GetColumnByFieldName(QStringLiteral("bgQty"));
    ASSERT_NE(qty, nullptr);
    const QRect cell = view->cellRect(0, qty);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(cell.center().x(), cell.top() / 2));
    QApplication::processEvents();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_TRUE(sent[0].statement.contains(QStringLiteral("TOP 256"))) << sent[0].statement.toStdString();
    EXPECT_TRUE(sent[0].busy);
    EXPECT_LE(ds->recordCount(), 256);
    EXPECT_EQ(Cell(0, "bgQty"), QStringLiteral("0"));
    Shot(QStringLiteral("long_list_sorted"));

    // Down a page at a time past the third window's end.
    view->setFocus();
    for (int i = 0; i < 400 && view->focusedRow() < 1100; ++i)
        QTest::keyClick(view, Qt::Key_PageDown);
    ASSERT_GE(view->focusedRow(), 1100);
    Shot(QStringLiteral("long_list_sorted_further_down"));
    SQLMonitors::Remove(this);
    QStringList tops;
    for (const Sent& s : sent) {
        tops << QRegularExpression(QStringLiteral("TOP \\d+")).match(s.statement).captured();
        EXPECT_TRUE(s.busy) << s.statement.toStdString();
    }
    EXPECT_EQ(tops, QStringList({"TOP 256", "TOP 512", "TOP 1024", "TOP 2048"}).mid(0, tops.size()));
    EXPECT_GE(tops.size(), 4);
    EXPECT_LT(ds->recordCount(), kRows);
    // The rows so far: by quantity, then by key (rows of equal quantity in the order of their key).
    QList<int> keys;
    for (int q = 0; q < 7; ++q)
        for (int id = 1; id <= kRows; ++id)
            if (id % 7 == q) keys << id;
    const int rows = view->rowCount();
    ASSERT_GE(rows, 1100);
    for (int r = 0; r < rows; ++r) {
        ASSERT_EQ(Cell(r, "bgID"), QString::number(keys[r])) << r;
        ASSERT_EQ(Cell(r, "bgQty"), QString::number(keys[r] % 7)) << r;
    }
    EXPECT_TRUE(prompts.isEmpty()) << prompts.join(u'|').toStdString();
}

} // namespace
