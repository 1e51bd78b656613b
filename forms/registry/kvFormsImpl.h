#pragma once
// The form registry: registrations, aliases, container registers, the form-call register, the
// list of open framework forms, the action-update bracket, the main-window painting lock and the
// start-up metadata load. Everything runs on the main thread.
#include "core/interfaces/kvCore_Interfaces.h"
#include "core/interfaces/kvCore_InterfacesSys.h"
#include "forms/registry/kvFormRegInfo.h"

#include <QHash>
#include <QMdiArea>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QShortcut>

namespace kv {

class TkvStyle;

class TkvFormsImpl : public QObject, public IkvForms, public IkvFormsSys, public IkvActionNotify {
    Q_OBJECT
public:
    TkvFormsImpl();
    ~TkvFormsImpl() override;

    // The registry published through the application socket; nullptr when there is none.
    static TkvFormsImpl* Instance();

    // Where MDI forms and containers open (the main window's MDI area); without one they open
    // as top-level windows.
    // Activation of a sub-window runs in one action-update bracket and tells containers that
    // they became or stopped being the active window.
    void SetMdiArea(QMdiArea* AArea);
    QMdiArea* MdiArea() const { return m_mdiArea; }
    // The class opened for a metadata viewer without a viewer class name ("TfrmViewer") and for
    // a single-grid form registered without a class ("TfrmSingleGrid"); the viewer library
    // installs them. Until then such forms answer that they are not available.
    void SetDefaultFormClass(const QString& AClassName, TkvFormClass AClass);
    TkvFormClass DefaultFormClass(const QString& AClassName) const;
    // Statements sent by the start-up load (for the benchmark's report).
    const QStringList& StartupStatements() const { return m_startupStatements; }

    // ---- IkvForms
    void UpdateMainForm() override;
    void RegisterMDIForm(const QString& AName, TkvFormClass AClass, bool ASingleInstance,
                         TkvParams* ADefaultParams) override;
    void RegisterModalForm(const QString& AName, TkvFormClass AClass) override;
    void RegisterSingleGridForm(const QString& AName, IkvSingleFormDstBuilder* ABuilder,
                                const QString& ADetailFieldName, TkvFormClass AClass) override;
    void RegisterEditForm(const QString& AName, TkvFormClass AClass) override;
    void RegisterViewerClass(TkvFormClass AClass) override;
    void RegisterConfigPage(TkvFormClass APageClass) override;
    // AGroups: group names separated by ";" (empty: every group).
    void OpenContainer(const QString& AName, const QString& AGroups, TkvParams* ACommonParams,
                       bool AInnerParams) override;
    void OpenContainerForRecord(const QString& AStatementFormat, const QString& AContainerName,
                                const QVariant& AValue) override;
    TkvEntityExtender* CreateEntityExtender(QObject* AOwner, kvdata::DataSet* AMasterDataSet,
                                            const QString& AEntityName) override;
    void CreateEntityExtenderPages(QWidget* APageControl, kvdata::DataSet* AMasterDataSet,
                                   const QString& AEntityID, QList<QObject*>& AList) override;
    TkvEntityRowInfoPanel* CreateEntityRowInfoPanel(QObject* AOwner,
                                                    kvdata::DataSet* AMasterDataSet) override;
    void LocalizeForm(QWidget* AForm, const QString& AFormName, int ALangID,
                      const QString& ARecordType) override;
    QString FormNameOfAlias(const QString& AName) override;
    QString AliasOfFormName(const QString& AFormName) override;
    bool IsGridReadOnly(QObject* AGrid) override;
    bool EditFocusedLangTexts(QObject* ADataController, const QString& AObjectType,
                              const QString& AKeyFieldName) override;
    bool EditLangTexts(const QString& AObjectType, const QString& AObjectID) override;
    bool ShowTranslationPanel(kvdata::DataSet* ADataSet, const QString& AObjectType,
                              const QString& AKeyFieldName, int ATextKinds) override;
    bool ShowFocusedTranslationPanel(QObject* ADataController, const QString& AObjectType,
                                     const QString& AKeyFieldName, int ATextKinds) override;
    void EditComments(const QString& AObjectType, const QString& AObjectID) override;
    IkvReportManager* GetReportManager() override { return m_reportManager; }
    void SetupGrid(QObject* AGridOrTreeList) override;
    void SetupGridEx(QObject* AGridOrTreeList) override;
    IkvToolBar* CreateToolBar(QObject* AOwner) override;
    IkvMainFormActions* GetMainFormActions() override;
    IkvMainFormStatus* GetMainFormStatus() override;
    bool OpenForm(const QString& AName, TkvParams* AParams) override;
    QString GetFormCaption(const QString& AName) override;
    QString GetFormID(const QString& AName) override;
    bool HasAccess(const QString& AName, bool ASilent) override;
    QWidget* FindOpenForm(const QString& AName) override;
    void AddFieldFormLink(IkvFieldFormLink* ALink) override;
    bool HasFormToCallForControl(QObject* AControl) override;
    bool HasFormToCallForField(const QString& AFieldName) override;
    void DeferActionUpdates() override { m_holdActions = true; }
    void CallFormFromControl(IkvCallerForm* ACaller, QObject* AControl, bool AEditable) override;
    void CallForm(IkvCallerForm* ACaller, QObject* AControl, const QString& AFieldName,
                  const QString& AKeyFieldName, bool AEditable) override;
    void HookGridContentStyles(QObject* AGridViewOrTreeList) override;
    void GetRepositoryBoundControls(const QString& AFormID, QStringList& AList) override;
    bool IsRepositoryBoundColumn(QObject* AColumn, const QString& AFormID) override;
    // ATarget's object name is the target text (form, container, or container.form).
    IkvFormParamsHandler* CreateFormParamsHandler(QObject* ATarget) override;
    QObject* GetStyle(const QString& ACode) override;
    void SetStylesCharset(quint8 ACharset) override;
    QString GetRepositoryItemCaption(const QString& AItemCode, int ALangID) override;
    bool SendParamsToApplication(const QString& AAppName, const QString& AText,
                                 TkvBaseProperties* AParams) override;
    void BeginMainFormUpdate() override;
    void EndMainFormUpdate() override;

