// The main window over a fresh database with the administrator logged in: metadata that names
// an action the window does not have, program actions, a lost connection, the hand-over of a
// second start and the errors raised after the window is gone.
#include "shell_TestSupport.h"

#include "core/interfaces/kvCore_InterfacesSys.h"
#include "core/services/kvAppException.h"
#include "data/mssql/kvConnectionLost.h"
#include "shell/kvBaseMain.h"
#include "shell/kvMain.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QTest>

using namespace shelltest;

namespace {

class ShellMainWindow : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureServices();
        db = FreshDatabase(dir.path());
        kv::DBSys()->Connect(QStringLiteral("Host=file:") + db +
                             QStringLiteral("\r\nDatabase=Didizivuraz\r\n"));
        ASSERT_EQ(kv::AppSys()->Login({QStringLiteral("admin"), kAdminPassword, false, 0}), 0);
    }
    void Exec(const QString& ASql) { ASSERT_TRUE(kv::DB()->ExecSQL(ASql, true, true)) << ASql.toStdString(); }
    // Builds the window as the start-up does.
    std::unique_ptr<kv::TfrmDidizivurazMain> Build() {
        auto main = std::make_unique<kv::TfrmDidizivurazMain>();
        main->StartNotice = [this](const QStringList& AArguments) {
            notices << AArguments.join(QLatin1Char(' '));
            return true;
        };
        main->StartProgram = [this](const QString& AProgram, const QStringList& AArguments) {
            programs << (QStringList{AProgram} + AArguments);
            return true;
        };
        kv::SetMainForm(main.get());
        EXPECT_TRUE(main->Initialize());
        return main;
    }
    QTemporaryDir dir;
    QString db;
    QStringList notices;
    QList<QStringList> programs;
};

TEST_F(ShellMainWindow, AnUnknownActionNameInTheMenuTreeIsReportedOnceAndTheRestIsBuilt) {
    // A child action (group 2) placed in the modules menu, twice: the window has no such action.
    Exec(QStringLiteral("INSERT INTO _Actions (actID,actName,actGroup,actType,actSystem) VALUES "
                        "('AA000000000000000000000000000009','actChildOnly',2,3,0)"));
    Exec(QStringLiteral(
        "INSERT INTO _ActionStruct (acsID,acsParent_acsID,acs_actID,acsGroup,acsPosition) VALUES "
        "('AA000000000000000000000000000001',NULL,'AA000000000000000000000000000009',1,1),"
        "('AA000000000000000000000000000002',NULL,'AA000000000000000000000000000009',1,2)"));
    Prompts prompts;
    auto main = Build();
    EXPECT_EQ(main->UnknownActionNames(), QStringList{QStringLiteral("actChildOnly")});
    ASSERT_EQ(prompts.texts.size(), 1);
    EXPECT_TRUE(prompts.texts[0].contains(QStringLiteral("actChildOnly")));
    EXPECT_EQ(main->MainMenu()->actions().size(), 5);
    main->close();
}

TEST_F(ShellMainWindow, AProgramActionStartsItsProgramWithArgumentsAndNoShell) {
    Exec(QStringLiteral(
        "INSERT INTO _Actions (actID,actName,actGroup,actType,actExtInfo,actSystem) VALUES "
        "('AA000000000000000000000000000003','actRunTool',1,6,'\"/opt/plant tools/run\" -x \"a b\";"
        "rm',0),('AA000000000000000000000000000004','actNoProgram',1,6,'  ',0)"));
    Prompts prompts;
    auto main = Build();
    main->FindActionInfo(QStringLiteral("actRunTool"))->Action->trigger();
    main->FindActionInfo(QStringLiteral("actNoProgram"))->Action->trigger();
    ASSERT_EQ(programs.size(), 1);
    EXPECT_EQ(programs[0], (QStringList{QStringLiteral("/opt/plant tools/run"), QStringLiteral("-x"),
                                        QStringLiteral("a b;rm")}));
    // The run is logged.
    EXPECT_EQ(CountRows(db, QStringLiteral("_Log WHERE logMessage='Action actRunTool executed.'")), 1);
    main->StartProgram = [](const QString&, const QStringList&) { return false; };
    main->FindActionInfo(QStringLiteral("actRunTool"))->Action->trigger();
    ASSERT_FALSE(prompts.texts.isEmpty());
    EXPECT_TRUE(prompts.texts.last().startsWith(QStringLiteral("File launching error.")));
    main->close();
}

TEST_F(ShellMainWindow, ALostConnectionStartsTheInstalledNoticeOnceAndMarksTheCaption) {
    Prompts prompts;
    auto main = Build();
    main->setWindowTitle(QStringLiteral("K\u2022DIDIZIVURAZ"));
    QCoreApplication::postEvent(
        main.get(), new kv::TkvConnectionLostEvent(QStringLiteral("srv"), QStringLiteral("Didizivuraz")));
    QCoreApplication::postEvent(
        main.get(), new kv::TkvConnectionLostEvent(QStringLiteral("srv"), QStringLiteral("Didizivuraz")));
    QCoreApplication::processEvents();
    EXPECT_EQ(notices, QStringList{QString::number(kv::App()->GetLangID())});
    EXPECT_EQ(main->windowTitle(), QStringLiteral("K\u2022DIDIZIVURAZ - [DB srv/Didizivuraz DISCONNECTED]"));
    EXPECT_TRUE(main->IsDisconnected());
    // Closing no longer asks.
    prompts.texts.clear();
    EXPECT_TRUE(main->close());
    EXPECT_TRUE(prompts.texts.isEmpty());
}

TEST_F(ShellMainWindow, ASecondStartHandsItsCommandLineOverAndEnds) {
    Prompts prompts;
    auto main = Build();
    QProcess second;
    second.setProgram(QStringLiteral(KV_BUILD_DIR) + QStringLiteral("/shell/Didizivuraz"));
    second.setArguments({QStringLiteral("User:Jan Novak"), QStringLiteral("Action:actNoSuchAction")});
    second.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return second.state() == QProcess::NotRunning; }, 30000));
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
    EXPECT_EQ(main->HandOverTextReceived(), QStringLiteral("X \"User:Jan Novak\" Action:actNoSuchAction"));
    main->close();
}

TEST_F(ShellMainWindow, ErrorsAfterTheWindowIsGoneAreLoggedNotShown) {
    {
        Prompts prompts;
        auto main = Build();
        main->close();
    }
    Prompts prompts;
    kv::HandleApplicationException(kv::Exception(QStringLiteral("late error")));
    EXPECT_TRUE(prompts.texts.isEmpty());
    kv::SetApplicationExceptionHandler(nullptr);
}

} // namespace
