#include "measures/SpectrumIntensity.h"

#include "spectra/CircularFrequency.h"
#include "spectra/DampingAndPeriods.h"
#include "spectra/SdofSolver.h"
#include "text/NumberText.h"

#include <cmath>
#include <cstddef>
#include <vector>

DOUBLEVECTOR SpectrumIntensityPeriods() {
    DOUBLEVECTOR periods;
    for (int hundredths = 10; hundredths <= 250; ++hundredths) {
        periods.push_back(hundredths / 100.0);
    }
    return periods;
}

double HousnerSpectrumIntensity(const DOUBLEVECTOR& periods, const DOUBLEVECTOR& pseudoVelocity) {
    double integral = 0;
    for (std::size_t i = 1; i < periods.size() && i < pseudoVelocity.size(); ++i) {
        integral +=
            0.5 * (pseudoVelocity[i - 1] + pseudoVelocity[i]) * (periods[i] - periods[i - 1]);
    }
    return integral;
}

std::optional<double> PredominantPeriod(const DOUBLEVECTOR& periods,
                                        const DOUBLEVECTOR& pseudoAcceleration) {
    std::optional<double> period;
    double largest = 0;
    for (std::size_t i = 1; i < periods.size() && i < pseudoAcceleration.size(); ++i) {
        if (pseudoAcceleration[i] > largest) {
            largest = pseudoAcceleration[i];
            period = periods[i];
        }
    }
    return period;
}

SpectralMeasuresResult ComputeSpectralMeasures(SpectraEngine& engine, const DOUBLEVECTOR& series,
                                               double dt, const AnalysisSettings& settings) {
    SpectralMeasuresResult result;
    DOUBLEVECTOR grid;
    DOUBLEVECTOR frequencies;
    BuildPeriodGrid(grid, frequencies, settings);
    const DOUBLEVECTOR intensityPeriods = SpectrumIntensityPeriods();

    // One call: period 0, the grid's periods, then the Housner periods the grid
    // does not hold already. The linear grid is built by repeated addition and
    // the logarithmic one by powers, so a grid period can miss a Housner one
    // (k / 100 s) by a rounding: such a grid oscillator stands for it when it
    // takes as many sub-steps (the Housner intensity moves by a few parts in
    // 10^16, far below the six digits it is given with), which saves a fifth
    // of the oscillators on the default grid. A period on a sub-step count's
    // boundary keeps an oscillator of its own.
    constexpr double sameRelative = 1e-12;
    DOUBLEVECTOR periods = grid;
    std::vector<std::size_t> intensityIndex(intensityPeriods.size());
    std::size_t g = 1;
    for (std::size_t i = 0; i < intensityPeriods.size(); ++i) {
        const double period = intensityPeriods[i];
        const double tolerance = sameRelative * period;
        while (g < grid.size() && grid[g] < period - tolerance) {
            ++g;
        }
        if (g < grid.size() && std::fabs(grid[g] - period) <= tolerance &&
            SubStepCount(dt, grid[g], settings.MaxDtOverT) ==
                SubStepCount(dt, period, settings.MaxDtOverT)) {
            intensityIndex[i] = g;
        } else {
            intensityIndex[i] = periods.size();
            periods.push_back(period);
        }
    }
    for (std::size_t i = 1; i < periods.size(); ++i) {
        if (SubStepCount(dt, periods[i], settings.MaxDtOverT) == 0) {
            result.Error =
                "the period " + FormatGeneral(periods[i]) + " s is too short for the time step";
            return result;
        }
    }
    SpectraInput input;
    input.Series = &series;
    input.Dt = dt;
    input.Gravity = settings.Gravity;
    input.MaxDtOverT = settings.MaxDtOverT;
    input.Method = static_cast<SolverMethod>(settings.Method);
    input.Beta = settings.NewmarkBeta;
    input.Gamma = settings.NewmarkGamma;
    input.DisplacementOnly = true;
    std::vector<std::vector<PeakResponse>> peaks;
    if (!engine.Compute(input, {SpectrumIntensityDamping}, periods, peaks)) {
        result.Error = "the record has no samples";
        return result;
    }
    const std::vector<PeakResponse>& curve = peaks[0];

    DOUBLEVECTOR pseudoAcceleration(grid.size(), 0.0);
    for (std::size_t i = 1; i < grid.size(); ++i) {
        pseudoAcceleration[i] =
            PseudoAcceleration(CircularFrequency(grid[i]), curve[i].SD, settings.Gravity);
    }
    DOUBLEVECTOR pseudoVelocity(intensityPeriods.size());
    for (std::size_t i = 0; i < intensityPeriods.size(); ++i) {
        // The ω of the period the oscillator ran at.
        const std::size_t index = intensityIndex[i];
        pseudoVelocity[i] = PseudoVelocity(CircularFrequency(periods[index]), curve[index].SD);
    }
    if (!AllFinite(pseudoAcceleration) || !AllFinite(pseudoVelocity)) {
        result.Error = "the response of an oscillator is not a finite number";
        return result;
    }
    result.Measures.SpectrumIntensity = HousnerSpectrumIntensity(intensityPeriods, pseudoVelocity);
    result.Measures.PredominantPeriod = PredominantPeriod(grid, pseudoAcceleration);
    return result;
}
