// The SQL Server factory on a live connection: the embedded engine always, a real
// SQL Server too when KV_TEST_MSSQL names one.
#include "core/interfaces/kvFormInterfaces.h"
#include "data/mssql/kvConnectionLost.h"
#include "data/mssql/kvMS_DSFactory.h"
#include "data/mssql/kvSessionOptions.h"
#include "data/mssql/kvSQLMonitor.h"
#include "tests/data/db_TestSupport.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

using namespace kv;
using kvtest::ScriptedAnswerer;

namespace {

// Runs one set of factory checks against the server picked by the test parameter, then checks
// session options, tracing and lost links on the embedded engine alone. SetUp connects the shared
// factory f and builds two scratch tables, the TEST_P bodies work on them through f, and TearDown
// drops them. The FactoryLink tests do not use the fixture: they create their own factories,
// mostly over a DroppingConnection whose link can be cut at will. Those that expect a notice set a
// main form and the handler first, and deliver posted events before they look at what arrived.
class FactoryTest : public ::testing::TestWithParam<const char*> {
protected:
    // Any parameter other than "mssql" selects the embedded engine. The tables are dropped before
    // they are created because a run that broke off on a real server can have left them behind.
    void SetUp() override {
        m_text = QString::fromLatin1(GetParam()) == QLatin1String("mssql")
                     ? kvtest::MssqlConnectionString()
                     : kvtest::EmbeddedConnectionString();
        // The skip comes before f is made. GoogleTest then leaves out the test body but still
        // calls TearDown, which therefore has to cope with a null f.
        if (m_text.isEmpty()) GTEST_SKIP() << "KV_TEST_MSSQL is not set";
        f = std::make_shared<TkvDSFactory>();
        f->Connect(m_text);
        exec("IF OBJECT_ID('kvt_Items') IS NOT NULL DROP TABLE kvt_Items");
        exec("IF OBJECT_ID('kvt_NoKey') IS NOT NULL DROP TABLE kvt_NoKey");
        // The key has two columns so that their order can be tested: itmGroup comes before itmNo.
        // The other table has no key at all.
        exec("CREATE TABLE kvt_Items (itmGroup varchar(10) NOT NULL, itmNo int NOT NULL, itmName varchar(40) "
             "NULL,"
             " itmQty float NULL, PRIMARY KEY (itmGroup, itmNo))");
        exec("CREATE TABLE kvt_NoKey (x int NULL)");
    }
    // Cleans up without prompts or exceptions: with the flags true and false, a failing drop only
    // makes ExecSQL return false. A test that ends disconnected skips the drops.
    void TearDown() override {
        if (!f) return;
        if (f->GetConnected()) {
            f->ExecSQL(QStringLiteral("IF OBJECT_ID('kvt_Items') IS NOT NULL DROP TABLE kvt_Items"), true,
                       false);
            f->ExecSQL(QStringLiteral("IF OBJECT_ID('kvt_NoKey') IS NOT NULL DROP TABLE kvt_NoKey"), true,
                       false);
        }
    }
    // ASSERT_TRUE leaves only this helper. A false result marks the test as failed, but the
    // calling test body carries on with its next line.
    void exec(const char* sql) { ASSERT_TRUE(f->ExecSQL(QString::fromLatin1(sql), false, true)) << sql; }
    // A failed query gives -1 here, so a missing table cannot pass for an empty one.
    int count() { return f->QueryInteger(QStringLiteral("SELECT COUNT(*) FROM kvt_Items")); }

    QString m_text;
    std::shared_ptr<TkvDSFactory> f;
};

} // namespace

TEST_P(FactoryTest, ConnectReadsTheConnectionText) {
    EXPECT_TRUE(f->GetConnected());
    const sqlclient::ConnectParams p = ParseConnectionString(m_text);
    EXPECT_EQ(f->GetServerName(), p.host);
    EXPECT_EQ(f->GetDatabaseName(), p.database);
    EXPECT_EQ(f->GetLogin(), p.login);
    EXPECT_EQ(f->GetPassword(), p.password);

    // Covers the parser's edge cases in one text: names match in any case, lines end with CR LF or
    // LF alone, and a value starts after the first equals sign, so "d=1" stays whole. The unknown
    // name "other" is passed over, a login of 300 characters is cut to 255, and a missing password
    // is empty.
    const sqlclient::ConnectParams q = ParseConnectionString(
        QStringLiteral("host=h1\r\nDATABASE=d=1\r\nother=x\nlogin=") + QString(300, 'L'));
    EXPECT_EQ(q.host, QStringLiteral("h1"));
    EXPECT_EQ(q.database, QStringLiteral("d=1"));
    EXPECT_EQ(q.login.size(), 255);
    EXPECT_TRUE(q.password.isEmpty());
}

