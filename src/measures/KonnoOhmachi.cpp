#include "measures/KonnoOhmachi.h"

#include "measures/RealTransform.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>

namespace {

// (sin x / x)^4, 1 at x = 0.
double WindowOfArgument(double x) {
    if (x == 0) {
        return 1;
    }
    const double s = std::sin(x) / x;
    const double s2 = s * s;
    return s2 * s2;
}

// Node spacing of the log grid times b: the window is sampled every 0.005 in
// its argument b log10(f / f_c), so that the linear shares and the linear
// read-back each move a weight by at most about (0.005)² / 6 of the peak; on
// measured spectra the smoothed values then agree with the direct sums to
// better than 1e-4.
constexpr double GridStepTimesB = 0.005;

} // namespace

double KonnoOhmachiWeight(double ratio, double b) {
    return WindowOfArgument(b * std::log10(ratio));
}

DOUBLEVECTOR SmoothKonnoOhmachiDirect(const DOUBLEVECTOR& frequencies,
                                      const DOUBLEVECTOR& amplitudes, double b) {
    const std::size_t n = std::min(frequencies.size(), amplitudes.size());
    DOUBLEVECTOR smoothed(n);
    for (std::size_t k = 0; k < n; ++k) {
        double weighted = 0;
        double total = 0;
        for (std::size_t j = 0; j < n; ++j) {
            const double w = KonnoOhmachiWeight(frequencies[j] / frequencies[k], b);
            weighted += w * amplitudes[j];
            total += w;
        }
        smoothed[k] = weighted / total;
    }
    return smoothed;
}

DOUBLEVECTOR SmoothKonnoOhmachi(const DOUBLEVECTOR& frequencies, const DOUBLEVECTOR& amplitudes,
                                double b) {
    const std::size_t n = std::min(frequencies.size(), amplitudes.size());
    if (n == 0) {
        return {};
    }
    const double step = GridStepTimesB / b; // log10 units between nodes
    const double origin = std::log10(frequencies[0]);
    const double span = std::log10(frequencies[n - 1]) - origin;
    const auto nodes = static_cast<std::size_t>(std::floor(span / step)) + 2;

    // Position of every frequency on the grid: node `index` plus `share` of a step.
    std::vector<std::size_t> index(n);
    DOUBLEVECTOR share(n);
    for (std::size_t k = 0; k < n; ++k) {
        const double position = (std::log10(frequencies[k]) - origin) / step;
        const double whole = std::floor(position);
        std::size_t i = whole > 0 ? static_cast<std::size_t>(whole) : 0;
        if (i > nodes - 2) {
            i = nodes - 2;
        }
        index[k] = i;
        share[k] = std::clamp(position - static_cast<double>(i), 0.0, 1.0);
    }

    // A circular convolution of length >= 2 nodes - 1 holds every node
    // distance -(nodes - 1) ... nodes - 1 once, so it equals the linear one on
    // the nodes.
    const std::size_t length = NextPowerOfTwo(2 * nodes - 1);
    RealTransform window(length);
    RealTransform weighted(length);
    RealTransform total(length);
    window.Data()[0] = 1;
    for (std::size_t m = 1; m < nodes; ++m) {
        const double w = WindowOfArgument(GridStepTimesB * static_cast<double>(m));
        window.Data()[m] = w;
        window.Data()[length - m] = w;
    }
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t i = index[k];
        weighted.Data()[i] += (1 - share[k]) * amplitudes[k];
        weighted.Data()[i + 1] += share[k] * amplitudes[k];
        total.Data()[i] += 1 - share[k];
        total.Data()[i + 1] += share[k];
    }
    window.Forward();
    weighted.Forward();
    total.Forward();
    const std::size_t coefficients = length / 2 + 1;
    for (std::size_t c = 0; c < coefficients; ++c) {
        // The window is real and even: its coefficients are real up to rounding.
        const double gain = window.Spectrum()[c].real();
        weighted.Spectrum()[c] *= gain;
        total.Spectrum()[c] *= gain;
    }
    weighted.Inverse();
    total.Inverse();

    DOUBLEVECTOR smoothed(n);
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t i = index[k];
        const double s = share[k];
        const double top = (1 - s) * weighted.Data()[i] + s * weighted.Data()[i + 1];
        const double bottom = (1 - s) * total.Data()[i] + s * total.Data()[i + 1];
        // Both sums are of non-negative terms; the transform's rounding (about
        // 1e-16 of the largest sum) can leave a vanishing one slightly below 0.
        smoothed[k] = std::max(top / bottom, 0.0);
    }
    return smoothed;
}
