#pragma once

#include "record/Timeserie.h"
#include "spectra/AnalysisSettings.h"
#include "spectra/BilinearOscillator.h"

#include <optional>
#include <string>
#include <vector>

// Constant-ductility spectra: for each period and each target displacement
// ductility mu, the yield strength a bilinear oscillator (BilinearOscillator)
// needs so that its peak displacement is mu times its yield displacement, and
// the peaks of that oscillator.
//
// The strength is searched as the normalised strength eta = f_y / f_0, where
// f_0 = k SD is the peak spring force of the same oscillator left elastic
// (same integration, infinite strength). mu(eta) = u_max(eta) / (eta SD) is not
// monotonic; where several strengths give mu the largest is taken: eta is
// scanned downward from 1 on the geometric grid eta_j = DuctilityScanRatio^j,
// the first grid point whose ductility reaches mu brackets the largest crossing
// with the grid point above it, and bisection narrows that bracket until the
// achieved ductility is mu within DuctilityTolerance (relative). A crossing
// narrower than one grid cell above the bracket can be missed.

// At most this many target ductilities, each 1 < mu <= MaxDuctility.
constexpr int MaxDuctilityCount = 4;
constexpr double MaxDuctility = 20;
// Relative tolerance on the achieved ductility.
constexpr double DuctilityTolerance = 0.001;
// Ratio of neighbouring strengths of the downward scan.
constexpr double DuctilityScanRatio = 0.95;
// The weakest normalised strength scanned (a strength reduction factor of
// 1000); a target not reached above it cannot be bracketed.
constexpr double MinNormalisedStrength = 0.001;

// 2, 4 and 6.
DOUBLEVECTOR DefaultDuctilities();

// Reads the ductility values (texts as typed; empty texts are skipped), sorts
// them ascending and drops repeats. Returns the message of the first refusal:
// a text that is not a number, a value of 1 or less or above 20, more than four
// values, or none.
std::optional<std::string> ReadDuctilities(const std::vector<std::string>& texts,
                                           DOUBLEVECTOR& ductilities, char decimalSeparator = '.');

// Reads the post-yield stiffness ratio alpha, 0 <= alpha < 1.
std::optional<std::string> ReadPostYieldRatio(const std::string& text, double& postYieldRatio,
                                              char decimalSeparator = '.');

// The checks of ReadDuctilities and ReadPostYieldRatio on numbers.
std::optional<std::string> CheckDuctilityInputs(const DOUBLEVECTOR& ductilities,
                                                double postYieldRatio);

// The outputs at one period for one target ductility (or the elastic one).
struct DuctilityPoint {
    bool Computed = false;        // false: the strength could not be found
    bool Elastic = false;         // the oscillator never yields: elastic values, Ry = 1
    double Acceleration = 0;      // peak total acceleration, g
    double Velocity = 0;          // peak relative velocity, cm/s
    double Displacement = 0;      // peak relative displacement, cm
    double YieldAcceleration = 0; // f_y / g, g
    double ReductionFactor = 0;   // Ry = f_0 / f_y
    double Ductility = 0;         // achieved u_max / u_y (1 when elastic)
};

// The point of one target ductility at one period, given the oscillator's
// elastic peaks (ComputeInelasticPeakResponse with infinite strength) and the
// post-yield ratio.
DuctilityPoint SolveConstantDuctility(const InelasticInput& input, double period, double ductility,
                                      double postYieldRatio, const InelasticPeaks& elastic);

// The elastic point of a period: the peaks of the elastic oscillator, its peak
// spring force / g as yield acceleration, Ry = 1.
DuctilityPoint ElasticDuctilityPoint(const InelasticPeaks& elastic, double period, double gravity);

// What one constant-ductility analysis asks for.
struct DuctilityRequest {
    double DampingRatio = 0.05;
    DOUBLEVECTOR Ductilities; // ascending, checked
    double PostYieldRatio = 0;
    unsigned Threads = 0; // 0 = the processors this process may use
};

// The spectra of one record. Index 0 of every curve is period 0: the rigid
// oscillator, whose total acceleration and yield acceleration are the record's
// uncorrected peak acceleration, with zero velocity and displacement, Ry = 1.
struct ConstantDuctilitySpectra {
    double DampingRatio = 0.05;
    double PostYieldRatio = 0;
    DOUBLEVECTOR Ductilities;
    DOUBLEVECTOR Periods;
    std::vector<DuctilityPoint> Elastic;             // [period]
    std::vector<std::vector<DuctilityPoint>> Points; // [ductility][period]
};

// What an analysis has to tell the user.
struct DuctilityOutcome {
    // One message per period at which some target could not be bracketed,
    // naming the first such ductility (ConstantDuctilityFailureMessage).
    std::vector<std::string> Messages;
    // Set when nothing was computed: refused inputs, an all-zero record, a
    // period too short for the time step.
    std::optional<std::string> Refusal;
};

// "Error calculation : Ductility: <mu>  Period :<period>" (general form).
std::string ConstantDuctilityFailureMessage(double ductility, double period,
                                            char decimalSeparator = '.');

// Computes the spectra of `record` (its corrected acceleration when it is
// corrected) on `periods` (entry 0 = 0) with the gravity, MaxDtOverT of
// `settings` (the oscillator is always integrated by average acceleration).
// The periods are shared among threads; each period is computed alone, so the
// result does not depend on the thread count. `out` is replaced.
DuctilityOutcome
ComputeConstantDuctilitySpectra(const TimeHistory& record, const AnalysisSettings& settings,
                                const DuctilityRequest& request, const DOUBLEVECTOR& periods,
                                ConstantDuctilitySpectra& out, char decimalSeparator = '.');
