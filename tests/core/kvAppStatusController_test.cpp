// The session controller on a fresh embedded database, its timers fired by hand.
#include "core/app/kvAppStatusController.h"

#include "core/app/kvImpl_App.h"
#include "core/kvAppTestSupport.h"
#include "core/ui/kvInProg.h"
#include "core/ui/kvInProgForm.h"
#include "core/util/kvCoding.h"
#include "core/util/kvFormat.h"
#include "core/util/kvSqlLiterals.h"
#include "core/util/kvStrings.h"
#include "core/util/kvTypes.h"

#include <gtest/gtest.h>
#include <QCloseEvent>
#include <QWidget>

using namespace kv;
using kvtest::TestDB;

namespace {

// Keeps the interval and the handler but has no clock, so time passes just when a test calls Fire.
// Firing leaves the timer active, as a repeating timer would be, and Stop keeps the handler.
struct FakeTimer : IkvSessionTimer {
    int interval = 0;
    bool active = false;
    std::function<void()> handler;
    void Start(int AIntervalMs, std::function<void()> AHandler) override {
        interval = AIntervalMs;
        handler = std::move(AHandler);
        active = true;
    }
    void Stop() override { active = false; }
    bool IsActive() const override { return active; }
    int Interval() const override { return interval; }
    void Fire() {
        // A stopped timer fails the test here and returns before the handler runs, so firing one
        // by mistake cannot pass unnoticed.
        ASSERT_TRUE(active);
        handler();
    }
};

// The 5 is what an empty minutes parameter falls back to, and also the default that SetStatus
// writes.
const QString kCountdown5 =
    QStringLiteral("Please finish your work.\r\nApplication will be terminated within 5 minutes.");
const QString kAdminChanges = QStringLiteral("Administrator needs to make system changes on the application. "
                                             "\r\nPlease finish your work and exit the application.");

class SessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        db = std::make_shared<TestDB>();
        SetDB(db);
        // This parameter names the login that the exclusive statuses 21 and 22 let through. The
        // tests expect it in the messages, and the logins usera and USERA show that case does not
        // matter.
        db->Exec(
            QStringLiteral("UPDATE _Params SET paramValText='UserA' WHERE paramGroup=0 AND paramCode=3"));
        NewApp();
    }
    // The next case of a table on the same database: a new run of the program, no sessions.
    void NextCase() {
        // The old application goes first, together with its controller. The pointers in timers
        // must not be used after that, and whatever the shutdown records is dropped with the
        // events.
        app.reset();
        timers.clear();
        events.clear();
        db->Exec(QStringLiteral("DELETE FROM _AppSessions"));
        // Takes away the users LoginAs added, so the next case can insert bob again. The
        // administrator comes from the schema and has to stay.
        db->Exec(QStringLiteral("DELETE FROM _UsersGroups WHERE usgType=1 AND usgID<>'") + kvSysAdminID +
                 QStringLiteral("'"));
        // Back to status 0, so that the next login does not run under the status of the previous
        // case.
        SetStatus(0, 5);
        NewApp();
    }
    // Builds an application whose windows, timers and process exits are replaced by entries in
    // events. The session controller is not made here: the application calls the stored factory
    // later, and the controller gets its hooks at that moment, before it is handed over.
    void NewApp() {
        app = std::make_unique<TkvAppImpl>();
        // Messages of the application itself are recorded without a prefix, those of the
        // controller with "box:", so a test can tell which of the two spoke.
        app->Hooks.ShowMessage = [this](const QString& AText, TMsgDlgType, TMsgDlgButtons) {
            events << AText;
            return int(mrOk);
        };
        app->MakeSessionController = [this](TkvAppImpl& AApp) {
            auto c = std::make_unique<TkvAppStatusController>(AApp, AApp);
            c->Hooks.MakeTimer = [this] {
                auto t = std::make_unique<FakeTimer>();
                // Ownership goes out with the return value and a plain pointer stays behind. The
                // list keeps the order of creation, which is why timers.back() is the timer made
                // last.
                timers.push_back(t.get());
                return t;
            };
            c->Hooks.ShowStatusText = [this](const QString& AText) {
                // False tells the controller that the text was not shown, and it must then keep
                // the text and try again.
                if (placeTaken) return false; // a status or progress window is open
                events << QStringLiteral("notice:") + AText;
                return true;
            };
            c->Hooks.ShowMessage = [this](const QString& AText, TMsgDlgType, TMsgDlgButtons) {
                events << QStringLiteral("box:") + AText;
                return int(mrOk);
            };
            c->Hooks.OnDatabaseLost = [this](const QString& AText) {
                events << QStringLiteral("lost:") + AText;
            };
            c->Hooks.CloseForms = [this] { events << QStringLiteral("close forms"); };
            // Both exits just leave a record and return, so the test process lives on and a test
            // can see whether anything follows them.
            c->Hooks.Exit = [this](int ACode) { events << QStringLiteral("exit %1").arg(ACode); };
            c->Hooks.ForceExit = [this](int ACode) { events << QStringLiteral("force exit %1").arg(ACode); };
            c->Hooks.ComputerName = [] { return QStringLiteral("WS01"); };
            return c;
        };
    }
    void TearDown() override {
        // The application is destroyed while the database service is still registered.
        app.reset();
        ClearServiceGlobals();
    }
    // The administrator is part of the schema; another login is first inserted as an ordinary user
    // with its password stored as an MD5 hash. The events are cleared at the end, so a test starts
    // with an empty record after its login.
    void LoginAs(const QString& ALogin) {
        QString password = kvtest::kAdminPassword;
        if (ALogin != QStringLiteral("admin")) {
            password = QStringLiteral("pw");
            db->Exec(Format(
                QStringLiteral("INSERT INTO _UsersGroups (usgID,usgType,usgLoginName,usgName,usg_lngID,"
                               "usgAdmin,usgPass) VALUES (%s,1,%s,%s,1029,0,%s)"),
                {VarToQuotedSQL(GuidWithoutDashes()), VarToQuotedSQL(ALogin),
                 VarToQuotedSQL(ALogin + QStringLiteral(" Name")), VarToQuotedSQL(MD5Hex(password, 1250))}));
        }
        ASSERT_EQ(app->Login({ALogin, password, false, 0}), lrLoggedIn);
        events.clear();
    }
    // Writes the status (code 1) and the minutes (code 2) together. A call with the status alone
    // therefore puts the minutes back to 5, and an empty QVariant empties them.
    void SetStatus(const QVariant& AStatus, const QVariant& AMinutes = 5) {
        db->Exec(
            Format(QStringLiteral("UPDATE _Params SET paramValNum=%s WHERE paramGroup=0 AND paramCode=1"),
                   {VarToSQLNumber(AStatus)}));
        db->Exec(
            Format(QStringLiteral("UPDATE _Params SET paramValNum=%s WHERE paramGroup=0 AND paramCode=2"),
                   {VarToSQLNumber(AMinutes)}));
    }
    int SessionRows() { return db->Scalar(QStringLiteral("SELECT COUNT(*) FROM _AppSessions")).toInt(); }
    TkvAppStatusController& Controller() { return *app->SessionController(); }
    // The cast holds because the MakeTimer hook of this fixture makes no other kind of timer.
    FakeTimer& Heartbeat() { return *static_cast<FakeTimer*>(Controller().HeartbeatTimer()); }

    std::shared_ptr<TestDB> db;
    std::unique_ptr<TkvAppImpl> app;
    QStringList events;
    std::vector<FakeTimer*> timers;
    bool placeTaken = false;
};

