#include "spectra/ConstantDuctility.h"
#include "spectra/BilinearOscillator.h"
#include "spectra/DampingAndPeriods.h"
#include "spectra/SdofSolver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr double Gravity = 981; // cm/s²

// A ground motion of 20 s at dt = 0.01 s: forty sines from 0.3 to 12 Hz with
// pseudo-random phases and amplitudes falling above 2 Hz, under a build-up and
// decay envelope; peak about 0.35 g. Its spectrum has the usual three regions:
// acceleration-sensitive below about 0.5 s, velocity-sensitive to about 2 s,
// displacement-sensitive beyond.
std::unique_ptr<TimeHistory> Earthquake() {
    auto record = std::make_unique<TimeHistory>("quake.txt", 0.01);
    std::uint32_t seed = 12345;
    std::vector<double> frequencies, phases, amplitudes;
    for (int j = 0; j < 40; ++j) {
        seed = seed * 1664525u + 1013904223u;
        const double f = 0.3 * std::pow(40.0, j / 39.0); // Hz
        frequencies.push_back(f);
        phases.push_back(6.283185307179586 * (seed >> 8) / 16777216.0);
        amplitudes.push_back(f < 2 ? f / 2 : 2 / f);
    }
    for (int s = 0; s < 2000; ++s) {
        const double t = s * 0.01;
        const double envelope = (t / 4) * (t / 4) * std::exp(2 * (1 - t / 4));
        double x = 0;
        for (std::size_t j = 0; j < frequencies.size(); ++j) {
            x += amplitudes[j] * std::sin(6.283185307179586 * frequencies[j] * t + phases[j]);
        }
        record->AddAcceleration(0.05 * envelope * x);
    }
    return record;
}

InelasticInput Input(const TimeHistory& record, double maxDtOverT = 0.02, double xi = 0.05) {
    InelasticInput input;
    input.Series = &record.GetAccelerationSeries(false);
    input.Dt = record.GetDt();
    input.Gravity = Gravity;
    input.MaxDtOverT = maxDtOverT;
    input.DampingRatio = xi;
    return input;
}

InelasticPeaks ElasticPeaks(const InelasticInput& input, double period) {
    InelasticPeaks peaks;
    EXPECT_TRUE(ComputeInelasticPeakResponse(
        input, period, BilinearSpring{std::numeric_limits<double>::infinity(), 0}, peaks));
    return peaks;
}

double Stiffness(double period) {
    return CircularFrequency(period) * CircularFrequency(period);
}

AnalysisSettings Settings(double minPeriod, double maxPeriod, double step) {
    AnalysisSettings settings;
    settings.Gravity = Gravity;
    settings.MinPeriod = minPeriod;
    settings.MaxPeriod = maxPeriod;
    settings.PeriodStep = step;
    return settings;
}

DOUBLEVECTOR Periods(const AnalysisSettings& settings) {
    DOUBLEVECTOR periods, frequencies;
    BuildPeriodGrid(periods, frequencies, settings.MinPeriod, settings.MaxPeriod,
                    settings.PeriodStep);
    return periods;
}

ConstantDuctilitySpectra Spectra(const TimeHistory& record, const AnalysisSettings& settings,
                                 const DOUBLEVECTOR& ductilities, double alpha = 0,
                                 unsigned threads = 2) {
    DuctilityRequest request;
    request.Ductilities = ductilities;
    request.PostYieldRatio = alpha;
    request.Threads = threads;
    ConstantDuctilitySpectra spectra;
    const DuctilityOutcome outcome =
        ComputeConstantDuctilitySpectra(record, settings, request, Periods(settings), spectra);
    EXPECT_FALSE(outcome.Refusal.has_value()) << outcome.Refusal.value_or("");
    EXPECT_TRUE(outcome.Messages.empty()) << outcome.Messages.front();
    return spectra;
}

