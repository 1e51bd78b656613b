#pragma once
// The forms service published through the application socket (IkvForms, IkvFormsSys): it
// registers forms with their class checks, opens forms and containers, localizes, calls forms
// from fields, launches the language-text, comment and record-list dialogs and loads the
// registry's tables at start-up. It is the registry of forms/registry with the kinds of every
// build installed (the form bases and the container kinds) and the services above the registry.
#include "forms/registry/kvFormRegistry.h"

#include <QShortcut>

namespace kv {

class TkvFormsImpl : public TkvFormRegistry, public IkvForms, public IkvFormsSys, public IkvActionNotify {
    Q_OBJECT
public:
    TkvFormsImpl();
    ~TkvFormsImpl() override;

    // Statements sent by the start-up load (for the benchmark's report).
    const QStringList& StartupStatements() const { return m_startupStatements; }
    QShortcut* HotKey() const { return m_hotKey; }

    // ---- IkvForms
    void UpdateMainForm() override;
    void RegisterMDIForm(const QString& AName, TkvFormClass AClass, bool ASingleInstance,
                         TkvParams* ADefaultParams) override;
    void RegisterModalForm(const QString& AName, TkvFormClass AClass) override;
    void RegisterSingleGridForm(const QString& AName, IkvSingleFormDstBuilder* ABuilder,
                                const QString& ADetailFieldName, TkvFormClass AClass) override;
    void RegisterEditForm(const QString& AName, TkvFormClass AClass) override;
    void RegisterViewerClass(TkvFormClass AClass) override;
    // Hands a page class of the settings dialog (a TkvConfigPage) to the dialog.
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
    QString FormNameOfAlias(const QString& AName) override { return TkvFormRegistry::FormNameOfAlias(AName); }
    QString AliasOfFormName(const QString& AFormName) override {
        return TkvFormRegistry::AliasOfFormName(AFormName);
    }
    // A grid is read-only without a view or when its first view does not allow editing; any
    // other control is not.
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
    bool OpenForm(const QString& AName, TkvParams* AParams) override {
        return TkvFormRegistry::OpenForm(AName, AParams);
    }
    bool OpenForm(const QString& AName, TkvParams* AParams, bool ANewInstance) {
        return TkvFormRegistry::OpenForm(AName, AParams, ANewInstance);
    }
    QString GetFormCaption(const QString& AName) override { return TkvFormRegistry::GetFormCaption(AName); }
    QString GetFormID(const QString& AName) override { return TkvFormRegistry::GetFormID(AName); }
    bool HasAccess(const QString& AName, bool ASilent) override {
        return TkvFormRegistry::HasAccess(AName, ASilent);
    }
    QWidget* FindOpenForm(const QString& AName) override { return TkvFormRegistry::FindOpenForm(AName); }
    void AddFieldFormLink(IkvFieldFormLink* ALink) override;
    bool HasFormToCallForControl(QObject* AControl) override;
    bool HasFormToCallForField(const QString& AFieldName) override;
    void DeferActionUpdates() override { TkvFormRegistry::DeferActionUpdates(); }
    void CallFormFromControl(IkvCallerForm* ACaller, QObject* AControl, bool AEditable) override;
    void CallForm(IkvCallerForm* ACaller, QObject* AControl, const QString& AFieldName,
                  const QString& AKeyFieldName, bool AEditable) override;
    void HookGridContentStyles(QObject* AGridViewOrTreeList) override;
    void GetRepositoryBoundControls(const QString& AFormID, QStringList& AList) override;
    bool IsRepositoryBoundColumn(QObject* AColumn, const QString& AFormID) override;
    // ATarget's object name is the target text (form, container, or container.form).
    IkvFormParamsHandler* CreateFormParamsHandler(QObject* ATarget) override;
    QObject* GetStyle(const QString& ACode) override { return TkvFormRegistry::GetStyle(ACode); }
    void SetStylesCharset(quint8 ACharset) override;
    QString GetRepositoryItemCaption(const QString& AItemCode, int ALangID) override;
    bool SendParamsToApplication(const QString& AAppName, const QString& AText,
                                 TkvBaseProperties* AParams) override;
    void BeginMainFormUpdate() override { TkvFormRegistry::BeginMainFormUpdate(); }
    void EndMainFormUpdate() override { TkvFormRegistry::EndMainFormUpdate(); }

