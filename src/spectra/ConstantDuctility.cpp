/*
 * Computes constant-ductility spectra of a record: for each period past the first, an elastic run
 * with an infinite yield force gives the elastic displacement SD, and for each target ductility
 * the normalised strength eta is sought whose bilinear oscillator, with yield force eta k SD,
 * reaches that ductility. PeriodSolver runs one trial strength; SolvePeriod scans eta by powers of
 * DuctilityScanRatio, one scan shared by the ascending targets, and bisects inside each bracket.
 * ParallelFor spreads the periods over threads, each job writing only its own column of tables
 * sized beforehand. The readers and checkers return the message of the first failure, or nothing.
 */
#include "spectra/ConstantDuctility.h"

#include "spectra/CircularFrequency.h"
#include "spectra/SdofSolver.h"
#include "spectra/SpectraAnalysis.h"
#include "spectra/SpectraEngine.h"
#include "text/NumberText.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <exception>
#include <limits>
#include <mutex>
#include <thread>

namespace {

// Bisection steps at most; 0.1 % on the ductility takes about ten from a bracket
// of one scan cell.
constexpr int MaxBisectionSteps = 100;

std::optional<std::string> CheckDuctility(double ductility) {
    // The negated comparison also refuses NaN, which fails every comparison.
    if (!(ductility > 1)) {
        return std::string("Ductility must be greater than 1!");
    }
    if (!(ductility <= MaxDuctility)) {
        return std::string("Ductility must not be greater than 20!");
    }
    return std::nullopt;
}

std::optional<std::string> CheckPostYieldRatio(double postYieldRatio) {
    // Alpha 1 is refused here, so 0 <= alpha < 1; NaN fails too.
    if (!(postYieldRatio >= 0 && postYieldRatio < 1)) {
        return std::string("Post-yield stiffness ratio must be at least 0 and less than 1!");
    }
    return std::nullopt;
}

// One oscillator of normalised strength eta and what it gave.
struct StrengthTrial {
    double Strength = 0; // eta
    double Ductility = 0;
    InelasticPeaks Peaks;
};

// Holds the InelasticInput by reference, so that input must outlive the solver; nothing changes
// after construction, which lets Run be const.
class PeriodSolver {
public:
    PeriodSolver(const InelasticInput& input, double period, double postYieldRatio,
                 const InelasticPeaks& elastic)
        : input(input), period(period), postYieldRatio(postYieldRatio),
          stiffness(CircularFrequency(period) * CircularFrequency(period)),
          elasticDisplacement(elastic.Displacement) {}

    StrengthTrial Run(double strength) const {
        StrengthTrial trial;
        trial.Strength = strength;
        // The yield force is eta k SD, so the yield displacement is eta SD.
        const BilinearSpring spring{strength * stiffness * elasticDisplacement, postYieldRatio};
        if (!ComputeInelasticPeakResponse(input, period, spring, trial.Peaks)) {
            // NaN makes the callers' isfinite test stop the scan or bisection.
            trial.Ductility = std::numeric_limits<double>::quiet_NaN();
            return trial;
        }
        // Peak over yield displacement: SD 2 cm and eta 0.5 give a yield displacement of 1 cm, and
        // a peak of 3 cm gives ductility 3.
        trial.Ductility = trial.Peaks.Displacement / (strength * elasticDisplacement);
        return trial;
    }

    DuctilityPoint Point(const StrengthTrial& trial) const {
        DuctilityPoint point;
        point.Computed = true;
        point.Acceleration = trial.Peaks.TotalAcceleration;
        point.Velocity = trial.Peaks.Velocity;
        point.Displacement = trial.Peaks.Displacement;
        // Yield force per unit mass over gravity, in g; ReductionFactor is 1/eta, so eta 0.25
        // gives 4.
        point.YieldAcceleration = trial.Strength * stiffness * elasticDisplacement / input.Gravity;
        point.ReductionFactor = 1 / trial.Strength;
        point.Ductility = trial.Ductility;
        return point;
    }

