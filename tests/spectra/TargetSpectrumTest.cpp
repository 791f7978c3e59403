/*
 * Checks the target-spectrum functions. CheckTargetSpectrum validates an ASCE 7, Eurocode 8 or
 * tabulated target and names the parameter at fault. TargetPsa evaluates a target at one period,
 * and TargetTitle and ParseCodeTarget turn targets into text and back. FitScaleFactor compares a
 * record's PSA with a target over a period range, and SampleTargetSpectrum turns a target into
 * chart curves. Expected values are hand-worked at corner periods, follow exactly from power laws,
 * or come from closed-form constructions, and several cases use values near the top of the
 * doubles.
 */
#include "spectra/TargetSpectrum.h"

#include "spectra/CircularFrequency.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace {

// One hand-worked point of a code-shape target, used as a parameterized test case.
struct PsaCase {
    const char* name;
    TargetSpectrum target;
    double period; // s
    double psa;    // g, worked by hand
};

// Makes gtest name a failing case by its label and period instead of dumping raw bytes.
void PrintTo(const PsaCase& c, std::ostream* os) {
    *os << c.name << " at T = " << c.period;
}

class CodeShapes : public ::testing::TestWithParam<PsaCase> {};

// Validity is asserted first, so a wrong PSA can't hide behind a refused target. The tolerance is
// relative, 1e-12 of the expected value.
TEST_P(CodeShapes, MatchHandWorkedValuesAtTheCornerPeriods) {
    const PsaCase& c = GetParam();
    ASSERT_FALSE(CheckTargetSpectrum(c.target));
    const std::optional<double> psa = TargetPsa(c.target, c.period);
    ASSERT_TRUE(psa);
    EXPECT_NEAR(*psa, c.psa, 1e-12 * c.psa);
}

// ASCE 7: SDS 1, SD1 0.6, TL 8 has T0 = 0.12, TS = 0.6; SDS 0.5, SD1 0.4,
// TL 4 has T0 = 0.16, TS = 0.8.
const Asce7Target asce{1.0, 0.6, 8.0};
// Beyond its T_L of 4 s the value is SD1·TL/T², so at 5 s that is 0.4·4/25 = 0.064.
const Asce7Target asceLow{0.5, 0.4, 4.0};
// EC8 Type 1 B, ag 0.3: ag S = 0.36, plateau 0.9 from TB 0.15 to TC 0.5, TD 2.
const Eurocode8Target ec8Type1B{1, 'B', 0.3, 1.0, 5.0};
// Type 1 D, ag 0.2, importance 1.2: ag γ S = 0.324, plateau 0.81, TB 0.2,
// TC 0.8, TD 2.
const Eurocode8Target ec8Type1D{1, 'D', 0.2, 1.2, 5.0};
// Type 2 A, ag 0.1: ag S = 0.1, plateau 0.25, TB 0.05, TC 0.25, TD 1.2.
const Eurocode8Target ec8Type2A{2, 'A', 0.1, 1.0, 5.0};
// Type 2 C, ag 0.1, damping 10 %: η = sqrt(10 / 15), ag S = 0.15, TB 0.1.
const Eurocode8Target ec8Type2C{2, 'C', 0.1, 1.0, 10.0};
// Damping 30 %: sqrt(10 / 35) = 0.53 is raised to 0.55.
const Eurocode8Target ec8Type2CHighDamping{2, 'C', 0.1, 1.0, 30.0};

