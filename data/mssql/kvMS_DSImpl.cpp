/*
 * Opens, reads and writes the rows of a SQL Server dataset over its factory's connection. An open
 * settles the statement in doBeforeOpen, then RowSource opens a cursor and its Reader hands the
 * rows out, asking for longer windows as it goes. Posts go through Writer, which has the
 * platform's resolver turn a change into SQL and runs it on the same connection. Both sides use
 * the composer held by the extension, so a step that borrows it must leave it as found. Work that
 * needs the factory raises once DetachFactory has run.
 */
#include "data/mssql/kvMS_DSImpl.h"

#include "core/interfaces/kvCore_InterfacesSys.h"
#include "core/services/kvAppException.h"
#include "core/util/kvFormat.h"
#include "core/util/kvTypes.h"
#include "core/util/kvVariants.h"
#include "core/util/kvWaitCursor.h"
#include "data/mssql/kvMS_DEO.h"
#include "data/mssql/kvMS_DSFactory.h"
#include "data/mssql/kvSQLMonitor.h"
#include "data/sql/kvSelectParser.h"
#include "data/sql/kvSQL.h"
#include "platform/common/ScopeExit.h"
#include "platform/data/DataError.h"
#include "platform/data/SqlLiteral.h"
#include "platform/data/SqlResolver.h"
#include "platform/data/StatementExecutor.h"

#include <QElapsedTimer>
#include <QHash>

namespace kv {

namespace {

IkvDBSys* tracingService() {
    if (!HasDB()) return nullptr;
    IkvDBSys* s = Supports<IkvDBSys>(DB());
    return s && s->GetSQLTrace() ? s : nullptr;
}

// Holds a flag true for the length of a scope and drops it also when an exception leaves the
// scope. It resets to false, not to the earlier value, so guards on one flag must not be nested.
struct FlagGuard {
    explicit FlagGuard(bool& f) : flag(f) { flag = true; }
    ~FlagGuard() { flag = false; }
    bool& flag;
};

} // namespace

// --- rows on demand ---------------------------------------------------------------------

class TkvDS::RowSource : public kvdata::RowProvider {
public:
    explicit RowSource(TkvDS& ADataSet) : m_ds(ADataSet) {}
    // The count starts again with each open. The cursor is opened before the Reader is made,
    // because OpenCursor settles QuickOpen, which the Reader's constructor asks.
    std::unique_ptr<kvdata::RowReader> open() override {
        m_delivered = 0;
        std::unique_ptr<sqlclient::Cursor> cursor = m_ds.OpenCursor(m_ds.ExecutedSQL());
        // A window of the list is read only when it is the statement just sent.
        QString window = m_ds.Extension().Composer().WindowTemplate();
        // If the text sent differs in anything from the first window's statement, the template is
        // dropped and the Reader stays with this one cursor, since further windows would belong to
        // another query.
        if (TkvSQL::WindowStatement(window, TkvSQL::FirstWindowRows) != m_ds.ExecutedSQL()) window.clear();
        return std::make_unique<Reader>(m_ds, std::move(cursor), m_delivered, window);
    }
    bool loadMore(kvdata::DataSet&) override {
        // The composed statement asks for one row past the limit: the list is
        // complete when that row did not come.
        const int limit = m_ds.Extension().GetLoadLimit();
        // With a limit of 100 the statement asks for 101 rows: 101 delivered means more are
        // waiting, 100 or fewer means the list is done. A negative limit means no limit, so there
        // is nothing to load.
        if (limit < 0 || m_delivered <= limit) return false;
        return m_ds.Extension().LoadMoreForSearch();
    }

private:
    // Hands out the cursor's rows. A windowed list goes on past its window's end: the next
    // window, twice as long, is asked for and the rows already handed out are skipped.
    class Reader : public kvdata::RowReader {
    public:
        // A window size of 0 marks a whole list and keeps NextWindow from asking again. The
        // columns are taken once, from the first cursor, and stay in use for the later windows.
        // Without a cursor they are empty and fetch gives no row.
        Reader(TkvDS& ADataSet, std::unique_ptr<sqlclient::Cursor> ACursor, int& ADelivered,
               const QString& AWindow)
            : m_ds(ADataSet), m_cursor(std::move(ACursor)), m_delivered(ADelivered), m_window(AWindow),
              m_windowTop(AWindow.isEmpty() ? 0 : TkvSQL::FirstWindowRows) {
            if (!m_cursor) return;
            m_columns = m_cursor->columns();
            if (!m_ds.QuickOpen()) m_ds.CompleteColumns(m_columns);
        }
        ~Reader() override { close(); }
        const QVector<sqlclient::ColumnInfo>& columns() const override { return m_columns; }
        // A fetch without a row is not yet the end: NextWindow opens the following window and
        // places it after the rows already given, and the loop then fetches again into the same
        // row.
        bool fetch(kvdata::Row& row) override {
            do {
                if (!m_cursor) return false;
                if (m_ds.Factory().Guarded([&] { return m_cursor->fetch(row); })) return Delivered();
            } while (NextWindow());
            return false;
        }
        bool fetchesInto() const override { return m_cursor && m_cursor->fetchesInto(); }
        bool fetchInto(sqlclient::RowSink& ASink) override {
            do {
                if (!m_cursor) return false;
                if (m_ds.Factory().Guarded([&] { return m_cursor->fetchInto(ASink); })) return Delivered();
            } while (NextWindow());
            return false;
        }
        // Runs from the destructor and from NextWindow too, so it may come twice; the reset at the
        // end makes the second call do nothing. Errors go to HandleInternalException, as a
        // destructor could not let them pass up the stack.
        void close() override {
            if (!m_cursor) return;
            try {
                m_cursor->close();
            } catch (const sqlclient::SqlError& e) {
                // Unread rows of a dead link are gone anyway; its reads told the user.
                if (!e.connectionLost()) m_ds.HandleInternalException(e);
            } catch (const std::exception& e) {
                m_ds.HandleInternalException(e);
            }
            m_cursor.reset();
        }