TEST_P(FactoryTest, ScalarQueries) {
    // The three trailing blanks are deliberate: QueryString must return "first" without them.
    exec("INSERT INTO kvt_Items VALUES ('A', 1, 'first   ', 2.5)");
    exec("INSERT INTO kvt_Items VALUES ('A', 2, NULL, NULL)");
    // Starts at 5 so that the later 0 proves a NULL result overwrites the variable, with isNull
    // telling it apart from a real zero.
    int value = 5;
    bool isNull = false;
    EXPECT_TRUE(
        f->QueryIntegerEx(QStringLiteral("SELECT itmQty FROM kvt_Items WHERE itmNo=2"), value, isNull));
    EXPECT_TRUE(isNull);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(f->QueryInteger(QStringLiteral("SELECT itmQty FROM kvt_Items WHERE itmNo=2")), 0);
    EXPECT_EQ(count(), 2);
    EXPECT_EQ(f->GetMaxValue(QStringLiteral("kvt_Items"), QStringLiteral("itmNo")), 2);
    // The maximum over an empty table is NULL, which must come back as 0.
    EXPECT_EQ(f->GetMaxValue(QStringLiteral("kvt_NoKey"), QStringLiteral("x")), 0);

    QString s = QStringLiteral("old");
    EXPECT_TRUE(f->QueryString(QStringLiteral("SELECT itmName FROM kvt_Items WHERE itmNo=1"), s));
    EXPECT_EQ(s, QStringLiteral("first"));
    // Finding no row is not a failure: the call returns true and the old text in s is replaced by
    // an empty one.
    EXPECT_TRUE(f->QueryString(QStringLiteral("SELECT itmName FROM kvt_Items WHERE itmNo=9"), s));
    EXPECT_EQ(s, QString());

    double d = 0;
    EXPECT_TRUE(f->QueryFloat(QStringLiteral("SELECT itmQty FROM kvt_Items WHERE itmNo=1"), d));
    EXPECT_DOUBLE_EQ(d, 2.5);

    QVariant v;
    EXPECT_TRUE(f->QueryVariant(QStringLiteral("SELECT itmName FROM kvt_Items WHERE itmNo=2"), v));
    EXPECT_TRUE(VarIsNull(v));
    // The stored name still has its trailing blanks, yet the comparison with 'first' has to find
    // the row on both engines.
    EXPECT_TRUE(f->QueryVariant(QStringLiteral("SELECT itmNo FROM kvt_Items WHERE itmName='first'"), v));
    EXPECT_EQ(v.toInt(), 1);

    // Pairs an SQL expression with the truth value expected of it. Text counts as well as numbers:
    // 'no' and the empty text are false, 'yes' is true, and so is a number other than 1, such as
    // 3.
    const struct {
        const char* expr;
        bool result;
    } booleans[] = {
        {"'N'", false}, {"'no'", false}, {"'0'", false},  {"''", false}, {"NULL", false},
        {"'1'", true},  {"'Y'", true},   {"'yes'", true}, {"3", true},   {"CONVERT(bit, 1)", true}};
    for (const auto& b : booleans)
        EXPECT_EQ(f->QueryBoolean(QStringLiteral("SELECT ") + QString::fromLatin1(b.expr)), b.result)
            << b.expr;
    // Two rows give a count of 2, hence true; the empty kvt_NoKey gives 0, hence false.
    EXPECT_TRUE(f->QueryBoolean(QStringLiteral("SELECT COUNT(*) FROM kvt_Items")));
    EXPECT_FALSE(f->QueryBoolean(QStringLiteral("SELECT COUNT(*) FROM kvt_NoKey")));
}

