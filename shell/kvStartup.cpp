/*
 * Brings the program from bare services to a shown main window. InstallServices must run before
 * RunApplication, which goes through its stages in a fixed order: hand-over to a running instance,
 * splash and login, version checks, then the main window. A stage that fails or is cancelled ends
 * the start with nullptr, and a flag tells a hand-over apart from the other endings. The hooks set
 * up here look the main window up when they run, so they can be installed before it exists.
 */
#include "shell/kvStartup.h"

#include "shell/kvDomainLogon.h"

#include "admin/kvAdminModule.h"
#include "admin/kvRightsForm.h"
#include "core/app/kvAppStatusController.h"
#include "core/app/kvImpl_App.h"
#include "core/app/kvModules.h"
#include "core/interfaces/kvCore_InterfacesSys.h"
#include "core/services/kvAppException.h"
#include "core/services/kvExeParams.h"
#include "core/services/kvPrompter.h"
#include "core/services/kvSIPC.h"
#include "core/services/kvToolsImpl.h"
#include "core/ui/kvMsgDialog.h"
#include "data/db/kvImpl_DB.h"
#include "data/mssql/kvConnectionLost.h"
#include "schema/SchemaVersion.h"
#include "shell/kvActionText.h"
#include "shell/kvDatMod.h"
#include "shell/kvDbList.h"
#include "shell/kvMain.h"
#include "shell/kvSplash.h"
#include "shell/kvStartPanel.h"
#include "shell/notice/NoticeLauncher.h"

#include <QElapsedTimer>
#include <QPushButton>

