// The demo plant a benchmark runs on: made once into a file, then opened through the program's own
// data layer as a plain user, so a benchmark measures what the program sends.
#pragma once

#include "core/interfaces/kvCore_Interfaces.h"
#include "core/interfaces/kvCore_InterfacesSys.h"
#include "data/db/kvImpl_DB.h"
#include "platform/sqlfactory/ConnectionFactory.h"
#include "schema/DemoPlant.h"
#include "schema/EmbeddedDatabase.h"
#include "tests/common/kvNullServices.h"

#include <memory>
#include <QString>

namespace benchplant {

// The user a benchmark works as: English texts, a fixed id.
class BenchApp : public kvtest::NullIkvApp {
public:
    int GetLangID() override { return 1033; }
    QString GetUserID() override { return QStringLiteral("B0000000000000000000000000000001"); }
    QString GetUserName() override { return QStringLiteral("Bench"); }
};

// Writes the schema and the demo plant of ASize into the embedded database AFile.
inline void GeneratePlant(const QString& AFile, const schema::DemoPlantSize& ASize) {
    sqlclient::ConnectParams params;
    params.host = QStringLiteral("file:") + AFile;
    auto conn = sqlclient::createConnection(params);
    if (!conn->isOpen()) conn->open(params);
    schema::createSchema(*conn, QStringLiteral("bench-only"));
    schema::generateDemoPlant(*conn, ASize, 1);
    conn->close();
}

// The program's services on AFile, as BenchApp's user.
inline void ConnectProgram(const QString& AFile) {
    kv::SetApp(std::make_shared<BenchApp>());
    kv::SetDB(std::make_shared<kv::TkvDBImpl>());
    kv::DBSys()->Connect(
        QStringLiteral("Database=Didizivuraz\r\nHost=file:%1\r\nLogin=sa\r\nPswd=x").arg(AFile));
}

} // namespace benchplant