// Worked values for ASCE 7: 0.4·SDS at T = 0; at T0/2, 0.4 + 0.6·0.5 = 0.7; at 1 s, SD1/T = 0.6;
// at TL, 0.6/8 = 0.075; at 10 s, 0.6·8/100 = 0.048. For EC8 1B: at TB/2, 0.36·(1 + 0.5·1.5) =
// 0.63; at 4 s, 0.9·0.5·2/16 = 0.05625; at 6 s, 4.5/36·0.2 = 0.025.
INSTANTIATE_TEST_SUITE_P(
    Targets, CodeShapes,
    ::testing::Values(
        PsaCase{"ASCE 7 start", asce, 0.0, 0.4}, PsaCase{"ASCE 7 half T0", asce, 0.06, 0.7},
        PsaCase{"ASCE 7 T0", asce, 0.12, 1.0}, PsaCase{"ASCE 7 TS", asce, 0.6, 1.0},
        PsaCase{"ASCE 7 1 s", asce, 1.0, 0.6}, PsaCase{"ASCE 7 TL", asce, 8.0, 0.075},
        PsaCase{"ASCE 7 beyond TL", asce, 10.0, 0.048},
        PsaCase{"ASCE 7 twice TL", asce, 16.0, 0.01875},
        PsaCase{"ASCE 7 low half T0", asceLow, 0.08, 0.35},
        PsaCase{"ASCE 7 low TS", asceLow, 0.8, 0.5}, PsaCase{"ASCE 7 low 2 s", asceLow, 2.0, 0.2},
        PsaCase{"ASCE 7 low beyond TL", asceLow, 5.0, 0.064},
        PsaCase{"EC8 1B start", ec8Type1B, 0.0, 0.36},
        PsaCase{"EC8 1B half TB", ec8Type1B, 0.075, 0.63},
        PsaCase{"EC8 1B TB", ec8Type1B, 0.15, 0.9}, PsaCase{"EC8 1B TC", ec8Type1B, 0.5, 0.9},
        PsaCase{"EC8 1B 1 s", ec8Type1B, 1.0, 0.45}, PsaCase{"EC8 1B TD", ec8Type1B, 2.0, 0.225},
        PsaCase{"EC8 1B 4 s", ec8Type1B, 4.0, 0.05625},
        PsaCase{"EC8 1B beyond 4 s", ec8Type1B, 6.0, 0.025},
        PsaCase{"EC8 1D TB", ec8Type1D, 0.2, 0.81}, PsaCase{"EC8 1D TC", ec8Type1D, 0.8, 0.81},
        PsaCase{"EC8 1D 1.6 s", ec8Type1D, 1.6, 0.405}, PsaCase{"EC8 1D TD", ec8Type1D, 2.0, 0.324},
        PsaCase{"EC8 1D 3 s", ec8Type1D, 3.0, 0.144}, PsaCase{"EC8 2A TB", ec8Type2A, 0.05, 0.25},
        PsaCase{"EC8 2A TC", ec8Type2A, 0.25, 0.25}, PsaCase{"EC8 2A 0.5 s", ec8Type2A, 0.5, 0.125},
        PsaCase{"EC8 2A TD", ec8Type2A, 1.2, 0.0625 / 1.2},
        PsaCase{"EC8 2A twice TD", ec8Type2A, 2.4, 0.013020833333333334},
        PsaCase{"EC8 2C damped start", ec8Type2C, 0.0, 0.15},
        PsaCase{"EC8 2C damped TB", ec8Type2C, 0.1, 0.375 * 0.81649658092772603},
        PsaCase{"EC8 2C damping floor", ec8Type2CHighDamping, 0.25, 0.375 * 0.55}));

// The correction is sqrt(10/(5 + ξ)) with a floor of 0.55. At 5% it is 1, at 2% sqrt(10/7), and at
// 100% sqrt(10/105) ≈ 0.31, which is raised to 0.55. The table lookup refuses lowercase 'b', while
// the text parser below accepts 'd'.
TEST(CodeShapes, DampingCorrectionAndTables) {
    EXPECT_EQ(Eurocode8DampingCorrection(5), 1.0);
    EXPECT_DOUBLE_EQ(Eurocode8DampingCorrection(2), std::sqrt(10.0 / 7.0));
    EXPECT_EQ(Eurocode8DampingCorrection(100), 0.55);
    const std::optional<Eurocode8Corners> c = Eurocode8Parameters(2, 'D');
    ASSERT_TRUE(c);
    EXPECT_EQ(c->S, 1.8);
    EXPECT_EQ(c->TB, 0.10);
    EXPECT_EQ(c->TC, 0.30);
    EXPECT_EQ(c->TD, 1.2);
    EXPECT_EQ(Eurocode8Parameters(1, 'E')->S, 1.4);
    EXPECT_FALSE(Eurocode8Parameters(3, 'A'));
    EXPECT_FALSE(Eurocode8Parameters(1, 'F'));
    EXPECT_FALSE(Eurocode8Parameters(1, 'b'));
}

