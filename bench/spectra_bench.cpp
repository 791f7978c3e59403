// Speed of a spectrum analysis: the one-oscillator solver called pair by pair
// on one thread (the reference) against SpectraEngine, which gives the same
// bits. Two records: (a) 4,000 samples at dt = 0.01 s, (b) 40,000 samples at
// dt = 0.005 s; nine damping ratios, the default period grid, both methods.
//
// Counters: substeps_per_s = oscillator sub-steps integrated per second;
// process_cpu_ms = CPU time of all the program's threads per analysis (on an
// otherwise idle machine the engine's wall time is about this divided by its
// threads; on a shared one the wall time also holds the neighbours' turns);
// x_reference = reference time / this benchmark's time (engine rows only; the
// reference row of the same case runs first). With --benchmark_repetitions=N
// the "_min" rows give the fastest repetition.
//
// Case (c) is (b) with the one damping ratio of 5 %: the work that
// bench/python_bench.py times through the Python module, which compares its
// time with this one's.
//
// EngineRate rows: the engine on one thread, 1 and 9 damping ratios x the 300
// periods of the default grid on record (b), against its floor:
//   G_substeps_per_s  oscillator sub-steps integrated per CPU second, 1e9 (the
//                     thread's CPU time: on a shared machine the wall time
//                     also holds the neighbours' turns);
//   clock_GHz         the core's clock while it runs, measured by a chain of
//                     dependent integer additions (one cycle each), median of 7;
//   floor_G           clock x 8 lanes x 2 multiply (FMA) pipes / the multiplies
//                     of one 8-lane sub-step: 10 for the piecewise exact
//                     method (4 + 4 for u and v, 2 for the acceleration), 8 for
//                     Newmark's (which also divides once: not in the floor);
//   x_floor           floor_G / G_substeps_per_s (1 = at the floor);
//   of_9damping       (1-damping rows) this rate / the 9-damping rate of the
//                     same method measured just before.
// The rows print a line with these figures too.

#include "record/Timeserie.h"
#include "spectra/AnalysisSettings.h"
#include "spectra/DampingAndPeriods.h"
#include "spectra/SdofSolver.h"
#include "spectra/SpectraEngine.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Ground motion of `count` samples (g): white noise from a fixed seed, filtered
// into a band around 2.5 Hz by a damped second-order filter, shaped by a rise,
// a strong-motion plateau and an exponential decay, scaled to a peak of 0.35 g.
std::unique_ptr<TimeHistory> SyntheticRecord(std::size_t count, double dt) {
    std::uint64_t state = 20240607;
    auto uniform = [&state] {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>(state >> 11) / 9007199254740992.0;
    };
    const double pi = 3.141592653589793;
    const double omega = 2 * pi * 2.5; // rad/s, filter frequency
    const double zeta = 0.6;
    const double duration = count * dt;
    std::vector<double> motion(count);
    double u = 0, v = 0;
    for (std::size_t i = 0; i < count; ++i) {
        // Box-Muller normal noise
        const double noise =
            std::sqrt(-2 * std::log(1 - uniform())) * std::cos(2 * pi * uniform()) / std::sqrt(dt);
        const double a = noise - 2 * zeta * omega * v - omega * omega * u;
        v += a * dt;
        u += v * dt;
        const double t = i * dt / duration; // 0 ... 1
        const double envelope =
            t < 0.1 ? (t / 0.1) * (t / 0.1) : (t < 0.4 ? 1.0 : std::exp(-6 * (t - 0.4)));
        motion[i] = (2 * zeta * omega * v + omega * omega * u) * envelope;
    }
    double peak = 0;
    for (double x : motion) {
        peak = std::max(peak, std::fabs(x));
    }
    auto record = std::make_unique<TimeHistory>("synthetic.txt", dt);
    for (double x : motion) {
        record->AddAcceleration(0.35 * x / peak);
    }
    return record;
}

struct Case {
    std::unique_ptr<TimeHistory> record;
    DOUBLEVECTOR ratios;
    DOUBLEVECTOR periods;
    double substeps = 0; // per analysis
};

const Case& GetCase(int which) {
    static std::map<int, Case> cases;
    auto found = cases.find(which);
    if (found != cases.end()) {
        return found->second;
    }
    Case c;
    c.record = which == 0 ? SyntheticRecord(4000, 0.01) : SyntheticRecord(40000, 0.005);
    if (which == 2) {
        c.ratios.push_back(5 / 100.0);
    } else {
        for (double percent : {2, 5, 7, 10, 15, 20, 25, 30, 40}) {
            c.ratios.push_back(percent / 100.0);
        }
    }
    DOUBLEVECTOR frequencies;
    const AnalysisSettings defaults;
    BuildPeriodGrid(c.periods, frequencies, defaults.MinPeriod, defaults.MaxPeriod,
                    defaults.PeriodStep);
    for (std::size_t i = 1; i < c.periods.size(); ++i) {
        c.substeps += SubStepCount(c.record->GetDt(), c.periods[i], defaults.MaxDtOverT) *
                      static_cast<double>(c.record->Count() - 1) *
                      static_cast<double>(c.ratios.size());
    }
    return cases.emplace(which, std::move(c)).first->second;
}

