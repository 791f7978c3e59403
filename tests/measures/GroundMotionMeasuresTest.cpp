// The ground-motion measures against what the physics fixes: integrals of a
// constant, the energy build-up of a sine, the transform of an impulse,
// Parseval's identity, the smoothing of a constant, scaling, and the
// behaviour on records without energy.

#include "measures/AriasIntensity.h"
#include "measures/BracketedDuration.h"
#include "measures/CumulativeVelocity.h"
#include "measures/FourierSpectrum.h"
#include "measures/GroundMotionParameters.h"
#include "measures/KonnoOhmachi.h"
#include "measures/PeakMotion.h"
#include "measures/SpectrumIntensity.h"
#include "record/BaselineCorrection.h"
#include "record/Integration.h"
#include "spectra/CircularFrequency.h"
#include "spectra/DampingAndPeriods.h"
#include "spectra/SdofSolver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr double Pi = std::numbers::pi;

// Samples are in units of g, and gravity is in cm/s², as the tests that multiply by gravity to get
// cm/s² show. IntegrateRecord fills the derived series from the accelerations added above.
std::unique_ptr<TimeHistory> MakeRecord(const DOUBLEVECTOR& samples, double dt,
                                        double gravity = 980) {
    auto record = std::make_unique<TimeHistory>("gm.txt", dt);
    for (const double x : samples) {
        record->AddAcceleration(x);
    }
    IntegrateRecord(*record, gravity, false);
    // Analysis refuses a record that is not marked integrated, as BadSettingsAndRecordsAreRefused
    // shows, so the flag is set after integrating.
    record->SetIntegrated(true);
    return record;
}

// Sample i is x at t = i·dt, so the first sample is at t = 0 and the last at (count − 1)·dt.
DOUBLEVECTOR Samples(std::size_t count, double dt, const std::function<double(double)>& x) {
    DOUBLEVECTOR samples(count);
    for (std::size_t i = 0; i < count; ++i) {
        samples[i] = x(static_cast<double>(i) * dt);
    }
    return samples;
}

// A burst of ground motion that starts and ends at rest: a 2.5 Hz carrier with
// a beat, under a sin² envelope over `duration` seconds.
DOUBLEVECTOR Burst(std::size_t count, double dt) {
    // Using count − 1 intervals makes sin(π t / duration) zero at both the first and the last
    // sample, so the burst starts and ends exactly at rest. This needs a count of at least 2.
    const double duration = static_cast<double>(count - 1) * dt;
    return Samples(count, dt, [duration](double t) {
        const double envelope = std::sin(Pi * t / duration);
        // The envelope and the beat keep the magnitude at or below 0.3 · 1.5 = 0.45 g.
        return 0.3 * envelope * envelope * std::sin(2 * Pi * 2.5 * t) *
               (1 + 0.5 * std::cos(2 * Pi * 0.7 * t));
    });
}

// Deterministic noise in [-1, 1).
DOUBLEVECTOR Noise(std::size_t count, std::uint32_t seed) {
    DOUBLEVECTOR samples(count);
    for (double& x : samples) {
        // A linear congruential step; uint32 arithmetic wraps it modulo 2^32.
        seed = seed * 1664525u + 1013904223u;
        // seed >> 8 keeps the top 24 bits, in [0, 16777216). Dividing by 2^23 gives [0, 2), and
        // subtracting 1 gives [-1, 1). For example, 0 maps to −1 and 16777215 maps to 1 − 2^-23.
        x = static_cast<double>(seed >> 8) / 8388608.0 - 1;
    }
    return samples;
}

GroundMotionAnalysis Analyze(const TimeHistory& record, const AnalysisSettings& settings = {},
                             const GroundMotionSettings& measures = {}) {
    // Each call builds its own engine, so no analysis can see state left by another.
    SpectraEngine engine(2);
    return AnalyzeGroundMotion(engine, record, settings, measures);
}

