/*
 * Checks a processing chain against a record and runs it on the acceleration. On success it stores
 * the result as the record's corrected series. ProcessSeries refuses, through
 * CheckProcessingChain, any chain the record cannot take. Otherwise it works on a copy: mean
 * removal, detrend, taper and filter in that fixed order, refusing non-finite input or output.
 * ApplyProcessing then integrates the new acceleration to corrected velocity and displacement, and
 * puts back the previous corrected series if these are not finite. DescribeProcessingChain builds
 * the one-line summary the preview label shows.
 */
#include "processing/RecordProcessing.h"

#include "processing/ButterworthFilter.h"
#include "record/Integration.h"
#include "text/NumberText.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace {

// The largest pad the filter accepts at each end; a lower corner would ask for
// a buffer of several hundred megabytes.
constexpr double MaxPadSamples = 50'000'000.0;

std::string Hz(double value) {
    return FormatGeneral(value) + " Hz";
}

// For example, dt = 0.01 s gives 50 Hz.
double NyquistFrequency(double dt) {
    return 0.5 / dt;
}

// Written as !(corner > 0.0) so that NaN is refused too. The corner must lie strictly below
// Nyquist, so at dt = 0.01 s a corner of 50 Hz is refused.
std::optional<std::string> CheckCorner(double corner, const char* name, double dt) {
    if (!(corner > 0.0)) {
        return std::string(name) + " must be greater than zero! ";
    }
    if (!(corner < NyquistFrequency(dt))) {
        return std::string(name) + " must be less than the Nyquist frequency (" +
               Hz(NyquistFrequency(dt)) + ")! ";
    }
    return std::nullopt;
}

// Rounds to the nearest sample. At dt = 0.01 s, 0.004 s gives 0 samples and 0.016 s gives 2.
std::size_t PreEventSamples(double seconds, double dt) {
    return static_cast<std::size_t>(std::llround(seconds / dt));
}

} // namespace

namespace {

// The span may equal the whole duration, (count − 1) × dt; 1001 samples at 0.01 s give 10 s. A NaN
// span fails the first test.
std::optional<std::string> CheckMean(const ProcessingChain& chain, double dt, double duration) {
    const double s = chain.PreEventSeconds;
    if (!(s >= 0.0)) {
        return "Pre-event duration must not be negative! ";
    }
    if (s > 0.0 && PreEventSamples(s, dt) < 1) {
        return "Pre-event duration must span at least one time step (" + FormatGeneral(dt) +
               " s)! ";
    }
    if (s > duration) {
        return "Pre-event duration must not exceed the record's duration (" +
               FormatGeneral(duration) + " s)! ";
    }
    return std::nullopt;
}

// Order k fits k + 1 coefficients, so the record needs more than k samples; order 2 needs at least
// 3.
std::optional<std::string> CheckDetrend(const ProcessingChain& chain, std::size_t count) {
    if (chain.DetrendOrder < 0 || chain.DetrendOrder > 6) {
        return "Detrend order must be a whole number from 0 to 6! ";
    }
    if (count <= static_cast<std::size_t>(chain.DetrendOrder)) {
        return "The record is too short for a detrend of order " +
               std::to_string(chain.DetrendOrder) + ": it needs more than " +
               std::to_string(chain.DetrendOrder) + " samples! ";
    }
    return std::nullopt;
}

std::optional<std::string> CheckFilter(const ProcessingChain& chain, double dt) {
    if (chain.FilterOrder < 1 || chain.FilterOrder > 8) {
        return "Filter order must be a whole number from 1 to 8! ";
    }
    if (chain.HighPass) {
        if (auto refusal = CheckCorner(chain.LowCut, "Low-cut frequency", dt)) {
            return refusal;
        }
    }
    if (chain.LowPass) {
        if (auto refusal = CheckCorner(chain.HighCut, "High-cut frequency", dt)) {
            return refusal;
        }
    }
    if (chain.HighPass && chain.LowPass && !(chain.LowCut < chain.HighCut)) {
        return "High-cut frequency must be greater than Low-cut frequency! ";
    }
    // Bounds the pad FilterPadSamples would make. For example, order 8 at dt = 0.005 s refuses any
    // low-cut below 12 / 250 000 = 4.8e-5 Hz.
    if (chain.HighPass && !(1.5 * chain.FilterOrder / chain.LowCut / dt <= MaxPadSamples)) {
        return "Low-cut frequency is too low: each pad of the filter would hold more than " +
               FormatGeneral(MaxPadSamples) + " samples! ";
    }
    return std::nullopt;
}

} // namespace

