// The ADO factory over the SQLite ODBC driver: dialect literals, the
// transaction counter, scalar queries and statements, catalogue, connect.
#include "ado_TestSupport.h"

#include "data/sql/kvSQLDialect.h"
#include "platform/data/FieldType.h"

#include <QFile>

using namespace kvtest::ado;
using kv::ado::TkvDSFactory;

namespace {

// Runs the ADO factory from SQL literals, which need no connection, up to transactions, queries
// and catalogue calls on a real SQLite file. The AdoFactoryTest cases start from a fresh Item
// table with rows A, B and C (Qty 1, 2, 3). Their Exec helper writes through the factory's own
// connection, so its statements fall inside whatever transaction is open there. Messages the
// factory would show collect in a list that grows through a test, so a check of its size counts
// everything shown so far.
TEST(AdoFactoryLiterals, DialectsChangeDateLiteralsOnly) {
    struct Case {
        quint8 dialect;
        const char* date;
        const char* dateTime;
        const char* serverTime;
    };
    // The sample moment has a one-digit month, minute and second, so padding shows. Dialect 0 pads
    // nothing and puts dots in the time (13.5.7), dialect 2 pads the date but not the time
    // (13:5:7), and dialects 1 and 3 pad both.
    const Case cases[] = {
        {0, "#1/31/2020#", "#1/31/2020 13.5.7#", "SELECT Now()"},
        {1, "'2020-01-31'", "'2020-01-31 13:05:07.000'", "SELECT GETDATE()"},
        {2, "TO_DATE('2020-01-31','YYYY-MM-DD')", "TO_DATE('2020-01-31 13:5:7','YYYY-MM-DD HH24:MI:SS')",
         "SELECT SYSDATE FROM DUAL"},
        {3, "'01/31/2020'", "'01/31/2020 13:05:07'", "SELECT current_date"},
    };
    const QDateTime when(QDate(2020, 1, 31), QTime(13, 5, 7));
    for (const Case& c : cases) {
        TkvDSFactory f;
        f.SetDialect(c.dialect);
        SCOPED_TRACE(int(c.dialect));
        EXPECT_EQ(f.GetDialect(), c.dialect);
        EXPECT_EQ(f.DateToSQL(when).toStdString(), c.date);
        EXPECT_EQ(f.DateTimeToSQL(when).toStdString(), c.dateTime);
        // For the same QDateTime the method decides whether the time survives: VarToSQL keeps
        // 13:05:07, DateVarToSQL drops it.
        EXPECT_EQ(f.VarToSQL(when).toStdString(), c.dateTime);
        EXPECT_EQ(f.DateVarToSQL(when).toStdString(), c.date);
        EXPECT_EQ(f.FieldValueToSQL(when, kvdata::FieldType::DateTime).toStdString(), c.dateTime);
        EXPECT_EQ(kv::SQLServerTimeQuery(c.dialect).toStdString(), c.serverTime);
        // The rest is the same in every dialect.
        EXPECT_EQ(f.DateVarToSQL(QString("2020-01-31")), "NULL");
        // The inner quote has to be doubled, or the literal would end after the O.
        EXPECT_EQ(f.VarToSQL(QString("O'Neil")), "'O''Neil'");
        EXPECT_EQ(f.VarToSQL(3.5), "3.5");
        EXPECT_EQ(f.QuoteName("Users"), "[Users]");
        // An empty name gives empty text, not an empty pair of brackets.
        EXPECT_EQ(f.QuoteName(""), "");
    }
}

TEST(AdoFactoryLiterals, NewFactoryIsJetUntilToldOtherwise) {
    auto f = kv::ado::CreateADOFactory();
    EXPECT_EQ(f->GetDialect(), 0);
    EXPECT_EQ(f->GetBackEndKind(), 1);
    EXPECT_EQ(f->GetLoginTimeout(), -1);
    // The setter is accepted but does not change what the getter reports, which stays at -1.
    f->SetLoginTimeout(30);
    EXPECT_EQ(f->GetLoginTimeout(), -1);
}

class AdoFactoryTest : public AdoFixture {};

TEST_F(AdoFactoryTest, IdentityIsEmptyWhateverTheConnectionNames) {
    TkvDSFactory f;
    // A second factory on the fixture's file, so that login and server keys can be added to the
    // text. The getters below do not pick them up.
    f.Connect(ConnectionString() + ";UID=someone;PWD=secret;Server=x");
    EXPECT_TRUE(f.GetConnected());
    EXPECT_EQ(f.GetServerName(), "");
    EXPECT_EQ(f.GetDatabaseName(), "");
    EXPECT_EQ(f.GetLogin(), "");
    EXPECT_EQ(f.GetPassword(), "");
}

// Two begins take the counter to 2 and two commits bring it back to 0. Only the commit that leaves
// the outermost level reaches the connection, so code that opens its own transaction can be called
// from inside another one.
TEST_F(AdoFactoryTest, NestedCommitsSendOneCommitAtTheOutermostLevel) {
    factory->BeginTransaction();
    factory->BeginTransaction();
    EXPECT_EQ(factory->TransactionCounter(), 2);
    Exec("INSERT INTO Item (ID) VALUES ('N')");
    factory->CommitTransaction();
    EXPECT_TRUE(factory->Connection().inTransaction()); // nothing sent at the inner level
    factory->CommitTransaction();
    EXPECT_FALSE(factory->Connection().inTransaction());
    EXPECT_EQ(factory->TransactionCounter(), 0);
    EXPECT_EQ(Count("ID = 'N'"), 1);
}

// A rollback at depth 2 cannot end the connection's transaction, because the outer caller still
// believes it is open. The failure comes due at depth 1: the commit raises, and all three rows, O,
// N and L, are gone.
TEST_F(AdoFactoryTest, InnerRollbackUndoesTheWholeTransactionAndTheOuterCommitFails) {
    factory->BeginTransaction();
    Exec("INSERT INTO Item (ID) VALUES ('O')");
    factory->BeginTransaction();
    Exec("INSERT INTO Item (ID) VALUES ('N')");
    factory->RollbackTransaction();
    EXPECT_TRUE(factory->Connection().inTransaction());
    // Work after the inner rollback is undone as well.
    Exec("INSERT INTO Item (ID) VALUES ('L')");
    try {
        factory->CommitTransaction();
        // ADD_FAILURE, unlike FAIL, does not leave the test, so the state checks below still run.
        ADD_FAILURE() << "the outer commit succeeded";
    } catch (const kv::Exception& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("rolled back"))) << e.what();
    }
    EXPECT_FALSE(factory->Connection().inTransaction());
    EXPECT_EQ(factory->TransactionCounter(), 0);
    EXPECT_EQ(Count("ID IN ('O', 'N', 'L')"), 0);

    // The failed commit must leave the factory usable: a new transaction opens at depth 1, and a
    // rollback there is sent at once.
    factory->BeginTransaction();
    Exec("INSERT INTO Item (ID) VALUES ('R')");
    factory->RollbackTransaction();
    EXPECT_EQ(Count("ID = 'R'"), 0);
    EXPECT_EQ(factory->TransactionCounter(), 0);
}