TEST(GroundMotionIntegrals, ConstantAccelerationGivesClosedForms) {
    // a0 = 0.2 g over T = 10 s: I_A = pi a0² T / (2 g), CAV = a0 T, CAV5 = a0 N dt.
    const double dt = 0.01;
    const std::size_t count = 1001;
    const double duration = 10;
    const DOUBLEVECTOR x(count, 0.2);
    const double gravity = 981;
    // a0 = 1.962 m/s² and g = 9.81 m/s², so the closed form gives I_A = π · 1.962² · 10 / 19.62 ≈
    // 6.16 m/s. The result is therefore expected in m/s, although gravity is passed in cm/s².
    const double a0 = 0.2 * gravity / 100; // m/s²
    const double g = gravity / 100;        // m/s²
    const DOUBLEVECTOR cumulative = CumulativeSquaredAcceleration(x, dt);
    EXPECT_NEAR(AriasIntensityFromIntegral(cumulative.back(), gravity),
                Pi * a0 * a0 * duration / (2 * g), 1e-12);
    // CAV covers the 10 s between the first and last samples: 0.2 · 981 · 10 = 1962 cm/s. CAV5
    // counts a full dt for each of the 1001 samples: 0.2 · 981 · 10.01 ≈ 1963.96 cm/s.
    EXPECT_NEAR(CumulativeAbsoluteVelocity(x, dt, gravity), 0.2 * gravity * duration, 1e-9);
    EXPECT_NEAR(CumulativeAbsoluteVelocity5(x, dt, gravity), 0.2 * gravity * count * dt, 1e-9);
    // Below 5 cm/s² nothing counts for CAV5; the plain CAV does not care.
    const DOUBLEVECTOR weak(count, 4.9 / gravity);
    EXPECT_EQ(CumulativeAbsoluteVelocity5(weak, dt, gravity), 0.0);
    EXPECT_NEAR(CumulativeAbsoluteVelocity(weak, dt, gravity), 4.9 * duration, 1e-9);
    // The whole record is above 0.05 g, none of it above 0.3 g.
    EXPECT_NEAR(BracketedDuration(x, dt, 0.05), duration, 1e-12);
    EXPECT_EQ(BracketedDuration(x, dt, 0.3), 0.0);
    // H rises linearly: 5 % at 0.5 s, 95 % at 9.5 s.
    const auto durations = FindSignificantDurations(HusidFunction(cumulative), dt);
    ASSERT_TRUE(durations);
    EXPECT_NEAR(durations->Time5, 0.5, 1e-9);
    EXPECT_NEAR(durations->D5_95(), 9.0, 1e-9);
    EXPECT_NEAR(durations->D5_75(), 7.0, 1e-9);
}

TEST(GroundMotionIntegrals, SineSpendsNinetyPercentOfItsEnergyInNinetyPercentOfItsTime) {
    // integral of sin² grows as t/2 - sin(2 w t)/(4 w): each crossing lies
    // within 1/(2 w) of its linear place.
    const double dt = 0.005;
    const double duration = 20;
    const double omega = 2 * Pi * 3;
    const auto x = Samples(4001, dt, [omega](double t) { return 0.4 * std::sin(omega * t); });
    const DOUBLEVECTOR cumulative = CumulativeSquaredAcceleration(x, dt);
    const auto durations = FindSignificantDurations(HusidFunction(cumulative), dt);
    ASSERT_TRUE(durations);
    // Each of the two crossings may be off by up to 1/(2ω), so their difference may be off by 1/ω
    // ≈ 0.053 s.
    const double slack = 1 / omega;
    EXPECT_NEAR(durations->D5_95(), 0.9 * duration, slack);
    EXPECT_NEAR(durations->D5_75(), 0.7 * duration, slack);
    // RMS over D5-95 of a sine: its amplitude / sqrt(2).
    const auto rms = RmsAccelerationOverD5_95(cumulative.back(), durations->D5_95());
    ASSERT_TRUE(rms);
    EXPECT_NEAR(*rms, 0.4 / std::sqrt(2.0), 1e-3);
}

