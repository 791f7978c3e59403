// libFuzzer target: the spectra engine at 1 and 2 threads on every vector path
// this processor runs (scalar, SSE2, AVX2, AVX-512), against the
// one-oscillator solver.
//
// Input layout:
//   0   flags: 1 Newmark, 2 the samples are raw doubles (8 bytes each, any bit
//       pattern) instead of 16-bit integers in thousandths of g
//   1   time step (selector; from 0xC0 a wide value: mantissa, exponent bytes 2, 3)
//   4   MaxDtOverT, 5 beta, 6 gamma, 7 gravity (selectors)
//   8   the number of damping ratios, 1 + b % 4, then one selector each
//   ..  the number of periods, 1 + b % 8, then three bytes each (selector,
//       mantissa, exponent; wide values from selector 0xC0)
//   ..  the samples
//
// Besides the sanitizers, the target aborts when an oscillator's peaks differ
// from the solver's bits (or are not NaN in all three where the engine gave
// it up), or when any thread count or vector path gives other bits than one
// thread on the scalar path, or when asking for SD alone gives another SD or
// SV and SA other than 0.
#include "FuzzSupport.h"

#include "spectra/SdofSolver.h"
#include "spectra/SpectraAnalysis.h"
#include "spectra/SpectraEngine.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using fuzz::Expect;
using fuzz::SameBits;

// Sub-steps the solver integrates per input, over all oscillators; larger
// inputs are skipped so that each runs in milliseconds.
constexpr std::int64_t MaxSubSteps = 1 << 18;
constexpr std::size_t MaxSamples = 4000;

template <std::size_t N> double Pick(const double (&table)[N], std::uint8_t selector) {
    return table[selector % N];
}

// A table value, or - from selector 0xC0 - a finite magnitude from the
// subnormals to the largest doubles, negative for odd selectors.
template <std::size_t N> double PickWide(const double (&table)[N], fuzz::InputBytes& input) {
    const std::uint8_t selector = input.Byte();
    const std::uint8_t m = input.Byte();
    const std::uint8_t e = input.Byte();
    if (selector < 0xC0) {
        return Pick(table, selector);
    }
    const double magnitude = std::ldexp(1.0 + m / 256.0, e * 2098 / 255 - 1075);
    return (selector & 1) != 0 ? -magnitude : magnitude;
}

constexpr double TimeSteps[] = {0.01, 0.02, 0.005, 0.001, 0.1, 1e-12, 1, 0.05, 0};
constexpr double DampingRatios[] = {0.05, 0,    0.02,      0.1,   0.2,   0.5,
                                    0.9,  -0.1, -0.999999, 1e-12, 0.999, -0.5};
constexpr double Periods[] = {0.02, 0.05, 0.1,  0.2, 0.5, 1,    2,    6,   10,
                              100,  1e-3, 1e-6, 3,   0.3, 0.04, 0.06, 0.07};
constexpr double MaxDtOverTs[] = {0.02, 0.01, 0.05, 0.1, 0.5, 1, 2, 1e-3, 10, 0.3};
constexpr double Betas[] = {0.25, 1.0 / 6, 0.5, 1e-3, 1e-8, -0.25, 1, 10, 1e300};
constexpr double Gammas[] = {0.5, 0.6, 0, -0.5, 1, 2, 1e-300, 100};
constexpr double Gravities[] = {980, 981, 9.81, 1, 1e-3, 1e-300, 1e6, 1e300};

constexpr VectorPath Paths[] = {VectorPath::Scalar, VectorPath::Sse2, VectorPath::Avx2,
                                VectorPath::Avx512};

SpectraEngine& Engine(unsigned threads) {
    static SpectraEngine one(1);
    static SpectraEngine two(2);
    return threads == 1 ? one : two;
}

bool SamePeak(double a, double b) {
    return SameBits(a, b) || (std::isnan(a) && std::isnan(b));
}