TEST_P(FactoryTest, FailingScalarQueriesShowTheErrorAndGiveTheirFailureValue) {
    // Has to exist before the first failing query, since it answers the error prompts that the
    // three calls below raise and keeps their texts.
    ScriptedAnswerer boxes;
    // The failure value is -1, while a NULL result gives 0, so a caller can tell the two apart.
    EXPECT_EQ(f->QueryInteger(QStringLiteral("SELECT nope FROM kvt_Items")), -1);
    QString s = QStringLiteral("x");
    EXPECT_FALSE(f->QueryString(QStringLiteral("SELECT * FROM kvt_Missing"), s));
    EXPECT_EQ(s, QString());
    // Starts at 1 to show that a failed query resets the variable to 0 instead of leaving it
    // alone.
    double d = 1;
    EXPECT_FALSE(f->QueryFloat(QStringLiteral("SELECT 1 FROM"), d));
    EXPECT_EQ(d, 0);
    // One prompt for each failed query. This is an ASSERT because the next line reads the second
    // entry.
    ASSERT_EQ(boxes.texts.size(), 3);
    EXPECT_TRUE(boxes.texts[1].contains(QStringLiteral("kvt_Missing"))) << boxes.texts[1].toStdString();
}

TEST_P(FactoryTest, ExecSqlErrorsFollowTheFlags) {
    ScriptedAnswerer boxes;
    const QString bad = QStringLiteral("INSERT INTO kvt_Missing VALUES (1)");
    // The first flag keeps the prompt away and the second chooses between raising and returning
    // false. With true and false the failure shows only in the return value; the next call, with
    // false and false, also prompts.
    EXPECT_FALSE(f->ExecSQL(bad, true, false));
    EXPECT_TRUE(boxes.texts.isEmpty());
    EXPECT_FALSE(f->ExecSQL(bad, false, false));
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts[0].contains(QStringLiteral("kvt_Missing")));
    try {
        f->ExecSQL(bad, true, true);
        ADD_FAILURE() << "no error raised";
    } catch (const sqlclient::SqlError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("kvt_Missing"))) << e.what();
        // The embedded engine has to report the same number for a missing table as a real server
        // does.
        EXPECT_EQ(e.number(), 208);
    }
    exec("INSERT INTO kvt_Items VALUES ('A', 1, NULL, NULL)");
    try {
        f->ExecSQL(QStringLiteral("INSERT INTO kvt_Items VALUES ('A', 1, NULL, NULL)"), true, true);
        ADD_FAILURE() << "duplicate key accepted";
    } catch (const sqlclient::SqlError& e) {
        // A repeated key can be reported under either of two numbers, so both are accepted.
        EXPECT_TRUE(e.number() == 2627 || e.number() == 2601) << e.number();
    }
}

TEST_P(FactoryTest, KeyFieldsAndTableNames) {
    // The columns come in key order, joined by semicolons. A table without a key and an unknown
    // table both give an empty text.
    EXPECT_EQ(f->GetKeyFields(QStringLiteral("kvt_Items")), QStringLiteral("itmGroup;itmNo"));
    EXPECT_EQ(f->GetKeyFields(QStringLiteral("kvt_NoKey")), QString());
    EXPECT_EQ(f->GetKeyFields(QStringLiteral("kvt_NoSuchTable")), QString());
    // The apostrophe must be taken as part of the name. The result is the same as for any unknown
    // table.
    EXPECT_EQ(f->GetKeyFields(QStringLiteral("it's")), QString());
    // The old entry shows that GetTableNames replaces the list instead of adding to it.
    QStringList names{QStringLiteral("stale")};
    f->GetTableNames(names);
    EXPECT_TRUE(names.contains(QStringLiteral("kvt_Items")));
    EXPECT_TRUE(names.contains(QStringLiteral("kvt_NoKey")));
    EXPECT_FALSE(names.contains(QStringLiteral("stale")));
}

