/*
 * Gives each test a private copy of one database file that is built once per process, so changed
 * rows do not reach other tests. The constructor copies the file and installs the service fakes;
 * Connect then opens as many connections to the copy as a test asks for. The fakes are set
 * process-wide and cleared by the destructor, so two instances must not overlap.
 */
#include "tests/data/meta_SeededDatabase.h"

#include "schema/EmbeddedDatabase.h"
#include "tests/data/db_TestSupport.h"

#include <QDir>
#include <QFile>
#include <stdexcept>

namespace kvtest {

namespace {

// The seeded file, made on first use and removed with the test program.
QString seededTemplate() {
    static QTemporaryDir dir;
    static QString path;
    // path is set only after the database is complete, so a throwing setup is tried again on the
    // next call.
    if (path.isEmpty()) {
        const QString file = dir.filePath(QStringLiteral("seeded.sqlite"));
        sqlclient::ConnectParams params;
        params.host = QStringLiteral("file:") + file;
        params.database = QStringLiteral("Didizivuraz");
        schema::ensureEmbeddedDatabase(params, QStringLiteral("admin-pw-for-tests"));
        path = file;
    }
    return path;
}

} // namespace

SeededDatabase::SeededDatabase() {
    m_path = m_dir.filePath(QStringLiteral("db.sqlite"));
    if (!QFile::copy(seededTemplate(), m_path)) throw std::runtime_error("cannot copy the seeded database");
    kv::SetApp(App);
    kv::SetTools(Tools);
}

SeededDatabase::~SeededDatabase() {
    kv::SetApp(nullptr);
    kv::SetTools(nullptr);
}

QString SeededDatabase::ConnectionString() const {
    return EmbeddedConnectionString(QStringLiteral("file:") + m_path);
}

std::shared_ptr<kv::TkvDSFactory> SeededDatabase::Connect() const {
    auto f = std::make_shared<kv::TkvDSFactory>();
    f->Connect(ConnectionString());
    return f;
}

} // namespace kvtest
