// The resource tree as the picker of a resource field: a machinery node's default resources
// (a grid of the machinery container) take a resource through the list button of their resource
// cell, which calls the resource tree; the node returned there lands as the resource, never as
// its position in the tree.
#include "tests/domain/assets/TaskContainerFixture.h"

#include "controls/grid/kvGridColumn.h"
#include "controls/grid/kvGridTableView.h"
#include "controls/tree/kvTreeList.h"
#include "domain/assets/kvResourceViewer.h"
#include "forms/dialogs/kvSingleGrid.h"
#include "forms/viewer/kvViewerLevel.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "tests/domain/assets/TreeNodes.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>
#include <QToolButton>

using namespace assetstest;

namespace {

// Works through real mouse and key events, so the test passes along the same path as a user: the
// focused row's cell editor, its list button, the tree, and back to the row. ClickListButton
// covers the way out to the tree, the test picks and returns a node, and ResourceOf supplies the
// key that should have landed. The cell editor must be open before the list button can be found,
// because the button is a child of that editor.
class ResourcePicker : public TaskContainerFixture {
protected:
    void TearDown() override {
        // Blanks the place kept for the tree, so the node focused here does not decide where the
        // tree opens in a later test. It runs before the base TearDown, while the fixture is still
        // up.
        kv::Tools()->WriteIniValue(QStringLiteral("frmResource\\dtrMaster"), QStringLiteral("KeyValue"),
                                   QString(), QString());
        TaskContainerFixture::TearDown();
    }
    // Clicks the resource cell of the focused row, opens its editor with F2 and clicks its list
    // button: the resource tree called as a picker.
    kv::TfrmResourceViewer* ClickListButton(kv::TfrmSingleGrid* AGrid) {
        kv::TkvGridDBTableView* view = AGrid->View();
        kv::TkvGridColumn* resource = view->GetColumnByFieldName(QStringLiteral("r2c_rLook"));
        // EXPECT followed by a plain return, because ASSERT returns without a value and so cannot
        // be used in a function that returns a pointer. The caller sees nullptr.
        EXPECT_NE(resource, nullptr);
        if (!resource) return nullptr;
        // With no focused row focusedRow() may be negative; qMax then falls back to row 0, so that
        // cellRect gets a usable row.
        const QPoint cell = view->cellRect(qMax(view->focusedRow(), 0), resource).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell);
        QTest::keyClick(view, Qt::Key_F2);
        QWidget* editor = view->activeEditor();
        EXPECT_NE(editor, nullptr) << "the resource cell opens its editor";
        if (!editor) return nullptr;
        // The buttons are told apart by order alone: index 0 is the drop-down, index 1 the list
        // button. A third button, or another order, would break this lookup.
        const QList<QToolButton*> buttons = editor->findChildren<QToolButton*>();
        EXPECT_EQ(buttons.size(), 2) << "the drop-down and the list button";
        if (buttons.size() < 2) return nullptr;
        QTest::mouseClick(buttons[1], Qt::LeftButton);
        QTest::qWait(30);
        // In creation order the window just opened comes last. If the last window holds another
        // kind of form, the cast gives nullptr, the same answer as for no window at all.
        const QList<QMdiSubWindow*> windows = main->MdiArea()->subWindowList(QMdiArea::CreationOrder);
        auto* picker =
            windows.isEmpty() ? nullptr : qobject_cast<kv::TfrmResourceViewer*>(windows.last()->widget());
        if (picker) shelltest::ResizeWindow(picker->parentWidget(), 760, 420);
        return picker;
    }
    // Looks the key up by code, so the expected value comes from the database and not from a key
    // written into the test.
    QString ResourceOf(const QString& ACode) {
        return Value(QStringLiteral("SELECT resId FROM Resources WHERE resCode='%1'").arg(ACode));
    }
};

