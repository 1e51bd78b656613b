// Documents the database writes beside the user's: coactions, measures, nodes for undefined parts,
// rates and document-management documents from templates; and what every procedure refuses.
#include "RoutineWriteFixture.h"

using namespace schematest;

namespace {

// Runs the procedures that write documents, tree nodes, rates and template documents, and checks
// the rows they leave behind. A test first inserts its own starting documents and links, then
// executes a procedure, then reads the result back, mostly through EI2EI, where e2eParent_eitID is
// the upper end, e2e_eitID the lower one and e2e_esuID the kind of link. Several tests run a
// procedure twice on the same input, because a repeat must not add rows. The last test collects
// calls that must fail and shows that none of them changes the row counts.
class DocumentWrites : public RoutineWrites {
protected:
    // Each test gets a fresh fixture object, so task is looked up again every time, after the base
    // has done its own set-up.
    void SetUp() override {
        RoutineWrites::SetUp();
        task = node("L002-M001-C01");
    }
    // Lists one column of the documents linked below the parent by one kind of link. The column is
    // pasted in as SQL, so it must be an expression over T or E. The order is by document number
    // and then id whatever the column, so it is not the order of the returned values. The chained
    // arg calls fill %1, %2 and %3 by number, not by position in the text.
    QStringList children(const QString& parent, int kind, const QString& column = QStringLiteral("T.trId")) {
        QStringList list;
        for (const auto& r : rows(*conn, QStringLiteral("SELECT %3 FROM EI2EI E INNER JOIN Transactions T ON"
                                                        " T.trId=E.e2e_eitID WHERE E.e2eParent_eitID='%1' AND"
                                                        " E.e2e_esuID=%2 ORDER BY T.trADocNo, T.trId")
                                             .arg(parent)
                                             .arg(kind)
                                             .arg(column)))
            list << r.value(0).toString().trimmed();
        return list;
    }
    // A template group (type 1) making documents in a generated group (type 3) numbered "GD".
    void addTemplate(const QString& id, const QString& name, const QString& boundTo = QString()) {
        // Several templates share one TPL group, so the groups and the number register are
        // inserted only with the first template. TPL points to GEN, where the made documents go,
        // and GEN points to the register that supplies their codes.
        if (!count(QStringLiteral("SELECT COUNT(*) FROM DMSDocGroup WHERE dmsgID='TPL'")))
            exec(QStringLiteral(
                "INSERT INTO _NumReg (nrgID, nrgPrefix, nrgLenght, nrgMinValue) VALUES ('DREG', 'GD', 5, 1)\n"
                "INSERT INTO DMSDocGroup (dmsgID, dmsgType, dmsg_nrgId) VALUES ('GEN', 3, 'DREG')\n"
                "INSERT INTO DMSDocGroup (dmsgID, dmsgType, dmsg_dmsgID) VALUES ('TPL', 1, 'GEN')"));
        // Every template has two versions with different content and names version 2 as current,
        // so copying the wrong version would show in the file data. It also has a name in two
        // languages, the one in 1051 marked with SK, so that each language can be checked apart.
        exec(QStringLiteral("INSERT INTO DMSDocument (dmsdID, dmsdFileName, dmsd_dmsgID, dmsdCurrVerNo, "
                            "dmsdCreated, dmsdSigning)"
                            " VALUES ('%1', '%2.docx', 'TPL', 2, '2030-01-01', '<list/>')\n"
                            "INSERT INTO DMSDocVersion (dmsvID, dmsv_dmsdID, dmsvVerNo, dmsvFileSize, "
                            "dmsvFileData) VALUES"
                            " ('%1V1', '%1', 1, 3, 0x4F4C44)\n"
                            "INSERT INTO DMSDocVersion (dmsvID, dmsv_dmsdID, dmsvVerNo, dmsvFileSize, "
                            "dmsvFileData) VALUES"
                            " ('%1V2', '%1', 2, 3, 0x4E4557)\n"
                            "INSERT INTO _LangText (lnt_obtID, lnt_lngID, lntObjectID, lntShortText) VALUES "
                            "(15, 1033, '%1',"
                            " '%2')\n"
                            "INSERT INTO _LangText (lnt_obtID, lnt_lngID, lntObjectID, lntShortText) VALUES "
                            "(15, 1051, '%1',"
                            " 'SK %2')")
                 .arg(id, name));
        // Binds the template below the node or item by a link of kind 1901. The link id joins the
        // template id and the first eight characters of the target. Without boundTo the template
        // exists but belongs to nothing.
        if (!boundTo.isEmpty())
            exec(QStringLiteral(
                     "INSERT INTO EI2EI (e2eID, e2e_eitID, e2eParent_eitID, e2e_esuID) VALUES ('%1%2',"
                     " '%1', '%3', 1901)")
                     .arg(id, boundTo.left(8), boundTo));
    }
    // Component the tests hang their documents on. It lies below machine L002-M001 and line L002,
    // which matters where a routine looks upwards in the tree.
    QString task;
};

} // namespace

