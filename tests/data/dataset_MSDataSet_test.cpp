// The SQL Server dataset and its extension on the embedded engine: opening composed
// statements with rows on demand, statement lists, posts inside the factory's
// transaction, the row refresh, event wrapping and the incremental load.
#include "data/db/kvImpl_DB.h"
#include "data/mssql/kvConnectionLost.h"
#include "data/mssql/kvMS_DEO.h"
#include "data/mssql/kvMS_DSFactory.h"
#include "data/mssql/kvMS_DSImpl.h"
#include "data/sql/kvSQL.h"
#include "tests/data/db_TestSupport.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QRegularExpression>

using namespace kv;

namespace {

// Gives each test its own connected factory and a new kvt_Part table. The primary key and the
// unique index on prtName let tests provoke a refused insert, and the default of prtStamp shows
// whether a row was read back from the server.
class DataSetTest : public ::testing::Test {
protected:
    void SetUp() override {
        services = std::make_unique<kvtest::ServiceScope>();
        f = std::make_shared<TkvDSFactory>();
        f->Connect(kvtest::EmbeddedConnectionString());
        exec("CREATE TABLE kvt_Part (prtID varchar(32) NOT NULL PRIMARY KEY, prtName varchar(40) NULL,"
             " prtQty int NULL, prtStamp datetime NULL DEFAULT GETDATE())");
        exec("CREATE UNIQUE INDEX kvt_PartName ON kvt_Part (prtName)");
    }
    // ASSERT_TRUE leaves only this helper. After a failed statement the test is marked as failed
    // but goes on with its next line.
    void exec(const QString& sql) { ASSERT_TRUE(f->ExecSQL(sql, false, true)) << sql.toStdString(); }
    // Writes rows 1 to n in one transaction. The number is padded to five digits, so that sorting
    // by the text key gives the numeric order: i = 7 becomes 'P00007', 'Part 00007' and quantity
    // 7. Many tests rely on the quantity being equal to the row's number.
    void fill(int n) {
        f->BeginTransaction();
        for (int i = 1; i <= n; ++i)
            exec(QStringLiteral("INSERT INTO kvt_Part (prtID, prtName, prtQty) VALUES ('P%1', 'Part %1', %2)")
                     .arg(i, 5, 10, QLatin1Char('0'))
                     .arg(i));
        f->CommitTransaction();
    }
    // The caller owns the dataset. The cast down to TkvDS is unchecked and holds only as long as
    // the factory creates that class for this connection.
    std::unique_ptr<TkvDS> make(const QString& sql, bool editable = true, bool clientSide = false) {
        return std::unique_ptr<TkvDS>(static_cast<TkvDS*>(f->CreateDataSet(sql, editable, clientSide)));
    }
    // Asks the server through a statement of its own, so the result shows what is stored and not
    // what a dataset holds in memory.
    int count(const char* where = "1=1") {
        return f->QueryInteger(QStringLiteral("SELECT COUNT(*) FROM kvt_Part WHERE ") +
                               QString::fromLatin1(where));
    }

    // Members are destroyed in reverse order. Declared before the factory, the services still
    // stand while the factory goes.
    std::unique_ptr<kvtest::ServiceScope> services;
    std::shared_ptr<TkvDSFactory> f;
};

} // namespace

// A thousand rows are more than the first fetch takes. The record count covers just the rows read
// so far, so it stays below 1000 until last() has to read to the end.
TEST_F(DataSetTest, OpensWithRowsOnDemandAndCastsToTheExtension) {
    fill(1000);
    auto ds = make(QStringLiteral("SELECT prtID, prtName, prtQty FROM kvt_Part ORDER BY prtID"), false);
    IkvDS* x = AsDS(ds.get());
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(AsDEO(ds.get())->GetFactory(), f.get());
    // The dataset was never opened before, so this requery also has to do the first open.
    x->Requery(false, false);
    ASSERT_TRUE(ds->isActive());
    EXPECT_EQ(ds->fieldByName(QStringLiteral("prtName")).asString(), QStringLiteral("Part 00001"));
    EXPECT_FALSE(ds->isFullyLoaded());
    EXPECT_LT(ds->recordCount(), 1000);
    ds->last();
    EXPECT_EQ(ds->recordCount(), 1000);
    EXPECT_EQ(ds->fieldByName(QStringLiteral("prtQty")).asInteger(), 1000);
    EXPECT_TRUE(ds->isFullyLoaded());

    // A client-side dataset holds its whole result after the open.
    auto all = make(QStringLiteral("SELECT prtID FROM kvt_Part"), false, true);
    all->open();
    EXPECT_TRUE(all->isFullyLoaded());
    EXPECT_EQ(all->recordCount(), 1000);
}

