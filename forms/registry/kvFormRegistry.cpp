/*
 * Keeps the form registrations, the containers with their inner forms and the list of open
 * windows, and routes requests to open them. A form name passes the alias table and
 * FindOrAddRegInfo, which makes a record on the first lookup and reads its metadata; the record
 * then opens itself, calling back here for module loading, access, reuse and the installed
 * openers. Containers go to the opener installed for their type instead. Activation of a
 * sub-window drives the active form and its context reports. The action and painting brackets
 * count their depth, so each Begin needs its End.
 */
#include "forms/registry/kvFormRegistry.h"

#include "core/app/kvModules.h"
#include "core/interfaces/kvCore_InterfacesSys.h"
#include "core/interfaces/kvNotifications.h"
#include "core/util/kvFormat.h"
#include "core/util/kvSqlLiterals.h"
#include "core/util/kvTypes.h"
#include "forms/registry/kvFormChain.h"
#include "forms/registry/kvFormsMessages.h"
#include "forms/registry/kvFormsStatements.h"
#include "platform/common/ScopeExit.h"

#include <QCoreApplication>
#include <QMdiSubWindow>

namespace kv {

namespace {
// Set by the constructor, so the registry built last is the one Instance returns; the destructor
// clears it only if it still points to the registry being destroyed.
TkvFormRegistry* g_instance = nullptr;

// Form names, aliases, containers, default classes and styles are all indexed through this, so
// "frmA" and "FRMA" are one entry. A map access that bypasses it would miss.
QString Key(const QString& AName) {
    return AName.toUpper();
}

void ShowWindow(QWidget* AForm) {
    // A framework form in the MDI area is framed by its sub-window.
    QWidget* frame = AForm;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(AForm->parentWidget())) {
        frame = sub;
        // A sub-window that belongs to no area returns null here and is simply shown and raised.
        if (sub->mdiArea()) sub->mdiArea()->setActiveSubWindow(sub);
    }
    frame->show();
    frame->raise();
    frame->activateWindow();
}
} // namespace

TkvFormRegistry::TkvFormRegistry() {
    g_instance = this;
}

TkvFormRegistry::~TkvFormRegistry() {
    if (g_instance == this) g_instance = nullptr;
}

TkvFormRegistry* TkvFormRegistry::Instance() {
    return g_instance;
}

// ---- Installed entries

void TkvFormRegistry::SetContainerKind(int AType, TkvContainerOpener AOpener) {
    // A second opener for the same type replaces the first.
    m_containerKinds.insert(AType, std::move(AOpener));
}

void TkvFormRegistry::SetDefaultFormClass(const QString& AClassName, TkvFormClass AClass) {
    m_defaultClasses.insert(Key(AClassName), AClass);
}

TkvFormClass TkvFormRegistry::DefaultFormClass(const QString& AClassName) const {
    return m_defaultClasses.value(Key(AClassName), nullptr);
}

void TkvFormRegistry::RunContextHelp(bool AFromKeyboard, const QPoint& AClickedAt) {
    if (m_contextHelp) m_contextHelp(AFromKeyboard, AClickedAt);
}

void TkvFormRegistry::ExtendWindowMenu(QWidget* AForm) {
    if (m_menuExtender) m_menuExtender(AForm);
}

void TkvFormRegistry::SetMdiArea(QMdiArea* AArea) {
    // Cuts the old area's signals to this registry, so that activations there no longer change the
    // active form. Passing nullptr only detaches.
    if (m_mdiArea) disconnect(m_mdiArea, nullptr, this, nullptr);
    m_mdiArea = AArea;
    if (!AArea) return;
    connect(AArea, &QMdiArea::subWindowActivated, this,
            [this](QMdiSubWindow* ASub) { SubWindowActivated(ASub ? ASub->widget() : nullptr); });
}

void TkvFormRegistry::TrackActiveForm(QWidget* AForm) {
    if (m_tracker) m_tracker(AForm);
}

