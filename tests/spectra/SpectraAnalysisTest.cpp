/*
 * Tests the layer that turns one acceleration record into SD, SV, PSV, SA and PSA curves for each
 * damping ratio over a period grid. ComputeSpectraCurves is checked bit for bit against the
 * one-oscillator solver ComputePeakResponse and against the pseudo-spectrum formulas.
 * CheckSpectraInputs and the time-step, period and overflow checks must refuse before any curve is
 * kept. AnalyzeIntoStore wraps this for a SpectraStore: it orders the ratios read into the store,
 * builds the default grid, and on refusal or cancellation leaves periods, frequencies and curves
 * as they were. EstimateAnalysisWork must equal the progress a complete run reports.
 */
#include "spectra/SpectraAnalysis.h"
#include "spectra/CircularFrequency.h"
#include "spectra/DampingAndPeriods.h"
#include "spectra/SdofSolver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// Samples of a decaying sine at dt 0.01 s, shifted by -0.01 so the first sample is -0.01 and the
// motion has no zero mean; the count passed in sets how long the oscillators are driven.
std::unique_ptr<TimeHistory> WaveRecord(std::size_t count) {
    auto record = std::make_unique<TimeHistory>("wave.txt", 0.01);
    for (std::size_t i = 0; i < count; ++i) {
        record->AddAcceleration(0.25 * std::sin(0.3 * i) * std::exp(-0.01 * i) - 0.01);
    }
    return record;
}

// The tests expect 301 periods here; the first is the period-zero column, which the curves fill
// from the peak acceleration rather than from the solver, and the second is 0.02 s.
DOUBLEVECTOR DefaultPeriods() {
    DOUBLEVECTOR periods, frequencies;
    BuildPeriodGrid(periods, frequencies, 0.02, 6, 0.02);
    return periods;
}

class Analysis : public ::testing::Test {
protected:
    // Two worker threads; each test reuses this one engine across all of its calls.
    SpectraEngine engine{2};
    AnalysisSettings settings;
    // Tables indexed first by damping ratio, then by period; a refused or failed run leaves them
    // empty.
    SpectraCurves curves;
};

TEST_F(Analysis, CurvesHoldPeriodZeroValuesSolverPeaksAndPseudoSpectra) {
    const auto record = WaveRecord(400);
    const DOUBLEVECTOR periods = DefaultPeriods();
    const DOUBLEVECTOR ratios = {0.05, 0.2};
    const SpectraOutcome outcome =
        ComputeSpectraCurves(engine, *record, settings, ratios, periods, curves);
    EXPECT_FALSE(outcome.Refusal);
    EXPECT_TRUE(outcome.Messages.empty());
    // Each of the five tables holds one curve per ratio and one value per period, which is 2 by
    // 301 here.
    for (const auto* table : {&curves.SD, &curves.SV, &curves.PSV, &curves.SA, &curves.PSA}) {
        ASSERT_EQ(table->size(), 2u);
        for (const DOUBLEVECTOR& curve : *table) {
            ASSERT_EQ(curve.size(), 301u);
        }
    }
    // At period zero, SA and PSA take the record's peak for every ratio, and the displacement and
    // velocity quantities are zero.
    const double pga = record->PeakAcceleration();
    for (std::size_t j = 0; j < ratios.size(); ++j) {
        EXPECT_EQ(curves.SD[j][0], 0.0);
        EXPECT_EQ(curves.SV[j][0], 0.0);
        EXPECT_EQ(curves.PSV[j][0], 0.0);
        EXPECT_EQ(curves.SA[j][0], pga);
        EXPECT_EQ(curves.PSA[j][0], pga);
        for (std::size_t i = 1; i < periods.size(); ++i) {
            // The pseudo spectra come from SD alone: PSV = omega SD and PSA = omega squared SD /
            // gravity, with omega = 6.2831852 / T. Equality is exact, so the analysis must use
            // this constant and this order of operations; at T = 0.02 s, omega is about 314.16.
            const double omega = 6.2831852 / periods[i];
            const double sd = curves.SD[j][i];
            EXPECT_EQ(curves.PSV[j][i], omega * sd) << i;
            EXPECT_EQ(curves.PSA[j][i], omega * omega * sd / settings.Gravity) << i;
        }
        // These are the first, an inner and the last period. The stored SD, SV and SA must match a
        // single solver call with the piecewise exact method, which the default settings select.
        for (std::size_t i : {std::size_t{1}, std::size_t{37}, std::size_t{300}}) {
            double sd = 0, sv = 0, sa = 0;
            ASSERT_TRUE(ComputePeakResponse(*record, false, settings.Gravity, settings.MaxDtOverT,
                                            ratios[j], periods[i], SolverMethod::PiecewiseExact,
                                            0.25, 0.5, sd, sv, sa));
            EXPECT_EQ(curves.SD[j][i], sd);
            EXPECT_EQ(curves.SV[j][i], sv);
            EXPECT_EQ(curves.SA[j][i], sa);
        }
    }
}

