#include "spectra/DampingAndPeriods.h"

#include "text/NumberText.h"

#include <algorithm>
#include <cmath>

std::optional<DampingFailure> ReadDampingRatios(DOUBLEVECTOR& dampingRatios,
                                                const std::vector<std::string>& fieldTexts,
                                                int count, char decimalSeparator) {
    dampingRatios.clear();
    const int available = static_cast<int>(fieldTexts.size());
    for (int field = 0; field < count && field < available; ++field) {
        const std::string& text = fieldTexts[static_cast<std::size_t>(field)];
        const std::optional<double> percent = ParseUserNumber(text, decimalSeparator);
        if (!percent) {
            return DampingFailure{NotAValidFloatingNumber(text), field};
        }
        // One correctly rounded division: 35 % gives the double nearest 0.35.
        const double ratio = *percent / 100.0;
        if (ratio >= 1.0) {
            return DampingFailure{"Damping Ratio must be less than 1!", field};
        }
        dampingRatios.push_back(ratio);
    }
    return std::nullopt;
}

void SortAndDeduplicate(DOUBLEVECTOR& dampingRatios) {
    std::sort(dampingRatios.begin(), dampingRatios.end());
    dampingRatios.erase(std::unique(dampingRatios.begin(), dampingRatios.end()),
                        dampingRatios.end());
}

namespace {

// The closing rule shared by the grid and its count: maxPeriod is added when
// the accumulated grid ends more than 10 % of maxPeriod short of it.
bool NeedsClosingPeriod(double lastPeriod, double maxPeriod) {
    return std::fabs(lastPeriod - maxPeriod) / std::fabs(maxPeriod) > 0.1;
}

// The end of a logarithmic grid: the index k of its last point, as a double
// (huge for settings that are refused), and whether that point is lastPeriod.
struct LogGridEnd {
    double LastIndex;
    bool OnLastPeriod;
};

// Points a distance of the grid's step apart in log10 never come within this
// many steps of each other, and log10 of a ratio of two doubles is far more
// accurate than it: a k this close to a whole number is that point.
constexpr double LogGridTolerance = 1e-9;

LogGridEnd FindLogGridEnd(double firstPeriod, double lastPeriod, std::int32_t pointsPerDecade) {
    const double steps = pointsPerDecade * std::log10(lastPeriod / firstPeriod);
    const double nearest = std::round(steps);
    if (nearest > 0 && std::fabs(steps - nearest) <= LogGridTolerance) {
        return LogGridEnd{nearest, true};
    }
    return LogGridEnd{std::floor(steps), false};
}

void FillFrequencies(const DOUBLEVECTOR& periods, DOUBLEVECTOR& frequencies) {
    frequencies.clear();
    if (periods.size() < 2) {
        return; // only for settings that never pass validation
    }
    frequencies.reserve(periods.size());
    // Entry 0 stands in for the infinite frequency of period 0.
    frequencies.push_back(1.0 / periods[1]);
    for (std::size_t i = 1; i < periods.size(); ++i) {
        frequencies.push_back(1.0 / periods[i]);
    }
}

void BuildLogarithmicGrid(DOUBLEVECTOR& periods, double firstPeriod, double lastPeriod,
                          std::int32_t pointsPerDecade) {
    const LogGridEnd end = FindLogGridEnd(firstPeriod, lastPeriod, pointsPerDecade);
    const auto lastIndex = static_cast<std::size_t>(end.LastIndex);
    periods.reserve(lastIndex + 2);
    periods.push_back(firstPeriod);
    // From k each time, not by repeated multiplication: no error accumulates
    // along the grid.
    for (std::size_t k = 1; k <= lastIndex; ++k) {
        periods.push_back(firstPeriod * std::pow(10.0, static_cast<double>(k) / pointsPerDecade));
    }
    if (end.OnLastPeriod) {
        periods.back() = lastPeriod;
    }
}

} // namespace

void BuildPeriodGrid(DOUBLEVECTOR& periods, DOUBLEVECTOR& frequencies, double minPeriod,
                     double maxPeriod, double periodStep) {
    periods.clear();
    frequencies.clear();
    periods.push_back(0.0);
    // Repeated addition, each sum rounded to double: values such as
    // 5.99999999999996 are part of the grid as they come out.
    for (double t = minPeriod; t < maxPeriod; t = t + periodStep) {
        periods.push_back(t);
    }
    if (NeedsClosingPeriod(periods.back(), maxPeriod)) {
        periods.push_back(maxPeriod);
    }
    FillFrequencies(periods, frequencies);
}

void BuildPeriodGrid(DOUBLEVECTOR& periods, DOUBLEVECTOR& frequencies,
                     const AnalysisSettings& settings) {
    switch (settings.GridKind) {
    case PeriodGridKind::Linear:
        BuildPeriodGrid(periods, frequencies, settings.MinPeriod, settings.MaxPeriod,
                        settings.PeriodStep);
        return;
    case PeriodGridKind::Logarithmic:
        periods.clear();
        periods.push_back(0.0);
        BuildLogarithmicGrid(periods, settings.FirstPeriod, settings.LastPeriod,
                             settings.PointsPerDecade);
        break;
    case PeriodGridKind::List:
        periods.clear();
        periods.reserve(settings.PeriodList.size() + 1);
        periods.push_back(0.0);
        periods.insert(periods.end(), settings.PeriodList.begin(), settings.PeriodList.end());
        break;
    }
    FillFrequencies(periods, frequencies);
}

void PrepareSpectraGrid(const AnalysisSettings& settings, DOUBLEVECTOR& dampingRatios,
                        DOUBLEVECTOR& periods, DOUBLEVECTOR& frequencies) {
    BuildPeriodGrid(periods, frequencies, settings);
    SortAndDeduplicate(dampingRatios);
}

std::size_t PeriodGridSize(double minPeriod, double maxPeriod, double periodStep,
                           std::size_t limit) {
    std::size_t count = 1; // period 0
    double last = 0.0;
    for (double t = minPeriod; t < maxPeriod; t = t + periodStep) {
        if (count > limit) {
            return limit + 1;
        }
        ++count;
        last = t;
    }
    if (NeedsClosingPeriod(last, maxPeriod)) {
        ++count;
    }
    return std::min(count, limit + 1);
}

std::size_t LogPeriodGridSize(double firstPeriod, double lastPeriod, std::int32_t pointsPerDecade,
                              std::size_t limit) {
    const double lastIndex = FindLogGridEnd(firstPeriod, lastPeriod, pointsPerDecade).LastIndex;
    // Period 0 and points 0 ... lastIndex; compared as doubles first, since
    // lastIndex may exceed any integer (or be infinite when the ratio overflows).
    if (!(lastIndex + 2 <= static_cast<double>(limit))) {
        return limit + 1;
    }
    return static_cast<std::size_t>(lastIndex) + 2;
}