// S_D1 and T_L near the top of the doubles: S_D1 T_L and T² overflow beyond
// T_L (once inf / inf, NaN), the spectrum does not.
TEST(CodeShapes, Asce7BeyondTLWithHugeParameters) {
    // At T = 1e308 the expected 1e300/T·(1e300/T) is 1e-8·1e-8 = 1e-16. Dividing before
    // multiplying keeps the expected value itself from overflowing.
    const TargetSpectrum huge = Asce7Target{1e300, 1e300, 1e300};
    ASSERT_FALSE(CheckTargetSpectrum(huge));
    for (const double t : {1e300, 2e300, 1e305, 1e308}) {
        const std::optional<double> psa = TargetPsa(huge, t);
        ASSERT_TRUE(psa);
        EXPECT_NEAR(*psa, 1e300 / t * (1e300 / t), 1e-12 * *psa) << t;
    }
}

// Outside the domain the result is an empty optional rather than a number.
TEST(CodeShapes, AreUndefinedAtNegativeAndNaNPeriods) {
    EXPECT_FALSE(TargetPsa(asce, -0.1));
    EXPECT_FALSE(TargetPsa(ec8Type1B, std::nan("")));
}

// A table on a power law PSA = 0.3 T^-0.7: interpolation linear in log-log
// reproduces the law between the points.
TabulatedTarget PowerLawTable() {
    // log PSA is linear in log T here, so log-log interpolation between any two rows gives back
    // the law up to rounding.
    TabulatedTarget table;
    table.Name = "law.txt";
    for (const double t : {0.1, 0.25, 1.0, 4.0, 10.0}) {
        table.Periods.push_back(t);
        table.Psa.push_back(0.3 * std::pow(t, -0.7));
    }
    return table;
}

TEST(TabulatedTargets, InterpolateInLogLogInsideTheirRangeOnly) {
    const TabulatedTarget table = PowerLawTable();
    const TargetSpectrum target = table;
    ASSERT_FALSE(CheckTargetSpectrum(target));
    for (const double t : {0.1, 0.13, 0.2, 0.5, 0.999, 1.0, 3.3, 7.0, 10.0}) {
        const std::optional<double> psa = TargetPsa(target, t);
        ASSERT_TRUE(psa) << t;
        EXPECT_NEAR(*psa, 0.3 * std::pow(t, -0.7), 1e-13) << t;
    }
    // At a listed period the listed value itself.
    EXPECT_EQ(*TargetPsa(target, 0.25), table.Psa[1]);
    // A bend between two points: the log-log midpoint of (1, 1) and (10, 0.01)
    // is (sqrt(10), 0.1), not the linear 0.505.
    const TargetSpectrum bend = TabulatedTarget{"bend.txt", {0.1, 1.0, 10.0}, {0.5, 1.0, 0.01}};
    EXPECT_NEAR(*TargetPsa(bend, std::sqrt(10.0)), 0.1, 1e-15);
    // The ends 0.1 and 10 count as inside, as the loop above shows, and anything beyond them gives
    // no value.
    for (const double outside : {0.0, 0.0999, 10.001, 100.0}) {
        EXPECT_FALSE(TargetPsa(target, outside)) << outside;
    }
}

TEST(TabulatedTargets, InterpolateBetweenPeriodsWhoseLogarithmsAreEqual) {
    // Two periods four units in the last place apart near 1e300: their
    // logarithms round to the same double, and a period between them once
    // gave 0 / 0, a PSA of NaN.
    const double t0 = 1e300;
    // Four steps of one unit in the last place above 1e300.
    const double t1 = std::nextafter(
        std::nextafter(std::nextafter(std::nextafter(t0, HUGE_VAL), HUGE_VAL), HUGE_VAL), HUGE_VAL);
    ASSERT_EQ(std::log(t0), std::log(t1));
    const TargetSpectrum target = TabulatedTarget{"close.txt", {t0, t1}, {1.0, 2.0}};
    ASSERT_FALSE(CheckTargetSpectrum(target));
    double before = 1.0;
    // Visits each of the three doubles strictly between t0 and t1. The PSA must be finite, rise
    // strictly and stay below the upper row's 2.
    for (double t = std::nextafter(t0, HUGE_VAL); t < t1; t = std::nextafter(t, HUGE_VAL)) {
        const std::optional<double> psa = TargetPsa(target, t);
        ASSERT_TRUE(psa && std::isfinite(*psa));
        EXPECT_GT(*psa, before) << t;
        EXPECT_LT(*psa, 2.0) << t;
        before = *psa;
    }
    EXPECT_EQ(*TargetPsa(target, t1), 2.0);
}

