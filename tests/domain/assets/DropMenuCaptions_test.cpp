// The drop menus of the tree viewers speak the user's language: once a viewer is localized its
// menu items take their captions from the program's translations, as a drop shows them.
#include "tests/domain/assets/AssetsFixture.h"

#include "controls/tree/kvTreeList.h"
#include "controls/TreeDragSupport.h"
#include "core/interfaces/kvCore_Interfaces.h"
#include "core/util/kvProperties.h"
#include "domain/assets/kvBaseDnDViewer.h"
#include "tests/domain/assets/TreeNodes.h"

#include <functional>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QTranslator>

using namespace assetstest;

namespace {

// A translation of every text into its bracketed self, so a translated caption shows as one.
class BracketTranslator : public QTranslator {
public:
    // The context, the disambiguation and the plural number are ignored, so "Move" becomes
    // "[Move]" wherever it is used. A caption without brackets therefore never went through a
    // translation.
    QString translate(const char*, const char* ASource, const char*, int) const override {
        return QStringLiteral("[%1]").arg(QString::fromUtf8(ASource));
    }
    // No translation file is loaded, so the base class would report an empty translator, and
    // installTranslator would then send no LanguageChange event.
    bool isEmpty() const override { return false; }
};

class DropMenuCaptions : public AssetsFixture {
protected:
    // The translator goes in after the base has set up, so a viewer the test opens later is
    // localized with the brackets in force.
    void SetUp() override {
        AssetsFixture::SetUp();
        QCoreApplication::installTranslator(&translator);
    }
    // The translator is taken out first, so the base closes down without bracketed texts.
    void TearDown() override {
        QCoreApplication::removeTranslator(&translator);
        AssetsFixture::TearDown();
    }
    // The tree AForm opened from its main-menu entry AMenu, drag mode switched on on its bar.
    kv::TfrmBaseDnDViewer* Open(const char* AMenu, const char* AForm) {
        shelltest::ClickMainMenuEntry(main->MainMenu(), QString::fromLatin1(AMenu));
        // The helper's fatal failure only ends the helper, so it has to be asked for here; a null
        // viewer then stops the test in the caller.
        if (HasFatalFailure()) return nullptr;
        QTest::qWait(20);
        kv::TfrmBaseDnDViewer* viewer = nullptr;
        // The name is compared by its beginning, so a form whose object name carries a suffix is
        // found too; with several matches the last in the list is taken.
        for (QMdiSubWindow* window : main->MdiArea()->subWindowList())
            if (auto* v = qobject_cast<kv::TfrmBaseDnDViewer*>(window->widget()))
                if (v->objectName().startsWith(QLatin1String(AForm))) viewer = v;
        if (!viewer) return nullptr;
        shelltest::ResizeWindow(viewer->parentWidget(), 760, 420);
        // A node under a collapsed parent has no rectangle on screen, and the dragged nodes sit
        // below the top level.
        viewer->TreeList()->expandAll();
        shelltest::ClickCommand(viewer, QStringLiteral("actDragAndDropState"));
        return HasFatalFailure() ? nullptr : viewer;
    }
    // Gives the middle of the node's row in viewport coordinates. A node that is not found gives a
    // null point and a null ANode, which lets the caller tell the two cases apart.
    static QPoint Center(kv::TfrmBaseDnDViewer* AViewer, const char* AColumn, const QString& ACode,
                         kv::TkvTreeListNode** ANode = nullptr) {
        kv::TkvTreeList* tree = AViewer->TreeList();
        kv::TkvTreeListNode* node = treenodes::NodeWithField(AViewer, QString::fromLatin1(AColumn), ACode);
        if (ANode) *ANode = node;
        return node ? tree->visualRect(tree->nodes()->indexOf(node, tree->treePosition())).center()
                    : QPoint();
    }

    BracketTranslator translator;
};

// Each kind of tree drops a node onto another; its menu shows every item in the user's language,
// and "Cancel" clicked leaves the node where it was.
TEST_F(DropMenuCaptions, TheDropMenuShowsTheTranslatedCaptions) {
    struct Case {
        const char* Menu;
        const char* Form;
        const char* CodeColumn;
        const char* Dragged;
        const char* Target;
        const char* ParentOfDragged; // a statement: the dragged node's parent
        QStringList Items;
    };
    const Case cases[] = {
        {"actCatGroups",
         "vwCatGroups",
         "catgCode",
         "G1.1",
         "G2",
         "SELECT catgParent_catgId FROM CatGroup INNER JOIN _LangText ON lntObjectID=catgId AND "
         "lnt_obtID=108 "
         "WHERE lntShortcut='G1.1'",
         {"[Move...]", "[Cancel]"}},
        {"actMachineTree",
         "vwMachineTree",
         "cirCode",
         "L001-M001-C01",
         "L001-M002",
         "SELECT e2eParent_e2eID FROM EI2EI INNER JOIN CatItemRole ON e2e_eitID=cirId WHERE "
         "cirCode='L001-M001-C01'",
         {"[Move]", "[Move with validity]", "[Copy tree]", "[Attach]", "[Attach tree]", "[Cancel]"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Form);
        kv::TfrmBaseDnDViewer* viewer = Open(c.Menu, c.Form);
        ASSERT_NE(viewer, nullptr) << messages.join(u'|').toStdString();
        // The parent is read before the drag, so the same statement can be compared after Cancel.
        const QString parent = Value(QString::fromLatin1(c.ParentOfDragged));
        kv::TkvTreeList* tree = viewer->TreeList();
        kv::TkvTreeListNode* node = nullptr;
        const QPoint from = Center(viewer, c.CodeColumn, QString::fromLatin1(c.Dragged), &node);
        ASSERT_NE(node, nullptr);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, from);
        ASSERT_TRUE(tree->beginDrag());
        // The drag is delivered by hand and no QDrag takes the data over, so the test owns it and
        // keeps it alive until the end of the pass.
        std::unique_ptr<QMimeData> data(tree->createDragData({node}));
        ASSERT_TRUE(kvtest::DeliverDrag(*tree, data.get(),
                                        Center(viewer, c.CodeColumn, QString::fromLatin1(c.Target)), true));
        QMenu* menu = viewer->TreePopup();
        // The menu may open only after the drop has returned, so up to two seconds are allowed for
        // it.
        ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, 2000));
        QStringList items;
        // Separators carry no caption and are left out; the rest is compared in menu order, so a
        // misplaced item fails as well as a missing one.
        for (QAction* a : menu->actions())
            if (!a->isSeparator()) items << a->text();
        EXPECT_EQ(items, c.Items);
        Shot(menu, QStringLiteral("%1_drop_menu_translated").arg(QLatin1String(c.Form)));
        // The click lands in the middle of the Cancel item's own rectangle, so it takes the path
        // of a user's click and does not trigger the action directly.
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(viewer->CancelItem()).center());
        QTest::qWait(20);
        EXPECT_FALSE(menu->isVisible());
        EXPECT_EQ(Value(QString::fromLatin1(c.ParentOfDragged)), parent) << "Cancel moves nothing";
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
}

} // namespace
