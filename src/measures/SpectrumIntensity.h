#pragma once

#include "record/Timeserie.h"
#include "spectra/AnalysisSettings.h"
#include "spectra/SpectraEngine.h"

#include <optional>
#include <string>

// The measures read from a record's 5 % damped response spectrum.

inline constexpr double SpectrumIntensityDamping = 0.05;

// The periods of the Housner spectrum intensity: 0.1, 0.11, ... 2.5 s.
DOUBLEVECTOR SpectrumIntensityPeriods();

// The trapezoid integral of PSV over `periods` (ascending, s): cm.
double HousnerSpectrumIntensity(const DOUBLEVECTOR& periods, const DOUBLEVECTOR& pseudoVelocity);

// The period of the largest value of `pseudoAcceleration` at index >= 1 of
// `periods` (the first one on a tie); nullopt when every such value is 0.
std::optional<double> PredominantPeriod(const DOUBLEVECTOR& periods,
                                        const DOUBLEVECTOR& pseudoAcceleration);

struct SpectralMeasures {
    double SpectrumIntensity = 0;            // cm
    std::optional<double> PredominantPeriod; // s
};

// Both measures of `series` (g, time step dt) with one engine call: the 5 %
// oscillators of the Housner periods and of the period grid in force in `settings`
// (solver, sub-steps and gravity of `settings` too). A message when the
// engine cannot compute them: an empty series, a period too short for the time
// step, a result that is not a finite number (a lower-case reason, without
// the record's name).
struct SpectralMeasuresResult {
    SpectralMeasures Measures;
    std::optional<std::string> Error;
};
SpectralMeasuresResult ComputeSpectralMeasures(SpectraEngine& engine, const DOUBLEVECTOR& series,
                                               double dt, const AnalysisSettings& settings);
