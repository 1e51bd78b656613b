// The schema's C++ routines as SQLite objects: scalar routines as functions
// under their bare name, table routines as eponymous virtual tables called as
// name(args) in FROM. Arguments of a table routine are hidden columns, so that
// a correlated call (t LEFT JOIN f(t.x) ON 1) is planned like json_each.
#include "platform/common/Variants.h"
#include "platform/tsql/ConnectionHooks.h"
#include "platform/tsql/RuntimeSupport.h"
#include <algorithm>
#include <QDate>
#include <QDateTime>

namespace tsql::rt {

using namespace datemath;

// Copies texts and blobs out of SQLite's value, whose memory is not kept after the call. NULL
// becomes a variant holding nullptr, which is valid but answers isNull() with true.
QVariant variantOf(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_value_int64(v)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_value_double(v));
    case SQLITE_TEXT:
        return QVariant(toQString(textOf(v)));
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char*>(sqlite3_value_blob(v)), sqlite3_value_bytes(v)));
    default:
        return QVariant::fromValue(nullptr);
    }
}

void resultVariant(sqlite3_context* ctx, const QVariant& v) {
    // Both forms of "nothing" end as NULL: the invalid QVariant and the nullptr variant that
    // variantOf makes.
    if (!v.isValid() || v.isNull()) return sqlite3_result_null(ctx);
    if (kvp::isIntegerType(v.typeId())) return sqlite3_result_int64(ctx, v.toLongLong());
    switch (v.metaType().id()) {
    case QMetaType::Bool:
        return sqlite3_result_int(ctx, v.toBool() ? 1 : 0);
    case QMetaType::Double:
    case QMetaType::Float:
        return sqlite3_result_double(ctx, v.toDouble());
    case QMetaType::QDateTime:
    case QMetaType::QDate: {
        const QDateTime dt = v.toDateTime();
        const DateParts p{dt.date().year(),   dt.date().month(),  dt.date().day(), dt.time().hour(),
                          dt.time().minute(), dt.time().second(), dt.time().msec()};
        return resultDate(ctx, p);
    }
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        // SQLITE_TRANSIENT makes SQLite take its own copy; `b` is gone when this function returns.
        return sqlite3_result_blob(ctx, b.constData(), int(b.size()), SQLITE_TRANSIENT);
    }
    default:
        return resultQString(ctx, v.toString());
    }
}

namespace {

// "[dbo].[GetX]" is cut after the last dot to "[GetX]", then loses its brackets: "GetX". The cuts
// are those of the registry's key(), but the case is kept.
QString bareRoutineName(const QString& name) {
    QString n = name.trimmed();
    const qsizetype dot = n.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0) n = n.mid(dot + 1);
    if (n.startsWith(QLatin1Char('[')) && n.endsWith(QLatin1Char(']'))) n = n.mid(1, n.size() - 2);
    return n;
}

// Keeps the routine's exception for the connection and gives SQLite its message.
QByteArray routineFailure(sqlite3* db) {
    // Works only inside a catch block, where there is a current exception. SQLite carries just a
    // text, so the exception itself waits in the connection's state until takeRoutineError fetches
    // it with its type intact.
    const std::exception_ptr e = std::current_exception();
    setRoutineError(db, e);
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        return QByteArray(ex.what());
    } catch (...) {
        return QByteArray("routine failed");
    }
}

// Runs a scalar routine for SQLite. The routine's exceptions are caught here because they must not
// pass through SQLite's C frames; they are turned into an error result, whose text SQLite copies.
void callScalar(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    const auto* def = static_cast<const ScalarRoutineDef*>(sqlite3_user_data(ctx));
    sqlite3* db = sqlite3_context_db_handle(ctx);
    QVector<QVariant> args;
    args.reserve(argc);
    for (int i = 0; i < argc; ++i)
        args.append(variantOf(argv[i]));
    try {
        RoutineContext* rc = routineContext(db);
        if (!rc) return sqlite3_result_error(ctx, "routine called outside the engine", -1);
        resultVariant(ctx, def->fn(*rc, args));
    } catch (...) {
        const QByteArray msg = routineFailure(db);
        sqlite3_result_error(ctx, msg.constData(), int(msg.size()));
    }
}

// --- table routines ---------------------------------------------------------

constexpr int kMaxArgsOfVariadic = 16;
constexpr int kMaxArgs = 30; // argument bits must fit idxNum

// Deriving from SQLite's struct lets the callbacks cast the base pointer back. `def` belongs to
// the registry and is not freed with the table.
struct RoutineVtab : sqlite3_vtab {
    const TableRoutineDef* def = nullptr;
    sqlite3* db = nullptr;
    int nCols = 0;
    int nArgs = 0;
};

// One call's whole result and the arguments that gave it; the arguments stay so that the hidden
// columns can be read back.
struct RoutineCursor : sqlite3_vtab_cursor {
    QVector<QVector<QVariant>> rows;
    QVector<QVariant> args;
    qsizetype pos = 0;
};

