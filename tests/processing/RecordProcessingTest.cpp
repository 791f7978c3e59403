/*
 * Tests the record-processing steps: polynomial detrend, mean removal, cosine taper, and the full
 * chain through ProcessSeries and ApplyProcessing. They also cover the refusals of
 * CheckProcessingChain and how a processed correction replaces or is replaced by the other
 * baseline corrections. Test records come from OffsetMotion or are built in place. Each is
 * integrated with gravity 980 and marked integrated before a correction is applied. The last test
 * checks the text description of a chain and its pad length.
 */
#include "processing/RecordProcessing.h"

#include "export/ReportHeader.h"
#include "record/BaselineCorrection.h"
#include "record/Integration.h"
#include "record/Timeserie.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {

// A decaying two-frequency motion with a constant offset (g), dt = 0.01 s:
// what a record in counts looks like before processing.
std::unique_ptr<TimeHistory> OffsetMotion(double offset, int count = 6000) {
    // Uses dt = 0.01 s; the default of 6000 samples is 60 s. The 1.3 Hz and 4.1 Hz parts lie
    // inside the default 0.1–25 Hz band. The envelope rises to 1 at 5 s and then decays.
    auto record = std::make_unique<TimeHistory>("offset.txt", 0.01);
    for (int i = 0; i < count; ++i) {
        const double t = i * 0.01;
        const double envelope = t < 5.0 ? t / 5.0 : std::exp(-0.3 * (t - 5.0));
        record->AddAcceleration(envelope * (0.1 * std::sin(2 * std::numbers::pi * 1.3 * t) +
                                            0.04 * std::sin(2 * std::numbers::pi * 4.1 * t + 0.5)) +
                                offset);
    }
    IntegrateRecord(*record, 980.0, false);
    record->SetIntegrated(true);
    return record;
}

// Returns 0 for an empty series.
double MaxAbs(const DOUBLEVECTOR& series) {
    double largest = 0.0;
    for (const double v : series) {
        largest = std::max(largest, std::fabs(v));
    }
    return largest;
}

TEST(RemovePolynomialTrend, RemovesPolynomialsUpToItsOrderExactly) {
    // Coefficients on raw time in seconds, so that t^6 reaches 1e12: the fit
    // must not go through normal equations of such powers.
    const std::size_t n = 20001;
    const double dt = 0.005;
    // Uses dt = 0.005 s over 20000 steps, so t reaches 100 s and t^6 = 1e12. Scaled by 1e-6, the
    // sixth-order term reaches 1e6.
    const double coefficients[] = {3.0, -2.0, 0.7, -0.05, 4e-3, -1e-4, 1e-6};
    for (int order = 0; order <= 6; ++order) {
        DOUBLEVECTOR series(n);
        for (std::size_t i = 0; i < n; ++i) {
            const double t = static_cast<double>(i) * dt;
            double value = 0.0;
            // Horner evaluation, from the highest coefficient used down to the constant term.
            for (int k = order; k >= 0; --k) {
                value = value * t + coefficients[k];
            }
            series[i] = value;
        }
        const double scale = MaxAbs(series);
        RemovePolynomialTrend(series, order);
        // The residual must stay below 1e-12 of the largest value. The 1e-13 absolute term covers
        // order 0, where the largest value is only 3.
        EXPECT_LT(MaxAbs(series), 1e-12 * scale + 1e-13) << "order " << order;
    }
}

TEST(RemovePolynomialTrend, LeavesWhatIsOrthogonalAndKeepsHigherOrders) {
    // A sine of whole periods has no mean; a parabola survives a linear detrend.
    const std::size_t n = 1001;
    DOUBLEVECTOR sine(n);
    DOUBLEVECTOR parabola(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double x = static_cast<double>(i) / static_cast<double>(n - 1);
        sine[i] = std::sin(2 * std::numbers::pi * 5 * static_cast<double>(i) / (n - 1));
        parabola[i] = x * x;
    }
    DOUBLEVECTOR detrended = sine;
    RemovePolynomialTrend(detrended, 0);
    for (std::size_t i = 0; i < n; ++i) {
        EXPECT_NEAR(detrended[i], sine[i], 1e-15 * n);
    }
    RemovePolynomialTrend(parabola, 1);
    // The least-squares line of x² on [0, 1] is x - 1/6, so the residual at x = 0 is 1/6 ≈ 0.167,
    // above 0.1.
    EXPECT_GT(MaxAbs(parabola), 0.1);
}

