// A database file of an earlier schema revision is brought up to this program's in place, whole or
// not at all; the catalogue's user code is unique; the demo plant fills the newer tables.
#include "EmbeddedTestSupport.h"
#include "schema/NativeSql.h"
#include "schema/SchemaError.h"
#include "schema/SchemaVersion.h"
#include <QTemporaryDir>
#include <sqlite3.h>

using namespace schematest;

namespace {

// Puts a database made by this program back into the form of revision 1, as files made before
// the revision existed have it.
const char* const kRevisionOneForm =
    "DROP TABLE CatItemRoleRight\n"
    "ALTER TABLE CatalogueSource DROP COLUMN cat_cistId, catCode, catCode2, catName3, catMarkLabel,"
    " catDefault_ccId, catDefault_uomId, catDefaultQty, cat_catgId, cat_catlId, catNote, catCategory,"
    " catDimension, catTechParam1, catTechParam2, catTechParam3, catDrawingNumber, catPrice, catWeight\n"
    "DROP INDEX IX_CatalogueItemCatUserCode ON CatalogueItem\n"
    "CREATE INDEX IX_CatalogueItem_catUserCode ON CatalogueItem (catUserCode)\n"
    "ALTER TABLE U2U DROP COLUMN u2uFactor\n"
    "ALTER TABLE WorkType2Catg DROP COLUMN wt2catgDefault\n"
    "ALTER TABLE WorkTypeReason2Catg DROP COLUMN wor2catgValidFrom, wor2catgValidTo\n"
    "DROP INDEX IX_ResRate_rr_resId ON ResRate\n"
    "ALTER TABLE ResRate DROP COLUMN rrRate, rr_uomId, rrValidFrom, rrValidTo\n"
    "CREATE INDEX IX_ResRate_rr_resId ON ResRate (rr_resId)\n"
    "ALTER TABLE DMSDocVersion ALTER COLUMN dmsvCheckedInSign bit\n"
    "ALTER TABLE DMSDocVersion ALTER COLUMN dmsvCheckedOutSign bit\n"
    "DROP INDEX IX_Transactions_trVariant_cirId ON Transactions\n"
    "DROP INDEX IX_EI2EI_e2e_esuID_e2eParent_e2eID ON EI2EI\n"
    "DROP INDEX IX_EI2EI_e2e_esuID_e2e_eitID_e2eFrom_e2eTo_e2eID_parent ON EI2EI\n"
    "DROP INDEX IX_LangText_lnt_obtID_lnt_lngID_lntObjectID_names ON _LangText\n"
    "DROP INDEX IX_CatalogueItem_catIsMetricsReadings_catIsMeasurement_catId ON CatalogueItem\n"
    "DROP INDEX IX_CatItemRole_cir_catId_cirId ON CatItemRole\n"
    "CREATE INDEX IX_CatItemRole_cir_catId ON CatItemRole (cir_catId)\n"
    "DROP INDEX IX_LangText_lntObjectID_lnt_obtID_lnt_lngID_names ON _LangText\n"
    "DELETE FROM EntityStruct WHERE esuID=1901\n"
    "DELETE FROM _RightObjects WHERE rig_obtID=6 AND rigObjectID IN (SELECT actID FROM _Actions WHERE "
    "actExtInfo LIKE 'ADMN.%')\n"
    "DELETE FROM _RightObjects WHERE rigObjectID IN (SELECT frmID FROM _Forms WHERE frmName='frmRights')\n"
    "DELETE FROM _Forms WHERE frmName='frmRights'\n"
    "DELETE FROM _Versions WHERE verID='SCHM'\n";

// Gives each test its own file of revision 1 with demo rows in it. SetUp builds a current database
// and takes it back with kRevisionOneForm; a test then calls ensureMessage() to run the upgrade
// and open() to look at the result. GoogleTest makes a new fixture object for each test, so one
// test's changes to the file do not reach another.
class SchemaUpgrade : public ::testing::Test {
protected:
    void SetUp() override {
        schema::registerRoutines();
        params.host = QStringLiteral("file:") + dir.filePath(QStringLiteral("old.sqlite"));
        // The password is needed only here, where the file is made. A failed ASSERT in SetUp also
        // keeps the test body from running on a file that is not there.
        ASSERT_EQ(schema::ensureEmbeddedDatabase(params, kAdminPassword), schema::EnsureResult::Created);
        auto conn = open();
        // The plant is generated before the schema is taken back, because the generator fills
        // tables and columns that revision 1 does not have.
        schema::generateDemoPlant(*conn, schema::DemoPlantSize::tiny(), 5);
        conn->execute(QString::fromLatin1(kRevisionOneForm));
        // Taken before the upgrade as the number to compare with later. The script above changes
        // only indexes of CatalogueItem, so its rows are still complete here.
        items = scalar(*conn, QStringLiteral("SELECT COUNT(*) FROM CatalogueItem")).toInt();
    }

