// The tiny demo plant and the database's own duties on it: the ancestor closure
// of the trees whatever statement writes EI2EI, the node log, the documents'
// group statuses, the same plant from the same seed, and what the catalogue holds beside its items.
#include "EmbeddedTestSupport.h"
#include <QSet>
#include <span>

using namespace schematest;

namespace {

// The closure the tree implies: (position, ancestor position, depth of the ancestor).
QSet<QString> expectedClosure(sqlclient::Connection& conn) {
    // Maps each position to its parent position, with an empty string for a top position. It works
    // from EI2EI alone, so it is an independent answer to compare with the table that the database
    // maintains itself.
    QHash<QString, QString> parent;
    for (const auto& r :
         rows(conn, QStringLiteral(
                        "SELECT e2eID, e2eParent_e2eID FROM EI2EI WHERE e2e_esuID IN (45001,45002,46001)")))
        parent.insert(r[0].toString(), r[1].isNull() ? QString() : r[1].toString());
    QSet<QString> closure;
    for (auto it = parent.cbegin(); it != parent.cend(); ++it) {
        // Walks up from the parent to the top and prepends, so the topmost ancestor comes first.
        // Depth therefore counts down from the top, not up from the position: for component C
        // under machine M under line L the chain is [L, M], giving "C>L@1" and "C>M@2". The walk
        // ends at an empty parent, or at one not in the map, and needs trees without cycles.
        QStringList chain;
        for (QString p = it.value(); !p.isEmpty(); p = parent.value(p))
            chain.prepend(p);
        for (int depth = 0; depth < chain.size(); ++depth)
            closure.insert(it.key() + u'>' + chain[depth] + u'@' + QString::number(depth + 1));
    }
    return closure;
}

// Writes the stored rows in the same "position>ancestor@depth" form that expectedClosure builds,
// so the two sets compare directly and a mismatch prints readable entries. It reads the table
// without a filter, so rows belonging to other structures than the three above would show up as
// extra.
QSet<QString> actualClosure(sqlclient::Connection& conn) {
    QSet<QString> closure;
    for (const auto& r :
         rows(conn, QStringLiteral("SELECT eref_e2eID, erefTop_e2eID, erefTopLevelId FROM EntityReferences")))
        closure.insert(r[0].toString() + u'>' + r[1].toString() + u'@' + QString::number(r[2].toInt()));
    return closure;
}

// Turns a node's code into its position in tree 45001. The filter matters because the same node
// can be placed in another tree as well, where it has a different position. The code is pasted
// into the statement unquoted, so it must not contain a single quote.
QString positionOf(sqlclient::Connection& conn, const QString& code) {
    return scalar(conn, QStringLiteral("SELECT e2eID FROM EI2EI INNER JOIN CatItemRole ON cirId=e2e_eitID"
                                       " WHERE e2e_esuID=45001 AND cirCode='%1'")
                            .arg(code))
        .toString();
}

// A count the plant must show: what is counted, the statement counting it, the count.
struct Count {
    const char* what;
    QString sql;
    int expected;
};

// Uses EXPECT, so one wrong count does not hide the others, and each failure carries its own
// description. A null or absent result reads as 0.
void expectCounts(sqlclient::Connection& conn, std::span<const Count> counts) {
    for (const Count& c : counts)
        EXPECT_EQ(scalar(conn, c.sql).toInt(), c.expected) << c.what;
}

} // namespace

