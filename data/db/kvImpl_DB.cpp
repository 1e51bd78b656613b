/*
 * Implements the database service on top of one current back-end factory. The first Connect
 * creates that factory and later ones use it again; SQL conversion, transactions and queries are
 * passed on to it through Factory(), which throws while there is none. Rights, language texts,
 * form definitions, named connections and the SQL trace are left to helper members, some of which
 * call back into this object. Each Connect also rebuilds the list of active languages and the
 * document number register, which depend on the connection.
 */
#include "data/db/kvImpl_DB.h"

#include "core/util/kvFormat.h"
#include "data/ado/kvADO_DSFactory.h"
#include "data/db/kvImpl_DBRows.h"
#include "data/db/kvImpl_DocNumReg.h"
#include "data/mssql/kvMS_DSFactory.h"
#include "data/sql/kvSelectParser.h"
#include "platform/data/DataSet.h"
#include "schema/EmbeddedDatabase.h"

#include <QFileInfo>

namespace kv {

// Any kind other than 1 gives the MS factory here; unknown kinds are turned away in
// TkvDBImpl::CreateFactory.
std::shared_ptr<IkvDSFactory> TkvDBBplInfo::CreateFactory() const {
    if (Kind == 1) return ado::CreateADOFactory();
    return CreateMSFactory();
}

TkvDBImpl::TkvDBImpl()
    : m_connections(
          this,
          [this](quint8 AKind) -> std::shared_ptr<IkvDSFactory> {
              // Gives nullptr for an unknown kind, where CreateFactory itself would throw. The
              // lambda after it reads m_factory at the time of the call, as the factory does not
              // exist yet while this constructor runs.
              return AKind == 1 || AKind == 2 ? CreateFactory(AKind) : nullptr;
          },
          [this] { return m_factory.get(); }),
      m_metadata(this, [this] { return ActiveLanguageIDs(); }) {
    // The passwords of every open connection are kept out of the trace files.
    m_trace.Secrets = [this] {
        // The list is built anew at each call, so it follows the factories registered at that
        // moment, including those of named connections and clones that have registered themselves.
        // Objects without the IkvDSFactorySys interface and factories without a password add
        // nothing.
        QStringList secrets;
        for (QObject* f : m_factories)
            if (auto* sys = dynamic_cast<IkvDSFactorySys*>(f))
                if (!sys->GetPassword().isEmpty()) secrets << sys->GetPassword();
        return secrets;
    };
}

// The register and the language dataset work through the factory, so they are released before it.
TkvDBImpl::~TkvDBImpl() {
    m_docNumReg.reset();
    m_languages.reset();
    m_factory.reset();
}

void InstallDBService() {
    // Only hands over a way to make the service; the TkvDBImpl is created when that function is
    // called.
    SetDBFactory([] { return std::make_shared<TkvDBImpl>(); });
}

// The single gate to the current factory: callers get a valid pointer or an exception, never null.
// The pointer stays owned by m_factory.
IkvDSFactory* TkvDBImpl::Factory() {
    if (!m_factory) throw Exception(QStringLiteral("The database is not connected."));
    return m_factory.get();
}

// --- connecting -------------------------------------------------------------------------

void TkvDBImpl::PrepareEmbeddedDatabase(const QString& AConnectionString) {
    // Makes sure that an embedded database file exists before the factory connects to it. A
    // connection string that names an ordinary server leaves at the next check.
    const sqlclient::ConnectParams params = ParseConnectionString(AConnectionString);
    if (!sqlclient::isEmbeddedHost(params.host)) return;
    const QString path = schema::embeddedDatabasePath(params);
    // Only the "embedded" host makes its database: a "file:" entry names a database that
    // exists, and a mistyped path must not turn into a new empty database (and its folders).
    if (params.host.trimmed().startsWith(QLatin1String("file:"), Qt::CaseInsensitive) &&
        !QFileInfo::exists(path))
        throw Exception(Format(QStringLiteral("The database file %s was not found."), {path}));
    // The administrator's password is required only when the file has yet to be created. For an
    // existing file it may be empty, and ensureEmbeddedDatabase is still called.
    const QString password = qEnvironmentVariable(AdminPasswordVariable);
    if (!path.isEmpty() && !QFileInfo::exists(path) && password.isEmpty())
        throw Exception(
            Format(QStringLiteral("The database file %s does not exist yet. Set the environment variable "
                                  "%s to the password of the administrator of the new database and "
                                  "log in again to create it."),
                   {path, QString::fromLatin1(AdminPasswordVariable)}));
    schema::ensureEmbeddedDatabase(params, password);
}

// The order matters. The register and the languages of the previous connection go first, so that
// nothing stays tied to it if a later step throws. The factory is created only once, which keeps
// pointers to it valid over a reconnect. The embedded database must be in place before the factory
// connects, and the language dataset can be opened only after that.
void TkvDBImpl::Connect(const QString& ConnectionString) {
    m_docNumReg.reset();
    m_languages.reset();
    if (!m_factory) {
        m_factory = CreateFactory(DefaultKind);
        IntfCast<IkvDSFactorySys>(m_factory.get())->InstallConnectionLostHandler();
    }
    PrepareEmbeddedDatabase(ConnectionString);
    m_factory->Connect(ConnectionString);
    // Read-only and client-side. CreateDataSet goes through Factory(), so m_factory must be set by
    // now.
    m_languages.reset(
        CreateDataSet(QStringLiteral("SELECT * FROM [_Language] WHERE lngActive<>0"), false, true));
    m_docNumReg = std::make_unique<TkvDocNumReg>(this);
    // The dataset is opened only here; until then ActiveLanguageIDs reads the table itself.
    AsDS(m_languages.get())->Requery(true, false);
}

// Kind 1 is ADO and kind 2 is MS; any other number, such as 0 or 3, throws. The result is a
// separate factory and does not replace the current one.
std::shared_ptr<IkvDSFactory> TkvDBImpl::CreateFactory(quint8 Kind) {
    if (Kind == 1) return m_adoHolder.CreateFactory();
    if (Kind == 2) return m_msHolder.CreateFactory();
    throw Exception(Format(QStringLiteral("Unknown database back-end kind %d."), {int(Kind)}));
}

std::shared_ptr<IkvDSFactory> TkvDBImpl::CloneFactory() {
    // Throws when there is no current factory to copy. The clone is owned by the caller.
    return IntfCast<IkvDSFactorySys>(Factory())->Clone();
}

void TkvDBImpl::RegisterFactory(QObject* Factory) {
    // Null and repeated registrations are ignored, so a factory is listed once. The list holds
    // plain pointers that the trace goes through later, so a factory has to unregister before it
    // is destroyed.
    if (Factory && !m_factories.contains(Factory)) m_factories.append(Factory);
}

void TkvDBImpl::UnregisterFactory(QObject* Factory) {
    m_factories.removeAll(Factory);
}

std::shared_ptr<IkvSelectParser> TkvDBImpl::CreateSelectParser(const QString& SQL) {
    // Does not use the factory, so statements can be parsed without a connection.
    return std::make_shared<TkvSelectParser>(SQL);
}

// --- forwarded to the current factory --------------------------------------------------

QString TkvDBImpl::DateVarToSQL(const QVariant& Value) {
    // This call and the ones below add nothing of their own: they ask Factory() each time, so they
    // throw before the first Connect, and results and errors are those of the current factory.
    return Factory()->DateVarToSQL(Value);
}
QString TkvDBImpl::DateTimeVarToSQL(const QVariant& Value) {
    return Factory()->DateTimeVarToSQL(Value);
}
QString TkvDBImpl::DateToSQL(const QDateTime& Value) {
    return Factory()->DateToSQL(Value);
}
QString TkvDBImpl::DateTimeToSQL(const QDateTime& Value) {
    return Factory()->DateTimeToSQL(Value);
}
QString TkvDBImpl::FieldValueToSQL(const QVariant& Value, kvdata::FieldType FieldType) {
    return Factory()->FieldValueToSQL(Value, FieldType);
}
QString TkvDBImpl::VarToSQL(const QVariant& Value) {
    return Factory()->VarToSQL(Value);
}
// The caller takes over the dataset, as Connect does by putting it into m_languages.
kvdata::DataSet* TkvDBImpl::CreateDataSet(const QString& SQL, bool Editable, bool ClientSide) {
    return Factory()->CreateDataSet(SQL, Editable, ClientSide);
}
// The transaction calls go to the current factory only, not to factories obtained from
// CreateFactory or CreateConnectionFactory.
bool TkvDBImpl::RunInTransaction(const TkvTransactionProc& Proc) {
    return Factory()->RunInTransaction(Proc);
}
void TkvDBImpl::BeginTransaction() {
    Factory()->BeginTransaction();
}
void TkvDBImpl::CommitTransaction() {
    Factory()->CommitTransaction();
}
void TkvDBImpl::RollbackTransaction() {
    Factory()->RollbackTransaction();
}
QString TkvDBImpl::QuoteName(const QString& Name) {
    return Factory()->QuoteName(Name);
}
QString TkvDBImpl::GetKeyFields(const QString& TableName) {
    return Factory()->GetKeyFields(TableName);
}
void TkvDBImpl::GetTableNames(QStringList& List) {
    Factory()->GetTableNames(List);
}
quint8 TkvDBImpl::GetBackEndKind() {
    return Factory()->GetBackEndKind();
}
QString TkvDBImpl::GetServerName() {
    return Factory()->GetServerName();
}
QString TkvDBImpl::GetDatabaseName() {
    return Factory()->GetDatabaseName();
}
// Value and IsNull are passed on by reference and filled in by the factory.
bool TkvDBImpl::QueryIntegerEx(const QString& SQL, int& Value, bool& IsNull) {
    return Factory()->QueryIntegerEx(SQL, Value, IsNull);
}
int TkvDBImpl::QueryInteger(const QString& SQL) {
    return Factory()->QueryInteger(SQL);
}
bool TkvDBImpl::QueryBoolean(const QString& SQL) {
    return Factory()->QueryBoolean(SQL);
}
bool TkvDBImpl::QueryString(const QString& SQL, QString& Value) {
    return Factory()->QueryString(SQL, Value);
}
bool TkvDBImpl::QueryDateTime(const QString& SQL, QDateTime& Value) {
    return Factory()->QueryDateTime(SQL, Value);
}
bool TkvDBImpl::QueryFloat(const QString& SQL, double& Value) {
    return Factory()->QueryFloat(SQL, Value);
}
bool TkvDBImpl::QueryVariant(const QString& SQL, QVariant& Value) {
    return Factory()->QueryVariant(SQL, Value);
}
bool TkvDBImpl::ExecSQL(const QString& SQL, bool Silent, bool RaiseErrors) {
    return Factory()->ExecSQL(SQL, Silent, RaiseErrors);
}
QDateTime TkvDBImpl::GetServerDateTime() {
    return Factory()->GetServerDateTime();
}
QDateTime TkvDBImpl::GetServerDate() {
    return Factory()->GetServerDate();
}
int TkvDBImpl::GetMaxValue(const QString& TableName, const QString& FieldName) {
    return Factory()->GetMaxValue(TableName, FieldName);
}

// --- metadata maintenance -------------------------------------------------------------------

QList<int> TkvDBImpl::ActiveLanguageIDs() {
    QList<int> ids;
    // The dataset opened by Connect saves a query; it is used only while it is open.
    if (m_languages && m_languages->isActive()) {
        // Fetches the remaining rows first, so that recordCount covers all of them in the loop.
        m_languages->fetchAll();
        // One field object serves all rows: its value depends on the record that withRecord
        // selects, so it has to be read inside the callback. Rows with lngID 1 and 3 give the list
        // 1, 3.
        kvdata::Field& id = m_languages->fieldByName(QStringLiteral("lngID"));
        for (int r = 0; r < m_languages->recordCount(); ++r)
            ids << m_languages->withRecord(r, [&id] { return id.asInteger(); });
        return ids;
    }
    // Reached while the language dataset is missing or closed, for instance during Connect. The
    // statement must keep the same condition as the one in Connect, or the two ways would return
    // different languages.
    for (const TkvRow& row : ReadRows(this, QStringLiteral("SELECT * FROM [_Language] WHERE lngActive<>0")))
        ids << row.Value(QStringLiteral("lngID")).toInt();
    return ids;
}

bool TkvDBImpl::AddRightObject(const QString& RightID, const QString& ParentRightID,
                               const QString& ObjectTypeID, const QString& ObjectID, bool ReadOnly) {
    // The metadata calls from here on run in m_metadata, which received this service in the
    // constructor and asks ActiveLanguageIDs for the languages.
    return m_metadata.AddRightObject(RightID, ParentRightID, ObjectTypeID, ObjectID, ReadOnly);
}
bool TkvDBImpl::DeleteRightObject(const QString& RightID) {
    return m_metadata.DeleteRightObject(RightID);
}
bool TkvDBImpl::DeleteObjectRights(const QString& ObjectTypeID, const QString& ObjectID) {
    return m_metadata.DeleteObjectRights(ObjectTypeID, ObjectID);
}
bool TkvDBImpl::LangTextExistsFor(const QString& ObjectTypeID, const QString& ObjectID, int LanguageID) {
    return m_metadata.LangTextExistsFor(ObjectTypeID, ObjectID, LanguageID);
}
bool TkvDBImpl::LangTextExists(const QString& ObjectTypeID, const QString& ObjectID) {
    return m_metadata.LangTextExists(ObjectTypeID, ObjectID);
}
bool TkvDBImpl::SaveLangText(const QString& ObjectTypeID, const QString& ObjectID, int LanguageID,
                             const QString& Shortcut, const QString& ShortText, const QString& LongText) {
    return m_metadata.SaveLangText(ObjectTypeID, ObjectID, LanguageID, Shortcut, ShortText, LongText);
}
// The language ids and the three text lists are passed on unchanged. The dataset component calls
// this after an insert with one entry in each list and SkipCurrentLanguage true.
bool TkvDBImpl::AddLangTextAllLanguages(const QString& ObjectTypeID, const QString& ObjectID,
                                        const QList<int>& LanguageIDs, const QStringList& Shortcuts,
                                        const QStringList& ShortTexts, const QStringList& LongTexts,
                                        bool SkipCurrentLanguage) {
    return m_metadata.AddLangTextAllLanguages(ObjectTypeID, ObjectID, LanguageIDs, Shortcuts, ShortTexts,
                                              LongTexts, SkipCurrentLanguage);
}
void TkvDBImpl::DeleteOrphanLangTexts() {
    m_metadata.DeleteOrphanLangTexts();
}
bool TkvDBImpl::DeleteFilters(const QString& ObjectID) {
    return m_metadata.DeleteFilters(ObjectID);
}
bool TkvDBImpl::DeleteForm(const QString& FormID) {
    return m_metadata.DeleteForm(FormID);
}
bool TkvDBImpl::DeleteDataSetDef(const QString& DataSetID) {
    return m_metadata.DeleteDataSetDef(DataSetID);
}
bool TkvDBImpl::DeleteFormViewContent(const QString& FormViewID) {
    return m_metadata.DeleteFormViewContent(FormViewID);
}
bool TkvDBImpl::DeleteFormContent(const QString& FormID) {
    return m_metadata.DeleteFormContent(FormID);
}
bool TkvDBImpl::DeleteOrderBy(const QString& ObjectID) {
    return m_metadata.DeleteOrderBy(ObjectID);
}

// --- named connections -----------------------------------------------------------------------

std::shared_ptr<IkvDSFactory> TkvDBImpl::CreateConnectionFactory(const QString& ConnectionID) {
    // m_connections gets its factories through the function given in the constructor, so they are
    // made by CreateFactory above, and only for kinds 1 and 2.
    return m_connections.CreateConnectionFactory(ConnectionID);
}
// The connection string comes back in S; this and the next method differ only in whether the
// connection is looked up by code or by id.
bool TkvDBImpl::GetConnectionStringByCode(const QString& Code, QString& S) {
    return m_connections.GetConnectionStringByCode(Code, S);
}
bool TkvDBImpl::GetConnectionStringByID(const QString& ID, QString& S) {
    return m_connections.GetConnectionStringByID(ID, S);
}

// --- SQL trace ----------------------------------------------------------------------------

void TkvDBImpl::SetSQLTrace(bool Active) {
    // Two switches that belong together: the trace itself and the SQL monitor of the factories
    // registered at this moment.
    m_trace.SetActive(Active);
    ApplySQLMonitor(m_factories, Active);
}

void TkvDBImpl::LogSQL(const QString& SQL, const QString& Info) {
    // The log folder is asked for at each call, not kept from the time the trace was switched on.
    m_trace.Log(SQL, Info, TkvSQLTrace::UserLogFolder());
}

} // namespace kv