TEST(GroundMotionIntegrals, CrossingsAreInterpolatedBetweenSamples) {
    // H = 0, 0.5, 1 at t = 0, 1, 2 s (x = 0, 1, 0 with dt = 1).
    const DOUBLEVECTOR husid = HusidFunction(CumulativeSquaredAcceleration({0, 1, 0}, 1));
    ASSERT_EQ(husid.size(), 3u);
    // 0.05 lies between H = 0 at t = 0 and H = 0.5 at t = 1; linear interpolation gives 0.05 / 0.5
    // = 0.1 s. Likewise 0.95 gives 1 + 0.45 / 0.5 = 1.9 s.
    EXPECT_DOUBLE_EQ(*HusidCrossingTime(husid, 1, 0.05), 0.1);
    EXPECT_DOUBLE_EQ(*HusidCrossingTime(husid, 1, 0.5), 1.0);
    EXPECT_DOUBLE_EQ(*HusidCrossingTime(husid, 1, 0.75), 1.5);
    EXPECT_DOUBLE_EQ(*HusidCrossingTime(husid, 1, 0.95), 1.9);
    // A level of 0 gives no time even though H starts there, and an empty Husid series gives none
    // either.
    EXPECT_FALSE(HusidCrossingTime(husid, 1, 0));
    EXPECT_FALSE(HusidCrossingTime({}, 1, 0.5));
}

TEST(GroundMotionIntegrals, PeaksAreLargestMagnitudesAtTheirFirstSample) {
    // −0.3 and 0.3 tie in magnitude. The first of them, at index 1 (t = 0.02 s), wins, and its
    // value is reported as the magnitude 0.3.
    const SeriesPeak peak = FindSeriesPeak({0.1, -0.3, 0.3, 0.2}, 0.02);
    EXPECT_EQ(peak.Value, 0.3);
    EXPECT_DOUBLE_EQ(peak.Time, 0.02);
    // An empty series gives a peak of 0.
    EXPECT_EQ(FindSeriesPeak({}, 0.02).Value, 0.0);
}

TEST(FourierAmplitudes, UnitImpulseIsFlatAtTheTimeStep) {
    const double dt = 0.02;
    const double gravity = 980;
    // Moving the impulse only changes phase, so at sample 0 and at sample 37 every amplitude
    // |X_k|·dt is 1 · 0.02.
    for (const std::size_t at : {std::size_t{0}, std::size_t{37}}) {
        DOUBLEVECTOR x(1000, 0.0);
        x[at] = 1 / gravity; // 1 cm/s²
        const FourierSpectrum spectrum = ComputeFourierSpectrum(x, dt, gravity);
        // 1000 samples are padded to 1024. The 512 frequencies run from 1/(1024 · 0.02) ≈ 0.049 Hz
        // up to the 25 Hz Nyquist frequency, with zero frequency left out.
        ASSERT_EQ(spectrum.Frequencies.size(), 512u); // zero-padded to 1024
        EXPECT_DOUBLE_EQ(spectrum.Frequencies.front(), 1 / (1024 * dt));
        EXPECT_DOUBLE_EQ(spectrum.Frequencies.back(), 1 / (2 * dt));
        for (const double amplitude : spectrum.Amplitudes) {
            ASSERT_NEAR(amplitude, dt, 1e-15);
        }
    }
}

