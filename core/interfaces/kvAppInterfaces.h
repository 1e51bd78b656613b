#pragma once
// The application and tools services, the main window's socket and what modules answer.
#include "core/interfaces/kvInterfaceBase.h"

namespace kv {

// ===========================================================================================
// Application service
// ===========================================================================================
class IkvApp : public virtual IInterface {
public:
    static constexpr const char* IID = "{9B58C63B-E691-4137-BCD2-4209A9A1273D}";

    virtual int GetCodePage() = 0;
    virtual quint8 GetFontCharset() = 0;
    virtual int GetLangID() = 0;
    virtual QString GetLoginName() = 0;
    virtual QString GetUserName() = 0;
    virtual QString GetUserID() = 0;
    virtual QString GetUserSignature() = 0;
    virtual QString GetUserObjectGroup() = 0;
    virtual bool IsAdmin() = 0;
    virtual bool IsSysAdmin() = 0;
    virtual bool IsDomainLogin() = 0;
    virtual bool CanEditDefaultSettings() = 0;
    virtual QString GetAppDir() = 0;
    virtual QString GetIniDir() = 0;
    virtual QString GetGlobalIniFile() = 0;
    virtual QString GetUserIniFile() = 0;
    virtual QString GetUserDefValuesIniFile() = 0;
    virtual void SetAppDir(const QString& Value) = 0;
    virtual void SetIniDir(const QString& Value) = 0;
    virtual void SetGlobalIniFile(const QString& Value) = 0;
    virtual void SetUserIniFile(const QString& Value) = 0;
    virtual void SetUserDefValuesIniFile(const QString& Value) = 0;
    virtual int GetNodeID() = 0;
    virtual int GetTag1() = 0;
    virtual int GetTag2() = 0;
    virtual void SetNodeID(int Value) = 0;
    virtual void SetTag2(int Value) = 0;
    virtual void SetTag1(int Value) = 0;
    virtual bool IsTerminal() = 0;
    virtual bool GetSpareFlag() = 0;
    virtual void SetSpareFlag(bool Value) = 0;
    virtual quint8 GetLangCharset(int ALangID) = 0;
    virtual int GetRightLevel(const QString& ARightID, bool AIgnoreAdmin) = 0;
    virtual int GetUserRightLevel(const QString& AUserID, const QString& ARightID, bool AIgnoreAdmin) = 0;
    virtual bool IsUserInGroup(const QString& AGroupID) = 0;
    virtual QString GetVersionValue(const QString& AVerID) = 0;
    virtual QString GetCoreVersion() = 0;
    virtual QString GetCoreRevision() = 0;
    virtual QVariant GetParamValue(int AGroup, int ACode, const QDateTime& ADate) = 0;
    // The values GetParamValue gives for each of ACodes, in their order, read in one statement.
    virtual QList<QVariant> GetParamValues(int AGroup, const QList<int>& ACodes, const QDateTime& ADate) = 0;
    virtual void SetParamValue(int AGroup, int ACode, const QDateTime& ADate, const QVariant& AValue) = 0;
    virtual QString GetTempDir() = 0;
    // AInstance must answer IkvActionNotify.
    virtual void RegisterActionNotifyCatcher(QObject* AInstance, const QString& ACode) = 0;
    virtual bool CanManageGridViews() = 0;
    virtual bool CanUseFormFilter() = 0;
    virtual bool CanManageGridLayouts() = 0;
    virtual bool CanManageFormLayouts() = 0;
    virtual bool CanEditObjectGroup(const QString& AObjectGroupID) = 0;
    virtual void GetActiveSessions(QStringList& AList) = 0;
    virtual void WriteLog(const QString& ALogTypeID, const QString& AMessage) = 0;
    virtual bool CheckAppVersion(const QString& AVerID, const QString& AExpected) = 0;
    virtual void NotifyModules(const QString& ACode, const QString& AEvent, QObject* AParam) = 0;
    virtual int GetLangCodePage(int ALangID) = 0;
    virtual QString GetCollateWrapper(bool APostfix, int ALangID) = 0;
    // The installation's organisation (read by the macros ":OrgName", ":OrgShortName", ":OrgID").
    virtual QString GetOrgName() = 0;
    virtual QString GetOrgShortName() = 0;
    virtual QString GetOrgID() = 0;
};

// ===========================================================================================
// Tools service
// ===========================================================================================
class IkvTools : public virtual IInterface {
public:
    static constexpr const char* IID = "{75FB21D9-C986-4CB9-B2E3-DA298EE8ABBC}";

