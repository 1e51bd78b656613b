// The tiny demo plant and the database's own duties on it: the ancestor closure
// of the trees whatever statement writes EI2EI, the node log, the documents'
// group statuses, and the same plant from the same seed.
#include "EmbeddedTestSupport.h"
#include <QSet>

using namespace schematest;

namespace {

// The closure the tree implies: (position, ancestor position, depth of the ancestor).
QSet<QString> expectedClosure(sqlclient::Connection& conn) {
    QHash<QString, QString> parent;
    for (const auto& r :
         rows(conn,
              QStringLiteral("SELECT e2eID, e2eParent_e2eID FROM EI2EI WHERE e2e_esuID IN (45001,46001)")))
        parent.insert(r[0].toString(), r[1].isNull() ? QString() : r[1].toString());
    QSet<QString> closure;
    for (auto it = parent.cbegin(); it != parent.cend(); ++it) {
        QStringList chain;
        for (QString p = it.value(); !p.isEmpty(); p = parent.value(p))
            chain.prepend(p);
        for (int depth = 0; depth < chain.size(); ++depth)
            closure.insert(it.key() + u'>' + chain[depth] + u'@' + QString::number(depth + 1));
    }
    return closure;
}

QSet<QString> actualClosure(sqlclient::Connection& conn) {
    QSet<QString> closure;
    for (const auto& r :
         rows(conn, QStringLiteral("SELECT eref_e2eID, erefTop_e2eID, erefTopLevelId FROM EntityReferences")))
        closure.insert(r[0].toString() + u'>' + r[1].toString() + u'@' + QString::number(r[2].toInt()));
    return closure;
}

QString positionOf(sqlclient::Connection& conn, const QString& code) {
    return scalar(conn, QStringLiteral("SELECT e2eID FROM EI2EI INNER JOIN CatItemRole ON cirId=e2e_eitID"
                                       " WHERE e2e_esuID=45001 AND cirCode='%1'")
                            .arg(code))
        .toString();
}

} // namespace

TEST(DemoPlant, EntityReferencesFollowEveryWriteOfTheTree) {
    auto conn = createMemoryDatabase();
    const schema::DemoPlantStats stats = schema::generateDemoPlant(*conn, schema::DemoPlantSize::tiny(), 7);
    EXPECT_EQ(stats.nodes, schema::DemoPlantSize::tiny().nodes());
    // 2 lines x 2 machines x 2 components: machines have 1 ancestor, components 2; people 1.
    EXPECT_EQ(actualClosure(*conn).size(), 2 * 2 * 1 + 2 * 2 * 2 * 2 + 2 * 3);
    EXPECT_EQ(actualClosure(*conn), expectedClosure(*conn));
    EXPECT_EQ(
        scalar(*conn, QStringLiteral("SELECT COUNT(*) FROM EntityReferences WHERE eref_e2eID=erefTop_e2eID"))
            .toInt(),
        0);

    // Move machine 2 of line 1 (with its components) under line 2, through T-SQL.
    conn->execute(
        QStringLiteral("UPDATE EI2EI SET e2eParent_e2eID='%1', e2eParent_eitID=(SELECT e2e_eitID FROM EI2EI"
                       " WHERE e2eID='%1') WHERE e2eID='%2'")
            .arg(positionOf(*conn, QStringLiteral("L002")), positionOf(*conn, QStringLiteral("L001-M002"))));
    EXPECT_EQ(actualClosure(*conn), expectedClosure(*conn));
    // Make a machine a top position, then put it below one of its own components: refused.
    conn->execute(QStringLiteral("UPDATE EI2EI SET e2eParent_e2eID=NULL WHERE e2eID='%1'")
                      .arg(positionOf(*conn, QStringLiteral("L001-M001"))));
    EXPECT_EQ(actualClosure(*conn), expectedClosure(*conn));
    EXPECT_THROW(conn->execute(QStringLiteral("UPDATE EI2EI SET e2eParent_e2eID='%1' WHERE e2eID='%2'")
                                   .arg(positionOf(*conn, QStringLiteral("L001-M001-C01")),
                                        positionOf(*conn, QStringLiteral("L001-M001")))),
                 kvp::Exception);
    // Insert a new component and delete another.
    conn->execute(
        QStringLiteral(
            "INSERT INTO EI2EI (e2eID, e2e_eitID, e2eParent_eitID, e2eParent_e2eID, e2e_esuID, e2eFrom, "
            "e2eTo)"
            " VALUES (REPLACE(NEWID(),'-',''), 'AAAABBBBCCCCDDDDEEEEFFFF00001111', NULL, '%1', 45001,"
            " '2003-01-01', '2100-01-01')")
            .arg(positionOf(*conn, QStringLiteral("L002-M001-C02"))));
    conn->execute(QStringLiteral("DELETE FROM EI2EI WHERE e2eID='%1'")
                      .arg(positionOf(*conn, QStringLiteral("L002-M002-C01"))));
    EXPECT_EQ(actualClosure(*conn), expectedClosure(*conn));
}

