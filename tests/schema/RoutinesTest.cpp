// The stored routines on the tiny plant, called as the program calls them
// (T-SQL through the engine) and, where a table of cases reads better, directly.
#include "EmbeddedTestSupport.h"
#include "schema/NativeSql.h"
#include "schema/routines/RoutineValues.h"
#include "schema/routines/SigningRoutines.h"
#include "schema/routines/TreeRoutines.h"
#include <QDateTime>
#include <QHash>
#include <QSysInfo>

using namespace schematest;
namespace r = schema::routines;

namespace {

// Wraps the text in single quotes and doubles none inside it, so it suits the ids and document
// numbers used below, which hold no apostrophe. It is needed where a template has a bare %1 or %2,
// because there the argument itself must bring the quotes.
QString quoted(const QString& s) {
    return u'\'' + s + u'\'';
}

} // namespace

// Adds short ways to find demo rows by code and to evaluate one SQL expression, all through the
// static db(). Several tests change rows that others read, such as names, separators and parents,
// so they roll back or write the old values again. Keep that up when adding a test that writes.
class Routines : public TinyPlant {
protected:
    static QString node(const QString& code) {
        return scalar(db(), QStringLiteral("SELECT cirId FROM CatItemRole WHERE cirCode='%1'").arg(code))
            .toString();
    }
    // A node and its place in the structure are different ids: this looks up the node's cirId
    // first and then the EI2EI row of structure 45001 that has it as e2e_eitID. Routines that take
    // a position need this id, not the one from node().
    static QString position(const QString& code) {
        return scalar(db(), QStringLiteral("SELECT e2eID FROM EI2EI WHERE e2e_esuID=45001 AND e2e_eitID='%1'")
                                .arg(node(code)))
            .toString();
    }
    // The expression goes into the statement as plain text, so callers must put quotes around
    // their string arguments themselves. It runs through the T-SQL engine, which also tests how
    // the routine is registered and how its arguments arrive.
    static QVariant call(const QString& expr) { return scalar(db(), QStringLiteral("SELECT ") + expr); }
};

TEST_F(Routines, PositionsAndNodesOfTheProductionLine) {
    const QString component = node(QStringLiteral("L001-M002-C01"));
    EXPECT_EQ(call(QStringLiteral("dbo.GetE2eFromCir('%1', '2024-05-01')").arg(component)).toString(),
              position(QStringLiteral("L001-M002-C01")));
    EXPECT_EQ(call(QStringLiteral("dbo.GetE2eFromCir('%1', GETDATE())").arg(component)).toString(),
              position(QStringLiteral("L001-M002-C01")));
    // The date selects the position valid on that day. On 2002-12-31 the component had no position
    // yet, so the result is NULL and does not fall back to a later one.
    EXPECT_TRUE(call(QStringLiteral("dbo.GetE2eFromCir('%1', '2002-12-31')").arg(component)).isNull());
    EXPECT_EQ(call(QStringLiteral("dbo.GetCirFromE2e(dbo.GetE2eFromCir('%1', GETDATE()))").arg(component))
                  .toString(),
              component);
    // The line of a node and the parent of a node, as the node forms ask for them.
    EXPECT_EQ(
        call(QStringLiteral("dbo.GetCirFromE2e(dbo.GetParentForCir(dbo.GetE2eFromCir('%1',GETDATE()),-1,1))")
                 .arg(component))
            .toString(),
        node(QStringLiteral("L001")));
    EXPECT_EQ(
        call(QStringLiteral("dbo.GetCirFromE2e(dbo.GetParentForCir(dbo.GetE2eFromCir('%1',GETDATE()),0,1))")
                 .arg(component))
            .toString(),
        node(QStringLiteral("L001-M002")));
}