// With 600 rows the cursor still has rows to deliver when the count, the update and the rollback
// run on the same factory. The last() afterwards proves that the rest of the result survived them.
TEST_F(DataSetTest, OtherStatementsRunWhileACursorIsOpen) {
    fill(600);
    auto ds = make(QStringLiteral("SELECT prtID, prtQty FROM kvt_Part ORDER BY prtID"));
    ds->open();
    EXPECT_EQ(f->QueryInteger(QStringLiteral("SELECT COUNT(*) FROM kvt_Part")), 600);
    f->BeginTransaction();
    exec(QStringLiteral("UPDATE kvt_Part SET prtQty = 0 WHERE prtID = 'P00001'"));
    f->RollbackTransaction();
    ds->last();
    EXPECT_EQ(ds->recordCount(), 600);
}

TEST_F(DataSetTest, StatementListRunsFirstOnTheSameConnection) {
    auto ds = make(QString());
    QString rest;
    AsDS(ds.get())->ExtractStatementList(
        QStringLiteral("INSERT INTO kvt_Part (prtID, prtQty) VALUES ('A', #ForFields#) /*STMT*/ "
                       "UPDATE kvt_Part SET prtName = 'from list' WHERE prtID = 'A' /*END_STMT_LIST*/SELECT "
                       "* FROM kvt_Part"),
        rest);
    EXPECT_EQ(rest, QStringLiteral("SELECT * FROM kvt_Part"));
    ASSERT_EQ(ds->StatementList().Count(), 2);
    AsDS(ds.get())->SetSQL(rest);
    ds->open();
    EXPECT_EQ(ds->recordCount(), 1);
    EXPECT_EQ(ds->fieldByName(QStringLiteral("prtName")).asString(), QStringLiteral("from list"));
    // The #ForFields# marker in the list's insert was resolved to 0 before the statement ran.
    EXPECT_EQ(ds->fieldByName(QStringLiteral("prtQty")).asInteger(), 0);
    ds->close();

    // A failing statement stops the list and the open with the server's message.
    ds->StatementList().SetText(QStringLiteral("UPDATE kvt_Missing SET x = 1 /*STMT*/ DELETE FROM kvt_Part"));
    try {
        ds->open();
        ADD_FAILURE() << "the open succeeded";
    } catch (const kvp::Exception& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("kvt_Missing"))) << e.what();
    }
    EXPECT_FALSE(ds->isActive());
    // The DELETE stood behind the failing UPDATE. The row is still there, so the list was not
    // carried on after the error.
    EXPECT_EQ(count(), 1);
}

// Takes one record through its whole life and asks the server after each step. Each post opens a
// transaction of its own if there is none, and has to leave the depth as it found it.
TEST_F(DataSetTest, PostsInsertEditAndDeleteInsideTransactionsAndRereadsTheRow) {
    auto ds = make(QStringLiteral("SELECT * FROM kvt_Part"));
    ds->open();
    ds->append();
    ds->fieldByName(QStringLiteral("prtID")).setAsString(QStringLiteral("N1"));
    ds->fieldByName(QStringLiteral("prtName")).setAsString(QStringLiteral("new"));
    ds->post();
    EXPECT_EQ(f->TransactionDepth(), 0);
    EXPECT_EQ(count("prtID = 'N1' AND prtName = 'new'"), 1);
    // The server's default is read back with the row.
    EXPECT_FALSE(ds->fieldByName(QStringLiteral("prtStamp")).isNull());

    ds->edit();
    ds->fieldByName(QStringLiteral("prtQty")).setAsInteger(5);
    ds->post();
    EXPECT_EQ(count("prtQty = 5"), 1);

    // Inside the caller's transaction the post only nests; the caller's rollback undoes it.
    f->BeginTransaction();
    ds->edit();
    ds->fieldByName(QStringLiteral("prtQty")).setAsInteger(6);
    ds->post();
    // The depth is back at the caller's level and not at 0: the post closed only its own nested
    // level, and the decision remains with the caller.
    EXPECT_EQ(f->TransactionDepth(), 1);
    f->RollbackTransaction();
    // The rollback took the 6 back, so the server again has the 5 from the earlier, committed
    // post.
    EXPECT_EQ(count("prtQty = 5"), 1);

    EXPECT_TRUE(AsDS(ds.get())->DeleteRecord(false, false));
    EXPECT_EQ(count(), 0);
}