void TkvFormRegistry::SubWindowActivated(QWidget* AForm) {
    // The area losing the focus (nullptr) is no activation: the form stays the active one.
    if (AForm)
        if (auto* main = Supports<IkvMainForm>(GetMainForm())) main->HideAutoHidePanels();
    BeginActionUpdate();
    // Closes the bracket on every way out, the early return below and exceptions included;
    // otherwise the depth would stay up and queued actions would never be applied.
    kvp::ScopeExit endUpdate([this] { EndActionUpdate(); });
    TrackActiveForm(AForm);
    // The tracker has already been told, even of a null form. An activation that arrives while the
    // reports are being updated stops here, so it cannot start a second update inside the first.
    if (!AForm || AForm == m_activeForm || m_activating) return;
    m_activating = true;
    kvp::ScopeExit endActivation([this] { m_activating = false; });
    QWidget* previous = m_activeForm;
    m_activeForm = AForm;
    if (IkvFormsSys* forms = FormsSys())
        if (IkvReportManagerSys* reports = forms->GetReportManagerSys())
            reports->UpdateContextReports(AForm, previous, 0);
}

// Only the active form matters here. The reports are told while it is still the active one;
// clearing it afterwards makes the next activation pass nullptr as the previous form instead of
// one that is closing.
void TkvFormRegistry::FormClosing(QWidget* AForm) {
    if (!AForm || AForm != m_activeForm) return;
    if (IkvFormsSys* forms = FormsSys())
        if (IkvReportManagerSys* reports = forms->GetReportManagerSys())
            reports->UpdateContextReports(AForm, nullptr, 1);
    m_activeForm = nullptr;
}

// ---- Registrations

TkvFormRegInfo* TkvFormRegistry::FindOrAddRegInfo(const QString& AName, bool AForRegistration) {
    const QString formName = FormNameOfAlias(AName);
    if (TkvFormRegInfo* found = m_regIndex.value(Key(formName))) {
        // A record at fkNone comes from a mere lookup and may still be claimed by a registration.
        // Any other kind, from an earlier registration or from a row of type 3, makes a new one
        // throw.
        if (AForRegistration && found->Kind != fkNone)
            throw Exception(
                QStringLiteral("Duplication of form registration (form name \"%1\")!").arg(formName));
        found->LoadMetadata();
        return found;
    }
    auto reg = std::make_unique<TkvFormRegInfo>(this, formName);
    reg->LoadMetadata();
    // m_regInfos owns the record and the index only points to it. The record lives on the heap, so
    // this pointer stays good when the list grows.
    TkvFormRegInfo* result = reg.get();
    m_regIndex.insert(Key(formName), result);
    m_regInfos.push_back(std::move(reg));
    return result;
}

// Takes the name as it stands, without the alias table, and runs no query. A new record therefore
// stays unloaded until its row is applied through ApplyRights.
TkvFormRegInfo* TkvFormRegistry::AddLoadedRegInfo(const QString& AName) {
    TkvFormRegInfo* reg = m_regIndex.value(Key(AName));
    if (reg) return reg;
    auto created = std::make_unique<TkvFormRegInfo>(this, AName);
    reg = created.get();
    m_regIndex.insert(Key(AName), reg);
    m_regInfos.push_back(std::move(created));
    return reg;
}

// The first form given for an alias wins in the forward lookup, while the list keeps each pair in
// order for the reverse one. After A to F1 and then A to F2, FormNameOfAlias gives F1 for A, yet
// AliasOfFormName still gives A for F2.
void TkvFormRegistry::AddAlias(const QString& AAlias, const QString& AFormName) {
    m_aliasLines << qMakePair(AAlias, AFormName);
    if (!m_aliases.contains(Key(AAlias))) m_aliases.insert(Key(AAlias), AFormName);
}

TkvFormRegInfo* TkvFormRegistry::RegisterForm(const QString& AName, quint8 AKind, TkvFormClass AClass) {
    TkvFormRegInfo* reg = FindOrAddRegInfo(AName, true);
    // Assigned after the lookup, so the kind given by the code replaces one that the row has just
    // set.
    reg->Kind = AKind;
    reg->FormClass = AClass;
    return reg;
}

