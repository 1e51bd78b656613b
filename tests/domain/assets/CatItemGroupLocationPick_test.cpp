// An item's group and store location picked as a user does it in the item list: the item opened
// in the list's edit sheet, the button of the group or location box clicked, a node clicked in the
// tree that opens, handed back with the tree's return button, and the item saved from the tool bar.
#include "tests/domain/assets/TaskContainerFixture.h"

#include "controls/grid/kvGridTableView.h"
#include "controls/tree/kvTreeList.h"
#include "core/interfaces/kvCore_Interfaces.h"
#include "core/util/kvVariants.h"
#include "domain/assets/kvBaseDnDViewer.h"
#include "domain/assets/kvCatItemBaseEdit.h"
#include "domain/assets/kvCatItemViewer.h"
#include "forms/viewer/kvViewerLevel.h"
#include "tests/domain/assets/TreeNodes.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>

using namespace assetstest;

namespace {

// Drives the item list through its real windows: OpenItem opens the list and an item's edit sheet,
// and NewestOf finds a window by its form type. The list found last is kept in the items field,
// because the test still needs it to save from its tool bar and to close it.
class CatItemGroupLocationPick : public TaskContainerFixture {
protected:
    // Walks the subwindows in creation order and keeps overwriting the result, so with several
    // matching forms open the last created wins. Null when no window holds such a form, so callers
    // check it.
    template <class TForm> TForm* NewestOf() {
        TForm* found = nullptr;
        for (QMdiSubWindow* window : main->MdiArea()->subWindowList(QMdiArea::CreationOrder))
            if (auto* form = qobject_cast<TForm*>(window->widget())) found = form;
        return found;
    }
    // The spare parts list from the Catalogue menu, the item ACode opened in its edit sheet by a
    // double-click on its row.
    kv::TfrmCatItemBaseEdit* OpenItem(const QString& ACode) {
        shelltest::ClickMenuPath(main->MainMenu(),
                                 {QStringLiteral("actModulesMenu"), QStringLiteral("actCatalogueMenu"),
                                  QStringLiteral("actCatItems")});
        // Set anew by each call; a null result here means the menu click opened no list.
        items = NewestOf<kv::TfrmCatItemViewer>();
        if (!items) return nullptr;
        // It opens inside the work area, its title in sight.
        const QRect area = main->MdiArea()->viewport()->rect();
        // Both rectangles are in the work area's viewport coordinates, so contains fails as soon
        // as one edge of the frame sticks out. It is checked before the resize below, which would
        // hide the size the list chose itself.
        EXPECT_TRUE(area.contains(items->parentWidget()->frameGeometry()))
            << items->parentWidget()->frameGeometry().width() << " wide in " << area.width();
        EXPECT_EQ(items->parentWidget()->windowTitle(), QStringLiteral("Catalogue items"));
        shelltest::ResizeWindow(items->parentWidget(), 1060, 640);
        kv::TkvGridDBTableView* view = items->RootLevel()->View;
        kvgrid::GridColumn* code = nullptr;
        // The search ends at the first match, since a set code stops the loop; the field name is
        // compared without regard to case.
        for (int i = 0; i < view->columnCount() && !code; ++i)
            if (view->column(i)->fieldName().compare(QStringLiteral("catUserCode"), Qt::CaseInsensitive) == 0)
                code = view->column(i);
        if (!code) return nullptr;
        for (int row = 0; row < view->rowCount(); ++row)
            if (view->cellText(row, code) == ACode) {
                // cellRect is in viewport coordinates, so the clicks below go to the viewport and
                // not to the view itself.
                const QPoint at = view->cellRect(row, code).center();
                QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
                QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
                QTest::qWait(20);
                // Null if the sheet is missing or of another form type; the caller's assertion
                // then prints the collected messages.
                return qobject_cast<kv::TfrmCatItemBaseEdit*>(items->RootLevel()->EditForm);
            }
        return nullptr;
    }