TEST_F(DocumentWrites, CoactionsCopyTheirDocumentForEachResourceOnceAndShareTheQuantity) {
    // The quantity of 100 sits on the request, not on the order. It is later divided among the
    // order and its two coactions: 33 for each coaction, and the order keeps the remaining 34, so
    // the sum is still 100.
    const QString request =
        addDocument(QStringLiteral("REQ"), 301010, task, QStringLiteral("2024-05-01"),
                    QStringLiteral("08:00"), QStringLiteral("trBQuantity"), QStringLiteral("100"));
    const QString order = addDocument(QStringLiteral("ORD"), 302010, task, QStringLiteral("2024-05-02"),
                                      QStringLiteral("08:00"), QStringLiteral("trNote, trB_resId"),
                                      QStringLiteral("'Main', '%1'").arg(resource("CREW1-P1")));
    const QString report = addDocument(QStringLiteral("REP"), 303001, task, QStringLiteral("2024-05-03"));
    addDocument(QStringLiteral("DWT"), 305010, task, QStringLiteral("2024-05-02"));
    // The order gets two sources of different kinds, 47001 from the request and 47002 from DWT, to
    // see that both are handed on to the coactions.
    exec(QStringLiteral(
        "INSERT INTO EI2EI (e2eID, e2e_eitID, e2eParent_eitID, e2e_esuID) VALUES ('L1', 'ORD', 'REQ',"
        " 47001)\nINSERT INTO EI2EI (e2eID, e2e_eitID, e2eParent_eitID, e2e_esuID) VALUES ('L2', 'ORD',"
        " 'DWT', 47002)"));
    for (const char* crew : {"CREW1", "CREW2", "CREW2"}) // the second CREW2 adds nothing
        exec(QStringLiteral("EXEC dbo.GenerOrderCoaction 'ORD','%1','%2'").arg(resource(crew), admin));
    // Both lists are sorted before comparing, because children orders by document number and not
    // by resource.
    QStringList whom = children(order, 47005, QStringLiteral("T.trB_resId")),
                crews{resource("CREW1"), resource("CREW2")};
    whom.sort();
    crews.sort();
    EXPECT_EQ(whom, crews);
    EXPECT_EQ(children(order, 47005, QStringLiteral("T.trNote")), QStringList({"Main", "Main"}));
    EXPECT_EQ(children(order, 47005, QStringLiteral("T.trAQuantity")), QStringList({"33", "33"}));
    EXPECT_EQ(count(QStringLiteral("SELECT trAQuantity FROM Transactions WHERE trId='ORD'")), 34);
    // A coaction hangs on the order by kind 47005 but takes over the order's own sources: it is
    // derived from the request, not from the order.
    for (const QString& coaction : children(order, 47005)) {
        EXPECT_EQ(
            text(QStringLiteral("SELECT e2eParent_eitID FROM EI2EI WHERE e2e_eitID='%1' AND e2e_esuID=47001")
                     .arg(coaction)),
            request);
        EXPECT_EQ(
            text(QStringLiteral("SELECT e2eParent_eitID FROM EI2EI WHERE e2e_eitID='%1' AND e2e_esuID=47002")
                     .arg(coaction)),
            QStringLiteral("DWT"));
    }
    // Reports have their own procedure and their own link kind, 47009, yet GetTranStatus has to
    // recognise the result as a coaction as well.
    exec(QStringLiteral("EXEC dbo.GenerRepCoaction 'REP','%1','%2'").arg(resource("CREW2-P3"), admin));
    EXPECT_EQ(children(report, 47009, QStringLiteral("T.trB_resId")), QStringList({resource("CREW2-P3")}));
    EXPECT_EQ(value(QStringLiteral("SELECT IsCoaction FROM dbo.GetTranStatus('%1', 1033)")
                        .arg(children(report, 47009).value(0))),
              QVariant(true));
}

