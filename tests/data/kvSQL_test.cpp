/*
 * Feeds statements and settings to the SQL composer and compares the text it builds or hands over
 * to execute. ComposeSQL wraps a query into a derived table once a filter, order, key or limit
 * calls for it, while Apply also puts in the parameters, adds the row hint and may turn the read
 * into a window. SetSQLText applies at once; the other setters only mark a rebuild, so tests call
 * Apply after them before looking at the executed text. The later groups cover parameters and sort
 * columns, including the structure probe that finds out which columns are strings.
 */
#include "kvSQLFixture.h"

#include "data/sql/kvSelectParser.h"

#include <functional>

namespace {

using namespace kvtest;
using kv::TkvSQL;

// The composer separates its clauses with these two characters, and the expected texts are
// compared to the last blank.
const QString CRLF = "\r\n";

// One composition: the stored statement, what is set on the composer, the composed text.
struct ComposeCase {
    const char* name;
    QString statement;
    // An empty function means that nothing is set beyond the statement.
    std::function<void(TkvSQL&, FakeState&)> setup;
    QString composed;
};

class ComposeSQL : public ComposerTest {};

TEST_F(ComposeSQL, BuildsTheExactTextOfEveryRule) {
    // The wrapped form is a SELECT line, the statement inside brackets without its ORDER BY, the
    // alias, then WHERE and ORDER BY. The order has to move outside because SQL Server rejects
    // ORDER BY in a derived table that has no TOP. The limit of 64 rows set for an incremental
    // load shows up as TOP 65, one row more.
    const ComposeCase cases[] = {
        {"nothing set: sent unchanged", "SELECT a, b FROM t ORDER BY a", nullptr,
         "SELECT a, b FROM t ORDER BY a"},
        {"filter: derived table, own ORDER BY items keep their blank", "SELECT a, b FROM t ORDER BY a",
         [](TkvSQL& s, FakeState&) { s.SetFilter("x=1"); },
         CRLF + "SELECT " + CRLF + " * FROM (SELECT a, b FROM t " + CRLF + ") VudodIrudi " + CRLF +
             "WHERE (x=1)" + CRLF + "ORDER BY  a" + CRLF},
        {"incremental load: TOP limit+1", "/*INCLOAD*/SELECT a FROM t", nullptr,
         "/*INCLOAD*/" + CRLF + "SELECT TOP 65" + CRLF + " * FROM (SELECT a FROM t" + CRLF + ") VudodIrudi " +
             CRLF},
        {"incremental load replaces the statement's own row limit", "/*INCLOAD*/SELECT TOP 10 a FROM t",
         nullptr,
         "/*INCLOAD*/" + CRLF + "SELECT TOP 65" + CRLF + " * FROM (SELECT  a FROM t" + CRLF +
             ") VudodIrudi " + CRLF},
        {"own row limit stays outside without a load limit", "SELECT TOP 5 a FROM t",
         [](TkvSQL& s, FakeState&) { s.SetFilter("x=1"); },
         CRLF + "SELECT TOP 5 " + CRLF + " * FROM (SELECT  a FROM t" + CRLF + ") VudodIrudi " + CRLF +
             "WHERE (x=1)" + CRLF},
        {"empty result: no rows, no TOP, no ORDER BY, #ForFields# is 1",
         "/*INCLOAD*/SELECT a FROM t WHERE #ForFields#=1 ORDER BY a",
         [](TkvSQL& s, FakeState&) {
             // Filter and order are set just to show that they disappear: 0<>0 stands alone in
             // WHERE and no ORDER BY follows.
             s.SetFilter("x=1");
             s.AddOrder("a", 1);
             s.SetEmptyResult(true);
         },
         "/*INCLOAD*/" + CRLF + "SELECT " + CRLF + " * FROM (SELECT a FROM t WHERE 1=1 " + CRLF +
             ") VudodIrudi " + CRLF + "WHERE 0<>0" + CRLF},
        {"#ForFields# is 0 in a plain query, any case", "SELECT a FROM t WHERE #forfields#=1", nullptr,
         "SELECT a FROM t WHERE 0=1"},
        {"keep key without sort columns: OR in WHERE, CASE alone in ORDER BY",
         "SELECT eitID FROM t ORDER BY eitID",
         [](TkvSQL& s, FakeState&) {
             // The kept row has to survive a filter it does not meet, so its key joins with OR.
             // The extra brackets around (x=1) keep the OR outside of the whole filter. In the
             // order, the kept row gets 0 and the rest 1, which moves it to the top.
             s.SetKeyFieldName("eitID");
             s.SetKeepKeyValue("A1");
             s.SetFilter("x=1");
         },
         CRLF + "SELECT " + CRLF + " * FROM (SELECT eitID FROM t " + CRLF + ") VudodIrudi " + CRLF +
             "WHERE ((x=1)) OR VudodIrudi.eitID='A1'" + CRLF +
             "ORDER BY (CASE WHEN VudodIrudi.eitID='A1' THEN 0 ELSE 1 END)" + CRLF},
        {"keep key with sort columns: CASE first", "SELECT eitID, Name FROM t",
         [](TkvSQL& s, FakeState&) {
             // No filter is set, so no row can be lost and no WHERE is needed; the kept key
             // appears in the order alone. Direction 2 gives DESC and 1 gives the ascending
             // default.
             s.SetKeyFieldName("eitID");
             s.SetKeepKeyValue("A1");
             s.AddOrder("Name", 2);
             s.AddOrder("eitID", 1);
         },
         CRLF + "SELECT " + CRLF + " * FROM (SELECT eitID, Name FROM t" + CRLF + ") VudodIrudi " + CRLF +
             "ORDER BY (CASE WHEN VudodIrudi.eitID='A1' THEN 0 ELSE 1 END),VudodIrudi.[Name] "
             "DESC,VudodIrudi.[eitID]" +
             CRLF},
        {"keep key alone with NO_KEEPIDVALUE_IN_ORDER: not wrapped",
         "SELECT eitID FROM t /*NO_KEEPIDVALUE_IN_ORDER*/ ORDER BY eitID",
         [](TkvSQL& s, FakeState&) {
             // The marker rules out the CASE, and without a filter there is nothing to rescue the
             // row from, so no reason to wrap is left.
             s.SetKeyFieldName("eitID");
             s.SetKeepKeyValue("A1");
         },
         "SELECT eitID FROM t /*NO_KEEPIDVALUE_IN_ORDER*/ ORDER BY eitID"},
        {"keep key with NO_KEEPIDVALUE_IN_ORDER and a filter: kept in WHERE, own order",
         "SELECT eitID FROM t /*no_keepidvalue_in_order*/ ORDER BY eitID",
         [](TkvSQL& s, FakeState&) {
             // The marker is in lower case here and still counts. It affects the order only: the
             // OR in WHERE remains, and the statement keeps its own sorting.
             s.SetKeyFieldName("eitID");
             s.SetKeepKeyValue("A1");
             s.SetFilter("x=1");
         },
         CRLF + "SELECT " + CRLF + " * FROM (SELECT eitID FROM t /*no_keepidvalue_in_order*/ " + CRLF +
             ") VudodIrudi " + CRLF + "WHERE ((x=1)) OR VudodIrudi.eitID='A1'" + CRLF + "ORDER BY  eitID" +
             CRLF},
        {"key value filter: the one row, no order, no keep key", "SELECT eitID FROM t ORDER BY eitID",
         [](TkvSQL& s, FakeState&) {
             // Everything is set at once to show that the key value filter wins over the other
             // settings. The quote inside K'1 comes out doubled.
             s.SetKeyFieldName("eitID");
             s.SetKeepKeyValue("A1");
             s.SetFilter("x=1");
             s.AddOrder("eitID", 1);
             s.SetKeyValueFilter("K'1");
         },
         CRLF + "SELECT " + CRLF + " * FROM (SELECT eitID FROM t " + CRLF + ") VudodIrudi " + CRLF +
             "WHERE eitID='K''1'" + CRLF},
        {"statement already a derived table: conditions go into its WHERE",
         "SELECT * FROM (SELECT a FROM t) VudodIrudi WHERE w=1 ORDER BY a",
         [](TkvSQL& s, FakeState&) { s.SetFilter("f=2"); },
         CRLF + "SELECT * FROM (SELECT a FROM t) VudodIrudi " + CRLF + "WHERE (w=1) AND (f=2)" + CRLF +
             "ORDER BY  a" + CRLF},
        {"derived table with HAVING and no GROUP BY: the HAVING stays after the conditions",
         "SELECT COUNT(*) n FROM (SELECT a FROM t) VudodIrudi HAVING COUNT(*)>0",
         [](TkvSQL& s, FakeState&) { s.SetFilter("a=2"); },
         CRLF + "SELECT COUNT(*) n FROM (SELECT a FROM t) VudodIrudi " + CRLF + "WHERE (a=2)" + CRLF +
             "HAVING COUNT(*)>0" + CRLF + CRLF},
        {"derived table without own WHERE takes the sort columns",
         "SELECT * FROM (SELECT a FROM t) VudodIrudi", [](TkvSQL& s, FakeState&) { s.AddOrder("a", 2); },
         CRLF + "SELECT * FROM (SELECT a FROM t) VudodIrudi" + CRLF + "ORDER BY VudodIrudi.[a] DESC" + CRLF},
        {"qualified own ORDER BY is kept in the select list's names",
         "SELECT t.a, u.b x FROM t ORDER BY u.b DESC, t.a", [](TkvSQL& s, FakeState&) { s.SetFilter("x=1"); },
         CRLF + "SELECT " + CRLF + " * FROM (SELECT t.a, u.b x FROM t " + CRLF + ") VudodIrudi " + CRLF +
             "WHERE (x=1)" + CRLF + "ORDER BY [x] DESC,[a]" + CRLF},
        {"qualified own ORDER BY on a column the list does not show is dropped",
         "SELECT t.a FROM t ORDER BY t.b", [](TkvSQL& s, FakeState&) { s.SetFilter("x=1"); },
         CRLF + "SELECT " + CRLF + " * FROM (SELECT t.a FROM t " + CRLF + ") VudodIrudi " + CRLF +
             "WHERE (x=1)" + CRLF},
        {"sort columns replace the own ORDER BY", "SELECT a, b FROM t ORDER BY a",
         [](TkvSQL& s, FakeState&) { s.AddOrder("b", 1); },
         CRLF + "SELECT " + CRLF + " * FROM (SELECT a, b FROM t " + CRLF + ") VudodIrudi " + CRLF +
             "ORDER BY VudodIrudi.[b]" + CRLF},
        {"head and tail stay outside, WHERE and GROUP BY inside",
         "DECLARE @x int\r\n/*BEGIN_PARSE*/SELECT a, COUNT(*) n FROM t WHERE b=1 GROUP BY a OPTION (MAXDOP "
         "1)",
         [](TkvSQL& s, FakeState&) { s.SetFilter("n>1"); },
         "DECLARE @x int\r\n/*BEGIN_PARSE*/" + CRLF + "SELECT " + CRLF +
             " * FROM (SELECT a, COUNT(*) n FROM t WHERE b=1 GROUP BY a " + CRLF + ") VudodIrudi " + CRLF +
             "WHERE (n>1)" + CRLF + "OPTION (MAXDOP 1)"},
        {"a non-query is never wrapped", "EXEC p #x#",
         [](TkvSQL& s, FakeState&) {
             // Neither the filter, the order nor the empty result leaves a trace, and #x# is still
             // there because composing does not put parameters in.
             s.SetFilter("x=1");
             s.AddOrder("a", 1);
             s.SetEmptyResult(true);
         },
         "EXEC p #x#"},
    };
    for (const ComposeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new state and composer per case, apart from the fixture's own, keep the load limit and
        // settings of one case out of the next.
        FakeState st;
        TkvSQL s(&st);
        s.SetSQLText(c.statement);
        // Calling an empty std::function throws, so cases without a setup are skipped here.
        if (c.setup) c.setup(s, st);
        EXPECT_EQ(s.ComposeSQL().toStdString(), c.composed.toStdString());
    }
}

TEST_F(ComposeSQL, FilterAndServerSideColumnFiltersAreJoinedWithAnd) {
    sql.SetSQLText("SELECT a FROM t");
    // The brackets matter as soon as another condition is added with AND, which binds tighter than
    // the OR in this filter.
    sql.SetFilter("a>1 OR a<0");
    EXPECT_EQ(sql.GetWhere(), "(a>1 OR a<0)");
    // Clearing the filter removes the one reason to wrap, and the statement is sent as stored
    // again.
    sql.SetFilter("");
    EXPECT_EQ(sql.GetWhere(), "");
    EXPECT_EQ(sql.ComposeSQL(), "SELECT a FROM t");
}

class ApplySQL : public ComposerTest {};

TEST_F(ApplySQL, AppendsOptionFastForServerCursorQueriesOnly) {
    sql.SetSQLText("SELECT a, b FROM t ORDER BY a");
    // No Apply was called: setting the statement already hands the text over and leaves no rebuild
    // pending.
    EXPECT_EQ(state.executed, "SELECT a, b FROM t ORDER BY a OPTION(FAST 64)");
    EXPECT_FALSE(sql.GetRebuildNeeded());

    // Rows read to the client in full gain nothing from a fast first batch, and the hint is left
    // off.
    state.clientSide = true;
    sql.SetSQLText("SELECT a FROM t");
    EXPECT_EQ(state.executed, "SELECT a FROM t");

    state.clientSide = false;
    sql.SetSQLText("SELECT a FROM t /*No_Option_Fast*/");
    EXPECT_EQ(state.executed, "SELECT a FROM t /*No_Option_Fast*/");
    sql.SetSQLText("EXEC p");
    EXPECT_EQ(state.executed, "EXEC p");

    // The statement's own hints take the row hint into their list.
    sql.SetSQLText("SELECT a FROM t OPTION (MAXDOP 1)");
    // A statement takes one OPTION clause, so the hint goes into the existing list instead of a
    // second clause.
    EXPECT_EQ(state.executed, "SELECT a FROM t OPTION (FAST 64, MAXDOP 1)");
    sql.SetSQLText("SELECT a FROM t FOR XML AUTO OPTION(Fast 5)");
    // The statement brings its own FAST, in whatever case, and that number stands.
    EXPECT_EQ(state.executed, "SELECT a FROM t FOR XML AUTO OPTION(Fast 5)");
    sql.SetSQLText("SELECT a FROM t WHERE b='OPTION (x)' FOR XML AUTO");
    // The word OPTION inside the string literal is not a clause, so the hint is appended at the
    // end as usual.
    EXPECT_EQ(state.executed, "SELECT a FROM t WHERE b='OPTION (x)' FOR XML AUTO OPTION(FAST 64)");

    sql.SetSQLText("SELECT a FROM t");
    // A result without rows gets no row hint either.
    sql.SetEmptyResult(true);
    sql.Apply();
    EXPECT_EQ(state.executed, CRLF + "SELECT " + CRLF + " * FROM (SELECT a FROM t" + CRLF + ") VudodIrudi " +
                                  CRLF + "WHERE 0<>0" + CRLF);
}

TEST_F(ApplySQL, IncrementalLoadSetsLimitAndAskPoint) {
    // Both markers sit in comments in front of the SELECT. They remain in the executed text, and
    // the TOP is placed behind them.
    sql.SetSQLText("/*INCLOAD*/ /*IncSearchAskPoint=200*/ SELECT a FROM t");
    EXPECT_TRUE(sql.GetIncrementalLoad());
    EXPECT_EQ(state.loadLimit, 64);
    EXPECT_EQ(state.askPoint, 200);
    EXPECT_TRUE(
        state.executed.startsWith("/*INCLOAD*/ /*IncSearchAskPoint=200*/ " + CRLF + "SELECT TOP 65" + CRLF));
    EXPECT_TRUE(state.executed.endsWith(" OPTION(FAST 64)"));

    // A larger limit of an earlier load-more stays; the OPTION(FAST) follows it.
    state.loadLimit = 128;
    // "x" is no number, so the ask point falls back to 1024. The limit of 128 gives TOP 129 and
    // FAST 128.
    sql.SetSQLText("/*INCLOAD*/SELECT a FROM t /*INCSEARCHASKPOINT=x*/");
    EXPECT_EQ(state.loadLimit, 128);
    EXPECT_EQ(state.askPoint, 1024);
    EXPECT_TRUE(state.executed.contains("SELECT TOP 129" + CRLF));
    EXPECT_TRUE(state.executed.endsWith(" OPTION(FAST 128)"));

    // Reset so that the 1024 below must come from the next statement and not from the one before.
    state.askPoint = 0;
    // The comment is not closed, so its 5 is not taken and the default applies again.
    sql.SetSQLText("/*INCLOAD*/SELECT a FROM t /*INCSEARCHASKPOINT=5");
    EXPECT_EQ(state.askPoint, 1024);

    // Without the marker, or for a non-query, there is no limit and the ask point is not read.
    state.askPoint = 0;
    // The limit of 128 left by the statements before is dropped to -1 as well.
    sql.SetSQLText("SELECT a FROM t /*INCSEARCHASKPOINT=5*/");
    EXPECT_EQ(state.loadLimit, -1);
    EXPECT_EQ(state.askPoint, 0);
    sql.SetSQLText("/*INCLOAD*/EXEC p");
    EXPECT_EQ(state.loadLimit, -1);
}

TEST_F(ApplySQL, OrderAndConditionChangesGoBackToTheFirstLoadLimit) {
    sql.SetSQLText("/*INCLOAD*/SELECT a FROM t");
    // Plays a list that has loaded more rows since it was opened.
    state.loadLimit = 256;
    sql.AddOrder("a", 1);
    EXPECT_EQ(state.loadLimit, 64);
    // The limit changes right away, but the new text waits for the next Apply.
    EXPECT_TRUE(sql.GetRebuildNeeded());

    state.loadLimit = 256;
    sql.SetFilter("a=1");
    EXPECT_EQ(state.loadLimit, 64);

    state.loadLimit = -1; // all rows loaded: a new order starts over with the first rows
    sql.ClearOrder();
    EXPECT_EQ(state.loadLimit, 64);

    // Without incremental load no limit appears.
    sql.SetSQLText("SELECT a FROM t");
    // Both calls would reset the limit for an incremental load; here it has to stay at -1.
    sql.AddOrder("a", 1);
    sql.SetFilter("a=2");
    EXPECT_EQ(state.loadLimit, -1);
}

TEST_F(ApplySQL, RebuildIsMarkedOnlyByRealChanges) {
    sql.SetSQLText("SELECT a FROM t");
    // None of these changes the composed text. The first four repeat what is already so, direction
    // 0 adds no sort column, and the filter's ID, its display text and the key field name do not
    // occur in a plain statement.
    sql.SetEmptyResult(false);
    sql.SetKeepKeyValue(kv::Null());
    sql.ClearOrder();
    sql.ClearPopupFilters();
    sql.AddOrder("a", 0);
    sql.SetFilterID("F1");
    sql.SetFilterText("a = 1");
    sql.SetKeyFieldName("a");
    EXPECT_FALSE(sql.GetRebuildNeeded());

    sql.SetFilter("A=1");
    EXPECT_TRUE(sql.GetRebuildNeeded());
    // Applying clears the mark, so the next check sees the effect of the following call alone.
    sql.Apply();
    sql.SetFilter("a=1"); // equal without regard to case
    EXPECT_FALSE(sql.GetRebuildNeeded());

    sql.SetKeepKeyValue("k");
    EXPECT_TRUE(sql.GetRebuildNeeded());
    sql.Apply();
    // The same key again is no change.
    sql.SetKeepKeyValue("k");
    EXPECT_FALSE(sql.GetRebuildNeeded());
    // Unlike the kept key above, a key value filter marks a rebuild even when null is set over
    // null.
    sql.SetKeyValueFilter(kv::Null());
    EXPECT_TRUE(sql.GetRebuildNeeded());
}

TEST_F(ApplySQL, ClearAllDropsFilterOrderAndKeyFilter) {
    sql.SetSQLText("SELECT a FROM t");
    sql.SetFilter("a=1");
    sql.SetFilterID("F1");
    sql.SetFilterText("a is 1");
    sql.AddOrder("a", 2);
    sql.SetKeyFieldName("a");
    // With this filter set the composed text would be limited to one row, so the plain statement
    // at the end shows that it is gone too.
    sql.SetKeyValueFilter(5);
    sql.ClearAll();
    EXPECT_EQ(sql.GetFilter(), "");
    EXPECT_EQ(sql.GetFilterID(), "");
    EXPECT_EQ(sql.GetFilterText(), "");
    // The cleared state is null, not an empty text or zero.
    EXPECT_TRUE(kv::VarIsNull(sql.GetKeyValueFilter()));
    EXPECT_EQ(sql.ComposeSQL(), "SELECT a FROM t");
}

// A server-cursor list the user sorted or filtered reads a window: its first rows by a TOP the
// database orders for, the key last so that rows equal in the user's order keep one order in
// every window. Everything else is read as before.
TEST_F(ApplySQL, SortedOrFilteredListsReadAWindowOrderedToTheKey) {
    // The part common to the expected windows: 256 rows at first, with the statement inside and
    // its ORDER BY already taken out.
    const QString head =
        CRLF + "SELECT TOP 256" + CRLF + " * FROM (SELECT a, b, k FROM t " + CRLF + ") VudodIrudi ";
    struct Case {
        const char* name;
        QString statement;
        std::function<void(TkvSQL&, FakeState&)> setup;
        QString executed; // the first window's statement; empty: no window
    } cases[] = {
        {"the user's sort column", "SELECT a, b, k FROM t ORDER BY a",
         [](TkvSQL& s, FakeState&) { s.AddOrder("b", 2); },
         head + CRLF + "ORDER BY VudodIrudi.[b] DESC,VudodIrudi.[k]" + CRLF + " OPTION(FAST 64)"},
        {"a filter keeps the statement's own order", "SELECT a, b, k FROM t ORDER BY a",
         [](TkvSQL& s, FakeState&) { s.SetFilter("b=1"); },
         head + CRLF + "WHERE (b=1)" + CRLF + "ORDER BY a,VudodIrudi.[k]" + CRLF + " OPTION(FAST 64)"},
        {"sorted by the key: named once", "SELECT a, b, k FROM t ORDER BY a",
         [](TkvSQL& s, FakeState&) { s.AddOrder("k", 1); },
         head + CRLF + "ORDER BY VudodIrudi.[k]" + CRLF + " OPTION(FAST 64)"},
        {"the kept row first, the key last", "SELECT a, b, k FROM t ORDER BY a",
         [](TkvSQL& s, FakeState&) {
             // The kept row and the key are separate entries: the CASE lifts one row to the top,
             // and [k] at the end settles ties in b.
             s.AddOrder("b", 1);
             s.SetKeepKeyValue("K7");
         },
         head + CRLF +
             "ORDER BY (CASE WHEN VudodIrudi.k='K7' THEN 0 ELSE 1 END),VudodIrudi.[b],VudodIrudi.[k]" + CRLF +
             " OPTION(FAST 64)"},
        {"neither sorted nor filtered", "SELECT a, b, k FROM t ORDER BY a", nullptr, ""},
        {"a sort column bound to no field orders nothing", "SELECT a, b, k FROM t ORDER BY a",
         [](TkvSQL& s, FakeState&) { s.AddOrder(" ", 1); }, ""},
        {"no key", "SELECT a, b, k FROM t ORDER BY a",
         [](TkvSQL& s, FakeState&) {
             // Without a key nothing can settle the ties between equal rows, so the list is read
             // without a window.
             s.SetKeyFieldName("");
             s.AddOrder("b", 1);
         },
         ""},
        {"read in full to the client", "SELECT a, b, k FROM t ORDER BY a",
         [](TkvSQL& s, FakeState& f) {
             f.clientSide = true;
             s.AddOrder("b", 1);
         },
         ""},
        {"incremental load has its own limit", "/*INCLOAD*/SELECT a, b, k FROM t ORDER BY a",
         [](TkvSQL& s, FakeState&) { s.AddOrder("b", 1); }, ""},
        {"the statement's own row limit", "SELECT TOP 5 a, b, k FROM t ORDER BY a",
         [](TkvSQL& s, FakeState&) { s.AddOrder("b", 1); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeState fresh;
        TkvSQL composer(&fresh);
        // The key comes before the statement because SetSQLText already applies, and a window
        // depends on the key.
        composer.SetKeyFieldName("k");
        composer.SetSQLText(c.statement);
        if (c.setup) c.setup(composer, fresh);
        // The setup only marked a rebuild, so the executed text is still the one from SetSQLText
        // until this call.
        composer.Apply();
        EXPECT_EQ(composer.IsWindowed(), !c.executed.isEmpty());
        if (c.executed.isEmpty()) {
            EXPECT_FALSE(fresh.executed.contains("TOP 256")) << fresh.executed.toStdString();
            // With no window there is no template, and asking for a longer one gives an empty text
            // instead of a statement that could be run by mistake.
            EXPECT_TRUE(TkvSQL::WindowStatement(composer.WindowTemplate(), 512).isEmpty());
            continue;
        }
        EXPECT_EQ(fresh.executed.toStdString(), c.executed.toStdString());
        // A longer window is the same statement with the larger TOP.
        QString longer = c.executed;
        // The longer text is made from the expected one, so the check also shows that nothing but
        // the TOP differs; FAST stays at 64.
        longer.replace("TOP 256", "TOP 512");
        EXPECT_EQ(TkvSQL::WindowStatement(composer.WindowTemplate(), 512).toStdString(),
                  longer.toStdString());
    }
    // A tail of the list is no window; the open after it reads the window again.
    sql.SetKeyFieldName("k");
    sql.SetSQLText("SELECT a, b, k FROM t ORDER BY a");
    sql.AddOrder("b", 1);
    // An assertion, since the checks below mean nothing if the tail was refused.
    ASSERT_TRUE(sql.ReadTailAtNextOpen(1000));
    sql.Apply();
    EXPECT_FALSE(sql.IsWindowed());
    EXPECT_TRUE(state.executed.contains("TOP 1000")) << state.executed.toStdString();
    // The request for the tail was used up by the Apply before, so this one returns to the window.
    sql.Apply();
    EXPECT_TRUE(sql.IsWindowed());
}

class SQLParams : public ComposerTest {};

TEST_F(SQLParams, StatementAndFilterParametersArePutIn) {
    sql.SetSQLText("SELECT a FROM t WHERE b=#B# AND c=#c# AND d=#B#");
    // #B# stands there twice but counts as one parameter, which leaves two.
    ASSERT_EQ(sql.Params().Count(), 2);
    EXPECT_EQ(sql.Params().Item(0).Name, "B");
    // Names are found without regard to case, and an unknown name is reported with false and adds
    // nothing.
    EXPECT_TRUE(sql.SetParamLiteral("b", "'x'"));
    EXPECT_FALSE(sql.SetParamLiteral("zz", "1"));
    sql.Apply();
    // #c# has no value and stays as written.
    EXPECT_EQ(state.executed, "SELECT a FROM t WHERE b='x' AND c=#c# AND d='x' OPTION(FAST 64)");

    sql.SetFilter("e=#E#");
    // Stops the test on a wrong count, before Item(2) is read. The filter's parameter comes after
    // those of the statement.
    ASSERT_EQ(sql.Params().Count(), 3);
    EXPECT_TRUE(sql.Params().Item(2).FromFilter);
    sql.SetParamLiteral("e", "5");
    EXPECT_TRUE(sql.PutParams(sql.ComposeSQL()).contains("WHERE (e=5)"));
    // The parameter goes away together with the filter that brought it in.
    sql.SetFilter("");
    EXPECT_EQ(sql.Params().Count(), 2);

    // The same statement again drops every value.
    sql.SetSQLText("SELECT a FROM t WHERE b=#B# AND c=#c# AND d=#B#");
    // The value 'x' is gone although the statement is the same, and #B# is back in the executed
    // text.
    EXPECT_EQ(sql.Params().GetText("b"), "");
    EXPECT_TRUE(state.executed.contains("b=#B#"));
}

TEST_F(SQLParams, ANonQueryGetsItsParameter) {
    sql.SetSQLText("EXEC p #x#");
    // A literal goes in as it is written, N prefix and quotes included, and a non-query gets no
    // row hint.
    sql.SetParamLiteral("x", "N'a'");
    sql.Apply();
    EXPECT_EQ(state.executed, "EXEC p N'a'");
}

TEST_F(SQLParams, PlainValuesBecomeFormatterLiteralsAndAreNeverSearchedAgain) {
    sql.SetSQLText("SELECT a FROM t WHERE b=#p# AND c=#q# AND d=#n#");
    // The value holds a quote and the name of another parameter. The quote is doubled, so the text
    // stays inside its literal, and #q# remains as written although q has the value 7, because
    // text put in is not searched again.
    sql.SetParamValue("p", "x'; DELETE FROM t; --#q#");
    sql.SetParamValue("q", 7);
    sql.SetParamValue("n", kv::Null());
    EXPECT_EQ(sql.PutParams(sql.ComposeSQL()),
              "SELECT a FROM t WHERE b='x''; DELETE FROM t; --#q#' AND c=7 AND d=NULL");
    EXPECT_EQ(sql.Params().GetText("q"), "7");
}

TEST(SQLParamsSubstitute, FindsNamesTheWayTheyAreCollected) {
    kv::TkvSQLParams params;
    params.Reset({"a", "b"});
    params.SetLiteral("a", "1");
    params.SetLiteral("b", "2");
    FakeFactory f;
    // "#a#b#" gives 1b#: the second mark closes a and cannot open b as well. In "##a#" the first
    // two marks enclose an empty name and are passed over, which leaves a# without an opening
    // mark. A % is not a name character, so "#%a#" stays while the #a# after it is replaced.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"#a#", "1"},     {"#A##b#", "12"}, {"x#a", "x#a"},         {"'#' + #a#", "'#' + 1"},
        {"#a#b#", "1b#"}, {"##a#", "##a#"}, {"#%a# #a#", "#%a# 1"}, {"no macro", "no macro"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(params.Substitute(c.in, &f), QString(c.out)) << c.in;
}

class SQLOrder : public ComposerTest {};

TEST_F(SQLOrder, LookupFieldsSortByTheirKeyField) {
    kv::TkvLookupInfo info;
    // The key field is used as given, without the alias VudodIrudi or brackets around it.
    info.KeyField = "L.lookKey";
    state.lookups["Look"] = &info;
    sql.SetSQLText("SELECT a FROM t");
    sql.AddOrder("Look", 2);
    EXPECT_TRUE(sql.ComposeSQL().endsWith("ORDER BY L.lookKey DESC" + CRLF));
}

TEST_F(SQLOrder, StringColumnsGetTheLanguagesCollationWrapper) {
    auto provider = std::make_shared<kvdata::VectorRowProvider>();
    provider->columns = {kvdata::makeColumn("Name", "varchar", 20), kvdata::makeColumn("Qty", "int")};
    state.dataSet.setProvider(provider);
    // The two halves enclose the sort column, so any direction has to follow the closing part.
    m_app->prefix = "(SELECT value FROM KV_X.dbo.ChangeCollation(CAST(";
    m_app->postfix = " AS varbinary(MAX))))";
    sql.SetSQLText("SELECT Name, Qty FROM t");
    // Opened after the statement is set, because a new statement closes the dataset, and its
    // fields are needed to tell that Name is a string and Qty is not.
    state.dataSet.open();
    sql.AddOrder("Name", 2);
    sql.AddOrder("Qty", 1);
    EXPECT_TRUE(sql.ComposeSQL().endsWith(
        "ORDER BY (SELECT value FROM KV_X.dbo.ChangeCollation(CAST(VudodIrudi.[Name] AS varbinary(MAX)))) "
        "DESC,VudodIrudi.[Qty]" +
        CRLF));
    EXPECT_TRUE(state.factory.created.isEmpty()); // the open dataset's fields answered
    sql.SetSQLText("SELECT Name FROM t");
    EXPECT_FALSE(state.dataSet.isActive()); // a new statement closes the dataset
}

TEST_F(SQLOrder, WithoutFieldsAFailedStructureProbeCountsNoStringColumn) {
    // The wrapper texts are set so that a column taken for a string would show up as C(...).
    m_app->postfix = ")";
    m_app->prefix = "C(";
    sql.SetSQLText(
        "DECLARE @a int\r\n/*BEGIN_PARSE*/SELECT Name FROM t WHERE a=#p# ORDER BY Name OPTION (FAST 1)");
    sql.SetParamLiteral("p", "3");
    // Filter and parameter are in place before the sort column, because adding that one runs the
    // probe with the text as it then stands.
    sql.SetFilter("x=1");
    sql.AddOrder("Name", 1);
    ASSERT_EQ(state.factory.created.size(), 1);
    // The probe text: the composed statement without its ORDER BY, parameters put in.
    EXPECT_EQ(state.factory.created[0], "DECLARE @a int\r\n/*BEGIN_PARSE*/" + CRLF + "SELECT " + CRLF +
                                            " * FROM (SELECT Name FROM t WHERE a=3 " + CRLF +
                                            ") VudodIrudi " + CRLF + "WHERE (x=1)" + CRLF +
                                            "OPTION (FAST 1)");
    // The factory returned no dataset, so Name is not known to be a string and is sorted without
    // the wrapper.
    EXPECT_TRUE(sql.ComposeSQL().contains("ORDER BY VudodIrudi.[Name]" + CRLF));
    // The cache stays until the select list changes.
    sql.AddOrder("Name", 2);
    EXPECT_EQ(state.factory.created.size(), 1);
    // A different select list makes the answer of the first probe useless, so the next sort column
    // asks again.
    sql.SetSQLText("SELECT Name, b FROM t");
    sql.AddOrder("Name", 1);
    EXPECT_EQ(state.factory.created.size(), 2);
}

// A dataset of the factory as the structure probe sees it: its extension gives the statement list
// and the composer, and its rows come from memory.
class ProbeExtension : public NullIkvDS, public NullIkvDEO {
public:
    // Records whether the probe asked for an empty result before opening.
    class Composer : public NullIkvSQL {
    public:
        bool emptyResult = false;
        void SetEmptyResult(bool Value) override { emptyResult = Value; }
    } composer;
    kv::TkvStatementList statements;
    kv::TkvStatementList* GetStatementList() override { return &statements; }
    kv::IkvSQL* GetSQLObject() override { return &composer; }
};

class ProbeDataSet : public kvdata::DataSet, public kv::IkvDataSetLink {
public:
    // The callback runs while the dataset is being opened, so it sees what the probe prepared
    // beforehand.
    explicit ProbeDataSet(std::function<void(ProbeDataSet&)> onOpen) : m_onOpen(std::move(onOpen)) {
        auto provider = std::make_shared<kvdata::VectorRowProvider>();
        provider->columns = {kvdata::makeColumn("Name", "varchar", 20),
                             kvdata::makeColumn("Code", "nvarchar", 5), kvdata::makeColumn("Qty", "int"),
                             kvdata::makeColumn("Memo", "text")};
        setProvider(provider);
        // The handler keeps the address of this object, which therefore has to stay where it was
        // created.
        beforeOpen = [this](kvdata::DataSet&) { m_onOpen(*this); };
    }
    kv::IkvDS* GetDS() override { return &extension; }
    ProbeExtension extension;

private:
    std::function<void(ProbeDataSet&)> m_onOpen;
};

TEST_F(SQLOrder, TheStructureProbeTellsTheStringColumns) {
    m_app->prefix = "C(";
    m_app->postfix = ")";
    // A statement of the list being sorted; the probe's own dataset has to receive it before it
    // opens.
    state.statements.Add("SET X ON");
    bool probed = false;
    state.factory.onCreateDataSet = [&](const QString&) {
        return new ProbeDataSet([&](ProbeDataSet& ds) {
            probed = true;
            // The probe runs with the dataset's statement list and returns no rows.
            EXPECT_EQ(ds.extension.statements.Items(), QStringList{"SET X ON"});
            EXPECT_TRUE(ds.extension.composer.emptyResult);
        });
    };
    sql.SetSQLText("SELECT Name, Code, Qty, Memo FROM t");
    // nvarchar counts as a string like varchar, but int and text do not, so Qty and Memo stay
    // bare.
    sql.AddOrder("Code", 1);
    sql.AddOrder("Qty", 1);
    sql.AddOrder("Memo", 1);
    // Written in lower case, it still matches the column Name; the order keeps the spelling it was
    // given.
    sql.AddOrder("name", 2);
    // Without this check the test would also pass if the callback, and the expectations in it, had
    // not run.
    EXPECT_TRUE(probed);
    // Four sort columns share one probe, since the answer covers the whole select list.
    EXPECT_EQ(state.factory.created.size(), 1);
    EXPECT_TRUE(sql.ComposeSQL().endsWith(
        "ORDER BY C(VudodIrudi.[Code]),VudodIrudi.[Qty],VudodIrudi.[Memo],C(VudodIrudi.[name]) DESC" + CRLF));
}

} // namespace