namespace kv {

namespace {
// RunApplication returns nullptr for a hand-over as well as for a failure; main uses this flag to
// choose between exit code 0 and 1.
bool g_handedOver = false;
}

TkvApplication::TkvApplication(int& argc, char** argv) : QApplication(argc, argv) {
    NameApplication();
}

void NameApplication() {
    QCoreApplication::setApplicationName(QStringLiteral("Didizivuraz"));
    QCoreApplication::setOrganizationName(QStringLiteral("Veltrano"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.0.0.0"));
}

// Qt does not support exceptions passing through its event dispatch, so they are caught around
// each delivery. The event then counts as not handled and the event loop goes on.
bool TkvApplication::notify(QObject* AReceiver, QEvent* AEvent) {
    try {
        return QApplication::notify(AReceiver, AEvent);
    } catch (const std::exception& E) {
        HandleApplicationException(E);
    }
    return false;
}

// SetUpApplicationObject comes last because it uses App() and Tools(), which the steps before it
// install.
void InstallServices() {
    InstallMessageBoxPrompter();
    InstallAppImpl();
    SetToolsFactory([] { return std::make_shared<TkvToolsImpl>(); });
    InstallDBService();
    SetUpApplicationObject();
}

// App() must already return a TkvAppImpl, since its members are set directly.
void SetUpApplicationObject() {
    auto* app = dynamic_cast<TkvAppImpl*>(App());
    app->SetDefaultFolders();
    app->SetModuleList(std::make_unique<TkvModuleList>());
    // The session controller reaches the user through the main window once it exists.
    app->MakeSessionController = [](TkvAppImpl& AApp) {
        auto controller = std::make_unique<TkvAppStatusController>(AApp, AApp);
        // The default hook is saved before it is replaced, because the new one still falls back to
        // it while there is no main window.
        auto defaultClose = controller->Hooks.CloseForms;
        controller->Hooks.OnDatabaseLost = [](const QString& AText) {
            QObject* main = GetMainForm();
            if (!main) {
                Notify(AText);
                return;
            }
            QString server, database;
            try {
                server = DB()->GetServerName();
                database = DB()->GetDatabaseName();
            } catch (const std::exception&) {
                // The names are only for the caption.
            }
            // The event is posted, not sent, so the main window handles it from the event loop
            // after the code that noticed the loss has returned. Qt takes ownership of the event.
            QCoreApplication::postEvent(main, new TkvConnectionLostEvent(server, database));
        };
        controller->Hooks.CloseForms = [defaultClose] {
            if (auto* main = qobject_cast<TfrmBaseMain*>(GetMainForm()))
                main->CloseWithoutConfirmation();
            else if (defaultClose)
                defaultClose();
        };
        return controller;
    };
    auto* module = new TdmoGlobal;
    SetDmoGlobal(module);
    App()->RegisterActionNotifyCatcher(module, QStringLiteral("MAIN"));
    App()->RegisterActionNotifyCatcher(new TPkgInterface, QStringLiteral("ADMN"));
    // The rights manager opens the start-panel configurator of a group or user row.
    SetStartPanelConfigurator([](const QString& AUsgID, bool ADefaultEnabled, QWidget* AParent) {
        TfrmStartPanelConfig dialog(qobject_cast<TfrmBaseMain*>(GetMainForm()), AUsgID, AParent);
        dialog.btnDefault->show();
        dialog.btnDefault->setEnabled(ADefaultEnabled);
        dialog.exec();
    });
    Tools()->RegisterParamProvider(module);
}

bool HandedOver() {
    return g_handedOver;
}

std::unique_ptr<TfrmBaseMain> RunApplication(const TkvStartOptions& AOptions) {
    g_handedOver = false;
    const QStringList arguments =
        AOptions.Arguments.isEmpty() ? QCoreApplication::arguments() : AOptions.Arguments;
    QElapsedTimer clock;
    clock.start();
    // restart returns the time since the previous step and begins a new measurement, so each step
    // reports only its own time.
    auto step = [&](const char* AName) {
        if (AOptions.OnStep) AOptions.OnStep(QString::fromLatin1(AName), clock.restart());
    };
    try {
        // The splash keeps a plain pointer to these parameters. They are declared before it and so
        // outlive it; when parsing fails it gets nullptr.
        auto params = std::make_unique<TkvShellExeParams>();
        if (!params->ParseArguments(arguments)) params.reset();

        // A running instance takes the command line and comes to the front; this one ends.
        if (SendCopyDataToWindowClass(QString::fromLatin1(kvMainWindowClass),
                                      HandOverText(arguments.mid(1)))) {
            g_handedOver = true;
            return nullptr;
        }
        step("single-instance check");

        const QString dbIni =
            AOptions.DbIniFile.isEmpty() ? TkvDbList::Locate(App()->GetAppDir()) : AOptions.DbIniFile;
        auto splash = std::make_unique<TfrmSplash>(params.get(), dbIni);
        SetCurrentSplash(splash.get());
        splash->show();
        if (AOptions.OnSplash) AOptions.OnSplash(splash.get());
        step("splash");
        if (!splash->Login()) return nullptr;
        step("login");
        if (!AppSys()->CheckCoreVersion()) return nullptr;
        if (!App()->CheckAppVersion(QString::fromLatin1(schema::kAppVersionId),
                                    QString::fromLatin1(schema::kAppVersion)))
            return nullptr;
        step("version checks");
        // The alias is read from the splash window, so this must come before the splash is
        // released.
        SetMainFormDbAlias(splash->DatabaseAlias());
        auto main = std::make_unique<TfrmDidizivurazMain>();
        main->StartNotice = [](const QStringList& AArguments) { return StartNoticeProgram(AArguments); };
        SetMainForm(main.get());
        step("main window creation");
        // The main window is registered before it is initialized, so code called from there can
        // reach it through GetMainForm. On failure the registration is removed before the window
        // is destroyed on return.
        if (!main->Initialize()) {
            SetMainForm(nullptr);
            return nullptr;
        }
        step("main window build");
        main->resize(1200, 800);
        main->show();
        // The splash goes only after the main window is shown, so the screen is not left empty
        // between them.
        splash.reset();
        step("main window shown");
        return main;
    } catch (const std::exception& E) {
        // Unwinding has already destroyed any main window made above, so its registration is
        // cleared before the message box opens.
        SetMainForm(nullptr);
        Prompt(ExceptionMessage(E), mtError, {mbOK});
        return nullptr;
    }
}

} // namespace kv
