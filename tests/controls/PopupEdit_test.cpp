// The pop-up editor: the form's control lent to the pop-up while it is open and given back when
// it closes, opened by the button, by typing, and at once in a cell.
#include "KitTestSupport.h"

#include "controls/editors/kvPopupEdit.h"

#include <QLineEdit>
#include <QListWidget>
#include <QToolButton>

using namespace kv;
using namespace kvtest;

namespace {

TEST(PopupEdit, TheFormsControlIsLentToThePopupAndGivenBackOnClose) {
    Window w;
    auto* list = new QListWidget(&w.widget);
    list->addItems({"Daily", "Weekly", "Monthly"});
    list->resize(160, 90);
    list->hide();
    auto* edit = w.Add(new TkvPopupEdit(&w.widget));
    auto* props = edit->PopupProperties();
    EXPECT_TRUE(props->ImmediateDropDown);
    EXPECT_TRUE(props->ImmediatePopup);
    props->SetPopupControl(list);
    QStringList events;
    props->OnInitPopup = [&](QObject*) { events << "init"; };
    props->OnPopup = [&](QObject*) { events << "popup"; };
    props->OnCloseUp = [&](QObject*) {
        events << "closeup";
        // The form's control decides the value when the pop-up closes.
        if (list->currentItem()) edit->SetEditValue(list->currentItem()->text());
    };
    w.Show();
    QTest::mouseClick(edit->findChild<QToolButton*>("Button0"), Qt::LeftButton);
    ASSERT_TRUE(edit->IsDroppedDown());
    EXPECT_NE(list->window(), &w.widget);
    EXPECT_TRUE(list->isVisible());
    QTest::keyClick(list, Qt::Key_Home);
    QTest::keyClick(list, Qt::Key_Down);
    Shot(list->window(), "popupedit_open");
    QTest::keyClick(list, Qt::Key_Escape);
    EXPECT_FALSE(edit->IsDroppedDown());
    EXPECT_EQ(list->parentWidget(), &w.widget);
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(edit->EditValue(), QVariant("Weekly"));
    EXPECT_EQ(edit->LineEdit()->text(), "Weekly");
    EXPECT_EQ(events, QStringList({"init", "popup", "closeup"}));
    Shot(&w.widget, "popupedit_closed");
    // Typing a character opens the pop-up instead of changing the text.
    edit->LineEdit()->setFocus();
    QTest::keyClick(edit->LineEdit(), Qt::Key_X);
    EXPECT_TRUE(edit->IsDroppedDown());
    EXPECT_EQ(edit->LineEdit()->text(), "Weekly");
    QTest::keyClick(list, Qt::Key_Escape);
}

TEST(PopupEdit, WithoutAControlNothingOpensButTheCloseEventStillComes) {
    Window w;
    auto* edit = w.Add(new TkvPopupEdit(&w.widget));
    int closed = 0;
    edit->PopupProperties()->OnCloseUp = [&](QObject*) { ++closed; };
    w.Show();
    QTest::mouseClick(edit->findChild<QToolButton*>("Button0"), Qt::LeftButton);
    EXPECT_FALSE(edit->IsDroppedDown());
    EXPECT_EQ(closed, 1);
    // A control destroyed by its form leaves the properties without it.
    auto* gone = new QWidget;
    edit->PopupProperties()->SetPopupControl(gone);
    delete gone;
    EXPECT_EQ(edit->PopupProperties()->PopupControl(), nullptr);
}

} // namespace