// The definition decides what is made: M1 asks for type 301010 on the gauge, M2 for type 302001 on
// the other node. M3 is defined for a different node than the report's task and must give nothing.
// A1 makes CREW2-P2 the default resource of the gauge.
TEST_F(DocumentWrites, AReportGetsOneDocumentPerMeasureDefinitionOfItsTask) {
    const QString gauge = node("L002-M001-C02"), other = node("L002-M002-C01");
    exec(QStringLiteral(
             "INSERT INTO TranMeasure (trmId, trm_cirId, trmMeasure_cirId, trm_ttId) VALUES ('M1', '%1',"
             " '%2', 301010)\nINSERT INTO TranMeasure (trmId, trm_cirId, trmMeasure_cirId, trm_ttId) VALUES"
             " ('M2', '%1', '%3', 302001)\nINSERT INTO TranMeasure (trmId, trm_cirId, trmMeasure_cirId)"
             " VALUES ('M3', '%3', '%2')\nINSERT INTO Res2CatItemRole (r2cId, r2c_cirId, r2c_resId,"
             " r2cDefault) VALUES ('A1', '%2', '%4', 1)")
             .arg(task, gauge, other, resource("CREW2-P2")));
    // The time and the trA_resId given here are expected again on the measuring request, so both
    // differ from what the other documents of this file use.
    addDocument(QStringLiteral("REP"), 303010, task, QStringLiteral("2024-05-03"), QStringLiteral("09:15"),
                QStringLiteral("trA_resId"), QStringLiteral("'%1'").arg(resource("CREW1-P1")));
    for (int run = 0; run < 2; ++run) // a second run writes nothing more
        exec(QStringLiteral("EXEC dbo.GenerTranMeasure 'REP'"));
    // Reads the made documents of one link kind. The checks index the columns by position: type,
    // node, trA_resId, trB_resId, time.
    const auto made = [&](int kind) {
        return rows(*conn,
                    QStringLiteral("SELECT T.tr_ttId, T.tr_cirId, T.trA_resId, T.trB_resId, T.trATime FROM"
                                   " EI2EI E INNER JOIN Transactions T ON T.trId=E.e2e_eitID WHERE"
                                   " E.e2eParent_eitID='REP' AND E.e2e_esuID=%1")
                        .arg(kind));
    };
    // Requests hang on the report by kind 47008 and orders by 47007. One of each after two runs
    // proves that the second run found the first one's documents.
    const auto requests = made(47008), orders = made(47007);
    ASSERT_EQ(requests.size(), 1);
    ASSERT_EQ(orders.size(), 1);
    // Type and node come from the definition, trA_resId and the time from the report, and
    // trB_resId from the default resource of the measured node.
    EXPECT_EQ(requests[0][0].toInt(), 301010);
    EXPECT_EQ(requests[0][1].toString().trimmed(), gauge);
    EXPECT_EQ(requests[0][2].toString().trimmed(), resource("CREW1-P1"));
    EXPECT_EQ(requests[0][3].toString().trimmed(), resource("CREW2-P2"));
    EXPECT_EQ(requests[0][4].toDateTime().time(), QTime(9, 15));
    EXPECT_EQ(orders[0][0].toInt(), 302001);
    EXPECT_EQ(orders[0][1].toString().trimmed(), other);
    EXPECT_EQ(value(QStringLiteral("SELECT HasMeasure FROM dbo.GetTranStatus('REP', 1033)")), QVariant(true));
}