TEST_F(AdoFactoryTest, JoinsATransactionOpenedOnTheConnection) {
    factory->Connection().beginTransaction(); // outside the counter
    factory->BeginTransaction();              // joins: a second begin would raise
    Exec("INSERT INTO Item (ID) VALUES ('J')");
    factory->CommitTransaction(); // depth 1: commits the joined transaction
    EXPECT_FALSE(factory->Connection().inTransaction());
    EXPECT_EQ(Count("ID = 'J'"), 1);
    // After a commit at depth 1 the next begin opens a new one.
    factory->BeginTransaction();
    EXPECT_TRUE(factory->Connection().inTransaction());
    factory->RollbackTransaction();
}

// With the counter at 0 the commit is still passed to the connection, which raises. If the counter
// fell to -1 here, the next begin would only bring it to 0 and the levels would no longer match.
TEST_F(AdoFactoryTest, CommitWithoutTransactionRaisesTheConnectionsError) {
    EXPECT_THROW(factory->CommitTransaction(), sqlclient::SqlError);
    EXPECT_EQ(factory->TransactionCounter(), 0); // a failing commit keeps the counter
}

// The body's result decides the ending: true commits, false rolls back and is handed on as the
// return value. An exception rolls back too and then reaches the caller with its type kept.
TEST_F(AdoFactoryTest, RunInTransactionRollsBackOnFalseAndOnError) {
    EXPECT_FALSE(factory->RunInTransaction([&] {
        Exec("INSERT INTO Item (ID) VALUES ('F')");
        return false;
    }));
    // The return type is spelled out because this body has no return statement, and its type would
    // otherwise be deduced as void.
    EXPECT_THROW(factory->RunInTransaction([&]() -> bool {
        Exec("INSERT INTO Item (ID) VALUES ('E')");
        throw kv::Exception("stop");
    }),
                 kv::Exception);
    EXPECT_TRUE(factory->RunInTransaction([&] {
        Exec("INSERT INTO Item (ID) VALUES ('T')");
        return true;
    }));
    EXPECT_EQ(Count("ID IN ('F', 'E')"), 0);
    EXPECT_EQ(Count("ID = 'T'"), 1);
    EXPECT_EQ(factory->TransactionCounter(), 0);
}

