// The application object over a fresh embedded database: login, rights, parameters, versions,
// log and the user's settings files.
#include "core/app/kvImpl_App.h"

#include "core/kvAppTestSupport.h"
#include "core/services/kvAppFolders.h"
#include "core/util/kvCoding.h"
#include "core/util/kvDomainInfo.h"
#include "core/util/kvFormat.h"
#include "core/util/kvScramble.h"
#include "core/util/kvSqlLiterals.h"
#include "core/util/kvTypes.h"
#include "schema/PasswordHash.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <unistd.h>

using namespace kv;
using kvtest::TestDB;

namespace {

// The ids are 32 hex digits without dashes. No test gets a row for them until AddUser or AddGroup
// inserts one, so a test that uses kRight alone asks about a right that nobody was granted.
const QString kUserID = QStringLiteral("11111111111111111111111111111111");
const QString kGroupRead = QStringLiteral("22222222222222222222222222222222");
const QString kGroupFull = QStringLiteral("33333333333333333333333333333333");
const QString kRight = QStringLiteral("44444444444444444444444444444444");

// Gives each test its own embedded database, application object and temporary folder. Tests steer
// the object through the two hooks and check it by its return values, by the rows it leaves in the
// tables and by the messages it raised.
class AppTest : public ::testing::Test {
protected:
    // The database must be installed before the application object is used: the object is never
    // handed one and finds it through SetDB. The further TkvAppImpl objects that some tests create
    // therefore work on the same tables.
    void SetUp() override {
        db = std::make_shared<TestDB>();
        SetDB(db);
        app = std::make_unique<TkvAppImpl>();
        // Records every message instead of opening a box, which would wait for a user. The answer
        // is read at the moment of the call, so a test can change it between two prompts, as
        // VersionChecks does.
        app->Hooks.ShowMessage = [this](const QString& AText, TMsgDlgType, TMsgDlgButtons) {
            messages << AText;
            return answer;
        };
        // Returns the facts as they stand at the call, so a test can move the same application
        // object to another account or host between two logins.
        app->Hooks.DomainFacts = [this] { return facts; };
        // A fatal failure here makes the test framework skip the test body, so no test runs with
        // paths under a folder that could not be made.
        ASSERT_TRUE(dir.isValid());
        // The Ini folder does not exist yet; SetIniDir creates it. The trailing slash matters,
        // because tests append file names straight to the value of GetIniDir.
        app->SetIniDir(dir.path() + QStringLiteral("/Ini/"));
        // The named file is not there yet. Tests that need one write it later, and those that do
        // not can still expect an empty message list after a login.
        app->SetGlobalIniFile(dir.path() + QStringLiteral("/global.ini"));
    }
    void TearDown() override {
        // The application object goes first, while the database and the other services it may use
        // are still installed.
        app.reset();
        ClearServiceGlobals();
    }

    // A valid user of language 1029 with a password digest and optional admin data.
    void AddUser(const QString& AID, const QString& ALogin, const QString& APass, bool AAdmin = false,
                 const QString& AInternal = QString(), bool AGenerated = false,
                 const QString& ADomain = QString()) {
        // A row of usgType 1 is a user, while AddGroup writes type 2. The full name is the login
        // name plus " Full", which lets a test tell GetUserName from GetLoginName. Quoting through
        // VarToQuotedSQL is what allows names with an apostrophe.
        db->Exec(Format(
            QStringLiteral("INSERT INTO _UsersGroups (usgID,usgType,usgLoginName,usgName,usg_lngID,"
                           "usg_otgID,usgAdmin,usgPass,usgInternal,usgGenerated,usgDomainLogin) VALUES "
                           "(%s,1,%s,%s,1029,NULL,%d,%s,%s,%d,%s)"),
            {VarToQuotedSQL(AID), VarToQuotedSQL(ALogin), VarToQuotedSQL(ALogin + QStringLiteral(" Full")),
             AAdmin ? 1 : 0, VarToQuotedSQL(APass), VarToQuotedSQL(AInternal), AGenerated ? 1 : 0,
             VarToQuotedSQL(ADomain)}));
    }
    // The group and the right object are made when missing: the schema's foreign keys
    // want a membership and a grant to name rows that exist.
    void AddGroup(const QString& AGroup, const QString& AUser, const QString& ARight, int AReadOnly,
                  int AMemberValid = 1) {
        // The id doubles as the group's name. Only this insert and the next are guarded; the
        // membership and the grant are inserted on every call, so the tests pass a group that is
        // new to them each time.
        db->Exec(Format(QStringLiteral("IF NOT EXISTS (SELECT 1 FROM _UsersGroups WHERE usgID=%s) "
                                       "INSERT INTO _UsersGroups (usgID,usgType,usgName) VALUES (%s,2,%s)"),
                        {VarToQuotedSQL(AGroup), VarToQuotedSQL(AGroup), VarToQuotedSQL(AGroup)}));
        db->Exec(Format(QStringLiteral("IF NOT EXISTS (SELECT 1 FROM _RightObjects WHERE rigID=%s) "
                                       "INSERT INTO _RightObjects (rigID) VALUES (%s)"),
                        {VarToQuotedSQL(ARight), VarToQuotedSQL(ARight)}));
        // With u2gValid at 0 the membership row stays but the group no longer counts, neither for
        // rights nor for IsUserInGroup.
        db->Exec(Format(
            QStringLiteral("INSERT INTO _Users2Groups (u2g_usgID,u2gUser_usgID,u2gValid) VALUES (%s,%s,%d)"),
            {VarToQuotedSQL(AGroup), VarToQuotedSQL(AUser), AMemberValid}));
        // ugrReadOnly 1 grants reading only, and 0 grants the right in full.
        db->Exec(Format(
            QStringLiteral("INSERT INTO _UsrGrpRights (ugr_usgID,ugr_rigID,ugrReadOnly) VALUES (%s,%s,%d)"),
            {VarToQuotedSQL(AGroup), VarToQuotedSQL(ARight), AReadOnly}));
    }
    // Logs in without naming a language. Tests that want one, or that log in through a second
    // object, fill TkvAppInitParams themselves. For a domain login the name and password are
    // passed empty, since the account comes from the DomainFacts hook.
    int Login(const QString& AName, const QString& APassword, bool ADomain = false) {
        TkvAppInitParams p;
        p.LoginName = AName;
        p.Password = APassword;
        p.DomainLogin = ADomain;
        return app->Login(p);
    }
    // Reads the digest straight from the table, so a test sees what a login wrote there and not
    // what the application object remembers.
    QString StoredPass(const QString& AID) {
        return db
            ->Scalar(Format(QStringLiteral("SELECT usgPass FROM _UsersGroups WHERE usgID=%s"),
                            {VarToQuotedSQL(AID)}))
            .toString();
    }
    // Describes a host joined to plant.example whose current account is not a local one. The
    // account is given as name@domain, whereas usgDomainLogin holds the form PLANT\name, so a
    // login has to match the two forms.
    static TkvDomainInfo::Facts JoinedFacts(const QString& AAccount) {
        TkvDomainInfo::Facts f;
        f.computerName = QStringLiteral("WS01");
        f.accountName = AAccount;
        f.listedLocally = false;
        f.dnsDomain = QStringLiteral("plant.example");
        f.joined = true;
        return f;
    }

