/*
 * Tests how damping-ratio fields are read as percentages and how the period grids (linear,
 * logarithmic or a list) and their frequencies are built. ReadDampingRatios takes the field texts
 * and a count of enabled fields. It returns an empty optional on success, or a failure that names
 * the message and the field. SortAndDeduplicate or PrepareSpectraGrid then orders the ratios.
 * Every grid starts with period 0, whose frequency repeats that of the first real period, and each
 * grid case also checks that the size count used by the settings check agrees with the grid
 * actually built.
 */
#include "spectra/DampingAndPeriods.h"
#include "text/NumberText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace {

// Starts from nine default percentage texts and overwrites the leading ones with `first`, so
// `first` must hold at most nine texts.
std::vector<std::string> Fields(std::vector<std::string> first) {
    std::vector<std::string> texts = {"5", "10", "15", "20", "30", "35", "40", "50", "60"};
    for (std::size_t i = 0; i < first.size(); ++i) {
        texts[i] = first[i];
    }
    return texts;
}

struct DampingCase {
    const char* name;
    std::vector<std::string> texts;
    int count;
    // Ratios expected once duplicates are removed and the rest sorted ascending, for example
    // {"20", "5", "20"} gives {0.05, 0.2}.
    DOUBLEVECTOR sorted; // after SortAndDeduplicate
};

class DampingAccepted : public ::testing::TestWithParam<DampingCase> {};

TEST_P(DampingAccepted, ReadsFirstCountFieldsAsFractions) {
    const DampingCase& c = GetParam();
    // None of the expected lists contains 0.7 or 0.8, so a successful read replaces the vector's
    // contents rather than appending to them.
    DOUBLEVECTOR ratios = {0.7, 0.8}; // left over from an earlier analysis
    // An empty optional means every one of the first `count` fields was accepted.
    EXPECT_FALSE(ReadDampingRatios(ratios, Fields(c.texts), c.count).has_value());
    SortAndDeduplicate(ratios);
    EXPECT_EQ(ratios, c.sorted);
}

INSTANTIATE_TEST_SUITE_P(
    Examples, DampingAccepted,
    ::testing::Values(
        DampingCase{"DuplicatesAndOrderDoNotMatter", {"20", "5", "20"}, 3, {0.05, 0.2}},
        DampingCase{"FiveAndFivePointZeroAreOne", {"5", "5.0", "5e0"}, 3, {0.05}},
        DampingCase{"JustBelowOneZeroAndNegative", {"99.9", "0", "-5"}, 3, {-0.05, 0, 99.9 / 100}},
        // Fields past the count are never read, whatever they hold.
        DampingCase{
            "OnlyTheEnabledField", {"5", "x", "5%", "", "?", "?", "?", "?", "?"}, 1, {0.05}},
        DampingCase{
            "AllNineDefaults", {}, 9, {0.05, 0.10, 0.15, 0.20, 0.30, 0.35, 0.40, 0.50, 0.60}}),
    [](const ::testing::TestParamInfo<DampingCase>& info) { return info.param.name; });

// One call sorts and deduplicates the ratios and rebuilds periods and frequencies, discarding the
// stale grid passed in.
TEST(PrepareSpectraGrid, ReplacesGridAndSortsRatiosInOneStep) {
    AnalysisSettings settings;
    settings.MinPeriod = 0.1;
    settings.MaxPeriod = 1;
    settings.PeriodStep = 0.3;
    DOUBLEVECTOR ratios = {0.05, 0.02, 0.05};
    DOUBLEVECTOR periods = {9, 9}; // an earlier grid
    DOUBLEVECTOR frequencies = {9};
    PrepareSpectraGrid(settings, ratios, periods, frequencies);
    EXPECT_EQ(ratios, (DOUBLEVECTOR{0.02, 0.05}));
    // 0.1, 0.4, 0.7 by repeated addition; the next sum passes 1, and 0.7 falls
    // short of 1 by more than 10 %, so 1 closes the grid.
    const double second = 0.1 + 0.3;
    const double third = second + 0.3;
    EXPECT_EQ(periods, (DOUBLEVECTOR{0, 0.1, second, third, 1}));
    // Period 0 has no finite frequency, so its entry copies 1 / 0.1; the closing period 1 gives 1
    // / 1 = 1.
    EXPECT_EQ(frequencies, (DOUBLEVECTOR{1 / 0.1, 1 / 0.1, 1 / second, 1 / third, 1}));
}