TEST_F(AdoFactoryTest, ScalarQueries) {
    EXPECT_EQ(factory->QueryInteger("SELECT Qty FROM Item WHERE ID = 'C'"), 3);
    // NULL reads as 0, while a query that fails gives -1.
    EXPECT_EQ(factory->QueryInteger("SELECT NULL"), 0);
    // The starting values differ from the expected ones, so both writes show. A query without rows
    // counts as a success: isNull becomes true and the 7 is replaced by 0.
    int value = 7;
    bool isNull = false;
    EXPECT_TRUE(factory->QueryIntegerEx("SELECT Qty FROM Item WHERE ID = 'none'", value, isNull));
    EXPECT_TRUE(isNull);
    EXPECT_EQ(value, 0);

    // Numbers and text are both understood, and an empty text or NULL counts as false.
    for (const char* no : {"'N'", "'no'", "0", "''", "NULL"})
        EXPECT_FALSE(factory->QueryBoolean(QString("SELECT ") + no)) << no;
    for (const char* yes : {"1", "'Y'", "'yes'"})
        EXPECT_TRUE(factory->QueryBoolean(QString("SELECT ") + yes)) << yes;

    QString s;
    // Trailing spaces are cut from the result, so the two after Pump do not arrive.
    EXPECT_TRUE(factory->QueryString("SELECT 'Pump  '", s));
    EXPECT_EQ(s, "Pump");
    QDateTime dt;
    EXPECT_TRUE(factory->QueryDateTime("SELECT Made FROM Item WHERE ID = 'A'", dt));
    EXPECT_EQ(dt, QDateTime(QDate(2020, 1, 31), QTime(13, 5, 7)));
    double d = 0;
    EXPECT_TRUE(factory->QueryFloat("SELECT 2.5", d));
    EXPECT_DOUBLE_EQ(d, 2.5);
    QVariant v;
    EXPECT_TRUE(factory->QueryVariant("SELECT Name FROM Item WHERE ID = 'B'", v));
    EXPECT_EQ(v.toString(), "Valve");
    EXPECT_EQ(factory->GetMaxValue("Item", "Qty"), 3);
    // Neither the NULL nor the query without rows is treated as an error worth showing.
    EXPECT_TRUE(shown.texts.isEmpty());
}

TEST_F(AdoFactoryTest, QueryErrorsShowTheDriversMessage) {
    EXPECT_EQ(factory->QueryInteger("SELECT Nope FROM Item"), -1);
    ASSERT_EQ(shown.texts.size(), 1);
    EXPECT_TRUE(shown.texts[0].contains("no such column")) << shown.texts[0].toStdString();
    // Starts non-empty to show that a failing query clears the output instead of leaving the old
    // text.
    QString s = "x";
    EXPECT_FALSE(factory->QueryString("SELECT * FROM Nowhere", s));
    EXPECT_EQ(s, "");
    // Unlike the Query methods above, GetMaxValue lets the error through to the caller.
    EXPECT_THROW(factory->GetMaxValue("Nowhere", "Qty"), sqlclient::SqlError);
}

// The second argument suppresses the message and the third turns a failure into an exception. With
// the third false, the caller learns of the failure only from the returned false.
TEST_F(AdoFactoryTest, ExecSQLSilentlyOrLoudly) {
    EXPECT_TRUE(factory->ExecSQL("UPDATE Item SET Qty = 10 WHERE ID = 'A'", false, false));
    EXPECT_EQ(factory->QueryInteger("SELECT Qty FROM Item WHERE ID = 'A'"), 10);
    EXPECT_FALSE(factory->ExecSQL("UPDATE Nowhere SET x = 1", true, false));
    EXPECT_TRUE(shown.texts.isEmpty());
    EXPECT_FALSE(factory->ExecSQL("UPDATE Nowhere SET x = 1", false, false));
    EXPECT_EQ(shown.texts.size(), 1);
    EXPECT_THROW(factory->ExecSQL("UPDATE Nowhere SET x = 1", true, true), sqlclient::SqlError);
}

