/*
 * Keeps the program's tables of forms, aliases, containers, viewer classes and styles, and answers
 * look-ups by name without regard to case. Registrations check the class first and then go through
 * FindOrAddRegInfo, which holds one record per real form name; plain look-ups use the same method,
 * so asking about a new name also creates its record. Open forms are tracked through guarded
 * pointers, and two depth counters bracket action updates and main-window painting so that only
 * the outermost end has an effect. The editor services further down run dialogs, those for a
 * focused record inside RunOnFocusedRecord, and pass the dialogs' change logs to the active MDI
 * form. Shutdown releases report manager, styles and temporary files in a fixed order.
 */
#include "forms/registry/kvFormsImpl.h"

#include "controls/base/kvStyles.h"
#include "controls/grid/kvGridTableView.h"
#include "core/app/kvModules.h"
#include "core/interfaces/kvDataInterfaces.h"
#include "core/interfaces/kvKitIntrospect.h"
#include "core/interfaces/kvNotifications.h"
#include "core/util/kvFormat.h"
#include "core/util/kvTypes.h"
#include "core/util/kvUtils.h"
#include "forms/bases/kvAdvancedForm.h"
#include "forms/bases/kvEditForm.h"
#include "forms/bases/kvMDIForm.h"
#include "forms/bases/kvModalForm.h"
#include "forms/bases/kvProgramIcon.h"
#include "forms/containers/kvFormContainer.h"
#include "forms/gridtools/kvGridSetup.h"
#include "forms/localize/kvFieldFormatParser.h"
#include "forms/localize/kvFormLocalizer.h"
#include "forms/metaimport/kvFormMetaImport.h"
#include "forms/registry/kvFormsMessages.h"
#include "forms/registry/kvFormsStatements.h"
#include "forms/sysinfo/kvSystemInfo.h"
#include "forms/toolbar/kvFormToolBar.h"
#include "forms/tools/kvEntityRowInfoPanel.h"
#include "forms/tools/kvLangEditDialogs.h"
#include "platform/data/DataSet.h"

#include <functional>
#include <QApplication>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace kv {

namespace {
// Points to the registry constructed last and is not owned here; the destructor of that same
// registry sets it back to nullptr.
TkvFormsImpl* g_instance = nullptr;

// Every hash keyed by a name must be filled and read through this, otherwise look-ups miss:
// "Orders" and "orders" both become "ORDERS".
QString Key(const QString& AName) {
    return AName.toUpper();
}

// A null class fails like a foreign one, while ABase itself passes. The registrations call this
// before they touch a record, so a refused class leaves the tables unchanged.
void CheckClass(const QString& AName, TkvFormClass AClass, const QMetaObject* ABase, const char* ABaseName) {
    if (!AClass || !AClass->inherits(ABase))
        throw Exception(
            QStringLiteral("Form %1 have to be class of %2 !").arg(AName, QLatin1String(ABaseName)));
}
} // namespace

TkvFormsImpl::TkvFormsImpl() {
    g_instance = this;
    // Windows without an icon of their own (the main window, dialogs) show the program's.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        QApplication::setWindowIcon(ProgramIcon(true));
    // Paired with UnregisterPrintLinks in the destructor.
    RegisterPrintLinks();
}

TkvFormsImpl::~TkvFormsImpl() {
    UnregisterPrintLinks();
    // An older registry destroyed after a newer one was made must not clear the newer one's entry.
    if (g_instance == this) g_instance = nullptr;
}

TkvFormsImpl* TkvFormsImpl::Instance() {
    return g_instance;
}

// A second call for the same name replaces the class. Installing nullptr reads the same as
// installing nothing, because DefaultFormClass answers nullptr in both cases.
void TkvFormsImpl::SetDefaultFormClass(const QString& AClassName, TkvFormClass AClass) {
    m_defaultClasses.insert(Key(AClassName), AClass);
}

TkvFormClass TkvFormsImpl::DefaultFormClass(const QString& AClassName) const {
    return m_defaultClasses.value(Key(AClassName), nullptr);
}

