// Open of a component file with n properties, Generate Code on it, and the two in a row, through the real
// main window (offscreen) and its menu actions. The file dialog answers with the prepared file; the
// other seams are quiet stand-ins. The per-property figure shows whether the cost grows linearly.
//
//   bench_open [benchmark options]
#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QTemporaryDir>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "bench/bench_description.h"
#include "bench/quiet_platform.h"
#include "persistence/component_file.h"
#include "persistence/file_io.h"
#include "ui/wfold1.h"

namespace {

using namespace wfold;

using bench::QuietPlatform;

// A description file of n properties in the mix that the core benchmarks use.
std::string ComponentText(std::size_t n) {
    return WriteComponentText({"TBenchComponent", "TComponent", "Samples"}, *bench::MakeBenchDescription(n));
}

struct World {
    QTemporaryDir dir;
    QuietPlatform quiet;
    SystemClock clock{std::time_t(0)};
    std::unique_ptr<TWfoldForm> window;
    std::map<std::size_t, QString> files;

    World() {
        window = std::make_unique<TWfoldForm>(quiet.Get(clock));
        window->show();
        QApplication::processEvents();
    }

    QString File(std::size_t n) {
        QString& f = files[n];
        if (f.isEmpty()) {
            f = dir.filePath(QStringLiteral("bench%1.cpt").arg(n));
            WriteFileAtomic(f.toStdString(), ComponentText(n));
        }
        return f;
    }
};

// Made in main, after the application object, and gone before it.
World* g_world = nullptr;
World& TheWorld() {
    return *g_world;
}

void Check(benchmark::State& state, std::size_t n) {
    World& w = TheWorld();
    if (w.window->PropertyComboBox->count() != static_cast<int>(n) || !w.quiet.dialogs.Messages.isEmpty())
        state.SkipWithError("the file did not load as expected");
}

// The check after the timed loop, and the figures every benchmark reports.
void Finish(benchmark::State& state, std::size_t n) {
    Check(state, n);
    state.SetComplexityN(state.range(0));
    state.counters["per_property"] = benchmark::Counter(
        static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_Open(benchmark::State& state) {
    World& w = TheWorld();
    const auto n = static_cast<std::size_t>(state.range(0));
    w.quiet.dialogs.FileAnswer = w.File(n);
    for (auto _ : state) {
        w.window->OpenMenuItem->trigger();
        QApplication::processEvents();
    }
    Finish(state, n);
}

void BM_OpenAndGenerate(benchmark::State& state) {
    World& w = TheWorld();
    const auto n = static_cast<std::size_t>(state.range(0));
    w.quiet.dialogs.FileAnswer = w.File(n);
    for (auto _ : state) {
        w.window->OpenMenuItem->trigger();
        w.window->GenerateCodeMenuItem->trigger();
        QApplication::processEvents();
    }
    Finish(state, n);
}

// Generate Code alone, on the opened file: the generator and the memo's new content.
void BM_GenerateCode(benchmark::State& state) {
    World& w = TheWorld();
    const auto n = static_cast<std::size_t>(state.range(0));
    w.quiet.dialogs.FileAnswer = w.File(n);
    w.window->OpenMenuItem->trigger();
    for (auto _ : state) {
        w.window->GenerateCodeMenuItem->trigger();
        QApplication::processEvents();
    }
    Finish(state, n);
}

BENCHMARK(BM_Open)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_GenerateCode)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_OpenAndGenerate)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    auto world = std::make_unique<World>();
    g_world = world.get();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_world = nullptr;
    return 0;
}