using Peaks = std::vector<std::vector<PeakResponse>>;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::InputBytes input(data, size);
    const std::uint8_t flags = input.Byte();
    AnalysisSettings settings;
    settings.Method = (flags & 1) != 0 ? 1 : 0;
    const double dt = PickWide(TimeSteps, input);
    settings.MaxDtOverT = Pick(MaxDtOverTs, input.Byte());
    settings.NewmarkBeta = Pick(Betas, input.Byte());
    settings.NewmarkGamma = Pick(Gammas, input.Byte());
    settings.Gravity = Pick(Gravities, input.Byte());
    DOUBLEVECTOR ratios(1 + input.Byte() % 4);
    for (double& ratio : ratios) {
        ratio = Pick(DampingRatios, input.Byte());
    }
    DOUBLEVECTOR periods(1 + 1 + input.Byte() % 8);
    periods[0] = 0;
    for (std::size_t i = 1; i < periods.size(); ++i) {
        periods[i] = PickWide(Periods, input);
    }
    TimeHistory record("record.txt", dt);
    while (!input.Empty() && static_cast<std::size_t>(record.Count()) < MaxSamples) {
        if ((flags & 2) != 0) {
            record.AddAcceleration(input.Double());
        } else {
            const auto low = input.Byte();
            const auto high = input.Byte();
            record.AddAcceleration(static_cast<std::int16_t>(low | (high << 8)) / 1000.0);
        }
    }
    if (CheckSpectraInputs(settings, ratios)) {
        return 0; // refused before anything is computed, as the analysis does
    }
    std::int64_t subSteps = 0;
    for (std::size_t i = 1; i < periods.size(); ++i) {
        subSteps += SubStepCount(dt, periods[i], settings.MaxDtOverT);
    }
    if (subSteps * std::max<std::int64_t>(record.Count() - 1, 0) *
            static_cast<std::int64_t>(ratios.size()) >
        MaxSubSteps) {
        return 0;
    }

    const SpectraInput spectraInput = MakeSpectraInput(record, settings);
    Peaks reference(1, std::vector<PeakResponse>(1)); // left alone on an empty series
    const Peaks untouched = reference;
    Expect(Engine(1).SetVectorPath(VectorPath::Scalar), "the scalar path always runs");
    const bool computed = Engine(1).Compute(spectraInput, ratios, periods, reference);
    Expect(computed == (record.Count() > 0), "the engine computes every record with samples");
    if (!computed) {
        Expect(reference.size() == 1 && reference[0].size() == 1 &&
                   SameBits(reference[0][0].SD, untouched[0][0].SD),
               "an empty series leaves the peaks alone");
        return 0;
    }
    Expect(reference.size() == ratios.size(), "one row of peaks per damping ratio");
    for (std::size_t j = 0; j < ratios.size(); ++j) {
        Expect(reference[j].size() == periods.size(), "one peak per period");
        Expect(reference[j][0].SD == 0 && reference[j][0].SV == 0 && reference[j][0].SA == 0,
               "period 0 has zero peaks");
        for (std::size_t i = 1; i < periods.size(); ++i) {
            double SD = -1, SV = -1, SA = -1;
            const bool solved =
                ComputePeakResponse(record, false, settings.Gravity, settings.MaxDtOverT, ratios[j],
                                    periods[i], static_cast<SolverMethod>(settings.Method),
                                    settings.NewmarkBeta, settings.NewmarkGamma, SD, SV, SA);
            const PeakResponse& p = reference[j][i];
            if (std::isnan(p.SD) || std::isnan(p.SV) || std::isnan(p.SA)) {
                Expect(std::isnan(p.SD) && std::isnan(p.SV) && std::isnan(p.SA),
                       "an oscillator the engine gives up is NaN in all three peaks");
            } else {
                Expect(solved && SameBits(p.SD, SD) && SameBits(p.SV, SV) && SameBits(p.SA, SA),
                       "the engine gives the solver's bits");
            }
        }
    }

    for (const unsigned threads : {1u, 2u}) {
        SpectraEngine& engine = Engine(threads);
        Expect(engine.ThreadCount() == threads, "the engine runs the threads it was given");
        for (const VectorPath path : Paths) {
            if (!IsVectorPathSupported(path)) {
                Expect(!engine.SetVectorPath(path), "an unsupported path is refused");
                continue;
            }
            Expect(engine.SetVectorPath(path) && engine.ActiveVectorPath() == path,
                   "a supported path is taken");
            Peaks peaks;
            Expect(engine.Compute(spectraInput, ratios, periods, peaks),
                   "the engine computes on every path");
            Expect(peaks.size() == reference.size(), "every path gives every damping ratio");
            for (std::size_t j = 0; j < peaks.size(); ++j) {
                Expect(peaks[j].size() == reference[j].size(), "every path gives every period");
                for (std::size_t i = 0; i < peaks[j].size(); ++i) {
                    const PeakResponse& a = peaks[j][i];
                    const PeakResponse& b = reference[j][i];
                    Expect(SamePeak(a.SD, b.SD) && SamePeak(a.SV, b.SV) && SamePeak(a.SA, b.SA),
                           "every thread count and path gives the scalar path's bits");
                }
            }
            // SD alone: the same SD, SV and SA 0 (NaN where the oscillator was given up).
            SpectraInput displacement = spectraInput;
            displacement.DisplacementOnly = true;
            Peaks sd;
            Expect(engine.Compute(displacement, ratios, periods, sd),
                   "the engine computes SD alone on every path");
            for (std::size_t j = 0; j < sd.size(); ++j) {
                for (std::size_t i = 0; i < sd[j].size(); ++i) {
                    const PeakResponse& a = sd[j][i];
                    const PeakResponse& b = reference[j][i];
                    Expect(SamePeak(a.SD, b.SD) &&
                               (std::isnan(b.SD) ? std::isnan(a.SV) && std::isnan(a.SA)
                                                 : a.SV == 0 && a.SA == 0),
                           "SD alone is the full run's SD, with SV and SA 0");
                }
            }
        }
        Expect(engine.SetVectorPath(VectorPath::Automatic) &&
                   engine.ActiveVectorPath() != VectorPath::Automatic,
               "the automatic path runs a real one");
    }
    return 0;
}