TEST(RemoveMean, WholeRecordOrFirstSamples) {
    // The mean of {1, 3, 5, 11} is 5, giving {-4, -2, 0, 6}.
    DOUBLEVECTOR series = {1.0, 3.0, 5.0, 11.0};
    RemoveMean(series);
    EXPECT_EQ(series, (DOUBLEVECTOR{-4.0, -2.0, 0.0, 6.0}));
    series = {1.0, 3.0, 5.0, 11.0};
    // The mean of the first two samples is 2, and it is subtracted from all four.
    RemoveMean(series, 2); // the pre-event mean of the first two samples
    EXPECT_EQ(series, (DOUBLEVECTOR{-1.0, 1.0, 3.0, 9.0}));
}

TEST(ApplyCosineTaper, RampsTheEndsAndLeavesTheMiddleUntouched) {
    for (const double fraction : {0.05, 0.1, 0.5}) {
        const std::size_t n = 1001;
        DOUBLEVECTOR series(n);
        for (std::size_t i = 0; i < n; ++i) {
            // Every original value is at least 1, so the weight series[i] / original[i] never
            // divides by zero.
            series[i] = 1.0 + 0.001 * static_cast<double>(i);
        }
        const DOUBLEVECTOR original = series;
        ApplyCosineTaper(series, fraction);
        // The ramp length is measured in intervals of n - 1 = 1000. For fraction 0.05 the ramp is
        // 50 samples at each end. For 0.5 only the middle sample, 500, lies outside the ramps.
        const double ramp = fraction * static_cast<double>(n - 1);
        EXPECT_EQ(series.front(), 0.0);
        EXPECT_EQ(series.back(), 0.0);
        for (std::size_t i = 0; i < n; ++i) {
            const double w = series[i] / original[i];
            const double fromEnd = static_cast<double>(std::min(i, n - 1 - i));
            if (fromEnd >= ramp) {
                // Samples beyond the ramp must come back bit for bit.
                EXPECT_EQ(series[i], original[i]) << "F " << fraction << ", sample " << i;
            } else {
                // The weight is 0.5 (1 - cos(π d / ramp)), which runs from 0 at an end to 1 at the
                // ramp's length.
                EXPECT_NEAR(w, 0.5 * (1 - std::cos(std::numbers::pi * fromEnd / ramp)), 1e-15);
                EXPECT_LT(w, 1.0);
            }
        }
    }
}

TEST(ProcessSeries, DefaultChainOnAnOffsetRecordEndsAtRestAndKeepsThePeak) {
    const auto clean = OffsetMotion(0.0);
    // 0.008 g × 980 ≈ 7.8 gal over 60 s gives about 470 cm/s of drift.
    const auto offset = OffsetMotion(0.008); // 8 gal
    // Unprocessed, the offset drifts the velocity to about 8 gal x 60 s.
    EXPECT_GT(std::fabs(offset->GetVelocity().back()), 400.0);

    // A std::nullopt result means the chain was accepted and applied.
    ASSERT_EQ(ApplyProcessing(*offset, 980.0, ProcessingChain{}), std::nullopt);
    const DOUBLEVECTOR& v = offset->GetCorrectedVelocity();
    EXPECT_LT(std::fabs(v.back()), 0.01); // cm/sec
    // The corrected velocity may be at most twice the offset-free record's peak velocity.
    EXPECT_LT(MaxAbs(v), 2.0 * MaxAbs(clean->GetVelocity()));
    // The peak of the motion itself survives within a percent.
    EXPECT_NEAR(MaxAbs(offset->GetCorrectedAcceleration()) / clean->PeakAcceleration(), 1.0, 0.01);
}

TEST(ProcessSeries, SameInputGivesSameBits) {
    const auto record = OffsetMotion(0.003);
    // Two runs on the same input must agree exactly, not just within a tolerance.
    const auto first = ProcessSeries(record->GetAcceleration(), 0.01, ProcessingChain{});
    const auto second = ProcessSeries(record->GetAcceleration(), 0.01, ProcessingChain{});
    ASSERT_TRUE(std::holds_alternative<DOUBLEVECTOR>(first));
    EXPECT_EQ(std::get<DOUBLEVECTOR>(first), std::get<DOUBLEVECTOR>(second));
}

// Each row gives a change to the default chain, a record length in samples, and the message
// expected for that combination.
struct Refusal {
    const char* Name;
    void (*Change)(ProcessingChain&);
    std::size_t Count;
    const char* Message;
};