    private:
        bool Delivered() {
            ++m_delivered;
            ++m_cursorRows;
            return true;
        }
        // False when the window that ended was the list's end (it gave fewer rows than asked).
        bool NextWindow() {
            // With a window of 100 that gave 100 rows, 200 are asked for, 100 are skipped and the
            // next fetch gives row 101. If that window ends after 150 rows, 150 is below 200 and
            // the list is over. The skip goes by count alone, so the statement must give its rows
            // in the same order each time.
            if (m_windowTop <= 0 || m_cursorRows < m_windowTop) return false;
            TkvWaitCursor hourglass;
            close();
            m_windowTop *= 2;
            m_cursor = m_ds.OpenCursor(TkvSQL::WindowStatement(m_window, m_windowTop));
            m_cursorRows = 0;
            if (!m_cursor) return false;
            QVector<QVariant> skipped;
            // Skipped rows raise m_cursorRows but not m_delivered. If the new window gives fewer
            // rows than were handed out, the two counts differ and the reading ends.
            while (m_cursorRows < m_delivered &&
                   m_ds.Factory().Guarded([&] { return m_cursor->fetch(skipped); }))
                ++m_cursorRows;
            return m_cursorRows == m_delivered;
        }

        TkvDS& m_ds;
        std::unique_ptr<sqlclient::Cursor> m_cursor;
        QVector<sqlclient::ColumnInfo> m_columns;
        // Refers to the count in RowSource, so loadMore can still read it after the Reader is
        // gone.
        int& m_delivered;
        const QString m_window; // the window statement's template; empty for a whole list
        int m_windowTop;        // the rows the cursor's window asked for
        int m_cursorRows = 0;   // the rows the cursor gave, the skipped ones included
    };
    TkvDS& m_ds;
    int m_delivered = 0; // rows the last reader handed out
};

// --- writes and the row refresh ------------------------------------------------------------

class TkvDS::Writer : public kvdata::Resolver, public kvdata::StatementExecutor {
public:
    explicit Writer(TkvDS& ADataSet)
        : m_ds(ADataSet),
          m_resolver(*this, [this](const QVariant& v, const kvdata::Field& f) { return Literal(v, f); }) {
        m_resolver.primaryKey = [this](const QString& table) { return PrimaryKey(table); };
        m_resolver.standIn = [this](const QVariant& v, const kvdata::Field& f, QString& AStandIn,
                                    QVariant& ABound) { return StandIn(v, f, AStandIn, ABound); };
        // The embedded engine binds a text only when every literal in it is a stand-in.
        m_resolver.mixesLiterals = false;
    }

