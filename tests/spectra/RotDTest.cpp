#include "spectra/RotD.h"

#include "spectra/CircularFrequency.h"
#include "spectra/DampingAndPeriods.h"
#include "spectra/SdofSolver.h"
#include "spectra/SpectraAnalysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// Irregular enveloped motion (g) from a seed, so that two seeds give two
// unrelated horizontal components.
DOUBLEVECTOR Motion(std::size_t count, std::uint64_t seed) {
    DOUBLEVECTOR motion;
    std::uint64_t state = seed;
    for (std::size_t i = 0; i < count; ++i) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        const double noise = static_cast<double>(state >> 11) / 9007199254740992.0 - 0.5;
        const double t = static_cast<double>(i) / static_cast<double>(count);
        motion.push_back(0.01 + 0.5 * noise * std::sin(3.14159 * t) +
                         0.1 * std::sin(0.05 * static_cast<double>(i) + seed % 7));
    }
    return motion;
}

std::unique_ptr<TimeHistory> Record(const std::string& name, const DOUBLEVECTOR& samples,
                                    double dt = 0.01) {
    auto record = std::make_unique<TimeHistory>(name, dt);
    for (double x : samples) {
        record->AddAcceleration(x);
    }
    return record;
}

bool SameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

AnalysisSettings Settings(SolverMethod method) {
    AnalysisSettings settings;
    settings.Method = static_cast<std::int32_t>(method);
    return settings;
}

double SingleSD(const TimeHistory& record, const AnalysisSettings& s, double ratio, double period) {
    double sd = 0, sv = 0, sa = 0;
    EXPECT_TRUE(ComputePeakResponse(record, false, s.Gravity, s.MaxDtOverT, ratio, period,
                                    static_cast<SolverMethod>(s.Method), s.NewmarkBeta,
                                    s.NewmarkGamma, sd, sv, sa));
    return sd;
}

RotatedPeaks PairPeaks(const DOUBLEVECTOR& a, const DOUBLEVECTOR& b, const AnalysisSettings& s,
                       double ratio, double period) {
    RotatedPeakTracker tracker;
    TrackOscillatorPair(a, b, 0.01, s, ratio, period, tracker);
    return tracker.Finish();
}

const SolverMethod methods[] = {SolverMethod::PiecewiseExact, SolverMethod::Newmark};
// Sub-step counts 26, 6, 2 and 1 at dt = 0.01 s and dt/T = 0.02.
const double periods[] = {0.02, 0.1, 0.4, 1.0, 3.0};

} // namespace

// The hull-based tracker against a scan of every point at every angle, on
// clouds that stress the filter and the hull: a spiral like an oscillator's
// trajectory, a noisy cloud, a polarised (nearly flat) cloud, points exactly on
// a line, on a circle, a single point and the origin alone. Fed in pieces of
// uneven size, so that the filter polygon changes between pieces.
TEST(RotatedPeakTrackerTest, EqualsTheBruteForceScan) {
    struct Cloud {
        const char* name;
        std::vector<ComponentPoint> points;
    };
    std::vector<Cloud> clouds;
    std::uint64_t state = 99;
    auto uniform = [&state] {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>(state >> 11) / 9007199254740992.0 - 0.5;
    };
    Cloud spiral{"spiral", {}}, noisy{"noisy", {}}, flat{"flat", {}}, line{"line", {}},
        circle{"circle", {}};
    for (int i = 0; i < 30000; ++i) {
        const double t = i * 0.013;
        const double r = std::sin(t * 0.01) * (1 + 0.3 * std::sin(t * 0.37));
        spiral.points.push_back({r * std::cos(t), 0.6 * r * std::sin(t + 0.4)});
        noisy.points.push_back({uniform(), uniform() * 3});
        flat.points.push_back({uniform(), 1e-7 * uniform()});
        line.points.push_back({0.25 * i, -0.5 * i});
        circle.points.push_back({std::cos(i * 0.001), std::sin(i * 0.001)});
    }
    for (Cloud* c : {&spiral, &noisy, &flat, &line, &circle}) {
        clouds.push_back(std::move(*c));
    }
    clouds.push_back({"one point", {{-3.5, 2.25}}});
    clouds.push_back({"origin", {{0, 0}, {0, 0}}});

    int bitEqual = 0, compared = 0;
    for (const Cloud& cloud : clouds) {
        SCOPED_TRACE(cloud.name);
        const RotatedPeaks expected =
            RotatedPeaksBruteForce(cloud.points.data(), cloud.points.size());
        RotatedPeakTracker tracker;
        std::size_t start = 0, piece = 1;
        while (start < cloud.points.size()) {
            const std::size_t count = std::min(piece, cloud.points.size() - start);
            tracker.Add(cloud.points.data() + start, count);
            start += count;
            piece = piece * 3 + 1;
        }
        const RotatedPeaks actual = tracker.Finish();
        const double largest = *std::max_element(expected.begin(), expected.end());
        for (int k = 0; k < RotationAngleCount; ++k) {
            EXPECT_NEAR(actual[k], expected[k], 2e-16 * largest) << "angle " << k;
            bitEqual += SameBits(actual[k], expected[k]) ? 1 : 0;
            ++compared;
        }
    }
    // Equal to rounding by construction; on these clouds they are in fact
    // equal bit for bit.
    EXPECT_EQ(bitEqual, compared);
}

