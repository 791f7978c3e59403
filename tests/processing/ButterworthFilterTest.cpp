#include "processing/ButterworthFilter.h"
#include "processing/RecordProcessing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace {

using Complex = std::complex<double>;

// H(e^{j w}) of the cascade, each section evaluated from its coefficients.
Complex EvaluateSections(const std::vector<Biquad>& sections, double omega) {
    const Complex z1 = std::polar(1.0, -omega); // z^-1
    Complex h = 1.0;
    for (const Biquad& s : sections) {
        h *= (s.B0 + s.B1 * z1 + s.B2 * z1 * z1) / (1.0 + s.A1 * z1 + s.A2 * z1 * z1);
    }
    return h;
}

struct Design {
    FilterBand Band;
    int Order;
    double Corner; // Hz
    double Dt;     // s
};

class ButterworthDesign : public ::testing::TestWithParam<Design> {};

// The impulse response the runner gives, transformed at a set of frequencies,
// is the transfer function of the sections evaluated directly, and its
// magnitude is the Butterworth gain; the corner sits at half power.
TEST_P(ButterworthDesign, ImpulseResponseMatchesSectionsAndButterworthGain) {
    const Design d = GetParam();
    const std::vector<Biquad> sections = DesignButterworth(d.Band, d.Order, d.Corner, d.Dt);
    ASSERT_EQ(sections.size(), static_cast<std::size_t>((d.Order + 1) / 2));

    // Long enough for the slowest pole to have decayed below rounding.
    const std::size_t n = static_cast<std::size_t>(400.0 / (d.Corner * d.Dt));
    std::vector<double> impulse(n, 0.0);
    impulse[0] = 1.0;
    RunSections(sections, impulse);

    const double nyquist = 0.5 / d.Dt;
    for (const double f :
         {0.0, 0.3 * d.Corner, d.Corner, 1.7 * d.Corner, 0.5 * nyquist, 0.93 * nyquist}) {
        const double omega = 2.0 * std::numbers::pi * f * d.Dt;
        Complex transform = 0.0;
        for (std::size_t i = n; i-- > 0;) {
            transform = transform * std::polar(1.0, -omega) + impulse[i];
        }
        const Complex direct = EvaluateSections(sections, omega);
        EXPECT_NEAR(std::abs(transform - direct), 0.0, 1e-10) << "f = " << f;
        // The coefficients are rounded: a pole near z = 1 moves by about eps / K².
        EXPECT_NEAR(std::norm(direct), ButterworthPowerGain(d.Band, d.Order, d.Corner, d.Dt, f),
                    1e-10)
            << "f = " << f;
    }
    EXPECT_NEAR(ButterworthPowerGain(d.Band, d.Order, d.Corner, d.Dt, d.Corner), 0.5, 1e-15);
}

INSTANTIATE_TEST_SUITE_P(Designs, ButterworthDesign,
                         ::testing::Values(Design{FilterBand::HighPass, 4, 0.1, 0.01},
                                           Design{FilterBand::LowPass, 4, 25.0, 0.01},
                                           Design{FilterBand::HighPass, 1, 0.5, 0.02},
                                           Design{FilterBand::LowPass, 1, 10.0, 0.005},
                                           Design{FilterBand::HighPass, 7, 0.2, 0.01},
                                           Design{FilterBand::LowPass, 8, 40.0, 0.01},
                                           Design{FilterBand::LowPass, 3, 49.0, 0.01}));

// Amplitude and phase of a sine of frequency f in series[first, first + count),
// a window of whole periods.
struct SineFit {
    double Amplitude;
    double Phase;
};
SineFit FitSine(const std::vector<double>& series, std::size_t first, std::size_t count, double f,
                double dt) {
    double s = 0.0;
    double c = 0.0;
    for (std::size_t i = first; i < first + count; ++i) {
        const double arg = 2.0 * std::numbers::pi * f * static_cast<double>(i) * dt;
        s += series[i] * std::sin(arg);
        c += series[i] * std::cos(arg);
    }
    s *= 2.0 / static_cast<double>(count);
    c *= 2.0 / static_cast<double>(count);
    return {std::hypot(s, c), std::atan2(c, s)};
}

