// Frequencies falling due and the orders the database makes and closes on its own, called as the
// program calls them.
#include "RoutineWriteFixture.h"

using namespace schematest;

namespace {

// Fixture for the tests below. SetUp turns the plant's codes into ids once per test, and the
// helpers write rows straight into the tables, so a test decides by itself which frequencies,
// readings and documents the routines find.
class Orders : public RoutineWrites {
protected:
    // The task C01 of machine M001 on line L002 (not hidden from anyone), its meter C02.
    void SetUp() override {
        RoutineWrites::SetUp();
        task = node("L002-M001-C01");
        meter = node("L002-M001-C02");
        machine = node("L002-M001");
        // The meter's catalogue item gets unit 1. Frequencies that count readings are added with a
        // NULL unit, and the variance test expects this 1 back as their unit.
        exec(
            QStringLiteral("UPDATE CatalogueItem SET catMetricsReadings_uomId=1 WHERE catId=(SELECT cir_catId"
                           " FROM CatItemRole WHERE cirId='%1')")
                .arg(meter));
    }
    // Adds one frequency, to the task unless another node is given in "on". The unit is put into
    // the SQL as it stands, so "NULL" becomes a real NULL. Type 3 and types from 5 up are tied to
    // the meter; the others get no meter.
    void addFrequency(const char* id, int type, double frequency, const char* unit, int priority,
                      double tolerance = 0, const QString& on = QString()) {
        // Each arg() fills the lowest marker still open, so the calls must follow the column list:
        // tolerance comes before priority here, though the parameters are the other way round.
        exec(QStringLiteral(
                 "INSERT INTO CirFrequency (cirfId, cirf_cirId, cirfType, cirfFrequency, cirf_uomId,"
                 " cirfTolerance, cirfPriority, cirfMetricsReadings_cirId) VALUES ('%1', '%2', %3, %4,"
                 " %5, %6, %7, %8)")
                 .arg(QLatin1String(id), on.isEmpty() ? task : on)
                 .arg(type)
                 .arg(frequency)
                 .arg(QLatin1String(unit))
                 .arg(tolerance)
                 .arg(priority)
                 .arg(type == 3 || type >= 5 ? u'\'' + meter + u'\'' : QStringLiteral("NULL")));
    }
    // A reading is a 303001 document of the meter, not of the task, taken at 08:00. The status is
    // set by a second statement that finds the document by its id, so the document has to be added
    // first.
    void addReading(const char* id, const char* date, double reading, bool reset = false, int status = 1) {
        addDocument(QLatin1String(id), 303001, meter, QLatin1String(date), QStringLiteral("08:00"),
                    QStringLiteral("trMetricsReading, trMetricsReadingReset"),
                    QStringLiteral("%1, %2").arg(reading).arg(reset ? 1 : 0));
        exec(QStringLiteral("UPDATE Transactions SET tr_tsitId=%1 WHERE trId='%2'")
                 .arg(status)
                 .arg(QLatin1String(id)));
    }
    // Ids, not codes: SetUp looks them up, and they go into the SQL as keys.
    QString task, meter, machine;
};

} // namespace

