// Page control, splitter and group box driven with real clicks and keys.
#include "KitTestSupport.h"

#include "controls/containers/kvGroupBox.h"
#include "controls/containers/kvPC.h"
#include "controls/containers/kvSplitter.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

using namespace kv;
using namespace kvtest;

namespace {

// Sends mouse and key events to the containers and checks the resulting state, sizes or single
// pixels of a rendered image. The page control fixture builds three sheets and shows them with
// sheet 0 current, and ClickTab clicks on the tab bar. Drag plays a whole press, move and release
// on a splitter handle, which makes the splitter ask OnCanResize for a verdict. Handlers write
// their answer through reference parameters, and the tests change captured flags between steps to
// get another answer from the same handler.
class PageControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        pc = w.Add(new TkvPageControl);
        for (const char* caption : {"Grid", "Edit", "Notes"}) {
            TkvTabSheet* sheet = pc->AddSheet(caption);
            auto* label = new QLabel(QStringLiteral("Page %1").arg(caption), sheet);
            label->move(10, 10);
        }
        pc->setMinimumHeight(120);
        w.Show(360);
    }
    void ClickTab(int AIndex) {
        QTabBar* bar = pc->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(AIndex).center());
    }
    Window w;
    TkvPageControl* pc = nullptr;
};

TEST_F(PageControlTest, ColouredTabWhitePageSilverFrame) {
    pc->Page(1)->SetTabColor(Qt::red);
    EXPECT_FALSE(pc->Page(0)->TabColor().isValid()); // no colour of its own
    // Pending layout work runs first, so that the geometry read below matches the grabbed image.
    QApplication::processEvents();
    const QImage image = pc->grab().toImage();
    // tabRect counts from the tab bar and the image from the page control, so the bar's position
    // is added.
    const QRect tab = pc->tabBar()->tabRect(1).translated(pc->tabBar()->pos());
    // Three pixels in from the tab's lower left corner keeps the sample off the outline and the
    // caption.
    EXPECT_EQ(image.pixelColor(tab.left() + 3, tab.bottom() - 3), QColor(Qt::red));
    const QRect page = pc->currentWidget()->geometry();
    EXPECT_EQ(image.pixelColor(page.right() - 5, page.bottom() - 5), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(pc->width() - 1, page.center().y()), QColor::fromRgb(0xC0C0C0));
    Shot(pc, "page_control_tab_colour");
}

TEST_F(PageControlTest, PageChangingCanRefuseClicksKeysAndCode) {
    QList<int> asked;
    bool allow = false;
    pc->OnPageChanging = [&](TkvPageControl* ASender, TkvTabSheet* ANew, bool& AAllow) {
        EXPECT_EQ(ASender, pc);
        asked << ANew->PageIndex();
        AAllow = allow;
    };
    int changed = 0;
    QObject::connect(pc, &TkvPageControl::PageChanged, [&] { ++changed; });
    ClickTab(2);
    EXPECT_EQ(pc->ActivePageIndex(), 0);
    // The arrow key works on the tab bar only with the focus there; from page 0, Right asks for
    // page 1.
    pc->tabBar()->setFocus();
    QTest::keyClick(pc->tabBar(), Qt::Key_Right);
    EXPECT_EQ(pc->ActivePageIndex(), 0);
    EXPECT_FALSE(pc->SetActivePageIndex(1));
    // Each refused attempt asked exactly once: the click for page 2, the key for page 1 and the
    // call for page 1. None of them emitted PageChanged.
    EXPECT_EQ(asked, (QList<int>{2, 1, 1}));
    EXPECT_EQ(changed, 0);
    allow = true;
    ClickTab(2);
    EXPECT_EQ(pc->ActivePageIndex(), 2);
    EXPECT_EQ(pc->ActivePage(), pc->Page(2));
    EXPECT_EQ(changed, 1);
    Shot(pc, "page_control_third_page");
}

