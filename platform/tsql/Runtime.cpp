// registerRuntime(): the collation, functions, catalogue and routines of one
// connection, and the per-connection state (catalogue, hooks, last routine error)
// that lives exactly as long as the SQLite handle.
#include "platform/tsql/Catalog.h"
#include "platform/tsql/ConnectionHooks.h"
#include "platform/tsql/DateSettings.h"
#include "platform/tsql/RuntimeSupport.h"
#include <QHash>
#include <QMutex>
#include <unordered_map>
#include <vector>

namespace tsql {

namespace {

// Looks the hooks up at each execute instead of keeping them, so hooks set or removed after the
// context was made take effect.
class HandleContext : public RoutineContext {
public:
    explicit HandleContext(sqlite3* db) : m_db(db) {}
    sqlclient::BatchResult execute(const QString& batch) override {
        ConnectionHooks* hooks = connectionHooks(m_db);
        if (!hooks)
            throw sqlclient::SqlError(
                QStringLiteral("The routine has no connection to run its statements on."));
        return hooks->execute(batch);
    }
    sqlite3* handle() override { return m_db; }

private:
    sqlite3* m_db;
};

// `hooks` is borrowed and not deleted with the state; the objects in `kept` are shared and
// released with it.
struct RuntimeState {
    explicit RuntimeState(sqlite3* db) : catalog(db), context(db) {}
    Catalog catalog;
    HandleContext context;
    ConnectionHooks* hooks = nullptr;
    std::exception_ptr routineError;
    QHash<QByteArray, std::shared_ptr<void>> kept;
    std::vector<std::pair<RowChangeListener, void*>> rowListeners;
    DateSettings dates;
};

// SQLite's one update hook, told on to every listener.
void tellRowChange(void* state, int op, const char* database, const char* table, sqlite3_int64 rowid) {
    // A listener must not add or remove listeners from its callback, as that would change the
    // vector being walked.
    for (const auto& [fn, context] : static_cast<RuntimeState*>(state)->rowListeners)
        fn(context, op, database, table, rowid);
}

QMutex g_statesMutex;
std::unordered_map<sqlite3*, RuntimeState*>& states() {
    static std::unordered_map<sqlite3*, RuntimeState*> map;
    return map;
}

// The mutex covers the map, not the state found in it. The pointer is used after unlocking, so the
// handle must stay open meanwhile.
RuntimeState* stateOf(sqlite3* db) {
    QMutexLocker lock(&g_statesMutex);
    auto it = states().find(db);
    return it == states().end() ? nullptr : it->second;
}

// The state is the user data of this function; SQLite frees it when the
// connection closes (or registerRuntime runs again on the handle).
void destroyState(void* p) {
    auto* state = static_cast<RuntimeState*>(p);
    {
        QMutexLocker lock(&g_statesMutex);
        // Searches by state and not by handle, since SQLite passes only the user data to a
        // destructor.
        for (auto it = states().begin(); it != states().end(); ++it) {
            if (it->second == state) {
                states().erase(it);
                break;
            }
        }
    }
    // Deleted after the lock is released: destroying kept objects runs foreign code, and if that
    // came back to stateOf it would block on this non-recursive mutex.
    delete state;
}

void fnRuntimeVersion(sqlite3_context* ctx, int, sqlite3_value**) {
    sqlite3_result_int(ctx, 1);
}

} // namespace

void registerRuntime(sqlite3* db) {
    auto* state = new RuntimeState(db);
    // When run again on the same handle, SQLite destroys the former state inside this call. The
    // new one starts without hooks, kept objects or a pending error.
    sqlite3_create_function_v2(db, "tsql_runtime_version", 0, SQLITE_UTF8 | SQLITE_DETERMINISTIC, state,
                               fnRuntimeVersion, nullptr, nullptr, destroyState);
    {
        QMutexLocker lock(&g_statesMutex);
        states()[db] = state;
    }
    rt::registerCollation(db);
    rt::registerLike(db);
    rt::registerTextFunctions(db);
    rt::registerDateFunctions(db);
    rt::registerConvertFunctions(db);
    rt::registerMiscFunctions(db);
    rt::registerDecimalFunctions(db);
    rt::registerMathFunctions(db);
    rt::registerStringFunctions(db);
    rt::registerCalendarFunctions(db);
    rt::registerIdentityFunctions(db);
    state->catalog.ensureSchema();
    rt::registerRoutines(db);
}

// Does nothing for a handle without a state. The hooks are not owned, so their owner should pass
// nullptr here before they go away.
void setConnectionHooks(sqlite3* db, ConnectionHooks* hooks) {
    if (RuntimeState* s = stateOf(db)) s->hooks = hooks;
}

ConnectionHooks* connectionHooks(sqlite3* db) {
    RuntimeState* s = stateOf(db);
    return s ? s->hooks : nullptr;
}

std::unique_ptr<RoutineContext> makeRoutineContext(sqlite3* db) {
    return std::make_unique<HandleContext>(db);
}

// Taking the error clears it, so that it is reported once and is not mistaken for the failure of a
// later statement.
std::exception_ptr takeRoutineError(sqlite3* db) {
    RuntimeState* s = stateOf(db);
    if (!s) return nullptr;
    std::exception_ptr e = s->routineError;
    s->routineError = nullptr;
    return e;
}

void setRoutineError(sqlite3* db, std::exception_ptr error) {
    if (RuntimeState* s = stateOf(db)) s->routineError = std::move(error);
}

// Returns the slot for `key`, made empty on first use for the caller to fill. The pointer goes
// stale when another key is added, as the hash may move its entries, or when releaseRoutineKept
// clears them.
std::shared_ptr<void>* routineKept(sqlite3* db, QByteArrayView key) {
    RuntimeState* s = stateOf(db);
    if (!s) return nullptr;
    // The lookup borrows the caller's bytes without copying; the insert below needs a real copy,
    // because the entry outlives them.
    auto it = s->kept.find(QByteArray::fromRawData(key.data(), key.size()));
    if (it == s->kept.end()) it = s->kept.insert(key.toByteArray(), {});
    return &it.value();
}

void addRowChangeListener(sqlite3* db, RowChangeListener fn, void* context) {
    RuntimeState* s = stateOf(db);
    if (!s) return;
    // Adding the same function with the same context twice has no effect, so a listener is not
    // told twice of one change.
    for (const auto& l : s->rowListeners)
        if (l.first == fn && l.second == context) return;
    s->rowListeners.emplace_back(fn, context);
    // SQLite has room for one update hook per connection, and this replaces whatever was set.
    // Setting it again for a further listener changes nothing.
    sqlite3_update_hook(db, tellRowChange, s);
}

// The hook itself stays installed; with no listeners left, tellRowChange has nothing to call.
void removeRowChangeListener(sqlite3* db, RowChangeListener fn, void* context) {
    RuntimeState* s = stateOf(db);
    if (!s) return;
    std::erase(s->rowListeners, std::make_pair(fn, context));
}

// Points into the connection's state, so it must not be kept beyond the life of the handle.
DateSettings* dateSettings(sqlite3* db) {
    RuntimeState* s = stateOf(db);
    return s ? &s->dates : nullptr;
}

void releaseRoutineKept(sqlite3* db) {
    if (RuntimeState* s = stateOf(db)) s->kept.clear();
}

namespace rt {
// Shared by all routine calls on the connection. On nullptr, callScalar and vtFilter report that
// the routine was called outside the engine.
RoutineContext* routineContext(sqlite3* db) {
    RuntimeState* s = stateOf(db);
    return s ? &s->context : nullptr;
}
} // namespace rt

} // namespace tsql
