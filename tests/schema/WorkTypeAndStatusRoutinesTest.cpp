// Work types, special reasons and the internal statuses a document may take, called as the document
// editor calls them. The demo plant binds three work types to every sub-group (one of them the
// group's default), one special reason open since 2003 and another that ended in 2010, and grants
// the restricted status 2 on orders (302001) to the first crew on the first machine of line L001
// and its components.
#include "EmbeddedTestSupport.h"

using namespace schematest;

namespace {

// Language id passed to the work type and reason functions. The demo plant has texts for it, so
// names can be checked, while 1031 below yields rows whose name is NULL.
constexpr int kEnglish = 1033;
constexpr int kOrder = 302001;
constexpr int kRequest = 301010;
constexpr int kRestrictedStatus = 2;

// The args text is pasted in as the function's whole argument list: document type, task, resource,
// date. Callers therefore quote keys themselves and write a missing one as a bare NULL. The ids
// keep the order in which the function returns them.
QList<int> statusIds(sqlclient::Connection& conn, const QString& args) {
    QList<int> ids;
    for (const auto& row :
         rows(conn, QStringLiteral("SELECT tsitID FROM dbo.GetTranStatusIntType(%1)").arg(args)))
        ids << row.value(0).toInt();
    return ids;
}

} // namespace

class WorkTypesAndStatuses : public TinyPlant {
protected:
    static QString id(const char* sql) { return scalar(db(), QString::fromLatin1(sql)).toString(); }
    static QString node(const char* code) {
        return scalar(db(), QStringLiteral("SELECT cirId FROM CatItemRole WHERE cirCode='%1'")
                                .arg(QLatin1String(code)))
            .toString();
    }
    static QString resource(const char* code) {
        return scalar(
                   db(),
                   QStringLiteral("SELECT resId FROM Resources WHERE resCode='%1'").arg(QLatin1String(code)))
            .toString();
    }
};

TEST_F(WorkTypesAndStatuses, AGroupListsItsWorkTypesInOrderWithOneDefault) {
    const QString sub =
        id("SELECT TOP 1 catgId FROM CatGroup WHERE catgParent_catgId IS NOT NULL ORDER BY catgId");
    // Sorting by wrtOrder gives the row positions a meaning: Repair must come first and Overhaul
    // last. Column 2 holds the name and column 4 the default flag.
    const auto types =
        rows(db(), QStringLiteral("SELECT * FROM dbo.GetWorkTypeByCatgID('%1',%2) ORDER BY wrtOrder")
                       .arg(sub)
                       .arg(kEnglish));
    // Stops the test here on a shorter result, since the lines below index up to row 2.
    ASSERT_EQ(types.size(), 3);
    EXPECT_EQ(types[0].value(2).toString(), QStringLiteral("Repair"));
    EXPECT_EQ(types[2].value(2).toString(), QStringLiteral("Overhaul"));
    // Counts the flags over the rows instead of testing a particular one, so both a missing
    // default (0) and a second one (2) fail.
    int defaults = 0;
    for (const auto& t : types)
        defaults += t.value(4).toBool() ? 1 : 0;
    EXPECT_EQ(defaults, 1);
    // Another language without texts keeps the rows, without names.
    const auto czech =
        rows(db(), QStringLiteral("SELECT * FROM dbo.GetWorkTypeByCatgID('%1',1031)").arg(sub));
    ASSERT_EQ(czech.size(), 3);
    EXPECT_TRUE(czech[0].value(2).isNull());
    // A top group has no bindings of its own and nothing above it; NULL and unknown keys give nothing.
    const QString top = id("SELECT TOP 1 catgId FROM CatGroup WHERE catgParent_catgId IS NULL");
    // The keys carry their own quotes, so that NULL reaches the function as SQL NULL and not as
    // the text 'NULL'.
    for (const QString& key : {u'\'' + top + u'\'', QStringLiteral("NULL"), QStringLiteral("'NOSUCHGROUP'")})
        EXPECT_TRUE(
            rows(db(), QStringLiteral("SELECT * FROM dbo.GetWorkTypeByCatgID(%1,%2)").arg(key).arg(kEnglish))
                .isEmpty())
            << key.toStdString();
}

