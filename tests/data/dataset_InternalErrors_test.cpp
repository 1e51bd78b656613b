// Errors inside the datasets' own operations that no caller can take (closing the
// datasets of a factory being destroyed) go to the application's handler, on
// both back ends.
#include "core/services/kvAppException.h"
#include "tests/data/ado_TestSupport.h"
#include "tests/data/dataset_MSFixture.h"

using namespace kv;

namespace {
using InternalErrorsTest = kvtest::MSDataSetFixture;
using AdoInternalErrorsTest = kvtest::ado::AdoFixture;
} // namespace

// The handler set below throws while the dying factory closes its dataset. An exception that left
// the factory's destructor would end the program, so it has to be caught inside and passed to the
// handler scope.
TEST_F(InternalErrorsTest, FailedCloseOfADataSetWhoseFactoryGoesReachesTheApplicationsHandler) {
    auto g = std::make_shared<TkvDSFactory>();
    g->Connect(kvtest::EmbeddedConnectionString());
    std::unique_ptr<kvdata::DataSet> ds(g->CreateDataSet(QStringLiteral("SELECT 1 AS One"), false, true));
    ds->open();
    QStringList handled;
    TkvExceptionHandlerScope handler([&](const std::exception& e) { handled << ExceptionMessage(e); });
    AsDEO(ds.get())->SetOnBeforeCloseEarly([](kvdata::DataSet*) { throw Exception(QStringLiteral("busy")); });
    // The reset drops the test's own reference, so the close with its throw happens inside this
    // statement.
    EXPECT_NO_THROW(g.reset());
    EXPECT_EQ(handled, QStringList{QStringLiteral("busy")});
    // Cut off all the same.
    AsDEO(ds.get())->SetOnBeforeCloseEarly(nullptr);
    // The throwing handler had to be removed first, or this close would run into it again.
    ds->close();
    EXPECT_THROW(ds->open(), kvp::Exception);
}

// The same course on the ADO back end. The factory belongs to the fixture here, so the test resets
// the fixture's member.
TEST_F(AdoInternalErrorsTest, FailedCloseOfADataSetWhoseFactoryGoesReachesTheApplicationsHandler) {
    std::unique_ptr<kvdata::DataSet> ds(
        factory->CreateDataSet(QStringLiteral("SELECT ID FROM Item"), false, true));
    ds->open();
    QStringList handled;
    TkvExceptionHandlerScope handler([&](const std::exception& e) { handled << ExceptionMessage(e); });
    AsDEO(ds.get())->SetOnBeforeCloseEarly([](kvdata::DataSet*) { throw Exception(QStringLiteral("busy")); });
    EXPECT_NO_THROW(factory.reset());
    EXPECT_EQ(handled, QStringList{QStringLiteral("busy")});
    AsDEO(ds.get())->SetOnBeforeCloseEarly(nullptr);
    ds->close();
    // The exception type is left open here, unlike the SQL Server test, which expects
    // kvp::Exception.
    EXPECT_ANY_THROW(ds->open());
}
