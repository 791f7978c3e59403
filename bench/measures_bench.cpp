// Speed of the ground-motion measures on one core: every parameter and the
// smoothed Fourier spectrum of a 100,000-sample record (the target is 50 ms),
// and its parts: the 5 % oscillators of the spectrum intensity and the
// predominant period, the transform, and the Konno-Ohmachi smoothing of its
// 65,536 amplitudes. Two time steps: 0.01 s (the oscillators of short periods
// take more sub-steps) and 0.005 s.

#include "measures/FourierSpectrum.h"
#include "measures/GroundMotionParameters.h"
#include "measures/KonnoOhmachi.h"
#include "measures/SpectrumIntensity.h"
#include "record/Integration.h"
#include "record/Timeserie.h"
#include "spectra/SpectraEngine.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>

namespace {

// Band-limited noise around 2.5 Hz under a rise, plateau and decay, peak 0.35 g,
// integrated as an import does.
std::unique_ptr<TimeHistory> SyntheticRecord(std::size_t count, double dt) {
    // A fixed seed, so every run and both time steps draw the same noise sequence.
    std::uint64_t state = 20240607;
    auto uniform = [&state] {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        // The top 53 bits of the 64-bit state, scaled into [0, 1): zero can come out, one cannot.
        return static_cast<double>(state >> 11) / 9007199254740992.0;
    };
    const double pi = 3.141592653589793;
    const double omega = 2 * pi * 2.5;
    const double zeta = 0.6;
    std::vector<double> motion(count);
    double u = 0, v = 0;
    for (std::size_t i = 0; i < count; ++i) {
        // Box-Muller: 1 - uniform() lies in (0, 1], so the logarithm never sees zero; dividing by
        // sqrt(dt) keeps the noise power per second the same at 0.01 s and 0.005 s.
        const double noise =
            std::sqrt(-2 * std::log(1 - uniform())) * std::cos(2 * pi * uniform()) / std::sqrt(dt);
        // One damped oscillator step with the velocity updated first and the displacement from the
        // new velocity, which keeps the filter stable at these steps.
        const double a = noise - 2 * zeta * omega * v - omega * omega * u;
        v += a * dt;
        u += v * dt;
        // t runs from 0 to just under 1, whatever the count.
        const double t = static_cast<double>(i) / static_cast<double>(count);
        // A quadratic rise to 1 at t = 0.1, a plateau to 0.4, then exponential decay; e.g. t =
        // 0.05 gives 0.25, and t near 1 gives exp(-3.6), about 0.027.
        const double envelope =
            t < 0.1 ? (t / 0.1) * (t / 0.1) : (t < 0.4 ? 1.0 : std::exp(-6 * (t - 0.4)));
        motion[i] = (2 * zeta * omega * v + omega * omega * u) * envelope;
    }
    // The largest absolute sample, so that the scaling below makes the record peak exactly 0.35.
    double peak = 0;
    for (const double x : motion) {
        peak = std::max(peak, std::fabs(x));
    }
    auto record = std::make_unique<TimeHistory>("synthetic.txt", dt);
    for (const double x : motion) {
        record->AddAcceleration(0.35 * x / peak);
    }
    IntegrateRecord(*record, 980, false);
    record->SetIntegrated(true);
    return record;
}

const TimeHistory& Record(int dtMilliseconds) {
    // Records are built on first use and kept for the whole program, one per time step in ms; the
    // unique_ptr in each map node keeps the returned reference valid as other keys are added.
    static std::map<int, std::unique_ptr<TimeHistory>> records;
    auto& record = records[dtMilliseconds];
    if (!record) {
        record = SyntheticRecord(100000, dtMilliseconds / 1000.0);
    }
    return *record;
}

// The benchmark argument is the time step in ms: 10 gives 0.01 s, 5 gives 0.005 s.
double DtOf(const benchmark::State& state) {
    return static_cast<double>(state.range(0)) / 1000;
}

void BM_AllParametersAndSmoothedSpectrum(benchmark::State& state) {
    const TimeHistory& record = Record(static_cast<int>(state.range(0)));
    SpectraEngine engine(1);
    const AnalysisSettings settings;
    const GroundMotionSettings measures;
    for (auto _ : state) {
        // A full analysis each iteration on a one-thread engine; a refusal ends the row with its
        // message instead of timing a failed run.
        GroundMotionAnalysis analysis = AnalyzeGroundMotion(engine, record, settings, measures);
        if (analysis.Refusal) {
            state.SkipWithError(analysis.Refusal->c_str());
            return;
        }
        benchmark::DoNotOptimize(analysis);
    }
}

void BM_SpectralMeasures(benchmark::State& state) {
    const TimeHistory& record = Record(static_cast<int>(state.range(0)));
    SpectraEngine engine(1);
    const AnalysisSettings settings;
    for (auto _ : state) {
        SpectralMeasuresResult result =
            ComputeSpectralMeasures(engine, record.GetAcceleration(), DtOf(state), settings);
        benchmark::DoNotOptimize(result);
    }
}

void BM_FourierSpectrum(benchmark::State& state) {
    const TimeHistory& record = Record(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        FourierSpectrum spectrum =
            ComputeFourierSpectrum(record.GetAcceleration(), DtOf(state), 980);
        benchmark::DoNotOptimize(spectrum);
    }
}

void BM_KonnoOhmachi65536(benchmark::State& state) {
    // The transform runs once, outside the timed loop, so only the smoothing is measured.
    const FourierSpectrum spectrum = ComputeFourierSpectrum(
        Record(static_cast<int>(state.range(0))).GetAcceleration(), DtOf(state), 980);
    for (auto _ : state) {
        DOUBLEVECTOR smoothed =
            SmoothKonnoOhmachi(spectrum.Frequencies, spectrum.Amplitudes, DefaultSmoothingB);
        benchmark::DoNotOptimize(smoothed);
    }
    state.counters["points"] = static_cast<double>(spectrum.Frequencies.size());
}

} // namespace

// Each Arg is the time step in ms; the smoothing row runs at 10 ms only.
BENCHMARK(BM_AllParametersAndSmoothedSpectrum)->Arg(10)->Arg(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpectralMeasures)->Arg(10)->Arg(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FourierSpectrum)->Arg(10)->Arg(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KonnoOhmachi65536)->Arg(10)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