class ProcessingRefusal : public ::testing::TestWithParam<Refusal> {};

// Every refusal comes with its message and leaves the record as it was.
TEST_P(ProcessingRefusal, RefusesWithItsMessageAndChangesNothing) {
    const Refusal r = GetParam();
    ProcessingChain chain;
    r.Change(chain);
    // The check alone must give the message for a record of Count samples at 0.01 s.
    EXPECT_EQ(CheckProcessingChain(chain, 0.01, r.Count), std::string(r.Message));

    TimeHistory record("refused.txt", 0.01);
    for (std::size_t i = 0; i < r.Count; ++i) {
        // The values repeat 0 to 0.06 in steps of 0.01, so the record is not constant.
        record.AddAcceleration(0.01 * static_cast<double>(i % 7));
    }
    IntegrateRecord(record, 980.0, false);
    record.SetIntegrated(true);
    // A parabolic correction is applied first, so there is an earlier state the refusal must keep.
    // With one sample that correction fails, and the record stays uncorrected.
    ASSERT_EQ(ApplyBaselineCorrection(record, 980.0, BaselineCorrection::Parabolic),
              r.Count > 1 ? BaselineOutcome::Recomputed : BaselineOutcome::Failed);
    const DOUBLEVECTOR corrected = record.GetCorrectedAcceleration();
    const bool wasCorrected = record.IsCorrected();
    // ApplyProcessing must return the same message without changing the correction flag, the
    // corrected series or the type.
    EXPECT_EQ(ApplyProcessing(record, 980.0, chain), std::string(r.Message));
    EXPECT_EQ(record.IsCorrected(), wasCorrected);
    EXPECT_EQ(record.GetCorrectedAcceleration(), corrected);
    EXPECT_NE(record.GetCorrectionType(), static_cast<int>(BaselineCorrection::Processed));
}

INSTANTIATE_TEST_SUITE_P(
    Table, ProcessingRefusal,
    ::testing::Values(
        Refusal{"NoStep", [](ProcessingChain& c) { c = EmptyProcessingChain(); }, 3000,
                "Switch on at least one processing step! "},
        Refusal{"OneSample", [](ProcessingChain&) {}, 1,
                "The record is too short to process: it needs at least two samples! "},
        Refusal{"NegativePreEvent", [](ProcessingChain& c) { c.PreEventSeconds = -1; }, 3000,
                "Pre-event duration must not be negative! "},
        Refusal{"PreEventBelowOneStep", [](ProcessingChain& c) { c.PreEventSeconds = 0.004; }, 3000,
                "Pre-event duration must span at least one time step (0.01 s)! "},
        Refusal{"PreEventLongerThanRecord", [](ProcessingChain& c) { c.PreEventSeconds = 31; },
                3000, "Pre-event duration must not exceed the record's duration (29.99 s)! "},
        Refusal{"DetrendOrderSeven",
                [](ProcessingChain& c) {
                    c.Detrend = true;
                    c.DetrendOrder = 7;
                },
                3000, "Detrend order must be a whole number from 0 to 6! "},
        Refusal{"DetrendLongerThanRecord",
                [](ProcessingChain& c) {
                    // The empty chain leaves detrend as the only step. Three samples are not more
                    // than order 3.
                    c = EmptyProcessingChain();
                    c.Detrend = true;
                    c.DetrendOrder = 3;
                },
                3,
                "The record is too short for a detrend of order 3: it needs more than 3 "
                "samples! "},
        Refusal{"TaperZero", [](ProcessingChain& c) { c.TaperFraction = 0; }, 3000,
                "Taper fraction must be greater than 0 and at most 0.5! "},
        Refusal{"TaperAboveHalf", [](ProcessingChain& c) { c.TaperFraction = 0.51; }, 3000,
                "Taper fraction must be greater than 0 and at most 0.5! "},
        Refusal{"OrderZero", [](ProcessingChain& c) { c.FilterOrder = 0; }, 3000,
                "Filter order must be a whole number from 1 to 8! "},
        Refusal{"OrderNine", [](ProcessingChain& c) { c.FilterOrder = 9; }, 3000,
                "Filter order must be a whole number from 1 to 8! "},
        Refusal{"LowCutZero", [](ProcessingChain& c) { c.LowCut = 0; }, 3000,
                "Low-cut frequency must be greater than zero! "},
        Refusal{"HighCutNegative", [](ProcessingChain& c) { c.HighCut = -5; }, 3000,
                "High-cut frequency must be greater than zero! "},
        Refusal{"HighCutAtNyquist", [](ProcessingChain& c) { c.HighCut = 50; }, 3000,
                "High-cut frequency must be less than the Nyquist frequency (50 Hz)! "},
        Refusal{"LowCutAboveNyquist",
                [](ProcessingChain& c) {
                    // Switching low-pass off makes the refused corner the low cut, measured
                    // against the Nyquist frequency.
                    c.LowPass = false;
                    c.LowCut = 60;
                },
                3000, "Low-cut frequency must be less than the Nyquist frequency (50 Hz)! "},
        Refusal{"CornersCrossed", [](ProcessingChain& c) { c.LowCut = 25; }, 3000,
                "High-cut frequency must be greater than Low-cut frequency! "},
        Refusal{"PadsTooLong", [](ProcessingChain& c) { c.LowCut = 1e-6; }, 3000,
                "Low-cut frequency is too low: each pad of the filter would hold more than "
                "50000000 samples! "}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.Name); });

