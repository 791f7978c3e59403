/*
 * Derives energy measures from an acceleration in g. CumulativeSquaredAcceleration builds the
 * running trapezoid integral of x². Its last entry feeds AriasIntensityFromIntegral and
 * RmsAccelerationOverD5_95. HusidFunction normalizes it, and HusidCrossingTime searches the result
 * for the 5, 75 and 95 % times.
 */
#include "measures/AriasIntensity.h"

#include <cmath>
#include <cstddef>
#include <numbers>

DOUBLEVECTOR CumulativeSquaredAcceleration(const DOUBLEVECTOR& acceleration, double dt) {
    DOUBLEVECTOR cumulative(acceleration.size(), 0.0);
    for (std::size_t i = 1; i < acceleration.size(); ++i) {
        const double previous = acceleration[i - 1];
        const double current = acceleration[i];
        // Example: x = 0, 1, 1 with dt 0.01 gives 0, 0.005, 0.015.
        cumulative[i] = cumulative[i - 1] + 0.5 * dt * (previous * previous + current * current);
    }
    return cumulative;
}

double AriasIntensityFromIntegral(double squaredIntegral, double gravity) {
    const double g = gravity / 100; // m/s²
    // pi / (2 g) * g² * integral of x² dt
    return std::numbers::pi / 2 * g * squaredIntegral;
}

DOUBLEVECTOR HusidFunction(const DOUBLEVECTOR& cumulative) {
    // The test !(total > 0) also refuses a NaN total.
    if (cumulative.empty() || !(cumulative.back() > 0)) {
        return {};
    }
    const double total = cumulative.back();
    DOUBLEVECTOR husid(cumulative.size());
    for (std::size_t i = 0; i < cumulative.size(); ++i) {
        husid[i] = cumulative[i] / total;
    }
    // The last entry is set exactly so that rounding cannot leave it below a level of 1.
    husid.back() = 1; // the last entry is the total itself
    return husid;
}

std::optional<double> HusidCrossingTime(const DOUBLEVECTOR& husid, double dt, double level) {
    if (husid.empty() || !(level > 0) || level > 1) {
        return std::nullopt;
    }
    // H[0] = 0 < level <= H[last] = 1: the first sample at or above the level
    // has a predecessor below it, and H rises strictly between the two.
    for (std::size_t i = 1; i < husid.size(); ++i) {
        if (husid[i] >= level) {
            // Example: H[3] = 0.04, H[4] = 0.06 and level 0.05 give fraction 0.5 and time 3.5 dt.
            const double fraction = (level - husid[i - 1]) / (husid[i] - husid[i - 1]);
            return (static_cast<double>(i - 1) + fraction) * dt;
        }
    }
    return std::nullopt;
}

std::optional<SignificantDurations> FindSignificantDurations(const DOUBLEVECTOR& husid, double dt) {
    const std::optional<double> time5 = HusidCrossingTime(husid, dt, 0.05);
    const std::optional<double> time75 = HusidCrossingTime(husid, dt, 0.75);
    const std::optional<double> time95 = HusidCrossingTime(husid, dt, 0.95);
    // All three times are returned, or none.
    if (!time5 || !time75 || !time95) {
        return std::nullopt;
    }
    return SignificantDurations{*time5, *time75, *time95};
}

std::optional<double> RmsAccelerationOverD5_95(double squaredIntegral, double d5_95) {
    if (!(d5_95 > 0)) {
        return std::nullopt;
    }
    // Example: an integral of 0.015 g² s over D5-95 = 2 s gives sqrt(0.00675), about 0.082 g.
    return std::sqrt(0.9 * squaredIntegral / d5_95);
}
