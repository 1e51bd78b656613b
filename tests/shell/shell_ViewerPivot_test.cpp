// The demo pivot viewer as a user meets it: opened from the Plant menu of the Modules menu by
// mouse clicks on a fresh demo plant, its documents counted by type against the database.
#include "shell_DocumentPivot.h"
#include "shell_LoggedInTests.h"
#include "shell_TestSupport.h"

#include "controls/pivot/kvDBPivotGrid.h"
#include "controls/pivot/kvPivotConfigForm.h"
#include "core/interfaces/kvCore_InterfacesSys.h"
#include "forms/gridtools/kvGridPrint.h"
#include "forms/registry/kvFormsMessages.h"
#include "forms/toolbar/kvToolBarProxy.h"
#include "forms/viewer/kvViewer.h"
#include "platform/print/TableReportLink.h"
#include "shell/kvMain.h"

#include <gtest/gtest.h>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

using namespace shelltest;

namespace {

// Both tests reach the pivot viewer from the main menu and differ in how the document type gets
// into the rows. The first has the shared helper lay it out, then compares the cells and the
// printed table with SQL counts. The second places the field itself through the modal dialog and
// reads the area back from the pivot. In each, the tool bar command must be enabled before it is
// triggered.
class ShellViewerPivot : public DemoPlantTest {};

TEST_F(ShellViewerPivot, TheDemoPivotOpensFromTheMenuAndCountsTheDocumentsByType) {
    Prompts prompts;
    auto main = ShowMainWindow();
    kv::TkvViewer* viewer = OpenDocumentPivotByType(*main);
    ASSERT_NE(viewer, nullptr) << messages.join(QLatin1Char('|')).toStdString();
    kv::TkvDBPivotGrid* pivot = viewer->PivotGrid();
    ASSERT_NE(pivot, nullptr);
    const int documents = kv::DB()->QueryInteger(QStringLiteral("SELECT COUNT(*) FROM Transactions"));
    const int types =
        kv::DB()->QueryInteger(QStringLiteral("SELECT COUNT(DISTINCT tr_ttId) FROM Transactions"));
    QAbstractItemModel* model = pivot->CellView()->model();
    // One row per type and the grand total last. Rows count from zero, so with 5 types the types
    // are rows 0 to 4 and the total is row 5, which is the index read below.
    ASSERT_EQ(model->rowCount(), types + 1);
    // The edit role gives the value itself rather than its display text.
    EXPECT_EQ(model->data(model->index(types, 0), Qt::EditRole).toInt(), documents);
    Screenshot(main.get(), QStringLiteral("pivot_demo"));
    // The preview command prints the pivot: a row per type and the grand total.
    auto* bar = viewer->findChild<kv::TkvToolBarProxy*>(QStringLiteral("tbForm"));
    ASSERT_NE(bar, nullptr);
    QAction* preview = bar->FindAction(QStringLiteral("actGridPreview"));
    ASSERT_TRUE(QTest::qWaitFor([preview] { return preview->isEnabled(); }, 2000));
    preview->trigger();
    kv::TkvGridPreview* window = nullptr;
    // The search repeats while events are processed, since the window may appear only after
    // trigger() has returned. The lambda leaves the window found in the outer variable.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* p = qobject_cast<kv::TkvGridPreview*>(w); p && p->isVisible()) window = p;
            return window != nullptr;
        },
        2000));
    // The printed table is a child of the viewer, not of the preview window, so it is looked up
    // there.
    auto* link = viewer->findChild<kvprint::TableReportLink*>();
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->rowCount(), types + 1);
    EXPECT_EQ(link->pageCount(), 1);
    Screenshot(window, QStringLiteral("preview_pivot"));
    window->close();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
}

TEST_F(ShellViewerPivot, TheGridOptionsCommandOpensThePivotDialog) {
    Prompts prompts;
    auto main = ShowMainWindow();
    // The menu is clicked directly here instead of using the helper, as placing the type in the
    // rows is what the dialog has to do.
    ClickMenuPath(main->MainMenu(), {QStringLiteral("actModulesMenu"), QStringLiteral("actPlantMenu"),
                                     QStringLiteral("actDocumentPivot")});
    auto* viewer = qobject_cast<kv::TkvViewer*>(kv::Forms()->FindOpenForm(QStringLiteral("vwDocumentPivot")));
    ASSERT_NE(viewer, nullptr) << messages.join(QLatin1Char('|')).toStdString();
    auto* bar = viewer->findChild<kv::TkvToolBarProxy*>(QStringLiteral("tbForm"));
    ASSERT_NE(bar, nullptr);
    QAction* options = bar->FindAction(QStringLiteral("actGridOptions"));
    ASSERT_TRUE(QTest::qWaitFor([options] { return options->isEnabled(); }, 2000));
    // The user puts the document type into the rows in the dialog and closes it.
    bool shown = false;
    // Must be queued before the trigger, which does not return while the modal dialog is open. The
    // handler runs inside the dialog's loop and ends it with btnClose.
    QTimer::singleShot(0, viewer, [&] {
        auto* form = qobject_cast<kv::TfrmPivotConfigForm*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        shown = true;
        QListWidget* list = form->FieldList();
        const QList<QListWidgetItem*> found =
            list->findItems(QStringLiteral("Document type"), Qt::MatchExactly);
        // Exactly one match also makes first() valid below.
        ASSERT_EQ(found.size(), 1);
        // A list item is no widget, so the click goes to the viewport at the middle of the item's
        // rectangle. The field is selected first because the area chosen next applies to it.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found.first()).center());
        auto* area = form->findChild<QComboBox*>(QStringLiteral("cbArea"));
        ASSERT_NE(area, nullptr);
        // Opened with a click and chosen with the keys.
        QTest::mouseClick(area, Qt::LeftButton);
        // Home makes the result independent of the area selected before: three steps down from
        // entry 0 always end on entry 3. The keys go to the drop-down list, which Return then
        // closes with that choice.
        QTest::keyClick(area->view(), Qt::Key_Home);
        for (int i = 0; i < 3; ++i) // the row area
            QTest::keyClick(area->view(), Qt::Key_Down);
        QTest::keyClick(area->view(), Qt::Key_Return);
        Screenshot(form, QStringLiteral("pivotconfig_from_viewer"));
        QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("btnClose")), Qt::LeftButton);
    });
    options->trigger();
    // An ASSERT that fails in the handler does not stop the test body, so the flag is checked
    // here.
    EXPECT_TRUE(shown);
    // The dialog lists the field by its caption and the pivot finds it by its field name, so this
    // also confirms that the fourth entry of the combo is the row area.
    EXPECT_EQ(viewer->PivotGrid()->FieldByName(QStringLiteral("ttName"))->Area, kv::TkvPivotGridField::faRow);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
}

} // namespace
