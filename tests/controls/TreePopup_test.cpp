// The tree pop-up editor over a list of plant locations that point to their parent: the tree
// opens on the current value and is let go of when it closes; Enter or a click on a node's cell
// picks, a click on an expand button only opens the branch, Escape and typing change nothing,
// Delete clears; the columns follow ListFieldNames; an unready or empty list never opens but
// still raises the close events; a destroyed list source empties ListSource.
#include "controls/editors/kvEditorRegistry.h"
#include "controls/tree/kvDBTreeList.h"
#include "controls/tree/kvTreePopupEdit.h"

#include "KitTestSupport.h"

#include <QLineEdit>
#include <QSizeGrip>
#include <QToolButton>

using namespace kv;

namespace {

using kvtest::Null;

std::unique_ptr<kvtest::MemoryTable> Locations(bool AWithRows = true) {
    using kvdata::makeColumn;
    QVector<kvdata::Row> rows;
    if (AWithRows)
        rows = {{1, Null(), QString("Plant"), QString("P")}, {2, 1, QString("Hall A"), QString("HA")},
                {3, 1, QString("Hall B"), QString("HB")},    {4, 2, QString("Line 1"), QString("L1")},
                {6, Null(), QString("Store"), QString("S")}, {7, 6, QString("Shelf 7"), QString("S7")}};
    return std::make_unique<kvtest::MemoryTable>(
        QVector<sqlclient::ColumnInfo>{makeColumn("ID", "int", 0, "Loc", true), makeColumn("ParentID", "int"),
                                       makeColumn("Name", "varchar", 30), makeColumn("Code", "varchar", 8)},
        rows, "Locations");
}

class TreePopup : public ::testing::Test {
protected:
    void SetUp() override {
        edit = window.Add(new TkvTreePopupEdit);
        edit->setObjectName("edLocation");
        props = edit->TreePopupProperties();
        props->SetListSource(&list->source);
        props->ListKeyFieldName = "ID";
        props->ListParentFieldName = "ParentID";
        props->ListFieldNames = "Name;Code";
        props->OnInitPopup = [this](QObject*) { events << "init"; };
        props->OnPopup = [this](QObject*) { events << "popup"; };
        props->OnClosePopup = [this](QObject*) { events << "close"; };
        props->OnCloseUp = [this](QObject*) { events << "closeup"; };
        window.Show(260);
        edit->setFocus();
        QApplication::processEvents();
    }
    void ClickButton() {
        // The offscreen platform hands the activation back to the window only later, and a
        // pop-up shown before that closes when it arrives; a desktop has it back at once.
        QApplication::processEvents();
        QApplication::setActiveWindow(&window.widget);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window.widget));
        QToolButton* button = edit->findChild<QToolButton*>();
        ASSERT_TRUE(button);
        QTest::mouseClick(button, Qt::LeftButton);
        QApplication::processEvents();
    }
    TkvTreeListNode* Node(int AKey) { return edit->Tree()->FindNodeByKey(AKey); }
    QRect Cell(int AKey) { return edit->Tree()->visualRect(edit->Tree()->nodes()->indexOf(Node(AKey))); }
    QString Text() { return edit->LineEdit()->text(); }

    std::unique_ptr<kvtest::MemoryTable> list = Locations();
    kvtest::Window window;
    TkvTreePopupEdit* edit = nullptr;
    TkvTreePopupEditProperties* props = nullptr;
    QStringList events;
};

TEST_F(TreePopup, OpensOnTheValueAndPicksByEnterOrByAClickOnACell) {
    edit->SetEditValue(4);
    EXPECT_EQ(Text(), "Line 1");
    ClickButton();
    ASSERT_TRUE(edit->IsDroppedDown());
    TkvDBTreeList* tree = edit->Tree();
    EXPECT_EQ(tree->window()->size(), QSize(350, 300));
    EXPECT_TRUE(tree->window()->findChild<QSizeGrip*>()->isVisible());
    ASSERT_EQ(tree->ColumnCount(), 2);
    EXPECT_EQ(GetColumnByFieldName(tree, "code"), tree->GetColumn(1));
    EXPECT_EQ(tree->FocusedNode(), Node(4));
    EXPECT_TRUE(Node(2)->Expanded());
    kvtest::Shot(tree->window(), "treepopup_open");
    // Enter on the next node picks it and closes.
    QTest::keyClick(tree, Qt::Key_Down);
    QTest::keyClick(tree, Qt::Key_Return);
    EXPECT_FALSE(edit->IsDroppedDown());
    EXPECT_EQ(edit->EditValue(), 3);
    EXPECT_EQ(Text(), "Hall B");
    EXPECT_EQ(events, (QStringList{"init", "popup", "close", "closeup"}));
    // Closed, the tree lets go of the list: moving it changes nothing here.
    EXPECT_EQ(tree->DataController()->DataSource(), nullptr);
    list->dataSet.first();
    EXPECT_EQ(tree->NodeCount(), 0);
    EXPECT_EQ(edit->EditValue(), 3);
    // A click on an expand button only opens the branch; a click on a cell picks.
    QTest::keyClick(edit->LineEdit(), Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(edit->IsDroppedDown());
    EXPECT_EQ(tree->FocusedNode(), Node(3));
    const QRect store = Cell(6);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                      QPoint(store.left() - tree->indentation() / 2, store.center().y()));
    ASSERT_TRUE(edit->IsDroppedDown());
    EXPECT_TRUE(Node(6)->Expanded());
    EXPECT_EQ(edit->EditValue(), 3);
    kvtest::Shot(tree->window(), "treepopup_branch_opened");
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, Cell(7).center());
    EXPECT_FALSE(edit->IsDroppedDown());
    EXPECT_EQ(edit->EditValue(), 7);
    EXPECT_EQ(Text(), "Shelf 7");
    kvtest::Shot(&window.widget, "treepopup_picked");
    // A pop-up the user resized opens in that size again.
    ClickButton();
    ASSERT_TRUE(edit->IsDroppedDown());
    tree->window()->resize(420, 260);
    QTest::keyClick(tree, Qt::Key_Escape);
    ClickButton();
    EXPECT_EQ(tree->window()->size(), QSize(420, 260));
    QTest::keyClick(tree, Qt::Key_Escape);
}

