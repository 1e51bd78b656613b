// The status, notice and progress window: kinds, holders, disabled windows, sizes.
#include "core/ui/kvInProg.h"

#include "core/ui/kvButtons.h"
#include "core/ui/kvInProgForm.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>

using namespace kv;

namespace {

class kvInProg : public ::testing::Test {
protected:
    void TearDown() override {
        // A failed test must not leave its window to the next one.
        delete OpenStatusForm();
        QApplication::processEvents();
    }
};

QString FormText() {
    return OpenStatusForm() ? OpenStatusForm()->FormText() : QString();
}

} // namespace

TEST_F(kvInProg, OpenShowsTheTextAndCloseFreesTheWindow) {
    auto status = GetStatusWin();
    status->Open(QStringLiteral("Loading modules. Please wait..."), 0);
    ASSERT_NE(OpenStatusForm(), nullptr);
    EXPECT_TRUE(OpenStatusForm()->isVisible());
    EXPECT_EQ(OpenStatusForm()->Kind(), kvStatusKind);
    EXPECT_EQ(FormText(), QStringLiteral("Loading modules. Please wait..."));
    status->Open(QStringLiteral("Second"), 0); // open again: only the text changes
    EXPECT_EQ(FormText(), QStringLiteral("Second"));
    status->SetText(QString(300, QLatin1Char('x')));
    EXPECT_EQ(FormText().size(), 255);
    status->Hide();
    EXPECT_FALSE(OpenStatusForm()->isVisible());
    status->Show();
    EXPECT_TRUE(OpenStatusForm()->isVisible());
    status->Close();
    EXPECT_EQ(OpenStatusForm(), nullptr);
    status->Close(); // nothing left to close
    status->SetText(QStringLiteral("ignored"));
    EXPECT_EQ(OpenStatusForm(), nullptr);
}

TEST_F(kvInProg, AnotherKindNeitherReplacesNorClosesTheOpenWindow) {
    auto status = GetStatusWin();
    status->Open(QStringLiteral("Preparing..."), 0);
    TInProgFrm* form = OpenStatusForm();

    auto progress = GetProgressWin();
    progress->Open(QStringLiteral("Other"), 0);
    progress->SetText(QStringLiteral("Other"));
    progress->SetRange(10, 1);
    progress->Close();
    EXPECT_EQ(OpenStatusForm(), form);
    EXPECT_EQ(FormText(), QStringLiteral("Preparing..."));

    // The first caller's handle still works after the other kind was asked for.
    status->SetText(QStringLiteral("Refreshing data..."));
    EXPECT_EQ(FormText(), QStringLiteral("Refreshing data..."));
    status->Close();
    EXPECT_EQ(OpenStatusForm(), nullptr);
}

TEST_F(kvInProg, EachCallerClosesOnlyItsOwnHold) {
    auto outer = GetStatusWin();
    auto inner = GetStatusWin();
    outer->Open(QStringLiteral("Outer"), 0);
    inner->Open(QStringLiteral("Inner"), 0); // joins the open window
    EXPECT_EQ(FormText(), QStringLiteral("Inner"));
    inner->Close();
    ASSERT_NE(OpenStatusForm(), nullptr) << "the outer caller still holds the window";
    inner->Close(); // a second close of the same caller changes nothing
    ASSERT_NE(OpenStatusForm(), nullptr);

    auto stranger = GetStatusWin(); // never opened: its close is no request
    stranger->Close();
    ASSERT_NE(OpenStatusForm(), nullptr);

    outer->Close();
    EXPECT_EQ(OpenStatusForm(), nullptr);

    {
        auto scoped = GetStatusWin();
        scoped->Open(QStringLiteral("Scoped"), 0);
        ASSERT_NE(OpenStatusForm(), nullptr);
    } // a dropped handle releases its hold
    EXPECT_EQ(OpenStatusForm(), nullptr);
}

TEST_F(kvInProg, ProgressOperationsActOnlyOnTheProgressWindow) {
    auto status = GetStatusWin();
    status->Open(QStringLiteral("Status"), 0);
    auto* asProgress = dynamic_cast<IkvProgressWin*>(status.get());
    ASSERT_NE(asProgress, nullptr) << "a status handle answers the progress interface";
    asProgress->SetRange(10, 1);
    asProgress->StepBy(3);
    EXPECT_EQ(OpenStatusForm()->ProgressBar(), nullptr);
    status->Close();

    auto progress = GetProgressWin();
    progress->Open(QString(), 0);
    QProgressBar* bar = OpenStatusForm()->ProgressBar();
    ASSERT_NE(bar, nullptr);
    progress->SetRange(10, 1);
    progress->StepBy(1);
    progress->StepBy(2);
    EXPECT_EQ(bar->maximum(), 10);
    EXPECT_EQ(bar->value(), 3);
    progress->SetPosition(7);
    EXPECT_EQ(bar->value(), 7);
    progress->StepBy(50);
    EXPECT_EQ(bar->value(), 10);
    EXPECT_EQ(OpenStatusForm()->size(), QSize(269, 101)) << "the progress window keeps its size";
    progress->SetText(QString(200, QLatin1Char('w')));
    EXPECT_EQ(OpenStatusForm()->size(), QSize(269, 101));
    progress->Close();
}

