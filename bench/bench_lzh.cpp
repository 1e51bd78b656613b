// LZH stream coder on 10 MB of mixed text: compression and expansion speed in MB/s,
// and the compressed size against zlib's deflate at level 6 on the same data.
// Informative only: no target.
#include "core/util/kvLzh.h"

#include <benchmark/benchmark.h>
#include <QByteArray>
#include <random>
#include <zlib.h>

namespace {

constexpr qsizetype kDataSize = 10 * 1000 * 1000;

// Deterministic mixed text: prose with a skewed vocabulary, numbered records as
// CSV and XML lines, dates, and identifiers that hardly compress.
QByteArray mixedText() {
    static const char* words[] = {"the",     "pump",       "valve",   "of",     "motor",    "and",
                                  "bearing", "inspection", "work",    "order",  "shift",    "maintenance",
                                  "to",      "lubricate",  "replace", "filter", "pressure", "temperature",
                                  "line",    "operator",   "checked", "a"};
    std::mt19937 rng(20240611);
    QByteArray text;
    text.reserve(kDataSize + 256);
    while (text.size() < kDataSize) {
        switch (rng() % 4) {
        case 0: // a sentence; lower word indices are more frequent
            for (int n = 5 + int(rng() % 12); n > 0; --n) {
                const unsigned w = std::min(rng() % std::size(words), rng() % std::size(words));
                text += words[w];
                text += ' ';
            }
            text += ".\r\n";
            break;
        case 1: // a CSV record
            text += QByteArray::number(rng() % 1000000) + ';' + words[rng() % std::size(words)] + ';' +
                    QByteArray::number(double(rng() % 100000) / 100, 'f', 2) + ";2024-" +
                    QByteArray::number(1 + rng() % 12) + '-' + QByteArray::number(1 + rng() % 28) + "\r\n";
            break;
        case 2: // an XML element
            text += "<row id=\"" + QByteArray::number(rng() % 100000) + "\" state=\"" +
                    words[rng() % std::size(words)] + "\"/>\n";
            break;
        default: { // a 32-digit identifier
            QByteArray id(16, Qt::Uninitialized);
            for (char& c : id)
                c = char(rng());
            text += id.toHex().toUpper() + '\n';
        }
        }
    }
    text.truncate(kDataSize);
    return text;
}

const QByteArray& data() {
    static const QByteArray d = mixedText();
    return d;
}

qsizetype zlibSize(const QByteArray& in) {
    uLongf size = compressBound(uLong(in.size()));
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(in.constData()),
              uLong(in.size()), 6);
    return qsizetype(size);
}

void setThroughput(benchmark::State& state) {
    state.counters["MB/s"] =
        benchmark::Counter(double(kDataSize) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_LzhCompress(benchmark::State& state) {
    const QByteArray& in = data();
    qsizetype packed = 0;
    for (auto _ : state) {
        const QByteArray out = kv::LZHCompress(in);
        packed = out.size();
        benchmark::DoNotOptimize(out.constData());
    }
    setThroughput(state);
    const qsizetype zlib = zlibSize(in);
    state.counters["lzh/original"] = double(packed) / double(in.size());
    state.counters["zlib6/original"] = double(zlib) / double(in.size());
    state.counters["lzh/zlib6"] = double(packed) / double(zlib);
}

void BM_LzhDecompress(benchmark::State& state) {
    const QByteArray packed = kv::LZHCompress(data());
    for (auto _ : state) {
        const QByteArray out = kv::LZHDecompress(packed);
        benchmark::DoNotOptimize(out.constData());
    }
    setThroughput(state);
}

// Reference within the same run: zlib's deflate at level 6 on the same data.
void BM_Zlib6Compress(benchmark::State& state) {
    const QByteArray& in = data();
    for (auto _ : state)
        benchmark::DoNotOptimize(zlibSize(in));
    setThroughput(state);
}

BENCHMARK(BM_LzhCompress)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LzhDecompress)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Zlib6Compress)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
