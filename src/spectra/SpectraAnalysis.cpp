/*
 * Turns one record and the analysis settings into its five spectra. CheckSpectraInputs refuses
 * settings that would make the arithmetic meaningless, and ComputeSpectraCurves adds the record's
 * own checks. It then has the engine integrate periods 1 onward and derives the pseudo values from
 * SD. AnalyzeIntoStore prepares the grid, computes, and replaces the store only when nothing was
 * refused. EstimateAnalysisWork repeats the same checks and grid preparation to predict the
 * engine's sub-steps for progress. Period 0 is never integrated: its values are fixed from the
 * uncorrected peak acceleration.
 */
#include "spectra/SpectraAnalysis.h"

#include "spectra/CircularFrequency.h"
#include "spectra/DampingAndPeriods.h"
#include "spectra/SdofSolver.h"
#include "text/NumberText.h"

#include <cmath>
#include <cstddef>
#include <utility>

namespace {

// The caller supplies all spacing: a middle of "& Period: " puts no space before the ampersand.
// Both numbers use the caller's decimal separator.
std::string NumbersMessage(const char* head, double dampingRatio, const char* middle, double period,
                           char decimalSeparator) {
    std::string message = head;
    message += FormatGeneral(dampingRatio, decimalSeparator);
    message += middle;
    message += FormatGeneral(period, decimalSeparator);
    return message;
}

} // namespace

std::optional<std::string> CheckSpectraInputs(const AnalysisSettings& settings,
                                              const DOUBLEVECTOR& dampingRatios) {
    // Beta is checked only when Method is nonzero (Newmark's method), so a zero beta is accepted
    // with the piecewise exact method.
    if (settings.Method != 0 && settings.NewmarkBeta == 0) {
        return std::string("Newmark's Beta must not be zero!");
    }
    for (double ratio : dampingRatios) {
        // Written as !(ratio > -1) so that a NaN ratio is refused too, along with -1 exactly.
        if (!(ratio > -1)) {
            return std::string("Damping Ratio must be greater than -100%!");
        }
    }
    return std::nullopt;
}

std::uint64_t EstimateAnalysisWork(const TimeHistory& record, const AnalysisSettings& settings,
                                   const DOUBLEVECTOR& dampingRatios) {
    // Mirrors the analysis' refusals, so refused settings or a time step not above zero (NaN
    // included) expect no work and no progress.
    if (CheckSpectraInputs(settings, dampingRatios) || !(record.GetDt() > 0)) {
        return 0;
    }
    // PrepareSpectraGrid rewrites the ratios, so a copy leaves the caller's list as read while the
    // count used is the analysis' own.
    DOUBLEVECTOR ratios = dampingRatios;
    DOUBLEVECTOR periods;
    DOUBLEVECTOR frequencies;
    PrepareSpectraGrid(settings, ratios, periods, frequencies);
    return SpectraWork(MakeSpectraInput(record, settings), ratios.size(), periods);
}

std::string SolverFailureMessage(double dampingRatio, double period, char decimalSeparator) {
    return NumbersMessage("Error calculation for DampingRatio: ", dampingRatio,
                          "& Period: ", period, decimalSeparator);
}

