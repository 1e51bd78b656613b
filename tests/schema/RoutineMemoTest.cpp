// Paths and positions the routines keep on their connection: every write to the
// tree, on this connection or another, inside a transaction or rolled back, shows
// at the next call.
#include "schema/routines/RoutineMemo.h"
#include "EmbeddedTestSupport.h"
#include "platform/tsql/EmbeddedConnection.h"
#include "schema/routines/KeyedTexts.h"
#include "schema/routines/TextMemo.h"
#include <functional>
#include <limits>
#include <QTemporaryDir>

using namespace schematest;

namespace {

QString quoted(const QString& s) {
    return u'\'' + s + u'\'';
}

// The tree of the production line on one connection, asked as the lists ask.
struct Tree {
    sqlclient::Connection& conn;
    QString node(const QString& code) const {
        return scalar(conn,
                      QStringLiteral("SELECT cirId FROM CatItemRole WHERE cirCode=%1").arg(quoted(code)))
            .toString();
    }
    QString position(const QString& code) const {
        return scalar(conn, QStringLiteral("SELECT e2eID FROM EI2EI WHERE e2e_esuID=45001 AND e2e_eitID=%1")
                                .arg(quoted(node(code))))
            .toString();
    }
    QString path(const QString& code) const { // through the node's position today, short names
        return scalar(conn, QStringLiteral("SELECT dbo.GetCirPath(dbo.GetE2eFromCir(%1,GETDATE()),1033,1)")
                                .arg(quoted(node(code))))
            .toString();
    }
    QVariant positionOn(const QString& code, const char* day) const {
        return scalar(conn, QStringLiteral("SELECT dbo.GetE2eFromCir(%1,'%2')").arg(quoted(node(code)), day));
    }
    void move(const QString& code, const QString& parentCode) const {
        conn.execute(
            QStringLiteral("UPDATE EI2EI SET e2eParent_e2eID=%1, e2eParent_eitID=%2 WHERE e2eID=%3")
                .arg(quoted(position(parentCode)), quoted(node(parentCode)), quoted(position(code))));
    }
};

// The tiny demo plant in a database file: one connection writes it, another reads it.
struct TwoConnections {
    QTemporaryDir dir;
    tsql::EmbeddedConnection reader, writer;
    TwoConnections() {
        sqlclient::ConnectParams params;
        params.host = QStringLiteral("file:") + dir.filePath(QStringLiteral("plant.sqlite"));
        params.database = QStringLiteral("Didizivuraz");
        schema::ensureEmbeddedDatabase(params, kAdminPassword);
        writer.open(params);
        schema::generateDemoPlant(writer, schema::DemoPlantSize::tiny(), 7);
        reader.open(params);
    }
};

const QString kComponent = QStringLiteral("L001-M001-C02");
const QString kOwnPath = QStringLiteral("L001\\L001-M001\\L001-M001-C02");
const QString kMovedPath = QStringLiteral("L001\\L001-M002\\L001-M001-C02");

} // namespace

class RoutineMemo : public TinyPlant {};

TEST_F(RoutineMemo, PathsAndPositionsFollowWritesOnTheConnection) {
    const Tree tree{db()};
    EXPECT_EQ(tree.path(kComponent), kOwnPath);
    EXPECT_EQ(tree.path(kComponent), kOwnPath); // kept
    tree.move(kComponent, QStringLiteral("L001-M002"));
    EXPECT_EQ(tree.path(kComponent), kMovedPath);
    tree.move(kComponent, QStringLiteral("L001-M001"));
    EXPECT_EQ(tree.path(kComponent), kOwnPath);

    const QVariant position = tree.positionOn(kComponent, "2024-05-01");
    EXPECT_EQ(position.toString(), tree.position(kComponent));
    const QString end = scalar(db(), QStringLiteral("SELECT CONVERT(varchar(23), e2eTo, 121) FROM EI2EI "
                                                    "WHERE e2eID=%1")
                                         .arg(quoted(position.toString())))
                            .toString();
    const QString setEnd = QStringLiteral("UPDATE EI2EI SET e2eTo=%1 WHERE e2eID=%2");
    db().execute(setEnd.arg(quoted(QStringLiteral("2024-04-30")), quoted(position.toString())));
    EXPECT_TRUE(tree.positionOn(kComponent, "2024-05-01").isNull());
    db().execute(setEnd.arg(quoted(end), quoted(position.toString())));
    EXPECT_EQ(tree.positionOn(kComponent, "2024-05-01"), position);
}

