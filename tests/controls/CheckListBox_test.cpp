// The check list box: items ticked by click and Space, the read-only look of the flags that still
// lets the user tick, and ReadOnly that stops it.
#include "KitTestSupport.h"

#include "controls/base/kvStyles.h"
#include "controls/editors/kvCheckListBox.h"

using namespace kv;
using namespace kvtest;

namespace {

void ClickItemMark(TkvCheckListBox* AList, int ARow) {
    const QRect row = AList->visualItemRect(AList->item(ARow));
    QTest::mouseClick(AList->viewport(), Qt::LeftButton, {}, QPoint(row.left() + 10, row.center().y()));
}

class CheckListBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        list = w.Add(new TkvCheckListBox);
        for (const char* name : {"Mechanical", "Electrical", "Hydraulic"})
            list->AddItem(name, QString::fromLatin1(name).left(1));
        QObject::connect(list, &TkvCheckListBox::ClickCheck,
                         [this](int AIndex, Qt::CheckState AOld, Qt::CheckState ANew) {
                             clicks << QStringLiteral("%1:%2>%3").arg(AIndex).arg(int(AOld)).arg(int(ANew));
                         });
        w.Show();
    }
    Window w;
    TkvCheckListBox* list = nullptr;
    QStringList clicks;
};

TEST_F(CheckListBoxTest, ClicksAndSpaceTickAndOnlyTheUsersChangesAreReported) {
    ClickItemMark(list, 1);
    EXPECT_TRUE(list->Checked(1));
    list->setCurrentRow(2);
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_TRUE(list->Checked(2));
    ClickItemMark(list, 1);
    EXPECT_FALSE(list->Checked(1));
    EXPECT_EQ(clicks, QStringList({"1:0>2", "2:0>2", "1:2>0"}));
    // Code changes no event.
    list->SetChecked(0, true);
    list->ClearChecks();
    EXPECT_EQ(clicks.size(), 3);
    EXPECT_EQ(list->ItemData(2), QVariant("H"));
    Shot(&w.widget, "checklistbox_ticked");
}

TEST_F(CheckListBoxTest, ReadOnlyFlagsGreyTheBoxButOnlyReadOnlyStopsTicking) {
    list->SetAccess(afVisible | afReadOnly);
    const QColor grey = QColor::fromRgb(TkvEditStyle::ReadOnlyColor);
    EXPECT_EQ(list->palette().color(QPalette::Base), grey);
    EXPECT_EQ(list->palette().color(QPalette::Text), QColor::fromRgb(TkvEditStyle::ReadOnlyTextColor));
    ClickItemMark(list, 0);
    EXPECT_TRUE(list->Checked(0)); // the flags alone refuse nothing
    Shot(&w.widget, "checklistbox_readonly_look");
    list->SetReadOnly(true);
    ClickItemMark(list, 1);
    list->setCurrentRow(2);
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_FALSE(list->Checked(1));
    EXPECT_FALSE(list->Checked(2));
    // ReadOnly alone greys it too; back to normal when both are gone.
    list->SetAccess(afVisible);
    EXPECT_EQ(list->palette().color(QPalette::Base), grey);
    list->SetReadOnly(false);
    EXPECT_NE(list->palette().color(QPalette::Base), grey);
    ClickItemMark(list, 1);
    EXPECT_TRUE(list->Checked(1));
    // Without afVisible it hides, and a later show request does not bring it back.
    list->SetAccess(0);
    list->show();
    EXPECT_FALSE(list->isVisible());
}

} // namespace
