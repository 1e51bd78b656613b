// The data-aware tree list over a list of plant locations that point to their parent: the nodes
// follow the records (parent values, the root value, orphans and parent loops), the focused node
// and the dataset's cursor are one in both directions (the focus hook runs after the cursor has
// moved), the nodes follow posts, deletes, closing and reopening, columns are found by field
// name ignoring case, and records dragged to another parent are re-parented by the owner.
#include "controls/tree/kvDBTreeList.h"

#include "common/Screenshot.h"
#include "KitTestSupport.h"
#include "TreeDragSupport.h"

using namespace kv;

namespace {

using kvtest::Null;

// Locations: ID int, ParentID int, Name varchar(30), Code varchar(8).
std::unique_ptr<kvtest::MemoryTable> Locations() {
    using kvdata::makeColumn;
    const auto row = [](int id, const QVariant& parent, const char* name, const char* code) {
        return kvdata::Row{id, parent, QString::fromUtf8(name), QString::fromUtf8(code)};
    };
    return std::make_unique<kvtest::MemoryTable>(
        QVector<sqlclient::ColumnInfo>{makeColumn("ID", "int", 0, "Loc", true), makeColumn("ParentID", "int"),
                                       makeColumn("Name", "varchar", 30), makeColumn("Code", "varchar", 8)},
        QVector<kvdata::Row>{row(1, Null(), "Plant", "P"), row(2, 1, "Hall A", "HA"),
                             row(3, 1, "Hall B", "HB"), row(4, 2, "Line 1", "L1"),
                             row(5, 99, "Lost store", "LS"), row(6, 7, "Loop one", "O1"),
                             row(7, 6, "Loop two", "O2")},
        "Locations");
}

class DBTreeList : public ::testing::Test {
protected:
    void SetUp() override {
        tree = window.Add(new TkvDBTreeList);
        tree->setObjectName("dbtLocations");
        tree->CreateColumn()->DataBinding()->SetFieldName("Name");
        tree->CreateColumn()->DataBinding()->SetFieldName("Code");
        tree->GetColumn(0)->SetCaption("Location");
        tree->GetColumn(1)->SetCaption("Code");
        tree->GetColumn(0)->SetWidth(200);
        tree->DataController()->SetKeyField("ID");
        tree->DataController()->SetParentField("ParentID");
        tree->DataController()->SetDataSource(&list->source);
        tree->SetOnFocusChangedHook([this](QObject* sender) {
            EXPECT_EQ(sender, tree);
            // The cursor is already on the focused node's record.
            hooked << list->dataSet.fieldByName("ID").value().toInt();
        });
        window.widget.resize(360, 300);
        window.Show(360);
    }
    // Every node as key<parent key, in tree order.
    QString Shape() {
        QStringList parts;
        std::function<void(kvgrid::TreeNode*)> walk = [&](kvgrid::TreeNode* p) {
            for (int i = 0; i < p->childCount(); ++i) {
                auto* n = static_cast<TkvTreeListNode*>(p->child(i));
                parts << n->Data.toString() + "<" + (n->Parent() ? n->Parent()->Data.toString() : "");
                walk(n);
            }
        };
        walk(tree->nodes()->root());
        return parts.join(u' ');
    }
    QPoint Center(int AKey) {
        return tree->visualRect(tree->nodes()->indexOf(tree->FindNodeByKey(AKey))).center();
    }

