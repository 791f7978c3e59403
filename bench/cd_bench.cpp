// Speed of the constant-ductility spectra: three target ductilities (2, 4, 6)
// on the default period grid (300 periods, 0.02 ... 6 s) of a 4,000-sample
// record at dt = 0.01 s, 5 % damping, elastic - perfectly plastic, on 1 and 2
// threads.
//
// Counters: periods = oscillator periods per analysis;
// process_cpu_ms = CPU time of all the program's threads per analysis.

#include "record/Timeserie.h"
#include "spectra/AnalysisSettings.h"
#include "spectra/ConstantDuctility.h"
#include "spectra/DampingAndPeriods.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <ctime>
#include <memory>

namespace {

// 4,000 samples (g): a sum of sines from 0.2 to 15 Hz with phases from a fixed
// seed, under a rise-plateau-decay envelope; peak about 0.3 g.
std::unique_ptr<TimeHistory> Record() {
    auto record = std::make_unique<TimeHistory>("bench.txt", 0.01);
    std::uint32_t seed = 777;
    double frequencies[60], phases[60];
    for (int j = 0; j < 60; ++j) {
        seed = seed * 1664525u + 1013904223u;
        frequencies[j] = 0.2 * std::pow(75.0, j / 59.0);
        phases[j] = 6.283185307179586 * (seed >> 8) / 16777216.0;
    }
    for (int s = 0; s < 4000; ++s) {
        const double t = s / 4000.0;
        const double envelope =
            t < 0.1 ? (t / 0.1) * (t / 0.1) : (t < 0.4 ? 1.0 : std::exp(-6 * (t - 0.4)));
        double x = 0;
        for (int j = 0; j < 60; ++j) {
            const double f = frequencies[j];
            x += (f < 2 ? f / 2 : 2 / f) * std::sin(6.283185307179586 * f * s * 0.01 + phases[j]);
        }
        record->AddAcceleration(0.04 * envelope * x);
    }
    return record;
}

double ProcessCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

void BM_ConstantDuctility(benchmark::State& state) {
    const auto record = Record();
    const AnalysisSettings settings;
    DOUBLEVECTOR periods, frequencies;
    BuildPeriodGrid(periods, frequencies, settings.MinPeriod, settings.MaxPeriod,
                    settings.PeriodStep);
    DuctilityRequest request;
    request.Ductilities = DefaultDuctilities();
    request.Threads = static_cast<unsigned>(state.range(0));
    ConstantDuctilitySpectra spectra;
    double cpu = 0;
    for (auto _ : state) {
        const double start = ProcessCpuSeconds();
        const DuctilityOutcome outcome =
            ComputeConstantDuctilitySpectra(*record, settings, request, periods, spectra);
        cpu += ProcessCpuSeconds() - start;
        if (outcome.Refusal || !outcome.Messages.empty()) {
            state.SkipWithError("the analysis failed");
            return;
        }
        benchmark::DoNotOptimize(spectra.Points.data());
    }
    state.counters["periods"] = static_cast<double>(periods.size() - 1);
    state.counters["process_cpu_ms"] = 1e3 * cpu / static_cast<double>(state.iterations());
}

} // namespace

BENCHMARK(BM_ConstantDuctility)
    ->Arg(1)
    ->Arg(2)
    ->ArgName("threads")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_MAIN();
