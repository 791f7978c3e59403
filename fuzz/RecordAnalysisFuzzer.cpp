// libFuzzer target: what is computed from a record besides its elastic
// spectra: the processing chain, the ground-motion parameters with the Fourier
// spectrum, RotD of a pair and the constant-ductility spectra.
//
// Input layout: a flags byte (1 remove the mean, 2 of the first seconds only,
// 4 detrend, 8 taper, 16 high-pass, 32 low-pass, 64 causal), a byte for the
// filter order (modulo 8, plus 1) and the detrend order (high nibble, modulo
// 7), a byte choosing the time step (0.005, 0.01, 0.02 or 0.001 s), a byte for
// the scale of the samples (up to 2 g), a byte for the post-yield ratio and
// the second component's shortening, four doubles as they come (pre-event
// seconds, taper fraction, low cut, high cut), then the samples as 16-bit
// values (at most 400). The second component of the pair is the first
// reversed and shortened.
//
// Besides the sanitizers, the target aborts when a refusal says nothing, when
// a refused processing changes the record, when processing accepted leaves a
// series that is not finite or of another length, when the accepted chain was
// one its check refuses, when an accepted record's parameters are not finite
// (or left empty without a note), the Husid function leaves [0, 1] or falls,
// D5-75 exceeds D5-95, a Fourier amplitude is negative or not finite, RotD50
// exceeds RotD100 or an angle lies outside 0 ... 179 degrees, or a computed
// constant-ductility point is not finite or reports less than the target
// ductility's reduction (Ry < 1).
#include "FuzzSupport.h"

#include "measures/GroundMotionParameters.h"
#include "processing/ProcessingChain.h"
#include "processing/RecordProcessing.h"
#include "record/Integration.h"
#include "record/Timeserie.h"
#include "spectra/ConstantDuctility.h"
#include "spectra/RotD.h"
#include "spectra/SpectraEngine.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using fuzz::Expect;

constexpr double Gravity = 980;
constexpr std::size_t MaxSamples = 400;

std::unique_ptr<TimeHistory> MakeRecord(const std::string& name, double dt,
                                        const std::vector<double>& samples) {
    auto record = std::make_unique<TimeHistory>(name, dt);
    for (const double x : samples) {
        record->AddAcceleration(x);
    }
    IntegrateRecord(*record, Gravity, false);
    record->SetIntegrated(true);
    return record;
}