// Exact equality is used, so each percent must come out as the double nearest 0.35 and 0.07.
TEST(ReadDampingRatios, PercentDividedOnceGivesNearestDouble) {
    DOUBLEVECTOR ratios;
    ASSERT_FALSE(ReadDampingRatios(ratios, Fields({"35", "7"}), 2).has_value());
    ASSERT_EQ(ratios.size(), 2u);
    EXPECT_EQ(ratios[0], 0.35);
    EXPECT_EQ(ratios[1], 0.07);
}

struct RefusedCase {
    const char* name;
    std::vector<std::string> texts;
    int count;
    std::string message;
    // Zero-based index of the refused field, as reported in FieldIndex.
    int field;
    // Ratios left after the refusal: those read before the failing field, in field order and
    // unsorted.
    DOUBLEVECTOR readBefore;
};

class DampingRefused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(DampingRefused, NamesFieldAndKeepsEarlierRatios) {
    const RefusedCase& c = GetParam();
    // No case expects 0.9 to survive, so the earlier contents are cleared even when the read is
    // refused.
    DOUBLEVECTOR ratios = {0.9};
    const auto failure = ReadDampingRatios(ratios, Fields(c.texts), c.count);
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->Message, c.message);
    EXPECT_EQ(failure->FieldIndex, c.field);
    EXPECT_EQ(ratios, c.readBefore);
}

// Fields are checked in order and reading stops at the first failure. In
// "AboveHundredInThirdField" the count is 4, but reading stops at index 2, and in the last case
// the bad text in field 0 is reported before the out-of-range 100 in field 1.
INSTANTIATE_TEST_SUITE_P(
    Examples, DampingRefused,
    ::testing::Values(
        RefusedCase{"Hundred", {"100"}, 1, "Damping Ratio must be less than 1!", 0, {}},
        RefusedCase{"AboveHundredInThirdField",
                    {"5", "10", "250"},
                    4,
                    "Damping Ratio must be less than 1!",
                    2,
                    {0.05, 0.10}},
        RefusedCase{"PercentSign", {"5%"}, 1, "\"5%\" is not a valid floating number!", 0, {}},
        RefusedCase{"EmptyFifthField",
                    {"5", "10", "15", "20", ""},
                    5,
                    "\"\" is not a valid floating number!",
                    4,
                    {0.05, 0.10, 0.15, 0.20}},
        RefusedCase{"NotANumberBeforeTooLarge",
                    {"1,5", "100"},
                    2,
                    "\"1,5\" is not a valid floating number!",
                    0,
                    {}}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return info.param.name; });

// The user's separator, and '.' always besides it.
TEST(ReadDampingRatios, ReadsTheRegionalSeparatorAndThePoint) {
    DOUBLEVECTOR ratios;
    // With ',' as the separator, "2,5" and "7.5" are both read, giving 2.5 % and 7.5 %.
    ASSERT_FALSE(ReadDampingRatios(ratios, Fields({"2,5", "7.5", "10"}), 3, ',').has_value());
    EXPECT_EQ(ratios, (DOUBLEVECTOR{0.025, 0.075, 0.1}));
    // With '.', the comma form is refused, and the earlier three ratios are replaced by the single
    // new one.
    ASSERT_FALSE(ReadDampingRatios(ratios, Fields({"2.5"}), 1, '.').has_value());
    EXPECT_EQ(ratios, DOUBLEVECTOR{0.025});
    const std::optional<DampingFailure> refused =
        ReadDampingRatios(ratios, Fields({"5", "2,5"}), 2, '.');
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->Message, "\"2,5\" is not a valid floating number!");
    EXPECT_EQ(refused->FieldIndex, 1);
}

struct GridCase {
    const char* name;
    double minPeriod, maxPeriod, step;
    // Number of periods, period 0 included.
    std::size_t size;
    std::string last;   // shortest round-trip text of the last period
    DOUBLEVECTOR whole; // the whole grid when short enough to list
};