TEST(ApplyProcessing, BecomesTheCorrectionUntilAnotherReplacesOrClearsIt) {
    // A 30 s record: 3000 samples at 0.01 s.
    auto record = OffsetMotion(0.002, 3000);
    ASSERT_EQ(ApplyProcessing(*record, 980.0, ProcessingChain{}), std::nullopt);
    EXPECT_TRUE(record->IsCorrected());
    EXPECT_EQ(record->GetCorrectionType(), static_cast<int>(BaselineCorrection::Processed));
    // The applied chain is stored on the record.
    EXPECT_EQ(record->GetProcessing(), ProcessingChain{});
    EXPECT_EQ(BaselineCorrectionLine(*record),
              "Baseline Correction Type: Processed: mean removed; taper 5 %; band-pass 0.1-25 "
              "Hz, order 4, zero-phase, pads 60 s");

    // Linear replaces it; "No Baseline Correction" clears it.
    EXPECT_EQ(ApplyBaselineCorrection(*record, 980.0, BaselineCorrection::Linear),
              BaselineOutcome::Recomputed);
    EXPECT_EQ(BaselineCorrectionLine(*record), "Baseline Correction Type: Linear");
    ASSERT_EQ(ApplyProcessing(*record, 980.0, ProcessingChain{}), std::nullopt);
    // "None" clears whatever correction was last applied, here a processed one, and empties the
    // corrected series.
    EXPECT_EQ(ApplyBaselineCorrection(*record, 980.0, BaselineCorrection::None),
              BaselineOutcome::Cleared);
    EXPECT_FALSE(record->IsCorrected());
    EXPECT_TRUE(record->GetCorrectedAcceleration().empty());
    EXPECT_EQ(BaselineCorrectionLine(*record), "Baseline Correction Type: No Baseline Correction");
}

TEST(DescribeProcessingChain, NamesEveryStepThatIsOn) {
    ProcessingChain chain;
    chain.PreEventSeconds = 5;
    chain.Detrend = true;
    chain.DetrendOrder = 2;
    // A fraction of 0.025 is described as 2.5 %.
    chain.TaperFraction = 0.025;
    chain.LowPass = false;
    chain.LowCut = 0.05;
    chain.FilterOrder = 2;
    chain.ZeroPhase = false;
    // The pads are 1.5 × 2 / 0.05 = 60 s, which is 12000 samples at 0.005 s.
    EXPECT_EQ(DescribeProcessingChain(chain, 0.005),
              "pre-event mean removed (first 5 s); detrended, order 2; taper 2.5 %; high-pass "
              "0.05 Hz, order 2, causal, pads 60 s");
    chain = EmptyProcessingChain();
    chain.LowPass = true;
    EXPECT_EQ(DescribeProcessingChain(chain, 0.01), "low-pass 25 Hz, order 4, zero-phase");
    // With the high-pass off there are no pads, and the description omits them.
    EXPECT_EQ(FilterPadSamples(chain, 0.01), 0U);
    chain.HighPass = true;
    chain.FilterOrder = 3;
    chain.LowCut = 0.7;
    // 1.5 x 3 / 0.7 = 6.43 s = 321.4 samples at 0.02 s: 321 samples, 6.42 s.
    EXPECT_EQ(FilterPadSamples(chain, 0.02), 321U);
    EXPECT_EQ(DescribeProcessingChain(chain, 0.02),
              "band-pass 0.7-25 Hz, order 3, zero-phase, pads 6.42 s");
}

} // namespace