void TkvFormsImpl::SetMdiArea(QMdiArea* AArea) {
    // Cutting the old connection first keeps a replaced area from reporting here, and setting the
    // same area twice from delivering each activation twice.
    if (m_mdiArea) disconnect(m_mdiArea, nullptr, this, nullptr);
    m_mdiArea = AArea;
    if (!AArea) return;
    // ASub is null when no sub-window is active any more; the tracked container then hears that it
    // lost the activation. The bracket holds back the proxies queued while the old and new
    // containers react, so they are applied together at its end.
    connect(AArea, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* ASub) {
        BeginActionUpdate();
        TrackActiveContainer(ASub ? ASub->widget() : nullptr);
        EndActionUpdate();
    });
}

// The old container is told before the new one, so two are never active at once. Going from
// container A to a plain form B sends A false and leaves nothing tracked; going back to A sends it
// true again. A container destroyed meanwhile reads as null through the QPointer and is not
// called.
void TkvFormsImpl::TrackActiveContainer(QWidget* AForm) {
    if (AForm == m_trackedContainer) return;
    if (auto* previous = qobject_cast<TkvFormContainer*>(m_trackedContainer.data()))
        previous->ContainerActivated(false);
    m_trackedContainer = nullptr;
    if (auto* container = qobject_cast<TkvFormContainer*>(AForm)) {
        m_trackedContainer = container;
        container->ContainerActivated(true);
    }
}

// ---- Registrations

TkvFormRegInfo* TkvFormsImpl::FindOrAddRegInfo(const QString& AName, bool AForRegistration) {
    // Resolving the alias first makes the alias and the real name share one record.
    const QString formName = FormNameOfAlias(AName);
    if (TkvFormRegInfo* found = m_regIndex.value(Key(formName))) {
        // A record that an earlier look-up created has no kind yet and can still be registered;
        // only one that already has a kind counts as a duplicate.
        if (AForRegistration && found->Kind != fkNone)
            throw Exception(
                QStringLiteral("Duplication of form registration (form name \"%1\")!").arg(formName));
        // Requested on each look-up and not just at creation, which gives a record reset by
        // ResetFormRegInfo the chance to load again.
        found->LoadMetadata();
        return found;
    }
    auto reg = std::make_unique<TkvFormRegInfo>(this, formName);
    // Loading comes before the insertion into the index, so an exception here leaves no half-made
    // record behind.
    reg->LoadMetadata();
    TkvFormRegInfo* result = reg.get();
    // The index holds a plain pointer. It stays good when m_regInfos grows, because the vector
    // moves the unique_ptr and not the record it owns.
    m_regIndex.insert(Key(formName), result);
    m_regInfos.push_back(std::move(reg));
    return result;
}

// A null ADefaultParams leaves the record's default parameters as they are.
void TkvFormsImpl::RegisterMDIForm(const QString& AName, TkvFormClass AClass, bool ASingleInstance,
                                   TkvParams* ADefaultParams) {
    CheckClass(AName, AClass, &TkvMDIForm::staticMetaObject, "TkvMDIForm");
    TkvFormRegInfo* reg = FindOrAddRegInfo(AName, true);
    reg->Kind = fkMDIForm;
    reg->FormClass = AClass;
    reg->SingleInstance = ASingleInstance;
    if (ADefaultParams) reg->DefaultParams.Assign(ADefaultParams);
}

void TkvFormsImpl::RegisterModalForm(const QString& AName, TkvFormClass AClass) {
    CheckClass(AName, AClass, &TkvModalForm::staticMetaObject, "TkvModalForm");
    TkvFormRegInfo* reg = FindOrAddRegInfo(AName, true);
    reg->Kind = fkModalForm;
    reg->FormClass = AClass;
}

