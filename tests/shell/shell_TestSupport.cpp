/*
 * Prepares the ground for the shell tests: services over temporary folders, database files, a
 * DB.ini, a logged-in program and simulated clicks. EnsureServices comes first, because the
 * services must start with the environment already pointing at the temporary home. FreshDatabase
 * builds one seeded file per process and hands out copies, and the demo-plant and login helpers
 * build on such a copy. CountRows and ExecSqlite open the file directly through SQLite, so a test
 * can check or change the data without the program's own data layer. Prompts swaps the program's
 * prompter for its lifetime.
 */
#include "shell_TestSupport.h"

#include "core/interfaces/kvCore_InterfacesSys.h"
#include "platform/sqlfactory/ConnectionFactory.h"
#include "schema/DemoPlant.h"
#include "schema/EmbeddedDatabase.h"
#include "shell/kvMain.h"
#include "shell/kvStartup.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QWidget>
#include <sqlite3.h>

namespace shelltest {

namespace {
// Null until EnsureServices has run, which makes it the mark of the first call. It points to a
// static object there, so the folder lasts until the process ends.
QTemporaryDir* g_home = nullptr;
// Path of the seeded database, empty until FreshDatabase has built it.
QString g_seeded;

// The engine's collation of text columns, so that plain SQLite can read the tables.
int CompareIgnoringCase(void*, int ALen1, const void* A1, int ALen2, const void* A2) {
    return QString::fromUtf8(static_cast<const char*>(A1), ALen1)
        .compare(QString::fromUtf8(static_cast<const char*>(A2), ALen2), Qt::CaseInsensitive);
}

// A collation belongs to one connection, so it is registered at each opening; without it SQLite
// rejects statements that need KV_CI. The caller closes the handle.
sqlite3* OpenPlain(const QString& ADatabase) {
    sqlite3* db = nullptr;
    sqlite3_open(ADatabase.toUtf8().constData(), &db);
    sqlite3_create_collation(db, "KV_CI", SQLITE_UTF8, nullptr, CompareIgnoringCase);
    return db;
}
} // namespace

void EnsureServices() {
    if (g_home) return;
    static QTemporaryDir home;
    g_home = &home;
    // The variables are set before InstallServices, so that nothing the services look up there
    // leads to the real user's folders.
    qputenv("XDG_CONFIG_HOME", (g_home->path() + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_DATA_HOME", (g_home->path() + QStringLiteral("/data")).toUtf8());
    qputenv("KV_ADMIN_PASSWORD", kAdminPassword.toUtf8());
    // The channel of running instances lives in the runtime folder: each test program has its own,
    // so that test programs running side by side do not hand over to one another.
    const QString runtime = home.path() + QStringLiteral("/runtime");
    QDir().mkpath(runtime);
    // The XDG rules want the runtime folder open to its owner alone, and Qt warns about wider
    // permissions.
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());
    kv::InstallServices();
}

QString FreshDatabase(const QString& ADir) {
    EnsureServices();
    if (g_seeded.isEmpty()) {
        // Made once with the schema and the seed as an embedded database is; later tests copy it.
        g_seeded = g_home->path() + QStringLiteral("/seeded.sqlite");
        sqlclient::ConnectParams params;
        params.host = QStringLiteral("file:") + g_seeded;
        params.database = QStringLiteral("Didizivuraz");
        // Uses the same password that the tests later type, so the administrator login works on
        // each copy.
        schema::ensureEmbeddedDatabase(params, kAdminPassword);
    }
    const QString path = ADir + QStringLiteral("/Didizivuraz.sqlite");
    // QFile::copy refuses to overwrite, so a file left by an earlier call in the same folder has
    // to go first.
    QFile::remove(path);
    QFile::copy(g_seeded, path);
    // A copy takes over the permissions of its source; this makes sure the owner can write to it.
    QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return path;
}

QString FreshDemoPlantDatabase(const QString& ADir) {
    const QString db = FreshDatabase(ADir);
    sqlclient::ConnectParams params;
    params.host = QStringLiteral("file:") + db;
    auto conn = sqlclient::createConnection(params);
    if (!conn->isOpen()) conn->open(params);
    schema::generateDemoPlant(*conn, schema::DemoPlantSize::tiny(), 3);
    // Closed before the path is returned, so the program opens a file that no other connection
    // holds.
    conn->close();
    return db;
}

QString LoginToFreshDemoPlant(const QString& ADir, int ALanguage) {
    EnsureServices();
    kv::SetUpApplicationObject();
    const QString db = FreshDemoPlantDatabase(ADir);
    ConnectTo(db);
    // Login returns 0 on success. A failure here is only visible as an empty path, which the
    // caller has to check, whereas AdminOnFreshDatabase records a test failure itself.
    return kv::AppSys()->Login({QStringLiteral("admin"), kAdminPassword, false, ALanguage}) == 0 ? db
                                                                                                 : QString();
}

QString WriteDbIni(const QString& ADir, const QString& AHost, const QString& AExtra) {
    const QString path = ADir + QStringLiteral("/DB.ini");
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    // AExtra is appended last and so lands in section DB1. It has to bring its own line ends, as
    // in "Pswd=not hexadecimal\n".
    f.write((QStringLiteral("[DB]\nCount=1\nDefault=1\nLastAsDefault=0\n[DB1]\nHost=") + AHost +
             QStringLiteral("\nAlias=Test plant\n") + AExtra)
                .toUtf8());
    return path;
}

void ConnectTo(const QString& ADatabase) {
    kv::DBSys()->Connect(QStringLiteral("Host=file:") + ADatabase +
                         QStringLiteral("\r\nDatabase=Didizivuraz\r\n"));
}

QString AdminOnFreshDatabase(const QString& ADir) {
    EnsureServices();
    const QString db = FreshDatabase(ADir);
    ConnectTo(db);
    EXPECT_EQ(kv::AppSys()->Login({QStringLiteral("admin"), kAdminPassword, false, 0}), 0);
    return db;
}

std::unique_ptr<kv::TfrmDidizivurazMain> ShowMainWindow() {
    auto main = std::make_unique<kv::TfrmDidizivurazMain>();
    main->StartNotice = [](const QStringList&) { return true; };
    // Registered before Initialize, so that code running during initialisation can already find
    // the main form. The caller owns the window; the global only refers to it.
    kv::SetMainForm(main.get());
    EXPECT_TRUE(main->Initialize());
    main->resize(1100, 720);
    main->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(main.get()));
    return main;
}

// APath needs at least one name, and a single name just opens that menu. A failed ASSERT leaves
// this function only, so the caller goes on running.
void ClickMenuPath(QMenuBar* ABar, const QStringList& APath) {
    auto find = [](const QList<QAction*>& AActions, const QString& AName) -> QAction* {
        for (QAction* a : AActions)
            if (a->objectName() == AName) return a;
        return nullptr;
    };
    QAction* top = find(ABar->actions(), APath.first());
    ASSERT_NE(top, nullptr) << APath.first().toStdString();
    QTest::mouseClick(ABar, Qt::LeftButton, {}, ABar->actionGeometry(top).center());
    QMenu* menu = top->menu();
    ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, 2000));
    for (qsizetype i = 1; i < APath.size(); ++i) {
        QAction* entry = find(menu->actions(), APath[i]);
        ASSERT_NE(entry, nullptr) << APath[i].toStdString();
        ASSERT_TRUE(entry->isVisible() && entry->isEnabled()) << APath[i].toStdString();
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
        // The last entry is the command itself; the code after this line expects a submenu.
        if (i + 1 == APath.size()) break;
        menu = entry->menu();
        ASSERT_NE(menu, nullptr) << APath[i].toStdString();
        ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, 2000));
    }
    QTest::qWait(20);
}