QByteArray quoteIdent(const QString& name) {
    QByteArray u = name.toUtf8();
    u.replace('"', "\"\"");
    return '"' + u + '"';
}

// Declares the routine's result as a table, followed by one hidden column for each argument.
// Columns a int and b varchar of size 20 with one argument give CREATE TABLE x("a" int, "b"
// varchar(20), kv_arg0 HIDDEN). The types are written out because describeResult gets them back
// through sqlite3_column_decltype.
int vtConnect(sqlite3* db, void* aux, int, const char* const*, sqlite3_vtab** out, char**) {
    const auto* def = static_cast<const TableRoutineDef*>(aux);
    QByteArray ddl = "CREATE TABLE x(";
    for (qsizetype i = 0; i < def->columns.size(); ++i) {
        const sqlclient::ColumnInfo& c = def->columns[i];
        if (i) ddl += ", ";
        ddl += quoteIdent(c.name) + ' ' + c.typeName.toUtf8();
        if (c.size > 0) ddl += '(' + QByteArray::number(c.size) + ')';
    }
    // A variadic routine has no fixed count, so it gets 16 hidden columns; a fixed count is held
    // to 30, the size of the arrays and bit mask in vtBestIndex.
    const int nArgs = def->argCount < 0 ? kMaxArgsOfVariadic : std::min(def->argCount, kMaxArgs);
    for (int a = 0; a < nArgs; ++a) {
        if (a || !def->columns.isEmpty()) ddl += ", ";
        ddl += "kv_arg" + QByteArray::number(a) + " HIDDEN";
    }
    ddl += ')';
    // Declaring comes before the allocation, so a refused declaration leaves nothing to free.
    const int rc = sqlite3_declare_vtab(db, ddl.constData());
    if (rc != SQLITE_OK) return rc;
    auto* vt = new RoutineVtab();
    vt->def = def;
    vt->db = db;
    vt->nCols = int(def->columns.size());
    vt->nArgs = nArgs;
    *out = vt;
    return SQLITE_OK;
}

int vtDisconnect(sqlite3_vtab* vt) {
    delete static_cast<RoutineVtab*>(vt);
    return SQLITE_OK;
}

// idxNum holds the bit mask of the arguments given; their values come in argv in argument order.
int vtBestIndex(sqlite3_vtab* base, sqlite3_index_info* info) {
    auto* vt = static_cast<RoutineVtab*>(base);
    // For each argument, the position of its usable constraint in aConstraint, or -1.
    int usable[kMaxArgs];
    unsigned long long unusableMask = 0;
    for (int a = 0; a < vt->nArgs; ++a)
        usable[a] = -1;
    for (int i = 0; i < info->nConstraint; ++i) {
        const auto& c = info->aConstraint[i];
        // Hidden columns follow the result columns: with three result columns, a constraint on
        // column 4 is argument 1. A negative number is a condition on a result column, which
        // SQLite checks by itself.
        const int a = c.iColumn - vt->nCols;
        if (a < 0 || a >= vt->nArgs || c.op != SQLITE_INDEX_CONSTRAINT_EQ) continue;
        if (c.usable)
            usable[a] = i;
        else
            unusableMask |= 1ULL << a;
    }
    int next = 1;
    unsigned long long mask = 0;
    for (int a = 0; a < vt->nArgs; ++a) {
        if (usable[a] >= 0) {
            // argvIndex starts at 1 and must have no gaps. If arguments 0 and 2 are given they get
            // 1 and 2, and the mask is 5; vtFilter undoes this packing with the mask.
            info->aConstraintUsage[usable[a]].argvIndex = next++;
            // Asks SQLite not to test the equality again. For a NULL argument that test would be
            // NULL and drop the routine's rows.
            info->aConstraintUsage[usable[a]].omit = 1;
            mask |= 1ULL << a;
        } else if (unusableMask & (1ULL << a)) {
            // An argument from a table not yet available: ask for another join order.
            return SQLITE_CONSTRAINT;
        }
    }
    info->idxNum = int(mask);
    info->estimatedCost = 100.0;
    info->estimatedRows = 100;
    return SQLITE_OK;
}

int vtOpen(sqlite3_vtab*, sqlite3_vtab_cursor** out) {
    *out = new RoutineCursor();
    return SQLITE_OK;
}

int vtClose(sqlite3_vtab_cursor* cur) {
    delete static_cast<RoutineCursor*>(cur);
    return SQLITE_OK;
}

