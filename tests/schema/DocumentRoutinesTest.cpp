// A document's link flags and its information text, as the document editor reads them. In the demo
// plant every report is derived (47001) from the last order before it.
#include "EmbeddedTestSupport.h"

using namespace schematest;

class DocumentRoutines : public TinyPlant {
protected:
    static QString derivedReport() {
        return scalar(db(), QStringLiteral(
                                "SELECT TOP 1 e2e_eitID FROM EI2EI WHERE e2e_esuID=47001 ORDER BY e2e_eitID"))
            .toString();
    }
    static QString sourceOf(const QString& document) {
        return scalar(db(), QStringLiteral(
                                "SELECT e2eParent_eitID FROM EI2EI WHERE e2e_esuID=47001 AND e2e_eitID='%1'")
                                .arg(document))
            .toString();
    }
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
    const QVector<QVariant> source = status(order);
    ASSERT_EQ(source.size(), 9);
    EXPECT_FALSE(source[4].toBool());
    EXPECT_TRUE(source[5].toBool());
    const QString statusName =
        scalar(db(), QStringLiteral("SELECT L.lntShortText FROM Transactions T INNER JOIN"
                                    " TranStatusIntType S ON S.tsitId=T.tr_tsitId INNER JOIN"
                                    " _LangText L ON L.lntObjectID=S.tsitLangTextId AND"
                                    " L.lnt_obtID=126 AND L.lnt_lngID=1033 WHERE T.trId='%1'")
                         .arg(report))
            .toString();
    EXPECT_EQ(derived[8].toString(), statusName);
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
    const QString info =
        scalar(db(), QStringLiteral("SELECT dbo.GetTranNotes('%1', 1033, 1, 1, 0)").arg(report)).toString();
    const QStringList lines = info.split(u'\n');
    ASSERT_GE(lines.size(), 2) << info.toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Report ") + number(report))) << info.toStdString();
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Order ") + number(order))) << info.toStdString();
    EXPECT_TRUE(lines[0].contains(QStringLiteral(" of 20"))) << info.toStdString();
    EXPECT_EQ(
        scalar(db(), QStringLiteral("SELECT dbo.GetTranNotes('%1', 1033, 1, 0, 0)").arg(report)).toString(),
        lines[0]);
    for (const char* call :
         {"dbo.GetTranNotes('NOSUCHDOCUMENT', 1033, 1, 0, 1)", "dbo.GetTranNotes(NULL, 1033, 1, 0, 1)",
          "dbo.GetTranNotes('X'' OR ''1''=''1', 1033, 1, 0, 1)"})
        EXPECT_TRUE(scalar(db(), QStringLiteral("SELECT ") + QLatin1String(call)).isNull()) << call;
}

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
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines.last(), QStringLiteral("Bearing replaced"));
    EXPECT_EQ(
        scalar(*conn, QStringLiteral("SELECT dbo.GetTranNotes('%1', 1033, 0, 0, 1)").arg(report)).toString(),
        QStringLiteral("Bearing replaced"));
}
