/*
 * Computes two cumulative absolute velocities of an acceleration in g, each summing magnitudes in
 * one pass and scaling once at the end.
 */
#include "measures/CumulativeVelocity.h"

#include <cmath>
#include <cstddef>

double CumulativeAbsoluteVelocity(const DOUBLEVECTOR& acceleration, double dt, double gravity) {
    double sum = 0; // of |x_(i-1)| + |x_i|, g
    for (std::size_t i = 1; i < acceleration.size(); ++i) {
        sum += std::fabs(acceleration[i - 1]) + std::fabs(acceleration[i]);
    }
    return 0.5 * dt * gravity * sum;
}

double CumulativeAbsoluteVelocity5(const DOUBLEVECTOR& acceleration, double dt, double gravity) {
    double sum = 0; // cm/s²
    for (const double x : acceleration) {
        const double magnitude = std::fabs(x * gravity);
        // The threshold applies to each sample's own magnitude in cm/s², and samples are summed
        // singly, not paired as in the trapezoid rule.
        if (magnitude >= Cav5Threshold) {
            sum += magnitude;
        }
    }
    return sum * dt;
}