TEST(FourierAmplitudes, ParsevalHoldsWithinRounding) {
    // dt sum a² = (A_0² + 2 sum A_k² + A_(L/2)²) / (L dt) with A_k = |X_k| dt.
    const double dt = 0.01;
    const double gravity = 980;
    const DOUBLEVECTOR x = Noise(3000, 7);
    const FourierSpectrum spectrum = ComputeFourierSpectrum(x, dt, gravity);
    // 3000 samples pad to 4096, so Amplitudes holds 2048 bins, from the first nonzero frequency up
    // to Nyquist.
    const std::size_t length = 4096;
    ASSERT_EQ(spectrum.Amplitudes.size(), length / 2);
    double energy = 0;
    double sum = 0;
    for (const double value : x) {
        energy += value * gravity * value * gravity * dt;
        sum += value * gravity;
    }
    // The zero-frequency bin is missing from the spectrum, so it is rebuilt from the sample sum as
    // |sum|·dt.
    const double a0 = std::fabs(sum) * dt;
    // The zero-frequency and Nyquist bins appear once in the one-sided sum; every other bin is
    // counted twice below.
    double spectral = a0 * a0 + spectrum.Amplitudes.back() * spectrum.Amplitudes.back();
    for (std::size_t k = 0; k + 1 < spectrum.Amplitudes.size(); ++k) {
        spectral += 2 * spectrum.Amplitudes[k] * spectrum.Amplitudes[k];
    }
    spectral /= static_cast<double>(length) * dt;
    EXPECT_NEAR(spectral / energy, 1.0, 1e-12);
}

TEST(FourierAmplitudes, TooShortOrSilentRecordsHaveNoSpectrumOrMeanPeriod) {
    // One sample gives no spectrum, and an all-zero record gives no mean period because it has no
    // amplitude to weight by.
    EXPECT_TRUE(ComputeFourierSpectrum({0.5}, 0.01, 980).Frequencies.empty());
    EXPECT_FALSE(MeanPeriod(ComputeFourierSpectrum(DOUBLEVECTOR(500, 0.0), 0.01, 980)));
}

TEST(FourierAmplitudes, MeanPeriodOfASineIsItsPeriod) {
    const double dt = 0.01;
    // 4096 samples is already a power of two, so no padding blurs the 2 Hz line, whose period is
    // 0.5 s.
    const auto x = Samples(4096, dt, [](double t) { return 0.1 * std::sin(2 * Pi * 2 * t); });
    const auto period = MeanPeriod(ComputeFourierSpectrum(x, dt, 980));
    ASSERT_TRUE(period);
    EXPECT_NEAR(*period, 0.5, 0.01);
}

TEST(KonnoOhmachiSmoothing, WindowIsOneAtItsCentreAndZeroAtItsFirstNode) {
    EXPECT_EQ(KonnoOhmachiWeight(1, 40), 1.0);
    // With b = 40 the window first reaches zero at a frequency ratio of 10^(±π/40) ≈ 1.198 and
    // 0.835.
    EXPECT_NEAR(KonnoOhmachiWeight(std::pow(10, Pi / 40), 40), 0.0, 1e-30);
    EXPECT_NEAR(KonnoOhmachiWeight(std::pow(10, -Pi / 40), 40), 0.0, 1e-30);
    // The window depends only on |log ratio|, so ratios 2 and 0.5 weigh the same.
    EXPECT_DOUBLE_EQ(KonnoOhmachiWeight(2, 20), KonnoOhmachiWeight(0.5, 20));
}

TEST(KonnoOhmachiSmoothing, ConstantSpectrumStaysConstant) {
    DOUBLEVECTOR frequencies(2000);
    for (std::size_t k = 0; k < frequencies.size(); ++k) {
        // 2000 evenly spaced frequencies starting at 0.0122, like one-sided FFT bins.
        frequencies[k] = static_cast<double>(k + 1) * 0.0122;
    }
    const DOUBLEVECTOR amplitudes(frequencies.size(), 3.5);
    for (const double b : {1.0, 20.0, 40.0, 188.5}) {
        const DOUBLEVECTOR fast = SmoothKonnoOhmachi(frequencies, amplitudes, b);
        ASSERT_EQ(fast.size(), frequencies.size());
        for (const double value : fast) {
            // A smoothing whose weights sum to one leaves a constant unchanged. The tolerance is
            // 1e-12 relative to 3.5.
            ASSERT_NEAR(value, 3.5, 3.5e-12) << "b = " << b;
        }
    }
    for (const double value : SmoothKonnoOhmachiDirect(frequencies, amplitudes, 40)) {
        ASSERT_NEAR(value, 3.5, 3.5e-12);
    }
}