// Hulls where the walk over the corners meets ties and where the compaction
// meets degenerate sets: corners that project equally at whole degrees (a
// polygon with corners at half degrees, a rectangle on the axes with points
// along its sides), corners closer than rounding, a line that misses the
// origin (the hull with the mirrors is a parallelogram with two sides on the
// line), points already given with their mirrors, a short trajectory repeated
// in every piece, and single points, a point and its mirror, on the axes and
// off them. The peaks are the scan's to rounding (a point the hull drops as
// collinear may project an ulp above the corners beside it), and never above
// it: the corners are points of the cloud.
TEST(RotatedPeakTrackerTest, TiesAndDegenerateHullsEqualTheBruteForceScan) {
    const double degree = 3.14159265358979323846 / 180;
    struct Cloud {
        const char* name;
        std::vector<ComponentPoint> points;
    };
    std::vector<Cloud> clouds;
    Cloud halfDegrees{"corners at half degrees", {}}, rectangle{"rectangle", {}},
        close{"corners within rounding", {}}, offLine{"line off the origin", {}},
        mirrored{"points with their mirrors", {}}, repeated{"repeated trajectory", {}};
    for (int k = 0; k < 360; ++k) {
        halfDegrees.points.push_back(
            {3 * std::cos((k + 0.5) * degree), 3 * std::sin((k + 0.5) * degree)});
    }
    for (int i = -40; i <= 40; ++i) {
        rectangle.points.push_back({0.05 * i, 1.5});
        rectangle.points.push_back({2.0, 0.0375 * i});
        offLine.points.push_back({0.125 * i, 1.0});
    }
    const double tiny = std::ldexp(1.0, -52);
    for (int i = 0; i < 200; ++i) {
        const double a = i * 7 * degree;
        close.points.push_back({std::cos(a), 0.5 * std::sin(a)});
        close.points.push_back({1 + tiny * (i % 3), tiny * (i % 5)});
        close.points.push_back({1 - tiny * (i % 4), -tiny * (i % 7)});
        const ComponentPoint p{std::cos(3 * a) * (1 + 0.1 * std::sin(a)), 0.7 * std::sin(2 * a)};
        mirrored.points.push_back(p);
        mirrored.points.push_back({-p.X, -p.Y});
    }
    for (int round = 0; round < 50; ++round) {
        for (int i = 0; i < 40; ++i) {
            repeated.points.push_back({std::sin(i * 0.3), 0.4 * std::cos(i * 0.3 + 0.2)});
        }
    }
    for (Cloud* c : {&halfDegrees, &rectangle, &close, &offLine, &mirrored, &repeated}) {
        clouds.push_back(std::move(*c));
    }
    clouds.push_back({"point on the x axis", {{-2.5, 0}}});
    clouds.push_back({"point on the y axis", {{0, -1.25}}});
    clouds.push_back({"point and its mirror", {{0.3, -0.7}, {-0.3, 0.7}, {0, 0}}});

    for (const Cloud& cloud : clouds) {
        SCOPED_TRACE(cloud.name);
        const RotatedPeaks expected =
            RotatedPeaksBruteForce(cloud.points.data(), cloud.points.size());
        for (std::size_t piece : {std::size_t{7}, cloud.points.size()}) {
            RotatedPeakTracker tracker;
            for (std::size_t start = 0; start < cloud.points.size(); start += piece) {
                tracker.Add(cloud.points.data() + start,
                            std::min(piece, cloud.points.size() - start));
            }
            const RotatedPeaks actual = tracker.Finish();
            const double largest = *std::max_element(expected.begin(), expected.end());
            for (int k = 0; k < RotationAngleCount; ++k) {
                SCOPED_TRACE("piece " + std::to_string(piece) + ", angle " + std::to_string(k));
                EXPECT_LE(actual[k], expected[k]);
                EXPECT_NEAR(actual[k], expected[k], 2e-16 * largest);
            }
        }
    }
}

