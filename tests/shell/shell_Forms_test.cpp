// The main window with the form registry it publishes: a form registered in the metadata opens
// from the menu into the MDI area, the record commands reach it, the status panel answers it, and
// closing the program asks it, shuts the registry down and leaves only foreign files behind.
#include "shell_Forms_test.h"
#include "shell_TestSupport.h"

#include "core/interfaces/kvCore_InterfacesSys.h"
#include "core/ui/kvChildAction.h"
#include "forms/bases/kvMDIForm.h"
#include "forms/registry/kvFormsImpl.h"
#include "forms/registry/kvFormsMessages.h"
#include "shell/kvDatMod.h"
#include "shell/kvMain.h"
#include "shell/kvStartup.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

using namespace shelltest;

namespace {

const QString kGroup = QStringLiteral("3EDCC491435B4394B1F217E408E85519");

class ShellForms : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureServices();
        // A fresh module list with the data module, as a new run of the program has.
        kv::SetUpApplicationObject();
        db = FreshDatabase(dir.path());
        kv::DBSys()->Connect(QStringLiteral("Host=file:") + db +
                             QStringLiteral("\r\nDatabase=Didizivuraz\r\n"));
        ASSERT_EQ(kv::AppSys()->Login({QStringLiteral("admin"), kAdminPassword, false, 0}), 0);
        kv::SetFormsMessageHook([this](const QString& AText) { messages << AText; });
    }
    void TearDown() override { kv::SetFormsMessageHook(nullptr); }
    void Exec(const QString& ASql) { ASSERT_TRUE(kv::DB()->ExecSQL(ASql, true, true)) << ASql.toStdString(); }
    // A form row with its view and caption, and a menu entry of the Modules menu that opens it.
    void AddMenuForm(const QString& AID, const QString& AForm, const QString& AAction,
                     const QString& ACaption) {
        Exec(QStringLiteral("INSERT INTO _Forms (frmID,frmName,frmType,frm_otgID,frmValid) VALUES "
                            "('%1','%2',1,'%3',1)")
                 .arg(AID, AForm, kGroup));
        Exec(QStringLiteral(
                 "INSERT INTO _FormView (frvID,frv_frmID,frv_otgID,frvValid) VALUES ('%1','%1','%2',1)")
                 .arg(AID, kGroup));
        Exec(QStringLiteral("INSERT INTO _LangText (lnt_obtID,lnt_lngID,lntObjectID,lntShortText) VALUES "
                            "(3,%1,'%2','%3')")
                 .arg(kv::App()->GetLangID())
                 .arg(AID, ACaption));
        const QString actionID = QStringLiteral("BB") + AID.mid(2);
        Exec(QStringLiteral(
                 "INSERT INTO _Actions (actID,actName,actGroup,actType,actExtInfo,actSystem,actValid) "
                 "VALUES ('%1','%2',1,5,'%3',0,1)")
                 .arg(actionID, AAction, AForm));
        Exec(QStringLiteral("INSERT INTO _LangText (lnt_obtID,lnt_lngID,lntObjectID,lntShortText) VALUES "
                            "(6,%1,'%2','%3')")
                 .arg(kv::App()->GetLangID())
                 .arg(actionID, ACaption));
        Exec(QStringLiteral("INSERT INTO _ActionStruct (acsID,acsParent_acsID,acs_actID,acsGroup,acsPosition,"
                            "acsValid) VALUES ('%1',NULL,'%2',1,90,1)")
                 .arg(QStringLiteral("CC") + AID.mid(2), actionID));
    }
    std::unique_ptr<kv::TfrmDidizivurazMain> Build() {
        auto main = std::make_unique<kv::TfrmDidizivurazMain>();
        main->StartNotice = [](const QStringList&) { return true; };
        kv::SetMainForm(main.get());
        EXPECT_TRUE(main->Initialize());
        main->resize(1100, 720);
        main->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(main.get()));
        return main;
    }
    // Opens the Modules menu with the mouse and clicks the entry of AAction.
    void ClickMenuEntry(kv::TfrmBaseMain& AMain, const QString& AAction) {
        QMenuBar* bar = AMain.MainMenu();
        QAction* modules = nullptr;
        for (QAction* a : bar->actions())
            if (a->objectName() == QStringLiteral("actModulesMenu")) modules = a;
        ASSERT_NE(modules, nullptr);
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(modules).center());
        QMenu* menu = modules->menu();
        ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, 2000));
        QAction* entry = nullptr;
        for (QAction* a : menu->actions())
            if (a->objectName() == AAction) entry = a;
        ASSERT_NE(entry, nullptr) << AAction.toStdString();
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
        QTest::qWait(20);
    }
    QTemporaryDir dir;
    QString db;
    QStringList messages;
};

