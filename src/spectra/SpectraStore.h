#pragma once

#include "record/Timeserie.h"
#include "spectra/RotD.h"

#include <vector>

// The five spectra, in the order they are offered and written everywhere.
enum class SpectrumQuantity {
    Displacement,
    Velocity,
    Acceleration,
    PseudoVelocity,
    PseudoAcceleration
};

// The main window's copy of the last spectrum analysis. Curve j of every table
// belongs to DampingRatios[j]; value i of a curve belongs to Periods[i].
// Readers bound every loop by the number of curves, the number of damping
// ratios and the lengths of the curve and of Periods: between analyses they
// need not agree (after a refused damping input or a spectra report).
struct SpectraStore {
    DOUBLEVECTOR DampingRatios;                         // fractions, strictly ascending
    DOUBLEVECTOR Periods;                               // s, entry 0 = 0.0
    DOUBLEVECTOR Frequencies;                           // Hz, entry 0 repeats entry 1
    std::vector<DOUBLEVECTOR> DisplacementCurves;       // SD, cm
    std::vector<DOUBLEVECTOR> VelocityCurves;           // SV, cm/s
    std::vector<DOUBLEVECTOR> PseudoVelocityCurves;     // PSV = w SD, cm/s
    std::vector<DOUBLEVECTOR> AccelerationCurves;       // SA, g
    std::vector<DOUBLEVECTOR> PseudoAccelerationCurves; // PSA = w² SD / g, g
    // RotD50 / RotD100 of the record and a second horizontal component, on the
    // same ratios and periods; empty when the analysis had no second component
    // or its RotD was refused.
    RotDCurves RotD;
    // The damping ratios, periods and frequencies the curves were computed on,
    // kept by the analysis with its curves. The three lists above are the
    // window's last reading and may since have been rebuilt without the
    // curves (a refused damping input, a spectra export with other ratios or
    // another grid). Empty in a store filled by hand.
    struct CurveGrid {
        DOUBLEVECTOR DampingRatios;
        DOUBLEVECTOR Periods;
        DOUBLEVECTOR Frequencies;
    } Computed;

    // What the curves belong to: the Computed lists when an analysis kept
    // them, else the three lists above. Whatever shows the curves again after
    // the analysis (the chart's redraws) reads these.
    const DOUBLEVECTOR& CurveRatios() const;
    const DOUBLEVECTOR& CurvePeriods() const;
    const DOUBLEVECTOR& CurveFrequencies() const;

    // The curve table of a quantity (stored order SD, SV, PSV, SA, PSA).
    const std::vector<DOUBLEVECTOR>& Curves(SpectrumQuantity quantity) const;
};

// Destroys every curve of the five tables, the RotD curves and the Computed
// lists; the three vectors above them are untouched.
void ClearSpectra(SpectraStore& store);