// The level counts from the top: for a component at line, machine, component, 1 is the line, 2 the
// machine and 3 the component itself. 0 means the direct parent and -1 the topmost position. The
// flag decides whether the position may be its own answer: level 3 gives the component with flag 1
// and nothing with flag 0, and likewise -1 on a line. The direct parent of a line stays empty even
// with flag 1.
TEST_F(Routines, ParentForCirLevelsAndFlag) {
    sqlite3* h = schema::nativeHandle(db());
    const QString line = position(QStringLiteral("L002")), machine = position(QStringLiteral("L002-M001")),
                  component = position(QStringLiteral("L002-M001-C02"));
    struct Case {
        QString pos;
        int level, flag;
        QString expected;
    } cases[] = {
        {component, 0, 1, machine}, {component, -1, 1, line},      {component, 1, 0, line},
        {component, 2, 0, machine}, {component, 3, 1, component},  {component, 3, 0, QString()},
        {machine, 0, 0, line},      {line, 0, 1, QString()},       {line, -1, 1, line},
        {line, -1, 0, QString()},   {QString(), -1, 1, QString()},
    };
    // A null QString in the table becomes a null QVariant, so the last case tests a NULL position
    // and not an empty text. On the result side toString() turns NULL into an empty string, which
    // equals the QString() expected, so this table does not tell NULL from empty text.
    for (const Case& c : cases)
        EXPECT_EQ(r::getParentForCir(h, {c.pos.isNull() ? QVariant() : QVariant(c.pos), c.level, c.flag})
                      .toString(),
                  c.expected)
            << c.level << "," << c.flag;
}

// The query has no ORDER BY, so the order checked here, line before machine, is the one the
// routine itself delivers. The node asked for is not among its own ancestors: a component two
// levels down gives two rows and a line gives none.
TEST_F(Routines, ErefParentsListTheAncestorsTopFirst) {
    const auto parents = rows(
        db(), QStringLiteral("SELECT erefTop_eitId, erefTopLevelId FROM GetErefParents(45001,'%1',GETDATE())")
                  .arg(node(QStringLiteral("L001-M001-C02"))));
    ASSERT_EQ(parents.size(), 2);
    EXPECT_EQ(parents[0][0].toString(), node(QStringLiteral("L001")));
    EXPECT_EQ(parents[1][0].toString(), node(QStringLiteral("L001-M001")));
    EXPECT_TRUE(rows(db(), QStringLiteral("SELECT * FROM GetErefParents(45001,'%1',GETDATE())")
                               .arg(node(QStringLiteral("L001"))))
                    .isEmpty());
}

// The third argument picks the form: 1 joins the codes and 2 the names. Each routine walks a
// different tree and takes that tree's id: GetCirPath a position, the others a resource, a
// location or a group. The doubled backslash in the literals is a single separator character in
// the result.
TEST_F(Routines, PathTextsInShortAndLongForm) {
    const QString pos = position(QStringLiteral("L001-M001-C02"));
    EXPECT_EQ(call(QStringLiteral("dbo.GetCirPath('%1',1033,1)").arg(pos)).toString(),
              QStringLiteral("L001\\L001-M001\\L001-M001-C02"));
    EXPECT_EQ(call(QStringLiteral("dbo.GetCirPath('%1',1033,2)").arg(pos)).toString(),
              QStringLiteral("Line 1\\Machine 1 of line 1\\Component 2 of L001-M001"));
    // Form 0 takes the configured path type (5: long); a language without texts falls back to codes.
    EXPECT_EQ(call(QStringLiteral("dbo.GetCirPath('%1',1033,0)").arg(pos)).toString(),
              QStringLiteral("Line 1\\Machine 1 of line 1\\Component 2 of L001-M001"));
    EXPECT_EQ(call(QStringLiteral("dbo.GetCirPath('%1',1031,2)").arg(pos)).toString(),
              QStringLiteral("L001\\L001-M001\\L001-M001-C02"));
    EXPECT_EQ(call(QStringLiteral("dbo.GetCirPath('%1',1029,2)").arg(pos)).toString(),
              QStringLiteral("Linka 1\\Stroj 1 linky 1\\Komponenta 2 stroje L001-M001"));
    // isNull() is checked here because comparing toString() with an empty text would also pass for
    // an empty path. A NULL position must give NULL.
    EXPECT_TRUE(call(QStringLiteral("dbo.GetCirPath(NULL,1033,2)")).isNull());

    const QString person =
        scalar(db(), QStringLiteral("SELECT resId FROM Resources WHERE resCode='CREW2-P3'")).toString();
    EXPECT_EQ(call(QStringLiteral("dbo.GetResPathPri('%1',1033,1)").arg(person)).toString(),
              QStringLiteral("CREW2\\CREW2-P3"));
    EXPECT_EQ(call(QStringLiteral("dbo.GetResPathPri('%1',1033,2)").arg(person)).toString(),
              QStringLiteral("Crew 2\\Technician 2.3"));

    const QString shelf =
        scalar(db(), QStringLiteral("SELECT catlId FROM CatLocation WHERE catlUserCode='S2-3'")).toString();
    EXPECT_EQ(call(QStringLiteral("dbo.GetCatLocationPath('%1',1033,1)").arg(shelf)).toString(),
              QStringLiteral("S2\\S2-3"));
    EXPECT_EQ(call(QStringLiteral("dbo.GetCatLocationPath('%1',1033,2)").arg(shelf)).toString(),
              QStringLiteral("Store 2\\Shelf S2-3"));
    // Groups are found by their shortcut among the texts of object type 108. The lntObjectID found
    // this way is the group's own id, the same value that catgId holds in CatGroup.
    const QString group =
        scalar(db(),
               QStringLiteral("SELECT lntObjectID FROM _LangText WHERE lnt_obtID=108 AND lntShortcut='G3.2'"))
            .toString();
    EXPECT_EQ(call(QStringLiteral("dbo.GetCatGroupPath('%1',1033,1)").arg(group)).toString(),
              QStringLiteral("G3\\G3.2"));
    EXPECT_EQ(call(QStringLiteral("dbo.GetCatGroupPath('%1',1033,2)").arg(group)).toString(),
              QStringLiteral("Group 3\\Group 3.2"));
}