TEST_F(SessionTest, StartWritesOneRowAndRunsTheHeartbeatOnItsOwnConnection) {
    LoginAs(QStringLiteral("admin"));
    ASSERT_TRUE(app->StartSession());
    EXPECT_EQ(SessionRows(), 1);
    EXPECT_EQ(db->Scalar(QStringLiteral("SELECT aseHostInfo FROM _AppSessions")).toString(),
              QStringLiteral("WS01"));
    EXPECT_EQ(db->Scalar(QStringLiteral("SELECT aseUserID FROM _AppSessions")).toString(), kvSysAdminID);
    EXPECT_EQ(db->Scalar(QStringLiteral("SELECT aseID FROM _AppSessions")).toString(),
              Controller().SessionID());
    // LastClone is the connection the controller cloned for itself. One disconnect after the start
    // shows that it is not kept open between heartbeats.
    EXPECT_EQ(db->LastClone->LoginTimeout, 4);
    EXPECT_EQ(db->LastClone->Disconnects, 1);
    EXPECT_EQ(Heartbeat().interval, 60000);
    // A second start is refused quietly: no second row and no message.
    EXPECT_FALSE(app->StartSession());
    EXPECT_EQ(SessionRows(), 1);
    EXPECT_TRUE(events.isEmpty());

    // One heartbeat connects, works and disconnects again, so the reconnects go from 0 to 1 and
    // the disconnects from 1 to 2.
    Heartbeat().Fire();
    EXPECT_EQ(db->LastClone->Reconnects, 1);
    EXPECT_EQ(db->LastClone->Disconnects, 2);
    EXPECT_TRUE(events.isEmpty());
}

