// A document's link flags and its information text, as the document editor reads them. In the demo
// plant every report is derived (47001) from the last order before it.
#include "EmbeddedTestSupport.h"

using namespace schematest;

// Runs the routines that describe a document against the embedded in-memory engine: its link
// flags, information text, group status and dates. The fixture's tests share one tiny plant and
// send it only SELECTs; those that change rows are plain TESTs, each building a database of its
// own. A typical path takes a report from an EI2EI link of kind 47001, follows that link up to its
// order, calls a dbo function on either one and compares the answer with the tables or with fixed
// values.
class DocumentRoutines : public TinyPlant {
protected:
    // The ORDER BY makes the choice repeatable: the lowest child id among the 47001 links. With no
    // such link the invalid QVariant from scalar turns into an empty string, which callers must
    // check for.
    static QString derivedReport() {
        return scalar(db(), QStringLiteral(
                                "SELECT TOP 1 e2e_eitID FROM EI2EI WHERE e2e_esuID=47001 ORDER BY e2e_eitID"))
            .toString();
    }
    // Follows the link from child to parent. The id is pasted between quotes, so it must not
    // contain one itself.
    static QString sourceOf(const QString& document) {
        return scalar(db(), QStringLiteral(
                                "SELECT e2eParent_eitID FROM EI2EI WHERE e2e_esuID=47001 AND e2e_eitID='%1'")
                                .arg(document))
            .toString();
    }
    // Tests index the nine columns by position, so the SELECT order is part of the contract: 0 is
    // IsCoaction, 4 IsDerived, 5 HasDerived, 8 StatusText. A call that returns no row gives an
    // empty vector, hence the size checks before indexing.
    static QVector<QVariant> status(const QString& document) {
        const auto r =
            rows(db(), QStringLiteral("SELECT IsCoaction, HasCoaction, IsRelatedTask, HasRelatedTask,"
                                      " IsDerived, HasDerived, IsMeasure, HasMeasure, StatusText"
                                      " FROM dbo.GetTranStatus('%1', 1033)")
                           .arg(document));
        return r.isEmpty() ? QVector<QVariant>() : r.first();
    }
    static QString number(const QString& document) {
        return scalar(db(), QStringLiteral("SELECT trADocNo FROM Transactions WHERE trId='%1'").arg(document))
            .toString();
    }
};

TEST_F(DocumentRoutines, LinkFlagsSayWhichSideOfEachKindOfLinkADocumentIsOn) {
    const QString report = derivedReport();
    const QString order = sourceOf(report);
    ASSERT_FALSE(report.isEmpty());
    const QVector<QVariant> derived = status(report);
    ASSERT_EQ(derived.size(), 9);
    EXPECT_TRUE(derived[4].toBool());  // IsDerived
    EXPECT_FALSE(derived[5].toBool()); // HasDerived
    EXPECT_FALSE(derived[0].toBool()); // IsCoaction
    // The same link seen from its parent end, so the two flags swap: the order has a derived
    // document but is not derived itself.
    const QVector<QVariant> source = status(order);
    ASSERT_EQ(source.size(), 9);
    EXPECT_FALSE(source[4].toBool());
    EXPECT_TRUE(source[5].toBool());
    // The expected name is looked up from the report's own status in language 1033, the language
    // handed to GetTranStatus, so the test does not depend on which status the plant gave the
    // report.
    const QString statusName =
        scalar(db(), QStringLiteral("SELECT L.lntShortText FROM Transactions T INNER JOIN"
                                    " TranStatusIntType S ON S.tsitId=T.tr_tsitId INNER JOIN"
                                    " _LangText L ON L.lntObjectID=S.tsitLangTextId AND"
                                    " L.lnt_obtID=126 AND L.lnt_lngID=1033 WHERE T.trId='%1'")
                         .arg(report))
            .toString();
    EXPECT_EQ(derived[8].toString(), statusName);
    // Called on its own, the function yields no row at all for an unknown id, not a row of NULLs.
    EXPECT_TRUE(status(QStringLiteral("NOSUCHDOCUMENT")).isEmpty());
    // Applied to a list, as the editor's statement does: an unknown document keeps its row with NULLs.
    EXPECT_EQ(rows(db(), QStringLiteral("SELECT X.n, GTS.IsDerived FROM (SELECT 1 AS n) X"
                                        " OUTER APPLY (SELECT * FROM dbo.GetTranStatus('NONE', 1033)) GTS"))
                  .size(),
              1);
}