    // Narrows [lower, upper] (lower reaches the target, upper does not) to a
    // strength whose ductility is the target within the tolerance.
    DuctilityPoint Bisect(StrengthTrial lower, StrengthTrial upper, double target) const {
        // Relative tolerance: if DuctilityTolerance is 0.001, target 4 accepts 3.996 to 4.004.
        const double tolerance = DuctilityTolerance * target;
        for (int step = 0; step < MaxBisectionSteps; ++step) {
            if (std::fabs(lower.Ductility - target) <= tolerance) {
                return Point(lower);
            }
            if (std::fabs(upper.Ductility - target) <= tolerance) {
                return Point(upper);
            }
            const double middle = 0.5 * (lower.Strength + upper.Strength);
            // When the two strengths are neighbouring doubles the average rounds onto one of them
            // and the bisection stops.
            if (!(middle > lower.Strength && middle < upper.Strength)) {
                break; // the bracket cannot be split any further
            }
            StrengthTrial trial = Run(middle);
            if (!std::isfinite(trial.Ductility)) {
                break;
            }
            // A trial at or past the target becomes the new lower end, keeping the bracket's rule.
            if (trial.Ductility >= target) {
                lower = trial;
            } else {
                upper = trial;
            }
        }
        // Gives up with a default point, the value the tables start with, which
        // ComputeConstantDuctilitySpectra reports as not computed.
        return DuctilityPoint{};
    }

private:
    const InelasticInput& input;
    double period;
    double postYieldRatio;
    double stiffness;           // k = omega², 1/s²
    double elasticDisplacement; // SD of the elastic oscillator, cm
};

// The points of every target (ascending) at one period, sharing one scan.
std::vector<DuctilityPoint> SolvePeriod(const InelasticInput& input, double period,
                                        const DOUBLEVECTOR& targets, double postYieldRatio,
                                        const InelasticPeaks& elastic) {
    // Targets that are never bracketed keep these default points.
    std::vector<DuctilityPoint> points(targets.size());
    // Zero displacement, as from a record of zeros, means no strength ever yields, so every target
    // gets the elastic point.
    if (!(elastic.Displacement > 0)) {
        // Nothing moves the oscillator: it never yields, whatever its strength.
        for (DuctilityPoint& point : points) {
            point = ElasticDuctilityPoint(elastic, period, input.Gravity);
        }
        return points;
    }
    const PeriodSolver solver(input, period, postYieldRatio, elastic);
    // eta = 1 is the elastic oscillator itself: ductility 1.
    StrengthTrial upper;
    // Starting the scan at eta = 1 with the elastic peaks costs no run.
    upper.Strength = 1;
    upper.Ductility = 1;
    upper.Peaks = elastic;
    // Shared by all targets, so strengths already run for a smaller target are never rerun.
    int step = 0;
    for (std::size_t t = 0; t < targets.size(); ++t) {
        const double target = targets[t];
        // Scan on from where the previous (smaller) target stopped.
        bool bracketed = upper.Ductility >= target;
        // Only a placeholder; the scan replaces it before Bisect is reached.
        StrengthTrial lower = upper;
        while (!bracketed) {
            // The step-th scan strength is DuctilityScanRatio to the power step + 1; the scan ends
            // below MinNormalisedStrength.
            const double strength = std::pow(DuctilityScanRatio, step + 1);
            if (strength < MinNormalisedStrength) {
                break;
            }
            StrengthTrial trial = solver.Run(strength);
            if (!std::isfinite(trial.Ductility)) {
                break;
            }
            ++step;
            if (trial.Ductility >= target) {
                lower = trial;
                bracketed = true;
            } else {
                upper = trial;
            }
        }
        if (!bracketed) {
            break; // larger targets cannot be bracketed either
        }
        // Bisect gets the bracket between the last trial short of the target and the first one
        // reaching it.
        points[t] = solver.Bisect(lower, upper, target);
    }
    return points;
}

// Runs job(i) for i = first ... last - 1 on `threads` threads (the calling one
// included), each index exactly once; the results are the same whatever the
// thread count, since each index is computed alone.
template <typename Job>
void ParallelFor(std::size_t first, std::size_t last, unsigned threads, const Job& job) {
    // Each thread takes the next index from this counter, so no index is run twice.
    std::atomic<std::size_t> next{first};
    std::exception_ptr failure;
    std::mutex failureMutex;
    auto work = [&] {
        for (;;) {
            // Threads may push the counter past last; they just return.
            const std::size_t i = next.fetch_add(1);
            if (i >= last) {
                return;
            }
            try {
                job(i);
            } catch (...) {
                const std::lock_guard<std::mutex> lock(failureMutex);
                if (!failure) {
                    failure = std::current_exception();
                }
                // Moves the counter to the end so no thread starts a new index; jobs already
                // running finish.
                next.store(last);
                return;
            }
        }
    };
    std::vector<std::thread> pool;
    const std::size_t count = last > first ? last - first : 0;
    // The calling thread is one of the threads: 8 threads over 3 indices start 3 helpers, and the
    // spare worker finds no index and returns.
    const std::size_t helpers = std::min<std::size_t>(threads > 0 ? threads - 1 : 0, count);
    pool.reserve(helpers);
    for (std::size_t t = 0; t < helpers; ++t) {
        pool.emplace_back(work);
    }
    work();
    for (std::thread& thread : pool) {
        thread.join();
    }
    // Only after every helper has joined is the first caught exception rethrown.
    if (failure) {
        std::rethrow_exception(failure);
    }
}

} // namespace

