/*
 * Drives a module list with fake modules that write each event, and their own destruction, to a
 * string log; the tests mostly compare whole logs, so order counts as much as content. The
 * ModulesTest fixture installs a fake application object before each test and turns message boxes
 * and the status window into entries of its own lists. Modules made with new belong to the list
 * once registered, while those on the stack serve the cases where registration must fail. Later
 * tests add package entries that cannot finish loading, and check where the attempt ends, what the
 * user is told and what was asked of the database.
 */
#include "common/kvNullServices.h"
#include "core/app/kvModules.h"
#include "core/interfaces/kvNotifications.h"
#include "core/services/kvAppException.h"
#include "platform/data/DataSet.h"
#include "platform/data/VectorRowProvider.h"

#include <gtest/gtest.h>
#include <QFileInfo>
#include <QLibraryInfo>

using namespace kv;

namespace {

// A module that logs what reaches it. Its start can fail the way form creation errors do
// (routed to the application's handler) or by raising straight out of Notify.
class FakeModule : public QObject, public IkvActionNotify {
public:
    enum Failure { None, Routed, Raised };
    FakeModule(const QString& ACode, QStringList& ALog, Failure AFailure = None)
        : m_code(ACode), m_log(ALog), m_failure(AFailure) {}
    // Destruction goes to the log as well, which is how the tests see who is released and in what
    // order.
    ~FakeModule() override { m_log << m_code + ":freed"; }
    void Notify(const QString& AEvent, QObject*) override {
        // Logged before the failure check, so a module whose start fails still shows that the
        // event reached it.
        m_log << m_code + ":" + AEvent;
        if (AEvent != kvnMainFrmCreated) return;
        // Routed returns to the caller normally after the handler has run, so the list learns of
        // the failure only through the handler it has set. Raised leaves Notify as an exception.
        if (m_failure == Routed) HandleApplicationException(Exception(m_code + " form failed"));
        if (m_failure == Raised) throw Exception(m_code + " raised");
    }

private:
    QString m_code;
    // A reference, written to even in the destructor: the log must outlive the module.
    QStringList& m_log;
    Failure m_failure;
};

// Only opening and closing are logged, which is enough to prove that a window opened for loading
// is closed again when loading fails.
class FakeStatusWin : public IkvStatusWin {
public:
    explicit FakeStatusWin(QStringList& ALog) : m_log(ALog) {}
    void Open(const QString& AText, quint32) override { m_log << "status:" + AText; }
    void SetText(const QString&) override {}
    void Close() override { m_log << "status:closed"; }
    void Hide() override {}
    void Show() override {}

private:
    QStringList& m_log;
};

// Answers from fields a test can change in mid-run. An unknown version ID gives an empty string,
// and every system parameter except code 1 gives an invalid QVariant.
struct FakeApp : kvtest::NullIkvApp, kvtest::NullIkvAppSys {
    QMap<QString, QString> versions;
    QVariant status;
    QString GetVersionValue(const QString& AVerID) override { return versions.value(AVerID); }
    QVariant GetSystemParam(int ACode, IkvDSFactory*) override { return ACode == 1 ? status : QVariant(); }
};

class ModulesTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetApp(app);
        // Takes the place of a modal box, so nothing waits for a user. Texts and types are stored
        // in step: the same index in both lists belongs to one message.
        modules.ShowMessage = [this](const QString& AMsg, TMsgDlgType AType, TMsgDlgButtons) {
            messages << AMsg;
            types.push_back(AType);
            return int(mrOk);
        };
        modules.StatusWindow = [this] { return std::make_shared<FakeStatusWin>(log); };
    }
    // Runs before the members are destroyed, so modules still held by the list are freed when no
    // application object is set any more.
    void TearDown() override { SetApp(nullptr); }

    // The list owns the module after this call. With Routed after the main form start the module
    // is already freed on return, so the pointer must not be used then.
    FakeModule* Register(const QString& ACode, FakeModule::Failure AFailure = FakeModule::None) {
        auto* m = new FakeModule(ACode, log, AFailure);
        modules.RegisterActionNotifyCatcher(m, ACode);
        return m;
    }
    // The module that may fail stands in the middle, so a test can tell what happens to the one
    // before it and the one after it.
    void RegisterThree(FakeModule::Failure AAdmnFailure = FakeModule::None) {
        Register("DMSP");
        Register("ADMN", AAdmnFailure);
        Register("MAIN");
    }
    // Gives the message of a kv exception, or an empty string if nothing was raised. Other
    // exception types pass through and fail the test.
    QString ErrorOf(const std::function<void()>& AAction) {
        try {
            AAction();
        } catch (const Exception& e) {
            return e.message();
        }
        return QString();
    }

    std::shared_ptr<FakeApp> app = std::make_shared<FakeApp>();
    QStringList log; // outlives the modules, which log their end
    QStringList messages;
    std::vector<TMsgDlgType> types;
    // Declared last and therefore destroyed first, while the log its modules write to still
    // exists.
    TkvModuleList modules;
};

