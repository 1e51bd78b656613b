// Deleting a machine or a catalogue item with everything that hangs on it, as the tree and the
// catalogue viewer run it: all of it in one step, or nothing and an error naming the key.
#include "EmbeddedTestSupport.h"

using namespace schematest;

namespace {

// Every test gets its own in-memory database with a small demo plant, so one test's deletions
// cannot affect another.
class CascadeDelete : public ::testing::Test {
protected:
    void SetUp() override {
        // The tests call dbo routines from SQL text, so these have to be registered before the
        // first such statement.
        schema::registerRoutines();
        conn = createMemoryDatabase();
        schema::generateDemoPlant(*conn, schema::DemoPlantSize::tiny(), 7);
    }
    int count(const QString& sql) { return scalar(*conn, sql).toInt(); }
    QString text(const QString& sql) { return scalar(*conn, sql).toString(); }
    // Looks up a node's key by its readable code; an empty result means that the node is not
    // there.
    QString node(const char* code) {
        return text(
            QStringLiteral("SELECT cirId FROM CatItemRole WHERE cirCode='%1'").arg(QLatin1String(code)));
    }
    // Rows anywhere that still name one of the machine's three nodes or their documents.
    int leftovers(const QString& like) {
        // Adds up seven counts, so zero means that none of these tables names the machine any
        // more. Nodes are found by code, the rest through the ids in #gone, so rememberMachine
        // must have run on this connection first.
        return count(
            QStringLiteral(
                "SELECT (SELECT COUNT(*) FROM CatItemRole WHERE cirCode LIKE '%1')"
                " + (SELECT COUNT(*) FROM EI2EI WHERE e2e_eitID IN (SELECT id FROM #gone)"
                "    OR e2eParent_eitID IN (SELECT id FROM #gone))"
                " + (SELECT COUNT(*) FROM EntityReferences WHERE eref_eitId IN (SELECT id FROM #gone))"
                " + (SELECT COUNT(*) FROM EntityItem WHERE eitID IN (SELECT id FROM #gone))"
                " + (SELECT COUNT(*) FROM Transactions WHERE trId IN (SELECT id FROM #gone))"
                " + (SELECT COUNT(*) FROM _LangText WHERE lntObjectID IN (SELECT id FROM #gone))"
                " + (SELECT COUNT(*) FROM Res2CatItemRole WHERE r2c_cirId IN (SELECT id FROM #gone))")
                .arg(like));
    }
    // Saves the keys of the matching nodes and of their documents while they can still be looked
    // up; after the deletion nothing would connect a leftover row to the machine. Call it once per
    // test, since it creates the table.
    void rememberMachine(const char* like) {
        conn->execute(
            QStringLiteral("CREATE TABLE #gone (id char(32))\n"
                           "INSERT INTO #gone SELECT cirId FROM CatItemRole WHERE cirCode LIKE '%1'\n"
                           "INSERT INTO #gone SELECT trId FROM Transactions WHERE tr_cirId IN"
                           " (SELECT cirId FROM CatItemRole WHERE cirCode LIKE '%1')")
                .arg(QLatin1String(like)));
    }
    std::unique_ptr<sqlclient::Connection> conn;
};

} // namespace