// Calls the routine and keeps all its rows; the other cursor functions merely walk them. In a
// correlated join the same cursor is filtered again for further outer rows, so what the last call
// left is cleared first.
int vtFilter(sqlite3_vtab_cursor* base, int idxNum, const char*, int argc, sqlite3_value** argv) {
    auto* cur = static_cast<RoutineCursor*>(base);
    auto* vt = static_cast<RoutineVtab*>(base->pVtab);
    cur->rows.clear();
    cur->pos = 0;
    cur->args.clear();
    // For a variadic routine the highest argument given sets the count: with mask 5 it gets three
    // arguments, the middle one NULL.
    int highest = -1;
    for (int a = 0; a < vt->nArgs; ++a)
        if (idxNum & (1 << a)) highest = a;
    // A fixed-arity routine always gets all its arguments (absent ones as NULL).
    const int count = vt->def->argCount < 0 ? highest + 1 : vt->nArgs;
    cur->args.fill(QVariant::fromValue(nullptr), count);
    int k = 0;
    // k moves on only for bits that are set, because argv holds just the arguments given.
    for (int a = 0; a < count && k < argc; ++a)
        if (idxNum & (1 << a)) cur->args[a] = variantOf(argv[k++]);
    try {
        RoutineContext* rc = routineContext(vt->db);
        if (!rc) throw sqlclient::SqlError(QStringLiteral("routine called outside the engine"));
        cur->rows = vt->def->fn(*rc, cur->args);
    } catch (...) {
        const QByteArray msg = routineFailure(vt->db);
        // SQLite releases zErrMsg with sqlite3_free, so the text must come from its own allocator,
        // and an older one is freed before it is replaced. The "%s" keeps percent signs in the
        // message from being read as formats.
        sqlite3_free(vt->zErrMsg);
        vt->zErrMsg = sqlite3_mprintf("%s", msg.constData());
        return SQLITE_ERROR;
    }
    return SQLITE_OK;
}

int vtNext(sqlite3_vtab_cursor* base) {
    ++static_cast<RoutineCursor*>(base)->pos;
    return SQLITE_OK;
}

// An empty result is at its end at once, so vtColumn is not asked for a row that does not exist.
int vtEof(sqlite3_vtab_cursor* base) {
    auto* cur = static_cast<RoutineCursor*>(base);
    return cur->pos >= cur->rows.size();
}

int vtColumn(sqlite3_vtab_cursor* base, sqlite3_context* ctx, int col) {
    auto* cur = static_cast<RoutineCursor*>(base);
    auto* vt = static_cast<RoutineVtab*>(base->pVtab);
    if (col < vt->nCols) {
        const QVector<QVariant>& row = cur->rows[cur->pos];
        // A routine may return a row shorter than its declared columns; the rest reads as NULL.
        if (col < row.size())
            resultVariant(ctx, row[col]);
        else
            sqlite3_result_null(ctx);
    } else {
        // Hidden columns give back the arguments of the call, and NULL for those beyond the ones
        // passed.
        const int a = col - vt->nCols;
        if (a < cur->args.size())
            resultVariant(ctx, cur->args[a]);
        else
            sqlite3_result_null(ctx);
    }
    return SQLITE_OK;
}

// The number is the place in this call's result, from 1; it does not identify a row across calls.
int vtRowid(sqlite3_vtab_cursor* base, sqlite3_int64* rowid) {
    *rowid = static_cast<RoutineCursor*>(base)->pos + 1;
    return SQLITE_OK;
}

sqlite3_module makeModule() {
    sqlite3_module m{};
    m.iVersion = 0;
    m.xCreate = nullptr; // eponymous only: name(args) in FROM, no CREATE VIRTUAL TABLE
    m.xConnect = vtConnect;
    m.xBestIndex = vtBestIndex;
    m.xDisconnect = vtDisconnect;
    m.xDestroy = nullptr;
    m.xOpen = vtOpen;
    m.xClose = vtClose;
    m.xFilter = vtFilter;
    m.xNext = vtNext;
    m.xEof = vtEof;
    m.xColumn = vtColumn;
    m.xRowid = vtRowid;
    return m;
}

// SQLite keeps the pointer to the module and makes no copy, so this object has to outlive the
// connections.
const sqlite3_module kRoutineModule = makeModule();

} // namespace

// Gives SQLite the registry's own definition pointers, with no destructor, since the registry
// keeps them alive. A connection goes on with the definitions it got here: a routine registered
// again later reaches it only when this runs again on its handle.
void registerRoutines(sqlite3* db) {
    RoutineRegistry& reg = RoutineRegistry::instance();
    for (const QString& name : reg.scalarNames()) {
        const ScalarRoutineDef* def = reg.scalar(name);
        if (!def) continue;
        const QByteArray bare = bareRoutineName(def->name).toUtf8();
        // -1 lets SQLite accept any number of arguments. The deterministic flag allows it to reuse
        // a result for equal arguments, so a routine that reads changing data must not set it.
        sqlite3_create_function_v2(db, bare.constData(), def->argCount < 0 ? -1 : def->argCount,
                                   SQLITE_UTF8 | (def->deterministic ? SQLITE_DETERMINISTIC : 0),
                                   const_cast<ScalarRoutineDef*>(def), callScalar, nullptr, nullptr, nullptr);
    }
    for (const QString& name : reg.tableNames()) {
        const TableRoutineDef* def = reg.table(name);
        if (!def) continue;
        const QByteArray bare = bareRoutineName(def->name).toUtf8();
        sqlite3_create_module_v2(db, bare.constData(), &kRoutineModule, const_cast<TableRoutineDef*>(def),
                                 nullptr);
    }
}

} // namespace tsql::rt
