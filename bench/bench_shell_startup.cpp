// Program start to main window shown on a demo plant (the large one unless KV_DEMO_PLANT_SIZE says
// "tiny" or "medium"), with a scripted login: the benchmark fills the login page's user name and
// password fields and presses its OK button, as a user would, without typing. Prints the time of
// each start-up step, slowest first; a second benchmark times the data module's load of the shared
// look-ups and kept settings once the program runs, and a third the kept settings' read alone. Runs on the
// offscreen platform. KV_PLANT_FILE=<path> starts on a plant made before (by bench_demo_plant; the start
// writes to it) instead of a new one.
#include "bench/BenchPairs.h"
#include "core/interfaces/kvCore_InterfacesSys.h"
#include "core/services/kvPrompter.h"
#include "platform/sqlfactory/ConnectionFactory.h"
#include "schema/DemoPlant.h"
#include "schema/EmbeddedDatabase.h"
#include "shell/kvBaseMain.h"
#include "shell/kvDatMod.h"
#include "shell/kvSplash.h"
#include "shell/kvStartup.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

const QString kPassword = QStringLiteral("bench-only");

schema::DemoPlantSize chosenSize() {
    const QByteArray name = qgetenv("KV_DEMO_PLANT_SIZE");
    if (name == "tiny") return schema::DemoPlantSize::tiny();
    if (name == "medium") return schema::DemoPlantSize::medium();
    return schema::DemoPlantSize::large();
}

struct Plant {
    QTemporaryDir dir;
    QString dbIni;
    Plant() {
        QString path = QString::fromLocal8Bit(qgetenv("KV_PLANT_FILE"));
        if (path.isEmpty()) {
            path = dir.filePath(QStringLiteral("plant.sqlite"));
            sqlclient::ConnectParams params;
            params.host = QStringLiteral("file:") + path;
            auto conn = sqlclient::createConnection(params);
            if (!conn->isOpen()) conn->open(params);
            schema::createSchema(*conn, kPassword);
            const schema::DemoPlantStats stats = schema::generateDemoPlant(*conn, chosenSize(), 1);
            conn->close();
            std::printf("plant: %lld nodes, %lld documents\n", static_cast<long long>(stats.nodes),
                        static_cast<long long>(stats.documents));
        } else {
            std::printf("plant: %s (administrator's password \"%s\")\n", qPrintable(path),
                        qPrintable(kPassword));
        }
        dbIni = dir.filePath(QStringLiteral("DB.ini"));
        QFile f(dbIni);
        f.open(QIODevice::WriteOnly);
        f.write(("[DB]\nCount=1\n[DB1]\nHost=file:" + path + "\nAlias=Bench plant\n").toUtf8());
    }
};

Plant& ThePlant() {
    static Plant plant;
    return plant;
}

void BM_StartToMainWindow(benchmark::State& state) {
    Plant& plant = ThePlant();
    std::map<QString, double> steps;
    int runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A new application object per start, as in a new process.
        kv::SetApp(nullptr);
        kv::SetUpApplicationObject();
        kv::TkvStartOptions options;
        options.Arguments = {QStringLiteral("Didizivuraz")};
        options.DbIniFile = plant.dbIni;
        options.OnSplash = [&](kv::TfrmSplash* ASplash) {
            ASplash->OnPhase = [&](const QString& APhase, qint64 AMs) { steps[APhase] += double(AMs); };
            ASplash->OnWaiting = [ASplash] {
                ASplash->edUserName->setText(QStringLiteral("admin"));
                ASplash->edPassword->setText(kPassword);
                ASplash->btnLogin->click();
            };
        };
        options.OnStep = [&](const QString& AStep, qint64 AMs) { steps[AStep] += double(AMs); };
        state.ResumeTiming();
        std::unique_ptr<kv::TfrmBaseMain> main = kv::RunApplication(options);
        state.PauseTiming();
        if (!main) {
            state.SkipWithError("the start failed");
            break;
        }
        ++runs;
        kv::SetPrompter([](const kv::TkvPrompt&) { return int(kv::mrYes); });
        main->close();
        main.reset();
        state.ResumeTiming();
    }
    std::vector<std::pair<double, QString>> slowest;
    for (const auto& [name, ms] : steps)
        slowest.emplace_back(ms / std::max(runs, 1), name);
    std::sort(slowest.rbegin(), slowest.rend());
    std::printf("start-up steps, slowest first (mean ms per start):\n");
    for (const auto& [ms, name] : slowest)
        std::printf("  %-24s %8.1f\n", qUtf8Printable(name), ms);
}
BENCHMARK(BM_StartToMainWindow)->Iterations(5)->Unit(benchmark::kMillisecond);

