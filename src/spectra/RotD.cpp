#include "spectra/RotD.h"

#include "spectra/CircularFrequency.h"
#include "spectra/SdofSolver.h"
#include "spectra/SpectraAnalysis.h"
#include "spectra/SpectraEngine.h"
#include "text/NumberText.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>
#include <limits>
#include <mutex>
#include <thread>
#include <utility>

// The two components' oscillators share their coefficients and sub-step grid,
// so they advance as the two lanes of one vector; up to MaxBatch oscillators
// with the same sub-step count advance side by side, sharing the excitation,
// so that their recurrences overlap in the processor. Each lane goes through
// the one-oscillator solver's operations in its order, each rounded to double
// (no contraction into FMA, nothing reassociated), so u1 and u2 are bit for bit
// the displacements ComputePeakResponse sees for each component alone.

#pragma GCC diagnostic ignored "-Wpsabi"

namespace {

typedef double Double2 __attribute__((vector_size(16)));

typedef std::int64_t Index2 __attribute__((vector_size(16)));

inline Double2 Splat(double value) {
    return Double2{value, value};
}

inline Double2 Abs2(const Double2& x) {
    return reinterpret_cast<Double2>(reinterpret_cast<Index2>(x) &
                                     std::numeric_limits<std::int64_t>::max());
}

constexpr int MaxBatch = 8;
// Sub-step end points a batch holds before they go to the trackers (1 MB).
// The longer the piece a tracker gets at once, the nearer the polygon of its
// extremes comes to the final hull, and the fewer points it has to keep; the
// shorter, the more of it is still in the cache when the tracker reads it
// (twice: extremes, then filter). A batch of eight oscillators without
// sub-steps takes 8,192 time steps a piece: an ordinary record in one to three
// pieces; halving that keeps so many more points that it costs more than the
// cache saves.
constexpr std::size_t BatchPoints = std::size_t{1} << 16;
// A point inside the filter polygon by less than this fraction of the
// polygon's size is kept: far above the rounding of a projection.
constexpr double FilterMargin = 1e-9;

double Projection(const ComponentPoint& p, double c, double s) {
    return p.X * c + p.Y * s;
}

RotatedPeaks PeaksOver(const ComponentPoint* points, std::size_t count) {
    const RotationTable& table = RotationAngles();
    RotatedPeaks peaks{};
    for (int k = 0; k < RotationAngleCount; ++k) {
        const double c = table.Cos[k];
        const double s = table.Sin[k];
        double peak = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const double value = std::fabs(Projection(points[i], c, s));
            if (value > peak) {
                peak = value;
            }
        }
        peaks[k] = peak;
    }
    return peaks;
}

double Cross(const ComponentPoint& o, const ComponentPoint& a, const ComponentPoint& b) {
    return (a.X - o.X) * (b.Y - o.Y) - (a.Y - o.Y) * (b.X - o.X);
}

} // namespace

const RotationTable& RotationAngles() {
    static const RotationTable table = [] {
        RotationTable t{};
        const double degree = 3.14159265358979323846 / 180;
        for (int k = 0; k < RotationAngleCount; ++k) {
            t.Cos[k] = std::cos(k * degree);
            t.Sin[k] = std::sin(k * degree);
        }
        t.Cos[0] = 1;
        t.Sin[0] = 0;
        t.Cos[90] = 0;
        t.Sin[90] = 1;
        return t;
    }();
    return table;
}

RotatedPeaks RotatedPeaksBruteForce(const ComponentPoint* points, std::size_t count) {
    return PeaksOver(points, count);
}

namespace {

// By x, then y (as objects, so that the sorts inline them).
constexpr auto Before = [](const ComponentPoint& a, const ComponentPoint& b) {
    return a.X < b.X || (a.X == b.X && a.Y < b.Y);
};

constexpr auto Same = [](const ComponentPoint& a, const ComponentPoint& b) {
    return a.X == b.X && a.Y == b.Y;
};

// Andrew's monotone chain over `count` >= 3 distinct points sorted by Before:
// the indices of the hull's corners, counter-clockwise from the first point,
// without collinear points; the lower chain left to right, then (unless
// `lowerOnly`) the upper one back.
void MonotoneChain(const ComponentPoint* points, std::size_t count, bool lowerOnly,
                   std::vector<std::size_t>& corners) {
    corners.resize(2 * count);
    std::size_t size = 0;
    for (std::size_t i = 0; i < count; ++i) {
        while (size >= 2 &&
               Cross(points[corners[size - 2]], points[corners[size - 1]], points[i]) <= 0) {
            --size;
        }
        corners[size++] = i;
    }
    if (lowerOnly) {
        corners.resize(size);
        return;
    }
    const std::size_t lower = size + 1;
    for (std::size_t i = count - 1; i-- > 0;) {
        while (size >= lower &&
               Cross(points[corners[size - 2]], points[corners[size - 1]], points[i]) <= 0) {
            --size;
        }
        corners[size++] = i;
    }
    corners.resize(size - 1); // the last corner is the first again
}

} // namespace

std::vector<ComponentPoint> ConvexHull(std::vector<ComponentPoint> points) {
    std::sort(points.begin(), points.end(), Before);
    points.erase(std::unique(points.begin(), points.end(), Same), points.end());
    if (points.size() < 3) {
        return points;
    }
    std::vector<std::size_t> corners;
    MonotoneChain(points.data(), points.size(), false, corners);
    std::vector<ComponentPoint> hull;
    hull.reserve(corners.size());
    for (std::size_t i : corners) {
        hull.push_back(points[i]);
    }
    return hull;
}

RotatedPeakTracker::RotatedPeakTracker() {
    innerRadius2.fill(-1);
    kept.reserve(compactAt);
}