// The catalogue is asked once per table; a changed definition through the link, or a new link,
// asks again.
TEST_P(FactoryTest, KeyFieldsAreKeptUntilTheTableDefinitionChanges) {
    QStringList trace;
    // The address of trace serves as the listener's identity, and the same address is needed to
    // remove it.
    SQLMonitors::Add(&trace, [&trace](const TkvSQLMonitorEvent& e) { trace << e.Statement; });
    // A shared_ptr built with a deleter calls it even when it holds null, so this removes the
    // listener at the end of the scope, also after an exception. It is declared after trace and
    // thus runs while trace still exists.
    const std::shared_ptr<void> unlisten(nullptr, [&trace](void*) { SQLMonitors::Remove(&trace); });
    const auto catalogueAsks = [&trace] { return trace.filter(QStringLiteral("sysindexes")).size(); };
    // The spelling differs from the created name on purpose: both spellings must share one
    // remembered answer.
    const auto keys = [this] { return f->GetKeyFields(QStringLiteral("KVT_items")); };

    EXPECT_EQ(keys(), QStringLiteral("itmGroup;itmNo"));
    EXPECT_EQ(f->GetKeyFields(QStringLiteral("kvt_Items")), QStringLiteral("itmGroup;itmNo"));
    EXPECT_EQ(catalogueAsks(), 1);
    // Writes and reads leave the keys alone.
    exec("INSERT INTO kvt_Items (itmGroup, itmNo) VALUES ('a', 1)");
    EXPECT_EQ(keys(), QStringLiteral("itmGroup;itmNo"));
    EXPECT_EQ(catalogueAsks(), 1);

    // Dropping the table and creating it again each discard the remembered keys. With the first
    // lookup that makes three asks: the old key, the empty result, and the new key.
    exec("DROP TABLE kvt_Items");
    EXPECT_EQ(keys(), QString());
    // Lower case and extra blanks check that the change of definition is recognised however the
    // statement is spaced or written.
    exec("create   table kvt_Items (itmNo int NOT NULL PRIMARY KEY, itmName varchar(40) NULL)");
    EXPECT_EQ(keys(), QStringLiteral("itmNo"));
    EXPECT_EQ(catalogueAsks(), 3);

    f->Reconnect();
    // Clearing the trace after the reconnect leaves just the lookup below to be counted. Only the
    // number of asks matters here, not the keys returned.
    trace.clear();
    keys();
    EXPECT_EQ(catalogueAsks(), 1);
}

TEST_P(FactoryTest, ServerTime) {
    // Allows two minutes either way, because the server's clock need not agree with the local one.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-120);
    const QDateTime now = f->GetServerDateTime();
    EXPECT_GT(now, before);
    EXPECT_LT(now, QDateTime::currentDateTime().addSecs(120));
    const QDateTime today = f->GetServerDate();
    EXPECT_EQ(today.time(), QTime(0, 0));
    EXPECT_EQ(today.date(), now.date());
}

TEST_P(FactoryTest, NestedCommitSendsOneBeginAndOneCommit) {
    f->BeginTransaction();
    f->BeginTransaction();
    exec("INSERT INTO kvt_Items VALUES ('T', 1, NULL, NULL)");
    f->CommitTransaction();
    // TransactionDepth is the factory's own count, while transactionCount asks the connection. The
    // first commit only lowers the depth from 2 to 1, and the transaction stays open until the
    // second.
    EXPECT_EQ(f->TransactionDepth(), 1);
    EXPECT_EQ(f->Connection().transactionCount(), 1);
    f->CommitTransaction();
    EXPECT_EQ(f->TransactionDepth(), 0);
    EXPECT_EQ(f->Connection().transactionCount(), 0);
    EXPECT_EQ(count(), 1);
}

TEST_P(FactoryTest, InnerRollbackUndoesTheWholeTransactionAndTheOuterCommitFails) {
    f->BeginTransaction();
    exec("INSERT INTO kvt_Items VALUES ('T', 1, NULL, NULL)");
    f->BeginTransaction();
    exec("INSERT INTO kvt_Items VALUES ('T', 2, NULL, NULL)");
    // Rolls back at depth 2. The outer level still has to be closed by its own call, and that
    // commit must throw instead of reporting success for lost work.
    f->RollbackTransaction();
    // Work after the inner rollback is undone as well.
    exec("INSERT INTO kvt_Items VALUES ('T', 3, NULL, NULL)");
    try {
        f->CommitTransaction();
        ADD_FAILURE() << "the outer commit succeeded";
    } catch (const kvp::Exception& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("rolled back"))) << e.what();
    }
    // The failing commit still ends the transaction. If a depth were left over, the next
    // BeginTransaction would count as nested.
    EXPECT_EQ(f->TransactionDepth(), 0);
    EXPECT_EQ(f->Connection().transactionCount(), 0);
    EXPECT_EQ(count(), 0);

    // The next transaction starts clean.
    f->BeginTransaction();
    exec("INSERT INTO kvt_Items VALUES ('T', 4, NULL, NULL)");
    f->CommitTransaction();
    EXPECT_EQ(count(), 1);
}