    // ---- IkvFormsSys
    void LoadMetadata() override;
    void Shutdown() override;
    void BeginActionUpdate() override;
    void EndActionUpdate() override;
    void QueueActionUpdate(IkvActionSys* AProxy) override;
    bool IsActionUpdatePending() override { return m_actionDepth > 0 || m_holdActions; }
    IkvToolBar* CreateFormToolBar(QWidget* AForm, bool AInContainer) override;
    bool ImportFormMetadata(QWidget* AForm, const QString& AFormID) override;
    void ImportActiveFormMetadata() override;
    IkvInnerFormRegInfo* GetInnerFormInfo(const QString& AContainerName, int AIndex) override;
    IkvInnerFormRegInfo* FindInnerFormInfo(const QString& AContainerName, const QString& AFormName) override;
    int GetInnerFormCount(const QString& AContainerName) override;
    bool IsContainer(const QString& AName) override;
    IkvFormRegInfo* GetFormRegInfo(const QString& AName) override;
    int RegisterOpenForm(QWidget* AForm) override;
    int UnregisterOpenForm(QWidget* AForm) override;
    bool AskFieldFormLinks(const QString& AFormName, const QString& AFieldNameEnding,
                           const QString& AFieldName, QObject* AControl, TkvParams* AParams,
                           IkvFormParamsHandler* AParamsHandler) override;
    TkvFormClass GetEditFormClass(const QString& AName) override;
    TkvFormClass FindViewerClass(const QString& AClassName) override;
    void ResetFormRegInfo(const QString& AName) override;
    void SetReportManager(IkvReportManager* AManager) override { m_reportManager = AManager; }
    IkvReportManagerSys* GetReportManagerSys() override;
    TkvFormCreationInfo* GetCreationInfo() override { return &m_creationInfo; }
    bool SplitContainerForm(const QString& AText, QString& AContainerName, QString& AFormName) override;

