#pragma once

#include <vector>

// One second-order section in z^-1:
//   H(z) = (B0 + B1 z^-1 + B2 z^-2) / (1 + A1 z^-1 + A2 z^-2).
// A first-order section has B2 = A2 = 0.
struct Biquad {
    double B0 = 1.0;
    double B1 = 0.0;
    double B2 = 0.0;
    double A1 = 0.0;
    double A2 = 0.0;
};

enum class FilterBand { LowPass, HighPass };

// A Butterworth filter of `order` (>= 1) with its corner at `corner` Hz for
// samples `dt` s apart, designed by the bilinear transform with the corner
// pre-warped, so that the digital filter has exactly the analog gain 1/sqrt(2)
// at the corner. One section per conjugate pole pair, plus a first-order
// section for odd orders. The caller checks 0 < corner < 1 / (2 dt).
std::vector<Biquad> DesignButterworth(FilterBand band, int order, double corner, double dt);

// The gain |H(f)|² of that digital filter at f Hz (0 <= f <= 1 / (2 dt)):
// 1 / (1 + (tan(pi f dt) / tan(pi corner dt))^(2 order)) for the low-pass,
// the ratio inverted for the high-pass.
double ButterworthPowerGain(FilterBand band, int order, double corner, double dt, double f);

// Runs the sections over `series` in place, one forward pass, starting at rest
// (transposed direct form II, all sections advanced sample by sample).
void RunSections(const std::vector<Biquad>& sections, double* series, std::size_t count);
void RunSections(const std::vector<Biquad>& sections, std::vector<double>& series);

// The same, backwards: from the last sample to the first, starting at rest.
void RunSectionsBackward(const std::vector<Biquad>& sections, double* series, std::size_t count);