// Unlike the other registrations this one accepts a null class and skips the check for it. The
// record refers to ABuilder until Shutdown sets the reference to nullptr.
void TkvFormsImpl::RegisterSingleGridForm(const QString& AName, IkvSingleFormDstBuilder* ABuilder,
                                          const QString& ADetailFieldName, TkvFormClass AClass) {
    // Without the single-grid base in this build any MDI form class stands for it.
    if (AClass) CheckClass(AName, AClass, &TkvMDIForm::staticMetaObject, "TfrmSingleGrid");
    TkvFormRegInfo* reg = FindOrAddRegInfo(AName, true);
    reg->Kind = fkSingleGrid;
    reg->DataSetBuilder = ABuilder;
    reg->DetailFieldName = ADetailFieldName;
    reg->FormClass = AClass;
}

void TkvFormsImpl::RegisterEditForm(const QString& AName, TkvFormClass AClass) {
    CheckClass(AName, AClass, &TkvEditForm::staticMetaObject, "TkvEditForm");
    TkvFormRegInfo* reg = FindOrAddRegInfo(AName, true);
    reg->Kind = fkEditForm;
    reg->FormClass = AClass;
}

void TkvFormsImpl::RegisterViewerClass(TkvFormClass AClass) {
    if (!AClass) return;
    if (!AClass->inherits(&TkvMDIForm::staticMetaObject))
        throw Exception(QStringLiteral("Class %1 have to be descendant of class %2 !")
                            .arg(QLatin1String(AClass->className()), QStringLiteral("TkvViewer")));
    m_viewerClasses << AClass;
}

// Full class names are tried over the whole list before short ones, so an exact match wins even
// when it was registered later. Within one pass the class registered first wins.
TkvFormClass TkvFormsImpl::FindViewerClass(const QString& AClassName) {
    for (TkvFormClass c : m_viewerClasses)
        if (QLatin1String(c->className()).compare(AClassName, Qt::CaseInsensitive) == 0) return c;
    // Class names may be written without the namespace.
    for (TkvFormClass c : m_viewerClasses) {
        const QString name = QLatin1String(c->className());
        // The part after the last "::" is compared: "kv::TkvMDIForm" is found as "TkvMDIForm". A
        // name without a namespace is compared whole.
        if (name.section(QStringLiteral("::"), -1).compare(AClassName, Qt::CaseInsensitive) == 0) return c;
    }
    return nullptr;
}

void TkvFormsImpl::RegisterConfigPage(TkvFormClass) {}

// Follows one step only: an alias that points to another alias is not resolved further. A name
// that is no alias comes back unchanged, in the caller's spelling.
QString TkvFormsImpl::FormNameOfAlias(const QString& AName) {
    return m_aliases.value(Key(AName), AName);
}

// When a form has several aliases, the first line in m_aliasLines decides.
QString TkvFormsImpl::AliasOfFormName(const QString& AFormName) {
    for (const auto& line : m_aliasLines)
        if (line.second.compare(AFormName, Qt::CaseInsensitive) == 0) return line.first;
    return AFormName;
}

IkvFormRegInfo* TkvFormsImpl::GetFormRegInfo(const QString& AName) {
    return FindOrAddRegInfo(AName, false);
}

void TkvFormsImpl::ResetFormRegInfo(const QString& AName) {
    FindOrAddRegInfo(AName, false)->ResetMetadata();
}

// Only a caption that was found is stored in the record; it stays in the language that was current
// at that query. When the query gives nothing, the form name is returned but not stored, so the
// next call asks the database again.
QString TkvFormsImpl::GetFormCaption(const QString& AName) {
    TkvFormRegInfo* reg = FindOrAddRegInfo(AName, false);
    if (!reg->Caption.isEmpty()) return reg->Caption;
    QString caption;
    if (HasDB())
        DB()->QueryString(
            Format(formsql::FormCaption, {VarToQuotedSQL(reg->FormName), HasApp() ? App()->GetLangID() : 0}),
            caption);
    if (caption.isEmpty()) return reg->FormName;
    reg->Caption = caption;
    return caption;
}