// After each change to the tree the stored closure is compared with one worked out afresh from
// EI2EI. The changes build on each other, so their order matters: the machine has to be a top
// position before the attempt to put it under its own component.
TEST(DemoPlant, EntityReferencesFollowEveryWriteOfTheTree) {
    auto conn = createMemoryDatabase();
    const schema::DemoPlantStats stats = schema::generateDemoPlant(*conn, schema::DemoPlantSize::tiny(), 7);
    // The tiny size gives 2 lines, 4 machines and 8 components, 14 nodes in all. A machine's
    // second placement is another position of the same node and does not add to this.
    EXPECT_EQ(stats.nodes, schema::DemoPlantSize::tiny().nodes());
    // 2 lines x 2 machines x 2 components: machines have 1 ancestor, components 2; people 1; the
    // first machine of each line placed again in the maintenance areas: its 2 components 1 each.
    EXPECT_EQ(actualClosure(*conn).size(), 2 * 2 * 1 + 2 * 2 * 2 * 2 + 2 * 3 + 2 * 2);
    // The size above comes to 4 + 16 + 6 + 4 = 30 rows. The right number could still hide a wrong
    // ancestor or depth, so the contents are compared too.
    EXPECT_EQ(actualClosure(*conn), expectedClosure(*conn));
    // A position is not listed as its own ancestor; top positions have no rows at all as the lower
    // one.
    EXPECT_EQ(
        scalar(*conn, QStringLiteral("SELECT COUNT(*) FROM EntityReferences WHERE eref_e2eID=erefTop_e2eID"))
            .toInt(),
        0);

    // Move machine 2 of line 1 (with its components) under line 2, through T-SQL.
    conn->execute(
        QStringLiteral("UPDATE EI2EI SET e2eParent_e2eID='%1', e2eParent_eitID=(SELECT e2e_eitID FROM EI2EI"
                       " WHERE e2eID='%1') WHERE e2eID='%2'")
            .arg(positionOf(*conn, QStringLiteral("L002")), positionOf(*conn, QStringLiteral("L001-M002"))));
    // The move leaves the number of rows at 30, since the machine still has one ancestor and its
    // components two. Only comparing the entries shows whether the old line was replaced by the
    // new one throughout the moved branch.
    EXPECT_EQ(actualClosure(*conn), expectedClosure(*conn));
    // Make a machine a top position, then put it below one of its own components: refused.
    conn->execute(QStringLiteral("UPDATE EI2EI SET e2eParent_e2eID=NULL WHERE e2eID='%1'")
                      .arg(positionOf(*conn, QStringLiteral("L001-M001"))));
    // The machine now has no ancestors, and its components lose the line while the machine itself
    // rises from depth 2 to depth 1. Rows that stay must therefore be renumbered, not just thinned
    // out.
    EXPECT_EQ(actualClosure(*conn), expectedClosure(*conn));
    // Accepting this would close a loop in the tree. The refusal has to come from the database, as
    // the statement is plain SQL, and expectedClosure below would not end on a looped tree.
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
    // The new position hangs below a component, one level deeper than the generator goes here: its
    // ancestors are the line at 1, the machine at 2 and the component at 3. The deleted
    // component's rows must be gone as well.
    EXPECT_EQ(actualClosure(*conn), expectedClosure(*conn));
}

TEST(DemoPlant, EveryDocumentOpensWithItsGroupStatusAndNodeChangesAreLogged) {
    auto conn = createMemoryDatabase();
    const schema::DemoPlantStats stats = schema::generateDemoPlant(*conn, schema::DemoPlantSize::tiny(), 7);
    EXPECT_EQ(stats.documents, 40);
    // Counted before the insert below so that the new document's status can be recognised as an
    // additional one. Some documents share a status, so this is less than 40.
    const int groups =
        scalar(*conn, QStringLiteral("SELECT COUNT(DISTINCT tr_tseId) FROM Transactions")).toInt();
    // The inner joins drop a document that lacks its status row or its entity row of kind 470, so
    // 40 means that all have both.
    EXPECT_EQ(
        scalar(*conn, QStringLiteral(
                          "SELECT COUNT(*) FROM Transactions T INNER JOIN TranStatusExt ON tseId=T.tr_tseId"
                          " INNER JOIN EntityItem ON eitID=T.trId AND eit_entID=470"))
            .toInt(),
        40);
    // The insert names a status type, 7, but no group status. Creating the status row and linking
    // it to the document is left to the database.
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
    // One more distinct status shows that the document got a row of its own and did not join an
    // existing group.
    EXPECT_EQ(scalar(*conn, QStringLiteral("SELECT COUNT(DISTINCT tr_tseId) FROM Transactions")).toInt(),
              groups + 1);

    // Each node the generator inserted must have left exactly one entry of type I, 14 for this
    // size.
    EXPECT_EQ(scalar(*conn, QStringLiteral("SELECT COUNT(*) FROM CatItemRoleLog WHERE cirlType='I'")).toInt(),
              stats.nodes);
    conn->execute(QStringLiteral("UPDATE CatItemRole SET cirUserCode='X1' WHERE cirCode='L001-M001'"));
    conn->execute(QStringLiteral("DELETE FROM CatItemRole WHERE cirCode='L001-M001-C01'"));
    // Descending order puts U before D, so the positions in the result do not depend on times or
    // ids. The ASSERT below guards the indexing.
    const auto log =
        rows(*conn, QStringLiteral("SELECT cirlType, cirlCode, cirlApprovedWhen FROM CatItemRoleLog"
                                   " WHERE cirlType<>'I' ORDER BY cirlType DESC"));
    ASSERT_EQ(log.size(), 2);
    EXPECT_EQ(log[0][0].toString() + log[0][1].toString(), QStringLiteral("UL001-M001"));
    // The entry must carry the code itself, as the node it describes no longer exists.
    EXPECT_EQ(log[1][0].toString() + log[1][1].toString(), QStringLiteral("DL001-M001-C01"));
    EXPECT_TRUE(log[0][2].isNull());
    // The generated plant itself waits for no approval; the two later changes do.
    EXPECT_EQ(
        scalar(*conn, QStringLiteral("SELECT COUNT(*) FROM CatItemRoleLog WHERE cirlApprovedWhen IS NULL"))
            .toInt(),
        2);
}

