#pragma once
// The session options every SQL Server connection of the program runs with,
// sent right after each connect (main connection, clones, named connections and
// every reconnect).
#include <QStringList>

namespace sqlclient {
class Connection;
}

namespace kv {

// The statements, in the order they are sent.
const QStringList& SessionOptionStatements();
// Sends each as its own batch; a failing option is ignored, as the server may
// refuse one (a lost link shows at the next statement).
void ApplySessionOptions(sqlclient::Connection& AConnection);

} // namespace kv
