/*
 * Callers reach the data layer through one object that carries both the IkvDBSys and the IkvDB
 * interface. Connect takes the main connection text, and the current connection is the one held in
 * m_factory, while CreateFactory, CreateConnectionFactory and CloneFactory hand out factories by
 * shared pointer. The lookup of named connections is the work of TkvNamedConnections and the
 * upkeep of the metadata tables that of TkvMetadataMaintenance, each kept here as a member. The
 * current factory, the trace and the confirm flags are state shared by everyone who uses the
 * object.
 */
#pragma once
// The database service: holds the main connection's dataset factory and forwards
// the connection's operations to it, connects the main database at login, makes
// factories of both back ends, keeps the SQL trace and offers the record
// routines that work on any dataset.
#include "core/interfaces/kvCore_InterfacesSys.h"
#include "data/db/kvImpl_DBConnections.h"
#include "data/db/kvImpl_DBMetadata.h"
#include "data/db/kvImpl_DBTrace.h"

#include <functional>
#include <memory>
#include <QList>
#include <QStringList>

namespace kv {

// Creates the factories of one back-end kind (1 ADO, 2 SQL Server).
class TkvDBBplInfo {
public:
    explicit TkvDBBplInfo(quint8 AKind) : Kind(AKind) {}
    std::shared_ptr<IkvDSFactory> CreateFactory() const;
    // Being const, the kind is fixed at construction and one holder cannot be assigned to another.
    const quint8 Kind;
};

class TkvDBImpl : public IkvDBSys, public IkvDB {
public:
    // The back-end kind of connection type "2".
    static constexpr quint8 DefaultKind = 2;
    // The environment variable that gives the administrator's password of a new
    // embedded database.
    static constexpr const char* AdminPasswordVariable = "KV_ADMIN_PASSWORD";

    TkvDBImpl();
    // Defined out of line, where the complete types that the unique_ptr members delete can be in
    // view.
    ~TkvDBImpl() override;

    // --- IkvSQLFormatter / IkvDBBase: forwarded to the current factory
    QString DateVarToSQL(const QVariant& Value) override;
    QString DateTimeVarToSQL(const QVariant& Value) override;
    QString DateToSQL(const QDateTime& Value) override;
    QString DateTimeToSQL(const QDateTime& Value) override;
    QString FieldValueToSQL(const QVariant& Value, kvdata::FieldType FieldType) override;
    QString VarToSQL(const QVariant& Value) override;
    kvdata::DataSet* CreateDataSet(const QString& SQL, bool Editable, bool ClientSide) override;
    // The work reports its outcome as a bool. TkvMetadataMaintenance returns false from it as soon
    // as one of its statements fails, so a new caller should pass failures on in the same way.
    bool RunInTransaction(const TkvTransactionProc& Proc) override;
    void BeginTransaction() override;
    void CommitTransaction() override;
    void RollbackTransaction() override;
    QString QuoteName(const QString& Name) override;
    QString GetKeyFields(const QString& TableName) override;
    void GetTableNames(QStringList& List) override;
    quint8 GetBackEndKind() override;
    QString GetServerName() override;
    QString GetDatabaseName() override;
    bool QueryIntegerEx(const QString& SQL, int& Value, bool& IsNull) override;
    int QueryInteger(const QString& SQL) override;
    bool QueryBoolean(const QString& SQL) override;
    bool QueryString(const QString& SQL, QString& Value) override;
    bool QueryDateTime(const QString& SQL, QDateTime& Value) override;
    bool QueryFloat(const QString& SQL, double& Value) override;
    bool QueryVariant(const QString& SQL, QVariant& Value) override;
    // With RaiseErrors off the result is the sign of failure that the metadata routines build on,
    // so a caller that passes false there has to test it.
    bool ExecSQL(const QString& SQL, bool Silent, bool RaiseErrors) override;
    QDateTime GetServerDateTime() override;
    QDateTime GetServerDate() override;
    int GetMaxValue(const QString& TableName, const QString& FieldName) override;