    // Shared, because SetDB receives the same pointer. Its Ops member lets tests read the
    // statements that were sent and simulate a lost connection.
    std::shared_ptr<TestDB> db;
    std::unique_ptr<TkvAppImpl> app;
    QTemporaryDir dir;
    QStringList messages;
    int answer = mrOk;
    TkvDomainInfo::Facts facts; // a local account on a host joined to no domain
};

// ------------------------------------------------------------------ login

TEST_F(AppTest, BuiltInAdministratorLogsInWithAnyLetterCaseOfTheName) {
    // Before a login there is no user, so even the administrator questions answer with no rights.
    EXPECT_FALSE(app->IsAdmin());
    EXPECT_EQ(app->GetRightLevel(kRight, false), kvRightNone);
    ASSERT_EQ(Login(QStringLiteral("ADMIN"), kvtest::kAdminPassword), lrLoggedIn);
    EXPECT_EQ(app->GetUserID(), kvSysAdminID);
    // The login name comes back as the row spells it, not as it was typed.
    EXPECT_EQ(app->GetLoginName(), QStringLiteral("admin"));
    EXPECT_TRUE(app->IsSysAdmin());
    EXPECT_TRUE(app->IsAdmin());
    // The last argument set to false lets the administrator's standing count, which gives full
    // rights without any grant. Set to true, only grants made through groups count.
    EXPECT_EQ(app->GetRightLevel(kRight, false), kvRightFull);
    EXPECT_EQ(app->GetRightLevel(kRight, true), kvRightNone); // no group grants it
    EXPECT_TRUE(app->CanEditDefaultSettings());
    EXPECT_EQ(app->GetLangID(), 1033);
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(AppTest, RequestedLanguageOnlyWhenTheLanguageListHoldsIt) {
    // The braces fill name, password, domain flag and language id in that order. Language 9999 is
    // not in the list, so the login still succeeds and gets 1033, the same as when no language is
    // requested.
    ASSERT_EQ(app->Login({QStringLiteral("admin"), kvtest::kAdminPassword, false, 9999}), lrLoggedIn);
    EXPECT_EQ(app->GetLangID(), 1033);
    TkvAppImpl second;
    ASSERT_EQ(second.Login({QStringLiteral("admin"), kvtest::kAdminPassword, false, 1029}), lrLoggedIn);
    EXPECT_EQ(second.GetLangID(), 1029);
    // The code page follows the language: 1029 is Czech, which brings 1250. It also decides how a
    // password is turned into bytes for the old digests.
    EXPECT_EQ(second.GetCodePage(), 1250);
}

// The name is looked up before the password is compared, so the administrator's password under an
// unknown name yields lrNoUser. After four refusals the object must still hold no user at all.
TEST_F(AppTest, WrongPasswordAndUnknownUserChangeNothing) {
    EXPECT_EQ(Login(QStringLiteral("admin"), QStringLiteral("wrong")), lrWrongPassword);
    EXPECT_EQ(Login(QStringLiteral("admin"), QString()), lrWrongPassword);
    EXPECT_EQ(Login(QStringLiteral("nobody"), kvtest::kAdminPassword), lrNoUser);
    EXPECT_EQ(Login(QString(), QString()), lrNoUser);
    EXPECT_TRUE(app->GetUserID().isEmpty());
    EXPECT_TRUE(app->GetLoginName().isEmpty());
    EXPECT_FALSE(app->IsAdmin());
}

TEST_F(AppTest, OldMd5DigestInTheLanguageCodePageIsAcceptedAndUpgraded) {
    const QString password =
        QStringLiteral("heslo-\u017Elu\u0165"); // Czech letters: 1250 bytes differ from UTF-8
    // The digest is built from the password in code page 1250, the one that belongs to the user's
    // language 1029. There the two accented letters take one byte each (9E and 9D), in UTF-8 two
    // each (C5 BE and C5 A5), so the password is 10 bytes in one encoding and 12 in the other.
    AddUser(kUserID, QStringLiteral("novak"), MD5Hex(password, 1250), false, QString(), true);
    // Makes sure the password can tell the encodings apart. With plain ASCII letters both digests
    // would be equal and the test would pass whichever encoding the login used.
    EXPECT_NE(MD5Hex(password, 1250), schema::legacyMd5Hex(password));

    // A refused login must leave the stored digest as it was; only a password that matched may be
    // digested anew.
    EXPECT_EQ(Login(QStringLiteral("novak"), QStringLiteral("heslo")), lrWrongPassword);
    EXPECT_TRUE(schema::isSaltedDigest(StoredPass(kUserID)) == false);
    ASSERT_EQ(Login(QStringLiteral("Novak"), password), lrLoggedIn);
    EXPECT_FALSE(app->IsAdmin());
    EXPECT_EQ(app->GetUserName(), QStringLiteral("novak Full"));
    ASSERT_EQ(messages.size(), 1); // usgGenerated asks for a new password
    EXPECT_EQ(messages[0],
              QStringLiteral("Due to improved security in the system, please change\r\nyour password "
                             "using tool \"Modules/Change password\"."));

    // The upgrade happens during the login because only then is the plain password at hand; an MD5
    // digest cannot be turned into a salted one.
    const QString upgraded = StoredPass(kUserID);
    EXPECT_TRUE(schema::isSaltedDigest(upgraded));
    EXPECT_TRUE(schema::verifyPassword(upgraded, password));
    // A new object logs in against the upgraded row, which shows that the salted digest is
    // accepted too. It borrows the fixture's hook so that its messages land in the same list.
    TkvAppImpl second;
    second.Hooks.ShowMessage = app->Hooks.ShowMessage;
    TkvAppInitParams p{QStringLiteral("novak"), password, false, 0};
    EXPECT_EQ(second.Login(p), lrLoggedIn);
    // The beginning of the real password must fail against the salted digest, just as it failed
    // against the old one.
    p.Password = QStringLiteral("heslo");
    TkvAppImpl third;
    third.Hooks.ShowMessage = app->Hooks.ShowMessage;
    EXPECT_EQ(third.Login(p), lrWrongPassword);
}

TEST_F(AppTest, AdministratorRowsNeedTheInternalDigestInTheirOrder) {
    // An administrator row needs two matching digests: usgPass over the password, and usgInternal
    // over the password joined with the row's id. Setting usgAdmin alone is therefore not enough
    // to log in as an administrator.
    const QString pw = QStringLiteral("Secret9");
    // A plain administrator digests the password followed by its id; the built-in one the reverse.
    AddUser(kUserID, QStringLiteral("boss"), MD5Hex(pw, 1250), true, MD5Hex(kUserID + pw, 1250));
    // usgPass is right here, so the refusal can only come from usgInternal, which was built with
    // the id in front of the password.
    EXPECT_EQ(Login(QStringLiteral("boss"), pw), lrWrongPassword);
    // Changes nothing but the order inside usgInternal, to "Secret9" followed by the id, and the
    // same login then succeeds.
    db->Exec(Format(QStringLiteral("UPDATE _UsersGroups SET usgInternal=%s WHERE usgID=%s"),
                    {VarToQuotedSQL(MD5Hex(pw + kUserID, 1250)), VarToQuotedSQL(kUserID)}));
    ASSERT_EQ(Login(QStringLiteral("boss"), pw), lrLoggedIn);
    EXPECT_TRUE(app->IsAdmin());
    // usgAdmin makes an administrator, but IsSysAdmin stays false for this user; it is true for
    // the built-in account.
    EXPECT_FALSE(app->IsSysAdmin());
    // The internal digest is upgraded along with the password, and the salted form must keep the
    // same order of password and id.
    const QString internal = db->Scalar(QStringLiteral("SELECT usgInternal FROM _UsersGroups WHERE usgID='") +
                                        kUserID + QStringLiteral("'"))
                                 .toString();
    EXPECT_TRUE(schema::verifyPassword(internal, pw + kUserID));
}

TEST_F(AppTest, LoginNameWithApostropheFindsExactlyThatRow) {
    // The two names differ only by the apostrophe and have different passwords. A lookup that
    // dropped the character would reach the other row, and x1 would be refused.
    AddUser(kUserID, QStringLiteral("o'brien"), MD5Hex(QStringLiteral("x1"), 1250));
    AddUser(QStringLiteral("55555555555555555555555555555555"), QStringLiteral("obrien"),
            MD5Hex(QStringLiteral("x2"), 1250));
    ASSERT_EQ(Login(QStringLiteral("O'Brien"), QStringLiteral("x1")), lrLoggedIn);
    EXPECT_EQ(app->GetUserID(), kUserID);
    // The whole text is compared as a name, quotes included, so it matches no row.
    EXPECT_EQ(Login(QStringLiteral("x' OR '1'='1"), QStringLiteral("x1")), lrNoUser);
}

TEST_F(AppTest, LoginNameCaseIsIgnoredBeyondAscii) {
    AddUser(kUserID, QStringLiteral("\u0161imon.stra\u00DFe"), MD5Hex(QStringLiteral("pw"), 1250));
    ASSERT_EQ(Login(QStringLiteral("\u0160IMON.STRA\u00DFE"), QStringLiteral("pw")), lrLoggedIn);
    EXPECT_EQ(app->GetUserID(), kUserID);
}

TEST_F(AppTest, ForcedDomainLoginRefusesNameLoginBeforeThePassword) {
    AddUser(kUserID, QStringLiteral("novak"), MD5Hex(QStringLiteral("pw"), 1250));
    // The presence of this right object switches the restriction on. Without the row, the same
    // kind of user logs in by name in the tests above.
    db->Exec(QStringLiteral("INSERT INTO _RightObjects (rigID,rig_obtID) VALUES ('") +
             kvRightNotForcedDomainLogin + QStringLiteral("',2)"));
    // The password is wrong as well, so this result shows that the restriction is checked before
    // the password.
    EXPECT_EQ(Login(QStringLiteral("novak"), QStringLiteral("wrong")), lrDomainLoginRequired);
    // A full grant of the right lifts the restriction for the user.
    AddGroup(kGroupFull, kUserID, kvRightNotForcedDomainLogin, 0);
    // With the grant in place the login gets as far as the password, and the same call now fails
    // for that reason instead.
    EXPECT_EQ(Login(QStringLiteral("novak"), QStringLiteral("wrong")), lrWrongPassword);
    EXPECT_EQ(Login(QStringLiteral("novak"), QStringLiteral("pw")), lrLoggedIn);
}

TEST_F(AppTest, DomainLoginOnlyOnAJoinedHostAndNeverForAdministrators) {
    // Neither user has a password; a domain login identifies them by usgDomainLogin alone. The
    // second one differs by being an administrator.
    AddUser(kUserID, QStringLiteral("novak"), QString(), false, QString(), false,
            QStringLiteral("PLANT\\jnovak"));
    AddUser(QStringLiteral("55555555555555555555555555555555"), QStringLiteral("chief"), QString(), true,
            QString(), false, QStringLiteral("PLANT\\chief"));
    // Only the names are filled in; joined keeps its default, so the host belongs to no domain
    // even though the account name matches a user.
    facts.computerName = QStringLiteral("WS01");
    facts.accountName = QStringLiteral("jnovak");
    EXPECT_FALSE(app->IsDomainLoginAvailable());
    EXPECT_EQ(Login(QString(), QString(), true), lrNoUser); // a local account is no domain logon

    // A row for this account exists but has usgAdmin set, so it is passed over. The result is the
    // same lrNoDomainUser that an account without any row gets below.
    facts = JoinedFacts(QStringLiteral("chief@plant.example"));
    EXPECT_TRUE(app->IsDomainLoginAvailable());
    EXPECT_EQ(Login(QString(), QString(), true), lrNoDomainUser);
    facts = JoinedFacts(QStringLiteral("someone@plant.example"));
    EXPECT_EQ(Login(QString(), QString(), true), lrNoDomainUser);
    EXPECT_FALSE(app->IsDomainLogin());

    facts = JoinedFacts(QStringLiteral("jnovak@plant.example"));
    ASSERT_EQ(Login(QString(), QString(), true), lrLoggedIn);
    EXPECT_EQ(app->GetUserID(), kUserID);
    EXPECT_TRUE(app->IsDomainLogin());
}

// ------------------------------------------------------------------ rights

TEST_F(AppTest, RightLevelFollowsTheGrantsOfValidGroups) {
    AddUser(kUserID, QStringLiteral("novak"), MD5Hex(QStringLiteral("pw"), 1250));
    ASSERT_EQ(Login(QStringLiteral("novak"), QStringLiteral("pw")), lrLoggedIn);
    // GetRightLevel looks at the tables on each call, so the groups added below count at once,
    // without a new login.
    EXPECT_EQ(app->GetRightLevel(kRight, false), kvRightNone);
    AddGroup(kGroupRead, kUserID, kRight, 1);
    EXPECT_EQ(app->GetRightLevel(kRight, false), kvRightReadOnly);
    AddGroup(kGroupFull, kUserID, kRight, 0);
    EXPECT_EQ(app->GetRightLevel(kRight, false), kvRightFull); // full in any group wins
    // Only the membership is switched off; the group keeps its full grant. The level drops back to
    // read-only because the other group is still valid.
    db->Exec(QStringLiteral("UPDATE _Users2Groups SET u2gValid=0 WHERE u2g_usgID='") + kGroupFull +
             QStringLiteral("'"));
    EXPECT_EQ(app->GetRightLevel(kRight, false), kvRightReadOnly);
    EXPECT_TRUE(app->IsUserInGroup(kGroupRead));
    EXPECT_FALSE(app->IsUserInGroup(kGroupFull));
    // The user id is quoted as a value, so this text finds no grants instead of changing the
    // condition.
    EXPECT_EQ(app->GetUserRightLevel(QStringLiteral("x' OR ''='"), kRight, true), kvRightNone);
}

TEST_F(AppTest, CachedRightKeepsItsFirstAnswer) {
    AddUser(kUserID, QStringLiteral("novak"), MD5Hex(QStringLiteral("pw"), 1250));
    ASSERT_EQ(Login(QStringLiteral("novak"), QStringLiteral("pw")), lrLoggedIn);
    // The order is the point of this test: the read-only grant comes first, then the question,
    // then the full grant. CanManageGridViews remembers its first answer, so the later grant,
    // which GetRightLevel would see, does not change it for this object.
    AddGroup(kGroupRead, kUserID, kvRightGridViews, 1);
    EXPECT_FALSE(app->CanManageGridViews()); // read-only is not enough
    AddGroup(kGroupFull, kUserID, kvRightGridViews, 0);
    EXPECT_FALSE(app->CanManageGridViews());
    EXPECT_TRUE(app->CanUseFormFilter() == false);
}

TEST_F(AppTest, ObjectGroupEditing) {
    AddUser(kUserID, QStringLiteral("novak"), MD5Hex(QStringLiteral("pw"), 1250));
    db->Exec(
        QStringLiteral("UPDATE _UsersGroups SET usg_otgID='AAAA0000AAAA0000AAAA0000AAAA0000' WHERE usgID='") +
        kUserID + QStringLiteral("'"));
    ASSERT_EQ(Login(QStringLiteral("novak"), QStringLiteral("pw")), lrLoggedIn);
    // The stored id is in capitals and the question in small letters; ids are compared without
    // regard to case.
    EXPECT_TRUE(app->CanEditObjectGroup(QStringLiteral("aaaa0000aaaa0000aaaa0000aaaa0000")));
    EXPECT_FALSE(app->CanEditObjectGroup(QStringLiteral("BBBB0000BBBB0000BBBB0000BBBB0000")));
    // The user now belongs to the system object group, which allows editing a group other than
    // their own. A new object logs in after the update, so the test does not depend on when the
    // first one read the group.
    db->Exec(QStringLiteral("UPDATE _UsersGroups SET usg_otgID='") + kvSystemObjectGroupID +
             QStringLiteral("' WHERE usgID='") + kUserID + QStringLiteral("'"));
    TkvAppImpl other;
    other.Hooks.ShowMessage = app->Hooks.ShowMessage;
    ASSERT_EQ(other.Login({QStringLiteral("novak"), QStringLiteral("pw"), false, 0}), lrLoggedIn);
    EXPECT_TRUE(other.CanEditObjectGroup(QStringLiteral("BBBB0000BBBB0000BBBB0000BBBB0000")));
}

// ------------------------------------------------------------------ parameters

TEST_F(AppTest, DatedParametersByTypeAndValidity) {
    // paramValType selects the column to read: 4 takes paramValNum, 1 takes paramValText. The
    // first row fills both columns, so a read that ignored the type could return "text" instead of
    // 7.5.
    db->Exec(QStringLiteral(
        "INSERT INTO _Params "
        "(paramGroup,paramCode,paramValidityFrom,paramValidityTo,paramValType,paramValText,"
        "paramValNum) VALUES (5,4,'2020-01-01','2020-12-31',4,'text',7.5),"
        "(5,4,'2021-01-01','2021-12-31',1,'second',NULL),(5,9,'2020-01-01','2030-01-01',8,'x',1)"));
    const QDateTime mid2020(QDate(2020, 6, 1), QTime(0, 0));
    EXPECT_EQ(app->GetParamValue(5, 4, mid2020).toDouble(), 7.5);
    EXPECT_EQ(app->GetParamValue(5, 4, QDateTime(QDate(2021, 3, 1), QTime(0, 0))).toString(),
              QStringLiteral("second"));
    EXPECT_TRUE(VarIsNull(app->GetParamValue(5, 4, QDateTime(QDate(2019, 3, 1), QTime(0, 0)))));
    EXPECT_TRUE(VarIsNull(app->GetParamValue(5, 9, mid2020))); // unknown type reads as Null
    EXPECT_TRUE(messages.isEmpty());

    db->Ops->Statements.clear();
    app->GetParamValue(7, 2, mid2020);
    app->GetParamValue(7, 4, mid2020);
    ASSERT_GE(db->Ops->Statements.size(), 2);
    EXPECT_TRUE(db->Ops->Statements[0].startsWith(QStringLiteral("/*SCAC*/SELECT * FROM [_Params]")));
    EXPECT_TRUE(db->Ops->Statements[1].startsWith(QStringLiteral("SELECT * FROM [_Params]")));

    app->SetParamValue(5, 4, QDateTime(QDate(2019, 3, 1), QTime(0, 0)), 1.0); // no row valid then
    // This day lies inside the 2020 row, so that row is changed in place. The 2021 row must keep
    // its own value, which the last read confirms.
    app->SetParamValue(5, 4, mid2020, 9.25);
    EXPECT_EQ(app->GetParamValue(5, 4, mid2020).toDouble(), 9.25);
    EXPECT_EQ(app->GetParamValue(5, 4, QDateTime(QDate(2021, 3, 1), QTime(0, 0))).toString(),
              QStringLiteral("second"));
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(AppTest, SettingAParameterWithoutAValidRowInsertsOneFromThatDay) {
    db->Exec(
        QStringLiteral("INSERT INTO _Params "
                       "(paramGroup,paramCode,paramValidityFrom,paramValidityTo,paramValType,paramValNum) "
                       "VALUES (5,4,'2020-01-01','2020-12-31',4,7.5)"));
    const auto day = [](int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(0, 0)); };
    // Sorted by the first column, the start of validity, so rows[0] is the earliest row whatever
    // the order of insertion.
    const auto rowsOf = [&](int ACode) {
        return db->Ops->Rows(
            Format(QStringLiteral("SELECT paramValidityFrom,paramValidityTo,paramValType FROM "
                                  "_Params WHERE paramGroup=5 AND paramCode=%d ORDER BY 1"),
                   {ACode}));
    };

    // Before the parameter's first row: the new row ends the day before it, with its type.
    app->SetParamValue(5, 4, QDateTime(QDate(2019, 3, 1), QTime(15, 30)), 1.25);
    // The value was set at 15:30 but holds from midnight, since the time of day is dropped. The
    // row runs from 2019-03-01 to 2019-12-31 with both days included, and the day before it reads
    // Null.
    EXPECT_EQ(app->GetParamValue(5, 4, day(2019, 3, 1)).toDouble(), 1.25);
    EXPECT_EQ(app->GetParamValue(5, 4, day(2019, 12, 31)).toDouble(), 1.25);
    EXPECT_TRUE(VarIsNull(app->GetParamValue(5, 4, day(2019, 2, 28))));
    EXPECT_EQ(app->GetParamValue(5, 4, day(2020, 6, 1)).toDouble(), 7.5);
    // After its last row: from that day up to 2100-01-01.
    app->SetParamValue(5, 4, day(2022, 5, 1), 3);
    EXPECT_EQ(app->GetParamValue(5, 4, day(2099, 12, 31)).toDouble(), 3.0);
    const auto rows = rowsOf(4);
    // The three rows are the two new ones around the seeded 2020 row. Setting a value does not
    // close gaps: from 2021-01-01 to 2022-04-30 there is still no row.
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].value(0).toDate(), QDate(2019, 3, 1));
    EXPECT_EQ(rows[0].value(1).toDate(), QDate(2019, 12, 31));
    EXPECT_EQ(rows[2].value(0).toDate(), QDate(2022, 5, 1));
    EXPECT_EQ(rows[2].value(1).toDate(), QDate(2100, 1, 1));
    for (const auto& row : rows)
        EXPECT_EQ(row.value(2).toInt(), 4);
    // Setting it again at a later day changes that row, adds none.
    app->SetParamValue(5, 4, day(2023, 1, 1), 4);
    // 2023-01-01 falls inside the row that runs from 2022-05-01 to 2100-01-01, so that row is
    // overwritten as a whole. The new value 4 therefore also applies to days before the one given,
    // back to 2022-05-01.
    EXPECT_EQ(rowsOf(4).size(), 3);
    EXPECT_EQ(app->GetParamValue(5, 4, day(2022, 5, 1)).toDouble(), 4.0);

