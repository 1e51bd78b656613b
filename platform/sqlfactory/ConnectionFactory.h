#pragma once
// Chooses the implementation behind sqlclient::Connection by host name: "embedded",
// "file:<path>" and ":memory:" give the embedded engine, anything else a SQL Server
// reached through FreeTDS. A client that only ever opens embedded databases makes
// tsql::EmbeddedConnection itself and does not link FreeTDS.
#include "platform/sqlclient/SqlClient.h"

#include <memory>

namespace sqlclient {

// The connection comes back unopened; the caller opens it with the same parameters.
std::unique_ptr<Connection> createConnection(const ConnectParams& params);

} // namespace sqlclient