TEST_F(DataSetTest, FailedPostKeepsTheEditAndUndoesTheHandlersWork) {
    fill(1);
    auto ds = make(QStringLiteral("SELECT * FROM kvt_Part"));
    ds->open();
    // Work done in a before-post handler belongs to the post's transaction.
    AsDEO(ds.get())->SetOnBeforePostEarly([this](kvdata::DataSet*) {
        // The row goes in through the factory, on the same connection as the post, which is why
        // the post's rollback can take it along.
        f->ExecSQL(QStringLiteral("INSERT INTO kvt_Part (prtID) VALUES ('SIDE')"), false, true);
    });
    ds->append();
    ds->fieldByName(QStringLiteral("prtID")).setAsString(QStringLiteral("NEW"));
    ds->fieldByName(QStringLiteral("prtName"))
        .setAsString(QStringLiteral("Part 00001")); // refused: not unique
    // fill(1) already stored the name 'Part 00001', so the unique index refuses the row although
    // its key is new.
    EXPECT_THROW(ds->post(), kvp::Exception);
    EXPECT_TRUE(ds->isInserting());
    EXPECT_EQ(ds->fieldByName(QStringLiteral("prtName")).asString(), QStringLiteral("Part 00001"));
    EXPECT_EQ(f->TransactionDepth(), 0);
    // Had the handler run before the post's transaction began, the SIDE row would have stayed.
    EXPECT_EQ(count("prtID = 'SIDE'"), 0);

    // An after-post handler that fails undoes the written row as well.
    AsDEO(ds.get())->SetOnBeforePostEarly(nullptr);
    // This handler runs when the row is written but not yet committed, so its exception can still
    // undo the insert. The Abort reaches the caller as it is.
    AsDEO(ds.get())->SetOnAfterPostLate([](kvdata::DataSet*) { throw kvp::Abort(); });
    ds->fieldByName(QStringLiteral("prtID")).setAsString(QStringLiteral("OK1"));
    ds->fieldByName(QStringLiteral("prtName")).setAsString(QStringLiteral("typed"));
    EXPECT_THROW(ds->post(), kvp::Abort);
    EXPECT_TRUE(ds->isInserting());
    EXPECT_EQ(count("prtID = 'OK1'"), 0);
    AsDEO(ds.get())->SetOnAfterPostLate(nullptr);
    // The dataset is still inserting with the typed values, so once the handler is gone the same
    // record can be posted again without entering anything anew.
    ds->post();
    EXPECT_EQ(count("prtID = 'OK1'"), 1);
}

TEST_F(DataSetTest, RowRefreshByTheComposersKey) {
    fill(3);
    auto ds = make(QStringLiteral("SELECT prtID, prtName, prtQty, prtQty * 10 AS Tenfold FROM kvt_Part"));
    // The key must be named to the composer before the post. It is what the re-read uses to pick
    // the single row.
    AsDEO(ds.get())->GetSQLObject()->SetKeyFieldName(QStringLiteral("prtID"));
    ds->open();
    ASSERT_TRUE(ds->locate(QStringLiteral("prtID"), QStringLiteral("P00002")));
    ds->edit();
    ds->fieldByName(QStringLiteral("prtQty")).setAsInteger(7);
    // Only prtQty was set by the client. A Tenfold of 70 (7 * 10) can't come from the edit, and a
    // record left unrefreshed would still show 20.
    ds->post();
    // The expression column comes from the server's row, re-read by the key.
    EXPECT_EQ(ds->fieldByName(QStringLiteral("Tenfold")).asInteger(), 70);
    EXPECT_EQ(ds->fieldByName(QStringLiteral("prtID")).asString(), QStringLiteral("P00002"));
}

TEST_F(DataSetTest, EventsAreWrappedByEarlyAndLateHandlers) {
    fill(3);
    auto ds = make(QStringLiteral("SELECT * FROM kvt_Part ORDER BY prtID"));
    IkvDEO* x = AsDEO(ds.get());
    QStringList log;
    // The returned handler holds the log by reference and the text by pointer. Both outlive it
    // here, as the log is a local of the test and the texts are literals.
    auto note = [&log](const char* what) {
        return [&log, what](kvdata::DataSet*) { log << QString::fromLatin1(what); };
    };
    x->SetOnBeforeActivate(note("activate"));
    x->SetOnBeforeOpenEarly(note("bo-early"));
    ds->beforeOpen = [&log](kvdata::DataSet&) { log << QStringLiteral("bo"); };
    x->SetOnBeforeOpenLate(note("bo-late"));
    x->SetOnAfterOpenLate(note("ao-late"));
    x->SetOnAfterScrollEarly(note("scroll"));
    ds->open();
    // The dataset's own beforeOpen runs between the early and the late handler. The scroll comes
    // last, when the first record is already current.
    EXPECT_EQ(log, (QStringList{"activate", "bo-early", "bo", "bo-late", "ao-late", "scroll"}));

    // Locked events defer the after-scroll to the outermost unlock, once.
    log.clear();
    // Locks are counted. Two locks need two unlocks, so the first unlock below reports nothing,
    // and the second reports both moves as one scroll.
    x->LockEvents(true);
    x->LockEvents(true);
    ds->next();
    ds->next();
    x->LockEvents(false);
    EXPECT_TRUE(log.isEmpty());
    x->LockEvents(false);
    EXPECT_EQ(log, QStringList{"scroll"});
    x->LockEvents(false); // without a lock: nothing
    EXPECT_EQ(log, QStringList{"scroll"});

    // No after-scroll while posting; field changes reach the extension.
    log.clear();
    QStringList changed;
    // The handler receives the field itself, so the log shows which column changed. One assignment
    // must give one entry, and the post's re-read of the row must add none.
    x->SetOnFieldChange([&changed](kvdata::Field* fld) { changed << fld->fieldName(); });
    ds->edit();
    ds->fieldByName(QStringLiteral("prtQty")).setAsInteger(9);
    ds->post();
    EXPECT_EQ(changed, QStringList{"prtQty"});
    EXPECT_FALSE(log.contains(QStringLiteral("scroll")));
}