TEST(KonnoOhmachiSmoothing, FastSumsAgreeWithTheDirectSums) {
    // The spectrum of a real-looking record: noise under an envelope, with a
    // dynamic range of several decades.
    const double dt = 0.01;
    DOUBLEVECTOR x = Noise(1800, 3);
    const DOUBLEVECTOR burst = Burst(1800, dt);
    for (std::size_t i = 0; i < x.size(); ++i) {
        // Scaling the noise by |burst| makes it fade where the burst does, so the spectrum spans
        // several decades. The worst relative error then tests the fast sums on small amplitudes
        // as well as large ones.
        x[i] = 0.02 * x[i] * std::fabs(burst[i]) + burst[i];
    }
    const FourierSpectrum spectrum = ComputeFourierSpectrum(x, dt, 980);
    for (const double b : {5.0, 40.0, 100.0}) {
        const DOUBLEVECTOR fast = SmoothKonnoOhmachi(spectrum.Frequencies, spectrum.Amplitudes, b);
        const DOUBLEVECTOR direct =
            SmoothKonnoOhmachiDirect(spectrum.Frequencies, spectrum.Amplitudes, b);
        ASSERT_EQ(fast.size(), direct.size());
        double worst = 0;
        for (std::size_t k = 0; k < fast.size(); ++k) {
            worst = std::max(worst, std::fabs(fast[k] - direct[k]) / direct[k]);
        }
        EXPECT_LT(worst, 1.5e-4) << "b = " << b;
    }
}

TEST(GroundMotionAnalysisTest, DurationsDoNotChangeWhenZerosAreAppended) {
    const double dt = 0.01;
    DOUBLEVECTOR x = Burst(2001, dt);
    const auto record = MakeRecord(x, dt);
    // 1500 zeros add 15 s of silence. The burst already ends at zero, so no measure below may
    // change even by rounding.
    x.resize(x.size() + 1500, 0.0);
    const auto padded = MakeRecord(x, dt);
    const GroundMotionAnalysis a = Analyze(*record);
    const GroundMotionAnalysis b = Analyze(*padded);
    ASSERT_FALSE(a.Refusal);
    ASSERT_FALSE(b.Refusal);
    ASSERT_TRUE(a.Parameters.D5_95);
    EXPECT_EQ(a.Parameters.D5_75, b.Parameters.D5_75);
    EXPECT_EQ(a.Parameters.D5_95, b.Parameters.D5_95);
    EXPECT_EQ(a.Parameters.Time5, b.Parameters.Time5);
    EXPECT_EQ(a.Parameters.BracketedDuration, b.Parameters.BracketedDuration);
    EXPECT_EQ(a.Parameters.AriasIntensity, b.Parameters.AriasIntensity);
    EXPECT_EQ(a.Parameters.CAV, b.Parameters.CAV);
    // A nonzero bracketed duration keeps the equality above from passing as 0 == 0.
    EXPECT_GT(a.Parameters.BracketedDuration, 0.0);
}