    virtual void RegisterParamProvider(IkvSqlParamProvider* AProvider) = 0;
    virtual void UnregisterParamProvider(IkvSqlParamProvider* AProvider) = 0;
    virtual QVariant GetMacroValue(const QString& AName, IkvSqlParamProvider* AProvider) = 0;
    virtual QString ExpandMacros(const QString& AText, IkvSqlParamProvider* AProvider, bool AColonNames) = 0;
    virtual QObject* GetInplaceEditColumn(QObject* AControl) = 0;
    virtual QString GetComponentCaption(QObject* AComponent) = 0;
    virtual kvdata::DataSet* GetComponentDataSet(QObject* AComponent) = 0;
    virtual kvdata::Field* GetComponentField(QObject* AComponent) = 0;
    virtual QString GetComponentFieldName(QObject* AComponent) = 0;
    virtual kvdata::DataSet* GetLookupDataSet(QObject* AComponent) = 0;
    virtual kvdata::Field* GetLookupKeyField(QObject* AComponent, bool AListSide) = 0;
    virtual QObject* ReservedQuery() = 0;
    virtual bool SelectIniFile(QString& AFileName, bool ASave) = 0;
    virtual void WriteIniValue(const QString& ASection, const QString& AKey, const QVariant& AValue,
                               const QString& AFileName) = 0;
    virtual void WriteIniValues(const QString& ASection, const QStringList& AKeys,
                                const QVariantList& AValues, const QString& AFileName) = 0;
    virtual QVariant ReadIniValue(const QString& ASection, const QString& AKey, const QVariant& ADefault,
                                  const QString& AFileName) = 0;
    virtual void ApplyFontCharset(QObject* AComponent) = 0;
    virtual void SetControlReadOnly(QObject* AControl, bool AReadOnly) = 0;
    // AKey is a Qt::Key value; AShift the held modifiers.
    virtual void HandleNavigationKey(QWidget* AForm, QObject* ASender, int& AKey,
                                     Qt::KeyboardModifiers AShift, bool AClearKey) = 0;
    virtual QString GetViewName(QObject* AComponent) = 0;
    virtual QObject* GetGridRecordAtCursor(QObject* AGridSite) = 0;
    virtual QObject* GetFocusedColumn(QObject* AGrid) = 0;
    virtual void FocusFirstColumn(QObject* AGrid) = 0;
    virtual void GotoFirst(QObject* AControl) = 0;
    virtual void GotoLast(QObject* AControl) = 0;
    virtual void GotoNext(QObject* AControl) = 0;
    virtual void GotoPrior(QObject* AControl) = 0;
    virtual void StoreGridFocusRelative(QObject* AGridOrView) = 0;
    virtual void RestoreGridFocusRelative() = 0;
    virtual void StoreGridFocus(QObject* AGridOrView) = 0;
    virtual void RestoreGridFocus() = 0;
    // AFormat: 0 spreadsheet, 1 HTML, 2 XML, 3 text.
    virtual void ExportGrid(QObject* AGrid, quint8 AFormat, bool AOpenDirectly) = 0;
    virtual void RefreshDBTree(QObject* ATree, const QString& AKey) = 0;
    virtual void AddImageComboItem(QObject* ATarget, const QVariant& AValue, const QString& ADescription,
                                   int ATag) = 0;
    virtual void ReservedCommand() = 0;
    virtual void RequeryLookup(QObject* AComponent) = 0;
    virtual void ApplyLookupListOrder(QObject* AComponent) = 0;
    virtual bool DownloadURL(const QString& AURL, const QString& AFileName,
                             const TkvDownloadProgressEvent& AOnProgress) = 0;
    virtual void PostActiveEdit() = 0;
    virtual void SetDataSourceReadOnly(kvdata::DataSource* ADataSource, bool AReadOnly) = 0;
    virtual void GetMacroNames(QStringList& AList, const QString& AText) = 0;
    // ATimeout in minutes, used only when AWait.
    virtual void RunJobNow(const QString& AConnectionCode, const QString& AJobID, bool AWait,
                           int ATimeout) = 0;
};

// The socket through which the main window publishes the form registry.
class IkvAppSocket : public virtual IInterface {
public:
    static constexpr const char* IID = "{C8042AF6-2D34-4863-871B-62572CBBE51F}";
    // Already set: nothing (AInstance is left alone). Otherwise AInstance as IkvForms becomes the
    // form registry reference and the socket takes ownership of AInstance (ClearServiceGlobals
    // frees it, unless a Qt parent owns it); an AInstance that does not answer IkvForms is freed
    // (unless a Qt parent owns it) and the reference stays empty. A registry destroyed elsewhere
    // makes Forms answer nil.
    virtual void RegisterForms(QObject* AInstance) = 0;
};

// A module's or form's notification entry.
class IkvActionNotify : public virtual IInterface {
public:
    static constexpr const char* IID = "{82498072-CCBA-4A5C-B3AA-B5669868F47D}";
    virtual void Notify(const QString& AEvent, QObject* AParam) = 0;
};

// Marker: a module object loaded from a package answers it besides IkvActionNotify.
class IkvPackageInterface : public virtual IInterface {
public:
    static constexpr const char* IID = "{E423F934-E5EA-46B4-A8C0-378F3680871F}";
};

// A read-only view of one current record (TkvDSAbstractData).
// An answerer of named macros and ":"-parameters.
class IkvSqlParamProvider : public virtual IInterface {
public:
    static constexpr const char* IID = "{29E84D19-7287-422C-A901-373B6AF0C539}";
    // True when the provider knows the name and has set AValue.
    virtual bool GetParamValue(const QString& AName, QVariant& AValue) = 0;
};

// A module's builder of the dataset of a single-grid form; the caller owns the result.
class IkvSingleFormDstBuilder : public virtual IInterface {
public:
    static constexpr const char* IID = "{60E6DB86-1EFD-4729-AEE2-B46B82299EBB}";
    virtual TkvDataSet* BuildDataSet(const QString& AFormName) = 0;
};

// The application service; on the first call creates it with the installed factory.
// Raises EkvServiceNotInstalled when neither an instance nor a factory was installed.
IkvApp* App();
// The tools service (same pattern).
IkvTools* Tools();
// The socket of the main window (a TkvAppSocket, created on the first call).
IkvAppSocket* AppSocket();

// Installation. A factory is called by the accessor's first call after the reference was empty;
// SetApp/SetTools install an instance at once (replacing and releasing the previous one).
// Passing an empty factory or instance uninstalls.
void SetAppFactory(TkvServiceFactory<IkvApp> AFactory);
void SetToolsFactory(TkvServiceFactory<IkvTools> AFactory);
void SetApp(std::shared_ptr<IkvApp> AInstance);
void SetTools(std::shared_ptr<IkvTools> AInstance);
// Whether an instance is held now (no creation).
bool HasApp();
bool HasTools();

} // namespace kv