    // Opens a new connection on each call and hands it to the caller, whose scope decides when it
    // closes. Tests that change the file first do so in an inner block, so the upgrade does not
    // meet a second open connection.
    std::unique_ptr<sqlclient::Connection> open() {
        auto conn = std::make_unique<tsql::EmbeddedConnection>();
        if (!conn->isOpen()) conn->open(params);
        return conn;
    }

    // Runs the start-up check and turns its outcome into text: empty when it went through, else
    // the message of the SchemaError. The password is left out because the file exists. Exceptions
    // of other types are not caught and fail the test.
    QString ensureMessage() {
        try {
            schema::ensureEmbeddedDatabase(params, QString());
        } catch (const schema::SchemaError& e) {
            return e.message();
        }
        return {};
    }

    QTemporaryDir dir;
    sqlclient::ConnectParams params;
    // Number of catalogue items before the upgrade; set in SetUp.
    int items = 0;
};

// Gives an invalid QVariant when there is no SCHM row, which is how a file of revision 1 looks.
// Callers can so tell "no revision" from a revision of some value.
QVariant revisionOf(sqlclient::Connection& conn) {
    return scalar(conn, QStringLiteral("SELECT verValue FROM _Versions WHERE verID='SCHM'"));
}

} // namespace

TEST_F(SchemaUpgrade, AFileOfRevisionOneIsBroughtUpKeepingItsRows) {
    // Compared as std::string so that a failure prints the upgrade's own message.
    EXPECT_EQ(ensureMessage().toStdString(), std::string());
    auto conn = open();
    // verValue is text, so the program's revision number is converted for the comparison.
    EXPECT_EQ(revisionOf(*conn).toString(), QString::number(schema::kSchemaRevision));
    EXPECT_EQ(scalar(*conn, QStringLiteral("SELECT COUNT(*) FROM CatalogueItem")).toInt(), items);
    // The row was deleted by the revision 1 script, so it can only come from the upgrade. Exactly
    // 1 also rules out a second copy.
    EXPECT_EQ(scalar(*conn, QStringLiteral("SELECT COUNT(*) FROM EntityStruct WHERE esuID=1901")).toInt(), 1);
    // Every administration action and window is guarded again, each by one right.
    EXPECT_EQ(scalar(*conn, QStringLiteral(
                                "SELECT COUNT(*) FROM _Actions A INNER JOIN _RightObjects R ON "
                                "R.rigObjectID=A.actID AND R.rig_obtID=6 WHERE A.actExtInfo LIKE 'ADMN.%'"))
                  .toInt(),
              scalar(*conn, QStringLiteral("SELECT COUNT(*) FROM _Actions WHERE actExtInfo LIKE 'ADMN.%'"))
                  .toInt());
    // The script removed the form frmRights together with its right but left frmActions alone. A
    // sum of 2 therefore needs the restored window with its right, and no second right added to
    // the one that was kept.
    EXPECT_EQ(scalar(*conn, QStringLiteral("SELECT COUNT(*) FROM _Forms F INNER JOIN _RightObjects R ON "
                                           "R.rigObjectID=F.frmID AND R.rig_obtID=3 WHERE F.frmName IN "
                                           "('frmRights','frmActions')"))
                  .toInt(),
              2);
    // The new columns and table take rows; the new defaults apply.
    conn->execute(QStringLiteral(
        "INSERT INTO ResRate (rrId, rr_resId, rrRate) VALUES (9001, 'X', 12.5)\n"
        "INSERT INTO CatItemRoleRight (crr_cirId, crr_usgID, crrHidden) VALUES ('N', 'U', 1)\n"
        "INSERT INTO WorkType2Catg (wt2catgID, wt2catg_catgID, wt2catg_wrtID) VALUES ('A', 'G', 'W')\n"
        "UPDATE U2U SET u2uFactor=60\n"
        "INSERT INTO DMSDocVersion (dmsvID, dmsvCheckedOutSign) VALUES ('V', 'J. Novak')"));
    // The insert above names no unit, so the 2 read here comes from the column's default.
    EXPECT_EQ(scalar(*conn, QStringLiteral("SELECT rr_uomId FROM ResRate WHERE rrId=9001")).toInt(), 2);
    EXPECT_EQ(
        scalar(*conn, QStringLiteral("SELECT wt2catgDefault FROM WorkType2Catg WHERE wt2catgID='A'")).toInt(),
        0);
    // The script had turned this column into a bit. A name can be stored and read back unchanged
    // only if the upgrade made it a text column again.
    EXPECT_EQ(scalar(*conn, QStringLiteral("SELECT dmsvCheckedOutSign FROM DMSDocVersion WHERE dmsvID='V'"))
                  .toString(),
              QStringLiteral("J. Novak"));
    // Opened again: nothing left to do.
    conn.reset();
    EXPECT_EQ(schema::ensureEmbeddedDatabase(params, QString()), schema::EnsureResult::Checked);
}

