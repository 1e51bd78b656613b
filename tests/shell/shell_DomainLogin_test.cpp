// The domain login asked for on the command line: on a domain logon it logs the account's user in
// without showing the login page; on any other logon the page waits for a name and password.
// The facts of the logon come from the application object's seam.
#include "shell_TestSupport.h"

#include "core/app/kvImpl_App.h"
#include "core/interfaces/kvCore_InterfacesSys.h"
#include "shell/kvBaseMain.h"
#include "shell/kvSplash.h"
#include "shell/kvStartup.h"

#include <gtest/gtest.h>
#include <QPushButton>
#include <QTest>

using namespace shelltest;

namespace {

class ShellDomainLogin : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureServices();
        db = FreshDatabase(dir.path());
        ConnectTo(db);
        Exec(QStringLiteral(
            "INSERT INTO _UsersGroups (usgID,usgType,usgLoginName,usgName,usg_lngID,usg_otgID,usgAdmin,"
            "usgDomainLogin,usgValid) VALUES ('D0000000000000000000000000000001',1,'jnovak','Jan Novak',"
            "1033,'3EDCC491435B4394B1F217E408E85519',0,'PLANT\\jnovak',1)"));
        Exec(QStringLiteral("INSERT INTO _Users2Groups (u2g_usgID,u2gUser_usgID) VALUES "
                            "('D0000000000000000000000000000001','D0000000000000000000000000000001'),"
                            "('3EF2562327A846F597B1104824A5417E','D0000000000000000000000000000001')"));
        ASSERT_EQ(kv::DB()->QueryInteger(QStringLiteral(
                      "SELECT COUNT(*) FROM _UsersGroups WHERE usgDomainLogin='PLANT\\jnovak'")),
                  1);
        app = dynamic_cast<kv::TkvAppImpl*>(kv::App());
        ASSERT_NE(app, nullptr);
    }
    static void Exec(const QString& ASql) {
        ASSERT_TRUE(kv::DB()->ExecSQL(ASql, true, true)) << ASql.toStdString();
    }
    void TearDown() override {
        if (app) app->Hooks.DomainFacts = nullptr;
        // A start that logged in holds a session: the next test gets a fresh application object,
        // as a new run of the program has.
        kv::SetApp(nullptr);
        kv::SetUpApplicationObject();
    }
    // Starts with "DomainLogin" on the command line; a login page that waits is cancelled.
    std::unique_ptr<kv::TfrmBaseMain> Start() {
        kv::TkvStartOptions o;
        o.Arguments = {QStringLiteral("Didizivuraz"), QStringLiteral("DomainLogin:1")};
        o.DbIniFile = WriteDbIni(dir.path(), QStringLiteral("file:") + db);
        o.OnSplash = [this](kv::TfrmSplash* ASplash) {
            ASplash->OnWaiting = [this, ASplash] {
                ++waits;
                QTest::mouseClick(ASplash->btnCancel, Qt::LeftButton);
            };
        };
        return kv::RunApplication(o);
    }
    static kv::TkvDomainInfo::Facts Facts(bool AJoined) {
        kv::TkvDomainInfo::Facts facts;
        facts.computerName = QStringLiteral("WS01");
        facts.accountName = QStringLiteral("PLANT\\jnovak");
        facts.listedLocally = false;
        facts.dnsDomain = QStringLiteral("plant.example");
        facts.joined = AJoined;
        return facts;
    }
    QTemporaryDir dir;
    QString db;
    kv::TkvAppImpl* app = nullptr;
    int waits = 0;
};

TEST_F(ShellDomainLogin, OnADomainLogonTheAccountsUserIsLoggedInWithoutThePage) {
    app->Hooks.DomainFacts = [] { return Facts(true); };
    Prompts prompts;
    auto main = Start();
    ASSERT_TRUE(main) << prompts.texts.join('|').toStdString();
    EXPECT_EQ(waits, 0);
    EXPECT_EQ(kv::App()->GetLoginName(), QStringLiteral("jnovak"));
    EXPECT_TRUE(kv::App()->IsDomainLogin());
    EXPECT_TRUE(main->close());
}

TEST_F(ShellDomainLogin, OnAnyOtherLogonThePageWaitsForTheUser) {
    app->Hooks.DomainFacts = [] { return Facts(false); };
    Prompts prompts;
    auto main = Start();
    EXPECT_FALSE(main);
    EXPECT_EQ(waits, 1);
}

} // namespace