QString TkvFormsImpl::GetFormID(const QString& AName) {
    return FindOrAddRegInfo(AName, false)->FormID;
}

// An empty name stands for no form and is always allowed. ASilent suppresses the message only, not
// the refusal.
bool TkvFormsImpl::HasAccess(const QString& AName, bool ASilent) {
    if (AName.isEmpty()) return true;
    TkvFormRegInfo* reg = FindOrAddRegInfo(AName, false);
    if (reg->AccessDenied && !ASilent)
        ShowFormsMessage(QStringLiteral("You haven't access right for this form. (%1)").arg(AName));
    return !reg->AccessDenied;
}

TkvFormClass TkvFormsImpl::GetEditFormClass(const QString& AName) {
    TkvFormRegInfo* reg = FindOrAddRegInfo(AName, false);
    // The module is loaded before Kind is read, because a registration made during loading fills
    // this same record. A module that was not found has already been reported by LoadModule, so no
    // second message follows.
    if (!reg->ModuleCode.isEmpty() && !LoadModule(reg->ModuleCode)) return nullptr;
    if (reg->Kind == fkEditForm && reg->IsRegistered()) return reg->FormClass;
    ShowFormsMessage(QStringLiteral("Missing form info (%1).").arg(AName));
    return nullptr;
}

// Without AUsableOnly a kind is enough; with it the record's own IsRegistered must agree as well.
bool TkvFormsImpl::IsFormRegistered(const QString& AName, bool AUsableOnly) {
    TkvFormRegInfo* reg = FindOrAddRegInfo(AName, false);
    if (reg->Kind == fkNone) return false;
    return !AUsableOnly || reg->IsRegistered();
}

bool TkvFormsImpl::LoadModule(const QString& AModuleCode) {
    // An empty code means the form needs no module, which counts as success.
    if (AModuleCode.isEmpty()) return true;
    IkvAppSys* app = HasApp() ? Supports<IkvAppSys>(App()) : nullptr;
    // Without an application, or with one that lacks IkvAppSys, the module stays null and is
    // reported as not found. Past the check below, app is therefore known to be set.
    TInterfaceInfo* module = app ? app->FindModule(AModuleCode) : nullptr;
    if (!module) {
        ShowFormsMessage(QStringLiteral("Package '%1' not found.").arg(AModuleCode));
        return false;
    }
    return app->BroadcastModuleEvent(kvbLoadPkg, module);
}

// ---- Containers

TkvFormContainerRegister* TkvFormsImpl::FindContainer(const QString& AName) const {
    // Does not add anything: a missing name yields an empty shared_ptr and so nullptr, which
    // IsContainer relies on.
    return m_containers.value(Key(AName)).get();
}

TkvFormContainerRegister* TkvFormsImpl::FindOrAddContainer(const QString& AName) {
    // Indexing inserts an empty slot for a new name, and from then on IsContainer answers true for
    // it. The register lives behind a shared_ptr, so its address survives a rehash of the table.
    auto& slot = m_containers[Key(AName)];
    if (!slot) slot = std::make_shared<TkvFormContainerRegister>();
    return slot.get();
}

bool TkvFormsImpl::IsContainer(const QString& AName) {
    return FindContainer(AName) != nullptr;
}

int TkvFormsImpl::GetInnerFormCount(const QString& AContainerName) {
    return int(FindOrAddContainer(AContainerName)->InnerForms.size());
}

IkvInnerFormRegInfo* TkvFormsImpl::GetInnerFormInfo(const QString& AContainerName, int AIndex) {
    auto& inner = FindOrAddContainer(AContainerName)->InnerForms;
    // An index outside the list, negative ones included, gives nullptr. The order is that of the
    // AddInnerForm calls.
    return AIndex >= 0 && AIndex < int(inner.size()) ? inner[size_t(AIndex)].get() : nullptr;
}

