// Speed of record processing: the default chain (mean removed, 5 % taper,
// band-pass 0.1-25 Hz of order 4, zero-phase, 60 s pads) on a record of
// 1,000,000 samples at dt = 0.01 s, one thread; the target is 100 ms. Also the
// single steps that are not in the default chain, for their cost. Counter:
// samples_per_s = record samples processed per second.

#include "processing/RecordProcessing.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <variant>

namespace {

constexpr double Dt = 0.01; // s

// A noisy motion with an offset (g), fixed seed.
DOUBLEVECTOR Motion(std::size_t count) {
    std::uint64_t state = 20261211;
    DOUBLEVECTOR series(count);
    for (std::size_t i = 0; i < count; ++i) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        const double noise = static_cast<double>(state >> 11) * 0x1.0p-53 - 0.5;
        series[i] = 0.01 + 0.1 * noise +
                    0.05 * std::sin(2.0 * 3.141592653589793 * 1.7 * static_cast<double>(i) * Dt);
    }
    return series;
}

void BM_DefaultChain(benchmark::State& state) {
    const DOUBLEVECTOR record = Motion(static_cast<std::size_t>(state.range(0)));
    const ProcessingChain chain;
    for (auto _ : state) {
        auto result = ProcessSeries(record, Dt, chain);
        if (!std::holds_alternative<DOUBLEVECTOR>(result)) {
            state.SkipWithError("the chain was refused");
            return;
        }
        benchmark::DoNotOptimize(std::get<DOUBLEVECTOR>(result).data());
    }
    state.counters["samples_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()) *
                                                             static_cast<double>(record.size()),
                                                         benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DefaultChain)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

void BM_DetrendOrder6(benchmark::State& state) {
    const DOUBLEVECTOR record = Motion(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        DOUBLEVECTOR series = record;
        RemovePolynomialTrend(series, 6);
        benchmark::DoNotOptimize(series.data());
    }
}
BENCHMARK(BM_DetrendOrder6)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

void BM_BandPassOrder8(benchmark::State& state) {
    const DOUBLEVECTOR record = Motion(static_cast<std::size_t>(state.range(0)));
    ProcessingChain chain = EmptyProcessingChain();
    chain.HighPass = true;
    chain.LowPass = true;
    chain.FilterOrder = 8;
    for (auto _ : state) {
        DOUBLEVECTOR series = record;
        FilterSeries(series, chain, Dt);
        benchmark::DoNotOptimize(series.data());
    }
}
BENCHMARK(BM_BandPassOrder8)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
