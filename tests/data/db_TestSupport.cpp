/*
 * Supplies the database tests with connection strings, replaceable connections, scripted answers
 * to prompts and the global services. A ServiceScope must exist before a test asks for DB() or the
 * other globals, and its end clears them. The connection maker and the globals are shared by the
 * whole process, so their helpers work as scopes that undo on destruction what they set up.
 */
#include "tests/data/db_TestSupport.h"

#include "common/kvNullServices.h"
#include "data/db/kvImpl_DB.h"
#include "data/mssql/kvMS_DSFactory.h"
#include "data/sql/kvSQLParams.h"
#include "platform/sqlfactory/ConnectionFactory.h"

namespace kvtest {

QString EmbeddedConnectionString(const QString& AHost, const QString& ADatabase) {
    return QStringLiteral("Database=%1\r\nHost=%2\r\nLogin=sa\r\nPswd=secret-pw").arg(ADatabase, AHost);
}

// Expects host;database;login;password, so "h;d;u;p" gives Host=h and Database=d. With fewer than
// four parts the result is empty.
QString MssqlConnectionString() {
    const QString spec = qEnvironmentVariable("KV_TEST_MSSQL");
    const QStringList parts = spec.split(QLatin1Char(';'));
    if (spec.isEmpty() || parts.size() < 4) return QString();
    return QStringLiteral("Database=%1\r\nHost=%2\r\nLogin=%3\r\nPswd=%4")
        .arg(parts[1], parts[0], parts[2], parts[3]);
}

DroppingConnections::DroppingConnections() {
    // The factory owns the wrapper; last merely points at the newest one.
    kv::TkvDSFactory::SetConnectionMaker([this](const sqlclient::ConnectParams& p) {
        auto c = std::make_unique<DroppingConnection>(sqlclient::createConnection(p));
        last = c.get();
        return c;
    });
}

DroppingConnections::~DroppingConnections() {
    kv::TkvDSFactory::SetConnectionMaker({});
}

ScriptedAnswerer::ScriptedAnswerer()
    : m_scope([this](const kv::TkvPrompt& APrompt) {
          texts << APrompt.Text;
          // Answers are used up in order; once none are left, each prompt gets mrCancel.
          return answers.isEmpty() ? int(kv::mrCancel) : answers.takeFirst();
      }) {}

namespace {

class TestApp : public kvtest::NullIkvApp {
public:
    explicit TestApp(const QString& AAppDir) : m_appDir(AAppDir) {}
    QString GetCollateWrapper(bool, int) override { return QString(); }
    QString GetAppDir() override { return m_appDir; }

private:
    QString m_appDir;
};

class TestTools : public kvtest::NullIkvTools {
public:
    void GetMacroNames(QStringList& AList, const QString& AText) override {
        AList.clear();
        qsizetype i = AText.indexOf(QLatin1Char('#'));
        while (i >= 0) {
            qsizetype j = i + 1;
            while (j < AText.size() && kv::IsMacroNameChar(AText[j]))
                ++j;
            if (j >= AText.size()) break;
            // "#A#,#a#" yields A once; "##" holds no name and is passed over.
            if (AText[j] == QLatin1Char('#') && j > i + 1) {
                const QString name = AText.mid(i + 1, j - i - 1);
                if (!AList.contains(name, Qt::CaseInsensitive)) AList << name;
            }
            i = AText.indexOf(QLatin1Char('#'), j + 1);
        }
    }
};

} // namespace

ServiceScope::ServiceScope() {
    // The slash is added because file names are appended directly.
    kv::SetApp(std::make_shared<TestApp>(appDir.path() + QLatin1Char('/')));
    kv::SetTools(std::make_shared<TestTools>());
    kv::SetDB(std::make_shared<kv::TkvDBImpl>());
}

ServiceScope::~ServiceScope() {
    kv::ClearServiceGlobals();
}

} // namespace kvtest
