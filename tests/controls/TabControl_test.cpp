// The tab control: one row of tabs with scroll buttons over a client area, changed by clicks and
// keys through the changing event, painted in the flat look.
#include "KitTestSupport.h"

#include "controls/containers/kvPC.h"

#include <QLabel>
#include <QToolButton>

using namespace kv;
using namespace kvtest;

namespace {

TEST(TabControl, ManyTabsStayInOneRowAndScrollWithTheirButtons) {
    Window w;
    auto* tabs = w.Add(new TkvTabControl);
    QStringList captions;
    for (int i = 1; i <= 12; ++i)
        captions << QStringLiteral("View %1").arg(i);
    tabs->SetTabs(captions);
    tabs->MultiLine = true; // kept for stored forms; still one row
    auto* label = new QLabel(QStringLiteral("the same client area for every tab"), tabs->ClientArea());
    label->move(8, 8);
    tabs->setMinimumHeight(90);
    w.Show(300);
    const int rowTop = tabs->TabBar()->tabRect(0).top();
    for (int i = 1; i < tabs->TabCount(); ++i)
        EXPECT_EQ(tabs->TabBar()->tabRect(i).top(), rowTop);
    QList<QToolButton*> scroll = tabs->TabBar()->findChildren<QToolButton*>();
    ASSERT_EQ(scroll.size(), 2);
    EXPECT_TRUE(scroll[0]->isVisible() || scroll[1]->isVisible());
    Shot(&w.widget, "tabcontrol_first");
    // The right-hand scroll button brings the last tabs in; the keys walk the tabs.
    QToolButton* right = scroll[0]->arrowType() == Qt::RightArrow ? scroll[0] : scroll[1];
    for (int i = 0; i < 12; ++i)
        QTest::mouseClick(right, Qt::LeftButton);
    const QRect last = tabs->TabBar()->tabRect(11);
    EXPECT_LE(last.right(), tabs->TabBar()->width());
    int changes = 0;
    QObject::connect(tabs, &TkvTabControl::Change, [&] { ++changes; });
    QTest::mouseClick(tabs->TabBar(), Qt::LeftButton, {}, last.center());
    EXPECT_EQ(tabs->TabIndex(), 11);
    EXPECT_EQ(label->parentWidget(), tabs->ClientArea());
    EXPECT_TRUE(label->isVisible());
    QTest::keyClick(tabs->TabBar(), Qt::Key_Left);
    EXPECT_EQ(tabs->TabIndex(), 10);
    EXPECT_EQ(changes, 2);
    Shot(&w.widget, "tabcontrol_scrolled");
}

TEST(TabControl, TheChangingEventCanKeepTheTab) {
    Window w;
    auto* tabs = w.Add(new TkvTabControl);
    tabs->SetTabs({"Table", "Bands", "Cards"});
    QList<int> asked;
    tabs->OnChanging = [&](TkvTabControl*, int ANew, bool& AAllow) {
        asked << ANew;
        AAllow = ANew != 2; // "Cards" is refused
    };
    w.Show();
    QTest::mouseClick(tabs->TabBar(), Qt::LeftButton, {}, tabs->TabBar()->tabRect(2).center());
    EXPECT_EQ(tabs->TabIndex(), 0);
    QTest::mouseClick(tabs->TabBar(), Qt::LeftButton, {}, tabs->TabBar()->tabRect(1).center());
    EXPECT_EQ(tabs->TabIndex(), 1);
    QTest::keyClick(tabs->TabBar(), Qt::Key_Right);
    EXPECT_EQ(tabs->TabIndex(), 1);
    EXPECT_FALSE(tabs->SetTabIndex(2));
    EXPECT_EQ(asked, QList<int>({2, 1, 2, 2}));
    EXPECT_EQ(tabs->Tabs(), QStringList({"Table", "Bands", "Cards"}));
    tabs->SetHideTabs(true);
    EXPECT_FALSE(tabs->TabBar()->isVisible());
}

} // namespace
