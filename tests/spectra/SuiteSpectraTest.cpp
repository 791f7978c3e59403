/*
 * Tests the multi-record spectra path. ComputeSuiteSpectra runs every listed record through one
 * engine, period grid and damping ratio into a SuiteSpectra. SuiteCurves pulls one quantity's
 * curves out of that suite, and ComputeSuiteStatistics reduces them to a geometric mean and a
 * logarithmic spread per period. The fixture gives each test an engine, a logarithmic grid and a
 * default-constructed suite to fill. The tests check the suite against the single-record analysis
 * bit for bit, against exact multiples of one record, and for refusals, cancellation and the work
 * estimate.
 */
#include "spectra/SuiteSpectra.h"

#include "spectra/DampingAndPeriods.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// Builds 300 samples of two decaying sine waves, with every sample multiplied by scale. Records
// with equal dt therefore differ only by that factor. With scale 2.0 each sample is exactly twice
// the scale-1.0 sample, because multiplying by a power of two doesn't round.
std::unique_ptr<TimeHistory> WaveRecord(const std::string& name, double dt, double scale) {
    auto record = std::make_unique<TimeHistory>(name, dt);
    for (std::size_t i = 0; i < 300; ++i) {
        const double t = static_cast<double>(i) * dt;
        record->AddAcceleration(scale * (0.2 * std::sin(25 * t) + 0.1 * std::sin(7 * t)) *
                                std::exp(-0.5 * t));
    }
    return record;
}

// A logarithmic grid from 0.05 s to 5 s, two decades at 8 points per decade. The suite must
// reproduce it exactly through BuildPeriodGrid.
AnalysisSettings LogGrid() {
    AnalysisSettings settings;
    settings.GridKind = PeriodGridKind::Logarithmic;
    settings.FirstPeriod = 0.05;
    settings.LastPeriod = 5;
    settings.PointsPerDecade = 8;
    return settings;
}

class Suite : public ::testing::Test {
protected:
    SpectraEngine engine{2};
    AnalysisSettings settings = LogGrid();
    SuiteSpectra suite;
};

TEST_F(Suite, EachRecordGetsItsOwnAnalysisOnTheGridInForce) {
    const auto a = WaveRecord("a.txt", 0.01, 1.0);
    const auto b = WaveRecord("b.txt", 0.005, 0.7); // another time step, the same grid
    // The suite takes a single damping ratio, while ComputeSpectraCurves below takes a list
    // ({0.05}).
    const SpectraOutcome outcome =
        ComputeSuiteSpectra(engine, {a.get(), b.get()}, settings, 0.05, suite);
    ASSERT_FALSE(outcome.Refusal);
    DOUBLEVECTOR periods, frequencies;
    // The grid depends only on the settings, so records with dt 0.01 and 0.005 share these
    // periods.
    BuildPeriodGrid(periods, frequencies, settings);
    EXPECT_EQ(suite.Periods, periods);
    EXPECT_EQ(suite.Frequencies, frequencies);
    EXPECT_EQ(suite.DampingRatio, 0.05);
    ASSERT_EQ(suite.Records.size(), 2u);
    // Bit for bit the single-record analysis of each.
    for (std::size_t r = 0; r < 2; ++r) {
        // EXPECT_EQ on whole vectors demands exact equality, with no tolerance, between each suite
        // entry and its separate analysis.
        SpectraCurves alone;
        ASSERT_FALSE(
            ComputeSpectraCurves(engine, r == 0 ? *a : *b, settings, {0.05}, periods, alone)
                .Refusal);
        EXPECT_EQ(suite.Records[r].SD, alone.SD);
        EXPECT_EQ(suite.Records[r].PSA, alone.PSA);
    }
    // Two records have no statistics.
    EXPECT_FALSE(ComputeSuiteStatistics(SuiteCurves(suite, SpectrumQuantity::PseudoAcceleration)));
}

// Records a x, b x and c x of one record x: the oscillators are linear, and
// scaling by a power of two is exact, so their spectra are a, b, c times x's
// to the bit; the geometric mean is (abc)^(1/3) times x's spectrum, and the
// logarithms' spread that of (ln a, ln b, ln c) at every period.
TEST_F(Suite, MultiplesOfOneRecordGiveTheirGeometricMeanAndSpread) {
    // The product of the factors is 8, so the geometric-mean factor is 2. The logs are -ln2, ln2
    // and 3ln2, with mean ln2.
    const double factors[] = {0.5, 2.0, 8.0};
    std::vector<std::unique_ptr<TimeHistory>> records;
    for (const double f : factors) {
        records.push_back(WaveRecord("x.txt", 0.01, f));
    }
    // Built like the records with scale 1, so its spectrum is the base that each statistic is
    // compared against.
    const auto x = WaveRecord("x.txt", 0.01, 1.0);
    ASSERT_FALSE(ComputeSuiteSpectra(engine, {records[0].get(), records[1].get(), records[2].get()},
                                     settings, 0.05, suite)
                     .Refusal);
    SuiteSpectra single;
    ASSERT_FALSE(ComputeSuiteSpectra(engine, {x.get()}, settings, 0.05, single).Refusal);

    const double mean = std::cbrt(0.5 * 2.0 * 8.0); // 2
    const double logs[] = {std::log(0.5), std::log(2.0), std::log(8.0)};
    const double logMean = (logs[0] + logs[1] + logs[2]) / 3;
    double squares = 0;
    for (const double l : logs) {
        squares += (l - logMean) * (l - logMean);
    }
    // Divides by n−1 = 2 for three records. The deviations from the mean are −2ln2, 0 and 2ln2, so
    // the squares sum to 8(ln2)², and sigma = sqrt(8(ln2)²/2) = 2ln2 ≈ 1.386.
    const double sigma = std::sqrt(squares / 2); // sample standard deviation

    for (const SpectrumQuantity quantity :
         {SpectrumQuantity::Displacement, SpectrumQuantity::PseudoAcceleration,
          SpectrumQuantity::Velocity}) {
        // Three curves yield statistics, while the two-record suite above yields none.
        const auto statistics = ComputeSuiteStatistics(SuiteCurves(suite, quantity));
        ASSERT_TRUE(statistics);
        const DOUBLEVECTOR base = SuiteCurves(single, quantity).front();
        // SD and SV are zero at period 0: that period is left out; PSA there
        // is the PGA.
        const std::size_t first = quantity == SpectrumQuantity::PseudoAcceleration ? 0 : 1;
        // Index holds the grid positions that survive, and GeometricMean, LogSigma and the sigma
        // bands are indexed alongside it by k.
        ASSERT_EQ(statistics->Index.size(), base.size() - first) << static_cast<int>(quantity);
        for (std::size_t k = 0; k < statistics->Index.size(); ++k) {
            const std::size_t i = statistics->Index[k];
            EXPECT_EQ(i, k + first);
            EXPECT_NEAR(statistics->GeometricMean[k], mean * base[i], 1e-13 * mean * base[i]);
            EXPECT_NEAR(statistics->LogSigma[k], sigma, 1e-13);
            // exp(ln2 + 2ln2) = 8 and exp(ln2 − 2ln2) = 0.5, so the bands are 8 and 0.5 times the
            // base: the largest and smallest records here.
            const double plus = std::exp(logMean + sigma) * base[i];
            const double minus = std::exp(logMean - sigma) * base[i];
            EXPECT_NEAR(statistics->PlusSigma[k], plus, 1e-13 * plus);
            EXPECT_NEAR(statistics->MinusSigma[k], minus, 1e-13 * minus);
        }
    }
}