TEST_F(RoutineMemo, NothingReadInsideATransactionOutlivesIt) {
    const Tree tree{db()};
    EXPECT_EQ(tree.path(kComponent), kOwnPath);
    db().execute(QStringLiteral("BEGIN TRANSACTION"));
    tree.move(kComponent, QStringLiteral("L001-M002"));
    EXPECT_EQ(tree.path(kComponent), kMovedPath);
    EXPECT_EQ(tree.path(kComponent), kMovedPath);
    db().execute(QStringLiteral("ROLLBACK TRANSACTION"));
    EXPECT_EQ(tree.path(kComponent), kOwnPath);
    // A whole list read inside a transaction, then the same after its rollback.
    const QString list =
        QStringLiteral("SELECT dbo.GetCirPath(e2eID,1033,1) FROM EI2EI WHERE e2e_esuID=45001 "
                       "AND e2e_eitID=%1")
            .arg(quoted(tree.node(kComponent)));
    db().execute(QStringLiteral("BEGIN TRANSACTION"));
    tree.move(kComponent, QStringLiteral("L001-M002"));
    EXPECT_EQ(scalar(db(), list).toString(), kMovedPath);
    db().execute(QStringLiteral("ROLLBACK TRANSACTION"));
    EXPECT_EQ(scalar(db(), list).toString(), kOwnPath);
}

TEST_F(RoutineMemo, WritesToOtherTablesKeepThePathsAndWritesToTheTreeDoNot) {
    const Tree tree{db()};
    sqlite3* handle = dynamic_cast<tsql::EmbeddedConnection&>(db()).handle();
    const auto keptPaths = [handle] { return schema::routines::routineMemo(handle).paths.size(); };
    EXPECT_EQ(tree.path(kComponent), kOwnPath);
    ASSERT_GT(keptPaths(), 0);
    // Documents saved, a temporary table filled: what the routines read stays as it was.
    db().execute(QStringLiteral("UPDATE Transactions SET trADocNo=trADocNo"));
    db().execute(
        QStringLiteral("CREATE TABLE #scratch (a int) INSERT INTO #scratch VALUES (1) DROP TABLE #scratch"));
    EXPECT_GT(keptPaths(), 0);
    EXPECT_EQ(tree.path(kComponent), kOwnPath);
    // A name of the tree changed on this connection shows at the next call.
    const QString rename =
        QStringLiteral("UPDATE _LangText SET lntShortcut=%1 WHERE lnt_obtID=112 AND lntShortcut=%2");
    db().execute(rename.arg(quoted(QStringLiteral("LX")), quoted(QStringLiteral("L001"))));
    EXPECT_EQ(tree.path(kComponent), QStringLiteral("LX\\L001-M001\\L001-M001-C02"));
    db().execute(rename.arg(quoted(QStringLiteral("L001")), quoted(QStringLiteral("LX"))));
    EXPECT_EQ(tree.path(kComponent), kOwnPath);
    // And so does a move after a write elsewhere.
    db().execute(QStringLiteral("UPDATE Transactions SET trADocNo=trADocNo"));
    tree.move(kComponent, QStringLiteral("L001-M002"));
    EXPECT_EQ(tree.path(kComponent), kMovedPath);
    tree.move(kComponent, QStringLiteral("L001-M001"));
    EXPECT_EQ(tree.path(kComponent), kOwnPath);
}