// The oscillator is elastic with alpha = 1 (whatever its yield force) and with
// a yield force above its elastic peak force; both are Newmark's
// average-acceleration oscillator of the elastic solver.
TEST(BilinearOscillator, ElasticLimitsAreTheElasticNewmarkOscillator) {
    const auto record = Earthquake();
    const InelasticInput input = Input(*record);
    for (double period : {0.02, 0.1, 0.37, 1.0, 2.5, 6.0}) {
        SCOPED_TRACE(period);
        double sd = 0, sv = 0, sa = 0;
        ASSERT_TRUE(ComputePeakResponse(*record, false, Gravity, 0.02, 0.05, period,
                                        SolverMethod::Newmark, 0.25, 0.5, sd, sv, sa));
        const InelasticPeaks elastic = ElasticPeaks(input, period);
        const double fyAbove = 1.0001 * Stiffness(period) * elastic.Displacement;
        InelasticPeaks hardening, strong;
        ASSERT_TRUE(
            ComputeInelasticPeakResponse(input, period, BilinearSpring{1e-3, 1.0}, hardening));
        ASSERT_TRUE(
            ComputeInelasticPeakResponse(input, period, BilinearSpring{fyAbove, 0.0}, strong));
        for (const InelasticPeaks* peaks :
             std::initializer_list<const InelasticPeaks*>{&elastic, &hardening, &strong}) {
            EXPECT_NEAR(peaks->Displacement, sd, 1e-10 * sd);
            EXPECT_NEAR(peaks->Velocity, sv, 1e-10 * sv);
            EXPECT_NEAR(peaks->TotalAcceleration, sa, 1e-9 * sa);
        }
        EXPECT_FALSE(strong.Yielded);
        EXPECT_FALSE(elastic.Yielded);
        // Below the elastic peak force it yields and moves differently.
        InelasticPeaks weak;
        ASSERT_TRUE(ComputeInelasticPeakResponse(
            input, period, BilinearSpring{0.5 * Stiffness(period) * elastic.Displacement, 0.0},
            weak));
        EXPECT_TRUE(weak.Yielded);
        EXPECT_GT(std::fabs(weak.Displacement - sd), 1e-3 * sd);
    }
}

// A slow ramp of ground acceleration to 0.2 g against a spring that yields at
// 0.1 g: the elastic - perfectly plastic spring cannot hold it and the
// oscillator drifts far; a hardening spring holds it where the statics say,
// u_y + (0.2 g - f_y) / (alpha k), with a total acceleration of 0.2 g.
TEST(BilinearOscillator, SpringForceIsCappedAtTheYieldForce) {
    auto record = std::make_unique<TimeHistory>("ramp.txt", 0.01);
    for (int s = 0; s <= 400; ++s) {
        record->AddAcceleration(0.2 * s / 400.0); // g, slow against T = 0.2 s
    }
    InelasticInput input = Input(*record);
    const double fy = 0.1 * Gravity; // cm/s²
    for (double alpha : {0.0, 0.1}) {
        InelasticPeaks peaks;
        ASSERT_TRUE(ComputeInelasticPeakResponse(input, 0.2, BilinearSpring{fy, alpha}, peaks));
        EXPECT_TRUE(peaks.Yielded);
        const double k = Stiffness(0.2);
        const double uy = fy / k;
        if (alpha == 0) {
            // The plastic spring cannot hold 0.2 g: the oscillator drifts far.
            EXPECT_GT(peaks.Displacement, 10 * uy);
        } else {
            // The hardening spring holds 0.2 g at u = u_y + (0.2 g - f_y) / (alpha k).
            const double u = uy + (0.2 * Gravity - fy) / (alpha * k);
            EXPECT_NEAR(peaks.Displacement, u, 0.02 * u);
            EXPECT_NEAR(peaks.TotalAcceleration, 0.2, 0.01);
        }
    }
}

// Newmark's method is of second order: on 1, 2, 4 ... 32 sub-steps per
// record step the peak displacement of a yielding oscillator settles, each
// halving changing it by much less than the one before.
TEST(BilinearOscillator, ConvergesAsTheSubStepShrinks) {
    const auto record = Earthquake();
    for (double period : {0.3, 1.2, 3.0}) {
        SCOPED_TRACE(period);
        const double fy =
            0.3 * Stiffness(period) * ElasticPeaks(Input(*record), period).Displacement;
        std::vector<double> displacements;
        for (int n : {1, 2, 4, 8, 16, 32}) {
            // The sub-step ratio that gives exactly n sub-steps.
            const double ratio = record->GetDt() / (period * (n - 0.5));
            ASSERT_EQ(SubStepCount(record->GetDt(), period, ratio), n);
            InelasticPeaks peaks;
            ASSERT_TRUE(ComputeInelasticPeakResponse(Input(*record, ratio), period,
                                                     BilinearSpring{fy, 0.0}, peaks));
            displacements.push_back(peaks.Displacement);
        }
        const double last = displacements.back();
        std::vector<double> changes;
        for (std::size_t j = 1; j < displacements.size(); ++j) {
            changes.push_back(std::fabs(displacements[j] - displacements[j - 1]));
        }
        EXPECT_LT(changes.back(), 0.1 * changes.front());
        EXPECT_LT(changes.back(), 1e-4 * last);
        // One sub-step per record step is already within 1 % of the converged peak.
        EXPECT_NEAR(displacements.front(), last, 0.01 * last);
    }
}

