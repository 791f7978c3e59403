#pragma once

#include "record/Timeserie.h"

// The default threshold of the bracketed duration.
inline constexpr double DefaultBracketThreshold = 0.05; // g

// The time (s) from the first to the last sample with |x| >= threshold (x and
// threshold in g); 0 when no sample reaches the threshold.
double BracketedDuration(const DOUBLEVECTOR& acceleration, double dt, double threshold);