TEST(DemoPlant, SameSeedGivesTheSamePlant) {
    // Three separate databases, so nothing carries over between the runs: the first two get the
    // same seed, the third another.
    auto a = createMemoryDatabase();
    auto b = createMemoryDatabase();
    auto c = createMemoryDatabase();
    schema::generateDemoPlant(*a, schema::DemoPlantSize::tiny(), 11);
    schema::generateDemoPlant(*b, schema::DemoPlantSize::tiny(), 11);
    schema::generateDemoPlant(*c, schema::DemoPlantSize::tiny(), 12);
    const QString sql =
        QStringLiteral("SELECT trId, tr_ttId, tr_cirId, trADate, trADocNo FROM Transactions ORDER BY trId");
    // The document ids are among the compared columns and also set the order, so they too must
    // follow from the seed and not from a random source.
    EXPECT_EQ(rows(*a, sql), rows(*b, sql));
    // Guards against a generator that ignores its seed, which would pass the comparison above.
    EXPECT_NE(rows(*a, sql), rows(*c, sql));
}

// A user of either language sees every row of the plant named: each text the plant adds in English
// it adds in Czech too, with the plant's words in Czech and the same shortcut.
TEST(DemoPlant, EveryTextIsThereInEnglishAndInCzech) {
    auto conn = createMemoryDatabase();
    // Lists the English texts (language 1033) that have no Czech partner (1029) for the same
    // object. COALESCE makes a null or empty Czech text count as absent.
    const QString missing = QStringLiteral(
        "SELECT E.lnt_obtID, E.lntObjectID, E.lntShortText FROM _LangText E WHERE E.lnt_lngID=1033 AND NOT "
        "EXISTS(SELECT 1 FROM _LangText C WHERE C.lnt_lngID=1029 AND C.lnt_obtID=E.lnt_obtID AND "
        "C.lntObjectID=E.lntObjectID AND COALESCE(C.lntShortText,'')<>'')");
    // Texts of the program's own rows that have no Czech yet are not the plant's.
    const auto before = rows(*conn, missing);
    schema::generateDemoPlant(*conn, schema::DemoPlantSize::tiny(), 11);
    // The list must be exactly what it was before the plant was made. An English text added
    // without its Czech one would appear as a new row.
    EXPECT_EQ(rows(*conn, missing), before);
    struct Case {
        const char* code;
        const char* czech;
    };
    // One line, one machine and one component, as the Czech wording is built differently at each
    // level. SCOPED_TRACE adds the code to a failure, since the comparison alone would not tell
    // which round it was.
    for (const Case& c : {Case{"L001", "Linka 1"}, Case{"L001-M002", "Stroj 2 linky 1"},
                          Case{"L001-M002-C01", "Komponenta 1 stroje L001-M002"}}) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(scalar(*conn, QStringLiteral("SELECT lntShortText FROM _LangText INNER JOIN CatItemRole ON "
                                               "cirId=lntObjectID WHERE lnt_obtID=112 AND lnt_lngID=1029 AND "
                                               "cirCode='%1'")
                                    .arg(QLatin1String(c.code)))
                      .toString(),
                  QString::fromUtf8(c.czech));
    }
}

