#pragma once
// The process-wide side of db-lib: dbinit once, and the two global C handlers
// (errors, server messages) routed to the connection that owns the DBPROCESS.
// A connection being opened (no DBPROCESS yet) receives the handler calls of its
// own thread through LoginScope.
#include <QString>

typedef struct tds_dblib_dbprocess DBPROCESS;

namespace sqlclient::freetds {

class HandlerSink {
public:
    virtual ~HandlerSink() = default;
    virtual void onLibraryError(int severity, int dbErr, int osErr, const QString& dbText,
                                const QString& osText) = 0;
    virtual void onServerMessage(int number, int state, int severity, const QString& text, int line) = 0;
};

// dbinit() and the handlers, once per process; throws SqlError when db-lib fails to start.
void ensureLibrary();

void attach(DBPROCESS* proc, HandlerSink* sink);
void detach(DBPROCESS* proc);

// While alive, handler calls without a known DBPROCESS on this thread go to `sink`;
// it also serialises logins, as the login timeout is a process-wide setting.
class LoginScope {
public:
    LoginScope(HandlerSink* sink, int loginTimeoutSeconds);
    ~LoginScope();
    LoginScope(const LoginScope&) = delete;
    LoginScope& operator=(const LoginScope&) = delete;
};

} // namespace sqlclient::freetds
