/*
 * Hands out the stored spectrum curves by quantity and the ratios, periods and frequencies they
 * were computed on, falling back to the store's own grid when none was recorded; ClearSpectra
 * empties both.
 */
#include "spectra/SpectraStore.h"

const std::vector<DOUBLEVECTOR>& SpectraStore::Curves(SpectrumQuantity quantity) const {
    switch (quantity) {
    case SpectrumQuantity::Displacement:
        return DisplacementCurves;
    case SpectrumQuantity::Velocity:
        return VelocityCurves;
    case SpectrumQuantity::Acceleration:
        return AccelerationCurves;
    case SpectrumQuantity::PseudoVelocity:
        return PseudoVelocityCurves;
    case SpectrumQuantity::PseudoAcceleration:
        break;
    }
    // Pseudo-acceleration, and any value outside the cases, lands here.
    return PseudoAccelerationCurves;
}

const DOUBLEVECTOR& SpectraStore::CurveRatios() const {
    return Computed.Periods.empty() ? DampingRatios : Computed.DampingRatios;
}

const DOUBLEVECTOR& SpectraStore::CurvePeriods() const {
    return Computed.Periods.empty() ? Periods : Computed.Periods;
}

const DOUBLEVECTOR& SpectraStore::CurveFrequencies() const {
    return Computed.Periods.empty() ? Frequencies : Computed.Frequencies;
}

void ClearSpectra(SpectraStore& store) {
    store.DisplacementCurves.clear();
    store.VelocityCurves.clear();
    store.PseudoVelocityCurves.clear();
    store.AccelerationCurves.clear();
    store.PseudoAccelerationCurves.clear();
    store.RotD = RotDCurves{};
    // An empty Computed grid makes the Curve accessors fall back to the store's own ratios,
    // periods and frequencies.
    store.Computed = SpectraStore::CurveGrid{};
}