// Group and location paths walk up their tree row by row and keep each row's name on the
// connection: a renamed group or a changed location code shows at the next call, a missing
// parent ends the path and a loop ends after 1,000 levels above the row.
TEST_F(Routines, GroupAndLocationPathsFollowChangesAndEndSafely) {
    auto id = [](const char* sql) { return scalar(db(), QString::fromLatin1(sql)).toString(); };
    // All four ids are read before the first step, because the steps change the very codes and
    // parents by which the rows are found. After the store has become S2X, a lookup by 'S2' would
    // no longer find it.
    const QString shelf = id("SELECT catlId FROM CatLocation WHERE catlUserCode='S2-3'");
    const QString store = id("SELECT catlId FROM CatLocation WHERE catlUserCode='S2'");
    const QString sub = id("SELECT lntObjectID FROM _LangText WHERE lnt_obtID=108 AND lntShortcut='G3.2'");
    const QString top = id("SELECT lntObjectID FROM _LangText WHERE lnt_obtID=108 AND lntShortcut='G3'");
    const QString locationPath = QStringLiteral("dbo.GetCatLocationPath('%1',1033,1)").arg(shelf);
    // Two markers, one argument: arg() fills the lowest-numbered marker, so the group id goes into
    // %1 and %2 stays open for the form. A later groupPath.arg(2) then asks for the long form and
    // groupPath.arg(1) for the short one.
    const QString groupPath = QStringLiteral("dbo.GetCatGroupPath('%1',1033,%2)").arg(sub);
    // The steps build on each other and must run in this order. The store's texts are deleted
    // before its code changes, since only a store without texts shows its catlUserCode; with the
    // texts still there the new code would not appear in the path. An empty change only reads the
    // path as the earlier steps left it.
    struct Step {
        QString change, path, expected;
    } steps[] = {
        {QString(), locationPath, QStringLiteral("S2\\S2-3")},
        // A store without texts is named by its code, read again after the code changed.
        {QStringLiteral("DELETE FROM _LangText WHERE lnt_obtID=115 AND lntObjectID='%1'").arg(store),
         locationPath, QStringLiteral("S2\\S2-3")},
        {QStringLiteral("UPDATE CatLocation SET catlUserCode='S2X' WHERE catlId='%1'").arg(store),
         locationPath, QStringLiteral("S2X\\S2-3")},
        {QString(), groupPath.arg(2), QStringLiteral("Group 3\\Group 3.2")},
        {QStringLiteral("UPDATE _LangText SET lntShortText='Group three' WHERE lnt_obtID=108 AND "
                        "lntObjectID='%1'")
             .arg(top),
         groupPath.arg(2), QStringLiteral("Group three\\Group 3.2")},
        {QStringLiteral("UPDATE CatGroup SET catgParent_catgId='00000000000000000000000000000000' WHERE "
                        "catgId='%1'")
             .arg(sub),
         groupPath.arg(1), QStringLiteral("G3.2")},
        {QStringLiteral("UPDATE CatGroup SET catgParent_catgId=NULL WHERE catgId='%1'").arg(sub),
         QStringLiteral("dbo.GetCatGroupPath('00000000000000000000000000000000',1033,1)"), QString()},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.change.toStdString());
        if (!step.change.isEmpty()) db().execute(step.change);
        EXPECT_EQ(call(step.path).toString(), step.expected);
    }
    // A loop: the group and its parent name each other.
    db().execute(
        QStringLiteral("UPDATE CatGroup SET catgParent_catgId='%1' WHERE catgId='%2'").arg(top, sub));
    db().execute(
        QStringLiteral("UPDATE CatGroup SET catgParent_catgId='%1' WHERE catgId='%2'").arg(sub, top));
    // The walk starts at G3.2 and takes 1,000 levels above it, so the path has 1,001 names and
    // 1,000 separators, with G3 and G3.2 alternating. The row asked for comes last, which is why
    // the end of the text is still the ordinary path.
    const QString looped = call(groupPath.arg(1)).toString();
    EXPECT_EQ(looped.count(u'\\'), 1000);
    EXPECT_TRUE(looped.endsWith(QStringLiteral("G3\\G3.2"))) << looped.left(40).toStdString();

    // Puts the demo values back, as this test runs without a transaction. The loop is opened first
    // by taking the parent from the top group; then the link from G3.2 to G3, the group name, the
    // store code and the store's text are written again. The last expectation confirms that the
    // group path reads as it did at the start.
    db().execute(QStringLiteral("UPDATE CatGroup SET catgParent_catgId=NULL WHERE catgId='%1'").arg(top));
    db().execute(
        QStringLiteral("UPDATE CatGroup SET catgParent_catgId='%1' WHERE catgId='%2'").arg(top, sub));
    db().execute(QStringLiteral("UPDATE _LangText SET lntShortText='Group 3' WHERE lnt_obtID=108 AND "
                                "lntObjectID='%1'")
                     .arg(top));
    db().execute(QStringLiteral("UPDATE CatLocation SET catlUserCode='S2' WHERE catlId='%1'").arg(store));
    db().execute(QStringLiteral("INSERT INTO _LangText (lnt_obtID, lnt_lngID, lntObjectID, lntShortcut, "
                                "lntShortText) VALUES (115, 1033, '%1', 'S2', 'Store 2')")
                     .arg(store));
    EXPECT_EQ(call(groupPath.arg(2)).toString(), QStringLiteral("Group 3\\Group 3.2"));
}