// The full names are tried over the whole list first, so an exact match beats a short one found
// earlier. In the second pass "kv::TfrmViewer" is cut to "TfrmViewer" before the comparison.
TkvFormClass TkvFormRegistry::FindViewerClass(const QString& AClassName) const {
    for (TkvFormClass c : m_viewerClasses)
        if (QLatin1String(c->className()).compare(AClassName, Qt::CaseInsensitive) == 0) return c;
    // Class names may be written without the namespace.
    for (TkvFormClass c : m_viewerClasses) {
        const QString name = QLatin1String(c->className());
        if (name.section(QStringLiteral("::"), -1).compare(AClassName, Qt::CaseInsensitive) == 0) return c;
    }
    return nullptr;
}

// Resolves one step only: an alias that points to another alias is not followed further. A name
// that is no alias comes back unchanged.
QString TkvFormRegistry::FormNameOfAlias(const QString& AName) const {
    return m_aliases.value(Key(AName), AName);
}

QString TkvFormRegistry::AliasOfFormName(const QString& AFormName) const {
    for (const auto& line : m_aliasLines)
        if (line.second.compare(AFormName, Qt::CaseInsensitive) == 0) return line.first;
    return AFormName;
}

QString TkvFormRegistry::GetFormCaption(const QString& AName) {
    TkvFormRegInfo* reg = FindOrAddRegInfo(AName, false);
    if (!reg->Caption.isEmpty()) return reg->Caption;
    QString caption;
    if (HasDB())
        DB()->QueryString(
            Format(formsql::FormCaption, {VarToQuotedSQL(reg->FormName), HasApp() ? App()->GetLangID() : 0}),
            caption);
    // The fallback to the form name is not stored in the record, so a caption that becomes
    // available later is still picked up.
    if (caption.isEmpty()) return reg->FormName;
    reg->Caption = caption;
    return caption;
}

QString TkvFormRegistry::GetFormID(const QString& AName) {
    return FindOrAddRegInfo(AName, false)->FormID;
}

// An empty name stands for no form and passes. Otherwise the answer rests on AccessDenied, which
// starts as false and is set only when a row is applied. The message shows the name as the caller
// wrote it, not the resolved one.
bool TkvFormRegistry::HasAccess(const QString& AName, bool ASilent) {
    if (AName.isEmpty()) return true;
    TkvFormRegInfo* reg = FindOrAddRegInfo(AName, false);
    if (reg->AccessDenied && !ASilent)
        ShowFormsMessage(QStringLiteral("You haven't access right for this form. (%1)").arg(AName));
    return !reg->AccessDenied;
}

TkvFormClass TkvFormRegistry::GetEditFormClass(const QString& AName) {
    TkvFormRegInfo* reg = FindOrAddRegInfo(AName, false);
    // Loaded before the kind is tested, so that an edit form registered during the load is found.
    if (!reg->ModuleCode.isEmpty() && !LoadModule(reg->ModuleCode)) return nullptr;
    if (reg->Kind == fkEditForm && reg->IsRegistered()) return reg->FormClass;
    ShowFormsMessage(QStringLiteral("Missing form info (%1).").arg(AName));
    return nullptr;
}

bool TkvFormRegistry::IsFormRegistered(const QString& AName, bool AUsableOnly) {
    TkvFormRegInfo* reg = FindOrAddRegInfo(AName, false);
    if (reg->Kind == fkNone) return false;
    return !AUsableOnly || reg->IsRegistered();
}

bool TkvFormRegistry::LoadModule(const QString& AModuleCode) {
    // No code means nothing to load, which counts as success; OpenForm and GetEditFormClass can
    // thus treat false purely as a reason to stop.
    if (AModuleCode.isEmpty()) return true;
    IkvAppSys* app = HasApp() ? Supports<IkvAppSys>(App()) : nullptr;
    TInterfaceInfo* module = app ? app->FindModule(AModuleCode) : nullptr;
    if (!module) {
        ShowFormsMessage(QStringLiteral("Package '%1' not found.").arg(AModuleCode));
        return false;
    }
    return app->BroadcastModuleEvent(kvbLoadPkg, module);
}

