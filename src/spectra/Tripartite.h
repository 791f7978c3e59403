#pragma once

#include <string>
#include <vector>

// The diagonal grid of a tripartite chart: pseudo-velocity PSV (cm/s) on a
// logarithmic vertical axis against period T (s) or frequency f (Hz) on a
// logarithmic horizontal one. A constant SD (cm) is the line PSV = ω SD, a
// constant PSA (g) the line PSV = PSA g / ω, with ω = CircularFrequency(T)
// (the spectra's own ω, so that their points lie on the lines) and g the
// gravity in force (cm/s²).

enum class TripartiteAbscissa { Period, Frequency };

enum class TripartiteFamily { Displacement, Acceleration };

// The rectangle of the chart: XMin < XMax (s or Hz) and VMin < VMax (cm/s),
// all greater than zero.
struct TripartiteRange {
    double XMin;
    double XMax;
    double VMin;
    double VMax;
};

// One line clipped to the rectangle: from (X1, V1) to (X2, V2), X1 < X2, both
// ends on the rectangle's border; its value in cm (SD) or g (PSA) and the
// label ("10 cm", "0.5 g") to write at (LabelX, LabelV), the middle of the
// segment on the log axes. Major: a power of ten.
struct TripartiteLine {
    TripartiteFamily Family;
    double Value;
    bool Major;
    std::string Label;
    double X1;
    double V1;
    double X2;
    double V2;
    double LabelX;
    double LabelV;
};

// The lines of both families that cross the rectangle at 1, 2 and 5 times the
// powers of ten of their values while the family spans at most
// DenseGridDecades decades of values over the rectangle, at the powers of ten
// only beyond (the 2 and 5 lines would crowd the chart). Displacement lines
// first, each family ascending. An invalid rectangle or gravity gives none.
constexpr double DenseGridDecades = 4.0;

std::vector<TripartiteLine> TripartiteGridLines(const TripartiteRange& range,
                                                TripartiteAbscissa abscissa, double gravity,
                                                char decimalSeparator = '.');