TEST_F(ResourcePicker, TheResourcePickedInTheTreeLandsInTheCallingRow) {
    ASSERT_NE(OpenFromMenu({QStringLiteral("actModulesMenu"), QStringLiteral("actPlantMenu"),
                            QStringLiteral("actMachineTreeDetails")},
                           QStringLiteral("cntMachineTree")),
              nullptr)
        << messages.join(u'|').toStdString();
    OpenNode(QStringLiteral("L001-M002"));
    ShowPage("frmCirDefResource");
    auto* grid = qobject_cast<kv::TfrmSingleGrid*>(Inner("frmCirDefResource"));
    ASSERT_NE(grid, nullptr) << messages.join(u'|').toStdString();
    Click(grid, QStringLiteral("actNew"));
    // One inserted row serves both picks: nothing is saved between them, so the second pick has to
    // replace the first in the same row.
    ASSERT_TRUE(grid->DataSet()->isInserting());
    // A crew first, then the user thinks better of it and picks a person.
    for (const char* picked : {"CREW1", "CREW2-P3"}) {
        SCOPED_TRACE(picked);
        // A QPointer, because returning a value may destroy the picker: it then turns null, and
        // the wait below can test it without touching a deleted object.
        QPointer<kv::TfrmResourceViewer> picker = ClickListButton(grid);
        ASSERT_NE(picker, nullptr) << "the list button calls the resource tree "
                                   << messages.join(u'|').toStdString();
        EXPECT_TRUE(picker->IsCalled());
        kv::TkvTreeList* tree = picker->TreeList();
        // People stand below their crews, so their rows can be clicked only once the branches are
        // open.
        tree->expandAll();
        kv::TkvTreeListNode* node =
            treenodes::NodeWithField(picker, QStringLiteral("rescode"), QString::fromLatin1(picked));
        ASSERT_NE(node, nullptr) << picked;
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, treenodes::ScrolledRowCentre(tree, node));
        QTest::qWait(20);
        Shot(main.get(), QStringLiteral("TfrmResourceViewer_called_for_%1").arg(QLatin1String(picked)));
        Click(picker, QStringLiteral("actReturnValue"));
        // Either ending counts as closed, destroyed or merely hidden, and it may take up to two
        // seconds.
        EXPECT_TRUE(QTest::qWaitFor([&picker] { return picker.isNull() || !picker->isVisible(); }, 2000))
            << "the picker closes";
        // A position has a key of its own, so this comparison fails if the tree's node key was
        // stored in place of the resource's.
        EXPECT_EQ(grid->DataSet()->fieldByName(QStringLiteral("r2c_resId")).asString(),
                  ResourceOf(QString::fromLatin1(picked)))
            << "the resource, not its position";
        kv::TkvGridDBTableView* view = grid->View();
        // The stored key is not enough: the cell must also show the name that belongs to it, which
        // has to change when the second pick replaces the first.
        EXPECT_EQ(view->cellText(qMax(view->focusedRow(), 0),
                                 view->GetColumnByFieldName(QStringLiteral("r2c_rLook"))),
                  Value(QStringLiteral("SELECT lntShortText FROM _LangText WHERE lnt_obtID=123 AND "
                                       "lnt_lngID=1033 AND lntObjectID='%1'")
                            .arg(ResourceOf(QString::fromLatin1(picked)))));
        ShotContainer(QStringLiteral("frmCirDefResource_picked_%1").arg(QLatin1String(picked)));
    }
    // The person as the node's default resource, saved.
    kv::TkvGridDBTableView* view = grid->View();
    const QPoint flag =
        view->cellRect(qMax(view->focusedRow(), 0), view->GetColumnByFieldName(QStringLiteral("r2cDefault")))
            .center();
    // The click brings the focus to the flag's cell, and Space then toggles it; the field must
    // read true before the save.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, flag);
    QTest::keyClick(view, Qt::Key_Space);
    ASSERT_TRUE(grid->DataSet()->fieldByName(QStringLiteral("r2cDefault")).asBoolean());
    Click(grid, QStringLiteral("actSave"));
    EXPECT_TRUE(prompts->texts.isEmpty()) << prompts->texts.join(u'|').toStdString();
    // Exactly one row is expected: 0 would mean that the row was not saved, or was saved with
    // another resource or without the flag, and 2 that it was saved twice.
    EXPECT_EQ(
        Value(QStringLiteral("SELECT COUNT(*) FROM Res2CatItemRole WHERE r2c_cirId='%1' AND r2c_resId='%2' "
                             "AND r2cDefault=1")
                  .arg(NodeOf(QStringLiteral("L001-M002")), ResourceOf(QStringLiteral("CREW2-P3")))),
        QStringLiteral("1"));
    ShotContainer(QStringLiteral("frmCirDefResource_saved"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
}

} // namespace