TEST_F(ModulesTest, RegistrationChecksCodeAndInterface) {
    Register("MAIN");
    const QString invalid = "Invalid parameter of RegisterActionNotifyCatcher!";
    // Too short, too long, empty, and four blanks: the right length alone is not enough.
    for (const char* code : {"MAI", "MAINX", "", "    "}) {
        // On the stack on purpose: a refused registration must leave the object with the caller,
        // or it would be freed twice.
        FakeModule m(code, log);
        EXPECT_EQ(ErrorOf([&] { modules.RegisterActionNotifyCatcher(&m, code); }), invalid) << code;
    }
    // Codes are compared without regard to case, so "main" collides with "MAIN"; the error quotes
    // the code as the caller wrote it.
    FakeModule duplicate("main", log);
    EXPECT_EQ(ErrorOf([&] { modules.RegisterActionNotifyCatcher(&duplicate, "main"); }),
              "Action notificator \"main\" exists!");

    // A QObject without the notification interface is refused with the same error as a bad code,
    // and so is a null pointer.
    QObject plain;
    EXPECT_EQ(ErrorOf([&] { modules.RegisterActionNotifyCatcher(&plain, "PLAN"); }), invalid);
    EXPECT_EQ(ErrorOf([&] { modules.RegisterActionNotifyCatcher(nullptr, "NULL"); }), invalid);
    // None of the seven refused calls left an entry behind.
    EXPECT_EQ(modules.Count(), 1);
    EXPECT_EQ(modules.FindModule("PLAN"), nullptr);
    EXPECT_EQ(modules.FindModule(""), nullptr);
    ASSERT_NE(modules.FindModule("mAiN"), nullptr);
    EXPECT_TRUE(modules.FindModule("MAIN")->BuiltIn);
}

TEST_F(ModulesTest, NotificationsReachOneModuleOrAllInRegistrationOrder) {
    RegisterThree();
    modules.NotifyModules("admn", "can_BeforeLocalize", nullptr);
    EXPECT_EQ(log, QStringList({"ADMN:can_BeforeLocalize"}));
    // An empty code addresses all modules, and so does an unknown one: a mistyped code is
    // broadcast, not dropped.
    for (const char* code : {"", "XXXX"}) {
        log.clear();
        modules.NotifyModules(code, "actOpen", nullptr);
        EXPECT_EQ(log, QStringList({"DMSP:actOpen", "ADMN:actOpen", "MAIN:actOpen"})) << code;
    }
}