// Names between # signs in the statement become parameters. Their values come from a list
// separated by semicolons, in which a value may contain an equals sign itself, as in Other=x=y.
TEST_F(DataSetTest, ParametersAndRequery) {
    fill(5);
    auto ds = make(QStringLiteral("SELECT * FROM kvt_Part WHERE prtQty >= #MinQty# ORDER BY prtID"));
    IkvDS* x = AsDS(ds.get());
    EXPECT_EQ(x->GetParamCount(), 1);
    EXPECT_EQ(x->GetParamName(0), QStringLiteral("MinQty"));
    // An index outside the list, below or above, gives an empty name instead of an error.
    EXPECT_EQ(x->GetParamName(-1), QString());
    EXPECT_EQ(x->GetParamName(1), QString());
    x->SetParams(QStringLiteral("MinQty=4;Other=x=y"));
    // Parameter names are found whatever their case.
    EXPECT_EQ(x->GetParam(QStringLiteral("minqty")), QStringLiteral("4"));
    x->Requery(false, false);
    // Of the quantities 1 to 5 the condition >= 4 leaves two rows, P00004 and P00005.
    EXPECT_EQ(ds->recordCount(), 2);

    // Keeping the position across a re-read; the first row when it is gone.
    ds->last();
    exec(QStringLiteral("UPDATE kvt_Part SET prtName = 'changed' WHERE prtID = 'P00005'"));
    // The current record is the last one, P00005. It is found again after the re-read and shows
    // the new name, so the values come from the server and not from the rows held before.
    x->Requery(true, false);
    EXPECT_EQ(ds->fieldByName(QStringLiteral("prtName")).asString(), QStringLiteral("changed"));
    exec(QStringLiteral("DELETE FROM kvt_Part WHERE prtID = 'P00005'"));
    AsDEO(ds.get())->GetSQLObject()->SetKeyFieldName(QStringLiteral("prtID"));
    // P00005 no longer exists, so there is nothing to come back to, and the position falls to
    // P00004, the only row left that meets the condition.
    x->Requery(true, true);
    EXPECT_EQ(ds->fieldByName(QStringLiteral("prtID")).asString(), QStringLiteral("P00004"));

    QVariant v;
    EXPECT_TRUE(x->QueryVariant(QStringLiteral("SELECT MAX(prtQty) FROM kvt_Part"), v));
    EXPECT_EQ(v.toInt(), 4);
}

// The load limit starts at 64 and doubles. One row more than the limit is read, and that extra row
// marks that there is more to load: 64 + 1 = 65 records, after one LoadMore 128 + 1 = 129.
TEST_F(DataSetTest, IncrementalLoadGrowsOnDemand) {
    fill(300);
    auto ds = make(QStringLiteral("/*INCLOAD*/SELECT prtID, prtQty FROM kvt_Part ORDER BY prtID"), false);
    IkvDEO* x = AsDEO(ds.get());
    ds->open();
    ds->last();
    EXPECT_EQ(ds->recordCount(), 65);
    EXPECT_TRUE(x->IsOnLoadMoreRow());
    EXPECT_FALSE(x->IsFullyLoaded());
    x->LoadMore(false);
    ds->last();
    EXPECT_EQ(ds->recordCount(), 129);
    // A locate beyond the loaded rows loads more until it finds the row.
    EXPECT_TRUE(ds->Locate(QStringLiteral("prtID"), {QStringLiteral("P00250")}));
    EXPECT_EQ(ds->fieldByName(QStringLiteral("prtQty")).asInteger(), 250);
    // A key that doesn't exist can only be refused after the whole table has been searched, so
    // this call loads through to the last row.
    EXPECT_FALSE(ds->Locate(QStringLiteral("prtID"), {QStringLiteral("P99999")}));
    x->LoadMore(true);
    ds->last();
    EXPECT_EQ(ds->recordCount(), 300);
    EXPECT_TRUE(x->IsFullyLoaded());

    // LoadMore(All) on a closed dataset makes its next open unlimited.
    ds->close();
    AsDS(ds.get())->SetSQL(QStringLiteral("/*INCLOAD*/SELECT prtID FROM kvt_Part ORDER BY prtID"));
    x->LoadMore(true);
    ds->open();
    ds->last();
    // Without the LoadMore on the closed dataset this open would have stopped at 65 records again.
    EXPECT_EQ(ds->recordCount(), 300);
}