IkvInnerFormRegInfo* TkvFormsImpl::FindInnerFormInfo(const QString& AContainerName,
                                                     const QString& AFormName) {
    for (auto& inner : FindOrAddContainer(AContainerName)->InnerForms)
        if (inner->FormName.compare(AFormName, Qt::CaseInsensitive) == 0) return inner.get();
    return nullptr;
}

void TkvFormsImpl::SetContainerProperties(const QString& AName, int AType, const QString& AProperties) {
    TkvFormContainerRegister* reg = FindOrAddContainer(AName);
    reg->ContainerType = AType;
    const QHash<QString, QString> values = ParseDelimitedSettings(AProperties);
    // The keys are looked up in upper case, and only the exact value "1" switches a flag on; a
    // missing entry reads as an empty string and means off.
    reg->HideSinglePage = values.value(QStringLiteral("HIDESINGLEPAGE")) == QLatin1String("1");
    reg->UsePages = values.value(QStringLiteral("USEPAGES")) == QLatin1String("1");
    bool ok = false;
    const int timer = values.value(QStringLiteral("REFRESHTIMER")).toInt(&ok);
    // A missing or non-numeric timer becomes 0.
    reg->RefreshTimer = ok ? timer : 0;
}

void TkvFormsImpl::AddInnerForm(const QString& AContainerName, const QString& AFormName,
                                const QString& AGroup, bool AIsMaster, const QVariant& ATabColor) {
    auto inner = std::make_unique<TkvInnerFormRegInfo>();
    // The real form name is stored, and FindInnerFormInfo compares with that; searching for an
    // alias there finds nothing.
    inner->FormName = FormNameOfAlias(AFormName);
    inner->Group = AGroup;
    inner->Master = AIsMaster;
    inner->RegInfo = FindOrAddRegInfo(inner->FormName, false);
    // Taken over once, at this moment; a module code that the registration gets later does not
    // reach the inner form.
    inner->ModuleCode = inner->RegInfo->ModuleCode;
    inner->TabColor = VarIsClear(ATabColor) ? kvNoTabColor : ATabColor.toInt();
    FindOrAddContainer(AContainerName)->InnerForms.push_back(std::move(inner));
}

// With a container "Orders", "Orders" gives the container and an empty form name, and
// "Orders.Lines" succeeds only if Lines is one of its inner forms; the outputs are filled even
// when that check fails. If the first part is no container it is dropped: "mod.Entry" gives form
// "Entry" and no container. Only the first dot splits, so "a.b.c" becomes "a" and "b.c". Empty
// text gives false.
bool TkvFormsImpl::SplitContainerForm(const QString& AText, QString& AContainerName, QString& AFormName) {
    AContainerName.clear();
    AFormName.clear();
    if (AText.isEmpty()) return false;
    const int dot = AText.indexOf(QLatin1Char('.'));
    const QString first = dot < 0 ? AText : AText.left(dot);
    const QString second = dot < 0 ? QString() : AText.mid(dot + 1);
    if (IsContainer(first)) {
        AContainerName = first;
        AFormName = second;
        return second.isEmpty() || FindInnerFormInfo(first, second) != nullptr;
    }
    AFormName = second.isEmpty() ? first : second;
    return true;
}

// ---- Open forms

int TkvFormsImpl::RegisterOpenForm(QWidget* AForm) {
    // Widgets that are not TkvAdvancedForm are passed over, yet the current count is returned all
    // the same. Appending keeps the oldest form first.
    if (qobject_cast<TkvAdvancedForm*>(AForm)) m_openForms << AForm;
    return int(m_openForms.size());
}

int TkvFormsImpl::UnregisterOpenForm(QWidget* AForm) {
    m_openForms.removeAll(AForm);
    // Also drops entries whose form was destroyed without being unregistered, so that they do not
    // count in the result.
    m_openForms.removeAll(nullptr);
    return int(m_openForms.size());
}

QList<QWidget*> TkvFormsImpl::OpenForms() const {
    QList<QWidget*> forms;
    for (const auto& form : m_openForms)
        if (form) forms << form.data();
    return forms;
}