// Every reported point is the target within the tolerance: the oscillator
// re-run with the reported yield acceleration has that ductility, and its
// peaks are the reported ones. The strength is the largest on the scan that
// reaches the target: the grid strength above it falls short.
TEST(ConstantDuctility, ReportedStrengthsGiveTheTargetDuctility) {
    const auto record = Earthquake();
    const AnalysisSettings settings = Settings(0.05, 4, 0.15);
    const DOUBLEVECTOR targets{1.5, 2, 4, 8};
    for (double alpha : {0.0, 0.05}) {
        SCOPED_TRACE(alpha);
        const ConstantDuctilitySpectra spectra = Spectra(*record, settings, targets, alpha);
        const InelasticInput input = Input(*record);
        for (std::size_t t = 0; t < targets.size(); ++t) {
            for (std::size_t i = 1; i < spectra.Periods.size(); ++i) {
                const double period = spectra.Periods[i];
                SCOPED_TRACE(::testing::Message() << "mu " << targets[t] << " T " << period);
                const DuctilityPoint& point = spectra.Points[t][i];
                ASSERT_TRUE(point.Computed);
                ASSERT_FALSE(point.Elastic);
                const double fy = point.YieldAcceleration * Gravity;
                InelasticPeaks peaks;
                ASSERT_TRUE(
                    ComputeInelasticPeakResponse(input, period, BilinearSpring{fy, alpha}, peaks));
                const double mu = peaks.Displacement / (fy / Stiffness(period));
                EXPECT_NEAR(mu, targets[t], DuctilityTolerance * targets[t]);
                EXPECT_NEAR(point.Ductility, mu, 1e-9 * mu);
                EXPECT_NEAR(point.Displacement, peaks.Displacement, 1e-9 * peaks.Displacement);
                EXPECT_NEAR(point.Velocity, peaks.Velocity, 1e-9 * peaks.Velocity);
                EXPECT_NEAR(point.Acceleration, peaks.TotalAcceleration,
                            1e-9 * peaks.TotalAcceleration);
                // Ry = f_0 / f_y, with f_0 the elastic oscillator's peak spring force.
                const double f0 = spectra.Elastic[i].YieldAcceleration * Gravity;
                EXPECT_NEAR(point.ReductionFactor, f0 / fy, 1e-9 * point.ReductionFactor);
                EXPECT_GT(point.ReductionFactor, 1);
                // The scan's grid point above the bracket does not reach the target.
                const double eta = 1 / point.ReductionFactor;
                int j = 0;
                while (std::pow(DuctilityScanRatio, j + 1) > eta) {
                    ++j;
                }
                if (j > 0) {
                    const double above = std::pow(DuctilityScanRatio, j);
                    const double fyAbove = above * f0;
                    ASSERT_TRUE(ComputeInelasticPeakResponse(
                        input, period, BilinearSpring{fyAbove, alpha}, peaks));
                    EXPECT_LT(peaks.Displacement / (fyAbove / Stiffness(period)),
                              targets[t] * (1 + DuctilityTolerance));
                }
            }
        }
    }
}