    // A parameter with no row at all takes the type of its value.
    app->SetParamValue(5, 20, day(2024, 1, 1), QStringLiteral("it's"));
    app->SetParamValue(5, 21, day(2024, 1, 1), true);
    app->SetParamValue(5, 22, day(2024, 1, 1), day(2024, 2, 3));
    EXPECT_EQ(app->GetParamValue(5, 20, day(2030, 1, 1)).toString(), QStringLiteral("it's"));
    EXPECT_TRUE(app->GetParamValue(5, 21, day(2030, 1, 1)).toBool());
    EXPECT_EQ(app->GetParamValue(5, 22, day(2030, 1, 1)).toDate(), QDate(2024, 2, 3));
    // Type 3 is the boolean one; the value true chose it, as there was no earlier row to copy a
    // type from.
    EXPECT_EQ(rowsOf(21).value(0).value(2).toInt(), 3);
    EXPECT_TRUE(messages.isEmpty());
}

// Several parameters read together give, code by code, what a read of each alone gives, in one
// statement: typed values, rows of other dates and groups left out, unknown types and missing
// rows as Null, a code asked twice answered twice.
TEST_F(AppTest, ParametersReadTogetherEqualTheirReadsOneByOne) {
    // Each row guards one condition. Code 1 has a second row for later dates and one in group 6
    // with the value 99, code 6 starts only in 2021, code 9 has the unknown type 8, and code 7 has
    // no row.
    db->Exec(QStringLiteral(
        "INSERT INTO _Params "
        "(paramGroup,paramCode,paramValidityFrom,paramValidityTo,paramValType,paramValText,"
        "paramValNum,paramValBool,paramValDate) VALUES "
        "(5,1,'2020-01-01','2020-12-31',4,NULL,7.5,NULL,NULL),(5,1,'2021-01-01','2100-01-01',4,NULL,8,NULL,"
        "NULL),"
        "(6,1,'2000-01-01','2100-01-01',4,NULL,99,NULL,NULL),(5,2,'2019-01-01','2030-01-01',1,'it''s',NULL,"
        "NULL,"
        "NULL),(5,3,'2019-01-01','2030-01-01',3,NULL,NULL,1,NULL),"
        "(5,4,'2019-01-01','2030-01-01',2,NULL,NULL,NULL,'2024-02-03'),"
        "(5,6,'2021-01-01','2030-01-01',4,NULL,3,NULL,NULL),(5,9,'2019-01-01','2030-01-01',8,'x',1,1,NULL)"));
    const QDateTime mid2020(QDate(2020, 6, 1), QTime(12, 0));
    struct Case {
        const char* Name;
        QList<int> Codes;
    };
    const Case cases[] = {
        {"the data module's six", {1, 2, 3, 4, 6, 9}},
        {"a code twice, one without rows", {1, 7, 1}},
        {"one code", {4}},
        {"none", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Cleared for each case so that the count below covers only the joint read. An empty list
        // of codes must send no statement at all.
        db->Ops->Statements.clear();
        const QList<QVariant> together = app->GetParamValues(5, c.Codes, mid2020);
        EXPECT_EQ(db->Ops->Statements.size(), c.Codes.isEmpty() ? 0 : 1);
        ASSERT_EQ(together.size(), c.Codes.size());
        for (int i = 0; i < c.Codes.size(); ++i) {
            // These single reads come after the statement count was checked, so they do not
            // disturb it.
            const QVariant alone = app->GetParamValue(5, c.Codes[i], mid2020);
            EXPECT_EQ(together[i], alone) << "code " << c.Codes[i];
            // Null is compared separately so that the match does not hang on how QVariant treats
            // null values in a comparison.
            EXPECT_EQ(VarIsNull(together[i]), VarIsNull(alone)) << "code " << c.Codes[i];
        }
    }
    // Fixed values are checked as well, because two reads that were wrong in the same way would
    // still be equal. Positions 4, 5 and 6 are codes 6, 7 and 9: not yet valid, without a row, and
    // of unknown type.
    const QList<QVariant> values = app->GetParamValues(5, {1, 2, 3, 4, 6, 7, 9}, mid2020);
    EXPECT_EQ(values[0].toDouble(), 7.5);
    EXPECT_EQ(values[1].toString(), QStringLiteral("it's"));
    EXPECT_TRUE(values[2].toBool());
    EXPECT_EQ(values[3].toDate(), QDate(2024, 2, 3));
    for (int i : {4, 5, 6})
        EXPECT_TRUE(VarIsNull(values[i])) << i;
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(AppTest, SystemParameterOfTodayFromTheSeed) {
    // The test inserts nothing, so 0 and 5 come from the rows a new database starts with. A change
    // to those rows has to be carried over here.
    EXPECT_EQ(app->GetSystemParam(1, nullptr).toInt(), 0);
    EXPECT_EQ(app->GetSystemParam(2, nullptr).toInt(), 5);
}

TEST_F(AppTest, ParameterReadErrorIsShownAndReadsNull) {
    // Makes the statements fail as on a lost connection. Null alone would look like a missing
    // parameter; the one message is what tells the two apart, and no exception reaches the caller.
    db->Ops->Lost = true;
    EXPECT_TRUE(VarIsNull(app->GetParamValue(0, 1, QDateTime::currentDateTime())));
    EXPECT_EQ(messages.size(), 1);
}

// ------------------------------------------------------------------ versions and log

TEST_F(AppTest, VersionChecks) {
    EXPECT_EQ(app->GetVersionValue(QStringLiteral("CORE")), QStringLiteral("0238"));
    EXPECT_EQ(app->GetVersionValue(QStringLiteral("NONE")), QString());
    EXPECT_TRUE(app->CheckCoreVersion());
    EXPECT_TRUE(messages.isEmpty());

    // The blank at the end makes the stored value differ from the expected 0238. The comparison
    // sees it, while the message shows the value without it, so both versions look the same in the
    // text below.
    db->Exec(QStringLiteral("UPDATE _Versions SET verValue='0238 ' WHERE verID='CORE'"));
    // The prompt asks whether to close the application, so No means carry on and the check returns
    // true despite the mismatch. Yes makes it return false.
    answer = mrNo;
    EXPECT_TRUE(app->CheckCoreVersion());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0],
              QStringLiteral("Expected core version is 0238.\r\nCurrent core version is 0238.\r\n"
                             "Application will not work correctly, data may be damaged!\r\n"
                             "Do you want close application?"));
    answer = mrYes;
    // There is no version row for NONE, and the message shows a question mark in place of the
    // missing value.
    EXPECT_FALSE(app->CheckAppVersion(QStringLiteral("NONE"), QStringLiteral("0042")));
    EXPECT_TRUE(messages.last().startsWith(
        QStringLiteral("Expected application version is 0042.\r\nCurrent application version is ?.\r\n")));
}

