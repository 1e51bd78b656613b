// The register the database service makes at connect works through the
// service: rows, locks and transactions reach the service's factory.
#include "data/db/kvImpl_DB.h"
#include "tests/data/numreg_Fixture.h"

using namespace kv;
using namespace kvtest;

namespace {

TEST_F(NumRegTest, ServiceRegisterTakesNumbersOnTheServicesConnection) {
    addNumber("AB000041");
    auto service = std::make_shared<TkvDBImpl>();
    SetDB(service);
    service->Connect(db.ConnectionString());
    auto* own = dynamic_cast<TkvDocNumReg*>(service->GetDocNumReg());
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->NextNumber(kRegAB), QStringLiteral("AB000042"));
    const QString taken = own->TakeNumber(kRegAB, [&](const QString& n) {
        service->ExecSQL(
            QStringLiteral("INSERT INTO kvtDoc (docID, docNumber, doc_nrgID) VALUES (50, '%1', '%2')")
                .arg(n, kRegAB),
            true, true);
    });
    EXPECT_EQ(taken, QStringLiteral("AB000042"));
    EXPECT_EQ(own->NextNumber(kRegAB), QStringLiteral("AB000043"));
    EXPECT_EQ(own->GetExtInfo(kRegAB), QString());
    SetDB(nullptr);
}

} // namespace
