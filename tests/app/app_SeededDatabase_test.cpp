// The application object on the real database service over a copy of a seeded embedded database:
// login, rights, parameters, versions, log and the session row.
#include "core/app/kvAppStatusController.h"
#include "core/app/kvImpl_App.h"
#include "core/util/kvCoding.h"
#include "core/util/kvFormat.h"
#include "core/util/kvSqlLiterals.h"
#include "core/util/kvTypes.h"
#include "data/db/kvImpl_DB.h"
#include "schema/PasswordHash.h"
#include "tests/data/db_TestSupport.h"
#include "tests/data/meta_SeededDatabase.h"

#include <gtest/gtest.h>

using namespace kv;

namespace {

// Runs the application object against a real database service, with a fresh fixture and so a fresh
// database for each test. SetUp installs both as process-wide objects and connects, the tests then
// drive the application directly and change or read rows through SQL behind its back, and TearDown
// removes both again. Message texts are collected in one shared list, which lets a test prove that
// nothing was shown or that exactly one message was. Time is under test control too: the session's
// timers fire only when a test calls their handler.
const QString kSeedAdminPassword = QStringLiteral("admin-pw-for-tests");
const QString kUser = QStringLiteral("AB000000000000000000000000000001");
const QString kGroupRead = QStringLiteral("AB000000000000000000000000000002");
const QString kGroupFull = QStringLiteral("AB000000000000000000000000000003");
const QString kRight = QStringLiteral("AB000000000000000000000000000004");

// A timer without a clock: Start only stores the interval and the handler, and a test makes a tick
// happen by calling handler itself. Being active means holding a handler, so Stop turns it
// inactive by clearing the handler while the interval keeps its last value.
struct ManualTimer : IkvSessionTimer {
    std::function<void()> handler;
    int interval = 0;
    void Start(int AIntervalMs, std::function<void()> AHandler) override {
        interval = AIntervalMs;
        handler = std::move(AHandler);
    }
    void Stop() override { handler = nullptr; }
    bool IsActive() const override { return bool(handler); }
    int Interval() const override { return interval; }
};

class AppOnSeededDatabase : public ::testing::Test {
protected:
    // The order matters: the database service is installed before DBSys() is used to connect.
    void SetUp() override {
        app = std::make_shared<TkvAppImpl>();
        SetApp(app);
        SetDB(std::make_shared<TkvDBImpl>());
        DBSys()->Connect(seeded.ConnectionString());
        // Answers at once with mrOk, so no dialog waits for a user, and keeps the text for the
        // tests to check.
        app->Hooks.ShowMessage = [this](const QString& AText, TMsgDlgType, TMsgDlgButtons) {
            messages << AText;
            return int(mrOk);
        };
        // The folder name is derived from the database's own path, so settings stay with that
        // database.
        app->SetIniDir(seeded.Path() + QStringLiteral(".ini/"));
    }
    // Clears the global registrations so the next test starts without them; the fixture's own
    // pointer keeps the application alive until the fixture is destroyed.
    void TearDown() override {
        SetApp(nullptr);
        SetDB(nullptr);
    }
    // A failed ASSERT_TRUE leaves only this helper, which must return void for it; the calling
    // test is marked failed but runs on.
    void Exec(const QString& ASql) { ASSERT_TRUE(DB()->ExecSQL(ASql, true, true)) << ASql.toStdString(); }
    void AddUser(const QString& APassDigest) {
        // The format has no quotes around %s because VarToQuotedSQL supplies them.
        Exec(Format(
            QStringLiteral("INSERT INTO _UsersGroups (usgID,usgType,usgLoginName,usgName,usg_lngID,usgAdmin,"
                           "usgPass) VALUES (%s,1,'novak','Jan Novak',1029,0,%s)"),
            {VarToQuotedSQL(kUser), VarToQuotedSQL(APassDigest)}));
    }
    int Login(const QString& AName, const QString& APassword) {
        return app->Login({AName, APassword, false, 0});
    }

