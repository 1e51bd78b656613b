// The demo Gantt viewer as a user meets it: opened from the Plant menu of the Modules menu by
// mouse clicks on a fresh demo plant, one event per document on a row per document type.
#include "shell_TestSupport.h"

#include "controls/gantt/kvGanttPanel.h"
#include "core/interfaces/kvCore_InterfacesSys.h"
#include "forms/registry/kvFormsMessages.h"
#include "forms/viewer/kvViewer.h"
#include "shell/kvMain.h"

#include <gtest/gtest.h>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

using namespace shelltest;

namespace {

TEST(ShellViewerGantt, TheDemoPlanOpensFromTheMenuWithAnEventPerDocument) {
    QTemporaryDir dir;
    ASSERT_FALSE(LoginToFreshDemoPlant(dir.path()).isEmpty());
    QStringList messages;
    kv::SetFormsMessageHook([&](const QString& AText) { messages << AText; });
    Prompts prompts;
    auto main = ShowMainWindow();
    QMenuBar* bar = main->MainMenu();
    QMenu* menu = nullptr;
    for (QAction* a : bar->actions())
        if (a->objectName() == QStringLiteral("actModulesMenu")) {
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(a).center());
            menu = a->menu();
        }
    ASSERT_NE(menu, nullptr);
    for (const char* name : {"actPlantMenu", "actDocumentPlan"}) {
        ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, 2000)) << name;
        QAction* entry = nullptr;
        for (QAction* a : menu->actions())
            if (a->objectName() == QLatin1String(name)) entry = a;
        ASSERT_NE(entry, nullptr) << name;
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
        menu = entry->menu();
    }
    QTest::qWait(20);
    auto* viewer = qobject_cast<kv::TkvViewer*>(kv::Forms()->FindOpenForm(QStringLiteral("vwDocumentPlan")));
    ASSERT_NE(viewer, nullptr) << messages.join(QLatin1Char('|')).toStdString();
    shelltest::ResizeWindow(viewer->parentWidget(), 900, 500);
    kv::TkvGanttPanel* panel = viewer->GanttPanel();
    ASSERT_NE(panel, nullptr);
    const int documents =
        kv::DB()->QueryInteger(QStringLiteral("SELECT COUNT(*) FROM Transactions WHERE trADate IS NOT NULL"));
    const int types = kv::DB()->QueryInteger(
        QStringLiteral("SELECT COUNT(DISTINCT tr_ttId) FROM Transactions WHERE trADate IS NOT NULL"));
    EXPECT_GT(documents, 0);
    EXPECT_EQ(panel->Scheduler()->EventCount(), documents);
    EXPECT_EQ(panel->Scheduler()->ResourceCount(), types);
    EXPECT_EQ(panel->Scheduler()->SelectedEvents().size(), 1);
    // The start panel slides back as the viewer activates, from the left edge of the work area
    // with its content (not as an empty frame over the viewer's tool bar); then it is gone.
    QWidget* overlay = main->findChild<QWidget*>(QStringLiteral("AutoHideOverlay"));
    ASSERT_NE(overlay, nullptr);
    if (overlay->isVisible()) {
        EXPECT_EQ(overlay->x(), main->centralWidget()->x());
        Screenshot(main.get(), QStringLiteral("gantt_demo_sliding"));
    }
    EXPECT_TRUE(QTest::qWaitFor([overlay] { return !overlay || overlay->isHidden(); }, 2000));
    Screenshot(main.get(), QStringLiteral("gantt_demo"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
    kv::SetFormsMessageHook(nullptr);
}

} // namespace
