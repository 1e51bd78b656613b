// Routes db-lib's process-wide error and message callbacks to the connection they concern.
// ensureLibrary installs both handlers once and must run before the first login. attach and detach
// keep a map from DBPROCESS to sink under g_mapMutex; during dbopen, when no process is registered
// yet, LoginScope names the sink for the calling thread.
#define MSDBLIB 1
#include "platform/freetds/FreeTdsLibrary.h"
#include "platform/sqlclient/SqlClient.h"
#include <mutex>
#include <QMutex>
#include <sybdb.h>
#include <sybfront.h>
#include <unordered_map>

namespace sqlclient::freetds {

namespace {

QMutex g_mapMutex;
std::unordered_map<DBPROCESS*, HandlerSink*>& sinks() {
    static std::unordered_map<DBPROCESS*, HandlerSink*> map;
    return map;
}
thread_local HandlerSink* t_loginSink = nullptr;
QMutex g_loginMutex;

// An unregistered process falls back to the login sink; outside a LoginScope that is null and the
// report is dropped.
HandlerSink* sinkOf(DBPROCESS* proc) {
    if (proc) {
        QMutexLocker lock(&g_mapMutex);
        auto it = sinks().find(proc);
        if (it != sinks().end()) return it->second;
    }
    return t_loginSink;
}

QString text(const char* s) {
    return s ? QString::fromUtf8(s) : QString();
}

int errorHandler(DBPROCESS* proc, int severity, int dbErr, int osErr, char* dbText, char* osText) {
    if (HandlerSink* sink = sinkOf(proc))
        sink->onLibraryError(severity, dbErr, osErr, text(dbText), text(osText));
    // Let the failing call return FAIL; never let db-lib exit the process.
    return INT_CANCEL;
}

int messageHandler(DBPROCESS* proc, DBINT number, int state, int severity, char* msgText, char*, char*,
                   int line) {
    if (HandlerSink* sink = sinkOf(proc))
        sink->onServerMessage(int(number), state, severity, text(msgText), line);
    return 0;
}

} // namespace

void ensureLibrary() {
    static std::once_flag once;
    static bool ok = false;
    // A failed dbinit is not retried: ok stays false and every later call throws.
    std::call_once(once, [] {
        ok = dbinit() == SUCCEED;
        if (ok) {
            dberrhandle(errorHandler);
            dbmsghandle(messageHandler);
        }
    });
    if (!ok) throw SqlError(QStringLiteral("The SQL Server client library could not be initialised."));
}

void attach(DBPROCESS* proc, HandlerSink* sink) {
    QMutexLocker lock(&g_mapMutex);
    sinks()[proc] = sink;
}

void detach(DBPROCESS* proc) {
    QMutexLocker lock(&g_mapMutex);
    sinks().erase(proc);
}

LoginScope::LoginScope(HandlerSink* sink, int loginTimeoutSeconds) {
    // db-lib's login timeout is global, so the lock is held until the scope ends; otherwise
    // another thread could change it before dbopen uses it.
    g_loginMutex.lock();
    t_loginSink = sink;
    dbsetlogintime(loginTimeoutSeconds);
}

LoginScope::~LoginScope() {
    t_loginSink = nullptr;
    g_loginMutex.unlock();
}

} // namespace sqlclient::freetds