    // Becomes null by itself when the list window is destroyed, so it cannot dangle between two
    // rounds.
    QPointer<kv::TfrmCatItemViewer> items;
};

TEST_F(CatItemGroupLocationPick, TheGroupAndLocationPickedInTheirTreesAreTheItemsAfterTheSave) {
    // All cases work on this one item, so what one case saves is the starting value of the next.
    const QString item =
        Value(QStringLiteral("SELECT catId FROM CatalogueItem WHERE catUserCode='CAT0000004'"));
    ASSERT_FALSE(item.isEmpty());
    struct Case {
        const char* What;
        const char* Box;      // the editor whose button opens the tree
        const char* Column;   // the item's column the pick fills
        const char* Code;     // the node picked, by the code the tree shows
        const char* CodeName; // the tree's code column
        const char* KeyOf;    // the key of the node %1
        const char* Refusal;  // empty: taken
        const char* Shot;
    };
    // The order matters: the first case saves the key of G1.2 as the group, so the refused T1.1
    // must leave exactly that key in cat_catgId. The refused case has no shot name, as a shot is
    // taken only after an accepted pick.
    const Case cases[] = {
        {"a group of spare parts", "cat_catgLook", "cat_catgId", "G1.2", "catgCode",
         "SELECT lntObjectID FROM _LangText WHERE lnt_obtID=108 AND lntShortcut='%1'", "",
         "frmCatItemComponentEdit_group_picked"},
        {"a group of tasks", "cat_catgLook", "cat_catgId", "T1.1", "catgCode",
         "SELECT lntObjectID FROM _LangText WHERE lnt_obtID=108 AND lntShortcut='%1'",
         "Selected record is not allowed to be related to current field.", nullptr},
        {"a shelf", "cat_catlLook", "cat_catlId", "S1-2", "catlUserCode",
         "SELECT catlId FROM CatLocation WHERE catlUserCode='%1'", "",
         "frmCatItemComponentEdit_location_picked"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        const QString node = Value(QString::fromLatin1(c.KeyOf).arg(QLatin1String(c.Code)));
        ASSERT_FALSE(node.isEmpty());
        const QString column = QLatin1String(c.Column);
        // A null column reads as '-', which lets the comparison after the save tell an unset value
        // from a key.
        const QString before = Value(
            QStringLiteral("SELECT COALESCE(%1,'-') FROM CatalogueItem WHERE catId='%2'").arg(column, item));
        // If the item already held the node, the later checks would pass without any pick having
        // worked.
        ASSERT_NE(before, node);
        kv::TfrmCatItemBaseEdit* form = OpenItem(QStringLiteral("CAT0000004"));
        ASSERT_NE(form, nullptr) << messages.join(u'|').toStdString()
                                 << prompts->texts.join(u'|').toStdString();
        ASSERT_TRUE(items->IsEditSheetShown());
        QWidget* box = form->EditorOf(QLatin1String(c.Box));
        ASSERT_NE(box, nullptr);
        // Scrolled into sight, as the user scrolls to it.
        for (QWidget* w = box->parentWidget(); w; w = w->parentWidget())
            if (auto* area = qobject_cast<QScrollArea*>(w)) {
                // Only the nearest enclosing scroll area is moved, then the walk up the parents
                // stops.
                area->ensureWidgetVisible(box);
                break;
            }
        QToolButton* button = box->findChild<QToolButton*>();
        ASSERT_TRUE(button && button->isVisible());
        // Emptied so that texts printed by a later failure come from this pick and not from
        // opening the item.
        prompts->texts.clear();
        QTest::mouseClick(button, Qt::LeftButton);
        QTest::qWait(20);
        // Held weakly because the tree's window may go away with the pick; isNull below is how the
        // test sees that it closed.
        QPointer<kv::TfrmBaseDnDViewer> tree = NewestOf<kv::TfrmBaseDnDViewer>();
        ASSERT_NE(tree, nullptr) << messages.join(u'|').toStdString()
                                 << prompts->texts.join(u'|').toStdString();
        shelltest::ResizeWindow(tree->parentWidget(), 620, 420);
        // Nodes below the top level, such as G1.2, need their parents open before they can be
        // clicked.
        tree->TreeList()->expandAll();
        kv::TkvTreeListNode* picked =
            treenodes::NodeWithField(tree, QLatin1String(c.CodeName), QLatin1String(c.Code));
        ASSERT_NE(picked, nullptr);
        QTest::mouseClick(tree->TreeList()->viewport(), Qt::LeftButton, {},
                          treenodes::ScrolledRowCentre(tree->TreeList(), picked));
        Click(tree, QStringLiteral("actReturnValue"));
        // Looks at the first character: an empty text starts with its terminating zero, so the
        // case counts as taken.
        const bool refused = *c.Refusal != 0;
        if (refused) {
            // The whole list is compared, so a second message fails as well as a missing one. It
            // is then cleared, or the check after the loop would report the expected refusal.
            EXPECT_EQ(messages, QStringList{QLatin1String(c.Refusal)})
                << prompts->texts.join(u'|').toStdString();
            messages.clear();
            // Fatal, because the next line uses the tree.
            ASSERT_FALSE(tree.isNull()) << "the tree stays open for another choice";
            tree->parentWidget()->close();
            QTest::qWait(20);
            EXPECT_NE(kv::VarToStr(form->GetFieldValue(column)), node);
        } else {
            EXPECT_TRUE(tree.isNull()) << "the tree closes with the pick";
            // The form holds the new key before anything is saved; the database is checked further
            // down.
            EXPECT_EQ(kv::VarToStr(form->GetFieldValue(column)), node);
            // The box shows the picked node's path.
            const QString shown = kv::VarToStr(form->GetFieldValue(QLatin1String(c.Box)));
            // Either the node's code or its short text in the current language is accepted.
            EXPECT_TRUE(shown.contains(QLatin1String(c.Code)) ||
                        shown.contains(Value(QStringLiteral("SELECT lntShortText FROM _LangText WHERE "
                                                            "lntObjectID='%1' AND lnt_lngID=%2")
                                                 .arg(node)
                                                 .arg(kv::App()->GetLangID()))))
                << shown.toStdString();
            Shot(main.get(), QLatin1String(c.Shot));
        }
        if (refused) {
            QTest::qWait(250); // the bar follows the form on its timer
            EXPECT_FALSE(Button(items, QStringLiteral("actSave"))->isEnabled())
                << "a refused pick leaves nothing to save";
        } else {
            Click(items, QStringLiteral("actSave"));
        }
        // The same query as before the pick, so an untouched null gives '-' both times. A refused
        // case is compared with the old value, a taken one with the node's key.
        EXPECT_EQ(Value(QStringLiteral("SELECT COALESCE(%1,'-') FROM CatalogueItem WHERE catId='%2'")
                            .arg(column, item)),
                  refused ? before : node)
            << prompts->texts.join(u'|').toStdString() << messages.join(u'|').toStdString();
        // Each round opens its own list, so this one is closed first and the wait lets the event
        // loop finish the closing.
        items->parentWidget()->close();
        QTest::qWait(20);
    }
    // Catches messages from any round that no case expected.
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
}

} // namespace