// ---- Containers

TkvFormContainerRegister* TkvFormRegistry::FindContainer(const QString& AName) const {
    // The map keeps its own reference, so the raw pointer outlives the temporary one; an unknown
    // name gives nullptr and adds nothing.
    return m_containers.value(Key(AName)).get();
}

TkvFormContainerRegister* TkvFormRegistry::FindOrAddContainer(const QString& AName) {
    // The first access adds an empty register, after which IsContainer answers true for the name.
    // Even asking for the number of inner forms does this, so use FindContainer or IsContainer for
    // a plain test.
    auto& slot = m_containers[Key(AName)];
    if (!slot) slot = std::make_shared<TkvFormContainerRegister>();
    return slot.get();
}

bool TkvFormRegistry::IsContainer(const QString& AName) const {
    return FindContainer(AName) != nullptr;
}

int TkvFormRegistry::GetInnerFormCount(const QString& AContainerName) {
    return int(FindOrAddContainer(AContainerName)->InnerForms.size());
}

IkvInnerFormRegInfo* TkvFormRegistry::GetInnerFormInfo(const QString& AContainerName, int AIndex) {
    auto& inner = FindOrAddContainer(AContainerName)->InnerForms;
    return AIndex >= 0 && AIndex < int(inner.size()) ? inner[size_t(AIndex)].get() : nullptr;
}

IkvInnerFormRegInfo* TkvFormRegistry::FindInnerFormInfo(const QString& AContainerName,
                                                        const QString& AFormName) {
    for (auto& inner : FindOrAddContainer(AContainerName)->InnerForms)
        if (inner->FormName.compare(AFormName, Qt::CaseInsensitive) == 0) return inner.get();
    return nullptr;
}

void TkvFormRegistry::SetContainerProperties(const QString& AName, int AType,
                                             const QHash<QString, QString>& AProperties) {
    TkvFormContainerRegister* reg = FindOrAddContainer(AName);
    reg->ContainerType = AType;
    const QHash<QString, QString>& values = AProperties;
    // The property names must arrive in capitals, as the lookup is exact. Only "1" switches a flag
    // on, so "true" counts as off; a timer of "30" gives 30, and an absent or non-numeric one
    // gives 0.
    reg->HideSinglePage = values.value(QStringLiteral("HIDESINGLEPAGE")) == QLatin1String("1");
    reg->UsePages = values.value(QStringLiteral("USEPAGES")) == QLatin1String("1");
    bool ok = false;
    const int timer = values.value(QStringLiteral("REFRESHTIMER")).toInt(&ok);
    reg->RefreshTimer = ok ? timer : 0;
}

void TkvFormRegistry::AddInnerForm(const QString& AContainerName, const QString& AFormName,
                                   const QString& AGroup, bool AIsMaster, const QVariant& ATabColor) {
    auto inner = std::make_unique<TkvInnerFormRegInfo>();
    inner->FormName = FormNameOfAlias(AFormName);
    inner->Group = AGroup;
    inner->Master = AIsMaster;
    // Creates the record if the form is not registered yet, so containers may be described before
    // their forms. The module code is copied at this moment and does not follow a later reload of
    // the record.
    inner->RegInfo = FindOrAddRegInfo(inner->FormName, false);
    inner->ModuleCode = inner->RegInfo->ModuleCode;
    inner->TabColor = VarIsClear(ATabColor) ? kvNoTabColor : ATabColor.toInt();
    FindOrAddContainer(AContainerName)->InnerForms.push_back(std::move(inner));
}