// Returns the first refusal, in a fixed order: no step on, fewer than two samples, bad time step,
// then each switched-on step in chain order. Steps that are off are not checked, so their values
// may be anything.
std::optional<std::string> CheckProcessingChain(const ProcessingChain& chain, double dt,
                                                std::size_t count) {
    if (!HasProcessingStep(chain)) {
        return "Switch on at least one processing step! ";
    }
    if (count < 2) {
        return "The record is too short to process: it needs at least two samples! ";
    }
    if (!(dt > 0.0) || !std::isfinite(dt)) {
        return "The record's time step must be greater than zero! ";
    }
    const double duration = static_cast<double>(count - 1) * dt; // s
    if (chain.RemoveMean) {
        if (auto refusal = CheckMean(chain, dt, duration)) {
            return refusal;
        }
    }
    if (chain.Detrend) {
        if (auto refusal = CheckDetrend(chain, count)) {
            return refusal;
        }
    }
    if (chain.Taper && !(chain.TaperFraction > 0.0 && chain.TaperFraction <= 0.5)) {
        return "Taper fraction must be greater than 0 and at most 0.5! ";
    }
    // The filter checks come last, so their result is the whole function's result.
    if (chain.HighPass || chain.LowPass) {
        return CheckFilter(chain, dt);
    }
    return std::nullopt;
}

// A sample count of 0 means the whole record, and a count beyond the series is clamped to it. The
// mean of the first m samples is subtracted from every sample: 1, 3, 5, 7 with 2 samples has mean
// 2 and gives −1, 1, 3, 5.
void RemoveMean(DOUBLEVECTOR& series, std::size_t samples) {
    const std::size_t m = samples == 0 ? series.size() : std::min(samples, series.size());
    if (m == 0) {
        return;
    }
    double sum = 0.0;
    for (std::size_t i = 0; i < m; ++i) {
        sum += series[i];
    }
    const double mean = sum / static_cast<double>(m);
    for (double& value : series) {
        value -= mean;
    }
}

// Fits and subtracts the least-squares polynomial one orthogonal term at a time. Each p_k is
// orthogonal to all lower terms, so projecting the current residual gives the same coefficient as
// projecting the original series. Order 0 subtracts only the mean, since p_0 = 1. Mapping time
// onto [-1, 1] keeps every power of x within [-1, 1].
void RemovePolynomialTrend(DOUBLEVECTOR& series, int order) {
    const std::size_t n = series.size();
    if (n == 0 || order < 0) {
        return;
    }
    // Time mapped onto [-1, 1]; a single sample sits at 0.
    DOUBLEVECTOR x(n, 0.0);
    if (n > 1) {
        const double scale = 2.0 / static_cast<double>(n - 1);
        for (std::size_t i = 0; i < n; ++i) {
            x[i] = static_cast<double>(i) * scale - 1.0;
        }
    }
    // p_{k+1} = (x - alpha_k) p_k - beta_k p_{k-1}: polynomials orthogonal over
    // the samples. Each coefficient is taken from what the lower orders left.
    DOUBLEVECTOR previous(n, 0.0);
    DOUBLEVECTOR current(n, 1.0);
    DOUBLEVECTOR next(n);
    double previousNorm = 0.0;
    for (int k = 0;; ++k) {
        double norm = 0.0;
        double projection = 0.0;
        for (std::size_t i = 0; i < n; ++i) {
            norm += current[i] * current[i];
            projection += series[i] * current[i];
        }
        // The norm vanishes once the polynomial is zero at every sample. For example, with one
        // sample, p_1 = x − alpha = 0.
        if (!(norm > 0.0)) {
            return; // fewer samples than coefficients: the rest is fitted exactly
        }
        const double coefficient = projection / norm;
        for (std::size_t i = 0; i < n; ++i) {
            series[i] -= coefficient * current[i];
        }
        if (k == order) {
            return;
        }
        double moment = 0.0;
        for (std::size_t i = 0; i < n; ++i) {
            moment += x[i] * current[i] * current[i];
        }
        const double alpha = moment / norm;
        // beta_k = ‖p_k‖² / ‖p_{k−1}‖²; there is no p_{−1} term at k = 0.
        const double beta = k > 0 ? norm / previousNorm : 0.0;
        for (std::size_t i = 0; i < n; ++i) {
            next[i] = (x[i] - alpha) * current[i] - beta * previous[i];
        }
        // The swaps rotate the three buffers without allocating. The stale values left in next are
        // overwritten on the next round.
        previous.swap(current);
        current.swap(next);
        previousNorm = norm;
    }
}

