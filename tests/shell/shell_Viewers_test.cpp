// The demo viewers of the plant as a user meets them: logged in on a fresh embedded database with
// a tiny generated plant, the documents viewer and the machinery tree open from the Plant menu of
// the Modules menu by mouse clicks, a row is navigated, a tree node expanded, and the program closes;
// the documents' linked documents on their detail tabs follow the focused document.
#include "shell_LoggedInTests.h"
#include "shell_TestSupport.h"

#include "controls/grid/kvGrid.h"
#include "controls/grid/kvGridBandedViews.h"
#include "controls/grid/kvGridConfig.h"
#include "controls/grid/kvGridDetails.h"
#include "controls/grid/kvGridTableView.h"
#include "controls/tree/kvTreeList.h"
#include "core/interfaces/kvCore_InterfacesSys.h"
#include "forms/registry/kvFormsMessages.h"
#include "forms/toolbar/kvToolBarProxy.h"
#include "forms/viewer/kvViewer.h"
#include "platform/data/DataSet.h"
#include "platform/sqlfactory/ConnectionFactory.h"
#include "schema/DemoDatabase.h"
#include "shell/kvMain.h"
#include "shell/kvStartPanel.h"
#include "shell/kvStartup.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

using namespace shelltest;

namespace {

// Simulates clicks and keys on the main window and compares what the viewers show with fixed
// counts or with rows read straight from the database. A viewer is opened by a menu path or a
// start panel item, then fetched from the form registry by its form name and read through its
// levels, each pairing a dataset with a grid view. The SQL helpers give the expected document
// numbers and a view helper gives the displayed ones, both as ordered lists that can be compared
// directly. The registry exists only while the main window does, so viewers must be looked up
// after the window is shown.
class ShellViewers : public DemoPlantTest {
protected:
    // The action name and the form name are independent, so both must be given. The result is null
    // when no such form is open or when it is not a TkvViewer; callers assert on it and print the
    // collected messages. The resize goes to the viewer's parent widget, not to the viewer itself.
    kv::TkvViewer* OpenFromMenu(kv::TfrmBaseMain& AMain, const QString& AAction, const QString& AForm) {
        ClickMenuPath(AMain.MainMenu(),
                      {QStringLiteral("actModulesMenu"), QStringLiteral("actPlantMenu"), AAction});
        auto* viewer = qobject_cast<kv::TkvViewer*>(kv::Forms()->FindOpenForm(AForm));
        if (viewer) shelltest::ResizeWindow(viewer->parentWidget(), 760, 460);
        return viewer;
    }

