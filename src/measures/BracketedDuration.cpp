/*
 * Scans every sample once, keeping the first and last index at or above the threshold; a NaN
 * sample never counts. Example: indices 10 and 250 with dt 0.01 give 2.4 s.
 */
#include "measures/BracketedDuration.h"

#include <cmath>
#include <cstddef>

double BracketedDuration(const DOUBLEVECTOR& acceleration, double dt, double threshold) {
    std::size_t first = acceleration.size();
    std::size_t last = 0;
    for (std::size_t i = 0; i < acceleration.size(); ++i) {
        if (std::fabs(acceleration[i]) >= threshold) {
            if (first == acceleration.size()) {
                first = i;
            }
            last = i;
        }
    }
    if (first == acceleration.size()) {
        return 0;
    }
    return static_cast<double>(last - first) * dt;
}