QWidget* TkvFormsImpl::FindOpenForm(const QString& AName) {
    // Searched from the end, so the form opened last wins when several share a name. The object
    // name is what is compared, and entries of destroyed forms are skipped.
    for (auto it = m_openForms.crbegin(); it != m_openForms.crend(); ++it)
        if (*it && (*it)->objectName().compare(AName, Qt::CaseInsensitive) == 0) return it->data();
    return nullptr;
}

// ---- Action-update bracket and painting lock

void TkvFormsImpl::BeginActionUpdate() {
    // Brackets nest. Beginning one also lifts an earlier DeferActionUpdates: after Begin, Defer,
    // End the queue is kept and updates still count as pending; the next Begin clears the hold,
    // and its matching End applies what was queued.
    ++m_actionDepth;
    m_holdActions = false;
}

void TkvFormsImpl::EndActionUpdate() {
    // An End without a Begin is ignored, so the depth cannot drop below zero.
    if (m_actionDepth == 0) return;
    if (--m_actionDepth > 0 || m_holdActions) return;
    // The queue is emptied before the calls, so a proxy queued from within ApplyDeferredState goes
    // into the fresh list and does not disturb this loop.
    const QList<IkvActionSys*> pending = std::exchange(m_pendingActions, {});
    for (IkvActionSys* action : pending)
        action->ApplyDeferredState();
}

void TkvFormsImpl::QueueActionUpdate(IkvActionSys* AProxy) {
    // A proxy queued several times within a bracket is applied once, at its first position.
    if (AProxy && !m_pendingActions.contains(AProxy)) m_pendingActions << AProxy;
}

void TkvFormsImpl::BeginMainFormUpdate() {
    // Only the step from 0 to 1 stops painting and only the step from 1 to 0 resumes it, so nested
    // locks cause no repaint in between. The main window is taken as the top-level window around
    // the MDI area; without an area only the depth is counted.
    if (m_paintLockDepth++ == 0)
        if (QWidget* main = m_mdiArea ? m_mdiArea->window() : nullptr) main->setUpdatesEnabled(false);
}

void TkvFormsImpl::EndMainFormUpdate() {
    if (m_paintLockDepth == 0) return;
    if (--m_paintLockDepth == 0)
        if (QWidget* main = m_mdiArea ? m_mdiArea->window() : nullptr) main->setUpdatesEnabled(true);
}

// ---- Styles

QObject* TkvFormsImpl::GetStyle(const QString& ACode) {
    return m_styles.value(Key(ACode), nullptr);
}

void TkvFormsImpl::SetStylesCharset(quint8) {}

// ---- Localization

void TkvFormsImpl::LocalizeForm(QWidget* AForm, const QString& AFormName, int ALangID,
                                const QString& ARecordType) {
    TkvFormMetaDataLocalizator::Localize(AForm, AFormName, ALangID, ARecordType);
}

// ---- Shutdown

void TkvFormsImpl::RegisterTempFile(const QString& APath) {
    if (!m_tempFiles.contains(APath)) m_tempFiles << APath;
}

void TkvFormsImpl::Shutdown() {
    // The records themselves stay, so look-ups by name still find them after shutdown.
    for (auto& reg : m_regInfos)
        reg->DataSetBuilder = nullptr;
    // The manager has to shut down while m_reportManager is still set, because GetReportManagerSys
    // reads that field.
    if (IkvReportManagerSys* manager = GetReportManagerSys()) manager->Shutdown();
    m_reportManager = nullptr;
    if (m_hotKey) m_hotKey->setEnabled(false);
    // The hash entries and the overlay are dropped along with the objects, so GetStyle and
    // DefaultOverlay answer nullptr from here on and a repeated call has nothing left to delete.
    qDeleteAll(m_styles);
    m_styles.clear();
    delete m_defaultOverlay;
    m_defaultOverlay = nullptr;
    m_fieldFormLinks.clear();
    // Only what this instance made: other instances and the documents still open for editing
    // keep their files in the shared temporary folder.
    for (const QString& file : std::as_const(m_tempFiles))
        QFile::remove(file);
    m_tempFiles.clear();
    m_shutDown = true;
}