struct RefusalCase {
    const char* name;
    TargetSpectrum target;
    const char* message;
    TargetParameter parameter;
};

void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.name;
}

class TargetRefusals : public ::testing::TestWithParam<RefusalCase> {};

// Parameter names the input a refusal concerns, alongside its text, and both are compared.
TEST_P(TargetRefusals, NameTheParameter) {
    const RefusalCase& c = GetParam();
    const std::optional<TargetRefusal> refusal = CheckTargetSpectrum(c.target);
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->Message, c.message);
    EXPECT_EQ(refusal->Parameter, c.parameter);
}

// NaN SDS is refused with the zero message. TL below TS: TS = 1.0/0.5 = 2 s > 1.5. The plateau
// case: 1e300·1e10 lies beyond the doubles. Unequal lengths get the two-points message, and a zero
// PSA quotes its whole point.
INSTANTIATE_TEST_SUITE_P(
    Targets, TargetRefusals,
    ::testing::Values(
        RefusalCase{"SDS zero", Asce7Target{0, 0.6, 8}, "S_DS must be greater than zero!",
                    TargetParameter::Sds},
        RefusalCase{"SDS NaN", Asce7Target{std::nan(""), 0.6, 8}, "S_DS must be greater than zero!",
                    TargetParameter::Sds},
        RefusalCase{"SD1 negative", Asce7Target{1, -0.6, 8}, "S_D1 must be greater than zero!",
                    TargetParameter::Sd1},
        RefusalCase{"TL zero", Asce7Target{1, 0.6, 0}, "T_L must be greater than zero!",
                    TargetParameter::Tl},
        RefusalCase{"TL below TS", Asce7Target{0.5, 1.0, 1.5},
                    "T_L must not be shorter than T_S = S_D1 / S_DS (2 s)!", TargetParameter::Tl},
        RefusalCase{"EC8 type 3", Eurocode8Target{3, 'B', 0.3, 1, 5},
                    "Spectrum type must be 1 or 2!", TargetParameter::Type},
        RefusalCase{"EC8 ground F", Eurocode8Target{1, 'F', 0.3, 1, 5},
                    "Ground type must be A, B, C, D or E!", TargetParameter::Ground},
        RefusalCase{"EC8 plateau beyond the doubles", Eurocode8Target{1, 'B', 1e300, 1e10, 5},
                    "a_g times the importance factor is too large!", TargetParameter::Ag},
        RefusalCase{"EC8 ag zero", Eurocode8Target{1, 'B', 0, 1, 5},
                    "a_g must be greater than zero!", TargetParameter::Ag},
        RefusalCase{"EC8 importance negative", Eurocode8Target{1, 'B', 0.3, -1, 5},
                    "Importance factor must be greater than zero!", TargetParameter::Importance},
        RefusalCase{"EC8 damping zero", Eurocode8Target{1, 'B', 0.3, 1, 0},
                    "Damping must be greater than zero!", TargetParameter::Damping},
        RefusalCase{"one point", TabulatedTarget{"a.txt", {1.0}, {0.5}},
                    "A target spectrum read from a file needs at least two points!",
                    TargetParameter::Points},
        RefusalCase{"lengths differ", TabulatedTarget{"a.txt", {1.0, 2.0}, {0.5}},
                    "A target spectrum read from a file needs at least two points!",
                    TargetParameter::Points},
        RefusalCase{"zero PSA", TabulatedTarget{"a.txt", {1.0, 2.0}, {0.5, 0.0}},
                    "Target point 2 s, 0 g: periods and PSA must be greater than zero!",
                    TargetParameter::Points},
        RefusalCase{"descending", TabulatedTarget{"a.txt", {1.0, 0.5}, {0.5, 0.4}},
                    "Target period 0.5 s must be greater than the one before it!",
                    TargetParameter::Points}));

