/*
 * Keeps the modules in registration order and passes notifications and life-cycle events to them.
 * A notification to an inactive module first loads its package and then calls its Notify entry.
 * Built-in modules registered before the main window exists wait for the "main form created"
 * broadcast, while later ones are started during registration. LoadError and LoadErrorText are
 * shared by starting, loading and broadcasting, so a nested call overwrites what an outer one
 * recorded.
 */
#include "core/app/kvModules.h"

#include "core/interfaces/kvNotifications.h"
#include "core/services/kvAppException.h"
#include "core/util/kvFormat.h"
#include "platform/common/ScopeExit.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"

namespace kv {

namespace {

const QString LoadingModulesText = QStringLiteral("Loading modules. Please wait...");

bool SameEvent(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The status window while packages load: opened on the first use, closed when the scope ends.
class LoadingWindow {
public:
    explicit LoadingWindow(const TkvModuleList::TStatusWindow& AFactory) : m_factory(AFactory) {}
    ~LoadingWindow() {
        if (m_window) m_window->Close();
    }
    void Show() {
        // The window is created once per scope, while Open is repeated on each call. A missing
        // factory, or one that returns null, simply means loading without a window.
        if (!m_window && m_factory) m_window = m_factory();
        if (m_window) m_window->Open(LoadingModulesText, 0);
    }

private:
    // This is a reference, so the factory must outlive the window; the callers pass the list's own
    // StatusWindow member.
    const TkvModuleList::TStatusWindow& m_factory;
    std::shared_ptr<IkvStatusWin> m_window;
};

} // namespace

TkvModuleList::TkvModuleList()
    : ShowMessage([](const QString& AMsg, TMsgDlgType AType, TMsgDlgButtons AButtons) {
          return MsgDialog(AMsg, AType, AButtons);
      }),
      StatusWindow([] { return GetStatusWin(); }) {}

TkvModuleList::~TkvModuleList() {
    // Two passes are needed: all module objects are released before the first package is unloaded,
    // because a destructor runs code that lives in a package.
    for (auto it = m_modules.rbegin(); it != m_modules.rend(); ++it)
        ReleaseModule(it->get());
    for (auto it = m_modules.rbegin(); it != m_modules.rend(); ++it)
        UnloadPackage(it->get());
}

TInterfaceInfo* TkvModuleList::FindModule(const QString& ACode) {
    if (ACode.isEmpty()) return nullptr;
    for (const auto& m : m_modules)
        if (m->Code.compare(ACode, Qt::CaseInsensitive) == 0) return m.get();
    return nullptr;
}

void TkvModuleList::RegisterActionNotifyCatcher(QObject* AInstance, const QString& ACode) {
    const QString code = ACode.trimmed();
    const auto invalid = [] {
        return Exception(Format(QStringLiteral("Invalid parameter of %s!"),
                                {QStringLiteral("RegisterActionNotifyCatcher")}));
    };
    if (code.size() != 4) throw invalid();
    if (FindModule(code))
        throw Exception(Format(QStringLiteral("Action notificator \"%s\" exists!"), {ACode}));
    // All checks come before the entry is created, so a refused registration leaves both the list
    // and the caller's object as they were.
    IkvActionNotify* notify = Supports<IkvActionNotify>(AInstance);
    if (!notify) throw invalid();

    auto info = std::make_unique<TInterfaceInfo>();
    info->Code = code;
    info->Instance = AInstance;
    info->Notify = notify;
    info->BuiltIn = true;
    if (!MainFormCreated) {
        m_modules.push_back(std::move(info));
        return;
    }
    // The module is not in the list while it starts, so FindModule does not find it and a
    // notification to all modules passes it by. The plain pointer serves the start and the cleanup
    // while info still owns the entry.
    TInterfaceInfo* entry = info.get();
    bool started = false;
    kvp::ScopeExit forgetOnError([&] {
        // Not registered: the instance stays the caller's.
        entry->Instance.clear();
    });
    started = StartModule(entry);
    forgetOnError.release();
    // After a failed start StartModule has already released the module object, and the entry
    // itself is destroyed with info.
    if (started) m_modules.push_back(std::move(info));
}

bool TkvModuleList::StartModule(TInterfaceInfo* AInfo) {
    LoadError = false;
    {
        // Errors that reach this handler are collected instead of shown at once; if several
        // arrive, the last text wins. The inner block ends the collecting before the message below
        // appears.
        TkvExceptionHandlerScope collect([this](const std::exception& E) {
            LoadError = true;
            LoadErrorText = ExceptionMessage(E);
        });
        AInfo->Notify->Notify(kvnMainFrmCreated, nullptr);
    }
    if (LoadError) {
        ShowLoadingError(LoadErrorText, mtError);
        ReleaseModule(AInfo);
    }
    return !LoadError;
}

void TkvModuleList::ShowLoadingError(const QString& AText, TMsgDlgType AType) {
    if (ShowMessage) ShowMessage(QStringLiteral("Application loading error: \r\n") + AText, AType, {mbOK});
}

void TkvModuleList::ReleaseModule(TInterfaceInfo* AInfo) {
    // The entry is emptied before the object is deleted, so a destructor that calls back into the
    // list finds no Notify pointer to a half-destroyed module.
    AInfo->Notify = nullptr;
    AInfo->PackageIntf = nullptr;
    const QPointer<QObject> instance = AInfo->Instance;
    AInfo->Instance.clear();
    try {
        // An object with a Qt parent is left for that parent to delete. The QPointer is null if
        // the object has already been destroyed elsewhere, which prevents a second delete.
        if (instance && !instance->parent()) delete instance.data();
    } catch (...) {
        // a module that fails while being freed is gone all the same
    }
}

void TkvModuleList::Deliver(TInterfaceInfo* AInfo, const QString& AEvent, QObject* AParam) {
    if (!AInfo->IsActive()) {
        // The inner scope closes the status window before the event is delivered. If loading
        // fails, the module stays inactive and the event is dropped for it.
        LoadingWindow window(StatusWindow);
        window.Show();
        LoadPackage(AInfo);
    }
    // A released module keeps its flags but has no entry any more.
    if (AInfo->IsActive() && AInfo->Notify) AInfo->Notify->Notify(AEvent, AParam);
}

void TkvModuleList::NotifyModules(const QString& ACode, const QString& AEvent, QObject* AParam) {
    if (TInterfaceInfo* info = FindModule(ACode)) {
        Deliver(info, AEvent, AParam);
        return;
    }
    // By index: a module may register another one while it is notified.
    for (size_t i = 0; i < m_modules.size(); ++i)
        Deliver(m_modules[i].get(), AEvent, AParam);
}

TInterfaceInfo* TkvModuleList::AddPackageModule(std::unique_ptr<TInterfaceInfo> AInfo) {
    AInfo->BuiltIn = false;
    AInfo->Loaded = false;
    m_modules.push_back(std::move(AInfo));
    // The entry is held by pointer, so the returned address stays valid when the vector grows and
    // moves its elements.
    return m_modules.back().get();
}

bool TkvModuleList::BroadcastModuleEvent(const QString& AEvent, QObject* AModule) {
    // An event name that matches no branch below does nothing and returns true.
    LoadError = false;
    if (SameEvent(AEvent, kvbLoadConfigPkg)) {
        LoadingWindow window(StatusWindow);
        for (size_t i = 0; i < m_modules.size(); ++i) {
            TInterfaceInfo* info = m_modules[i].get();
            if (!info->LoadWithConfiguration || info->Loaded) continue;
            window.Show();
            LoadPackage(info);
        }
    } else if (SameEvent(AEvent, kvbLoadPkg)) {
        auto* info = dynamic_cast<TInterfaceInfo*>(AModule);
        // A null argument or an object that is not a module entry fails the cast and is ignored,
        // as is a module that is already active.
        if (info && !info->IsActive()) {
            LoadingWindow window(StatusWindow);
            window.Show();
            LoadPackage(info);
        }
    } else if (SameEvent(AEvent, kvbMainFrmCreated)) {
        // The flag is set by a destructor, so it becomes true however this branch is left, even by
        // an exception. Until then a module registered during the loop is only appended, and the
        // same loop reaches and starts it; setting the flag earlier would start it twice.
        struct Created {
            bool& flag;
            ~Created() { flag = true; }
        } created{MainFormCreated};
        TkvExceptionHandlerScope collect([this](const std::exception& E) {
            LoadError = true;
            LoadErrorText = ExceptionMessage(E);
        });
        for (size_t i = 0; i < m_modules.size(); ++i) {
            TInterfaceInfo* info = m_modules[i].get();
            if (!info->IsActive() || !info->Notify) continue;
            info->Notify->Notify(kvnMainFrmCreated, nullptr);
            // The first failure ends the round, so the modules after it do not get the
            // notification.
            if (LoadError) {
                ShowLoadingError(LoadErrorText, mtError);
                break;
            }
        }
    } else if (SameEvent(AEvent, kvbDestroy)) {
        // The entries stay in the list with their pointers cleared and handles gone, so the same
        // two passes in the destructor find nothing more to free.
        for (auto it = m_modules.rbegin(); it != m_modules.rend(); ++it)
            if ((*it)->IsActive()) ReleaseModule(it->get());
        for (auto it = m_modules.rbegin(); it != m_modules.rend(); ++it)
            UnloadPackage(it->get());
    }
    return !LoadError;
}

bool TkvModuleList::IsModuleChanging() {
    std::unique_ptr<kvdata::DataSet> ds(
        DB()->CreateDataSet(QStringLiteral("SELECT pkgID FROM _Packages WHERE pkgChanging<>0"), false, true));
    ds->open();
    for (; !ds->eof(); ds->next()) {
        const TInterfaceInfo* info = FindModule(ds->fieldByName(QStringLiteral("pkgID")).asString());
        // Only loaded packages count, so a marked code that is unknown, built in or not yet loaded
        // does not matter. The first hit ends the search.
        if (info && info->Loaded) return true;
    }
    return false;
}

} // namespace kv