    // The first column of a statement's rows.
    static QStringList Column(const QString& ASql) {
        // The dataset is owned here and freed on return; only strings leave the function. A
        // statement without rows gives an empty list, so callers can use value(0) and get an empty
        // string instead of an invalid access.
        std::unique_ptr<kvdata::DataSet> rows(kv::DB()->CreateDataSet(ASql, false, true));
        rows->open();
        QStringList values;
        for (; !rows->eof(); rows->next())
            values << rows->field(0)->asString();
        return values;
    }
    // The document numbers linked to a document, from the link rows: those it derives from
    // (ASources) or those derived from it.
    static QStringList Linked(const QVariant& ADocument, bool ASources) {
        // A link row holds the source in e2eParent_eitID and the derived document in e2e_eitID.
        // With ASources true, the filter is on e2e_eitID and the join names the parents; with
        // false the two columns swap roles. The ordering by trADocNo matters because the result is
        // compared element by element with the rows of a detail view.
        return Column(
            QStringLiteral("SELECT T.trADocNo FROM EI2EI E INNER JOIN Transactions T ON T.trId=E.%1 "
                           "WHERE E.%2='%3' AND E.e2e_esuID IN (47001,47002,47003) ORDER BY T.trADocNo")
                .arg(ASources ? QStringLiteral("e2eParent_eitID") : QStringLiteral("e2e_eitID"),
                     ASources ? QStringLiteral("e2e_eitID") : QStringLiteral("e2eParent_eitID"),
                     ADocument.toString()));
    }
    // Reads the text as the view displays it, in row order, not the dataset's values. An empty
    // list can mean a missing column, a dataset not yet opened or a view without rows.
    static QStringList Shown(kv::TkvViewerLevel* ALevel, const QString& AField) {
        QStringList texts;
        kv::TkvGridDBTableView* view = ALevel->View;
        kv::TkvGridColumn* column = view->GetColumnByFieldName(AField);
        if (!column || !ALevel->DataSet->isActive()) return texts;
        for (int row = 0; row < view->rowCount(); ++row)
            texts << view->cellText(row, column);
        return texts;
    }
};

TEST_F(ShellViewers, DemoViewersOpenFromTheMenuNavigateAndCloseWithTheProgram) {
    // Declared before the main window, so that it is destroyed after it and is still there while
    // the window goes away.
    Prompts prompts;
    auto main = ShowMainWindow();
    ASSERT_TRUE(main->isVisible());
    QAction* plant = main->GetMainAction(QStringLiteral("actPlantMenu"));
    ASSERT_NE(plant, nullptr);
    EXPECT_EQ(plant->text(), QStringLiteral("Plant"));

    kv::TkvViewer* documents =
        OpenFromMenu(*main, QStringLiteral("actDocuments"), QStringLiteral("vwDocuments"));
    ASSERT_NE(documents, nullptr) << messages.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(documents->windowTitle(), QStringLiteral("Documents"));
    kv::TkvViewerLevel* root = documents->RootLevel();
    ASSERT_NE(root->View, nullptr);
    EXPECT_EQ(root->DataSet->recordCount(), 40);
    // The key is taken before the key presses, so the later comparison shows that moving in the
    // view also moves the level's current record.
    const QVariant first = root->GetKeyValue();
    root->View->setFocus();
    QTest::keyClick(root->View, Qt::Key_Down);
    QTest::keyClick(root->View, Qt::Key_Down);
    EXPECT_NE(root->GetKeyValue(), first);
    // Runs the event loop for a moment so that pending layout and painting are done before the
    // picture is taken.
    QTest::qWait(50);
    Screenshot(main.get(), QStringLiteral("shell_viewer_documents"));

    kv::TkvViewer* machines =
        OpenFromMenu(*main, QStringLiteral("actMachineTree"), QStringLiteral("vwMachineTree"));
    ASSERT_NE(machines, nullptr) << messages.join(QLatin1Char('|')).toStdString();
    // The documents viewer is still open, so the tree must come as a second subwindow and not
    // replace it.
    EXPECT_EQ(main->MdiArea()->subWindowList().size(), 2);
    kv::TkvTreeList* tree = machines->TreeList();
    ASSERT_NE(tree, nullptr);
    ASSERT_EQ(tree->TopCount(), 2); // the two machines of the first line, the tree's root
    kv::TkvTreeListNode* line = tree->TopNode(0);
    ASSERT_TRUE(line->HasChildren());
    EXPECT_FALSE(line->Expanded());
    tree->setFocus();
    // The Right key acts on the focused node, so the first machine gets the focus before the key
    // is sent.
    line->SetFocused(true);
    QTest::keyClick(tree, Qt::Key_Right);
    EXPECT_TRUE(line->Expanded());
    // Guards the access to Items(0) below. Once the node is open, Down must land on its first
    // child; had it stayed closed, the next node down would be the second machine.
    ASSERT_GT(line->Count(), 0);
    QTest::keyClick(tree, Qt::Key_Down);
    EXPECT_EQ(tree->FocusedNode(), line->Items(0));
    QTest::qWait(50);
    Screenshot(main.get(), QStringLiteral("shell_viewer_machine_tree"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();

    // The answer has to be set before close(), which returns only after any question has been
    // settled and gives true only if the window agreed to close.
    prompts.answer = kv::mrYes;
    EXPECT_TRUE(main->close());
    QApplication::processEvents();
    EXPECT_TRUE(main->MdiArea()->subWindowList().isEmpty());
    // Destroys the main window inside the test, so that the form registry can be seen to go with
    // it. The viewer and tree pointers taken above must not be used from here on.
    main.reset();
    EXPECT_EQ(kv::Forms(), nullptr);
}

// The demo database's start panel (as the plant generator leaves it): the demo viewers first,
// each opening with one click and showing the plant's rows.
TEST_F(ShellViewers, TheDemoStartPanelOpensTheDemoViewersWithRows) {
    {
        // The favourites are written through a separate connection before the main window is
        // built, because the panel is checked against them as soon as the window is up. The
        // connection may come back already open, hence the test before open().
        sqlclient::ConnectParams params;
        params.host = QStringLiteral("file:") + db;
        auto conn = sqlclient::createConnection(params);
        if (!conn->isOpen()) conn->open(params);
        schema::chooseDemoFavourites(*conn);
    }
    Prompts prompts;
    auto main = ShowMainWindow();
    kv::TkvStartPanelForm* panel = main->StartPanelForm();
    ASSERT_NE(panel, nullptr);
    QListWidget* bar = panel->SideBar;
    ASSERT_EQ(bar->count(), 5) << panel->ChosenNames().join(u',').toStdString();
    // The items are identified by the action name kept in their user data, so the check does not
    // depend on the displayed text.
    EXPECT_EQ(bar->item(0)->data(Qt::UserRole).toString(), QStringLiteral("actDocuments"));
    EXPECT_EQ(bar->item(1)->data(Qt::UserRole).toString(), QStringLiteral("actMachineTree"));
    QTest::qWait(20);
    Screenshot(main.get(), QStringLiteral("shell_demo_start_panel"));

    // List items are not widgets, so the click goes to the list's viewport at the centre of the
    // item's rectangle, which is given in viewport coordinates.
    QTest::mouseClick(bar->viewport(), Qt::LeftButton, {}, bar->visualItemRect(bar->item(0)).center());
    auto* documents = qobject_cast<kv::TkvViewer*>(kv::Forms()->FindOpenForm(QStringLiteral("vwDocuments")));
    ASSERT_NE(documents, nullptr) << messages.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(documents->RootLevel()->DataSet->recordCount(), 40);
    QTest::mouseClick(bar->viewport(), Qt::LeftButton, {}, bar->visualItemRect(bar->item(1)).center());
    auto* machines = qobject_cast<kv::TkvViewer*>(kv::Forms()->FindOpenForm(QStringLiteral("vwMachineTree")));
    ASSERT_NE(machines, nullptr) << messages.join(QLatin1Char('|')).toStdString();
    ASSERT_NE(machines->TreeList(), nullptr);
    EXPECT_EQ(machines->TreeList()->TopCount(), 2);
    QTest::qWait(50);
    Screenshot(main.get(), QStringLiteral("shell_demo_start_panel_viewers"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
    prompts.answer = kv::mrYes;
    main->close();
}

TEST_F(ShellViewers, DocumentsShowTheirLinkedDocumentsOnDetailTabsInsideTheirRows) {
    Prompts prompts;
    auto main = ShowMainWindow();
    // An order with reports derived from it, and its first report.
    const QStringList orders = Column(QStringLiteral(
        "SELECT E.e2eParent_eitID FROM EI2EI E INNER JOIN Transactions T ON T.trId=E.e2eParent_eitID "
        "WHERE E.e2e_esuID=47001 ORDER BY T.trADocNo"));
    // Must come before first(), which needs a non-empty list. The query gives one row per link, so
    // an order with several reports appears several times; only the first entry is used.
    ASSERT_FALSE(orders.isEmpty()) << "the demo plant derives reports from orders";
    const QString order = orders.first();
    const QStringList derived = Linked(order, false);
    ASSERT_FALSE(derived.isEmpty());
    // The order is known by its id so far, while the views show document numbers; this is the
    // number looked for later on the report's sources tab.
    const QString orderNo =
        Column(QStringLiteral("SELECT trADocNo FROM Transactions WHERE trId='%1'").arg(order)).value(0);

    kv::TkvViewer* documents =
        OpenFromMenu(*main, QStringLiteral("actDocuments"), QStringLiteral("vwDocuments"));
    ASSERT_NE(documents, nullptr) << messages.join(QLatin1Char('|')).toStdString();
    kv::TkvViewerLevel* root = documents->RootLevel();
    // The order of the children is the order of the tabs: child 0 is the sources on tab 0, child 1
    // the derived documents on tab 1.
    ASSERT_EQ(root->Children.size(), 2u);
    kv::TkvViewerLevel* sources = root->Children[0].get();
    kv::TkvViewerLevel* derivedLevel = root->Children[1].get();
    kv::TkvGrid* grid = documents->Grid();
    EXPECT_FALSE(grid->LevelTabs()->isVisible()) << "the links open inside a document's row";
    EXPECT_FALSE(sources->DataSet->isActive()) << "a detail reads only when shown";

    // The order, opened by its expand button: two detail tabs inside its row, the sources first.
    ASSERT_TRUE(root->LocateKey(order));
    kv::TkvGridDBTableView* view = root->View;
    const int row = view->focusedRow();
    // The row is scrolled into view first, since the cell rectangles used for the clicks below
    // must be valid.
    view->makeRowVisible(row);
    const QRect cell = view->cellRect(row, view->GetColumn(1));
    ASSERT_TRUE(cell.isValid());
    const QRect first = view->cellRect(row, view->visibleColumns().value(0));
    // The expand button lies left of the first visible column. With a first cell starting at x =
    // 20, the point tested and clicked is x = 12, at the cell's middle height. The hit test
    // confirms the spot before the click relies on it.
    ASSERT_EQ(view->hitTest(QPoint(first.left() - 8, first.center().y())).code,
              kvgrid::HitCode::MasterExpander);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(first.left() - 8, first.center().y()));
    ASSERT_EQ(view->expandedMasterRow(), row);
    // The host belongs to the root's grid level, not to one row, so this pointer and its tab bar
    // are used again for the documents opened further down.
    kv::TkvGridDetailHost* details = grid->DetailHost(root->GridLevel);
    ASSERT_NE(details, nullptr);
    QTabBar* tabs = details->DetailTabs();
    ASSERT_TRUE(tabs->isVisible());
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("Source documents"));
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("Derived documents"));
    EXPECT_TRUE(sources->View->isVisible());
    EXPECT_FALSE(derivedLevel->DataSet->isActive()) << "the other tab reads when chosen";

    // The tab of the documents derived from it.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    EXPECT_EQ(details->ActiveLevel(), derivedLevel->GridLevel);
    EXPECT_TRUE(derivedLevel->View->isVisible());
    EXPECT_TRUE(view->viewport()->rect().contains(view->cellRect(row, view->GetColumn(1)).center()))
        << "the opened document stays in sight above its details";
    EXPECT_EQ(Shown(derivedLevel, QStringLiteral("trADocNo")), derived);
    for (const QString& relation : Shown(derivedLevel, QStringLiteral("Relation")))
        EXPECT_EQ(relation, QStringLiteral("Derived from"));
    // The key columns are present in the view but must stay hidden from the user.
    for (const char* key : {"e2eID", "trId"})
        EXPECT_FALSE(derivedLevel->View->GetColumnByFieldName(QLatin1String(key))->isVisible()) << key;
    EXPECT_EQ(derivedLevel->View->GetColumnByFieldName(QStringLiteral("trADocNo"))->caption(),
              QStringLiteral("Document number"));
    QTest::qWait(50);
    Screenshot(main.get(), QStringLiteral("shell_viewer_documents_derived"));

    // The next documents by keys, each opened by plus: the chosen tab stays and follows each.
    view->setFocus();
    for (int step = 0; step < 3; ++step) {
        // Moving to another row closes the open details, so the expanded row is -1 until plus
        // opens the new one. The expected list is read for the newly focused key, so a document
        // without derived ones compares empty with empty.
        QTest::keyClick(view, Qt::Key_Down);
        EXPECT_EQ(view->expandedMasterRow(), -1) << "step " << step;
        QTest::keyClick(view, Qt::Key_Plus);
        EXPECT_EQ(details->ActiveLevel(), derivedLevel->GridLevel);
        EXPECT_EQ(Shown(derivedLevel, QStringLiteral("trADocNo")), Linked(root->GetKeyValue(), false))
            << "step " << step;
    }

    // A report derived from the order names the order on its sources' tab.
    const QString report =
        Column(QStringLiteral("SELECT trId FROM Transactions WHERE trADocNo='%1'").arg(derived.first()))
            .value(0);
    ASSERT_TRUE(root->LocateKey(report));
    view->setFocus();
    // Up and then Down must end on the same report, now reached by keys; this needs a row above
    // it. The key is checked afterwards because the details opened next belong to the focused row.
    QTest::keyClick(view, Qt::Key_Up);
    QTest::keyClick(view, Qt::Key_Down);
    EXPECT_EQ(root->GetKeyValue().toString(), report);
    QTest::keyClick(view, Qt::Key_Plus);
    // The derived tab is still the chosen one from the steps before, so the sources have to be
    // picked by a click.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
    EXPECT_EQ(details->ActiveLevel(), sources->GridLevel);
    EXPECT_FALSE(derivedLevel->View->isVisible());
    // Closes the circle: the report was found among the order's derived documents, so the order
    // must be among the report's sources. The next check compares the whole list.
    EXPECT_TRUE(Shown(sources, QStringLiteral("trADocNo")).contains(orderNo));
    EXPECT_EQ(Shown(sources, QStringLiteral("trADocNo")), Linked(report, true));
    QTest::qWait(50);
    Screenshot(main.get(), QStringLiteral("shell_viewer_documents_sources"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();

    prompts.answer = kv::mrYes;
    EXPECT_TRUE(main->close());
}

// The banded and card demo viewers open from the Plant menu; the grid options of the banded one
// add a band to the live view.
TEST_F(ShellViewers, BandedAndCardDocumentsOpenFromTheMenuAndTheGridOptionsAddABand) {
    Prompts prompts;
    auto main = ShowMainWindow();
    kv::TkvViewer* banded =
        OpenFromMenu(*main, QStringLiteral("actDocumentsBanded"), QStringLiteral("vwDocumentsBanded"));
    ASSERT_NE(banded, nullptr) << messages.join(QLatin1Char('|')).toStdString();
    auto* bands = qobject_cast<kv::TkvGridDBBandedTableView*>(banded->RootLevel()->View);
    ASSERT_NE(bands, nullptr);
    EXPECT_EQ(banded->RootLevel()->DataSet->recordCount(), 40);
    EXPECT_EQ(bands->bandCount(), 1);

    auto* bar = banded->findChild<kv::TkvToolBarProxy*>();
    ASSERT_NE(bar, nullptr);
    QAction* options = bar->FindAction(QStringLiteral("actGridOptions"));
    // The action's enabled state is read only after the states have been updated for the current
    // view.
    bar->UpdateActionStates(2);
    ASSERT_TRUE(options->isEnabled()) << options->toolTip().toStdString();
    bool shown = false;
    // The options dialog is modal, so trigger() below does not return until it closes. The timer
    // is queued first and fires inside the dialog's own event loop. A failed assertion in here
    // leaves only the lambda, which is why shown is checked after trigger().
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<kv::TfrmGridConfigForm*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        shown = true;
        // The dialog works on the very view object of the open viewer, so the added band can be
        // counted there afterwards.
        EXPECT_EQ(dialog->CurrentView(), bands);
        auto* pages = dialog->findChild<QTabWidget*>(QStringLiteral("ConfigGrid"));
        // The first page is brought to the front before its button is clicked; btnExit then ends
        // the dialog and lets trigger() return.
        QTest::mouseClick(pages->tabBar(), Qt::LeftButton, {}, pages->tabBar()->tabRect(0).center());
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("btnAddBand")), Qt::LeftButton);
        Screenshot(dialog, QStringLiteral("gridconfig_demo_documents"));
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("btnExit")), Qt::LeftButton);
    });
    options->trigger();
    EXPECT_TRUE(shown);
    // One band before the dialog plus the one added makes two, read from the same view without
    // reopening the viewer.
    EXPECT_EQ(bands->bandCount(), 2);
    Screenshot(main.get(), QStringLiteral("banded_demo_documents"));

    kv::TkvViewer* cards =
        OpenFromMenu(*main, QStringLiteral("actDocumentCards"), QStringLiteral("vwDocumentCards"));
    ASSERT_NE(cards, nullptr) << messages.join(QLatin1Char('|')).toStdString();
    // The cast proves that the level was built with a card view and not with a plain table.
    auto* view = qobject_cast<kv::TkvGridDBCardView*>(cards->RootLevel()->View);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(cards->RootLevel()->DataSet->recordCount(), 40);
    const QVariant first = cards->RootLevel()->GetKeyValue();
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Down);
    EXPECT_NE(cards->RootLevel()->GetKeyValue(), first);
    QTest::qWait(30);
    Screenshot(main.get(), QStringLiteral("card_demo_documents"));
}

} // namespace
