// Which hosts name the embedded engine rather than a server.
#include "platform/sqlclient/SqlClient.h"

namespace sqlclient {

bool isEmbeddedHost(const QString& host) {
    const QString h = host.trimmed();
    return h.compare(QLatin1String("embedded"), Qt::CaseInsensitive) == 0 ||
           h.startsWith(QLatin1String("file:"), Qt::CaseInsensitive) ||
           h.startsWith(QLatin1String(":memory:"));
}

} // namespace sqlclient