TEST_F(WorkTypesAndStatuses, ReasonsFollowTheTasksGroupAndTheirValidity) {
    // The task needs a catalogue item, because its group, and through it the reasons, is found
    // that way. Ordering by code keeps the choice the same on each run.
    const QString task =
        id("SELECT TOP 1 cirId FROM CatItemRole WHERE cir_catId IS NOT NULL ORDER BY cirCode");
    // Adds up the reason rows over every work type, so the test need not know which type a reason
    // is bound to; a type with two reasons adds 2. The date is inserted as raw SQL, which lets
    // GETDATE(), a quoted date and NULL share one path.
    auto typesWithReasons = [&](const char* date) {
        int count = 0;
        for (const auto& type : rows(db(), QStringLiteral("SELECT wrtID FROM WorkType")))
            count += rows(db(), QStringLiteral("SELECT * FROM dbo.GetWorkTypeReasonByCir('%1','%2',%3,%4)")
                                    .arg(type.value(0).toString(), task)
                                    .arg(kEnglish)
                                    .arg(QLatin1String(date)))
                         .size();
        return count;
    };
    EXPECT_EQ(typesWithReasons("GETDATE()"), 1);    // the reason that ended in 2010 is gone
    EXPECT_EQ(typesWithReasons("'2005-06-01'"), 2); // both then
    // A NULL date matches no reason; it is not taken as today.
    EXPECT_EQ(typesWithReasons("NULL"), 0);
    const QString line = node("L001"); // a line has no catalogue item
    EXPECT_TRUE(rows(db(), QStringLiteral("SELECT * FROM dbo.GetWorkTypeReasonByCir(NULL,'%1',%2,GETDATE())")
                               .arg(line)
                               .arg(kEnglish))
                    .isEmpty());
}

TEST_F(WorkTypesAndStatuses, RestrictedStatusesOnlyWhereGrantedForTheResourceTheTaskAndTheType) {
    // Reads the expected base from the table, so the test holds no fixed list of ids. COALESCE
    // counts a NULL flag as unrestricted; a plain comparison with 0 would drop such rows.
    const QList<int> unrestricted = [] {
        QList<int> ids;
        for (const auto& row : rows(db(), QStringLiteral("SELECT tsitId FROM TranStatusIntType WHERE "
                                                         "COALESCE(tsitRestrictedUse,0)=0 ORDER BY tsitId")))
            ids << row.value(0).toInt();
        return ids;
    }();
    // If status 2 were in the base list, the refused cases would expect it too and could not show
    // that a grant was needed.
    ASSERT_FALSE(unrestricted.contains(kRestrictedStatus));
    // Two granted combinations come first, then refusals that each spoil one part: resource,
    // document type, task or date.
    const struct {
        const char* what;
        int type;
        QString task, resource;
        const char* date;
        bool granted;
    } cases[] = {
        {"a technician of the granted crew", kOrder, node("L001-M001-C01"), resource("CREW1-P2"), "GETDATE()",
         true},
        {"the crew itself on the machine", kOrder, node("L001-M001"), resource("CREW1"), "GETDATE()", true},
        {"another crew", kOrder, node("L001-M001-C01"), resource("CREW2-P1"), "GETDATE()", false},
        {"another document type", kRequest, node("L001-M001-C01"), resource("CREW1"), "GETDATE()", false},
        {"another machine", kOrder, node("L002-M001"), resource("CREW1"), "GETDATE()", false},
        {"no resource", kOrder, node("L001-M001-C01"), QString(), "GETDATE()", false},
        {"no date", kOrder, node("L001-M001-C01"), resource("CREW1"), "NULL", false},
    };
    for (const auto& c : cases) {
        // A null QString becomes a bare NULL and other keys are quoted. The first case gives
        // 302001,'task id','resource id',GETDATE().
        const QString args =
            QStringLiteral("%1,%2,%3,%4")
                .arg(c.type)
                .arg(c.task.isNull() ? QStringLiteral("NULL") : u'\'' + c.task + u'\'',
                     c.resource.isNull() ? QStringLiteral("NULL") : u'\'' + c.resource + u'\'',
                     QLatin1String(c.date));
        // The base is ascending, so the granted status has to be sorted into place: with base ids
        // 1 and 3, appending gives 1, 3, 2 and sorting 1, 2, 3.
        QList<int> expected = unrestricted;
        if (c.granted) {
            expected << kRestrictedStatus;
            std::sort(expected.begin(), expected.end());
        }
        // Comparing whole lists also catches an unrestricted status that gets lost when the
        // resource or date is NULL.
        EXPECT_EQ(statusIds(db(), args), expected) << c.what;
    }
}