SpectraOutcome ComputeSpectraCurves(SpectraEngine& engine, const TimeHistory& record,
                                    const AnalysisSettings& settings,
                                    const DOUBLEVECTOR& dampingRatios, const DOUBLEVECTOR& periods,
                                    SpectraCurves& out, char decimalSeparator,
                                    SpectraProgress* progress) {
    out = SpectraCurves{};
    SpectraOutcome outcome;
    if (std::optional<std::string> refusal = CheckSpectraInputs(settings, dampingRatios)) {
        outcome.Refusal = std::move(refusal);
        return outcome;
    }
    const SpectraInput input = MakeSpectraInput(record, settings);
    // An empty series skips the record checks. When there are periods beyond 0, the engine's
    // Compute then returns false and each ratio gets a solver-failure message instead of a
    // refusal.
    const bool hasSamples = !input.Series->empty();
    const std::size_t periodCount = periods.size();
    if (hasSamples) {
        // A record that does not advance in time has no oscillator to integrate
        // (every sub-step count is refused below, but the period is not the cause).
        if (!(input.Dt > 0)) {
            outcome.Refusal = "Time step " + FormatGeneral(input.Dt, decimalSeparator) +
                              " is not greater than zero: the record cannot be analysed!";
            return outcome;
        }
        // Starts at 1 because entry 0 is period 0, which is never integrated; the first period
        // with zero sub-steps refuses the whole analysis.
        for (std::size_t i = 1; i < periodCount; ++i) {
            if (SubStepCount(input.Dt, periods[i], input.MaxDtOverT) == 0) {
                outcome.Refusal = "Period " + FormatGeneral(periods[i], decimalSeparator) +
                                  " is too short for the time step " +
                                  FormatGeneral(input.Dt, decimalSeparator) +
                                  ": the oscillator cannot be integrated!";
                return outcome;
            }
        }
    }

    std::vector<std::vector<PeakResponse>> peaks;
    // With only period 0 the engine is not called and computed is true, so each curve holds only
    // its fixed first value.
    const bool computed =
        periodCount < 2 || engine.Compute(input, dampingRatios, periods, peaks, progress);
    // Checked before !computed, so a requested cancel wins over any engine result and out stays
    // the empty SpectraCurves set above.
    if (progress != nullptr && progress->CancelRequested()) {
        outcome.Cancelled = true;
        outcome.Refusal = CancelledAnalysisText;
        return outcome;
    }
    if (!computed) {
        // The solver fails at the first nonzero period of every ratio.
        for (double ratio : dampingRatios) {
            // periods[1] exists here, because computed can only be false when the engine ran,
            // which needs at least two periods.
            outcome.Messages.push_back(SolverFailureMessage(ratio, periods[1], decimalSeparator));
        }
        return outcome;
    }

    const double pga = record.PeakAcceleration(); // g, uncorrected
    const double g = settings.Gravity;
    SpectraCurves curves;
    for (std::size_t j = 0; j < dampingRatios.size(); ++j) {
        // Index 0 of every curve is period 0: SD, SV and PSV are 0, and SA and PSA are the peak
        // ground acceleration.
        DOUBLEVECTOR sd{0.0}, sv{0.0}, psv{0.0}, sa{pga}, psa{pga};
        sd.reserve(periodCount);
        sv.reserve(periodCount);
        psv.reserve(periodCount);
        sa.reserve(periodCount);
        psa.reserve(periodCount);
        for (std::size_t i = 1; i < periodCount; ++i) {
            const PeakResponse& p = peaks[j][i];
            const double omega = CircularFrequency(periods[i]);
            const double pseudoVelocity = PseudoVelocity(omega, p.SD);
            const double pseudoAcceleration = PseudoAcceleration(omega, p.SD, g);
            // The pseudo values are checked too, since omega² SD can overflow while SD is finite.
            // The NaN peaks the engine gives oscillators that did not stay finite also end here as
            // a refusal.
            if (!std::isfinite(p.SD) || !std::isfinite(p.SV) || !std::isfinite(p.SA) ||
                !std::isfinite(pseudoVelocity) || !std::isfinite(pseudoAcceleration)) {
                outcome.Refusal =
                    NumbersMessage("Calculation overflow for DampingRatio: ", dampingRatios[j],
                                   " & Period: ", periods[i], decimalSeparator);
                return outcome;
            }
            sd.push_back(p.SD);
            sv.push_back(p.SV);
            psv.push_back(pseudoVelocity);
            sa.push_back(p.SA);
            psa.push_back(pseudoAcceleration);
        }
        curves.SD.push_back(std::move(sd));
        curves.SV.push_back(std::move(sv));
        curves.PSV.push_back(std::move(psv));
        curves.SA.push_back(std::move(sa));
        curves.PSA.push_back(std::move(psa));
    }
    // Assigned only after every ratio has passed, so a refusal partway through the loop leaves out
    // empty.
    out = std::move(curves);
    return outcome;
}

void AppendSpectraCurves(SpectraStore& store, SpectraCurves&& curves) {
    auto append = [](std::vector<DOUBLEVECTOR>& table, std::vector<DOUBLEVECTOR>& from) {
        for (DOUBLEVECTOR& curve : from) {
            table.push_back(std::move(curve));
        }
        // Clears the source tables so no moved-from, empty curves remain in them.
        from.clear();
    };
    append(store.DisplacementCurves, curves.SD);
    append(store.VelocityCurves, curves.SV);
    append(store.PseudoVelocityCurves, curves.PSV);
    append(store.AccelerationCurves, curves.SA);
    append(store.PseudoAccelerationCurves, curves.PSA);
}

SpectraOutcome AnalyzeIntoStore(SpectraEngine& engine, const TimeHistory& record,
                                const AnalysisSettings& settings, const DOUBLEVECTOR& dampingRatios,
                                SpectraStore& store, char decimalSeparator,
                                SpectraProgress* progress) {
    DOUBLEVECTOR periods;
    DOUBLEVECTOR frequencies;
    DOUBLEVECTOR ratios = dampingRatios;
    PrepareSpectraGrid(settings, ratios, periods, frequencies);
    SpectraCurves curves;
    SpectraOutcome outcome = ComputeSpectraCurves(engine, record, settings, ratios, periods, curves,
                                                  decimalSeparator, progress);
    if (outcome.Refusal) {
        return outcome;
    }
    // Built aside and moved in at once: running out of memory while the
    // tables are filled leaves the last analysis whole.
    SpectraStore analysed;
    analysed.DampingRatios = std::move(ratios);
    analysed.Periods = std::move(periods);
    analysed.Frequencies = std::move(frequencies);
    AppendSpectraCurves(analysed, std::move(curves));
    analysed.Computed = {analysed.DampingRatios, analysed.Periods, analysed.Frequencies};
    store = std::move(analysed);
    return outcome;
}

SpectraOutcome AnalyzeIntoStore(SpectraEngine& engine, const TimeHistory& record,
                                const AnalysisSettings& settings, SpectraStore& store,
                                char decimalSeparator, SpectraProgress* progress) {
    // A copy, so the ratios passed in do not alias the store that the other overload replaces.
    const DOUBLEVECTOR read = store.DampingRatios;
    return AnalyzeIntoStore(engine, record, settings, read, store, decimalSeparator, progress);
}
