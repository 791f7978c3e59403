/*
 * Builds the amplitude spectrum through RealTransform; MeanPeriod then weights its unsmoothed
 * amplitudes within a fixed band.
 */
#include "measures/FourierSpectrum.h"

#include "measures/RealTransform.h"

#include <cmath>
#include <cstddef>

FourierSpectrum ComputeFourierSpectrum(const DOUBLEVECTOR& acceleration, double dt,
                                       double gravity) {
    FourierSpectrum spectrum;
    if (acceleration.size() < 2) {
        return spectrum;
    }
    // Example: 3000 samples pad to 4096, with the last 1096 entries zero.
    const std::size_t length = NextPowerOfTwo(acceleration.size());
    RealTransform transform(length);
    double* data = transform.Data();
    for (std::size_t i = 0; i < acceleration.size(); ++i) {
        data[i] = acceleration[i] * gravity; // cm/s²; the rest stays 0
    }
    transform.Forward();
    const std::complex<double>* coefficients = transform.Spectrum();
    const std::size_t count = length / 2;
    spectrum.Frequencies.resize(count);
    spectrum.Amplitudes.resize(count);
    const double lengthInSeconds = static_cast<double>(length) * dt;
    // Index 0, the zero frequency, is left out. With L = 4096 and dt 0.01, f runs from about
    // 0.0244 Hz to 50 Hz.
    for (std::size_t k = 1; k <= count; ++k) {
        spectrum.Frequencies[k - 1] = static_cast<double>(k) / lengthInSeconds;
        spectrum.Amplitudes[k - 1] = std::abs(coefficients[k]) * dt;
    }
    return spectrum;
}

std::optional<double> MeanPeriod(const FourierSpectrum& spectrum) {
    double weighted = 0; // sum of C² / f
    double total = 0;    // sum of C²
    // The loop is bounded by both vectors, so vectors of different sizes are read only over their
    // shared length.
    for (std::size_t i = 0; i < spectrum.Frequencies.size() && i < spectrum.Amplitudes.size();
         ++i) {
        const double f = spectrum.Frequencies[i];
        if (f < MeanPeriodLowFrequency || f > MeanPeriodHighFrequency) {
            continue;
        }
        const double squared = spectrum.Amplitudes[i] * spectrum.Amplitudes[i];
        weighted += squared / f;
        total += squared;
    }
    // The test !(total > 0) also refuses a NaN total.
    if (!(total > 0)) {
        return std::nullopt;
    }
    return weighted / total;
}