TEST(GroundMotionAnalysisTest, MeasuresScaleWithTheRecordAsTheirPhysicsSays) {
    // Doubling a record is exact in binary: linear measures double bit for bit,
    // Arias intensity quadruples, durations and periods stay.
    const double dt = 0.01;
    const DOUBLEVECTOR x = Burst(1500, dt);
    DOUBLEVECTOR doubled = x;
    for (double& value : doubled) {
        value *= 2;
    }
    GroundMotionSettings measures;
    // The default threshold would bracket a different stretch of the doubled record. A threshold
    // this small makes both bracket the same samples, so the duration can match exactly.
    measures.BracketThreshold = 1e-9; // both records bracket the same samples
    const GroundMotionAnalysis one = Analyze(*MakeRecord(x, dt), {}, measures);
    const GroundMotionAnalysis two = Analyze(*MakeRecord(doubled, dt), {}, measures);
    ASSERT_FALSE(one.Refusal);
    ASSERT_FALSE(two.Refusal);
    const GroundMotionParameters& p = one.Parameters;
    const GroundMotionParameters& q = two.Parameters;
    EXPECT_EQ(q.PGA, 2 * p.PGA);
    EXPECT_EQ(q.PGV, 2 * p.PGV);
    EXPECT_EQ(q.PGD, 2 * p.PGD);
    EXPECT_EQ(q.TimeOfPGA, p.TimeOfPGA);
    EXPECT_EQ(q.CAV, 2 * p.CAV);
    // EXPECT_DOUBLE_EQ, which allows a few units in the last place, is used where a measure may
    // round differently. Exact EXPECT_EQ is used where doubling must carry through bit for bit.
    EXPECT_DOUBLE_EQ(q.SpectrumIntensity, 2 * p.SpectrumIntensity);
    EXPECT_DOUBLE_EQ(q.AriasIntensity, 4 * p.AriasIntensity);
    EXPECT_DOUBLE_EQ(*q.RmsAcceleration, 2 * *p.RmsAcceleration);
    EXPECT_EQ(q.D5_95, p.D5_95);
    EXPECT_EQ(q.BracketedDuration, p.BracketedDuration);
    EXPECT_EQ(q.PredominantPeriod, p.PredominantPeriod);
    EXPECT_DOUBLE_EQ(*q.MeanPeriod, *p.MeanPeriod);
    // Each smoothed amplitude must double, as the smoothing is linear.
    for (std::size_t k = 0; k < one.Spectrum.Amplitudes.size(); ++k) {
        ASSERT_DOUBLE_EQ(two.Spectrum.Smoothed[k], 2 * one.Spectrum.Smoothed[k]);
    }
    // The burst's carrier is 2.5 Hz: the 5 % spectrum peaks near 0.4 s.
    ASSERT_TRUE(p.PredominantPeriod);
    // A 2.5 Hz carrier has a 0.4 s period; the tolerance of 0.06 s allows for the beat and the
    // envelope.
    EXPECT_NEAR(*p.PredominantPeriod, 0.4, 0.06);
}

// The predominant period is a period of the grid in force; the spectrum
// intensity has its own periods and does not depend on the grid beyond a
// rounding (a grid period a rounding away from a Housner one stands for it).
TEST(GroundMotionAnalysisTest, PredominantPeriodIsOnTheGridInForce) {
    const double dt = 0.01;
    const auto record = MakeRecord(Burst(1500, dt), dt);
    const GroundMotionAnalysis linear = Analyze(*record);
    ASSERT_FALSE(linear.Refusal);

    AnalysisSettings list;
    list.GridKind = PeriodGridKind::List;
    // Of these three periods 0.37 is nearest to 0.4 s, and the predominant period must be one of
    // them.
    list.PeriodList = {0.1, 0.37, 0.9};
    const GroundMotionAnalysis listed = Analyze(*record, list);
    ASSERT_FALSE(listed.Refusal);
    EXPECT_EQ(listed.Parameters.PredominantPeriod, 0.37); // the burst peaks near 0.4 s
    // The spectrum intensity is the same on the listed grid as on the default one.
    EXPECT_DOUBLE_EQ(listed.Parameters.SpectrumIntensity, linear.Parameters.SpectrumIntensity);

    AnalysisSettings logarithmic;
    logarithmic.GridKind = PeriodGridKind::Logarithmic;
    logarithmic.FirstPeriod = 0.1;
    logarithmic.LastPeriod = 1;
    logarithmic.PointsPerDecade = 10;
    const GroundMotionAnalysis log = Analyze(*record, logarithmic);
    ASSERT_FALSE(log.Refusal);
    DOUBLEVECTOR grid, frequencies;
    // The grid is rebuilt from the same settings so that std::find can look for the predominant
    // period bit for bit among its periods.
    BuildPeriodGrid(grid, frequencies, logarithmic);
    ASSERT_TRUE(log.Parameters.PredominantPeriod);
    EXPECT_NE(std::find(grid.begin(), grid.end(), *log.Parameters.PredominantPeriod), grid.end());
    EXPECT_NEAR(*log.Parameters.PredominantPeriod, 0.4, 0.06);
    EXPECT_DOUBLE_EQ(log.Parameters.SpectrumIntensity, linear.Parameters.SpectrumIntensity);
}

