#pragma once
// The program's modules: objects answering IkvActionNotify, registered under 4-character codes.
// TkvModuleList is the module list of the application object: it registers modules, forwards
// notifications to one module or to all, broadcasts the life-cycle events and loads the modules
// that live in package files.
#include "core/app/kvImpl_App.h"
#include "core/app/kvPackageInfo.h"
#include "core/interfaces/kvAppInterfaces.h"
#include "core/interfaces/kvDataInterfaces.h"
#include "core/ui/kvInProg.h"
#include "core/ui/kvMsgDialog.h"

#include <functional>
#include <memory>
#include <QLibrary>
#include <QObject>
#include <QPointer>
#include <vector>

namespace kv {

// One module. A QObject so that it can travel as the module argument of "_LoadPkg_".
class TInterfaceInfo : public QObject {
public:
    QString Code;                               // compared ignoring case
    QPointer<QObject> Instance;                 // the module object
    IkvActionNotify* Notify = nullptr;          // the module's notification entry
    IkvPackageInterface* PackageIntf = nullptr; // set for a module loaded from a package
    QString PackageFile;
    QString PackageName;                // shown in the pending-update notice
    std::unique_ptr<QLibrary> Handle;   // the loaded package; empty while not loaded
    bool OnDemand = false;              // loaded when first needed
    bool Loaded = false;                // package loaded and its object accepted
    bool BuiltIn = false;               // part of the program
    bool LoadWithConfiguration = false; // loaded by "_LoadConfigPkg_"

    bool IsActive() const { return BuiltIn || Loaded; }
};

// The application object's module list: TkvAppImpl::SetModuleList(std::make_unique<TkvModuleList>()).
class TkvModuleList : public IkvAppModuleList {
public:
    // The message box; tests put their own in.
    using TShowMessage = std::function<int(const QString& AMsg, TMsgDlgType AType, TMsgDlgButtons AButtons)>;
    using TStatusWindow = std::function<std::shared_ptr<IkvStatusWin>()>;

    TkvModuleList();
    // Releases the modules still held, from the last registered to the first.
    ~TkvModuleList() override;
    TkvModuleList(const TkvModuleList&) = delete;
    TkvModuleList& operator=(const TkvModuleList&) = delete;

    // Registers a built-in module; the list owns AInstance from then on (unless a Qt parent
    // does). Raises "Invalid parameter of RegisterActionNotifyCatcher!" for a code that is not 4
    // characters long after trimming or an object without IkvActionNotify, and "Action
    // notificator \"<code>\" exists!" for a code already registered. Once the main window
    // exists the module is started at once and kept only when its start succeeds.
    void RegisterActionNotifyCatcher(QObject* AInstance, const QString& ACode) override;
    // To the module of ACode; to every module in registration order when ACode is empty or
    // names no module. Modules not loaded yet are loaded first.
    void NotifyModules(const QString& ACode, const QString& AEvent, QObject* AParam) override;
    // nullptr for an empty code or one that names no module.
    TInterfaceInfo* FindModule(const QString& ACode) override;
    // "_LoadPlugins_", "_MainFrmCreated_", "_Destroy_", "_LoadConfigPkg_", "_LoadPkg_" (names
    // ignoring case). False when a module failed to start or load.
    bool BroadcastModuleEvent(const QString& AEvent, QObject* AModule) override;
    // True when _Packages marks a loaded module as changing (reads the main connection).
    bool IsModuleChanging() override;

    int Count() const { return int(m_modules.size()); }
    TInterfaceInfo* Item(int AIndex) const { return m_modules.at(size_t(AIndex)).get(); }
    // Appends a package module entry (Loaded and BuiltIn False); the list owns it.
    TInterfaceInfo* AddPackageModule(std::unique_ptr<TInterfaceInfo> AInfo);

    // State of the application object kept here.
    bool MainFormCreated = false;
    bool LoadError = false;
    QString LoadErrorText;

    TShowMessage ShowMessage;
    TStatusWindow StatusWindow;

private:
    // Notifies one module of "can_MainFrmCreated" with the errors collected; on failure shows
    // them and releases the module. True when it started.
    bool StartModule(TInterfaceInfo* AInfo);
    // Loads an inactive module's package in the status window, then delivers when active.
    void Deliver(TInterfaceInfo* AInfo, const QString& AEvent, QObject* AParam);
    void ReleaseModule(TInterfaceInfo* AInfo);
    void LoadPackage(TInterfaceInfo* AInfo);
    void UnloadPackage(TInterfaceInfo* AInfo);
    void ShowLoadingError(const QString& AText, TMsgDlgType AType);

    std::vector<std::unique_ptr<TInterfaceInfo>> m_modules;
};

// The version checks of a package before its module is taken: the framework version it was built
// for against the _Versions row "CORE", then its own _Versions row against its version. Each
// mismatch asks (Yes/No) whether to stop; True when loading goes on.
bool AcceptPackageVersions(const TkvPackageInfo& ARecord, const QString& AFile, bool AOnDemand,
                           const TkvModuleList::TShowMessage& AShowMessage);

} // namespace kv
