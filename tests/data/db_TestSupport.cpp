#include "tests/data/db_TestSupport.h"

#include "core/kvMsgDialog.h"
#include "data/kvMS_DSFactory.h"

#include <QApplication>
#include <QLabel>

namespace kvtest {

QString EmbeddedConnectionString(const QString& AHost, const QString& ADatabase) {
    return QStringLiteral("Database=%1\r\nHost=%2\r\nLogin=sa\r\nPswd=secret-pw").arg(ADatabase, AHost);
}

QString MssqlConnectionString() {
    const QString spec = qEnvironmentVariable("KV_TEST_MSSQL");
    const QStringList parts = spec.split(QLatin1Char(';'));
    if (spec.isEmpty() || parts.size() < 4) return QString();
    return QStringLiteral("Database=%1\r\nHost=%2\r\nLogin=%3\r\nPswd=%4").arg(parts[1], parts[0], parts[2], parts[3]);
}

DroppingConnections::DroppingConnections() {
    kv::TkvDSFactory::SetConnectionMaker([this](const sqlclient::ConnectParams& p) {
        auto c = std::make_unique<DroppingConnection>(sqlclient::createConnection(p));
        last = c.get();
        return c;
    });
}

DroppingConnections::~DroppingConnections() {
    kv::TkvDSFactory::SetConnectionMaker({});
}

MessageBoxCatcher::MessageBoxCatcher() {
    m_timer.setInterval(5);
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
        auto* box = qobject_cast<kv::TMessageForm*>(QApplication::activeModalWidget());
        if (!box) return;
        texts << (box->Message ? box->Message->text() : QString());
        box->reject();
    });
    m_timer.start();
}

MessageBoxCatcher::~MessageBoxCatcher() {
    m_timer.stop();
}

} // namespace kvtest