TEST_F(Analysis, CorrectedRecordIsAnalysedFromCorrectedSeriesButShowsUncorrectedPeak) {
    auto record = WaveRecord(300);
    // The corrected series is the raw one plus 0.01, so the two drive the oscillators differently
    // and the test can tell which series was used.
    record->GetCorrectedAcceleration() = record->GetAcceleration();
    for (double& x : record->GetCorrectedAcceleration()) {
        x += 0.01;
    }
    record->SetCorrected(true);
    const DOUBLEVECTOR periods = {0, 0.1, 0.5, 2};
    ComputeSpectraCurves(engine, *record, settings, {0.05}, periods, curves);
    ASSERT_EQ(curves.SA.size(), 1u);
    // Period zero still takes PeakAcceleration() of the record, although every other period is
    // computed from the corrected series.
    EXPECT_EQ(curves.SA[0][0], record->PeakAcceleration());
    EXPECT_EQ(curves.PSA[0][0], record->PeakAcceleration());
    for (std::size_t i = 1; i < periods.size(); ++i) {
        double sd = 0, sv = 0, sa = 0;
        // The flag true makes the solver use the corrected series; 980 and 0.02 must be the
        // default gravity and maximum dt/T for the values to match.
        ASSERT_TRUE(ComputePeakResponse(*record, true, 980, 0.02, 0.05, periods[i],
                                        SolverMethod::PiecewiseExact, 0.25, 0.5, sd, sv, sa));
        EXPECT_EQ(curves.SD[0][i], sd);
        EXPECT_EQ(curves.SA[0][i], sa);
    }
}

TEST_F(Analysis, EmptyRecordGivesOneMessagePerRatioAndNoCurves) {
    TimeHistory record("empty.txt", 0.01);
    const SpectraOutcome outcome =
        ComputeSpectraCurves(engine, record, settings, {0.05, 0.2}, DefaultPeriods(), curves);
    EXPECT_FALSE(outcome.Refusal);
    ASSERT_EQ(outcome.Messages.size(), 2u);
    // Each ratio fails at the first nonzero period, 0.02, and gives one message; nothing is
    // refused, yet no curve is kept.
    EXPECT_EQ(outcome.Messages[0], "Error calculation for DampingRatio: 0.05& Period: 0.02");
    EXPECT_EQ(outcome.Messages[1], "Error calculation for DampingRatio: 0.2& Period: 0.02");
    EXPECT_TRUE(curves.SD.empty());
    EXPECT_TRUE(curves.PSA.empty());
    // The separator argument replaces the decimal point in both numbers of the message.
    EXPECT_EQ(SolverFailureMessage(0.05, 0.02, ','),
              "Error calculation for DampingRatio: 0,05& Period: 0,02");
}

// Method 1 is Newmark and 0 is piecewise exact; refusal holds the expected text, or nullopt when
// the inputs are accepted.
struct RefusalCase {
    const char* name;
    int method;
    double beta;
    DOUBLEVECTOR ratios;
    std::optional<std::string> refusal;
};

class InputCheck : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(InputCheck, RefusesDegenerateInputBeforeComputing) {
    const RefusalCase& c = GetParam();
    AnalysisSettings settings;
    settings.Method = c.method;
    settings.NewmarkBeta = c.beta;
    // The check alone and the full analysis must give the same refusal, and curves exist exactly
    // when nothing is refused.
    EXPECT_EQ(CheckSpectraInputs(settings, c.ratios), c.refusal);

    SpectraEngine engine(1);
    SpectraCurves curves;
    const auto record = WaveRecord(100);
    const SpectraOutcome outcome =
        ComputeSpectraCurves(engine, *record, settings, c.ratios, {0, 0.1, 1}, curves);
    EXPECT_EQ(outcome.Refusal, c.refusal);
    EXPECT_EQ(curves.SD.empty(), c.refusal.has_value());
}