TEST_F(SessionTest, StatusDecidesWhetherANewSessionStarts) {
    const QString disabled = QStringLiteral(
        "box:Application start has been disabled due to technical reasons.\r\nPlease try it again later.");
    const QString exclusive = QStringLiteral(
        "box:User UserA has exclusive access to the application.\r\nPlease try to connect again later.");
    // Statuses 11, 12, -5 and 100 keep bob out, 21 and 22 keep out users other than the named one,
    // and 111, 211 and 0 let him in. 211 is worth noting: a new session may start under it
    // although running ones are asked to leave.
    struct Case {
        int status;
        const char* login;
        QString message; // empty: allowed
    } cases[] = {
        {11, "bob", disabled},  {12, "bob", disabled},  {-5, "bob", disabled}, {100, "bob", disabled},
        {21, "bob", exclusive}, {22, "bob", exclusive}, {21, "usera", {}},     {22, "USERA", {}},
        {111, "bob", {}},       {211, "bob", {}},       {0, "bob", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        NextCase();
        LoginAs(QString::fromLatin1(c.login));
        // Set after the login, so that the result depends on the check in StartSession alone.
        SetStatus(c.status);
        EXPECT_EQ(app->StartSession(), c.message.isEmpty());
        EXPECT_EQ(SessionRows(), c.message.isEmpty() ? 1 : 0);
        EXPECT_EQ(events, c.message.isEmpty() ? QStringList() : QStringList{c.message});
    }
}

TEST_F(SessionTest, CountdownWithEmptyMinutesWarnsOnceAndEndsAfterClosingTheForms) {
    LoginAs(QStringLiteral("bob"));
    ASSERT_TRUE(app->StartSession());
    SetStatus(12, QVariant());
    // The first heartbeat reads status 12 with empty minutes, takes 5 and starts the countdown.
    // The second finds it running and adds no further notice.
    Heartbeat().Fire();
    Heartbeat().Fire();
    EXPECT_EQ(events, QStringList{QStringLiteral("notice:") + kCountdown5});
    ASSERT_TRUE(Controller().CountdownStarted());
    auto* termination = static_cast<FakeTimer*>(Controller().TerminationTimer());
    EXPECT_EQ(termination->interval, 5 * 60000);

    // 30 minutes would be 1800000 ms, but the timer keeps the 300000 it was started with.
    SetStatus(12, 30); // a running countdown does not move
    Heartbeat().Fire();
    EXPECT_EQ(termination->interval, 5 * 60000);

    events.clear();
    // The end comes in two steps. This timer shows the last notice and starts a pause of 3000 ms;
    // the handler of the pause then closes the forms and exits, in that order.
    termination->Fire();
    EXPECT_EQ(events, QStringList{QStringLiteral("notice:Terminating aplication...")});
    FakeTimer* pause = timers.back();
    EXPECT_EQ(pause->interval, 3000);
    pause->Fire();
    EXPECT_EQ(events, (QStringList{QStringLiteral("notice:Terminating aplication..."),
                                   QStringLiteral("close forms"), QStringLiteral("exit 0")}));
    EXPECT_FALSE(timers.back()->active) << "the deadline of the closing windows is stopped";
}

// A save question nobody answers keeps CloseForms in its own event loop: the deadline fires there
// and ends the process; the orderly exit after it does not follow.
TEST_F(SessionTest, CountdownEndsTheSessionEvenWhenAWindowDoesNotClose) {
    LoginAs(QStringLiteral("bob"));
    ASSERT_TRUE(app->StartSession());
    SetStatus(12, 1);
    Heartbeat().Fire();
    auto* termination = static_cast<FakeTimer*>(Controller().TerminationTimer());
    EXPECT_EQ(termination->interval, 60000);
    termination->Fire();
    FakeTimer* pause = timers.back();
    // Replaced while the countdown is already running. This works because the controller looks the
    // hook up when the pause ends.
    Controller().Hooks.CloseForms = [this] {
        events << QStringLiteral("close forms: a question waits");
        // The deadline has to be started before the forms are closed. Otherwise the newest timer
        // here would still be the pause, and a waiting question could hold the process forever.
        FakeTimer* deadline = timers.back();
        EXPECT_EQ(deadline->interval, TkvAppStatusController::kCloseFormsWaitMs);
        deadline->Fire(); // in the question's event loop
    };
    events.clear();
    pause->Fire();
    EXPECT_EQ(events,
              (QStringList{QStringLiteral("close forms: a question waits"), QStringLiteral("force exit 0")}));
}

// The countdown warning meets an open status or progress window: it is shown as soon as that
// window has closed, and a later ordinary notice does not take its place.
TEST_F(SessionTest, WarningWaitsForTheStatusWindowToClose) {
    LoginAs(QStringLiteral("bob"));
    ASSERT_TRUE(app->StartSession());
    SetStatus(12, QVariant());
    placeTaken = true;
    // The notice finds no place, but the countdown starts all the same: the deadline does not
    // depend on the warning being seen.
    Heartbeat().Fire();
    EXPECT_TRUE(events.isEmpty());
    EXPECT_TRUE(Controller().CountdownStarted());
    auto* retry = static_cast<FakeTimer*>(Controller().NoticeRetryTimer());
    ASSERT_NE(retry, nullptr);
    EXPECT_EQ(retry->interval, TkvAppStatusController::kNoticeRetryMs);
    retry->Fire(); // still open
    // Status 11 has a notice of its own. The heartbeat meets it while the warning is still
    // waiting, and the pending text must stay the warning.
    SetStatus(11);
    Heartbeat().Fire();
    EXPECT_TRUE(events.isEmpty());
    EXPECT_EQ(Controller().PendingNotice(), kCountdown5);

    placeTaken = false;
    // Once the text is shown, the retry timer stops and the pending notice is emptied, so the
    // warning cannot appear twice.
    retry->Fire();
    EXPECT_EQ(events, QStringList{QStringLiteral("notice:") + kCountdown5});
    EXPECT_FALSE(retry->active);
    EXPECT_TRUE(Controller().PendingNotice().isEmpty());
}

TEST_F(SessionTest, RunningSessionsFollowTheStatus) {
    // Statuses 13 and -11 leave a running session alone, although other unlisted values such as -5
    // and 100 do block a new start. Status 22 gives bob a countdown and 21 just a request, while
    // the named user gets neither.
    struct Case {
        int status;
        const char* login;
        QStringList notices;
    } cases[] = {
        {11, "bob", {QStringLiteral("notice:") + kAdminChanges}},
        {211, "bob", {QStringLiteral("notice:") + kAdminChanges}},
        {111, "bob", {}}, // only while a package module changes
        {21, "usera", {}},
        {21,
         "bob",
         {QStringLiteral(
             "notice:User UserA has switched to exclusive access to the application.\r\nPlease finish "
             "your work and exit the application.")}},
        {22, "UserA", {}},
        {22, "bob", {QStringLiteral("notice:") + kCountdown5}},
        {13, "bob", {}},
        {-11, "bob", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        NextCase();
        LoginAs(QString::fromLatin1(c.login));
        ASSERT_TRUE(app->StartSession());
        SetStatus(c.status);
        Heartbeat().Fire();
        EXPECT_EQ(events, c.notices);
        EXPECT_EQ(Controller().CountdownStarted(), c.status == 22 && QString::fromLatin1(c.login) == u"bob");
    }
}

TEST_F(SessionTest, CountdownMinutesNeverWrap) {
    // Null, zero, negative and non-numeric values fall back to 5, and huge ones are cut to
    // kMaxMinutes. The cap matters because the timer takes an int of milliseconds: 35791 minutes
    // still fit, 35792 * 60000 would overflow.
    EXPECT_EQ(TkvAppStatusController::CountdownMinutes(Null()), 5);
    EXPECT_EQ(TkvAppStatusController::CountdownMinutes(0), 5);
    EXPECT_EQ(TkvAppStatusController::CountdownMinutes(-3), 5);
    EXPECT_EQ(TkvAppStatusController::CountdownMinutes(QStringLiteral("abc")), 5);
    EXPECT_EQ(TkvAppStatusController::CountdownMinutes(300), 300); // a byte would have made 44
    EXPECT_EQ(TkvAppStatusController::CountdownMinutes(1e12), TkvAppStatusController::kMaxMinutes);
    EXPECT_EQ(TkvAppStatusController::CountdownMinutes(7.0), 7);
}

TEST_F(SessionTest, LostDatabaseIsReportedOncePerOutage) {
    LoginAs(QStringLiteral("bob"));
    ASSERT_TRUE(app->StartSession());
    // The service and its clones share one Ops object, so this switch also breaks the controller's
    // own connection.
    db->Ops->Lost = true;
    Heartbeat().Fire();
    Heartbeat().Fire();
    ASSERT_EQ(events.size(), 1);
    EXPECT_TRUE(events[0].startsWith(QStringLiteral("lost:The connection to the database was lost")));
    db->Ops->Lost = false;
    // A heartbeat that succeeds ends the outage without an event. The next loss then counts as a
    // new one, which gives the second entry.
    Heartbeat().Fire();
    db->Ops->Lost = true;
    Heartbeat().Fire();
    EXPECT_EQ(events.size(), 2);
}

TEST_F(SessionTest, SessionRowThatCannotBeWrittenFailsTheStartWithAClearMessage) {
    LoginAs(QStringLiteral("bob"));
    // Dropped after the login, so the first statement to miss the table belongs to the session
    // start.
    db->Exec(QStringLiteral("DROP TABLE _AppSessions"));
    EXPECT_FALSE(app->StartSession());
    ASSERT_EQ(events.size(), 1);
    EXPECT_TRUE(
        events[0].startsWith(QStringLiteral("box:The session of this application could not be recorded")));
}

TEST_F(SessionTest, ActiveSessionsAreTheOtherRecentOnes) {
    LoginAs(QStringLiteral("bob"));
    ASSERT_TRUE(app->StartSession());
    // Three rows now exist: bob's own, Ann's with activity just now, and one last active 200
    // seconds ago. The own row and the old one must be left out, and the "stale" entry must be
    // gone because the list is replaced, not extended.
    db->Exec(QStringLiteral(
        "INSERT INTO _AppSessions (aseID,aseUser,aseStartTime,aseLastActivityTime,aseHostInfo) "
        "VALUES ('A1','Ann',GETDATE(),GETDATE(),'WS02'),"
        "('A2','Old',GETDATE(),DATEADD(s,-200,GETDATE()),'WS03')"));
    QStringList list{QStringLiteral("stale")};
    app->GetActiveSessions(list);
    EXPECT_EQ(list, QStringList{QStringLiteral("WS02=Ann")});
}

} // namespace

namespace {

// An application with empty answers, enough for tests that call the controller's default hooks
// without a login or a database.
struct NullAppForTermination : kvtest::NullIkvApp, kvtest::NullIkvAppSys {};

// A form that asks its user on closing; here it records the question and agrees.
class ClosingForm : public QWidget {
public:
    int asked = 0;

protected:
    void closeEvent(QCloseEvent* AEvent) override {
        ++asked;
        AEvent->accept();
    }
};

// With the program's own windows: a progress window is open when the countdown starts; the
// notice shows once it is closed.
TEST(SessionNotice, CountdownNoticeFollowsAnOpenProgressWindow) {
    NullAppForTermination app;
    TkvAppStatusController controller(app, app);
    std::vector<FakeTimer*> timers;
    controller.Hooks.MakeTimer = [&timers] {
        auto t = std::make_unique<FakeTimer>();
        timers.push_back(t.get());
        return t;
    };
    std::shared_ptr<IkvProgressWin> progress = GetProgressWin();
    progress->Open(QStringLiteral("Exporting..."), 0);
    const QString warning = QStringLiteral("Please finish your work.");
    // MakeTimer alone was replaced, so this is the default hook. It refuses while the progress
    // window is open and leaves that window's text as it was.
    EXPECT_FALSE(controller.Hooks.ShowStatusText(warning));
    ASSERT_NE(OpenStatusForm(), nullptr);
    EXPECT_EQ(OpenStatusForm()->FormText(), QStringLiteral("Exporting..."));

    progress->Close();
    ASSERT_TRUE(controller.Hooks.ShowStatusText(warning));
    TInProgFrm* notice = OpenStatusForm();
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->Kind(), kvMessageKind);
    EXPECT_EQ(notice->FormText(), warning);
    notice->grab().save(QStringLiteral("session_countdown_notice.png"));
    // Deleted by hand, so that no status form stays open for the tests that follow.
    delete notice;
}

TEST(SessionTermination, DefaultClosingGoesThroughEachVisibleWindowsCloseEvent) {
    NullAppForTermination app;
    TkvAppStatusController controller(app, app);
    // The second form is not shown at any time, so its count must stay 0: the default closing
    // passes over invisible windows.
    ClosingForm shown, hidden;
    shown.show();
    controller.Hooks.CloseForms();
    EXPECT_EQ(shown.asked, 1);
    EXPECT_FALSE(shown.isVisible());
    EXPECT_EQ(hidden.asked, 0);
}

} // namespace