namespace {

// SQLite's plan of a native statement, its steps joined by " | ".
std::string planOf(sqlite3* db, const char* sql) {
    // Stays null if the statement cannot be prepared, so the early return below has nothing to
    // finalize.
    sqlite3_stmt* plan = nullptr;
    // The prefix makes SQLite describe the statement instead of running it. An error comes back as
    // text in place of a plan: it does not contain the index the caller looks for, so the test
    // fails and prints the reason.
    if (sqlite3_prepare_v2(db, (std::string("EXPLAIN QUERY PLAN ") + sql).c_str(), -1, &plan, nullptr) !=
        SQLITE_OK)
        return sqlite3_errmsg(db);
    std::string steps;
    // Column 3 of a plan row is its readable detail, such as "SEARCH ... USING COVERING INDEX
    // ...". A join gives several rows, and the wanted index may be in a later one, so they are
    // joined into one string.
    while (sqlite3_step(plan) == SQLITE_ROW)
        steps += std::string(steps.empty() ? "" : " | ") +
                 reinterpret_cast<const char*>(sqlite3_column_text(plan, 3));
    sqlite3_finalize(plan);
    return steps;
}

} // namespace

// The indexes the upgrade adds are measured with it: without statistics the planner keeps to the
// older indexes it has them of and reads every row from its table again.
TEST_F(SchemaUpgrade, TheNewIndexesServeTheirListsRightAfterTheUpgrade) {
    EXPECT_EQ(ensureMessage().toStdString(), std::string());
    auto conn = open();
    // The plan is asked of SQLite directly, so the statements below are in its own dialect and the
    // index names are those of the SQLite file.
    sqlite3* db = schema::nativeHandle(*conn);
    // A case holds a description for failure messages, the index that must be used and the query
    // that needs it. Names have the form "Table.Index", as the embedded database stores them.
    // Adding a column to one of these queries can make its index no longer covering, so query and
    // index have to change together.
    const struct {
        const char* what;
        const char* index;
        const char* sql;
    } cases[] = {
        {"the positions of a structure's items on a day",
         "EI2EI.IX_EI2EI_e2e_esuID_e2e_eitID_e2eFrom_e2eTo_e2eID_parent",
         "SELECT e2eID FROM CatItemRole INNER JOIN EI2EI ON e2e_eitID=cirId WHERE e2e_esuID=45001 AND "
         "e2eFrom<'2030-01-02' AND e2eTo>='2030-01-01' AND cir_catId='X'"},
        {"the nodes of an item", "CatItemRole.IX_CatItemRole_cir_catId_cirId",
         "SELECT cirId FROM CatItemRole WHERE cir_catId='X'"},
        {"the names of the nodes of an item", "_LangText.IX_LangText_lnt_obtID_lnt_lngID_lntObjectID_names",
         "SELECT lntShortcut, lntShortText FROM CatItemRole INNER JOIN _LangText ON lntObjectID=cirId AND "
         "lnt_obtID=112 AND lnt_lngID=1033 WHERE cir_catId='X'"},
        {"a whole structure's tree", "EI2EI.IX_EI2EI_e2e_esuID_e2e_eitID_e2eFrom_e2eTo_e2eID_parent",
         "SELECT e2eID, e2e_eitID, e2eParent_e2eID FROM EI2EI WHERE e2e_esuID=45001"},
        {"every name of a kind in a language", "_LangText.IX_LangText_lnt_obtID_lnt_lngID_lntObjectID_names",
         "SELECT lntObjectID, lntShortcut, lntShortText FROM _LangText WHERE lnt_obtID=112 AND "
         "lnt_lngID=1033"},
        {"the items that take readings or measurements",
         "CatalogueItem.IX_CatalogueItem_catIsMetricsReadings_catIsMeasurement_catId",
         "SELECT catId FROM CatalogueItem WHERE catIsMetricsReadings=1 OR catIsMeasurement=1"},
    };
    for (const auto& c : cases) {
        // Asks for the statistics of this very index. Those of the table's older indexes were
        // taken when the file was created or filled and would not show that the upgrade measured
        // the new one.
        EXPECT_EQ(scalar(*conn, QStringLiteral("SELECT COUNT(*) FROM sqlite_stat1 WHERE idx='%1'")
                                    .arg(QLatin1String(c.index)))
                      .toInt(),
                  1)
            << c.what;
        const std::string plan = planOf(db, c.sql);
        // "COVERING INDEX" means that the query is answered from the index alone. A plan that says
        // only "USING INDEX" names the right index but still fetches rows from the table, and
        // fails here.
        EXPECT_NE(plan.find(std::string("COVERING INDEX ") + c.index), std::string::npos)
            << c.what << ": " << plan;
    }
}