namespace {

// A point and its mirror image give the same |projection|: every point is
// taken into the upper half-plane (y > 0, or y = 0 and x >= 0).
inline ComponentPoint Folded(const ComponentPoint& p) {
    if (p.Y < 0 || (p.Y == 0 && p.X < 0)) {
        return ComponentPoint{-p.X, -p.Y};
    }
    return p;
}

// The sector of a folded point other than the origin: a pseudo-angle
// 1 - x / (|x| + y), from 0 at 0 degrees to 2 at 180, rising with the angle.
inline int SectorOf(const ComponentPoint& folded) {
    const double q = 1 - folded.X / (std::fabs(folded.X) + folded.Y);
    const int sector = static_cast<int>(q * (RotatedPeakTracker::SectorCount / 2.0));
    return std::clamp(sector, 0, RotatedPeakTracker::SectorCount - 1);
}

} // namespace

namespace {

// The unit directions of the sector boundaries: pseudo-angle q = 2 k / S,
// direction (1 - q, 1 - |1 - q|).
const std::array<ComponentPoint, RotatedPeakTracker::SectorCount + 1>& SectorBoundaries() {
    static const std::array<ComponentPoint, RotatedPeakTracker::SectorCount + 1> boundaries = [] {
        std::array<ComponentPoint, RotatedPeakTracker::SectorCount + 1> b{};
        for (int k = 0; k <= RotatedPeakTracker::SectorCount; ++k) {
            const double t = 1 - 2.0 * k / RotatedPeakTracker::SectorCount;
            const double y = 1 - std::fabs(t);
            const double length = std::hypot(t, y);
            b[k] = ComponentPoint{t / length, y / length};
        }
        return b;
    }();
    return boundaries;
}

// Lowers nearest[k], over the sectors the edge a -> b spans, to the least
// distance at which a ray of the sector meets the edge's line (outward unit
// normal `normal`, at `lineDistance` from the origin): c / (n.u), least where u
// is nearest n.
void NearestOverEdge(const ComponentPoint& a, const ComponentPoint& b, const ComponentPoint& normal,
                     double lineDistance,
                     std::array<double, RotatedPeakTracker::SectorCount>& nearest) {
    constexpr int sectors = RotatedPeakTracker::SectorCount;
    const ComponentPoint fa = Folded(a);
    const ComponentPoint fb = Folded(b);
    const int first = SectorOf(fa);
    const int last = SectorOf(fb);
    const bool crossesAxis = (fa.X != a.X || fa.Y != a.Y) != (fb.X != b.X || fb.Y != b.Y);
    if (crossesAxis || last < first) {
        // Across the x axis: the line's own distance, on both ends.
        for (int k = first; k < sectors; ++k) {
            nearest[k] = std::min(nearest[k], lineDistance);
        }
        for (int k = 0; k <= last; ++k) {
            nearest[k] = std::min(nearest[k], lineDistance);
        }
        return;
    }
    // Within one half-plane folding keeps the geometry (or mirrors it whole).
    const ComponentPoint n =
        fa.X == a.X && fa.Y == a.Y ? normal : ComponentPoint{-normal.X, -normal.Y};
    const int normalSector = n.Y >= 0 ? SectorOf(n) : -2;
    const auto& boundaries = SectorBoundaries();
    for (int k = first; k <= last; ++k) {
        double distance = lineDistance;
        if (normalSector < k - 1 || normalSector > k + 1) {
            const double along = std::max(n.X * boundaries[k].X + n.Y * boundaries[k].Y,
                                          n.X * boundaries[k + 1].X + n.Y * boundaries[k + 1].Y);
            if (along > 0) {
                distance = std::max(lineDistance, lineDistance / along);
            }
        }
        nearest[k] = std::min(nearest[k], distance);
    }
}

} // namespace

void RotatedPeakTracker::RaiseInnerRadii(const std::vector<ComponentPoint>& hull) {
    const std::size_t corners = hull.size();
    if (corners < 3) {
        return;
    }
    double radius2 = 0;
    for (const ComponentPoint& p : hull) {
        radius2 = std::max(radius2, p.X * p.X + p.Y * p.Y);
    }
    const double radius = std::sqrt(radius2);
    const double margin = FilterMargin * radius;
    // nearest[k]: no point of the hull's boundary over sector k is nearer to
    // the origin. Over the sectors an edge spans, the boundary is that edge's
    // line, met by a ray of direction u at distance c / (n.u): least where u is
    // nearest the normal n.
    std::array<double, SectorCount> nearest;
    nearest.fill(std::numeric_limits<double>::infinity());
    // The edges from a corner to its mirror image give, folded, the same
    // sectors and distances as the rest: the first half alone when the hull
    // is laid out so.
    const std::size_t half = corners / 2;
    const bool mirrored =
        corners % 2 == 0 && hull[half].X == -hull[0].X && hull[half].Y == -hull[0].Y;
    const std::size_t edges = mirrored ? half : corners;
    for (std::size_t e = 0; e < edges; ++e) {
        const ComponentPoint& a = hull[e];
        const ComponentPoint& b = hull[(e + 1) % corners];
        const double dx = b.X - a.X;
        const double dy = b.Y - a.Y;
        const double length = std::sqrt(dx * dx + dy * dy);
        const ComponentPoint normal{dy / length, -dx / length};
        const double lineDistance = normal.X * a.X + normal.Y * a.Y;
        if (!(lineDistance > 2 * margin) || !std::isfinite(lineDistance)) {
            return; // the origin is on the hull (or the hull is flat)
        }
        NearestOverEdge(a, b, normal, lineDistance, nearest);
    }
    // A point near a sector boundary may be counted in the next sector.
    for (int k = 0; k < SectorCount; ++k) {
        const double below = nearest[(k + SectorCount - 1) % SectorCount];
        const double above = nearest[(k + 1) % SectorCount];
        const double inner = std::min({below, nearest[k], above}) - margin;
        if (inner > 0 && std::isfinite(inner)) {
            innerRadius2[k] = std::max(innerRadius2[k], inner * inner * (1 - FilterMargin));
        }
    }
    smallestInnerRadius2 = *std::min_element(innerRadius2.begin(), innerRadius2.end());
}