// A beta of zero is refused only under Newmark, and a negative beta passes; any ratio of -1 or
// below is refused even beside a valid one, while -0.99 passes.
INSTANTIATE_TEST_SUITE_P(
    Examples, InputCheck,
    ::testing::Values(
        RefusalCase{"NewmarkBetaZero", 1, 0.0, {0.05}, "Newmark's Beta must not be zero!"},
        RefusalCase{"PiecewiseExactIgnoresBeta", 0, 0.0, {0.05}, std::nullopt},
        RefusalCase{"NewmarkNegativeBeta", 1, -0.25, {0.05}, std::nullopt},
        RefusalCase{
            "RatioMinusOne", 0, 0.25, {0.05, -1.0}, "Damping Ratio must be greater than -100%!"},
        RefusalCase{
            "RatioBelowMinusOne", 1, 0.25, {-1.5}, "Damping Ratio must be greater than -100%!"},
        RefusalCase{"RatioJustAboveMinusOne", 0, 0.25, {-0.99, 0.0}, std::nullopt}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return info.param.name; });

// Strong negative damping makes the response grow without bound: the analysis
// stops with a message instead of storing infinities.
TEST_F(Analysis, NonFiniteResultAbandonsTheWholeAnalysis) {
    const auto record = WaveRecord(1000);
    const SpectraOutcome outcome =
        ComputeSpectraCurves(engine, *record, settings, {0.05, -0.9}, {0, 0.02, 1}, curves);
    // The refusal names the ratio and period whose result is not finite, and the valid 0.05 curve
    // computed beside it is dropped as well.
    ASSERT_TRUE(outcome.Refusal);
    EXPECT_EQ(*outcome.Refusal, "Calculation overflow for DampingRatio: -0.9 & Period: 0.02");
    EXPECT_TRUE(curves.SD.empty());
    EXPECT_TRUE(curves.SA.empty());
}

TEST_F(Analysis, InfiniteNewmarkConstantsAbandonTheAnalysis) {
    const auto record = WaveRecord(100);
    settings.Method = 1;
    // So large a gamma makes the Newmark constants infinite. The solver alone would report zero
    // peaks, so the analysis must refuse rather than store those zeros.
    settings.NewmarkGamma = 1e308;
    const SpectraOutcome outcome =
        ComputeSpectraCurves(engine, *record, settings, {0.05}, {0, 0.5, 1}, curves);
    ASSERT_TRUE(outcome.Refusal);
    EXPECT_EQ(*outcome.Refusal, "Calculation overflow for DampingRatio: 0.05 & Period: 0.5");
    EXPECT_TRUE(curves.SD.empty());
}

TEST_F(Analysis, PeriodTooShortForTheTimeStepIsRefused) {
    const auto record = WaveRecord(100);
    // At dt 0.01 s and the default maximum dt/T of 0.02, a period of 1e-12 s has no usable
    // sub-step count. The analysis refuses here instead of keeping the NaN the engine gives for
    // that period.
    const SpectraOutcome outcome =
        ComputeSpectraCurves(engine, *record, settings, {0.05}, {0, 1e-12, 1}, curves);
    ASSERT_TRUE(outcome.Refusal);
    // The period is printed with an upper-case exponent.
    EXPECT_EQ(*outcome.Refusal,
              "Period 1E-12 is too short for the time step 0.01: the oscillator cannot be "
              "integrated!");
    EXPECT_TRUE(curves.SD.empty());
}

// A time step of zero or less (which the import passes on unchanged) is
// refused as such, before any period is blamed for it; a positive one of any
// size is analysed.
TEST_F(Analysis, TimeStepNotGreaterThanZeroIsRefusedAsSuch) {
    struct Case {
        double dt;
        const char* refusal; // nullptr: analysed
    };
    const Case cases[] = {
        {-0.01, "Time step -0.01 is not greater than zero: the record cannot be analysed!"},
        {0.0, "Time step 0 is not greater than zero: the record cannot be analysed!"},
        {-1e300, "Time step -1E300 is not greater than zero: the record cannot be analysed!"},
        {1e-6, nullptr},
        {0.02, nullptr},
    };
    for (const Case& c : cases) {
        TimeHistory record("r.txt", c.dt);
        for (int i = 0; i < 50; ++i) {
            record.AddAcceleration(0.1 * std::sin(0.3 * i));
        }
        const SpectraOutcome outcome =
            ComputeSpectraCurves(engine, record, settings, {0.05}, {0, 0.1, 1}, curves);
        if (c.refusal) {
            EXPECT_EQ(outcome.Refusal, std::optional<std::string>(c.refusal)) << c.dt;
            EXPECT_TRUE(curves.SD.empty()) << c.dt;
        } else {
            EXPECT_FALSE(outcome.Refusal) << c.dt << ": " << outcome.Refusal.value_or("");
            EXPECT_EQ(curves.SD.size(), 1u) << c.dt;
        }
    }
    // The same text in the user's format.
    TimeHistory record("r.txt", -0.5);
    record.AddAcceleration(0.1);
    record.AddAcceleration(0.2);
    // The trailing ',' sets the decimal separator of the refusal text, as it does for
    // SolverFailureMessage.
    EXPECT_EQ(ComputeSpectraCurves(engine, record, settings, {0.05}, {0, 0.1}, curves, ',').Refusal,
              std::optional<std::string>(
                  "Time step -0,5 is not greater than zero: the record cannot be analysed!"));
}