TEST_F(DocumentWrites, AnUndefinedPartBecomesANodeBelowTheTaskOnceAndTheDocumentsVariant) {
    const QString item = text(QStringLiteral("SELECT TOP 1 catId FROM CatalogueItem ORDER BY catUserCode"));
    // Gives the part a text in language 1051 too; the node has to receive that one as well for the
    // two text counts below to agree.
    exec(QStringLiteral(
             "INSERT INTO _LangText (lnt_obtID, lnt_lngID, lntObjectID, lntShortcut, lntShortText) VALUES"
             " (101, 1051, '%1', 'SK', 'Diel')")
             .arg(item));
    // Two reports name the same part on the same task. The first call creates the node and the
    // second has to find it again, so the two runs must end with one node.
    for (const char* id : {"REP1", "REP2"}) {
        addDocument(QLatin1String(id), 303001, task, QStringLiteral("2024-05-03"), QStringLiteral("08:00"),
                    QStringLiteral("trUndef_catId, trCatQuantity"), QStringLiteral("'%1', 4").arg(item));
        exec(QStringLiteral("EXEC dbo.GenerUndefToTree '%1','admin'").arg(QLatin1String(id)));
    }
    const auto placed =
        rows(*conn, QStringLiteral("SELECT C.cirId, C.cirQty, C.cir_nrgId FROM EI2EI E INNER JOIN"
                                   " CatItemRole C ON C.cirId=E.e2e_eitID WHERE E.e2eParent_eitID='%1'"
                                   " AND E.e2e_esuID=45001 AND C.cir_catId='%2'")
                        .arg(task, item));
    // One node of quantity 4: the second report, also with 4, neither adds a node nor raises the
    // quantity to 8.
    ASSERT_EQ(placed.size(), 1);
    const QString made = placed[0][0].toString().trimmed();
    EXPECT_EQ(placed[0][1].toDouble(), 4.0);
    EXPECT_TRUE(placed[0][2].isNull()); // numbered by the caller afterwards
    // Both reports point to the node, the one that caused it and the one that found it there.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Transactions WHERE trVariant_cirId='%1'").arg(made)),
              2);
    // The node takes the part's name in every language the part has one.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM _LangText WHERE lntObjectID='%1' AND lnt_obtID=112")
                        .arg(made)),
              count(QStringLiteral("SELECT COUNT(*) FROM _LangText WHERE lntObjectID='%1' AND lnt_obtID=101")
                        .arg(item)));
    // The procedure is given the login admin but records the user's display name.
    EXPECT_EQ(text(QStringLiteral("SELECT eitWhoInserted FROM EntityItem WHERE eitID='%1'").arg(made)),
              QStringLiteral("Administrator"));
    // The path shows the new node directly below the task. Its last step is the part's user code,
    // as the node has no number of its own yet.
    EXPECT_EQ(
        text(QStringLiteral("SELECT dbo.GetCirPath(dbo.GetE2eFromCir('%1', GETDATE()), 1033, 1)").arg(made)),
        QStringLiteral("L002\\L002-M001\\L002-M001-C01\\") +
            text(QStringLiteral("SELECT catUserCode FROM CatalogueItem WHERE catId='%1'").arg(item)));
}

// Rates are kept per hour and converted to the unit of the document's norm. Only orders that are
// not closed take the new rate.
TEST_F(DocumentWrites, RatesFollowTheAssignedResourcePerNormUnit) {
    const QString person = resource("CREW2-P1"), crew = resource("CREW1");
    exec(
        QStringLiteral("DELETE FROM ResRate WHERE rr_resId='%1'").arg(person)); // takes its crew's 60 an hour
    // The crew costs 60 an hour. Without a unit the rate stays 60, in days (7) it is 60 * 24 =
    // 1440, in minutes (13) 60 / 60 = 1. Unit 1 has no time factor, so that document keeps its old
    // 5, as do the closed order with status 7 and the report. The unit is SQL text, which is why
    // NULL is written as a string.
    const struct {
        const char* id;
        int type;
        QString whom;
        const char* unit;
        int status;
        QVariant rate;
    } cases[] = {
        {"HOURS", 302001, crew, "NULL", 0, 60.0},   {"DAYS", 302010, crew, "7", 1, 1440.0},
        {"MINUTES", 302001, crew, "13", 0, 1.0},    {"NO FACTOR", 302001, crew, "1", 0, 5.0},
        {"CLOSED", 302001, crew, "NULL", 7, 5.0},   {"FROM THE CREW", 302001, person, "NULL", 0, 60.0},
        {"A REPORT", 303001, crew, "NULL", 0, 5.0},
    };
    // Each document starts with rate 5, a value no conversion here produces, so a 5 at the end
    // means the procedure left the row alone.
    for (const auto& c : cases) {
        addDocument(QLatin1String(c.id), c.type, task, QStringLiteral("2024-05-03"), QStringLiteral("08:00"),
                    QStringLiteral("trB_resId, trNorm_uomID, trRate"),
                    QStringLiteral("'%1', %2, 5").arg(c.whom, QLatin1String(c.unit)));
        exec(QStringLiteral("UPDATE Transactions SET tr_tsetId=%1 WHERE trId='%2'")
                 .arg(c.status)
                 .arg(QLatin1String(c.id)));
    }
    // One call handles all the documents together. The argument O selects orders, which is why the
    // report in the list keeps its rate.
    exec(QStringLiteral("EXEC dbo.UpdTranResRate 'O','%1'").arg(admin));
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(
            value(QStringLiteral("SELECT trRate FROM Transactions WHERE trId='%1'").arg(QLatin1String(c.id)))
                .toDouble(),
            c.rate.toDouble())
            << c.id;
    EXPECT_EQ(text(QStringLiteral("SELECT eitWhoUpdated FROM EntityItem WHERE eitID='HOURS'")),
              QStringLiteral("Administrator"));
    // A skipped document is not stamped either, so its update mark still tells when it was really
    // changed.
    EXPECT_TRUE(value(QStringLiteral("SELECT eitWhoUpdated FROM EntityItem WHERE eitID='CLOSED'")).isNull());
}