    void apply(const kvdata::RowChange& change) override { m_resolver.apply(change); }
    // The record's own table: the first of the statement's FROM.
    void SetFirstTable(const QString& ATable) {
        m_resolver.setTableOrder(ATable.isEmpty() ? QStringList() : QStringList{ATable});
    }

    // With a known key field the row is read through the composed statement, restricted to that
    // key. A delete, or a statement without a key, is left to the resolver.
    bool refreshRow(const kvdata::RowChange& change, kvdata::Row& row) override {
        const QString key = m_ds.Extension().Composer().GetKeyFieldName();
        if (key.isEmpty() || change.kind == kvdata::RowChange::Kind::Delete)
            return m_resolver.refreshRow(change, row);
        return m_ds.ReadRowByKey(key, row);
    }

    void execute(const QString& sql) override {
        TkvDSFactory& f = m_ds.Factory();
        sqlclient::Connection& conn = f.Connection();
        f.RunReported(sql, [&] { conn.execute(sql); });
    }

    QVector<kvdata::Row> select(const QString& sql) override {
        TkvDSFactory& f = m_ds.Factory();
        sqlclient::Connection& conn = f.Connection();
        QVector<kvdata::Row> rows;
        f.RunReported(sql, [&] {
            const sqlclient::BatchResult r = conn.execute(sql);
            if (!r.resultSets.isEmpty()) rows = r.resultSets.first().rows;
        });
        return rows;
    }

    // Values are bound where the connection can (a post sends one text for all its rows), unless
    // the SQL trace is on: it shows each statement with its values written in.
    bool bindsValues() const override {
        // Looks at m_factory itself, not through Factory(), so a detached dataset gets a plain no
        // here instead of an exception.
        return SQLMonitors::IsEmpty() && m_ds.m_factory && m_ds.m_factory->Connection().bindsLiteralValues();
    }

    void execute(const QString& sql, const QVector<QVariant>& values) override {
        TkvDSFactory& f = m_ds.Factory();
        sqlclient::Connection& conn = f.Connection();
        f.RunReported(sql, [&] { conn.executeWithValues(sql, values); });
    }

    QVector<kvdata::Row> select(const QString& sql, const QVector<QVariant>& values) override {
        TkvDSFactory& f = m_ds.Factory();
        sqlclient::Connection& conn = f.Connection();
        QVector<kvdata::Row> rows;
        f.RunReported(sql, [&] {
            const sqlclient::BatchResult r = conn.executeWithValues(sql, values);
            if (!r.resultSets.isEmpty()) rows = r.resultSets.first().rows;
        });
        return rows;
    }

    // The cache key is lower case, so Orders and ORDERS share an entry. A key list such as
    // "OrderId;LineNo" is split into two names, and a table without a key is cached as an empty
    // list and not asked for again.
    QStringList PrimaryKey(const QString& table) {
        // Cached per dataset: the catalogue is asked once per base table.
        auto it = m_keys.find(table.toLower());
        if (it == m_keys.end())
            it = m_keys.insert(table.toLower(), m_ds.Factory().GetKeyFields(table).split(QLatin1Char(';'),
                                                                                         Qt::SkipEmptyParts));
        return *it;
    }

private:
    QString Literal(const QVariant& v, const kvdata::Field& field) {
        // Binary values have no literal of the dialect routines.
        if (field.dataType() == kvdata::FieldType::Blob || field.dataType() == kvdata::FieldType::Graphic)
            return kvdata::defaultSqlLiteral(v, field);
        return m_ds.Factory().FieldValueToSQL(v, field.dataType());
    }