// The memo and @@IDENTITY both listen to the rows the connection writes.
TEST_F(RoutineMemo, IdentityValuesShowBesideTheMemo) {
    const Tree tree{db()};
    EXPECT_EQ(tree.path(kComponent), kOwnPath);
    db().execute(QStringLiteral(
        "CREATE TABLE IdLog (idlID int IDENTITY(1,1) NOT NULL PRIMARY KEY, idlText varchar(10))"));
    EXPECT_EQ(
        scalar(db(), QStringLiteral("INSERT INTO IdLog (idlText) VALUES ('a') INSERT INTO IdLog (idlText) "
                                    "VALUES ('b') SELECT @@IDENTITY"))
            .toInt(),
        2);
    tree.move(kComponent, QStringLiteral("L001-M002"));
    EXPECT_EQ(tree.path(kComponent), kMovedPath);
}

// The paths of a whole list as the structure's closure names them: every ancestor from the
// top, then the position's own item, short names (the codes where a name is missing).
QHash<QString, QString> closurePaths(sqlclient::Connection& conn) {
    const QString name = QStringLiteral("(SELECT ISNULL(NULLIF(lntShortcut,''),lntShortText) FROM _LangText "
                                        "WHERE lntObjectID=%1 AND lnt_obtID=112 AND lnt_lngID=1033)");
    QHash<QString, QStringList> parts;
    for (const auto& row : rows(conn, QStringLiteral("SELECT eref_e2eID, %1 FROM EntityReferences WHERE "
                                                     "eref_esuID=45001 ORDER BY eref_e2eID, erefTopLevelId")
                                          .arg(name.arg(QStringLiteral("erefTop_eitId")))))
        parts[row[0].toString()] << row[1].toString();
    QHash<QString, QString> paths;
    for (const auto& row :
         rows(conn,
              QStringLiteral("SELECT e2eID, %1 FROM EI2EI WHERE e2e_esuID=45001").arg(name.arg("e2e_eitID"))))
        paths.insert(row[0].toString(),
                     (parts.value(row[0].toString()) << row[1].toString()).join(QLatin1Char('\\')));
    return paths;
}

// A list reads its rows in any order: a position after its parent (whose path it builds on),
// before it, or alone. Every one shows the path its ancestors give, at every depth, and a name
// changed between two lists shows in the second, under the positions below it too.
TEST_F(RoutineMemo, ListPathsEqualTheAncestorsNamesInAnyOrder) {
    const Tree tree{db()};
    const QString list =
        QStringLiteral("SELECT e2eID, dbo.GetCirPath(e2eID,1033,1) FROM CatItemRole INNER JOIN "
                       "EI2EI ON e2e_eitID=cirId WHERE e2e_esuID=45001 ORDER BY cirCode %1");
    const auto listPaths = [&](const char* order) {
        QHash<QString, QString> paths;
        for (const auto& row : rows(db(), list.arg(QLatin1String(order))))
            paths.insert(row[0].toString(), row[1].toString());
        return paths;
    };
    const QHash<QString, QString> expected = closurePaths(db());
    ASSERT_GE(expected.size(), s_stats.nodes);
    for (const char* order : {"ASC", "DESC", "ASC"}) // top down, bottom up, then all kept
        EXPECT_EQ(listPaths(order), expected) << order;

    const struct {
        QString code, path;
    } depths[] = {
        {QStringLiteral("L002"), QStringLiteral("L002")},
        {QStringLiteral("L002-M001"), QStringLiteral("L002\\L002-M001")},
        {QStringLiteral("L002-M001-C01"), QStringLiteral("L002\\L002-M001\\L002-M001-C01")},
    };
    for (const auto& node : depths)
        EXPECT_EQ(listPaths("ASC").value(tree.position(node.code)), node.path) << qPrintable(node.code);

    const QString rename =
        QStringLiteral("UPDATE _LangText SET lntShortcut=%1 WHERE lnt_obtID=112 AND lntShortcut=%2");
    db().execute(rename.arg(quoted(QStringLiteral("MX")), quoted(QStringLiteral("L002-M001"))));
    const QHash<QString, QString> renamed = listPaths("DESC");
    db().execute(rename.arg(quoted(QStringLiteral("L002-M001")), quoted(QStringLiteral("MX"))));
    EXPECT_EQ(renamed.value(tree.position(QStringLiteral("L002-M001"))), QStringLiteral("L002\\MX"));
    EXPECT_EQ(renamed.value(tree.position(QStringLiteral("L002-M001-C01"))),
              QStringLiteral("L002\\MX\\L002-M001-C01"));
    const QString elsewhere = tree.position(QStringLiteral("L001-M001-C02"));
    EXPECT_EQ(renamed.value(elsewhere), expected.value(elsewhere));
    EXPECT_EQ(listPaths("ASC"), expected);
}

