// Number columns of a grid built from a dataset: whole-number fields take no decimals while
// floating-point fields keep two, both in what the user types and in what the cell shows.
#include "KitTestSupport.h"

#include "controls/editors/kvNumberEdit.h"
#include "controls/grid/kvGrid.h"
#include "controls/grid/kvGridColumn.h"
#include "controls/grid/kvGridTableView.h"

#include <QLineEdit>

using namespace kv;
using namespace kvtest;

namespace {

struct TypedNumber {
    const char* Field;
    const char* Keys;
    const char* Edited; // the editor's text after the keys
    const char* Shown;  // the cell's text after Enter
};

class GridNumberColumns : public ::testing::TestWithParam<TypedNumber> {};

TEST_P(GridNumberColumns, TypedKeysFollowTheFieldsDecimals) {
    LocaleScope locale("en_US");
    const TypedNumber c = GetParam();
    auto table = WorkOrders(); // Kind int, Qty float; row 1 holds neither
    Window w;
    auto* grid = w.Add(new TkvGrid(&w.widget));
    auto* view = static_cast<TkvGridDBTableView*>(grid->CreateView("DB Table"));
    view->setObjectName("grdOrdersView");
    view->SetDataSource(&table->source);
    view->CreateAllItems();
    for (const char* unused : {"Title", "Due", "Note"})
        view->GetColumnByFieldName(unused)->setVisible(false);
    // Built to edit in place, as a form that allows in-grid editing builds it (no form here).
    view->setEditing(true);
    grid->GetLevels()->SetGridView(view);
    w.Show(480);
    w.widget.resize(480, 200);
    QApplication::processEvents();

    TkvGridColumn* column = view->GetColumnByFieldName(c.Field);
    ASSERT_TRUE(column);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->cellRect(1, column).center());
    ASSERT_EQ(view->focusedColumn(), column);
    ASSERT_TRUE(view->openEditor());
    auto* editor = qobject_cast<TkvCustomNumberEdit*>(view->activeEditor());
    ASSERT_TRUE(editor);
    QTest::keyClicks(editor->LineEdit(), c.Keys);
    EXPECT_EQ(editor->LineEdit()->text(), c.Edited);
    Shot(&w.widget, QStringLiteral("gridnumber_%1_editing").arg(QString::fromLatin1(c.Field).toLower()));
    QTest::keyClick(editor->LineEdit(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(view->cellText(1, column), c.Shown);
    Shot(&w.widget, QStringLiteral("gridnumber_%1_posted").arg(QString::fromLatin1(c.Field).toLower()));
}

INSTANTIATE_TEST_SUITE_P(WholeAndDecimal, GridNumberColumns,
                         ::testing::Values(TypedNumber{"Kind", "12.5", "125", "125"},
                                           TypedNumber{"Qty", "12.5", "12.5", "12.5"},
                                           TypedNumber{"Qty", "3.14159", "3.14", "3.14"}),
                         [](const ::testing::TestParamInfo<TypedNumber>& AInfo) {
                             return std::string(AInfo.param.Field) + std::to_string(AInfo.index);
                         });

} // namespace