TEST_F(DataSetTest, LostLinkWhileReadingEndsWithTheNotice) {
    // Stands before g connects but after the fixture's factory did, so that links.last is the
    // connection of g and the drop leaves the fixture's link alone.
    kvtest::DroppingConnections links;
    auto g = std::make_shared<TkvDSFactory>();
    g->InstallConnectionLostHandler();
    g->Connect(kvtest::EmbeddedConnectionString());
    QObject mainForm;
    SetMainForm(&mainForm);
    std::unique_ptr<kvdata::DataSet> ds(g->CreateDataSet(QStringLiteral("SELECT 1 AS One"), false, false));
    links.last->drop();
    // With a main form set, the loss is reported to it, and the caller gets just an Abort, which
    // shows no second message.
    EXPECT_THROW(ds->open(), kvp::Abort);
    EXPECT_FALSE(ds->isActive());
    // The main form is a local object, so the global pointer must be cleared before it goes. It
    // also sets up the second case.
    SetMainForm(nullptr);
    // Without a main form the client's error arrives, naming the lost link.
    try {
        ds->open();
        ADD_FAILURE() << "opened on a dead link";
    } catch (const sqlclient::SqlError& e) {
        EXPECT_TRUE(e.connectionLost());
    }
}

// The reset destroys the factory while its dataset is open. The dataset has to be closed by that,
// and must refuse a later open with an exception instead of reaching for the factory that is gone.
TEST_F(DataSetTest, DatasetOutlivingItsFactoryIsCutOff) {
    auto g = std::make_shared<TkvDSFactory>();
    g->Connect(kvtest::EmbeddedConnectionString());
    std::unique_ptr<kvdata::DataSet> ds(g->CreateDataSet(QStringLiteral("SELECT 1 AS One"), false, true));
    ds->open();
    g.reset();
    EXPECT_FALSE(ds->isActive());
    EXPECT_THROW(ds->open(), kvp::Exception);
}

TEST_F(DataSetTest, TraceShowsTheOpenBetweenItsMarks) {
    fill(2);
    auto ds = make(QStringLiteral("SELECT prtID FROM kvt_Part"), false);
    DBSys()->SetSQLTrace(true);
    ds->open();
    const auto* service = dynamic_cast<TkvDBImpl*>(DB());
    ASSERT_NE(service, nullptr);
    // The lines are copied before the trace is switched off, so the checks don't depend on what
    // the service keeps afterwards.
    QStringList lines = service->TraceLines();
    DBSys()->SetSQLTrace(false);
    const int start = lines.indexOf(QStringLiteral(">>>"));
    ASSERT_GE(start, 0) << lines.join(QLatin1Char('\n')).toStdString();
    int statement = -1, end = -1;
    // Looks from the opening mark on. The first line with the statement is kept, but the last
    // closing mark, so the statement must lie between the two: start < statement < end.
    for (int i = start; i < lines.size(); ++i) {
        if (statement < 0 && lines[i].contains(QStringLiteral("SELECT prtID FROM kvt_Part"))) statement = i;
        if (lines[i].startsWith(QStringLiteral("<<< Total duration: "))) end = i;
    }
    EXPECT_GT(statement, start);
    EXPECT_GT(end, statement);
    // The duration is written with exactly three decimals, such as 0.012. If no closing mark was
    // found, end is -1 and value() gives an empty string, which fails the match without reading
    // outside the list.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^<<< Total duration: \\d+\\.\\d{3}$"))
                    .match(lines.value(end))
                    .hasMatch())
        << lines.value(end).toStdString();
}

TEST_F(DataSetTest, RefusedDeleteWarnsOnceAndKeepsTheRecord) {
    fill(2);
    auto ds = make(QStringLiteral("SELECT * FROM kvt_Part ORDER BY prtID"));
    ds->open();
    int reads = 0;
    // Counts a reopen and a refresh alike, as the test only asks that the rows are read again
    // once, by whichever way. It is set after the open above, so that one isn't counted.
    AsDEO(ds.get())->SetOnAfterOpenLate([&reads](kvdata::DataSet*) { ++reads; });
    ds->beforeRefresh = [&reads](kvdata::DataSet&) { ++reads; };
    // A delete refused on its way to the server (as a referencing row would).
    AsDEO(ds.get())->SetOnBeforeDeleteLate(
        [](kvdata::DataSet*) { throw kvp::Exception(QStringLiteral("refused")); });
    // Answers the message boxes in place of a user and keeps their texts. Without it the warning
    // would wait for someone to close it.
    kvtest::ScriptedAnswerer boxes;
    EXPECT_FALSE(AsDS(ds.get())->DeleteRecord(false, true));
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts[0].contains(QStringLiteral("can't be deleted"))) << boxes.texts[0].toStdString();
    EXPECT_EQ(reads, 1); // re-read before the warning
    EXPECT_EQ(count(), 2);
    EXPECT_EQ(ds->recordCount(), 2);
    EXPECT_EQ(ds->fieldByName(QStringLiteral("prtID")).asString(), QStringLiteral("P00001"));
    // A silent abort is not shown.
    AsDEO(ds.get())->SetOnBeforeDeleteLate([](kvdata::DataSet*) { throw kvp::Abort(); });
    EXPECT_FALSE(AsDS(ds.get())->DeleteRecord(false, false));
    EXPECT_EQ(boxes.texts.size(), 1);

    // A record being inserted is only dropped; nothing reaches the server.
    ds->append();
    // The aborting delete handler is still set, yet the call returns true: for an unsaved record
    // the delete isn't carried out at all, the insert is just cancelled.
    EXPECT_TRUE(AsDS(ds.get())->DeleteRecord(false, false));
    EXPECT_FALSE(ds->isInserting());
    EXPECT_EQ(count(), 2);
    EXPECT_EQ(boxes.texts.size(), 1);
}