TEST_P(FactoryTest, RunInTransaction) {
    // The callback's result decides: true commits, false rolls back and is returned, and an
    // exception rolls back and is passed on to the caller. Of the rows 1, 2 and 3 only the first
    // remains.
    EXPECT_TRUE(f->RunInTransaction([&] {
        return f->ExecSQL(QStringLiteral("INSERT INTO kvt_Items VALUES ('R', 1, NULL, NULL)"), false, true);
    }));
    EXPECT_FALSE(f->RunInTransaction([&] {
        f->ExecSQL(QStringLiteral("INSERT INTO kvt_Items VALUES ('R', 2, NULL, NULL)"), false, true);
        return false;
    }));
    // The return type is spelled out because a body that only throws would otherwise be deduced as
    // void.
    EXPECT_THROW(f->RunInTransaction([&]() -> bool {
        f->ExecSQL(QStringLiteral("INSERT INTO kvt_Items VALUES ('R', 3, NULL, NULL)"), false, true);
        throw kvp::Exception(QStringLiteral("refused"));
    }),
                 kvp::Exception);
    EXPECT_EQ(f->TransactionDepth(), 0);
    EXPECT_EQ(count(), 1);
    // A nested procedure that fails dooms the caller's transaction.
    f->BeginTransaction();
    exec("INSERT INTO kvt_Items VALUES ('R', 4, NULL, NULL)");
    // The callback runs no statement. Its false result alone makes the outer commit throw and
    // takes row 4 with it.
    EXPECT_FALSE(f->RunInTransaction([] { return false; }));
    EXPECT_THROW(f->CommitTransaction(), kvp::Exception);
    EXPECT_EQ(count(), 1);
}

TEST_P(FactoryTest, FailedTransactionStatementRaises) {
    // A commit with no transaction open is an error, not a call that does nothing.
    EXPECT_THROW(f->CommitTransaction(), kvp::Exception);
    f->Disconnect();
    EXPECT_FALSE(f->GetConnected());
    EXPECT_THROW(f->BeginTransaction(), kvp::Exception);
    // A BEGIN that failed must not be counted, or the first transaction after the reconnect would
    // be treated as an inner one.
    EXPECT_EQ(f->TransactionDepth(), 0);
    f->Reconnect();
    EXPECT_TRUE(f->GetConnected());
}

TEST_P(FactoryTest, CloneHasItsOwnConnectionAndReconnectKeepsWorking) {
    std::shared_ptr<IkvDSFactory> clone = f->Clone();
    // Clone returns the interface, so the cast is needed to reach the connection and the timeout.
    auto* c = dynamic_cast<TkvDSFactory*>(clone.get());
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->GetConnected());
    EXPECT_EQ(c->GetDatabaseName(), f->GetDatabaseName());
    EXPECT_EQ(c->GetLoginTimeout(), 15);
    EXPECT_NE(&c->Connection(), &f->Connection());
    // A transaction on the clone must leave the depth of f at 0, which shows that the two share
    // neither connection nor count.
    c->BeginTransaction();
    EXPECT_EQ(f->TransactionDepth(), 0);
    c->RollbackTransaction();

    f->SetLoginTimeout(4);
    f->Reconnect();
    EXPECT_TRUE(f->GetConnected());
    EXPECT_EQ(f->QueryInteger(QStringLiteral("SELECT 7")), 7);
}

// The strings are the values SetUp compares, so each TEST_P runs once per entry and the "mssql"
// runs are skipped when no server is configured.
INSTANTIATE_TEST_SUITE_P(Servers, FactoryTest, ::testing::Values("embedded", "mssql"));

