// Job run-now against a scheduler database made here on the embedded engine; a fake clock drives
// the wait and plays the scheduler server.
#include "core/services/kvJobRunNow.h"
#include "platform/sqlfactory/ConnectionFactory.h"

#include "core/app/kvImpl_App.h"
#include "core/kvAppTestSupport.h"

#include <gtest/gtest.h>

using namespace kv;
using kvtest::TestDB;

namespace {

const QString kJob = QStringLiteral("AB000000000000000000000000000001");
// The caption inside comes from the _LangText row that SetUp inserts for kJob with language 1029,
// so the two texts must change together.
const QString kSent =
    QStringLiteral("Request for launching the job Nightly transfer was succesfully sent to server.");

class JobRunNowTest : public ::testing::Test {
protected:
    // Tests that loop over cases call TearDown and SetUp by hand to get a fresh database, clock
    // and message list. resultCode, serverAfterSeconds and dropRow are not reset here, so a loop
    // has to set the ones it depends on itself.
    void SetUp() override {
        messages.clear();
        running.clear();
        clock = start;
        rounds = 0;
        served = false;
        db = std::make_shared<TestDB>();
        SetDB(db);
        SetApp(std::make_shared<TkvAppImpl>());
        sqlclient::ConnectParams params;
        params.host = QStringLiteral(":memory:");
        params.database = QStringLiteral("RobotDB");
        std::shared_ptr<sqlclient::Connection> conn = sqlclient::createConnection(params);
        if (!conn->isOpen()) conn->open(params);
        conn->execute(QStringLiteral(
            "CREATE TABLE Scheduler (schID char(32) NOT NULL PRIMARY KEY, sch_jobID char(32), sch_sctID int, "
            "schRunTime datetime, schTimeSeq varchar(50), schActive int, schLastResultCode int);"
            "CREATE TABLE Jobs (jobID char(32) NOT NULL PRIMARY KEY, jobLastRun datetime);"
            "CREATE TABLE EventLog (evl_schID char(32), evl_jobID char(32), evlWarning int, evlTime "
            "datetime, "
            "evlMessage varchar(500));"
            "CREATE TABLE _LangText (lntObjectID char(32), lnt_lngID int, lntShortText varchar(100));"));
        // The job starts with an old jobLastRun. Serve() later moves it from 2026-01-01 10:00 to
        // 2026-01-02 03:00, which leaves a visible trace of the run.
        conn->execute(QStringLiteral("INSERT INTO Jobs VALUES ('%1', '2026-01-01 10:00:00');"
                                     "INSERT INTO _LangText VALUES ('%1', 1029, 'Nightly transfer')")
                          .arg(kJob));
        scheduler = std::make_shared<kvtest::SqlConnectionOps>(conn);
        db->SchedulerFactory = std::make_shared<kvtest::TestFactory>(scheduler);
        db->SchedulerFactory->Connected = false;
        // The key is upper case while the tests pass "RobotDB" and "robotdb"; both must find this
        // entry, so the lookup may not depend on case.
        db->ConnectionStrings.insert(QStringLiteral("ROBOTDB"), QStringLiteral("Host=robot"));

        // The runner works on the fixture's own list, not on a copy: a test adds a job to it after
        // this line and Run sees it.
        runner = std::make_unique<TkvJobRunNow>(running);
        // Both callbacks write to one list, so a test checks the order of the texts too. Only
        // notices get the "notice:" prefix, which tells the two ways of showing a text apart.
        runner->ShowMessage = [this](const QString& AText, TMsgDlgType, TMsgDlgButtons) {
            messages << AText;
            return int(mrOk);
        };
        runner->ShowNotice = [this](const QString& AText) { messages << QStringLiteral("notice:") + AText; };
        runner->Now = [this] { return clock; };
        // Each round moves the fake clock on by 100 ms without real waiting, so ten seconds take
        // 100 rounds. The server's work is done inside a round, once at most, because served is
        // set before Serve() is called.
        runner->WaitRound = [this] {
            clock = clock.addMSecs(100);
            ++rounds;
            if (!served && serverAfterSeconds >= 0 && start.secsTo(clock) >= serverAfterSeconds) {
                served = true;
                Serve();
            }
        };
    }
    void TearDown() override {
        // The runner is destroyed while the global services still exist.
        runner.reset();
        ClearServiceGlobals();
    }
    // The scheduler server runs the pending run-now row of the job.
    void Serve() {
        // The id has to be read first: the update below clears schActive, and this query would
        // then no longer find the row.
        const QString row =
            Value(QStringLiteral("SELECT schID FROM Scheduler WHERE schActive = 1")).toString();
        // The plain note is the latest entry but has evlWarning 0. Only a query that filters on
        // warnings and then takes the latest time gets "newest warning"; the older one guards the
        // sort order.
        Exec(QStringLiteral("INSERT INTO EventLog VALUES ('%1','%2',1,'2026-01-01 10:00:00','older warning'),"
                            "('%1','%2',1,'2026-01-01 10:05:00','newest warning'),"
                            "('%1','%2',0,'2026-01-01 10:09:00','a plain note')")
                 .arg(row, kJob));
        Exec(QStringLiteral("UPDATE Scheduler SET schActive = 0, schLastResultCode = %1 WHERE schID = '%2'")
                 .arg(resultCode)
                 .arg(row));
        // With the row gone, the new jobLastRun and the EventLog entries still show that a run
        // took place, but its result code is lost.
        if (dropRow) Exec(QStringLiteral("DELETE FROM Scheduler"));
        Exec(QStringLiteral("UPDATE Jobs SET jobLastRun = '2026-01-02 03:00:00'"));
    }
    QVariant Value(const QString& ASql) {
        // Stays an invalid variant if Scalar writes nothing; toInt then gives 0 and toString an
        // empty text.
        QVariant v;
        scheduler->Scalar(ASql, v);
        return v;
    }
    void Exec(const QString& ASql) { scheduler->Rows(ASql); }
    int PendingRows() {
        return Value(QStringLiteral("SELECT COUNT(*) FROM Scheduler WHERE schActive = 1")).toInt();
    }