// A post can meet the dead link more than once, in its statement and again when its transaction is
// undone. Still there must be one notice, and the typed record must remain.
TEST_F(DataSetTest, LostLinkWhilePostingPostsOneNoticeAndKeepsTheRecord) {
    kvtest::DroppingConnections links;
    auto g = std::make_shared<TkvDSFactory>();
    g->InstallConnectionLostHandler();
    g->Connect(kvtest::EmbeddedConnectionString());
    g->ExecSQL(
        QStringLiteral("CREATE TABLE kvt_Lost (lstID int NOT NULL PRIMARY KEY, lstName varchar(20) NULL)"),
        false, true);
    std::unique_ptr<kvdata::DataSet> ds(
        g->CreateDataSet(QStringLiteral("SELECT * FROM kvt_Lost"), true, false));
    ds->open();
    ds->append();
    ds->fieldByName(QStringLiteral("lstID")).setAsInteger(1);
    int notices = 0;
    class Counter : public QObject {
    public:
        explicit Counter(int& n) : m_n(n) {}
        bool event(QEvent* e) override {
            // The loss arrives as an event of its own type. Other events are left uncounted, and
            // all go on to QObject.
            if (e->type() == TkvConnectionLostEvent::EventType()) ++m_n;
            return QObject::event(e);
        }
        int& m_n;
    } mainForm(notices);
    SetMainForm(&mainForm);
    links.last->drop();
    EXPECT_THROW(ds->post(), kvp::Abort);
    SetMainForm(nullptr);
    // The notice is posted and not sent, and no event loop runs in the test, so the queue has to
    // be emptied by hand before counting. Clearing the main form above doesn't matter to an event
    // already queued for the object.
    QCoreApplication::sendPostedEvents(&mainForm);
    EXPECT_EQ(notices, 1);
    EXPECT_TRUE(ds->isInserting());
    // The rollback couldn't reach the server, but the factory's count must still return to 0, or
    // later posts would take themselves for nested ones.
    EXPECT_EQ(g->TransactionDepth(), 0);
}

// Part P00001 has one use and P00002 has two, so the detail's record count tells which master
// record it follows: 1 after the open, 2 after the master's next().
TEST_F(DataSetTest, DetailFollowsItsMasterAndCopiesParameters) {
    fill(2);
    exec(QStringLiteral(
        "CREATE TABLE kvt_Use (useID int NOT NULL PRIMARY KEY, use_prtID varchar(32) NOT NULL)"));
    exec(QStringLiteral("INSERT INTO kvt_Use VALUES (1, 'P00001')"));
    exec(QStringLiteral("INSERT INTO kvt_Use VALUES (2, 'P00002')"));
    exec(QStringLiteral("INSERT INTO kvt_Use VALUES (3, 'P00002')"));
    auto master = make(QStringLiteral("SELECT * FROM kvt_Part ORDER BY prtID"), false);
    auto detail = make(QStringLiteral("SELECT * FROM kvt_Use ORDER BY useID"), false);
    AsDS(detail.get())
        ->SetMasterLink(master.get(), QStringLiteral("use_prtID"), QStringLiteral("prtID"), false);
    master->open();
    detail->open();
    EXPECT_EQ(detail->recordCount(), 1);
    master->next();
    EXPECT_EQ(detail->recordCount(), 2);
    EXPECT_EQ(detail->fieldByName(QStringLiteral("useID")).asInteger(), 2);

    auto a = make(QStringLiteral("SELECT * FROM kvt_Part WHERE prtQty = #Qty#"), false);
    auto b = make(QStringLiteral("SELECT * FROM kvt_Part WHERE prtQty = #Qty#"), false);
    AsDS(a.get())->SetParam(QStringLiteral("Qty"), QStringLiteral("2"));
    AsDS(b.get())->CopyParams(a.get());
    EXPECT_EQ(AsDS(b.get())->GetParam(QStringLiteral("QTY")), QStringLiteral("2"));
    EXPECT_TRUE(AsDS(b.get())->GetFinalSQL().contains(QStringLiteral("prtQty = 2")))
        << AsDS(b.get())->GetFinalSQL().toStdString();
    // The value is put into the final statement only. The dataset's own text keeps its marker, so
    // it can be composed again with another value.
    EXPECT_TRUE(AsDS(b.get())->GetSQL().contains(QStringLiteral("#Qty#")));
    b->open();
    EXPECT_EQ(b->recordCount(), 1);
}

