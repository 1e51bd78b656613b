/*
 * Installs fake services in process-wide slots and checks how the accessors create, hand out,
 * replace and release them. An accessor returns the installed instance or asks a factory for one,
 * and a second interface of the same object is reached by a cast from the first. The slots outlive
 * a single test, so the fixture empties them before and after its tests. Later tests use the same
 * slots for a pool of connection factories, and then read datasets through a thin wrapper that
 * finds their extension by the same casts.
 */
#include "common/kvNullServices.h"
#include "core/interfaces/kvCore_Interfaces.h"
#include "core/interfaces/kvCore_InterfacesSys.h"
#include <gtest/gtest.h>
#include <QObject>
#include <QPointer>
#include <string>
#include <vector>

using namespace kv;

namespace {

// Every test starts and ends with no service installed.
class ServiceAccessors : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    // Clearing the globals drops instances but leaves factories in place, so each factory has to
    // be removed by itself. Otherwise an accessor in the next test would quietly create a service
    // where an error is expected.
    static void Reset() {
        ClearServiceGlobals();
        SetAppFactory(nullptr);
        SetDBFactory(nullptr);
        SetToolsFactory(nullptr);
        SetMainForm(nullptr);
    }
};

// Null except in the release order test, so fakes destroyed in other tests record nothing. It
// points to a local vector there and must be null again before that vector goes away.
std::vector<std::string>* g_log = nullptr;

struct FakeApp : kvtest::NullIkvApp {
    QString user = QStringLiteral("U1");
    QString GetUserID() override { return user; }
    ~FakeApp() override {
        if (g_log) g_log->push_back("app");
    }
};
// Offers both views on one object, so a cast from IkvApp can reach IkvAppSys. The plain FakeApp
// lacks the second view and makes the same cast fail.
struct FakeAppWithSys : FakeApp, kvtest::NullIkvAppSys {
    int Login(const TkvAppInitParams& AParams) override {
        return AParams.LoginName == QLatin1String("x") ? 0 : 1;
    }
};
struct FakeDB : kvtest::NullIkvDB {
    ~FakeDB() override {
        if (g_log) g_log->push_back("db");
    }
};
struct FakeTools : kvtest::NullIkvTools {
    ~FakeTools() override {
        if (g_log) g_log->push_back("tools");
    }
};
// RegisterForms takes a QObject, while Forms returns an IkvForms. The two bases have different
// addresses within the object, so the tests compare after a static_cast.
struct FakeForms : QObject, kvtest::NullIkvForms {
    ~FakeForms() override {
        if (g_log) g_log->push_back("forms");
    }
};
struct FakeFormsWithSys : QObject, kvtest::NullIkvForms, kvtest::NullIkvFormsSys {};

// A dataset's extension answering both views, and a dataset that links to it.
struct FakeExtension : kvtest::NullIkvDS, kvtest::NullIkvDEO {
    QString GetSQL() override { return QStringLiteral("SELECT 1"); }
};
struct FakeDSOnly : kvtest::NullIkvDS {};
// With ds left null this is a link without a companion, which the casts must treat like an object
// with no link.
struct FakeDataSet : QObject, IkvDataSetLink {
    IkvDS* ds = nullptr;
    IkvDS* GetDS() override { return ds; }
};
struct FakeMainForm : QObject, kvtest::NullIkvMainForm {
    quint8 GetMainFormOptions() override { return 3; }
};

// Turns the error into text that can be compared. The fallback text makes a call that did not
// raise fail with a readable difference; an exception of another type passes through and fails the
// test.
template <class F> std::string MessageOf(F&& f) {
    try {
        f();
    } catch (const kv::Exception& e) {
        return e.message().toStdString();
    }
    return "<no exception>";
}

} // namespace

TEST_F(ServiceAccessors, AccessorWithNothingInstalledRaisesAClearError) {
    EXPECT_THROW(App(), EkvServiceNotInstalled);
    EXPECT_EQ(MessageOf([] { App(); }), "The application (IkvApp) service is not installed.");
    EXPECT_EQ(MessageOf([] { DB(); }), "The database (IkvDB) service is not installed.");
    EXPECT_EQ(MessageOf([] { Tools(); }), "The tools (IkvTools) service is not installed.");
    EXPECT_FALSE(HasApp());
}