void RotatedPeakTracker::RaiseToExtremes() {
    std::vector<ComponentPoint> corners;
    for (int d = 0; d < ExtremeDirections; ++d) {
        if (extreme[d] > 0) {
            corners.push_back(extremePoint[d]);
            corners.push_back({-extremePoint[d].X, -extremePoint[d].Y});
        }
    }
    RaiseInnerRadii(ConvexHull(std::move(corners)));
}

void RotatedPeakTracker::SortKept() {
    // Sorted by a merge of runs: kept[0, hullCount) is one (the last hull's
    // corners), and the points kept since follow the trajectory, so that they
    // come in runs mostly monotone in x (a falling one is turned round).
    const auto at = [](std::vector<ComponentPoint>& points, std::size_t i) {
        return points.begin() + static_cast<std::ptrdiff_t>(i);
    };
    const std::size_t total = kept.size();
    runs.assign(1, 0);
    if (hullCount > 0) {
        runs.push_back(hullCount);
    }
    for (std::size_t i = hullCount; i < total;) {
        std::size_t end = i + 1;
        if (end < total && Before(kept[end], kept[i])) {
            while (end < total && Before(kept[end], kept[end - 1])) {
                ++end;
            }
            std::reverse(at(kept, i), at(kept, end));
        } else {
            while (end < total && !Before(kept[end], kept[end - 1])) {
                ++end;
            }
        }
        runs.push_back(end);
        i = end;
    }
    sorted.resize(total);
    std::vector<ComponentPoint>* from = &kept;
    std::vector<ComponentPoint>* to = &sorted;
    while (runs.size() > 2) { // pairs of runs merged, from one buffer to the other
        std::size_t r = 0, merged = 1;
        for (; r + 2 < runs.size(); r += 2) {
            std::merge(at(*from, runs[r]), at(*from, runs[r + 1]), at(*from, runs[r + 1]),
                       at(*from, runs[r + 2]), at(*to, runs[r]), Before);
            runs[merged++] = runs[r + 2];
        }
        if (r + 1 < runs.size()) {
            std::copy(at(*from, runs[r]), at(*from, runs[r + 1]), at(*to, runs[r]));
            runs[merged++] = runs[r + 1];
        }
        runs.resize(merged);
        std::swap(from, to);
    }
    if (from == &kept) {
        kept.erase(std::unique(kept.begin(), kept.end(), Same), kept.end());
    } else {
        kept.assign(sorted.begin(), std::unique(sorted.begin(), sorted.end(), Same));
    }
}

void RotatedPeakTracker::LowerHalfInOrder() {
    // The hull of the kept points and their mirrors is symmetric about the
    // origin: from the leftmost corner L its lower chain runs to the rightmost,
    // -L, on or below the line from L to -L, and the upper chain is the lower
    // one turned half a turn. So the chain is run only over the points and
    // mirrors on or below that line (the others cannot be on it), in order of
    // x: the kept points in order, merged with the mirrors, which are the kept
    // points negated in reverse order (none of them is a kept point: those lie
    // in the upper half-plane, the mirrors in the lower one).
    const std::size_t count = kept.size();
    const auto mirror = [this, count](std::size_t j) {
        return ComponentPoint{-kept[count - 1 - j].X, -kept[count - 1 - j].Y};
    };
    sorted.clear();
    if (count > 0) {
        const ComponentPoint left = Before(kept[0], mirror(0)) ? kept[0] : mirror(0);
        const ComponentPoint right{-left.X, -left.Y};
        std::size_t own = 0, mirrored = 0;
        const auto below = [&](const ComponentPoint& p) { return Cross(left, right, p) <= 0; };
        const auto skip = [&] {
            while (own < count && !below(kept[own])) {
                ++own;
            }
            while (mirrored < count && !below(mirror(mirrored))) {
                ++mirrored;
            }
        };
        for (skip(); own < count || mirrored < count; skip()) {
            if (mirrored == count || (own < count && Before(kept[own], mirror(mirrored)))) {
                sorted.push_back(kept[own++]);
            } else {
                sorted.push_back(mirror(mirrored++));
            }
        }
    }
}

void RotatedPeakTracker::KeepHullCorners() {
    hull.clear();
    kept.clear();
    if (sorted.size() < 3) {
        hull = sorted;
        if (!sorted.empty()) {
            kept.push_back(Folded(sorted[0]));
        }
    } else {
        MonotoneChain(sorted.data(), sorted.size(), true, corners);
        for (std::size_t i : corners) {
            hull.push_back(sorted[i]);
        }
        for (std::size_t i = 1; i + 1 < corners.size(); ++i) {
            hull.push_back(ComponentPoint{-sorted[corners[i]].X, -sorted[corners[i]].Y});
        }
        // Only the corners stay kept, folded into the upper half-plane, in
        // order: those of the lower chain there as they come, the others
        // negated, in reverse order (the last corner is the first's mirror).
        const std::size_t last = corners.size() - 1;
        std::size_t up = 0, down = last;
        const auto isUpper = [](const ComponentPoint& p) {
            return p.Y > 0 || (p.Y == 0 && p.X > 0);
        };
        const auto nextUp = [&] {
            while (up < last && !isUpper(sorted[corners[up]])) {
                ++up;
            }
        };
        const auto nextDown = [&] {
            while (down > 0 && isUpper(sorted[corners[down - 1]])) {
                --down;
            }
        };
        for (nextUp(), nextDown(); up < last || down > 0; nextUp(), nextDown()) {
            const ComponentPoint negated = down > 0 ? ComponentPoint{-sorted[corners[down - 1]].X,
                                                                     -sorted[corners[down - 1]].Y}
                                                    : ComponentPoint{};
            if (down == 0 || (up < last && Before(sorted[corners[up]], negated))) {
                kept.push_back(sorted[corners[up++]]);
            } else {
                kept.push_back(negated);
                --down;
            }
        }
    }
}

