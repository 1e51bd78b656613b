/*
 * Picks the connection class from params.host alone through isEmbeddedHost, so an empty host falls
 * through to FreeTdsConnection.
 */
#include "platform/sqlfactory/ConnectionFactory.h"
#include "platform/freetds/FreeTdsConnection.h"
#include "platform/tsql/EmbeddedConnection.h"

namespace sqlclient {

std::unique_ptr<Connection> createConnection(const ConnectParams& params) {
    if (isEmbeddedHost(params.host)) return std::make_unique<tsql::EmbeddedConnection>();
    return std::make_unique<FreeTdsConnection>();
}

} // namespace sqlclient