// EC8 titles list importance and damping only when they differ from 1 and 5%, and numbers follow
// the given separator.
TEST(TargetTitles, NameTheShapeAndItsParameters) {
    EXPECT_EQ(TargetTitle(asce), "ASCE 7 (SDS 1, SD1 0.6, TL 8)");
    EXPECT_EQ(TargetTitle(ec8Type1B), "EC8 Type 1, ground B (ag 0.3 g)");
    EXPECT_EQ(TargetTitle(Eurocode8Target{2, 'C', 0.25, 1.2, 10}, ','),
              "EC8 Type 2, ground C (ag 0,25 g, importance 1,2, damping 10%)");
    EXPECT_EQ(TargetTitle(PowerLawTable()), "Target: law.txt");
}

// The result is empty for anything that isn't a code form, or else holds either a target or a
// refusal text. The prefix ignores case and the ground letter is upper-cased. Missing importance
// and damping default to 1 and 5.
TEST(CompactTargets, ReadCodeShapes) {
    const auto asceRead = ParseCodeTarget("asce7:1,0.6,8");
    ASSERT_TRUE(asceRead);
    const auto* asceTarget = std::get_if<Asce7Target>(&std::get<TargetSpectrum>(*asceRead));
    ASSERT_NE(asceTarget, nullptr);
    EXPECT_EQ(asceTarget->Sds, 1.0);
    EXPECT_EQ(asceTarget->Sd1, 0.6);
    EXPECT_EQ(asceTarget->Tl, 8.0);

    const auto shortForm = ParseCodeTarget("ec8:1,B,0.3");
    ASSERT_TRUE(shortForm);
    const auto* ec8 = std::get_if<Eurocode8Target>(&std::get<TargetSpectrum>(*shortForm));
    ASSERT_NE(ec8, nullptr);
    EXPECT_EQ(ec8->Type, 1);
    EXPECT_EQ(ec8->Ground, 'B');
    EXPECT_EQ(ec8->Ag, 0.3);
    EXPECT_EQ(ec8->Importance, 1.0);
    EXPECT_EQ(ec8->Damping, 5.0);

    const auto full = ParseCodeTarget("EC8:2,d,0.25,1.4,7.5");
    ASSERT_TRUE(full);
    ec8 = std::get_if<Eurocode8Target>(&std::get<TargetSpectrum>(*full));
    ASSERT_NE(ec8, nullptr);
    EXPECT_EQ(ec8->Type, 2);
    EXPECT_EQ(ec8->Ground, 'D');
    EXPECT_EQ(ec8->Importance, 1.4);
    EXPECT_EQ(ec8->Damping, 7.5);

    // Anything else is a file name.
    EXPECT_FALSE(ParseCodeTarget("target.txt"));
    // Without the colon after the prefix the text counts as a file name.
    EXPECT_FALSE(ParseCodeTarget("asce7.txt"));
}

class CompactRefusals : public ::testing::TestWithParam<std::pair<const char*, const char*>> {};

// Each refusal quotes the whole input, then gives the reason.
TEST_P(CompactRefusals, QuoteTheText) {
    const auto read = ParseCodeTarget(GetParam().first);
    ASSERT_TRUE(read);
    const auto* message = std::get_if<std::string>(&*read);
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(*message, GetParam().second);
}

