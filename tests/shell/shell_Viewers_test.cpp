// The demo viewers of the plant as a user meets them: logged in on a fresh embedded database with
// a tiny generated plant, the documents viewer and the machinery tree open from the Plant menu of
// the Modules menu by mouse clicks, a row is navigated, a tree node expanded, and the program closes.
#include "shell_TestSupport.h"

#include "controls/grid/kvGridTableView.h"
#include "controls/tree/kvTreeList.h"
#include "core/interfaces/kvCore_InterfacesSys.h"
#include "forms/registry/kvFormsMessages.h"
#include "forms/viewer/kvViewer.h"
#include "platform/data/DataSet.h"
#include "shell/kvMain.h"
#include "shell/kvStartup.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

using namespace shelltest;

namespace {

class ShellViewers : public ::testing::Test {
protected:
    void SetUp() override {
        db = LoginToFreshDemoPlant(dir.path());
        ASSERT_FALSE(db.isEmpty());
        kv::SetFormsMessageHook([this](const QString& AText) { messages << AText; });
    }
    void TearDown() override { kv::SetFormsMessageHook(nullptr); }

    // Clicks through the menu bar: each name but the last opens a sub-menu, the last is clicked.
    void ClickMenuPath(QMenuBar* ABar, const QStringList& APath) {
        auto find = [](const QList<QAction*>& AActions, const QString& AName) -> QAction* {
            for (QAction* a : AActions)
                if (a->objectName() == AName) return a;
            return nullptr;
        };
        QAction* top = find(ABar->actions(), APath.first());
        ASSERT_NE(top, nullptr) << APath.first().toStdString();
        QTest::mouseClick(ABar, Qt::LeftButton, {}, ABar->actionGeometry(top).center());
        QMenu* menu = top->menu();
        ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, 2000));
        for (qsizetype i = 1; i < APath.size(); ++i) {
            QAction* entry = find(menu->actions(), APath[i]);
            ASSERT_NE(entry, nullptr) << APath[i].toStdString();
            ASSERT_TRUE(entry->isVisible() && entry->isEnabled()) << APath[i].toStdString();
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
            if (i + 1 == APath.size()) break;
            menu = entry->menu();
            ASSERT_NE(menu, nullptr) << APath[i].toStdString();
            ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, 2000));
        }
        QTest::qWait(20);
    }
    kv::TkvViewer* OpenFromMenu(kv::TfrmBaseMain& AMain, const QString& AAction, const QString& AForm) {
        ClickMenuPath(AMain.MainMenu(),
                      {QStringLiteral("actModulesMenu"), QStringLiteral("actPlantMenu"), AAction});
        auto* viewer = qobject_cast<kv::TkvViewer*>(kv::Forms()->FindOpenForm(AForm));
        if (viewer && viewer->parentWidget()) viewer->parentWidget()->resize(760, 460);
        return viewer;
    }

    QTemporaryDir dir;
    QString db;
    QStringList messages;
};

TEST_F(ShellViewers, DemoViewersOpenFromTheMenuNavigateAndCloseWithTheProgram) {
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
    const QVariant first = root->GetKeyValue();
    root->View->setFocus();
    QTest::keyClick(root->View, Qt::Key_Down);
    QTest::keyClick(root->View, Qt::Key_Down);
    EXPECT_NE(root->GetKeyValue(), first);
    QTest::qWait(50);
    Screenshot(main.get(), QStringLiteral("shell_viewer_documents"));

    kv::TkvViewer* machines =
        OpenFromMenu(*main, QStringLiteral("actMachineTree"), QStringLiteral("vwMachineTree"));
    ASSERT_NE(machines, nullptr) << messages.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(main->MdiArea()->subWindowList().size(), 2);
    kv::TkvTreeList* tree = machines->TreeList();
    ASSERT_NE(tree, nullptr);
    ASSERT_EQ(tree->TopCount(), 2); // two production lines
    kv::TkvTreeListNode* line = tree->TopNode(0);
    ASSERT_TRUE(line->HasChildren());
    EXPECT_FALSE(line->Expanded());
    tree->setFocus();
    line->SetFocused(true);
    QTest::keyClick(tree, Qt::Key_Right);
    EXPECT_TRUE(line->Expanded());
    ASSERT_GT(line->Count(), 0);
    QTest::keyClick(tree, Qt::Key_Down);
    EXPECT_EQ(tree->FocusedNode(), line->Items(0));
    QTest::qWait(50);
    Screenshot(main.get(), QStringLiteral("shell_viewer_machine_tree"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();

    prompts.answer = kv::mrYes;
    EXPECT_TRUE(main->close());
    QApplication::processEvents();
    EXPECT_TRUE(main->MdiArea()->subWindowList().isEmpty());
    main.reset();
    EXPECT_EQ(kv::Forms(), nullptr);
}

} // namespace