// --- session options, trace and lost links (embedded engine behind a fake link) -----

namespace {

// Stands in for the main form and keeps the text of each lost-connection notice that is delivered
// to it.
class EventRecorder : public QObject {
public:
    // The type is compared before the static_cast, which would be undefined for another kind of
    // event. Each event still goes on to QObject.
    bool event(QEvent* e) override {
        if (e->type() == TkvConnectionLostEvent::EventType())
            texts << static_cast<TkvConnectionLostEvent*>(e)->Text();
        return QObject::event(e);
    }
    QStringList texts;
};

// Sets the global main form and resets it to null at the end. Declare it after the object it
// points to, so that the pointer is cleared before that object is destroyed.
struct MainFormScope {
    explicit MainFormScope(QObject* f) { SetMainForm(f); }
    ~MainFormScope() { SetMainForm(nullptr); }
};

} // namespace

TEST(FactoryLink, SessionOptionsAreSentOneBatchEachAtEveryConnect) {
    kvtest::DroppingConnections links;
    TkvDSFactory f;
    f.Connect(kvtest::EmbeddedConnectionString());
    ASSERT_NE(links.last, nullptr);
    // A full comparison: connecting sends these statements in this order and nothing else.
    EXPECT_EQ(links.last->executed, SessionOptionStatements());
    EXPECT_EQ(SessionOptionStatements().size(), 7);
    EXPECT_EQ(SessionOptionStatements().last(),
              QStringLiteral("SET TRANSACTION ISOLATION LEVEL READ COMMITTED"));
    f.Reconnect();
    // Reconnect works through a new wrapper with an empty list. Had the old one been opened again,
    // its list would hold 14 statements.
    EXPECT_EQ(links.last->executed, SessionOptionStatements());
    f.BeginTransaction();
    f.BeginTransaction();
    f.CommitTransaction();
    f.CommitTransaction();
    // Skips the seven session options. Two nested begins and commits leave just one BEGIN and one
    // COMMIT on the link.
    EXPECT_EQ(links.last->executed.mid(7), (QStringList{QStringLiteral("BEGIN TRANSACTION"),
                                                        QStringLiteral("IF @@TRANCOUNT > 0 COMMIT")}));
}

TEST(FactoryLink, LostLinkPostsOneNoticeToTheMainFormAndAborts) {
    kvtest::DroppingConnections links;
    EventRecorder mainForm;
    MainFormScope scope(&mainForm);
    TkvDSFactory f;
    f.InstallConnectionLostHandler();
    f.Connect(kvtest::EmbeddedConnectionString(QStringLiteral(":memory:"), QStringLiteral("Plant")));
    links.last->drop();
    // The client raises SqlError on the dropped link; the handler turns it into Abort.
    EXPECT_THROW(f.QueryInteger(QStringLiteral("SELECT 1")), kvp::Abort);
    // The notice is posted, not sent, and no event loop runs here, so it arrives only when posted
    // events are delivered by hand.
    QCoreApplication::sendPostedEvents(&mainForm);
    EXPECT_EQ(mainForm.texts, QStringList{QStringLiteral(":memory:/Plant")});
    EXPECT_THROW(f.ExecSQL(QStringLiteral("SELECT 1"), true, true), kvp::Abort);
    EXPECT_THROW(f.BeginTransaction(), kvp::Abort);
    QCoreApplication::sendPostedEvents(&mainForm);
    // One notice for each of the three failed calls, including BeginTransaction.
    EXPECT_EQ(mainForm.texts.size(), 3);
}