// Tries 1 to 17 significant digits and keeps the first text that parses back to the same double;
// at 17 digits any finite double round-trips, so the loop always ends on a matching text. For
// example, 0.1 gives "0.1" at one digit.
std::string RoundTrip(double value) {
    char buffer[32];
    for (int digits = 1; digits <= 17; ++digits) {
        std::snprintf(buffer, sizeof buffer, "%.*g", digits, value);
        if (std::stod(buffer) == value) {
            break;
        }
    }
    return buffer;
}

class PeriodGrid : public ::testing::TestWithParam<GridCase> {};

TEST_P(PeriodGrid, AccumulatesAndClosesAsExpected) {
    const GridCase& c = GetParam();
    // Stale contents show that BuildPeriodGrid replaces both vectors.
    DOUBLEVECTOR periods = {9, 9, 9}, frequencies = {1};
    BuildPeriodGrid(periods, frequencies, c.minPeriod, c.maxPeriod, c.step);
    ASSERT_EQ(periods.size(), c.size);
    EXPECT_EQ(periods[0], 0.0);
    EXPECT_EQ(periods[1], c.minPeriod);
    EXPECT_EQ(RoundTrip(periods.back()), c.last);
    if (!c.whole.empty()) {
        EXPECT_EQ(periods, c.whole);
    }
    ASSERT_EQ(frequencies.size(), periods.size());
    // Index 0 repeats the frequency of the first real period, not 1 / 0.
    EXPECT_EQ(frequencies[0], 1.0 / periods[1]);
    for (std::size_t i = 1; i < periods.size(); ++i) {
        EXPECT_EQ(frequencies[i], 1.0 / periods[i]) << i;
    }
    // The count used by the settings check agrees with the grid.
    EXPECT_EQ(PeriodGridSize(c.minPeriod, c.maxPeriod, c.step, 100000), c.size);
    // A count above the limit is reported as limit + 1. With limit size − 1 it therefore still
    // equals size, and with limit 1 it is 2.
    EXPECT_EQ(PeriodGridSize(c.minPeriod, c.maxPeriod, c.step, c.size - 1), c.size);
    EXPECT_EQ(PeriodGridSize(c.minPeriod, c.maxPeriod, c.step, 1), 2u);
}

INSTANTIATE_TEST_SUITE_P(
    Examples, PeriodGrid,
    ::testing::Values(
        GridCase{"Defaults", 0.02, 6, 0.02, 301, "5.99999999999996", {}},
        GridCase{"GapBelowTenPercentNotClosed", 0.02, 3, 0.02, 150, "2.980000000000002", {}},
        GridCase{"GapAboveTenPercentClosed", 1, 6, 2, 5, "6", {0, 1, 3, 5, 6}},
        GridCase{
            "HalfSecondSteps", 1, 6, 0.5, 11, "5.5", {0, 1, 1.5, 2, 2.5, 3, 3.5, 4, 4.5, 5, 5.5}},
        GridCase{"StepEqualToRange", 1, 6, 5, 3, "6", {0, 1, 6}}),
    [](const ::testing::TestParamInfo<GridCase>& info) { return info.param.name; });

// The closing rule's boundary: maxPeriod is added only when the gap is MORE
// than 10 % of it. Gaps that come out exactly 0.1 of maxPeriod in doubles are
// not closed; the doubles just above are, those just below are not.
INSTANTIATE_TEST_SUITE_P(
    ClosingBoundary, PeriodGrid,
    ::testing::Values(
        GridCase{"GapOfExactlyTenPercentNotClosed", 1, 10, 8, 3, "9", {0, 1, 9}},
        GridCase{"ExactlyTenPercentAfterSeveralSteps", 1, 10, 2, 6, "9", {0, 1, 3, 5, 7, 9}},
        GridCase{"ExactlyTenPercentOfAFractionalMaximum",
                 0.25,
                 2.5,
                 0.5,
                 6,
                 "2.25",
                 {0, 0.25, 0.75, 1.25, 1.75, 2.25}},
        GridCase{
            "GapJustAboveTenPercentClosed", 0.3, 3, 2.4, 4, "3", {0, 0.3, 2.6999999999999997, 3}},
        GridCase{"AccumulatedGapJustAboveTenPercentClosed",
                 0.1,
                 1,
                 0.2,
                 7,
                 "1",
                 {0, 0.1, 0.30000000000000004, 0.5, 0.7, 0.8999999999999999, 1}},
        GridCase{"GapJustBelowTenPercentNotClosed", 0.2, 2, 1.6, 3, "1.8", {0, 0.2, 1.8}}),
    [](const ::testing::TestParamInfo<GridCase>& info) { return info.param.name; });

