// The status bar: parts, progress boxes, timers, lock keys, hints, clicks and owner drawing.
#include "KitTestSupport.h"

#include "controls/statusbar/kvLockKeys.h"
#include "controls/statusbar/kvStatusBar.h"

#include <QPainter>
#include <QSignalSpy>

using namespace kv;
using namespace kvtest;

namespace {

using P = TkvStatusPanel;

// Builds status bars panel by panel and checks their layout, painting, timers, key handling,
// clicks and hints. Add sets the style before the width, so a width is judged by the minimum of
// its style. Bars asked only for numbers are never shown, while those that need pixels or input
// events sit in a Window. Time is controlled by replacing Clock and calling Tick by hand, and
// repaint requests are counted through each panel's Marked signal.
TkvStatusPanel* Add(TkvStatusBar* ABar, P::TStatusPanelStyle AStyle, int AWidth,
                    const QString& AText = QString()) {
    TkvStatusPanel* panel = ABar->AddPanel();
    panel->SetStyle(AStyle);
    panel->SetWidth(AWidth);
    panel->SetText(AText);
    return panel;
}

TEST(StatusBar, PartsAreRunningSumsUpTo128) {
    TkvStatusBar bar;
    // The bar is never shown, so it is given its size here. The right edge of 999 expected below
    // follows from the width of 1000.
    bar.resize(1000, TkvStatusBar::DefaultHeight);
    Add(&bar, P::psText, 100);
    Add(&bar, P::psText, 50);
    Add(&bar, P::psText, 70);
    EXPECT_EQ(bar.PanelRect(0).left(), 0);
    EXPECT_EQ(bar.PanelRect(1).left(), 100);
    EXPECT_EQ(bar.PanelRect(2).left(), 150);
    EXPECT_EQ(bar.PanelRect(2).right(), 999); // the last reaches the right edge
    // This makes 130 panels, two more than get a part. The first 128 need 220 + 125 * 2 = 470
    // pixels, so panels 128 and 129 are empty because of the limit and not for lack of room.
    for (int i = 3; i < 130; ++i)
        Add(&bar, P::psText, 2);
    EXPECT_FALSE(bar.PanelRect(127).isEmpty());
    EXPECT_TRUE(bar.PanelRect(128).isEmpty());
    EXPECT_TRUE(bar.PanelRect(129).isEmpty());
}

TEST(StatusBar, LedPanelsAreAtLeastTwentyWide) {
    TkvStatusBar bar;
    // A led panel asked for 10 is widened to 20, while a text panel keeps its 10.
    EXPECT_EQ(Add(&bar, P::psLed, 10)->Width(), 20);
    EXPECT_EQ(Add(&bar, P::psText, 10)->Width(), 10);
}

TEST(StatusBar, ProgressSettingsAndBoxes) {
    TkvStatusBar bar;
    TkvStatusProgressBar& progress = Add(&bar, P::psProgress, 100)->ProgressBar();
    progress.SetMax(150);
    progress.SetMin(50);
    progress.SetPosition(100);
    // 100 lies halfway between 50 and 150, so half of the ten boxes are filled.
    EXPECT_EQ(progress.FilledBoxes(), 5);
    EXPECT_EQ(progress.Percent(), 50);
    progress.SetPosition(200); // outside: ignored
    EXPECT_EQ(progress.Position(), 100);
    progress.SetPosition(150);
    EXPECT_EQ(progress.FilledBoxes(), 11); // one more at Max
    // Lowering Max below the position of 150 pulls the position down with it.
    progress.SetMax(120);
    EXPECT_EQ(progress.Position(), 120);
    progress.SetBoxCount(60);
    // A count of 60 is not taken, and the bar still has ten boxes.
    EXPECT_EQ(progress.BoxCount(), 10);

    TkvStatusProgressBar copy;
    copy.Assign(progress); // the position goes first, outside the old 0..100 range: dropped
    // Position 120 does not fit 0..100, so the copy stays at 0, even below the Min of 50 it takes
    // over next. A caller who needs the position must set it again after Assign.
    EXPECT_EQ(copy.Position(), 0);
    EXPECT_EQ(copy.Min(), 50);
    EXPECT_EQ(copy.Max(), 120);
}

TEST(StatusBar, ProgressPanelPaintsItsBoxesAndPercentage) {
    Window w;
    auto* bar = w.Add(new TkvStatusBar);
    TkvStatusPanel* text = Add(bar, P::psText, 120, "Loading orders");
    TkvStatusPanel* panel = Add(bar, P::psProgress, 100);
    panel->ProgressBar().SetMax(150);
    panel->ProgressBar().SetMin(50);
    panel->ProgressBar().SetPosition(100);
    panel->ProgressBar().SetProgressColor(QColor(0, 0, 160));
    Add(bar, P::psText, 60, "ready");
    w.Show(400);
    const QImage image = bar->grab().toImage();
    const QRect part = bar->PanelRect(1);
    const int y = part.top() + 3;
    // Ten boxes share 100 pixels, so box n, counted from 0, starts 10 * n from the left and the
    // samples lie 2 pixels inside. At 50% boxes 0 to 4 are filled and box 5 is the first empty
    // one.
    EXPECT_EQ(image.pixelColor(part.left() + 2, y), QColor(0, 0, 160));          // first box
    EXPECT_EQ(image.pixelColor(part.left() + 4 * 10 + 2, y), QColor(0, 0, 160)); // fifth box
    EXPECT_NE(image.pixelColor(part.left() + 5 * 10 + 2, y), QColor(0, 0, 160)); // sixth: empty
    Shot(bar, "statusbar_progress");
    (void)text;
}

TEST(StatusBar, TimerIntervalsFollowTheDateAndTimePanels) {
    TkvStatusBar bar;
    EXPECT_EQ(bar.TimerInterval(), 0);
    TkvStatusPanel* date = Add(&bar, P::psDate, 80);
    EXPECT_EQ(bar.TimerInterval(), 1000); // lowered from the initial 1000 only
    TkvStatusPanel* time = Add(&bar, P::psTime, 80);
    TkvStatusPanel* date2 = Add(&bar, P::psDate, 80);
    bar.RemovePanel(date);
    EXPECT_EQ(bar.TimerInterval(), 1000); // a time panel remains
    bar.RemovePanel(time);
    // The interval is worked out again when a panel goes: seconds are needed only while a time
    // panel exists.
    EXPECT_EQ(bar.TimerInterval(), 100000); // only dates now
    date2->SetStyle(P::psText);
    // A change of style counts like a removal. With no date or time panel left, the interval is 0.
    EXPECT_EQ(bar.TimerInterval(), 0);
}

TEST(StatusBar, DatePanelsRepaintOnANewDayTimePanelsOnEveryTick) {
    TkvStatusBar bar;
    QDateTime now(QDate(2026, 12, 17), QTime(23, 59, 58));
    // The clock reads now by reference, so each change to it below is seen by the next Tick. It
    // starts two seconds before midnight.
    bar.Clock = [&] { return now; };
    TkvStatusPanel* date = Add(&bar, P::psDate, 80);
    TkvStatusPanel* time = Add(&bar, P::psTime, 80);
    date->SetDateFormat("yyyy-MM-dd");
    time->SetTimeFormat("HH:mm:ss");
    // The spies are attached after the formats are set, so any marks from that setup are not
    // counted.
    QSignalSpy dateMarks(date, &TkvStatusPanel::Marked);
    QSignalSpy timeMarks(time, &TkvStatusPanel::Marked);
    bar.Tick();
    now = now.addSecs(1);
    bar.Tick();
    // The first two ticks, at 23:59:58 and 23:59:59, fall on the same day: two marks for the time
    // panel and none for the date. The third tick reaches midnight and marks the date once.
    EXPECT_EQ(dateMarks.count(), 0);
    EXPECT_EQ(timeMarks.count(), 2);
    EXPECT_EQ(time->ShownText(), "23:59:59");
    now = now.addSecs(1);
    bar.Tick();
    EXPECT_EQ(dateMarks.count(), 1);
    EXPECT_EQ(date->ShownText(), "2026-12-18");
}

TEST(StatusBar, LockKeyPressRepaintsOnlyItsPanelsOncePerPress) {
    Window w;
    auto* bar = w.Add(new TkvStatusBar);
    TkvStatusPanel* caps = Add(bar, P::psCapsLock, 50);
    TkvStatusPanel* num = Add(bar, P::psNumLock, 50);
    w.Show();
    QSignalSpy capsMarks(caps, &TkvStatusPanel::Marked);
    QSignalSpy numMarks(num, &TkvStatusPanel::Marked);
    const bool before = TkvLockKeys::IsOn(TkvLockKey::CapsLock);
    // The key goes to another widget in the window, so the bar has to notice presses that are not
    // sent to it.
    QTest::keyClick(w.spare, Qt::Key_CapsLock);
    EXPECT_EQ(capsMarks.count(), 1);
    EXPECT_EQ(numMarks.count(), 0);
    QTest::keyEvent(QTest::Press, w.spare, Qt::Key_CapsLock, Qt::NoModifier);
    // The event is built by hand because its last argument marks it as an auto-repeat.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_CapsLock, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(w.spare, &repeat);
    QTest::keyEvent(QTest::Release, w.spare, Qt::Key_CapsLock, Qt::NoModifier);
    EXPECT_EQ(capsMarks.count(), 2); // the auto-repeat and the release do not count
    // The state is compared only when it comes from "toggles". The two real presses then cancel
    // out, which also shows that the repeat was not counted.
    if (QString(TkvLockKeys::Source()) == "toggles") {
        EXPECT_EQ(TkvLockKeys::IsOn(TkvLockKey::CapsLock), before); // pressed twice
    }
    EXPECT_EQ(caps->ShownText(), "CAPS");
    Shot(bar, "statusbar_lock_keys");
}

TEST(StatusBar, HintsByTypeClicksAndPanelCoordinates) {
    Window w;
    auto* bar = w.Add(new TkvStatusBar);
    bar->setToolTip("bar hint");
    TkvStatusPanel* first = Add(bar, P::psText, 100, "first");
    TkvStatusPanel* second = Add(bar, P::psText, 100, "second");
    second->HintType = P::htTextHint;
    EXPECT_EQ(bar->HintFor(second), "bar hint"); // empty Hint: the bar's
    second->Hint = "own";
    // With htTextHint a filled Hint only turns the hint on: the text shown is the panel's own, not
    // "own".
    EXPECT_EQ(bar->HintFor(second), "second");
    first->Hint = "first hint";
    EXPECT_EQ(bar->HintFor(first), "first hint");
    first->HintType = P::htParentHint;
    // htParentHint takes the bar's hint even though the panel has one.
    EXPECT_EQ(bar->HintFor(first), "bar hint");

    QList<QString> clicks;
    QPoint downAt;
    second->OnClick = [&](TkvStatusPanel* APanel) { clicks << APanel->Text(); };
    second->OnMouseDown = [&](TkvStatusPanel*, Qt::MouseButton, QPoint APoint) { downAt = APoint; };
    w.Show();
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(130, 8));
    EXPECT_EQ(clicks, QList<QString>{"second"});
    // The second panel starts at 100, so x 130 in the bar becomes 30 in the panel.
    EXPECT_EQ(downAt, QPoint(30, 8));
    second->SetEnabled(false);
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(130, 8));
    EXPECT_EQ(clicks.size(), 1);
    Shot(bar, "statusbar_disabled_panel");
}