// A database file cut short under the program is a lost link: the notice goes to the main
// form and the action ends silently, no raw engine message on every action.
TEST(FactoryLink, DatabaseFileCutShortIsALostLink) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("plant.sqlite"));
    EventRecorder mainForm;
    MainFormScope scope(&mainForm);
    TkvDSFactory f;
    f.InstallConnectionLostHandler();
    f.Connect(kvtest::EmbeddedConnectionString(QStringLiteral("file:") + path, QStringLiteral("Plant")));
    QString ddl;
    // A hundred tables spread over the file, so that cutting it short takes away parts the later
    // queries need.
    for (int i = 0; i < 100; ++i)
        ddl += QStringLiteral("CREATE TABLE kvt_T%1 (id int NOT NULL PRIMARY KEY, name varchar(40)) ").arg(i);
    ASSERT_TRUE(f.ExecSQL(ddl, false, true));
    // Connects afresh so that the queries do not run on the connection that has just created the
    // tables.
    f.Disconnect();
    f.Connect(kvtest::EmbeddedConnectionString(QStringLiteral("file:") + path, QStringLiteral("Plant")));
    QFile file(path);
    ASSERT_TRUE(file.resize(8192));
    int aborted = 0;
    // Some tables may still be readable after the cut, so the loop tries them all and asks for at
    // least one Abort. Any other exception fails the test and stops the loop.
    for (int i = 0; i < 100; ++i) {
        try {
            f.QueryInteger(QStringLiteral("SELECT COUNT(*) FROM kvt_T%1").arg(i));
        } catch (const kvp::Abort&) {
            ++aborted;
        } catch (const std::exception& e) {
            ADD_FAILURE() << "not a lost link: " << e.what();
            break;
        }
    }
    EXPECT_GT(aborted, 0);
    QCoreApplication::sendPostedEvents(&mainForm);
    ASSERT_FALSE(mainForm.texts.isEmpty());
    // Only the end is compared, since the host part contains the temporary folder's path.
    EXPECT_TRUE(mainForm.texts.first().endsWith(QStringLiteral("/Plant")));
}

TEST(FactoryLink, LostLinkWithoutMainFormOrHandlerIsTheClientsError) {
    kvtest::DroppingConnections links;
    {
        TkvDSFactory f;
        // The handler is installed but there is no main form to notify, so the client's own error
        // must come through.
        f.InstallConnectionLostHandler();
        f.Connect(kvtest::EmbeddedConnectionString());
        links.last->drop();
        try {
            f.ExecSQL(QStringLiteral("SELECT 1"), true, true);
            ADD_FAILURE() << "no error";
        } catch (const sqlclient::SqlError& e) {
            EXPECT_TRUE(e.connectionLost());
        }
    }
    EventRecorder mainForm;
    MainFormScope scope(&mainForm);
    TkvDSFactory g; // no handler installed
    g.Connect(kvtest::EmbeddedConnectionString());
    links.last->drop();
    // The reverse case: a main form exists but g has no handler, so SqlError is raised and no
    // notice is posted.
    EXPECT_THROW(g.ExecSQL(QStringLiteral("SELECT 1"), true, true), sqlclient::SqlError);
    QCoreApplication::sendPostedEvents(&mainForm);
    EXPECT_TRUE(mainForm.texts.isEmpty());
}

TEST(FactoryLink, OneMonitorForAllFactoriesAndNoPasswordInTheTrace) {
    QStringList trace;
    TkvDSFactory a, b;
    a.SetSQLMonitor(true);
    b.SetSQLMonitor(true);
    // Both factories have tracing on, yet they share a single registered monitor.
    EXPECT_EQ(SQLMonitors::Count(), 1);
    // Listen next to the factory's monitor (which forwards to the database service).
    SQLMonitors::Add(&trace, [&trace](const TkvSQLMonitorEvent& e) {
        // Joins statement and result so that one filter text can match both, as in the CONNECT
        // check below.
        trace << e.Statement + QLatin1Char('|') + e.Result;
    });
    a.Connect(kvtest::EmbeddedConnectionString());
    b.Connect(kvtest::EmbeddedConnectionString());
    a.QueryInteger(QStringLiteral("SELECT 11"));
    // Has to go before the IsEmpty check, which would otherwise still find this listener.
    SQLMonitors::Remove(&trace);
    // Switching tracing off on one factory removes the shared monitor, even though b never
    // switched its own off.
    a.SetSQLMonitor(false);
    EXPECT_TRUE(SQLMonitors::IsEmpty());
    EXPECT_EQ(trace.filter(QStringLiteral("SELECT 11")).size(), 1);
    EXPECT_EQ(trace.filter(QStringLiteral("CONNECT Didizivuraz|OK.")).size(), 2);
    for (const QString& line : trace)
        EXPECT_FALSE(line.contains(QStringLiteral("secret-pw"))) << line.toStdString();
}
