// The grid hooks of an MDI form in the running program, on the units list: the dataset and grid
// its tool bar serves, editing locked (the user's "Edit in grid" brings it back) or disabled (it
// stays off), and a grid registered afterwards following the form.
#include "shell_TestSupport.h"

#include "controls/grid/kvGrid.h"
#include "controls/grid/kvGridTableView.h"
#include "core/interfaces/kvCore_InterfacesSys.h"
#include "forms/dialogs/kvSingleGrid.h"
#include "forms/toolbar/kvToolBarProxy.h"
#include "shell/kvMain.h"
#include "shell/kvStartup.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QTest>
#include <QToolBar>

using namespace shelltest;

namespace {

class ShellFormHooks : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureServices();
        kv::SetUpApplicationObject();
        AdminOnFreshDatabase(dir.path());
        prompts = std::make_unique<Prompts>();
        main = ShowMainWindow();
    }
    void TearDown() override {
        if (main) main->close();
    }
    // Clicks the bar's button of a command as the user does.
    static void Click(QWidget* AForm, const QString& AName) {
        for (auto* bar : AForm->findChildren<kv::TkvToolBarProxy*>())
            for (QAction* a : bar->Bar()->actions())
                if (a->objectName() == QStringLiteral("tb_") + AName) {
                    QWidget* button = bar->Bar()->widgetForAction(a);
                    ASSERT_TRUE(button && button->isVisible()) << AName.toStdString();
                    QTest::mouseClick(button, Qt::LeftButton);
                    QApplication::processEvents();
                    return;
                }
        FAIL() << AName.toStdString();
    }
    QTemporaryDir dir;
    std::unique_ptr<Prompts> prompts; // after the services, whose start installs the message box
    std::unique_ptr<kv::TfrmDidizivurazMain> main;
};

TEST_F(ShellFormHooks, LockedEditingComesBackOnRequestDisabledEditingNever) {
    struct Case {
        const char* Name;
        void (kv::TkvMDIForm::*Hook)();
        bool EditableAfterToggle; // after the user's "Edit in grid"
    };
    const Case cases[] = {
        {"locked", &kv::TkvMDIForm::LockGridEditing, true},
        {"disabled", &kv::TkvMDIForm::DisableGridEditing, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        main->ExecuteAction(QStringLiteral("actUOM"));
        QApplication::processEvents();
        auto* form = qobject_cast<kv::TfrmSingleGrid*>(kv::Forms()->FindOpenForm(QStringLiteral("frmUOM")));
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->GetToolBarDataSet(), form->DataSet());
        EXPECT_EQ(form->GetActiveGrid(), form->Grid());
        kv::TkvGridDBTableView* view = form->View();
        ASSERT_TRUE(view->isEditing()) << "the list opens editable";

        (form->*c.Hook)();
        EXPECT_FALSE(view->isEditing());
        EXPECT_TRUE(form->IsGridLocked());
        Click(form, QStringLiteral("actTreeState"));
        EXPECT_EQ(view->isEditing(), c.EditableAfterToggle);
        EXPECT_EQ(form->IsGridLocked(), !c.EditableAfterToggle);

        // A grid registered afterwards follows the form; other controls are not grids.
        auto* extraView = new kv::TkvGridDBTableView(form);
        auto* edit = new QLineEdit(form);
        // Built editable, as its own code may build it: registering it makes it follow the form.
        extraView->setEditing(true);
        form->RegisterGrids({extraView, edit, extraView});
        EXPECT_EQ(form->GridControls(), QList<QObject*>{extraView});
        EXPECT_EQ(extraView->isEditing(), c.EditableAfterToggle);
        extraView->hide();
        Screenshot(main.get(), QStringLiteral("form_hooks_grid_%1").arg(QString::fromLatin1(c.Name)));
        if (auto* sub = qobject_cast<QMdiSubWindow*>(form->parentWidget())) sub->close();
        QApplication::processEvents();
        QTest::qWait(1);
    }
    EXPECT_TRUE(prompts->texts.isEmpty()) << prompts->texts.join('\n').toStdString();
}

} // namespace