TEST_F(ModulesTest, LifeCycleBroadcastsInOrderAndReleaseFromTheLast) {
    RegisterThree();
    // This event is accepted, yet no module hears of it.
    EXPECT_TRUE(modules.BroadcastModuleEvent("_LoadPlugins_", nullptr));
    EXPECT_TRUE(log.isEmpty());
    // Event names ignore case too. The modules receive a different name from the one broadcast:
    // can_MainFrmCreated.
    EXPECT_TRUE(modules.BroadcastModuleEvent("_mainfrmcreated_", nullptr));
    EXPECT_TRUE(modules.MainFormCreated);
    EXPECT_EQ(log,
              QStringList({"DMSP:can_MainFrmCreated", "ADMN:can_MainFrmCreated", "MAIN:can_MainFrmCreated"}));

    log.clear();
    // Release runs against the order of registration, so a module goes before those registered
    // ahead of it.
    EXPECT_TRUE(modules.BroadcastModuleEvent("_Destroy_", nullptr));
    EXPECT_EQ(log, QStringList({"MAIN:freed", "ADMN:freed", "DMSP:freed"}));
    EXPECT_EQ(modules.Count(), 3); // entries stay until the list goes
    log.clear();
    modules.NotifyModules("", "actOpen", nullptr); // released modules get nothing
    EXPECT_TRUE(log.isEmpty());
    // An unknown event counts as success and shows no message.
    EXPECT_TRUE(modules.BroadcastModuleEvent("_SomethingElse_", nullptr));
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(ModulesTest, ListReleasesModulesStillHeldFromTheLast) {
    {
        // Needs a wider scope than the list, since the modules write to it while the list is being
        // destroyed.
        QStringList own;
        {
            TkvModuleList list;
            for (const char* code : {"DMSP", "ADMN", "MAIN"})
                list.RegisterActionNotifyCatcher(new FakeModule(code, own), code);
        }
        EXPECT_EQ(own, QStringList({"MAIN:freed", "ADMN:freed", "DMSP:freed"}));
    }
}

TEST_F(ModulesTest, FailedStartInTheBroadcastStopsTheRound) {
    bool outerHandlerCalled = false;
    // Stands for the application's own handler. The broadcast must put its handler in front of
    // this one and give this one back afterwards.
    TkvExceptionHandlerScope outer([&](const std::exception&) { outerHandlerCalled = true; });
    RegisterThree(FakeModule::Routed);

    EXPECT_FALSE(modules.BroadcastModuleEvent("_MainFrmCreated_", nullptr));
    // MAIN is missing: the round ends at the first module that fails.
    EXPECT_EQ(log, QStringList({"DMSP:can_MainFrmCreated", "ADMN:can_MainFrmCreated"}));
    EXPECT_EQ(messages, QStringList({"Application loading error: \r\nADMN form failed"}));
    EXPECT_EQ(types, std::vector<TMsgDlgType>({mtError}));
    // Set in spite of the failure, so the flag says that the start was broadcast, not that it
    // succeeded.
    EXPECT_TRUE(modules.MainFormCreated);
    EXPECT_NE(modules.FindModule("ADMN"), nullptr); // a failing module stays in the list
    EXPECT_FALSE(outerHandlerCalled);

    HandleApplicationException(Exception("later")); // the handler is back
    EXPECT_TRUE(outerHandlerCalled);
}

TEST_F(ModulesTest, ErrorRaisedByNotifyPropagatesWithTheHandlerRestored) {
    bool outerHandlerCalled = false;
    TkvExceptionHandlerScope outer([&](const std::exception&) { outerHandlerCalled = true; });
    RegisterThree(FakeModule::Raised);
    // Unlike a routed error this one leaves the broadcast as an exception. The handler must then
    // be restored during unwinding, which the lines below check.
    EXPECT_EQ(ErrorOf([&] { modules.BroadcastModuleEvent("_MainFrmCreated_", nullptr); }), "ADMN raised");
    EXPECT_TRUE(modules.MainFormCreated);
    HandleApplicationException(Exception("later"));
    EXPECT_TRUE(outerHandlerCalled);
}

TEST_F(ModulesTest, LateRegistrationStartsAtOnceAndDropsAFailingModule) {
    RegisterThree();
    // Sets MainFormCreated. From here on a registration delivers the start event itself, as the
    // broadcast has already passed.
    modules.BroadcastModuleEvent("_MainFrmCreated_", nullptr);
    log.clear();

    Register("LATE");
    EXPECT_EQ(log, QStringList({"LATE:can_MainFrmCreated"}));
    EXPECT_NE(modules.FindModule("LATE"), nullptr);

    log.clear();
    Register("FAIL", FakeModule::Routed);
    // A late module that fails is freed and removed, whereas one failing in the broadcast stays in
    // the list.
    EXPECT_EQ(log, QStringList({"FAIL:can_MainFrmCreated", "FAIL:freed"}));
    EXPECT_EQ(messages, QStringList({"Application loading error: \r\nFAIL form failed"}));
    EXPECT_EQ(modules.FindModule("FAIL"), nullptr);
    // The three first modules and LATE.
    EXPECT_EQ(modules.Count(), 4);

    // Raising out of Notify: not registered, the object stays the caller's.
    FakeModule raising("RAIS", log, FakeModule::Raised);
    EXPECT_EQ(ErrorOf([&] { modules.RegisterActionNotifyCatcher(&raising, "RAIS"); }), "RAIS raised");
    EXPECT_EQ(modules.FindModule("RAIS"), nullptr);
}

TEST_F(ModulesTest, ApplicationObjectGoesThroughTheList) {
    // Hides the fixture's app, which remains the one set by SetApp. This object has its own list,
    // so the fixture's modules member plays no part here.
    TkvAppImpl app;
    app.SetModuleList(std::make_unique<TkvModuleList>());
    for (const char* code : {"DMSP", "ADMN", "MAIN"})
        app.RegisterActionNotifyCatcher(new FakeModule(code, log), code);
    EXPECT_TRUE(app.BroadcastModuleEvent("_MainFrmCreated_", nullptr));
    app.NotifyModules("main", "actAbout", nullptr);
    ASSERT_NE(app.FindModule("Admn"), nullptr);
    EXPECT_TRUE(app.BroadcastModuleEvent("_Destroy_", nullptr));
    EXPECT_EQ(log,
              QStringList({"DMSP:can_MainFrmCreated", "ADMN:can_MainFrmCreated", "MAIN:can_MainFrmCreated",
                           "MAIN:actAbout", "MAIN:freed", "ADMN:freed", "DMSP:freed"}));
}

// ------------------------------------------------------------------ packages

std::unique_ptr<TInterfaceInfo> Package(const QString& ACode, const QString& AFile) {
    // The caller passes the entry on to AddPackageModule, which takes it over and returns a plain
    // pointer for later checks.
    auto info = std::make_unique<TInterfaceInfo>();
    info->Code = ACode;
    info->PackageFile = AFile;
    info->PackageName = ACode + " package";
    return info;
}

// A shared library that is no module package.
QString ForeignLibrary() {
    // A Linux file name inside the Qt installation in use. The test that needs the library to open
    // asserts first that the file exists.
    return QLibraryInfo::path(QLibraryInfo::LibrariesPath) + "/libQt6Core.so.6";
}

TEST_F(ModulesTest, MissingPackageFileIsReportedAndNothingIsDelivered) {
    TInterfaceInfo* pkg = modules.AddPackageModule(Package("PKG1", "/nonexistent/pkg1.bpl"));
    // Notifying a package that is not loaded yet tries to load it first; as that fails, the event
    // is lost.
    modules.NotifyModules("PKG1", "actOpen", nullptr);
    EXPECT_EQ(messages, QStringList({"Application loading error: \r\nPackage 'PKG1' not found (file "
                                     "'/nonexistent/pkg1.bpl')."}));
    // A missing file is shown as information, a failed module start as an error.
    EXPECT_EQ(types, std::vector<TMsgDlgType>({mtInformation}));
    EXPECT_EQ(log, QStringList({"status:Loading modules. Please wait...", "status:closed"}));
    EXPECT_FALSE(pkg->Loaded);
    EXPECT_FALSE(modules.BroadcastModuleEvent("_LoadPkg_", pkg));
}

TEST_F(ModulesTest, LibraryWithoutThePackageExportsIsRefused) {
    ASSERT_TRUE(QFileInfo::exists(ForeignLibrary()));
    // The name with an extension that does not exist falls back to the name without it.
    TInterfaceInfo* pkg = modules.AddPackageModule(Package("PKG1", ForeignLibrary() + ".bpl"));
    EXPECT_FALSE(modules.BroadcastModuleEvent("_LoadPkg_", pkg));
    // The name in the message lacks ".bpl": it is the file that was really opened.
    EXPECT_EQ(messages, QStringList({"Initialization method kvGetPackageInfo of package " + ForeignLibrary() +
                                     " not found."}));
    EXPECT_FALSE(pkg->Loaded);
    // The refused library leaves no handle in the entry.
    EXPECT_FALSE(pkg->Handle);
}

TEST_F(ModulesTest, ConfigurationLoadTakesOnlyItsPackages) {
    Register("MAIN");
    modules.AddPackageModule(Package("PKG1", "/nonexistent/pkg1.bpl"));
    auto cfg = Package("PKG2", "/nonexistent/pkg2.bpl");
    // Set before the entry is handed over. PKG1 is just as impossible to load, so one message
    // naming PKG2 proves that PKG1 was not tried.
    cfg->LoadWithConfiguration = true;
    modules.AddPackageModule(std::move(cfg));
    EXPECT_FALSE(modules.BroadcastModuleEvent("_LoadConfigPkg_", nullptr));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains("PKG2"));
    EXPECT_EQ(log.count("status:closed"), 1);
    // A built-in module passed to "_LoadPkg_" loads nothing.
    messages.clear();
    EXPECT_TRUE(modules.BroadcastModuleEvent("_LoadPkg_", modules.FindModule("MAIN")));
    EXPECT_TRUE(messages.isEmpty());
}