// Were the detail's link applied only to the rows of its first load, 65 at most, a master on
// P00002 would show no use at all, because its rows begin at useID 151.
TEST_F(DataSetTest, AnIncrementalDetailShowsAllRowsOfItsMaster) {
    // 200 uses, the 50 of part P00002 after 150 of P00001: past the first load.
    fill(2);
    exec(QStringLiteral(
        "CREATE TABLE kvt_Use (useID int NOT NULL PRIMARY KEY, use_prtID varchar(32) NOT NULL)"));
    f->BeginTransaction();
    for (int i = 1; i <= 200; ++i)
        exec(QStringLiteral("INSERT INTO kvt_Use VALUES (%1, '%2')")
                 .arg(i)
                 .arg(i <= 150 ? QStringLiteral("P00001") : QStringLiteral("P00002")));
    f->CommitTransaction();
    for (const bool noLinkRequery : {false, true}) {
        SCOPED_TRACE(noLinkRequery ? "filtered on the client" : "read again per master record");
        auto master = make(QStringLiteral("SELECT * FROM kvt_Part ORDER BY prtID"), false);
        auto detail = make(QStringLiteral("/*INCLOAD*/SELECT * FROM kvt_Use ORDER BY useID"), false);
        master->open();
        detail->open();
        // The link is set when both datasets are already open, so it has to take effect on a
        // running detail and not just at its next open.
        AsDS(detail.get())
            ->SetMasterLink(master.get(), QStringLiteral("use_prtID"), QStringLiteral("prtID"),
                            noLinkRequery);
        ASSERT_TRUE(master->locate(QStringLiteral("prtID"), QStringLiteral("P00002")));
        detail->fetchAll();
        EXPECT_EQ(detail->recordCount(), 50);
        EXPECT_EQ(detail->fieldByName(QStringLiteral("useID")).asInteger(), 151);
        master->first();
        detail->first();
        EXPECT_EQ(detail->fieldByName(QStringLiteral("use_prtID")).asString(), QStringLiteral("P00001"));
        // Unlinked, the detail shows its whole list again.
        AsDS(detail.get())->SetMasterLink(nullptr, QString(), QString(), noLinkRequery);
        EXPECT_EQ(detail->fieldByName(QStringLiteral("useID")).asInteger(), 1);
        // Unlinking must also take the link's condition out of the statement, or the next open
        // would still be restricted to one part.
        EXPECT_FALSE(AsDS(detail.get())->GetFinalSQL().contains(QStringLiteral("use_prtID")));
    }
}

// The name is new, so only the key collides. The post has to be a true insert that the server
// refuses with 2627, SQL Server's number for a violated key, and never an update of the row
// already there.
TEST_F(DataSetTest, InsertingAnExistingKeyFailsAndKeepsTheStoredRow) {
    fill(1);
    auto ds = make(QStringLiteral("SELECT prtID, prtName FROM kvt_Part"));
    ds->open();
    ds->append();
    ds->fieldByName(QStringLiteral("prtID")).setAsString(QStringLiteral("P00001"));
    ds->fieldByName(QStringLiteral("prtName")).setAsString(QStringLiteral("intruder"));
    try {
        ds->post();
        ADD_FAILURE() << "the duplicate was posted";
    } catch (const sqlclient::SqlError& e) {
        EXPECT_EQ(e.number(), 2627);
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("PRIMARY KEY"))) << e.what();
    }
    EXPECT_TRUE(ds->isInserting());
    EXPECT_EQ(count("prtID = 'P00001' AND prtName = 'Part 00001'"), 1);
}

