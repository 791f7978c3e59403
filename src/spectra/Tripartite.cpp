#include "spectra/Tripartite.h"

#include "spectra/CircularFrequency.h"
#include "text/NumberText.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>

namespace {

// A line of the family as PSV = Coefficient X^Slope (Slope +1 or -1) on the
// chart's axes.
struct LineShape {
    double Coefficient;
    int Slope;
};

// The chart's circular frequency at x: ω = C / T, or C f.
LineShape Shape(TripartiteFamily family, TripartiteAbscissa abscissa, double value,
                double gravity) {
    const double c = CircularFrequencyConstant;
    if (family == TripartiteFamily::Displacement) {
        // PSV = ω SD: C SD / T, C SD f.
        return abscissa == TripartiteAbscissa::Period ? LineShape{c * value, -1}
                                                      : LineShape{c * value, 1};
    }
    // PSV = PSA g / ω: PSA g T / C, PSA g / (C f).
    return abscissa == TripartiteAbscissa::Period ? LineShape{value * gravity / c, 1}
                                                  : LineShape{value * gravity / c, -1};
}

double LineV(const LineShape& shape, double x) {
    return shape.Slope > 0 ? shape.Coefficient * x : shape.Coefficient / x;
}

// The x where the line reaches v.
double LineX(const LineShape& shape, double v) {
    return shape.Slope > 0 ? v / shape.Coefficient : shape.Coefficient / v;
}

// The family's values at the rectangle's four corners span lowest .. highest.
void ValueSpan(TripartiteFamily family, TripartiteAbscissa abscissa, const TripartiteRange& r,
               double gravity, double& lowest, double& highest) {
    const double c = CircularFrequencyConstant;
    lowest = HUGE_VAL;
    highest = 0;
    for (const double x : {r.XMin, r.XMax}) {
        for (const double v : {r.VMin, r.VMax}) {
            const double omega = abscissa == TripartiteAbscissa::Period ? c / x : c * x;
            const double value =
                family == TripartiteFamily::Displacement ? v / omega : v * omega / gravity;
            lowest = std::min(lowest, value);
            highest = std::max(highest, value);
        }
    }
}

bool Clip(const LineShape& shape, const TripartiteRange& r, TripartiteLine& line) {
    // The x where the line meets the lower and the upper PSV.
    const double atVMin = LineX(shape, r.VMin);
    const double atVMax = LineX(shape, r.VMax);
    const double xLow = shape.Slope > 0 ? atVMin : atVMax;
    const double xHigh = shape.Slope > 0 ? atVMax : atVMin;
    line.X1 = std::max(r.XMin, xLow);
    line.X2 = std::min(r.XMax, xHigh);
    if (!(line.X1 < line.X2)) {
        return false;
    }
    // An end cut by a horizontal side takes that side's PSV exactly.
    const double vLowEnd = shape.Slope > 0 ? r.VMin : r.VMax;
    const double vHighEnd = shape.Slope > 0 ? r.VMax : r.VMin;
    line.V1 = line.X1 == xLow ? vLowEnd : LineV(shape, line.X1);
    line.V2 = line.X2 == xHigh ? vHighEnd : LineV(shape, line.X2);
    // The product of two far ends can overflow (or underflow) where the
    // product of their roots cannot.
    line.LabelX = std::sqrt(line.X1) * std::sqrt(line.X2);
    line.LabelV = LineV(shape, line.LabelX);
    return true;
}

void AddFamily(TripartiteFamily family, const TripartiteRange& range, TripartiteAbscissa abscissa,
               double gravity, char decimalSeparator, std::vector<TripartiteLine>& lines) {
    double lowest = 0;
    double highest = 0;
    ValueSpan(family, abscissa, range, gravity, lowest, highest);
    // A rectangle can span more values than a double holds (hundreds of
    // decades): the lines drawn are those of the values it can hold.
    lowest = std::max(lowest, DBL_MIN);
    highest = std::min(highest, DBL_MAX);
    if (!(lowest <= highest)) {
        return;
    }
    const bool dense = std::log10(highest / lowest) <= DenseGridDecades;
    const auto firstDecade = static_cast<int>(std::floor(std::log10(lowest)));
    const auto lastDecade = static_cast<int>(std::ceil(std::log10(highest)));
    const char* unit = family == TripartiteFamily::Displacement ? " cm" : " g";
    for (int decade = firstDecade; decade <= lastDecade; ++decade) {
        for (const double mantissa : {1.0, 2.0, 5.0}) {
            if (!dense && mantissa != 1.0) {
                continue;
            }
            const double value = mantissa * std::pow(10.0, decade);
            const LineShape shape = Shape(family, abscissa, value, gravity);
            if (!(value <= DBL_MAX && shape.Coefficient >= DBL_MIN &&
                  shape.Coefficient <= DBL_MAX)) {
                continue;
            }
            TripartiteLine line{};
            line.Family = family;
            line.Value = value;
            line.Major = mantissa == 1.0;
            if (!Clip(shape, range, line)) {
                continue;
            }
            line.Label = FormatTickLabel(value, value, decimalSeparator) + unit;
            lines.push_back(std::move(line));
        }
    }
}

} // namespace

std::vector<TripartiteLine> TripartiteGridLines(const TripartiteRange& range,
                                                TripartiteAbscissa abscissa, double gravity,
                                                char decimalSeparator) {
    std::vector<TripartiteLine> lines;
    const bool valid = range.XMin > 0 && range.XMin < range.XMax && std::isfinite(range.XMax) &&
                       range.VMin > 0 && range.VMin < range.VMax && std::isfinite(range.VMax) &&
                       gravity > 0 && std::isfinite(gravity);
    if (!valid) {
        return lines;
    }
    AddFamily(TripartiteFamily::Displacement, range, abscissa, gravity, decimalSeparator, lines);
    AddFamily(TripartiteFamily::Acceleration, range, abscissa, gravity, decimalSeparator, lines);
    return lines;
}