// Templates count when they are bound to the task, to a node above it or to the task's catalogue
// item. The template on line L001 lies outside that path and must stay out.
TEST_F(DocumentWrites, TemplatesBoundAlongTheTaskMakeOneNewestDocumentEachBoundToTheDocument) {
    const QString machine = node("L002-M001");
    const QString item = text(QStringLiteral("SELECT cir_catId FROM CatItemRole WHERE cirId='%1'").arg(task));
    addTemplate(QStringLiteral("TASKTPL"), QStringLiteral("Checklist"), task);
    addTemplate(QStringLiteral("LINETPL"), QStringLiteral("Safety"), node("L002"));
    addTemplate(QStringLiteral("ITEMTPL"), QStringLiteral("Part sheet"), item);
    addTemplate(QStringLiteral("OTHERTPL"), QStringLiteral("Elsewhere"), node("L001"));
    // Binds the task's template a second time, to the machine above. Both bindings lie on the
    // path, yet the template may give only one document.
    exec(QStringLiteral(
             "INSERT INTO EI2EI (e2eID, e2e_eitID, e2eParent_eitID, e2e_esuID) VALUES ('TWICE', 'TASKTPL',"
             " '%1', 1901)")
             .arg(machine));
    addDocument(QStringLiteral("ORD"), 302001, task, QStringLiteral("2024-05-03"));
    // ORD is the document the results are bound to, and ORD-7 is the text added to each template's
    // name, as in Checklist ORD-7.
    exec(QStringLiteral("EXEC dbo.DMSGenerFromTemplates '%1',45001,'ORD','ORD-7','admin'").arg(task));
    // The join to DMSDocVersion has no filter on the version number, so a made document carrying
    // both versions of its template would appear twice and break the count of three.
    const auto made =
        rows(*conn, QStringLiteral("SELECT D.dmsdID, L.lntShortText, D.dmsd_dmsgID, D.dmsdCode,"
                                   " V.dmsvFileData, D.dmsdCreatedBy, D.dmsdSigning FROM EI2EI E"
                                   " INNER JOIN DMSDocument D ON D.dmsdID=E.e2e_eitID INNER JOIN"
                                   " DMSDocVersion V ON V.dmsv_dmsdID=D.dmsdID INNER JOIN _LangText L ON"
                                   " L.lntObjectID=D.dmsdID AND L.lnt_obtID=15 AND L.lnt_lngID=1033"
                                   " WHERE E.e2eParent_eitID='ORD' AND E.e2e_esuID=1901 ORDER BY"
                                   " L.lntShortText"));
    ASSERT_EQ(made.size(), 3);
    EXPECT_EQ(made[0][1].toString(), QStringLiteral("Checklist ORD-7"));
    EXPECT_EQ(made[1][1].toString(), QStringLiteral("Part sheet ORD-7"));
    EXPECT_EQ(made[2][1].toString(), QStringLiteral("Safety ORD-7"));
    for (const auto& r : made) {
        EXPECT_EQ(r[2].toString().trimmed(), QStringLiteral("GEN"));
        EXPECT_TRUE(r[3].toString().startsWith(QLatin1String("GD")));
        EXPECT_EQ(r[4].toByteArray(), QByteArray("NEW")); // the current version's content
        // Here the author is stored as display name and login together, while eitWhoInserted holds
        // the display name alone.
        EXPECT_EQ(r[5].toString(), QStringLiteral("Administrator [admin]"));
        EXPECT_EQ(r[6].toString(), QStringLiteral("<list/>"));
    }
    // One from the viewer without a master: the newest document, bound to nothing.
    exec(QStringLiteral("EXEC dbo.DMSGenerFromTemplate 'OTHERTPL',NULL,NULL,'admin'"));
    // The templates are dated 2030-01-01, so this query finds the made document only if the
    // procedure gives it a later creation time than every document already there.
    const QString newest =
        text(QStringLiteral("SELECT TOP 1 dmsdID FROM DMSDocument ORDER BY dmsdCreated DESC"));
    // With no text to add, the name is the template's own, without a trailing space, and the 1051
    // name is copied along with the other.
    EXPECT_EQ(
        text(QStringLiteral("SELECT lntShortText FROM _LangText WHERE lntObjectID='%1' AND lnt_obtID=15 AND"
                            " lnt_lngID=1051")
                 .arg(newest)),
        QStringLiteral("SK Elsewhere"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM EI2EI WHERE e2e_eitID='%1'").arg(newest)), 0);
    // A node without templates: nothing, no error.
    exec(QStringLiteral("DELETE FROM EI2EI WHERE e2e_eitID='OTHERTPL'"));
    const int documents = count(QStringLiteral("SELECT COUNT(*) FROM DMSDocument"));
    // L001-M002 lies below L001, so the binding of OTHERTPL had to be removed first; otherwise
    // this call would find a template.
    exec(QStringLiteral("EXEC dbo.DMSGenerFromTemplates '%1',45001,'ORD','ORD-7','admin'")
             .arg(node("L001-M002")));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM DMSDocument")), documents);
}

// Every procedure has to reject bad input with an error that names the culprit, and leave the
// caller's open transaction usable and empty.
TEST_F(DocumentWrites, ARefusedCallNamesTheKeyAndWritesNothing) {
    const QString hidden = node("L001-M001-C01");
    addDocument(QStringLiteral("REQ0"), 301010, task, QStringLiteral("2024-05-01"));
    // Status type 0 makes this request unfit for an order, so it is refused although it exists and
    // has the right type.
    exec(QStringLiteral("UPDATE Transactions SET tr_tsitId=0 WHERE trId='REQ0'"));
    addDocument(QStringLiteral("REQH"), 301010, hidden, QStringLiteral("2024-05-01"));
    // A valid request on the task. It fails only through the missing coaction resource inserted
    // below or through an unknown user.
    addDocument(QStringLiteral("REQG"), 301010, task, QStringLiteral("2024-05-01"));
    addDocument(QStringLiteral("ORD"), 302001, task, QStringLiteral("2024-05-01"));
    addDocument(QStringLiteral("REP"), 303001, task, QStringLiteral("2024-05-01"));
    addTemplate(QStringLiteral("TPL1"), QStringLiteral("Sheet"));
    // A coaction resource that is gone: the order is written first, then the whole call undone.
    exec(QStringLiteral(
             "INSERT INTO Res2CatItemRole (r2cId, r2c_cirId, r2c_resId, r2cCoaction) VALUES ('G', '%1',"
             " 'GONERESOURCE', 1)")
             .arg(task));
    const QString viewerId = viewer;
    // The key is the text the message must contain, mostly the offending id or login. The cases
    // cover missing ids, documents of the wrong type, such as an order passed as a request,
    // unknown users and resources, a selector other than those known, and a user without write
    // access. In the last case the doubled quotes form one literal, and the message must show it
    // whole as X' OR '1'='1.
    const struct {
        QString call, key;
    } cases[] = {
        {QStringLiteral("EXEC dbo.GenerOrderFromReq 'NOSUCH','%1',1").arg(admin), QStringLiteral("NOSUCH")},
        {QStringLiteral("EXEC dbo.GenerOrderFromReq 'REQ0','%1',1").arg(admin), QStringLiteral("REQ0")},
        {QStringLiteral("EXEC dbo.GenerOrderFromReq 'REQH','%1',1").arg(viewerId),
         QStringLiteral("read-only")},
        {QStringLiteral("EXEC dbo.GenerOrderFromReq 'REQG','%1',1").arg(admin),
         QStringLiteral("GONERESOURCE")},
        {QStringLiteral("EXEC dbo.GenerOrderFromReq 'ORD','%1',1").arg(admin), QStringLiteral("ORD")},
        {QStringLiteral("EXEC dbo.GenerOrderFromReq 'REQG','NOSUCHUSER',1"), QStringLiteral("NOSUCHUSER")},
        {QStringLiteral("EXEC dbo.GenerOrderCoaction 'REP','%1','%2'").arg(resource("CREW1"), admin),
         QStringLiteral("REP")},
        {QStringLiteral("EXEC dbo.GenerOrderCoaction 'ORD','NOSUCHRES','%1'").arg(admin),
         QStringLiteral("NOSUCHRES")},
        {QStringLiteral("EXEC dbo.GenerRepCoaction 'ORD','%1','%2'").arg(resource("CREW1"), admin),
         QStringLiteral("ORD")},
        {QStringLiteral("EXEC dbo.GenerAutoOrder 'NOSUCH',NULL"), QStringLiteral("NOSUCH")},
        {QStringLiteral("EXEC dbo.GenerAutoOrder 'REP','NOSUCHRES'"), QStringLiteral("NOSUCHRES")},
        {QStringLiteral("EXEC dbo.GenerTranMeasure 'ORD'"), QStringLiteral("ORD")},
        {QStringLiteral("EXEC dbo.GenerUndefToTree 'ORD','admin'"), QStringLiteral("ORD")},
        {QStringLiteral("EXEC dbo.UpdTranResRate 'Q','%1'").arg(admin), QStringLiteral("Q")},
        {QStringLiteral("EXEC dbo.UpdTranResRate 'O','NOSUCHUSER'"), QStringLiteral("NOSUCHUSER")},
        {QStringLiteral("EXEC dbo.GenerOrders 'NOSUCHUSER','2024-06-01'"), QStringLiteral("NOSUCHUSER")},
        {QStringLiteral("EXEC dbo.CloseOrdersToClose 'Nobody'"), QStringLiteral("Nobody")},
        {QStringLiteral("EXEC dbo.DMSGenerFromTemplate 'ORD',NULL,NULL,'admin'"), QStringLiteral("ORD")},
        {QStringLiteral("EXEC dbo.DMSGenerFromTemplate 'TPL1','NOSUCHMASTER','X','admin'"),
         QStringLiteral("NOSUCHMASTER")},
        {QStringLiteral("EXEC dbo.DMSGenerFromTemplate 'TPL1',NULL,NULL,'nobody'"), QStringLiteral("nobody")},
        {QStringLiteral("EXEC dbo.DMSGenerFromTemplates 'NOSUCHTASK',45001,'ORD','1','admin'"),
         QStringLiteral("NOSUCHTASK")},
        {QStringLiteral("EXEC dbo.GenerOrderFromReq 'X'' OR ''1''=''1','%1',1").arg(admin),
         QStringLiteral("X' OR '1'='1")},
    };
    // Counted after all the preparation, so any difference later comes from the refused calls.
    const QString before = rowCounts();
    for (const auto& c : cases) {
        // The transaction belongs to the test, not to the procedure. If a call is not refused, the
        // failure is recorded and the loop goes on, so one wrong case does not hide the others.
        try {
            exec(QStringLiteral("BEGIN TRANSACTION"));
            exec(c.call);
            ADD_FAILURE() << "not refused: " << c.call.toStdString();
        } catch (const sqlclient::SqlError& e) {
            // 50000 is SQL Server's number for errors raised with a message text. Asking for it
            // separates a deliberate refusal from an engine error such as a syntax or constraint
            // failure.
            EXPECT_EQ(e.number(), 50000) << c.call.toStdString();
            EXPECT_TRUE(e.message().contains(c.key)) << e.message().toStdString();
        }
        // The caller's transaction goes on without anything of the call.
        EXPECT_EQ(rowCounts(), before) << c.call.toStdString();
        // Needs the transaction to be still open, so a procedure that rolled back the caller's
        // work along with its own would be noticed here.
        exec(QStringLiteral("COMMIT TRANSACTION"));
    }
    // Counted once more after the last commit, since the checks in the loop look at transactions
    // that are still open.
    EXPECT_EQ(rowCounts(), before);
}
