#pragma once
// The framework's service interfaces and their accessors (unit kvCore_Interfaces).
//
// How the framework's Windows-era types map onto Qt (see shared/design/ARCHITECTURE.md):
//   TObject, TComponent      -> QObject*   (a form, control, module or any framework object)
//   TWinControl, TForm        -> QWidget*
//   TDataSet, TField          -> kvdata::DataSet*, kvdata::Field* (platform/data)
//   TDataSource, TFieldType   -> kvdata::DataSource*, kvdata::FieldType
//   string, Variant           -> QString, QVariant (conventions in core/util/kvTypes.h)
//   TDateTime                 -> QDateTime
//   TStrings, array of string -> QStringList; array of Variant -> QVariantList
//   a class reference         -> const QMetaObject*
//   out X (single result)     -> the function's result
//   method pointers           -> std::function (one-slot hooks) or kv::Method (compared ones)
// Interfaces are not reference counted: the object behind one is owned as documented at its interface. What a
// factory creates and hands over is returned in a std::shared_ptr (a factory, a parser: shared by
// their users) or as a raw pointer documented as owned by the caller (a dataset).
//
// Operations keep the framework's declaration order. Interfaces whose operations belong to later
// subsystems (forms, tool bar, reports) carry the operations that the framework lists for them; their
// implementations may refine argument types.
#include "core/util/kvProperties.h"
#include "core/util/kvTypes.h"
#include <functional>
#include <memory>
#include <QDateTime>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

class QMetaObject;
class QWidget;

namespace kvdata {
class DataSet;
class Field;
class DataSource;
enum class FieldType : int;
} // namespace kvdata