    // --- IkvDB and IkvDBSys
    bool GetPhysicalDelete() override { return true; }
    // Both confirm flags start as true and live in memory: the setters change the member and store
    // nothing.
    bool GetConfirmDelete() override { return m_confirmDelete; }
    bool GetConfirmSave() override { return m_confirmSave; }
    void SetConfirmDelete(bool Value) override { m_confirmDelete = Value; }
    void SetConfirmSave(bool Value) override { m_confirmSave = Value; }
    bool AddRightObject(const QString& RightID, const QString& ParentRightID, const QString& ObjectTypeID,
                        const QString& ObjectID, bool ReadOnly) override;
    // Takes the id of the right itself. DeleteObjectRights below takes the type and id of the
    // object that the rights belong to, so the two are easy to mix up.
    bool DeleteRightObject(const QString& RightID) override;
    bool DeleteObjectRights(const QString& ObjectTypeID, const QString& ObjectID) override;
    bool LangTextExistsFor(const QString& ObjectTypeID, const QString& ObjectID, int LanguageID) override;
    bool LangTextExists(const QString& ObjectTypeID, const QString& ObjectID) override;
    bool SaveLangText(const QString& ObjectTypeID, const QString& ObjectID, int LanguageID,
                      const QString& Shortcut, const QString& ShortText, const QString& LongText) override;
    // The three text lists run parallel to LanguageIDs: the text at index 1 belongs to the
    // language at index 1. An empty LanguageIDs is a case of its own, in which
    // TkvMetadataMaintenance looks for texts already stored for the object.
    bool AddLangTextAllLanguages(const QString& ObjectTypeID, const QString& ObjectID,
                                 const QList<int>& LanguageIDs, const QStringList& Shortcuts,
                                 const QStringList& ShortTexts, const QStringList& LongTexts,
                                 bool SkipCurrentLanguage) override;
    std::shared_ptr<IkvSelectParser> CreateSelectParser(const QString& SQL) override;
    bool IsDataSetEmpty(kvdata::DataSet* DataSet) override;
    int QuerySaveChanges(kvdata::DataSet* DataSet, bool WithCancel) override;
    bool CanDelete(kvdata::DataSet* DataSet, bool Ask) override;
    bool CancelChanges(kvdata::DataSet* DataSet, bool Ask) override;
    QString FieldAsStringDef(kvdata::Field* Field, const QString& Default) override;
    void SetFieldValue(kvdata::Field* Field, const QVariant& Value) override;
    bool DeleteRecord(kvdata::DataSet* DataSet, const QString& FieldPrefix, bool Requery) override;
    void CopyFieldValues(kvdata::DataSet* Source, kvdata::DataSet* Dest,
                         const QStringList& ExceptFields) override;
    void CollectFields(QList<kvdata::Field*>& List, kvdata::DataSet* DataSet, const QStringList& ExceptFields,
                       const QStringList& Fields) override;
    void GetChangedFieldsSQL(QString& S, kvdata::DataSet* DataSet, const QStringList& ExceptFields,
                             const QStringList& OnlyFields) override;
    // The service keeps ownership of the object behind this pointer and of the one behind
    // GetLanguages. Both members start out empty, so the result is null until they are filled.
    IkvDocNumReg* GetDocNumReg() override { return m_docNumReg.get(); }
    kvdata::DataSet* GetLanguages() override { return m_languages.get(); }
    std::shared_ptr<IkvDSFactory> CreateFactory(quint8 Kind) override;
    std::shared_ptr<IkvDSFactory> CreateConnectionFactory(const QString& ConnectionID) override;
    // In TkvNamedConnections the search by code accepts rows marked valid only, whereas the search
    // by id takes the row whatever its mark.
    bool GetConnectionStringByCode(const QString& Code, QString& S) override;
    bool GetConnectionStringByID(const QString& ID, QString& S) override;
    bool AppendRecords(kvdata::DataSet* Source, kvdata::DataSet* Dest) override;
    QString WildcardsToLike(const QString& S) override;
    bool RecordsExist(const QString& SQL) override;
    QVariant DefaultIfNull(const QVariant& Value, kvdata::FieldType FieldType) override;

    bool GetSQLTrace() override { return m_trace.GetActive(); }
    void SetSQLTrace(bool Active) override;
    void LogSQL(const QString& SQL, const QString& Info) override;
    void DeleteOrphanLangTexts() override;
    void Connect(const QString& ConnectionString) override;
    std::shared_ptr<IkvDSFactory> CloneFactory() override;
    // A plain pointer that does not keep the factory alive: do not hold it across a change of
    // m_factory.
    IkvDSFactory* GetFactory() override { return m_factory.get(); }
    void RegisterFactory(QObject* Factory) override;
    void UnregisterFactory(QObject* Factory) override;
    bool DeleteFilters(const QString& ObjectID) override;
    // Goes one step further than DeleteFormContent, which leaves the row in _Forms.
    bool DeleteForm(const QString& FormID) override;
    bool DeleteDataSetDef(const QString& DataSetID) override;
    bool DeleteFormViewContent(const QString& FormViewID) override;
    bool DeleteFormContent(const QString& FormID) override;
    bool DeleteOrderBy(const QString& ObjectID) override;

    // The trace kept while the SQL trace is on.
    const QStringList& TraceLines() const { return m_trace.TraceLines(); }
    // A reference to the service's own list, not a copy, so it must not outlive the service.
    const QStringList& ScriptLines() const { return m_trace.ScriptLines(); }

private:
    IkvDSFactory* Factory();
    // The ids of the active languages, in the order of the language dataset.
    QList<int> ActiveLanguageIDs();
    void PrepareEmbeddedDatabase(const QString& AConnectionString);

    // Members are destroyed in reverse order, so the language dataset, the connection lookup and
    // the metadata helper declared below are gone before this reference to the factory is
    // released.
    std::shared_ptr<IkvDSFactory> m_factory;
    TkvSQLTrace m_trace;
    bool m_confirmDelete = true;
    bool m_confirmSave = true;
    // The numbers of the two holders are the kinds that ConnectionTypeToKind returns, so they have
    // to change together.
    TkvDBBplInfo m_adoHolder{1};
    TkvDBBplInfo m_msHolder{2};
    // Plain pointers do not notice when their object dies, so registering and unregistering must
    // stay paired.
    QList<QObject*> m_factories; // registered, not owned
    std::unique_ptr<IkvDocNumReg> m_docNumReg;
    std::unique_ptr<kvdata::DataSet> m_languages;
    TkvNamedConnections m_connections;
    TkvMetadataMaintenance m_metadata;
};

// Installs the service as the one behind DB() (created on first use).
void InstallDBService();

} // namespace kv
