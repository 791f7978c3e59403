/*
 * Scans a series once for its largest absolute value and converts the index of the first sample
 * holding it into seconds.
 */
#include "measures/PeakMotion.h"

#include <cmath>
#include <cstddef>

SeriesPeak FindSeriesPeak(const DOUBLEVECTOR& series, double dt) {
    SeriesPeak peak;
    std::size_t index = 0;
    for (std::size_t i = 0; i < series.size(); ++i) {
        const double magnitude = std::fabs(series[i]);
        if (magnitude > peak.Value) { // strictly: ties keep the earliest sample
            peak.Value = magnitude;
            index = i;
        }
    }
    // An empty or all-zero series keeps index 0, so its peak time is 0.
    peak.Time = static_cast<double>(index) * dt;
    return peak;
}