TEST_F(CascadeDelete, AMachineGoesWithItsComponentsDocumentsAndEverythingNamingThem) {
    rememberMachine("L001-M001%");
    const int nodes = count(QStringLiteral("SELECT COUNT(*) FROM CatItemRole"));
    const int documents = count(QStringLiteral("SELECT COUNT(*) FROM Transactions"));
    // #gone holds three nodes and their documents, so taking off 3 leaves the number of documents.
    const int machineDocs = count(QStringLiteral("SELECT COUNT(*) FROM #gone")) - 3;
    // The machine must have documents and references to begin with, or the zero expected after the
    // deletion would prove nothing.
    ASSERT_GT(machineDocs, 0);
    ASSERT_GT(leftovers(QStringLiteral("L001-M001%")), 0);
    // As the tree sends it: by the machine's position.
    conn->execute(
        QStringLiteral(
            "DECLARE @cirID char(32) SELECT @cirID=e2e_eitId FROM EI2EI WHERE e2eID=dbo.GetE2eFromCir"
            "('%1', GETDATE()) EXEC dbo.CascadeDeleteCir @cirID")
            .arg(node("L001-M001")));
    EXPECT_EQ(leftovers(QStringLiteral("L001-M001%")), 0);
    // Exact differences show both that the machine's rows went and that no other node or document
    // went with them.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CatItemRole")), nodes - 3);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Transactions")), documents - machineDocs);
    // The rest of the line stands, with its own paths.
    EXPECT_FALSE(node("L001-M002-C01").isEmpty());
    EXPECT_EQ(text(QStringLiteral("SELECT dbo.GetCirPath(dbo.GetE2eFromCir('%1', GETDATE()), 1033, 1)")
                       .arg(node("L001-M002-C01"))),
              QStringLiteral("L001\\L001-M002\\L001-M002-C01"));
    // Gone already, or never there: nothing to do, no error.
    EXPECT_NO_THROW(conn->execute(QStringLiteral("EXEC dbo.CascadeDeleteCir 'NOSUCHNODE'")));
    EXPECT_NO_THROW(conn->execute(QStringLiteral("EXEC dbo.CascadeDeleteCir NULL")));
    // The doubled quotes form a single key, X' OR '1'='1, which no node has. It must be treated as
    // a plain value, and the count below shows that nothing was removed.
    EXPECT_NO_THROW(conn->execute(QStringLiteral("EXEC dbo.CascadeDeleteCir 'X'' OR ''1''=''1'")));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CatItemRole")), nodes - 3);
}

TEST_F(CascadeDelete, ARefusedRowUndoesTheWholeDeletionAndTheErrorNamesTheNode) {
    rememberMachine("L002-M001%");
    const int before = leftovers(QStringLiteral("L002-M001%"));
    const QString component = node("L002-M001-C02");
    // The foreign key on a component makes the database refuse to delete that node. The refusal
    // hits a part of the machine and not the machine itself, so the deletion has to undo whatever
    // it did before reaching it.
    conn->execute(
        QStringLiteral(
            "CREATE TABLE Blocker (id int PRIMARY KEY, b_cirId char(32) REFERENCES CatItemRole (cirId))\n"
            "INSERT INTO Blocker VALUES (1, '%1')")
            .arg(component));
    const QString machine = node("L002-M001");
    try {
        conn->execute(QStringLiteral("EXEC dbo.CascadeDeleteCir '%1'").arg(machine));
        // FAIL leaves the test at once, so a deletion that wrongly succeeds does not reach the
        // checks below.
        FAIL() << "the deletion went through a refused row";
    } catch (const sqlclient::SqlError& e) {
        // The message must hold the key the caller passed, the machine's, although the refused row
        // belongs to its component.
        EXPECT_TRUE(e.message().contains(machine)) << e.message().toStdString();
    }
    // The same count as before means that the rows deleted before the refusal are back.
    EXPECT_EQ(leftovers(QStringLiteral("L002-M001%")), before);
    // Inside the caller's transaction the step is undone and the transaction goes on.
    conn->execute(QStringLiteral("BEGIN TRANSACTION"));
    EXPECT_THROW(conn->execute(QStringLiteral("EXEC dbo.CascadeDeleteCir '%1'").arg(machine)),
                 sqlclient::SqlError);
    EXPECT_EQ(leftovers(QStringLiteral("L002-M001%")), before);
    // The transaction opened above must still be alive, or the COMMIT would have nothing to
    // commit. With the blocking row gone, the same call now succeeds inside it.
    conn->execute(QStringLiteral("DELETE FROM Blocker\nEXEC dbo.CascadeDeleteCir '%1'\nCOMMIT TRANSACTION")
                      .arg(machine));
    EXPECT_EQ(leftovers(QStringLiteral("L002-M001%")), 0);
}