TEST_F(TreePopup, EscapeAndTypingKeepTheValueDeleteClearsIt) {
    edit->SetEditValue(2);
    // A typed character opens the tree and searches in it (branches open as needed); the
    // tree has the focus then and takes the next characters.
    QTest::keyClick(edit->LineEdit(), Qt::Key_L);
    ASSERT_TRUE(edit->IsDroppedDown());
    ASSERT_EQ(QApplication::focusWidget(), edit->Tree());
    QTest::keyClicks(QApplication::focusWidget(), "ine");
    EXPECT_EQ(edit->Tree()->FocusedNode(), Node(4));
    EXPECT_EQ(edit->SearchText(), "line");
    QTest::keyClick(edit->Tree(), Qt::Key_Escape);
    EXPECT_FALSE(edit->IsDroppedDown());
    EXPECT_EQ(edit->EditValue(), 2);
    EXPECT_EQ(Text(), "Hall A");
    window.Leave();
    EXPECT_EQ(edit->EditValue(), 2);
    // Delete, the clear key.
    edit->setFocus();
    QTest::keyClick(edit->LineEdit(), Qt::Key_Delete);
    EXPECT_TRUE(VarIsNull(edit->EditValue()));
    EXPECT_EQ(Text(), "");
}

TEST_F(TreePopup, ColumnsFollowTheListFieldNamesOnlyWhenTheyChange) {
    edit->SetEditValue(1);
    ClickButton();
    QPointer<TkvDBTreeListColumn> name = edit->Tree()->GetColumn(0);
    QTest::keyClick(edit->Tree(), Qt::Key_Escape);
    props->ListFieldNames = "NAME;code"; // the same names in another case
    ClickButton();
    EXPECT_EQ(edit->Tree()->GetColumn(0), name.data());
    QTest::keyClick(edit->Tree(), Qt::Key_Escape);
    props->ListFieldNames = "Code;Name";
    ClickButton();
    EXPECT_TRUE(name.isNull());
    ASSERT_EQ(edit->Tree()->ColumnCount(), 2);
    EXPECT_EQ(edit->Tree()->GetColumn(0)->DataBinding()->FieldName(), "Code");
    EXPECT_EQ(Node(1)->Values(0), "P");
    QTest::keyClick(edit->Tree(), Qt::Key_Escape);
    EXPECT_EQ(Text(), "P"); // the editor's text is the first list field
}

TEST_F(TreePopup, AListThatIsNotReadyNeverOpensButTheCloseEventsFollow) {
    const QStringList refused{"init", "close", "closeup"};
    // A closed list, then an empty one.
    list->dataSet.close();
    ClickButton();
    EXPECT_FALSE(edit->IsDroppedDown());
    EXPECT_EQ(events, refused);
    auto empty = Locations(false);
    props->SetListSource(&empty->source);
    events.clear();
    ClickButton();
    EXPECT_FALSE(edit->IsDroppedDown());
    EXPECT_EQ(events, refused);
    // A value no record has: an empty text, and the tree opens without a focused node.
    list->dataSet.open();
    props->SetListSource(&list->source);
    edit->SetEditValue(42);
    EXPECT_EQ(Text(), "");
    ClickButton();
    ASSERT_TRUE(edit->IsDroppedDown());
    EXPECT_EQ(edit->Tree()->FocusedNode(), nullptr);
    QTest::keyClick(edit->Tree(), Qt::Key_Escape);
}

TEST_F(TreePopup, ADestroyedListSourceEmptiesListSourceOnly) {
    edit->SetEditValue(3);
    auto* former = new kvdata::DataSource(&list->dataSet);
    auto* other = new kvdata::DataSource(&list->dataSet);
    props->SetListSource(former);
    props->SetListSource(other);
    delete former; // no longer the list source: nothing changes
    EXPECT_EQ(props->ListSource(), other);
    EXPECT_EQ(Text(), "Hall B");
    delete other;
    EXPECT_EQ(props->ListSource(), nullptr);
    EXPECT_EQ(Text(), "");
    events.clear();
    ClickButton();
    EXPECT_FALSE(edit->IsDroppedDown());
    EXPECT_EQ(events, (QStringList{"init", "close", "closeup"}));
    // Registered under its kit name.
    EXPECT_TRUE(TkvEditorRegistry::Instance().Find("kvTreePopup"));
}

} // namespace
