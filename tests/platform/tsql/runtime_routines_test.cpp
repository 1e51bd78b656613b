// The schema's C++ routines exposed to SQLite: scalar functions under their bare
// name, table functions as eponymous virtual tables with correlated arguments,
// and the connection hooks a routine runs T-SQL through.
#include "platform/tsql/ConnectionHooks.h"
#include "runtime_fixture.h"

using tsqltest::RuntimeDb;
using tsqltest::shown;

namespace {

// Builds the description of one result column; size stays 0 for types without a length, such as
// int.
sqlclient::ColumnInfo column(const char* name, const char* type, int size = 0) {
    sqlclient::ColumnInfo c;
    c.name = QString::fromLatin1(name);
    c.typeName = QString::fromLatin1(type);
    c.size = size;
    return c;
}

class RoutinesTest : public ::testing::Test {
protected:
    // Runs once, before the first test of the suite, so the routines are in the registry before a
    // test opens its RuntimeDb. The registry is a single shared instance, and these names remain
    // in it for later tests.
    static void SetUpTestSuite() {
        auto& reg = tsql::RoutineRegistry::instance();
        // Registered with the dbo prefix and one argument, while the tests call it by its bare
        // name in SQL.
        reg.add(tsql::ScalarRoutineDef{QStringLiteral("dbo.RtTwice"), 1, QStringLiteral("int"), 0,
                                       [](tsql::RoutineContext&, const QVector<QVariant>& a) -> QVariant {
                                           // Without this check a NULL argument would convert to 0
                                           // and the result would be 0 instead of NULL.
                                           if (a[0].isNull()) return QVariant::fromValue(nullptr);
                                           return a[0].toLongLong() * 2;
                                       }});
        reg.add(tsql::ScalarRoutineDef{QStringLiteral("RtFail"), 0, QStringLiteral("int"), 0,
                                       [](tsql::RoutineContext&, const QVector<QVariant>&) -> QVariant {
                                           // The error number 50001 is what a plain SQLite message
                                           // cannot carry; the error test looks for it later.
                                           throw sqlclient::SqlError(QStringLiteral("Node is locked."), 50001,
                                                                     16);
                                       }});
        reg.add(tsql::ScalarRoutineDef{QStringLiteral("RtRowsOf"), 1, QStringLiteral("int"), 0,
                                       [](tsql::RoutineContext& ctx, const QVector<QVariant>& a) -> QVariant {
                                           // Passes its argument on as a T-SQL batch, so the call
                                           // depends on the hooks set for the connection. It
                                           // returns the row count of the first result set, or -1
                                           // when there is none.
                                           const auto r = ctx.execute(a[0].toString());
                                           return r.resultSets.isEmpty() ? -1
                                                                         : int(r.resultSets[0].rows.size());
                                       }});
        // RtSeries(base, count): rows base+1 .. base+count with a text label.
        reg.add(
            tsql::TableRoutineDef{QStringLiteral("dbo.RtSeries"),
                                  2,
                                  {column("rtValue", "int"), column("rtLabel", "varchar", 20)},
                                  [](tsql::RoutineContext&, const QVector<QVariant>& a) {
                                      QVector<QVector<QVariant>> rows;
                                      // A count of 0 yields no rows, which the join tests use to
                                      // tell LEFT JOIN from an inner join.
                                      for (int i = 1; i <= a[1].toInt(); ++i)
                                          rows.append({a[0].toLongLong() + i, QStringLiteral("n%1").arg(i)});
                                      return rows;
                                  }});
        reg.add(tsql::ProcedureDef{QStringLiteral("dbo.RtProc"),
                                   [](tsql::RoutineContext&, const QVector<QVariant>&,
                                      sqlclient::BatchResult& out) { out.rowsAffected = 7; }});
    }
};

TEST_F(RoutinesTest, ScalarRoutineIsCallableUnderItsBareNameInAnyCase) {
    RuntimeDb db;
    EXPECT_EQ(db.value("SELECT RtTwice(21)").toInt(), 42);
    EXPECT_EQ(db.value("SELECT rttwice(4) + RTTWICE(1)").toInt(), 10);
    EXPECT_EQ(shown(db.value("SELECT RtTwice(NULL)")), "NULL");
}

// Arguments may be constants or columns of another table in the same FROM. The row with id 2 asks
// for zero rows, so LEFT JOIN shows it with NULL and the inner join drops it. The final count of 3
// is the sum of 2, 0 and 1 rows.
TEST_F(RoutinesTest, TableRoutineTakesConstantAndCorrelatedArguments) {
    RuntimeDb db;
    EXPECT_EQ(db.rows("SELECT * FROM RtSeries(10, 3)"), "11|n1;12|n2;13|n3");
    EXPECT_EQ(db.rows("SELECT rtLabel FROM rtseries(0, 2) WHERE rtValue > 1"), "n2");
    db.exec("CREATE TABLE t(id INTEGER, base INTEGER, cnt INTEGER)");
    db.exec("INSERT INTO t VALUES (1, 100, 2), (2, 200, 0), (3, 300, 1)");
    EXPECT_EQ(db.rows("SELECT t.id, f.rtValue FROM t LEFT JOIN RtSeries(t.base, t.cnt) f ON 1 ORDER BY t.id, "
                      "f.rtValue"),
              "1|101;1|102;2|NULL;3|301");
    EXPECT_EQ(
        db.rows("SELECT t.id, f.rtValue FROM t JOIN RtSeries(t.base, t.cnt) f ORDER BY t.id, f.rtValue"),
        "1|101;1|102;3|301");
    // The correlated table comes second in the text: the planner must still feed it first.
    EXPECT_EQ(db.value("SELECT count(*) FROM RtSeries(t.base, t.cnt) f, t").toInt(), 3);
}

TEST_F(RoutinesTest, RoutineErrorEndsTheStatementAndKeepsTheOriginalException) {
    RuntimeDb db;
    EXPECT_EQ(db.error("SELECT RtFail()"), "Node is locked.");
    // SQLite passes on only the message, so the exception itself is kept per connection and
    // fetched here with its type and number.
    const std::exception_ptr e = tsql::takeRoutineError(db.handle());
    // Rethrowing an empty exception pointer is undefined behaviour, so the test has to stop here
    // if nothing was kept.
    ASSERT_TRUE(e);
    try {
        std::rethrow_exception(e);
    } catch (const sqlclient::SqlError& err) {
        EXPECT_EQ(err.number(), 50001);
    }
    // Taking the error also clears it, so an old failure cannot be reported for a later statement.
    EXPECT_FALSE(tsql::takeRoutineError(db.handle()));
}

// Stands in for the T-SQL executor: it notes each batch and answers with one result set of three
// rows, so a routine that counts rows must return 3.
class RecordingHooks : public tsql::ConnectionHooks {
public:
    sqlclient::BatchResult execute(const QString& batch) override {
        batches << batch;
        sqlclient::BatchResult r;
        r.resultSets.append(sqlclient::ResultSet{{}, {{1}, {2}, {3}}});
        return r;
    }
    QStringList batches;
};

TEST_F(RoutinesTest, RoutineRunsTsqlThroughTheConnectionHooks) {
    RuntimeDb db;
    // With no hooks set, a routine that runs T-SQL has to fail with an error and not return a
    // number.
    EXPECT_FALSE(db.error("SELECT RtRowsOf('SELECT 1')").isEmpty()) << "no hooks set yet";
    RecordingHooks hooks;
    tsql::setConnectionHooks(db.handle(), &hooks);
    EXPECT_EQ(db.value("SELECT RtRowsOf('SELECT x FROM dbo.T')").toInt(), 3);
    // The batch must arrive word for word, and exactly once.
    EXPECT_EQ(hooks.batches, QStringList{QStringLiteral("SELECT x FROM dbo.T")});
    // A procedure is not called from a SELECT here; the test builds the context itself and calls
    // the function, which fills out.
    auto ctx = tsql::makeRoutineContext(db.handle());
    EXPECT_EQ(ctx->handle(), db.handle());
    sqlclient::BatchResult out;
    const tsql::ProcedureDef* proc = tsql::RoutineRegistry::instance().procedure(QStringLiteral("RTPROC"));
    ASSERT_NE(proc, nullptr);
    proc->fn(*ctx, {}, out);
    EXPECT_EQ(out.rowsAffected, 7);
    // hooks is declared after db and is destroyed first, so the pointer is withdrawn while both
    // still exist.
    tsql::setConnectionHooks(db.handle(), nullptr);
}

TEST_F(RoutinesTest, RegistryFindsRoutinesWithOrWithoutSchemaPrefix) {
    const auto& reg = tsql::RoutineRegistry::instance();
    EXPECT_NE(reg.scalar(QStringLiteral("dbo.rttwice")), nullptr);
    // Brackets, prefix and letter case are all ignored in a lookup.
    EXPECT_NE(reg.table(QStringLiteral("[dbo].[RTSERIES]")), nullptr);
    // Scalars, tables and procedures are looked up separately, so a scalar's name finds no
    // procedure.
    EXPECT_EQ(reg.procedure(QStringLiteral("RtTwice")), nullptr);
    EXPECT_TRUE(reg.tableNames().contains(QStringLiteral("dbo.RtSeries")));
}

} // namespace