// Physics of the spectrum, as loose checks: Ry -> 1 as mu -> 1; the
// equal-displacement rule (Ry ~ mu) in the displacement-sensitive region and
// the equal-energy rule (Ry ~ sqrt(2 mu - 1)) in the acceleration-sensitive
// one, as averages over a band of periods.
TEST(ConstantDuctility, ReductionFactorsFollowTheClassicRules) {
    const auto record = Earthquake();
    const AnalysisSettings settings = Settings(0.1, 20, 0.1);
    const DOUBLEVECTOR targets{1.02, 2, 4, 6};
    const ConstantDuctilitySpectra spectra = Spectra(*record, settings, targets);
    double worstNearOne = 0;
    for (std::size_t i = 1; i < spectra.Periods.size(); ++i) {
        worstNearOne = std::max(worstNearOne, spectra.Points[0][i].ReductionFactor);
        // A larger target ductility never needs more strength than 1.02 needs.
        EXPECT_LE(spectra.Points[0][i].ReductionFactor, spectra.Points[3][i].ReductionFactor);
    }
    EXPECT_LT(worstNearOne, 1.15);
    auto bandMean = [&](std::size_t t, double from, double to, double (*rule)(double)) {
        double sum = 0;
        int count = 0;
        for (std::size_t i = 1; i < spectra.Periods.size(); ++i) {
            if (spectra.Periods[i] >= from && spectra.Periods[i] <= to) {
                sum += std::log(spectra.Points[t][i].ReductionFactor / rule(targets[t]));
                ++count;
            }
        }
        return std::exp(sum / count);
    };
    for (std::size_t t = 1; t < targets.size(); ++t) {
        SCOPED_TRACE(targets[t]);
        const double displacementRule = bandMean(t, 10, 20, [](double mu) { return mu; });
        const double energyRule =
            bandMean(t, 0.15, 0.4, [](double mu) { return std::sqrt(2 * mu - 1); });
        EXPECT_NEAR(displacementRule, 1, 0.3); // 1.12, 1.23, 1.26 for mu = 2, 4, 6
        EXPECT_NEAR(energyRule, 1, 0.25);      // 0.90, 0.95, 0.97
    }
}

// The periods are shared among threads, but each is computed alone: any
// thread count gives the same bits.
TEST(ConstantDuctility, ResultDoesNotDependOnTheThreadCount) {
    const auto record = Earthquake();
    const AnalysisSettings settings = Settings(0.05, 3, 0.05);
    const ConstantDuctilitySpectra one = Spectra(*record, settings, {2, 5}, 0.02, 1);
    for (unsigned threads : {2u, 3u, 8u}) {
        const ConstantDuctilitySpectra many = Spectra(*record, settings, {2, 5}, 0.02, threads);
        ASSERT_EQ(one.Points.size(), many.Points.size());
        for (std::size_t t = 0; t < one.Points.size(); ++t) {
            for (std::size_t i = 0; i < one.Periods.size(); ++i) {
                const DuctilityPoint& a = one.Points[t][i];
                const DuctilityPoint& b = many.Points[t][i];
                EXPECT_EQ(std::memcmp(&a.Acceleration, &b.Acceleration, sizeof(double)), 0);
                EXPECT_EQ(std::memcmp(&a.Velocity, &b.Velocity, sizeof(double)), 0);
                EXPECT_EQ(std::memcmp(&a.Displacement, &b.Displacement, sizeof(double)), 0);
                EXPECT_EQ(std::memcmp(&a.ReductionFactor, &b.ReductionFactor, sizeof(double)), 0);
            }
        }
    }
}

// Period 0 is the rigid oscillator; the elastic curve is the elastic
// oscillator with Ry = 1 and its peak spring force as yield acceleration.
TEST(ConstantDuctility, RigidAndElasticPoints) {
    const auto record = Earthquake();
    const AnalysisSettings settings = Settings(0.5, 1.5, 0.5);
    const ConstantDuctilitySpectra spectra = Spectra(*record, settings, {3});
    ASSERT_EQ(spectra.Periods.size(), 4u);
    const DuctilityPoint& rigid = spectra.Points[0][0];
    EXPECT_EQ(rigid.Acceleration, record->PeakAcceleration());
    EXPECT_EQ(rigid.YieldAcceleration, record->PeakAcceleration());
    EXPECT_EQ(rigid.Displacement, 0);
    EXPECT_EQ(rigid.ReductionFactor, 1);
    for (std::size_t i = 1; i < 4; ++i) {
        const double period = spectra.Periods[i];
        const InelasticPeaks elastic = ElasticPeaks(Input(*record), period);
        EXPECT_EQ(spectra.Elastic[i].Displacement, elastic.Displacement);
        EXPECT_EQ(spectra.Elastic[i].ReductionFactor, 1);
        EXPECT_DOUBLE_EQ(spectra.Elastic[i].YieldAcceleration,
                         Stiffness(period) * elastic.Displacement / Gravity);
    }
}

// A strength that cannot be bracketed: an elastic reference far above the
// oscillator's real motion leaves every scanned strength short of the target;
// the point is reported as not computed instead of a guess.
TEST(ConstantDuctility, UnbracketedTargetIsNotComputed) {
    const auto record = Earthquake();
    const InelasticInput input = Input(*record);
    InelasticPeaks elastic = ElasticPeaks(input, 1.0);
    const DuctilityPoint found = SolveConstantDuctility(input, 1.0, 4, 0, elastic);
    EXPECT_TRUE(found.Computed);
    elastic.Displacement *= 1e6;
    const DuctilityPoint lost = SolveConstantDuctility(input, 1.0, 4, 0, elastic);
    EXPECT_FALSE(lost.Computed);
    // An oscillator that nothing moves never yields: elastic values, Ry = 1.
    InelasticPeaks still;
    const DuctilityPoint rest = SolveConstantDuctility(input, 1.0, 4, 0, still);
    EXPECT_TRUE(rest.Computed);
    EXPECT_TRUE(rest.Elastic);
    EXPECT_EQ(rest.ReductionFactor, 1);
}

