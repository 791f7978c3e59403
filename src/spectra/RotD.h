#pragma once

// Orientation-independent spectra of two horizontal components: for every
// rotation angle theta = 0, 1, ..., 179 degrees the peak over time of
// |u1(t) cos theta + u2(t) sin theta|, where u1 and u2 are the relative
// displacements of the same oscillator under each component; RotD50 is the
// median of the 180 peaks, RotD100 the largest. At period 0 the same is done
// with the two ground accelerations (rotated peak ground acceleration).

#include "record/Timeserie.h"
#include "spectra/AnalysisSettings.h"
#include "spectra/SpectraEngine.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

constexpr int RotationAngleCount = 180; // whole degrees 0 ... 179

// One point of a two-component history: (first, second).
struct ComponentPoint {
    double X = 0;
    double Y = 0;
};

// cos and sin of the whole degrees 0 ... 179; exactly 1 and 0 at 0 and 90, so
// that the peak at 0 degrees is the first component's own peak and the one at
// 90 the second's, bit for bit.
struct RotationTable {
    std::array<double, RotationAngleCount> Cos;
    std::array<double, RotationAngleCount> Sin;
};
const RotationTable& RotationAngles();

using RotatedPeaks = std::array<double, RotationAngleCount>;

// The peaks by scanning every point at every angle (the reference the fast
// tracker is checked against).
RotatedPeaks RotatedPeaksBruteForce(const ComponentPoint* points, std::size_t count);

// The peaks of a history fed in pieces, without keeping it: the peak at an angle
// is the support function of the convex hull of the points and their mirror
// images (|p.d| = max(p.d, -p.d)), so only points outside the hull of the points
// already kept can raise one. Each piece is first scanned for its extremes in
// eight directions; the 16-gon of them and their mirrors, and the hull the kept
// points are reduced to whenever they pile up, give a table of sectors around
// the origin, each with a radius inside that polygon over the whole sector
// (shrunk by a margin far above rounding; only ever raised). A point of the
// piece is kept only when it lies outside the smallest of those radii (two
// points at a time: squares and a comparison) and outside the radius of its
// own sector (one division and a comparison). The spectra feed a history in
// pieces of 1 MB, up to 8,192 time steps: a few per record, each read from the
// cache, and the kept points stay near the final hull. The reduction sorts by
// merging runs (the last hull's corners, and the runs in x the trajectory
// leaves) and, the hull being symmetric, runs the lower chain alone, over the
// points on or below the line from the leftmost corner to its mirror. The 180
// peaks are taken at the end by walking the hull's corners in angle order,
// each angle from the last one's corner on, taking in every corner within
// rounding of the largest. The result equals the brute-force scan up to
// rounding, and never exceeds it: a point the table drops can never be a peak,
// and a point the hull drops lies between corners whose projections bound its
// own in exact arithmetic (rounded, it may project an ulp above them).
class RotatedPeakTracker {
public:
    RotatedPeakTracker();
    void Add(const ComponentPoint* points, std::size_t count);
    // The extremes that start each piece's polygon are taken from every
    // `stride`-th point only (any points give a polygon inside the hull; a
    // smooth history loses little). 1 by default.
    void SetExtremeStride(std::size_t stride) { extremeStride = std::max<std::size_t>(1, stride); }
    RotatedPeaks Finish();

    // Points kept so far (for measurements).
    std::size_t KeptCount() const { return kept.size(); }

    static constexpr int SectorCount = 512; // over 180 degrees (the hull is symmetric)

private:
    // Reduces the kept points to the corners of their hull (in `hull`), and
    // raises the sector radii to it when `raise`.
    void Compact(bool raise);
    // The steps of Compact: the kept points sorted by x (then y) without
    // repeats; the kept points and their mirrors on or below the line from the
    // leftmost corner to its mirror, in that order, into `sorted`; the hull of
    // those and the kept corners folded into the upper half-plane.
    void SortKept();
    void LowerHalfInOrder();
    void KeepHullCorners();
    // Keeps `point` (of squared radius r2) when it lies outside its sector's
    // radius.
    void KeepOutside(const ComponentPoint& point, double r2);
    // Raises each sector's radius to one inside `hull` (symmetric, counter-clockwise).
    void RaiseInnerRadii(const std::vector<ComponentPoint>& hull);
    void RaiseToExtremes();