    // The stand-in of a value and the value bound in its place, of the kind its literal would have
    // been: text, a whole number, a float; a date as the text of its literal. Currency and
    // decimal values, binary values and values of another kind than the field's are written as
    // literals (their checks and exact forms stay the dialect's).
    bool StandIn(const QVariant& v, const kvdata::Field& field, QString& AStandIn, QVariant& ABound) {
        using kvdata::FieldType;
        if (VarIsClear(v)) return false;
        const int type = v.typeId();
        const bool whole = type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::UInt ||
                           type == QMetaType::Short || type == QMetaType::UShort;
        switch (field.dataType()) {
        case FieldType::String:
        case FieldType::WideString:
        case FieldType::Guid:
        case FieldType::Memo:
            AStandIn = QStringLiteral("''");
            ABound = VarToStr(v);
            return true;
        case FieldType::Integer:
        case FieldType::SmallInt:
        case FieldType::LargeInt: {
            if (!whole) return false;
            const qint64 n = v.toLongLong();
            AStandIn = n >= INT_MIN && n <= INT_MAX ? QStringLiteral("0") : QStringLiteral("2147483648");
            ABound = n;
            return true;
        }
        case FieldType::Boolean:
            AStandIn = QStringLiteral("0");
            ABound = qint64(VarToBoolDef(v, false) ? 1 : 0);
            return true;
        case FieldType::Float:
            if (!whole && type != QMetaType::Double && type != QMetaType::Float) return false;
            // The exponent makes it a float for SQL Server; 0.0 would be read as a decimal.
            AStandIn = QStringLiteral("0E0");
            ABound = v.toDouble();
            return true;
        case FieldType::Date:
        case FieldType::Time:
        case FieldType::DateTime: {
            const QString literal = Literal(v, field);
            // Only a literal that is one plain quoted text can be bound: '20240131' has its two
            // quotes at the ends, and mid(1, 8) gives 20240131. A lone quote, an inner quote or a
            // function call around the text fails the test, and the literal is written as it is.
            if (literal.size() < 2 || !literal.startsWith(u'\'') || !literal.endsWith(u'\'') ||
                literal.count(u'\'') != 2)
                return false;
            AStandIn = QStringLiteral("''");
            ABound = literal.mid(1, literal.size() - 2);
            return true;
        }
        default:
            return false;
        }
    }