// s of CPU used by every thread of this process so far.
double ProcessCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

AnalysisSettings SettingsFor(SolverMethod method) {
    AnalysisSettings settings;
    settings.Method = static_cast<std::int32_t>(method);
    return settings;
}

// Reference seconds per analysis, by case and method.
std::map<std::pair<int, int>, double>& ReferenceSeconds() {
    static std::map<std::pair<int, int>, double> seconds;
    return seconds;
}

void Reference(benchmark::State& state) {
    const int which = static_cast<int>(state.range(0));
    const auto method = static_cast<SolverMethod>(state.range(1));
    const Case& c = GetCase(which);
    const AnalysisSettings s = SettingsFor(method);
    double elapsed = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        double checksum = 0;
        for (double ratio : c.ratios) {
            for (std::size_t i = 1; i < c.periods.size(); ++i) {
                double sd = 0, sv = 0, sa = 0;
                ComputePeakResponse(*c.record, false, s.Gravity, s.MaxDtOverT, ratio, c.periods[i],
                                    method, s.NewmarkBeta, s.NewmarkGamma, sd, sv, sa);
                checksum += sd + sv + sa;
            }
        }
        benchmark::DoNotOptimize(checksum);
        elapsed += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    ReferenceSeconds()[{which, static_cast<int>(method)}] =
        elapsed / static_cast<double>(state.iterations());
    state.counters["substeps_per_s"] =
        benchmark::Counter(c.substeps, benchmark::Counter::kIsIterationInvariantRate);
}