TEST_F(AdoFactoryTest, ServerTimeOfTheDialectOrLocalTime) {
    factory->SetDialect(3); // "SELECT current_date" is also SQLite's
    EXPECT_EQ(factory->GetServerDate().date(), QDate::currentDate());
    EXPECT_TRUE(shown.texts.isEmpty());
    factory->SetDialect(2); // Oracle's query fails here: local time
    // Taken one second early so that a result cut to whole seconds still passes: 10:00:05.7 cut to
    // 10:00:05 is not before 10:00:04.7.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    EXPECT_GE(factory->GetServerDateTime(), before);
    // The failed query is shown once, although the caller still gets a usable time.
    EXPECT_EQ(shown.texts.size(), 1);
}

TEST_F(AdoFactoryTest, CatalogueKeysAndTables) {
    // The key runs B, then A, so the expected "B;A" shows that the fields are not sorted by name.
    Exec("CREATE TABLE Pair (B integer NOT NULL, A integer NOT NULL, PRIMARY KEY (B, A))");
    Exec("CREATE TABLE Loose (V text)");
    EXPECT_EQ(factory->GetKeyFields("Pair"), "B;A");
    EXPECT_EQ(factory->GetKeyFields("Loose"), "");
    // The old entry must vanish: GetTableNames replaces the list and does not append to it.
    QStringList tables{"stale"};
    factory->GetTableNames(tables);
    tables.sort();
    EXPECT_EQ(tables, QStringList({"Item", "Loose", "Pair"}));
}

TEST(AdoFactoryConnect, FailureLeavesNoSharedDataSetAndNoPasswordInTheMessage) {
    // This test has no fixture, so it catches messages itself. The object must exist before the
    // query below, and its destructor puts the earlier handlers back.
    ShownMessages shown;
    TkvDSFactory f;
    try {
        f.Connect("Provider=SQLOLEDB.1;Data Source=127.0.0.1,1;User ID=sa;Password=TopSecret7");
        FAIL() << "connected";
    } catch (const sqlclient::SqlError& e) {
        EXPECT_FALSE(e.message().contains("TopSecret7"));
    }
    EXPECT_FALSE(f.GetConnected());
    // After the failed connect a query does not raise: it returns -1 and shows one message.
    EXPECT_EQ(f.QueryInteger("SELECT 1"), -1);
    ASSERT_EQ(shown.texts.size(), 1);
    EXPECT_EQ(shown.texts[0], "Unsupported IkvDS typecast.");
}

TEST_F(AdoFactoryTest, CloneHasItsOwnConnectionAndTheDialect) {
    factory->SetDialect(3);
    auto clone = factory->Clone();
    EXPECT_EQ(clone->GetDialect(), 3);
    EXPECT_TRUE(clone->GetConnected());
    EXPECT_EQ(clone->QueryInteger("SELECT COUNT(*) FROM Item"), 3);
    // Closing the original must not touch the clone, which would fail if the two shared a
    // connection.
    factory->Disconnect();
    EXPECT_FALSE(factory->GetConnected());
    EXPECT_TRUE(clone->GetConnected());
    // Reconnect takes no argument, so it relies on what the factory kept from the earlier Connect.
    factory->Reconnect();
    EXPECT_EQ(Count(), 3);
}

} // namespace

namespace {

TEST_F(AdoFactoryTest, ConnectionsInTheOleDbFormReachTheirDriver) {
    // The OLE DB provider for ODBC carries the ODBC string; the driver is found by its
    // registered name.
    QFile ini("/etc/odbcinst.ini");
    // The connection text names the driver in braces instead of giving its library path. Without
    // that registration the connect would fail because of the machine's set-up, so the test is
    // skipped.
    if (!ini.open(QIODevice::ReadOnly) || !ini.readAll().contains("[SQLite3]"))
        GTEST_SKIP() << "the SQLite ODBC driver is not registered by name";
    TkvDSFactory f;
    // The ODBC text has a semicolon of its own, so it is quoted to stay one value of the outer OLE
    // DB string.
    f.Connect(QString("Provider=MSDASQL.1;Extended Properties=\"DRIVER={SQLite3};Database=%1\"")
                  .arg(dir.filePath("ado.db")));
    EXPECT_EQ(f.QueryInteger("SELECT COUNT(*) FROM Item"), 3);
}

} // namespace