INSTANTIATE_TEST_SUITE_P(
    Targets, CompactRefusals,
    ::testing::Values(
        std::pair{"asce7:1,0.6", "\"asce7:1,0.6\": asce7 takes three numbers: asce7:SDS,SD1,TL"},
        std::pair{"asce7:", "\"asce7:\": asce7 takes three numbers: asce7:SDS,SD1,TL"},
        std::pair{"asce7:1,x,8", "\"asce7:1,x,8\": \"x\" is not a valid floating number!"},
        std::pair{"asce7:1,0.6,", "\"asce7:1,0.6,\": \"\" is not a valid floating number!"},
        std::pair{"asce7:0,0.6,8", "\"asce7:0,0.6,8\": S_DS must be greater than zero!"},
        std::pair{"ec8:1,B", "\"ec8:1,B\": ec8 takes three to five values: "
                             "ec8:TYPE,GROUND,AG[,IMPORTANCE[,DAMPING%]]"},
        std::pair{"ec8:1,B,0.3,1,5,6", "\"ec8:1,B,0.3,1,5,6\": ec8 takes three to five values: "
                                       "ec8:TYPE,GROUND,AG[,IMPORTANCE[,DAMPING%]]"},
        std::pair{"ec8:3,B,0.3", "\"ec8:3,B,0.3\": spectrum type must be 1 or 2!"},
        std::pair{"ec8:1,BC,0.3", "\"ec8:1,BC,0.3\": ground type must be A, B, C, D or E!"},
        std::pair{"ec8:1,G,0.3", "\"ec8:1,G,0.3\": Ground type must be A, B, C, D or E!"},
        std::pair{"ec8:1,B,0.3g", "\"ec8:1,B,0.3g\": \"0.3g\" is not a valid floating number!"},
        std::pair{"ec8:1,B,0.3,1,-5", "\"ec8:1,B,0.3,1,-5\": Damping must be greater than zero!"}));

// A target and a record's PSA on a grid with period 0 first.
const std::vector<double> grid{0.0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 1.0, 2.0};

// Dereferences freely: both code shapes are defined at every grid period, 0 included.
std::vector<double> TargetOnGrid(const TargetSpectrum& target) {
    std::vector<double> psa;
    for (const double t : grid) {
        psa.push_back(*TargetPsa(target, t));
    }
    return psa;
}

// The factor is exp of the mean of ln(target/psa), so psa = m·target gives 1/m. The eight points
// are the grid periods from 0.1 s to 2 s, with 0 left out.
TEST(ScaleFactors, RecoverTheMultipleOfTheTarget) {
    for (const TargetSpectrum& target : {TargetSpectrum(asce), TargetSpectrum(ec8Type1D)}) {
        for (const double multiple : {0.37, 1.0, 2.5, 1e-3}) {
            std::vector<double> psa = TargetOnGrid(target);
            for (double& value : psa) {
                value *= multiple;
            }
            const auto fit = FitScaleFactor(grid, psa, target, 0.1, 2.0);
            ASSERT_TRUE(std::holds_alternative<ScaleFit>(fit));
            // Within 8 units in the last place: the logarithms and the mean
            // round, each by half a unit.
            const double expected = 1.0 / multiple;
            EXPECT_NEAR(std::get<ScaleFit>(fit).Factor, expected, 8 * DBL_EPSILON * expected)
                << multiple;
            EXPECT_EQ(std::get<ScaleFit>(fit).Points, 8u);
        }
    }
}

TEST(ScaleFactors, TakeTheRangeLimitsAndSkipZerosAndUndefinedTargets) {
    const TargetSpectrum target = asce;
    std::vector<double> psa = TargetOnGrid(target);
    // e² too low at both limits 0.3 and 0.5, right at 0.4: ln f = (2 + 0 + 2) / 3.
    psa[3] /= std::exp(2.0);
    psa[5] /= std::exp(2.0);
    auto fit = FitScaleFactor(grid, psa, target, 0.3, 0.5);
    ASSERT_TRUE(std::holds_alternative<ScaleFit>(fit));
    EXPECT_NEAR(std::get<ScaleFit>(fit).Factor, std::exp(4.0 / 3.0), 1e-14);
    EXPECT_EQ(std::get<ScaleFit>(fit).Points, 3u);

    // A zero of the record's spectrum is no point.
    psa[4] = 0.0;
    fit = FitScaleFactor(grid, psa, target, 0.3, 0.5);
    EXPECT_NEAR(std::get<ScaleFit>(fit).Factor, std::exp(2.0), 1e-13);
    EXPECT_EQ(std::get<ScaleFit>(fit).Points, 2u);

    // Nor is a period outside a table's range: only 0.5 and 0.6 are inside.
    const TargetSpectrum table = TabulatedTarget{"t.txt", {0.45, 0.65}, {1.0, 1.0}};
    const std::vector<double> ones(grid.size(), 0.5);
    fit = FitScaleFactor(grid, ones, table, 0.1, 2.0);
    EXPECT_DOUBLE_EQ(std::get<ScaleFit>(fit).Factor, 2.0);
    EXPECT_EQ(std::get<ScaleFit>(fit).Points, 2u);
}