TEST(RoutineMemoFile, PathsFollowWritesOfAnotherConnection) {
    schema::registerRoutines();
    TwoConnections plant;
    tsql::EmbeddedConnection &reader = plant.reader, &writer = plant.writer;
    const Tree readerTree{reader}, writerTree{writer};
    EXPECT_EQ(readerTree.path(kComponent), kOwnPath);
    writerTree.move(kComponent, QStringLiteral("L001-M002"));
    EXPECT_EQ(readerTree.path(kComponent), kMovedPath);
    writer.execute(
        QStringLiteral("UPDATE _LangText SET lntShortcut='LX' WHERE lnt_obtID=112 AND lntShortcut='L001'"));
    EXPECT_EQ(readerTree.path(kComponent), QStringLiteral("LX\\L001-M002\\L001-M001-C02"));
}

TEST(TextMemo, KeepsTextsEmptyTextsAndNoneApart) {
    schema::routines::TextMemo memo;
    memo.insert(u"a", QStringLiteral("path"));
    memo.insert(u"b", QStringLiteral(""));
    memo.insert(u"c", QString());
    memo.insert(u"a", QStringLiteral("other")); // the first one stays
    EXPECT_EQ(memo.size(), 3);
    EXPECT_EQ(memo.find(u"a"), std::optional<QString>(QStringLiteral("path")));
    ASSERT_TRUE(memo.find(u"b").has_value());
    EXPECT_TRUE(memo.find(u"b")->isEmpty());
    EXPECT_FALSE(memo.find(u"b")->isNull());
    ASSERT_TRUE(memo.find(u"c").has_value());
    EXPECT_TRUE(memo.find(u"c")->isNull());
    EXPECT_FALSE(memo.find(u"d").has_value());
    for (int i = 0; i < 10000; ++i)
        memo.insert(QString::number(i), QString::number(i * 2));
    EXPECT_EQ(memo.find(u"9999"), std::optional<QString>(QStringLiteral("19998")));
    memo.clear();
    EXPECT_EQ(memo.size(), 0);
    EXPECT_FALSE(memo.find(u"a").has_value());
}

namespace {

// How many positions and names a connection reads by key before it reads them whole, for one
// scope.
class ReadWholeAfter {
public:
    explicit ReadWholeAfter(int after) : m_kept(schema::routines::readWholeAfter()) {
        schema::routines::readWholeAfter() = after;
    }
    ~ReadWholeAfter() { schema::routines::readWholeAfter() = m_kept; }

private:
    int m_kept;
};

constexpr int kNeverWhole = std::numeric_limits<int>::max();

// Every position of the production-line tree with its path in the form asked (1 short, 2 long).
QHash<QString, QString> structurePaths(sqlclient::Connection& conn, int form) {
    QHash<QString, QString> paths;
    for (const auto& row : rows(conn, QStringLiteral("SELECT e2eID, dbo.GetCirPath(e2eID,1033,%1) FROM EI2EI "
                                                     "WHERE e2e_esuID=45001 ORDER BY e2eID DESC")
                                          .arg(form)))
        paths.insert(row[0].toString(), row[1].toString());
    return paths;
}

// A row of a table the memo reads written as it was: what was kept is read afresh.
void forgetKept(sqlclient::Connection& conn) {
    conn.execute(QStringLiteral("UPDATE _LangText SET lntShortcut=lntShortcut WHERE lnt_obtID=112 AND "
                                "lntShortcut='L001'"));
}

} // namespace

// A list that names many positions reads their structure and names whole: its paths are those
// read position by position, in both forms, for an item whose name is missing (its code), whose
// shortcut is blank (its name) and whose key the tree holds in another case (found as before).
class WholeReads : public ::testing::Test {
protected:
    void SetUp() override {
        schema::registerRoutines();
        conn = createMemoryDatabase();
        schema::generateDemoPlant(*conn, schema::DemoPlantSize::tiny(), 7);
        tree = std::make_unique<Tree>(Tree{*conn});
    }
    std::unique_ptr<sqlclient::Connection> conn;
    std::unique_ptr<Tree> tree;
};