// All variances are asked for 2024-06-01 12:00, which is 10 days after the report and one day
// after the order. Types 1, 2, 3 and 6 count from the report, types 4, 5 and 7 from the order. A
// variance is the frequency less what was used up, so zero or below means due.
TEST_F(Orders, VarianceIsWhatIsLeftOfEachFrequencySinceTheLastReportOrOrder) {
    addDocument(QStringLiteral("REPORT"), 303001, task, QStringLiteral("2024-05-22"),
                QStringLiteral("12:00"));
    // One day before the moment asked: type 4 gets 12 - 24 = -12 hours. No reading follows it,
    // which leaves type 5 its full 100 and type 7 without a value.
    addDocument(QStringLiteral("ORDER"), 302001, task, QStringLiteral("2024-05-31"), QStringLiteral("12:00"));
    // A downtime of the machine inside the report's period and one of another line.
    addDocument(QStringLiteral("DOWN1"), 305010, machine, QStringLiteral("2024-05-25"),
                QStringLiteral("00:00"), QStringLiteral("trBDate, trBTime"),
                QStringLiteral("'2024-05-27', '2003-01-01 00:00'"));
    // Four days on a machine of another line. If they counted, type 2 would come out above 30 -
    // (10 - 2) = 22.
    addDocument(QStringLiteral("DOWN2"), 305010, node("L001-M001"), QStringLiteral("2024-05-25"),
                QStringLiteral("00:00"), QStringLiteral("trBDate, trBTime"),
                QStringLiteral("'2024-05-29', '2003-01-01 00:00'"));
    // R1 lies before the report and is the base for what follows: 150 - 100 = 50, then 30 from the
    // reset, then 80 - 30 = 50. That makes 130 used, and 100 - 130 = -30 for type 3.
    addReading("R1", "2024-05-01", 100);
    addReading("R2", "2024-05-23", 150);
    // Status 4 is what excludes it. Counted, it would add 850 to the growth and push type 3 far
    // below -30.
    addReading("R3", "2024-05-24", 1000, false, 4); // left out of the history
    addReading("R4", "2024-05-26", 30, true);       // the meter was reset
    addReading("R5", "2024-05-28", 80);
    const struct {
        int type;
        double frequency;
        const char* unit;
        QVariant variance;
        const char* why;
    } cases[] = {
        {1, 30, "7", 20.0, "10 days since the report of a 30-day frequency"},
        {2, 30, "7", 22.0, "the two days the machine stood still do not count"},
        {4, 12, "2", -12.0, "24 hours since the order of a 12-hour frequency: overdue"},
        {3, 100, "NULL", -30.0, "the meter grew 50, then 30 from the reset, then 50 since the report"},
        {5, 100, "NULL", 100.0, "no reading since the order"},
        {6, 75, "NULL", -5.0, "the last measurement since the report was 80"},
        {7, 75, "NULL", QVariant(), "no measurement since the order"},
    };
    for (const auto& c : cases) {
        // The table is emptied for each case, so the id F can be used again and the function has
        // exactly one frequency to report.
        exec(QStringLiteral("DELETE FROM CirFrequency"));
        addFrequency("F", c.type, c.frequency, c.unit, 1);
        const auto r =
            rows(*conn, QStringLiteral("SELECT cirfVariance, cirfVariance_uomId, cirfUomText, cirfDue FROM"
                                       " dbo.GetCirVariance('%1', '2024-06-01 12:00:00.000', NULL, 0, 1033)")
                            .arg(task));
        ASSERT_EQ(r.size(), 1) << c.why;
        if (c.variance.isNull())
            EXPECT_TRUE(r[0][0].isNull()) << c.why;
        else
            EXPECT_NEAR(r[0][0].toDouble(), c.variance.toDouble(), 1e-6) << c.why;
        // Due begins at zero, not below it, and a NULL variance is never due. The tolerance is 0
        // in these cases, so it plays no part.
        EXPECT_EQ(r[0][3].toInt(), !c.variance.isNull() && c.variance.toDouble() <= 0 ? 1 : 0) << c.why;
        // Types 1, 2 and 4 answer in the unit of the frequency itself; the others answer in the
        // meter's unit, the 1 set in SetUp.
        EXPECT_EQ(r[0][1].toInt(), c.type == 1 || c.type == 2 || c.type == 4 ? QString(c.unit).toInt() : 1)
            << c.why;
    }
}