    std::unique_ptr<kvtest::MemoryTable> list = Locations();
    kvtest::Window window;
    TkvDBTreeList* tree = nullptr;
    QList<int> hooked;
};

TEST_F(DBTreeList, NodesFollowParentValuesAndNoRecordIsLost) {
    // A parent nobody has and a loop of parents still show their records, as top nodes.
    EXPECT_EQ(Shape(), "1< 2<1 4<2 3<1 5< 6< 7<6");
    EXPECT_EQ(tree->FindNodeByKey(4)->Values(0), "Line 1");
    EXPECT_EQ(tree->FindNodeByKey(4)->Values(1), "L1");
    // The root value makes the records under it the top nodes.
    tree->SetRootValue(1);
    EXPECT_EQ(Shape(), "1< 2< 4<2 3< 5< 6< 7<6");
    tree->SetRootValue(QVariant());
    tree->expandAll();
    kvtest::Shot(&window.widget, "dbtree_locations");
}

TEST_F(DBTreeList, TheFocusedNodeAndTheCursorAreOne) {
    // The first record is current: its node is focused.
    EXPECT_EQ(tree->FocusedNode(), tree->FindNodeByKey(1));
    tree->FindNodeByKey(1)->Expand(false);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, Center(3));
    EXPECT_EQ(list->dataSet.fieldByName("ID").value(), 3);
    QTest::keyClick(tree, Qt::Key_Up);
    EXPECT_EQ(list->dataSet.fieldByName("Name").value(), "Hall A");
    EXPECT_EQ(hooked, (QList<int>{3, 2}));
    // Moving the cursor focuses its node and opens the branch above it.
    ASSERT_TRUE(list->dataSet.locate("ID", 4));
    EXPECT_EQ(tree->FocusedNode(), tree->FindNodeByKey(4));
    EXPECT_TRUE(tree->FindNodeByKey(2)->Expanded());
    EXPECT_EQ(hooked.last(), 4);
    kvtest::Shot(&window.widget, "dbtree_cursor_followed");
}

TEST_F(DBTreeList, NodesFollowPostsDeletesAndClosing) {
    tree->expandAll();
    kvdata::DataSet& ds = list->dataSet;
    ds.append();
    ds.fieldByName("ID").setValue(8);
    ds.fieldByName("ParentID").setValue(3);
    ds.fieldByName("Name").setValue("Line 2");
    ds.post();
    EXPECT_EQ(tree->FindNodeByKey(8)->Parent(), tree->FindNodeByKey(3));
    EXPECT_EQ(tree->FocusedNode(), tree->FindNodeByKey(8));
    EXPECT_TRUE(tree->FindNodeByKey(2)->Expanded()); // open branches stay open
    // Re-parented by an edit.
    ds.edit();
    ds.fieldByName("ParentID").setValue(2);
    EXPECT_EQ(tree->FindNodeByKey(8)->Parent(), tree->FindNodeByKey(3)); // not before the post
    hooked.clear();
    ds.post();
    EXPECT_EQ(tree->FindNodeByKey(8)->Parent(), tree->FindNodeByKey(2));
    // Building the nodes again told the focus hook once, on the record the cursor is on.
    EXPECT_EQ(hooked, QList<int>{8});
    ASSERT_TRUE(ds.locate("ID", 4));
    ds.deleteRecord();
    EXPECT_EQ(tree->FindNodeByKey(4), nullptr);
    EXPECT_EQ(tree->NodeCount(), 7);
    ds.close();
    EXPECT_EQ(tree->NodeCount(), 0);
    ds.open();
    EXPECT_EQ(tree->NodeCount(), 7); // the provider's rows again: 8 was never written through
    // Detached, the tree is empty and no longer follows the dataset.
    tree->DataController()->SetDataSource(nullptr);
    EXPECT_EQ(tree->NodeCount(), 0);
    ds.last();
    EXPECT_EQ(tree->FocusedNode(), nullptr);
}

