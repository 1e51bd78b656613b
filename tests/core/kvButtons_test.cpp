// The framework button: access flags, glyph from hand or action, flat frame, modal result.
#include "core/ui/kvButtons.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QPainter>
#include <QTimer>

using namespace kv;

namespace {

// One colour throughout, so any pixel inside the picture can be sampled to tell which image is
// shown.
QImage SolidImage(QColor AColor, int ASize = 16) {
    QImage image(ASize, ASize, QImage::Format_ARGB32);
    image.fill(AColor);
    return image;
}

QIcon SolidIcon(QColor AColor) {
    return QIcon(QPixmap::fromImage(SolidImage(AColor)));
}

} // namespace

TEST(kvButtons, ClearedVisibleFlagKeepsTheButtonHidden) {
    QWidget parent;
    auto* button = new TkvButton(&parent);
    parent.show();
    EXPECT_TRUE(button->isVisible());
    EXPECT_EQ(button->GetAccess(), afVisible);

    // This value lacks the visible flag, so the button hides at once. The two directions differ:
    // clearing the flag hides, while setting it again just permits a later show().
    button->SetAccess(afReadOnly);
    EXPECT_FALSE(button->isVisible());
    button->show();
    EXPECT_FALSE(button->isVisible()) << "showing must not override the flags";

    button->SetAccess(afVisible);
    EXPECT_FALSE(button->isVisible()) << "setting the flag again does not show by itself";
    button->show();
    EXPECT_TRUE(button->isVisible());
    button->hide();
    EXPECT_FALSE(button->isVisible());
}

TEST(kvButtons, HandSetGlyphSurvivesAnActionWithAnIcon) {
    TkvButton button;
    // Set before the action on purpose: the action then brings its text but must leave the glyph
    // alone.
    button.SetPngImage(SolidImage(Qt::red));
    QAction action(QStringLiteral("Run"));
    action.setIcon(SolidIcon(Qt::blue));
    button.SetAction(&action);
    EXPECT_EQ(button.text(), QStringLiteral("Run"));
    EXPECT_EQ(button.PngImage().pixelColor(4, 4), QColor(Qt::red));
    EXPECT_FALSE(button.Glyph().FromAction);
    EXPECT_TRUE(button.IsPngImageStored());
}

TEST(kvButtons, GlyphFollowsTheActionUntilSetByHand) {
    TkvButton button;
    QAction noIcon(QStringLiteral("Plain"));
    button.SetAction(&noIcon);
    EXPECT_TRUE(button.PngImage().isNull()) << "an action without an image leaves the glyph empty";

    QAction action(QStringLiteral("Run"));
    action.setIcon(SolidIcon(Qt::blue));
    // The glyph is still empty and not set by hand, so the action may fill it. It is marked as
    // coming from the action and therefore not stored.
    button.SetAction(&action);
    ASSERT_FALSE(button.PngImage().isNull());
    EXPECT_EQ(button.PngImage().pixelColor(4, 4), QColor(Qt::blue));
    EXPECT_TRUE(button.Glyph().FromAction);
    EXPECT_FALSE(button.IsPngImageStored());

    action.setIcon(SolidIcon(Qt::green)); // a glyph from the action follows it
    EXPECT_EQ(button.PngImage().pixelColor(4, 4), QColor(Qt::green));
    action.setIcon(QIcon()); // an action that loses its image leaves the glyph
    EXPECT_EQ(button.PngImage().pixelColor(4, 4), QColor(Qt::green));

    // An empty image also counts as set by hand: it removes the glyph and ends its tie to the
    // action. Enabled state and clicks still follow the action, as the next steps show.
    button.SetPngImage(QImage());
    EXPECT_TRUE(button.PngImage().isNull());
    EXPECT_FALSE(button.Glyph().FromAction);

    action.setEnabled(false);
    EXPECT_FALSE(button.isEnabled());
    int triggered = 0;
    QObject::connect(&action, &QAction::triggered, [&] { ++triggered; });
    // Needed before the click, since a disabled button ignores click().
    action.setEnabled(true);
    button.click();
    EXPECT_EQ(triggered, 1);
}

TEST(kvButtons, FlatFrameAndGlyphFadeWhenDisabled) {
    TkvButton button;
    // The 16 pixel glyph centred in 80 x 26 covers x 32 to 47 and y 5 to 20, so the point (40, 13)
    // lies inside it and (40, 0) on the frame.
    button.resize(80, 26);
    button.SetPngImage(SolidImage(QColor(200, 0, 0)));

    QImage enabled = button.grab().toImage();
    EXPECT_EQ(enabled.pixelColor(0, 0).rgb(), QColor(TkvButton::FrameColor).rgb());
    EXPECT_EQ(enabled.pixelColor(40, 0).rgb(), QColor(TkvButton::FrameColor).rgb());
    EXPECT_EQ(enabled.pixelColor(40, 13).rgb(), QColor(200, 0, 0).rgb()) << "the glyph sits in the middle";

    button.setEnabled(false);
    QImage disabled = button.grab().toImage();
    EXPECT_EQ(disabled.pixelColor(0, 0).rgb(), QColor(TkvButton::DisabledFrameColor).rgb());
    const QColor glyph = disabled.pixelColor(40, 13);
    EXPECT_EQ(glyph.red(), glyph.green()) << "grey";
    EXPECT_EQ(glyph.green(), glyph.blue());
    // Grey alone would be dark: qGray of (200, 0, 0) is 68. A value above 150 needs the blend with
    // white as well.
    EXPECT_GT(glyph.red(), 150) << "faded towards the white background";
}

TEST(kvButtons, ModalResultClosesItsDialog) {
    QDialog dialog;
    auto* ok = new TkvButton(&dialog);
    ok->SetModalResult(6);
    auto* inert = new TkvButton(&dialog);
    // Queued before exec(), which blocks; the clicks run once the dialog's event loop has started.
    // The second click ends that loop, and exec() returns the button's result 6.
    QTimer::singleShot(0, [&] {
        inert->click(); // result 0: the dialog stays
        EXPECT_TRUE(dialog.isVisible());
        ok->click();
    });
    EXPECT_EQ(dialog.exec(), 6);
}
