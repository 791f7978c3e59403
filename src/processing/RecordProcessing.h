#pragma once

#include "processing/ProcessingChain.h"
#include "record/Timeserie.h"

#include <cstddef>
#include <optional>
#include <string>
#include <variant>

// The warning shown when a chain that passed its checks still gives a value
// that is not a finite number.
inline constexpr const char* ProcessingFailedText = "Processing Failed!";

// A chain the record cannot take: the message the user sees.
struct ProcessingFailure {
    std::string Message;
};

// Checks the chain's parameters against a record of `count` samples `dt` s
// apart; returns the first refusal, in the order of the chain, or nullopt.
std::optional<std::string> CheckProcessingChain(const ProcessingChain& chain, double dt,
                                                std::size_t count);

// The single steps, each a pure operation on a series in place. The callers
// check their parameters first (CheckProcessingChain).

// Subtracts the mean of the first `samples` values (0: of the whole series).
void RemoveMean(DOUBLEVECTOR& series, std::size_t samples = 0);

// Subtracts the least-squares polynomial of `order` (0 ... 6) in the sample
// index. The fit runs on orthogonal polynomials of the time mapped onto
// [-1, 1] (three-term recurrence, each projection taken from the remaining
// residual), never on the normal equations of raw powers of t.
void RemovePolynomialTrend(DOUBLEVECTOR& series, int order);

// Multiplies each end by a half cosine (Tukey window) that rises from 0 over
// fraction x (N - 1) samples; the samples between the two ramps are left as
// they are.
void ApplyCosineTaper(DOUBLEVECTOR& series, double fraction);

// Zero samples added at each end before filtering: 1.5 n / f_L seconds rounded
// to whole samples when a high-pass is on, none for a low-pass only.
std::size_t FilterPadSamples(const ProcessingChain& chain, double dt);

// The Butterworth step: pads the series with zeros, runs the high-pass and
// then the low-pass sections (a second, backward pass for zero-phase) and
// removes the pads again.
void FilterSeries(DOUBLEVECTOR& series, const ProcessingChain& chain, double dt);

// The whole chain on a copy of `acceleration` (g): the processed series, or
// the refusal. A result that is not finite is refused with ProcessingFailedText.
std::variant<DOUBLEVECTOR, ProcessingFailure>
ProcessSeries(const DOUBLEVECTOR& acceleration, double dt, const ProcessingChain& chain);

// The steps that are on, for the report and the window, e.g.
// "mean removed; taper 5 %; band-pass 0.1-25 Hz, order 4, zero-phase, pads 60 s".
std::string DescribeProcessingChain(const ProcessingChain& chain, double dt);

// "Apply" of the processing window on one record: the processed acceleration
// becomes the record's corrected series (integrated with `gravity`, cm/s²), its
// CorrectionType Processed and its chain remembered. The record changes only
// when everything succeeded; otherwise it is as it was and the message says why.
std::optional<std::string> ApplyProcessing(TimeHistory& record, double gravity,
                                           const ProcessingChain& chain);
