#include "spectra/Tripartite.h"

#include "spectra/CircularFrequency.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr double gravity = 980; // cm/s²

const TripartiteLine* Find(const std::vector<TripartiteLine>& lines, TripartiteFamily family,
                           double value) {
    const auto at = std::find_if(lines.begin(), lines.end(), [&](const TripartiteLine& line) {
        return line.Family == family && line.Value == value;
    });
    return at == lines.end() ? nullptr : &*at;
}

bool OnBorder(double x, double v, const TripartiteRange& r) {
    const auto near = [](double a, double b) { return std::fabs(a - b) <= 1e-12 * b; };
    const bool inside = x >= r.XMin * (1 - 1e-12) && x <= r.XMax * (1 + 1e-12) &&
                        v >= r.VMin * (1 - 1e-12) && v <= r.VMax * (1 + 1e-12);
    return inside && (near(x, r.XMin) || near(x, r.XMax) || near(v, r.VMin) || near(v, r.VMax));
}

// PSV the line's value gives at x on the chart.
double PsvOf(const TripartiteLine& line, TripartiteAbscissa abscissa, double x) {
    const double omega = CircularFrequency(abscissa == TripartiteAbscissa::Period ? x : 1.0 / x);
    return line.Family == TripartiteFamily::Displacement ? PseudoVelocity(omega, line.Value)
                                                         : line.Value * gravity / omega;
}

TEST(TripartiteGrid, EveryLineRunsBetweenTwoBordersOnItsValue) {
    const TripartiteRange range{0.01, 10, 0.1, 1000};
    for (const auto abscissa : {TripartiteAbscissa::Period, TripartiteAbscissa::Frequency}) {
        const TripartiteRange r =
            abscissa == TripartiteAbscissa::Period ? range : TripartiteRange{0.1, 100, 0.1, 1000};
        const std::vector<TripartiteLine> lines = TripartiteGridLines(r, abscissa, gravity);
        ASSERT_FALSE(lines.empty());
        for (const TripartiteLine& line : lines) {
            EXPECT_LT(line.X1, line.X2);
            EXPECT_TRUE(OnBorder(line.X1, line.V1, r)) << line.Label;
            EXPECT_TRUE(OnBorder(line.X2, line.V2, r)) << line.Label;
            // A point at PSV = ω SD (or PSA g / ω) lies on the line.
            for (const double x : {line.X1, line.LabelX, line.X2}) {
                const double v = x == line.X1 ? line.V1 : x == line.X2 ? line.V2 : line.LabelV;
                EXPECT_NEAR(v, PsvOf(line, abscissa, x), 1e-12 * v) << line.Label;
            }
            EXPECT_GT(line.LabelX, line.X1);
            EXPECT_LT(line.LabelX, line.X2);
        }
    }
}

// Rectangles spanning hundreds of decades, some of whose SD or PSA values are
// beyond what a double holds (0 or infinite at a corner): the lines are those
// of the values a double holds, each end and label within the rectangle. The
// first once cast log10(0) to int, and its labels' abscissa overflowed.
TEST(TripartiteGrid, RectanglesBeyondTheDoublesKeepTheirLinesInside) {
    struct Case {
        TripartiteRange range;
        TripartiteAbscissa abscissa;
        double gravity;
    };
    for (const Case& c :
         {Case{{1.0, 3.241809038188276e178, 3.50368019674446e-310, 1.8353597825153698e-307},
               TripartiteAbscissa::Period,
               1.8420417350654865e-307},
          Case{{1e-200, 1e200, 1e-100, 1e100}, TripartiteAbscissa::Frequency, 980},
          Case{{1e-300, 1e300, 1e-300, 1e300}, TripartiteAbscissa::Period, 1e300}}) {
        const TripartiteRange& r = c.range;
        const std::vector<TripartiteLine> lines = TripartiteGridLines(r, c.abscissa, c.gravity);
        ASSERT_FALSE(lines.empty());
        const auto inside = [&r](double x, double v) {
            return x >= r.XMin * (1 - 1e-9) && x <= r.XMax * (1 + 1e-9) &&
                   v >= r.VMin * (1 - 1e-9) && v <= r.VMax * (1 + 1e-9);
        };
        for (const TripartiteLine& line : lines) {
            EXPECT_TRUE(std::isfinite(line.Value) && line.Value > 0) << line.Label;
            EXPECT_LT(line.X1, line.X2) << line.Label;
            EXPECT_TRUE(inside(line.X1, line.V1)) << line.Label;
            EXPECT_TRUE(inside(line.X2, line.V2)) << line.Label;
            EXPECT_TRUE(inside(line.LabelX, line.LabelV)) << line.Label;
        }
    }
}

