// Runs SQL batches on one db-lib DBPROCESS and turns rows, counts and messages into Qt values.
// startBatch sends the text; execute then reads all results into memory, while openCursor stops at
// the first result set and FreeTdsCursor pulls its rows on demand. db-lib reports errors through
// callbacks, which gather in m_errors, and raisePending throws one of them after the batch has
// been read out. A batch must be finished before the next is sent, so startBatch ends any open
// cursor first. m_lost outranks statement errors and stays set until open clears it.
#define MSDBLIB 1
#include "platform/freetds/FreeTdsConnection.h"
#include "platform/common/ScopeExit.h"
#include "platform/freetds/FreeTdsErrors.h"
#include "platform/sqlclient/SpillingCursor.h"
#include <cstring>
#include <QDateTime>
#include <sybdb.h>
#include <sybfront.h>

namespace sqlclient {

namespace {

constexpr int kUniqueIdentifier = 36;      // SYBUNIQUE, not in the public header
constexpr int kGeneralServerError = 20018; // SYBESMSG: the server's own message follows
constexpr int kLostSeverity = 20;
constexpr int kMaxFailedResults = 100000; // statements of one batch that may fail

// Copies the bytes out because column data in db-lib's row buffer need not be aligned for T.
template <typename T> T readAs(const BYTE* data) {
    T v;
    std::memcpy(&v, data, sizeof v);
    return v;
}

} // namespace

// The first result set of a batch, read with dbnextrow as the caller asks.
class FreeTdsCursor : public Cursor {
public:
    FreeTdsCursor(FreeTdsConnection* conn, QVector<ColumnInfo> columns)
        : m_conn(conn), m_columns(std::move(columns)) {}
    ~FreeTdsCursor() override {
        try {
            close();
        } catch (...) {
            // A destructor cannot raise: an error of the rest of the batch is dropped;
            // a lost link stays flagged on the connection.
        }
    }

    const QVector<ColumnInfo>& columns() const override { return m_columns; }
    bool atEnd() const override { return m_end; }

    // The call that finds no more rows also runs the rest of the batch through finish, so an error
    // of a later statement is thrown from here instead of false being returned.
    bool fetch(QVector<QVariant>& row) override {
        if (m_end || !m_conn) return false;
        for (;;) {
            const STATUS st = dbnextrow(m_conn->m_proc);
            if (st == REG_ROW) {
                m_conn->readRow(m_columns, row);
                return true;
            }
            if (st == NO_MORE_ROWS || st == FAIL) {
                finish();
                return false;
            }
            // Compute rows (COMPUTE BY) are not part of the result set.
        }
    }

    void close() override {
        if (m_end || !m_conn) return;
        // Drops only the unread rows of this result set; finish still reads the results of the
        // statements after it.
        dbcanquery(m_conn->m_proc);
        finish();
    }

    // With m_conn null, fetch returns false and close does nothing, so the object may outlive the
    // connection.
    void disown() { m_conn = nullptr; }

private:
    // Runs the rest of the batch, then reports its first error.
    void finish() {
        // Both flags change before anything can throw: if raisePending raises, the destructor's
        // close finds m_end set and does not touch the connection again.
        m_end = true;
        FreeTdsConnection* conn = m_conn;
        conn->m_cursor = nullptr;
        conn->drainResults(nullptr);
        conn->raisePending();
    }