bool AllFiniteValues(const DOUBLEVECTOR& values) {
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

void CheckProcessing(TimeHistory& record, const ProcessingChain& chain) {
    const std::optional<std::string> check =
        CheckProcessingChain(chain, record.GetDt(), record.GetAcceleration().size());
    const DOUBLEVECTOR before = record.GetAcceleration();
    const std::optional<std::string> refusal = ApplyProcessing(record, Gravity, chain);
    if (refusal) {
        Expect(!refusal->empty(), "a refused processing says why");
        Expect(!record.IsCorrected() && record.GetAcceleration() == before,
               "a refused processing leaves the record as it was");
        return;
    }
    Expect(!check, "an accepted chain passes its check");
    const std::size_t count = before.size();
    Expect(record.IsCorrected() && record.GetCorrectedAcceleration().size() == count &&
               record.GetCorrectedVelocity().size() == count &&
               record.GetCorrectedDisplacement().size() == count,
           "the processed series have the record's length");
    Expect(AllFiniteValues(record.GetCorrectedAcceleration()) &&
               AllFiniteValues(record.GetCorrectedVelocity()) &&
               AllFiniteValues(record.GetCorrectedDisplacement()),
           "the processed series are finite");
}

void CheckGroundMotion(SpectraEngine& engine, const TimeHistory& record,
                       const AnalysisSettings& settings) {
    const GroundMotionAnalysis analysis =
        AnalyzeGroundMotion(engine, record, settings, GroundMotionSettings{});
    if (analysis.Refusal) {
        Expect(!analysis.Refusal->empty(), "a refused record says why");
        return;
    }
    const GroundMotionParameters& p = analysis.Parameters;
    for (const GroundMotionRow& row : GroundMotionRows(p)) {
        Expect(!row.Value || std::isfinite(*row.Value), "every parameter is finite or empty");
        Expect(row.Value || !p.Notes.empty(), "a parameter left empty has a note");
    }
    Expect(p.PGA >= 0 && p.PGV >= 0 && p.PGD >= 0 && p.AriasIntensity >= 0 && p.CAV >= 0,
           "peaks and integrals of magnitudes are not negative");
    double last = 0;
    for (const double h : p.Husid) {
        Expect(h >= last && h <= 1, "the Husid function rises from 0 to 1");
        last = h;
    }
    Expect(!p.D5_75 || !p.D5_95 || *p.D5_75 <= *p.D5_95, "D5-75 is not longer than D5-95");
    for (const double a : analysis.Spectrum.Amplitudes) {
        Expect(std::isfinite(a) && a >= 0, "a Fourier amplitude is finite and not negative");
    }
    for (const double a : analysis.Spectrum.Smoothed) {
        Expect(std::isfinite(a) && a >= 0, "a smoothed amplitude is finite and not negative");
    }
}

void CheckRotD(const TimeHistory& first, const TimeHistory& second,
               const AnalysisSettings& settings, const DOUBLEVECTOR& periods) {
    RotDCurves curves;
    const RotDOutcome outcome =
        ComputeRotDCurves(first, second, settings, {0.05}, periods, curves, 1);
    if (outcome.Refusal) {
        Expect(!outcome.Refusal->empty(), "a refused pair says why");
        return;
    }
    Expect(curves.RotD50PSA.size() == 1 && curves.RotD50PSA[0].size() == periods.size() &&
               curves.RotD100PSA[0].size() == periods.size() &&
               curves.RotD100Angle[0].size() == periods.size(),
           "a value per period");
    for (std::size_t i = 0; i < periods.size(); ++i) {
        const double median = curves.RotD50PSA[0][i];
        const double largest = curves.RotD100PSA[0][i];
        Expect(std::isfinite(median) && std::isfinite(largest) && 0 <= median &&
                   median <= largest * (1 + 1e-12),
               "0 <= RotD50 <= RotD100, finite");
        const int angle = curves.RotD100Angle[0][i];
        Expect(angle >= 0 && angle <= 179, "the RotD100 angle is a whole degree 0 ... 179");
    }
}

void CheckDuctility(const TimeHistory& record, const AnalysisSettings& settings,
                    double postYieldRatio, const DOUBLEVECTOR& periods) {
    DuctilityRequest request;
    request.Ductilities = {2, 4};
    request.PostYieldRatio = postYieldRatio;
    request.Threads = 1;
    ConstantDuctilitySpectra spectra;
    const DuctilityOutcome outcome =
        ComputeConstantDuctilitySpectra(record, settings, request, periods, spectra);
    if (outcome.Refusal) {
        Expect(!outcome.Refusal->empty(), "a refused ductility analysis says why");
        return;
    }
    for (const std::string& message : outcome.Messages) {
        Expect(!message.empty(), "a period that failed says so");
    }
    for (const std::vector<DuctilityPoint>& row : spectra.Points) {
        for (const DuctilityPoint& point : row) {
            if (!point.Computed) {
                continue;
            }
            Expect(std::isfinite(point.Acceleration) && std::isfinite(point.Velocity) &&
                       std::isfinite(point.Displacement) &&
                       std::isfinite(point.YieldAcceleration) &&
                       std::isfinite(point.ReductionFactor),
                   "a computed ductility point is finite");
            Expect(point.ReductionFactor >= 1 - 1e-9, "a reduction factor is at least 1");
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::InputBytes input(data, size);
    const std::uint8_t flags = input.Byte();
    const std::uint8_t orders = input.Byte();
    constexpr double steps[] = {0.005, 0.01, 0.02, 0.001};
    const double dt = steps[input.Byte() % 4];
    const double scale = 2.0 * (1 + input.Byte()) / 256.0; // g at full scale
    const std::uint8_t shape = input.Byte();

    ProcessingChain chain = EmptyProcessingChain();
    chain.RemoveMean = (flags & 1) != 0;
    chain.PreEventSeconds = (flags & 2) != 0 ? input.Double() : 0.0;
    chain.Detrend = (flags & 4) != 0;
    chain.DetrendOrder = (orders >> 4) % 7;
    chain.Taper = (flags & 8) != 0;
    chain.TaperFraction = input.Double();
    chain.HighPass = (flags & 16) != 0;
    chain.LowCut = input.Double();
    chain.LowPass = (flags & 32) != 0;
    chain.HighCut = input.Double();
    chain.FilterOrder = 1 + (orders & 7);
    chain.ZeroPhase = (flags & 64) == 0;

    std::vector<double> samples;
    while (!input.Empty() && samples.size() < MaxSamples) {
        const auto high = static_cast<std::uint16_t>(input.Byte() << 8);
        const auto value = static_cast<std::int16_t>(high | input.Byte());
        samples.push_back(scale * value / 32768.0);
    }
    std::unique_ptr<TimeHistory> record = MakeRecord("a.txt", dt, samples);
    if (HasProcessingStep(chain)) {
        CheckProcessing(*record, chain);
    }

    AnalysisSettings settings; // few periods: the oscillators are the cost
    settings.MinPeriod = 0.1;
    settings.MaxPeriod = 2;
    settings.PeriodStep = 0.3;
    SpectraEngine engine(1);
    CheckGroundMotion(engine, *record, settings);

    std::vector<double> reversed(samples.rbegin(), samples.rend());
    reversed.resize(reversed.size() - std::min<std::size_t>(reversed.size(), shape % 40));
    const std::unique_ptr<TimeHistory> second = MakeRecord("b.txt", dt, reversed);
    const DOUBLEVECTOR periods = {0.0, 0.1, 0.5, 1.5};
    CheckRotD(*record, *second, settings, periods);
    CheckDuctility(*record, settings, (shape >> 2) / 64.0 * 0.9, periods);
    return 0;
}