TEST(GroundMotionAnalysisTest, SpectrumIntensityIntegratesTheFivePercentPseudoVelocity) {
    const double dt = 0.01;
    const auto record = MakeRecord(Burst(800, dt), dt);
    const AnalysisSettings settings;
    const GroundMotionAnalysis analysis = Analyze(*record, settings);
    ASSERT_FALSE(analysis.Refusal);
    double integral = 0;
    double previous = 0;
    // Periods from 0.1 to 2.5 s in 0.01 s steps, each computed as hundredths / 100 so that no
    // rounding builds up from adding 0.01 repeatedly.
    for (int hundredths = 10; hundredths <= 250; ++hundredths) {
        const double period = hundredths / 100.0;
        double sd = 0, sv = 0, sa = 0;
        ASSERT_TRUE(ComputePeakResponse(*record, false, settings.Gravity, settings.MaxDtOverT, 0.05,
                                        period, SolverMethod::PiecewiseExact, 0.25, 0.5, sd, sv,
                                        sa));
        // Pseudo-velocity is ω times the peak displacement of the 5 % damped oscillator.
        const double psv = CircularFrequency(period) * sd;
        // The trapezoid rule needs a previous point, so the first period only seeds previous.
        if (hundredths > 10) {
            integral += 0.5 * (previous + psv) * 0.01;
        }
        previous = psv;
    }
    // The tolerance is 1e-9 relative to the integral itself.
    EXPECT_NEAR(analysis.Parameters.SpectrumIntensity, integral, 1e-9 * integral);
}

TEST(GroundMotionAnalysisTest, CorrectedRecordIsMeasuredOnItsCorrectedSeries) {
    const double dt = 0.01;
    DOUBLEVECTOR x = Burst(1000, dt);
    for (double& value : x) {
        // 0.01 g added to every sample; the parabolic correction is expected to recompute the
        // record.
        value += 0.01; // an offset the correction removes
    }
    const auto record = MakeRecord(x, dt);
    ASSERT_EQ(ApplyBaselineCorrection(*record, 980, BaselineCorrection::Parabolic),
              BaselineOutcome::Recomputed);
    const GroundMotionAnalysis analysis = Analyze(*record);
    ASSERT_FALSE(analysis.Refusal);
    // PGA and PGD must come from the corrected series. PGD differing from the raw displacement
    // peak shows the correction changed what was measured.
    EXPECT_EQ(analysis.Parameters.PGA,
              FindSeriesPeak(record->GetCorrectedAcceleration(), dt).Value);
    EXPECT_EQ(analysis.Parameters.PGD,
              FindSeriesPeak(record->GetCorrectedDisplacement(), dt).Value);
    EXPECT_NE(analysis.Parameters.PGD, FindSeriesPeak(record->GetDisplacement(), dt).Value);
}