TEST(SuiteStatistics, IdenticalCurvesHaveNoSpreadAndNonPositiveValuesAreLeftOut) {
    // Position 0 holds a zero, so only positions 1 to 3 can survive. The identical curves give a
    // spread of exactly 0, and both bands equal the mean.
    const DOUBLEVECTOR curve{0.0, 1.5, 2.0, 0.3};
    const auto same = ComputeSuiteStatistics({curve, curve, curve, curve});
    ASSERT_TRUE(same);
    EXPECT_EQ(same->Index, (std::vector<std::size_t>{1, 2, 3}));
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(same->LogSigma[k], 0.0);
        EXPECT_DOUBLE_EQ(same->GeometricMean[k], curve[k + 1]);
        EXPECT_EQ(same->MinusSigma[k], same->GeometricMean[k]);
        EXPECT_EQ(same->PlusSigma[k], same->GeometricMean[k]);
    }
    // One curve's zero (or negative value) removes the period for all; the
    // shortest curve bounds the periods.
    const auto mixed =
        ComputeSuiteStatistics({{1.0, 1.0, 1.0, 1.0}, {1.0, -2.0, 4.0, 1.0}, {1.0, 1.0, 2.0}});
    ASSERT_TRUE(mixed);
    // Position 1 drops out because of the −2, and position 3 because the third curve has only
    // three values. At position 2 the values 1, 4 and 2 have a geometric mean of cbrt(8) = 2.
    EXPECT_EQ(mixed->Index, (std::vector<std::size_t>{0, 2}));
    EXPECT_DOUBLE_EQ(mixed->GeometricMean[1], 2.0);
}

TEST_F(Suite, ARefusedRecordStopsTheSuiteAndIsNamed) {
    const auto a = WaveRecord("a.txt", 0.01, 1.0);
    const auto empty = std::make_unique<TimeHistory>("empty.txt", 0.01);
    // Pre-filled so that the check below shows a refused run clears Records instead of leaving
    // stale entries.
    suite.Records.resize(5);
    const SpectraOutcome failed =
        ComputeSuiteSpectra(engine, {a.get(), empty.get(), a.get()}, settings, 0.05, suite);
    ASSERT_TRUE(failed.Refusal);
    // rfind(..., 0) == 0 is a prefix test. The message opens with the 1-based record number and
    // file name of the refused record, here the empty second one, and the rest may vary.
    EXPECT_EQ(failed.Refusal->rfind("Record 2 (empty.txt): Error calculation for DampingRatio: "
                                    "0.05& Period: 0.05",
                                    0),
              0u)
        << *failed.Refusal;
    EXPECT_TRUE(suite.Records.empty());

    // A damping ratio of −1 is refused before any period is computed, and the message names record
    // 1.
    const SpectraOutcome refused = ComputeSuiteSpectra(engine, {a.get()}, settings, -1.0, suite);
    ASSERT_TRUE(refused.Refusal);
    EXPECT_EQ(*refused.Refusal, "Record 1 (a.txt): Damping Ratio must be greater than -100%!");

    SpectraProgress progress;
    // The cancel is requested before the call, so the run reports Cancelled, carries
    // CancelledAnalysisText as its refusal and leaves Records empty.
    progress.RequestCancel();
    const SpectraOutcome cancelled =
        ComputeSuiteSpectra(engine, {a.get(), a.get()}, settings, 0.05, suite, '.', &progress);
    EXPECT_TRUE(cancelled.Cancelled);
    EXPECT_EQ(*cancelled.Refusal, CancelledAnalysisText);
    EXPECT_TRUE(suite.Records.empty());
    // The suite estimate is the sum of the per-record estimates, so the same record twice costs
    // twice the work.
    EXPECT_EQ(EstimateSuiteWork({a.get(), a.get()}, settings, 0.05),
              2 * EstimateAnalysisWork(*a, settings, {0.05}));
}

} // namespace
