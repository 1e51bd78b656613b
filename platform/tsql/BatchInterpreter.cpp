/*
 * Walks the statement tree of a compiled batch and runs it against SQLite. run() takes the
 * top-level statements in order; each passes through executeChecked(), which places errors, to
 * execute(), which branches on the statement kind and comes back for nested lists, branches and
 * loop bodies. A Flow value carries BREAK, CONTINUE and RETURN up the same path. Translated
 * queries are borrowed with acquire(), bound from current values, stepped and handed back with
 * release(). A streaming caller uses openStream(), closeStream() and runStatement() in place of
 * run(), and calls finish() last, because deferred errors are thrown there.
 */
#include "platform/tsql/BatchInterpreter.h"
#include "platform/common/ScopeExit.h"
#include "platform/tsql/BatchCompiler.h"
#include "platform/tsql/ConnectionHooks.h"
#include "platform/tsql/DateMath.h"
#include "platform/tsql/DateSettings.h"
#include "platform/tsql/DdlExecutor.h"
#include "platform/tsql/Decimal.h"
#include "platform/tsql/EngineErrors.h"
#include "platform/tsql/EngineSession.h"
#include "platform/tsql/PlanHints.h"
#include "platform/tsql/RaisedError.h"
#include "platform/tsql/ResultReader.h"
#include "platform/tsql/Runtime.h"
#include "platform/tsql/SqliteStatement.h"
#include "platform/tsql/TransactionState.h"
#include "platform/tsql/Translator.h"
#include "platform/tsql/ValueErrors.h"
#include <cmath>
#include <QDateTime>
#include <sqlite3.h>
#include <string>

