/*
 * Runs SQL, transactions, catalogue queries and datasets over one ODBC connection per factory.
 * Connect must succeed first, because the other database work fetches the connection through
 * Connection(), which raises an exception until then. Nested transactions share one real
 * transaction, tracked by a counter and a flag that marks it as doomed after an inner rollback.
 * The factory lists its datasets without owning them and detaches those still alive when it is
 * destroyed.
 */
#include "data/ado/kvADO_DSFactory.h"

#include "core/services/kvPrompter.h"
#include "core/util/kvFormat.h"
#include "core/util/kvTypes.h"
#include "data/ado/kvADO_DSImpl.h"
#include "platform/odbc/OdbcConnectionString.h"

namespace kv::ado {

std::function<void(const QString&)> TkvDSFactory::ShowError = [](const QString& AMessage) {
    kv::ShowError(AMessage);
};

TkvDSFactory::TkvDSFactory() : TkvDSFactoryBase(0) {
    if (IkvDBSys* s = DBSys()) s->RegisterFactory(this);
}

TkvDSFactory::~TkvDSFactory() {
    if (IkvDBSys* s = DBSys()) s->UnregisterFactory(this);
    // Datasets still alive belong to their owners: they are closed and cut off.
    const QList<TkvDS*> dataSets = m_dataSets;
    // The loop runs over a copy, newest first, so it stays valid even if detaching a dataset
    // changes m_dataSets.
    for (auto it = dataSets.rbegin(); it != dataSets.rend(); ++it)
        (*it)->DetachFactory();
    m_dataSets.clear();
}

QString TkvDSFactory::QuoteName(const QString& Name) {
    return Name.isEmpty() ? Name : QLatin1Char('[') + Name + QLatin1Char(']');
}

// --- connection ------------------------------------------------------------------------

void TkvDSFactory::Connect(const QString& ConnectionString) {
    m_connectionString = ConnectionString;
    // The flag is cleared first and set again only after connecting, so an exception on the way
    // leaves the factory unusable instead of half connected. Cached keys belong to the previous
    // database and go too.
    m_hasSharedDataSet = false;
    m_primaryKeys.clear();
    m_connection.close();
    m_connection.connect(kvodbc::odbcConnectionString(ConnectionString));
    m_hasSharedDataSet = true;
}

kvodbc::OdbcConnection& TkvDSFactory::Connection() {
    // The flag says that Connect has succeeded, not that the connection is open: Disconnect leaves
    // it set.
    if (!m_hasSharedDataSet) throw Exception(QStringLiteral("Unsupported IkvDS typecast."));
    return m_connection;
}

std::shared_ptr<IkvDSFactory> TkvDSFactory::Clone() {
    // The clone opens its own connection and starts with its own transaction counter and dataset
    // list.
    auto clone = std::make_shared<TkvDSFactory>();
    clone->SetDialect(m_dialect);
    clone->Connect(m_connectionString);
    return clone;
}

void TkvDSFactory::Reconnect() {
    if (!m_connection.isOpen()) m_connection.connect(kvodbc::odbcConnectionString(m_connectionString));
}

void TkvDSFactory::Disconnect() {
    m_connection.close();
}

// --- transactions: a counter per factory, joining an open transaction -----------------

void TkvDSFactory::BeginTransaction() {
    kvodbc::OdbcConnection& conn = Connection();
    if (m_counter == 0) m_doomed = false;
    if (!conn.inTransaction()) conn.beginTransaction();
    // Counted only after the begin has succeeded, so a failing begin leaves the level unchanged.
    ++m_counter;
}

void TkvDSFactory::CommitTransaction() {
    if (m_counter >= 2) {
        --m_counter;
        return;
    }
    kvodbc::OdbcConnection& conn = Connection();
    // Begin, Begin, Rollback, Commit ends here: the counter is 1 and the flag is set, so the outer
    // work is rolled back and the caller gets an exception. State is reset first, so the next
    // begin starts afresh.
    if (m_doomed) {
        m_counter = 0;
        m_doomed = false;
        if (conn.inTransaction()) conn.rollback();
        throw Exception(InnerRollbackMessage());
    }
    // A failing commit leaves the counter as it was.
    conn.commit();
    --m_counter;
}

void TkvDSFactory::RollbackTransaction() {
    if (m_counter <= 0) return; // nothing open: nothing to undo
    kvodbc::OdbcConnection& conn = Connection();
    if (--m_counter == 0) {
        m_doomed = false;
        if (conn.inTransaction()) conn.rollback();
        return;
    }
    // A further inner rollback only lowers the counter; the fresh transaction already exists.
    if (m_doomed) return;
    // An inner rollback undoes the whole transaction now; what the outer levels
    // still do runs in a fresh transaction that their commit will refuse.
    m_doomed = true;
    if (conn.inTransaction()) conn.rollback();
    conn.beginTransaction();
}

// --- scalar queries and statements -------------------------------------------------------

void TkvDSFactory::ReadFirstRow(const QString& SQL, const std::function<void(const QVariant*)>& ARead) {
    kvodbc::OdbcConnection& conn = Connection();
    QVariant first;
    // A missing row reaches ARead as nullptr, which keeps it apart from a row whose first value is
    // Null. The pointer is good only during the call.
    const bool hasRow = FetchFirstValue(conn.openCursor(SQL).get(), first);
    ARead(hasRow ? &first : nullptr);
}

void TkvDSFactory::ShowErrorMessage(const QString& AMessage) {
    if (ShowError) ShowError(AMessage);
}

void TkvDSFactory::RunStatement(const QString& SQL) {
    Connection().execute(SQL);
}

QDateTime TkvDSFactory::ToDateTime(const QVariant& AValue) {
    // Text that is not an ISO date gives an invalid QDateTime, not an exception.
    if (AValue.typeId() == QMetaType::QString)
        return QDateTime::fromString(AValue.toString().trimmed(), Qt::ISODateWithMs);
    return TkvDSFactoryBase::ToDateTime(AValue);
}

// --- catalogue ---------------------------------------------------------------------------

QString TkvDSFactory::GetKeyFields(const QString& TableName) {
    return Connection().primaryKeyColumns(TableName).join(QLatin1Char(';'));
}

void TkvDSFactory::GetTableNames(QStringList& List) {
    List.clear();
    List << Connection().tableNames();
}

QStringList TkvDSFactory::PrimaryKey(const QString& TableName) {
    // Lower case lets "Orders" and "ORDERS" share an entry. Empty results are kept too, and an
    // entry lasts until the next Connect.
    const QString key = TableName.toLower();
    auto it = m_primaryKeys.constFind(key);
    if (it != m_primaryKeys.constEnd()) return *it;
    const QStringList columns = Connection().primaryKeyColumns(TableName);
    m_primaryKeys.insert(key, columns);
    return columns;
}

// --- datasets --------------------------------------------------------------------------

kvdata::DataSet* TkvDSFactory::CreateDataSet(const QString& SQL, bool Editable, bool ClientSide) {
    auto* ds = new TkvDS(this);
    ds->CommandTimeout = 300;
    ds->ParamCheck = false;
    ds->SetLockType(Editable ? TkvDS::ltOptimistic : TkvDS::ltReadOnly);
    ds->CursorLocation = ClientSide ? TkvDS::clUseClient : TkvDS::clUseServer;
    ds->GetDS()->SetSQL(SQL);
    return ds;
}

void TkvDSFactory::AddDataSet(TkvDS* ADataSet) {
    // Listing a dataset twice would detach it twice in the destructor.
    if (!m_dataSets.contains(ADataSet)) m_dataSets.append(ADataSet);
}

void TkvDSFactory::RemoveDataSet(TkvDS* ADataSet) {
    m_dataSets.removeAll(ADataSet);
}

std::shared_ptr<IkvDSFactory> CreateADOFactory() {
    return std::make_shared<TkvDSFactory>();
}

} // namespace kv::ado
