// The stand-alone progress bar: its position painted as a share of its scale, flags hiding it.
#include "KitTestSupport.h"

#include "controls/editors/kvEditorRegistry.h"
#include "controls/editors/kvProgressBarControl.h"

using namespace kv;
using namespace kvtest;

namespace {

// Reads pixels from a grabbed progress bar to check that the fill matches the position's share of
// the scale, and asks the editor registry for the bar that cells use.
TEST(ProgressBar, PositionFillsItsShareOfTheScaleAndFlagsOnlyHide) {
    Window w;
    auto* bar = w.Add(new TkvProgressBar(&w.widget));
    bar->BarProperties()->Min = 0;
    bar->BarProperties()->Max = 200;
    bar->SetPosition(50);
    w.Show(300);
    QApplication::processEvents();
    EXPECT_EQ(bar->KitCaption(), "25%");
    EXPECT_FALSE(bar->CanModify());
    const QImage image = bar->grab().toImage();
    const QColor fill = bar->BarProperties()->BeginColor;
    const int y = image.height() / 2;
    // Position 50 on a scale of 0 to 200 fills 25% of the width, so the point at 10% has the fill
    // colour and the one at 80% does not.
    EXPECT_EQ(image.pixelColor(int(image.width() * 0.1), y), fill);
    EXPECT_NE(image.pixelColor(int(image.width() * 0.8), y), fill);
    Shot(&w.widget, "progressbar_quarter");
    bar->SetAccess(afVisible | afReadOnly | afStyled);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->grab().toImage().pixelColor(int(image.width() * 0.1), y), fill); // no grey look
    bar->SetAccess(0);
    EXPECT_FALSE(bar->isVisible());
    // Without afVisible in the access flags, even a direct setVisible(true) does not bring the bar
    // back.
    bar->setVisible(true);
    EXPECT_FALSE(bar->isVisible());
}

TEST(ProgressBar, CellsEditWithTheProgressBarItself) {
    const TkvEditorKind* kind = TkvEditorRegistry::Instance().Find("kvProgressBar");
    ASSERT_TRUE(kind);
    // The editor is created without a parent, so the smart pointer is its only owner.
    std::unique_ptr<TkvCustomEdit> editor(kind->CreateEditor(nullptr));
    EXPECT_TRUE(qobject_cast<TkvProgressBar*>(editor.get()));
}

} // namespace