    // Squared radius inside the hull, per sector; -1: nothing is dropped.
    std::array<double, SectorCount> innerRadius2;
    double smallestInnerRadius2 = -1;
    std::size_t extremeStride = 1;
    static constexpr int ExtremeDirections = 8;
    std::array<double, ExtremeDirections> extreme{}; // largest |projection| so far
    std::array<ComponentPoint, ExtremeDirections> extremePoint{};
    // The last hull's corners of the upper half-plane, sorted by x then y
    // (hullCount of them), then the points kept since (folded into that
    // half-plane too).
    std::vector<ComponentPoint> kept;
    std::size_t hullCount = 0;
    std::size_t compactAt = 256;
    std::vector<ComponentPoint> hull; // the last hull, counter-clockwise
    // Scratch of the reduction: the runs merged, then the points on the lower
    // side; the chain's corners; the bounds of the runs.
    std::vector<ComponentPoint> sorted;
    std::vector<std::size_t> corners;
    std::vector<std::size_t> runs;
};

// The convex hull of points, counter-clockwise, without collinear points.
std::vector<ComponentPoint> ConvexHull(std::vector<ComponentPoint> points);

// RotD50 (the mean of the 90th and 91st smallest peaks), RotD100 (the largest)
// and the first angle where the largest occurs.
struct RotDValue {
    double RotD50 = 0;
    double RotD100 = 0;
    int Angle = 0; // degrees
};
RotDValue RotDFromPeaks(const RotatedPeaks& peaks);

// RotD spectra of a pair: one curve per damping ratio, one value per grid
// period (index 0 = period 0: the rotated peak ground acceleration in both the
// PSA and, as 0, the SD curves).
struct RotDCurves {
    std::vector<DOUBLEVECTOR> RotD50SD;         // cm
    std::vector<DOUBLEVECTOR> RotD100SD;        // cm
    std::vector<DOUBLEVECTOR> RotD50PSA;        // g
    std::vector<DOUBLEVECTOR> RotD100PSA;       // g
    std::vector<std::vector<int>> RotD100Angle; // degrees
};

struct RotDOutcome {
    // Set when the pair was refused; nothing is computed then.
    std::optional<std::string> Refusal;
    // Set when the shorter record was extended with zeros: says which and how.
    std::optional<std::string> Extension;
    // Set, with the Refusal CancelledAnalysisText, when cancelling was
    // requested through the progress before the curves were done.
    bool Cancelled = false;
};

// What a sub-step of a pair costs in sub-steps of the spectra engine: both
// components' oscillators and the peak tracking. RotD takes about 2.6 to 2.8
// times the CPU of the two single-component spectra (bench/rotd_bench), so a
// pair sub-step costs about 6 engine sub-steps; the weight stays at the 14 of
// the slower tracker measured first, so that a long analysis shows its
// progress dialog rather too soon than too late. Progress counts in engine
// sub-steps, so that one rate (EstimatedSubStepsPerSecond) turns both into an
// expected time.
constexpr std::uint64_t RotDSubStepWeight = 14;

// The work ComputeRotDCurves reports on the grid an analysis with `settings`
// and the damping ratios as read (`dampingRatios`) prepares: the
// EstimateAnalysisWork of the longer record (the shorter one is extended to its
// length) times RotDSubStepWeight, saturating. 0 for inputs that analysis
// refuses before computing.
std::uint64_t EstimateRotDWork(const TimeHistory& first, const TimeHistory& second,
                               const AnalysisSettings& settings, const DOUBLEVECTOR& dampingRatios);

// The displacement histories of the oscillator (dampingRatio, period) under
// both series, at the sub-step end points the single-component solver uses,
// fed to `tracker`. Both series have the same length.
void TrackOscillatorPair(const DOUBLEVECTOR& first, const DOUBLEVECTOR& second, double dt,
                         const AnalysisSettings& settings, double dampingRatio, double period,
                         RotatedPeakTracker& tracker);

// The RotD spectra of `first` and `second` (each its corrected acceleration
// when corrected, else its acceleration) on the damping ratios and periods
// given (entry 0 of `periods` = period 0). Refused: different time steps, a
// record without samples, a time step not above zero, non-finite samples, a
// period too short for the time step, and results that are not finite. The
// shorter record is extended with zeros (Extension says so). Periods run on
// `threads` threads (0 = the usable processors); the result does not depend on
// the count. PSA = omega² SD / Gravity. Period 0 uses the uncorrected
// accelerations, as the single-component spectra do. With `progress` each batch
// of oscillators adds its sub-steps times RotDSubStepWeight when done
// (EstimateRotDWork in all, on the analysis grid), and no batch
// starts once cancelling is requested: the outcome is then Cancelled and `out`
// stays empty.
RotDOutcome ComputeRotDCurves(const TimeHistory& first, const TimeHistory& second,
                              const AnalysisSettings& settings, const DOUBLEVECTOR& dampingRatios,
                              const DOUBLEVECTOR& periods, RotDCurves& out, unsigned threads = 0,
                              char decimalSeparator = '.', SpectraProgress* progress = nullptr);