// Answers each yes/no query with true and returns the IDs in changing as rows. The last SQL is
// kept so that tests can check its text, or that no query was made.
class PackagesDB : public kvtest::NullIkvDB {
public:
    QStringList changing;
    QString lastSQL;
    bool QueryBoolean(const QString& SQL) override {
        lastSQL = SQL;
        return true;
    }
    kvdata::DataSet* CreateDataSet(const QString& SQL, bool, bool) override {
        lastSQL = SQL;
        auto provider = std::make_shared<kvdata::VectorRowProvider>();
        provider->columns = {kvdata::makeColumn("pkgID", "varchar", 4)};
        for (const QString& id : changing)
            provider->rows.append({id});
        // Returned as a plain pointer made with new, so the caller has to take care of it.
        auto* ds = new kvdata::DataSet;
        ds->setProvider(provider);
        return ds;
    }
};

TEST_F(ModulesTest, ModuleChangingCountsOnlyLoadedModules) {
    auto db = std::make_shared<PackagesDB>();
    SetDB(db);
    Register("MAIN");
    TInterfaceInfo* pkg = modules.AddPackageModule(Package("PKG1", "/nonexistent/pkg1.bpl"));
    // A built-in module, a package not loaded yet and an ID the list does not know: none of them
    // counts.
    db->changing = {"MAIN", "PKG1", "GONE"};
    EXPECT_FALSE(modules.IsModuleChanging());
    EXPECT_EQ(db->lastSQL, "SELECT pkgID FROM _Packages WHERE pkgChanging<>0");
    // Set by hand, with no library behind it; now PKG1 alone turns the answer to true.
    pkg->Loaded = true;
    EXPECT_TRUE(modules.IsModuleChanging());
    db->changing = {"MAIN"};
    EXPECT_FALSE(modules.IsModuleChanging());
    pkg->Loaded = false;
    SetDB(nullptr);
}