TEST_F(kvInProg, WindowSizeFollowsTheText) {
    auto status = GetStatusWin();
    status->Open(QStringLiteral("Import finished."), 0);
    QLabel* label = OpenStatusForm()->Label();
    EXPECT_TRUE(label->font().bold());
    EXPECT_EQ(label->pos(), QPoint(35, 30));
    EXPECT_EQ(OpenStatusForm()->size(), QSize(label->width() + 70, label->height() + 60));
    status->Close();

    GetMessageWin()->Open(QStringLiteral("The session will end in 5 minutes."), 0);
    TInProgFrm* form = OpenStatusForm();
    ASSERT_NE(form, nullptr) << "the notice outlives its handle";
    label = form->Label();
    TkvButton* ok = form->OkButton();
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->size(), QSize(70, 25));
    EXPECT_EQ(form->size(), QSize(label->width() + 70, label->height() + 60 + 25 + 20));
    EXPECT_EQ(ok->pos(), QPoint(form->width() / 2 - 35, label->height() + 60 + 10));
}

TEST_F(kvInProg, OkClosesTheNoticeAndStatusCallersCannot) {
    auto message = GetMessageWin();
    message->Open(QStringLiteral("Notice"), 0);
    auto status = GetStatusWin();
    status->Close();
    dynamic_cast<IkvStatusWin*>(message.get())->Close();
    ASSERT_NE(OpenStatusForm(), nullptr);
    message->Open(QStringLiteral("Notice 2"), 0); // the same kind only changes the text
    EXPECT_EQ(FormText(), QStringLiteral("Notice 2"));
    OpenStatusForm()->OkButton()->click();
    QApplication::processEvents(); // the close is posted
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(OpenStatusForm(), nullptr);
}

TEST_F(kvInProg, OtherWindowsAreDisabledWhileOpen) {
    QWidget active;
    active.setWindowTitle(QStringLiteral("active"));
    QWidget other;
    QWidget alreadyDisabled;
    alreadyDisabled.setEnabled(false);
    auto* doomed = new QWidget;
    auto* child = new QWidget(&active); // not a window of its own
    active.show();
    other.show();
    doomed->show();
    active.activateWindow();
    QApplication::setActiveWindow(&active);
    QApplication::processEvents();
    ASSERT_EQ(QApplication::activeWindow(), &active);

    auto status = GetStatusWin();
    status->Open(QStringLiteral("Working"), 0);
    EXPECT_FALSE(active.isEnabled());
    EXPECT_FALSE(other.isEnabled());
    EXPECT_FALSE(doomed->isEnabled());
    EXPECT_TRUE(OpenStatusForm()->isEnabled());
    EXPECT_FALSE(OpenStatusForm()->DisabledWindows().contains(child));
    EXPECT_FALSE(OpenStatusForm()->DisabledWindows().contains(&alreadyDisabled));
    delete doomed; // destroyed while the window is open
    EXPECT_EQ(OpenStatusForm()->DisabledWindows().size(), 2);

    status->Close();
    EXPECT_TRUE(active.isEnabled());
    EXPECT_TRUE(other.isEnabled());
    EXPECT_FALSE(alreadyDisabled.isEnabled());
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), &active);
}

TEST_F(kvInProg, ConsecutiveTextsWaitTheMinimumDisplayTime) {
    auto status = GetStatusWin();
    constexpr int MinShow = 120;
    status->Open(QStringLiteral("A"), MinShow);
    QElapsedTimer timer;
    timer.start();
    status->SetText(QStringLiteral("B")); // measured from the previous SetText, not from Open
    status->SetText(QStringLiteral("C"));
    // "B" was shown after the timer started, so "C" cannot have replaced it sooner than
    // MinShow after the start (measuring from the end of the first call would count the
    // event processing that follows the change, and flake under load). Both clocks count
    // whole milliseconds, so the wait may end up to one millisecond short of the timer.
    EXPECT_GE(timer.elapsed(), MinShow - 1);
    EXPECT_EQ(FormText(), QStringLiteral("C"));
    status->Close();
}

// Renders the three kinds to PNG files in the build folder for a person to look at.
TEST_F(kvInProg, Screenshots) {
    auto status = GetStatusWin();
    status->Open(QStringLiteral("Loading modules. Please wait..."), 0);
    EXPECT_TRUE(OpenStatusForm()->grab().save(
        QDir::current().absoluteFilePath(QStringLiteral("statuswin_status.png"))));
    status->Close();

    auto progress = GetProgressWin();
    progress->Open(QStringLiteral("Closing windows..."), 0);
    progress->SetRange(10, 1);
    progress->SetPosition(4);
    EXPECT_TRUE(OpenStatusForm()->grab().save(
        QDir::current().absoluteFilePath(QStringLiteral("statuswin_progress.png"))));
    progress->Close();

    GetMessageWin()->Open(QStringLiteral("Job was started."), 0);
    EXPECT_TRUE(OpenStatusForm()->grab().save(
        QDir::current().absoluteFilePath(QStringLiteral("statuswin_message.png"))));
}

TEST_F(kvInProg, AnActiveFormDestroyedMeanwhileIsNotActivated) {
    auto* active = new QWidget;
    active->show();
    QApplication::setActiveWindow(active);
    auto status = GetStatusWin();
    status->Open(QStringLiteral("Working"), 0);
    delete active;
    EXPECT_TRUE(OpenStatusForm()->DisabledWindows().isEmpty());
    status->Close(); // must not touch the destroyed form
    EXPECT_EQ(OpenStatusForm(), nullptr);
}
