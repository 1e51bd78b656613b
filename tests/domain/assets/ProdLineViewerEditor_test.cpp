// The node editor on the machinery tree's edit sheet as a user reaches it: a double-click on a node,
// or Enter on the node the arrow keys moved to, shows that node.
#include "tests/domain/assets/AssetsFixture.h"

#include "controls/tree/kvTreeList.h"
#include "domain/assets/kvProdLineEdit.h"
#include "domain/assets/kvProdLineViewer.h"

#include <QLineEdit>
#include <QTest>

using namespace assetstest;

namespace {

class ProdLineViewerEditor : public AssetsFixture {
protected:
    kv::TkvTreeListNode* Find(kv::TfrmProdLineViewer* AViewer, const QString& ACode) {
        kv::TkvTreeList* tree = AViewer->TreeList();
        const int column = AViewer->RootLevel()->ColumnMap.value(QStringLiteral("circode"));
        for (int i = 0; i < tree->TopCount(); ++i)
            if (tree->TopNode(i)->Values(column).toString() == ACode) return tree->TopNode(i);
        return nullptr;
    }
    QPoint Center(kv::TfrmProdLineViewer* AViewer, const QString& ACode) {
        kv::TkvTreeList* tree = AViewer->TreeList();
        kv::TkvTreeListNode* node = Find(AViewer, ACode);
        EXPECT_NE(node, nullptr) << ACode.toStdString();
        return node ? tree->visualRect(tree->nodes()->indexOf(node, tree->treePosition())).center()
                    : QPoint();
    }
    static kv::TfrmProdLineEdit* Editor(kv::TfrmProdLineViewer* AViewer) {
        auto* editor = AViewer->findChild<kv::TfrmProdLineEdit*>(QStringLiteral("frmProdLineEdit"));
        return editor && editor->isVisible() ? editor : nullptr;
    }
    static QString Text(kv::TfrmProdLineEdit* AEditor, const char* AField) {
        QWidget* editor = AEditor->EditorOf(QString::fromLatin1(AField));
        QLineEdit* edit = editor ? editor->findChild<QLineEdit*>() : nullptr;
        return edit ? edit->text() : QStringLiteral("<no editor>");
    }
};

TEST_F(ProdLineViewerEditor, ADoubleClickOnANodeShowsThatNodeInTheEditor) {
    kv::TfrmProdLineViewer* viewer = OpenMachineTree();
    ASSERT_NE(viewer, nullptr) << messages.join(u'|').toStdString();
    kv::TkvTreeList* tree = viewer->TreeList();
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, Center(viewer, QStringLiteral("L001-M002")));
    QTest::qWait(20);
    kv::TfrmProdLineEdit* editor = Editor(viewer);
    ASSERT_NE(editor, nullptr) << "the edit sheet shows the node editor";
    EXPECT_EQ(Text(editor, "cirCode"), QStringLiteral("L001-M002"));
    EXPECT_FALSE(editor->IsInserting());
    Shot(main.get(), QStringLiteral("ProdLineViewer_editor"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
    EXPECT_TRUE(prompts->texts.isEmpty()) << prompts->texts.join(u'|').toStdString();
}

TEST_F(ProdLineViewerEditor, EnterOnTheFocusedNodeShowsThatNodeInTheEditor) {
    kv::TfrmProdLineViewer* viewer = OpenMachineTree();
    ASSERT_NE(viewer, nullptr) << messages.join(u'|').toStdString();
    kv::TkvTreeList* tree = viewer->TreeList();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, Center(viewer, QStringLiteral("L001-M002")));
    QTest::keyClick(tree, Qt::Key_Up);
    QTest::keyClick(tree, Qt::Key_Return);
    QTest::qWait(20);
    kv::TfrmProdLineEdit* editor = Editor(viewer);
    ASSERT_NE(editor, nullptr) << "the edit sheet shows the node editor";
    EXPECT_EQ(Text(editor, "cirCode"), QStringLiteral("L001-M001"));
    Shot(main.get(), QStringLiteral("ProdLineViewer_editor_enter"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
    EXPECT_TRUE(prompts->texts.isEmpty()) << prompts->texts.join(u'|').toStdString();
}

} // namespace
