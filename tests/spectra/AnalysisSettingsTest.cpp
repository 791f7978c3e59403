/*
 * Tests the conversion between the dialog's texts and AnalysisSettings without any widgets.
 * UpdateAnalysisSettings takes the current settings and a SettingsTexts, which holds the edit
 * texts plus the chosen method and grid kind. It returns either new settings or a SettingsFailure
 * naming the first refused field and its exact message. DefaultSettingsTexts gives the program
 * defaults as text, while SettingsToTexts and PeriodListText format stored values for showing;
 * ParsePeriodList reads a shown list back, and the round-trip tests require the same doubles. Only
 * the chosen grid's texts are read, and beta and gamma only with Newmark; values that are not read
 * keep their current settings.
 */
#include "spectra/AnalysisSettings.h"
#include "spectra/DampingAndPeriods.h"

#include <gtest/gtest.h>

#include <cmath>

#include <functional>
#include <string>
#include <variant>

namespace {

// Beta 0.3 and gamma 0.6 differ from the defaults 0.25 and 0.5, so a test can tell whether the
// stored pair was kept or the texts were read.
AnalysisSettings Current() {
    AnalysisSettings s;
    s.NewmarkBeta = 0.3;
    s.NewmarkGamma = 0.6;
    return s;
}

// name becomes the gtest name through the generator at the end of the instantiation, so it must be
// unique and a valid identifier. edit changes the default texts, and message and field are the
// expected failure.
struct FailureCase {
    const char* name;
    std::function<void(SettingsTexts&)> edit;
    std::string message;
    SettingsField field;
};

class UpdateFailure : public ::testing::TestWithParam<FailureCase> {};

// The default texts pass on their own (see DefaultTextsGiveTheDefaults), so any failure comes from
// the case's edit alone.
TEST_P(UpdateFailure, NamesFirstFailedFieldWithItsMessage) {
    const FailureCase& c = GetParam();
    SettingsTexts texts = DefaultSettingsTexts();
    c.edit(texts);
    const auto result = UpdateAnalysisSettings(Current(), texts);
    ASSERT_TRUE(std::holds_alternative<SettingsFailure>(result));
    const SettingsFailure& failure = std::get<SettingsFailure>(result);
    EXPECT_EQ(failure.Message, c.message);
    EXPECT_EQ(failure.Field, c.field);
}

// Messages are compared character for character, trailing blanks included. These end in "! ",
// while the not-a-number message ends in "!" with no blank.
const char* const minZero = "Min. Period must be greater than zero! ";
const char* const maxZero = "Max. Period must be greater than zero! ";
const char* const maxBelowMin = "Max. Period must be greater than Min. Period! ";
const char* const stepZero = "Period Step must be greater than zero! ";
const char* const stepTooLarge = "periodstep must be less than [Max. Period - Min. Period] ! ";
// With the default range 0.02 to 6, a step of 0.00001 gives (6 − 0.02) / 0.00001 = 598000 periods,
// far beyond the limit.
const char* const gridTooLong =
    "Period Step is too small: the period grid would hold more than 100000 periods! ";
const char* const firstZero = "First Period must be greater than zero! ";
const char* const lastZero = "Last Period must be greater than zero! ";
const char* const lastBelowFirst = "Last Period must be greater than First Period! ";
const char* const pointsOutOfRange = "Points per Decade must be a whole number from 1 to 1000! ";
const char* const logGridTooLong =
    "Points per Decade is too large: the period grid would hold more than 100000 periods! ";
const char* const listEmpty = "List of Periods must hold at least one period! ";
const char* const listTooLong =
    "List of Periods is too long: the period grid would hold more than 100000 periods! ";
// The text has two blanks after "dt/T", and the comparison keeps them.
const char* const dtOverTZero = "Maximum dt/T  must be greater than zero! ";
const char* const gravityZero = "Gravitational acceleration must be greater than zero! ";

INSTANTIATE_TEST_SUITE_P(
    InCheckingOrder, UpdateFailure,
    ::testing::Values(
        FailureCase{"MinNotANumber", [](SettingsTexts& t) { t.MinPeriod = "abc"; },
                    "\"abc\" is not a valid floating number!", SettingsField::MinPeriod},
        FailureCase{"MinZero", [](SettingsTexts& t) { t.MinPeriod = "0"; }, minZero,
                    SettingsField::MinPeriod},
        FailureCase{"MinNegativeBeforeEverythingElse",
                    [](SettingsTexts& t) {
                        // Min is refused first, so the bad Max and Gravity planted here are never
                        // reached.
                        t.MinPeriod = "-1";
                        t.MaxPeriod = "x";
                        t.Gravity = "0";
                    },
                    minZero, SettingsField::MinPeriod},
        FailureCase{"MaxNotANumber", [](SettingsTexts& t) { t.MaxPeriod = "6 s"; },
                    "\"6 s\" is not a valid floating number!", SettingsField::MaxPeriod},
        FailureCase{"MaxZeroBeforeMaxBelowMin", [](SettingsTexts& t) { t.MaxPeriod = "0"; },
                    maxZero, SettingsField::MaxPeriod},
        FailureCase{"MaxEqualsMin", [](SettingsTexts& t) { t.MaxPeriod = "0.02"; }, maxBelowMin,
                    SettingsField::MaxPeriod},
        FailureCase{"MaxBelowMin",
                    [](SettingsTexts& t) {
                        // 4 < 5 fails on Max rather than on Min, because the minimum itself is
                        // valid.
                        t.MinPeriod = "5";
                        t.MaxPeriod = "4";
                    },
                    maxBelowMin, SettingsField::MaxPeriod},
        FailureCase{"StepEmpty", [](SettingsTexts& t) { t.PeriodStep = ""; },
                    "\"\" is not a valid floating number!", SettingsField::PeriodStep},
        FailureCase{"StepZero", [](SettingsTexts& t) { t.PeriodStep = "0"; }, stepZero,
                    SettingsField::PeriodStep},
        FailureCase{"StepNegative", [](SettingsTexts& t) { t.PeriodStep = "-0.02"; }, stepZero,
                    SettingsField::PeriodStep},
        FailureCase{"StepBeyondRange",
                    [](SettingsTexts& t) {
                        // 5.5 exceeds 6 − 1 = 5. A step of exactly 5 is accepted; see
                        // StepEqualToRangeIsAccepted.
                        t.MinPeriod = "1";
                        t.MaxPeriod = "6";
                        t.PeriodStep = "5.5";
                    },
                    stepTooLarge, SettingsField::PeriodStep},
        FailureCase{"GridOfAboutSixHundredThousand",
                    [](SettingsTexts& t) { t.PeriodStep = "0.00001"; }, gridTooLong,
                    SettingsField::PeriodStep},
        // 0, 1, 2, ..., 100000: one period more than the limit.
        FailureCase{"GridOneBeyondLimit",
                    [](SettingsTexts& t) {
                        // Min 1, max 100000.5 and step 1 give periods 1 to 100000, and with period
                        // 0 that makes 100001. GridOfExactlyTheLimitIsAccepted uses 99999.5 for
                        // one fewer.
                        t.MinPeriod = "1";
                        t.MaxPeriod = "100000.5";
                        t.PeriodStep = "1";
                    },
                    gridTooLong, SettingsField::PeriodStep},
        // A step that does not advance the sum would make the grid endless.
        FailureCase{"StepBelowResolution",
                    [](SettingsTexts& t) {
                        // In double arithmetic 1 + 1E-20 == 1, because neighbouring doubles near 1
                        // are about 2.2E-16 apart. The step is refused with the too-long message.
                        t.MinPeriod = "1";
                        t.MaxPeriod = "2";
                        t.PeriodStep = "1E-20";
                    },
                    gridTooLong, SettingsField::PeriodStep},
        // The logarithmic grid: only its three fields are read.
        FailureCase{"LogFirstNotANumberPastUnreadLinearFields",
                    [](SettingsTexts& t) {
                        // The linear field's "x" is not read once the logarithmic grid is chosen,
                        // so the first failure is FirstPeriod.
                        t.GridKind = PeriodGridKind::Logarithmic;
                        t.MinPeriod = "x";
                        t.FirstPeriod = "0.01s";
                    },
                    "\"0.01s\" is not a valid floating number!", SettingsField::FirstPeriod},
        FailureCase{"LogFirstZero",
                    [](SettingsTexts& t) {
                        // First is checked before Last, so the bad Last is never reached.
                        t.GridKind = PeriodGridKind::Logarithmic;
                        t.FirstPeriod = "0";
                        t.LastPeriod = "x";
                    },
                    firstZero, SettingsField::FirstPeriod},
        FailureCase{"LogLastNotANumber",
                    [](SettingsTexts& t) {
                        t.GridKind = PeriodGridKind::Logarithmic;
                        t.LastPeriod = "";
                    },
                    "\"\" is not a valid floating number!", SettingsField::LastPeriod},
        FailureCase{"LogLastNegative",
                    [](SettingsTexts& t) {
                        t.GridKind = PeriodGridKind::Logarithmic;
                        t.LastPeriod = "-10";
                    },
                    lastZero, SettingsField::LastPeriod},
        FailureCase{"LogLastEqualsFirst",
                    [](SettingsTexts& t) {
                        // Last equal to the default First of 0.01 is refused, and the Points "0"
                        // after it is not reached.
                        t.GridKind = PeriodGridKind::Logarithmic;
                        t.LastPeriod = "0.01";
                        t.PointsPerDecade = "0";
                    },
                    lastBelowFirst, SettingsField::LastPeriod},
        FailureCase{"LogPointsZero",
                    [](SettingsTexts& t) {
                        t.GridKind = PeriodGridKind::Logarithmic;
                        t.PointsPerDecade = "0";
                    },
                    pointsOutOfRange, SettingsField::PointsPerDecade},
        FailureCase{"LogPointsAboveThousand",
                    [](SettingsTexts& t) {
                        t.GridKind = PeriodGridKind::Logarithmic;
                        t.PointsPerDecade = "1001";
                    },
                    pointsOutOfRange, SettingsField::PointsPerDecade},
        FailureCase{"LogPointsFraction",
                    [](SettingsTexts& t) {
                        t.GridKind = PeriodGridKind::Logarithmic;
                        t.PointsPerDecade = "2.5";
                    },
                    pointsOutOfRange, SettingsField::PointsPerDecade},
        FailureCase{"LogPointsNotANumber",
                    [](SettingsTexts& t) {
                        // A text that is not a number gets the range message, not the not-a-number
                        // message.
                        t.GridKind = PeriodGridKind::Logarithmic;
                        t.PointsPerDecade = "ten";
                    },
                    pointsOutOfRange, SettingsField::PointsPerDecade},
        // 1E-100 ... 1 at 1000 a decade: 100002 periods with period 0.
        FailureCase{"LogGridBeyondLimit",
                    [](SettingsTexts& t) {
                        // From 1E-100 to 1 is log10(1 / 1E-100) = 100 decades, and at 1000 points
                        // a decade that gives 100000 steps before the end points are counted.
                        t.GridKind = PeriodGridKind::Logarithmic;
                        t.FirstPeriod = "1E-100";
                        t.LastPeriod = "1";
                        t.PointsPerDecade = "1000";
                    },
                    logGridTooLong, SettingsField::PointsPerDecade},
        // The list: every value a positive number, none twice, 1 to 99999 of them.
        FailureCase{"ListEmpty",
                    [](SettingsTexts& t) {
                        // Blanks, line ends, ';' and ',' are all separators here, so the text
                        // holds no period at all.
                        t.GridKind = PeriodGridKind::List;
                        t.PeriodList = " \n;, \n";
                    },
                    listEmpty, SettingsField::PeriodList},
        FailureCase{"ListNamesTheValueThatIsNotANumber",
                    [](SettingsTexts& t) {
                        // The first bad value is named, and the "-1" after it is never reached.
                        t.GridKind = PeriodGridKind::List;
                        t.PeriodList = "0.1\n0.2\n0.3s\n-1";
                    },
                    "\"0.3s\" is not a valid floating number!", SettingsField::PeriodList},
        FailureCase{"ListZero",
                    [](SettingsTexts& t) {
                        t.GridKind = PeriodGridKind::List;
                        t.PeriodList = "0.1 0";
                    },
                    "Period \"0\" of the list must be greater than zero! ",
                    SettingsField::PeriodList},
        FailureCase{"ListNegative",
                    [](SettingsTexts& t) {
                        t.GridKind = PeriodGridKind::List;
                        // With '.' as the decimal separator, ',' splits the values, and "-0.5" is
                        // named exactly as typed.
                        t.PeriodList = "0.1,-0.5,2";
                    },
                    "Period \"-0.5\" of the list must be greater than zero! ",
                    SettingsField::PeriodList},
        FailureCase{"ListInfinityIsNotANumber",
                    [](SettingsTexts& t) {
                        t.GridKind = PeriodGridKind::List;
                        // 1E999 is beyond the double range, and it is refused as not a valid
                        // number.
                        t.PeriodList = "1E999";
                    },
                    "\"1E999\" is not a valid floating number!", SettingsField::PeriodList},
        FailureCase{"ListRepeatedValueNamedAsTypedSecond",
                    [](SettingsTexts& t) {
                        t.GridKind = PeriodGridKind::List;
                        // "0.50" reads as the same value as "0.5". The later occurrence is named,
                        // as typed.
                        t.PeriodList = "0.5\n1\n0.50";
                    },
                    "Period \"0.50\" is listed more than once! ", SettingsField::PeriodList},
        FailureCase{"ListBeyondLimit",
                    [](SettingsTexts& t) {
                        t.GridKind = PeriodGridKind::List;
                        // 100000 periods plus period 0 make 100001, one over the limit. A list may
                        // hold at most 99999 values.
                        t.PeriodList.clear();
                        for (int i = 1; i <= 100000; ++i) {
                            t.PeriodList += std::to_string(i) + "\n";
                        }
                    },
                    listTooLong, SettingsField::PeriodList},
        FailureCase{"DtOverTNotANumber", [](SettingsTexts& t) { t.MaxDtOverT = "1/50"; },
                    "\"1/50\" is not a valid floating number!", SettingsField::MaxDtOverT},
        FailureCase{"DtOverTZeroForPiecewiseExact", [](SettingsTexts& t) { t.MaxDtOverT = "0"; },
                    dtOverTZero, SettingsField::MaxDtOverT},
        FailureCase{"DtOverTZeroForNewmark",
                    [](SettingsTexts& t) {
                        // MaxDtOverT is checked before beta, so the "?" in beta is never reached.
                        t.Method = SolverMethod::Newmark;
                        t.MaxDtOverT = "-0.5";
                        t.Beta = "?";
                    },
                    dtOverTZero, SettingsField::MaxDtOverT},
        FailureCase{"BetaNotANumberForNewmark",
                    [](SettingsTexts& t) {
                        t.Method = SolverMethod::Newmark;
                        // Beta is checked before gamma.
                        t.Beta = "1/4";
                        t.Gamma = "?";
                    },
                    "\"1/4\" is not a valid floating number!", SettingsField::Beta},
        FailureCase{"GammaNotANumberForNewmark",
                    [](SettingsTexts& t) {
                        t.Method = SolverMethod::Newmark;
                        // Gamma is checked before gravity.
                        t.Gamma = "half";
                        t.Gravity = "0";
                    },
                    "\"half\" is not a valid floating number!", SettingsField::Gamma},
        FailureCase{"GravityNotANumber", [](SettingsTexts& t) { t.Gravity = "9.8m"; },
                    "\"9.8m\" is not a valid floating number!", SettingsField::Gravity},
        // With the piecewise exact method the Newmark fields are never read.
        FailureCase{"GravityZeroPastUnreadNewmarkFields",
                    [](SettingsTexts& t) {
                        // Method stays piecewise exact from the defaults, so both "?" texts are
                        // skipped and gravity is the first failure.
                        t.Beta = "?";
                        t.Gamma = "?";
                        t.Gravity = "0";
                    },
                    gravityZero, SettingsField::Gravity},
        FailureCase{"GravityNegative", [](SettingsTexts& t) { t.Gravity = "-980"; }, gravityZero,
                    SettingsField::Gravity}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

// Default texts read with '.' give back every default, and method 0 is the piecewise exact method.
TEST(UpdateAnalysisSettings, DefaultTextsGiveTheDefaults) {
    const auto result = UpdateAnalysisSettings(AnalysisSettings{}, DefaultSettingsTexts());
    ASSERT_TRUE(std::holds_alternative<AnalysisSettings>(result));
    const AnalysisSettings& s = std::get<AnalysisSettings>(result);
    const AnalysisSettings defaults;
    EXPECT_EQ(s.Gravity, defaults.Gravity);
    EXPECT_EQ(s.MinPeriod, defaults.MinPeriod);
    EXPECT_EQ(s.MaxPeriod, defaults.MaxPeriod);
    EXPECT_EQ(s.PeriodStep, defaults.PeriodStep);
    EXPECT_EQ(s.Method, 0);
    EXPECT_EQ(s.MaxDtOverT, defaults.MaxDtOverT);
    EXPECT_EQ(s.NewmarkBeta, 0.25);
    EXPECT_EQ(s.NewmarkGamma, 0.5);
}

// Only a step larger than max − min is refused. Here 5 equals 6 − 1.
TEST(UpdateAnalysisSettings, StepEqualToRangeIsAccepted) {
    SettingsTexts texts = DefaultSettingsTexts();
    texts.MinPeriod = "1";
    texts.MaxPeriod = "6";
    texts.PeriodStep = "5";
    const auto result = UpdateAnalysisSettings(Current(), texts);
    ASSERT_TRUE(std::holds_alternative<AnalysisSettings>(result));
    EXPECT_EQ(std::get<AnalysisSettings>(result).PeriodStep, 5.0);
}

// Builds the grid the accepted settings describe and counts exactly 100000 periods, the largest
// count accepted.
TEST(UpdateAnalysisSettings, GridOfExactlyTheLimitIsAccepted) {
    SettingsTexts texts = DefaultSettingsTexts();
    texts.MinPeriod = "1";
    texts.MaxPeriod = "99999.5";
    texts.PeriodStep = "1";
    const auto result = UpdateAnalysisSettings(Current(), texts);
    ASSERT_TRUE(std::holds_alternative<AnalysisSettings>(result));
    const AnalysisSettings& s = std::get<AnalysisSettings>(result);
    DOUBLEVECTOR periods, frequencies;
    BuildPeriodGrid(periods, frequencies, s.MinPeriod, s.MaxPeriod, s.PeriodStep);
    EXPECT_EQ(periods.size(), 100000u);
}

// With the piecewise exact method, an unreadable beta and an empty gamma are ignored, and the
// stored 0.3 and 0.6 stay.
TEST(UpdateAnalysisSettings, PiecewiseExactKeepsStoredBetaAndGamma) {
    SettingsTexts texts = DefaultSettingsTexts();
    texts.Beta = "not read";
    texts.Gamma = "";
    texts.MinPeriod = "0.05";
    const auto result = UpdateAnalysisSettings(Current(), texts);
    ASSERT_TRUE(std::holds_alternative<AnalysisSettings>(result));
    const AnalysisSettings& s = std::get<AnalysisSettings>(result);
    EXPECT_EQ(s.MinPeriod, 0.05);
    EXPECT_EQ(s.NewmarkBeta, 0.3);
    EXPECT_EQ(s.NewmarkGamma, 0.6);
    EXPECT_EQ(s.Method, 0);
}

// Beta and gamma are read as numbers but have no range check.
TEST(UpdateAnalysisSettings, NewmarkTakesAnyBetaAndGammaIncludingZeroAndNegative) {
    SettingsTexts texts = DefaultSettingsTexts();
    texts.Method = SolverMethod::Newmark;
    texts.Beta = "0";
    texts.Gamma = "-0.5";
    const auto result = UpdateAnalysisSettings(Current(), texts);
    ASSERT_TRUE(std::holds_alternative<AnalysisSettings>(result));
    const AnalysisSettings& s = std::get<AnalysisSettings>(result);
    EXPECT_EQ(s.Method, 1);
    EXPECT_EQ(s.NewmarkBeta, 0.0);
    EXPECT_EQ(s.NewmarkGamma, -0.5);
}

// The third argument is the user's decimal separator, and with ',' every field is read in that
// form.
TEST(UpdateAnalysisSettings, ReadsTheRegionalDecimalSeparator) {
    SettingsTexts texts = DefaultSettingsTexts();
    texts.MinPeriod = "0,05";
    texts.MaxPeriod = "4,5";
    texts.PeriodStep = "0,05";
    texts.MaxDtOverT = "0,01";
    texts.Gravity = "981,5";
    const auto result = UpdateAnalysisSettings(Current(), texts, ',');
    ASSERT_TRUE(std::holds_alternative<AnalysisSettings>(result));
    const AnalysisSettings& s = std::get<AnalysisSettings>(result);
    EXPECT_EQ(s.MinPeriod, 0.05);
    EXPECT_EQ(s.MaxPeriod, 4.5);
    EXPECT_EQ(s.MaxDtOverT, 0.01);
    EXPECT_EQ(s.Gravity, 981.5);
}

// '.' is read besides the user's separator: in a ',' locale the texts "Program
// Defaults" writes ("0.02", ...) pass, and so do fields mixing both; with '.'
// as the user's separator a ',' stays refused.
TEST(UpdateAnalysisSettings, ReadsThePointBesidesTheRegionalSeparator) {
    // The default texts are written with '.' and still pass under ','.
    const auto defaults = UpdateAnalysisSettings(Current(), DefaultSettingsTexts(), ',');
    ASSERT_TRUE(std::holds_alternative<AnalysisSettings>(defaults));
    const AnalysisSettings& d = std::get<AnalysisSettings>(defaults);
    EXPECT_EQ(d.MinPeriod, 0.02);
    EXPECT_EQ(d.PeriodStep, 0.02);
    EXPECT_EQ(d.MaxDtOverT, 0.02);

    SettingsTexts mixed = DefaultSettingsTexts();
    mixed.Method = SolverMethod::Newmark;
    mixed.MinPeriod = "0,05";
    mixed.MaxPeriod = "4.5";
    mixed.Beta = "0,2";
    mixed.Gamma = "0.55";
    mixed.Gravity = "981.456";
    // Within one update, fields written with ',' and fields written with '.' are both read.
    const auto result = UpdateAnalysisSettings(Current(), mixed, ',');
    ASSERT_TRUE(std::holds_alternative<AnalysisSettings>(result));
    const AnalysisSettings& s = std::get<AnalysisSettings>(result);
    EXPECT_EQ(s.MinPeriod, 0.05);
    EXPECT_EQ(s.MaxPeriod, 4.5);
    EXPECT_EQ(s.NewmarkBeta, 0.2);
    EXPECT_EQ(s.NewmarkGamma, 0.55);
    EXPECT_EQ(s.Gravity, 981.456);

    SettingsTexts comma = DefaultSettingsTexts();
    comma.MaxDtOverT = "0,02";
    // The reverse does not hold: with '.' as the separator, ',' is not read as a decimal point.
    const auto refused = UpdateAnalysisSettings(Current(), comma, '.');
    ASSERT_TRUE(std::holds_alternative<SettingsFailure>(refused));
    EXPECT_EQ(std::get<SettingsFailure>(refused).Message,
              "\"0,02\" is not a valid floating number!");
    EXPECT_EQ(std::get<SettingsFailure>(refused).Field, SettingsField::MaxDtOverT);
}

// Only the three logarithmic texts are read. MinPeriod and PeriodList keep their current values
// even though their texts are nonsense.
TEST(UpdateAnalysisSettings, LogarithmicGridKeepsTheOtherGrids) {
    AnalysisSettings current = Current();
    current.PeriodList = {1, 2};
    SettingsTexts texts = DefaultSettingsTexts();
    texts.GridKind = PeriodGridKind::Logarithmic;
    texts.MinPeriod = "not read";
    texts.PeriodList = "not read either";
    texts.FirstPeriod = "0.05";
    texts.LastPeriod = "4";
    // "2E1" reads as 20.0, which is whole, so it is accepted as 20 points.
    texts.PointsPerDecade = "2E1"; // a whole number however it is written
    const auto result = UpdateAnalysisSettings(current, texts);
    ASSERT_TRUE(std::holds_alternative<AnalysisSettings>(result));
    const AnalysisSettings& s = std::get<AnalysisSettings>(result);
    EXPECT_EQ(s.GridKind, PeriodGridKind::Logarithmic);
    EXPECT_EQ(s.FirstPeriod, 0.05);
    EXPECT_EQ(s.LastPeriod, 4.0);
    EXPECT_EQ(s.PointsPerDecade, 20);
    EXPECT_EQ(s.MinPeriod, current.MinPeriod);
    EXPECT_EQ(s.PeriodList, current.PeriodList);
}

// A list in any order, periods separated by blanks, line ends, ';' and, unless
// it is the decimal separator, ','.
TEST(UpdateAnalysisSettings, ListIsSortedWithEverySeparator) {
    SettingsTexts texts = DefaultSettingsTexts();
    texts.GridKind = PeriodGridKind::List;
    texts.MinPeriod = "not read";
    // The tokens 2, 0.1, 0.5, 1E-2 and 3 are split on CRLF, ", ", ";", tabs and a trailing ",\n",
    // then sorted ascending.
    texts.PeriodList = "2\r\n0.1, 0.5;1E-2\t\t3,\n";
    auto result = UpdateAnalysisSettings(Current(), texts);
    ASSERT_TRUE(std::holds_alternative<AnalysisSettings>(result));
    EXPECT_EQ(std::get<AnalysisSettings>(result).GridKind, PeriodGridKind::List);
    EXPECT_EQ(std::get<AnalysisSettings>(result).PeriodList,
              (std::vector<double>{0.01, 0.1, 0.5, 2, 3}));

    // With ',' as the decimal separator, ',' only marks decimals, so the periods are split on
    // blanks, line ends and ';'.
    texts.PeriodList = "0,5 1.5\n0,25;2";
    result = UpdateAnalysisSettings(Current(), texts, ',');
    ASSERT_TRUE(std::holds_alternative<AnalysisSettings>(result));
    EXPECT_EQ(std::get<AnalysisSettings>(result).PeriodList,
              (std::vector<double>{0.25, 0.5, 1.5, 2}));

    // 99999 periods and period 0 make the longest grid allowed.
    texts.PeriodList.clear();
    // 99999 values given in descending order come back sorted from 1 to 99999. Period 0 makes
    // 100000, exactly the limit.
    for (int i = 99999; i >= 1; --i) {
        texts.PeriodList += std::to_string(i) + " ";
    }
    result = UpdateAnalysisSettings(Current(), texts);
    ASSERT_TRUE(std::holds_alternative<AnalysisSettings>(result));
    const std::vector<double>& list = std::get<AnalysisSettings>(result).PeriodList;
    ASSERT_EQ(list.size(), 99999u);
    EXPECT_EQ(list.front(), 1.0);
    EXPECT_EQ(list.back(), 99999.0);
}

// What the dialog shows of a list reads back as the same periods, bit for bit:
// 15 digits where they suffice, 17 where periods differ only beyond them.
TEST(SettingsTexts, AListShownReadsBackAsTheSamePeriods) {
    EXPECT_EQ(PeriodListText({0.01, 0.25, 3}), "0.01\n0.25\n3\n");
    EXPECT_EQ(PeriodListText({0.5, 1.5}, ','), "0,5\n1,5\n");
    // The values differ only in their last bits: 1, the next two doubles above it, then 8.5e20 and
    // its upper neighbour. Rounded to 15 digits each pair would print alike, so 17 digits are
    // needed for them.
    const std::vector<double> alike = {1.0, std::nextafter(1.0, 2.0),
                                       std::nextafter(std::nextafter(1.0, 2.0), 2.0), 8.5e20,
                                       std::nextafter(8.5e20, 1e21)};
    for (const char separator : {'.', ','}) {
        const auto read = ParsePeriodList(PeriodListText(alike, separator), separator);
        // On failure ParsePeriodList holds a std::string message, which is streamed into the
        // assertion.
        ASSERT_TRUE(std::holds_alternative<std::vector<double>>(read))
            << std::get<std::string>(read);
        EXPECT_EQ(std::get<std::vector<double>>(read), alike);
    }
}

// The program default texts, and the stored defaults shown as text, must agree field by field.
TEST(SettingsTexts, DefaultsAreTheProgramDefaultsAsText) {
    const SettingsTexts texts = DefaultSettingsTexts();
    EXPECT_EQ(texts.MinPeriod, "0.02");
    EXPECT_EQ(texts.MaxPeriod, "6");
    EXPECT_EQ(texts.PeriodStep, "0.02");
    EXPECT_EQ(texts.MaxDtOverT, "0.02");
    EXPECT_EQ(texts.Beta, "0.25");
    EXPECT_EQ(texts.Gamma, "0.5");
    EXPECT_EQ(texts.Gravity, "980");
    EXPECT_EQ(texts.Method, SolverMethod::PiecewiseExact);

    const SettingsTexts shown = SettingsToTexts(AnalysisSettings{});
    EXPECT_EQ(shown.MinPeriod, texts.MinPeriod);
    EXPECT_EQ(shown.MaxPeriod, texts.MaxPeriod);
    EXPECT_EQ(shown.PeriodStep, texts.PeriodStep);
    EXPECT_EQ(shown.MaxDtOverT, texts.MaxDtOverT);
    EXPECT_EQ(shown.Beta, texts.Beta);
    EXPECT_EQ(shown.Gamma, texts.Gamma);
    EXPECT_EQ(shown.Gravity, texts.Gravity);
    EXPECT_EQ(shown.Method, texts.Method);

    EXPECT_EQ(texts.GridKind, PeriodGridKind::Linear);
    EXPECT_EQ(texts.FirstPeriod, "0.01");
    EXPECT_EQ(texts.LastPeriod, "10");
    EXPECT_EQ(texts.PointsPerDecade, "10");
    EXPECT_EQ(texts.PeriodList, "");
    EXPECT_EQ(shown.GridKind, texts.GridKind);
    EXPECT_EQ(shown.FirstPeriod, texts.FirstPeriod);
    EXPECT_EQ(shown.LastPeriod, texts.LastPeriod);
    EXPECT_EQ(shown.PointsPerDecade, texts.PointsPerDecade);
    EXPECT_EQ(shown.PeriodList, texts.PeriodList);
}

TEST(SettingsTexts, ShownSettingsReadBackUnchanged) {
    AnalysisSettings s;
    s.Gravity = 981.456;
    s.MinPeriod = 0.015;
    s.MaxPeriod = 10;
    s.PeriodStep = 0.005;
    s.Method = 1;
    s.MaxDtOverT = 0.001;
    s.NewmarkBeta = 1.0 / 6;
    s.NewmarkGamma = 0.5;
    // Shown with ',' as the separator, so 981.456 appears as "981,456".
    const SettingsTexts texts = SettingsToTexts(s, ',');
    EXPECT_EQ(texts.Gravity, "981,456");
    EXPECT_EQ(texts.Method, SolverMethod::Newmark);
    // Reading the shown texts back with ',' restores gravity and step exactly, and method 1 comes
    // back from SolverMethod::Newmark.
    const auto result = UpdateAnalysisSettings(AnalysisSettings{}, texts, ',');
    ASSERT_TRUE(std::holds_alternative<AnalysisSettings>(result));
    const AnalysisSettings& back = std::get<AnalysisSettings>(result);
    EXPECT_EQ(back.Gravity, s.Gravity);
    EXPECT_EQ(back.PeriodStep, s.PeriodStep);
    EXPECT_EQ(back.Method, 1);
    // 15 digits: 1/6 comes back as 0.166666666666667.
    EXPECT_EQ(back.NewmarkBeta, 0.166666666666667);
}

// A stored list is shown one period per line using ',' and reads back to the same vector.
TEST(SettingsTexts, ShownGridsReadBackUnchanged) {
    AnalysisSettings s;
    s.GridKind = PeriodGridKind::List;
    s.FirstPeriod = 0.025;
    s.LastPeriod = 7.5;
    s.PointsPerDecade = 12;
    s.PeriodList = {0.05, 0.125, 1.5, 4};
    const SettingsTexts texts = SettingsToTexts(s, ',');
    EXPECT_EQ(texts.GridKind, PeriodGridKind::List);
    EXPECT_EQ(texts.PeriodList, "0,05\n0,125\n1,5\n4\n");
    EXPECT_EQ(texts.PointsPerDecade, "12");
    auto result = UpdateAnalysisSettings(AnalysisSettings{}, texts, ',');
    ASSERT_TRUE(std::holds_alternative<AnalysisSettings>(result));
    EXPECT_EQ(std::get<AnalysisSettings>(result).PeriodList, s.PeriodList);

    SettingsTexts logarithmic = texts;
    // The same texts with only GridKind switched to logarithmic read back the stored first period,
    // last period and points per decade, so all three grids are shown at once.
    logarithmic.GridKind = PeriodGridKind::Logarithmic;
    result = UpdateAnalysisSettings(AnalysisSettings{}, logarithmic, ',');
    ASSERT_TRUE(std::holds_alternative<AnalysisSettings>(result));
    const AnalysisSettings& back = std::get<AnalysisSettings>(result);
    EXPECT_EQ(back.FirstPeriod, s.FirstPeriod);
    EXPECT_EQ(back.LastPeriod, s.LastPeriod);
    EXPECT_EQ(back.PointsPerDecade, s.PointsPerDecade);
}

} // namespace