    std::shared_ptr<TestDB> db;
    std::shared_ptr<kvtest::SqlConnectionOps> scheduler;
    QStringList running;
    std::unique_ptr<TkvJobRunNow> runner;
    QStringList messages;
    // Must stay declared before clock, which is initialised from it.
    const QDateTime start{QDate(2026, 3, 1), QTime(8, 0)};
    QDateTime clock = start;
    int rounds = 0;
    bool served = false;
    // Whole seconds after start at which the server runs the job; a negative value means it never
    // does.
    qint64 serverAfterSeconds = -1;
    int resultCode = 0;
    bool dropRow = false;
};

TEST_F(JobRunNowTest, TwoRequestsWithoutWaitingWriteOneRow) {
    runner->Run(QStringLiteral("RobotDB"), kJob, false, 10);
    runner->Run(QStringLiteral("RobotDB"), kJob, false, 10);
    EXPECT_EQ(db->SchedulerFactory->ConnectedWith, QStringLiteral("Host=robot"));
    EXPECT_EQ(PendingRows(), 1);
    EXPECT_EQ(Value(QStringLiteral("SELECT schTimeSeq FROM Scheduler")).toString(),
              QStringLiteral("A;20000101~000000"));
    // Without waiting, the confirmation comes through ShowMessage and has no "notice:" prefix.
    // Both calls confirm, though the second one reuses the pending row.
    EXPECT_EQ(messages, (QStringList{kSent, kSent}));
    // No wait round may take place when waiting was not asked for.
    EXPECT_EQ(rounds, 0);
}

TEST_F(JobRunNowTest, WaitReportsTheResultOfTheRun) {
    // Codes 0 and -1 both count as success; 2 stands for a failure, whose message gets the newest
    // warning on a second line.
    struct Case {
        int code;
        QString message;
    } cases[] = {
        {0, QStringLiteral("Job Nightly transfer has been finished successfuly.")},
        {-1, QStringLiteral("Job Nightly transfer has been finished successfuly.")},
        {2, QStringLiteral("Job Nightly transfer failed.\r\nnewest warning")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        TearDown();
        SetUp();
        resultCode = c.code;
        // The server acts in round 70, at 7 s. The scheduler is read every five seconds, so the
        // result is seen in round 100, at 10 s.
        serverAfterSeconds = 7;
        runner->Run(QStringLiteral("robotdb"), kJob, true, 10);
        EXPECT_EQ(messages, (QStringList{QStringLiteral("notice:") + kSent, c.message}));
        EXPECT_EQ(start.secsTo(clock), 10); // noticed at the next fifth second
        EXPECT_TRUE(running.isEmpty());
    }
}

TEST_F(JobRunNowTest, ReusedPendingRowIsTheOneWaitedFor) {
    // Leaves a pending row behind without waiting for it. The second Run has to wait on that row's
    // id, or it could not find code 3 and report the failure.
    runner->Run(QStringLiteral("RobotDB"), kJob, false, 10);
    messages.clear();
    resultCode = 3;
    serverAfterSeconds = 2;
    runner->Run(QStringLiteral("RobotDB"), kJob, true, 10);
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[1], QStringLiteral("Job Nightly transfer failed.\r\nnewest warning"));
}

TEST_F(JobRunNowTest, NoRowToReadTheResultFromIsNoSuccess) {
    serverAfterSeconds = 2;
    dropRow = true;
    runner->Run(QStringLiteral("RobotDB"), kJob, true, 10);
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[1],
              QStringLiteral("Job Nightly transfer has run, but the scheduler kept no result of this run."));
}