TEST(DemoPlant, EveryDocumentOpensWithItsGroupStatusAndNodeChangesAreLogged) {
    auto conn = createMemoryDatabase();
    const schema::DemoPlantStats stats = schema::generateDemoPlant(*conn, schema::DemoPlantSize::tiny(), 7);
    EXPECT_EQ(stats.documents, 40);
    EXPECT_EQ(
        scalar(*conn, QStringLiteral(
                          "SELECT COUNT(*) FROM Transactions T INNER JOIN TranStatusExt ON tseId=T.tr_tseId"
                          " INNER JOIN EntityItem ON eitID=T.trId AND eit_entID=470"))
            .toInt(),
        40);
    conn->execute(
        QStringLiteral(
            "INSERT INTO Transactions (trId, tr_ttId, tr_tsitId, tr_tsetId) VALUES ('%1', 301010, 0, 7)")
            .arg(QStringLiteral("0123456789ABCDEF0123456789ABCDEF")));
    EXPECT_EQ(
        scalar(*conn,
               QStringLiteral("SELECT tse_tsetId FROM TranStatusExt INNER JOIN Transactions ON tseId=tr_tseId"
                              " WHERE trId='0123456789ABCDEF0123456789ABCDEF'"))
            .toInt(),
        7);
    EXPECT_EQ(scalar(*conn, QStringLiteral("SELECT COUNT(DISTINCT tr_tseId) FROM Transactions")).toInt(), 41);

    EXPECT_EQ(scalar(*conn, QStringLiteral("SELECT COUNT(*) FROM CatItemRoleLog WHERE cirlType='I'")).toInt(),
              stats.nodes);
    conn->execute(QStringLiteral("UPDATE CatItemRole SET cirUserCode='X1' WHERE cirCode='L001-M001'"));
    conn->execute(QStringLiteral("DELETE FROM CatItemRole WHERE cirCode='L001-M001-C01'"));
    const auto log =
        rows(*conn, QStringLiteral("SELECT cirlType, cirlCode, cirlApprovedWhen FROM CatItemRoleLog"
                                   " WHERE cirlType<>'I' ORDER BY cirlType DESC"));
    ASSERT_EQ(log.size(), 2);
    EXPECT_EQ(log[0][0].toString() + log[0][1].toString(), QStringLiteral("UL001-M001"));
    EXPECT_EQ(log[1][0].toString() + log[1][1].toString(), QStringLiteral("DL001-M001-C01"));
    EXPECT_TRUE(log[0][2].isNull());
    // The generated plant itself waits for no approval; the two later changes do.
    EXPECT_EQ(
        scalar(*conn, QStringLiteral("SELECT COUNT(*) FROM CatItemRoleLog WHERE cirlApprovedWhen IS NULL"))
            .toInt(),
        2);
}

TEST(DemoPlant, SameSeedGivesTheSamePlant) {
    auto a = createMemoryDatabase();
    auto b = createMemoryDatabase();
    auto c = createMemoryDatabase();
    schema::generateDemoPlant(*a, schema::DemoPlantSize::tiny(), 11);
    schema::generateDemoPlant(*b, schema::DemoPlantSize::tiny(), 11);
    schema::generateDemoPlant(*c, schema::DemoPlantSize::tiny(), 12);
    const QString sql =
        QStringLiteral("SELECT trId, tr_ttId, tr_cirId, trADate, trADocNo FROM Transactions ORDER BY trId");
    EXPECT_EQ(rows(*a, sql), rows(*b, sql));
    EXPECT_NE(rows(*a, sql), rows(*c, sql));
}