TEST_F(AppTest, LogRowsOnlyForValidLogTypes) {
    const QString type = QStringLiteral("50B6F62C6777484EA8D19A875D509EDF");
    // The node number set here is stored with each log row written afterwards, in logLastNodeID.
    app->SetNodeID(12);
    app->WriteLog(type, QStringLiteral("It's 'quoted'"));
    // This type is not a valid log type, so the entry is dropped without an error and the count
    // stays at 1.
    app->WriteLog(QStringLiteral("99999999999999999999999999999999"), QStringLiteral("lost"));
    EXPECT_EQ(db->Scalar(QStringLiteral("SELECT COUNT(*) FROM _Log")).toInt(), 1);
    EXPECT_EQ(db->Scalar(QStringLiteral("SELECT logMessage FROM _Log")).toString(),
              QStringLiteral("It's 'quoted'"));
    EXPECT_EQ(db->Scalar(QStringLiteral("SELECT logLastNodeID FROM _Log")).toInt(), 12);
}

// ------------------------------------------------------------------ settings files

TEST_F(AppTest, UserSettingsFilesFromTemplatesAndTerminalFlag) {
    const QString iniDir = app->GetIniDir();
    ASSERT_TRUE(QDir(iniDir).exists()); // SetIniDir made it
    // The assertion leaves only the function it stands in, and it needs one that returns nothing.
    // The file is closed when f goes out of scope, so its text is on disk before the login reads
    // it.
    auto write = [](const QString& AFile, const QByteArray& AText) {
        QFile f(AFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(AText);
    };
    write(iniDir + QStringLiteral("Default.ini"), "[Grid]\nRows=10\n");
    // SetUp named this path while the file did not exist, so the terminal flag has to be read
    // later than SetGlobalIniFile. The blanks around the equals sign must not hinder it.
    write(app->GetGlobalIniFile(), "[settings]\nisterminal = 1\n");
    AddUser(kUserID, QStringLiteral(" plant/novak "), MD5Hex(QStringLiteral("pw"), 1250));
    ASSERT_EQ(Login(QStringLiteral(" plant/novak "), QStringLiteral("pw")), lrLoggedIn);
    // The file name is derived from the login name: outer blanks are cut and the slash becomes an
    // underscore, so " plant/novak " gives plant_novak. A slash left in place would point into a
    // subfolder.
    EXPECT_EQ(app->GetUserIniFile(), iniDir + QStringLiteral("plant_novak.ini"));
    EXPECT_EQ(app->GetUserDefValuesIniFile(), iniDir + QStringLiteral("plant_novak_dv.ini"));
    EXPECT_TRUE(QFile::exists(app->GetUserIniFile()));
    EXPECT_FALSE(QFile::exists(app->GetUserDefValuesIniFile())); // no template: no file
    EXPECT_TRUE(app->IsTerminal());
    EXPECT_TRUE(messages.isEmpty());

    // An existing user file is never overwritten.
    write(app->GetUserIniFile(), "[Mine]\nA=1\n");
    // A second login by the same user finds the file already there. Default.ini is still in the
    // folder, so the unchanged content shows that the template was not copied over it.
    TkvAppImpl again;
    again.Hooks.ShowMessage = app->Hooks.ShowMessage;
    again.SetIniDir(iniDir);
    ASSERT_EQ(again.Login({QStringLiteral(" plant/novak "), QStringLiteral("pw"), false, 0}), lrLoggedIn);
    QFile f(again.GetUserIniFile());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("[Mine]\nA=1\n"));
    EXPECT_FALSE(again.IsTerminal()); // no global file named
}