// Paths keep their statements and settings on the connection between calls: a changed
// separator or path type is seen by the next call, in and after a transaction.
TEST_F(Routines, PathSeesChangedSettingsAtTheNextCall) {
    const QString pos = position(QStringLiteral("L001-M001-C02"));
    // The position is filled in now and %2 stays open, so path.arg(1), path.arg(0) and so on ask
    // for different forms of the same path.
    const QString path = QStringLiteral("dbo.GetCirPath('%1',1033,%2)").arg(pos);
    EXPECT_EQ(call(path.arg(1)).toString(), QStringLiteral("L001\\L001-M001\\L001-M001-C02"));
    db().execute(QStringLiteral("BEGIN TRANSACTION"));
    db().execute(QStringLiteral("UPDATE _Params SET paramValText='/' WHERE paramGroup=0 AND paramCode=7705"));
    db().execute(QStringLiteral("UPDATE _Params SET paramValNum=1 WHERE paramGroup=0 AND paramCode=7711"));
    // Parameter 7705 holds the separator and 7711 the path type used by form 0. With the type set
    // to 1, form 0 gives codes as well, so both calls now return the same text with slashes.
    EXPECT_EQ(call(path.arg(1)).toString(), QStringLiteral("L001/L001-M001/L001-M001-C02"));
    EXPECT_EQ(call(path.arg(0)).toString(), QStringLiteral("L001/L001-M001/L001-M001-C02"));
    db().execute(QStringLiteral("ROLLBACK TRANSACTION"));
    // The rollback changes the settings back without any further UPDATE. Kept values must
    // therefore be dropped at a rollback too; if only updates cleared them, this call would still
    // join with '/'.
    EXPECT_EQ(call(path.arg(1)).toString(), QStringLiteral("L001\\L001-M001\\L001-M001-C02"));
    EXPECT_EQ(call(path.arg(0)).toString(),
              QStringLiteral("Line 1\\Machine 1 of line 1\\Component 2 of L001-M001"));
    // Names of items are kept too: a renamed line shows at the next call.
    const QString rename = QStringLiteral("UPDATE _LangText SET lntShortcut='%1' WHERE lnt_obtID=112 AND "
                                          "lntShortcut='%2'");
    // The renaming touches the shortcut in each language that has it, as the condition names no
    // language. The second call swaps the arguments to restore it, which works only while no other
    // item of type 112 is called LX.
    db().execute(rename.arg(QStringLiteral("LX"), QStringLiteral("L001")));
    EXPECT_EQ(call(path.arg(1)).toString(), QStringLiteral("LX\\L001-M001\\L001-M001-C02"));
    db().execute(rename.arg(QStringLiteral("L001"), QStringLiteral("LX")));
    EXPECT_EQ(call(path.arg(1)).toString(), QStringLiteral("L001\\L001-M001\\L001-M001-C02"));
    // A path over every position of the list at once (the kept statement is reused per row).
    const auto all = rows(db(), QStringLiteral("SELECT dbo.GetCirPath(e2eID,1033,1) FROM EI2EI "
                                               "WHERE e2e_esuID=45001 ORDER BY 1"));
    // There must be at least one position for each node. The ASSERT also protects front() below
    // from an empty list. Sorted by text, the bare L001 comes first because it is the beginning of
    // all paths under that line.
    ASSERT_GE(all.size(), s_stats.nodes);
    EXPECT_EQ(all.front().front().toString(), QStringLiteral("L001"));
}