    FreeTdsConnection* m_conn;
    QVector<ColumnInfo> m_columns;
    bool m_end = false;
};

FreeTdsConnection::FreeTdsConnection() = default;

FreeTdsConnection::~FreeTdsConnection() {
    close();
}

void FreeTdsConnection::open(const ConnectParams& params) {
    close();
    freetds::ensureLibrary();
    m_params = params;
    m_lost = false;
    m_errors.clear();
    m_messages.clear();

    LOGINREC* login = dblogin();
    if (!login)
        throw SqlError(QStringLiteral("The SQL Server client library could not create a login record."));
    QByteArray password = params.password.toUtf8();
    DBSETLUSER(login, params.login.toUtf8().constData());
    DBSETLPWD(login, password.constData());
    DBSETLAPP(login, params.applicationName.toUtf8().constData());
    DBSETLCHARSET(login, "UTF-8");
    DBPROCESS* proc = nullptr;
    {
        // While dbopen runs there is no DBPROCESS to look a sink up by, so login errors reach this
        // object through the scope. It ends right after dbopen to free the login lock.
        freetds::LoginScope scope(this, params.loginTimeoutSeconds);
        proc = dbopen(login, params.host.toUtf8().constData());
    }
    password.fill('\0');
    dbloginfree(login);
    if (!proc) {
        // value(0) gives an empty message when nothing was reported; the text then falls back to
        // the host name sentence and severity 0 becomes 16.
        const ServerMessage first = m_errors.value(0);
        m_errors.clear();
        throw SqlError(first.text.isEmpty()
                           ? QStringLiteral("Cannot connect to the server %1.").arg(params.host)
                           : first.text,
                       first.number, first.severity ? first.severity : 16);
    }
    m_proc = proc;
    // Has to follow dbopen directly: the login scope is over, so messages of dbuse and the batch
    // below would find no sink without it.
    freetds::attach(proc, this);
    kvp::ScopeExit closeOnError([&] { close(); });
    if (!params.database.isEmpty() && dbuse(m_proc, params.database.toUtf8().constData()) == FAIL)
        raiseFailure(QStringLiteral("Cannot open the database %1.").arg(params.database));
    // Long text and image values come back whole, not cut at the library's default.
    dbsetopt(m_proc, DBTEXTSIZE, "2147483647", 0);
    const BatchResult r = execute(QStringLiteral("SELECT @@SPID"));
    m_spid = r.resultSets.isEmpty() || r.resultSets[0].rows.isEmpty()
                 ? 0
                 : r.resultSets[0].rows[0].value(0).toInt();
    closeOnError.release();
}

// Order matters: the cursors are ended while m_proc is still usable, and the sink is removed
// before dbclose frees the process. m_lost is left alone, so isConnectionLost keeps its answer
// after closing.
void FreeTdsConnection::close() {
    if (m_open) {
        m_open->release();
        m_open = nullptr;
    }
    detachCursor();
    if (m_proc) {
        freetds::detach(m_proc);
        dbclose(m_proc);
        m_proc = nullptr;
    }
    m_spid = 0;
}

bool FreeTdsConnection::isOpen() const {
    return m_proc != nullptr && !m_lost;
}

bool FreeTdsConnection::isConnectionLost() const {
    return m_lost;
}

void FreeTdsConnection::onLibraryError(int, int dbErr, int osErr, const QString& dbText,
                                       const QString& osText) {
    // m_proc is still null during login, so a network error there counts as a failed login, not as
    // a lost link.
    if (m_proc && freetds::isLinkLostError(dbErr, osErr)) m_lost = true;
    if (dbErr == kGeneralServerError) return;
    ServerMessage m;
    m.number = dbErr;
    // raisePending later picks out the lost-link error by this severity.
    m.severity = m_lost ? kLostSeverity : 16;
    m.text = osText.isEmpty() ? dbText : dbText + QStringLiteral(" (") + osText + QLatin1Char(')');
    m_errors.append(m);
}

void FreeTdsConnection::onServerMessage(int number, int state, int severity, const QString& text, int line) {
    ServerMessage m{number, severity, state, line, text};
    // Severity 10 is still information, 11 is the first error. onMessage runs inside the db-lib
    // call that received the message, while the batch is still being read.
    if (severity > 10) {
        m_errors.append(m);
        return;
    }
    m_messages.append(m);
    if (onMessage) onMessage(m);
}

// Catches a process that died without an error code known to isLinkLostError. It can only set
// m_lost, never clear it.
void FreeTdsConnection::checkDead() {
    if (m_proc && dbdead(m_proc)) m_lost = true;
}

void FreeTdsConnection::ensureUsable() {
    // raisePending always throws when m_lost is set, so a lost link is reported as such even when
    // m_proc is already null.
    if (m_lost) raisePending();
    if (!m_proc) throw SqlError(QStringLiteral("The connection to the server is not open."));
}

// Throws at most one error and empties the list. With errors of severity 16 and then 20 on a lost
// link, the second is raised, since it explains the loss. As m_lost stays set, a later call throws
// again, with the general text if no new error came in.
void FreeTdsConnection::raisePending() {
    checkDead();
    if (m_lost) {
        QString text = QStringLiteral("The connection to the server %1 was lost.").arg(m_params.host);
        int number = 0;
        for (const ServerMessage& e : m_errors) {
            if (e.severity == kLostSeverity) {
                text = e.text;
                number = e.number;
                break;
            }
        }
        m_errors.clear();
        throw SqlError(text, number, kLostSeverity, 0, -1, true);
    }
    if (!m_errors.isEmpty()) {
        const ServerMessage e = m_errors.first();
        m_errors.clear();
        throw SqlError(e.text, e.number, e.severity, e.line);
    }
}

// The fallback is used only when neither a lost link nor a recorded error explains the failure.
void FreeTdsConnection::raiseFailure(const QString& fallback) {
    raisePending();
    throw SqlError(fallback);
}

void FreeTdsConnection::detachCursor() {
    if (!m_cursor) return;
    // The local copy is needed because closing the cursor resets m_cursor through finish.
    FreeTdsCursor* c = m_cursor;
    try {
        c->close();
    } catch (...) {
        // The batch of an abandoned cursor ends here; its error has no caller left.
    }
    c->disown();
    m_cursor = nullptr;
}

// The steps depend on their order: detachCursor throws unread rows away, so spill must save them
// first, and the lists are cleared last so that they hold only what the new batch reports.
void FreeTdsConnection::startBatch(const QString& batch) {
    ensureUsable();
    if (m_open) m_open->spill(); // its rows stay readable; an error of its batch is this call's
    detachCursor();
    m_errors.clear();
    m_messages.clear();
    const QByteArray text = batch.toUtf8();
    if (dbcmd(m_proc, text.constData()) == FAIL)
        raiseFailure(QStringLiteral("The statement could not be sent to the server."));
    // A failing first statement makes dbsqlexec fail; the rest of the batch is
    // still read by the caller, and the error raised after it.
    if (dbsqlexec(m_proc) == FAIL) {
        checkDead();
        if (m_lost) raisePending();
    }
}

// Prefers the server's type declaration and falls back to the db-lib type code. A declared
// "decimal(10,2)" gives typeName "decimal", precision 10 and scale 2; "nvarchar(max)" gives size
// -1. db-lib numbers columns from 1.
bool FreeTdsConnection::readColumns(QVector<ColumnInfo>& columns) {
    const int n = dbnumcols(m_proc);
    columns.clear();
    // A statement such as UPDATE gives a result without columns.
    if (n <= 0) return false;
    for (int i = 1; i <= n; ++i) {
        ColumnInfo c;
        c.name = QString::fromUtf8(dbcolname(m_proc, i));
        const int type = dbcoltype(m_proc, i);
        const bool variable = dbvarylen(m_proc, i) != 0;
        DBCOL2 info;
        std::memset(&info, 0, sizeof info);
        // Tells dbcolinfo that the larger DBCOL2 is passed behind the DBCOL pointer; the fields
        // used below from it, such as ServerTypeDeclaration, depend on that.
        info.SizeOfStruct = sizeof(DBCOL2);
        freetds::DeclaredType decl;
        if (dbcolinfo(m_proc, CI_REGULAR, i, 0, reinterpret_cast<DBCOL*>(&info)) == SUCCEED) {
            // An unknown nullability counts as nullable too.
            c.nullable = info.Null != FALSE;
            c.baseTable = QString::fromUtf8(info.TableName);
            c.baseColumn = QString::fromUtf8(info.ActualName);
            c.precision = info.Precision;
            c.scale = info.Scale;
            if (freetds::parseTypeDeclaration(QString::fromUtf8(info.ServerTypeDeclaration), decl)) {
                c.typeName = decl.name;
                c.size = decl.size;
                if (decl.precision) {
                    c.precision = decl.precision;
                    c.scale = decl.scale;
                }
            }
        }
        // Reached when dbcolinfo failed or gave no declaration. Only character and binary types
        // get a size here, in bytes.
        if (c.typeName.isEmpty()) {
            c.typeName = freetds::typeNameOfDbType(type, variable);
            if (type == SYBCHAR || type == SYBVARCHAR || type == SYBBINARY || type == SYBVARBINARY)
                c.size = dbcollen(m_proc, i);
        }
        columns.append(c);
    }
    return true;
}

// Copies the current row out of db-lib's buffer, which the next dbnextrow reuses. `row` is resized
// and overwritten, so callers can pass the same vector again.
void FreeTdsConnection::readRow(const QVector<ColumnInfo>& columns, QVector<QVariant>& row) {
    const int n = int(columns.size());
    row.resize(n);
    for (int i = 1; i <= n; ++i) {
        const BYTE* data = dbdata(m_proc, i);
        const DBINT len = dbdatlen(m_proc, i);
        QVariant& v = row[i - 1];
        // A null pointer is SQL NULL, stored as a QVariant holding nullptr and not as an invalid
        // one. Every case below can therefore read from data.
        if (!data) {
            v = QVariant::fromValue(nullptr);
            continue;
        }
        const int type = dbcoltype(m_proc, i);
        switch (type) {
        case SYBCHAR:
        case SYBVARCHAR:
        case SYBTEXT:
        case SYBNTEXT:
        case SYBNVARCHAR:
            v = QString::fromUtf8(reinterpret_cast<const char*>(data), len);
            break;
        case SYBINT1:
            // tinyint is unsigned: byte 0xC8 gives 200, not -56.
            v = int(data[0]);
            break;
        case SYBINT2:
            v = int(readAs<int16_t>(data));
            break;
        case SYBINT4:
            v = int(readAs<int32_t>(data));
            break;
        case SYBINT8:
            v = qint64(readAs<int64_t>(data));
            break;
        case SYBINTN:
            // SYBINTN is the nullable form of all integer widths, so the length of this value
            // decides how to read it.
            v = len == 1   ? QVariant(int(data[0]))
                : len == 2 ? QVariant(int(readAs<int16_t>(data)))
                : len == 4 ? QVariant(int(readAs<int32_t>(data)))
                           : QVariant(qint64(readAs<int64_t>(data)));
            break;
        case SYBBIT:
        case SYBBITN:
            v = data[0] != 0;
            break;
        case SYBFLT8:
            v = readAs<double>(data);
            break;
        case SYBREAL:
            v = double(readAs<float>(data));
            break;
        case SYBBINARY:
        case SYBVARBINARY:
        case SYBIMAGE:
            v = QByteArray(reinterpret_cast<const char*>(data), len);
            break;
        case SYBDATETIME:
        case SYBDATETIME4:
        case SYBDATETIMN:
        case SYBMSDATE:
        case SYBMSTIME:
        case SYBMSDATETIME2: {
            DBDATEREC2 d;
            std::memset(&d, 0, sizeof d);
            // With MSDBLIB defined at the top, db-lib counts months from 1, as QDate does. QTime
            // holds milliseconds, so 123456700 nanoseconds become 123.
            if (dbanydatecrack(m_proc, &d, type, data) == SUCCEED)
                v = QDateTime(QDate(d.year, d.month, d.day),
                              QTime(d.hour, d.minute, d.second, d.nanosecond / 1000000));
            else
                v = QVariant::fromValue(nullptr);
            break;
        }
        case SYBMONEY:
        case SYBMONEY4:
        case SYBMONEYN:
        case SYBDECIMAL:
        case SYBNUMERIC:
        case SYBFLTN: {
            double d = 0;
            // These types have no direct C++ form here, so the library converts them: a decimal
            // 12.50 arrives as the double 12.5.
            dbconvert(m_proc, type, data, len, SYBFLT8, reinterpret_cast<BYTE*>(&d), sizeof d);
            v = d;
            break;
        }
        default: {
            // uniqueidentifier and anything else: the library's text form.
            char buf[512];
            const DBINT n2 =
                dbconvert(m_proc, type, data, len, SYBCHAR, reinterpret_cast<BYTE*>(buf), sizeof buf);
            // n2 is the length of the text, needed because a SYBCHAR result carries no terminator;
            // a negative one means the conversion failed.
            v = n2 >= 0 ? QString::fromUtf8(buf, qMin<int>(n2, int(sizeof buf)))
                        : QVariant::fromValue(nullptr);
            if (type == kUniqueIdentifier) v = v.toString().toUpper();
            break;
        }
        }
    }
}

void FreeTdsConnection::noteResultCount(BatchResult* out) {
    // Results with columns are skipped, as are statements that report no count. Later counts
    // replace earlier ones: two updates of 3 and 5 rows leave 5.
    if (out && dbnumcols(m_proc) == 0 && dbiscount(m_proc)) out->rowsAffected = DBCOUNT(m_proc);
}

// Reads until NO_MORE_RESULTS, which db-lib needs before it accepts another batch; with a null
// `out` the rows are read and dropped. Errors are not raised here but left in m_errors, so callers
// follow up with raisePending.
void FreeTdsConnection::drainResults(BatchResult* out) {
    int failures = 0;
    for (;;) {
        const RETCODE rc = dbresults(m_proc);
        if (rc == NO_MORE_RESULTS) return;
        if (rc == FAIL) {
            checkDead();
            // That statement failed; later ones still report. A library that keeps
            // failing without ending the batch is treated as a dead link.
            if (!m_lost && ++failures > kMaxFailedResults) m_lost = true;
            if (m_lost) return;
            continue;
        }
        QVector<ColumnInfo> columns;
        if (readColumns(columns)) {
            ResultSet rs;
            rs.columns = columns;
            for (;;) {
                // Any other status is a compute row, which is passed over.
                const STATUS st = dbnextrow(m_proc);
                if (st == REG_ROW) {
                    QVector<QVariant> row;
                    readRow(columns, row);
                    if (out) rs.rows.append(std::move(row));
                } else if (st == NO_MORE_ROWS || st == FAIL) {
                    break;
                }
            }
            if (out) out->resultSets.append(std::move(rs));
        }
        noteResultCount(out);
    }
}

BatchResult FreeTdsConnection::execute(const QString& batch) {
    startBatch(batch);
    BatchResult out;
    drainResults(&out);
    // Raised only after the whole batch has run: statements after a failed one may have taken
    // effect, and the collected results are not returned.
    raisePending();
    out.messages = m_messages;
    return out;
}

// Skips results without columns and returns null when the batch has no result set. Errors of
// statements after the rows surface later, when the cursor ends.
std::unique_ptr<Cursor> FreeTdsConnection::openCursor(const QString& batch) {
    startBatch(batch);
    int failures = 0;
    for (;;) {
        const RETCODE rc = dbresults(m_proc);
        if (rc == NO_MORE_RESULTS) {
            raisePending();
            return nullptr;
        }
        if (rc == FAIL) {
            checkDead();
            if (!m_lost && ++failures > kMaxFailedResults) m_lost = true;
            if (m_lost) raisePending();
            continue;
        }
        QVector<ColumnInfo> columns;
        if (!readColumns(columns)) continue;
        if (!m_errors.isEmpty()) {
            // A statement before the rows failed: finish the batch and report it.
            dbcanquery(m_proc);
            drainResults(nullptr);
            // Always throws here, because m_errors is not empty.
            raisePending();
        }
        auto cursor = std::make_unique<FreeTdsCursor>(this, columns);
        // m_cursor is the reader on the live result, m_open the wrapper the caller owns; both are
        // plain pointers that must be reset when their object is done.
        m_cursor = cursor.get();
        auto handed = std::make_unique<SpillingCursor>(std::move(cursor), [this](SpillingCursor* c) {
            // The comparison protects a newer cursor that has already taken the place of this one.
            if (m_open == c) m_open = nullptr;
        });
        m_open = handed.get();
        return handed;
    }
}

// Sends a batch of its own, so it spills an open cursor and clears the messages of the previous
// call.
int FreeTdsConnection::transactionCount() {
    const BatchResult r = execute(QStringLiteral("SELECT @@TRANCOUNT"));
    return r.resultSets.isEmpty() || r.resultSets[0].rows.isEmpty()
               ? 0
               : r.resultSets[0].rows[0].value(0).toInt();
}

// Returns the number read once in open, without a batch, so an open cursor is not disturbed.
int FreeTdsConnection::sessionId() {
    ensureUsable();
    return m_spid;
}

} // namespace sqlclient