    TkvDS& m_ds;
    kvdata::SqlResolver m_resolver;
    QHash<QString, QStringList> m_keys;
};

// --- the dataset ----------------------------------------------------------------------------

TkvDS::TkvDS(TkvDSFactory* AFactory, bool AEditable, bool AClientSide)
    : m_factory(AFactory), m_clientSide(AClientSide), m_statementList(std::make_unique<TkvStatementList>()) {
    m_extension = std::make_unique<TkvDEO>(AFactory, this);
    setProvider(std::make_shared<RowSource>(*this));
    m_writer = std::make_shared<Writer>(*this);
    setResolver(m_writer);
    setReadOnly(!AEditable);
    // Factory() is asked at each post, not here, so a post on a detached dataset raises. The body
    // has no result, so the inner function returns true and a failure shows only as an exception.
    postTransaction = [this](const std::function<void()>& body) {
        Factory().RunInTransaction([&] {
            body();
            return true;
        });
    };
}

TkvDS::~TkvDS() {
    // The base closes without events: the owner is going away.
    if (m_factory) m_factory->RemoveDataSet(this);
}

IkvDS* TkvDS::GetDS() {
    return m_extension.get();
}

TkvDSFactory& TkvDS::Factory() {
    if (!m_factory)
        throw kvdata::DataSetError(Format(QStringLiteral("%s: the database connection is gone."), {name}));
    return *m_factory;
}

void TkvDS::DetachFactory() {
    // The factory is going away: nobody up the stack can take an error of the close.
    try {
        // The close comes before the pointers are cleared, so that handlers it fires can still
        // reach the factory.
        close();
    } catch (const std::exception& e) {
        HandleInternalException(e);
    }
    m_factory = nullptr;
    m_extension->DetachFactory();
}

void TkvDS::RunStatementList(sqlclient::Connection& AConnection) {
    if (m_statementList->Count() == 0) return;
    TkvDSFactory& f = Factory();
    const QString forFields =
        m_extension->Composer().GetEmptyResult() ? QStringLiteral("1") : QStringLiteral("0");
    // Each statement is copied, so the replacement leaves the placeholder in the list for the next
    // run, which may need the other value.
    for (QString statement : m_statementList->Items()) {
        statement.replace(QStringLiteral("#ForFields#"), forFields, Qt::CaseInsensitive);
        f.NoteStatement(statement);
        try {
            f.Guarded([&] { AConnection.execute(statement); });
        } catch (const std::exception& e) {
            kvp::RethrowIfAbort(e);
            const QString message = QString::fromUtf8(e.what());
            f.ReportStatement(statement, message, true);
            throw kvdata::DataSetError(name.isEmpty() ? message : name + QStringLiteral(": ") + message);
        }
        f.ReportStatement(statement, QStringLiteral("OK."), false);
    }
}

std::unique_ptr<sqlclient::Cursor> TkvDS::OpenCursor(const QString& ASQL) {
    TkvDSFactory& f = Factory();
    m_quickOpen = !m_extension->Composer().GetEmptyResult() && !m_extension->QuickOpenDisabled();
    IkvDBSys* trace = tracingService();
    if (trace) trace->LogSQL(QStringLiteral(">>>"), QString());
    QElapsedTimer timer;
    // Started before the connection is fetched and the statement list runs, so the reported time
    // covers them too, not the cursor alone. 1234 ms shows in the trace as 1.234.
    timer.start();
    sqlclient::Connection& conn = f.Connection();
    RunStatementList(conn);
    std::unique_ptr<sqlclient::Cursor> cursor;
    try {
        cursor = f.OpenCursor(ASQL);
    } catch (const std::exception& e) {
        kvp::RethrowIfAbort(e);
        f.ReportStatement(ASQL, QString::fromUtf8(e.what()), true);
        throw;
    }
    f.ReportStatement(ASQL, QStringLiteral("OK."), false, timer.elapsed());
    if (trace)
        trace->LogSQL(Format(QStringLiteral("<<< Total duration: %s"),
                             {Format(QStringLiteral("%.3f"), {double(timer.elapsed()) / 1000.0})}),
                      QString());
    return cursor;
}

void TkvDS::CompleteColumns(QVector<sqlclient::ColumnInfo>& AColumns) {
    // The client may lose the key marks of columns read through a derived table.
    for (sqlclient::ColumnInfo& c : AColumns) {
        // An expression has no base column and keeps the mark it came with; for the others the
        // catalogue's answer replaces the client's in both directions.
        if (c.baseTable.isEmpty() || c.baseColumn.isEmpty()) continue;
        const QStringList keys = m_writer->PrimaryKey(c.baseTable);
        c.isKey = keys.contains(c.baseColumn, Qt::CaseInsensitive);
    }
}

void TkvDS::HandleInternalException(const std::exception& E) {
    HandleApplicationException(E);
}

void TkvDS::ExecuteStatement() {
    TkvDSFactory& f = Factory();
    sqlclient::Connection& conn = f.Connection();
    RunStatementList(conn);
    f.RunReported(m_executedSQL, [&] { conn.execute(m_executedSQL); });
}

// Borrows the composer to build a statement for the current key value and runs it on a cursor of
// its own, apart from the one that feeds the list.
bool TkvDS::ReadRowByKey(const QString& AKeyField, kvdata::Row& ARow) {
    TkvSQL& sql = m_extension->Composer();
    const bool rebuild = sql.GetRebuildNeeded();
    QString statement;
    const QVariant keyValue = fieldByName(AKeyField).value();
    {
        // Runs also when composing throws, so the filter cannot stay behind and shrink the next
        // open to one row. The rebuild mark is put back last, so it ends as it was found whatever
        // the filter calls did to it.
        kvp::ScopeExit restoreFilter([&] {
            sql.SetKeyValueFilter(Null());
            sql.SetRebuildNeeded(rebuild);
        });
        sql.SetKeyValueFilter(keyValue);
        statement = sql.PutParams(sql.ComposeSQL());
    }

    TkvDSFactory& f = Factory();
    sqlclient::Connection& conn = f.Connection();
    RunStatementList(conn);
    std::unique_ptr<sqlclient::Cursor> cursor = f.OpenCursor(statement);
    f.ReportStatement(statement, QStringLiteral("OK."), false);
    if (!cursor) return false;
    QVector<QVariant> row;
    const bool found = f.Guarded([&] { return cursor->fetch(row); });
    cursor->close();
    if (found) ARow = row;
    return found;
}

bool TkvDS::Locate(const QString& AKeyFields, const QVariantList& AValues, kvdata::LocateOptions AOptions) {
    return m_extension->LocateLoadingMore(AKeyFields, AValues, AOptions);
}

void TkvDS::RunAfterScroll() {
    // A handler that moves to another record comes back here with m_inScroll set and is turned
    // away; a scroll skipped for one of these reasons is not made up for later in this method.
    if (m_extension->GetEventsLocked() || m_inScroll || isPosting()) return;
    FlagGuard scrolling(m_inScroll);
    m_extension->Fire(TkvDEO::hAfterScrollEarly);
    DataSet::doAfterScroll();
    m_extension->Fire(TkvDEO::hAfterScrollLate);
}

// --- events ------------------------------------------------------------------------------

void TkvDS::doBeforeOpen() {
    TkvDEO& ext = *m_extension;
    ext.Fire(TkvDEO::hBeforeActivate);
    TkvSQL& sql = ext.Composer();
    if (ext.DropLimitAtOpen()) {
        ext.SetLoadLimit(-1);
        ext.ClearDropLimitAtOpen();
        sql.SetRebuildNeeded(true);
    }
    ext.PrepareLinkedOpen();
    if (sql.GetRebuildNeeded()) sql.Apply();
    m_writer->SetFirstTable(FirstTableOfFrom(sql.GetStatement()));
    // Bookmarks survive a reopen by the key the composer knows.
    setKeyFields(sql.GetKeyFieldName());
    ext.Fire(TkvDEO::hBeforeOpenEarly);
    DataSet::doBeforeOpen();
    ext.Fire(TkvDEO::hBeforeOpenLate);
}

// The rows are read before the handlers run, so on a client-side dataset the handlers can count on
// the whole result.
void TkvDS::doAfterOpen() {
    // A client-side dataset holds its whole result.
    if (m_clientSide) fetchAll();
    m_extension->Fire(TkvDEO::hAfterOpenEarly);
    DataSet::doAfterOpen();
    m_extension->Fire(TkvDEO::hAfterOpenLate);
}

// BeforePost, for example, gives doBeforePost, which fires hBeforePostEarly, calls the base and
// fires hBeforePostLate. An exception from the early handler keeps the base and the late one from
// running.
#define KV_DS_WRAPPED_EVENT(Event)                                                                           \
    void TkvDS::do##Event() {                                                                                \
        m_extension->Fire(TkvDEO::h##Event##Early);                                                          \
        DataSet::do##Event();                                                                                \
        m_extension->Fire(TkvDEO::h##Event##Late);                                                           \
    }
KV_DS_WRAPPED_EVENT(BeforeClose)
KV_DS_WRAPPED_EVENT(AfterClose)
KV_DS_WRAPPED_EVENT(BeforeInsert)
KV_DS_WRAPPED_EVENT(AfterInsert)
KV_DS_WRAPPED_EVENT(BeforePost)
KV_DS_WRAPPED_EVENT(AfterPost)
KV_DS_WRAPPED_EVENT(BeforeDelete)
KV_DS_WRAPPED_EVENT(AfterDelete)
KV_DS_WRAPPED_EVENT(AfterCancel)
#undef KV_DS_WRAPPED_EVENT

void TkvDS::doAfterScroll() {
    RunAfterScroll();
}

// While key values are being entered the fields hold search values, not a record's, so the
// extension is not told.
void TkvDS::doFieldChange(kvdata::Field& AField) {
    if (state() != kvdata::DataSetState::SetKey) m_extension->FireFieldChange(&AField);
}

} // namespace kv
