// A record view wider than its window, scrolled sideways as a user meets it: it opens on its
// first columns, and the keys that move the focus to a column out of sight scroll just enough
// to show it, as a spreadsheet does.
#include "GridTestSupport.h"

#include "platform/grid/RecordView.h"

#include <gtest/gtest.h>
#include <QScrollBar>
#include <QTest>

using namespace kvgrid;

namespace {

// Where the focused column stands after the keys.
enum class Shown {
    AtStart,   // not scrolled at all
    LeftEdge,  // its left edge at the data area's left edge
    RightEdge, // its right edge at the view's right edge
};

struct Case {
    const char* what;
    const char* focusBeforeShown; // the column focused while the view is built; nullptr: none
    QList<Qt::Key> keys;
    int idWidth, nameWidth; // the ID and Name columns' widths; the others are 180 px
    const char* focused;
    Shown shown;
};

TEST(RecordViewSideways, OpensOnItsFirstColumnsAndScrollsJustEnoughToTheFocusedColumn) {
    const Case cases[] = {
        {"opened on its first column", "ID", {}, 180, 180, "ID", Shown::AtStart},
        {"opened on a first column wider than the view", "ID", {}, 700, 180, "ID", Shown::AtStart},
        {"opened on a column out of sight", "Qty", {}, 180, 180, "Qty", Shown::RightEdge},
        {"Right to the first column out of sight",
         "ID",
         {Qt::Key_Right, Qt::Key_Right},
         180,
         180,
         "Name",
         Shown::RightEdge},
        {"End to the last column", "ID", {Qt::Key_End}, 180, 180, "FS__", Shown::RightEdge},
        {"End, then Home back to the first",
         "ID",
         {Qt::Key_End, Qt::Key_Home},
         180,
         180,
         "ID",
         Shown::AtStart},
        {"End, then Left to a column half in sight",
         "ID",
         {Qt::Key_End, Qt::Key_Left, Qt::Key_Left},
         180,
         180,
         "Qty",
         Shown::LeftEdge},
        {"Right to a column wider than the view",
         "ID",
         {Qt::Key_Right, Qt::Key_Right},
         180,
         700,
         "Name",
         Shown::LeftEdge},
        {"Tab past a column wider than the view",
         "ID",
         {Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Tab},
         180,
         700,
         "Qty",
         Shown::RightEdge},
    };
    gridtest::PartsDatabase db;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<kvdata::DataSet> ds = db.dataSet();
        ds->open();
        kvdata::DataSetModel model(ds.get());
        RecordView view;
        view.setModel(&model);
        view.createAllColumns();
        for (int i = 0; i < view.columnCount(); ++i)
            view.column(i)->setWidth(180);
        view.columnByFieldName(QStringLiteral("Name"))->setWidth(c.nameWidth);
        view.columnByFieldName(QStringLiteral("ID"))->setWidth(c.idWidth);
        // As a form builds its grid: the focus goes to a column before the window shows.
        view.setFocusedColumn(view.columnByFieldName(QString::fromLatin1(c.focusBeforeShown)));
        view.resize(480, 260);
        view.show();
        QApplication::setActiveWindow(&view);
        view.setFocus();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        for (Qt::Key key : c.keys)
            QTest::keyClick(&view, key);
        QApplication::processEvents();

        GridColumn* focused = view.focusedColumn();
        ASSERT_NE(focused, nullptr);
        EXPECT_EQ(focused->fieldName(), QString::fromLatin1(c.focused));
        QScrollBar* h = view.horizontalScrollBar();
        ASSERT_GT(h->maximum(), 0) << "the columns are wider than the view";
        const int dataLeft = view.cellRect(0, view.column(0)).left() + h->value();
        const QRect cell = view.cellRect(0, focused);
        switch (c.shown) {
        case Shown::AtStart:
            EXPECT_EQ(h->value(), 0);
            break;
        case Shown::LeftEdge:
            EXPECT_EQ(cell.left(), dataLeft);
            break;
        case Shown::RightEdge:
            EXPECT_EQ(cell.right(), view.viewport()->width() - 1);
            EXPECT_GE(cell.left(), dataLeft);
            break;
        }
        gridtest::screenshot(view, "platform/grid",
                             QStringLiteral("record_view_sideways_%1").arg(&c - cases));
    }
}

} // namespace