TEST_F(ServiceAccessors, FactoryCreatesOnFirstUseAndEveryCallReturnsTheSameObject) {
    int created = 0;
    SetAppFactory([&] {
        ++created;
        return std::make_shared<FakeApp>();
    });
    // HasApp asks for an existing instance, not for a factory, and asking must not create one: the
    // counter stays at 0 until App is called.
    EXPECT_FALSE(HasApp());
    EXPECT_EQ(created, 0);
    IkvApp* a = App();
    EXPECT_EQ(App(), a);
    EXPECT_EQ(created, 1);
    EXPECT_EQ(App()->GetUserID(), QStringLiteral("U1"));
    // After a release the factory makes a new one on the next use.
    ClearServiceGlobals();
    App();
    EXPECT_EQ(created, 2);
}

TEST_F(ServiceAccessors, InstalledFakeIsServedAndReleasedByClearServiceGlobals) {
    auto fake = std::make_shared<FakeDB>();
    std::weak_ptr<FakeDB> weak = fake;
    // The move gives up the test's own reference, so the slot holds the last one. Without it the
    // weak pointer could not expire when the globals are cleared.
    SetDB(std::move(fake));
    EXPECT_TRUE(HasDB());
    EXPECT_EQ(DB(), weak.lock().get());
    ClearServiceGlobals();
    EXPECT_TRUE(weak.expired());
    EXPECT_THROW(DB(), EkvServiceNotInstalled);
}

TEST_F(ServiceAccessors, InstallingAnInstanceReplacesTheFactoryProduct) {
    SetToolsFactory([] { return std::make_shared<FakeTools>(); });
    IkvTools* first = Tools();
    // Allocated while the factory product is still alive, so the two addresses cannot coincide.
    // After SetTools the old pointer is compared but not dereferenced, since its object may be
    // gone.
    auto mine = std::make_shared<FakeTools>();
    SetTools(mine);
    EXPECT_NE(Tools(), first);
    EXPECT_EQ(Tools(), mine.get());
}

TEST_F(ServiceAccessors, FormsIsNilBeforeTheMainWindowRegistersIt) {
    // Unlike App, DB and Tools, a missing forms registry is a normal state and gives null instead
    // of an exception.
    EXPECT_EQ(Forms(), nullptr);
    EXPECT_EQ(FormsSys(), nullptr);
}

TEST_F(ServiceAccessors, RegisterFormsWithAForeignObjectFreesItAndAProperRegistryStillSucceeds) {
    // QPointer turns null when its object is destroyed, which shows that RegisterForms deleted the
    // rejected object before returning. The caller must not touch it afterwards.
    QPointer<QObject> foreign = new QObject();
    AppSocket()->RegisterForms(foreign);
    EXPECT_TRUE(foreign.isNull());
    EXPECT_EQ(Forms(), nullptr);

    // The rejected object must not have taken the slot, because the first accepted registry stays
    // and later ones are ignored.
    auto* registry = new FakeForms();
    AppSocket()->RegisterForms(registry);
    EXPECT_EQ(Forms(), static_cast<IkvForms*>(registry));
}

TEST_F(ServiceAccessors, RegisterFormsTwiceKeepsTheFirstRegistry) {
    auto* first = new FakeForms();
    auto* second = new FakeForms();
    AppSocket()->RegisterForms(first);
    AppSocket()->RegisterForms(second);
    EXPECT_EQ(Forms(), static_cast<IkvForms*>(first));
    delete second; // ignored by the socket: still the caller's
}

TEST_F(ServiceAccessors, RegisterFormsWithNilDoesNothing) {
    AppSocket()->RegisterForms(nullptr);
    EXPECT_EQ(Forms(), nullptr);
}

TEST_F(ServiceAccessors, FormsSysIsTheRegistryCastAndRaisesWhenNotSupported) {
    AppSocket()->RegisterForms(new FakeForms());
    EXPECT_THROW(FormsSys(), EIntfCastError);
    // Needed before the second registration: the first registry would otherwise be kept and
    // FormsSys would raise again.
    ClearServiceGlobals();
    auto* registry = new FakeFormsWithSys();
    AppSocket()->RegisterForms(registry);
    EXPECT_EQ(FormsSys(), static_cast<IkvFormsSys*>(registry));
}

