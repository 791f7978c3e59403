#pragma once

#include "record/Timeserie.h"

#include <optional>

// The energy measures of a record: Arias intensity, the Husid function and what
// is read from it (significant durations, RMS acceleration over D5-95). The
// acceleration x is in g; integrals use the trapezoid rule.

// The running integral of x² dt (g² s): entry i covers samples 0 ... i, entry 0
// is 0. Empty for an empty series.
DOUBLEVECTOR CumulativeSquaredAcceleration(const DOUBLEVECTOR& acceleration, double dt);

// I_A = pi / (2 g) * integral of a² dt, in m/s, with a = x * gravity / 100 (m/s²)
// and g = gravity / 100 (m/s²), from the integral of x² dt (g² s); gravity in
// cm/s².
double AriasIntensityFromIntegral(double squaredIntegral, double gravity);

// H(t_i) = cumulative(i) / cumulative(last), from 0 to 1. Empty when the total
// is not greater than zero (no energy: H is undefined).
DOUBLEVECTOR HusidFunction(const DOUBLEVECTOR& cumulative);

// The time (s) where H first reaches `level` (0 < level <= 1), by linear
// interpolation between the two samples around the crossing. nullopt for an
// empty H or a level outside (0, 1].
std::optional<double> HusidCrossingTime(const DOUBLEVECTOR& husid, double dt, double level);

// The times where H reaches 5 %, 75 % and 95 %, and the durations between them.
struct SignificantDurations {
    double Time5 = 0;  // s
    double Time75 = 0; // s
    double Time95 = 0; // s
    double D5_75() const { return Time75 - Time5; }
    double D5_95() const { return Time95 - Time5; }
};

// nullopt when H is empty (no energy).
std::optional<SignificantDurations> FindSignificantDurations(const DOUBLEVECTOR& husid, double dt);

// sqrt(0.9 * integral of x² dt / D5-95) in g: the 90 % of the energy that H puts
// between its 5 % and 95 % crossings, spread over that window. nullopt when
// D5-95 is not greater than zero.
std::optional<double> RmsAccelerationOverD5_95(double squaredIntegral, double d5_95);