// T 0.1 ... 10 s, PSV 1 ... 100 cm/s, g = 980: the SD 1 cm line (PSV = C / T)
// enters on the left side and leaves through the bottom; SD 10 cm enters
// through the top and leaves on the right; PSA 0.1 g (PSV = 98 T / C) enters
// on the left and leaves through the top.
TEST(TripartiteGrid, LinesAreClippedAgainstEachSide) {
    const double c = CircularFrequencyConstant;
    const TripartiteRange r{0.1, 10, 1, 100};
    const std::vector<TripartiteLine> lines =
        TripartiteGridLines(r, TripartiteAbscissa::Period, gravity);

    const TripartiteLine* sd1 = Find(lines, TripartiteFamily::Displacement, 1.0);
    ASSERT_NE(sd1, nullptr);
    EXPECT_EQ(sd1->X1, 0.1);
    EXPECT_DOUBLE_EQ(sd1->V1, c / 0.1);
    EXPECT_DOUBLE_EQ(sd1->X2, c);
    EXPECT_EQ(sd1->V2, 1.0);
    EXPECT_EQ(sd1->Label, "1 cm");
    EXPECT_TRUE(sd1->Major);

    const TripartiteLine* sd10 = Find(lines, TripartiteFamily::Displacement, 10.0);
    ASSERT_NE(sd10, nullptr);
    EXPECT_DOUBLE_EQ(sd10->X1, 10 * c / 100);
    EXPECT_EQ(sd10->V1, 100.0);
    EXPECT_EQ(sd10->X2, 10.0);
    EXPECT_DOUBLE_EQ(sd10->V2, c);
    EXPECT_EQ(sd10->Label, "10 cm");

    const TripartiteLine* psa = Find(lines, TripartiteFamily::Acceleration, 0.1);
    ASSERT_NE(psa, nullptr);
    EXPECT_EQ(psa->X1, 0.1);
    EXPECT_DOUBLE_EQ(psa->V1, 98 * 0.1 / c);
    EXPECT_DOUBLE_EQ(psa->X2, 100 * c / 98);
    EXPECT_EQ(psa->V2, 100.0);
    EXPECT_EQ(psa->Label, "0.1 g");
    // The label sits at the middle of the segment on the log axes.
    EXPECT_DOUBLE_EQ(psa->LabelX, std::sqrt(psa->X1 * psa->X2));

    // A line that only touches a corner, or misses the rectangle, is not drawn:
    // SD 1000 cm would need PSV 628 cm/s at 10 s.
    EXPECT_EQ(Find(lines, TripartiteFamily::Displacement, 1000.0), nullptr);
    EXPECT_EQ(Find(lines, TripartiteFamily::Acceleration, 100.0), nullptr);
}

TEST(TripartiteGrid, KeepsTwoAndFiveOnlyWhileTheyDoNotCrowd) {
    // SD from 10 * 0.1 / C to 100 / C: 2 decades.
    const auto narrow = TripartiteGridLines({0.1, 1, 10, 100}, TripartiteAbscissa::Period, gravity);
    const TripartiteLine* two = Find(narrow, TripartiteFamily::Displacement, 2.0);
    ASSERT_NE(two, nullptr);
    EXPECT_FALSE(two->Major);
    EXPECT_EQ(two->Label, "2 cm");
    const TripartiteLine* half = Find(narrow, TripartiteFamily::Acceleration, 0.5);
    ASSERT_NE(half, nullptr);
    EXPECT_EQ(half->Label, "0.5 g");
    const TripartiteLine* fifth = Find(narrow, TripartiteFamily::Displacement, 0.5);
    ASSERT_NE(fifth, nullptr);
    EXPECT_EQ(fifth->Label, "0.5 cm");

    // 0.01 ... 10 s and 0.1 ... 1000 cm/s: 7 decades of SD, powers of ten only.
    const auto wide =
        TripartiteGridLines({0.01, 10, 0.1, 1000}, TripartiteAbscissa::Period, gravity);
    for (const TripartiteLine& line : wide) {
        EXPECT_TRUE(line.Major) << line.Label;
    }
    EXPECT_NE(Find(wide, TripartiteFamily::Displacement, 0.001), nullptr);
    EXPECT_EQ(Find(wide, TripartiteFamily::Displacement, 0.001)->Label, "0.001 cm");
    EXPECT_NE(Find(wide, TripartiteFamily::Acceleration, 10.0), nullptr);
}

// The frequency chart is the period chart mirrored: f = 1 / T maps each
// line's ends onto the other's.
TEST(TripartiteGrid, FrequencyChartMirrorsThePeriodChart) {
    const auto byPeriod =
        TripartiteGridLines({0.05, 4, 1, 300}, TripartiteAbscissa::Period, gravity);
    const auto byFrequency =
        TripartiteGridLines({0.25, 20, 1, 300}, TripartiteAbscissa::Frequency, gravity);
    ASSERT_EQ(byPeriod.size(), byFrequency.size());
    for (std::size_t i = 0; i < byPeriod.size(); ++i) {
        const TripartiteLine& p = byPeriod[i];
        const TripartiteLine& f = byFrequency[i];
        EXPECT_EQ(p.Family, f.Family);
        EXPECT_EQ(p.Value, f.Value);
        EXPECT_EQ(p.Label, f.Label);
        EXPECT_NEAR(f.X1, 1 / p.X2, 1e-12 * f.X1);
        EXPECT_NEAR(f.X2, 1 / p.X1, 1e-12 * f.X2);
        EXPECT_NEAR(f.V1, p.V2, 1e-12 * f.V1);
        EXPECT_NEAR(f.V2, p.V1, 1e-12 * f.V2);
    }
}

TEST(TripartiteGrid, AnEmptyOrInvalidRectangleHasNoLines) {
    const TripartiteRange invalid[] = {
        {0, 10, 1, 100}, {1, 1, 1, 100}, {0.1, 10, 100, 1}, {0.1, INFINITY, 1, 100}};
    for (const TripartiteRange& r : invalid) {
        EXPECT_TRUE(TripartiteGridLines(r, TripartiteAbscissa::Period, gravity).empty());
    }
    EXPECT_TRUE(TripartiteGridLines({0.1, 10, 1, 100}, TripartiteAbscissa::Period, 0).empty());
}

} // namespace