// 1 / 0.02 = 50 for period 0 and the first period, and 1 / 0.04 = 25 next. Repeated addition ends
// just below 6, within 10 % of it, so 6 is not appended.
TEST(PeriodGrid, DefaultsStartWithFiftyFiftyTwentyFive) {
    DOUBLEVECTOR periods, frequencies;
    BuildPeriodGrid(periods, frequencies, 0.02, 6, 0.02);
    ASSERT_GE(frequencies.size(), 3u);
    EXPECT_EQ(frequencies[0], 50.0);
    EXPECT_EQ(frequencies[1], 50.0);
    EXPECT_EQ(frequencies[2], 25.0);
    EXPECT_EQ(FormatGeneral(periods.back()), "5.99999999999996");
    EXPECT_LT(periods.back(), 6.0);
}

struct LogGridCase {
    const char* name;
    double first, last;
    std::int32_t perDecade;
    // Counts period 0 as well as the logarithmic points.
    std::size_t size;   // period 0 included
    // True when the final point is `last` exactly rather than a point computed from `first`.
    bool endsOnLast;    // the last point is `last` itself
    DOUBLEVECTOR whole; // the whole grid when short enough to list
};

class LogarithmicGrid : public ::testing::TestWithParam<LogGridCase> {};

TEST_P(LogarithmicGrid, PointsFromTheFirstByPowersOfTenEndsExact) {
    const LogGridCase& c = GetParam();
    AnalysisSettings settings;
    settings.GridKind = PeriodGridKind::Logarithmic;
    settings.FirstPeriod = c.first;
    settings.LastPeriod = c.last;
    settings.PointsPerDecade = c.perDecade;
    DOUBLEVECTOR periods = {9, 9, 9}, frequencies = {1};
    // This overload reads the grid numbers from the settings, chosen by GridKind.
    BuildPeriodGrid(periods, frequencies, settings);

    ASSERT_EQ(periods.size(), c.size);
    EXPECT_EQ(periods[0], 0.0);
    EXPECT_EQ(periods[1], c.first);
    EXPECT_EQ(periods.back() == c.last, c.endsOnLast);
    EXPECT_LE(periods.back(), c.last);
    if (!c.whole.empty()) {
        EXPECT_EQ(periods, c.whole);
    }
    // Every point from its own k (no drift along the grid), one step of
    // 10^(1/N) from the one before.
    const double ratio = std::pow(10.0, 1.0 / c.perDecade);
    // Index k + 1 holds point k, since index 0 is period 0 and index 1 is point 0, which equals
    // `first`.
    for (std::size_t k = 1; k + 1 < periods.size(); ++k) {
        const std::size_t i = k + 1;
        // A final point equal to `last` may differ from first · 10^(k/N) by rounding, so only the
        // other points are compared exactly.
        if (i + 1 < periods.size() || !c.endsOnLast) {
            EXPECT_EQ(periods[i], c.first * std::pow(10.0, static_cast<double>(k) / c.perDecade))
                << k;
        }
        EXPECT_NEAR(periods[i] / periods[i - 1], ratio, 1e-12 * ratio) << k;
    }
    // The next point would pass `last`.
    const double next = c.first * std::pow(10.0, static_cast<double>(c.size - 1) / c.perDecade);
    // The relative margin of 1e-12 separates a genuinely further point from one that reaches
    // `last` only up to rounding.
    EXPECT_GT(next, c.last * (1 + 1e-12));
    ASSERT_EQ(frequencies.size(), periods.size());
    EXPECT_EQ(frequencies[0], 1.0 / periods[1]);
    for (std::size_t i = 1; i < periods.size(); ++i) {
        EXPECT_EQ(frequencies[i], 1.0 / periods[i]) << i;
    }
    // The count the settings check uses agrees with the grid.
    EXPECT_EQ(LogPeriodGridSize(c.first, c.last, c.perDecade, 100000), c.size);
    // With limit size the exact count comes back; with limit size − 1 the count is over the limit
    // and is reported as limit + 1, which again equals size.
    EXPECT_EQ(LogPeriodGridSize(c.first, c.last, c.perDecade, c.size), c.size);
    EXPECT_EQ(LogPeriodGridSize(c.first, c.last, c.perDecade, c.size - 1), c.size);
}