// With 10 days gone since the report the three frequencies have 30 - 10 = 20, 5 - 10 = -5 and 12 -
// 10 = 2 days left. Their priorities differ from that order, so the sorting rule shows.
TEST_F(Orders, VarianceRowsPutOverdueOnesFirstAndFilterByTypeAndDue) {
    addDocument(QStringLiteral("REPORT"), 303001, task, QStringLiteral("2024-05-22"),
                QStringLiteral("12:00"));
    addFrequency("FA", 1, 30, "7", 1);      // 20 left
    addFrequency("FB", 1, 5, "7", 3);       // 5 overdue
    addFrequency("FC", 1, 12, "7", 2, 2.5); // 2 left, within the tolerance
    // The text in args supplies two parameters, the type filter and the due-only flag. The query
    // has no ORDER BY, so the order of the ids is the one the function gives its rows.
    const auto ids = [&](const char* args) {
        QStringList list;
        for (const auto& r :
             rows(*conn, QStringLiteral("SELECT cirfId FROM dbo.GetCirVariance('%1', '2024-06-01"
                                        " 12:00:00.000', %2, 1033)")
                             .arg(task, QLatin1String(args))))
            list << r[0].toString().trimmed();
        return list.join(u',');
    };
    // FB leads because it is overdue, despite its priority 3. The rest follow by priority and not
    // by days left: FA with 20 days and priority 1 precedes FC with 2 days and priority 2.
    EXPECT_EQ(ids("NULL, 0"), QStringLiteral("FB,FA,FC"));
    // FC counts as due although 2 days are left, because 2 is within its tolerance of 2.5. FA with
    // 20 left drops out.
    EXPECT_EQ(ids("NULL, 1"), QStringLiteral("FB,FC"));
    // All three frequencies are of type 1, so a filter on type 4 leaves nothing.
    EXPECT_EQ(ids("4, 0"), QString());
    // As the node editor reads it: the first row, and its recurrence.
    EXPECT_EQ(text(QStringLiteral("SELECT TOP 1 cirfId FROM dbo.GetCirVariance('%1','2024-06-01',NULL,0,1033)"
                                  " ORDER BY"
                                  " (CASE WHEN cirfVariance < 0 THEN 0 ELSE 1 END), cirfPriority")
                       .arg(task)),
              QStringLiteral("FB"));
    // An unknown or NULL node gives no rows instead of an error. The last key is a single SQL
    // string with quotes inside, which must be compared as plain text and match no node.
    for (const char* key : {"'NOSUCHNODE'", "NULL", "'X'' OR ''1''=''1'"})
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM dbo.GetCirVariance(%1,NULL,NULL,0,1033)")
                            .arg(QLatin1String(key))),
                  0)
            << key;
    // A task never reported is due at once.
    addFrequency("FD", 1, 30, "7", 1, 0, node("L002-M002-C02"));
    // With its documents gone the task has no start to count from. The variance is then 0, not the
    // full 30 days.
    exec(QStringLiteral("DELETE FROM Transactions WHERE tr_cirId='%1'").arg(node("L002-M002-C02")));
    EXPECT_EQ(value(QStringLiteral("SELECT cirfVariance FROM dbo.GetCirVariance('%1',NULL,NULL,0,1033)")
                        .arg(node("L002-M002-C02")))
                  .toDouble(),
              0.0);
}