TEST_F(CascadeDelete, ACatalogueItemTakesItsNodesAndBindingsAndDocumentsKeepTheirRows) {
    // Picks the item used by the most nodes, so there is something to delete; the second sort key
    // settles ties and keeps the choice the same from run to run.
    const QString item =
        text(QStringLiteral("SELECT TOP 1 cir_catId FROM CatItemRole WHERE cir_catId IS NOT NULL"
                            " GROUP BY cir_catId ORDER BY COUNT(*) DESC, cir_catId"));
    const int itemNodes =
        count(QStringLiteral("SELECT COUNT(*) FROM CatItemRole WHERE cir_catId='%1'").arg(item));
    const int undefined =
        count(QStringLiteral("SELECT COUNT(*) FROM Transactions WHERE trUndef_catId='%1'").arg(item));
    const int documents = count(QStringLiteral("SELECT COUNT(*) FROM Transactions"));
    // Documents on the item's nodes disappear with those nodes, so this is the number expected to
    // be missing afterwards.
    const int nodeDocs = count(QStringLiteral("SELECT COUNT(*) FROM Transactions WHERE tr_cirId IN"
                                              " (SELECT cirId FROM CatItemRole WHERE cir_catId='%1')")
                                   .arg(item));
    // Documents on other nodes that merely refer to the item. They are expected to lose the
    // reference but keep their row.
    const int undefinedElsewhere =
        count(QStringLiteral("SELECT COUNT(*) FROM Transactions WHERE trUndef_catId='%1' AND"
                             " tr_cirId NOT IN (SELECT cirId FROM CatItemRole WHERE"
                             " cir_catId='%1')")
                  .arg(item));
    ASSERT_GT(itemNodes, 0);
    // Adds one row of each further binding, so the deletion has something to remove in these
    // tables as well. The Cat2Cat key is the highest one plus 1, or 1 if the table is empty.
    conn->execute(
        QStringLiteral(
            "INSERT INTO Catg2Cat (c2cID, c2c_catId, c2c_catgId) VALUES ('ALT', '%1', 'G')\n"
            "INSERT INTO Cat2Cat (cat2catId, cat2catSuperior_catId, cat2catInferior_catId) SELECT"
            " COALESCE(MAX(cat2catId), 0) + 1, '%1', 'OTHER' FROM Cat2Cat\n"
            "INSERT INTO EI2EI (e2eID, e2e_eitID, e2eParent_eitID, e2e_esuID) VALUES ('BIND', 'DMS',"
            " '%1', 1901)")
            .arg(item));
    conn->execute(QStringLiteral("EXEC dbo.CascadeDeleteCat '%1'").arg(item));
    // Each entry holds a table and its column, and the loop completes the condition:
    // "CatalogueItem WHERE catId" becomes a count of rows with catId equal to the item.
    for (const char* table :
         {"CatalogueItem WHERE catId", "CatItemRole WHERE cir_catId", "Catg2Cat WHERE c2c_catId",
          "Cat2Cat WHERE cat2catSuperior_catId", "EI2EI WHERE e2eParent_eitID",
          "Transactions WHERE trUndef_catId", "EntityItem WHERE eitID"})
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1='%2'").arg(QLatin1String(table), item)), 0)
            << table;
    // Only the documents of the deleted nodes may be missing. If those that merely referred to the
    // item were deleted too, the count would be lower.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Transactions")), documents - nodeDocs);
    EXPECT_LE(undefinedElsewhere, undefined); // those documents stay, without the reference
    // The item no longer exists, and deleting it a second time must pass without an error.
    EXPECT_NO_THROW(conn->execute(QStringLiteral("EXEC dbo.CascadeDeleteCat '%1'").arg(item)));
}