TEST(RotDFromPeaksTest, MedianOfTheMiddleTwoAndFirstLargestAngle) {
    RotatedPeaks peaks{};
    for (int k = 0; k < RotationAngleCount; ++k) {
        peaks[k] = (k * 37) % 180; // a permutation of 0 ... 179
    }
    peaks[100] = 500;
    peaks[150] = 500;
    const RotDValue value = RotDFromPeaks(peaks);
    EXPECT_EQ(value.RotD100, 500);
    EXPECT_EQ(value.Angle, 100);
    RotatedPeaks sorted = peaks;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(value.RotD50, (sorted[89] + sorted[90]) / 2);
}

// Identical components: the peak at 0 and at 90 degrees is the single
// component's SD bit for bit (the same sub-step displacements); every angle
// scales it by |cos + sin|, so RotD100 = sqrt 2 SD at 45 degrees and RotD50 =
// SD times the median of |cos + sin|.
TEST(RotDTest, IdenticalComponentsScaleTheSingleSpectrum) {
    const DOUBLEVECTOR motion = Motion(1500, 7);
    const auto record = Record("a.txt", motion);
    const RotationTable& table = RotationAngles();
    RotatedPeaks factors{};
    for (int k = 0; k < RotationAngleCount; ++k) {
        factors[k] = std::fabs(table.Cos[k] + table.Sin[k]);
    }
    std::sort(factors.begin(), factors.end());
    const double medianFactor = (factors[89] + factors[90]) / 2;
    for (SolverMethod method : methods) {
        const AnalysisSettings s = Settings(method);
        for (double period : periods) {
            SCOPED_TRACE(period);
            const double sd = SingleSD(*record, s, 0.05, period);
            const RotatedPeaks peaks = PairPeaks(motion, motion, s, 0.05, period);
            EXPECT_TRUE(SameBits(peaks[0], sd));
            EXPECT_TRUE(SameBits(peaks[90], sd));
            const RotDValue value = RotDFromPeaks(peaks);
            EXPECT_EQ(value.Angle, 45);
            EXPECT_NEAR(value.RotD100, std::sqrt(2.0) * sd, 1e-15 * sd);
            EXPECT_NEAR(value.RotD50, medianFactor * sd, 1e-15 * sd);
        }
    }
}

// Two unrelated components: 0 and 90 degrees are each component's own SD,
// RotD100 is at least the larger of them and RotD50 at most RotD100; a zero
// second component gives RotD100 = the first's SD at 0 degrees.
TEST(RotDTest, BoundsOfTwoComponentsAndAZeroSecond) {
    const DOUBLEVECTOR a = Motion(1200, 3);
    const DOUBLEVECTOR b = Motion(1200, 11);
    const DOUBLEVECTOR zero(a.size(), 0.0);
    const auto ra = Record("a.txt", a);
    const auto rb = Record("b.txt", b);
    for (SolverMethod method : methods) {
        const AnalysisSettings s = Settings(method);
        for (double ratio : {0.0, 0.05, 0.2}) {
            for (double period : periods) {
                SCOPED_TRACE(std::to_string(ratio) + " " + std::to_string(period));
                const double sda = SingleSD(*ra, s, ratio, period);
                const double sdb = SingleSD(*rb, s, ratio, period);
                const RotatedPeaks peaks = PairPeaks(a, b, s, ratio, period);
                EXPECT_TRUE(SameBits(peaks[0], sda));
                EXPECT_TRUE(SameBits(peaks[90], sdb));
                const RotDValue value = RotDFromPeaks(peaks);
                EXPECT_GE(value.RotD100, std::max(sda, sdb));
                EXPECT_LE(value.RotD50, value.RotD100);
                EXPECT_GT(value.RotD50, 0);

                const RotDValue alone = RotDFromPeaks(PairPeaks(a, zero, s, ratio, period));
                EXPECT_TRUE(SameBits(alone.RotD100, sda));
                EXPECT_EQ(alone.Angle, 0);
            }
        }
    }
}