void RotatedPeakTracker::Compact(bool raise) {
    SortKept();
    LowerHalfInOrder();
    KeepHullCorners();
    hullCount = kept.size();
    compactAt = std::max<std::size_t>(256, 4 * hullCount);
    // Every radius already there lies inside this hull too: raised, never
    // lowered.
    if (raise) {
        RaiseInnerRadii(hull);
    }
}

void RotatedPeakTracker::Add(const ComponentPoint* points, std::size_t count) {
    // First the extremes of the piece in eight directions (every 22.5
    // degrees): the 16-gon of them and their mirrors lies inside the hull of
    // what has been seen, and drops most of the piece's own inner points.
    // Two directions per vector; the index of the first largest is kept.
    static const std::array<Double2, ExtremeDirections / 2> cosines = [] {
        std::array<Double2, ExtremeDirections / 2> c{};
        for (int d = 0; d < ExtremeDirections; ++d) {
            c[d / 2][d % 2] = std::cos(d * 3.14159265358979323846 / ExtremeDirections);
        }
        return c;
    }();
    static const std::array<Double2, ExtremeDirections / 2> sines = [] {
        std::array<Double2, ExtremeDirections / 2> c{};
        for (int d = 0; d < ExtremeDirections; ++d) {
            c[d / 2][d % 2] = std::sin(d * 3.14159265358979323846 / ExtremeDirections);
        }
        return c;
    }();
    Double2 largest[ExtremeDirections / 2];
    Index2 where[ExtremeDirections / 2];
    for (std::size_t v = 0; v < ExtremeDirections / 2; ++v) {
        largest[v] = Double2{extreme[2 * v], extreme[2 * v + 1]};
        where[v] = Index2{-1, -1};
    }
    for (std::size_t i = 0; i < count; i += extremeStride) {
        const Double2 x = Splat(points[i].X);
        const Double2 y = Splat(points[i].Y);
        Double2 magnitude[ExtremeDirections / 2];
        Index2 greater{0, 0};
        for (int v = 0; v < ExtremeDirections / 2; ++v) {
            magnitude[v] = Abs2(x * cosines[v] + y * sines[v]);
            greater |= magnitude[v] > largest[v];
        }
        if (greater[0] == 0 && greater[1] == 0) {
            continue; // the common case: no new extreme
        }
        const Index2 index = Index2{static_cast<std::int64_t>(i), static_cast<std::int64_t>(i)};
        for (int v = 0; v < ExtremeDirections / 2; ++v) {
            const Index2 above = magnitude[v] > largest[v];
            largest[v] = above ? magnitude[v] : largest[v];
            where[v] = above ? index : where[v];
        }
    }
    bool raised = false;
    for (int d = 0; d < ExtremeDirections; ++d) {
        const std::int64_t at = where[d / 2][d % 2];
        if (at >= 0) {
            extreme[d] = largest[d / 2][d % 2];
            extremePoint[d] = points[at];
            raised = true;
        }
    }
    if (raised) {
        RaiseToExtremes();
    }
    // Most points lie inside the circle of the smallest radius: two at a
    // time through that test, the rest one by one through their sector's.
    std::size_t i = 0;
    for (; i + 2 <= count; i += 2) {
        Double2 first, second;
        std::memcpy(&first, &points[i], sizeof first);
        std::memcpy(&second, &points[i + 1], sizeof second);
        const Double2 squares1 = first * first;
        const Double2 squares2 = second * second;
        const Double2 r2 = __builtin_shufflevector(squares1, squares2, 0, 2) +
                           __builtin_shufflevector(squares1, squares2, 1, 3);
        const Index2 inside = r2 <= Splat(smallestInnerRadius2);
        if (inside[0] != 0 && inside[1] != 0) {
            continue;
        }
        KeepOutside(points[i], r2[0]);
        KeepOutside(points[i + 1], r2[1]);
    }
    for (; i < count; ++i) {
        KeepOutside(points[i], points[i].X * points[i].X + points[i].Y * points[i].Y);
    }
}

inline void RotatedPeakTracker::KeepOutside(const ComponentPoint& point, double r2) {
    if (r2 <= smallestInnerRadius2 || (point.X == 0 && point.Y == 0)) {
        return; // the origin raises no peak
    }
    const ComponentPoint p = Folded(point);
    if (r2 <= innerRadius2[SectorOf(p)]) {
        return;
    }
    kept.push_back(p);
    if (kept.size() >= compactAt) {
        Compact(true);
    }
}

