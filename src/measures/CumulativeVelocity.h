#pragma once

#include "record/Timeserie.h"

// The cumulative absolute velocity of a record, acceleration x in g, gravity in
// cm/s², dt in s.

// The threshold of CAV5: samples below 5 cm/s² do not count.
inline constexpr double Cav5Threshold = 5; // cm/s²

// CAV = integral of |a| dt (trapezoid rule), a = x * gravity: cm/s.
double CumulativeAbsoluteVelocity(const DOUBLEVECTOR& acceleration, double dt, double gravity);

// CAV5 = sum of |a_i| dt over the samples with |a_i| >= 5 cm/s²: cm/s.
double CumulativeAbsoluteVelocity5(const DOUBLEVECTOR& acceleration, double dt, double gravity);
