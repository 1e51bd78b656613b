// The ADO dataset: rows from the factory's ODBC connection, the Early/Late
// event wrappers, posts inside the factory's transaction, the statement list.
#include "data/ado/kvADO_DSImpl.h"

#include "core/interfaces/kvCore_InterfacesSys.h"
#include "core/services/kvAppException.h"
#include "data/ado/kvADO_DSFactory.h"
#include "data/ado/kvADO_Statements.h"
#include "data/sql/kvSelectParser.h"
#include "data/sql/kvSQL.h"
#include "platform/common/ScopeExit.h"
#include "platform/data/SqlLiteral.h"
#include "platform/data/SqlResolver.h"
#include "platform/data/StatementExecutor.h"
#include "platform/data/VectorRowProvider.h"

#include <QElapsedTimer>

namespace kv::ado {

namespace {

// Returns the database service only while its SQL trace is on, so a caller tests one pointer to
// know whether to log. DB() is not asked when HasDB() says there is none.
IkvDBSys* traceTarget() {
    if (!HasDB()) return nullptr;
    IkvDBSys* s = Supports<IkvDBSys>(DB());
    return s && s->GetSQLTrace() ? s : nullptr;
}

// Every open reads the whole result (the client cursor of this back end); the
// statement list runs first, and the open is timed for the SQL trace. A longer
// list of an incremental load is asked of ALoadMore with the rows of this one.
class AdoRowProvider : public kvdata::RowProvider {
public:
    AdoRowProvider(std::function<sqlclient::BatchResult()> ARun, std::function<bool(int ARows)> ALoadMore)
        : m_run(std::move(ARun)), m_loadMore(std::move(ALoadMore)) {}
    // Passes on the row count of the last successful open, which m_rows still holds.
    bool loadMore(kvdata::DataSet&) override { return m_loadMore(int(m_rows.rows.size())); }
    // m_run throws before m_rows is touched, so a failed open writes no closing trace line and
    // leaves the rows of the open before it in place. A run of 250 ms is logged as "<<< Total
    // duration: 0.250".
    std::unique_ptr<kvdata::RowReader> open() override {
        IkvDBSys* trace = traceTarget();
        if (trace) trace->LogSQL(QStringLiteral(">>>"), QString());
        QElapsedTimer timer;
        timer.start();
        sqlclient::BatchResult result = m_run();
        if (trace)
            trace->LogSQL(
                QStringLiteral("<<< Total duration: %1").arg(double(timer.elapsed()) / 1000.0, 0, 'f', 3),
                QString());
        // Starts from an empty provider, so a statement that returns no result set opens with no
        // columns and no rows instead of those of the previous open. Only the first result set is
        // used.
        m_rows = kvdata::VectorRowProvider();
        if (!result.resultSets.isEmpty()) {
            m_rows.columns = std::move(result.resultSets.first().columns);
            m_rows.rows = std::move(result.resultSets.first().rows);
        }
        return m_rows.open();
    }

private:
    std::function<sqlclient::BatchResult()> m_run;
    std::function<bool(int)> m_loadMore;
    kvdata::VectorRowProvider m_rows;
};

// The resolver's statements go to the dataset's connection, inside the post's transaction.
class AdoExecutor : public kvdata::StatementExecutor {
public:
    // The connection is fetched through the function for each statement and not stored, so a
    // dataset whose factory is gone raises its error here instead of using a dead reference.
    explicit AdoExecutor(std::function<kvodbc::OdbcConnection&()> AConnection)
        : m_connection(std::move(AConnection)) {}
    void execute(const QString& sql) override {
        kvodbc::OdbcConnection& conn = m_connection();
        // A conditional statement is taken apart and decided here: its query runs first, then the
        // one branch that applies. Anything else goes to the connection unchanged.
        const std::optional<TkvConditionalStatement> split = SplitConditionalStatement(sql);
        if (!split) {
            conn.execute(sql);
            return;
        }
        const sqlclient::BatchResult test = conn.execute(split->Query);
        const bool rows = !test.resultSets.isEmpty() && !test.resultSets.first().rows.isEmpty();
        // The branch depends on whether the presence of rows matches WhenRows. With WhenRows false
        // and a query that returns nothing, both sides are false and equal, so Then runs; with one
        // row returned, Else runs. An empty branch means there is nothing to do.
        const QString& branch = rows == split->WhenRows ? split->Then : split->Else;
        if (!branch.isEmpty()) conn.execute(branch);
    }
    QVector<kvdata::Row> select(const QString& sql) override {
        sqlclient::BatchResult r = m_connection().execute(sql);
        return r.resultSets.isEmpty() ? QVector<kvdata::Row>() : r.resultSets.first().rows;
    }

private:
    std::function<kvodbc::OdbcConnection&()> m_connection;
};

} // namespace

TkvDS::TkvDS(TkvDSFactory* AFactory)
    : m_factory(AFactory), m_statementList(std::make_unique<TkvStatementList>()) {
    m_deo = std::make_shared<TkvDEO>(AFactory, this);
    if (m_factory) m_factory->AddDataSet(this);
    // The provider gets two callbacks: the first supplies the rows of an open, the second decides
    // whether a longer list must be loaded.
    setProvider(std::make_shared<AdoRowProvider>(
        [this] {
            // Set only while OpenRecordset is running. The given rows then stand in for the
            // server's, and neither the statement list nor CommandText is sent.
            if (m_loaded) {
                sqlclient::BatchResult loaded;
                loaded.resultSets.append(*m_loaded);
                return loaded;
            }
            RunStatementList();
            return Connection().execute(CommandText);
        },
        [this](int ARows) {
            // The composed statement asks for one row past the limit: the list is
            // complete when that row did not come.
            const int limit = m_deo->GetLoadLimit();
            // With a limit of 100, 101 rows mean there is more to load, while 100 or fewer mean
            // the list is complete. A negative limit stands for no limit, so nothing more is asked
            // for.
            return limit >= 0 && ARows > limit && m_deo->LoadMoreForSearch();
        }));
    auto executor =
        std::make_shared<AdoExecutor>([this]() -> kvodbc::OdbcConnection& { return Connection(); });
    auto resolver = std::make_shared<kvdata::SqlResolver>(
        *executor, [this](const QVariant& AValue, const kvdata::Field& AField) {
            // Blob and graphic values take the general literal form; values of other types are
            // written by the factory in the dialect of its connection.
            const kvdata::FieldType t = AField.dataType();
            if (t == kvdata::FieldType::Blob || t == kvdata::FieldType::Graphic)
                return kvdata::defaultSqlLiteral(AValue, AField);
            if (!m_factory) throw Exception(QStringLiteral("Unsupported IkvDS typecast."));
            return m_factory->FieldValueToSQL(AValue, t);
        });
    resolver->primaryKey = [this](const QString& ATable) {
        return m_factory ? m_factory->PrimaryKey(ATable) : QStringList();
    };
    // The resolver holds the executor by reference: both live as long as the dataset.
    m_executor = executor;
    setResolver(resolver);
    // Posts run through WrapPost, so the statements the resolver sends for one post share a
    // transaction of the factory.
    postTransaction = [this](const std::function<void()>& ABody) { WrapPost(ABody); };
    SetLockType(ltReadOnly);
}

// The factory keeps plain pointers to its datasets, so this one must take itself off the list.
// After DetachFactory m_factory is null and there is no list to leave.
TkvDS::~TkvDS() {
    if (m_factory) m_factory->RemoveDataSet(this);
    m_statementList.reset();
    m_deo.reset();
}

IkvDS* TkvDS::GetDS() {
    return m_deo.get();
}

// The lock type also drives the read-only flag of the base dataset: only ltOptimistic lets records
// be edited.
void TkvDS::SetLockType(TLockType AValue) {
    m_lockType = AValue;
    setReadOnly(AValue == ltReadOnly);
}

void TkvDS::DetachFactory() {
    // Runs while the factory is destroyed: an error of the close has no caller.
    try {
        // Closes while m_factory is still set, because the close events may still reach the
        // factory. Only afterwards do the dataset and its extension drop their pointers.
        close();
    } catch (const std::exception& e) {
        HandleApplicationException(e);
    }
    m_factory = nullptr;
    m_deo->FactoryGone();
}

// The rows serve this one open. They are dropped on leaving even if the open throws, so the next
// open reads from the server again.
void TkvDS::OpenRecordset(sqlclient::ResultSet ARows) {
    close();
    m_loaded = std::move(ARows);
    kvp::ScopeExit dropRows([&] { m_loaded.reset(); });
    open();
}

kvodbc::OdbcConnection& TkvDS::Connection() {
    if (!m_factory) throw Exception(QStringLiteral("Unsupported IkvDS typecast."));
    return m_factory->Connection();
}

void TkvDS::RunStatementList() {
    const QString forFields = m_deo->Composer()->GetEmptyResult() ? QStringLiteral("1") : QStringLiteral("0");
    // The loop variable is a copy: the stored statement keeps its placeholder, and the next run
    // can fill in a different value.
    for (QString statement : m_statementList->Items()) {
        statement.replace(QStringLiteral("#ForFields#"), forFields, Qt::CaseInsensitive);
        try {
            Connection().execute(statement);
        } catch (const sqlclient::SqlError& e) {
            // The dataset's name goes in front of the server's text, as in "Orders: message",
            // since the failing statement is not the one the dataset itself shows.
            throw Exception(name.isEmpty() ? e.message() : name + QStringLiteral(": ") + e.message());
        }
    }
}

bool TkvDS::Locate(const QString& AKeyFields, const QVariantList& AValues, kvdata::LocateOptions AOptions) {
    return m_deo->LocateLoadingMore(AKeyFields, AValues, AOptions);
}

// Goes straight to the connection and not through the row provider, so no trace lines are written
// and the open and close events do not fire.
void TkvDS::Execute() {
    RunStatementList();
    Connection().execute(CommandText);
}

void TkvDS::WrapPost(const std::function<void()>& ABody) {
    if (!m_factory) throw Exception(QStringLiteral("Unsupported IkvDS typecast."));
    // An exception from ABody leaves the callback before it can return true.
    m_factory->RunInTransaction([&] {
        ABody();
        return true;
    });
}

// --- events: Early, the standard event, Late ---------------------------------------------

void TkvDS::doBeforeOpen() {
    // Must come first: it applies a pending rebuild, so the statement read below and the
    // CommandText sent by the open are up to date.
    m_deo->PrepareOpen();
    // The record's own table for the resolver: the first of the statement's FROM.
    if (auto* writer = dynamic_cast<kvdata::SqlResolver*>(resolver())) {
        const QString first = FirstTableOfFrom(m_deo->Composer()->GetStatement());
        writer->setTableOrder(first.isEmpty() ? QStringList() : QStringList{first});
    }
    m_deo->Fire(TkvDEO::hBeforeOpenEarly);
    DataSet::doBeforeOpen();
    m_deo->Fire(TkvDEO::hBeforeOpenLate);
}

// Builds an override that fires the Early event, runs the standard one, then fires the Late event.
// KV_ADO_WRAP(doAfterOpen, AfterOpen) gives hAfterOpenEarly, DataSet::doAfterOpen and
// hAfterOpenLate, so TkvDEO must declare both names for each event listed. BeforeOpen and
// AfterScroll are written out by hand, as they need further steps.
#define KV_ADO_WRAP(Method, Event)                                                                           \
    void TkvDS::Method() {                                                                                   \
        m_deo->Fire(TkvDEO::h##Event##Early);                                                                \
        DataSet::Method();                                                                                   \
        m_deo->Fire(TkvDEO::h##Event##Late);                                                                 \
    }
KV_ADO_WRAP(doAfterOpen, AfterOpen)
KV_ADO_WRAP(doBeforeClose, BeforeClose)
KV_ADO_WRAP(doAfterClose, AfterClose)
KV_ADO_WRAP(doBeforeInsert, BeforeInsert)
KV_ADO_WRAP(doAfterInsert, AfterInsert)
KV_ADO_WRAP(doBeforePost, BeforePost)
KV_ADO_WRAP(doAfterPost, AfterPost)
KV_ADO_WRAP(doBeforeDelete, BeforeDelete)
KV_ADO_WRAP(doAfterDelete, AfterDelete)
KV_ADO_WRAP(doAfterCancel, AfterCancel)
#undef KV_ADO_WRAP

void TkvDS::doAfterScroll() {
    // A scroll is ignored while events are locked, while a post is running, and when a scroll
    // handler itself moves the record, which would otherwise call this method again without end.
    if (m_deo->GetEventsLocked() || m_inScroll || isPosting()) return;
    m_inScroll = true;
    // Clears the flag even if a handler throws; left set, it would silence the scroll events of
    // this dataset for good.
    kvp::ScopeExit endScroll([&] { m_inScroll = false; });
    m_deo->Fire(TkvDEO::hAfterScrollEarly);
    DataSet::doAfterScroll();
    m_deo->Fire(TkvDEO::hAfterScrollLate);
}

// The change goes to the extension alone; the base method is not called.
void TkvDS::doFieldChange(kvdata::Field& AField) {
    m_deo->FireFieldChange(&AField);
}

} // namespace kv::ado