// Works on its own in-memory database because it adds and changes grants. The grant goes to crew
// CREW2 on line L002, but the question is asked for CREW2-P3 on L002-M002-C02, so the function
// must get from person to crew and from component up to line.
TEST(StatusGrants, AGrantOnALineCoversEveryTaskBelowIt) {
    schema::registerRoutines();
    auto conn = createMemoryDatabase();
    schema::generateDemoPlant(*conn, schema::DemoPlantSize::tiny(), 7);
    auto idOf = [&](const char* sql) { return scalar(*conn, QString::fromLatin1(sql)).toString(); };
    const QString line = idOf("SELECT cirId FROM CatItemRole WHERE cirCode='L002'");
    const QString crew = idOf("SELECT resId FROM Resources WHERE resCode='CREW2'");
    const QString task = idOf("SELECT cirId FROM CatItemRole WHERE cirCode='L002-M002-C02'");
    const QString person = idOf("SELECT resId FROM Resources WHERE resCode='CREW2-P3'");
    const QString args = QStringLiteral("%1,'%2','%3',GETDATE()").arg(kOrder).arg(task, person);
    // Shows that the demo plant does not already allow the status here, so its later appearance
    // comes from the inserted row.
    EXPECT_FALSE(statusIds(*conn, args).contains(kRestrictedStatus));
    // The five role flags are 0, which makes the row a grant; the last two columns tie it to
    // orders and status 2.
    conn->execute(
        QStringLiteral("INSERT INTO Res2CatItemRole (r2c_cirId, r2c_resId, r2cDefault, r2cCoordinator,"
                       " r2cCoaction, r2cApproveStart, r2cApproveFinish, r2c_ttId, r2c_tsitId)"
                       " VALUES ('%1','%2',0,0,0,0,0,%3,%4)")
            .arg(line, crew)
            .arg(kOrder)
            .arg(kRestrictedStatus));
    EXPECT_TRUE(statusIds(*conn, args).contains(kRestrictedStatus));
    // A row that names a role is an assignment, not a grant.
    conn->execute(QStringLiteral("UPDATE Res2CatItemRole SET r2cCoaction=1 WHERE r2c_cirId='%1'").arg(line));
    // The document type and status in the row are unchanged, so the role flag alone withdraws the
    // status.
    EXPECT_FALSE(statusIds(*conn, args).contains(kRestrictedStatus));
}

TEST(WorkTypeGroups, AGroupWithoutBindingsTakesTheNearestGroupAbovesTypes) {
    schema::registerRoutines();
    auto conn = createMemoryDatabase();
    schema::generateDemoPlant(*conn, schema::DemoPlantSize::tiny(), 7);
    const QString sub =
        scalar(*conn, QStringLiteral("SELECT TOP 1 catgId FROM CatGroup WHERE catgParent_catgId IS NOT NULL"))
            .toString();
    // LEAF gets no bindings, so the three types expected below can only come from its parent.
    conn->execute(
        QStringLiteral(
            "INSERT INTO CatGroup (catgId, catgParent_catgId, catg_cistId) VALUES ('LEAF', '%1', 1)")
            .arg(sub));
    EXPECT_EQ(
        rows(*conn, QStringLiteral("SELECT * FROM dbo.GetWorkTypeByCatgID('LEAF',%1)").arg(kEnglish)).size(),
        3);
    // A loop in the parent links ends the walk instead of hanging.
    conn->execute(QStringLiteral("INSERT INTO CatGroup (catgId, catgParent_catgId) VALUES ('A', 'B')\n"
                                 "INSERT INTO CatGroup (catgId, catgParent_catgId) VALUES ('B', 'A')"));
    // From A the walk goes to B and back to A. Neither has bindings, so the result is empty.
    EXPECT_TRUE(
        rows(*conn, QStringLiteral("SELECT * FROM dbo.GetWorkTypeByCatgID('A',%1)").arg(kEnglish)).isEmpty());
}
