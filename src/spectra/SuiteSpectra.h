#pragma once

#include "record/Timeserie.h"
#include "spectra/AnalysisSettings.h"
#include "spectra/SpectraAnalysis.h"
#include "spectra/SpectraEngine.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// The spectra of several records at one damping ratio on one period grid, and
// the suite's statistics: what a chart of a suite of records draws.

// The fewest records that have statistics.
constexpr std::size_t MinimumSuiteSize = 3;

// Record r's five spectra are Records[r] (one curve each, the damping ratio's)
// on Periods (entry 0 = period 0) and Frequencies, as ComputeSpectraCurves
// gives them.
struct SuiteSpectra {
    double DampingRatio = 0.05;
    DOUBLEVECTOR Periods;     // s
    DOUBLEVECTOR Frequencies; // Hz
    std::vector<SpectraCurves> Records;
};

// The sub-steps ComputeSuiteSpectra integrates: the sum of each record's
// EstimateAnalysisWork for the one ratio.
std::uint64_t EstimateSuiteWork(const std::vector<const TimeHistory*>& records,
                                const AnalysisSettings& settings, double dampingRatio);

// The spectra of every record (its corrected acceleration when it is corrected)
// at `dampingRatio` on the grid in force in `settings` (PrepareSpectraGrid).
// Records of different time steps share the grid. The first record the
// analysis refuses (ComputeSpectraCurves' refusals, a solver failure, a
// cancel through `progress`) stops the suite: the outcome's Refusal names the
// record ("Record 2 (name): ..."; a cancel's is CancelledAnalysisText alone),
// and `out` is left empty. `out` is replaced.
SpectraOutcome ComputeSuiteSpectra(SpectraEngine& engine,
                                   const std::vector<const TimeHistory*>& records,
                                   const AnalysisSettings& settings, double dampingRatio,
                                   SuiteSpectra& out, char decimalSeparator = '.',
                                   SpectraProgress* progress = nullptr);

// The statistics of the logarithms of n >= MinimumSuiteSize curves, per
// period: the geometric mean exp(m) and exp(m - s), exp(m + s), with m the
// mean of ln(value) and s their sample standard deviation (n - 1 in the
// denominator). Periods where any curve's value is not greater than zero (SD
// at period 0, a record with no response) are left out: Index holds the grid
// index of each period kept, and the other vectors are aligned with it.
struct SuiteStatistics {
    std::vector<std::size_t> Index;
    DOUBLEVECTOR GeometricMean;
    DOUBLEVECTOR MinusSigma; // exp(m - s)
    DOUBLEVECTOR PlusSigma;  // exp(m + s)
    DOUBLEVECTOR LogSigma;   // s
};

// nullopt for fewer than MinimumSuiteSize curves. The curves are read up to
// the shortest one's length.
std::optional<SuiteStatistics> ComputeSuiteStatistics(const std::vector<DOUBLEVECTOR>& curves);

// The curves of one quantity of a suite, one per record, for
// ComputeSuiteStatistics and the charts.
std::vector<DOUBLEVECTOR> SuiteCurves(const SuiteSpectra& suite, SpectrumQuantity quantity);