// Two names exist twice so that the choice between groups shows. frmDemo is taken from the group
// of the lower level, not from level 3, and frmOwn from the organisation's own group before the
// shared one. frmOther exists only in a level 1 group of another organisation and frmGone is not
// valid, so both give NULL even though no other row competes. Writing FRMDEMO shows that case does
// not matter.
TEST_F(Routines, FormName2FormIdPrefersTheOwnGroupThenTheLowestSharedLevel) {
    const QString org = scalar(db(), QStringLiteral("SELECT TOP 1 sogID FROM _Organization")).toString();
    db().execute(
        QStringLiteral(
            "INSERT INTO _ObjectGroup (otgID, otgName, otgLevel) VALUES "
            "('F0000000000000000000000000000003','Level 3',3)\n"
            "INSERT INTO _ObjectGroup (otgID, otgName, otgLevel) VALUES "
            "('F0000000000000000000000000000009','Other organisation',1)\n"
            "INSERT INTO _Forms (frmID, frmName, frmType, frm_otgID, frmValid) VALUES "
            "('A0000000000000000000000000000001','frmDemo',0,'F0000000000000000000000000000003',1)\n"
            "INSERT INTO _Forms (frmID, frmName, frmType, frm_otgID, frmValid) VALUES "
            "('A0000000000000000000000000000002','frmDemo',0,'3EDCC491435B4394B1F217E408E85519',1)\n"
            "INSERT INTO _Forms (frmID, frmName, frmType, frm_otgID, frmValid) VALUES "
            "('A0000000000000000000000000000003','frmOther',0,'F0000000000000000000000000000009',1)\n"
            "INSERT INTO _Forms (frmID, frmName, frmType, frm_otgID, frmValid) VALUES "
            "('A0000000000000000000000000000004','frmOwn',0,%1,1)\n"
            "INSERT INTO _Forms (frmID, frmName, frmType, frm_otgID, frmValid) VALUES "
            "('A0000000000000000000000000000005','frmOwn',0,'3EDCC491435B4394B1F217E408E85519',1)\n"
            "INSERT INTO _Forms (frmID, frmName, frmType, frm_otgID, frmValid) VALUES "
            "('A0000000000000000000000000000006','frmGone',0,%1,0)")
            .arg(quoted(org)));
    EXPECT_EQ(call(QStringLiteral("dbo.FormName2FormID('FRMDEMO')")).toString(),
              QStringLiteral("A0000000000000000000000000000002"));
    EXPECT_EQ(call(QStringLiteral("dbo.FormName2FormID('frmOwn')")).toString(),
              QStringLiteral("A0000000000000000000000000000004"));
    EXPECT_TRUE(call(QStringLiteral("dbo.FormName2FormID('frmOther')")).isNull());
    EXPECT_TRUE(call(QStringLiteral("dbo.FormName2FormID('frmGone')")).isNull());
    // Used inside a subquery, the function must still give a single id: frmDemo has two rows in
    // _Forms, and only the chosen one may match.
    EXPECT_EQ(
        scalar(db(),
               QStringLiteral(
                   "SELECT COUNT(*) FROM _Forms WHERE frmID IN (SELECT dbo.FormName2FormID('frmDemo'))"))
            .toInt(),
        1);
    db().execute(QStringLiteral("DELETE FROM _Forms WHERE frmID LIKE 'A00000000000000000000000000000%'"));
}