// Four tasks each meet a different condition, and only the first may get an order. The later steps
// build on the earlier ones: the second run needs the order of the first, and closing needs the
// report added after it.
TEST_F(Orders, GeneratedOrdersForDueAutomaticTasksOnceADayThenClosedWhenReported) {
    addRegister(QStringLiteral("AO"));
    // The node called busy is the one SetUp uses as the meter; here it is only a task with a
    // frequency.
    const QString other = node("L002-M002-C01"), manual = node("L002-M002-C02"), busy = node("L002-M001-C02");
    // Documents already in the plant would shift the due dates and mix with the orders looked up
    // below.
    for (const QString& t : {task, other, manual, busy})
        exec(QStringLiteral("DELETE FROM Transactions WHERE tr_cirId='%1'").arg(t));
    // Sets the flag on the whole table, 0 for every node but three, so no other task can add an
    // order and upset the exact counts.
    exec(QStringLiteral(
             "UPDATE CatItemRole SET cirAutoGen=CASE WHEN cirId IN ('%1', '%2', '%3') THEN 1 ELSE 0 END")
             .arg(task, other, busy));
    addFrequency("F1", 1, 30, "7", 2, 0, task);   // never done: due
    addFrequency("F2", 4, 30, "7", 1, 0, other);  // ordered 10 days ago: not due
    addFrequency("F3", 1, 30, "7", 1, 0, manual); // due, but not automatic
    addFrequency("F4", 1, 30, "7", 1, 0, busy);   // due, but an order is open
    addDocument(QStringLiteral("OLD"), 302001, other, QStringLiteral("2024-05-22"));
    // 7 is the state a closed order has, as the end of this test shows. F2 is thus held back by
    // its date, 30 - 10 = 20 days left, and not by an open order as F4 is.
    exec(QStringLiteral("UPDATE Transactions SET tr_tsetId=7 WHERE trId='OLD'"));
    addDocument(QStringLiteral("OPEN"), 302001, busy, QStringLiteral("2024-05-01"));
    // The default resource is to become the order's trB_resId. The coaction resource gets an order
    // of its own, linked below the first.
    exec(QStringLiteral(
             "INSERT INTO Res2CatItemRole (r2cId, r2c_cirId, r2c_resId, r2cDefault) VALUES ('A1', '%1',"
             " '%2', 1)\nINSERT INTO Res2CatItemRole (r2cId, r2c_cirId, r2c_resId, r2cCoaction) VALUES"
             " ('A2', '%1', '%3', 1)")
             .arg(task, resource("CREW1-P1"), resource("CREW2")));
    const int before = count(QStringLiteral("SELECT COUNT(*) FROM Transactions"));
    // The result counts the order without its coaction: 1 is returned while two documents are
    // written.
    EXPECT_EQ(
        value(QStringLiteral("EXEC dbo.GenerOrders '%1', '2024-06-01 00:00:00.000'").arg(admin)).toInt(), 1);
    // The coaction is an order of the same task and type. Only the 47005 link, in which it is the
    // child, tells it apart from the main order.
    const QString order =
        text(QStringLiteral("SELECT trId FROM Transactions WHERE tr_cirId='%1'").arg(task) +
             QStringLiteral(" AND tr_ttId=302001 AND trId NOT IN (SELECT e2e_eitID FROM EI2EI"
                            " WHERE e2e_esuID=47005)"));
    ASSERT_FALSE(order.isEmpty());
    // value(0) gives an empty row if nothing was found, so the checks below fail instead of
    // reading past the end.
    const auto row = rows(*conn, QStringLiteral("SELECT trADocNo, trB_resId, tr_prgId, tr_usgID, trADate FROM"
                                                " Transactions WHERE trId='%1'")
                                     .arg(order))
                         .value(0);
    EXPECT_EQ(row.value(0).toString(), QStringLiteral("AO000001"));
    EXPECT_EQ(row.value(1).toString().trimmed(), resource("CREW1-P1"));
    // 2 is the priority F1 was added with.
    EXPECT_EQ(row.value(2).toInt(), 2);
    EXPECT_EQ(row.value(3).toString().trimmed(), admin);
    EXPECT_EQ(
        count(QStringLiteral("SELECT COUNT(*) FROM EI2EI E INNER JOIN Transactions T ON T.trId=E.e2e_eitID"
                             " WHERE E.e2eParent_eitID='%1' AND E.e2e_esuID=47005 AND T.trB_resId='%2'")
                  .arg(order, resource("CREW2"))),
        1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Transactions")), before + 2);
    // The same day again: the order is open, nothing more.
    EXPECT_EQ(
        value(QStringLiteral("EXEC dbo.GenerOrders '%1', '2024-06-01 00:00:00.000'").arg(admin)).toInt(), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Transactions")), before + 2);

    // A report after the order makes it (and its coaction) one to close; the open order of the
    // other task has no report after it and stays.
    addDocument(QStringLiteral("DONE"), 303001, task, QStringLiteral("2024-06-02"));
    exec(QStringLiteral("EXEC dbo.CloseOrdersToClose 'Administrator'"));
    // One report closes both the order and its coaction, and the name passed to the routine is
    // stored with the change of state.
    EXPECT_EQ(
        count(QStringLiteral("SELECT COUNT(*) FROM Transactions WHERE tr_cirId='%1' AND tr_ttId=302001 AND"
                             " tr_tsetId=7 AND trWhoChangedStatus='Administrator'")
                  .arg(task)),
        2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Transactions WHERE trId='OPEN' AND tr_tsetId=0")),
              1);
    // Closing also marks the order's EntityItem row, so the two tables agree on who changed it
    // last.
    EXPECT_EQ(text(QStringLiteral("SELECT eitWhoUpdated FROM EntityItem WHERE eitID='%1'").arg(order)),
              QStringLiteral("Administrator"));
}

// Each assignment has its own place in the order: the default resource in trB_resId, the
// coordinator in trC_resId, the coaction resource in a linked order of its own.
TEST_F(Orders, AnOrderFromARequestTakesItsFieldsTheTaskAssignmentsAndTheRuleType) {
    addRegister(QStringLiteral("OR"));
    exec(QStringLiteral(
             "INSERT INTO Res2CatItemRole (r2cId, r2c_cirId, r2c_resId, r2cDefault) VALUES ('A1', '%1',"
             " '%2', 1)\nINSERT INTO Res2CatItemRole (r2cId, r2c_cirId, r2c_resId, r2cCoordinator) VALUES"
             " ('A2', '%1', '%3', 1)\nINSERT INTO Res2CatItemRole (r2cId, r2c_cirId, r2c_resId,"
             " r2cCoaction) VALUES ('A3', '%1', '%4', 1)")
             .arg(task, resource("CREW1-P2"), resource("CREW1"), resource("CREW2-P1")));
    // Without a rule the order gets type 302010 and status 0. With one, type and status come from
    // the rule's inferior columns, 302001 and 1. The last field is the routine's third argument,
    // which turns coactions on or off.
    const struct {
        const char* rule;
        int type, status, coactions;
        const char* withCoactions;
    } cases[] = {
        {"", 302010, 0, 1, "1"},
        {"INSERT INTO TranTypeRule (ttrId, ttrSuperior_ttId, ttrInferior_ttId, ttrInferior_tsitId, ttrRowNo)"
         " VALUES (1, 301010, 302001, 1, 1)",
         302001, 1, 0, "0"},
    };
    int n = 0;
    for (const auto& c : cases) {
        // Clears the rule of the case before; the first case adds none and runs on an empty table.
        exec(QStringLiteral("DELETE FROM TranTypeRule\n") + QLatin1String(c.rule));
        const QString request =
            addDocument(QStringLiteral("REQ%1").arg(++n), 301010, task, QStringLiteral("2024-05-01"),
                        QStringLiteral("08:00"), QStringLiteral("trNote, trBQuantity, tr_prgId"),
                        QStringLiteral("'Leaks oil', 90, 3"));
        exec(QStringLiteral("EXEC dbo.GenerOrderFromReq '%1','%2',%3")
                 .arg(request, admin, QLatin1String(c.withCoactions)));
        // Link 47001 leads from the request to its order. Coactions are filtered out by their
        // 47005 link, so exactly one row is expected with or without them.
        const auto r =
            rows(*conn, QStringLiteral("SELECT T.tr_ttId, T.tr_tsitId, T.trNote, T.tr_prgId, T.trB_resId,"
                                       " T.trC_resId, T.tr_tseId, T.trADocNo, T.trId FROM EI2EI E INNER JOIN"
                                       " Transactions T ON T.trId=E.e2e_eitID WHERE E.e2eParent_eitID='%1'"
                                       " AND E.e2e_esuID=47001 AND T.trId NOT IN (SELECT e2e_eitID FROM"
                                       " EI2EI WHERE e2e_esuID=47005)")
                            .arg(request));
        ASSERT_EQ(r.size(), 1) << c.type;
        EXPECT_EQ(r[0][0].toInt(), c.type);
        EXPECT_EQ(r[0][1].toInt(), c.status);
        EXPECT_EQ(r[0][2].toString(), QStringLiteral("Leaks oil"));
        EXPECT_EQ(r[0][3].toInt(), 3);
        EXPECT_EQ(r[0][4].toString().trimmed(), resource("CREW1-P2"));
        EXPECT_EQ(r[0][5].toString().trimmed(), resource("CREW1"));
        EXPECT_EQ(r[0][6],
                  value(QStringLiteral("SELECT tr_tseId FROM Transactions WHERE trId='%1'").arg(request)));
        // The first case makes two documents, the order and its coaction, so the order of the
        // second case is number 3. These numbers hold only while the cases run in this sequence.
        EXPECT_EQ(r[0][7].toString(), QStringLiteral("OR00000%1").arg(c.coactions ? 1 : 3));
        EXPECT_EQ(
            count(QStringLiteral("SELECT COUNT(*) FROM EI2EI WHERE e2eParent_eitID='%1' AND e2e_esuID=47005")
                      .arg(r[0][8].toString())),
            c.coactions);
        // A second order for the same request is refused.
        EXPECT_THROW(exec(QStringLiteral("EXEC dbo.GenerOrderFromReq '%1','%2',1").arg(request, admin)),
                     sqlclient::SqlError);
    }
}

// An order is planned only if the task is automatic and has no open order. The report of
// 2024-05-01 10:30 plus 30 days gives 2024-05-31 at the same time.
TEST_F(Orders, AReportOfAnAutomaticTaskPlansItsNextOrderOneFrequencyLater) {
    exec(QStringLiteral("DELETE FROM Transactions WHERE tr_cirId='%1'").arg(task));
    addFrequency("F1", 1, 30, "7", 1);
    const struct {
        int autoGen;
        const char* open;
        int orders;
    } cases[] = {{0, "", 0},
                 {1,
                  "INSERT INTO Transactions (trId, tr_ttId, tr_cirId, tr_tsetId) VALUES ('O', 302010, "
                  "'%1', 1)",
                  0},
                 {1, "", 1}};
    for (const auto& c : cases) {
        // Deleting by task also removes the report and order of the previous case. The optional
        // INSERT has its own %1, which is filled before the text is put in; done later, it would
        // stay in the SQL.
        exec(QStringLiteral(
                 "DELETE FROM Transactions WHERE tr_cirId='%1'\nUPDATE CatItemRole SET cirAutoGen=%2"
                 " WHERE cirId='%1'\n%3")
                 .arg(task)
                 .arg(c.autoGen)
                 .arg(*c.open ? QString::fromLatin1(c.open).arg(task) : QString()));
        addDocument(QStringLiteral("REP"), 303001, task, QStringLiteral("2024-05-01"),
                    QStringLiteral("10:30"), QStringLiteral("tr_prgId"), QStringLiteral("2"));
        exec(QStringLiteral("EXEC dbo.GenerAutoOrder 'REP','%1'").arg(resource("CREW1-P3")));
        const auto r =
            rows(*conn, QStringLiteral("SELECT T.trADate, T.trATime, T.trA_resId, T.tr_prgId FROM EI2EI E"
                                       " INNER JOIN Transactions T ON T.trId=E.e2e_eitID WHERE"
                                       " E.e2eParent_eitID='REP' AND E.e2e_esuID=47001"));
        ASSERT_EQ(r.size(), c.orders) << c.autoGen << c.open;
        if (c.orders) {
            EXPECT_EQ(r[0][0].toDateTime().date(), QDate(2024, 5, 31));
            EXPECT_EQ(r[0][1].toDateTime().time(), QTime(10, 30));
            EXPECT_EQ(r[0][2].toString().trimmed(), resource("CREW1-P3"));
            // Taken from the report, which has 2; the frequency's priority is 1.
            EXPECT_EQ(r[0][3].toInt(), 2);
        }
        // The DELETE at the top of the loop covers only Transactions. The links and the EntityItem
        // row of REP must go as well, because the next case adds a document with the same id.
        exec(QStringLiteral(
            "DELETE FROM EI2EI WHERE e2eParent_eitID='REP'\nDELETE FROM EntityItem WHERE eitID='REP'"));
    }
}