// A pair and the same pair turned by 30 degrees (a' = a cos + b sin,
// b' = -a sin + b cos) have the same 180 peaks, shifted by 30 degrees: the same
// RotD50 and RotD100 up to the rounding of the turned samples.
TEST(RotDTest, TurningThePairChangesNothingButTheAngle) {
    const DOUBLEVECTOR a = Motion(1000, 5);
    const DOUBLEVECTOR b = Motion(1000, 8);
    const double alpha = 30 * 3.14159265358979323846 / 180;
    DOUBLEVECTOR ta, tb;
    for (std::size_t i = 0; i < a.size(); ++i) {
        ta.push_back(a[i] * std::cos(alpha) + b[i] * std::sin(alpha));
        tb.push_back(-a[i] * std::sin(alpha) + b[i] * std::cos(alpha));
    }
    const DOUBLEVECTOR grid{0.0, 0.05, 0.3, 1.0, 2.5};
    for (SolverMethod method : methods) {
        const AnalysisSettings s = Settings(method);
        RotDCurves straight, turned;
        ASSERT_FALSE(
            ComputeRotDCurves(*Record("a", a), *Record("b", b), s, {0.05}, grid, straight).Refusal);
        ASSERT_FALSE(
            ComputeRotDCurves(*Record("a", ta), *Record("b", tb), s, {0.05}, grid, turned).Refusal);
        for (std::size_t i = 0; i < grid.size(); ++i) {
            SCOPED_TRACE(grid[i]);
            EXPECT_NEAR(turned.RotD50PSA[0][i], straight.RotD50PSA[0][i],
                        1e-9 * straight.RotD50PSA[0][i]);
            EXPECT_NEAR(turned.RotD100PSA[0][i], straight.RotD100PSA[0][i],
                        1e-9 * straight.RotD100PSA[0][i]);
            EXPECT_NEAR(turned.RotD100SD[0][i], straight.RotD100SD[0][i],
                        1e-9 * straight.RotD100SD[0][i]);
            EXPECT_EQ((turned.RotD100Angle[0][i] + 30) % 180, straight.RotD100Angle[0][i]);
        }
    }
}

// The spectra of a pair: period 0 is the rotated peak ground acceleration,
// PSA = omega² SD / g, values do not depend on the thread count, and a shorter
// record is extended with zeros (the same bits as extending it by hand).
TEST(RotDTest, CurvesThreadsAndExtension) {
    const DOUBLEVECTOR a = Motion(900, 2);
    DOUBLEVECTOR b = Motion(700, 4);
    DOUBLEVECTOR frequencies, grid;
    BuildPeriodGrid(grid, frequencies, 0.02, 3, 0.1);
    const AnalysisSettings s = Settings(SolverMethod::PiecewiseExact);
    const DOUBLEVECTOR ratios{0.02, 0.05};
    RotDCurves one, many, padded;
    const RotDOutcome outcome =
        ComputeRotDCurves(*Record("a.at2", a), *Record("b.at2", b), s, ratios, grid, one, 1);
    ASSERT_FALSE(outcome.Refusal);
    ASSERT_TRUE(outcome.Extension);
    EXPECT_EQ(*outcome.Extension, "b.at2 extended with zeros from 700 to 900 samples");
    ASSERT_FALSE(
        ComputeRotDCurves(*Record("a.at2", a), *Record("b.at2", b), s, ratios, grid, many, 3)
            .Refusal);
    b.resize(a.size(), 0.0);
    const RotDOutcome full =
        ComputeRotDCurves(*Record("a.at2", a), *Record("b.at2", b), s, ratios, grid, padded, 2);
    EXPECT_FALSE(full.Extension);

    ASSERT_EQ(one.RotD50PSA.size(), 2u);
    for (std::size_t j = 0; j < ratios.size(); ++j) {
        ASSERT_EQ(one.RotD50PSA[j].size(), grid.size());
        for (std::size_t i = 0; i < grid.size(); ++i) {
            for (const auto* curves : {&many, &padded}) {
                EXPECT_TRUE(SameBits(one.RotD50PSA[j][i], curves->RotD50PSA[j][i]));
                EXPECT_TRUE(SameBits(one.RotD100SD[j][i], curves->RotD100SD[j][i]));
                EXPECT_EQ(one.RotD100Angle[j][i], curves->RotD100Angle[j][i]);
            }
            if (i > 0) {
                const double omega = CircularFrequency(grid[i]);
                EXPECT_TRUE(SameBits(one.RotD100PSA[j][i],
                                     PseudoAcceleration(omega, one.RotD100SD[j][i], s.Gravity)));
                EXPECT_LE(one.RotD50SD[j][i], one.RotD100SD[j][i]);
            }
        }
        const RotatedPeaks ground = [&] {
            std::vector<ComponentPoint> points;
            for (std::size_t k = 0; k < a.size(); ++k) {
                points.push_back({a[k], b[k]});
            }
            return RotatedPeaksBruteForce(points.data(), points.size());
        }();
        const RotDValue pga = RotDFromPeaks(ground);
        EXPECT_EQ(one.RotD50PSA[j][0], pga.RotD50);
        EXPECT_EQ(one.RotD100PSA[j][0], pga.RotD100);
        EXPECT_EQ(one.RotD100Angle[j][0], pga.Angle);
        EXPECT_EQ(one.RotD100SD[j][0], 0);
    }
}