    // ---- IkvActionNotify: accepts every notification and does nothing.
    void Notify(const QString& AEvent, QObject* AParam) override {}

    // ---- Registry internals used by the form bases and the containers.
    TkvFormRegInfo* FindOrAddRegInfo(const QString& AName, bool AForRegistration);
    TkvFormContainerRegister* FindContainer(const QString& AName) const;
    TkvFormContainerRegister* FindOrAddContainer(const QString& AName);
    void SetContainerProperties(const QString& AName, int AType, const QString& AProperties);
    void AddInnerForm(const QString& AContainerName, const QString& AFormName, const QString& AGroup,
                      bool AIsMaster, const QVariant& ATabColor);
    // Opens a container with the given groups (empty list: Null, all groups) and per-form bags.
    bool OpenContainerEx(const QString& AName, const QStringList* AGroups, TkvParams* ACommonParams,
                         const QList<TkvParams*>& AInnerParams);
    // True for kind other than 0; with AUsableOnly the registration must be openable.
    bool IsFormRegistered(const QString& AName, bool AUsableOnly);
    // Loads a module for a form: false (after "Package '%s' not found." when missing) to stop.
    bool LoadModule(const QString& AModuleCode);
    // The open framework forms, oldest first.
    QList<QWidget*> OpenForms() const;
    const std::vector<TkvFormToCallItem>& FormCalls() const { return m_formCalls; }
    // The overlay that marks mandatory controls.
    TkvStyle* DefaultOverlay() const { return m_defaultOverlay; }
    // Files this program instance made in the temporary folder (removed at shutdown).
    void RegisterTempFile(const QString& APath);
    bool IsShutDown() const { return m_shutDown; }
    QShortcut* HotKey() const { return m_hotKey; }

    // Tells the tracked container it is no longer active and AForm, when a container, that it is.
    void TrackActiveContainer(QWidget* AForm);
    // Brings an open form forward instead of opening another (false: nothing new was opened).
    bool ShowReusedForm(QWidget* AForm, TkvParams* AParams);

private:
    int FindCallItem(IkvCallerForm* ACaller, QObject* AControl, const QString& AFieldName);
    bool MatchFormToCall(int AIndex, const QString& AFieldName);

    QPointer<QMdiArea> m_mdiArea;
    int m_actionDepth = 0;
    bool m_holdActions = false;
    QList<IkvActionSys*> m_pendingActions;
    QHash<QString, QString> m_aliases; // upper-case alias -> form name
    QList<QPair<QString, QString>> m_aliasLines;
    std::vector<std::unique_ptr<TkvFormRegInfo>> m_regInfos;
    QHash<QString, TkvFormRegInfo*> m_regIndex; // upper-case form name
    std::vector<TkvFormToCallItem> m_formCalls;
    QHash<QString, std::shared_ptr<TkvFormContainerRegister>> m_containers; // upper-case name
    QList<QPointer<QWidget>> m_openForms;
    QList<IkvFieldFormLink*> m_fieldFormLinks;
    QList<TkvFormClass> m_viewerClasses;
    QHash<QString, TkvFormClass> m_defaultClasses;
    TkvFormCreationInfo m_creationInfo;
    IkvReportManager* m_reportManager = nullptr;
    QHash<QString, QObject*> m_styles; // upper-case code -> TkvStyle
    TkvStyle* m_defaultOverlay = nullptr;
    int m_paintLockDepth = 0;
    QStringList m_startupStatements;
    QStringList m_tempFiles;
    bool m_shutDown = false;
    QPointer<QShortcut> m_hotKey; // Ctrl+Alt+F12 on the main form: the metadata import
    QPointer<QWidget> m_trackedContainer;
};

// An entity id as a SQL literal: a number as it is, anything else quoted (a caller's ready
// literal is unquoted first), so an id can never change the statement it goes into.
QString EntityIDLiteral(const QString& AEntityID);

} // namespace kv