TEST_F(ServiceAccessors, ClearServiceGlobalsReleasesInTheSpecifiedOrder) {
    std::vector<std::string> log;
    g_log = &log;
    SetApp(std::make_shared<FakeApp>());
    SetDB(std::make_shared<FakeDB>());
    SetTools(std::make_shared<FakeTools>());
    // Forms is installed last but expected first in the log, so the release order is fixed and
    // does not follow the order of installation.
    AppSocket()->RegisterForms(new FakeForms());
    ClearServiceGlobals();
    // Detached before the local vector ends, because TearDown clears the globals once more.
    g_log = nullptr;
    EXPECT_EQ(log, (std::vector<std::string>{"forms", "app", "db", "tools"}));
    // Clearing again is harmless.
    ClearServiceGlobals();
    EXPECT_EQ(Forms(), nullptr);
}

TEST_F(ServiceAccessors, SecondInterfaceCastRaisesThePlatformInterfaceCastError) {
    SetApp(std::make_shared<FakeApp>());
    EXPECT_THROW(AppSys(), EIntfCastError);
    EXPECT_EQ(MessageOf([] { AppSys(); }), "Interface not supported");
    // Replaces the application that failed the cast. App and AppSys must then serve two views of
    // this one object.
    SetApp(std::make_shared<FakeAppWithSys>());
    ASSERT_NE(AppSys(), nullptr);
    EXPECT_EQ(AppSys()->Login(TkvAppInitParams{QStringLiteral("x"), {}, false, 0}), 0);
    EXPECT_EQ(App()->GetUserID(), QStringLiteral("U1"));
}

TEST_F(ServiceAccessors, AsDSOfNilIsNilWhenSilentAndRaisesOtherwise) {
    EXPECT_EQ(AsDS(nullptr, true), nullptr);
    EXPECT_EQ(MessageOf([] { AsDS(nullptr, false); }), "Unsupported IkvDS typecast.");
    EXPECT_EQ(AsDEO(nullptr, true), nullptr);
    EXPECT_EQ(MessageOf([] { AsDEO(nullptr, false); }), "Unsupported IkvDEO typecast.");
    QObject* none = nullptr;
    EXPECT_EQ(AsDS(none, true), nullptr);
}

TEST_F(ServiceAccessors, AsDSOfAForeignObjectRaisesUnlessSilent) {
    QObject foreign;
    EXPECT_EQ(AsDS(&foreign, true), nullptr);
    EXPECT_EQ(MessageOf([&] { AsDS(&foreign, false); }), "Unsupported IkvDS typecast.");
    // Leaving out the second argument means not silent, so this call raises just as an explicit
    // false does.
    EXPECT_EQ(MessageOf([&] { AsDEO(&foreign); }), "Unsupported IkvDEO typecast.");
    // A link without its companion is foreign too.
    FakeDataSet empty;
    EXPECT_EQ(AsDS(&empty, true), nullptr);
    EXPECT_THROW(AsDS(&empty), kv::Exception);
}

TEST_F(ServiceAccessors, AsDSAndAsDEOReturnTheLinksCompanion) {
    FakeExtension ext;
    FakeDataSet ds;
    ds.ds = &ext;
    // Hides the concrete type, so the cast has to find the link at run time from a plain QObject
    // pointer.
    QObject* asObject = &ds;
    EXPECT_EQ(AsDS(asObject), static_cast<IkvDS*>(&ext));
    EXPECT_EQ(AsDS(asObject)->GetSQL(), QStringLiteral("SELECT 1"));
    EXPECT_EQ(AsDEO(asObject), static_cast<IkvDEO*>(&ext));
    EXPECT_EQ(AsDEO(&ds), static_cast<IkvDEO*>(&ext));
}

TEST_F(ServiceAccessors, AsDEORaisesWhenTheCompanionHasNoExtensionView) {
    FakeDSOnly ext;
    FakeDataSet ds;
    ds.ds = &ext;
    EXPECT_EQ(AsDS(&ds), static_cast<IkvDS*>(&ext));
    // The companion exists but has no IkvDEO view. AsDS still succeeds on the same dataset, so a
    // good IkvDS cast does not promise a good IkvDEO cast.
    EXPECT_EQ(AsDEO(&ds, true), nullptr);
    EXPECT_EQ(MessageOf([&] { AsDEO(&ds, false); }), "Unsupported IkvDEO typecast.");
}