IkvReportManagerSys* TkvFormsImpl::GetReportManagerSys() {
    return Supports<IkvReportManagerSys>(m_reportManager);
}

// ---- Main window links

void TkvFormsImpl::UpdateMainForm() {
    if (IkvMainForm* main = Supports<IkvMainForm>(GetMainForm())) main->UpdateMainForm();
}

IkvMainFormActions* TkvFormsImpl::GetMainFormActions() {
    return Supports<IkvMainFormActions>(GetMainForm());
}

IkvMainFormStatus* TkvFormsImpl::GetMainFormStatus() {
    return Supports<IkvMainFormStatus>(GetMainForm());
}

// ---- Services of the form tools: the row information panel and the language-text editors

namespace {

// Runs an editor for the focused record of a grid's or tree's dataset: its controls are off
// while it runs, and afterwards (also on an error) the dataset is read again and the same record
// focused, so the grid shows what the editor changed.
bool RunOnFocusedRecord(QObject* AController, const QString& AKeyFieldName,
                        const std::function<bool(kvdata::DataSet*, const QString&)>& AEditor) {
    IkvKitIntrospect* kit = KitIntrospect(AController);
    kvdata::DataSet* data = kit ? kit->KitDataSet() : nullptr;
    if (!data) throw Exception(QStringLiteral("Parameter AController.DataSource.DataSet not assigned."));
    // Read before the controls are switched off: an unknown field that throws here leaves the
    // dataset untouched. The editor may move the cursor, so the key could not be read reliably
    // afterwards.
    const QString key = data->fieldByName(AKeyFieldName).asString();
    // The order matters: the requery runs while the controls are still off, and the record is
    // located last because the requery can change the position. With an empty key the cursor stays
    // where the requery left it.
    const auto restore = [data, &AKeyFieldName, &key] {
        if (IkvDS* ds = AsDS(data, true)) ds->TryRequery(true);
        data->enableControls();
        if (!key.isEmpty()) data->locate(AKeyFieldName, key);
    };
    data->disableControls();
    bool result = false;
    try {
        result = AEditor(data, key);
    } catch (...) {
        // Needed on this path as well, otherwise the controls would stay disabled after an error;
        // the original exception then goes on to the caller.
        restore();
        throw;
    }
    restore();
    return result;
}

} // namespace