TEST_F(DataSetTest, StatementsWithTheirOwnHintsOrAHavingOpen) {
    fill(3);
    // The filter has to reach the counted rows ahead of the HAVING. With quantities 1 to 3,
    // prtQty>1 counts 2 rows and gives one result row. prtQty>5 counts 0, and HAVING then drops
    // the only result row. In the first case OPTION must remain the last clause, as T-SQL
    // requires.
    struct Case {
        const char* sql;
        const char* filter;
        int rows;
    } cases[] = {
        {"SELECT prtID FROM kvt_Part OPTION (MAXDOP 1)", nullptr, 3},
        {"SELECT COUNT(*) AS n FROM (SELECT prtQty FROM kvt_Part) VudodIrudi HAVING COUNT(*)>0", "prtQty>1",
         1},
        {"SELECT COUNT(*) AS n FROM (SELECT prtQty FROM kvt_Part) VudodIrudi HAVING COUNT(*)>0", "prtQty>5",
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        auto ds = make(QString::fromLatin1(c.sql), false);
        if (c.filter) AsDEO(ds.get())->GetSQLObject()->SetFilter(QString::fromLatin1(c.filter));
        ASSERT_NO_THROW(ds->open()) << AsDS(ds.get())->GetFinalSQL().toStdString();
        ds->fetchAll();
        EXPECT_EQ(ds->recordCount(), c.rows);
    }
}

TEST_F(DataSetTest, ScalarQueriesAndStatementsAreComposedLikeDatasets) {
    fill(100);
    kvtest::ScriptedAnswerer boxes;
    // #ForFields# becomes 0, so the condition reads 0=0 and keeps all 100 rows. The load mark in
    // front must not disturb a statement that returns a single count.
    EXPECT_EQ(f->QueryInteger(QStringLiteral("/*INCLOAD*/SELECT COUNT(*) FROM kvt_Part WHERE #ForFields#=0")),
              100);
    // A scalar query takes the first row's value, so the descending sort has to survive the
    // composing to give 100.
    EXPECT_EQ(f->QueryInteger(QStringLiteral("/*INCLOAD*/SELECT prtQty FROM kvt_Part ORDER BY prtQty DESC")),
              100);
    QString name;
    EXPECT_TRUE(f->QueryString(
        QStringLiteral("SELECT prtName FROM kvt_Part WHERE prtQty=7 AND #FORFIELDS#=0"), name));
    EXPECT_EQ(name, QStringLiteral("Part 00007"));
    // A query run as a statement resolves its markers; other statements pass unchanged.
    EXPECT_TRUE(
        f->ExecSQL(QStringLiteral("/*INCLOAD*/SELECT prtID FROM kvt_Part WHERE #ForFields#=0 ORDER BY prtID"),
                   false, true));
    EXPECT_TRUE(f->ExecSQL(QStringLiteral("UPDATE kvt_Part SET prtQty=0 WHERE prtQty<=10"), false, true));
    // The quantities 1 to 10 were set to 0, which makes ten rows. The marked DELETE below removes
    // just these, leaving 90.
    EXPECT_EQ(count("prtQty=0"), 10);
    EXPECT_TRUE(f->ExecSQL(QStringLiteral("/*INCLOAD*/DELETE FROM kvt_Part WHERE prtQty=0"), false, true));
    EXPECT_EQ(count(), 90);
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(u'\n').toStdString();
}

// After the update the quantities are 1, 2, 1 and 4. The user's sort is by prtQty descending,
// which gives P00004, P00002 and then the tie of P00001 and P00003. The index's prtID settles the
// tie, while its own prtQty must not turn the user's direction around.
TEST_F(DataSetTest, TheIndexSortsAfterTheUsersSortColumns) {
    fill(4);
    exec("UPDATE kvt_Part SET prtQty=1 WHERE prtID IN ('P00001', 'P00003')");
    auto ds = make(QStringLiteral("SELECT prtID, prtQty FROM kvt_Part"), false);
    IkvSQL* sql = AsDEO(ds.get())->GetSQLObject();
    sql->AddOrder(QStringLiteral("prtQty"), 2);
    AsDS(ds.get())->SetIndexFieldNames(QStringLiteral("prtQty;prtID"));
    ds->open();
    QStringList ids;
    for (ds->first(); !ds->eof(); ds->next())
        ids << ds->fieldByName(QStringLiteral("prtID")).asString();
    EXPECT_EQ(ids, (QStringList{"P00004", "P00002", "P00001", "P00003"}))
        << AsDS(ds.get())->GetFinalSQL().toStdString();
    // Without a sort of the user's the index alone orders the rows.
    ds->close();
    // Done while the dataset is closed, so the next open composes the statement anew. By the index
    // alone prtQty ascends, and P00001 comes first instead of P00004.
    sql->ClearOrder();
    ds->open();
    EXPECT_EQ(ds->fieldByName(QStringLiteral("prtID")).asString(), QStringLiteral("P00001"));
}

// The select list begins with columns of kvt_Part, but FROM begins with kvt_Use. If the table were
// chosen by the first column, the post would try to insert P00001 into kvt_Part again and fail on
// its key.
TEST_F(DataSetTest, TheRecordsOwnTableIsTheFirstOfFromWhateverTheSelectListOrder) {
    fill(1);
    exec(QStringLiteral(
        "CREATE TABLE kvt_Use (useID int NOT NULL PRIMARY KEY, use_prtID varchar(32) NOT NULL)"));
    auto ds = make(QStringLiteral("SELECT p.prtID, p.prtName, u.useID, u.use_prtID FROM kvt_Use u "
                                  "INNER JOIN kvt_Part p ON p.prtID = u.use_prtID"));
    ds->open();
    // A new use of an existing part: the part's row is joined, not inserted.
    ds->append();
    ds->fieldByName(QStringLiteral("useID")).setAsInteger(1);
    ds->fieldByName(QStringLiteral("use_prtID")).setAsString(QStringLiteral("P00001"));
    ds->fieldByName(QStringLiteral("prtID")).setAsString(QStringLiteral("P00001"));
    ds->post();
    EXPECT_EQ(f->QueryInteger(QStringLiteral("SELECT COUNT(*) FROM kvt_Use WHERE use_prtID='P00001'")), 1);
    EXPECT_EQ(count(), 1);
    // The same use again is a duplicate of the record's own row.
    ds->append();
    ds->fieldByName(QStringLiteral("useID")).setAsInteger(1);
    ds->fieldByName(QStringLiteral("use_prtID")).setAsString(QStringLiteral("P00001"));
    ds->fieldByName(QStringLiteral("prtID")).setAsString(QStringLiteral("P00001"));
    // useID 1 is already taken in kvt_Use, so the error comes from the table the record belongs
    // to.
    EXPECT_THROW(ds->post(), sqlclient::SqlError);
    // The refused post leaves the record inserting, so it is dropped here before the dataset is
    // destroyed.
    ds->cancel();
}
