// The radio group picked by mouse, its values, and its flags that only hide.
#include "KitTestSupport.h"

#include "controls/editors/kvEditorRegistry.h"
#include "controls/editors/kvRadioEdit.h"

using namespace kv;
using namespace kvtest;

namespace {

// Clicks the marks of a radio group and checks that the checked button, EditValue, ItemIndex and
// caption agree. An item's value comes from Values when that list is filled, and is otherwise the
// item's index. The last test looks the kind up in the registry by its properties class.
TEST(RadioGroup, AClickPicksTheItemsValueAndReadOnlyKeepsThePick) {
    Window w;
    auto* group = w.Add(new TkvRadioGroup(&w.widget));
    group->SetCaption("Priority");
    group->RadioProperties()->Items = {"Low", "Normal", "High"};
    group->RadioProperties()->Values = {"L", "N", "H"};
    // Items and Values are assigned as plain fields, so the signal is emitted by hand to tell the
    // group about them.
    emit group->RadioProperties()->PropertiesChanged();
    group->SetEditValue("N");
    w.Show();
    ASSERT_TRUE(group->Button(1));
    EXPECT_TRUE(group->Button(1)->isChecked());
    ClickMark(group->Button(2));
    // The button at index 2 stands for Values[2], "H", while the caption comes from Items[2],
    // "High".
    EXPECT_EQ(group->EditValue(), QVariant("H"));
    EXPECT_EQ(group->ItemIndex(), 2);
    EXPECT_EQ(group->KitCaption(), "High");
    Shot(&w.widget, "radiogroup_high");
    group->SetAccess(afVisible | afReadOnly);
    ClickMark(group->Button(0));
    EXPECT_EQ(group->EditValue(), QVariant("H"));
    EXPECT_TRUE(group->Button(2)->isChecked());
    EXPECT_FALSE(group->Button(0)->isChecked());
    // A value of no item leaves every button clear.
    group->SetEditValue("X");
    EXPECT_EQ(group->ItemIndex(), -1);
    EXPECT_FALSE(group->Button(2)->isChecked());
    group->SetAccess(0);
    EXPECT_FALSE(group->isVisible());
}

TEST(RadioGroup, WithoutValuesTheIndexIsTheValueAndColumnsSplitTheItems) {
    Window w;
    auto* group = w.Add(new TkvRadioGroup(&w.widget));
    group->RadioProperties()->Items = {"A", "B", "C", "D"};
    group->RadioProperties()->Columns = 2;
    emit group->RadioProperties()->PropertiesChanged();
    w.Show();
    ClickMark(group->Button(3));
    EXPECT_EQ(group->EditValue(), QVariant(3));
    // Items run down each column: A and B on the left, C and D on the right. Filled row by row, C
    // would sit under A, to the left of B.
    EXPECT_GT(group->Button(2)->x(), group->Button(1)->x()); // C opens the second column
    Shot(&w.widget, "radiogroup_columns");
}

TEST(RadioGroup, KnownByItsPropertiesClassWithoutARegisteredName) {
    auto& registry = TkvEditorRegistry::Instance();
    ASSERT_TRUE(registry.Find("TkvRadioGroupProperties"));
    // The kind can be found by class name yet is missing from the listed names, whatever their
    // case.
    EXPECT_FALSE(registry.RegisteredNames().contains("kvRadioGroup", Qt::CaseInsensitive));
}

} // namespace
