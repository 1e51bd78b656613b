#pragma once
// The data layer's services: the database, dataset factories, SQL, dataset extensions, document
// numbers, and a read-only view of a current record.
#include "core/interfaces/kvInterfaceBase.h"

namespace kv {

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
    // The list's last rows instead of its first: the next open reads at most ARows of them by the
    // reverse of the list's order, shown in the list's own order. False, and nothing changes, when
    // the list has no order to reverse.
    virtual bool ReadTailAtNextOpen(int ARows) = 0;
    // True while the open rows are such a tail of the list.
    virtual bool IsTailOpen() = 0;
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

class IkvAbstractData : public virtual IInterface {
public:
    static constexpr const char* IID = "{93AE25DF-5B6A-4135-8FEE-92AC2D45906A}";
    virtual bool IsEmpty() = 0;
    virtual bool FieldExists(const QString& AFieldName) = 0;
    virtual QVariant GetFieldValue(const QString& AFieldName) = 0;
    virtual IkvDSFactory* GetFactory() = 0;
};

// The database service; on the first call creates it with the installed factory.
// Raises EkvServiceNotInstalled when neither an instance nor a factory was installed.
IkvDB* DB();
// Installation. A factory is called by the accessor's first call after the reference was empty;
// SetDB installs an instance at once (replacing and releasing the previous one).
// Passing an empty factory or instance uninstalls.
void SetDBFactory(TkvServiceFactory<IkvDB> AFactory);
void SetDB(std::shared_ptr<IkvDB> AInstance);
// Whether an instance is held now (no creation).
bool HasDB();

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
