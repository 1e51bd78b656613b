// The spin editor stepped by keys and its spin buttons, within its bounds.
#include "KitTestSupport.h"

#include "controls/editors/kvEditorRegistry.h"
#include "controls/editors/kvSpinEdit.h"

#include <QLineEdit>
#include <QToolButton>

using namespace kv;
using namespace kvtest;

namespace {

// Steps a spin editor by arrow keys, page keys and its two buttons, and checks the value and the
// shown text after the steps. Steps start from the text as typed and stop at the bounds, whereas
// typed text is brought within them only on leaving the editor. Further tests cover fractional
// steps, the read-only state and the registry entry.
TEST(SpinEdit, KeysAndButtonsStepTheValueWithinTheBounds) {
    // The locale is fixed because the tests type and compare numbers with a decimal point.
    LocaleScope locale("en_US");
    Window w;
    auto* spin = w.Add(new TkvSpinEdit(&w.widget));
    spin->SpinProperties()->SetMinValue(0);
    spin->SpinProperties()->SetMaxValue(25);
    w.Show();
    spin->setFocus();
    QApplication::processEvents();
    QTest::keyClicks(spin->LineEdit(), "7");
    QTest::keyClick(spin->LineEdit(), Qt::Key_Up); // from the typed 7
    EXPECT_EQ(spin->EditValue(), QVariant(qlonglong(8)));
    EXPECT_EQ(spin->LineEdit()->text(), "8");
    // A page key moves by ten: 8 becomes 18, and the next press would give 28 but stops at 25.
    QTest::keyClick(spin->LineEdit(), Qt::Key_PageUp);
    EXPECT_EQ(spin->LineEdit()->text(), "18");
    QTest::keyClick(spin->LineEdit(), Qt::Key_PageUp); // 28 is above the bound
    EXPECT_EQ(spin->EditValue(), QVariant(qlonglong(25)));
    Shot(&w.widget, "spinedit_at_max");
    auto* down = spin->findChild<QToolButton*>("Button1");
    ASSERT_TRUE(down);
    QTest::mouseClick(down, Qt::LeftButton);
    QTest::mouseClick(down, Qt::LeftButton);
    // Button1 steps down, so two clicks take 25 to 23.
    EXPECT_EQ(spin->EditValue(), QVariant(qlonglong(23)));
    QTest::keyClick(spin->LineEdit(), Qt::Key_PageDown);
    QTest::keyClick(spin->LineEdit(), Qt::Key_PageDown);
    QTest::keyClick(spin->LineEdit(), Qt::Key_PageDown);
    // Three page steps go 23, 13, 3 and then stop at 0 instead of reaching -7.
    EXPECT_EQ(spin->EditValue(), QVariant(qlonglong(0)));
    // Whole numbers: the decimal key is refused.
    spin->LineEdit()->selectAll();
    QTest::keyClicks(spin->LineEdit(), "4.5");
    // Only the point is dropped, so the digits join to 45. That is above the maximum of 25, but it
    // stays in the editor until it is left.
    EXPECT_EQ(spin->LineEdit()->text(), "45");
    w.Leave();
    EXPECT_EQ(spin->EditValue(), QVariant(qlonglong(25))); // typed 45, kept within the bounds
    Shot(&w.widget, "spinedit_left");
}

TEST(SpinEdit, FloatValuesStepByTheirIncrementAndReadOnlyRefusesSteps) {
    LocaleScope locale("en_US");
    Window w;
    auto* spin = w.Add(new TkvSpinEdit(&w.widget));
    spin->SpinProperties()->SetValueType(TkvSpinEditProperties::vtFloat);
    spin->SpinProperties()->Increment = 0.25;
    spin->SetEditValue(1.5);
    w.Show();
    spin->setFocus();
    QApplication::processEvents();
    QTest::keyClick(spin->LineEdit(), Qt::Key_Down);
    // One step down takes 1.5 to 1.25 by the increment of 0.25.
    EXPECT_DOUBLE_EQ(spin->EditValue().toDouble(), 1.25);
    EXPECT_EQ(spin->LineEdit()->text(), "1.25");
    Shot(&w.widget, "spinedit_float");
    spin->SetAccess(afVisible | afReadOnly);
    QTest::keyClick(spin->LineEdit(), Qt::Key_Up);
    // Button0 steps up. Neither it nor the Up key may move a read-only value.
    QTest::mouseClick(spin->findChild<QToolButton*>("Button0"), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(spin->EditValue().toDouble(), 1.25);
}

TEST(SpinEdit, RegisteredUnderItsKitName) {
    const TkvEditorKind* kind = TkvEditorRegistry::Instance().Find("kvSpinEdit");
    ASSERT_TRUE(kind);
    EXPECT_EQ(kind->PropertiesClassName, "TkvSpinEditProperties");
    std::unique_ptr<TkvCustomEdit> editor(kind->CreateEditor(nullptr));
    EXPECT_TRUE(qobject_cast<TkvSpinEdit*>(editor.get()));
}

} // namespace
