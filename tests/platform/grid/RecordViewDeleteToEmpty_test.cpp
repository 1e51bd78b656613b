// A record view over a small dataset that loses its rows down to none, gets a new record
// and has it cancelled: the view never points at a record that is gone.
#include "GridTestSupport.h"

#include "platform/grid/RecordView.h"

#include <gtest/gtest.h>
#include <QTest>

using namespace kvgrid;
using gridtest::screenshot;

namespace {

// Drives the dataset directly and checks that the view follows through the model between them. Row
// count, focused row and cell text are compared after each stage, once pending events have run.
// The stages share one dataset and build on each other: three rows shrink to two, then none, an
// unposted row comes and goes, and a posted one stays.
TEST(RecordViewDeleteToEmpty, DeletingTheLastRowsThenCancellingAnInsertKeepsTheViewOnLiveRows) {
    using kvdata::makeColumn;
    kvdata::DataSet ds(QStringLiteral("Tasks"));
    ds.setProvider(std::make_shared<kvdata::VectorRowProvider>(
        QVector<sqlclient::ColumnInfo>{makeColumn("ID", "int", 0, "Tasks", true),
                                       makeColumn("Name", "varchar", 20, "Tasks")},
        QVector<kvdata::Row>{
            {1, QStringLiteral("Pump")}, {2, QStringLiteral("Valve")}, {3, QStringLiteral("Seal")}}));
    ds.open();
    // Locals are destroyed in reverse order, so the view goes first, then the model, then the
    // dataset it points to.
    kvdata::DataSetModel model(&ds);
    RecordView view;
    view.setModel(&model);
    view.createAllColumns();
    view.resize(320, 200);
    view.show();
    view.setFocus();
    QApplication::processEvents();
    GridColumn* name = view.columnByFieldName(QStringLiteral("Name"));

    QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier);
    // Record numbers start at 1 and view rows at 0, so record 3 is row 2. The deletes below rely
    // on the cursor standing here.
    ASSERT_EQ(ds.recNo(), 3);
    ds.deleteRecord();
    QApplication::processEvents();
    EXPECT_EQ(view.rowCount(), 2);
    EXPECT_EQ(view.focusedRow(), 1);
    EXPECT_EQ(view.cellText(view.focusedRow(), name), "Valve");
    screenshot(view, QStringLiteral("grid"), QStringLiteral("delete_to_empty_1_last_row_deleted"));

    // No events are processed between these two deletes, so the view has to catch up from two rows
    // to none.
    ds.deleteRecord();
    ds.deleteRecord();
    QApplication::processEvents();
    EXPECT_EQ(view.rowCount(), 0);
    EXPECT_EQ(view.focusedRow(), -1);
    screenshot(view, QStringLiteral("grid"), QStringLiteral("delete_to_empty_2_no_rows"));

    ds.insert();
    ds.fieldByName("Name").setValue(QStringLiteral("Fresh"));
    QApplication::processEvents();
    // The record counts as a row before it is posted.
    EXPECT_EQ(view.rowCount(), 1);
    EXPECT_EQ(view.cellText(0, name), "Fresh");
    ds.cancel();
    QApplication::processEvents();
    EXPECT_EQ(view.rowCount(), 0);
    EXPECT_EQ(view.focusedRow(), -1);
    screenshot(view, QStringLiteral("grid"), QStringLiteral("delete_to_empty_3_insert_cancelled"));

    // Keys on the empty view move nothing and read nothing.
    QTest::keyClick(&view, Qt::Key_Down);
    QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(view.focusedRow(), -1);

    ds.append();
    ds.fieldByName("ID").setValue(7);
    ds.fieldByName("Name").setValue(QStringLiteral("Kept"));
    ds.post();
    QApplication::processEvents();
    EXPECT_EQ(view.rowCount(), 1);
    EXPECT_EQ(view.focusedRow(), 0);
    EXPECT_EQ(view.cellText(0, name), "Kept");
}

} // namespace
