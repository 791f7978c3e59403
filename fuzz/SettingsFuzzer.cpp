// libFuzzer target: the texts of the "Analysis Settings" dialog and of the
// damping fields, their checks, and the period grid built from what passes.
//
// Input layout: a flags byte (1 Newmark, 2 decimal comma, 4 logarithmic grid,
// 8 list grid), a byte whose value modulo 10 is the number of damping fields
// read, then NUL-separated texts: Min. Period, Max. Period, Period Step,
// Maximum dt/T, beta, gamma, gravity, nine damping fields, then First Period,
// Last Period, Points per Decade and the list of periods (missing texts are
// empty).
//
// Besides the sanitizers, the target aborts when accepted settings break the
// invariants every analysis relies on (finite, 0 < MinPeriod < MaxPeriod,
// 0 < step <= MaxPeriod - MinPeriod, MaxDtOverT > 0, Gravity > 0, a grid of at
// most 100000 periods), when the grid in force (linear, logarithmic or listed)
// is not what its count says, not strictly ascending or does not start at 0
// and its first period, when the texts the dialog shows for accepted settings
// are refused again, when a list of periods read on its own breaks its
// promises, or when the damping fields break theirs.
#include "FuzzSupport.h"

#include "spectra/AnalysisSettings.h"
#include "spectra/DampingAndPeriods.h"
#include "spectra/SpectraAnalysis.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <variant>
#include <vector>