TEST(ScaleFactors, AreRefusedWithoutAUsablePoint) {
    const TargetSpectrum target = asce;
    const std::vector<double> zeros(grid.size(), 0.0);
    auto fit = FitScaleFactor(grid, zeros, target, 0.1, 2.0);
    ASSERT_TRUE(std::holds_alternative<std::string>(fit));
    EXPECT_EQ(std::get<std::string>(fit), "No period from 0.1 to 2 s has both a spectrum value and "
                                          "a target value greater than zero: no scale factor!");
    // Between two grid periods.
    fit = FitScaleFactor(grid, TargetOnGrid(target), target, 0.65, 0.9);
    EXPECT_TRUE(std::holds_alternative<std::string>(fit));
    fit = FitScaleFactor(grid, TargetOnGrid(target), target, 0.0, 1.0);
    EXPECT_EQ(std::get<std::string>(fit),
              "First period of the scaling range must be greater than zero!");
    fit = FitScaleFactor(grid, TargetOnGrid(target), target, 1.0, 0.5);
    EXPECT_EQ(std::get<std::string>(fit),
              "Last period of the scaling range must not be less than the first (1 s)!");
    // One period is a range.
    fit = FitScaleFactor(grid, TargetOnGrid(target), target, 1.0, 1.0);
    EXPECT_EQ(std::get<ScaleFit>(fit).Points, 1u);
}

} // namespace

namespace {

// The curve a chart draws: SD and PSV follow from PSA with the spectra's own ω,
// so that the target lies on the tripartite lines as the spectra do.
TEST(TargetCurves, CarryPsaSdAndPsvOverALogarithmicRange) {
    // The gravity value converts between PSA and SD: SD = PSA·gravity/ω², and PSV = ω·SD.
    const double gravity = 981.0;
    const TargetCurve curve =
        SampleTargetSpectrum(Asce7Target{1.0, 0.6, 8.0}, 0.02, 6.0, 100, gravity);
    // Period 0 is prepended, then 101 periods for 100 logarithmic steps from 0.02 s to 6 s.
    ASSERT_EQ(curve.Periods.size(), 102u); // the period 0, then 101 periods
    EXPECT_EQ(curve.Periods[0], 0.0);
    EXPECT_EQ(curve.Psa[0], 0.4); // 0.4 S_DS
    EXPECT_EQ(curve.Sd[0], 0.0);
    EXPECT_EQ(curve.Psv[0], 0.0);
    EXPECT_DOUBLE_EQ(curve.Periods[1], 0.02);
    EXPECT_DOUBLE_EQ(curve.Periods.back(), 6.0);
    for (std::size_t i = 1; i < curve.Periods.size(); ++i) {
        const double omega = CircularFrequency(curve.Periods[i]);
        EXPECT_DOUBLE_EQ(curve.Sd[i] * omega * omega / gravity, curve.Psa[i]);
        EXPECT_EQ(curve.Psv[i], omega * curve.Sd[i]);
        if (i > 1) { // evenly spaced on a logarithmic scale: 6 / 0.02 = 300 in 100 steps
            // Each step multiplies the period by 300^(1/100).
            EXPECT_NEAR(curve.Periods[i] / curve.Periods[i - 1], std::pow(300.0, 0.01), 1e-12);
        }
    }

    // A table only where it is defined, and no period 0; a range out of order: nothing.
    const TabulatedTarget table{"t.txt", {0.1, 1.0}, {0.5, 0.2}};
    // A table adds no period 0 and keeps only periods within its rows, 0.1–1 s. A first period
    // above the last yields no points at all.
    const TargetCurve inside = SampleTargetSpectrum(table, 0.05, 2.0, 50, gravity);
    ASSERT_FALSE(inside.Periods.empty());
    EXPECT_GE(inside.Periods.front(), 0.1);
    EXPECT_LE(inside.Periods.back(), 1.0);
    EXPECT_TRUE(SampleTargetSpectrum(table, 2.0, 0.05, 50, gravity).Periods.empty());
}

} // namespace