TEST(DemoPlant, TasksCarryFrequenciesOfEveryTypeAssignmentsMeasuresAndTemplates) {
    // The test ends by running a routine, dbo.GenerOrders, so the routines are registered before
    // the database is opened.
    schema::registerRoutines();
    auto conn = createMemoryDatabase();
    const schema::DemoPlantStats stats = schema::generateDemoPlant(*conn, schema::DemoPlantSize::tiny(), 7);
    EXPECT_EQ(stats.nodes, 14); // the size's nodes: some components are tasks, none is added
    // Several counts belong together: 4 tasks exist, all 4 have both a default person and a
    // coordinator, and 2 of them make their own orders. Each of the four meter types, 3, 5, 6 and
    // 7, has a frequency with its meter set. A change to the generator usually moves more than one
    // of these numbers.
    const Count cases[] = {
        {"tasks of stand type 7",
         "SELECT COUNT(*) FROM CatItemRole INNER JOIN CatComponent ON ccId=cir_ccId"
         " WHERE cc_cistId=7",
         4},
        {"tasks making their orders", "SELECT COUNT(*) FROM CatItemRole WHERE cirAutoGen=1", 2},
        {"frequency types", "SELECT COUNT(DISTINCT cirfType) FROM CirFrequency", 7},
        {"meter frequencies with their meter",
         "SELECT COUNT(*) FROM CirFrequency WHERE cirfType IN (3,5,6,7)"
         " AND cirfMetricsReadings_cirId IS NOT NULL",
         4},
        {"tasks with a Whom and a coordinator",
         "SELECT COUNT(DISTINCT r2c_cirId) FROM Res2CatItemRole WHERE"
         " r2cDefault=1 AND r2c_cirId IN (SELECT r2c_cirId FROM"
         " Res2CatItemRole WHERE r2cCoordinator=1)",
         4},
        {"measure definitions", "SELECT COUNT(*) FROM TranMeasure", 4},
        {"meter readings", "SELECT COUNT(*) FROM Transactions WHERE trMetricsReading IS NOT NULL", 4},
        {"link kinds between documents",
         "SELECT COUNT(DISTINCT e2e_esuID) FROM EI2EI WHERE e2e_esuID BETWEEN"
         " 47001 AND 47010",
         9},
        {"documents sharing a group status",
         "SELECT COUNT(*) FROM Transactions T WHERE EXISTS (SELECT 1 FROM"
         " Transactions O WHERE O.tr_tseId=T.tr_tseId AND O.trId<>T.trId)",
         8},
        {"type rules with balance statuses",
         "SELECT COUNT(*) FROM TranTypeRule WHERE ttrBalCompleted_tsetId=7"
         " AND ttrBalIncompleted_tsetId=1",
         7},
        {"templates bound to tasks",
         "SELECT COUNT(*) FROM EI2EI E INNER JOIN DMSDocument D ON D.dmsdID=E.e2e_eitID"
         " INNER JOIN DMSDocGroup G ON G.dmsgID=D.dmsd_dmsgID WHERE E.e2e_esuID=1901"
         " AND G.dmsgType=1",
         2},
    };
    expectCounts(*conn, cases);
    // The tasks making their orders are due (never ordered, or long ago): one order each, once a day.
    const QString run = QStringLiteral("EXEC dbo.GenerOrders '%1', '2026-12-17 00:00:00.000'")
                            .arg(QLatin1String(schema::kAdminUserId));
    // The procedure answers with the number of orders it made: 2, matching the tasks with
    // cirAutoGen=1. The same call repeated for the same time must make none. The time is fixed in
    // the statement, so the result does not depend on the clock.
    EXPECT_EQ(scalar(*conn, run).toInt(), 2);
    EXPECT_EQ(scalar(*conn, run).toInt(), 0);
}

