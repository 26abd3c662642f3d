// Figures for the core: generating a unit, writing and loading a component file, at 10, 1,000
// and 100,000 properties (the load also at 200,000, and from a file on disk). Each is paired with a memcpy of the same number of bytes into a freshly
// allocated buffer: the floor for any code that hands back a new text of that size, first touch
// of the new pages included. The page_faults counter is the minor page faults per operation.
//
//   bench_core                          run every benchmark
//   bench_core --write-cpt N FILE       write a component file with N properties and exit
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include <sys/resource.h>

#include "bench/bench_description.h"
#include "generator/checks.h"
#include "generator/generator.h"
#include "generator/property_plan.h"
#include "persistence/component_file.h"

namespace {

using namespace wfold;

class FixedClock : public Clock {
public:
    int CurrentYear() override { return 2001; }
    std::string ClockText() override { return "05/03/2001 14:30:00"; }
};

const UnitHeader kHeader{"TBenchComponent", "TComponent", "Samples", "Author", "author@example.org",
                         "(c) 2001 Author"};

ComponentFileHeader FileHeader() {
    return {kHeader.ComponentName, kHeader.AncestorName, kHeader.PalettePage};
}

// Descriptions and texts are built once per size and shared by the benchmarks.
const TDescription& Description(std::size_t n) {
    static std::map<std::size_t, std::unique_ptr<TDescription>> cache;
    auto& d = cache[n];
    if (!d) d = bench::MakeBenchDescription(n);
    return *d;
}

const std::string& UnitText(std::size_t n) {
    static std::map<std::size_t, std::string> cache;
    auto it = cache.find(n);
    if (it == cache.end()) {
        FixedClock clock;
        it = cache.emplace(n, GenerateUnit(kHeader, Description(n), n, clock)).first;
    }
    return it->second;
}

const std::string& ComponentText(std::size_t n) {
    static std::map<std::size_t, std::string> cache;
    auto it = cache.find(n);
    if (it == cache.end()) it = cache.emplace(n, WriteComponentText(FileHeader(), Description(n))).first;
    return it->second;
}

long MinorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

void Report(benchmark::State& state, std::size_t bytes, long faultsBefore) {
    state.counters["page_faults"] = benchmark::Counter(static_cast<double>(MinorFaults() - faultsBefore),
                                                       benchmark::Counter::kAvgIterations);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    state.SetComplexityN(state.range(0));
    state.counters["bytes"] = static_cast<double>(bytes);
    state.counters["per_property"] = benchmark::Counter(
        static_cast<double>(state.iterations() * state.range(0)),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void MemcpyOf(benchmark::State& state, const std::string& source) {
    const long faults = MinorFaults();
    for (auto _ : state) {
        std::unique_ptr<char[]> target(new char[source.size()]);
        std::memcpy(target.get(), source.data(), source.size());
        benchmark::DoNotOptimize(target.get());
        benchmark::ClobberMemory();
    }
    Report(state, source.size(), faults);
}

void BM_GenerateUnit(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    const TDescription& d = Description(n);
    FixedClock clock;
    std::size_t bytes = 0;
    const long faults = MinorFaults();
    for (auto _ : state) {
        std::string unit = GenerateUnit(kHeader, d, n, clock);
        bytes = unit.size();
        benchmark::DoNotOptimize(unit.data());
    }
    Report(state, bytes, faults);
}

// The same unit in 64 KiB pieces, each copied into one reused buffer as a file writer would hand
// it to the kernel: no fresh pages for the whole text.
void BM_GenerateUnitTo(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    const TDescription& d = Description(n);
    FixedClock clock;
    std::unique_ptr<char[]> buffer(new char[(1 << 16) + (1 << 20)]);
    std::size_t bytes = 0;
    const UnitSink sink = [&](std::string_view piece) {
        std::memcpy(buffer.get(), piece.data(), std::min(piece.size(), std::size_t{(1 << 16) + (1 << 20)}));
        bytes += piece.size();
    };
    const long faults = MinorFaults();
    for (auto _ : state) {
        bytes = 0;
        GenerateUnitTo(kHeader, d, n, clock, sink);
        benchmark::DoNotOptimize(buffer.get());
        benchmark::ClobberMemory();
    }
    Report(state, bytes, faults);
}

void BM_GenerateUnit_Memcpy(benchmark::State& state) {
    MemcpyOf(state, UnitText(static_cast<std::size_t>(state.range(0))));
}

void BM_WriteComponentText(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    const TDescription& d = Description(n);
    const ComponentFileHeader header = FileHeader();
    std::size_t bytes = 0;
    const long faults = MinorFaults();
    for (auto _ : state) {
        std::string text = WriteComponentText(header, d);
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    Report(state, bytes, faults);
}

void BM_WriteComponentText_Memcpy(benchmark::State& state) {
    MemcpyOf(state, ComponentText(static_cast<std::size_t>(state.range(0))));
}

// Loads into a fresh description; disposing it is part of each iteration.
void BM_LoadComponentText(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    const std::string& text = ComponentText(n);
    const long faults = MinorFaults();
    for (auto _ : state) {
        TDescription d;
        const ReadResult r = LoadComponentText(text, d);
        if (!r.Ok() || d.PropertyList.Count() != n) {
            state.SkipWithError("the component text did not load back whole");
            break;
        }
        benchmark::DoNotOptimize(d.PropertyList.Last());
    }
    Report(state, text.size(), faults);
}

// The same load from a file on disk (in the page cache after the first turn), as wfoldc and the
// window's Open load it: the file is read in pieces while it is loaded.
void BM_LoadComponentFile(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    const std::string& text = ComponentText(n);
    const char* folder = std::getenv("TMPDIR");
    const std::string path = std::string(folder && *folder ? folder : "/tmp") + "/bench_core_" + std::to_string(n) + ".cpt";
    if (!(std::ofstream(path, std::ios::binary) << text)) {
        state.SkipWithError("the component file could not be written");
        return;
    }
    const long faults = MinorFaults();
    for (auto _ : state) {
        TDescription d;
        const ReadResult r = LoadComponentFile(path, d);
        if (!r.Ok() || d.PropertyList.Count() != n) {
            state.SkipWithError("the component file did not load back whole");
            break;
        }
        benchmark::DoNotOptimize(d.PropertyList.Last());
    }
    Report(state, text.size(), faults);
    std::remove(path.c_str());
}

void BM_LoadComponentText_Memcpy(benchmark::State& state) {
    MemcpyOf(state, ComponentText(static_cast<std::size_t>(state.range(0))));
}

// The checks of a description with one enumeration type per hundred properties: every property's
// type and default are looked up among them.
void BM_CheckUnit(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    static std::map<std::size_t, std::unique_ptr<TDescription>> cache;
    auto& d = cache[n];
    if (!d) d = bench::MakeBenchDescription(n, true);
    std::size_t findings = 0;
    const long faults = MinorFaults();
    for (auto _ : state) {
        const std::vector<CheckFinding> f = CheckUnit(kHeader, *d, Target::Delphi5);
        findings = f.size();
        benchmark::DoNotOptimize(f.data());
    }
    state.counters["findings"] = static_cast<double>(findings);
    Report(state, 0, faults);
}
BENCHMARK(BM_CheckUnit)->Arg(20000)->Arg(200000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

// The same checks given the plans that the unit's writer follows, as wfoldc runs them (on a thread
// of their own, beside the writing): the checks' own part.
void BM_CheckUnitGivenPlans(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    static std::map<std::size_t, std::unique_ptr<TDescription>> cache;
    auto& d = cache[n];
    if (!d) d = bench::MakeBenchDescription(n, true);
    const UnitPlans plans = PlanUnit(kHeader, *d, Target::Delphi5);
    std::size_t findings = 0;
    const long faults = MinorFaults();
    for (auto _ : state) {
        const std::vector<CheckFinding> f = CheckUnit(kHeader, *d, Target::Delphi5, &plans);
        findings = f.size();
        benchmark::DoNotOptimize(f.data());
    }
    state.counters["findings"] = static_cast<double>(findings);
    Report(state, 0, faults);
}
BENCHMARK(BM_CheckUnitGivenPlans)->Arg(20000)->Arg(200000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

// The plans of the properties that the checks and the unit's writer share, on the description of
// BM_CheckUnit.
void BM_PlanUnit(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    static std::map<std::size_t, std::unique_ptr<TDescription>> cache;
    auto& d = cache[n];
    if (!d) d = bench::MakeBenchDescription(n, true);
    std::size_t plans = 0, names = 0;
    const long faults = MinorFaults();
    for (auto _ : state) {
        const UnitPlans p = PlanUnit(kHeader, *d, Target::Delphi5);
        plans = p.Properties.size();
        names = p.Properties.NameBytes();
        benchmark::DoNotOptimize(&p);
    }
    state.counters["plans"] = static_cast<double>(plans);
    // The plans' own bytes and the names they made, per property.
    state.counters["bytes_per_plan"] = static_cast<double>(sizeof(PropertyPlan) * plans + names) / static_cast<double>(n);
    Report(state, 0, faults);
}
BENCHMARK(BM_PlanUnit)->Arg(20000)->Arg(200000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

#define WFOLD_SIZES ->Arg(10)->Arg(1000)->Arg(100000)->Complexity(benchmark::oN)->Unit(benchmark::kMicrosecond)
BENCHMARK(BM_GenerateUnit) WFOLD_SIZES;
BENCHMARK(BM_GenerateUnitTo) WFOLD_SIZES;
BENCHMARK(BM_GenerateUnit_Memcpy) WFOLD_SIZES;
BENCHMARK(BM_WriteComponentText) WFOLD_SIZES;
BENCHMARK(BM_WriteComponentText_Memcpy) WFOLD_SIZES;
BENCHMARK(BM_LoadComponentText) WFOLD_SIZES;
BENCHMARK(BM_LoadComponentText_Memcpy) WFOLD_SIZES;
BENCHMARK(BM_LoadComponentText)->Arg(200000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadComponentFile)->Arg(100000)->Arg(200000)->Complexity(benchmark::oN)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "--write-cpt") == 0) {
        if (argc != 4) {
            std::cerr << "usage: " << argv[0] << " --write-cpt N FILE\n";
            return 2;
        }
        const auto n = static_cast<std::size_t>(std::strtoull(argv[2], nullptr, 10));
        std::ofstream out(argv[3], std::ios::binary);
        out << WriteComponentText(FileHeader(), *bench::MakeBenchDescription(n));
        return out ? 0 : 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
