// A column whose editor follows each record: the column hook answers the properties per record,
// so one value column paints a check box, a date and a text, and edits each with its own editor.
#include "KitTestSupport.h"

#include "controls/editors/kvCheckEdit.h"
#include "controls/editors/kvDateEdit.h"
#include "controls/editors/kvImageComboEdit.h"
#include "controls/editors/kvMaskEdit.h"
#include "controls/grid/kvGrid.h"
#include "controls/grid/kvGridColumn.h"
#include "controls/grid/kvGridTableView.h"

#include <QLineEdit>

using namespace kv;
using namespace kvtest;

namespace {

// Parameters: Kind int (1 Boolean, 2 date, 3 text), Value varchar.
std::unique_ptr<MemoryTable> Parameters() {
    using kvdata::makeColumn;
    return std::make_unique<MemoryTable>(
        QVector<sqlclient::ColumnInfo>{makeColumn("ID", "int", 0, "P", true), makeColumn("Kind", "int"),
                                       makeColumn("Value", "varchar", 40)},
        QVector<kvdata::Row>{{1, 1, QString("True")}, {2, 2, QString("2026-03-01")}, {3, 3, QString("pump")}},
        "Params");
}

class GridRowEditors : public ::testing::Test {
protected:
    void SetUp() override {
        table = Parameters();
        grid = w.Add(new TkvGrid(&w.widget));
        view = static_cast<TkvGridDBTableView*>(grid->CreateView("DB Table"));
        view->setObjectName("grdParamsView");
        view->SetDataSource(&table->source);
        view->CreateAllItems();
        // Built to edit in place, as a form that allows in-grid editing builds it (no form here).
        view->setEditing(true);
        grid->GetLevels()->SetGridView(view);
        check.ValueChecked = "True";
        check.ValueUnchecked = "False";
        value = view->GetColumnByFieldName("Value");
        value->OnGetProperties = [this](TkvGridColumn* ASender, int ARecord) -> TkvCustomEditProperties* {
            asked << ARecord;
            EXPECT_EQ(ASender, value);
            const int kind = table->provider->rows.value(ARecord).value(1).toInt();
            return kind == 1   ? static_cast<TkvCustomEditProperties*>(&check)
                   : kind == 2 ? static_cast<TkvCustomEditProperties*>(&date)
                               : nullptr;
        };
        w.Show(420);
        w.widget.resize(420, 200);
        QApplication::processEvents();
    }
    // Whether the left quarter of the value cell of ARow holds pixels other than its background.
    bool InkAtLeft(int ARow) {
        const QRect cell = view->cellRect(ARow, value);
        const QImage image = view->viewport()->grab(cell).toImage();
        const int background = qGray(image.pixel(2, 2));
        for (int x = 2; x < image.width() / 4; ++x)
            for (int y = 2; y < image.height() - 2; ++y)
                if (qAbs(qGray(image.pixel(x, y)) - background) > 80) return true;
        return false;
    }
    TkvCustomEdit* Edit(int ARow) {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->cellRect(ARow, value).center());
        EXPECT_EQ(view->focusedColumn(), value);
        EXPECT_TRUE(view->openEditor());
        return qobject_cast<TkvCustomEdit*>(view->activeEditor());
    }
    Window w;
    std::unique_ptr<MemoryTable> table;
    TkvGrid* grid = nullptr;
    TkvGridDBTableView* view = nullptr;
    TkvGridColumn* value = nullptr;
    TkvCheckBoxProperties check;
    TkvDateEditProperties date;
    QList<int> asked;
};

TEST_F(GridRowEditors, EachRecordPaintsAndEditsWithTheEditorItsHookChooses) {
    // The check-box row paints a centred box and no text at the left; the text row its text there.
    EXPECT_FALSE(InkAtLeft(0));
    EXPECT_TRUE(InkAtLeft(2));
    EXPECT_TRUE(asked.contains(0) && asked.contains(1) && asked.contains(2));
    Shot(&w.widget, "gridroweditors_cells");

    TkvCustomEdit* first = Edit(0);
    ASSERT_TRUE(first);
    EXPECT_TRUE(qobject_cast<TkvCustomCheckBox*>(first));
    EXPECT_EQ(first->ActiveProperties(), &check);
    QTest::keyClick(view->activeEditor(), Qt::Key_Escape);

    TkvCustomEdit* second = Edit(1);
    ASSERT_TRUE(second);
    EXPECT_TRUE(qobject_cast<TkvCustomDateEdit*>(second));
    QTest::keyClick(view->activeEditor(), Qt::Key_Escape);

    // Without an answer the column's own properties edit the cell.
    TkvCustomEdit* third = Edit(2);
    ASSERT_TRUE(third);
    EXPECT_TRUE(qobject_cast<TkvCustomMaskEdit*>(third));
    EXPECT_EQ(third->ActiveProperties(), value->ActiveProperties());
    auto* line = third->findChild<QLineEdit*>();
    ASSERT_TRUE(line);
    line->selectAll();
    QTest::keyClicks(line, "valve");
    QTest::keyClick(line, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(view->cellText(2, value), "valve");
    Shot(&w.widget, "gridroweditors_edited");
}

// The tools service adds image combo items to a column the same way as to an editor.
TEST_F(GridRowEditors, AnImageComboColumnTakesItemsThroughTheToolsIntrospection) {
    TkvGridColumn* kind = view->GetColumnByFieldName("Kind");
    IkvKitIntrospect* kit = KitIntrospect(kind);
    ASSERT_TRUE(kit);
    EXPECT_FALSE(kit->KitAddImageComboItem(1, "Boolean", 0)); // a number column has no items
    kind->SetPropertiesClassName("TkvImageComboBoxProperties");
    for (const auto& [value, text] : {std::pair{1, "Boolean"}, std::pair{2, "Date"}, std::pair{3, "Text"}})
        EXPECT_TRUE(kit->KitAddImageComboItem(value, text, value * 10));
    auto* props = qobject_cast<TkvImageComboBoxProperties*>(kind->ActiveProperties());
    ASSERT_TRUE(props);
    ASSERT_EQ(props->Items.size(), 3);
    EXPECT_EQ(props->Items[2].Tag, 30);
    EXPECT_EQ(props->DisplayText(2, false), "Date");
    view->viewport()->update();
    QApplication::processEvents();
    Shot(&w.widget, "gridroweditors_imagecombo_column");
}

} // namespace