void Screenshot(QWidget* AWidget, const QString& AName) {
    const QString dir = QStringLiteral(KV_BUILD_DIR) + QStringLiteral("/screenshots");
    QDir().mkpath(dir);
    AWidget->grab().save(dir + QLatin1Char('/') + AName + QStringLiteral(".png"));
}

void ResizeWindow(QWidget* AWindow, int AWidth, int AHeight) {
    if (!AWindow) return;
    // Only windows of the MDI area are restored; any other widget is resized as it is.
    if (qobject_cast<QMdiSubWindow*>(AWindow) && AWindow->isMaximized()) AWindow->showNormal();
    AWindow->resize(AWidth, AHeight);
}

int CountRows(const QString& ADatabase, const QString& ATable) {
    sqlite3* db = OpenPlain(ADatabase);
    // Stays -1 when the query fails, for instance on a missing table, so an error cannot pass for
    // an empty table.
    int n = -1;
    {
        sqlite3_stmt* st = nullptr;
        const QByteArray sql = ("SELECT COUNT(*) FROM " + ATable).toUtf8();
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            n = sqlite3_column_int(st, 0);
        // SQLite does not close a connection that still has an open statement, so this comes
        // before sqlite3_close. A null statement is accepted.
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return n;
}

void ExecSqlite(const QString& ADatabase, const QString& ASql) {
    sqlite3* db = OpenPlain(ADatabase);
    char* error = nullptr;
    // A setup statement that fails would leave the test checking a fixture it never made.
    if (sqlite3_exec(db, ASql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK)
        ADD_FAILURE() << (error ? error : "failed") << ": " << ASql.toStdString();
    sqlite3_free(error);
    sqlite3_close(db);
}

Prompts::Prompts() {
    // The handler keeps the address of this object, and the former prompter is stored for the
    // destructor. Nested instances must therefore end in reverse order.
    m_previous = kv::SetPrompter([this](const kv::TkvPrompt& APrompt) {
        texts << APrompt.Text;
        // The chosen answer applies only to prompts that offer Yes; the others get OK, even while
        // answer is No.
        return APrompt.Buttons.Contains(kv::mbYes) ? answer : int(kv::mrOk);
    });
}

Prompts::~Prompts() {
    kv::SetPrompter(std::move(m_previous));
}

} // namespace shelltest
