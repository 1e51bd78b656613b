// Choosing the implementation behind sqlclient::Connection by host name. The
// connection comes back unopened; the caller opens it with the same parameters.
#include "platform/sqlclient/SqlClient.h"
#include "platform/sqlclient/FreeTdsConnection.h"
#include "platform/tsql/EmbeddedConnection.h"

namespace sqlclient {

bool isEmbeddedHost(const QString& host) {
    const QString h = host.trimmed();
    return h.compare(QLatin1String("embedded"), Qt::CaseInsensitive) == 0 ||
           h.startsWith(QLatin1String("file:"), Qt::CaseInsensitive) ||
           h.startsWith(QLatin1String(":memory:"));
}

std::unique_ptr<Connection> createConnection(const ConnectParams& params) {
    if (isEmbeddedHost(params.host)) return std::make_unique<tsql::EmbeddedConnection>();
    return std::make_unique<FreeTdsConnection>();
}

} // namespace sqlclient
