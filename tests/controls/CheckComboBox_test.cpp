// The check combo box: items ticked in its drop-down list by click and Space, the value one
// state character per item, the text the short descriptions joined by the delimiter.
#include "KitTestSupport.h"

#include "controls/editors/kvCheckComboBox.h"

#include <QLineEdit>
#include <QListWidget>
#include <QToolButton>

using namespace kv;
using namespace kvtest;

namespace {

// Drives a shown combo through its button, list and keys, and checks the conversions behind it on
// a properties object alone. The order of AddItem fixes the positions: character i of the value is
// 1 when item i is ticked, and DisplayText and ValueFromText translate between that string and the
// joined names. List() gives null while the drop-down is closed, so a test asks for it again after
// each opening.
TEST(CheckComboBox, ClicksAndSpaceTickItemsIntoStatesShownByShortDescription) {
    Window w;
    auto* combo = w.Add(new TkvCheckComboBox(&w.widget));
    auto* props = combo->CheckComboProperties();
    props->AddItem("Pump - 12", "12");
    props->AddItem("Valve - 7", "7");
    props->AddItem("Motor - 31", "31");
    props->Delimiter = ",";
    int closed = 0;
    props->OnCloseUp = [&](QObject*) { ++closed; };
    int changes = 0;
    QObject::connect(combo, &TkvCustomEdit::EditValueChanged, [&] { ++changes; });
    w.Show();
    QTest::mouseClick(combo->findChild<QToolButton*>("Button0"), Qt::LeftButton);
    QListWidget* list = combo->List();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->item(1)->text(), "Valve - 7"); // the list shows the descriptions
    // The click lands in the middle of the row, not on its check mark, and still ticks it. One
    // tick writes the whole string: item 2 gives "001", with a 0 for both untouched items.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(2)).center());
    EXPECT_EQ(combo->EditValue(), QVariant("001"));
    // Space acts on the current row, so Home first moves it from item 2 to item 0; "001" then
    // becomes "101".
    QTest::keyClick(list, Qt::Key_Home);
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_EQ(combo->EditValue(), QVariant("101"));
    EXPECT_EQ(list->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(list->item(1)->checkState(), Qt::Unchecked);
    EXPECT_EQ(changes, 2);
    Shot(list->window(), "checkcombo_list");
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_FALSE(combo->List());
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(combo->LineEdit()->text(), "12,31");
    Shot(&w.widget, "checkcombo_closed");
    // Unticking both leaves every state clear and an empty text.
    QTest::keyClick(combo->LineEdit(), Qt::Key_F4);
    ASSERT_TRUE(combo->List());
    // No Home key here: "000" comes out only if the reopened list starts at item 0, so that Space
    // turns "101" into "001" before the click clears item 2.
    QTest::keyClick(combo->List(), Qt::Key_Space);
    QTest::mouseClick(combo->List()->viewport(), Qt::LeftButton, {},
                      combo->List()->visualItemRect(combo->List()->item(2)).center());
    // Escape closes the list like Return and does not bring back the former ticks.
    QTest::keyClick(combo->List(), Qt::Key_Escape);
    EXPECT_EQ(combo->EditValue(), QVariant("000"));
    EXPECT_EQ(combo->LineEdit()->text(), "");
    EXPECT_EQ(closed, 2);
}

struct StatesCase {
    QVariant value;
    const char* text;
};

TEST(CheckComboBox, StatesAndTextsConvertBothWays) {
    TkvCheckComboBoxProperties props;
    props.AddItem("Alpha", "A");
    // Added without a short description, so its full name stands in for it in the texts below.
    props.AddItem("Beta");
    props.AddItem("Gamma", "G");
    // A value shorter than the list reads as unticked items at its end; Null as none.
    const StatesCase cases[] = {{QVariant("010"), "Beta"},     {QVariant("1"), "A"}, {QVariant("101"), "A;G"},
                                {QVariant("111"), "A;Beta;G"}, {Null(), ""},         {QVariant("000"), ""}};
    for (const StatesCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(props.DisplayText(c.value, false), c.text);
    }
    QVariant value;
    QString error;
    // The order typed does not matter: "g" finds item 2 and "beta", after a skipped blank, item 1,
    // which gives "011".
    ASSERT_TRUE(props.ValueFromText("g; beta", value, error)); // short or full names, any case
    EXPECT_EQ(value, QVariant("011"));
    EXPECT_FALSE(props.ValueFromText("A;Zeta", value, error));
    EXPECT_TRUE(error.contains("Zeta"));
    props.EmptySelectionText = "None selected";
    EXPECT_EQ(props.DisplayText(QVariant("000"), false), "None selected");
}

TEST(CheckComboBox, ReadOnlyShowsNoListButTheCloseEventStillComes) {
    Window w;
    auto* combo = w.Add(new TkvCheckComboBox(&w.widget));
    combo->CheckComboProperties()->AddItem("A");
    int init = 0, closed = 0;
    combo->CheckComboProperties()->OnInitPopup = [&](QObject*) { ++init; };
    combo->CheckComboProperties()->OnCloseUp = [&](QObject*) { ++closed; };
    w.Show();
    combo->SetAccess(afVisible | afReadOnly);
    QTest::mouseClick(combo->findChild<QToolButton*>("Button0"), Qt::LeftButton);
    EXPECT_FALSE(combo->List());
    // Both callbacks run once for the refused opening, so a call of OnCloseUp does not prove that
    // a list was shown.
    EXPECT_EQ(init, 1);
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(VarIsClear(combo->EditValue()));
}

} // namespace
