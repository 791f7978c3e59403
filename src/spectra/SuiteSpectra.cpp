/*
 * Computes the spectra of a suite of records at one damping ratio and the log-normal statistics
 * drawn over them. ComputeSuiteSpectra prepares one period grid for all records, runs
 * ComputeSpectraCurves on each in turn and stops at the first refusal, so the output holds either
 * every record's curves or nothing. SuiteCurves then takes the one curve per record of a chosen
 * quantity, and ComputeSuiteStatistics turns those curves into a geometric mean and ±1 sigma bands
 * at each period where every curve is positive. EstimateSuiteWork sums the per-record work
 * estimates for a progress display.
 */
#include "spectra/SuiteSpectra.h"

#include "spectra/DampingAndPeriods.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

std::uint64_t EstimateSuiteWork(const std::vector<const TimeHistory*>& records,
                                const AnalysisSettings& settings, double dampingRatio) {
    std::uint64_t total = 0;
    for (const TimeHistory* record : records) {
        const std::uint64_t work = EstimateAnalysisWork(*record, settings, {dampingRatio});
        // Saturating addition: once the sum would pass the uint64 maximum it stays at the maximum
        // instead of wrapping, e.g. total = max - 5 plus work 10 gives max.
        total = work > std::numeric_limits<std::uint64_t>::max() - total
                    ? std::numeric_limits<std::uint64_t>::max()
                    : total + work;
    }
    return total;
}

SpectraOutcome ComputeSuiteSpectra(SpectraEngine& engine,
                                   const std::vector<const TimeHistory*>& records,
                                   const AnalysisSettings& settings, double dampingRatio,
                                   SuiteSpectra& out, char decimalSeparator,
                                   SpectraProgress* progress) {
    // Cleared first so that every early return below leaves `out` empty; the suite is built in a
    // local and only moved in once all records succeed.
    out = SuiteSpectra{};
    SuiteSpectra suite;
    suite.DampingRatio = dampingRatio;
    DOUBLEVECTOR ratios{dampingRatio};
    // One grid for all records, computed once, so records of different time steps share the same
    // Periods and Frequencies.
    PrepareSpectraGrid(settings, ratios, suite.Periods, suite.Frequencies);
    SpectraOutcome outcome;
    for (std::size_t r = 0; r < records.size(); ++r) {
        SpectraCurves curves;
        SpectraOutcome one =
            ComputeSpectraCurves(engine, *records[r], settings, ratios, suite.Periods, curves,
                                 decimalSeparator, progress);
        // A solver failure leaves the record without a curve: the suite
        // cannot be drawn or averaged without it.
        if (!one.Refusal && curves.PSA.empty() && !one.Messages.empty()) {
            one.Refusal = one.Messages.front();
        }
        // A cancel keeps its message unprefixed; any other refusal is prefixed with the 1-based
        // record number and name.
        if (one.Refusal && !one.Cancelled) {
            one.Refusal = "Record " + std::to_string(r + 1) + " (" + records[r]->GetName() +
                          "): " + *one.Refusal;
        }
        if (one.Refusal) {
            return one;
        }
        // Kept only after the checks above, so Records never holds a failed record.
        suite.Records.push_back(std::move(curves));
    }
    out = std::move(suite);
    return outcome;
}

std::optional<SuiteStatistics> ComputeSuiteStatistics(const std::vector<DOUBLEVECTOR>& curves) {
    if (curves.size() < MinimumSuiteSize) {
        return std::nullopt;
    }
    // Safe because the size check above guarantees at least MinimumSuiteSize curves.
    std::size_t length = curves.front().size();
    for (const DOUBLEVECTOR& curve : curves) {
        length = std::min(length, curve.size());
    }
    const auto n = static_cast<double>(curves.size());
    SuiteStatistics statistics;
    std::vector<double> logs(curves.size());
    // For each index up to the shortest curve, the logs of all records are taken; worked example
    // with values 1, e and e²: logs 0, 1, 2, mean 1, squares 2, sigma = sqrt(2 / 2) = 1, so the
    // mean is e and the band runs from 1 to e².
    for (std::size_t i = 0; i < length; ++i) {
        bool usable = true;
        for (std::size_t r = 0; r < curves.size() && usable; ++r) {
            // The loop stops at the first non-positive or non-finite value, since its log is
            // undefined; that period is then dropped for all records.
            usable = curves[r][i] > 0 && std::isfinite(curves[r][i]);
            logs[r] = usable ? std::log(curves[r][i]) : 0.0;
        }
        if (!usable) {
            continue;
        }
        double sum = 0;
        for (double value : logs) {
            sum += value;
        }
        const double mean = sum / n;
        double squares = 0;
        for (double value : logs) {
            squares += (value - mean) * (value - mean);
        }
        // n is at least 3 here, so the n - 1 denominator is never zero.
        const double sigma = std::sqrt(squares / (n - 1));
        statistics.Index.push_back(i);
        statistics.GeometricMean.push_back(std::exp(mean));
        statistics.MinusSigma.push_back(std::exp(mean - sigma));
        statistics.PlusSigma.push_back(std::exp(mean + sigma));
        statistics.LogSigma.push_back(sigma);
    }
    return statistics;
}

std::vector<DOUBLEVECTOR> SuiteCurves(const SuiteSpectra& suite, SpectrumQuantity quantity) {
    std::vector<DOUBLEVECTOR> curves;
    for (const SpectraCurves& record : suite.Records) {
        const std::vector<DOUBLEVECTOR>* table = nullptr;
        switch (quantity) {
        case SpectrumQuantity::Displacement:
            table = &record.SD;
            break;
        case SpectrumQuantity::Velocity:
            table = &record.SV;
            break;
        case SpectrumQuantity::Acceleration:
            table = &record.SA;
            break;
        case SpectrumQuantity::PseudoVelocity:
            table = &record.PSV;
            break;
        case SpectrumQuantity::PseudoAcceleration:
            table = &record.PSA;
            break;
        }
        // An empty table still adds an empty curve, so curve r stays aligned with record r;
        // front() is the single curve of the suite's one damping ratio.
        curves.push_back(table != nullptr && !table->empty() ? table->front() : DOUBLEVECTOR{});
    }
    return curves;
}