TEST_F(AppTest, LoginNameThatNamesNoFileAndUnreadableGlobalFile) {
    AddUser(kUserID, QStringLiteral(".."), MD5Hex(QStringLiteral("pw"), 1250));
    // A folder cannot be opened as a file whatever the user's permissions, which makes the read
    // fail on every machine.
    ASSERT_TRUE(QDir().mkpath(app->GetGlobalIniFile())); // a folder in place of the file
    ASSERT_EQ(Login(QStringLiteral(".."), QStringLiteral("pw")), lrLoggedIn);
    // The name ".." means the parent folder, so the file is named after the user id instead.
    // Neither problem stops the login; each only adds a message, the global file's first.
    EXPECT_EQ(app->GetUserIniFile(),
              app->GetIniDir() + QStringLiteral("user_") + kUserID + QStringLiteral(".ini"));
    EXPECT_FALSE(app->IsTerminal());
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("The settings file \"")));
    EXPECT_TRUE(messages[1].startsWith(QStringLiteral("The login name \"..\" cannot name a settings file")));
}

TEST_F(AppTest, InstalledFactoryMakesOneApplicationObjectWithItsModuleList) {
    InstallAppImpl();
    // The installed factory builds the object on the first call of App, and later calls return
    // that same object.
    auto* made = dynamic_cast<TkvAppImpl*>(App());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(App(), static_cast<IkvApp*>(made));
    EXPECT_EQ(AppSys()->FindModule(QStringLiteral("MAIN")), nullptr);
    // Before a login the object already has a language and code page, Czech with 1250. A login
    // replaces them, as the 1033 of the built-in administrator shows.
    EXPECT_EQ(made->GetCodePage(), 1250);
    EXPECT_EQ(made->GetLangID(), 1029);
    // The factory and the hooks belong to the whole process, so they are emptied here and do not
    // carry over into later tests.
    SetAppFactory({});
    // The message box answers the program's prompts.
    const TkvPrompter installed = SetPrompter({});
    // SetPrompter returns the prompter it replaces. target gives a null pointer unless the stored
    // callable is exactly a plain function of this type, so that is asserted before the pointer is
    // followed.
    ASSERT_NE(installed.target<int (*)(const TkvPrompt&)>(), nullptr);
    EXPECT_EQ(*installed.target<int (*)(const TkvPrompt&)>(), &MessageBoxPrompt);
    SetNotifier({});
    SetFileNamePrompter({});
}