// The ramp covers fraction × (n − 1) samples at each end, with a half-cosine weight rising from 0.
// For n = 101 and 0.05 the ramp is 5: samples 0 to 4 get weights 0, 0.095, 0.345, 0.655 and 0.905,
// mirrored at the end. Sample 5 onwards is left as it is.
void ApplyCosineTaper(DOUBLEVECTOR& series, double fraction) {
    const std::size_t n = series.size();
    if (n < 2 || !(fraction > 0.0)) {
        return;
    }
    const double ramp = std::min(fraction, 0.5) * static_cast<double>(n - 1); // samples
    for (std::size_t i = 0; i < n && static_cast<double>(i) < ramp; ++i) {
        const double w = 0.5 * (1.0 - std::cos(std::numbers::pi * static_cast<double>(i) / ramp));
        series[i] *= w;
        if (n - 1 - i > i) {
            series[n - 1 - i] *= w;
        }
    }
}

// Only a high-pass needs a pad: 1.5 × order / low-cut seconds, rounded to whole samples. Order 4
// at 0.1 Hz with dt = 0.01 s gives 60 s, or 6000 samples.
std::size_t FilterPadSamples(const ProcessingChain& chain, double dt) {
    if (!chain.HighPass) {
        return 0;
    }
    const double seconds = 1.5 * chain.FilterOrder / chain.LowCut; // Boore (2005)
    return static_cast<std::size_t>(std::llround(seconds / dt));
}

// High-pass sections run first, then low-pass ones, as one cascade. The series sits in the middle
// of a zero-padded buffer, and the whole buffer is filtered forward and, for zero-phase, backward.
// Only the middle n samples are copied back; the filtered pads are dropped.
void FilterSeries(DOUBLEVECTOR& series, const ProcessingChain& chain, double dt) {
    std::vector<Biquad> sections;
    if (chain.HighPass) {
        sections = DesignButterworth(FilterBand::HighPass, chain.FilterOrder, chain.LowCut, dt);
    }
    if (chain.LowPass) {
        const std::vector<Biquad> low =
            DesignButterworth(FilterBand::LowPass, chain.FilterOrder, chain.HighCut, dt);
        sections.insert(sections.end(), low.begin(), low.end());
    }
    if (sections.empty()) {
        return;
    }
    const std::size_t pad = FilterPadSamples(chain, dt);
    const std::size_t n = series.size();
    DOUBLEVECTOR padded(n + 2 * pad, 0.0);
    std::copy(series.begin(), series.end(), padded.begin() + static_cast<std::ptrdiff_t>(pad));
    RunSections(sections, padded.data(), padded.size());
    if (chain.ZeroPhase) {
        RunSectionsBackward(sections, padded.data(), padded.size());
    }
    std::copy(padded.begin() + static_cast<std::ptrdiff_t>(pad),
              padded.begin() + static_cast<std::ptrdiff_t>(pad + n), series.begin());
}

// Works on a copy, so the acceleration passed in is not changed. Chain refusals come before the
// finiteness check, so a bad chain is reported even for non-finite data.
std::variant<DOUBLEVECTOR, ProcessingFailure>
ProcessSeries(const DOUBLEVECTOR& acceleration, double dt, const ProcessingChain& chain) {
    if (std::optional<std::string> refusal = CheckProcessingChain(chain, dt, acceleration.size())) {
        return ProcessingFailure{*refusal};
    }
    if (!AllFinite(acceleration)) {
        return ProcessingFailure{ProcessingFailedText};
    }
    DOUBLEVECTOR series = acceleration;
    if (chain.RemoveMean) {
        RemoveMean(series,
                   chain.PreEventSeconds > 0.0 ? PreEventSamples(chain.PreEventSeconds, dt) : 0);
    }
    if (chain.Detrend) {
        RemovePolynomialTrend(series, chain.DetrendOrder);
    }
    if (chain.Taper) {
        ApplyCosineTaper(series, chain.TaperFraction);
    }
    FilterSeries(series, chain, dt);
    // Non-finite output is refused rather than returned.
    if (!AllFinite(series)) {
        return ProcessingFailure{ProcessingFailedText};
    }
    return series;
}