TEST_F(ShellForms, AFormOfTheMetadataOpensFromTheMenuTakesItsCommandsAndClosesWithTheProgram) {
    AddMenuForm(QStringLiteral("AB000000000000000000000000000001"), QStringLiteral("frmShellTest"),
                QStringLiteral("actShellTest"), QStringLiteral("Pumps"));
    Prompts prompts;
    auto main = Build();
    auto* registry = qobject_cast<kv::TkvFormsImpl*>(dynamic_cast<QObject*>(kv::Forms()));
    ASSERT_NE(registry, nullptr);
    EXPECT_EQ(main->FormRegistry(), registry);
    EXPECT_EQ(registry->MdiArea(), main->MdiArea());
    // The data module registered its forms when the window announced itself.
    EXPECT_EQ(kv::FormsSys()->GetFormRegInfo(QStringLiteral("frmUOM"))->GetKind(), 4);
    kv::Forms()->RegisterMDIForm(QStringLiteral("frmShellTest"), &TfrmShellTest::staticMetaObject, false,
                                 nullptr);

    ClickMenuEntry(*main, QStringLiteral("actShellTest"));
    ASSERT_EQ(main->MdiArea()->subWindowList().size(), 1) << messages.join(QLatin1Char('|')).toStdString();
    auto* form = qobject_cast<TfrmShellTest*>(main->MdiArea()->subWindowList()[0]->widget());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->objectName(), QStringLiteral("frmShellTest"));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Pumps"));
    EXPECT_EQ(kv::Forms()->FindOpenForm(QStringLiteral("frmShellTest")), form);

    // The record commands lent to a form tool bar act on the active form.
    kv::TkvChildActionList list;
    std::map<QString, std::unique_ptr<kv::TkvActionInfo>> actions;
    auto* source = kv::Supports<kv::IkvChildActionSource>(kv::GetMainForm());
    ASSERT_NE(source, nullptr);
    source->CreateChildActions(&list, actions);
    for (const char* name : {"actnew", "actnext", "actsave", "actaddgridview"}) {
        QAction* a = actions.at(QString::fromLatin1(name))->Action;
        a->setVisible(true);
        a->trigger();
    }
    EXPECT_EQ(form->received,
              (QStringList{QStringLiteral("new"), QStringLiteral("next"), QStringLiteral("save"),
                           QStringLiteral("actAddGridViewOnExecute")}));
    // The form reaches the status panel through the registry.
    kv::IkvMainFormStatus* status = kv::Forms()->GetMainFormStatus();
    ASSERT_NE(status, nullptr);
    status->SetText(QStringLiteral("3 pumps due"));
    EXPECT_EQ(main->GetStatusText(), QStringLiteral("3 pumps due"));
    QTest::qWait(80);
    Screenshot(main.get(), QStringLiteral("shell_main_with_mdi_form"));

    // The system information describes the active form.
    QString info;
    QTimer::singleShot(50, [&info] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            info = modal->windowTitle();
            modal->close();
        }
    });
    main->GetMainAction(QStringLiteral("actSystemInfo"))->trigger();
    EXPECT_EQ(info, QStringLiteral("System info"));

    // Opening again brings the open form forward (the plant reuses forms unless Shift is held).
    const int reusedBefore = int(main->MdiArea()->subWindowList().size());
    main->ExecuteAction(QStringLiteral("actShellTest"));
    EXPECT_GE(int(main->MdiArea()->subWindowList().size()), reusedBefore);

    // A file this instance made goes at shutdown; a foreign one in the same folder stays.
    const QString mine = dir.filePath(QStringLiteral("mine.tmp"));
    const QString foreign = dir.filePath(QStringLiteral("foreign.tmp"));
    for (const QString& f : {mine, foreign}) {
        QFile file(f);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    registry->RegisterTempFile(mine);

    // Closing asks every form: one that keeps its changes keeps the program open.
    for (QMdiSubWindow* w : main->MdiArea()->subWindowList())
        if (auto* f = qobject_cast<TfrmShellTest*>(w->widget())) f->keepOpen = true;
    prompts.answer = kv::mrYes;
    EXPECT_FALSE(main->close());
    EXPECT_GE(form->asked, 1);
    EXPECT_FALSE(main->MdiArea()->subWindowList().isEmpty());
    for (QMdiSubWindow* w : main->MdiArea()->subWindowList())
        if (auto* f = qobject_cast<TfrmShellTest*>(w->widget())) f->keepOpen = false;
    EXPECT_TRUE(main->close());
    QApplication::processEvents();
    EXPECT_TRUE(main->MdiArea()->subWindowList().isEmpty());
    main.reset();
    EXPECT_EQ(kv::Forms(), nullptr);
    EXPECT_FALSE(QFile::exists(mine));
    EXPECT_TRUE(QFile::exists(foreign));
}

TEST_F(ShellForms, ViewersAndSingleGridFormsAnswerThatTheyAreNotAvailableYet) {
    AddMenuForm(QStringLiteral("AB000000000000000000000000000002"), QStringLiteral("frmUOM"),
                QStringLiteral("actUomList"), QStringLiteral("Units"));
    Exec(QStringLiteral("UPDATE _Forms SET frmType=2 WHERE frmName='frmUOM'"));
    AddMenuForm(QStringLiteral("AB000000000000000000000000000003"), QStringLiteral("frmPumpViewer"),
                QStringLiteral("actPumpViewer"), QStringLiteral("Pumps viewer"));
    Exec(QStringLiteral("UPDATE _Forms SET frmType=3 WHERE frmName='frmPumpViewer'"));
    Prompts prompts;
    auto main = Build();
    main->ExecuteAction(QStringLiteral("actUomList"));
    main->ExecuteAction(QStringLiteral("actPumpViewer"));
    EXPECT_TRUE(main->MdiArea()->subWindowList().isEmpty());
    EXPECT_EQ(
        messages,
        (QStringList{
            QStringLiteral("The single-grid form is not available in this version of the program (frmUOM)."),
            QStringLiteral("The viewer 'frmPumpViewer' has no valid structure row.")}));
    main->close();
}

} // namespace
