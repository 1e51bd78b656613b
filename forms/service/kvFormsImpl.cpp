#include "forms/service/kvFormsImpl.h"

#include "controls/base/kvStyles.h"
#include "controls/grid/kvGrid.h"
#include "controls/grid/kvGridTableView.h"
#include "core/interfaces/kvKitIntrospect.h"
#include "core/interfaces/kvNotifications.h"
#include "forms/bases/kvEditForm.h"
#include "forms/bases/kvFormOpeners.h"
#include "forms/bases/kvMDIForm.h"
#include "forms/bases/kvModalForm.h"
#include "forms/bases/kvProgramIcon.h"
#include "forms/containers/kvInstallContainers.h"
#include "forms/dialogs/kvInstallDialogs.h"
#include "forms/gridtools/kvGridSetup.h"
#include "forms/localize/kvFormLocalizer.h"
#include "forms/metaimport/kvFormMetaImport.h"
#include "forms/sysinfo/kvSystemInfo.h"
#include "forms/toolbar/kvFormToolBar.h"
#include "forms/tools/kvConfigDialog.h"
#include "forms/tools/kvEntityRowInfoPanel.h"
#include "forms/tools/kvLangEditDialogs.h"
#include "platform/data/DataSet.h"

#include <functional>
#include <QApplication>
#include <QFile>
#include <QMdiSubWindow>