TEST_F(DocumentRoutines, InformationTextNamesTheDocumentAndItsSources) {
    const QString report = derivedReport();
    const QString order = sourceOf(report);
    // The last three arguments are switches, as the calls here and in the note test show: the
    // document's own line, the lines of its sources, and its note.
    const QString info =
        scalar(db(), QStringLiteral("SELECT dbo.GetTranNotes('%1', 1033, 1, 1, 0)").arg(report)).toString();
    const QStringList lines = info.split(u'\n');
    ASSERT_GE(lines.size(), 2) << info.toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Report ") + number(report))) << info.toStdString();
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Order ") + number(order))) << info.toStdString();
    EXPECT_TRUE(lines[0].contains(QStringLiteral(" of 20"))) << info.toStdString();
    // With sources switched off the text is exactly the first line, without a trailing line break.
    EXPECT_EQ(
        scalar(db(), QStringLiteral("SELECT dbo.GetTranNotes('%1', 1033, 1, 0, 0)").arg(report)).toString(),
        lines[0]);
    // An unknown id, a NULL id and an id containing quotes all give NULL. The doubled quotes make
    // the third one a single literal, X' OR '1'='1, which matches no document.
    for (const char* call :
         {"dbo.GetTranNotes('NOSUCHDOCUMENT', 1033, 1, 0, 1)", "dbo.GetTranNotes(NULL, 1033, 1, 0, 1)",
          "dbo.GetTranNotes('X'' OR ''1''=''1', 1033, 1, 0, 1)"})
        EXPECT_TRUE(scalar(db(), QStringLiteral("SELECT ") + QLatin1String(call)).isNull()) << call;
}

// Uses its own database because it writes a note and a link that the fixture's other tests must
// not see. Routines are registered before the schema is created, the same order as in TinyPlant.
TEST(DocumentNotes, TheNoteComesLastAndALoopOfSourcesEnds) {
    schema::registerRoutines();
    auto conn = createMemoryDatabase();
    schema::generateDemoPlant(*conn, schema::DemoPlantSize::tiny(), 7);
    const QString report =
        scalar(*conn,
               QStringLiteral("SELECT TOP 1 e2e_eitID FROM EI2EI WHERE e2e_esuID=47001 ORDER BY e2e_eitID"))
            .toString();
    const QString order =
        scalar(*conn,
               QStringLiteral("SELECT e2eParent_eitID FROM EI2EI WHERE e2e_esuID=47001 AND e2e_eitID='%1'")
                   .arg(report))
            .toString();
    conn->execute(
        QStringLiteral("UPDATE Transactions SET trNote='Bearing replaced' WHERE trId='%1'").arg(report));
    // A source pointing back at the report: the chain stops where it started.
    conn->execute(QStringLiteral("INSERT INTO EI2EI (e2eID, e2e_eitID, e2eParent_eitID, e2e_esuID) VALUES"
                                 " ('LOOP', '%1', '%2', 47001)")
                      .arg(order, report));
    const QStringList lines =
        scalar(*conn, QStringLiteral("SELECT dbo.GetTranNotes('%1', 1033, 1, 1, 1)").arg(report))
            .toString()
            .split(u'\n');
    // Exactly report, order and note. The LOOP link makes the report a source of its own order, so
    // a walk that did not remember its start would list the pair again and again.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines.last(), QStringLiteral("Bearing replaced"));
    EXPECT_EQ(
        scalar(*conn, QStringLiteral("SELECT dbo.GetTranNotes('%1', 1033, 0, 0, 1)").arg(report)).toString(),
        QStringLiteral("Bearing replaced"));
}

