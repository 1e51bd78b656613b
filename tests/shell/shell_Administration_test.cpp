// The administration windows as the administrator opens them from the main window's menu: the
// rights manager and the actions window open as MDI children of the running program.
#include "shell_AdminWindowTest.h"

#include "admin/kvActionsForm.h"
#include "admin/kvRightsForm.h"
#include "controls/tree/kvTreeList.h"

#include <QApplication>
#include <QMdiArea>

using namespace shelltest;

namespace {

using ShellAdministration = AdminWindowTest;

} // namespace

TEST_F(ShellAdministration, TheMenuOpensTheRightsManagerAndTheActionsWindow) {
    main->ExecuteAction(QStringLiteral("actRightsMan"));
    QApplication::processEvents();
    auto* rights = qobject_cast<kv::TfrmRights*>(kv::Forms()->FindOpenForm(QStringLiteral("frmRights")));
    ASSERT_TRUE(rights) << prompts->texts.join(QStringLiteral(" | ")).toStdString();
    EXPECT_GT(rights->GroupsTree()->TopCount(), 0);
    EXPECT_NE(rights->FindNode(kv::rtUsers, QStringLiteral("58160267022211D7983200E0983F00A5")), nullptr);
    EXPECT_GT(rights->RightsTree()->NodeCount(), 10);
    Screenshot(main.get(), QStringLiteral("rights_in_main_window"));

    main->ExecuteAction(QStringLiteral("actActions"));
    QApplication::processEvents();
    auto* actions = qobject_cast<kv::TfrmActions*>(kv::Forms()->FindOpenForm(QStringLiteral("frmActions")));
    ASSERT_TRUE(actions) << prompts->texts.join(QStringLiteral(" | ")).toStdString();
    EXPECT_GT(actions->tlActions->TopCount(), 10);
    EXPECT_EQ(main->MdiArea()->subWindowList().size(), 2);
    Screenshot(main.get(), QStringLiteral("actions_in_main_window"));
}