TEST_F(ServiceAccessors, MainFormIntfCastsTheMainForm) {
    EXPECT_EQ(MainFormIntf(), nullptr);
    QObject plain;
    SetMainForm(&plain);
    // A main form of the wrong kind raises, while no main form at all gives null.
    EXPECT_THROW(MainFormIntf(), EIntfCastError);
    {
        // The inner scope destroys the form without unsetting it, so the stored reference has to
        // notice the destruction by itself.
        FakeMainForm main;
        SetMainForm(&main);
        ASSERT_NE(MainFormIntf(), nullptr);
        EXPECT_EQ(MainFormIntf()->GetMainFormOptions(), 3);
    }
    // A destroyed main form is no main form.
    EXPECT_EQ(GetMainForm(), nullptr);
    EXPECT_EQ(MainFormIntf(), nullptr);
}

TEST(kvCoreInterfaces, SupportsAndIntfCast) {
    FakeExtension ext;
    IkvDS* ds = &ext;
    EXPECT_EQ(Supports<IkvDEO>(ds), static_cast<IkvDEO*>(&ext));
    // Supports answers null for a missing interface where IntfCast raises. For a null source both
    // give null, so a null result of IntfCast means there was no object.
    EXPECT_EQ(Supports<IkvSQL>(ds), nullptr);
    EXPECT_EQ(Supports<IkvSQL>(static_cast<IkvDS*>(nullptr)), nullptr);
    EXPECT_EQ(IntfCast<IkvDEO>(ds), static_cast<IkvDEO*>(&ext));
    EXPECT_THROW(IntfCast<IkvSQL>(ds), EIntfCastError);
    EXPECT_EQ(IntfCast<IkvSQL>(static_cast<IkvDS*>(nullptr)), nullptr);
    EXPECT_STREQ(IkvDS::IID, "{45A0535F-979D-495B-9A69-17B25695359B}");
}

namespace {

// Counts the requests that reach one connection. The expectations hold the values the pool must
// pass on: no SQL text, not editable, client side.
struct CountingFactory : kvtest::NullIkvDSFactory {
    int datasets = 0;
    kvdata::DataSet* CreateDataSet(const QString& SQL, bool Editable, bool ClientSide) override {
        EXPECT_TRUE(SQL.isEmpty());
        EXPECT_FALSE(Editable);
        EXPECT_TRUE(ClientSide);
        ++datasets;
        return nullptr;
    }
};

// Stands for the main connection and also makes the factories. It keeps a reference to each one,
// so the tests can still read the counters and use counts after the pool is gone.
struct PoolDB : kvtest::NullIkvDB {
    int mainDataSets = 0;
    std::vector<std::shared_ptr<CountingFactory>> factories;
    kvdata::DataSet* CreateDataSet(const QString& SQL, bool Editable, bool ClientSide) override {
        EXPECT_TRUE(SQL.isEmpty());
        EXPECT_FALSE(Editable);
        EXPECT_TRUE(ClientSide);
        ++mainDataSets;
        return nullptr;
    }
    std::shared_ptr<IkvDSFactory> CreateConnectionFactory(const QString& ConnectionID) override {
        // Raises before anything is stored, so a failed connection leaves the list of factories
        // unchanged.
        if (ConnectionID == QLatin1String("bad")) throw kv::Exception(QStringLiteral("Unknown connection"));
        factories.push_back(std::make_shared<CountingFactory>());
        return factories.back();
    }
};

} // namespace

TEST_F(ServiceAccessors, FactoryPoolCreatesOneFactoryPerConnection) {
    auto db = std::make_shared<PoolDB>();
    SetDB(db);
    {
        TkvDSFactoryPool pool;
        // An empty connection ID goes to the main database itself and adds no entry to the pool.
        pool.CreateDataSet(QString());
        EXPECT_EQ(db->mainDataSets, 1);
        EXPECT_EQ(pool.Count(), 0);
        pool.CreateDataSet(QStringLiteral("C1"));
        // IDs are compared without regard to case, so "c1" reuses the factory of "C1". Three calls
        // thus give two factories, with two datasets on the first and one on the second.
        pool.CreateDataSet(QStringLiteral("c1"));
        pool.CreateDataSet(QStringLiteral("C2"));
        ASSERT_EQ(db->factories.size(), 2u);
        EXPECT_EQ(db->factories[0]->datasets, 2);
        EXPECT_EQ(db->factories[1]->datasets, 1);
        EXPECT_EQ(pool.Count(), 2);
        EXPECT_EQ(pool.ConnectionID(1), QStringLiteral("C2"));
        EXPECT_THROW(pool.CreateDataSet(QStringLiteral("bad")), kv::Exception);
        // The connection that raised must not leave an empty entry behind.
        EXPECT_EQ(pool.Count(), 2);
        EXPECT_EQ(db->factories[0].use_count(), 2); // the pool holds a reference
    }
    EXPECT_EQ(db->factories[0].use_count(), 1); // released with the pool
}