// Makes one upgrade step impossible through the data itself, then checks that the steps which
// could have been made were not kept either.
TEST_F(SchemaUpgrade, AStepThatCannotBeMadeLeavesTheWholeFileAsItWas) {
    {
        auto conn = open();
        // Two items get the same user code. The script replaced the unique index by a plain one,
        // so the file accepts this, but the unique index of the current schema can no longer be
        // built.
        conn->execute(QStringLiteral("UPDATE CatalogueItem SET catUserCode='TWICE' WHERE catId IN (SELECT "
                                     "TOP 2 catId FROM CatalogueItem)"));
    }
    const QString message = ensureMessage();
    // The user has to learn which file is meant and that it can still be used as before, so the
    // message must hold the path and the words "left unchanged".
    EXPECT_TRUE(message.contains(dir.filePath(QStringLiteral("old.sqlite")))) << message.toStdString();
    EXPECT_TRUE(message.contains(QLatin1String("left unchanged"))) << message.toStdString();
    auto conn = open();
    // With no revision row the next start takes the file for revision 1 again and can repeat the
    // whole upgrade once the data is put right.
    EXPECT_FALSE(revisionOf(*conn).isValid());
    // CatItemRoleRight is a table the upgrade adds. OBJECT_ID gives NULL for an unknown name, so
    // the 0 means that it is not there.
    EXPECT_EQ(scalar(*conn, QStringLiteral(
                                "SELECT CASE WHEN OBJECT_ID('CatItemRoleRight') IS NULL THEN 0 ELSE 1 END"))
                  .toInt(),
              0);
    // The duplicates must still be there: the upgrade may not rename or delete items to make its
    // index fit.
    EXPECT_EQ(
        scalar(*conn, QStringLiteral("SELECT COUNT(*) FROM CatalogueItem WHERE catUserCode='TWICE'")).toInt(),
        2);
    EXPECT_EQ(scalar(*conn, QStringLiteral("SELECT COUNT(*) FROM CatalogueItem")).toInt(), items);
}

// Such a file may hold things this program does not know, so it has to be turned away instead of
// being upgraded or used.
TEST_F(SchemaUpgrade, AFileOfALaterRevisionIsRefused) {
    {
        auto conn = open();
        // A plain insert is enough, because the script has deleted the SCHM row.
        conn->execute(QStringLiteral("INSERT INTO _Versions (verID, verValue) VALUES ('SCHM', '99')"));
    }
    const QString message = ensureMessage();
    EXPECT_TRUE(message.contains(QLatin1String("revision 99"))) << message.toStdString();
    auto conn = open();
    // The refusal must not write this program's own, lower revision over the later one.
    EXPECT_EQ(revisionOf(*conn).toString(), QStringLiteral("99"));
}