// The rule under test: documents with one common status pass it to the group, differing ones give
// 1, and status 9 is ignored unless nothing else is left.
TEST(DocumentGroups, AGroupStatusFollowsItsDocumentsCancelledAside) {
    schema::registerRoutines();
    auto conn = createMemoryDatabase();
    schema::generateDemoPlant(*conn, schema::DemoPlantSize::tiny(), 7);
    // Only documents that are nobody's parent are taken, so no derived document joins the count
    // unnoticed. The third one is kept for the derived case at the end.
    const auto docs =
        rows(*conn, QStringLiteral("SELECT TOP 3 trId FROM Transactions T WHERE NOT EXISTS"
                                   " (SELECT * FROM EI2EI WHERE e2eParent_eitID=T.trId) ORDER BY trId"));
    ASSERT_EQ(docs.size(), 3);
    const QString a = docs[0].value(0).toString(), b = docs[1].value(0).toString();
    conn->execute(QStringLiteral("INSERT INTO TranStatusExt (tseId, tse_tsetId) VALUES (99001, 0)\n"
                                 "UPDATE Transactions SET tr_tseId=99001 WHERE trId IN ('%1','%2')")
                      .arg(a, b));
    // For example 0 and 7 differ, giving 1; 9 and 7 leave only the 7, giving 7; 9 and 9 leave
    // nothing else, so the group becomes 9.
    const struct {
        int first, second, group;
    } cases[] = {{0, 0, 0}, {7, 7, 7}, {0, 7, 1}, {1, 0, 1}, {9, 7, 7}, {9, 0, 0}, {9, 9, 9}};
    for (const auto& c : cases) {
        conn->execute(QStringLiteral("UPDATE Transactions SET tr_tsetId=%1 WHERE trId='%2'\n"
                                     "UPDATE Transactions SET tr_tsetId=%3 WHERE trId='%4'\n"
                                     "EXEC dbo.RecalcDocTSET 99001")
                          .arg(c.first)
                          .arg(a)
                          .arg(c.second)
                          .arg(b));
        EXPECT_EQ(
            scalar(*conn, QStringLiteral("SELECT tse_tsetId FROM TranStatusExt WHERE tseId=99001")).toInt(),
            c.group)
            << c.first << "+" << c.second;
    }
    // A document derived from one of the group counts with it: both closed, the derived one open.
    conn->execute(
        QStringLiteral(
            "UPDATE Transactions SET tr_tsetId=7 WHERE tr_tseId=99001\n"
            "UPDATE Transactions SET tr_tsetId=0 WHERE trId='%1'\n"
            "INSERT INTO EI2EI (e2eID, e2e_eitID, e2eParent_eitID, e2e_esuID) VALUES ('D', '%1', '%2',"
            " 47001)\nEXEC dbo.RecalcDocTSET 99001")
            .arg(docs[2].value(0).toString(), a));
    // The third document was never put in group 99001 and counts only through its link to the
    // first. Statuses 7, 7 and 0 are mixed, so the group is 1; without the link it would be 7.
    EXPECT_EQ(scalar(*conn, QStringLiteral("SELECT tse_tsetId FROM TranStatusExt WHERE tseId=99001")).toInt(),
              1);
    // A NULL group and an unknown one are accepted quietly, unlike the refusals of the writing
    // procedures.
    EXPECT_NO_THROW(
        conn->execute(QStringLiteral("EXEC dbo.RecalcDocTSET NULL\nEXEC dbo.RecalcDocTSET 424242")));
}

TEST_F(DocumentRoutines, TermsRunFromTheStartForTheNormOrToTheDeadlineWidenedByTheVariance) {
    // Only the clock part of the 1900-01-01 value is used, added to the start date. In the
    // variance case 08:00 plus a norm of 30 minutes is 08:30, and one day of variance moves that
    // to 08:30 on 2 March. An empty finish stands for NULL.
    const struct {
        const char* what;
        const char* args; // start date, start time, deadline, variance, variance unit, norm, norm unit
        const char* start;
        const char* finish;
    } cases[] = {
        {"90 minutes", "'2024-03-01','1900-01-01 08:00',NULL,NULL,NULL,90,13", "2024-03-01 08:00",
         "2024-03-01 09:30"},
        {"two hours", "'2024-03-01','1900-01-01 08:00',NULL,NULL,NULL,2,2", "2024-03-01 08:00",
         "2024-03-01 10:00"},
        {"no norm: the deadline", "'2024-03-01',NULL,'2024-03-05 12:00',NULL,NULL,NULL,NULL",
         "2024-03-01 00:00", "2024-03-05 12:00"},
        {"a norm in pieces has no time: the deadline", "'2024-03-01',NULL,'2024-03-02',NULL,NULL,3,1",
         "2024-03-01 00:00", "2024-03-02 00:00"},
        {"a day of variance", "'2024-03-01','1900-01-01 08:00',NULL,1,7,30,13", "2024-03-01 08:00",
         "2024-03-02 08:30"},
        {"no norm and no deadline", "'2024-03-01',NULL,NULL,NULL,NULL,NULL,NULL", "2024-03-01 00:00", ""},
    };
    for (const auto& c : cases) {
        // The arguments in call order: start date, start time, (unused), deadline, variance, its unit, norm,
        // its unit.
        const QStringList parts = QString::fromLatin1(c.args).split(u',');
        // The split relies on each args text having exactly seven parts and no comma inside a
        // value. Style 120 cut to 16 characters leaves date, hour and minute, the form of the
        // expected texts.
        const QString call =
            QStringLiteral("SELECT CONVERT(varchar(16),StartDate,120), CONVERT(varchar(16),FinishDate,120)"
                           " FROM dbo.GetTranDates(302001,NULL,NULL,%1,%2,NULL,%3,%4,%5,%6,%7)")
                .arg(parts[0], parts[1], parts[2], parts[3], parts[4], parts[5], parts[6]);
        const auto r = rows(db(), call);
        ASSERT_EQ(r.size(), 1) << c.what;
        EXPECT_EQ(r[0].value(0).toString(), QLatin1String(c.start)) << c.what;
        EXPECT_EQ(r[0].value(1).toString(), QLatin1String(c.finish)) << c.what;
    }
    // With neither start date nor deadline there is no row, even though a norm of 1 in unit 2 is
    // given.
    EXPECT_TRUE(
        rows(db(), QStringLiteral(
                       "SELECT * FROM dbo.GetTranDates(302001,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,1,2)"))
            .isEmpty());
}
