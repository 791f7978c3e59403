/*
 * Turns the texts of the Analysis Settings dialog into a validated AnalysisSettings, and stored
 * settings back into texts. UpdateAnalysisSettings works on a copy of the current settings. It
 * reads only the fields of the chosen period grid, then Maximum dt/T, then Beta and Gamma with
 * Newmark's method only, then gravity. The first bad field stops it with a SettingsFailure naming
 * that field, so the copy is returned only when all fields pass. ParsePeriodList splits and checks
 * a typed list. PeriodListText and SettingsToTexts format values with the user's decimal separator
 * so that they parse back, and DefaultSettingsTexts gives the program's defaults as texts.
 */
#include "spectra/AnalysisSettings.h"

#include "spectra/DampingAndPeriods.h"
#include "text/NumberText.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <utility>

namespace {

// Read sets failure but never clears it, so a caller must return that failure right after a failed
// Read; every caller here does.
struct FieldReader {
    char decimalSeparator;
    std::optional<SettingsFailure> failure;

    // Converts one field's text; on failure records the not-a-number message.
    std::optional<double> Read(const std::string& text, SettingsField field) {
        std::optional<double> value = ParseUserNumber(text, decimalSeparator);
        if (!value) {
            failure = SettingsFailure{NotAValidFloatingNumber(text), field};
        }
        return value;
    }
};

// Wraps a fixed message and the field to focus.
SettingsFailure Fail(const char* message, SettingsField field) {
    return SettingsFailure{message, field};
}

// Min. Period, Max. Period and Period Step: the program's grid. A step too
// small to advance the sum at all would never end, hence the count.
std::optional<SettingsFailure> ReadLinearGrid(FieldReader& reader, const SettingsTexts& texts,
                                              AnalysisSettings& updated) {
    // Checks run in field order and stop at the first refusal, so the failure always names the
    // first wrong field of the page. updated is written only after all three values pass.
    const std::optional<double> minPeriod = reader.Read(texts.MinPeriod, SettingsField::MinPeriod);
    if (!minPeriod) {
        return reader.failure;
    }
    if (*minPeriod <= 0) {
        return Fail("Min. Period must be greater than zero! ", SettingsField::MinPeriod);
    }

    const std::optional<double> maxPeriod = reader.Read(texts.MaxPeriod, SettingsField::MaxPeriod);
    if (!maxPeriod) {
        return reader.failure;
    }
    if (*maxPeriod <= 0) {
        return Fail("Max. Period must be greater than zero! ", SettingsField::MaxPeriod);
    }
    if (*maxPeriod <= *minPeriod) {
        return Fail("Max. Period must be greater than Min. Period! ", SettingsField::MaxPeriod);
    }

    const std::optional<double> step = reader.Read(texts.PeriodStep, SettingsField::PeriodStep);
    if (!step) {
        return reader.failure;
    }
    if (*step <= 0) {
        return Fail("Period Step must be greater than zero! ", SettingsField::PeriodStep);
    }
    // Example: Min 0.5 and Max 1 refuse a step of 0.6, since 0.6 > 0.5; a step of exactly 0.5
    // passes.
    if (*step > *maxPeriod - *minPeriod) {
        return Fail("periodstep must be less than [Max. Period - Min. Period] ! ",
                    SettingsField::PeriodStep);
    }
    // The grid is counted by the same repeated addition that builds it, so the
    // cap agrees with the grid exactly; counting stops at the cap, so this costs
    // at most MaxPeriodCount additions.
    if (PeriodGridSize(*minPeriod, *maxPeriod, *step, MaxPeriodCount) > MaxPeriodCount) {
        return Fail("Period Step is too small: the period grid would hold more than 100000 "
                    "periods! ",
                    SettingsField::PeriodStep);
    }
    updated.MinPeriod = *minPeriod;
    updated.MaxPeriod = *maxPeriod;
    updated.PeriodStep = *step;
    return std::nullopt;
}

// A whole number of points per decade, 1 to MaxPointsPerDecade, typed as any
// number with no fraction ("10", "10.0", "1E1").
std::optional<std::int32_t> ReadPointsPerDecade(const std::string& text, char decimalSeparator) {
    // The !(…) form also refuses NaN, whose comparisons are false. "1E1" gives 10.0 and passes,
    // "10.5" fails the floor test, and "0" fails the range. The cast is exact because the value is
    // whole and within range.
    const std::optional<double> value = ParseUserNumber(text, decimalSeparator);
    if (!value || !(*value >= 1 && *value <= MaxPointsPerDecade) || std::floor(*value) != *value) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(*value);
}

// First Period, Last Period and Points per Decade: the logarithmic grid.
std::optional<SettingsFailure> ReadLogarithmicGrid(FieldReader& reader, const SettingsTexts& texts,
                                                   AnalysisSettings& updated) {
    // Mirrors the linear grid: the fields are checked in order and written only when all pass.
    const std::optional<double> first = reader.Read(texts.FirstPeriod, SettingsField::FirstPeriod);
    if (!first) {
        return reader.failure;
    }
    if (*first <= 0) {
        return Fail("First Period must be greater than zero! ", SettingsField::FirstPeriod);
    }

    const std::optional<double> last = reader.Read(texts.LastPeriod, SettingsField::LastPeriod);
    if (!last) {
        return reader.failure;
    }
    if (*last <= 0) {
        return Fail("Last Period must be greater than zero! ", SettingsField::LastPeriod);
    }
    if (*last <= *first) {
        return Fail("Last Period must be greater than First Period! ", SettingsField::LastPeriod);
    }

    const std::optional<std::int32_t> points =
        ReadPointsPerDecade(texts.PointsPerDecade, reader.decimalSeparator);
    if (!points) {
        return Fail("Points per Decade must be a whole number from 1 to 1000! ",
                    SettingsField::PointsPerDecade);
    }
    // The cap is passed to LogPeriodGridSize as its limit, as with the linear grid.
    if (LogPeriodGridSize(*first, *last, *points, MaxPeriodCount) > MaxPeriodCount) {
        return Fail("Points per Decade is too large: the period grid would hold more than 100000 "
                    "periods! ",
                    SettingsField::PointsPerDecade);
    }
    updated.FirstPeriod = *first;
    updated.LastPeriod = *last;
    updated.PointsPerDecade = *points;
    return std::nullopt;
}

// Whitespace and ';' always separate periods. ',' separates only when it is not the decimal
// separator: with ',' as separator "0,5;1" gives 0.5 and 1, and with '.' "0.5,1" gives the same
// two periods.
bool SeparatesPeriods(char c, char decimalSeparator) {
    switch (c) {
    case ' ':
    case '\t':
    case '\n':
    case '\r':
    case '\v':
    case '\f':
    case ';':
        return true;
    case ',':
        return decimalSeparator != ',';
    default:
        return false;
    }
}

std::string Quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

} // namespace