TkvEntityRowInfoPanel* TkvFormsImpl::CreateEntityRowInfoPanel(QObject* AOwner,
                                                              kvdata::DataSet* AMasterDataSet) {
    return new TkvEntityRowInfoPanel(qobject_cast<QWidget*>(AOwner), AMasterDataSet);
}
bool TkvFormsImpl::IsGridReadOnly(QObject*) {
    return false;
}
// The key of the focused record serves as the object id for EditLangTexts.
bool TkvFormsImpl::EditFocusedLangTexts(QObject* ADataController, const QString& AObjectType,
                                        const QString& AKeyFieldName) {
    return RunOnFocusedRecord(ADataController, AKeyFieldName,
                              [this, &AObjectType](kvdata::DataSet*, const QString& AKey) {
                                  return EditLangTexts(AObjectType, AKey);
                              });
}
// The active MDI form hears what a language-text editor changed.
static void SendLangTextLog(QMdiArea* AArea, TkvLangTextLog* ALog) {
    // Nothing is sent without an area, without a current sub-window, when its widget is no
    // TkvMDIForm, or when the log is empty.
    QMdiSubWindow* sub = AArea ? AArea->currentSubWindow() : nullptr;
    if (auto* form = sub ? qobject_cast<TkvMDIForm*>(sub->widget()) : nullptr;
        form && ALog && ALog->Count() > 0)
        form->Notify(kvnLangTextLog, ALog);
}
bool TkvFormsImpl::EditLangTexts(const QString& AObjectType, const QString& AObjectID) {
    TfrmLngEditLocal dialog(QApplication::activeWindow());
    const bool ok = dialog.Execute(AObjectType.toInt(), AObjectID);
    // Sent whatever Execute returned, and while the dialog that supplied the log still exists. A
    // type text that is no number reaches the dialog as 0.
    SendLangTextLog(m_mdiArea, dialog.Log());
    return ok;
}
bool TkvFormsImpl::ShowTranslationPanel(kvdata::DataSet* ADataSet, const QString& AObjectType,
                                        const QString& AKeyFieldName, int ATextKinds) {
    // A missing or closed dataset gives false without showing the dialog.
    if (!ADataSet || !ADataSet->isActive()) return false;
    QStringList ids;
    // Collects the keys of all rows and leaves the cursor at the end of the dataset.
    // ShowFocusedTranslationPanel puts it back through RunOnFocusedRecord; a direct caller has to
    // do that itself.
    for (ADataSet->first(); !ADataSet->eof(); ADataSet->next())
        ids << ADataSet->fieldByName(AKeyFieldName).asString().trimmed();
    TfrmLngEditGlobal dialog(QApplication::activeWindow());
    const bool ok = dialog.Execute(AObjectType.toInt(), ids, ATextKinds);
    SendLangTextLog(m_mdiArea, dialog.Log());
    return ok;
}
// The focused key is not passed on, since the panel covers all rows. The wrapper is used to keep
// the controls off during the walk and to return to the record afterwards.
bool TkvFormsImpl::ShowFocusedTranslationPanel(QObject* ADataController, const QString& AObjectType,
                                               const QString& AKeyFieldName, int ATextKinds) {
    return RunOnFocusedRecord(ADataController, AKeyFieldName, [&](kvdata::DataSet* AData, const QString&) {
        return ShowTranslationPanel(AData, AObjectType, AKeyFieldName, ATextKinds);
    });
}
void TkvFormsImpl::EditComments(const QString& AObjectType, const QString& AObjectID) {
    TfrmEditComments dialog(QApplication::activeWindow());
    dialog.Execute(AObjectType.toInt(), AObjectID);
}
void TkvFormsImpl::SetupGrid(QObject* AGridOrTreeList) {
    SetupGridControl(AGridOrTreeList);
}
void TkvFormsImpl::SetupGridEx(QObject* AGridOrTreeList) {
    SetupGridControl(AGridOrTreeList);
}
IkvToolBar* TkvFormsImpl::CreateToolBar(QObject* AOwner) {
    // An AOwner that is not a widget is passed on as nullptr.
    return kv::CreateFormToolBar(qobject_cast<QWidget*>(AOwner), false);
}
IkvToolBar* TkvFormsImpl::CreateFormToolBar(QWidget* AForm, bool AInContainer) {
    // The kv:: prefix is required: without it the name would find this member and call itself
    // without end. The same holds for the grid-style hook and the two metadata imports below.
    return kv::CreateFormToolBar(AForm, AInContainer);
}
void TkvFormsImpl::HookGridContentStyles(QObject* AGridViewOrTreeList) {
    // Objects that are not a TkvCustomGridTableView are passed over without a message.
    if (auto* view = qobject_cast<TkvCustomGridTableView*>(AGridViewOrTreeList))
        kv::HookGridContentStyles(view);
}
bool TkvFormsImpl::ImportFormMetadata(QWidget* AForm, const QString& AFormID) {
    return kv::ImportFormMetadata(AForm, AFormID);
}
void TkvFormsImpl::ImportActiveFormMetadata() {
    kv::ImportActiveFormMetadata();
}
void TkvFormsImpl::GetRepositoryBoundControls(const QString&, QStringList&) {}
bool TkvFormsImpl::IsRepositoryBoundColumn(QObject*, const QString&) {
    return false;
}
QString TkvFormsImpl::GetRepositoryItemCaption(const QString& AItemCode, int) {
    return AItemCode;
}

} // namespace kv