namespace kv {

// Types of other Parts, used here by pointer or reference only.
class TkvStringList;
class TkvStatementList;
class TkvLangTextLog;
class TkvLookupInfo;
class TInterfaceInfo; // one registered module
class TkvDataSet;
class TkvEntityExtender;
class TkvEntityRowInfoPanel;
class TkvFormCreationInfo;
enum class TkvURLDownloadStatus : int;
class IkvDS;
class IkvDEO;
class IkvSQL;
class IkvDSFactory;
class IkvDocNumReg;
class IkvDocNumRegItem;
class IkvSelectParser;
class IkvSqlParamProvider;
class IkvAction;
class IkvActionSys;
class IkvForms;
class IkvToolBar;
class IkvFormRegInfo;
class IkvInnerFormRegInfo;
class IkvCallerForm;
class IkvAbstractData;
class IkvReportManager;
class IkvReportManagerSys;
class IkvReportHandler;
class IkvReportInitParams;
class IkvMainFormActions;
class IkvMainFormStatus;
class IkvFieldFormLink;
class IkvFormParamsHandler;
class IkvPropertiesStore;
class IkvSingleFormDstBuilder;

using TDataSetNotifyEvent = std::function<void(kvdata::DataSet*)>;
using TFieldNotifyEvent = std::function<void(kvdata::Field*)>;
// IkvDBBase.RunInTransaction's procedure: True commits.
using TkvTransactionProc = std::function<bool()>;
// (sender, progress, maximum, status, status text, var cancel).
using TkvDownloadProgressEvent =
    std::function<void(QObject* ASender, quint32 AProgress, quint32 AProgressMax,
                       TkvURLDownloadStatus AStatusCode, const QString& AStatusText, bool& ACancel)>;
using TkvFormClass = const QMetaObject*;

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
class IkvAbstractData : public virtual IInterface {
public:
    static constexpr const char* IID = "{93AE25DF-5B6A-4135-8FEE-92AC2D45906A}";
    virtual bool IsEmpty() = 0;
    virtual bool FieldExists(const QString& AFieldName) = 0;
    virtual QVariant GetFieldValue(const QString& AFieldName) = 0;
    virtual IkvDSFactory* GetFactory() = 0;
};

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

// ===========================================================================================
// Data layer
// ===========================================================================================

// SQL literal forms of a connection's dialect.
class IkvSQLFormatter : public virtual IInterface {
public:
    static constexpr const char* IID = "{B2925600-B360-4228-9BE3-93120B57D1D2}";
    virtual QString DateVarToSQL(const QVariant& Value) = 0;
    virtual QString DateTimeVarToSQL(const QVariant& Value) = 0;
    virtual QString DateToSQL(const QDateTime& Value) = 0;
    virtual QString DateTimeToSQL(const QDateTime& Value) = 0;
    virtual QString FieldValueToSQL(const QVariant& Value, kvdata::FieldType FieldType) = 0;
    virtual QString VarToSQL(const QVariant& Value) = 0;
};

// The operations of one connection.
class IkvDBBase : public virtual IkvSQLFormatter {
public:
    static constexpr const char* IID = "{F31D6569-347D-4C5E-8E53-E46741085067}";
    // A new dataset owned by the caller (a raw pointer so that the caller may hand it to a Qt
    // parent or a smart pointer of its choice).
    virtual kvdata::DataSet* CreateDataSet(const QString& SQL, bool Editable, bool ClientSide) = 0;
    virtual bool RunInTransaction(const TkvTransactionProc& Proc) = 0;
    virtual void BeginTransaction() = 0;
    virtual void CommitTransaction() = 0;
    virtual void RollbackTransaction() = 0;
    virtual QString QuoteName(const QString& Name) = 0;
    virtual QString GetKeyFields(const QString& TableName) = 0;
    virtual void GetTableNames(QStringList& List) = 0;
    // 1 ADO, 2 SQL Server.
    virtual quint8 GetBackEndKind() = 0;
    virtual QString GetServerName() = 0;
    virtual QString GetDatabaseName() = 0;
    virtual bool QueryIntegerEx(const QString& SQL, int& Value, bool& IsNull) = 0;
    virtual int QueryInteger(const QString& SQL) = 0;
    virtual bool QueryBoolean(const QString& SQL) = 0;
    virtual bool QueryString(const QString& SQL, QString& Value) = 0;
    virtual bool QueryDateTime(const QString& SQL, QDateTime& Value) = 0;
    virtual bool QueryFloat(const QString& SQL, double& Value) = 0;
    virtual bool QueryVariant(const QString& SQL, QVariant& Value) = 0;
    virtual bool ExecSQL(const QString& SQL, bool Silent, bool RaiseErrors) = 0;
    virtual QDateTime GetServerDateTime() = 0;
    virtual QDateTime GetServerDate() = 0;
    virtual int GetMaxValue(const QString& TableName, const QString& FieldName) = 0;
};

// A dataset factory, one per database connection.
class IkvDSFactory : public virtual IkvDBBase {
public:
    static constexpr const char* IID = "{EED57E34-5B9D-4C0C-9028-2AC6824AF98A}";
    // 0 Jet SQL, 1 SQL Server, 2 Oracle, 3 month-first dates.
    virtual void SetDialect(quint8 Dialect) = 0;
    virtual quint8 GetDialect() = 0;
    virtual int GetLoginTimeout() = 0;
    virtual void SetLoginTimeout(int Seconds) = 0;
    virtual void Connect(const QString& ConnectionString) = 0;
    virtual bool GetConnected() = 0;
};

// The SELECT parser.
class IkvSelectParser : public virtual IInterface {
public:
    static constexpr const char* IID = "{6C4866C9-136E-455C-A3AB-E72B0AEF0D8D}";
    virtual bool HasFrom() = 0;
    virtual bool HasGroupBy() = 0;
    virtual bool HasOrderBy() = 0;
    virtual bool HasHead() = 0;
    virtual bool IsSelect() = 0;
    virtual bool HasTail() = 0;
    virtual bool HasWhere() = 0;
    virtual QString GetFrom() = 0;
    virtual QString GetGroupBy() = 0;
    virtual QString GetOrderBy() = 0;
    virtual QString GetOrderByItems() = 0;
    virtual QString GetHead() = 0;
    virtual QString GetSelectPart() = 0;
    virtual QString GetSelectWithoutTop() = 0;
    virtual QString GetTop() = 0;
    virtual QString GetTail() = 0;
    virtual QString GetWhere() = 0;
    virtual QString GetWhereCondition() = 0;
};

// One document number register.
class IkvDocNumRegItem : public virtual IInterface {
public:
    static constexpr const char* IID = "{E39DAF11-6FD4-454D-A583-CD6F5353D21D}";
    virtual QString GetFKFieldName() = 0;
    virtual QString GetNumberFieldName() = 0;
    virtual QString GetRegisterID() = 0;
    virtual int GetLength() = 0;
    virtual QString GetPrefix() = 0;
    virtual QString GetTableName() = 0;
    virtual int GetMinValue() = 0;
    virtual bool GetReadOnly() = 0;
};

// Document number registers.
class IkvDocNumReg : public virtual IInterface {
public:
    static constexpr const char* IID = "{4C086A3A-16B7-492C-BA60-54D4D3A5BB5C}";
    virtual kvdata::DataSet* GetRegisters() = 0;
    virtual QString NextNumber(const QString& RegisterID) = 0;
    // nullptr when the register has no row; the register cache owns the item.
    virtual IkvDocNumRegItem* GetRegister(const QString& RegisterID) = 0;
    virtual bool IsRegisterReadOnly(const QString& RegisterID) = 0;
    virtual QString GetDefaultRegister(const QString& TableName, const QVariant& DecompValue,
                                       const QString& ExtInfo) = 0;
    virtual QString GetDefaultRegisterForRecord(const QString& TableName, kvdata::DataSet* DataSet,
                                                const QString& ExtInfo) = 0;
    virtual void FilterRegisters(const QString& TableName, const QVariant& DecompValue,
                                 const QString& ExtInfo) = 0;
    virtual void FilterRegistersForRecord(const QString& TableName, kvdata::DataSet* DataSet,
                                          const QString& ExtInfo) = 0;
    virtual void ResetRegisters() = 0;
    virtual QString GetExtInfo(const QString& RegisterID) = 0;
    virtual void ClearCache() = 0;
};

// The database service; its parents' operations forward to the current factory.
class IkvDB : public virtual IkvDBBase {
public:
    static constexpr const char* IID = "{82E19AEC-8BA2-4F97-8886-200491EE14AE}";
    virtual bool GetPhysicalDelete() = 0;
    virtual bool GetConfirmDelete() = 0;
    virtual bool GetConfirmSave() = 0;
    virtual bool AddRightObject(const QString& RightID, const QString& ParentRightID,
                                const QString& ObjectTypeID, const QString& ObjectID, bool ReadOnly) = 0;
    virtual bool DeleteRightObject(const QString& RightID) = 0;
    virtual bool DeleteObjectRights(const QString& ObjectTypeID, const QString& ObjectID) = 0;
    virtual bool LangTextExistsFor(const QString& ObjectTypeID, const QString& ObjectID, int LanguageID) = 0;
    virtual bool LangTextExists(const QString& ObjectTypeID, const QString& ObjectID) = 0;
    virtual bool SaveLangText(const QString& ObjectTypeID, const QString& ObjectID, int LanguageID,
                              const QString& Shortcut, const QString& ShortText, const QString& LongText) = 0;
    virtual bool AddLangTextAllLanguages(const QString& ObjectTypeID, const QString& ObjectID,
                                         const QList<int>& LanguageIDs, const QStringList& Shortcuts,
                                         const QStringList& ShortTexts, const QStringList& LongTexts,
                                         bool SkipCurrentLanguage) = 0;
    virtual std::shared_ptr<IkvSelectParser> CreateSelectParser(const QString& SQL) = 0;
    virtual bool IsDataSetEmpty(kvdata::DataSet* DataSet) = 0;
    // The modal result.
    virtual int QuerySaveChanges(kvdata::DataSet* DataSet, bool WithCancel) = 0;
    virtual bool CanDelete(kvdata::DataSet* DataSet, bool Ask) = 0;
    virtual bool CancelChanges(kvdata::DataSet* DataSet, bool Ask) = 0;
    virtual QString FieldAsStringDef(kvdata::Field* Field, const QString& Default) = 0;
    virtual void SetFieldValue(kvdata::Field* Field, const QVariant& Value) = 0;
    virtual bool DeleteRecord(kvdata::DataSet* DataSet, const QString& FieldPrefix, bool Requery) = 0;
    virtual void CopyFieldValues(kvdata::DataSet* Source, kvdata::DataSet* Dest,
                                 const QStringList& ExceptFields) = 0;
    virtual void CollectFields(QList<kvdata::Field*>& List, kvdata::DataSet* DataSet,
                               const QStringList& ExceptFields, const QStringList& Fields) = 0;
    virtual void GetChangedFieldsSQL(QString& S, kvdata::DataSet* DataSet, const QStringList& ExceptFields,
                                     const QStringList& OnlyFields) = 0;
    virtual IkvDocNumReg* GetDocNumReg() = 0;
    // One shared open dataset of the active languages; callers walk it and must not close it.
    virtual kvdata::DataSet* GetLanguages() = 0;
    virtual std::shared_ptr<IkvDSFactory> CreateFactory(quint8 Kind) = 0;
    virtual std::shared_ptr<IkvDSFactory> CreateConnectionFactory(const QString& ConnectionID) = 0;
    virtual bool GetConnectionStringByCode(const QString& Code, QString& S) = 0;
    virtual bool GetConnectionStringByID(const QString& ID, QString& S) = 0;
    virtual bool AppendRecords(kvdata::DataSet* Source, kvdata::DataSet* Dest) = 0;
    virtual QString WildcardsToLike(const QString& S) = 0;
    virtual bool RecordsExist(const QString& SQL) = 0;
    virtual QVariant DefaultIfNull(const QVariant& Value, kvdata::FieldType FieldType) = 0;
};

// The composer of the SQL a dataset actually runs.
class IkvSQL : public virtual IInterface {
public:
    static constexpr const char* IID = "{2702D083-81A1-43D5-B6DD-99C8D136E477}";
    virtual QString GetFilter() = 0;
    virtual void SetFilter(const QString& Condition) = 0;
    virtual QString GetFilterID() = 0;
    virtual void SetFilterID(const QString& Value) = 0;
    virtual QString GetFilterText() = 0;
    virtual void SetFilterText(const QString& Value) = 0;
    virtual QString ComposeSQL() = 0;
    virtual void SetSQLText(const QString& S) = 0;
    virtual bool GetEmptyResult() = 0;
    virtual void SetEmptyResult(bool Value) = 0;
    virtual QString GetWhere() = 0;
    virtual QString GetKeyFieldName() = 0;
    virtual void SetKeyFieldName(const QString& Value) = 0;
    virtual QVariant GetKeepKeyValue() = 0;
    virtual void SetKeepKeyValue(const QVariant& Value) = 0;
    virtual bool GetNoKeepKeyInOrder() = 0;
    virtual void GetPopupFilterCaptions(QStringList& List) = 0;
    virtual void ClearPopupFilters() = 0;
    // Control: the grid column or control the filter belongs to.
    virtual void AddPopupFilter(quint8 Kind, QObject* Control, const QVariant& Value) = 0;
    virtual void DeletePopupFilter(int Index) = 0;
    virtual bool HasPopupFilters() = 0;
    virtual bool HasLocalPopupFilters() = 0;
    virtual void ClearOrder() = 0;
    // Direction: 0 none, 1 ascending, 2 descending.
    virtual void AddOrder(const QString& FieldName, quint8 Direction) = 0;
    virtual void SetKeyValueFilter(const QVariant& Value) = 0;
    virtual void ClearAll() = 0;
};

// The dataset view of a dataset's extension object.
class IkvDS : public virtual IInterface {
public:
    static constexpr const char* IID = "{45A0535F-979D-495B-9A69-17B25695359B}";
    virtual QString GetSQL() = 0;
    virtual QString GetFinalSQL() = 0;
    virtual QString GetComposedSQL() = 0;
    virtual void SetSQL(const QString& SQL) = 0;
    virtual QString GetRecordType() = 0;
    virtual void SetRecordType(const QString& Value) = 0;
    virtual TkvStatementList* GetStatementList() = 0;
    virtual void SetParams(const QString& Text) = 0;
    virtual void SetParam(const QString& Name, const QString& Value) = 0;
    virtual QString GetParam(const QString& Name) = 0;
    virtual int GetParamCount() = 0;
    virtual QString GetParamName(int Index) = 0;
    virtual void CopyParams(kvdata::DataSet* Source) = 0;
    virtual void RefreshData() = 0;
    virtual void ExecSQL() = 0;
    virtual void SetIndexFieldNames(const QString& Names) = 0;
    virtual void LoadFromFile(const QString& FileName) = 0;
    virtual void SaveToFile(const QString& FileName, int Format) = 0;
    virtual void SetMasterLink(kvdata::DataSet* Master, const QString& DetailFields,
                               const QString& MasterFields, bool NoLinkRequery) = 0;
    virtual bool IsEmpty() = 0;
    virtual int QuerySaveChanges(bool WithCancel) = 0;
    virtual bool CanDelete(bool Ask) = 0;
    virtual bool CancelChanges(bool Ask) = 0;
    virtual bool PostChanges() = 0;
    virtual bool AppendRecord() = 0;
    virtual bool InsertRecord() = 0;
    virtual void Requery(bool KeepPosition, bool Reopen) = 0;
    virtual bool TryRequery(bool KeepPosition) = 0;
    virtual bool DeleteRecord(bool Ask, bool RequeryOnError) = 0;
    virtual void AssignDefaultName(const QString& Prefix, const QString& Suffix) = 0;
    virtual void ExtractStatementList(const QString& SQL, QString& Rest) = 0;
    virtual bool QueryVariant(const QString& SQL, QVariant& Value) = 0;
};

// The extension view of the same object. The framework's repetition of the first IkvDS
// operations inside IkvDEO is left out: callers use IkvDS for those.
class IkvDEO : public virtual IInterface {
public:
    static constexpr const char* IID = "{552FF76D-A45D-434D-AFD0-D71886AAF14F}";
    virtual QString GetMassUpdateFields() = 0;
    virtual void SetMassUpdateFields(const QString& Value) = 0;
    // The lists own their items: TkvDefValue, TkvLookupInfo, TkvMandatoryValue, TkvUserValid.
    virtual TkvStringList* GetDefaultValues() = 0;
    virtual TkvStringList* GetLookupInfos() = 0;
    virtual TkvStringList* GetMandatoryValues() = 0;
    virtual TkvStringList* GetUserValidations() = 0;
    // Handler getters, in the framework's order.
    virtual TDataSetNotifyEvent GetOnBeforeOpenLate() const = 0;
    virtual TDataSetNotifyEvent GetOnBeforeOpenEarly() const = 0;
    virtual TDataSetNotifyEvent GetOnAfterOpenLate() const = 0;
    virtual TDataSetNotifyEvent GetOnAfterOpenEarly() const = 0;
    virtual TDataSetNotifyEvent GetOnBeforeInsertLate() const = 0;
    virtual TDataSetNotifyEvent GetOnBeforeInsertEarly() const = 0;
    virtual TDataSetNotifyEvent GetOnAfterInsertLate() const = 0;
    virtual TDataSetNotifyEvent GetOnAfterPostLate() const = 0;
    virtual TDataSetNotifyEvent GetOnAfterScrollLate() const = 0;
    virtual TDataSetNotifyEvent GetOnBeforeDeleteLate() const = 0;
    virtual TDataSetNotifyEvent GetOnBeforePostLate() const = 0;
    virtual TDataSetNotifyEvent GetOnAfterInsertEarly() const = 0;
    virtual TDataSetNotifyEvent GetOnAfterPostEarly() const = 0;
    virtual TDataSetNotifyEvent GetOnAfterScrollEarly() const = 0;
    virtual TDataSetNotifyEvent GetOnBeforeDeleteEarly() const = 0;
    virtual TDataSetNotifyEvent GetOnBeforePostEarly() const = 0;
    virtual TDataSetNotifyEvent GetOnAfterDeleteEarly() const = 0;
    virtual TDataSetNotifyEvent GetOnAfterDeleteLate() const = 0;
    virtual TDataSetNotifyEvent GetOnAfterCloseLate() const = 0;
    virtual TDataSetNotifyEvent GetOnAfterCloseEarly() const = 0;
    virtual TDataSetNotifyEvent GetOnAfterCancelLate() const = 0;
    virtual TDataSetNotifyEvent GetOnAfterCancelEarly() const = 0;
    virtual TDataSetNotifyEvent GetOnBeforeCloseEarly() const = 0;
    virtual TDataSetNotifyEvent GetOnBeforeCloseLate() const = 0;
    virtual TDataSetNotifyEvent GetOnBeforeActivate() const = 0;
    virtual TFieldNotifyEvent GetOnFieldChange() const = 0;
    // Handler setters, in the framework's order (an empty handler switches the slot off).
    virtual void SetOnBeforeInsertLate(const TDataSetNotifyEvent& AHandler) = 0;
    virtual void SetOnBeforeInsertEarly(const TDataSetNotifyEvent& AHandler) = 0;
    virtual void SetOnAfterInsertLate(const TDataSetNotifyEvent& AHandler) = 0;
    virtual void SetOnAfterPostLate(const TDataSetNotifyEvent& AHandler) = 0;
    virtual void SetOnAfterScrollLate(const TDataSetNotifyEvent& AHandler) = 0;
    virtual void SetOnBeforeDeleteLate(const TDataSetNotifyEvent& AHandler) = 0;
    virtual void SetOnBeforePostLate(const TDataSetNotifyEvent& AHandler) = 0;
    virtual void SetOnAfterInsertEarly(const TDataSetNotifyEvent& AHandler) = 0;
    virtual void SetOnAfterPostEarly(const TDataSetNotifyEvent& AHandler) = 0;
    virtual void SetOnAfterScrollEarly(const TDataSetNotifyEvent& AHandler) = 0;
    virtual void SetOnBeforeDeleteEarly(const TDataSetNotifyEvent& AHandler) = 0;
    virtual void SetOnBeforePostEarly(const TDataSetNotifyEvent& AHandler) = 0;
    virtual void SetOnBeforeOpenLate(const TDataSetNotifyEvent& AHandler) = 0;
    virtual void SetOnBeforeOpenEarly(const TDataSetNotifyEvent& AHandler) = 0;
    virtual void SetOnAfterOpenLate(const TDataSetNotifyEvent& AHandler) = 0;
    virtual void SetOnAfterOpenEarly(const TDataSetNotifyEvent& AHandler) = 0;
    virtual void SetOnAfterDeleteEarly(const TDataSetNotifyEvent& AHandler) = 0;
    virtual void SetOnAfterDeleteLate(const TDataSetNotifyEvent& AHandler) = 0;
    virtual void SetOnAfterCloseLate(const TDataSetNotifyEvent& AHandler) = 0;
    virtual void SetOnAfterCloseEarly(const TDataSetNotifyEvent& AHandler) = 0;
    virtual void SetOnAfterCancelLate(const TDataSetNotifyEvent& AHandler) = 0;
    virtual void SetOnAfterCancelEarly(const TDataSetNotifyEvent& AHandler) = 0;
    virtual void SetOnBeforeCloseEarly(const TDataSetNotifyEvent& AHandler) = 0;
    virtual void SetOnBeforeCloseLate(const TDataSetNotifyEvent& AHandler) = 0;
    virtual void SetOnBeforeActivate(const TDataSetNotifyEvent& AHandler) = 0;
    virtual void SetOnFieldChange(const TFieldNotifyEvent& AHandler) = 0;
    virtual bool GetEventsLocked() = 0;
    virtual bool IsEndingInsert() = 0;
    virtual void LockEvents(bool Lock) = 0;
    virtual QObject* GetOwnerObject() = 0;
    virtual void SetOwnerObject(QObject* Value) = 0;
    virtual TkvLookupInfo* FindLookupInfo(const QString& FieldName) = 0;
    virtual QVariant GetDefaultValue(const QString& FieldName) = 0;
    virtual bool IsMandatory(const QString& FieldName) = 0;
    virtual void InstallFilterRoutine() = 0;
    virtual IkvDSFactory* GetFactory() = 0;
    virtual IkvSQL* GetSQLObject() = 0;
    virtual bool IsOnLoadMoreRow() = 0;
    virtual void LoadMore(bool All) = 0;
    virtual bool IsAtLoadLimit() = 0;
    virtual bool IsFullyLoaded() = 0;
    virtual void DisableQuickOpen() = 0;
};

// What every framework dataset answers; AsDS/AsDEO ask for it.
class IkvDataSetLink : public virtual IInterface {
public:
    static constexpr const char* IID = "{0B223BBE-BB70-4265-B216-FA649A66AB72}";
    virtual IkvDS* GetDS() = 0;
};

// ===========================================================================================
// Actions
// ===========================================================================================
class IkvAction : public virtual IInterface {
public:
    static constexpr const char* IID = "{7D0A5678-DEA9-4F03-AE5E-89EDCE8DD504}";
    virtual bool GetEnabled() = 0;
    virtual void SetEnabled(bool Value) = 0;
    virtual bool GetVisible() = 0;
    virtual void SetVisible(bool Value) = 0;
    virtual bool GetChecked() = 0;
    virtual void SetChecked(bool Value) = 0;
    virtual QString GetName() = 0;
};

// ===========================================================================================
// Form framework
// ===========================================================================================

// Layout storage of a form.
class IkvFormStorage : public virtual IInterface {
public:
    static constexpr const char* IID = "{0864624F-A42C-4E74-8B42-CC670B4089CD}";
    virtual IkvPropertiesStore* GetStoreIntf(int AIndex) = 0;
    virtual int GetStoreCount() = 0;
    virtual int AddStore() = 0;
    virtual void DeleteStore(int AIndex) = 0;
    virtual bool StoresComponent(const QList<int>& AIndexes, QObject* AComponent) = 0;
    virtual bool HasStoredLayout(const QString& AObjectID, int AIndex, const QString& ACondition) = 0;
    virtual void AddGridView(QObject* AGrid, int AIndex) = 0;
    virtual void AddTreeList(QObject* ATreeList, int AIndex) = 0;
    virtual void AddPivotGrid(QObject* APivotGrid, int AIndex) = 0;
    virtual void AddSize(QObject* AComponent, int AIndex) = 0;
    virtual void AddProperties(QObject* AComponent, const QStringList& ANames, int AIndex) = 0;
    virtual void AddPrintLink(QObject* AComponent, int AIndex) = 0;
    virtual void AddComponent(QObject* AComponent, int AIndex) = 0;
};

// A form registration.
class IkvFormRegInfo : public virtual IInterface {
public:
    static constexpr const char* IID = "{E45F528E-70ED-4B2E-B414-BBA1E70CC403}";
    virtual QString GetFormID() = 0;
    virtual QString GetViewID() = 0;
    // True editable, False read-only, Null unknown.
    virtual QVariant GetAccess() = 0;
    virtual quint8 GetKind() = 0;
    virtual bool IsLoaded() = 0;
    virtual bool IsRegistered() = 0;
    virtual bool DockIntoContainer(QWidget* AContainer, QWidget* AHost, TkvParams* AParams) = 0;
};

// The registration of one inner form of a container.
class IkvInnerFormRegInfo : public virtual IInterface {
public:
    static constexpr const char* IID = "{2BE137E8-4547-44E0-940B-79A335F4A304}";
    virtual QString GetGroup() = 0;
    virtual QString GetFormName() = 0;
    virtual bool IsMaster() = 0;
    virtual QObject* GetModule() = 0;
    virtual IkvFormRegInfo* GetFormRegInfo() = 0;
    virtual int GetTabColor() = 0;
};

// A form that calls other forms and takes values back.
class IkvCallerForm : public virtual IInterface {
public:
    static constexpr const char* IID = "{5AC68959-A928-4CEF-8B55-35C073CCD27B}";
    virtual QWidget* GetCallingControl() = 0;
    virtual void SetCallingControl(QWidget* AControl) = 0;
    virtual void ChooseFormToCall(QWidget* AControl, const QStringList& ACandidates, bool& AHandled,
                                  int& AIndex) = 0;
    virtual void GetCallFieldValue(QWidget* AControl, QString& AFieldName, QVariant& AValue) = 0;
    virtual bool BeforeCallForm(const QString& AFormName, quint8 AKind, bool& AHandled,
                                IkvFormParamsHandler* AParamsHandler, TkvParams* AParams, QWidget* AControl,
                                kvdata::Field* AField) = 0;
    virtual bool ReturnValue(IkvAbstractData* ASource, const QString& AFieldName, bool ACheck) = 0;
    virtual QString GetCallerCaption() = 0;
    virtual void SetCalledForm(QWidget* AForm) = 0;
    virtual void ReleaseCalledForm(QWidget* AForm) = 0;
    virtual IkvAbstractData* GetAbstractData() = 0;
};

// The form tool bar of an MDI form.
class IkvToolBar : public virtual IInterface {
public:
    static constexpr const char* IID = "{0396FF26-AC09-4B51-A643-5380EA973BB3}";
    virtual IkvAction* GetReturnValueAction() = 0;
    virtual IkvAction* GetFirstAction() = 0;
    virtual IkvAction* GetPriorAction() = 0;
    virtual IkvAction* GetNextAction() = 0;
    virtual IkvAction* GetLastAction() = 0;
    virtual IkvAction* GetTreeStateAction() = 0;
    virtual IkvAction* GetNewAction() = 0;
    virtual IkvAction* GetNewChildAction() = 0;
    virtual IkvAction* GetEditAction() = 0;
    virtual IkvAction* GetSaveAction() = 0;
    virtual IkvAction* GetCancelAction() = 0;
    virtual IkvAction* GetDeleteAction() = 0;
    virtual IkvAction* GetEditLangTextAction() = 0;
    virtual IkvAction* GetTranslatePanelAction() = 0;
    virtual IkvAction* GetEditCommentsAction() = 0;
    virtual IkvAction* GetRefreshAction() = 0;
    virtual IkvAction* GetExpandAction() = 0;
    virtual IkvAction* GetColapseAction() = 0;
    virtual QObject* GetGrid() = 0;
    virtual void SetGrid(QObject* AComponent) = 0;
    virtual bool GetRecordCounterVisible() = 0;
    virtual void SetRecordCounterVisible(bool AVisible) = 0;
    virtual bool GetFilterComboVisible() = 0;
    virtual void SetFilterComboVisible(bool AVisible) = 0;
    virtual bool GetEnabled() = 0;
    virtual void SetEnabled(bool AEnabled) = 0;
    virtual bool GetActive() = 0;
    virtual void SetActive(bool AActive) = 0;
    virtual bool GetTreeStateChecked() = 0;
    virtual bool GetPageActionsVisible() = 0;
    virtual void SetPageActionsVisible(bool AVisible) = 0;
    virtual QVariant GetGridViewValue() = 0;
    virtual void SetGridViewValue(const QVariant& AValue) = 0;
    // Raises "Action '%s' not found!" unless ASilent (then nullptr).
    virtual IkvAction* FindAction(const QString& AName, bool ASilent) = 0;
    virtual void SetPageState(bool AFormPage, bool AGridPageEnabled, bool AFormPageEnabled) = 0;
    virtual void HideFormActions() = 0;
    virtual void UpdateExtFunctions() = 0;
    virtual void AddControl(QWidget* AControl, int APosition) = 0;
    virtual void SetDMSListCommand(const QVariant& ASqcID) = 0;
    virtual void SelectFilter(const QVariant& AFilterID) = 0;
    virtual void SetGridViewDataSet(kvdata::DataSet* ADataSet) = 0;
};

// The interface of the form containers.
class IkvFormContainer : public virtual IInterface {
public:
    static constexpr const char* IID = "{D7030395-C639-4E30-B050-FA180E92CD48}";
    virtual bool IsDetailEnabled() = 0;
    virtual void SetDetailEnabled(bool AEnabled) = 0;
    virtual quintptr GetData() = 0;
    virtual void SetData(quintptr AValue) = 0;
    virtual bool IsDetailVisible() = 0;
    virtual void SetDetailVisible(bool AVisible) = 0;
    virtual int GetMasterHeight() = 0;
    virtual void SetMasterHeight(int AHeight) = 0;
    virtual void SetValue(const QString& AName, const QVariant& AValue) = 0;
    virtual QVariant GetValue(const QString& AName) = 0;
    virtual void SetObject(const QString& AName, QObject* AObject) = 0;
    virtual QObject* GetObject(const QString& AName) = 0;
    virtual void AddEventHandler(const QString& AEvent, const TkvPropertyEvent& AHandler) = 0;
    virtual void FireEvent(const QString& AEvent, QObject* AParam) = 0;
    virtual void RemoveEventHandler(const QString& AEvent, const TkvPropertyEvent& AHandler) = 0;
    virtual void SetFormVisible(const QString& AFormName, bool AVisible) = 0;
    virtual void ShowForm(const QString& AFormName) = 0;
    virtual bool IsMasterForm(QWidget* AForm) = 0;
    virtual void RequeryDetail() = 0;
    virtual bool IsMasterInserting() = 0;
    virtual QVariant GetMasterFieldValue(const QString& AFieldName) = 0;
    virtual bool MasterFieldExists(const QString& AFieldName) = 0;
    virtual bool RefreshMaster(bool ACurrentRecordOnly) = 0;
    virtual bool IsMasterEmpty() = 0;
    virtual QString GetDetailFormName() = 0;
};

// The form registry.
class IkvForms : public virtual IInterface {
public:
    static constexpr const char* IID = "{B6BABF66-E2A6-494B-8C0B-7F0EDBE2983D}";
    virtual void UpdateMainForm() = 0;
    virtual void RegisterMDIForm(const QString& AName, TkvFormClass AClass, bool ASingleInstance,
                                 TkvParams* ADefaultParams) = 0;
    virtual void RegisterModalForm(const QString& AName, TkvFormClass AClass) = 0;
    virtual void RegisterSingleGridForm(const QString& AName, IkvSingleFormDstBuilder* ABuilder,
                                        const QString& ADetailFieldName, TkvFormClass AClass) = 0;
    virtual void RegisterEditForm(const QString& AName, TkvFormClass AClass) = 0;
    virtual void RegisterViewerClass(TkvFormClass AClass) = 0;
    virtual void RegisterConfigPage(TkvFormClass APageClass) = 0;
    virtual void OpenContainer(const QString& AName, const QString& AGroups, TkvParams* ACommonParams,
                               bool AInnerParams) = 0;
    virtual void OpenContainerForRecord(const QString& AStatementFormat, const QString& AContainerName,
                                        const QVariant& AValue) = 0;
    virtual TkvEntityExtender* CreateEntityExtender(QObject* AOwner, kvdata::DataSet* AMasterDataSet,
                                                    const QString& AEntityName) = 0;
    virtual void CreateEntityExtenderPages(QWidget* APageControl, kvdata::DataSet* AMasterDataSet,
                                           const QString& AEntityID, QList<QObject*>& AList) = 0;
    virtual TkvEntityRowInfoPanel* CreateEntityRowInfoPanel(QObject* AOwner,
                                                            kvdata::DataSet* AMasterDataSet) = 0;
    virtual void LocalizeForm(QWidget* AForm, const QString& AFormName, int ALangID,
                              const QString& ARecordType) = 0;
    virtual QString FormNameOfAlias(const QString& AName) = 0;
    virtual QString AliasOfFormName(const QString& AFormName) = 0;
    virtual bool IsGridReadOnly(QObject* AGrid) = 0;
    virtual bool EditFocusedLangTexts(QObject* ADataController, const QString& AObjectType,
                                      const QString& AKeyFieldName) = 0;
    virtual bool EditLangTexts(const QString& AObjectType, const QString& AObjectID) = 0;
    virtual bool ShowTranslationPanel(kvdata::DataSet* ADataSet, const QString& AObjectType,
                                      const QString& AKeyFieldName, int ATextKinds) = 0;
    virtual bool ShowFocusedTranslationPanel(QObject* ADataController, const QString& AObjectType,
                                             const QString& AKeyFieldName, int ATextKinds) = 0;
    virtual void EditComments(const QString& AObjectType, const QString& AObjectID) = 0;
    virtual IkvReportManager* GetReportManager() = 0;
    virtual void SetupGrid(QObject* AGridOrTreeList) = 0;
    virtual void SetupGridEx(QObject* AGridOrTreeList) = 0;
    virtual IkvToolBar* CreateToolBar(QObject* AOwner) = 0;
    virtual IkvMainFormActions* GetMainFormActions() = 0;
    virtual IkvMainFormStatus* GetMainFormStatus() = 0;
    virtual bool OpenForm(const QString& AName, TkvParams* AParams) = 0;
    virtual QString GetFormCaption(const QString& AName) = 0;
    virtual QString GetFormID(const QString& AName) = 0;
    virtual bool HasAccess(const QString& AName, bool ASilent) = 0;
    virtual QWidget* FindOpenForm(const QString& AName) = 0;
    virtual void AddFieldFormLink(IkvFieldFormLink* ALink) = 0;
    virtual bool HasFormToCallForControl(QObject* AControl) = 0;
    virtual bool HasFormToCallForField(const QString& AFieldName) = 0;
    virtual void DeferActionUpdates() = 0;
    virtual void CallFormFromControl(IkvCallerForm* ACaller, QObject* AControl, bool AEditable) = 0;
    virtual void CallForm(IkvCallerForm* ACaller, QObject* AControl, const QString& AFieldName,
                          const QString& AKeyFieldName, bool AEditable) = 0;
    virtual void HookGridContentStyles(QObject* AGridViewOrTreeList) = 0;
    virtual void GetRepositoryBoundControls(const QString& AFormID, QStringList& AList) = 0;
    virtual bool IsRepositoryBoundColumn(QObject* AColumn, const QString& AFormID) = 0;
    virtual IkvFormParamsHandler* CreateFormParamsHandler(QObject* ATarget) = 0;
    // The _StyleRepository style of a code (the controls' style object); nullptr when unknown.
    virtual QObject* GetStyle(const QString& ACode) = 0;
    virtual void SetStylesCharset(quint8 ACharset) = 0;
    virtual QString GetRepositoryItemCaption(const QString& AItemCode, int ALangID) = 0;
    virtual bool SendParamsToApplication(const QString& AAppName, const QString& AText,
                                         TkvBaseProperties* AParams) = 0;
    virtual void BeginMainFormUpdate() = 0;
    virtual void EndMainFormUpdate() = 0;
};

// The main window's interface.
class IkvMainForm : public virtual IInterface {
public:
    static constexpr const char* IID = "{406CF9B4-DCBB-4748-8C15-B2D3CEDA46C6}";
    // The image list of action icons (the shell's image list object).
    virtual QObject* GetImageList() = 0;
    virtual QObject* GetStyleRepository() = 0;
    virtual quint8 GetMainFormOptions() = 0;
    virtual bool GetExportGridDirectOpen() = 0;
    virtual void UpdateMainForm() = 0;
    virtual void MainFormHook() = 0;
    virtual bool GetShowExitToolButton() = 0;
    virtual void ResetFormatToolBar() = 0;
    virtual void HideAutoHidePanels() = 0;
    virtual void AddUserPopupItems(QObject* AMenu) = 0;
};

// The main window's actions, through IkvForms.GetMainFormActions.
class IkvMainFormActions : public virtual IInterface {
public:
    static constexpr const char* IID = "{F61EF577-2D10-410E-B60D-9F6E5E432EEC}";
    virtual bool GetFormatToolBarRequested() = 0;
    virtual void SetFormatToolBarRequested(bool AValue) = 0;
    virtual IkvAction* FindAction(const QString& AName, bool AAllowMissing) = 0;
    virtual void PopupUserMenu() = 0;
};

// ===========================================================================================
// Reports
// ===========================================================================================
class IkvReportHandler : public virtual IInterface {
public:
    static constexpr const char* IID = "{F2016220-3276-4C38-BD58-373D599D1EAB}";
    virtual void InitReport(const QString& AReportName, IkvReportInitParams* AInitParams) = 0;
    virtual void DoneReport(const QString& AReportName, int ATag) = 0;
};

class IkvReportManager : public virtual IInterface {
public:
    static constexpr const char* IID = "{EE4857E1-ACA5-445D-85FB-3C1F602554AD}";
    virtual void PrintReport(const QString& AReportName, IkvSqlParamProvider* ACaller, bool AModal) = 0;
    virtual void RefreshContextReports() = 0;
    virtual void RegisterReportHandler(IkvReportHandler* AHandler, const QStringList& ANames) = 0;
    virtual void RefreshParamLookups() = 0;
    virtual void SetReportParam(const QString& AName, const QVariant& AValue) = 0;
    virtual void MailReportAsPdf(const QString& AReportName, IkvSqlParamProvider* ACaller) = 0;
    virtual void ExportReport(const QString& AReportName, IkvSqlParamProvider* ACaller, quint8 AFormat,
                              QString& AFileName) = 0;
    virtual bool LocateReport(const QString& AReportName) = 0;
    virtual void RunFocusedReport() = 0;
};

class IkvRepTemplateHelper : public virtual IInterface {
public:
    static constexpr const char* IID = "{F916553C-2D8B-4D1C-BD77-2CE67C251952}";
    virtual int GetReportLanguage() = 0;
    // The cached factory of that _Connections row (the helper keeps it).
    virtual IkvDSFactory* GetConnectionFactory(const QString& AConnectionID) = 0;
    virtual IkvReportHandler* GetReportHandler(const QString& AReportName) = 0;
};

// ===========================================================================================
// Value records: created and filled by their users; the lists that hold them (a
// TkvStringList) own them. QObjects so that the owning lists can hold and free them.
// ===========================================================================================

// An editor's validation handler (sender, var display value, var error text, var error).
using TkvValidateEvent =
    std::function<void(QObject* ASender, QVariant& ADisplayValue, QString& AErrorText, bool& AError)>;

// A mandatory field and the caption shown when it is empty.
class TkvMandatoryValue : public QObject {
public:
    QString FieldName;
    QString Caption;
};

// A field's default value.
class TkvDefValue : public QObject {
public:
    QString FieldName;
    QVariant Value;
};

// The last used value of a field (kept by the dataset component by field name).
class TkvLastValue : public QObject {
public:
    QVariant Value;
};

// A user validation of a component: clause, message and the editor's previous handler.
class TkvUserValid : public QObject {
public:
    QString ComponentName;
    QString Clause;
    QString Message;
    TkvValidateEvent PrevHandler;
};

// One row of _ContextViews of a form.
class TkvContextView : public QObject {
public:
    QString Caption;              // lntShortText
    QString ContextView;          // cxvContextView
    QVariant FilterID;            // cxv_fltID
    QString CtxFilter;            // cxvCtxFilter
    QString VisibilityCondition;  // cxvVisibilityCondition, trimmed
    bool NoDefaultFilter = false; // cxvNoDefaultFilter
    QImage Icon;                  // the PNG picture, owned with the record
};

// A lookup definition of the dataset component.
class TkvLookupInfo : public QObject {
public:
    QString LookupFieldName;
    quint8 Flag = 0;
    kvdata::DataSet* LookupDataSet = nullptr; // the lookup dataset's back-end dataset (not owned)
    QString ResultFields;                     // ";"-separated
    QString ResultField;                      // the first of ResultFields
    QString LookupKeyField;                   // key field in the lookup dataset
    QString KeyField;                         // this dataset's field holding the key
};

// ===========================================================================================
// Accessors (free functions). A thin service locator: the code that implements a service installs
// a factory (created on first use) or an instance; tests install fakes the same way. Main thread
// only, no locking.
// ===========================================================================================

// Raised by an accessor whose service was never installed.
class EkvServiceNotInstalled : public Exception {
public:
    explicit EkvServiceNotInstalled(const QString& AService)
        : Exception(QStringLiteral("The %1 service is not installed.").arg(AService)) {}
};

template <class I> using TkvServiceFactory = std::function<std::shared_ptr<I>()>;

// The application service; on the first call creates it with the installed factory.
// Raises EkvServiceNotInstalled when neither an instance nor a factory was installed.
IkvApp* App();
// The database service (same pattern).
IkvDB* DB();
// The tools service (same pattern).
IkvTools* Tools();
// The socket of the main window (a TkvAppSocket, created on the first call).
IkvAppSocket* AppSocket();
// The form registry published through IkvAppSocket.RegisterForms; nullptr until then.
IkvForms* Forms();

// Installation. A factory is called by the accessor's first call after the reference was empty;
// SetApp/SetDB/SetTools install an instance at once (replacing and releasing the previous one).
// Passing an empty factory or instance uninstalls.
void SetAppFactory(TkvServiceFactory<IkvApp> AFactory);
void SetDBFactory(TkvServiceFactory<IkvDB> AFactory);
void SetToolsFactory(TkvServiceFactory<IkvTools> AFactory);
void SetApp(std::shared_ptr<IkvApp> AInstance);
void SetDB(std::shared_ptr<IkvDB> AInstance);
void SetTools(std::shared_ptr<IkvTools> AInstance);
// Whether an instance is held now (no creation).
bool HasApp();
bool HasDB();
bool HasTools();

// Releases the five references in the order form registry, application, database, tools,
// socket; the installed factories stay, so a later accessor call creates a new instance.
void ClearServiceGlobals();

// The application's main form (set by the shell when the main window exists; nil clears).
void SetMainForm(QObject* AForm);
QObject* GetMainForm();
// The main form as IkvMainForm; nullptr while there is no main form; raises EIntfCastError when
// the main form does not answer IkvMainForm.
IkvMainForm* MainFormIntf();

namespace detail {
IkvDS* AsDSOfLink(IkvDataSetLink* ALink, bool ASilent);
IkvDEO* AsDEOOfLink(IkvDataSetLink* ALink, bool ASilent);
} // namespace detail

// The dataset extension of any dataset object (through IkvDataSetLink). nil or a
// foreign object: nullptr when ASilent, else kv::Exception "Unsupported IkvDS typecast.".
// T is any polymorphic type (kvdata::DataSet, QObject, ...); its definition must be visible.
template <class T> IkvDS* AsDS(T* AObject, bool ASilent = false) {
    return detail::AsDSOfLink(Supports<IkvDataSetLink>(AObject), ASilent);
}
inline IkvDS* AsDS(std::nullptr_t, bool ASilent = false) {
    return detail::AsDSOfLink(nullptr, ASilent);
}
// The same as IkvDEO; the message is "Unsupported IkvDEO typecast.".
template <class T> IkvDEO* AsDEO(T* AObject, bool ASilent = false) {
    return detail::AsDEOOfLink(Supports<IkvDataSetLink>(AObject), ASilent);
}
inline IkvDEO* AsDEO(std::nullptr_t, bool ASilent = false) {
    return detail::AsDEOOfLink(nullptr, ASilent);
}

// A pool of dataset factories per named connection: connection identifiers (compared
// ignoring case) and their factories, in order of first use. The pool owns its factory
// references until it is freed.
class TkvDSFactoryPool {
public:
    // Empty identifier: DB().CreateDataSet(empty SQL, not editable, client side) on the main
    // connection. Otherwise the pooled factory of that identifier (created on first use with
    // DB().CreateConnectionFactory) creates it the same way. The caller owns the dataset; the
    // errors of CreateConnectionFactory pass on (and nothing is pooled then).
    kvdata::DataSet* CreateDataSet(const QString& AConnectionID);
    int Count() const { return static_cast<int>(m_ids.size()); }
    QString ConnectionID(int AIndex) const { return m_ids.value(AIndex); }

private:
    QStringList m_ids;
    std::vector<std::shared_ptr<IkvDSFactory>> m_factories;
};

// IkvAbstractData over one dataset given at construction, not owned.
class TkvDSAbstractData : public IkvAbstractData {
public:
    explicit TkvDSAbstractData(kvdata::DataSet* ADataSet) : m_dataSet(ADataSet) {}
    kvdata::DataSet* DataSet() const { return m_dataSet; }

    // True when the dataset is closed (or absent), or open with both BOF and EOF.
    bool IsEmpty() override;
    // The dataset finds the field (case ignored).
    bool FieldExists(const QString& AFieldName) override;
    // The field's value; an unknown field raises the dataset's field-not-found error.
    QVariant GetFieldValue(const QString& AFieldName) override;
    // AsDEO(dataset).GetFactory: raises "Unsupported IkvDEO typecast." for a foreign dataset.
    IkvDSFactory* GetFactory() override;

private:
    kvdata::DataSet* m_dataSet;
};

} // namespace kv