TEST(RotDTest, RefusedPairs) {
    const DOUBLEVECTOR a = Motion(300, 1);
    DOUBLEVECTOR bad = a;
    bad[120] = std::numeric_limits<double>::infinity();
    const DOUBLEVECTOR grid{0.0, 0.1, 1.0};
    const AnalysisSettings s;
    struct Case {
        const char* name;
        std::unique_ptr<TimeHistory> first, second;
        const char* message;
    };
    Case cases[] = {
        {"time steps", Record("a", a, 0.01), Record("b", a, 0.005),
         "The two components have different time steps (0.01 s and 0.005 s): no RotD spectra!"},
        {"empty", Record("a", a), Record("b", {}), "b has no samples: no RotD spectra!"},
        {"not finite", Record("a", bad), Record("b", a),
         "a holds a value that is not a finite number: no RotD spectra!"},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        RotDCurves curves;
        curves.RotD50SD.push_back({1.0});
        const RotDOutcome outcome = ComputeRotDCurves(*c.first, *c.second, s, {0.05}, grid, curves);
        ASSERT_TRUE(outcome.Refusal);
        EXPECT_EQ(*outcome.Refusal, c.message);
        EXPECT_TRUE(curves.RotD50SD.empty());
    }
}

// With a progress the curves are the same bits, and the sub-steps reported add
// up to EstimateRotDWork (the longer record's analysis, after extending the
// shorter, weighted). Cancelling before the start, or during a run whose first batches
// take long, gives the cancelled refusal and no curves.
TEST(RotDTest, ProgressCountsTheWorkAndCancellingLeavesNoCurves) {
    const auto a = Record("a", Motion(900, 2));
    const auto b = Record("b", Motion(700, 4));
    AnalysisSettings s = Settings(SolverMethod::PiecewiseExact);
    s.MaxPeriod = 3;
    s.PeriodStep = 0.1;
    DOUBLEVECTOR ratios{0.05, 0.02, 0.05};
    const DOUBLEVECTOR read = ratios;
    DOUBLEVECTOR frequencies, grid;
    PrepareSpectraGrid(s, ratios, grid, frequencies);
    ASSERT_EQ(ratios, (DOUBLEVECTOR{0.02, 0.05}));
    RotDCurves plain, counted;
    ASSERT_FALSE(ComputeRotDCurves(*a, *b, s, ratios, grid, plain, 2).Refusal);
    SpectraProgress progress;
    ASSERT_FALSE(ComputeRotDCurves(*a, *b, s, ratios, grid, counted, 2, '.', &progress).Refusal);
    EXPECT_EQ(counted.RotD100SD, plain.RotD100SD);
    EXPECT_EQ(counted.RotD50PSA, plain.RotD50PSA);
    EXPECT_EQ(counted.RotD100Angle, plain.RotD100Angle);
    const std::uint64_t work = EstimateRotDWork(*a, *b, s, read);
    EXPECT_EQ(work, EstimateAnalysisWork(*a, s, read) * RotDSubStepWeight);
    EXPECT_EQ(EstimateRotDWork(*b, *a, s, read), work);
    EXPECT_EQ(progress.Done(), work);

    for (bool during : {false, true}) {
        SCOPED_TRACE(during);
        AnalysisSettings slow = s;
        if (during) {
            slow.MaxDtOverT = 1e-4; // 5,000 sub-steps a record step at 0.02 s
        }
        SpectraProgress cancelled;
        std::thread canceller;
        if (during) {
            canceller = std::thread([&cancelled] {
                while (cancelled.Done() == 0) {
                    std::this_thread::yield();
                }
                cancelled.RequestCancel();
            });
        } else {
            cancelled.RequestCancel();
        }
        RotDCurves curves;
        curves.RotD50SD.push_back({1.0});
        const RotDOutcome outcome =
            ComputeRotDCurves(*a, *b, slow, ratios, grid, curves, 2, '.', &cancelled);
        if (canceller.joinable()) {
            canceller.join();
        }
        EXPECT_TRUE(outcome.Cancelled);
        ASSERT_TRUE(outcome.Refusal);
        EXPECT_EQ(*outcome.Refusal, CancelledAnalysisText);
        EXPECT_TRUE(curves.RotD50SD.empty());
        EXPECT_LT(cancelled.Done(), EstimateRotDWork(*a, *b, slow, read));
    }
}