struct SineCase {
    const char* Name;
    bool HighPass;
    bool LowPass;
    double Frequency; // Hz, of the sine
    double Dt;        // s
    double Duration;  // s
    double Periods;   // of the sine in the fitted window
};

class ZeroPhaseSine : public ::testing::TestWithParam<SineCase> {};

// A steady sine through the zero-phase filter keeps its phase and is scaled by
// |H(f)|², the product of the power gains of the high-pass and the low-pass:
// 1 in the pass band, the theoretical attenuation far in the stop band.
TEST_P(ZeroPhaseSine, ScaledByPowerGainWithoutPhaseShift) {
    const SineCase c = GetParam();
    ProcessingChain chain = EmptyProcessingChain();
    chain.HighPass = c.HighPass;
    chain.LowPass = c.LowPass;
    chain.LowCut = 0.1;
    chain.HighCut = 10.0;
    chain.FilterOrder = 4;
    const std::size_t n = static_cast<std::size_t>(std::llround(c.Duration / c.Dt)) + 1;
    std::vector<double> series(n);
    for (std::size_t i = 0; i < n; ++i) {
        series[i] = std::sin(2.0 * std::numbers::pi * c.Frequency * static_cast<double>(i) * c.Dt);
    }
    FilterSeries(series, chain, c.Dt);

    double expected = 1.0;
    if (c.HighPass) {
        expected *= ButterworthPowerGain(FilterBand::HighPass, 4, 0.1, c.Dt, c.Frequency);
    }
    if (c.LowPass) {
        expected *= ButterworthPowerGain(FilterBand::LowPass, 4, 10.0, c.Dt, c.Frequency);
    }
    const std::size_t window =
        static_cast<std::size_t>(std::llround(c.Periods / c.Frequency / c.Dt));
    const SineFit fit = FitSine(series, (n - window) / 2, window, c.Frequency, c.Dt);
    EXPECT_NEAR(fit.Amplitude / expected, 1.0, 1e-6) << c.Name << ": expected " << expected;
    EXPECT_NEAR(fit.Phase, 0.0, 1e-6) << c.Name;
}

INSTANTIATE_TEST_SUITE_P(
    Sines, ZeroPhaseSine,
    ::testing::Values(SineCase{"PassBandCentre", true, true, 1.0, 0.01, 400.0, 100.0},
                      SineCase{"HighPassStopBand", true, false, 0.02, 0.05, 2400.0, 20.0},
                      SineCase{"BandPassHighStop", true, true, 0.025, 0.05, 2400.0, 20.0},
                      SineCase{"LowPassStopBand", false, true, 40.0, 0.01, 100.0, 1000.0},
                      SineCase{"BandPassLowStop", true, true, 30.0, 0.01, 400.0, 3000.0}),
    [](const ::testing::TestParamInfo<SineCase>& info) { return std::string(info.param.Name); });

// A causal pass delays the sine by the filter's phase; a zero-phase pass does
// not, and squares the gain.
TEST(FilterSeries, CausalKeepsPhaseOfTheSectionsAndTheirGain) {
    const double dt = 0.01;
    const double f = 12.5; // above the 10 Hz corner: a clear phase lag; 8 samples a period
    const std::size_t n = 20001;
    std::vector<double> series(n);
    for (std::size_t i = 0; i < n; ++i) {
        series[i] = std::sin(2.0 * std::numbers::pi * f * static_cast<double>(i) * dt);
    }
    ProcessingChain chain = EmptyProcessingChain();
    chain.LowPass = true;
    chain.HighCut = 10.0;
    chain.ZeroPhase = false;
    FilterSeries(series, chain, dt);
    const Complex h = EvaluateSections(DesignButterworth(FilterBand::LowPass, 4, 10.0, dt),
                                       2.0 * std::numbers::pi * f * dt);
    const std::size_t window = static_cast<std::size_t>(std::llround(100.0 / f / dt));
    const SineFit fit = FitSine(series, n - window - 100, window, f, dt);
    EXPECT_NEAR(fit.Amplitude, std::abs(h), 1e-9);
    EXPECT_NEAR(fit.Phase, std::arg(h), 1e-9);
}

} // namespace