TEST(CatalogueUserCode, ASecondItemWithTheSameCodeIsRefused) {
    schema::registerRoutines();
    auto conn = createMemoryDatabase();
    conn->execute(QStringLiteral("INSERT INTO CatalogueItem (catId, catUserCode) VALUES ('A', 'PUMP-1')"));
    // Only the code repeats, the key 'B' is new, so the error can come only from the rule on
    // catUserCode.
    EXPECT_THROW(conn->execute(
                     QStringLiteral("INSERT INTO CatalogueItem (catId, catUserCode) VALUES ('B', 'PUMP-1')")),
                 sqlclient::SqlError);
    // The first insert is valid and the update then takes the used code, which shows that the rule
    // also holds when an existing item is changed.
    EXPECT_THROW(
        conn->execute(QStringLiteral("INSERT INTO CatalogueItem (catId, catUserCode) VALUES ('C', 'X')\n"
                                     "UPDATE CatalogueItem SET catUserCode='PUMP-1' WHERE catId='C'")),
        sqlclient::SqlError);
    // Confirms that neither refused statement left a second row with the code.
    EXPECT_EQ(scalar(*conn, QStringLiteral("SELECT COUNT(*) FROM CatalogueItem WHERE catUserCode='PUMP-1'"))
                  .toInt(),
              1);
}

// Adds nothing to TinyPlant but a name for the test group; the plant is reached through db(). The
// cases below set lower bounds, while the checks after the loop ask for exact numbers.
// COUNT(DISTINCT) skips NULL, so the last check also fails for an item without a code: three items
// with codes A, A and NULL give 3 - 1 = 2, not 0.
class DemoFoundationRows : public TinyPlant {};

TEST_F(DemoFoundationRows, EveryNewTableAndColumnHasRows) {
    // A case pairs a count with the smallest number that makes the table usable in the demo. The
    // conditions matter more than the totals: a status grant counts only with its five role flags
    // off, a type set and a restricted status, and a resource with rate periods only if it has
    // exactly two.
    const struct {
        const char* what;
        const char* sql;
        int atLeast;
    } cases[] = {
        {"node rights of a user and of a group", "SELECT COUNT(DISTINCT crr_usgID) FROM CatItemRoleRight", 2},
        {"status grants: all five role flags off, a type and a restricted status",
         "SELECT COUNT(*) FROM Res2CatItemRole R INNER JOIN TranStatusIntType S ON S.tsitId=R.r2c_tsitId"
         " WHERE r2cDefault=0 AND r2cCoordinator=0 AND r2cCoaction=0 AND r2cApproveStart=0"
         " AND r2cApproveFinish=0 AND r2c_ttId IS NOT NULL AND S.tsitRestrictedUse=1",
         1},
        {"hourly rates", "SELECT COUNT(*) FROM ResRate WHERE rrRate>0 AND rr_uomId=2", 1},
        {"a resource with two rate periods",
         "SELECT COUNT(*) FROM (SELECT rr_resId FROM ResRate GROUP BY rr_resId"
         " HAVING COUNT(*)=2) X",
         1},
        {"unit factors", "SELECT COUNT(*) FROM U2U WHERE u2uFactor>0", 2},
        {"dated special reasons",
         "SELECT COUNT(*) FROM WorkTypeReason2Catg WHERE wor2catgValidTo IS NOT NULL", 1},
        {"catalogue sources, one already used", "SELECT COUNT(*) FROM CatalogueSource WHERE Zavedeno=1", 1},
        {"sources named like items", "SELECT COUNT(*) FROM CatalogueSource WHERE catCode IS NOT NULL", 5},
        {"the document binding structure", "SELECT COUNT(*) FROM EntityStruct WHERE esuID=1901", 1},
    };
    // EXPECT, not ASSERT, so one run names all the cases that lack rows.
    for (const auto& c : cases)
        EXPECT_GE(scalar(db(), QString::fromLatin1(c.sql)).toInt(), c.atLeast) << c.what;
    // One default work type per group that has work types.
    EXPECT_EQ(
        scalar(db(), QStringLiteral("SELECT COUNT(*) FROM (SELECT wt2catg_catgID FROM WorkType2Catg GROUP BY"
                                    " wt2catg_catgID HAVING SUM(CAST(wt2catgDefault AS int))<>1) X"))
            .toInt(),
        0);
    // The demo accounts cannot log in.
    EXPECT_EQ(scalar(db(), QStringLiteral("SELECT COUNT(*) FROM _UsersGroups WHERE usgLoginName LIKE 'demo.%'"
                                          " AND usgPass IS NULL AND usgInternal IS NULL"))
                  .toInt(),
              3);
    // Every item keeps its own user code.
    EXPECT_EQ(scalar(db(), QStringLiteral("SELECT COUNT(*) - COUNT(DISTINCT catUserCode) FROM CatalogueItem"))
                  .toInt(),
              0);
}
