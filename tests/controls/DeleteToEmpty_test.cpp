// Bound editors of several kinds while their dataset loses its rows one by one, becomes
// empty, gets a new record and has it cancelled: they always show the current record, and
// empty editors once no record is left.
#include "KitTestSupport.h"

#include "controls/editors/kvBlobEdit.h"
#include "controls/editors/kvCheckEdit.h"
#include "controls/editors/kvComboEdit.h"
#include "controls/editors/kvDateEdit.h"
#include "controls/editors/kvLookupComboEdit.h"
#include "controls/editors/kvMaskEdit.h"
#include "controls/editors/kvNumberEdit.h"

#include <QLineEdit>

using namespace kv;
using namespace kvtest;

namespace {

struct BoundForm {
    explicit BoundForm(MemoryTable& ATable, MemoryTable& AKinds) {
        title = w.Add(new TkvDBMaskEdit);
        title->SetDataBinding(&ATable.source, "Title");
        qty = w.Add(new TkvDBNumberEdit);
        qty->SetDataBinding(&ATable.source, "Qty");
        done = w.Add(new TkvDBCheckBox);
        done->SetDataBinding(&ATable.source, "Done");
        due = w.Add(new TkvDBDateEdit);
        due->SetDataBinding(&ATable.source, "Due");
        note = w.Add(new TkvDBMemo);
        note->SetDataBinding(&ATable.source, "Note");
        kind = w.Add(new TkvDBLookupComboBox);
        kind->LookupProperties()->SetListSource(&AKinds.source);
        kind->LookupProperties()->KeyFieldNames = "ID";
        kind->LookupProperties()->ListFieldNames = "Name";
        kind->SetDataBinding(&ATable.source, "Kind");
        w.Show();
    }
    QList<TkvCustomEdit*> All() const { return {title, qty, done, due, note, kind}; }
    void ExpectEmpty() const {
        for (TkvCustomEdit* e : All())
            EXPECT_TRUE(VarIsNull(e->EditValue())) << e->metaObject()->className();
        EXPECT_EQ(title->LineEdit()->text(), "");
        EXPECT_EQ(qty->LineEdit()->text(), "");
        EXPECT_EQ(due->LineEdit()->text(), "");
        EXPECT_EQ(kind->LineEdit()->text(), "");
    }
    Window w;
    TkvDBMaskEdit* title;
    TkvDBNumberEdit* qty;
    TkvDBCheckBox* done;
    TkvDBDateEdit* due;
    TkvDBMemo* note;
    TkvDBLookupComboBox* kind;
};

TEST(BoundEditorsDeleteToEmpty, LastRowDeletedThenInsertCancelledLeavesEmptyEditors) {
    auto kinds = Kinds();
    auto table = WorkOrders();
    // A third, fully filled row, so that deleting the last row leaves one with values.
    kvdata::DataSet& ds = table->dataSet;
    ds.append();
    ds.fieldByName("ID").setValue(3);
    ds.fieldByName("Title").setValue("Gear oil");
    ds.fieldByName("Qty").setValue(4);
    ds.fieldByName("Done").setValue(true);
    ds.fieldByName("Due").setValue(QDateTime(QDate(2026, 5, 2), QTime(0, 0)));
    ds.fieldByName("Note").setValue("drain first");
    ds.fieldByName("Kind").setValue(3);
    ds.post();
    BoundForm form(*table, *kinds);
    ASSERT_EQ(ds.recNo(), 3);
    EXPECT_EQ(form.kind->LineEdit()->text(), "Gamma");

    // The last row goes: the editors follow to the one before it.
    ds.deleteRecord();
    ASSERT_EQ(ds.recordCount(), 2);
    EXPECT_EQ(ds.recNo(), 2);
    EXPECT_EQ(form.title->LineEdit()->text(), "Belt swap");
    EXPECT_TRUE(VarIsNull(form.qty->EditValue()));
    EXPECT_EQ(form.kind->LineEdit()->text(), "");
    Shot(&form.w.widget, "delete_to_empty_1_last_row_deleted");

    // Deleting the last row again, then the only one left.
    ds.deleteRecord();
    EXPECT_EQ(form.title->LineEdit()->text(), "Pump check");
    EXPECT_EQ(form.qty->LineEdit()->text(), QLocale().toString(12.5));
    EXPECT_EQ(form.kind->LineEdit()->text(), "Beta");
    ds.deleteRecord();
    ASSERT_EQ(ds.recordCount(), 0);
    EXPECT_TRUE(ds.isEmpty());
    form.ExpectEmpty();
    Shot(&form.w.widget, "delete_to_empty_2_no_rows");

    // A new record is typed into and cancelled: empty again, with nothing pending.
    ds.insert();
    form.title->LineEdit()->setFocus();
    QTest::keyClicks(form.title->LineEdit(), "Fresh");
    EXPECT_EQ(form.title->LineEdit()->text(), "Fresh");
    ds.fieldByName("Qty").setValue(7);
    EXPECT_EQ(form.qty->LineEdit()->text(), "7");
    Shot(&form.w.widget, "delete_to_empty_3_inserting");
    ds.cancel();
    EXPECT_EQ(ds.recordCount(), 0);
    form.ExpectEmpty();
    Shot(&form.w.widget, "delete_to_empty_4_insert_cancelled");

    // Delete on an inserted record cancels it, with the same outcome.
    ds.append();
    ds.fieldByName("Title").setValue("Other");
    ds.deleteRecord();
    EXPECT_EQ(ds.recordCount(), 0);
    form.ExpectEmpty();

    // The editors still work: a record typed in and posted shows.
    ds.append();
    ds.fieldByName("ID").setValue(9);
    form.title->LineEdit()->setFocus();
    QTest::keyClicks(form.title->LineEdit(), "Kept");
    form.w.Leave();
    ds.post();
    EXPECT_EQ(ds.recordCount(), 1);
    EXPECT_EQ(ds.fieldByName("Title").asString(), "Kept");
    EXPECT_EQ(form.title->LineEdit()->text(), "Kept");
}

TEST(BoundEditorsDeleteToEmpty, CancelledAppendAfterTheLastRowShowsThatRowAgain) {
    auto kinds = Kinds();
    auto table = WorkOrders();
    kvdata::DataSet& ds = table->dataSet;
    BoundForm form(*table, *kinds);
    ds.first();
    ds.append(); // goes after the last row; the cancel comes back to the first
    ds.fieldByName("Title").setValue("Temp");
    ds.cancel();
    EXPECT_EQ(ds.recNo(), 1);
    EXPECT_EQ(form.title->LineEdit()->text(), "Pump check");
    ds.last();
    ds.insert();
    ds.cancel();
    EXPECT_EQ(form.title->LineEdit()->text(), "Belt swap");
}

} // namespace