TEST_F(AppTest, TempDirIsTheUsersOwnUnderTheSystemTempFolder) {
    const QString temp = app->GetTempDir();
    // The user's numeric id is part of the name, so users of one machine do not share a folder.
    EXPECT_EQ(temp, QDir::tempPath() + QStringLiteral("/VeltranoTmp-%1/").arg(::getuid()));
    EXPECT_TRUE(QDir(temp).exists());
    // Keeps only the six bits for the group and for others. An empty result means that neither may
    // list, enter or write to the folder; the owner's bits are not examined.
    EXPECT_EQ(QFileInfo(temp).permissions() & (QFile::ReadOther | QFile::ExeOther | QFile::ReadGroup |
                                               QFile::ExeGroup | QFile::WriteOther | QFile::WriteGroup),
              QFile::Permissions());
}

// A folder of that name prepared by someone else (here a link to a folder of their choice)
// is never used: the run gets a folder of its own.
TEST_F(AppTest, TempDirPreparedInAdvanceIsNotUsed) {
    QTemporaryDir base, elsewhere;
    const QString name = base.filePath(QStringLiteral("VeltranoTmp-%1").arg(::getuid()));
    ASSERT_TRUE(QFile::link(elsewhere.path(), name));
    const QString temp = UserTempDir(base.path());
    // The expected name is taken, so the folder gets that name with a dash and a further ending.
    EXPECT_TRUE(temp.startsWith(name + u'-')) << temp.toStdString();
    EXPECT_TRUE(QFileInfo(temp).isDir());
    // The trailing slash is cut off first, because with it the path would lead to the folder
    // behind a link and a link would go unnoticed.
    EXPECT_FALSE(QFileInfo(temp.chopped(1)).isSymLink());
    // The folder is remembered, so files written early in a run are found again later. Otherwise
    // each call could make another folder.
    EXPECT_EQ(UserTempDir(base.path()), temp) << "the same folder for the rest of the run";
}

TEST_F(AppTest, GlobalSettingsFileCarriesTheScrambleKey) {
    const QString global = app->GetGlobalIniFile();
    QFile f(global);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Scramble]\nStartKey=4660\n");
    // Closing writes the buffered text to disk. The path is then set again, because SetUp named it
    // before the file existed and the key in it could not be read at that time.
    f.close();
    app->SetGlobalIniFile(global);
    EXPECT_EQ(CurrentScrambleKey().start, 4660);
    // An empty path brings back the default key. As the key is not held by the application object,
    // this also keeps 4660 from reaching later tests.
    app->SetGlobalIniFile(QString());
    EXPECT_EQ(CurrentScrambleKey().start, ScrambleKey().start);
}

} // namespace