TEST(AppendSpectraCurves, FillsTablesInStoreOrder) {
    SpectraStore store;
    // A curve already in the store shows that appending keeps existing rows instead of replacing
    // them.
    store.DisplacementCurves.push_back({-1});
    SpectraCurves curves;
    curves.SD = {{1}};
    curves.SV = {{2}};
    curves.PSV = {{3}};
    curves.SA = {{4}};
    curves.PSA = {{5}};
    AppendSpectraCurves(store, std::move(curves));
    ASSERT_EQ(store.DisplacementCurves.size(), 2u);
    EXPECT_EQ(store.DisplacementCurves[1], DOUBLEVECTOR{1});
    EXPECT_EQ(store.VelocityCurves, std::vector<DOUBLEVECTOR>{{2}});
    EXPECT_EQ(store.PseudoVelocityCurves, std::vector<DOUBLEVECTOR>{{3}});
    EXPECT_EQ(store.AccelerationCurves, std::vector<DOUBLEVECTOR>{{4}});
    EXPECT_EQ(store.PseudoAccelerationCurves, std::vector<DOUBLEVECTOR>{{5}});
    // Curves(quantity) returns the table for that quantity.
    EXPECT_EQ(store.Curves(SpectrumQuantity::Acceleration), store.AccelerationCurves);
}

TEST_F(Analysis, AnalyzeIntoStoreReplacesStoreWithSortedRatiosAndDefaultGrid) {
    const auto record = WaveRecord(200);
    SpectraStore store;
    store.DisplacementCurves = {{1, 2}, {3, 4}, {5, 6}};
    // ReadDampingRatios reads percentages and returns false on success. The duplicated 20 is
    // reduced by the analysis to one 0.2, stored after 0.05.
    ASSERT_FALSE(ReadDampingRatios(store.DampingRatios, {"20", "5", "20"}, 3));
    const SpectraOutcome outcome = AnalyzeIntoStore(engine, *record, settings, store);
    EXPECT_FALSE(outcome.Refusal);
    EXPECT_EQ(store.DampingRatios, (DOUBLEVECTOR{0.05, 0.2}));
    ASSERT_EQ(store.Periods.size(), 301u);
    EXPECT_EQ(store.Frequencies.size(), 301u);
    // The frequencies are filled alongside the 301 periods; the first equals 1 / 0.02.
    EXPECT_EQ(store.Frequencies[0], 50.0);
    for (const auto* table :
         {&store.DisplacementCurves, &store.VelocityCurves, &store.PseudoVelocityCurves,
          &store.AccelerationCurves, &store.PseudoAccelerationCurves}) {
        // The three displacement rows written beforehand are replaced, not appended to.
        ASSERT_EQ(table->size(), 2u);
        EXPECT_EQ((*table)[1].size(), 301u);
    }
    // Higher damping, lower peak displacement at the same period.
    EXPECT_LT(store.DisplacementCurves[1][50], store.DisplacementCurves[0][50]);
}

TEST_F(Analysis, RefusedAnalysisLeavesTheStoreAsItWas) {
    const auto record = WaveRecord(200);
    SpectraStore store;
    store.Periods = {0, 1};
    store.Frequencies = {1, 1};
    store.DisplacementCurves = {{0, 7}};
    store.DampingRatios = {0.05};
    // There are two ways to be refused: a ratio of -1 under the piecewise exact method, then
    // Newmark with a beta of zero. Both must leave every part of the store untouched.
    for (double refused : {-1.0, 0.05}) {
        settings.Method = refused < 0 ? 0 : 1;
        settings.NewmarkBeta = refused < 0 ? 0.25 : 0;
        const SpectraOutcome outcome =
            AnalyzeIntoStore(engine, *record, settings, {0.1, refused}, store);
        ASSERT_TRUE(outcome.Refusal);
    }
    EXPECT_EQ(store.DampingRatios, (DOUBLEVECTOR{0.05}));
    EXPECT_EQ(store.Periods, (DOUBLEVECTOR{0, 1}));
    EXPECT_EQ(store.Frequencies, (DOUBLEVECTOR{1, 1}));
    EXPECT_EQ(store.DisplacementCurves, (std::vector<DOUBLEVECTOR>{{0, 7}}));

    // Ratios read into the store stay there as read; the rest is kept.
    store.DampingRatios = {0.2, -1.5};
    // After the loop the settings are still Newmark with a beta of zero, and a ratio is -1.5, so
    // this run is refused; the ratios stay unsorted, as read.
    ASSERT_TRUE(AnalyzeIntoStore(engine, *record, settings, store).Refusal);
    EXPECT_EQ(store.DampingRatios, (DOUBLEVECTOR{0.2, -1.5}));
    EXPECT_EQ(store.Periods, (DOUBLEVECTOR{0, 1}));
    EXPECT_EQ(store.DisplacementCurves, (std::vector<DOUBLEVECTOR>{{0, 7}}));
}