// The data module's load after login (settings, user resource, root components, the look-ups and
// the tree pictures), run again and again on the running program.
void BM_LookupAndSettingsLoad(benchmark::State& state) {
    Plant& plant = ThePlant();
    kv::SetApp(nullptr);
    kv::SetUpApplicationObject();
    kv::TkvStartOptions options;
    options.Arguments = {QStringLiteral("Didizivuraz")};
    options.DbIniFile = plant.dbIni;
    options.OnSplash = [](kv::TfrmSplash* ASplash) {
        ASplash->OnWaiting = [ASplash] {
            ASplash->edUserName->setText(QStringLiteral("admin"));
            ASplash->edPassword->setText(kPassword);
            ASplash->btnLogin->click();
        };
    };
    std::unique_ptr<kv::TfrmBaseMain> main = kv::RunApplication(options);
    if (!main || !kv::dmoGlobal()) {
        state.SkipWithError("the start failed");
        return;
    }
    for (auto _ : state) {
        const QStringList failures = kv::dmoGlobal()->LoadLookups();
        if (!failures.isEmpty()) {
            state.SkipWithError("a look-up failed");
            break;
        }
    }
    // The load as the start runs it (the kept settings left for their first use) against the
    // same load with the settings read inside it, as it was before they were deferred (after
    // the timed loop: these pairs time themselves).
    const bench::Paired p =
        bench::measurePairs([] { benchmark::DoNotOptimize(kv::dmoGlobal()->LoadLookups()); },
                            [] {
                                benchmark::DoNotOptimize(kv::dmoGlobal()->LoadLookups());
                                kv::dmoGlobal()->ReadSettings();
                            },
                            200);
    bench::printMethod();
    bench::printPaired("look-up load on the start path", "settings deferred", "settings read in it", p, 1.05,
                       true);
    kv::SetPrompter([](const kv::TkvPrompt&) { return int(kv::mrYes); });
    main->close();
}
BENCHMARK(BM_LookupAndSettingsLoad)->Iterations(20)->Unit(benchmark::kMillisecond);

// The kept settings' share of that load: their six parameters read in one statement, as the data
// module reads them, against six reads of one parameter each (the baseline), in alternating pairs.
void BM_KeptSettingsRead(benchmark::State& state) {
    Plant& plant = ThePlant();
    kv::SetApp(nullptr);
    kv::SetUpApplicationObject();
    kv::TkvStartOptions options;
    options.Arguments = {QStringLiteral("Didizivuraz")};
    options.DbIniFile = plant.dbIni;
    options.OnSplash = [](kv::TfrmSplash* ASplash) {
        ASplash->OnWaiting = [ASplash] {
            ASplash->edUserName->setText(QStringLiteral("admin"));
            ASplash->edPassword->setText(kPassword);
            ASplash->btnLogin->click();
        };
    };
    std::unique_ptr<kv::TfrmBaseMain> main = kv::RunApplication(options);
    if (!main) {
        state.SkipWithError("the start failed");
        return;
    }
    const QList<int> codes{7711, 7712, 7713, 7714, 7726, 7727};
    for (auto _ : state) {
        const bench::Paired p = bench::measurePairs(
            [&] {
                benchmark::DoNotOptimize(kv::App()->GetParamValues(0, codes, QDateTime::currentDateTime()));
            },
            [&] {
                for (int code : codes)
                    benchmark::DoNotOptimize(kv::App()->GetParamValue(0, code, QDateTime::currentDateTime()));
            },
            200);
        bench::printMethod();
        bench::printPaired("kept settings read", "one statement", "six statements", p, 1.0, true);
    }
    kv::SetPrompter([](const kv::TkvPrompt&) { return int(kv::mrYes); });
    main->close();
}
BENCHMARK(BM_KeptSettingsRead)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    for (const char* v : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"}) {
        const QString sub = home.filePath(QString::fromLatin1(v));
        QDir().mkpath(sub);
        QFile::setPermissions(sub, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv(v, sub.toUtf8());
    }
    kv::TkvApplication app(argc, argv);
    kv::InstallServices();
    ::benchmark::Initialize(&argc, argv);
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    return 0;
}