RotatedPeaks RotatedPeakTracker::Finish() {
    Compact(false);
    const std::size_t corners = hull.size();
    double size = 0;
    for (const ComponentPoint& p : hull) {
        size = std::max(size, std::fabs(p.X) + std::fabs(p.Y));
    }
    if (corners < 3 || !std::isfinite(size)) {
        return PeaksOver(hull.data(), corners);
    }
    // The corner of largest projection moves counter-clockwise round the hull
    // as the angle grows: each angle starts from the last one's and climbs.
    // Projections are rounded, so a climb could stop one corner short where
    // two corners project within rounding of each other: from the corner
    // reached, every corner within `near` of the largest (a run of corners on
    // either side, convexity makes it one) is taken too, which covers every
    // corner whose rounded projection can be the largest. Same peaks, bit for
    // bit, as the scan of every corner.
    const double near = 1e-12 * size + 64 * std::numeric_limits<double>::denorm_min();
    const RotationTable& table = RotationAngles();
    auto next = [corners](std::size_t i) { return i + 1 == corners ? 0 : i + 1; };
    auto previous = [corners](std::size_t i) { return i == 0 ? corners - 1 : i - 1; };
    std::size_t at = 0;
    for (std::size_t i = 1; i < corners; ++i) {
        if (hull[i].X > hull[at].X) {
            at = i;
        }
    }
    RotatedPeaks peaks{};
    for (int k = 0; k < RotationAngleCount; ++k) {
        const double c = table.Cos[k];
        const double s = table.Sin[k];
        double top = Projection(hull[at], c, s);
        for (std::size_t step = 1; step < corners; ++step) {
            const double value = Projection(hull[next(at)], c, s);
            if (!(value >= top)) {
                break;
            }
            top = value;
            at = next(at);
        }
        double peak = std::fabs(top);
        std::size_t i = next(at);
        for (std::size_t step = 1; step < corners; ++step, i = next(i)) {
            const double value = Projection(hull[i], c, s);
            if (!(value >= top - near)) {
                break;
            }
            peak = std::max(peak, std::fabs(value));
            if (value > top) {
                top = value;
                at = i;
            }
        }
        i = previous(at);
        for (std::size_t step = 1; step < corners; ++step, i = previous(i)) {
            const double value = Projection(hull[i], c, s);
            if (!(value >= top - near)) {
                break;
            }
            peak = std::max(peak, std::fabs(value));
        }
        peaks[k] = peak;
    }
    return peaks;
}

RotDValue RotDFromPeaks(const RotatedPeaks& peaks) {
    RotDValue value;
    for (int k = 0; k < RotationAngleCount; ++k) {
        if (peaks[k] > value.RotD100) {
            value.RotD100 = peaks[k];
            value.Angle = k;
        }
    }
    // The two middle peaks, as a sort would place them.
    RotatedPeaks order = peaks;
    auto* const middle = order.begin() + RotationAngleCount / 2;
    std::nth_element(order.begin(), middle, order.end());
    value.RotD50 = (*std::max_element(order.begin(), middle) + *middle) / 2;
    return value;
}