// The estimate of an analysis from the ratios as read is the work the analysis
// then does: the grid of the settings and the distinct ratios only.
TEST_F(Analysis, EstimateIsTheWorkTheAnalysisDoes) {
    const auto record = WaveRecord(500);
    // A smaller maximum dt/T raises the sub-step count at each period, and so the work.
    settings.MaxDtOverT = 0.005;
    for (int method : {0, 1}) {
        settings.Method = method;
        SpectraStore store;
        ASSERT_FALSE(ReadDampingRatios(store.DampingRatios, {"20", "5", "20", "2"}, 4));
        // There are four ratios as read but three distinct ones; the estimate counts only the
        // distinct ones, as the SpectraWork call with 3 confirms.
        const std::uint64_t estimate = EstimateAnalysisWork(*record, settings, store.DampingRatios);
        SpectraProgress progress;
        ASSERT_FALSE(AnalyzeIntoStore(engine, *record, settings, store, '.', &progress).Refusal);
        // Progress counts exactly the work done, so a complete run ends at the estimate.
        EXPECT_EQ(progress.Done(), estimate);
        EXPECT_EQ(estimate, SpectraWork(MakeSpectraInput(*record, settings), 3, store.Periods));
    }
    // Inputs refused before computing take no work.
    settings.NewmarkBeta = 0;
    // Newmark with a beta of zero is refused, so the estimate is zero.
    EXPECT_EQ(EstimateAnalysisWork(*record, settings, {0.05}), 0u);
    settings.NewmarkBeta = 0.25;
    // A time step of zero is refused too, so it also estimates no work.
    TimeHistory still("still.txt", 0);
    still.AddAcceleration(0.1);
    still.AddAcceleration(0.2);
    EXPECT_EQ(EstimateAnalysisWork(still, settings, {0.05}), 0u);
}

// A cancelled analysis is a refusal that says so: the store keeps the last
// analysis (and the ratios as read), the curves stay empty.
TEST_F(Analysis, CancelledAnalysisLeavesTheStoreAsItWas) {
    const auto record = WaveRecord(300);
    SpectraStore store;
    ASSERT_FALSE(ReadDampingRatios(store.DampingRatios, {"5"}, 1));
    ASSERT_FALSE(AnalyzeIntoStore(engine, *record, settings, store).Refusal);
    // A copy of the completed analysis, for comparison after the cancelled one.
    const SpectraStore before = store;

    store.DampingRatios = {0.2, 0.02};
    SpectraProgress progress;
    // Asking for cancellation before the run starts is enough to abandon it.
    progress.RequestCancel();
    const SpectraOutcome outcome =
        AnalyzeIntoStore(engine, *record, settings, store, '.', &progress);
    EXPECT_TRUE(outcome.Cancelled);
    // A cancelled run is reported both by the flag and by the refusal text CancelledAnalysisText.
    EXPECT_EQ(outcome.Refusal, std::optional<std::string>(CancelledAnalysisText));
    EXPECT_EQ(store.DampingRatios, (DOUBLEVECTOR{0.2, 0.02}));
    EXPECT_EQ(store.Periods, before.Periods);
    EXPECT_EQ(store.Frequencies, before.Frequencies);
    for (SpectrumQuantity q : {SpectrumQuantity::Displacement, SpectrumQuantity::Velocity,
                               SpectrumQuantity::Acceleration, SpectrumQuantity::PseudoVelocity,
                               SpectrumQuantity::PseudoAcceleration}) {
        EXPECT_EQ(store.Curves(q), before.Curves(q));
    }
    const DOUBLEVECTOR periods = DefaultPeriods();
    SpectraProgress cancelled;
    cancelled.RequestCancel();
    EXPECT_TRUE(
        ComputeSpectraCurves(engine, *record, settings, {0.05}, periods, curves, '.', &cancelled)
            .Cancelled);
    EXPECT_TRUE(curves.SD.empty());
}

} // namespace
