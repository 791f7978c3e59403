#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

enum class SolverMethod : std::int32_t { PiecewiseExact = 0, Newmark = 1 };

// How the periods of the spectra are chosen: from Min. Period by Period Step
// (the program's grid), by a fixed number of points per decade, or listed.
enum class PeriodGridKind : std::int32_t { Linear = 0, Logarithmic = 1, List = 2 };

// The longest period grid (period 0 included) an analysis is allowed to build.
// Beyond it one analysis would take minutes and the tables would hold more rows
// than anybody reads.
constexpr std::size_t MaxPeriodCount = 100000;

// The most points per decade of a logarithmic grid.
constexpr std::int32_t MaxPointsPerDecade = 1000;

// The numbers that govern every spectrum computation. Defaults are the program
// defaults; invariants after a successful update: MinPeriod > 0,
// MaxPeriod > MinPeriod, 0 < PeriodStep <= MaxPeriod - MinPeriod,
// MaxDtOverT > 0, Gravity > 0; FirstPeriod > 0, LastPeriod > FirstPeriod,
// 1 <= PointsPerDecade <= MaxPointsPerDecade; PeriodList strictly ascending
// and positive; the grid of the kind chosen at most MaxPeriodCount periods.
// Only the grid of GridKind is in force; the others keep their last values.
struct AnalysisSettings {
    double Gravity = 980;     // cm/s²
    double MinPeriod = 0.02;  // s
    double MaxPeriod = 6;     // s
    double PeriodStep = 0.02; // s
    std::int32_t Method = 0;  // a SolverMethod
    double MaxDtOverT = 0.02; // largest sub-step / oscillator period
    double NewmarkBeta = 0.25;
    double NewmarkGamma = 0.5;
    PeriodGridKind GridKind = PeriodGridKind::Linear;
    double FirstPeriod = 0.01;         // s, logarithmic grid
    double LastPeriod = 10;            // s, logarithmic grid
    std::int32_t PointsPerDecade = 10; // logarithmic grid
    std::vector<double> PeriodList;    // s, list grid
};

// The fields of the "Analysis Settings" dialog, in the order of the form.
enum class SettingsField {
    MinPeriod,
    MaxPeriod,
    PeriodStep,
    FirstPeriod,
    LastPeriod,
    PointsPerDecade,
    PeriodList,
    MaxDtOverT,
    Beta,
    Gamma,
    Gravity
};

// The texts of the dialog, its grid choice and its method choice. PeriodList
// holds the periods separated by blanks, line ends or ';', and by ',' as well
// unless ',' is the decimal separator.
struct SettingsTexts {
    PeriodGridKind GridKind = PeriodGridKind::Linear;
    std::string MinPeriod;
    std::string MaxPeriod;
    std::string PeriodStep;
    std::string FirstPeriod;
    std::string LastPeriod;
    std::string PointsPerDecade;
    std::string PeriodList;
    std::string MaxDtOverT;
    std::string Beta;
    std::string Gamma;
    std::string Gravity;
    SolverMethod Method = SolverMethod::PiecewiseExact;
};

// The first failed check of an update: the message shown and the field that
// receives the focus.
struct SettingsFailure {
    std::string Message;
    SettingsField Field;
};

// The texts that "Program Defaults" writes into the dialog.
SettingsTexts DefaultSettingsTexts();

// The texts that show `settings` in the dialog (general form, 15 digits; the
// list one period a line).
SettingsTexts SettingsToTexts(const AnalysisSettings& settings, char decimalSeparator = '.');

// The periods of a list (s) in ascending order, or the message of the first
// text that is not one: not a number, not greater than zero, or listed twice;
// an empty list and one of more than MaxPeriodCount - 1 periods are refused.
// Separators as in SettingsTexts::PeriodList.
std::variant<std::vector<double>, std::string> ParsePeriodList(std::string_view text,
                                                               char decimalSeparator = '.');

// One period a line, as SettingsToTexts shows a list: 15 significant digits,
// 17 where those would not read back as the same period.
std::string PeriodListText(const std::vector<double>& periods, char decimalSeparator = '.');

// "Update": checks the texts in the dialog's fixed order and returns either the
// complete new settings or the first failure. Only the fields of the chosen
// grid are read, the other grids' current values are kept. Beta and Gamma are
// read only for Newmark; with the piecewise exact method the current ones are
// kept.
std::variant<AnalysisSettings, SettingsFailure>
UpdateAnalysisSettings(const AnalysisSettings& current, const SettingsTexts& texts,
                       char decimalSeparator = '.');