namespace {

// One oscillator of a batch: its coefficients, in both lanes, and its state
// under each component (lane 0: first, lane 1: second).
struct PairOscillator {
    Double2 A11, A12, A21, A22, B11, B12, B21, B22; // piecewise exact
    Double2 KHat, A, B, C1, C2, C3, D1, D2, D3;     // Newmark
    Double2 U{0, 0}, V{0, 0}, Acc{0, 0};
};

PairOscillator MakeOscillator(const AnalysisSettings& settings, double dampingRatio, double period,
                              double h, double firstOfFirst, double firstOfSecond) {
    PairOscillator o{};
    const double omega = CircularFrequency(period);
    if (settings.Method == static_cast<std::int32_t>(SolverMethod::PiecewiseExact)) {
        const PiecewiseExactCoefficientSet c = PiecewiseExactCoefficients(dampingRatio, h, omega);
        o.A11 = Splat(c.A11);
        o.A12 = Splat(c.A12);
        o.A21 = Splat(c.A21);
        o.A22 = Splat(c.A22);
        o.B11 = Splat(c.B11);
        o.B12 = Splat(c.B12);
        o.B21 = Splat(c.B21);
        o.B22 = Splat(c.B22);
    } else {
        const NewmarkConstantSet c =
            NewmarkConstants(dampingRatio, h, omega, settings.NewmarkBeta, settings.NewmarkGamma);
        o.KHat = Splat(c.KHat);
        o.A = Splat(c.A);
        o.B = Splat(c.B);
        o.C1 = Splat(c.C1);
        o.C2 = Splat(c.C2);
        o.C3 = Splat(c.C3);
        o.D1 = Splat(c.D1);
        o.D2 = Splat(c.D2);
        o.D3 = Splat(c.D3);
        o.Acc = Double2{NewmarkStartAcceleration(settings.Gravity, firstOfFirst),
                        NewmarkStartAcceleration(settings.Gravity, firstOfSecond)};
    }
    return o;
}

// The extremes that build a tracker's first polygon need not come from every
// point: about 16 points per cycle of the oscillator (one every 22.5 degrees of
// its phase) find them to within 2 %, and any points give a polygon inside the
// hull. Fewer points to scan outweigh the few more kept.
std::size_t ExtremeStride(double period, double h) {
    const double perCycle = period / h;
    return perCycle >= 32 ? static_cast<std::size_t>(perCycle / 16) : 1;
}

inline void Store(ComponentPoint* point, const Double2& u) {
    point->X = u[0];
    point->Y = u[1];
}

// Advances `count` (= Count) oscillators of sub-step count n over the whole
// record, feeding each one's displacement pairs to its tracker.
template <int Count, bool Newmark>
void RunBatch(const DOUBLEVECTOR& first, const DOUBLEVECTOR& second, int n, double gravity,
              PairOscillator* oscillators, RotatedPeakTracker* const* trackers,
              std::vector<ComponentPoint>& buffer) {
    static_assert(sizeof(ComponentPoint) == sizeof(Double2));
    const std::size_t N = first.size();
    const std::size_t stepsPerBlock =
        std::min(std::max<std::size_t>(1, N - 1),
                 std::max<std::size_t>(1, BatchPoints / Count / static_cast<std::size_t>(n)));
    const std::size_t stride = stepsPerBlock * n;
    buffer.resize(stride * Count);
    ComponentPoint* out = buffer.data();
    PairOscillator o[Count];
    for (int b = 0; b < Count; ++b) {
        o[b] = oscillators[b];
    }
    const Double2 g = Splat(gravity);
    const Double2 nn = Splat(static_cast<double>(n));
    for (std::size_t start = 1; start < N; start += stepsPerBlock) {
        const std::size_t end = std::min(N, start + stepsPerBlock);
        std::size_t m = 0;
        for (std::size_t k = start; k < end; ++k) {
            const Double2 previous{first[k - 1], second[k - 1]};
            const Double2 current{first[k], second[k]};
            const Double2 dag = g * (current - previous) / nn; // cm/s² per sub-step
            const Double2 base = g * previous;
            for (int i = 1; i <= n; ++i, ++m) {
                const Double2 as = Splat(static_cast<double>(i - 1)) * dag + base;
                const Double2 ae = Splat(static_cast<double>(i)) * dag + base;
                for (int b = 0; b < Count; ++b) {
                    PairOscillator& s = o[b];
                    if constexpr (Newmark) {
                        const Double2 dp = (as - ae) + s.A * s.V + s.B * s.Acc;
                        const Double2 du = dp / s.KHat;
                        const Double2 dv = s.C1 * du + s.C2 * s.V + s.C3 * s.Acc;
                        const Double2 da = s.D1 * du + s.D2 * s.V + s.D3 * s.Acc;
                        s.U = s.U + du;
                        s.V = s.V + dv;
                        s.Acc = s.Acc + da;
                    } else {
                        const Double2 uNew = s.A11 * s.U + s.A12 * s.V + s.B11 * as + s.B12 * ae;
                        const Double2 vNew = s.A21 * s.U + s.A22 * s.V + s.B21 * as + s.B22 * ae;
                        s.U = uNew;
                        s.V = vNew;
                    }
                    Store(out + b * stride + m, s.U);
                }
            }
        }
        for (int b = 0; b < Count; ++b) {
            trackers[b]->Add(out + b * stride, m);
        }
    }
    for (int b = 0; b < Count; ++b) {
        oscillators[b] = o[b];
    }
}

template <bool Newmark>
void RunAnyBatch(int count, const DOUBLEVECTOR& first, const DOUBLEVECTOR& second, int n,
                 double gravity, PairOscillator* oscillators, RotatedPeakTracker* const* trackers,
                 std::vector<ComponentPoint>& buffer) {
    switch (count) {
    case 1:
        RunBatch<1, Newmark>(first, second, n, gravity, oscillators, trackers, buffer);
        break;
    case 2:
        RunBatch<2, Newmark>(first, second, n, gravity, oscillators, trackers, buffer);
        break;
    case 3:
        RunBatch<3, Newmark>(first, second, n, gravity, oscillators, trackers, buffer);
        break;
    case 4:
        RunBatch<4, Newmark>(first, second, n, gravity, oscillators, trackers, buffer);
        break;
    case 5:
        RunBatch<5, Newmark>(first, second, n, gravity, oscillators, trackers, buffer);
        break;
    case 6:
        RunBatch<6, Newmark>(first, second, n, gravity, oscillators, trackers, buffer);
        break;
    case 7:
        RunBatch<7, Newmark>(first, second, n, gravity, oscillators, trackers, buffer);
        break;
    default:
        RunBatch<8, Newmark>(first, second, n, gravity, oscillators, trackers, buffer);
        break;
    }
}

// Oscillators of one damping ratio and one sub-step count, run together.
struct BatchTask {
    std::size_t Ratio = 0;
    int SubSteps = 0;
    std::vector<std::size_t> PeriodIndices; // at most MaxBatch
};

void RunTask(const BatchTask& task, const DOUBLEVECTOR& first, const DOUBLEVECTOR& second,
             double dt, const AnalysisSettings& settings, const DOUBLEVECTOR& dampingRatios,
             const DOUBLEVECTOR& periods, std::vector<std::vector<RotDValue>>& values,
             std::vector<ComponentPoint>& buffer) {
    const int count = static_cast<int>(task.PeriodIndices.size());
    const double h = dt / task.SubSteps;
    PairOscillator oscillators[MaxBatch];
    RotatedPeakTracker trackers[MaxBatch];
    RotatedPeakTracker* trackerPointers[MaxBatch];
    for (int b = 0; b < count; ++b) {
        const double period = periods[task.PeriodIndices[b]];
        oscillators[b] =
            MakeOscillator(settings, dampingRatios[task.Ratio], period, h, first[0], second[0]);
        trackers[b].SetExtremeStride(ExtremeStride(period, h));
        trackerPointers[b] = &trackers[b];
    }
    if (settings.Method == static_cast<std::int32_t>(SolverMethod::PiecewiseExact)) {
        RunAnyBatch<false>(count, first, second, task.SubSteps, settings.Gravity, oscillators,
                           trackerPointers, buffer);
    } else {
        RunAnyBatch<true>(count, first, second, task.SubSteps, settings.Gravity, oscillators,
                          trackerPointers, buffer);
    }
    for (int b = 0; b < count; ++b) {
        RotDValue value = RotDFromPeaks(trackers[b].Finish());
        // A state that overflowed (or became NaN, which no peak comparison
        // sees) leaves no trustworthy peak.
        const PairOscillator& s = oscillators[b];
        if (!std::isfinite(s.U[0]) || !std::isfinite(s.U[1]) || !std::isfinite(s.V[0]) ||
            !std::isfinite(s.V[1])) {
            value.RotD50 = value.RotD100 = std::numeric_limits<double>::quiet_NaN();
        }
        values[task.Ratio][task.PeriodIndices[b]] = value;
    }
}

} // namespace

