// Loading and looking up settings files with many sections (layouts and grid settings grow
// to tens of thousands of sections).
#include "platform/win/IniFile.h"

#include <benchmark/benchmark.h>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Times the settings-file class on generated files of numbered sections that all hold the same two
// keys. Both benchmarks first have the file written into their own temporary folder. One then
// builds a new object and reads one value in each iteration, while the other keeps a single object
// and sets one key in every section.
QString WriteSections(const QTemporaryDir& ADir, int ASections) {
    QByteArray content;
    for (int i = 0; i < ASections; ++i)
        content += "[Grid" + QByteArray::number(i) + "]\nWidth=120\nOrder=3\n";
    const QString path = ADir.filePath(QStringLiteral("many.ini"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(content);
    return path;
}

void BM_LoadSections(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = WriteSections(dir, int(state.range(0)));
    for (auto _ : state) {
        kvwin::IniFile ini(path);
        benchmark::DoNotOptimize(ini.ReadString(QStringLiteral("Grid7"), QStringLiteral("Width"), QString()));
    }
    state.counters["bytes"] = double(QFile(path).size());
}
BENCHMARK(BM_LoadSections)->Arg(1000)->Arg(40000)->Unit(benchmark::kMillisecond);

void BM_WriteEverySection(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = WriteSections(dir, int(state.range(0)));
    kvwin::IniFile ini(path);
    // Only the first pass changes Width from 120 to 99; later passes write the value already
    // there.
    for (auto _ : state)
        for (int i = 0; i < state.range(0); ++i)
            ini.WriteString(QStringLiteral("Grid%1").arg(i), QStringLiteral("Width"), QStringLiteral("99"));
}
BENCHMARK(BM_WriteEverySection)->Arg(40000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