TEST(GroundMotionAnalysisTest, RecordsWithoutEnergyLeaveUndefinedValuesEmptyWithANote) {
    struct Case {
        const char* What;
        DOUBLEVECTOR Samples;
        std::size_t Notes; // durations; predominant period; mean period
    };
    const std::vector<Case> cases = {
        {"all zero", DOUBLEVECTOR(600, 0.0), 3},
        {"one sample", {0.2}, 3},
    };
    for (const Case& c : cases) {
        const auto record = MakeRecord(c.Samples, 0.01);
        const GroundMotionAnalysis analysis = Analyze(*record);
        ASSERT_FALSE(analysis.Refusal) << c.What;
        const GroundMotionParameters& p = analysis.Parameters;
        EXPECT_FALSE(p.D5_75) << c.What;
        EXPECT_FALSE(p.D5_95) << c.What;
        EXPECT_FALSE(p.RmsAcceleration) << c.What;
        EXPECT_FALSE(p.PredominantPeriod) << c.What;
        EXPECT_FALSE(p.MeanPeriod) << c.What;
        EXPECT_TRUE(p.Husid.empty()) << c.What;
        EXPECT_EQ(p.Notes.size(), c.Notes) << c.What;
        // Every row shown for such a record is either empty or finite, so a zero total energy
        // leaks no NaN or infinity into the table.
        for (const GroundMotionRow& row : GroundMotionRows(p)) {
            EXPECT_TRUE(!row.Value || std::isfinite(*row.Value)) << c.What << " " << row.Name;
        }
        EXPECT_EQ(p.AriasIntensity, 0.0);
        EXPECT_EQ(p.SpectrumIntensity, 0.0);
    }
}

TEST(GroundMotionAnalysisTest, BadSettingsAndRecordsAreRefused) {
    const auto record = MakeRecord(Burst(300, 0.01), 0.01);
    // Zero, negative and NaN thresholds are refused before any spectrum is computed, as the empty
    // Frequencies check shows.
    for (const double threshold : {0.0, -0.05, std::nan("")}) {
        GroundMotionSettings measures;
        measures.BracketThreshold = threshold;
        const GroundMotionAnalysis analysis = Analyze(*record, {}, measures);
        ASSERT_TRUE(analysis.Refusal) << threshold;
        EXPECT_NE(analysis.Refusal->find("threshold"), std::string::npos);
        EXPECT_TRUE(analysis.Spectrum.Frequencies.empty());
    }
    // Zero, negative, NaN and 1001 are refused as smoothing bandwidths, while 188.5 was accepted
    // in ConstantSpectrumStaysConstant.
    for (const double b : {0.0, -40.0, 1001.0, std::nan("")}) {
        GroundMotionSettings measures;
        measures.SmoothingB = b;
        const GroundMotionAnalysis analysis = Analyze(*record, {}, measures);
        ASSERT_TRUE(analysis.Refusal) << b;
        EXPECT_NE(analysis.Refusal->find("Konno-Ohmachi"), std::string::npos);
    }
    // An empty record is refused, and so is one with samples that was never integrated.
    TimeHistory empty("empty.txt", 0.01);
    EXPECT_TRUE(Analyze(empty).Refusal);
    TimeHistory unintegrated("raw.txt", 0.01);
    unintegrated.AddAcceleration(0.1);
    unintegrated.AddAcceleration(0.2);
    EXPECT_TRUE(Analyze(unintegrated).Refusal);
}

TEST(GroundMotionAnalysisTest, MillionSampleRecordIsMeasured) {
    const double dt = 0.005;
    const std::size_t count = 1000000;
    // Scaled by 0.05, the noise lies in [−0.05, 0.05) g.
    DOUBLEVECTOR x = Noise(count, 11);
    for (double& value : x) {
        value *= 0.05;
    }
    const auto record = MakeRecord(x, dt);
    const GroundMotionAnalysis analysis = Analyze(*record);
    ASSERT_FALSE(analysis.Refusal);
    // 10^6 samples pad to 2^20, giving 2^19 one-sided frequencies.
    EXPECT_EQ(analysis.Spectrum.Frequencies.size(), std::size_t{1} << 19);
    EXPECT_EQ(analysis.Spectrum.Smoothed.size(), std::size_t{1} << 19);
    ASSERT_TRUE(analysis.Parameters.D5_95);
    // White noise spends its energy evenly: D5-95 is 90 % of the record.
    EXPECT_NEAR(*analysis.Parameters.D5_95, 0.9 * (count - 1) * dt, 0.01 * count * dt);
    // Noise has energy, durations and periods, so no value needed a note.
    EXPECT_TRUE(analysis.Parameters.Notes.empty());
}

} // namespace
