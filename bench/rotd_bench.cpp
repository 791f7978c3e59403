// Speed of RotD50/RotD100 against the two single-component spectra it stands
// beside: a pair of 16,396-sample records at dt = 0.005 s (the length of a
// typical NGA-West2 pair), the default period grid (300 periods) and one
// damping ratio (5 %), piecewise exact method, default sub-steps.
//
// Rows: TwoSpectra = SpectraEngine on each component (the peaks of both
// single-component spectra); RotD = ComputeRotDCurves on the pair (both
// oscillators' histories, the peaks over 180 angles, period 0 included). Each
// on one thread and on every usable processor. Counters: process_cpu_ms = CPU
// time of all the program's threads per analysis; x_two_spectra = the RotD
// CPU time / the TwoSpectra CPU time of the same thread count (registered
// first). CPU time, not wall time: on a shared machine the wall time also holds
// the neighbours' turns. The "_min" rows of --benchmark_repetitions=N give the
// fastest repetition.

#include "record/Timeserie.h"
#include "spectra/AnalysisSettings.h"
#include "spectra/DampingAndPeriods.h"
#include "spectra/RotD.h"
#include "spectra/SpectraEngine.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr std::size_t SampleCount = 16396;
constexpr double TimeStep = 0.005; // s

// Band-limited noise around `hz` (g) under a rise, plateau and decay envelope,
// scaled to a peak of `peak`; two seeds give two unrelated components.
std::unique_ptr<TimeHistory> Component(const char* name, std::uint64_t seed, double hz,
                                       double peak) {
    std::uint64_t state = seed;
    auto uniform = [&state] {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>(state >> 11) / 9007199254740992.0;
    };
    const double pi = 3.141592653589793;
    const double omega = 2 * pi * hz;
    const double zeta = 0.6;
    std::vector<double> motion(SampleCount);
    double u = 0, v = 0, largest = 0;
    for (std::size_t i = 0; i < SampleCount; ++i) {
        const double noise = std::sqrt(-2 * std::log(1 - uniform())) *
                             std::cos(2 * pi * uniform()) / std::sqrt(TimeStep);
        const double a = noise - 2 * zeta * omega * v - omega * omega * u;
        v += a * TimeStep;
        u += v * TimeStep;
        const double t = static_cast<double>(i) / SampleCount;
        const double envelope =
            t < 0.1 ? (t / 0.1) * (t / 0.1) : (t < 0.4 ? 1.0 : std::exp(-6 * (t - 0.4)));
        motion[i] = (2 * zeta * omega * v + omega * omega * u) * envelope;
        largest = std::max(largest, std::fabs(motion[i]));
    }
    auto record = std::make_unique<TimeHistory>(name, TimeStep);
    for (double x : motion) {
        record->AddAcceleration(peak * x / largest);
    }
    return record;
}

struct Pair {
    std::unique_ptr<TimeHistory> first = Component("H1.txt", 8883, 2.5, 0.10);
    std::unique_ptr<TimeHistory> second = Component("H2.txt", 13849, 1.5, 0.13);
    DOUBLEVECTOR ratios{0.05};
    DOUBLEVECTOR periods;
    AnalysisSettings settings;
    Pair() {
        DOUBLEVECTOR frequencies;
        BuildPeriodGrid(periods, frequencies, settings.MinPeriod, settings.MaxPeriod,
                        settings.PeriodStep);
    }
};

const Pair& ThePair() {
    static const Pair pair;
    return pair;
}

// s of CPU used by every thread of this process so far.
double ProcessCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

std::map<unsigned, double>& TwoSpectraSeconds() {
    static std::map<unsigned, double> seconds;
    return seconds;
}

double Fastest(const std::vector<double>& values) {
    return *std::min_element(values.begin(), values.end());
}

void TwoSpectra(benchmark::State& state) {
    const Pair& pair = ThePair();
    SpectraEngine engine(static_cast<unsigned>(state.range(0)));
    const SpectraInput first = MakeSpectraInput(*pair.first, pair.settings);
    const SpectraInput second = MakeSpectraInput(*pair.second, pair.settings);
    std::vector<std::vector<PeakResponse>> peaks1, peaks2;
    engine.Compute(first, pair.ratios, pair.periods, peaks1); // threads started, buffers sized
    const double cpuStart = ProcessCpuSeconds();
    for (auto _ : state) {
        engine.Compute(first, pair.ratios, pair.periods, peaks1);
        engine.Compute(second, pair.ratios, pair.periods, peaks2);
        benchmark::DoNotOptimize(peaks1.data());
        benchmark::DoNotOptimize(peaks2.data());
    }
    const double seconds =
        (ProcessCpuSeconds() - cpuStart) / static_cast<double>(state.iterations());
    state.counters["process_cpu_ms"] = 1e3 * seconds;
    double& best = TwoSpectraSeconds()[static_cast<unsigned>(state.range(0))];
    best = best == 0 ? seconds : std::min(best, seconds);
    state.counters["threads"] = engine.ThreadCount();
}

void RotD(benchmark::State& state) {
    const Pair& pair = ThePair();
    const unsigned threads = static_cast<unsigned>(state.range(0));
    RotDCurves curves;
    const double cpuStart = ProcessCpuSeconds();
    for (auto _ : state) {
        const RotDOutcome outcome = ComputeRotDCurves(*pair.first, *pair.second, pair.settings,
                                                      pair.ratios, pair.periods, curves, threads);
        benchmark::DoNotOptimize(outcome);
        benchmark::DoNotOptimize(curves.RotD50SD.data());
    }
    const double seconds =
        (ProcessCpuSeconds() - cpuStart) / static_cast<double>(state.iterations());
    state.counters["process_cpu_ms"] = 1e3 * seconds;
    const auto reference = TwoSpectraSeconds().find(threads);
    if (reference != TwoSpectraSeconds().end() && reference->second > 0) {
        state.counters["x_two_spectra"] = seconds / reference->second;
    }
}

void Register() {
    const unsigned all = UsableProcessorCount();
    for (unsigned threads : {1u, all}) {
        if (threads == all && all == 1) {
            break;
        }
        const std::string suffix = threads == 1 ? "/threads:1" : "/all_cores";
        benchmark::RegisterBenchmark(("TwoSpectra" + suffix).c_str(), TwoSpectra)
            ->Arg(threads)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->ComputeStatistics("min", Fastest);
        benchmark::RegisterBenchmark(("RotD" + suffix).c_str(), RotD)
            ->Arg(threads)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->ComputeStatistics("min", Fastest);
    }
}

} // namespace

int main(int argc, char** argv) {
    Register();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