INSTANTIATE_TEST_SUITE_P(
    Examples, LogarithmicGrid,
    ::testing::Values(
        // log10(10 / 0.01) * 10 is not exactly 30 in doubles: 10 must still close it.
        LogGridCase{"HundredthToTenAtTenADecade", 0.01, 10, 10, 32, true, {}},
        LogGridCase{"OnePointADecade", 0.1, 100, 1, 5, true, {0, 0.1, 1, 10, 100}},
        LogGridCase{"LastBetweenPoints", 0.02, 6, 10, 26, false, {}},
        LogGridCase{"LastJustBelowAPoint", 0.01, 9.9999, 10, 31, false, {}},
        LogGridCase{"LastJustAboveAPoint", 0.01, 10.0001, 10, 32, false, {}},
        LogGridCase{"LastBeforeTheSecondPoint", 1, 1.5, 3, 2, false, {0, 1}},
        LogGridCase{"OddRatioOnTheGrid", 0.03, 30, 7, 23, true, {}},
        LogGridCase{"ThousandADecade", 0.5, 5, 1000, 1002, true, {}}),
    [](const ::testing::TestParamInfo<LogGridCase>& info) { return info.param.name; });

TEST(LogPeriodGridSize, AnyCountAboveTheLimitIsLimitPlusOne) {
    // 600 decades at 1000 a decade is far above the limit, so the answer is limit + 1.
    EXPECT_EQ(LogPeriodGridSize(1e-300, 1e300, 1000, 100000), 100001u);
    // The ratio overflows to infinity.
    EXPECT_EQ(LogPeriodGridSize(1e-310, 1e300, 1, 100000), 100001u);
    // 0.01 ... 10 at 10 a decade: 32 periods, refused only below 32.
    EXPECT_EQ(LogPeriodGridSize(0.01, 10, 10, 32), 32u);
    // A limit one below the true count of 32 still returns 32, which is limit + 1.
    EXPECT_EQ(LogPeriodGridSize(0.01, 10, 10, 31), 32u);
}

TEST(PeriodGridInForce, ListIsPeriodZeroThenTheList) {
    AnalysisSettings settings;
    settings.GridKind = PeriodGridKind::List;
    // Under the List kind, the listed periods follow period 0 in the given order.
    settings.PeriodList = {0.05, 0.3, 2};
    DOUBLEVECTOR ratios = {0.05};
    DOUBLEVECTOR periods = {9}, frequencies;
    PrepareSpectraGrid(settings, ratios, periods, frequencies);
    EXPECT_EQ(periods, (DOUBLEVECTOR{0, 0.05, 0.3, 2}));
    // The period-0 entry repeats 1 / 0.05, and the last entry is 1 / 2 = 0.5.
    EXPECT_EQ(frequencies, (DOUBLEVECTOR{1 / 0.05, 1 / 0.05, 1 / 0.3, 0.5}));
}

// Only the kind chosen counts: the linear numbers of logarithmic settings, or
// the list of linear ones, are left alone.
TEST(PeriodGridInForce, TheKindDecidesWhichNumbersAreRead) {
    AnalysisSettings settings;
    // Set only to show that the default linear kind ignores it.
    settings.PeriodList = {1, 2};
    DOUBLEVECTOR linear, logarithmic, frequencies;
    BuildPeriodGrid(linear, frequencies, settings);
    DOUBLEVECTOR expected;
    // The default settings produce the same grid as 0.02 to 6 in steps of 0.02.
    BuildPeriodGrid(expected, frequencies, 0.02, 6, 0.02);
    EXPECT_EQ(linear, expected);

    // Switching only the kind makes the default logarithmic numbers take effect.
    settings.GridKind = PeriodGridKind::Logarithmic;
    BuildPeriodGrid(logarithmic, frequencies, settings);
    EXPECT_EQ(logarithmic.size(), 32u); // 0.01 ... 10 at 10 a decade
    EXPECT_EQ(logarithmic.back(), 10.0);
}

} // namespace