TEST_F(ModulesTest, PendingUpdateOfAPackageStopsItsLoading) {
    auto db = std::make_shared<PackagesDB>();
    SetDB(db);
    TInterfaceInfo* pkg = modules.AddPackageModule(Package("PKG1", ForeignLibrary()));
    // With status 111 the loader asks the database about this package. The fake says yes, so
    // loading ends before the library is opened.
    app->status = 111;
    EXPECT_FALSE(modules.BroadcastModuleEvent("_LoadPkg_", pkg));
    EXPECT_EQ(db->lastSQL, "SELECT pkgChanging FROM _Packages WHERE pkgID='PKG1'");
    EXPECT_EQ(messages,
              QStringList({"Pending actualization on module PKG1 package.\r\nTry action again later."}));
    EXPECT_FALSE(pkg->Handle);

    // Status 11 does not concern packages: loading goes on (to the missing export here).
    db->lastSQL.clear();
    messages.clear();
    app->status = 11;
    modules.BroadcastModuleEvent("_LoadPkg_", pkg);
    // The empty text proves that no query was made, so only the status decides whether the table
    // is read.
    EXPECT_TRUE(db->lastSQL.isEmpty());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith("Initialization method kvGetPackageInfo"));
    SetDB(nullptr);
}

// Builds a length byte followed by up to four characters with no terminator: "0012" gives Length 4
// and these four bytes.
TkvShortString4 Short(const char* AText) {
    TkvShortString4 s;
    s.Length = quint8(qstrlen(AText));
    memcpy(s.Chars, AText, qMin<size_t>(4, s.Length));
    return s;
}