DOUBLEVECTOR DefaultDuctilities() {
    return {2, 4, 6};
}

std::optional<std::string> CheckDuctilityInputs(const DOUBLEVECTOR& ductilities,
                                                double postYieldRatio) {
    // Checks in order: empty, too many, each value, then the ratio; the values are neither sorted
    // nor deduplicated here.
    if (ductilities.empty()) {
        return std::string("Give at least one ductility value!");
    }
    if (ductilities.size() > static_cast<std::size_t>(MaxDuctilityCount)) {
        return std::string("At most 4 ductility values can be computed at once!");
    }
    for (double ductility : ductilities) {
        if (std::optional<std::string> failure = CheckDuctility(ductility)) {
            return failure;
        }
    }
    return CheckPostYieldRatio(postYieldRatio);
}

std::optional<std::string> ReadDuctilities(const std::vector<std::string>& texts,
                                           DOUBLEVECTOR& ductilities, char decimalSeparator) {
    // Cleared first, so a failure leaves the output empty.
    ductilities.clear();
    DOUBLEVECTOR read;
    for (const std::string& text : texts) {
        // Blank texts are skipped, so unused fields are allowed.
        if (text.empty()) {
            continue;
        }
        const std::optional<double> value = ParseUserNumber(text, decimalSeparator);
        if (!value) {
            return NotAValidFloatingNumber(text);
        }
        if (std::optional<std::string> failure = CheckDuctility(*value)) {
            return failure;
        }
        read.push_back(*value);
    }
    std::sort(read.begin(), read.end());
    // Exact duplicates are dropped before counting, so five texts with one repeat pass as four
    // values.
    read.erase(std::unique(read.begin(), read.end()), read.end());
    if (read.empty()) {
        return std::string("Give at least one ductility value!");
    }
    if (read.size() > static_cast<std::size_t>(MaxDuctilityCount)) {
        return std::string("At most 4 ductility values can be computed at once!");
    }
    ductilities = std::move(read);
    return std::nullopt;
}

std::optional<std::string> ReadPostYieldRatio(const std::string& text, double& postYieldRatio,
                                              char decimalSeparator) {
    const std::optional<double> value = ParseUserNumber(text, decimalSeparator);
    if (!value) {
        return NotAValidFloatingNumber(text);
    }
    if (std::optional<std::string> failure = CheckPostYieldRatio(*value)) {
        return failure;
    }
    // Written only after both checks pass; on failure the caller's value is kept.
    postYieldRatio = *value;
    return std::nullopt;
}

DuctilityPoint ElasticDuctilityPoint(const InelasticPeaks& elastic, double period, double gravity) {
    const double omega = CircularFrequency(period);
    DuctilityPoint point;
    point.Computed = true;
    point.Elastic = true;
    point.Acceleration = elastic.TotalAcceleration;
    point.Velocity = elastic.Velocity;
    point.Displacement = elastic.Displacement;
    // The elastic oscillator's strength comes from PseudoAcceleration of its displacement;
    // ReductionFactor and Ductility are 1.
    point.YieldAcceleration = PseudoAcceleration(omega, elastic.Displacement, gravity);
    point.ReductionFactor = 1;
    point.Ductility = 1;
    return point;
}

DuctilityPoint SolveConstantDuctility(const InelasticInput& input, double period, double ductility,
                                      double postYieldRatio, const InelasticPeaks& elastic) {
    // One target through the same scan and bisection as the spectra.
    return SolvePeriod(input, period, DOUBLEVECTOR{ductility}, postYieldRatio, elastic)[0];
}

std::string ConstantDuctilityFailureMessage(double ductility, double period,
                                            char decimalSeparator) {
    return "Error calculation : Ductility: " + FormatGeneral(ductility, decimalSeparator) +
           "  Period :" + FormatGeneral(period, decimalSeparator);
}

