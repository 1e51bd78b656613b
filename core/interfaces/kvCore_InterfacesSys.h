#pragma once
// The second ("system") interfaces of the services, reached by casting the first one, and the
// application socket. A failed cast raises the platform's
// interface-cast error (kv::EIntfCastError).
#include "core/interfaces/kvAppInterfaces.h"
#include "core/interfaces/kvReportInterfaces.h"

namespace kv {

// The login record.
struct TkvAppInitParams {
    QString LoginName;
    QString Password;
    bool DomainLogin = false;
    // A requested language, 0 for none (the command-line parameter Lang).
    int LangID = 0;
};

// The application object's second interface.
class IkvAppSys : public virtual IInterface {
public:
    static constexpr const char* IID = "{0000CB9D-E157-41E9-9CFF-790369FDCFCD}";
    // 0 logged in; 1 no such user; 2 wrong password; 3 must use domain login; 4 domain user unknown.
    virtual int Login(const TkvAppInitParams& AParams) = 0;
    virtual bool CheckCoreVersion() = 0;
    virtual bool BroadcastModuleEvent(const QString& AEvent, QObject* AModule) = 0;
    // The registered module of that code; nullptr when none (the application object owns it).
    virtual TInterfaceInfo* FindModule(const QString& ACode) = 0;
    virtual bool StartSession() = 0;
    virtual bool IsModuleChanging() = 0;
    virtual QVariant GetSystemParam(int ACode, IkvDSFactory* AFactory) = 0;
    virtual void SetLanguage(int ALangID) = 0;
};

// The tools service's second interface.
class IkvToolsSys : public virtual IInterface {
public:
    static constexpr const char* IID = "{0C800CED-B4BC-4F6D-9EE7-02A8B080C44D}";
    virtual void GetDataSourceDataSets(QObject* AOwner, QList<kvdata::DataSet*>& AList) = 0;
    virtual void SetLookupColumnWidths(QObject* AProperties, const QString& AWidths) = 0;
    virtual void ResetLookupPopupSize(QObject* AEdit) = 0;
};

// The database service's second interface.
class IkvDBSys : public virtual IInterface {
public:
    virtual bool GetPhysicalDelete() = 0;
    virtual bool GetConfirmDelete() = 0;
    virtual void SetConfirmDelete(bool Value) = 0;
    virtual bool GetConfirmSave() = 0;
    virtual void SetConfirmSave(bool Value) = 0;
    virtual bool GetSQLTrace() = 0;
    virtual void SetSQLTrace(bool Active) = 0;
    virtual void LogSQL(const QString& SQL, const QString& Info) = 0;
    virtual void DeleteOrphanLangTexts() = 0;
    virtual void Connect(const QString& ConnectionString) = 0;
    virtual std::shared_ptr<IkvDSFactory> CloneFactory() = 0;
    // The current factory (the service keeps it).
    virtual IkvDSFactory* GetFactory() = 0;
    virtual void RegisterFactory(QObject* Factory) = 0;
    virtual void UnregisterFactory(QObject* Factory) = 0;
    virtual bool DeleteFilters(const QString& ObjectID) = 0;
    virtual bool DeleteForm(const QString& FormID) = 0;
    virtual bool DeleteDataSetDef(const QString& DataSetID) = 0;
    virtual bool DeleteFormViewContent(const QString& FormViewID) = 0;
    virtual bool DeleteFormContent(const QString& FormID) = 0;
    virtual bool DeleteOrderBy(const QString& ObjectID) = 0;
};

// A dataset factory's second interface.
class IkvDSFactorySys : public virtual IInterface {
public:
    static constexpr const char* IID = "{B47030DD-F633-41A9-8BB7-A5F0E1A8F7E2}";
    virtual void SetSQLMonitor(bool Active) = 0;
    virtual QString GetLogin() = 0;
    virtual QString GetPassword() = 0;
    virtual void InstallConnectionLostHandler() = 0;
    virtual std::shared_ptr<IkvDSFactory> Clone() = 0;
    virtual void Reconnect() = 0;
    virtual void Disconnect() = 0;
};

// An action proxy's second interface.
class IkvActionSys : public virtual IInterface {
public:
    static constexpr const char* IID = "{7CFC2409-32F3-4BF8-AA79-E6EC0DD9973E}";
    virtual int GetImageIndex() = 0;
    virtual void SetImageIndex(int Value) = 0;
    virtual void ApplyDeferredState() = 0;
    // The wrapped action (a QAction in the Qt world).
    virtual QObject* GetAction() = 0;
};

// The form tool bar's second interface.
class IkvToolBarSys : public virtual IInterface {
public:
    static constexpr const char* IID = "{31359E15-F221-440B-907E-45C2548DC71B}";
    virtual kvdata::DataSet* GetDataSet() = 0;
    virtual void BindDataSet(kvdata::DataSet* ADataSet) = 0;
    // AKind: 1 or 2.
    virtual void UpdateActionStates(int AKind) = 0;
    virtual void UpdateActionLock() = 0;
    virtual QWidget* GetGridControl() = 0;
    virtual void SetFocusedControl(QWidget* AControl) = 0;
    virtual void SetTreeStateChecked(bool AValue) = 0;
    virtual QObject* GetContextViewsItem() = 0;
    virtual bool CanUseAsGrid(QObject*& AComponent) = 0;
    virtual void SetDock(QObject* ADock) = 0;
    virtual bool ApplyDefaultFilter() = 0;
};

// The form registry's second interface.
class IkvFormsSys : public virtual IInterface {
public:
    static constexpr const char* IID = "{90432E4A-DE8E-408F-B643-5C52D25116B0}";
    virtual void LoadMetadata() = 0;
    virtual void Shutdown() = 0;
    virtual void BeginActionUpdate() = 0;
    virtual void EndActionUpdate() = 0;
    virtual void QueueActionUpdate(IkvActionSys* AProxy) = 0;
    virtual bool IsActionUpdatePending() = 0;
    virtual IkvToolBar* CreateFormToolBar(QWidget* AForm, bool AInContainer) = 0;
    virtual bool ImportFormMetadata(QWidget* AForm, const QString& AFormID) = 0;
    virtual void ImportActiveFormMetadata() = 0;
    virtual IkvInnerFormRegInfo* GetInnerFormInfo(const QString& AContainerName, int AIndex) = 0;
    virtual IkvInnerFormRegInfo* FindInnerFormInfo(const QString& AContainerName,
                                                   const QString& AFormName) = 0;
    virtual int GetInnerFormCount(const QString& AContainerName) = 0;
    virtual bool IsContainer(const QString& AName) = 0;
    virtual IkvFormRegInfo* GetFormRegInfo(const QString& AName) = 0;
    virtual int RegisterOpenForm(QWidget* AForm) = 0;
    virtual int UnregisterOpenForm(QWidget* AForm) = 0;
    virtual bool AskFieldFormLinks(const QString& AFormName, const QString& AFieldNameEnding,
                                   const QString& AFieldName, QObject* AControl, TkvParams* AParams,
                                   IkvFormParamsHandler* AParamsHandler) = 0;
    virtual TkvFormClass GetEditFormClass(const QString& AName) = 0;
    virtual TkvFormClass FindViewerClass(const QString& AClassName) = 0;
    virtual void ResetFormRegInfo(const QString& AName) = 0;
    virtual void SetReportManager(IkvReportManager* AManager) = 0;
    virtual IkvReportManagerSys* GetReportManagerSys() = 0;
    virtual QObject* GetStyle(const QString& ACode) = 0;
    virtual TkvFormCreationInfo* GetCreationInfo() = 0;
    virtual bool SplitContainerForm(const QString& AText, QString& AContainerName, QString& AFormName) = 0;
};

// The report manager's second interface.
class IkvReportManagerSys : public virtual IkvRepTemplateHelper {
public:
    static constexpr const char* IID = "{6E65E0EB-4D5E-4295-970D-FCBC01E3F5C8}";
    // AEvent: 0 activation, 1 closing.
    virtual void UpdateContextReports(QWidget* AForm, QWidget* APrevious, quint8 AEvent) = 0;
    virtual void CloseContextDataSets(const QString& AReportID) = 0;
    virtual QString GetFilterText() = 0;
    virtual void Shutdown() = 0;
    virtual void PrepareDataSet(kvdata::DataSet* ADataSet, const QString& AParams) = 0;
    virtual QString GetFocusedReportID() = 0;
    virtual void RebuildTree() = 0;
};

// The application socket: holds no state; writes the form registry reference.
class TkvAppSocket : public IkvAppSocket {
public:
    void RegisterForms(QObject* AInstance) override;
};

// The second interfaces of the services (IntfCast of the accessor's result: EIntfCastError when
// the service does not answer it).
IkvAppSys* AppSys();
IkvToolsSys* ToolsSys();
IkvDBSys* DBSys();
// nullptr while no form registry is registered.
IkvFormsSys* FormsSys();

} // namespace kv