// Splits the text into words at separators and parses each word; !(> 0) also refuses NaN. The
// periods are then stable-sorted in ascending order. A stable sort keeps equal values in typed
// order, so for "2 1 2.0" the sorted pairs are (1,"1"), (2,"2"), (2,"2.0"), and the message names
// "2.0", the later one.
std::variant<std::vector<double>, std::string> ParsePeriodList(std::string_view text,
                                                               char decimalSeparator) {
    // Each period with its text, so that a repeated one is named as typed.
    std::vector<std::pair<double, std::string_view>> listed;
    std::size_t at = 0;
    while (at < text.size()) {
        if (SeparatesPeriods(text[at], decimalSeparator)) {
            ++at;
            continue;
        }
        std::size_t end = at;
        while (end < text.size() && !SeparatesPeriods(text[end], decimalSeparator)) {
            ++end;
        }
        const std::string_view word = text.substr(at, end - at);
        at = end;
        const std::optional<double> period = ParseUserNumber(word, decimalSeparator);
        if (!period) {
            return NotAValidFloatingNumber(word);
        }
        if (!(*period > 0)) {
            return "Period " + Quoted(word) + " of the list must be greater than zero! ";
        }
        // Period 0 comes before the list in the grid.
        if (listed.size() + 1 >= MaxPeriodCount) {
            return std::string("List of Periods is too long: the period grid would hold more "
                               "than 100000 periods! ");
        }
        listed.emplace_back(*period, word);
    }
    if (listed.empty()) {
        return std::string("List of Periods must hold at least one period! ");
    }
    std::stable_sort(listed.begin(), listed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<double> periods;
    periods.reserve(listed.size());
    for (std::size_t i = 0; i < listed.size(); ++i) {
        if (i > 0 && listed[i].first == listed[i - 1].first) {
            return "Period " + Quoted(listed[i].second) + " is listed more than once! ";
        }
        periods.push_back(listed[i].first);
    }
    return periods;
}

// One period per line, with a newline after the last as well.
std::string PeriodListText(const std::vector<double>& periods, char decimalSeparator) {
    std::string text;
    for (const double period : periods) {
        // Two periods that differ only beyond the 15th digit would otherwise
        // read as one period listed twice.
        text += FormatReadBack(period, decimalSeparator);
        text += '\n';
    }
    return text;
}

SettingsTexts DefaultSettingsTexts() {
    SettingsTexts texts;
    texts.GridKind = PeriodGridKind::Linear;
    texts.MinPeriod = "0.02";
    texts.MaxPeriod = "6";
    texts.PeriodStep = "0.02";
    texts.FirstPeriod = "0.01";
    texts.LastPeriod = "10";
    texts.PointsPerDecade = "10";
    texts.PeriodList = "";
    texts.MaxDtOverT = "0.02";
    texts.Beta = "0.25";
    texts.Gamma = "0.5";
    texts.Gravity = "980";
    texts.Method = SolverMethod::PiecewiseExact;
    return texts;
}

// Fills the fields of all three grids whatever GridKind is. Any nonzero Method reads as Newmark.
// Points per decade is an integer, so it needs no decimal separator.
SettingsTexts SettingsToTexts(const AnalysisSettings& settings, char decimalSeparator) {
    SettingsTexts texts;
    texts.MinPeriod = FormatGeneral(settings.MinPeriod, decimalSeparator);
    texts.MaxPeriod = FormatGeneral(settings.MaxPeriod, decimalSeparator);
    texts.PeriodStep = FormatGeneral(settings.PeriodStep, decimalSeparator);
    texts.GridKind = settings.GridKind;
    texts.FirstPeriod = FormatGeneral(settings.FirstPeriod, decimalSeparator);
    texts.LastPeriod = FormatGeneral(settings.LastPeriod, decimalSeparator);
    texts.PointsPerDecade = std::to_string(settings.PointsPerDecade);
    texts.PeriodList = PeriodListText(settings.PeriodList, decimalSeparator);
    texts.MaxDtOverT = FormatGeneral(settings.MaxDtOverT, decimalSeparator);
    texts.Beta = FormatGeneral(settings.NewmarkBeta, decimalSeparator);
    texts.Gamma = FormatGeneral(settings.NewmarkGamma, decimalSeparator);
    texts.Gravity = FormatGeneral(settings.Gravity, decimalSeparator);
    texts.Method = settings.Method != 0 ? SolverMethod::Newmark : SolverMethod::PiecewiseExact;
    return texts;
}

// The variant holds the new settings when every read field passed, or else the first failure.
std::variant<AnalysisSettings, SettingsFailure>
UpdateAnalysisSettings(const AnalysisSettings& current, const SettingsTexts& texts,
                       char decimalSeparator) {
    FieldReader reader{decimalSeparator, std::nullopt};
    AnalysisSettings updated = current;

    updated.GridKind = texts.GridKind;
    switch (texts.GridKind) {
    case PeriodGridKind::Linear:
        // The grids not chosen keep their values from current.
        if (std::optional<SettingsFailure> failure = ReadLinearGrid(reader, texts, updated)) {
            return *failure;
        }
        break;
    case PeriodGridKind::Logarithmic:
        if (std::optional<SettingsFailure> failure = ReadLogarithmicGrid(reader, texts, updated)) {
            return *failure;
        }
        break;
    case PeriodGridKind::List: {
        auto list = ParsePeriodList(texts.PeriodList, decimalSeparator);
        if (const std::string* message = std::get_if<std::string>(&list)) {
            return SettingsFailure{*message, SettingsField::PeriodList};
        }
        updated.PeriodList = std::move(std::get<std::vector<double>>(list));
        break;
    }
    }

    const SolverMethod method = texts.Method;

    const std::optional<double> maxDtOverT =
        reader.Read(texts.MaxDtOverT, SettingsField::MaxDtOverT);
    if (!maxDtOverT) {
        return *reader.failure;
    }
    if (*maxDtOverT <= 0) {
        return Fail("Maximum dt/T  must be greater than zero! ", SettingsField::MaxDtOverT);
    }

    // Beta and Gamma stay as in current unless Newmark is chosen; when they are typed they are
    // checked only for being numbers.
    double beta = current.NewmarkBeta;
    double gamma = current.NewmarkGamma;
    if (method == SolverMethod::Newmark) {
        const std::optional<double> typedBeta = reader.Read(texts.Beta, SettingsField::Beta);
        if (!typedBeta) {
            return *reader.failure;
        }
        const std::optional<double> typedGamma = reader.Read(texts.Gamma, SettingsField::Gamma);
        if (!typedGamma) {
            return *reader.failure;
        }
        beta = *typedBeta;
        gamma = *typedGamma;
    }

    const std::optional<double> gravity = reader.Read(texts.Gravity, SettingsField::Gravity);
    if (!gravity) {
        return *reader.failure;
    }
    if (*gravity <= 0) {
        return Fail("Gravitational acceleration must be greater than zero! ",
                    SettingsField::Gravity);
    }

    // The method and the remaining fields are written together, only after gravity has passed.
    updated.Method = static_cast<std::int32_t>(method);
    updated.MaxDtOverT = *maxDtOverT;
    updated.Gravity = *gravity;
    updated.NewmarkBeta = beta;
    updated.NewmarkGamma = gamma;
    return updated;
}
