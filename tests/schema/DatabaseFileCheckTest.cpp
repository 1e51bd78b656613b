// An existing database file is only read: whatever is wrong with it is reported
// and the file stays byte for byte as it was.
#include "schema/EmbeddedDatabase.h"
#include "schema/SchemaError.h"
#include "schema/SchemaVersion.h"
#include <gtest/gtest.h>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <sqlite3.h>

using namespace schema;

namespace {

// An unreadable or absent file gives an empty array, the same value an empty file gives, so the
// comparisons below tell contents apart but not an empty file from one that is gone.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// WriteOnly truncates, so an existing file is replaced whole, which the damaged case relies on
// when it writes its bytes back. The local QFile closes at the end of the function, so the bytes
// are on disk before anyone reads them. A failed ASSERT leaves only this helper; the calling test
// runs on with its failure recorded.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A raw SQLite file; with `ours` it has the engine's catalogue table and _Versions.
void makeSqlite(const QString& path, bool ours, const char* core = kCoreVersion,
                const char* app = kAppVersion) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    // SQLite writes nothing to a new file until the first change, so this table and row are what
    // turn it into a real database and not one of zero length.
    std::string sql = "CREATE TABLE Other (x INTEGER); INSERT INTO Other VALUES (1);";
    // The two versions are pasted into the SQL as they are, so they must not contain a single
    // quote.
    if (ours)
        sql += std::string("CREATE TABLE __kv_objects (id INTEGER PRIMARY KEY, name TEXT);"
                           "CREATE TABLE _Versions (verID TEXT, verValue TEXT);"
                           "INSERT INTO _Versions VALUES ('CORE','") +
               core + "'),('KTPA','" + app + "');";
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

// Checks through ensureEmbeddedDatabase, as the program does at start; returns the message.
QString refusal(const QString& path) {
    // The "file:" prefix makes the connection name exactly this file. An accepted file gives an
    // empty result, which then fails the check for the expected message part, as none of those
    // parts is empty. An exception other than SchemaError is not caught here and fails the test.
    sqlclient::ConnectParams params;
    params.host = QStringLiteral("file:") + path;
    try {
        ensureEmbeddedDatabase(params, QStringLiteral("pw"));
    } catch (const SchemaError& e) {
        return e.message();
    }
    return {};
}

} // namespace

// GoogleTest builds a new fixture for each test, so each one starts with its own empty directory,
// which QTemporaryDir removes afterwards. path() only names a file in it and creates nothing.
class DatabaseFileCheck : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("x.sqlite")); }
};

TEST_F(DatabaseFileCheck, ForeignOrDamagedFilesAreRefusedAndLeftUntouched) {
    struct Case {
        const char* what;
        std::function<void(const QString&)> make;
        const char* messagePart;
    };
    const QVector<Case> cases = {
        {"text file", [](const QString& p) { writeFile(p, "Host=embedded\r\nDatabase=x\r\n"); },
         "no SQLite database"},
        {"empty file", [](const QString& p) { writeFile(p, QByteArray()); }, "no SQLite database"},
        {"other SQLite database", [](const QString& p) { makeSqlite(p, false); }, "not made by this program"},
        {"damaged database",
         [](const QString& p) {
             // The damage starts from a file that would otherwise count as the program's own. The
             // first 100 bytes are SQLite's header, so the file still looks like a database and
             // has to be refused for its contents, not as "no SQLite database".
             makeSqlite(p, true);
             QByteArray bytes = readAll(p);
             for (qsizetype i = 100; i < bytes.size(); ++i) // keep the header, spoil every page
                 bytes[i] = char(0xA5);
             writeFile(p, bytes);
         },
         "damaged"},
        {"older schema", [](const QString& p) { makeSqlite(p, true, "0237", kAppVersion); }, "CORE 0237"},
        {"newer program version", [](const QString& p) { makeSqlite(p, true, kCoreVersion, "0200"); },
         "no migration"},
    };
    for (const Case& c : cases) {
        // The cases share one path. Without the removal makeSqlite would open the previous case's
        // file and its CREATE TABLE would fail. In the first round there is nothing to remove, and
        // the false result is ignored.
        QFile::remove(path());
        c.make(path());
        // The bytes are taken after the file is made and before it is checked, so a difference
        // later can only come from the check.
        const QByteArray before = readAll(path());
        const QString message = refusal(path());
        EXPECT_TRUE(message.contains(QLatin1String(c.messagePart)))
            << c.what << ": " << message.toStdString();
        // The message has to name the file as well as the reason, so a user can tell which file is
        // meant.
        EXPECT_TRUE(message.contains(path())) << c.what;
        EXPECT_EQ(readAll(path()), before) << c.what;
        // SQLite keeps its rollback journal under this name while it writes; one left here would
        // mean that the check had begun a change.
        EXPECT_FALSE(QFile::exists(path() + QStringLiteral("-journal"))) << c.what;
    }
}

TEST_F(DatabaseFileCheck, DatabaseOfThisVersionPasses) {
    // The core version is written out here and not taken from kCoreVersion, so this test also pins
    // the number that is accepted.
    makeSqlite(path(), true, "0238", kAppVersion);
    const QByteArray before = readAll(path());
    EXPECT_NO_THROW(checkDatabaseFile(path()));
    EXPECT_EQ(readAll(path()), before);
}

TEST(DatabasePath, ResolvesLikeTheEmbeddedConnection) {
    sqlclient::ConnectParams p;
    p.host = QStringLiteral("embedded");
    p.database = QStringLiteral("Didizivuraz_demo");
    EXPECT_EQ(embeddedDatabasePath(p), QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                                           QStringLiteral("/Veltrano/Didizivuraz/Didizivuraz_demo.sqlite"));
    // The database name set above stays in p, yet the result is the bare path after "file:", space
    // included: with a file host the database name has no say.
    p.host = QStringLiteral("file:/tmp/a b.sqlite");
    EXPECT_EQ(embeddedDatabasePath(p), QStringLiteral("/tmp/a b.sqlite"));
    // A memory database and a server name both resolve to an empty path, which tells the caller
    // that there is no file to look at.
    p.host = QStringLiteral(":memory:");
    EXPECT_TRUE(embeddedDatabasePath(p).isEmpty());
    p.host = QStringLiteral("sqlserver01");
    EXPECT_TRUE(embeddedDatabasePath(p).isEmpty());
}