void TrackOscillatorPair(const DOUBLEVECTOR& first, const DOUBLEVECTOR& second, double dt,
                         const AnalysisSettings& settings, double dampingRatio, double period,
                         RotatedPeakTracker& tracker) {
    if (first.empty() || first.size() != second.size()) {
        return;
    }
    const int n = SubStepCount(dt, period, settings.MaxDtOverT);
    if (n == 0) {
        return;
    }
    PairOscillator oscillator =
        MakeOscillator(settings, dampingRatio, period, dt / n, first[0], second[0]);
    tracker.SetExtremeStride(ExtremeStride(period, dt / n));
    RotatedPeakTracker* trackers[1] = {&tracker};
    std::vector<ComponentPoint> buffer;
    if (settings.Method == static_cast<std::int32_t>(SolverMethod::PiecewiseExact)) {
        RunBatch<1, false>(first, second, n, settings.Gravity, &oscillator, trackers, buffer);
    } else {
        RunBatch<1, true>(first, second, n, settings.Gravity, &oscillator, trackers, buffer);
    }
}

namespace {

// Why a pair cannot be analysed, or nothing.
std::optional<std::string> CheckPair(const TimeHistory& first, const TimeHistory& second,
                                     const AnalysisSettings& settings,
                                     const DOUBLEVECTOR& dampingRatios, const DOUBLEVECTOR& periods,
                                     char decimalSeparator) {
    if (std::optional<std::string> refusal = CheckSpectraInputs(settings, dampingRatios)) {
        return refusal;
    }
    for (const TimeHistory* record : {&first, &second}) {
        if (record->GetAccelerationSeries(record->IsCorrected()).empty()) {
            return record->GetName() + " has no samples: no RotD spectra!";
        }
        if (!AllFinite(record->GetAccelerationSeries(record->IsCorrected())) ||
            !AllFinite(record->GetAcceleration())) {
            return record->GetName() +
                   " holds a value that is not a finite number: no RotD spectra!";
        }
    }
    const double dt = first.GetDt();
    if (second.GetDt() != dt) {
        return "The two components have different time steps (" +
               FormatGeneral(dt, decimalSeparator) + " s and " +
               FormatGeneral(second.GetDt(), decimalSeparator) + " s): no RotD spectra!";
    }
    if (!(dt > 0)) {
        return "Time step " + FormatGeneral(dt, decimalSeparator) +
               " is not greater than zero: the record cannot be analysed!";
    }
    for (std::size_t i = 1; i < periods.size(); ++i) {
        if (SubStepCount(dt, periods[i], settings.MaxDtOverT) == 0) {
            return "Period " + FormatGeneral(periods[i], decimalSeparator) +
                   " is too short for the time step " + FormatGeneral(dt, decimalSeparator) +
                   ": the oscillator cannot be integrated!";
        }
    }
    return std::nullopt;
}

// Per damping ratio, the periods grouped by sub-step count, in batches of at
// most MaxBatch; the longest first so that the threads end together.
std::vector<BatchTask> MakeTasks(double dt, const AnalysisSettings& settings,
                                 const DOUBLEVECTOR& dampingRatios, const DOUBLEVECTOR& periods) {
    std::vector<BatchTask> tasks;
    for (std::size_t j = 0; j < dampingRatios.size(); ++j) {
        std::vector<std::pair<int, std::size_t>> bySubSteps;
        for (std::size_t i = 1; i < periods.size(); ++i) {
            bySubSteps.emplace_back(SubStepCount(dt, periods[i], settings.MaxDtOverT), i);
        }
        std::stable_sort(bySubSteps.begin(), bySubSteps.end(),
                         [](const auto& a, const auto& b) { return a.first > b.first; });
        for (const auto& [n, i] : bySubSteps) {
            if (tasks.empty() || tasks.back().Ratio != j || tasks.back().SubSteps != n ||
                tasks.back().PeriodIndices.size() == MaxBatch) {
                tasks.push_back(BatchTask{j, n, {}});
            }
            tasks.back().PeriodIndices.push_back(i);
        }
    }
    std::stable_sort(tasks.begin(), tasks.end(), [](const BatchTask& a, const BatchTask& b) {
        return a.SubSteps > b.SubSteps;
    });

    return tasks;
}

// Runs every task on `threads` threads (0 = the usable processors), each task
// writing only its own entries of `values`.
void RunTasks(const std::vector<BatchTask>& tasks, const DOUBLEVECTOR& first,
              const DOUBLEVECTOR& second, double dt, const AnalysisSettings& settings,
              const DOUBLEVECTOR& dampingRatios, const DOUBLEVECTOR& periods, unsigned threads,
              std::vector<std::vector<RotDValue>>& values, SpectraProgress* progress) {
    // Record steps a batch integrates, each SubSteps times per oscillator.
    const std::uint64_t steps = first.empty() ? 0 : first.size() - 1;
    const unsigned threadCount = std::max<unsigned>(
        1, std::min<unsigned>(threads != 0 ? threads : UsableProcessorCount(),
                              static_cast<unsigned>(std::max<std::size_t>(1, tasks.size()))));
    std::atomic<std::size_t> next{0};
    std::exception_ptr failure;
    std::mutex failureMutex;
    auto work = [&] {
        try {
            std::vector<ComponentPoint> buffer;
            for (;;) {
                if (progress != nullptr && progress->CancelRequested()) {
                    next = tasks.size();
                    return;
                }
                const std::size_t t = next.fetch_add(1);
                if (t >= tasks.size()) {
                    return;
                }
                RunTask(tasks[t], first, second, dt, settings, dampingRatios, periods, values,
                        buffer);
                if (progress != nullptr) {
                    progress->Add(static_cast<std::uint64_t>(tasks[t].SubSteps) * steps *
                                  tasks[t].PeriodIndices.size() * RotDSubStepWeight);
                }
            }
        } catch (...) {
            const std::lock_guard<std::mutex> lock(failureMutex);
            failure = std::current_exception();
            next = tasks.size();
        }
    };
    std::vector<std::thread> workers;
    for (unsigned t = 1; t < threadCount; ++t) {
        workers.emplace_back(work);
    }
    work();
    for (std::thread& worker : workers) {
        worker.join();
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

} // namespace

std::uint64_t EstimateRotDWork(const TimeHistory& first, const TimeHistory& second,
                               const AnalysisSettings& settings,
                               const DOUBLEVECTOR& dampingRatios) {
    const TimeHistory& longer = first.GetAccelerationSeries(first.IsCorrected()).size() >=
                                        second.GetAccelerationSeries(second.IsCorrected()).size()
                                    ? first
                                    : second;
    const std::uint64_t work = EstimateAnalysisWork(longer, settings, dampingRatios);
    constexpr std::uint64_t most = std::numeric_limits<std::uint64_t>::max();
    return work > most / RotDSubStepWeight ? most : work * RotDSubStepWeight;
}

RotDOutcome ComputeRotDCurves(const TimeHistory& first, const TimeHistory& second,
                              const AnalysisSettings& settings, const DOUBLEVECTOR& dampingRatios,
                              const DOUBLEVECTOR& periods, RotDCurves& out, unsigned threads,
                              char decimalSeparator, SpectraProgress* progress) {
    out = RotDCurves{};
    RotDOutcome outcome;
    if (std::optional<std::string> refusal =
            CheckPair(first, second, settings, dampingRatios, periods, decimalSeparator)) {
        outcome.Refusal = std::move(refusal);
        return outcome;
    }
    const DOUBLEVECTOR& series1 = first.GetAccelerationSeries(first.IsCorrected());
    const DOUBLEVECTOR& series2 = second.GetAccelerationSeries(second.IsCorrected());
    const double dt = first.GetDt();

    // The shorter record goes on at rest: zeros to the length of the longer.
    const std::size_t length = std::max(series1.size(), series2.size());
    DOUBLEVECTOR extended1, extended2, ground1, ground2;
    const DOUBLEVECTOR* x1 = &series1;
    const DOUBLEVECTOR* x2 = &series2;
    const DOUBLEVECTOR* a1 = &first.GetAcceleration();
    const DOUBLEVECTOR* a2 = &second.GetAcceleration();
    if (series1.size() != series2.size()) {
        const bool firstShorter = series1.size() < series2.size();
        const TimeHistory& shorter = firstShorter ? first : second;
        outcome.Extension = shorter.GetName() + " extended with zeros from " +
                            std::to_string(std::min(series1.size(), series2.size())) + " to " +
                            std::to_string(length) + " samples";
        auto extend = [length](const DOUBLEVECTOR& series, DOUBLEVECTOR& copy) {
            copy = series;
            copy.resize(length, 0.0);
            return &copy;
        };
        if (firstShorter) {
            x1 = extend(series1, extended1);
            a1 = extend(first.GetAcceleration(), ground1);
        } else {
            x2 = extend(series2, extended2);
            a2 = extend(second.GetAcceleration(), ground2);
        }
    }

    const std::vector<BatchTask> tasks = MakeTasks(dt, settings, dampingRatios, periods);
    std::vector<std::vector<RotDValue>> values(dampingRatios.size(),
                                               std::vector<RotDValue>(periods.size()));
    RunTasks(tasks, *x1, *x2, dt, settings, dampingRatios, periods, threads, values, progress);
    if (progress != nullptr && progress->CancelRequested()) {
        outcome.Cancelled = true;
        outcome.Refusal = CancelledAnalysisText;
        outcome.Extension.reset();
        return outcome;
    }

    // Period 0: the two ground accelerations themselves (uncorrected, as the
    // peak ground acceleration of one component).
    RotatedPeakTracker groundTracker;
    std::vector<ComponentPoint> ground(length);
    for (std::size_t k = 0; k < length; ++k) {
        ground[k] = ComponentPoint{(*a1)[k], (*a2)[k]};
    }
    groundTracker.Add(ground.data(), ground.size());
    const RotDValue pga = RotDFromPeaks(groundTracker.Finish());

    RotDCurves curves;
    for (std::size_t j = 0; j < dampingRatios.size(); ++j) {
        DOUBLEVECTOR sd50{0.0}, sd100{0.0}, psa50{pga.RotD50}, psa100{pga.RotD100};
        std::vector<int> angle{pga.Angle};
        for (std::size_t i = 1; i < periods.size(); ++i) {
            const RotDValue& v = values[j][i];
            const double omega = CircularFrequency(periods[i]);
            const double p50 = PseudoAcceleration(omega, v.RotD50, settings.Gravity);
            const double p100 = PseudoAcceleration(omega, v.RotD100, settings.Gravity);
            if (!std::isfinite(v.RotD50) || !std::isfinite(v.RotD100) || !std::isfinite(p50) ||
                !std::isfinite(p100)) {
                outcome.Refusal = "Calculation overflow for DampingRatio: " +
                                  FormatGeneral(dampingRatios[j], decimalSeparator) +
                                  " & Period: " + FormatGeneral(periods[i], decimalSeparator);
                return outcome;
            }
            sd50.push_back(v.RotD50);
            sd100.push_back(v.RotD100);
            psa50.push_back(p50);
            psa100.push_back(p100);
            angle.push_back(v.Angle);
        }
        curves.RotD50SD.push_back(std::move(sd50));
        curves.RotD100SD.push_back(std::move(sd100));
        curves.RotD50PSA.push_back(std::move(psa50));
        curves.RotD100PSA.push_back(std::move(psa100));
        curves.RotD100Angle.push_back(std::move(angle));
    }
    out = std::move(curves);
    return outcome;
}
