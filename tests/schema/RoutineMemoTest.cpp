// Paths and positions the routines keep on their connection: every write to the
// tree, on this connection or another, inside a transaction or rolled back, shows
// at the next call.
#include "schema/routines/RoutineMemo.h"
#include "EmbeddedTestSupport.h"
#include "platform/tsql/EmbeddedConnection.h"
#include "schema/routines/TextMemo.h"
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
    QTemporaryDir dir;
    sqlclient::ConnectParams params;
    params.host = QStringLiteral("file:") + dir.filePath(QStringLiteral("plant.sqlite"));
    params.database = QStringLiteral("Didizivuraz");
    schema::ensureEmbeddedDatabase(params, kAdminPassword);
    tsql::EmbeddedConnection reader, writer;
    writer.open(params);
    schema::generateDemoPlant(writer, schema::DemoPlantSize::tiny(), 7);
    reader.open(params);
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
