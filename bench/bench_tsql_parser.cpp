// Lexing and parsing cost of typical statements the program sends (a ~300
// character join with a subquery, a cursor batch), against lexing alone.
#include "platform/tsql/Lexer.h"
#include "platform/tsql/Parser.h"
#include <benchmark/benchmark.h>

namespace {

// The nesting is what matters here: the OUTER APPLY subquery holds a scalar subquery inside a
// parenthesised OR, next to a join and a function call in the select list.
const QString kStatement = QStringLiteral("SELECT TOP 1 F.frmID,F.frmType,ISNULL(ugrReadOnly,0) AS ReadOnly "
                                          "FROM [_Forms] F INNER JOIN _LangText L ON "
                                          "L.lntObjectID=F.frmID AND L.lnt_obtID=3 AND L.lnt_lngID=1 OUTER "
                                          "APPLY (SELECT TOP 1 iryID FROM _ItemRepository "
                                          "WHERE iryCode=F.frmName AND (otgID=(SELECT TOP 1 sogID FROM "
                                          "_Organization) OR otgLevel>1) ORDER BY otgLevel) "
                                          "IRY WHERE F.frmValid<>0 ORDER BY F.frmName");

// No semicolons separate these statements, so the parser has to tell where each ends from the
// tokens that follow. The WHILE body adds a BEGIN/END block.
const QString kBatch = QStringLiteral(
    "DECLARE @id char(32) DECLARE cur CURSOR LOCAL FAST_FORWARD FOR SELECT cirId FROM CatItemRole WHERE "
    "cir_catId IN('A','B') AND cir_nrgId<>'C' OPEN cur FETCH NEXT FROM cur INTO @id WHILE @@FETCH_STATUS = 0 "
    "BEGIN UPDATE CatItemRole SET cir_nrgId='C', cirCode=dbo.GenerDocNum('C',(SELECT MAX(cirCode) FROM "
    "CatItemRole WHERE cir_nrgId='C')) WHERE cirId=@id FETCH NEXT FROM cur INTO @id END CLOSE cur DEALLOCATE "
    "cur");

void BM_LexStatement(benchmark::State& state) {
    // DoNotOptimize keeps the unused result alive, so the compiler cannot drop the measured call.
    for (auto _ : state)
        benchmark::DoNotOptimize(tsql::tokenize(kStatement));
    state.SetBytesProcessed(state.iterations() * kStatement.size());
}
BENCHMARK(BM_LexStatement);

// Same text as BM_LexStatement, and parseBatch starts from the raw string, so the gap between both
// times is roughly what parsing adds.
void BM_ParseStatement(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(tsql::parseBatch(kStatement));
    state.SetBytesProcessed(state.iterations() * kStatement.size());
}
BENCHMARK(BM_ParseStatement);

void BM_ParseCursorBatch(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(tsql::parseBatch(kBatch));
    state.SetBytesProcessed(state.iterations() * kBatch.size());
}
BENCHMARK(BM_ParseCursorBatch);

} // namespace

// Defines main, so it has to stand outside the unnamed namespace.
BENCHMARK_MAIN();
