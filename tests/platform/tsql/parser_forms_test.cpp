// The parser on the forms that are easy to get wrong, checked through the
// canonical printer (which parenthesises exactly what the tree groups), plus the
// tree itself where the printer could hide a fault.
#include "platform/tsql/AstPrinter.h"
#include "platform/tsql/ParseError.h"
#include "platform/tsql/Parser.h"
#include <gtest/gtest.h>

namespace {

using namespace tsql::ast;

// Parses the text and prints the tree, so two spellings of the same statements can be compared as
// strings. A syntax error leaves as an exception and fails the calling test.
QString canon(const QString& text) {
    return tsql::printStatements(tsql::parseBatch(text).statements);
}

struct Form {
    // The name becomes part of the test name, so it must be unique and hold only characters that
    // gtest accepts there.
    const char* name;
    const char* text;
    const char* canonical;
};

class ParserForms : public testing::TestWithParam<Form> {};

// The first check compares the tree with a hand-written answer. The second feeds the printed text
// back in and expects no change, which catches a printer that drops parentheses the grouping
// needs.
TEST_P(ParserForms, PrintsCanonicallyAndReparsesToTheSameText) {
    const Form& f = GetParam();
    const QString printed = canon(QString::fromUtf8(f.text));
    // Both sides are std::string so that gtest can print them in full when they differ.
    EXPECT_EQ(printed.toStdString(), std::string(f.canonical));
    EXPECT_EQ(canon(printed).toStdString(), printed.toStdString());
}

// Source parentheses are not kept as such; the printer adds them where the grouping needs them. In
// Precedence, a-(b-c) keeps its pair because a - b - c would group to the left, while (status &
// 64)=0 loses it. In NestedOn two joins come before two ON clauses, so the first ON closes the
// inner join, printed in parentheses. In VariableComparedAsAValue, (@a = b) is a comparison, but
// @v = at the start of a select item is an assignment. A semicolon is printed before a statement
// that opens with a parenthesis, which could otherwise be read as part of the statement before it.
const Form kForms[] = {
    {"NestedOn",
     "SELECT F.a FROM [_Forms] F INNER JOIN [_LangText] FL ON (FL.x=F.y) INNER JOIN [_FormView] FV INNER "
     "JOIN "
     "[_LangText] L ON (L.x=FV.y) ON F.frmID=FV.frv_frmID",
     "SELECT F.a FROM _Forms AS F INNER JOIN _LangText AS FL ON FL.x = F.y INNER JOIN (_FormView AS FV INNER "
     "JOIN "
     "_LangText AS L ON L.x = FV.y) ON F.frmID = FV.frv_frmID"},
    {"ParenthesisedJoins",
     "SELECT * FROM ((a INNER JOIN b ON a.x=b.x) INNER JOIN c ON c.y=b.y) LEFT OUTER JOIN d ON d.z=c.z, e",
     "SELECT * FROM a INNER JOIN b ON a.x = b.x INNER JOIN c ON c.y = b.y LEFT JOIN d ON d.z = c.z, e"},
    {"OuterApplyOverTopSubquery",
     "SELECT * FROM _FormControls FC OUTER APPLY (SELECT TOP 1 iryID FROM _ItemRepository WHERE "
     "iryCode=FC.frcIryCode ORDER BY otgLevel) IRY",
     "SELECT * FROM _FormControls AS FC OUTER APPLY (SELECT TOP 1 iryID FROM _ItemRepository WHERE iryCode = "
     "FC.frcIryCode ORDER BY otgLevel) AS IRY"},
    {"CrossApplyOverFunction",
     "SELECT X.* FROM DMSDocument CROSS APPLY(SELECT * FROM dbo.ExtractSigningIDs(CAST(dmsdSigning AS xml))) "
     "X "
     "CROSS APPLY dbo.GetTranStatus(trId, 1) G",
     "SELECT X.* FROM DMSDocument CROSS APPLY (SELECT * FROM dbo.ExtractSigningIDs(CAST(dmsdSigning AS "
     "xml))) AS X "
     "CROSS APPLY dbo.GetTranStatus(trId, 1) AS G"},
    {"CteWithoutRecursiveKeyword",
     "WITH SubSet(ID)AS(SELECT e2e_eitID FROM EI2EI WHERE e2eID IN (1,2) UNION ALL SELECT X.e2e_eitID FROM "
     "EI2EI X "
     "INNER JOIN SubSet S ON S.ID=X.e2eParent_eitID),Other AS (SELECT 1 AS n)SELECT COUNT(*) FROM SubSet",
     "WITH SubSet(ID) AS (SELECT e2e_eitID FROM EI2EI WHERE e2eID IN (1, 2) UNION ALL SELECT X.e2e_eitID "
     "FROM EI2EI "
     "AS X INNER JOIN SubSet AS S ON S.ID = X.e2eParent_eitID), Other AS (SELECT 1 AS n) SELECT COUNT(*) "
     "FROM SubSet"},
    {"LeadingSemicolonWithBeforeInsertAndUpdate",
     ";WITH IdSet(cId,fId)AS(SELECT a,b FROM t)INSERT INTO CirFrequency(x,y)SELECT "
     "REPLACE(NEWID(),'-',''),cId "
     "FROM IdSet WHERE fId IS NULL ;WITH IdSet(cId,fId)AS(SELECT a,b FROM t)UPDATE CirFrequency SET x=1 "
     "WHERE "
     "cirfId IN(SELECT fId FROM IdSet)",
     "WITH IdSet(cId, fId) AS (SELECT a, b FROM t) INSERT INTO CirFrequency (x, y) SELECT REPLACE(NEWID(), "
     "'-', ''), "
     "cId FROM IdSet WHERE fId IS NULL\nWITH IdSet(cId, fId) AS (SELECT a, b FROM t) UPDATE CirFrequency SET "
     "x = 1 "
     "WHERE cirfId IN (SELECT fId FROM IdSet)"},
    {"UpdateFromWithQualifiedSetColumns",
     "UPDATE _UserDefValues SET [_UserDefValues].udvDefValues = [_FormView].[frvDefValues] FROM _FormView "
     "INNER "
     "JOIN _UserDefValues ON [_FormView].frvID=[_UserDefValues].udv_frvID WHERE udvID='x'",
     "UPDATE _UserDefValues SET _UserDefValues.udvDefValues = _FormView.frvDefValues FROM _FormView INNER "
     "JOIN "
     "_UserDefValues ON _FormView.frvID = _UserDefValues.udv_frvID WHERE udvID = 'x'"},
    {"DeleteAndInsertWithoutOptionalKeywords",
     "DELETE EntityItem WHERE eitID=1 INSERT Res2CatItemRole(a,b) VALUES (1,N'x'),(2,NULL)",
     "DELETE FROM EntityItem WHERE eitID = 1\nINSERT INTO Res2CatItemRole (a, b) VALUES (1, N'x'), (2, "
     "NULL)"},
    {"CursorLoop",
     "DECLARE @id char(32), @n int = 0 DECLARE cur CURSOR LOCAL FAST_FORWARD FOR SELECT cirId FROM "
     "CatItemRole OPEN "
     "cur FETCH NEXT FROM cur INTO @id WHILE @@FETCH_STATUS = 0 BEGIN SET @n=@n+1 fetch cur into @id END "
     "CLOSE cur "
     "DEALLOCATE cur",
     "DECLARE @id char(32), @n int = 0\nDECLARE cur CURSOR LOCAL FAST_FORWARD FOR SELECT cirId FROM "
     "CatItemRole\n"
     "OPEN cur\nFETCH NEXT FROM cur INTO @id\nWHILE @@FETCH_STATUS = 0 BEGIN SET @n = @n + 1 FETCH NEXT FROM "
     "cur "
     "INTO @id END\nCLOSE cur\nDEALLOCATE cur"},
    {"VariablesAndControlOfFlow",
     "DECLARE @t AS TABLE(ID char(32) NOT NULL) select @keys = index_col(@o, @i, 1), @i = 2 IF @x IS NOT "
     "NULL "
     "INSERT INTO @t VALUES(@x) ELSE BEGIN PRINT 'none' RETURN END IF @@TRANCOUNT > 0 COMMIT",
     "DECLARE @t TABLE (ID char(32) NOT NULL)\nSELECT @keys = index_col(@o, @i, 1), @i = 2\nIF @x IS NOT "
     "NULL "
     "INSERT INTO @t VALUES (@x) ELSE BEGIN PRINT 'none' RETURN END\nIF @@TRANCOUNT > 0 COMMIT TRANSACTION"},
    {"ExecAndTransactions",
     "BEGIN TRAN EXEC dbo.GenerOrders 'a',-1 EXECUTE GenerOrderCoaction @id, NULL ROLLBACK TRANSACTION",
     "BEGIN TRANSACTION\nEXEC dbo.GenerOrders 'a', -1\nEXEC GenerOrderCoaction @id, NULL\nROLLBACK "
     "TRANSACTION"},
    {"SessionOptions",
     "SET QUOTED_IDENTIFIER ON SET ANSI_NULLS, ANSI_PADDING OFF SET TRANSACTION ISOLATION LEVEL READ "
     "COMMITTED",
     "SET QUOTED_IDENTIFIER ON\nSET ANSI_NULLS, ANSI_PADDING OFF\nSET TRANSACTION ISOLATION LEVEL READ "
     "COMMITTED"},
    {"BuiltInFunctionForms",
     "SELECT DISTINCT TOP 1 CONVERT(varchar(23),d,121), CAST(x AS varbinary(MAX)), CAST(y AS decimal(18,2)), "
     "DATEADD(s,-70,GETDATE()), DATEDIFF(dd,a,b), COUNT(*), COUNT(DISTINCT c), LEFT(n,2), ISNULL(a,0) n2, "
     "KV_cz.dbo.ChangeCollation(z) FROM t OPTION(FAST 10)",
     "SELECT DISTINCT TOP 1 CONVERT(varchar(23), d, 121), CAST(x AS varbinary(MAX)), CAST(y AS decimal(18, "
     "2)), "
     "DATEADD(S, -70, GETDATE()), DATEDIFF(DD, a, b), COUNT(*), COUNT(DISTINCT c), LEFT(n, 2), ISNULL(a, 0) "
     "AS n2, "
     "KV_cz.dbo.ChangeCollation(z) FROM t OPTION (FAST 10)"},
    {"Predicates",
     "SELECT * FROM t WHERE a NOT BETWEEN 1 AND 2 AND b NOT LIKE 'A%' ESCAPE '\\' AND c NOT IN (1,2) AND NOT "
     "EXISTS(SELECT * FROM u HAVING SUM(x)=0) AND d IN (SELECT y FROM v) AND e IS NULL",
     "SELECT * FROM t WHERE a NOT BETWEEN 1 AND 2 AND b NOT LIKE 'A%' ESCAPE '\\' AND c NOT IN (1, 2) AND "
     "NOT "
     "EXISTS (SELECT * FROM u HAVING SUM(x) = 0) AND d IN (SELECT y FROM v) AND e IS NULL"},
    {"Precedence",
     "SELECT (a+b)*c, a+b*c, a-(b-c), -(-1), (status & 64)=0, CASE WHEN (x=1 OR y=2) AND z=3 THEN 1 END, "
     "CASE k WHEN 1 THEN 'a' ELSE 'b' END FROM t WHERE NOT (a=1 OR b=2)",
     "SELECT (a + b) * c, a + b * c, a - (b - c), - -1, status & 64 = 0, CASE WHEN (x = 1 OR y = 2) AND z = "
     "3 "
     "THEN 1 END, CASE k WHEN 1 THEN 'a' ELSE 'b' END FROM t WHERE NOT (a = 1 OR b = 2)"},
    {"SetOperationsAndDerivedTables",
     "SELECT COUNT(*) FROM (SELECT a FROM t UNION SELECT b FROM u EXCEPT SELECT c FROM v) X INTERSECT SELECT "
     "1 "
     "ORDER BY 1 DESC",
     "SELECT COUNT(*) FROM (SELECT a FROM t UNION SELECT b FROM u EXCEPT SELECT c FROM v) AS X INTERSECT "
     "SELECT 1 "
     "ORDER BY 1 DESC"},
    {"CreateTableAndIndexes",
     "CREATE TABLE TL_x (logID integer IDENTITY (1, 1) not null, logType char(1) NULL DEFAULT ('U'), "
     "n numeric(10,2) CONSTRAINT DF_n DEFAULT 0, p char(32) REFERENCES P(id), CONSTRAINT PK_TL_x PRIMARY KEY "
     "clustered (logID), UNIQUE NONCLUSTERED (logType DESC), CONSTRAINT FK_x FOREIGN KEY (p) REFERENCES P "
     "(id) "
     "ON DELETE CASCADE) CREATE UNIQUE NONCLUSTERED INDEX [IX 1] ON dbo.T (a, b DESC) DROP INDEX T.IX1 "
     "DROP INDEX IX2 ON T DROP TABLE a, b",
     "CREATE TABLE TL_x (logID integer IDENTITY(1, 1) NOT NULL, logType char(1) NULL DEFAULT 'U', "
     "n numeric(10, 2) CONSTRAINT DF_n DEFAULT 0, p char(32) REFERENCES P (id), CONSTRAINT PK_TL_x PRIMARY "
     "KEY "
     "CLUSTERED (logID), UNIQUE NONCLUSTERED (logType DESC), CONSTRAINT FK_x FOREIGN KEY (p) REFERENCES P "
     "(id) ON "
     "DELETE CASCADE)\nCREATE UNIQUE NONCLUSTERED INDEX [IX 1] ON dbo.T (a, b DESC)\nDROP INDEX T.IX1\n"
     "DROP INDEX T.IX2\nDROP TABLE a, b"},
    {"AlterTable",
     "ALTER TABLE t ADD c varchar(MAX) NULL ALTER TABLE t DROP COLUMN c ALTER TABLE t ALTER COLUMN c int NOT "
     "NULL "
     "ALTER TABLE t DISABLE TRIGGER ALL ALTER TABLE t WITH NOCHECK NOCHECK CONSTRAINT ALL ALTER TABLE t WITH "
     "CHECK "
     "CHECK CONSTRAINT FK_a ALTER TABLE t ADD CONSTRAINT PK_t PRIMARY KEY (id)",
     "ALTER TABLE t ADD c varchar(MAX) NULL\nALTER TABLE t DROP COLUMN c\nALTER TABLE t ALTER COLUMN c int "
     "NOT NULL\n"
     "ALTER TABLE t DISABLE TRIGGER ALL\nALTER TABLE t WITH NOCHECK NOCHECK CONSTRAINT ALL\nALTER TABLE t "
     "WITH CHECK "
     "CHECK CONSTRAINT FK_a\nALTER TABLE t ADD CONSTRAINT PK_t PRIMARY KEY (id)"},
    {"AuditTrigger",
     "CREATE TRIGGER TL_Forms ON [_Forms] \r\nFOR UPDATE, DELETE \r\nAS \r\nBEGIN \r\n  DECLARE @LogType "
     "char(1); \r\n"
     "  IF dbo.IsLogActive('_Forms') = 1 \r\n  BEGIN \r\n    IF (SELECT COUNT(*) FROM inserted) > 0 \r\n"
     "      SET @LogType = 'U' \r\n    ELSE \r\n      SET @LogType = 'D' \r\n    INSERT INTO [TL_Forms] "
     "([logType],"
     "[logDate],[logHost],[frmID])\r\n    SELECT @LogType,GETDATE(),dbo.GetHostName(),[frmID] FROM deleted "
     "\r\n"
     "  END \r\nEND",
     "CREATE TRIGGER TL_Forms ON _Forms FOR UPDATE, DELETE AS BEGIN DECLARE @LogType char(1) IF "
     "dbo.IsLogActive('_Forms') = 1 BEGIN IF (SELECT COUNT(*) FROM inserted) > 0 SET @LogType = 'U' ELSE SET "
     "@LogType = 'D' INSERT INTO TL_Forms (logType, logDate, logHost, frmID) SELECT @LogType, GETDATE(), "
     "dbo.GetHostName(), frmID FROM deleted END END"},
    {"VariableComparedAsAValue", "SELECT (@a = b) S, (@a=b AND c), @v = (@a = b), (@a) + 1 = 2",
     "SELECT (@a = b) AS S, (@a = b AND c), @v = @a = b, @a + 1 = 2"},
    {"ParenthesisedQueryAfterAStatement", "DELETE FROM t WHERE c;(SELECT x) BEGIN SET @a = b;(SELECT 1) END",
     "DELETE FROM t WHERE c;\n(SELECT x)\nBEGIN SET @a = b; (SELECT 1) END"},
    {"ReturnValues", "RETURN (S)/f RETURN -1 RETURN (1) RETURN (1+(SELECT 1))",
     "RETURN (S / f)\nRETURN -1\nRETURN 1\nRETURN 1 + (SELECT 1)"},
    {"CreateView", "CREATE VIEW v(a) AS SELECT x FROM t", "CREATE VIEW v (a) AS SELECT x FROM t"},
    {"NamesThatNeedBrackets", "SELECT [select], [a b], [Name] FROM [dbo].[order x] AS [o]",
     "SELECT [select], [a b], Name FROM dbo.[order x] AS o"},
};

// The generator replaces the default numbering, so a failing form can be found by its name.
INSTANTIATE_TEST_SUITE_P(Forms, ParserForms, testing::ValuesIn(kForms),
                         [](const testing::TestParamInfo<Form>& info) {
                             return std::string(info.param.name);
                         });

TEST(Parser, SplitsStatementsWithoutSeparatorsAndKeepsTheirSpans) {
    // Only one semicolon appears in this text; the other boundaries must be found from the keyword
    // that starts the next statement.
    const QString text = QStringLiteral(
        "INSERT INTO EI2EI (a) VALUES (1) DECLARE @id int SELECT @id=tr_tseId FROM Transactions WHERE trId=2 "
        "EXEC dbo.RecalcDocTSET @id; SELECT @id");
    const Batch b = tsql::parseBatch(text);
    // The count must hold before the fixed indexes below can be used.
    ASSERT_EQ(b.statements.size(), 5u);
    // The kinds follow the order of the source text, and the loop below compares them as int so
    // that a failure can be printed.
    const StmtKind kinds[] = {StmtKind::Insert, StmtKind::Declare, StmtKind::Select, StmtKind::Exec,
                              StmtKind::Select};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(int(b.statements[i]->kind), int(kinds[i])) << i;
    // The references from here on point into the tree that b owns, so b must outlive them.
    const Stmt& exec = *b.statements[3];
    // The span starts at EXEC and stops before the semicolon, so the separator is not part of the
    // statement.
    EXPECT_EQ(text.mid(exec.offset, exec.length), QStringLiteral("EXEC dbo.RecalcDocTSET @id"));
    const auto& sel = as<SelectStmt>(*b.statements[2]);
    // The path to a plain SELECT runs from the statement to its query and then to the query body.
    // The body is cast because it can also be something else, such as a UNION.
    const auto& spec = as<QuerySpec>(*sel.query->body);
    // An item such as @id=tr_tseId keeps its target in variable, with the name still carrying its
    // @ sign, and is not stored as a comparison.
    EXPECT_EQ(spec.items[0].variable, QStringLiteral("@id"));
}

TEST(Parser, BuildsTheTreeTheExecutorReads) {
    // One statement gathers the parts that differ most in the tree: a comment, TOP, a qualified
    // star, a bracketed alias, a national string, an APPLY and a date unit. Its parts are checked
    // below roughly in source order.
    const Batch b = tsql::parseBatch(QStringLiteral(
        "/*INCLOAD*/SELECT TOP 1 T.*, x AS [y z], N'č' n FROM dbo.T T CROSS APPLY dbo.f(T.a, 1) F WHERE "
        "DATEPART(weekday, T.d) = 1 ORDER BY x DESC"));
    // Comments are kept beside the statements in the batch, so they do not disturb the tree.
    ASSERT_EQ(b.comments.size(), 1u);
    EXPECT_EQ(b.comments[0].text, QStringLiteral("/*INCLOAD*/"));
    const Query& q = *as<SelectStmt>(*b.statements[0]).query;
    // The comment takes 11 characters, so SELECT starts at offset 11. Offsets count from the start
    // of the whole text and not from the first token.
    EXPECT_EQ(q.offset, 11);
    const auto& spec = as<QuerySpec>(*q.body);
    // The TOP count is an expression, since TOP (@n) is also allowed, and the literal keeps its
    // digits as text.
    EXPECT_EQ(as<LiteralExpr>(*spec.top).text, QStringLiteral("1"));
    ASSERT_EQ(spec.items.size(), 3u);
    // In T.* the qualifier holds only the name before the star.
    EXPECT_EQ(as<StarExpr>(*spec.items[0].expr).qualifier.parts, QStringList{QStringLiteral("T")});
    // The alias is stored without its brackets.
    EXPECT_EQ(spec.items[1].alias, QStringLiteral("y z"));
    const auto& lit = as<LiteralExpr>(*spec.items[2].expr);
    // The N prefix becomes a flag, and the text holds neither the prefix nor the quotes.
    EXPECT_TRUE(lit.national);
    EXPECT_EQ(lit.text, QStringLiteral("č"));
    EXPECT_EQ(spec.items[2].alias, QStringLiteral("n"));
    // APPLY is stored as a join of its own type, with the table on the left and the function on
    // the right, so both sides are reached through one node.
    const auto& join = as<JoinRef>(*spec.from[0]);
    EXPECT_EQ(join.type, JoinType::CrossApply);
    // A dotted name is split into its parts, with the schema before the table.
    EXPECT_EQ(as<NamedTableRef>(*join.left).name.parts,
              (QStringList{QStringLiteral("dbo"), QStringLiteral("T")}));
    // A call in FROM gets its own kind of table reference, which carries both an alias and
    // arguments.
    const auto& fn = as<FunctionTableRef>(*join.right);
    EXPECT_EQ(fn.alias, QStringLiteral("F"));
    EXPECT_EQ(fn.args.size(), 2u);
    // The comparison has the DATEPART call on its left side, so the cast of cmp.left below depends
    // on how the condition was written.
    const auto& cmp = as<BinaryExpr>(*spec.where);
    const auto& datepart = as<FunctionCallExpr>(*cmp.left);
    // The first argument of DATEPART must not be read as a column called weekday. It becomes a
    // date unit, stored in upper case whatever the source used.
    EXPECT_EQ(as<DateUnitExpr>(*datepart.args[0]).unit, QStringLiteral("WEEKDAY"));
    ASSERT_EQ(q.orderBy.size(), 1u);
    EXPECT_TRUE(q.orderBy[0].descending);
}

TEST(Parser, ParsesAStandaloneCondition) {
    // mid(3) cuts off the placeholder and the space after it, and prepend puts a letter in its
    // place, so the parsed text is "a= 0 OR x IS NULL". The printer then puts the space back.
    const ExprPtr e = tsql::parseExpression(QStringLiteral("%0 = 0 OR x IS NULL").mid(3).prepend(u'a'));
    EXPECT_EQ(tsql::printExpr(*e), QStringLiteral("a = 0 OR x IS NULL"));
    // The expression must use up the whole text. Here a = 0 is complete, and the b left over makes
    // the call throw.
    EXPECT_THROW(tsql::parseExpression(QStringLiteral("a = 0 b")), tsql::ParseError);
}

// The message is compared in full, including the quoted token, and the position counts from 1.
struct BadText {
    const char* text;
    const char* message;
    int line, column;
};

class ParserErrors : public testing::TestWithParam<BadText> {};

// Each text must raise a ParseError with this exact message and place. Any other exception leaves
// the try block and fails the test.
TEST_P(ParserErrors, RaiseIncorrectSyntaxAtTheToken) {
    const BadText& c = GetParam();
    try {
        tsql::parseBatch(QString::fromUtf8(c.text));
        // Reached only when the parser accepts the text; FAIL then ends this one case.
        FAIL() << "no error for " << c.text;
    } catch (const tsql::ParseError& e) {
        EXPECT_EQ(e.message().toStdString(), std::string(c.message)) << c.text;
        EXPECT_EQ(e.line(), c.line) << c.text;
        EXPECT_EQ(e.column(), c.column) << c.text;
        // Severity 15 is the level SQL Server gives to syntax errors in the statement text.
        EXPECT_EQ(e.severity(), 15);
    }
}

const BadText kBadTexts[] = {
    {"SELECT * FORM t", "Incorrect syntax near 'FORM'.", 1, 10},
    {"SELECT a FROM t WHERE", "Incorrect syntax near 'WHERE'.", 1, 17},
    {"SELECT a\nFROM t\n  WHERE a = = 1", "Incorrect syntax near '='.", 3, 13},
    {"SELECT a FROM t WHERE a IN ()", "Incorrect syntax near ')'.", 1, 29},
    {"RAISERROR('x', 16)", "Incorrect syntax near ')'.", 1, 18},
    {"IF 1=1 BEGIN SELECT 1", "Incorrect syntax near '1'.", 1, 21},
    {"SELECT a FROM t t2 t3", "Incorrect syntax near 't3'.", 1, 20},
    {"BEGIN TRY SELECT 1 END CATCH", "Incorrect syntax near 'CATCH'.", 1, 24},
    {"UPDATE TOP 2 t SET a = 1", "Incorrect syntax near '2'.", 1, 12},
    {"SELECT * FROM t WITH (NOLOCK)", "Table hints are not supported.", 1, 17},
    {"CREATE TABLE t (a int CHECK (a > 0))", "Incorrect syntax near 'CHECK'.", 1, 23},
    {"SELECT A.* + 1 FROM t A", "Incorrect syntax near '+'.", 1, 12},
    {"UPDATE t SET a = 1 FROM", "Incorrect syntax near 'FROM'.", 1, 20},
};

// No name generator is given, so these cases are numbered in the order of the table and adding one
// in the middle shifts the later numbers.
INSTANTIATE_TEST_SUITE_P(Errors, ParserErrors, testing::ValuesIn(kBadTexts));

TEST(Parser, RejectsNestingDeeperThanTheStackAllows) {
    // Each unit makes the parser go deeper in a different way: through parentheses, two kinds of
    // prefix operator and nested queries. A limit that covered only one of these would let the
    // others exhaust the stack, which ends the process instead of raising an error.
    for (const QString& unit :
         {QStringLiteral("("), QStringLiteral("NOT "), QStringLiteral("- "), QStringLiteral("(SELECT ")}) {
        // Nothing closes the parentheses, so the expected number also shows that the depth limit
        // is reached before the missing brackets are noticed. An ordinary syntax error would be
        // 102.
        const QString text = QStringLiteral("SELECT ") + unit.repeated(20000) + QStringLiteral("1");
        try {
            tsql::parseBatch(text);
            // FAIL leaves the whole test, so later units are not tried after the first one that is
            // accepted.
            FAIL() << "no error for " << unit.toStdString();
        } catch (const tsql::ParseError& e) {
            EXPECT_EQ(e.number(), 191) << unit.toStdString();
        }
    }
    // A long flat chain is bounded the same way (the tree would be as deep).
    QString chain = QStringLiteral("SELECT 1");
    // Addition groups to the left, so each +1 puts the tree so far under a new node, and 20000 of
    // them give a tree about that deep although the text has no parentheses.
    for (int i = 0; i < 20000; ++i)
        chain += QStringLiteral("+1");
    // Only the kind of exception is checked here, not the number.
    EXPECT_THROW(tsql::parseBatch(chain), tsql::ParseError);
    // Ordinary depth is fine.
    EXPECT_NO_THROW(tsql::parseBatch(QStringLiteral("SELECT ") + QStringLiteral("(").repeated(100) +
                                     QStringLiteral("1") + QStringLiteral(")").repeated(100)));
}

TEST(SplitBatches, SplitsAtGoLinesOnly) {
    // GO appears here in each place that matters: on a line of its own, inside a block comment, in
    // lower case with spaces and a trailing comment, inside a string, as the start of a longer
    // word, and twice in a row. Only the ones standing alone on a line outside comments and
    // strings may split the script.
    const QString script = QStringLiteral("CREATE TABLE a (x int)\n"
                                          "GO\n"
                                          "/* a comment\nGO\nstill comment */ INSERT INTO a VALUES (1)\n"
                                          "  go  -- next\n"
                                          "SELECT 'x\nGO\n' GOTO_COL FROM a\n"
                                          "GO\n"
                                          "GO\n");
    const auto batches = tsql::splitBatches(script);
    // The last two GO lines have nothing between them, and nothing follows the final one, so
    // neither makes an empty batch.
    ASSERT_EQ(batches.size(), 3u);
    // A batch keeps its own final line break, and the GO line belongs to neither neighbour.
    EXPECT_EQ(batches[0].text, QStringLiteral("CREATE TABLE a (x int)\n"));
    EXPECT_EQ(batches[0].line, 1);
    EXPECT_TRUE(batches[1].text.contains(QStringLiteral("INSERT INTO a")));
    EXPECT_EQ(batches[1].line, 3);
    // The GO inside the string stays part of the text, and GOTO_COL is a name that begins with the
    // same letters.
    EXPECT_EQ(batches[2].text, QStringLiteral("SELECT 'x\nGO\n' GOTO_COL FROM a\n"));
    EXPECT_EQ(batches[2].line, 7);
    // The offset also refers to the whole script, so cutting the script there must give back the
    // batch text exactly.
    EXPECT_EQ(script.mid(batches[2].offset, batches[2].text.size()), batches[2].text);
    // Each piece must parse by itself, which would fail if a cut had fallen inside the comment or
    // the string.
    for (const auto& b : batches)
        EXPECT_NO_THROW(tsql::parseBatch(b.text)) << b.text.toStdString();
}

} // namespace