// If Orders is a container, "Orders" gives that container with no form, and "Orders.Lines"
// succeeds only if Lines is one of its inner forms. If it is not, "Orders.Lines" gives just the
// form Lines: the prefix is dropped and the result is true without a check that the form exists.
bool TkvFormRegistry::SplitContainerForm(const QString& AText, QString& AContainerName,
                                         QString& AFormName) const {
    AContainerName.clear();
    AFormName.clear();
    if (AText.isEmpty()) return false;
    const int dot = AText.indexOf(QLatin1Char('.'));
    const QString first = dot < 0 ? AText : AText.left(dot);
    const QString second = dot < 0 ? QString() : AText.mid(dot + 1);
    if (IsContainer(first)) {
        AContainerName = first;
        AFormName = second;
        return second.isEmpty() ||
               const_cast<TkvFormRegistry*>(this)->FindInnerFormInfo(first, second) != nullptr;
    }
    AFormName = second.isEmpty() ? first : second;
    return true;
}

// ---- Opening by kind

// Brings an open form forward: an enabled one is told the new parameters; a disabled one (it
// waits for a form it called) shows the end of its call chain and says so.
bool TkvFormRegistry::ShowReusedForm(QWidget* AForm, TkvParams* AParams) {
    // Both branches return false, as no new form was made; callers must not read it as a sign that
    // nothing is shown.
    if (AForm->isEnabled()) {
        ShowWindow(AForm);
        if (auto* notify = dynamic_cast<IkvActionNotify*>(AForm))
            notify->Notify(kvnCallInitialization, AParams);
        QCoreApplication::processEvents();
        return false;
    }
    QWidget* top = AForm;
    if (auto* chain = dynamic_cast<IkvFormChain*>(AForm)) top = chain->GetTopForm();
    ShowWindow(top);
    // Lets the window come to the front before the message about it appears.
    QCoreApplication::processEvents();
    ShowFormsMessage(QStringLiteral("Requested window is already open:\r\n") + top->windowTitle());
    return false;
}

bool TkvFormRegistry::OpenForm(const QString& AName, TkvParams* AParams, bool ANewInstance) {
    // "PKG.frmA" splits at the first dot into module PKG and form frmA. Without a dot the module
    // code is empty and the record falls back on its own.
    const int dot = AName.indexOf(QLatin1Char('.'));
    const QString moduleCode = dot < 0 ? QString() : AName.left(dot);
    const QString formName = dot < 0 ? AName : AName.mid(dot + 1);
    return FindOrAddRegInfo(formName, false)->OpenForm(moduleCode, AParams, ANewInstance);
}

bool TkvFormRegistry::OpenContainerEx(const QString& AName, const QStringList* AGroups,
                                      TkvParams* ACommonParams, const QList<TkvParams*>& AInnerParams,
                                      bool ANewInstance) {
    TkvFormContainerRegister* reg = FindOrAddContainer(AName);
    if (reg->InnerForms.empty()) {
        ShowFormsMessage(QStringLiteral("Container '%1' is empty.").arg(AName));
        return false;
    }
    // The open container is only brought forward: nullptr is passed on, so the common parameters
    // do not reach it.
    if (!ANewInstance)
        if (QWidget* open = FindOpenForm(AName)) return ShowReusedForm(open, nullptr);
    TkvParams params;
    if (ACommonParams) params.Assign(ACommonParams);
    // Null means that the caller named no groups, which stays distinct from an empty list, where
    // groups were given but none is included.
    QVariant groups = Null();
    if (AGroups) {
        QVariantList list;
        for (const QString& g : *AGroups)
            list << g;
        groups = list;
    }
    params.SetValue(QStringLiteral("_SysIncludedGroups_"), groups);
    params.SetValue(QStringLiteral("_HideSinglePage_"), reg->HideSinglePage);
    params.SetValue(QStringLiteral("_UsePages_"), reg->UsePages);
    params.SetValue(QStringLiteral("_RefreshTimer_"), reg->RefreshTimer);
    // A type without an installed opener yields an empty one, and the opening ends without a
    // message. The bag is local to this call, so the opener must take its values before it
    // returns.
    const TkvContainerOpener kind = m_containerKinds.value(reg->ContainerType);
    if (!kind) return false;
    return kind(AName, &params, AInnerParams, ANewInstance);
}