    // ---- IkvFormsSys
    void LoadMetadata() override;
    void Shutdown() override;
    void BeginActionUpdate() override { TkvFormRegistry::BeginActionUpdate(); }
    void EndActionUpdate() override { TkvFormRegistry::EndActionUpdate(); }
    void QueueActionUpdate(IkvActionSys* AProxy) override { TkvFormRegistry::QueueActionUpdate(AProxy); }
    bool IsActionUpdatePending() override { return TkvFormRegistry::IsActionUpdatePending(); }
    IkvToolBar* CreateFormToolBar(QWidget* AForm, bool AInContainer) override;
    bool ImportFormMetadata(QWidget* AForm, const QString& AFormID) override;
    void ImportActiveFormMetadata() override;
    IkvInnerFormRegInfo* GetInnerFormInfo(const QString& AContainerName, int AIndex) override {
        return TkvFormRegistry::GetInnerFormInfo(AContainerName, AIndex);
    }
    IkvInnerFormRegInfo* FindInnerFormInfo(const QString& AContainerName, const QString& AFormName) override {
        return TkvFormRegistry::FindInnerFormInfo(AContainerName, AFormName);
    }
    int GetInnerFormCount(const QString& AContainerName) override {
        return TkvFormRegistry::GetInnerFormCount(AContainerName);
    }
    bool IsContainer(const QString& AName) override { return TkvFormRegistry::IsContainer(AName); }
    IkvFormRegInfo* GetFormRegInfo(const QString& AName) override { return FindOrAddRegInfo(AName, false); }
    int RegisterOpenForm(QWidget* AForm) override { return TkvFormRegistry::RegisterOpenForm(AForm); }
    int UnregisterOpenForm(QWidget* AForm) override { return TkvFormRegistry::UnregisterOpenForm(AForm); }
    bool AskFieldFormLinks(const QString& AFormName, const QString& AFieldNameEnding,
                           const QString& AFieldName, QObject* AControl, TkvParams* AParams,
                           IkvFormParamsHandler* AParamsHandler) override;
    TkvFormClass GetEditFormClass(const QString& AName) override {
        return TkvFormRegistry::GetEditFormClass(AName);
    }
    TkvFormClass FindViewerClass(const QString& AClassName) override {
        return TkvFormRegistry::FindViewerClass(AClassName);
    }
    void ResetFormRegInfo(const QString& AName) override { TkvFormRegistry::ResetFormRegInfo(AName); }
    void SetReportManager(IkvReportManager* AManager) override { m_reportManager = AManager; }
    IkvReportManagerSys* GetReportManagerSys() override;
    TkvFormCreationInfo* GetCreationInfo() override { return TkvFormRegistry::GetCreationInfo(); }
    bool SplitContainerForm(const QString& AText, QString& AContainerName, QString& AFormName) override {
        return TkvFormRegistry::SplitContainerForm(AText, AContainerName, AFormName);
    }

    // ---- IkvActionNotify: accepts every notification and does nothing.
    void Notify(const QString& AEvent, QObject* AParam) override {}

private:
    int FindCallItem(IkvCallerForm* ACaller, QObject* AControl, const QString& AFieldName);
    bool MatchFormToCall(int AIndex, const QString& AFieldName);

    QList<IkvFieldFormLink*> m_fieldFormLinks;
    IkvReportManager* m_reportManager = nullptr;
    QStringList m_startupStatements;
    QPointer<QShortcut> m_hotKey; // Ctrl+Alt+F12 on the main form: the metadata import
};

// An entity id as a SQL literal: a number as it is, anything else quoted (a caller's ready
// literal is unquoted first), so an id can never change the statement it goes into.
QString EntityIDLiteral(const QString& AEntityID);

} // namespace kv