TEST_F(ModulesTest, PackageVersionChecksAskBeforeLoading) {
    // Read as module code, version of the package itself and core version it needs, as the
    // expected questions below show.
    const TkvPackageInfo record{Short("ADMN"), Short("0012"), Short("0238")};
    const QString tail = "\r\nApplication will not work correctly, data may be damaged!\r\nDo you want ";
    struct Case {
        const char* core;
        const char* package;
        bool onDemand;
        int answer;
        // The question is whether to stop, so Yes refuses the package and No accepts it.
        bool accepted;
        QStringList questions;
    };
    // The trailing blank in "0238 " makes it a different version although the message looks the
    // same, and an empty version is shown as "?". In the last case both versions differ: No to the
    // core question leads on to the package question.
    const Case cases[] = {
        {"0238", "0012", false, mrYes, true, {}},
        {"0238", "0012", true, mrYes, true, {}},
        {"0238 ",
         "0012",
         false,
         mrYes,
         false,
         {"Package /p/admn.so is compatible with core version 0238.\r\nCurrent core version is 0238." + tail +
          "close application?"}},
        {"",
         "0012",
         true,
         mrNo,
         true,
         {"Package /p/admn.so is compatible with core version 0238.\r\nCurrent core version is ?." + tail +
          "stop action?"}},
        {"0238",
         "0011",
         true,
         mrYes,
         false,
         {"0011 is expected version for package /p/admn.so.\r\nCurrent package version is 0012." + tail +
          "stop action?"}},
        {"0237", "0011", false, mrNo, true, {"core", "package"}},
    };
    for (const Case& c : cases) {
        app->versions = {{"CORE", c.core}, {"ADMN", c.package}};
        QStringList questions;
        const auto ask = [&](const QString& AMsg, TMsgDlgType AType, TMsgDlgButtons AButtons) {
            EXPECT_EQ(AType, mtConfirmation);
            EXPECT_TRUE(AButtons.Contains(mbYes) && AButtons.Contains(mbNo));
            questions << AMsg;
            return c.answer;
        };
        EXPECT_EQ(AcceptPackageVersions(record, "/p/admn.so", c.onDemand, ask), c.accepted)
            << c.core << c.package;
        // Not real texts but a mark that both questions are expected, core first; their beginnings
        // are compared instead.
        if (c.questions == QStringList({"core", "package"})) {
            ASSERT_EQ(questions.size(), 2);
            EXPECT_TRUE(questions[0].startsWith("Package /p/admn.so is compatible with core version 0238."));
            EXPECT_TRUE(questions[1].startsWith("0011 is expected version for package /p/admn.so."));
        } else {
            EXPECT_EQ(questions, c.questions) << c.core << c.package;
        }
    }
}

} // namespace