TEST(DemoPlant, TheCatalogueHasAlternativeGroupsGroupVisibilityAndDefaultProducers) {
    auto conn = createMemoryDatabase();
    schema::generateDemoPlant(*conn, schema::DemoPlantSize::tiny(), 7);
    // Every third of 20 items, starting with the first, gives 7 (items 1, 4, 7 up to 19), and
    // every second gives 10. The checks that expect 0 would also hold on an empty table, so each
    // needs the positive count beside it to mean something. Of the viewer's two group entries one
    // is visible, so both settings occur.
    const Count cases[] = {
        {"items with an alternative group (every third of 20)",
         "SELECT COUNT(DISTINCT c2c_catId) FROM Catg2Cat", 7},
        {"an alternative group that is the item's own",
         "SELECT COUNT(*) FROM Catg2Cat INNER JOIN CatalogueItem ON catId=c2c_catId WHERE "
         "c2c_catgId=cat_catgId",
         0},
        {"an alternative group that is no leaf group",
         "SELECT COUNT(*) FROM Catg2Cat WHERE EXISTS (SELECT * FROM CatGroup WHERE "
         "catgParent_catgId=c2c_catgId)",
         0},
        {"groups the demo viewer is told about",
         "SELECT COUNT(*) FROM Catg2Usg WHERE c2u_usgID='D0000000000000000000000000000001'", 2},
        {"of them shown to him",
         "SELECT COUNT(*) FROM Catg2Usg WHERE c2u_usgID='D0000000000000000000000000000001' AND c2uVisible=1",
         1},
        {"items with a default producer (every second of 20)",
         "SELECT COUNT(DISTINCT s2c_catId) FROM Sub2Cat WHERE s2c_s2ctId=1 AND s2cDefault=1", 10},
        {"items with more than one default producer",
         "SELECT COUNT(*) FROM (SELECT s2c_catId FROM Sub2Cat WHERE s2c_s2ctId=1 AND s2cDefault=1 GROUP BY "
         "s2c_catId HAVING COUNT(*)>1) X",
         0},
    };
    expectCounts(*conn, cases);
}

// Some people log in: each of their logins is a user account of its own, bound to one person.
TEST(DemoPlant, SomePeopleHaveLoginsOfTheirOwn) {
    auto conn = createMemoryDatabase();
    schema::generateDemoPlant(*conn, schema::DemoPlantSize::tiny(), 7);
    // The inner join to _UsersGroups loses a login that has no account, so reaching 3 again shows
    // that each login has one. Three people in two crews means that one crew has two of them.
    const Count cases[] = {
        {"people with a login", "SELECT COUNT(*) FROM Resources WHERE res_usgID IS NOT NULL AND res_rcId=2",
         3},
        {"other resources with a login",
         "SELECT COUNT(*) FROM Resources WHERE res_usgID IS NOT NULL AND res_rcId<>2", 0},
        {"logins that are users with a login name",
         "SELECT COUNT(*) FROM Resources INNER JOIN _UsersGroups ON usgID=res_usgID WHERE usgType=1 AND "
         "usgLoginName IS NOT NULL",
         3},
        {"logins bound to more than one resource",
         "SELECT COUNT(*) FROM (SELECT res_usgID FROM Resources WHERE res_usgID IS NOT NULL GROUP BY "
         "res_usgID HAVING COUNT(*)>1) X",
         0},
        {"crews whose people log in",
         "SELECT COUNT(DISTINCT e2eParent_eitID) FROM EI2EI INNER JOIN Resources "
         "ON resId=e2e_eitID WHERE e2e_esuID=46001 AND res_usgID IS NOT NULL",
         2},
    };
    expectCounts(*conn, cases);
}