struct ReadCase {
    std::vector<std::string> Texts;
    std::string Message; // empty: accepted
    DOUBLEVECTOR Read;
};

TEST(ConstantDuctility, ReadsAndRefusesDuctilityValues) {
    const std::vector<ReadCase> cases = {
        {{"2", "4", "6"}, "", {2, 4, 6}},
        {{"6", "", "2", "6"}, "", {2, 6}}, // sorted, repeats dropped, empty skipped
        {{"20", "1.001"}, "", {1.001, 20}},
        {{"1"}, "Ductility must be greater than 1!", {}},
        {{"2", "0.5"}, "Ductility must be greater than 1!", {}},
        {{"20.5"}, "Ductility must not be greater than 20!", {}},
        {{"2", "3", "4", "5", "6"}, "At most 4 ductility values can be computed at once!", {}},
        {{"", ""}, "Give at least one ductility value!", {}},
        {{"2", "x4"}, "\"x4\" is not a valid floating number!", {}},
        {{"nan"}, "\"nan\" is not a valid floating number!", {}},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.Message);
        DOUBLEVECTOR read{99};
        const std::optional<std::string> failure = ReadDuctilities(c.Texts, read);
        EXPECT_EQ(failure.value_or(""), c.Message);
        EXPECT_EQ(read, c.Read);
    }
    double alpha = 0.5;
    EXPECT_FALSE(ReadPostYieldRatio("0", alpha).has_value());
    EXPECT_EQ(alpha, 0);
    EXPECT_FALSE(ReadPostYieldRatio("0.999", alpha).has_value());
    for (const char* text : {"1", "-0.01", "2"}) {
        EXPECT_EQ(ReadPostYieldRatio(text, alpha).value_or(""),
                  "Post-yield stiffness ratio must be at least 0 and less than 1!");
    }
    EXPECT_EQ(alpha, 0.999);
}

// Inputs refused before anything is computed: the output stays empty.
TEST(ConstantDuctility, RefusesBadInputsAndSilentRecords) {
    const auto record = Earthquake();
    auto silent = std::make_unique<TimeHistory>("zero.txt", 0.01);
    for (int s = 0; s < 100; ++s) {
        silent->AddAcceleration(0);
    }
    const AnalysisSettings settings = Settings(0.1, 1, 0.1);
    struct Case {
        const TimeHistory* Record;
        DOUBLEVECTOR Ductilities;
        double Alpha;
        double Damping;
        std::string Message;
    };
    const std::vector<Case> cases = {
        {silent.get(),
         {2},
         0,
         0.05,
         "The record's accelerations are all zero: no oscillator yields, there is no "
         "constant-ductility spectrum!"},
        {record.get(), {}, 0, 0.05, "Give at least one ductility value!"},
        {record.get(),
         {2, 3, 4, 5, 6},
         0,
         0.05,
         "At most 4 ductility values can be computed at once!"},
        {record.get(), {1}, 0, 0.05, "Ductility must be greater than 1!"},
        {record.get(), {21}, 0, 0.05, "Ductility must not be greater than 20!"},
        {record.get(),
         {2},
         1,
         0.05,
         "Post-yield stiffness ratio must be at least 0 and less than 1!"},
        {record.get(), {2}, 0, -1, "Damping Ratio must be greater than -100%!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Message);
        DuctilityRequest request;
        request.Ductilities = c.Ductilities;
        request.PostYieldRatio = c.Alpha;
        request.DampingRatio = c.Damping;
        ConstantDuctilitySpectra spectra;
        spectra.Periods = {1, 2};
        const DuctilityOutcome outcome = ComputeConstantDuctilitySpectra(
            *c.Record, settings, request, Periods(settings), spectra);
        EXPECT_EQ(outcome.Refusal.value_or(""), c.Message);
        EXPECT_TRUE(spectra.Periods.empty());
        EXPECT_TRUE(spectra.Points.empty());
    }
}

} // namespace