TEST_F(DBTreeList, ColumnsAreFoundByFieldNameIgnoringCase) {
    struct Case {
        const char* name;
        int column; // -1: none
    } cases[] = {{"Name", 0}, {"NAME", 0}, {"code", 1}, {"ParentID", -1}, {"", -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TkvDBTreeListColumn* found = GetColumnByFieldName(tree, QString::fromUtf8(c.name));
        EXPECT_EQ(found, c.column < 0 ? nullptr : tree->GetColumn(c.column));
    }
    // The binding is reachable by property path, as stored layouts address it.
    QObject* binding = tree->GetColumn(1)->property("DataBinding").value<QObject*>();
    ASSERT_TRUE(binding);
    binding->setProperty("FieldName", "Name");
    EXPECT_EQ(tree->FindNodeByKey(2)->Values(1), "Hall A");
    EXPECT_EQ(GetColumnByFieldName(tree, "code"), nullptr);
    // The tools service asks a column for its dataset and field, and the tree for its dataset.
    auto* column = dynamic_cast<IkvKitIntrospect*>(static_cast<QObject*>(tree->GetColumn(0)));
    ASSERT_TRUE(column);
    EXPECT_EQ(column->KitDataSet(), &list->dataSet);
    EXPECT_EQ(column->KitField(), list->dataSet.findField("Name"));
    EXPECT_EQ(column->KitFieldName(), "Name");
    EXPECT_EQ(static_cast<IkvKitIntrospect*>(tree)->KitDataSet(), &list->dataSet);
    // A DB tree list has the focus hook only.
    EXPECT_FALSE((std::is_base_of_v<TkvTreeList, TkvDBTreeList>));
}

// Dragging records of the data-aware tree: the owner re-parents the dragged records in the
// dataset on the drop, and the tree shows them under their new parent; a record cannot go below
// itself.
TEST_F(DBTreeList, ADropReparentsTheRecordsThroughTheOwner) {
    tree->expandAll();
    tree->SetDragMode(dmAutomatic);
    QList<TkvTreeListNode*> dragged;
    tree->OnStartDrag = [&](QObject*, QList<TkvTreeListNode*>& nodes, bool&) { dragged = nodes; };
    tree->OnDragOver = [&](QObject*, TkvCustomTreeList*, const QList<TkvTreeListNode*>& nodes,
                           TkvTreeListNode* target, const QPoint&, bool& accept) {
        accept = true;
        for (TkvTreeListNode* t = target; t; t = t->Parent())
            accept = accept && !nodes.contains(t);
    };
    tree->OnDragDrop = [&](QObject*, TkvCustomTreeList*, const QList<TkvTreeListNode*>& nodes,
                           TkvTreeListNode* target, const QPoint&) {
        // Keys first: the nodes are built again as soon as a record changes.
        QVariantList keys;
        for (TkvTreeListNode* n : nodes)
            keys << n->Data;
        const QVariant parent = target ? target->Data : Null();
        for (const QVariant& key : keys) {
            ASSERT_TRUE(list->dataSet.locate("ID", key));
            list->dataSet.edit();
            list->dataSet.fieldByName("ParentID").setValue(parent);
            list->dataSet.post();
        }
    };
    struct Case {
        int dragged;
        int onto; // 0: empty space
        bool accepted;
        const char* shape;
    } cases[] = {
        {2, 4, false, "1< 2<1 4<2 3<1 5< 6< 7<6"}, // below itself
        {2, 3, true, "1< 3<1 2<3 4<2 5< 6< 7<6"},
        {4, 0, true, "1< 3<1 2<3 4< 5< 6< 7<6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dragged);
        tree->expandAll();
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, Center(c.dragged));
        kvtest::MouseDrag(*tree, Center(c.dragged));
        ASSERT_EQ(dragged.size(), 1);
        EXPECT_EQ(dragged[0]->Data, c.dragged);
        std::unique_ptr<QMimeData> data(tree->createDragData({dragged.begin(), dragged.end()}));
        const QPoint at = c.onto ? Center(c.onto) : QPoint(20, tree->viewport()->height() - 4);
        EXPECT_EQ(kvtest::DeliverDrag(*tree, data.get(), at, true), c.accepted);
        EXPECT_EQ(Shape(), c.shape);
    }
    tree->expandAll();
    kvtest::Shot(&window.widget, "dbtree_after_drops");
}

} // namespace