// The next number is the highest one plus 1, but not below the register's minimum, and zeros pad
// it to the register's length including the prefix. For length 9 and 'WO-' that leaves six digits:
// WO-000100 gives WO-000101, while WO-000007 would give 8 and is raised to 100. A highest number
// with another prefix is ignored. WO-999999 grows to ten characters and is not cut. Without a
// minimum counting starts at 1, and an unknown register gives UNK.
TEST_F(Routines, GenerDocNumContinuesTheRegister) {
    db().execute(QStringLiteral("INSERT INTO _NumReg (nrgID, nrgPrefix, nrgLenght, nrgMinValue) VALUES "
                                "('B0000000000000000000000000000001','WO-',9,100)\n"
                                "INSERT INTO _NumReg (nrgID, nrgPrefix, nrgLenght, nrgMinValue) VALUES "
                                "('B0000000000000000000000000000002','',4,NULL)"));
    struct Case {
        const char* reg;
        const char* highest;
        const char* expected;
    } cases[] = {
        {"B0000000000000000000000000000001", nullptr, "WO-000100"},
        {"B0000000000000000000000000000001", "WO-000100", "WO-000101"},
        {"B0000000000000000000000000000001", "WO-000007", "WO-000100"},
        {"B0000000000000000000000000000001", "XX-000500", "WO-000100"},
        {"B0000000000000000000000000000001", "WO-999999", "WO-1000000"},
        {"B0000000000000000000000000000002", "0041", "0042"},
        {"B0000000000000000000000000000002", nullptr, "0001"},
        {"B00000000000000000000000000000FF", "0041", "UNK"},
    };
    // A null pointer must reach the SQL as the bare word NULL. Put in quotes it would be a
    // four-letter text and the case without a highest number would not be tested.
    for (const Case& c : cases)
        EXPECT_EQ(call(QStringLiteral("dbo.GenerDocNum('%1',%2)")
                           .arg(QLatin1String(c.reg),
                                c.highest ? quoted(QLatin1String(c.highest)) : QStringLiteral("NULL")))
                      .toString(),
                  QLatin1String(c.expected))
            << c.reg << " " << (c.highest ? c.highest : "NULL");
}