TEST_F(PageControlTest, HiddenTabsMakeTheControlUnfocusableForGood) {
    pc->SetHideTabs(true);
    EXPECT_FALSE(pc->tabBar()->isVisible());
    EXPECT_EQ(pc->focusPolicy(), Qt::NoFocus);
    Shot(pc, "page_control_hidden_tabs");
    // Showing the tabs again brings the bar back but not the focus policy: NoFocus stays on both
    // the control and its bar.
    pc->SetHideTabs(false);
    EXPECT_TRUE(pc->tabBar()->isVisible());
    EXPECT_EQ(pc->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(pc->tabBar()->focusPolicy(), Qt::NoFocus);
}

TEST_F(PageControlTest, DisabledSheetShowsOnItsTab) {
    // The sheet itself is disabled, and its tab must follow without a separate call.
    pc->Page(1)->setEnabled(false);
    EXPECT_FALSE(pc->isTabEnabled(1));
    pc->Page(2)->SetTabVisible(false);
    EXPECT_FALSE(pc->isTabVisible(2));
}

// Moves the handle to ATo, given in the splitter's coordinates, by events sent straight to it. The
// mouse grabs the handle 2 pixels from its left edge; taking off the handle's x and adding 2 again
// keeps that offset. With the handle at 200 and ATo 20, the move goes to 20 - 200 + 2 = -178 in
// the handle's own coordinates.
void Drag(QWidget* AHandle, int AFrom, int ATo) {
    const QPoint start(AFrom, AHandle->height() / 2);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, start.y()),
                      AHandle->mapToGlobal(QPointF(2, start.y())), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(AHandle, &press);
    const QPointF to(ATo - AHandle->x() + 2, start.y());
    // A move has no button of its own, but the left one must be listed as held, because
    // QSplitterHandle ignores moves without it.
    QMouseEvent move(QEvent::MouseMove, to, AHandle->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(AHandle, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, to, AHandle->mapToGlobal(to), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(AHandle, &release);
}

TEST(Splitter, CanResizeCorrectsOrRefusesTheDrag) {
    Window w;
    auto* splitter = w.Add(new TkvSplitter(Qt::Horizontal));
    splitter->addWidget(new QLabel("master"));
    splitter->addWidget(new QLabel("detail"));
    splitter->setMinimumHeight(60);
    bool accept = true;
    QList<int> asked;
    splitter->OnCanResize = [&](TkvSplitter*, int& ASize, bool& AAccept) {
        asked << ASize;
        // ASize is a reference, so the splitter goes on with the corrected size: the drag to 20
        // ends at 50.
        if (ASize < 50) ASize = 50; // the master keeps at least 50
        AAccept = accept;
    };
    w.Show(400);
    splitter->setSizes({200, 200});
    QSplitterHandle* handle = splitter->handle(1);
    Drag(handle, handle->x(), 20);
    ASSERT_FALSE(asked.isEmpty());
    EXPECT_EQ(splitter->sizes().value(0), 50);
    accept = false;
    Drag(handle, handle->x(), 150);
    // 150 passes the minimum, yet the refusal leaves the master at 50.
    EXPECT_EQ(splitter->sizes().value(0), 50);
    accept = true;
    Drag(handle, handle->x(), 150);
    EXPECT_EQ(splitter->sizes().value(0), 150);
    Shot(&w.widget, "splitter");
}

TEST(GroupBox, CaptionOnASilverFrame) {
    Window w;
    auto* box = w.Add(new TkvGroupBox);
    box->SetCaption("Validity");
    box->setMinimumHeight(60);
    w.Show();
    const QImage image = box->grab().toImage();
    EXPECT_EQ(image.pixelColor(0, box->height() - 1), QColor::fromRgb(0xC0C0C0));
    Shot(&w.widget, "group_box");
}

} // namespace

namespace {

TEST(SilverFrame, LinesInsideTheRightBorderAndUnderTheCaption) {
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    PaintSilverFrame(painter, image.rect(), true, true);
    // The painter must be finished before the image's pixels are read.
    painter.end();
    const QColor silver = QColor::fromRgb(0xC0C0C0);
    // In an image 40 wide, column 39 is the right border and 38 the extra line just inside it. Row
    // 0 carries the other line, and the middle must stay white.
    EXPECT_EQ(image.pixelColor(38, 15), silver);
    EXPECT_EQ(image.pixelColor(20, 0), silver);
    EXPECT_EQ(image.pixelColor(20, 15), QColor(Qt::white));
}

} // namespace