// ------------------------------------------------------------------ TkvDSAbstractData

#include "platform/data/DataSet.h"
#include "platform/data/VectorRowProvider.h"

namespace {

std::shared_ptr<kvdata::VectorRowProvider> TwoPeople() {
    auto p = std::make_shared<kvdata::VectorRowProvider>();
    p->columns = {kvdata::makeColumn("ID", "int", 0, "Person", true),
                  kvdata::makeColumn("Name", "varchar", 30, "Person")};
    p->rows = {{1, QStringLiteral("Anna")}, {2, QStringLiteral("Bert")}};
    return p;
}

// A framework dataset: a platform dataset that links to its extension.
struct LinkedDataSet : kvdata::DataSet, IkvDataSetLink {
    // Both views sit on one companion, and GetFactory stays null until a test sets the pointer.
    struct Ext : kvtest::NullIkvDS, kvtest::NullIkvDEO {
        IkvDSFactory* factory = nullptr;
        IkvDSFactory* GetFactory() override { return factory; }
    } ext;
    IkvDS* GetDS() override { return &ext; }
};

} // namespace

TEST(kvCoreInterfaces, AbstractDataOverADataSet) {
    kvdata::DataSet ds;
    ds.setProvider(TwoPeople());
    TkvDSAbstractData data(&ds);
    EXPECT_TRUE(data.IsEmpty()); // closed
    ds.open();
    EXPECT_FALSE(data.IsEmpty());
    // Field names match in any case: "name" finds the column "Name", and "NAME" reads its value
    // below.
    EXPECT_TRUE(data.FieldExists(QStringLiteral("name")));
    EXPECT_FALSE(data.FieldExists(QStringLiteral("Nope")));
    EXPECT_EQ(data.GetFieldValue(QStringLiteral("NAME")), QVariant(QStringLiteral("Anna")));
    // The wrapper reads the dataset's current row at the time of the call, so moving the dataset
    // changes ID from 1 to 2 without a new wrapper.
    ds.next();
    EXPECT_EQ(data.GetFieldValue(QStringLiteral("ID")).toInt(), 2);
    // Reading an unknown field raises, so a caller in doubt asks FieldExists first.
    EXPECT_THROW(data.GetFieldValue(QStringLiteral("Nope")), kv::Exception);
    // A foreign dataset has no factory to give.
    EXPECT_EQ(MessageOf([&] { data.GetFactory(); }), "Unsupported IkvDEO typecast.");
}

TEST(kvCoreInterfaces, AbstractDataOfAnEmptyOpenDataSetIsEmpty) {
    kvdata::DataSet ds;
    auto p = TwoPeople();
    p->rows.clear();
    ds.setProvider(p);
    ds.open();
    TkvDSAbstractData data(&ds);
    EXPECT_TRUE(data.IsEmpty());
    // A wrapper around no dataset answers both questions without raising: it is empty and has no
    // fields.
    TkvDSAbstractData none(nullptr);
    EXPECT_TRUE(none.IsEmpty());
    EXPECT_FALSE(none.FieldExists(QStringLiteral("ID")));
}

TEST(kvCoreInterfaces, CastsOfAFrameworkDataSetAndItsFactory) {
    kvtest::NullIkvDSFactory factory;
    LinkedDataSet ds;
    ds.ext.factory = &factory;
    // The base pointer hides the link, as it would for code that knows just the platform dataset.
    kvdata::DataSet* plain = &ds;
    EXPECT_EQ(AsDS(plain), static_cast<IkvDS*>(&ds.ext));
    EXPECT_EQ(AsDEO(plain), static_cast<IkvDEO*>(&ds.ext));
    TkvDSAbstractData data(plain);
    EXPECT_EQ(data.GetFactory(), static_cast<IkvDSFactory*>(&factory));
    kvdata::DataSet foreign;
    EXPECT_EQ(AsDS(&foreign, true), nullptr);
}