    // Declared first, so it is destroyed last, after the application that uses it.
    kvtest::SeededDatabase seeded;
    std::shared_ptr<TkvAppImpl> app;
    QStringList messages;
    kvtest::ScriptedAnswerer boxes; // a box of the database service must not hang the run
};

TEST_F(AppOnSeededDatabase, AdministratorAndWrongPassword) {
    // A refused login must leave no user behind, which the empty user ID checks.
    EXPECT_EQ(Login(QStringLiteral("Admin"), QStringLiteral("nope")), lrWrongPassword);
    EXPECT_TRUE(app->GetUserID().isEmpty());
    ASSERT_EQ(Login(QStringLiteral("Admin"), kSeedAdminPassword), lrLoggedIn);
    EXPECT_TRUE(app->IsSysAdmin());
    // The test inserts no grant for this right, so the full level comes from being administrator.
    EXPECT_EQ(app->GetRightLevel(kRight, false), kvRightFull);
    EXPECT_TRUE(app->CanManageFormLayouts());
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_TRUE(boxes.texts.isEmpty());
}

TEST_F(AppOnSeededDatabase, OrdinaryUserWithAnOldDigestAndTheRightsOfTheirGroups) {
    AddUser(MD5Hex(QStringLiteral("\u0161ifra"), 1250));
    // The row holds 'novak', so this also checks that case in the login name is ignored.
    ASSERT_EQ(Login(QStringLiteral("NOVAK"), QStringLiteral("\u0161ifra")), lrLoggedIn);
    EXPECT_FALSE(app->IsAdmin());
    EXPECT_EQ(app->GetLangID(), 1029);
    QString stored;
    DB()->QueryString(QStringLiteral("SELECT usgPass FROM _UsersGroups WHERE usgID='") + kUser +
                          QStringLiteral("'"),
                      stored);
    EXPECT_TRUE(schema::verifyPassword(stored, QStringLiteral("\u0161ifra")));

    // The user belongs to no group yet, so this is the baseline for the grants below.
    EXPECT_EQ(app->GetRightLevel(kRight, false), kvRightNone);
    // The groups and the right the grants name exist first (the schema's foreign keys).
    Exec(Format(QStringLiteral("INSERT INTO _UsersGroups (usgID,usgType,usgName) VALUES (%s,2,'Readers'),"
                               "(%s,2,'Editors')"),
                {VarToQuotedSQL(kGroupRead), VarToQuotedSQL(kGroupFull)}));
    Exec(Format(QStringLiteral("INSERT INTO _RightObjects (rigID) VALUES (%s)"), {VarToQuotedSQL(kRight)}));
    Exec(Format(QStringLiteral("INSERT INTO _Users2Groups (u2g_usgID,u2gUser_usgID) VALUES (%s,%s),(%s,%s)"),
                {VarToQuotedSQL(kGroupRead), VarToQuotedSQL(kUser), VarToQuotedSQL(kGroupFull),
                 VarToQuotedSQL(kUser)}));
    Exec(
        Format(QStringLiteral("INSERT INTO _UsrGrpRights (ugr_usgID,ugr_rigID,ugrReadOnly) VALUES (%s,%s,1)"),
               {VarToQuotedSQL(kGroupRead), VarToQuotedSQL(kRight)}));
    // One group grants the right with ugrReadOnly 1, which gives read-only. Below, a second group
    // grants it with 0 and the level rises to full, so the strongest grant wins, and it takes
    // effect without a new login.
    EXPECT_EQ(app->GetRightLevel(kRight, false), kvRightReadOnly);
    Exec(
        Format(QStringLiteral("INSERT INTO _UsrGrpRights (ugr_usgID,ugr_rigID,ugrReadOnly) VALUES (%s,%s,0)"),
               {VarToQuotedSQL(kGroupFull), VarToQuotedSQL(kRight)}));
    EXPECT_EQ(app->GetRightLevel(kRight, false), kvRightFull);
    EXPECT_TRUE(app->IsUserInGroup(kGroupFull));
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(AppOnSeededDatabase, ParametersAndVersions) {
    EXPECT_EQ(app->GetSystemParam(2, nullptr).toInt(), 5);
    std::shared_ptr<IkvDSFactory> clone = DBSys()->CloneFactory();
    EXPECT_EQ(app->GetSystemParam(1, clone.get()).toInt(), 0);

    // One instant serves both the write and the read, so the value 12 is in force exactly when
    // asked for; a date in 1990 lies before it and must give null.
    const QDateTime now = QDateTime::currentDateTime();
    app->SetParamValue(0, 2, now, 12);
    EXPECT_EQ(app->GetParamValue(0, 2, now).toInt(), 12);
    EXPECT_TRUE(VarIsNull(app->GetParamValue(0, 2, QDateTime(QDate(1990, 1, 1), QTime(0, 0)))));

    EXPECT_TRUE(app->CheckCoreVersion());
    EXPECT_FALSE(app->GetVersionValue(QStringLiteral("KTPA")).isEmpty());
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(AppOnSeededDatabase, LogAndSessionRows) {
    ASSERT_EQ(Login(QStringLiteral("admin"), kSeedAdminPassword), lrLoggedIn);
    // The apostrophes in the message check that it survives being written to SQL unchanged.
    app->WriteLog(QStringLiteral("50B6F62C6777484EA8D19A875D509EDF"),
                  QStringLiteral("Plant 'North' checked"));
    QString logged;
    DB()->QueryString(QStringLiteral("SELECT logMessage FROM _Log"), logged);
    EXPECT_EQ(logged, QStringLiteral("Plant 'North' checked"));

    std::vector<ManualTimer*> timers;
    // Has to be set before StartSession, which builds its controller through it.
    app->MakeSessionController = [&](TkvAppImpl& AApp) {
        auto c = std::make_unique<TkvAppStatusController>(AApp, AApp);
        c->Hooks.MakeTimer = [&] {
            auto t = std::make_unique<ManualTimer>();
            timers.push_back(t.get());
            return t;
        };
        c->Hooks.ShowStatusText = [this](const QString& AText) {
            messages << AText;
            return true;
        };
        c->Hooks.ShowMessage = app->Hooks.ShowMessage;
        return c;
    };
    ASSERT_TRUE(app->StartSession());
    EXPECT_EQ(DB()->QueryInteger(QStringLiteral("SELECT COUNT(*) FROM _AppSessions")), 1);
    // The cast holds because MakeTimer creates nothing but ManualTimer objects.
    auto* heartbeat = static_cast<ManualTimer*>(app->SessionController()->HeartbeatTimer());
    ASSERT_TRUE(heartbeat->IsActive());
    // Changes the parameter directly in the table, so the application can learn of it only when
    // the heartbeat reads it.
    Exec(QStringLiteral("UPDATE _Params SET paramValNum=11 WHERE paramGroup=0 AND paramCode=1"));
    heartbeat->handler();
    // Status texts and message boxes go to the same list, so one entry means one notice over both
    // channels.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Administrator needs to make system changes")));
    QStringList sessions;
    app->GetActiveSessions(sessions);
    EXPECT_TRUE(sessions.isEmpty()); // only its own session is active
}

} // namespace
