// A long list in a viewer worked on as its user does: Ctrl+End reads the last rows by the reverse
// order (not every row) under a busy cursor and Ctrl+Home the first ones again; the header menu
// filters in the database, and Ctrl+End then reads the filtered list's end.
#include "tests/forms/viewer_ViewerFixture.h"

#include "controls/grid/kvGridTableView.h"
#include "core/interfaces/kvDataInterfaces.h"
#include "forms/gridtools/kvGridMenus.h"
#include "forms/gridtools/kvGridSetup.h"
#include "platform/data/DataSet.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QMenu>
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

} // namespace
