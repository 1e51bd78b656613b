// Which hosts name the embedded engine rather than a server; what a connection that binds no
// literal values answers when asked to.
#include "platform/sqlclient/SqlClient.h"

namespace sqlclient {

bool isEmbeddedHost(const QString& host) {
    const QString h = host.trimmed();
    return h.compare(QLatin1String("embedded"), Qt::CaseInsensitive) == 0 ||
           h.startsWith(QLatin1String("file:"), Qt::CaseInsensitive) ||
           h.startsWith(QLatin1String(":memory:"));
}

BatchResult Connection::executeWithValues(const QString&, const QVector<QVariant>&) {
    throw SqlError(QStringLiteral("This connection cannot bind values in place of literals."));
}

} // namespace sqlclient
