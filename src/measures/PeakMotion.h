#pragma once

#include "record/Timeserie.h"

// The largest absolute value of a series and when it first occurs.
struct SeriesPeak {
    double Value = 0; // |largest|, in the series' unit
    double Time = 0;  // s: index of the first sample holding it x dt
};

// The peak of `series` (0 at time 0 for an empty series); dt in s.
SeriesPeak FindSeriesPeak(const DOUBLEVECTOR& series, double dt);