// A read of the scheduler's time that fails is reported once and ends the wait: never as a
// finished job, never again every five seconds.
TEST_F(JobRunNowTest, FailedReadOfTheSchedulerEndsTheWaitWithoutAResult) {
    const QString unreadable = QStringLiteral(
        "The state of job Nightly transfer could not be read from the scheduler; the wait has ended and "
        "the job's result is unknown.");
    // With 0 the connection is lost inside the notice, before the first read. With 3 it is lost in
    // round 30, so the first read still succeeds and the one at five seconds fails.
    for (const int lostAfter : {0, 3}) {
        SCOPED_TRACE(lostAfter);
        TearDown();
        SetUp();
        // Replaces the round made in SetUp, so the server never runs the job in this test.
        runner->WaitRound = [this, lostAfter] {
            clock = clock.addMSecs(100);
            if (start.secsTo(clock) >= lostAfter) scheduler->Lost = true;
        };
        if (lostAfter == 0) scheduler->Lost = false;
        // A copy is needed because the member is overwritten next; the copy still records the
        // notice text.
        auto notice = runner->ShowNotice;
        runner->ShowNotice = [&, notice](const QString& AText) {
            notice(AText);
            if (lostAfter == 0) scheduler->Lost = true; // before the first read of the time
        };
        runner->Run(QStringLiteral("RobotDB"), kJob, true, 10);
        EXPECT_EQ(messages, (QStringList{QStringLiteral("notice:") + kSent, unreadable}));
        // One failure shows that the wait stopped at the first failed read and did not try again.
        EXPECT_EQ(scheduler->Failures, 1);
        EXPECT_LE(start.secsTo(clock), 5);
        EXPECT_TRUE(running.isEmpty());
    }
}

TEST_F(JobRunNowTest, TimeoutZeroEndsAfterTheFirstWholeMinute) {
    // serverAfterSeconds is still -1, so nothing but the timeout can end the wait. Elapsed time
    // counts in whole minutes: after 59.9 s it is 0, which is not above the limit, and after 600
    // rounds it is 1.
    runner->Run(QStringLiteral("RobotDB"), kJob, true, 0);
    EXPECT_EQ(messages.last(), QStringLiteral("Job Nightly transfer has exceeded it's timeout."));
    EXPECT_EQ(start.secsTo(clock), 60); // one whole minute is more than 0
    EXPECT_TRUE(running.isEmpty());
}

TEST_F(JobRunNowTest, ConnectionFailureWritesNothing) {
    // This name has no entry in ConnectionStrings. The row count below still works because it goes
    // through the fixture's own connection, not through the factory.
    runner->Run(QStringLiteral("Unknown"), kJob, false, 10);
    EXPECT_EQ(messages, QStringList{QStringLiteral("Connection to RI Ririz failed.")});
    EXPECT_EQ(PendingRows(), 0);
}

TEST_F(JobRunNowTest, AlreadyWaitedJobAndMissingCaption) {
    running << kJob;
    // The refusal is an exception after the message, and it must come before anything is written
    // to Scheduler.
    EXPECT_THROW(runner->Run(QStringLiteral("RobotDB"), kJob, true, 10), kvp::Abort);
    EXPECT_EQ(messages, QStringList{QStringLiteral("Job Nightly transfer is already running.")});
    EXPECT_EQ(PendingRows(), 0);

    messages.clear();
    // The apostrophe must reach the table unchanged, so it has to be escaped in the SQL. The job
    // has no _LangText row, which leaves the caption empty and two blanks in the message.
    runner->Run(QStringLiteral("RobotDB"), QStringLiteral("other'job"), false, 10);
    EXPECT_EQ(messages,
              QStringList{QStringLiteral("Request for launching the job  was succesfully sent to server.")});
    // Trimmed because sch_jobID is a char(32) column and may come back padded with blanks.
    EXPECT_EQ(
        Value(QStringLiteral("SELECT sch_jobID FROM Scheduler WHERE schActive = 1")).toString().trimmed(),
        QStringLiteral("other'job"));
}

} // namespace