TEST_F(WholeReads, PathsEqualThoseReadByKey) {
    const QString nameless = tree->node(QStringLiteral("L002-M001-C01"));
    const QString blank = tree->node(QStringLiteral("L002-M001"));
    const QString otherCase = tree->position(QStringLiteral("L001-M002"));
    conn->execute(
        QStringLiteral("DELETE FROM _LangText WHERE lnt_obtID=112 AND lntObjectID=%1\n"
                       "UPDATE _LangText SET lntShortcut='  ' WHERE lnt_obtID=112 AND lntObjectID=%2\n"
                       "UPDATE EI2EI SET e2e_eitID=LOWER(e2e_eitID) WHERE e2eID=%3")
            .arg(quoted(nameless), quoted(blank), quoted(otherCase)));
    const QString blankName =
        scalar(*conn, QStringLiteral("SELECT lntShortText FROM _LangText WHERE lnt_obtID=112 AND "
                                     "lnt_lngID=1033 AND lntObjectID=%1")
                          .arg(quoted(blank)))
            .toString();
    ASSERT_FALSE(blankName.isEmpty());
    const struct {
        QString code, path; // short form
    } depths[] = {
        {QStringLiteral("L002"), QStringLiteral("L002")},
        {QStringLiteral("L002-M001"), QStringLiteral("L002\\") + blankName},
        {QStringLiteral("L002-M001-C01"),
         QStringLiteral("L002\\") + blankName + QStringLiteral("\\L002-M001-C01")},
        {QStringLiteral("L001-M002"), QStringLiteral("L001\\L001-M002")},
        {QStringLiteral("L001-M002-C01"), QStringLiteral("L001\\L001-M002\\L001-M002-C01")},
    };
    QHash<int, QHash<QString, QString>> byForm;
    for (const int form : {1, 2}) {
        QHash<QString, QString> byKey;
        {
            const ReadWholeAfter never(kNeverWhole);
            forgetKept(*conn);
            byKey = structurePaths(*conn, form);
        }
        ASSERT_GE(byKey.size(), 14);
        for (const int after : {0, 3}) { // whole at the first read, after a few by key
            const ReadWholeAfter whole(after);
            forgetKept(*conn);
            EXPECT_EQ(structurePaths(*conn, form), byKey) << "form " << form << ", whole after " << after;
            EXPECT_EQ(structurePaths(*conn, form), byKey) << "kept, form " << form;
        }
        if (form == 1) {
            for (const auto& node : depths)
                EXPECT_EQ(byKey.value(tree->position(node.code)), node.path) << qPrintable(node.code);
        }
        byForm.insert(form, byKey);
    }
    // Both forms asked in turn on one connection, from one structure read whole: each keeps its own.
    const ReadWholeAfter whole(0);
    forgetKept(*conn);
    for (int turn = 0; turn < 2; ++turn)
        for (const int form : {2, 1})
            EXPECT_EQ(structurePaths(*conn, form), byForm.value(form))
                << "form " << form << ", turn " << turn;
}

