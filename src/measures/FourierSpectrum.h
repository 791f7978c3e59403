#pragma once

#include "record/Timeserie.h"

#include <optional>

// The Fourier amplitude spectrum of a record's acceleration.
struct FourierSpectrum {
    DOUBLEVECTOR Frequencies; // Hz: f_k = k / (L dt), k = 1 ... L/2
    DOUBLEVECTOR Amplitudes;  // cm/s: |X_k| dt
    DOUBLEVECTOR Smoothed;    // cm/s: Konno-Ohmachi smoothed amplitudes (empty until smoothed)
};

// The acceleration a = x * gravity (x in g, gravity in cm/s²), zero-padded to
// L = the next power of two >= its length, transformed; amplitude |X_k| dt at
// f_k = k / (L dt) for k = 1 ... L/2. Empty for fewer than two samples. Leaves
// Smoothed empty.
FourierSpectrum ComputeFourierSpectrum(const DOUBLEVECTOR& acceleration, double dt, double gravity);

// The band of the mean period.
inline constexpr double MeanPeriodLowFrequency = 0.25; // Hz
inline constexpr double MeanPeriodHighFrequency = 20;  // Hz

// T_m = sum(C_i² / f_i) / sum(C_i²) over the amplitudes C_i at 0.25 <= f_i <= 20
// Hz, in s. nullopt when that band holds no amplitude greater than zero.
std::optional<double> MeanPeriod(const FourierSpectrum& spectrum);