namespace kv {

namespace {
void CheckClass(const QString& AName, TkvFormClass AClass, const QMetaObject* ABase, const char* ABaseName) {
    if (!AClass || !AClass->inherits(ABase))
        throw Exception(
            QStringLiteral("Form %1 have to be class of %2 !").arg(AName, QLatin1String(ABaseName)));
}
} // namespace

TkvFormsImpl::TkvFormsImpl() {
    // The kinds every build has: the form bases open MDI forms and dialogs, the containers their
    // four kinds; F1 opens the help form and the window menu offers the metadata import.
    InstallFormOpeners(*this);
    InstallContainerKinds(*this);
    InstallContextHelp(*this);
    InstallMetaImportMenu(*this);
    // Windows without an icon of their own (the main window, dialogs) show the program's.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        QApplication::setWindowIcon(ProgramIcon(true));
    RegisterPrintLinks();
}

TkvFormsImpl::~TkvFormsImpl() {
    UnregisterPrintLinks();
}

// ---- Registrations

void TkvFormsImpl::RegisterMDIForm(const QString& AName, TkvFormClass AClass, bool ASingleInstance,
                                   TkvParams* ADefaultParams) {
    CheckClass(AName, AClass, &TkvMDIForm::staticMetaObject, "TkvMDIForm");
    TkvFormRegInfo* reg = RegisterForm(AName, fkMDIForm, AClass);
    reg->SingleInstance = ASingleInstance;
    if (ADefaultParams) reg->DefaultParams.Assign(ADefaultParams);
}

void TkvFormsImpl::RegisterModalForm(const QString& AName, TkvFormClass AClass) {
    CheckClass(AName, AClass, &TkvModalForm::staticMetaObject, "TkvModalForm");
    RegisterForm(AName, fkModalForm, AClass);
}

void TkvFormsImpl::RegisterSingleGridForm(const QString& AName, IkvSingleFormDstBuilder* ABuilder,
                                          const QString& ADetailFieldName, TkvFormClass AClass) {
    // Without the single-grid base in this build any MDI form class stands for it.
    if (AClass) CheckClass(AName, AClass, &TkvMDIForm::staticMetaObject, "TfrmSingleGrid");
    TkvFormRegInfo* reg = RegisterForm(AName, fkSingleGrid, AClass);
    reg->DataSetBuilder = ABuilder;
    reg->DetailFieldName = ADetailFieldName;
}

void TkvFormsImpl::RegisterEditForm(const QString& AName, TkvFormClass AClass) {
    CheckClass(AName, AClass, &TkvEditForm::staticMetaObject, "TkvEditForm");
    RegisterForm(AName, fkEditForm, AClass);
}

void TkvFormsImpl::RegisterViewerClass(TkvFormClass AClass) {
    if (!AClass) return;
    if (!AClass->inherits(&TkvMDIForm::staticMetaObject))
        throw Exception(QStringLiteral("Class %1 have to be descendant of class %2 !")
                            .arg(QLatin1String(AClass->className()), QStringLiteral("TkvViewer")));
    AddViewerClass(AClass);
}

void TkvFormsImpl::RegisterConfigPage(TkvFormClass APageClass) {
    TfrmConfig::RegisterConfigPageClass(APageClass);
}

// ---- Styles

void TkvFormsImpl::SetStylesCharset(quint8) {}

// ---- Localization

void TkvFormsImpl::LocalizeForm(QWidget* AForm, const QString& AFormName, int ALangID,
                                const QString& ARecordType) {
    TkvFormMetaDataLocalizator::Localize(AForm, AFormName, ALangID, ARecordType);
}

// ---- Shutdown

void TkvFormsImpl::Shutdown() {
    for (auto& reg : m_regInfos)
        reg->DataSetBuilder = nullptr;
    if (IkvReportManagerSys* manager = GetReportManagerSys()) manager->Shutdown();
    m_reportManager = nullptr;
    if (m_hotKey) m_hotKey->setEnabled(false);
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
    const QString key = data->fieldByName(AKeyFieldName).asString();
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
bool TkvFormsImpl::IsGridReadOnly(QObject* AGrid) {
    auto* grid = qobject_cast<TkvGrid*>(AGrid);
    if (!grid) return false;
    const QList<TkvCustomGridTableView*> views = grid->Views();
    return views.isEmpty() || !views.first()->isEditing();
}
bool TkvFormsImpl::EditFocusedLangTexts(QObject* ADataController, const QString& AObjectType,
                                        const QString& AKeyFieldName) {
    return RunOnFocusedRecord(ADataController, AKeyFieldName,
                              [this, &AObjectType](kvdata::DataSet*, const QString& AKey) {
                                  return EditLangTexts(AObjectType, AKey);
                              });
}
// The active MDI form hears what a language-text editor changed.
static void SendLangTextLog(QMdiArea* AArea, TkvLangTextLog* ALog) {
    QMdiSubWindow* sub = AArea ? AArea->currentSubWindow() : nullptr;
    if (auto* form = sub ? qobject_cast<TkvMDIForm*>(sub->widget()) : nullptr;
        form && ALog && ALog->Count() > 0)
        form->Notify(kvnLangTextLog, ALog);
}
bool TkvFormsImpl::EditLangTexts(const QString& AObjectType, const QString& AObjectID) {
    TfrmLngEditLocal dialog(QApplication::activeWindow());
    const bool ok = dialog.Execute(AObjectType.toInt(), AObjectID);
    SendLangTextLog(MdiArea(), dialog.Log());
    return ok;
}
bool TkvFormsImpl::ShowTranslationPanel(kvdata::DataSet* ADataSet, const QString& AObjectType,
                                        const QString& AKeyFieldName, int ATextKinds) {
    if (!ADataSet || !ADataSet->isActive()) return false;
    QStringList ids;
    for (ADataSet->first(); !ADataSet->eof(); ADataSet->next())
        ids << ADataSet->fieldByName(AKeyFieldName).asString().trimmed();
    TfrmLngEditGlobal dialog(QApplication::activeWindow());
    const bool ok = dialog.Execute(AObjectType.toInt(), ids, ATextKinds);
    SendLangTextLog(MdiArea(), dialog.Log());
    return ok;
}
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
    return kv::CreateFormToolBar(qobject_cast<QWidget*>(AOwner), false);
}
IkvToolBar* TkvFormsImpl::CreateFormToolBar(QWidget* AForm, bool AInContainer) {
    return kv::CreateFormToolBar(AForm, AInContainer);
}
void TkvFormsImpl::HookGridContentStyles(QObject* AGridViewOrTreeList) {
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