// Each argument gives only its half: the day comes from the first and the clock time from the
// second, whose 2003-01-01 is ignored. An 08:00 in the first argument is dropped as well, so a
// NULL time means midnight. Without a date there is no result at all.
TEST_F(Routines, DateAndTimeOfDayCombine) {
    const QDateTime combined =
        call(QStringLiteral("dbo.kv_combinedateandtime('2024-03-05', '2003-01-01 13:45:10.250')"))
            .toDateTime();
    EXPECT_EQ(combined, QDateTime(QDate(2024, 3, 5), QTime(13, 45, 10, 250)));
    EXPECT_EQ(call(QStringLiteral("dbo.kv_combinedateandtime('2024-03-05 08:00', NULL)")).toDateTime(),
              QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
    EXPECT_TRUE(call(QStringLiteral("dbo.kv_combinedateandtime(NULL, '2003-01-01 13:45')")).isNull());
    // Added to a date, the time of day gives that date at that time.
    EXPECT_EQ(call(QStringLiteral("CONVERT(datetime,'2024-03-05') + dbo.kv_timeof('2003-01-01 01:30:00')"))
                  .toDateTime(),
              QDateTime(QDate(2024, 3, 5), QTime(1, 30)));
    // The time of day is carried on 1900-01-01, which is day zero of the T-SQL datetime type. That
    // is why adding it to a date moves the clock only and leaves the day as it is.
    EXPECT_EQ(r::timeOf({QDateTime(QDate(2003, 1, 1), QTime(23, 59))}).toDateTime(),
              QDateTime(QDate(1900, 1, 1), QTime(23, 59)));

    // Date texts as they come: the stored form is read directly, the others by format.
    const struct {
        // The accepted forms include a T between date and time, blanks around the text, one-digit
        // parts and missing seconds. A text with one impossible part, such as 30 February or hour
        // 25, gives no date at all; the valid part is not kept.
        const char* text;
        QDateTime expected; // invalid: no date
    } texts[] = {
        {"2024-03-05 13:45:10.250", QDateTime(QDate(2024, 3, 5), QTime(13, 45, 10, 250))},
        {"2024-03-05T13:45:10", QDateTime(QDate(2024, 3, 5), QTime(13, 45, 10))},
        {"2024-03-05", QDateTime(QDate(2024, 3, 5), QTime(0, 0))},
        {" 2024-03-05 7:5:9 ", QDateTime(QDate(2024, 3, 5), QTime(7, 5, 9))},
        {"2024-03-05 13:45", QDateTime(QDate(2024, 3, 5), QTime(13, 45))},
        {"2024-02-30 13:45:10.250", QDateTime()},
        {"2024-03-05 25:00:00.000", QDateTime()},
        {"2024-03-05 13:45:10,250", QDateTime()},
        {"next tuesday", QDateTime()},
    };
    for (const auto& t : texts) {
        const auto parsed = r::dateArg(QVariant(QString::fromLatin1(t.text)));
        EXPECT_EQ(parsed.has_value(), t.expected.isValid()) << t.text;
        // EXPECT_EQ does not stop the test, so after a mismatch above parsed may be empty. The
        // check keeps it from being dereferenced and lets the remaining texts run.
        if (parsed && t.expected.isValid()) {
            EXPECT_EQ(*parsed, t.expected) << t.text;
        }
    }
}

TEST_F(Routines, CatItemListGivesEveryItemWithItsNameInTheDefaultLanguage) {
    const auto list = rows(
        db(),
        QStringLiteral("SELECT catId,catUserCode,catCode,catCode2,lntShortText FROM dbo.GetCatItemList()"));
    // The same count as CatalogueItem means that joining the names neither drops an item nor
    // repeats one for each language.
    ASSERT_EQ(list.size(), scalar(db(), QStringLiteral("SELECT COUNT(*) FROM CatalogueItem")).toInt());
    QHash<QString, QVector<QVariant>> byCode;
    for (const auto& row : list)
        byCode.insert(row[1].toString(), row);
    // Inserting a code that is already there replaces its row, so a repeated item would leave the
    // hash smaller than the list. Equal sizes prove that each code occurs once.
    ASSERT_EQ(byCode.size(), list.size()) << "each item once";
    // Spare parts and tasks alike: a task has no codes beside its own.
    const struct {
        const char* code;
        const char* sapCode; // nullptr: none
        const char* name;
    } items[] = {{"CAT0000001", "SAP100000", "Spare part 1"},
                 {"CAT0000020", "SAP100019", "Spare part 20"},
                 {"TSK0000001", nullptr, "Visual inspection 1"}};
    for (const auto& item : items) {
        SCOPED_TRACE(item.code);
        ASSERT_TRUE(byCode.contains(QLatin1String(item.code)));
        const auto& row = byCode[QLatin1String(item.code)];
        // Tests both directions at once: a spare part must have a catCode and a task must have
        // NULL there, not an empty text. The value is compared only where one is expected.
        EXPECT_EQ(row[2].isNull(), item.sapCode == nullptr);
        if (item.sapCode) {
            EXPECT_EQ(row[2].toString(), QLatin1String(item.sapCode));
        }
        EXPECT_TRUE(row[3].isNull());
        EXPECT_EQ(row[4].toString(), QLatin1String(item.name));
    }
    // The program narrows it to one item.
    const QString id = byCode[QStringLiteral("CAT0000002")][0].toString();
    EXPECT_EQ(
        scalar(db(), QStringLiteral("SELECT lntShortText FROM dbo.GetCatItemList() WHERE catId='%1'").arg(id))
            .toString(),
        QStringLiteral("Spare part 2"));
}

// The table rows exist only inside this transaction. The flag is read at each call, so the update
// shows at once. The name is matched without regard to case, the other table's flag stays at 0,
// and a NULL name counts as not logged and does not give NULL.
TEST_F(Routines, LogIsActiveWhereTheTableAsksForItAndTheHostIsNamed) {
    db().execute(QStringLiteral("BEGIN TRANSACTION"));
    db().execute(QStringLiteral(
        "INSERT INTO _Tables (tblID,tblName,tblLog) VALUES ('T1','_Forms',0),('T2','_FormControls',0)"));
    EXPECT_EQ(call(QStringLiteral("dbo.IsLogActive('_Forms')")).toInt(), 0);
    db().execute(QStringLiteral("UPDATE _Tables SET tblLog=1 WHERE tblName='_Forms'"));
    EXPECT_EQ(call(QStringLiteral("dbo.IsLogActive('_forms')")).toInt(), 1);
    EXPECT_EQ(call(QStringLiteral("dbo.IsLogActive('_FormControls')")).toInt(), 0);
    EXPECT_EQ(call(QStringLiteral("dbo.IsLogActive(NULL)")).toInt(), 0);
    db().execute(QStringLiteral("ROLLBACK TRANSACTION"));
    // The routine's result is limited to 128 characters, so the machine name is cut in the same
    // way before comparing. This keeps the test independent of the host it runs on.
    EXPECT_EQ(call(QStringLiteral("dbo.GetHostName()")).toString(), QSysInfo::machineHostName().left(128));
}

// Each item element becomes one row, in the order of the text. The attributes by, when and
// groupsigned may be absent, and their columns are then NULL, which is not the same as
// groupsigned="0". An empty list, a text that is not a list and NULL all give no rows instead of
// an error.
TEST_F(Routines, SigningListRowsFromBothStoredForms) {
    const QString a(32, u'A'), b(32, u'B'), s(32, u'C');
    struct Case {
        QString xml;
        QVector<QVariant> first; // ID, Group, Main, GroupSigned, ByID, When
        int count;
    } cases[] = {
        {QStringLiteral("<signing><item id=\"%1\" group=\"1\" main=\"1\"/><item id=\"%2\" group=\"2\" "
                        "main=\"0\"/></signing>")
             .arg(a, b),
         {a, 1, true, QVariant(), QVariant(), QVariant()},
         2},
        {QStringLiteral("<signing><item id=\"%1\" group=\"3\" main=\"0\" by=\"%2\" when=\"2024-05-01 "
                        "13:45:10\" groupsigned=\"1\"/>"
                        "<item id=\"%3\" group=\"3\" main=\"1\" groupsigned=\"0\"/></signing>")
             .arg(a, s, b),
         {a, 3, false, true, s, QDateTime(QDate(2024, 5, 1), QTime(13, 45, 10))},
         2},
        {QStringLiteral("<signing></signing>"), {}, 0},
        {QStringLiteral("no list"), {}, 0},
    };
    for (const Case& c : cases) {
        const r::Rows got = r::extractSigningIds({c.xml});
        // This must be an ASSERT: with too few rows the access to got[0] below would go past the
        // end of the list.
        ASSERT_EQ(got.size(), c.count) << c.xml.toStdString();
        if (c.count) {
            EXPECT_EQ(got[0], c.first) << c.xml.toStdString();
        }
    }
    EXPECT_TRUE(r::extractSigningIds({QVariant()}).isEmpty());
    // As the program reads it: per document, through CROSS APPLY over the stored text.
    db().execute(QStringLiteral("BEGIN TRANSACTION"));
    // The stored text has double quotes around its attributes and no apostrophes, so it can stand
    // between single quotes in the statement as it is.
    db().execute(QStringLiteral("INSERT INTO DMSDocument (dmsdID, dmsdSigning) VALUES ('D1', '%1')")
                     .arg(cases[1].xml));
    const auto list = rows(
        db(), QStringLiteral("SELECT X.* FROM DMSDocument CROSS APPLY(SELECT * FROM dbo.ExtractSigningIDs("
                             "CAST(dmsdSigning AS xml))) X WHERE dmsdID='D1'"));
    // Rolls back before the ASSERT below, since a failed ASSERT leaves the test at once and would
    // leave the transaction open for whatever uses the connection next. The rows have already been
    // fetched into the list.
    db().execute(QStringLiteral("ROLLBACK TRANSACTION"));
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0][0].toString(), a);
    EXPECT_EQ(list[0][4].toString(), s);
    EXPECT_EQ(list[0][5].toDateTime(), QDateTime(QDate(2024, 5, 1), QTime(13, 45, 10)));
    EXPECT_EQ(list[1][2].toBool(), true);
    EXPECT_TRUE(list[1][4].isNull());
}
