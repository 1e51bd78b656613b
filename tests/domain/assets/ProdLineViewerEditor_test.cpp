// The node editor on the machinery tree's edit sheet as a user reaches it: a double-click on a node,
// Enter on the node the arrow keys moved to, or the form tool bar's record buttons.
#include "tests/controls/KitTestSupport.h"
#include "tests/domain/assets/AssetsFixture.h"

#include "controls/tree/kvTreeList.h"
#include "core/util/kvProperties.h"
#include "domain/assets/kvProdLineEdit.h"
#include "domain/assets/kvProdLineViewer.h"

#include <QAction>
#include <QLineEdit>
#include <QScrollArea>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

using namespace assetstest;

namespace {

// Drives the node editor with simulated mouse and key events, then reads the result back from the
// form's own widgets. Find turns a code into a top-level node and Center turns that node into a
// point to click; Editor and Text then read what the gesture brought up. Each test opens the
// machine tree first, makes its gesture, lets the event loop run briefly and only then looks for
// the editor. The parameterized suite at the end applies the same path to the tool bar's record
// buttons.
class ProdLineViewerEditor : public AssetsFixture {
protected:
    // Looks at the top-level nodes only, so the code of a component below a machine gives nullptr
    // even when the tree holds it.
    kv::TkvTreeListNode* Find(kv::TfrmProdLineViewer* AViewer, const QString& ACode) {
        kv::TkvTreeList* tree = AViewer->TreeList();
        const int column = AViewer->RootLevel()->ColumnMap.value(QStringLiteral("circode"));
        for (int i = 0; i < tree->TopCount(); ++i)
            if (tree->TopNode(i)->Values(column).toString() == ACode) return tree->TopNode(i);
        return nullptr;
    }
    // The row is not scrolled to, so it has to be in view already. An unknown code records a
    // failure and still returns a null point, since a function with a return value cannot use
    // ASSERT.
    QPoint Center(kv::TfrmProdLineViewer* AViewer, const QString& ACode) {
        kv::TkvTreeList* tree = AViewer->TreeList();
        kv::TkvTreeListNode* node = Find(AViewer, ACode);
        EXPECT_NE(node, nullptr) << ACode.toStdString();
        return node ? tree->visualRect(tree->nodes()->indexOf(node, tree->treePosition())).center()
                    : QPoint();
    }
    // A form that exists but is hidden counts as no editor, so a non-null result means the user
    // really sees it.
    static kv::TfrmProdLineEdit* Editor(kv::TfrmProdLineViewer* AViewer) {
        auto* editor = AViewer->findChild<kv::TfrmProdLineEdit*>(QStringLiteral("frmProdLineEdit"));
        return editor && editor->isVisible() ? editor : nullptr;
    }
    // The line edit is searched for among the children of the field's editor. The marker text
    // keeps a missing editor from passing for an empty field.
    static QString Text(kv::TfrmProdLineEdit* AEditor, const char* AField) {
        QWidget* editor = AEditor->EditorOf(QString::fromLatin1(AField));
        QLineEdit* edit = editor ? editor->findChild<QLineEdit*>() : nullptr;
        return edit ? edit->text() : QStringLiteral("<no editor>");
    }
    // The form tool bar's button of an action, as the user sees it on the viewer.
    static QToolButton* Button(kv::TfrmProdLineViewer* AViewer, const QString& AAction) {
        // The whole name is compared after the prefix is added: "actNew" looks for "tb_actNew" and
        // so does not stop at "tb_actNewChild".
        for (auto* bar : AViewer->findChildren<QToolBar*>())
            for (QAction* a : bar->actions())
                if (a->objectName() == QStringLiteral("tb_") + AAction)
                    return qobject_cast<QToolButton*>(bar->widgetForAction(a));
        return nullptr;
    }
    // Gives the key of the node's place in structure 45001, not the key of the node itself. The
    // structure has to be named because one node can have a place in several structures.
    QString PositionOf(const QString& ACode) {
        return Value(QStringLiteral("SELECT e2eID FROM EI2EI INNER JOIN CatItemRole ON e2e_eitID=cirId "
                                    "WHERE e2e_esuID=45001 AND cirCode='%1'")
                         .arg(ACode));
    }
};

TEST_F(ProdLineViewerEditor, ADoubleClickOnANodeShowsThatNodeInTheEditor) {
    kv::TfrmProdLineViewer* viewer = OpenMachineTree();
    ASSERT_NE(viewer, nullptr) << messages.join(u'|').toStdString();
    kv::TkvTreeList* tree = viewer->TreeList();
    // Mouse events go to the viewport because an item view receives them there, and the row
    // rectangles are in viewport coordinates.
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, Center(viewer, QStringLiteral("L001-M002")));
    QTest::qWait(20);
    kv::TfrmProdLineEdit* editor = Editor(viewer);
    ASSERT_NE(editor, nullptr) << "the edit sheet shows the node editor";
    EXPECT_EQ(Text(editor, "cirCode"), QStringLiteral("L001-M002"));
    EXPECT_EQ(Text(editor, "ComponentLook"), QStringLiteral("MACH")) << "the component by its short name";
    EXPECT_FALSE(editor->IsInserting());
    Shot(main.get(), QStringLiteral("ProdLineViewer_editor"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
    EXPECT_TRUE(prompts->texts.isEmpty()) << prompts->texts.join(u'|').toStdString();
}

// The node's audit times read as the date editors show dates, with the time of day, in a locale
// far from ISO text, and keep that text when clicked into.
TEST_F(ProdLineViewerEditor, TheNodeEditorShowsTheAuditTimesAsDatesAndTimes) {
    // Set before the viewer opens, so the editors are created under German formats, where
    // 2024-02-03 reads 03.02.2024 and cannot be confused with the stored text.
    const kvtest::LocaleScope german("de_DE");
    // Midnight checks that a zero time is still written out as 00:00, and 04:05:06 checks that the
    // seconds are left off. The update runs before the tree is opened so that the editor loads
    // these values.
    shelltest::ExecSqlite(
        db,
        QStringLiteral("UPDATE EntityItem SET eitWhenInserted='2003-01-01 00:00:00.000',eitWhoUpdated='ben',"
                       "eitWhenUpdated='2024-02-03 04:05:06.000' WHERE eitID=(SELECT cirId FROM CatItemRole "
                       "WHERE cirCode='L001-M002')"));
    kv::TfrmProdLineViewer* viewer = OpenMachineTree();
    ASSERT_NE(viewer, nullptr) << messages.join(u'|').toStdString();
    kv::TkvTreeList* tree = viewer->TreeList();
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, Center(viewer, QStringLiteral("L001-M002")));
    QTest::qWait(20);
    kv::TfrmProdLineEdit* editor = Editor(viewer);
    ASSERT_NE(editor, nullptr) << "the edit sheet shows the node editor";
    struct TShown {
        const char* Field;
        const char* Text;
    };
    for (const TShown& s : {TShown{"eitWhenInserted", "01.01.2003 00:00"},
                            TShown{"eitWhenUpdated", "03.02.2024 04:05"}, TShown{"eitWhoUpdated", "ben"}}) {
        SCOPED_TRACE(s.Field);
        EXPECT_EQ(Text(editor, s.Field), QLatin1String(s.Text));
        QLineEdit* text = editor->EditorOf(QLatin1String(s.Field))->findChild<QLineEdit*>();
        // The click gives the field the focus, the moment at which an editor could swap its
        // display text for the raw value.
        QTest::mouseClick(text, Qt::LeftButton);
        EXPECT_EQ(text->text(), QLatin1String(s.Text)) << "a read-only time keeps its text in focus";
    }
    // Clicking through the three fields must not have put the record into edit mode.
    EXPECT_FALSE(editor->IsEditing());
    // The times in view for the picture.
    QWidget* when = editor->EditorOf(QStringLiteral("eitWhenUpdated"));
    // Climbs from the field to the nearest enclosing scroll area and stops there; the checks above
    // do not depend on it.
    for (QWidget* w = when; w; w = w->parentWidget())
        if (auto* scroll = qobject_cast<QScrollArea*>(w)) {
            scroll->ensureWidgetVisible(when);
            break;
        }
    Shot(main.get(), QStringLiteral("ProdLineViewer_editor_audit_times"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
}

TEST_F(ProdLineViewerEditor, EnterOnTheFocusedNodeShowsThatNodeInTheEditor) {
    kv::TfrmProdLineViewer* viewer = OpenMachineTree();
    ASSERT_NE(viewer, nullptr) << messages.join(u'|').toStdString();
    kv::TkvTreeList* tree = viewer->TreeList();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, Center(viewer, QStringLiteral("L001-M002")));
    // The click left the focus on L001-M002 and Up moves it to L001-M001. Expecting the latter
    // proves that Enter follows the keyboard focus and not the last click.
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

// The record buttons of a tree level with an edit form: each is offered on a focused node and opens
// the editor as its own.
struct RecordButtonCase {
    // Holds the name without the "tb_" prefix; its text after "act" also becomes the test's name.
    const char* Action;
    bool Inserting;
    bool ParentIsFocused; // the new node goes under the focused one
    const char* Shot;
};

class ProdLineViewerRecordButtons : public ProdLineViewerEditor,
                                    public ::testing::WithParamInterface<RecordButtonCase> {};

TEST_P(ProdLineViewerRecordButtons, OpenTheEditorForTheFocusedNode) {
    const RecordButtonCase& c = GetParam();
    kv::TfrmProdLineViewer* viewer = OpenMachineTree();
    ASSERT_NE(viewer, nullptr) << messages.join(u'|').toStdString();
    kv::TkvTreeList* tree = viewer->TreeList();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, Center(viewer, QStringLiteral("L001-M002")));
    // All four buttons are checked in every run, although the cases press only three of them;
    // actGridFormSwitch is just expected to be offered.
    for (const char* name : {"actNew", "actNewChild", "actEdit", "actGridFormSwitch"}) {
        QToolButton* button = Button(viewer, QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        // The bar follows the focused node within a moment.
        EXPECT_TRUE(QTest::qWaitFor([button] { return button->isVisible() && button->isEnabled(); }, 2000))
            << name << " is offered on a node of a level with an edit form";
    }
    Shot(main.get(), QStringLiteral("ProdLineViewer_record_buttons"));
    QTest::mouseClick(Button(viewer, QString::fromLatin1(c.Action)), Qt::LeftButton);
    QTest::qWait(20);
    kv::TfrmProdLineEdit* editor = Editor(viewer);
    ASSERT_NE(editor, nullptr) << "the edit sheet shows the node editor";
    EXPECT_EQ(editor->IsInserting(), c.Inserting);
    // The parent is compared with a position key, not a node key, because a new child hangs below
    // a place in the structure.
    if (c.ParentIsFocused) {
        EXPECT_EQ(editor->Bag()->GetValue(QStringLiteral("ParentID")).toString(),
                  PositionOf(QStringLiteral("L001-M002")));
    }
    // Only an existing record can show the focused node's code; a new one is not that node.
    if (!c.Inserting) {
        EXPECT_EQ(Text(editor, "cirCode"), QStringLiteral("L001-M002"));
    }
    Shot(main.get(), QString::fromLatin1(c.Shot));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
    EXPECT_TRUE(prompts->texts.isEmpty()) << prompts->texts.join(u'|').toStdString();
}

// The name generator skips the three letters of "act", so "actNewChild" runs as "NewChild". The
// names have to stay unique within the suite.
INSTANTIATE_TEST_SUITE_P(Buttons, ProdLineViewerRecordButtons,
                         ::testing::Values(RecordButtonCase{"actNewChild", true, true,
                                                            "ProdLineViewer_new_child"},
                                           RecordButtonCase{"actNew", true, false, "ProdLineViewer_new"},
                                           RecordButtonCase{"actEdit", false, false, "ProdLineViewer_edit"}),
                         [](const auto& AInfo) { return std::string(AInfo.param.Action + 3); });

} // namespace