TEST(StatusBar, OwnerDrawnPanelsAndActionHints) {
    Window w;
    auto* bar = w.Add(new TkvStatusBar);
    Add(bar, P::psEndEllipsis, 90, "A rather long text that does not fit the panel");
    TkvStatusPanel* drawn = Add(bar, P::psOwnerDraw, 60);
    Add(bar, P::psLed, 24)->SetLedStatus(P::lsRed);
    Add(bar, P::psText, 80, "Veltrano")->SetAlignment(P::taCenter);
    QRect drawnRect;
    bar->OnDrawPanel = [&](TkvStatusBar*, TkvStatusPanel* APanel, const QRect& ARect) {
        // The handler must be called for the owner-drawn panel alone, not for the three others on
        // the bar.
        EXPECT_EQ(APanel, drawn);
        drawnRect = ARect;
    };
    w.Show(400);
    // repaint draws before it returns, so drawnRect is filled when it is checked. The panel starts
    // at 90, the width of the one before it.
    bar->repaint();
    EXPECT_EQ(drawnRect.left(), 90);
    EXPECT_EQ(drawnRect.width(), 60);
    Shot(bar, "statusbar_kinds");
    bar->ShowActionHint("Saves the record");
    // The action hint replaces the text of panel 0. In simple mode it goes to SimpleText instead.
    EXPECT_EQ(bar->Panel(0)->Text(), "Saves the record");
    bar->SetSimplePanel(true);
    bar->ShowActionHint("Simple");
    EXPECT_EQ(bar->SimpleText(), "Simple");
}

} // namespace