// Task items: the catalogue's tasks, done by the plant's task nodes, each flagged as its kind says
// and never against the rules the task editor keeps; related tasks join tasks only.
TEST(DemoPlant, TaskItemsAreTheTasksOfTheTreeWithConsistentFlagsAndRelatedTasks) {
    auto conn = createMemoryDatabase();
    schema::generateDemoPlant(*conn, schema::DemoPlantSize::tiny(), 7);
    // A tail that starts at FROM and already has its WHERE, so it can follow a COUNT, be extended
    // with AND, or serve as a subquery after "SELECT catId". arg() replaces every %1 in a
    // statement but leaves the % in LIKE 'TSK%' alone, since no digit follows it.
    const char* const tasks = "FROM CatalogueItem WHERE cat_cistId=7";
    // Where two conditions are joined by <>, a row counts when exactly one of them holds, so a
    // single statement finds both a reading without a meter unit and a unit without a reading. The
    // stock flags are 0 or 1 and are added up: a sum of 1 is one stock kind, more than 1 is a
    // conflict. A relation counts as repeated only in the same direction, as the grouping takes
    // superior and inferior in order.
    const Count cases[] = {
        {"task items", QStringLiteral("SELECT COUNT(*) %1").arg(QLatin1String(tasks)),
         schema::DemoPlantSize::tiny().taskItems},
        {"spare parts beside them", QStringLiteral("SELECT COUNT(*) FROM CatalogueItem WHERE cat_cistId=1"),
         schema::DemoPlantSize::tiny().catalogueItems},
        {"tasks of another default component or without the task register, name, entity or group",
         QStringLiteral(
             "SELECT COUNT(*) %1 AND (catDefault_ccId<>4 OR cat_nrgId IS NULL OR cat_nrgId<>(SELECT "
             "nrgID FROM _NumReg WHERE nrgPrefix='TSK') OR catUserCode NOT LIKE 'TSK%' OR NOT EXISTS "
             "(SELECT * FROM _LangText WHERE lntObjectID=catId AND lnt_obtID=101) OR NOT EXISTS "
             "(SELECT * FROM EntityItem WHERE eitID=catId AND eit_entID=440) OR NOT EXISTS (SELECT "
             "* FROM CatGroup WHERE catgId=cat_catgId AND catg_cistId=7))")
             .arg(QLatin1String(tasks)),
         0},
        {"task nodes doing no task item",
         QStringLiteral(
             "SELECT COUNT(*) FROM CatItemRole WHERE cir_ccId=4 AND cir_catId NOT IN (SELECT catId "
             "%1)")
             .arg(QLatin1String(tasks)),
         0},
        {"other nodes doing a task item",
         QStringLiteral(
             "SELECT COUNT(*) FROM CatItemRole WHERE cir_ccId<>4 AND cir_catId IN (SELECT catId %1)")
             .arg(QLatin1String(tasks)),
         0},
        {"meter readings and measurements",
         QStringLiteral("SELECT COUNT(*) %1 AND (catIsMetricsReadings=1 OR "
                        "catIsMeasurement=1)")
             .arg(QLatin1String(tasks)),
         3},
        {"both at once",
         QStringLiteral("SELECT COUNT(*) %1 AND catIsMetricsReadings=1 AND catIsMeasurement=1")
             .arg(QLatin1String(tasks)),
         0},
        // The unit of a reading is one of the meter units (unit stand type 7), and only there.
        {"a reading without a meter unit or a unit without a reading",
         QStringLiteral("SELECT COUNT(*) %1 AND (catIsMetricsReadings=1 OR catIsMeasurement=1) <> "
                        "(catMetricsReadings_uomId IS NOT NULL AND EXISTS (SELECT * FROM Uom2UomStandType "
                        "WHERE uom2uomst_uomId=catMetricsReadings_uomId AND uom2uomst_uomstId=7))")
             .arg(QLatin1String(tasks)),
         0},
        {"stock tasks",
         QStringLiteral("SELECT COUNT(*) %1 AND catIsBalance+catIsStockReceive+catIsStockMove=1")
             .arg(QLatin1String(tasks)),
         3},
        {"more than one stock kind",
         QStringLiteral("SELECT COUNT(*) %1 AND catIsBalance+catIsStockReceive+catIsStockMove>1")
             .arg(QLatin1String(tasks)),
         0},
        {"failures that ask for a reason",
         QStringLiteral("SELECT COUNT(*) %1 AND catIsFailure=1 AND catIsReasonMandatory=1")
             .arg(QLatin1String(tasks)),
         1},
        {"related tasks", QStringLiteral("SELECT COUNT(*) FROM Cat2Cat"), 4},
        {"related tasks that are no tasks or the task itself",
         QStringLiteral("SELECT COUNT(*) FROM Cat2Cat WHERE cat2catSuperior_catId=cat2catInferior_catId OR "
                        "cat2catSuperior_catId NOT IN (SELECT catId %1) OR cat2catInferior_catId NOT IN "
                        "(SELECT catId %1)")
             .arg(QLatin1String(tasks)),
         0},
        {"a relation twice",
         QStringLiteral("SELECT COUNT(*) FROM (SELECT cat2catSuperior_catId FROM Cat2Cat GROUP BY "
                        "cat2catSuperior_catId, cat2catInferior_catId HAVING COUNT(*)>1) X"),
         0},
    };
    // The sizes come from DemoPlantSize and follow it when it changes, while the counts written as
    // numbers have to be adjusted by hand.
    expectCounts(*conn, cases);
}
