// The calculator editor: its pop-up calculator worked by mouse and keys.
#include "KitTestSupport.h"

#include "controls/editors/kvCalcEdit.h"
#include "controls/editors/kvCalculator.h"
#include "controls/editors/kvEditorRegistry.h"

#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

using namespace kv;
using namespace kvtest;

namespace {

// One run of the engine: the characters of Keys are pressed one by one, then the display must read
// Shown.
struct Sum {
    const char* Keys;
    const char* Shown;
};

class CalcEngine : public ::testing::TestWithParam<Sum> {};

// The locale is fixed because both the keys and the expected texts use "." as the decimal point.
TEST_P(CalcEngine, KeysWorkAsAPocketCalculator) {
    LocaleScope locale("en_US");
    TkvCalculatorEngine engine;
    engine.Reset(0);
    // The text is decoded from UTF-8 first, so that the two-byte sign key arrives as one key and
    // not as two.
    for (const QChar key : QString::fromUtf8(GetParam().Keys))
        engine.Press(QString(key));
    EXPECT_EQ(engine.Display(), GetParam().Shown);
}

// A pending operation is worked out when the next one comes: 1+2*3 becomes 3*3 = 9, not 7. The
// sign key turns 5 into -5, so adding 2 gives -3. After a division by zero, C clears the error and
// 5 starts a new number.
INSTANTIATE_TEST_SUITE_P(CalcEdit, CalcEngine,
                         ::testing::Values(Sum{"12*3=", "36"}, Sum{"1+2*3=", "9"}, // left to right
                                           Sum{"7-+2=", "9"}, // the last operation counts
                                           Sum{"1.5+.25=", "1.75"}, Sum{"8/0=", "Error"}, Sum{"8/0=C5", "5"},
                                           Sum{"123<<", "1"}, Sum{"5\u00B1+2=", "-3"}));

TEST(CalcEdit, TheGlyphButtonOpensTheCalculatorAndEnterTakesItsResult) {
    LocaleScope locale("en_US");
    Window w;
    auto* calc = w.Add(new TkvCustomCalcEdit(&w.widget));
    calc->SetEditValue(12);
    w.Show();
    auto* button = calc->findChild<QToolButton*>("Button0");
    ASSERT_TRUE(button);
    EXPECT_EQ(button->width(), 18);
    EXPECT_FALSE(button->icon().isNull());
    QTest::mouseClick(button, Qt::LeftButton);
    TkvCalculator* calculator = calc->Calculator();
    ASSERT_TRUE(calculator);
    // The calculator starts from the editor's value, which is the first operand of what follows.
    EXPECT_EQ(calculator->DisplayLabel()->text(), "12");
    QTest::mouseClick(calculator->findChild<QToolButton*>("Key*"), Qt::LeftButton);
    QTest::mouseClick(calculator->findChild<QToolButton*>("Key3"), Qt::LeftButton);
    EXPECT_EQ(calculator->DisplayLabel()->text(), "3");
    Shot(calculator->window(), "calcedit_popup");
    // Return finishes the pending 12*3 without a "=" key, closes the calculator and hands over 36.
    QTest::keyClick(calculator, Qt::Key_Return);
    EXPECT_FALSE(calc->Calculator());
    EXPECT_DOUBLE_EQ(calc->EditValue().toDouble(), 36);
    w.Leave();
    EXPECT_EQ(calc->LineEdit()->text(), "36");
    Shot(&w.widget, "calcedit_result");
}

TEST(CalcEdit, EscapeLeavesTheValueAndReadOnlyDoesNotOpen) {
    LocaleScope locale("en_US");
    Window w;
    auto* calc = w.Add(new TkvCustomCalcEdit(&w.widget));
    calc->SetEditValue(5);
    w.Show();
    calc->setFocus();
    QApplication::processEvents();
    QTest::keyClick(calc->LineEdit(), Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(calc->Calculator());
    // The display shows the second operand, 4, while 5+4 is still pending; Escape then drops the
    // sum and the editor keeps 5.
    QTest::keyClicks(calc->Calculator(), "+4");
    EXPECT_EQ(calc->Calculator()->DisplayLabel()->text(), "4");
    QTest::keyClick(calc->Calculator(), Qt::Key_Escape);
    EXPECT_FALSE(calc->Calculator());
    EXPECT_DOUBLE_EQ(calc->EditValue().toDouble(), 5);
    calc->SetAccess(afVisible | afReadOnly);
    QTest::mouseClick(calc->findChild<QToolButton*>("Button0"), Qt::LeftButton);
    EXPECT_FALSE(calc->Calculator());
    // The registry finds the editor by its short name and by the class name of its properties.
    EXPECT_TRUE(TkvEditorRegistry::Instance().Find("kvCalcEdit"));
    EXPECT_TRUE(TkvEditorRegistry::Instance().Find("TkvCalcEditProperties"));
}

} // namespace