namespace tsql {

using namespace ast;
using sqlclient::BatchResult;

namespace {

[[noreturn]] void raise(const ValueFault& f) {
    throw makeError(f.number, f.message);
}

std::string utf8(const QString& s) {
    return s.toStdString();
}

// A bigint needs no test because a qint64 cannot hold a value outside its range. A type name not
// listed here is held to the 32-bit range of int.
bool integerInRange(qint64 n, const QString& type) {
    if (type == u"tinyint") return n >= 0 && n <= 255;
    if (type == u"smallint") return n >= -32768 && n <= 32767;
    if (type == u"bigint") return true;
    return n >= INT32_MIN && n <= INT32_MAX;
}

} // namespace

// Tries the unambiguous forms first and falls back on `order` only when normalizeDateText() gives
// nothing. Blank text becomes the base date; text that neither parser accepts raises a conversion
// error, so a caller never gets an empty string back.
QString storedDateText(const QString& text, const QString& type, const char* order) {
    if (text.trimmed().isEmpty()) return QStringLiteral("1900-01-01 00:00:00.000"); // as the server reads ''
    QString n = normalizeDateText(text);
    if (n.isEmpty()) { // "a/b/c" in the session's SET DATEFORMAT order
        const QByteArray latin = text.toLatin1();
        datemath::DateParts p;
        bool outOfRange = false;
        if (datemath::parseOrderedDate(latin.constData(), int(latin.size()), order, p, &outOfRange)) {
            char buf[24];
            // formatStored() is an argument of the call, so it has filled buf by the time
            // fromLatin1() reads it; its result is used as the length.
            n = QString::fromLatin1(buf, datemath::formatStored(p, buf));
        } else if (outOfRange && (type == u"datetime" || type == u"smalldatetime")) {
            raise(fault::dateOutOfRange(type.toStdString()));
        }
    }
    if (!n.isEmpty()) {
        // A plain string comparison is enough because the stored form starts with a four-digit
        // year: "1752-12-31" sorts below "1753", while "1753-01-01" sorts above it, being longer
        // than the prefix it shares.
        if (type == u"datetime" && n < u"1753") raise(fault::dateOutOfRange("datetime")); // its first year
        return n;
    }
    const QByteArray name = type.toLatin1();
    raise(fault::badDate(utf8(text), std::string_view(name.constData(), size_t(name.size()))));
}

// Brings a value into the form its SQL type has in a variable, or raises the conversion or
// overflow error. NULL passes for every type, and a value of unknown kind is returned as it came.
QVariant toStoredValue(const QVariant& v, const SqlType& t) {
    if (isNull(v)) return nullValue();
    const bool isText = v.typeId() == QMetaType::QString;
    switch (t.kind) {
    case TypeKind::Bit:
        if (isText) {
            const QString s = v.toString().trimmed();
            if (s.compare(u"true", Qt::CaseInsensitive) == 0) return QVariant(qint64(1));
            if (s.compare(u"false", Qt::CaseInsensitive) == 0) return QVariant(qint64(0));
            bool ok = false;
            const double d = s.toDouble(&ok);
            if (!ok) raise(fault::textToNumber(utf8(v.toString()), "bit"));
            // Any number other than zero becomes 1, so '2' and '0.5' both store 1. Text that is
            // neither true, false nor a number is a conversion error.
            return QVariant(qint64(d != 0));
        }
        return QVariant(qint64(v.toDouble() != 0));
    case TypeKind::Int:
    case TypeKind::BigInt: {
        const QByteArray name = t.name.toLatin1();
        const std::string_view type(name.constData(), size_t(name.size()));
        qint64 n = 0;
        if (isText) {
            bool ok = false;
            // Text must be a whole number here: '12.5' is a conversion error, while the double
            // 12.5 in the next branch is cut to 12.
            n = v.toString().trimmed().toLongLong(&ok);
            if (!ok) raise(fault::textToNumber(utf8(v.toString()), type));
        } else if (v.typeId() == QMetaType::Double) {
            const double d = std::trunc(v.toDouble());
            // Tested before the cast, since converting a double outside the 64-bit range is
            // undefined in C++. The bound lies just under 2^63, and the negated comparison also
            // catches NaN, which compares false with everything.
            if (!(std::fabs(d) < 9.2e18)) raise(fault::overflow("expression", type));
            n = qint64(d);
        } else {
            n = v.toLongLong();
        }
        if (!integerInRange(n, t.name)) raise(fault::overflow("expression", type));
        return QVariant(n);
    }
    case TypeKind::Float: {
        const QByteArray name = t.name.toLatin1();
        const std::string_view type(name.constData(), size_t(name.size()));
        bool ok = true;
        const double d = isText ? v.toString().trimmed().toDouble(&ok) : v.toDouble();
        if (!ok) raise(fault::textToNumber(utf8(v.toString()), type));
        if (!t.isExact()) return QVariant(d);
        // Rounding comes before the range test because it can push a value over the limit. For
        // decimal(5,2) the limit is 10^3 = 1000: 999.994 becomes 999.99 and fits, but 999.996
        // becomes 1000.00 and overflows.
        const double r = dec::round(d, t.scale); // money, decimal(p,s)
        const double limit = t.name == u"money"        ? 922337203685477.5807
                             : t.name == u"smallmoney" ? 214748.3647
                                                       : std::pow(10.0, t.precision - t.scale);
        // The money limits are themselves the largest valid amounts, so only values beyond them
        // fail; the power of ten for a decimal is the first value that no longer fits, so equality
        // fails too.
        if (t.isMoney() ? std::fabs(r) > limit : std::fabs(r) >= limit)
            raise(fault::overflow(isText ? "varchar" : "numeric", t.isMoney() ? type : "numeric"));
        return QVariant(r);
    }
    case TypeKind::DateTime: {
        if (v.typeId() == QMetaType::QDateTime) return QVariant(toStoredDate(v.toDateTime()));
        if (isText) return QVariant(storedDateText(v.toString(), t.name));
        // A number counts days from 1 January 1900, with the time of day in its fraction: 1.5
        // gives noon on 2 January 1900.
        const QDateTime base(QDate(1900, 1, 1), QTime(0, 0));
        return QVariant(toStoredDate(base.addMSecs(qint64(v.toDouble() * 86400000.0))));
    }
    case TypeKind::Text: {
        QString text;
        if (v.typeId() == QMetaType::QDateTime)
            text = toStoredDate(v.toDateTime());
        else if (v.typeId() == QMetaType::Bool)
            text = v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
        else if (v.typeId() == QMetaType::QByteArray)
            text = QString::fromUtf8(v.toByteArray());
        else
            text = v.toString();
        if (t.name == u"uniqueidentifier") {
            if (!isUniqueIdentifierText(utf8(text))) raise(fault::notUniqueIdentifier());
            // Keeps the 36 characters of the identifier itself, without an opening brace and
            // whatever follows. The check above has to come first, as this cut would hide
            // malformed text.
            return QVariant(text.startsWith(u'{') ? text.mid(1, 36) : text.left(36));
        }
        if (t.size > 0 && text.size() > t.size) // a varchar(n) variable keeps n characters
            text.truncate(t.size);
        return QVariant(text);
    }
    case TypeKind::Binary:
        return QVariant(v.toByteArray());
    case TypeKind::Unknown:
        break;
    }
    return v;
}

BatchInterpreter::BatchInterpreter(EngineSession& session, CompiledBatchPtr batch, QVector<QVariant> literals)
    : m_session(session), m_batch(std::move(batch)), m_literals(std::move(literals)) {}

// Table variables live as TEMP tables on the session's connection, which outlasts the batch, so
// they are dropped here. The result of each drop is ignored because a destructor must not throw.
BatchInterpreter::~BatchInterpreter() {
    for (const QString& t : m_tempTables) {
        const QByteArray sql = "DROP TABLE IF EXISTS temp." + Translator::quote(t).toUtf8();
        sqlite3_exec(m_session.db(), sql.constData(), nullptr, nullptr, nullptr);
    }
}

// Hands out a reference into the compiled batch, not a copy, so a statement prepared for a node is
// found again when a loop reaches the same node. A node without a translation raises an error
// instead of returning null.
TranslatedQuery& BatchInterpreter::query(const void* node, int slot) const {
    TranslatedQuery* q = m_batch->query(node, slot);
    if (!q) throw makeError(err::kGeneric, QStringLiteral("Internal error: a statement was not translated."));
    return *q;
}

static std::shared_ptr<SqliteStatement> prepare(sqlite3* db, const TranslatedQuery& q) {
    // The hint has to stay alive while the statement is constructed, because SQLite chooses its
    // plan during preparation. As a local it is destroyed only after the return value has been
    // built.
    const WithoutBloomFilters hint(db, q.walksTree);
    return std::make_shared<SqliteStatement>(db, q.sql);
}

// Lends out the statement kept in `q`, preparing it on first use. `shared` tells release() whether
// it was that one. The two calls must be paired, or preparedBusy stays set and every later use of
// the query has to prepare a statement of its own.
std::shared_ptr<SqliteStatement> BatchInterpreter::acquire(TranslatedQuery& q, bool& shared) {
    if (q.preparedBusy) { // stepping elsewhere (an open cursor): a statement of our own
        shared = false;
        return prepare(m_session.db(), q);
    }
    if (!q.prepared) {
        q.prepared = prepare(m_session.db(), q);
        q.prepared->setStatementKind(q.verb);
    }
    q.preparedBusy = true;
    shared = true;
    return q.prepared;
}

void BatchInterpreter::release(TranslatedQuery& q, const std::shared_ptr<SqliteStatement>& st, bool shared) {
    // The reset ends the execution, so the statement no longer holds a read open on the database;
    // clearing the bindings keeps old parameter values from reaching the next run.
    st->reset();
    st->clearBindings();
    // A private statement leaves the flag alone: it was handed out because somebody else holds the
    // kept one, and clearing the flag would let a third user step that statement at the same time.
    if (shared) q.preparedBusy = false;
}

// Looks the value up at the moment of binding, which is how one prepared statement sees new
// variable values on each pass of a loop. `p.literal` has three uses depending on the kind: an
// index into the literals, an index into the current row, or a SessionValue.
QVariant BatchInterpreter::paramValue(const ParamSource& p) const {
    switch (p.kind) {
    case ParamSource::Kind::Literal: {
        const QVariant& v = m_literals.at(p.literal);
        // The text is converted on each bind rather than once, because the date order belongs to
        // the session and may differ between two runs of the same batch. Without date settings,
        // month-day-year applies.
        if (p.asDate && v.typeId() == QMetaType::QString) {
            const DateSettings* dates = dateSettings(m_session.db());
            return QVariant(
                storedDateText(v.toString(), QStringLiteral("datetime"), dates ? dates->order : "mdy"));
        }
        return v;
    }
    case ParamSource::Kind::Variable:
        return m_variables.value(p.variable, nullValue());
    case ParamSource::Kind::RowCount:
        return QVariant(m_rowCount);
    case ParamSource::Kind::FetchStatus:
        return QVariant(qint64(m_fetchStatus));
    case ParamSource::Kind::TranCount:
        return QVariant(qint64(m_session.transactions().count()));
    case ParamSource::Kind::Spid:
        return QVariant(qint64(m_session.spid()));
    case ParamSource::Kind::Error:
        return QVariant(qint64(m_error));
    case ParamSource::Kind::RowValue:
        return m_rowValues.value(p.literal, nullValue());
    case ParamSource::Kind::Session:
        return sessionValue(SessionValue(p.literal));
    }
    return nullValue();
}

QVector<sqlclient::ColumnInfo> BatchInterpreter::runColumns(const TranslatedQuery& q) const {
    QVector<sqlclient::ColumnInfo> cols = q.clientColumns;
    // A column whose length comes from a literal is sized by the text bound this time: 'abc'
    // reports 3, and an empty text still reports 1. The work is done on a copy, so the sizes kept
    // in `q` are not disturbed.
    if (q.hasLiteralLengths && q.columns.size() == cols.size())
        for (int i = 0; i < cols.size(); ++i)
            if (const int p = q.columns[i].lengthOfParam; p >= 0 && p < q.params.size())
                cols[i].size = int(qMax<qsizetype>(1, paramValue(q.params[p]).toString().size()));
    return cols;
}

void BatchInterpreter::bind(SqliteStatement& st, const TranslatedQuery& q) {
    // SQLite numbers parameters from 1, while the list starts at 0.
    for (int i = 0; i < q.params.size(); ++i)
        st.bind(i + 1, paramValue(q.params[i]));
}

// Steps at most once and copies the row into QVariants, so the result stays usable after the
// statement is given back. No row gives an empty optional, which differs from a row holding NULL.
std::optional<QVector<QVariant>> BatchInterpreter::firstRow(TranslatedQuery& q) {
    bool shared = false;
    auto st = acquire(q, shared);
    std::optional<QVector<QVariant>> out;
    // Declared after `st`, so it runs while the statement still exists, and it runs as well when
    // binding or stepping throws.
    kvp::ScopeExit giveBack([&] { release(q, st, shared); });
    bind(*st, q);
    if (st->step()) {
        const int n = st->columnCount();
        QVector<QVariant> row(n);
        for (int i = 0; i < n; ++i)
            row[i] = readValue(st->get(), i, TypeKind::Unknown);
        out = std::move(row);
    }
    return out;
}

// A query without a row gives an empty vector, so callers read items with value(i, default) or
// check for emptiness instead of indexing directly.
QVector<QVariant> BatchInterpreter::values(const void* node, int slot) {
    auto row = firstRow(query(node, slot));
    return row ? *row : QVector<QVariant>{};
}

bool BatchInterpreter::test(const void* node) {
    const QVector<QVariant> v = values(node);
    return !v.isEmpty() && v[0].toLongLong() != 0;
}

// Converts to the declared type before storing: an int variable given 3.7 holds 3. If the
// conversion throws, the variable keeps its old value. Keys are lower case, which makes variable
// names case-insensitive.
void BatchInterpreter::assign(const QString& variable, const QVariant& raw) {
    const QString key = variable.toLower();
    m_variables.insert(key, toStoredValue(raw, m_batch->variableTypes.value(key)));
}

void BatchInterpreter::select(TranslatedQuery& q, BatchResult& out) {
    bool shared = false;
    auto st = acquire(q, shared);
    kvp::ScopeExit giveBack([&] { release(q, st, shared); });
    bind(*st, q);
    if (!q.rowAssign.empty()) {
        accumulate(q, *st);
    } else if (!q.assignTo.isEmpty()) { // SELECT @a = ..., @b = ...: the last row's values
        // With no row at all the loop does not run, and the variables keep the values they had;
        // they are not set to NULL.
        qint64 rows = 0;
        while (st->step()) {
            ++rows;
            for (int i = 0; i < q.assignTo.size(); ++i)
                assign(q.assignTo[i], readValue(st->get(), i, TypeKind::Unknown));
        }
        m_rowCount = rows;
    } else {
        if (!q.described) describeResult(q, st->get(), m_session.schema());
        sqlclient::ResultSet rs;
        rs.columns = runColumns(q);
        // The kinds are copied because those still unknown are settled from the first row of this
        // run. Writing them back to `q` would impose one run's guess on the next.
        QVector<TypeKind> kinds = q.kinds;
        bool first = true;
        while (st->step()) {
            // Has to happen while the statement stands on its first row and before that row is
            // read, since readRow() works from the kinds settled here. A result without rows keeps
            // its unknown kinds.
            if (first && hasUnknownKinds(kinds)) resolveFromRow(rs.columns, kinds, st->get());
            first = false;
            QVector<QVariant> row;
            readRow(st->get(), kinds, row);
            rs.rows.append(std::move(row));
        }
        // Counted before the result set is moved into `out`, as its rows are gone from `rs`
        // afterwards.
        m_rowCount = rs.rows.size();
        out.resultSets.append(std::move(rs));
    }
}

// SELECT @s = @s + col ...: each row's values assigned left to right, the next
// row (and the next item of the same row) seeing the new values.
void BatchInterpreter::accumulate(TranslatedQuery& q, SqliteStatement& rows) {
    qint64 count = 0;
    while (rows.step()) {
        ++count;
        const int n = rows.columnCount();
        // The row is parked in m_rowValues because each item is a query of its own that takes
        // these columns, and the variables, as parameters. With @s = 'x' and rows 'a' and 'b', the
        // first pass stores 'xa' and the second reads that and stores 'xab'.
        m_rowValues.resize(n);
        for (int i = 0; i < n; ++i)
            m_rowValues[i] = readValue(rows.get(), i, TypeKind::Unknown);
        for (size_t i = 0; i < q.rowAssign.size(); ++i) {
            const auto value = firstRow(*q.rowAssign[i]);
            assign(q.assignTo[int(i)], value && !value->isEmpty() ? value->first() : nullValue());
        }
    }
    m_rowCount = count;
}

void BatchInterpreter::dml(TranslatedQuery& q, BatchResult& out) {
    // Comes first so that a doomed transaction refuses the change before the session's insert
    // state is touched or a statement is borrowed.
    m_session.transactions().refuseIfDoomed();
    const bool insert = q.verb == u"INSERT";
    if (insert) {
        checkIdentityInsert(q);
        m_session.startInsert();
    }
    bool shared = false;
    auto st = acquire(q, shared);
    kvp::ScopeExit giveBack([&] { release(q, st, shared); });
    bind(*st, q);
    // Rows are of no interest here; stepping to the end is what makes SQLite carry out the whole
    // change.
    while (st->step()) {
    }
    // Read straight after the statement, because the next change on this connection replaces the
    // count. SQLite leaves out rows changed by triggers.
    m_rowCount = sqlite3_changes64(m_session.db());
    out.rowsAffected = m_rowCount;
    // An INSERT that added nothing must not get here: SQLite would still report the rowid of some
    // earlier insert, and SCOPE_IDENTITY() would take it for a new one.
    if (insert && !q.identityTable.isEmpty() && m_rowCount > 0)
        m_scopeIdentity = QVariant(qint64(sqlite3_last_insert_rowid(m_session.db())));
}

void BatchInterpreter::declareTable(const DeclareTableStmt& d) {
    const QString temp = m_batch->tableVariables.value(d.name.toLower());
    if (m_tempTables.contains(temp)) return; // declared again in a loop: the same table, rows kept
    QStringList cols;
    for (const ast::ColumnDef& c : d.table.columns) {
        const SqlType t = typeFromAst(c.type);
        QString col = Translator::quote(c.name) + u' ' + sqliteColumnType(t);
        if (t.isText()) col += QStringLiteral(" COLLATE KV_CI");
        // Replaces the column text built so far, since SQLite accepts AUTOINCREMENT only on a
        // column declared exactly INTEGER PRIMARY KEY. The declared integer type is therefore lost
        // for an identity column.
        if (c.identity)
            col = Translator::quote(c.name) + QStringLiteral(" INTEGER PRIMARY KEY AUTOINCREMENT");
        else if (c.nullability == Nullability::NotNull)
            col += QStringLiteral(" NOT NULL");
        cols << col;
    }
    const QByteArray q = Translator::quote(temp).toUtf8();
    // The table name is built from the variable and the nesting depth, so another batch can have
    // left a table of the same name. The name is noted in m_tempTables only once the new table
    // exists.
    execNative(m_session.db(), "DROP TABLE IF EXISTS temp." + q);
    execNative(m_session.db(),
               "CREATE TEMP TABLE " + q + " (" + cols.join(QStringLiteral(", ")).toUtf8() + ")");
    m_tempTables << temp;
}

void BatchInterpreter::exec(const ExecStmt& e, BatchResult& out) {
    const QString name = e.procedure.last();
    if (name.compare(u"sp_executesql", Qt::CaseInsensitive) == 0) return executeSql(e, out);
    const ProcedureDef* proc = RoutineRegistry::instance().procedure(name);
    if (!proc)
        throw makeError(
            err::kProcedureMissing,
            QStringLiteral("Could not find stored procedure '%1'.").arg(e.procedure.parts.join(u'.')),
            e.offset);
    // A call without arguments skips the lookup, because values() would fail on a node that has no
    // translated query.
    QVector<QVariant> args;
    if (!e.args.empty()) args = values(&e);
    auto ctx = makeRoutineContext(m_session.db());
    // The procedure fills a result of its own that is merged afterwards, so one that throws adds
    // nothing to `out`. A negative row count means it reported none, and the earlier count stands.
    BatchResult r;
    proc->fn(*ctx, args, r);
    out.resultSets += r.resultSets;
    out.messages += r.messages;
    if (r.rowsAffected >= 0) out.rowsAffected = r.rowsAffected;
}

// Runs the procedure first and stores its first result set; further ones are dropped. A procedure
// without a result set inserts nothing and leaves @@ROWCOUNT alone. The atomic step starts after
// the call, so it covers the inserted rows but not what the procedure itself changed.
void BatchInterpreter::insertExec(const InsertStmt& s, BatchResult& out) {
    BatchResult r;
    exec(*s.exec, r);
    if (r.resultSets.isEmpty()) return;
    const sqlclient::ResultSet& rs = r.resultSets.first();
    AtomicStep step(m_session.db()); // one statement: all rows or none
    insertRows(s.target, s.columns, rs.rows, int(rs.columns.size()));
    step.done();
    m_rowCount = rs.rows.size();
    out.rowsAffected = m_rowCount;
}

BatchInterpreter::Flow BatchInterpreter::executeList(const std::vector<StmtPtr>& list, BatchResult& out) {
    for (const StmtPtr& s : list) {
        const Flow f = executeChecked(*s, out);
        // Anything but Normal skips the rest of the list and goes to the caller: Break and
        // Continue end at the nearest WHILE, Return goes on to the top of the batch.
        if (f != Flow::Normal) return f;
    }
    return Flow::Normal;
}

// Every error a statement raises becomes a RaisedError placed at the statement;
// failed() applies SQL Server's rules for what it ends (BatchErrorHandling.cpp).
BatchInterpreter::Flow BatchInterpreter::executeChecked(const Stmt& s, BatchResult& out) {
    const int line = m_batch->lineOf(s.offset);
    try {
        const Flow f = execute(s, out);
        switch (s.kind) {
        case StmtKind::If:
        case StmtKind::While:
        case StmtKind::Block:
        case StmtKind::TryCatch: // @@ERROR tells of the last statement run inside
        case StmtKind::Raiserror:
            break;
        default:
            // Cleared only after the statement has run, so SELECT @@ERROR still reads the number
            // left by the statement before it.
            m_error = 0;
        }
        return f;
    } catch (const RaisedError& e) { // placed already (a statement inside this one)
        return failed(e);
    } catch (const sqlclient::SqlError& e) {
        // A position of zero or more shows that the error was already placed by an inner step, and
        // it is kept. Otherwise the error gets the line and offset of this statement.
        if (e.position() >= 0 || e.connectionLost()) return failed(RaisedError(e));
        return failed(
            RaisedError(sqlclient::SqlError(e.message(), e.number(), e.severity(), line, s.offset)));
    } catch (const kvp::Exception& e) { // a routine's own error: the client gets it as a server error
        kvp::RethrowIfAbort(e);
        return failed(RaisedError(sqlclient::SqlError(e.message(), err::kGeneric, 16, line, s.offset)));
    } catch (const std::exception& e) {
        return failed(
            RaisedError(sqlclient::SqlError(QString::fromUtf8(e.what()), err::kGeneric, 16, line, s.offset)));
    }
}

BatchInterpreter::Flow BatchInterpreter::execute(const Stmt& s, BatchResult& out) {
    switch (s.kind) {
    case StmtKind::Select:
        if (const ast::QuerySpec* into = selectInto(as<SelectStmt>(s)))
            runSelectInto(into->into, query(&s));
        else
            select(query(&s), out);
        return Flow::Normal;
    case StmtKind::Insert:
        if (as<InsertStmt>(s).source == InsertStmt::Source::Exec)
            insertExec(as<InsertStmt>(s), out);
        else if (const OutputClause* o = as<InsertStmt>(s).output.get())
            dmlOutput(s, query(&s), *o, out);
        else
            dml(query(&s), out);
        return Flow::Normal;
    case StmtKind::Update:
        if (const OutputClause* o = as<UpdateStmt>(s).output.get())
            dmlOutput(s, query(&s), *o, out);
        else
            dml(query(&s), out);
        return Flow::Normal;
    case StmtKind::Delete:
        if (const OutputClause* o = as<DeleteStmt>(s).output.get())
            dmlOutput(s, query(&s), *o, out);
        else
            dml(query(&s), out);
        return Flow::Normal;
    case StmtKind::TryCatch:
        return tryCatch(as<TryCatchStmt>(s), out);
    case StmtKind::Raiserror:
        raiserror(as<RaiserrorStmt>(s), out);
        return Flow::Normal;
    case StmtKind::Throw:
        // Needs no break: throwError() leaves by an exception on every path, so control does not
        // reach the WAITFOR case.
        throwError(as<ThrowStmt>(s));
    case StmtKind::Waitfor:
        waitfor(as<WaitforStmt>(s));
        return Flow::Normal;
    case StmtKind::Merge:
        merge(as<MergeStmt>(s), out);
        return Flow::Normal;
    case StmtKind::Declare: {
        const auto& d = as<DeclareStmt>(s);
        for (size_t i = 0; i < d.variables.size(); ++i) {
            const VariableDecl& v = d.variables[i];
            const QString key = v.name.toLower();
            // Each initializer is stored under the variable's index as its slot. A DECLARE without
            // one sets NULL only the first time: reached again in a loop, it leaves the current
            // value in place.
            if (v.init)
                assign(key, values(&s, int(i)).value(0, nullValue()));
            else if (!m_variables.contains(key))
                m_variables.insert(key, nullValue());
        }
        return Flow::Normal;
    }
    case StmtKind::DeclareTable:
        declareTable(as<DeclareTableStmt>(s));
        return Flow::Normal;
    case StmtKind::DeclareCursor: {
        CursorState c;
        // Only the query is remembered here; nothing is read until OPEN, which therefore uses the
        // variable values of that moment. The pointer stays good because the interpreter holds the
        // compiled batch.
        c.query = &query(&s);
        m_cursors.insert(as<DeclareCursorStmt>(s).name.toLower(), c);
        return Flow::Normal;
    }
    case StmtKind::Open: {
        const QString name = as<OpenStmt>(s).cursor.toLower();
        auto it = m_cursors.find(name);
        if (it == m_cursors.end())
            throw makeError(
                err::kCursorMissing,
                QStringLiteral("A cursor with the name '%1' does not exist.").arg(as<OpenStmt>(s).cursor));
        // The rows are read now: the loops that walk a cursor change the tables it reads.
        TranslatedQuery& q = *it->query;
        bool shared = false;
        auto st = acquire(q, shared);
        it->rows.clear();
        kvp::ScopeExit giveBack([&] { release(q, st, shared); });
        bind(*st, q);
        while (st->step()) {
            const int n = st->columnCount();
            QVector<QVariant> row(n);
            for (int i = 0; i < n; ++i)
                row[i] = readValue(st->get(), i, TypeKind::Unknown);
            it->rows.append(std::move(row));
        }
        it->position = 0;
        it->open = true;
        m_rowCount = 0;
        return Flow::Normal;
    }
    case StmtKind::Fetch: {
        const auto& f = as<FetchStmt>(s);
        auto it = m_cursors.find(f.cursor.toLower());
        if (it == m_cursors.end() || !it->open)
            throw makeError(err::kCursorMissing,
                            QStringLiteral("A cursor with the name '%1' does not exist.").arg(f.cursor));
        // With two rows, the first two fetches set the status to 0 and the third sets it to -1,
        // which ends the usual WHILE @@FETCH_STATUS = 0 loop. A fetch past the end leaves the INTO
        // variables as they were.
        if (it->position < it->rows.size()) {
            const QVector<QVariant>& row = it->rows[it->position++];
            for (int i = 0; i < f.into.size() && i < row.size(); ++i)
                assign(f.into[i], row[i]);
            m_fetchStatus = 0;
            m_rowCount = 1;
        } else {
            m_fetchStatus = -1;
            m_rowCount = 0;
        }
        return Flow::Normal;
    }
    case StmtKind::Close: {
        auto it = m_cursors.find(as<CloseStmt>(s).cursor.toLower());
        if (it != m_cursors.end()) {
            // The entry itself stays, so the cursor can be opened again and reads fresh rows; only
            // DEALLOCATE removes it. Closing an unknown cursor does nothing.
            it->open = false;
            it->rows.clear();
        }
        return Flow::Normal;
    }
    case StmtKind::Deallocate:
        m_cursors.remove(as<DeallocateStmt>(s).cursor.toLower());
        return Flow::Normal;
    case StmtKind::SetVariable: {
        const auto& sv = as<SetVariableStmt>(s);
        assign(sv.variable, values(&s).value(0, nullValue()));
        m_rowCount = 1;
        return Flow::Normal;
    }
    case StmtKind::SetOption:
        setOption(as<SetOptionStmt>(s));
        return Flow::Normal;
    case StmtKind::SetIsolation:
        return Flow::Normal; // SQLite already behaves as the program sets it
    case StmtKind::If: {
        const auto& i = as<IfStmt>(s);
        // The branch goes through executeChecked() rather than execute(), so that its errors carry
        // its own line and @@ERROR follows the statement inside it.
        if (test(&s)) return executeChecked(*i.then, out);
        if (i.otherwise) return executeChecked(*i.otherwise, out);
        return Flow::Normal;
    }
    case StmtKind::While: {
        const auto& w = as<WhileStmt>(s);
        while (test(&s)) {
            const Flow f = executeChecked(*w.body, out);
            // Break is used up here, so an outer loop goes on. Continue needs no test of its own:
            // like Normal, it leads back to the condition. Return has to be passed on.
            if (f == Flow::Break) break;
            if (f == Flow::Return) return f;
        }
        return Flow::Normal;
    }
    case StmtKind::Block:
        return executeList(as<BlockStmt>(s).statements, out);
    case StmtKind::Break:
        return Flow::Break;
    case StmtKind::Continue:
        return Flow::Continue;
    case StmtKind::Return:
        // The flag outlives the Flow value: a caller that runs statements one at a time checks it
        // through returned() before starting the next.
        m_returned = true;
        return Flow::Return;
    case StmtKind::Print: {
        sqlclient::ServerMessage m;
        m.number = 0;
        m.severity = 0;
        m.text = values(&s).value(0).toString();
        out.messages.append(m);
        m_session.message(m);
        return Flow::Normal;
    }
    case StmtKind::Exec:
        exec(as<ExecStmt>(s), out);
        return Flow::Normal;
    case StmtKind::BeginTran:
        m_session.transactions().begin();
        return Flow::Normal;
    case StmtKind::Commit:
        m_session.transactions().commit();
        return Flow::Normal;
    case StmtKind::Rollback:
        m_session.transactions().rollback();
        m_session.schemaChanged(); // the rollback may have undone DDL
        return Flow::Normal;
    case StmtKind::CreateTable:
    case StmtKind::AlterTable:
    case StmtKind::CreateIndex:
    case StmtKind::DropIndex:
    case StmtKind::DropTable:
    case StmtKind::CreateTrigger:
    case StmtKind::DropTrigger:
    case StmtKind::CreateView: {
        m_session.transactions().refuseIfDoomed();
        DdlExecutor ddl(m_session);
        ddl.run(s);
        m_session.schemaChanged();
        return Flow::Normal;
    }
    }
    return Flow::Normal;
}

// An error that ends only its statement is put aside by failed(), so the loop carries on and
// finish() throws it at the end. An error that ends the batch leaves this loop at once and
// finish() is not reached.
void BatchInterpreter::run(BatchResult& out) {
    for (size_t i = 0; i < statementCount() && !m_returned; ++i)
        runStatement(i, out);
    finish();
}

bool BatchInterpreter::isPlainSelect(size_t i) const {
    const Stmt& s = *m_batch->batch.statements[i];
    if (s.kind != StmtKind::Select) return false;
    // Asks the batch directly instead of using query(), so a SELECT without a translation gives
    // false here rather than an error.
    const TranslatedQuery* q = m_batch->query(&s);
    return q && q->returnsRows;
}

void BatchInterpreter::runStatement(size_t i, BatchResult& out) {
    if (executeChecked(*m_batch->batch.statements[i], out) == Flow::Return) m_returned = true;
}

void BatchInterpreter::finish() {
    // Only the outermost batch rolls a doomed transaction back; a nested one leaves that to the
    // batch that called it, whose CATCH block may still have to deal with it.
    if (m_session.depth() == 0 && m_session.transactions().doomed()) {
        m_session.transactions().rollbackIfOpen();
        m_session.schemaChanged();
        // An error already put aside tells the client more than the general one about the
        // transaction, so it takes precedence and is thrown below.
        if (!m_deferred)
            throw makeError(3998,
                            QStringLiteral("Uncommittable transaction is detected at the end of the batch. "
                                           "The transaction is rolled back."));
    }
    if (m_deferred) {
        // Copied and cleared before the throw, so that the same error is not reported again by a
        // second call.
        sqlclient::SqlError e = *m_deferred;
        m_deferred.reset();
        throw e;
    }
}

// Does the first half of select() and leaves the stepping to the caller. The statement stays
// borrowed until closeStream(), so the same query run in the meantime gets a statement of its own.
BatchInterpreter::Stream BatchInterpreter::openStream(size_t i) {
    const Stmt& s = *m_batch->batch.statements[i];
    Stream out;
    out.query = &query(&s);
    TranslatedQuery& q = *out.query;
    out.statement = acquire(q, out.shared);
    try {
        bind(*out.statement, q);
        if (!q.described) describeResult(q, out.statement->get(), m_session.schema());
    } catch (const sqlclient::SqlError& e) {
        // The caller gets no Stream to close when this fails, so the statement has to be given
        // back here. The error is also placed here, because this path does not go through
        // executeChecked().
        release(q, out.statement, out.shared);
        if (e.position() >= 0 || e.connectionLost()) throw;
        throw sqlclient::SqlError(e.message(), e.number(), e.severity(), m_batch->lineOf(s.offset), s.offset);
    }
    out.columns = runColumns(q);
    out.kinds = q.kinds;
    return out;
}

// Can be called again on a closed stream, since the statement is then null and is not released
// twice. `rows` becomes the @@ROWCOUNT that the following statements see.
void BatchInterpreter::closeStream(Stream& s, qint64 rows) {
    if (s.statement) release(*s.query, s.statement, s.shared);
    s.statement.reset();
    m_rowCount = rows;
}

} // namespace tsql