// Joins the switched-on steps with "; " in chain order. The pad time shown is the rounded sample
// count times dt, so it can differ slightly from 1.5 × order / low-cut.
std::string DescribeProcessingChain(const ProcessingChain& chain, double dt) {
    std::string text;
    const auto add = [&text](const std::string& step) {
        text += (text.empty() ? "" : "; ") + step;
    };
    if (chain.RemoveMean) {
        add(chain.PreEventSeconds > 0.0
                ? "pre-event mean removed (first " + FormatGeneral(chain.PreEventSeconds) + " s)"
                : std::string("mean removed"));
    }
    if (chain.Detrend) {
        add("detrended, order " + std::to_string(chain.DetrendOrder));
    }
    if (chain.Taper) {
        add("taper " + FormatUpTo(chain.TaperFraction * 100.0, 3) + " %");
    }
    if (chain.HighPass || chain.LowPass) {
        std::string filter;
        if (chain.HighPass && chain.LowPass) {
            filter = "band-pass " + FormatGeneral(chain.LowCut) + "-" + Hz(chain.HighCut);
        } else if (chain.HighPass) {
            filter = "high-pass " + Hz(chain.LowCut);
        } else {
            filter = "low-pass " + Hz(chain.HighCut);
        }
        filter += ", order " + std::to_string(chain.FilterOrder);
        filter += chain.ZeroPhase ? ", zero-phase" : ", causal";
        if (chain.HighPass) {
            filter += ", pads " +
                      FormatUpTo(static_cast<double>(FilterPadSamples(chain, dt)) * dt, 6) + " s";
        }
        add(filter);
    }
    return text;
}

std::optional<std::string> ApplyProcessing(TimeHistory& record, double gravity,
                                           const ProcessingChain& chain) {
    auto processed = ProcessSeries(record.GetAcceleration(), record.GetDt(), chain);
    if (const ProcessingFailure* failure = std::get_if<ProcessingFailure>(&processed)) {
        return failure->Message;
    }
    // The current corrected series stay aside until the new ones are complete.
    DOUBLEVECTOR oldAcceleration = std::move(std::get<DOUBLEVECTOR>(processed));
    DOUBLEVECTOR oldVelocity;
    DOUBLEVECTOR oldDisplacement;
    record.GetCorrectedAcceleration().swap(oldAcceleration);
    // The old velocity and displacement are moved aside, leaving the record's vectors for
    // IntegrateRecord to fill from the new acceleration.
    oldVelocity.swap(record.GetCorrectedVelocity());
    oldDisplacement.swap(record.GetCorrectedDisplacement());
    IntegrateRecord(record, gravity, true);
    // If integration produced non-finite values, all three previous corrected series go back. The
    // record's correction state is not touched on this path.
    if (!AllFinite(record.GetCorrectedVelocity()) ||
        !AllFinite(record.GetCorrectedDisplacement())) {
        record.GetCorrectedAcceleration().swap(oldAcceleration);
        record.GetCorrectedVelocity().swap(oldVelocity);
        record.GetCorrectedDisplacement().swap(oldDisplacement);
        return std::string(ProcessingFailedText);
    }
    // The raw velocity and displacement are integrated only once, if the record lacks them.
    if (!record.IsIntegrated()) {
        IntegrateRecord(record, gravity, false);
        record.SetIntegrated(true);
    }
    // The record is marked as processed, and its chain is stored only after every series is
    // complete and finite.
    record.SetCorrected(true);
    record.SetCorrectionType(static_cast<std::int32_t>(BaselineCorrection::Processed));
    record.SetProcessing(chain);
    return std::nullopt;
}
