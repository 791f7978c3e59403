#pragma once

#include "record/Timeserie.h"

// Konno-Ohmachi smoothing of an amplitude spectrum: at every centre frequency
// f_c of the spectrum,
//     S(f_c) = sum_j W(f_j, f_c) A_j / sum_j W(f_j, f_c),
//     W(f, f_c) = [sin(b log10(f / f_c)) / (b log10(f / f_c))]^4,  W(f_c, f_c) = 1,
// the window normalised to unit sum over the spectrum's own frequencies.

inline constexpr double DefaultSmoothingB = 40;
// Wider b means a narrower window; past this the window is far narrower than
// any frequency spacing worth smoothing, and the log grid would grow without need.
inline constexpr double MaxSmoothingB = 1000;

// W for the ratio f / f_c (> 0) and b > 0.
double KonnoOhmachiWeight(double ratio, double b);

// The smoothed amplitudes, one per frequency, from every pair of frequencies:
// O(n²), for checking the fast form on short spectra. Frequencies > 0.
DOUBLEVECTOR SmoothKonnoOhmachiDirect(const DOUBLEVECTOR& frequencies,
                                      const DOUBLEVECTOR& amplitudes, double b);

// The same sums in O(n + m log m): the amplitudes and the unit weights are
// spread onto a uniform grid in log10 f (spacing 0.005 / b, linear shares
// between the two nearest nodes), convolved there with the window - which on
// that grid depends only on the node distance - through the FFT, and read back
// at every frequency by linear interpolation; the result is their ratio. The
// window is not truncated. Agrees with the direct sums to about 1e-4 of the
// value. Frequencies > 0 and ascending, 0 < b <= MaxSmoothingB.
DOUBLEVECTOR SmoothKonnoOhmachi(const DOUBLEVECTOR& frequencies, const DOUBLEVECTOR& amplitudes,
                                double b);
