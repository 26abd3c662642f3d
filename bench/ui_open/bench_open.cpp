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

#include "persistence/component_file.h"
#include "persistence/file_io.h"
#include "ui/wfold1.h"

namespace {

using namespace wfold;

class BenchDialogs : public Dialogs {
public:
    void Message(QWidget*, const QString& text) override { Messages.append(text); }
    QString Input(QWidget*, const QString&, const QString&) override { return {}; }
    ConfirmAnswer Confirm(QWidget*, const QString&, const QString&, int) override {
        return ConfirmAnswer::No;
    }
    bool RunFileDialog(QWidget*, FileDialogState& state) override {
        state.FileName = Answer;
        return true;
    }
    QString Answer;
    QStringList Messages;
};

class NoHelp : public HelpSystem {
public:
    void WinHelp(const QString&, unsigned, unsigned long) override {}
};

class MemoryKey : public RegistryKey {
public:
    bool OpenKey(const std::string&, bool) override { return true; }
    std::string ReadString(const std::string&) override { return {}; }
    void WriteString(const std::string&, const std::string&) override {}
    void CloseKey() override {}
};

// A description file of n properties in the mix that the core benchmarks use: a few types of each
// kind, built-in and user-defined property types, Get functions, Set procedures, arrays.
std::string ComponentText(std::size_t n) {
    TDescription d;
    auto addType = [&](std::string name, TNewTypeKind kind, std::string definition) {
        d.NewTypeList.Append(
            std::make_unique<TNewType>(TNewType{std::move(name), kind, std::move(definition)}));
    };
    addType("TPets", TNewTypeKind::ntEnumerated, "Dogs, Cats, Horses");
    addType("TChars", TNewTypeKind::ntSet, "'1'..'z'");
    addType("TRec", TNewTypeKind::ntRecord, "    i: Integer;CRLF    s: String;CRLF");
    addType("TThing", TNewTypeKind::ntComponent, "ThingUnit");
    static const char* const types[] = {"Integer", "String", "Boolean", "Double",
                                        "Char",    "TPets",  "WORD",    "TThing"};
    static const char* const defaults[] = {"10", "'abc'", "True", "1.5", "'a'", "Cats", "", ""};
    for (std::size_t i = 0; i < n; ++i) {
        auto p = std::make_unique<TProperty>();
        const std::size_t k = i % 8;
        p->Name = "Property" + std::to_string(i);
        p->PropType = types[k];
        p->DefaultValue = defaults[k];
        if (i % 3 == 0) p->GetFunction = "Get" + p->Name;
        if (i % 2 == 0) {
            p->SetFunction = "Set" + p->Name;
            p->IncludeIF = i % 4 == 0;
            p->IncludeCASE = i % 6 == 0;
        }
        if (i % 10 == 9) {
            p->IsArray = true;
            p->ArraySize = "10";
        }
        d.PropertyList.Append(std::move(p));
    }
    return WriteComponentText({"TBenchComponent", "TComponent", "Samples"}, d);
}

struct World {
    QTemporaryDir dir;
    BenchDialogs dialogs;
    NoHelp help;
    SystemClock clock{std::time_t(0)};
    std::unique_ptr<TWfoldForm> window;
    std::map<std::size_t, QString> files;

    World() {
        Platform p;
        p.dialogs = &dialogs;
        p.help = &help;
        p.clock = &clock;
        p.registryKey = [] { return std::unique_ptr<RegistryKey>(new MemoryKey); };
        window = std::make_unique<TWfoldForm>(p);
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
    if (w.window->PropertyComboBox->count() != static_cast<int>(n) || !w.dialogs.Messages.isEmpty())
        state.SkipWithError("the file did not load as expected");
}

void BM_Open(benchmark::State& state) {
    World& w = TheWorld();
    const auto n = static_cast<std::size_t>(state.range(0));
    w.dialogs.Answer = w.File(n);
    for (auto _ : state) {
        w.window->OpenMenuItem->trigger();
        QApplication::processEvents();
    }
    Check(state, n);
    state.SetComplexityN(state.range(0));
    state.counters["per_property"] = benchmark::Counter(
        static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_OpenAndGenerate(benchmark::State& state) {
    World& w = TheWorld();
    const auto n = static_cast<std::size_t>(state.range(0));
    w.dialogs.Answer = w.File(n);
    for (auto _ : state) {
        w.window->OpenMenuItem->trigger();
        w.window->GenerateCodeMenuItem->trigger();
        QApplication::processEvents();
    }
    Check(state, n);
    state.SetComplexityN(state.range(0));
    state.counters["per_property"] = benchmark::Counter(
        static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Generate Code alone, on the opened file: the generator and the memo's new content.
void BM_GenerateCode(benchmark::State& state) {
    World& w = TheWorld();
    const auto n = static_cast<std::size_t>(state.range(0));
    w.dialogs.Answer = w.File(n);
    w.window->OpenMenuItem->trigger();
    for (auto _ : state) {
        w.window->GenerateCodeMenuItem->trigger();
        QApplication::processEvents();
    }
    Check(state, n);
    state.SetComplexityN(state.range(0));
    state.counters["per_property"] = benchmark::Counter(
        static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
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