void Engine(benchmark::State& state) {
    const int which = static_cast<int>(state.range(0));
    const auto method = static_cast<SolverMethod>(state.range(1));
    const unsigned threads = static_cast<unsigned>(state.range(2));
    const Case& c = GetCase(which);
    SpectraEngine engine(threads);
    const SpectraInput input = MakeSpectraInput(*c.record, SettingsFor(method));
    std::vector<std::vector<PeakResponse>> peaks;
    engine.Compute(input, c.ratios, c.periods, peaks); // threads started, buffers sized
    double elapsed = 0;
    const double cpuStart = ProcessCpuSeconds();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        engine.Compute(input, c.ratios, c.periods, peaks);
        benchmark::DoNotOptimize(peaks.data());
        elapsed += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["process_cpu_ms"] =
        1e3 * (ProcessCpuSeconds() - cpuStart) / static_cast<double>(state.iterations());
    state.counters["substeps_per_s"] =
        benchmark::Counter(c.substeps, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["threads"] = engine.ThreadCount();
    const auto reference = ReferenceSeconds().find({which, static_cast<int>(method)});
    if (reference != ReferenceSeconds().end() && elapsed > 0) {
        state.counters["x_reference"] =
            reference->second / (elapsed / static_cast<double>(state.iterations()));
    }
    state.SetLabel(VectorPathName(engine.ActiveVectorPath()));
}

// s of CPU used by the calling thread so far.
double ThreadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

// GHz: the thread CPU time of a chain of dependent register-to-register integer
// additions, one cycle each (an addition of an immediate would not do: recent
// cores fold those at renaming); the median of 7 runs of 4e7 additions.
double MeasuredClockGHz() {
    static const double ghz = [] {
        std::vector<double> runs;
        for (int run = 0; run < 7; ++run) {
            std::uint64_t value = 0;
            std::uint64_t one = 1;
            benchmark::DoNotOptimize(one);
            const double start = ThreadCpuSeconds();
            for (int i = 0; i < 1000000; ++i) {
#if defined(__x86_64__)
                // 40 dependent additions
                asm volatile(".rept 40\n\tadd %1, %0\n\t.endr" : "+r"(value) : "r"(one));
#else
                value += one + static_cast<std::uint64_t>(i);
#endif
            }
            const double seconds = ThreadCpuSeconds() - start;
            benchmark::DoNotOptimize(value);
            runs.push_back(4e7 / seconds / 1e9);
        }
        std::sort(runs.begin(), runs.end());
        return runs[runs.size() / 2];
    }();
    return ghz;
}

// G sub-steps/s of the 9-damping EngineRate rows, by method.
std::map<int, double>& NineDampingRate() {
    static std::map<int, double> rates;
    return rates;
}

void EngineRate(benchmark::State& state) {
    const int which = static_cast<int>(state.range(0)); // 1: 9 dampings, 2: 1 damping
    const auto method = static_cast<SolverMethod>(state.range(1));
    const Case& c = GetCase(which);
    SpectraEngine engine(1);
    const SpectraInput input = MakeSpectraInput(*c.record, SettingsFor(method));
    std::vector<std::vector<PeakResponse>> peaks;
    engine.Compute(input, c.ratios, c.periods, peaks);
    double elapsed = 0; // s of this thread's CPU: the engine runs on it alone
    for (auto _ : state) {
        const double start = ThreadCpuSeconds();
        engine.Compute(input, c.ratios, c.periods, peaks);
        benchmark::DoNotOptimize(peaks.data());
        elapsed += ThreadCpuSeconds() - start;
    }
    const double rate = c.substeps / (elapsed / static_cast<double>(state.iterations())) / 1e9;
    const double clock = MeasuredClockGHz();
    const double multiplies = method == SolverMethod::PiecewiseExact ? 10 : 8;
    const double lanes = engine.ActiveVectorPath() == VectorPath::Avx512 ? 8
                         : engine.ActiveVectorPath() == VectorPath::Avx2 ? 4
                         : engine.ActiveVectorPath() == VectorPath::Sse2 ? 2
                                                                         : 1;
    const double floor = clock * lanes * 2 / multiplies;
    state.counters["G_substeps_per_s"] = rate;
    state.counters["clock_GHz"] = clock;
    state.counters["floor_G"] = floor;
    state.counters["x_floor"] = floor / rate;
    state.SetLabel(VectorPathName(engine.ActiveVectorPath()));
    const int methodKey = static_cast<int>(method);
    if (which == 1) {
        NineDampingRate()[methodKey] = rate;
    } else if (NineDampingRate().count(methodKey) != 0) {
        state.counters["of_9damping"] = rate / NineDampingRate()[methodKey];
    }
    if (elapsed < 0.2) {
        return; // a trial run, before the timed one: no line
    }
    std::printf("engine %s, %zu damping(s) x %zu periods, %s: %.2f G sub-steps/s; floor %.2f G "
                "(%.2f GHz x %.0f lanes x 2 pipes / %.0f multiplies); %.2fx the floor\n",
                method == SolverMethod::PiecewiseExact ? "piecewise exact" : "Newmark",
                c.ratios.size(), c.periods.size() - 1, VectorPathName(engine.ActiveVectorPath()),
                rate, floor, clock, lanes, multiplies, floor / rate);
}

// The fastest repetition: on a shared machine the others measure the neighbours.
double Fastest(const std::vector<double>& values) {
    return *std::min_element(values.begin(), values.end());
}

// Arguments: case (0 = 4,000 samples at 0.01 s, 1 = 40,000 at 0.005 s, 2 = the
// same with one damping ratio), method (0 piecewise exact, 1 Newmark), threads
// (0 = one per core).
void Register() {
    const char* const caseNames[] = {"a_4000x0.01", "b_40000x0.005", "c_40000x0.005x1damping"};
    for (int method : {0, 1}) {
        for (int which : {1, 2}) {
            const std::string name = std::string("EngineRate/") +
                                     (which == 1 ? "9dampings" : "1damping") + "x300periods" +
                                     (method == 0 ? "/PiecewiseExact" : "/Newmark");
            benchmark::RegisterBenchmark(name.c_str(), EngineRate)
                ->Args({which, method})
                ->Unit(benchmark::kMillisecond)
                ->MinTime(0.3)
                ->ComputeStatistics("min", Fastest);
        }
    }
    for (int which : {0, 1, 2}) {
        for (int method : {0, 1}) {
            if (which == 2 && method == 1) {
                continue; // (c) is the piecewise exact method only
            }
            const std::string name =
                std::string(caseNames[which]) + (method == 0 ? "/PiecewiseExact" : "/Newmark");
            benchmark::RegisterBenchmark(("Reference/" + name).c_str(), Reference)
                ->Args({which, method})
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->MinTime(which == 0 ? 0.5 : 0.1)
                ->ComputeStatistics("min", Fastest);
            benchmark::RegisterBenchmark(("Engine/" + name + "/threads:1").c_str(), Engine)
                ->Args({which, method, 1})
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->ComputeStatistics("min", Fastest);
            benchmark::RegisterBenchmark(("Engine/" + name + "/all_cores").c_str(), Engine)
                ->Args({which, method, 0})
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->ComputeStatistics("min", Fastest);
        }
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