bool PlantReusesOpenForms() {
    if (!HasApp()) return false;
    const QVariant reuse = App()->GetParamValue(0, kvParamReuseOpenForms, QDateTime::currentDateTime());
    return !VarIsBlank(reuse) && reuse.toBool();
}

// ---- Open forms

int TkvFormRegistry::RegisterOpenForm(QWidget* AForm) {
    // Only the framework's windows (MDI forms and containers) count as open forms.
    if (AForm && AForm->inherits("kv::TkvAdvancedForm")) m_openForms << AForm;
    return int(m_openForms.size());
}

int TkvFormRegistry::UnregisterOpenForm(QWidget* AForm) {
    m_openForms.removeAll(AForm);
    // Entries turn null when a window is destroyed without having been unregistered; they are
    // swept out here.
    m_openForms.removeAll(nullptr);
    return int(m_openForms.size());
}

QList<QWidget*> TkvFormRegistry::OpenForms() const {
    QList<QWidget*> forms;
    for (const auto& form : m_openForms)
        if (form) forms << form.data();
    return forms;
}

QWidget* TkvFormRegistry::FindOpenForm(const QString& AName) const {
    // Searched from the end, so of several instances the one registered last is found. The match
    // is on the object name, which must therefore equal the form or container name.
    for (auto it = m_openForms.crbegin(); it != m_openForms.crend(); ++it)
        if (*it && (*it)->objectName().compare(AName, Qt::CaseInsensitive) == 0) return it->data();
    return nullptr;
}

// ---- Action-update bracket and painting lock

void TkvFormRegistry::BeginActionUpdate() {
    // Opening a bracket at any depth also cancels an earlier hold on the queued actions.
    ++m_actionDepth;
    m_holdActions = false;
}

void TkvFormRegistry::EndActionUpdate() {
    if (m_actionDepth == 0) return;
    // Only the outermost End applies the queue: at depth 2 the first call just counts down to 1.
    // While the hold is set the queue is kept for a later bracket.
    if (--m_actionDepth > 0 || m_holdActions) return;
    // The queue is emptied before the loop, so an action queued while another is applied lands in
    // a fresh list and does not disturb this one.
    const QList<IkvActionSys*> pending = std::exchange(m_pendingActions, {});
    for (IkvActionSys* action : pending)
        action->ApplyDeferredState();
}

void TkvFormRegistry::QueueActionUpdate(IkvActionSys* AProxy) {
    // A proxy is queued once however often it changes. The queue holds plain pointers, so a proxy
    // has to live until the bracket has ended.
    if (AProxy && !m_pendingActions.contains(AProxy)) m_pendingActions << AProxy;
}

// Only the outermost pair touches the window: in Begin, Begin, End, End painting stops at the
// first call and resumes at the last. Each side looks the window up through the current MDI area,
// so the area has to stay the same in between.
void TkvFormRegistry::BeginMainFormUpdate() {
    if (m_paintLockDepth++ == 0)
        if (QWidget* main = m_mdiArea ? m_mdiArea->window() : nullptr) main->setUpdatesEnabled(false);
}

void TkvFormRegistry::EndMainFormUpdate() {
    if (m_paintLockDepth == 0) return;
    if (--m_paintLockDepth == 0)
        if (QWidget* main = m_mdiArea ? m_mdiArea->window() : nullptr) main->setUpdatesEnabled(true);
}

// ---- Styles and temporary files

QObject* TkvFormRegistry::GetStyle(const QString& ACode) const {
    return m_styles.value(Key(ACode), nullptr);
}

void TkvFormRegistry::RegisterTempFile(const QString& APath) {
    // Paths are compared exactly, case included, unlike the names that go through Key.
    if (!m_tempFiles.contains(APath)) m_tempFiles << APath;
}

} // namespace kv
