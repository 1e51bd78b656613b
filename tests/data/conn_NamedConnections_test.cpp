// Named connections: connection types, stored credentials, final connection
// texts and the factories made for them.
#include "core/util/kvScramble.h"
#include "core/util/kvSqlLiterals.h"
#include "core/util/kvTypes.h"
#include "data/db/kvImpl_DBConnections.h"
#include "tests/data/meta_SeededDatabase.h"

#include <gtest/gtest.h>

using namespace kv;
using namespace kvtest;

namespace {

// Follows a named connection from its row in _Connections to a connected factory. The type gives a
// kind, which picks the factory, and a dialect. The stored text gets its login and password
// placeholders filled, then its macros expanded, and goes to the factory's Connect. The fixture
// adds rows to a seeded main database and supplies the factory maker: a real factory for kind 2, a
// recorder for other kinds.
TEST(ConnTypes, KindAndDialectOfEachType) {
    struct Case {
        const char* type;
        quint8 kind;
        quint8 dialect;
    };
    // Unknown types fall back to kind 0 with dialect 1. The text is compared as it stands, so " 2"
    // with its leading space is not type 2.
    const Case cases[] = {{"1", 1, 0}, {"12", 1, 1}, {"13", 1, 2}, {"14", 1, 3},
                          {"2", 2, 1}, {"3", 0, 1},  {"", 0, 1},   {" 2", 0, 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(ConnectionTypeToKind(QString::fromLatin1(c.type)), c.kind) << c.type;
        EXPECT_EQ(ConnectionTypeToDialect(QString::fromLatin1(c.type)), c.dialect) << c.type;
    }
}

TEST(ConnCredentials, ScrambledTextComesBackAndDamagedTextRaises) {
    EXPECT_EQ(UnscrambleCredential(ScrambleToHex(QStringLiteral("päss wörd")), QStringLiteral("C")),
              QStringLiteral("päss wörd"));
    // Text scrambled with another start value is still well-formed hex, so the damage has to be
    // noticed from the content.
    ScrambleKey other;
    other.start = 0x1234;
    // Three kinds of damage: an odd number of digits, characters that are not hex, and the wrong
    // key. Each must raise, or a garbled login would be sent to a server.
    const QString damaged[] = {QStringLiteral("ABC"), QStringLiteral("ZZ11"),
                               ScrambleToHex(QStringLiteral("password"), other)};
    for (const QString& text : damaged)
        EXPECT_THROW(UnscrambleCredential(text, QStringLiteral("C")), Exception) << text.toStdString();
}

// An ADO factory stand-in that records what it was told.
class RecordingFactory : public NullIkvDSFactory {
public:
    void SetDialect(quint8 Dialect) override { dialect = Dialect; }
    void Connect(const QString& ConnectionString) override { connected = ConnectionString; }
    // No quint8 can be -1, so a dialect that was never set cannot be mistaken for dialect 0.
    int dialect = -1;
    QString connected;
};

class ConnNamed : public ::testing::Test {
protected:
    void SetUp() override {
        main = db.Connect();
        connections = std::make_unique<TkvNamedConnections>(
            main.get(),
            [this](quint8 kind) -> std::shared_ptr<IkvDSFactory> {
                if (kind == 2) return CreateMSFactory();
                // A null result stands for a missing ADO back end, which CreateConnectionFactory
                // has to report as an exception.
                if (!adoAvailable) return nullptr;
                // The test keeps a reference of its own to read the recorder later. It stays null
                // until an ADO factory is asked for.
                ado = std::make_shared<RecordingFactory>();
                return ado;
            },
            [this] { return main.get(); });
    }
    void addConnection(const char* id, const char* code, const char* type, const QString& text,
                       const QString& login = QString(), const QString& pass = QString(), int valid = 1) {
        // The first arg call fills %1 to %6 in one pass. The second fills the lowest number still
        // left, which is %7 only as long as the values contain no such marks themselves.
        const QString sql =
            QStringLiteral("INSERT INTO _Connections (conID, conCode, conType, conConnection, conLogin, "
                           "conPass, conValid) "
                           "VALUES (%1, %2, %3, %4, %5, %6, %7)")
                .arg(VarToQuotedSQL(QString::fromLatin1(id)), VarToQuotedSQL(QString::fromLatin1(code)),
                     VarToQuotedSQL(QString::fromLatin1(type)), VarToQuotedSQL(text), VarToQuotedSQL(login),
                     VarToQuotedSQL(pass))
                .arg(valid);
        // A failure here leaves only this helper, and the calling test runs on.
        ASSERT_TRUE(main->ExecSQL(sql, true, true));
    }
    // Returns the message so that a test can compare it. The fixed text at the end tells a call
    // that raised nothing from one that raised an empty message.
    QString raisedBy(const char* id) {
        try {
            connections->CreateConnectionFactory(QString::fromLatin1(id));
        } catch (const Exception& e) {
            return QString::fromUtf8(e.what());
        }
        return QStringLiteral("(nothing raised)");
    }

    // Members are destroyed in reverse order, so connections, which holds a raw pointer to main,
    // goes before main, and main before db.
    SeededDatabase db;
    std::shared_ptr<TkvDSFactory> main;
    std::unique_ptr<TkvNamedConnections> connections;
    bool adoAvailable = true;
    std::shared_ptr<RecordingFactory> ado;
};

TEST_F(ConnNamed, PlaceholdersTakeStoredOrMainCredentialsThenMacrosExpand) {
    // Placeholders match in either case, as #login# shows. This row has credentials of its own,
    // and its password keeps its semicolon because it is put in without quoting.
    addConnection("C1", "OWN", "2", QStringLiteral("Login=#login#;Pswd=#PASS#;Year=#YEAR#"),
                  ScrambleToHex(QStringLiteral("reporter")), ScrambleToHex(QStringLiteral("r3p;pw")));
    // No stored credentials, so those of the main connection are used. The outer spaces are
    // trimmed.
    addConnection("C2", "MAIN", "2", QStringLiteral("  Login=#LOGIN#;Pswd=#PASS#  "));
    QString s;
    ASSERT_TRUE(connections->GetConnectionStringByID(QStringLiteral("C1"), s));
    EXPECT_EQ(s, QStringLiteral("Login=reporter;Pswd=r3p;pw;Year=2026"));
    ASSERT_TRUE(connections->GetConnectionStringByCode(QStringLiteral("MAIN"), s));
    EXPECT_EQ(s, QStringLiteral("Login=sa;Pswd=secret-pw"));
}

TEST_F(ConnNamed, ByCodeFindsOnlyValidRowsWithAText) {
    addConnection("C1", "OLD", "2", QStringLiteral("x"), QString(), QString(), 0);
    // A text of spaces alone counts as no text.
    addConnection("C2", "EMPTY", "2", QStringLiteral("   "));
    QString s;
    EXPECT_FALSE(connections->GetConnectionStringByCode(QStringLiteral("OLD"), s));
    EXPECT_FALSE(connections->GetConnectionStringByCode(QStringLiteral("EMPTY"), s));
    // The quote has to stay part of the searched value. If it ended the literal, the OR would
    // match every row.
    EXPECT_FALSE(connections->GetConnectionStringByCode(QStringLiteral("NONE' OR ''='"), s));
    EXPECT_TRUE(
        connections->GetConnectionStringByID(QStringLiteral("C1"), s)); // by id validity is not tested
}

TEST_F(ConnNamed, SqlServerTypeGivesAConnectedFactory) {
    // Declared before the factory, so the folder is removed only after the factory on its file is
    // gone.
    QTemporaryDir other;
    addConnection("C1", "SECOND", "2",
                  QStringLiteral("Database=Second\r\nHost=file:%1\r\nLogin=#LOGIN#\r\nPswd=#PASS#")
                      .arg(other.filePath(QStringLiteral("second.sqlite"))));
    std::shared_ptr<IkvDSFactory> f = connections->CreateConnectionFactory(QStringLiteral("C1"));
    ASSERT_TRUE(f && f->GetConnected());
    EXPECT_EQ(f->GetDatabaseName(), QStringLiteral("Second"));
    EXPECT_EQ(f->QueryInteger(QStringLiteral("SELECT 7")), 7);
}

TEST_F(ConnNamed, AdoTypesSetTheirDialectBeforeConnecting) {
    addConnection("C1", "ORA", "13", QStringLiteral("DSN=plant"));
    std::shared_ptr<IkvDSFactory> f = connections->CreateConnectionFactory(QStringLiteral("C1"));
    // Type 13 means kind 1 with dialect 2, so the recorder must come back. Its text has no
    // placeholders and arrives unchanged.
    ASSERT_EQ(f, ado);
    EXPECT_EQ(ado->dialect, 2);
    EXPECT_EQ(ado->connected, QStringLiteral("DSN=plant"));
}

TEST_F(ConnNamed, BadConnectionsRaiseAndLeaveTheMainConnectionAlone) {
    addConnection("C1", "ODD", "3", QStringLiteral("x"));
    addConnection("C2", "BLANK", "2", QString());
    addConnection("C3", "LOST", "2", QStringLiteral("Database=X\r\nHost=file:/proc/no/such/place.sqlite"));
    addConnection("C4", "BROKEN", "12", QStringLiteral("DSN=x;PWD=#PASS#"), QStringLiteral("4142"),
                  QStringLiteral("not hex"));
    addConnection("C5", "ODBC", "12", QStringLiteral("DSN=x"));

    // Type 3 maps to kind 0, for which no factory is made.
    EXPECT_EQ(raisedBy("C1"), QStringLiteral("Connection ODD uses unsupported DB type."));
    EXPECT_EQ(raisedBy("C2"), QStringLiteral("Blank connection string \"BLANK\"."));
    // Without a row there is no code to name either, so the quotes in the message stay empty.
    EXPECT_EQ(raisedBy("NO-ROW"), QStringLiteral("Blank connection string \"\"."));
    EXPECT_NE(raisedBy("C3"), QStringLiteral("(nothing raised)"));
    EXPECT_TRUE(raisedBy("C4").contains(QStringLiteral("BROKEN")));
    EXPECT_EQ(ado, nullptr); // a damaged credential never reaches a factory
    // Switched off only now, because the other rows must fail for reasons of their own.
    adoAvailable = false;
    EXPECT_TRUE(raisedBy("C5").contains(QStringLiteral("not available")));

    EXPECT_TRUE(main->GetConnected());
    // Five rows were added above. Counting them also shows that the main connection still answers
    // after the failures.
    EXPECT_EQ(main->QueryInteger(QStringLiteral("SELECT COUNT(*) FROM _Connections")), 5);
}

} // namespace