namespace {

using fuzz::Expect;
using fuzz::SameBits;

bool StrictlyAscending(const DOUBLEVECTOR& values) {
    return std::adjacent_find(values.begin(), values.end(),
                              [](double a, double b) { return !(a < b); }) == values.end();
}

void CheckGrid(const AnalysisSettings& s) {
    DOUBLEVECTOR periods;
    DOUBLEVECTOR frequencies;
    BuildPeriodGrid(periods, frequencies, s);
    Expect(periods.size() >= 2 && periods.size() <= MaxPeriodCount,
           "an accepted grid holds 2 to 100000 periods");
    Expect(periods[0] == 0 && StrictlyAscending(periods), "the grid is 0, then strictly ascending");
    Expect(frequencies.size() == periods.size() && SameBits(frequencies[0], frequencies[1]),
           "one frequency per period, entry 0 that of entry 1");
    for (std::size_t i = 1; i < periods.size(); ++i) {
        Expect(SameBits(frequencies[i], 1.0 / periods[i]), "a frequency is 1 / its period");
    }
    switch (s.GridKind) {
    case PeriodGridKind::Linear:
        Expect(periods.size() ==
                   PeriodGridSize(s.MinPeriod, s.MaxPeriod, s.PeriodStep, MaxPeriodCount),
               "the grid holds as many periods as its count says");
        Expect(SameBits(periods[1], s.MinPeriod), "the linear grid starts at Min. Period");
        Expect(periods.back() <= s.MaxPeriod &&
                   std::fabs(periods.back() - s.MaxPeriod) <= 0.1 * s.MaxPeriod,
               "the grid ends within 10 % of Max. Period");
        break;
    case PeriodGridKind::Logarithmic:
        Expect(periods.size() == LogPeriodGridSize(s.FirstPeriod, s.LastPeriod, s.PointsPerDecade,
                                                   MaxPeriodCount),
               "the logarithmic grid holds as many periods as its count says");
        Expect(SameBits(periods[1], s.FirstPeriod), "the logarithmic grid starts at First Period");
        Expect(periods.back() <= s.LastPeriod * (1 + 1e-9),
               "the logarithmic grid ends at Last Period at the latest");
        break;
    case PeriodGridKind::List:
        Expect(
            periods.size() == s.PeriodList.size() + 1 &&
                std::equal(s.PeriodList.begin(), s.PeriodList.end(), periods.begin() + 1, SameBits),
            "the list grid is 0 and the list");
        break;
    }
}

// A list of periods on its own, as a file of periods is read.
void CheckPeriodList(const std::string& text, char separator) {
    const auto parsed = ParsePeriodList(text, separator);
    if (const auto* message = std::get_if<std::string>(&parsed)) {
        Expect(!message->empty(), "a refused list says why");
        return;
    }
    const std::vector<double>& periods = std::get<std::vector<double>>(parsed);
    Expect(!periods.empty() && periods.size() < MaxPeriodCount, "an accepted list is not empty");
    Expect(periods.front() > 0 && std::isfinite(periods.back()) && StrictlyAscending(periods),
           "an accepted list is positive, finite and strictly ascending");
    // What the dialog shows of it reads back as the same periods.
    const auto again = ParsePeriodList(PeriodListText(periods, separator), separator);
    Expect(std::holds_alternative<std::vector<double>>(again) &&
               std::get<std::vector<double>>(again).size() == periods.size(),
           "the text shown for a list is accepted again");
}

void CheckSettings(const AnalysisSettings& current, const SettingsTexts& texts, char separator) {
    const auto updated = UpdateAnalysisSettings(current, texts, separator);
    if (const auto* failure = std::get_if<SettingsFailure>(&updated)) {
        Expect(!failure->Message.empty(), "a refused update says why");
        return;
    }
    const AnalysisSettings& s = std::get<AnalysisSettings>(updated);
    Expect(std::isfinite(s.MinPeriod) && std::isfinite(s.MaxPeriod) &&
               std::isfinite(s.PeriodStep) && std::isfinite(s.MaxDtOverT) &&
               std::isfinite(s.Gravity) && std::isfinite(s.NewmarkBeta) &&
               std::isfinite(s.NewmarkGamma),
           "accepted settings are finite");
    Expect(s.MinPeriod > 0 && s.MaxPeriod > s.MinPeriod && s.PeriodStep > 0 &&
               s.PeriodStep <= s.MaxPeriod - s.MinPeriod && s.MaxDtOverT > 0 && s.Gravity > 0,
           "accepted settings keep the invariants");
    Expect(s.Method == static_cast<std::int32_t>(texts.Method), "the method is the chosen one");
    if (texts.Method == SolverMethod::PiecewiseExact) {
        Expect(SameBits(s.NewmarkBeta, current.NewmarkBeta) &&
                   SameBits(s.NewmarkGamma, current.NewmarkGamma),
               "the piecewise exact method keeps beta and gamma");
    }
    CheckGrid(s);

    // What the dialog then shows is accepted again, as the same settings to
    // the 15 digits it shows.
    const SettingsTexts shown = SettingsToTexts(s, separator);
    const auto again = UpdateAnalysisSettings(s, shown, separator);
    Expect(std::holds_alternative<AnalysisSettings>(again),
           "the texts shown for accepted settings are accepted");
    const AnalysisSettings& t = std::get<AnalysisSettings>(again);
    for (const auto& [a, b] : {std::pair{s.MinPeriod, t.MinPeriod},
                               {s.MaxPeriod, t.MaxPeriod},
                               {s.PeriodStep, t.PeriodStep},
                               {s.MaxDtOverT, t.MaxDtOverT},
                               {s.Gravity, t.Gravity},
                               {s.NewmarkBeta, t.NewmarkBeta},
                               {s.NewmarkGamma, t.NewmarkGamma}}) {
        Expect(std::fabs(a - b) <= 1e-14 * std::fabs(a), "the shown texts hold the settings");
    }
    Expect(t.GridKind == s.GridKind && t.PointsPerDecade == s.PointsPerDecade &&
               t.PeriodList.size() == s.PeriodList.size() &&
               std::fabs(t.FirstPeriod - s.FirstPeriod) <= 1e-14 * s.FirstPeriod &&
               std::fabs(t.LastPeriod - s.LastPeriod) <= 1e-14 * s.LastPeriod,
           "the shown texts hold the grid");
}

void CheckDamping(const std::vector<std::string>& fields, int count, char separator,
                  const AnalysisSettings& settings) {
    DOUBLEVECTOR ratios{0.5}; // emptied by the read
    const std::optional<DampingFailure> failure =
        ReadDampingRatios(ratios, fields, count, separator);
    if (failure) {
        Expect(!failure->Message.empty() && failure->FieldIndex >= 0 && failure->FieldIndex < count,
               "a refused damping field says why and which");
        Expect(ratios.size() == static_cast<std::size_t>(failure->FieldIndex),
               "the ratios before the refused field remain");
        return;
    }
    Expect(ratios.size() == static_cast<std::size_t>(count), "one ratio per damping field read");
    for (std::size_t i = 0; i < ratios.size(); ++i) {
        Expect(std::isfinite(ratios[i]) && ratios[i] < 1, "a damping ratio is finite and below 1");
    }
    const bool refusable =
        std::any_of(ratios.begin(), ratios.end(), [](double r) { return r <= -1; }) ||
        (settings.Method == static_cast<std::int32_t>(SolverMethod::Newmark) &&
         settings.NewmarkBeta == 0);
    DOUBLEVECTOR sorted = ratios;
    SortAndDeduplicate(sorted);
    Expect(std::adjacent_find(sorted.begin(), sorted.end(),
                              [](double a, double b) { return !(a < b); }) == sorted.end(),
           "the sorted ratios are strictly ascending");
    for (const double ratio : ratios) {
        Expect(std::binary_search(sorted.begin(), sorted.end(), ratio),
               "sorting keeps every ratio");
    }
    Expect(CheckSpectraInputs(settings, sorted).has_value() == refusable,
           "the analysis refuses exactly ratios of -1 or less and beta 0");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::InputBytes input(data, size);
    const std::uint8_t flags = input.Byte();
    const int count = input.Byte() % 10;
    const char separator = (flags & 2) != 0 ? ',' : '.';
    SettingsTexts texts;
    texts.Method = (flags & 1) != 0 ? SolverMethod::Newmark : SolverMethod::PiecewiseExact;
    for (std::string* field : {&texts.MinPeriod, &texts.MaxPeriod, &texts.PeriodStep,
                               &texts.MaxDtOverT, &texts.Beta, &texts.Gamma, &texts.Gravity}) {
        *field = input.Text('\0');
    }
    std::vector<std::string> damping;
    while (!input.Empty() && damping.size() < 9) {
        damping.push_back(input.Text('\0'));
    }
    damping.resize(9);
    texts.GridKind = (flags & 8) != 0   ? PeriodGridKind::List
                     : (flags & 4) != 0 ? PeriodGridKind::Logarithmic
                                        : PeriodGridKind::Linear;
    for (std::string* field :
         {&texts.FirstPeriod, &texts.LastPeriod, &texts.PointsPerDecade, &texts.PeriodList}) {
        *field = input.Text('\0');
    }
    CheckPeriodList(texts.PeriodList, separator);

    const AnalysisSettings defaults;
    CheckSettings(defaults, texts, separator);
    AnalysisSettings settings = defaults;
    const auto updated = UpdateAnalysisSettings(defaults, texts, separator);
    if (const auto* accepted = std::get_if<AnalysisSettings>(&updated)) {
        settings = *accepted;
    }
    CheckDamping(damping, count, separator, settings);
    return 0;
}