// What was read whole is read again after any write to the tree or its names, by this
// connection, by another one, or inside a transaction rolled back.
TEST(WholeReadsFile, FollowWritesOfEitherConnection) {
    schema::registerRoutines();
    const ReadWholeAfter whole(0);
    TwoConnections plant;
    tsql::EmbeddedConnection &reader = plant.reader, &writer = plant.writer;
    const Tree readerTree{reader}, writerTree{writer};
    const QString position = readerTree.position(kComponent);
    const auto listed = [&] { return structurePaths(reader, 1).value(position); };
    const QString rename =
        QStringLiteral("UPDATE _LangText SET lntShortcut=%1 WHERE lnt_obtID=112 AND lntShortcut=%2");
    const struct {
        const char* what;
        std::function<void()> write;
        QString path;
    } steps[] = {
        {"as read first", [] {}, kOwnPath},
        {"renamed by the other connection",
         [&] { writer.execute(rename.arg(quoted(QStringLiteral("LX")), quoted(QStringLiteral("L001")))); },
         QStringLiteral("LX\\L001-M001\\L001-M001-C02")},
        {"renamed back by this one",
         [&] { reader.execute(rename.arg(quoted(QStringLiteral("L001")), quoted(QStringLiteral("LX")))); },
         kOwnPath},
        {"moved by the other connection", [&] { writerTree.move(kComponent, QStringLiteral("L001-M002")); },
         kMovedPath},
        {"moved back by this one", [&] { readerTree.move(kComponent, QStringLiteral("L001-M001")); },
         kOwnPath},
        {"renamed in a transaction rolled back",
         [&] {
             reader.execute(QStringLiteral("BEGIN TRANSACTION"));
             reader.execute(rename.arg(quoted(QStringLiteral("LY")), quoted(QStringLiteral("L001"))));
             EXPECT_EQ(listed(), QStringLiteral("LY\\L001-M001\\L001-M001-C02"));
             reader.execute(QStringLiteral("ROLLBACK TRANSACTION"));
         },
         kOwnPath},
    };
    for (const auto& step : steps) {
        step.write();
        EXPECT_EQ(listed(), step.path) << step.what;
        EXPECT_EQ(listed(), step.path) << step.what << ", kept";
    }
}

TEST(KeyedTexts, KeepsRowsAsStoredByteForByte) {
    schema::routines::KeyedTexts rows;
    EXPECT_FALSE(rows.find(u"a").has_value());
    rows.add("a", QByteArrayView("item"), std::nullopt);
    rows.add("b", QByteArrayView(""), QByteArrayView("parent"));
    rows.add("a", QByteArrayView("other"), QByteArrayView("other")); // the first row stays
    rows.add("\xc5\xa1roub", QByteArrayView("\xc4\x8d"), std::nullopt);
    const QByteArray longText(5 << 20, 'x'); // longer than a block of rows: one of its own
    rows.add("long", QByteArrayView("L"), longText);
    for (int i = 0; i < 5000; ++i)
        rows.add(QByteArray::number(i), QByteArray::number(i * 2), std::nullopt);
    EXPECT_EQ(rows.size(), 5004);
    const struct {
        QString key;
        std::optional<QString> first, second; // nullopt: no row; a null QString: none
        int number;                           // of the row, in the order added (the repeated key none)
    } cases[] = {
        {QStringLiteral("a"), QStringLiteral("item"), QString(), 0},
        {QStringLiteral("b"), QStringLiteral(""), QStringLiteral("parent"), 1},
        {QStringLiteral("\u0161roub"), QStringLiteral("\u010d"), QString(), 2},
        {QStringLiteral("\u0160ROUB"), std::nullopt, std::nullopt,
         -1}, // another case: not this store's to match
        {QStringLiteral("A"), std::nullopt, std::nullopt, -1},
        {QStringLiteral("long"), QStringLiteral("L"), QString::fromLatin1(longText), 3},
        {QStringLiteral("4999"), QStringLiteral("9998"), QString(), 5003},
        {QStringLiteral("5000"), std::nullopt, std::nullopt, -1},
    };
    for (const auto& c : cases) {
        const auto row = rows.find(c.key);
        ASSERT_EQ(row.has_value(), c.first.has_value()) << qPrintable(c.key);
        const auto held = rows.findRow(c.key);
        EXPECT_EQ(held ? held->number : -1, c.number) << qPrintable(c.key);
        if (!row) continue;
        EXPECT_EQ(row->first, *c.first) << qPrintable(c.key);
        EXPECT_EQ(row->first.isNull(), c.first->isNull()) << qPrintable(c.key);
        EXPECT_EQ(row->second, *c.second) << qPrintable(c.key);
        EXPECT_EQ(row->second.isNull(), c.second->isNull()) << qPrintable(c.key);
    }
    rows.clear();
    EXPECT_EQ(rows.size(), 0);
    EXPECT_FALSE(rows.find(u"a").has_value());
}