DuctilityOutcome
ComputeConstantDuctilitySpectra(const TimeHistory& record, const AnalysisSettings& settings,
                                const DuctilityRequest& request, const DOUBLEVECTOR& periods,
                                ConstantDuctilitySpectra& out, char decimalSeparator) {
    // Reset first, so every refusal returns empty spectra.
    out = ConstantDuctilitySpectra{};
    DuctilityOutcome outcome;
    if (std::optional<std::string> refusal =
            CheckDuctilityInputs(request.Ductilities, request.PostYieldRatio)) {
        outcome.Refusal = std::move(refusal);
        return outcome;
    }
    // The elastic checks on the one damping ratio; the method is always
    // average acceleration here, so Newmark's beta does not matter.
    AnalysisSettings elasticSettings = settings;
    // Forcing this method keeps CheckSpectraInputs from judging Newmark's beta and gamma, which
    // the average-acceleration oscillator ignores.
    elasticSettings.Method = static_cast<std::int32_t>(SolverMethod::PiecewiseExact);
    if (std::optional<std::string> refusal =
            CheckSpectraInputs(elasticSettings, DOUBLEVECTOR{request.DampingRatio})) {
        outcome.Refusal = std::move(refusal);
        return outcome;
    }
    const DOUBLEVECTOR& series = record.GetAccelerationSeries(record.IsCorrected());
    // all_of is true on an empty series, so an empty record is refused here as well.
    if (std::all_of(series.begin(), series.end(), [](double value) { return value == 0; })) {
        outcome.Refusal = std::string(
            "The record's accelerations are all zero: no oscillator yields, there is no "
            "constant-ductility spectrum!");
        return outcome;
    }
    const double dt = record.GetDt();
    // The negated test also refuses a NaN step.
    if (!(dt > 0)) {
        outcome.Refusal = "Time step " + FormatGeneral(dt, decimalSeparator) +
                          " is not greater than zero: the record cannot be analysed!";
        return outcome;
    }
    // Index 0 is taken as period 0 and never integrated, so it is not checked.
    for (std::size_t i = 1; i < periods.size(); ++i) {
        if (SubStepCount(dt, periods[i], settings.MaxDtOverT) == 0) {
            outcome.Refusal = "Period " + FormatGeneral(periods[i], decimalSeparator) +
                              " is too short for the time step " +
                              FormatGeneral(dt, decimalSeparator) +
                              ": the oscillator cannot be integrated!";
            return outcome;
        }
    }

    InelasticInput input;
    input.Series = &series;
    input.Dt = dt;
    input.Gravity = settings.Gravity;
    input.MaxDtOverT = settings.MaxDtOverT;
    input.DampingRatio = request.DampingRatio;

    const std::size_t periodCount = periods.size();
    const std::size_t targetCount = request.Ductilities.size();
    ConstantDuctilitySpectra spectra;
    spectra.DampingRatio = request.DampingRatio;
    spectra.PostYieldRatio = request.PostYieldRatio;
    spectra.Ductilities = request.Ductilities;
    spectra.Periods = periods;
    spectra.Elastic.assign(periodCount, DuctilityPoint{});
    // Sized before the threads start, so their writes never reallocate.
    spectra.Points.assign(targetCount, std::vector<DuctilityPoint>(periodCount));
    if (periodCount > 0) {
        // Period 0: the rigid oscillator moves with the ground.
        DuctilityPoint rigid;
        rigid.Computed = true;
        rigid.Elastic = true;
        // The rigid point's acceleration is the record's peak; displacement and velocity stay
        // default.
        rigid.Acceleration = record.PeakAcceleration();
        rigid.YieldAcceleration = rigid.Acceleration;
        rigid.ReductionFactor = 1;
        rigid.Ductility = 1;
        spectra.Elastic[0] = rigid;
        for (std::vector<DuctilityPoint>& curve : spectra.Points) {
            curve[0] = rigid;
        }
    }
    // Zero threads requested means one per usable processor.
    const unsigned threads = request.Threads > 0 ? request.Threads : UsableProcessorCount();
    ParallelFor(1, periodCount, threads, [&](std::size_t i) {
        const double period = periods[i];
        InelasticPeaks elastic;
        // An infinite yield force never yields, so this run is the elastic oscillator with the
        // same sub-steps and damping.
        const BilinearSpring unbreakable{std::numeric_limits<double>::infinity(), 0};
        if (!ComputeInelasticPeakResponse(input, period, unbreakable, elastic) ||
            !std::isfinite(elastic.Displacement)) {
            return; // every point stays not computed
        }
        spectra.Elastic[i] = ElasticDuctilityPoint(elastic, period, input.Gravity);
        std::vector<DuctilityPoint> points =
            SolvePeriod(input, period, request.Ductilities, request.PostYieldRatio, elastic);
        for (std::size_t t = 0; t < targetCount; ++t) {
            // Each job writes only column i of each table, so no two threads touch the same
            // element.
            spectra.Points[t][i] = points[t];
        }
    });
    for (std::size_t i = 1; i < periodCount; ++i) {
        for (std::size_t t = 0; t < targetCount; ++t) {
            // At most one message per period, naming the first target left not computed there.
            if (!spectra.Points[t][i].Computed) {
                outcome.Messages.push_back(ConstantDuctilityFailureMessage(
                    request.Ductilities[t], periods[i], decimalSeparator));
                break;
            }
        }
    }
    out = std::move(spectra);
    return outcome;
}
