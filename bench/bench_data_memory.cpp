// Peak heap per fetched row: all 100,000 rows of a work-order table read into a
// dataset through the whole data stack, against the rows' size as text (the
// UTF-8 text of every column). This program counts every heap block itself (it
// stands in for malloc), so the peak includes the moments a growing array holds
// its old and new blocks at once. Prints bytes per row and the ratio.
#include "bench/BenchWorkOrders.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSetModel.h"

#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <malloc.h>

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);
}

namespace {

std::atomic<size_t> g_inUse{0};
std::atomic<size_t> g_peak{0};

void* counted(void* p) {
    if (p) {
        const size_t now =
            g_inUse.fetch_add(malloc_usable_size(p), std::memory_order_relaxed) + malloc_usable_size(p);
        size_t peak = g_peak.load(std::memory_order_relaxed);
        while (now > peak && !g_peak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
        }
    }
    return p;
}

void uncount(void* p) {
    if (p) g_inUse.fetch_sub(malloc_usable_size(p), std::memory_order_relaxed);
}

} // namespace

extern "C" {
void* malloc(size_t n) {
    return counted(__libc_malloc(n));
}
void* calloc(size_t n, size_t size) {
    return counted(__libc_calloc(n, size));
}
void* realloc(void* p, size_t n) {
    uncount(p);
    return counted(__libc_realloc(p, n));
}
void free(void* p) {
    uncount(p);
    __libc_free(p);
}
void* memalign(size_t align, size_t n) {
    return counted(__libc_memalign(align, n));
}
void* aligned_alloc(size_t align, size_t n) {
    return counted(__libc_memalign(align, n));
}
int posix_memalign(void** out, size_t align, size_t n) {
    void* p = counted(__libc_memalign(align, n));
    if (!p) return 12; // ENOMEM
    *out = p;
    return 0;
}
void* valloc(size_t n) {
    return counted(__libc_memalign(4096, n));
}
void* pvalloc(size_t n) {
    return counted(__libc_memalign(4096, (n + 4095) & ~size_t(4095)));
}
}

namespace {

constexpr int kRows = 100000;
const QString kTable = QStringLiteral("kvb_WO");

bench::WorkOrderDatabase& database() {
    static struct Tables : bench::WorkOrderDatabase {
        Tables() { addTable(kTable, kRows); }
    } db;
    return db;
}

// Average UTF-8 text of one row, every column written as SQLite writes it as text.
double textBytesPerRow() {
    const QByteArray sql =
        QStringLiteral("SELECT avg(length(CAST(CAST(woID AS TEXT) AS BLOB)) + "
                       "length(CAST(woCode AS BLOB)) + length(CAST(woName AS BLOB)) + "
                       "length(CAST(CAST(woQty AS TEXT) AS BLOB)) + "
                       "length(CAST(woDue AS BLOB)) + length(CAST(CAST(woDone AS TEXT) AS BLOB))) "
                       "FROM %1")
            .arg(kTable)
            .toUtf8();
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(database().handle(), sql.constData(), int(sql.size()), &st, nullptr);
    const double bytes = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_double(st, 0) : 0;
    sqlite3_finalize(st);
    return bytes;
}

struct HeapUse {
    double peakPerRow = 0, heldPerRow = 0, shownPerRow = 0;
};

// Heap over what was in use before the dataset was made: at the peak while
// fetching and still held once every row is in.
HeapUse fetchAll() {
    const size_t before = g_inUse.load();
    g_peak.store(before);
    std::unique_ptr<kvdata::DataSet> ds(
        database().factory->CreateDataSet(bench::workOrderSelect(kTable), false, false));
    ds->open();
    ds->fetchAll();
    const size_t held = g_inUse.load();
    const size_t peak = g_peak.load();
    if (ds->recordCount() != kRows) std::fprintf(stderr, "row count %d\n", ds->recordCount());
    // Every cell shown once through the item model, as a view scrolled to the end would.
    kvdata::DataSetModel model(ds.get());
    qsizetype chars = 0;
    for (int r = 0; r < model.rowCount(); ++r)
        for (int c = 0; c < model.columnCount(); ++c)
            chars += model.data(model.index(r, c)).toString().size();
    benchmark::DoNotOptimize(chars);
    const size_t shown = g_inUse.load();
    return {double(peak - before) / kRows, double(held - before) / kRows, double(shown - before) / kRows};
}

void BM_StackFetchAllHeap100k(benchmark::State& state) {
    HeapUse use;
    for (auto _ : state)
        use = fetchAll();
    const double text = textBytesPerRow();
    state.counters["peak bytes/row"] = use.peakPerRow;
    state.counters["held bytes/row"] = use.heldPerRow;
    state.counters["shown bytes/row"] = use.shownPerRow;
    state.counters["text bytes/row"] = text;
    state.counters["peak/text"] = use.peakPerRow / text;
}
BENCHMARK(BM_StackFetchAllHeap100k)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    fetchAll(); // warm: translation cached, SQLite pages read
    const HeapUse use = fetchAll();
    const double text = textBytesPerRow();
    std::printf("fetch all %d rows: peak heap %.0f bytes/row, held %.0f bytes/row, text %.1f bytes/row, "
                "peak/text = %.2fx (goal < 2x); after every row shown through the model %.0f bytes/row\n",
                kRows, use.peakPerRow, use.heldPerRow, text, use.peakPerRow / text, use.shownPerRow);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
