/*
 * Checks, evaluates, names, parses and fits target spectra given as a tabulated file, an ASCE 7
 * shape or a Eurocode 8 shape, held as one variant. Each public function dispatches with
 * std::visit over the three alternatives to a per-shape helper in the anonymous namespace.
 * Evaluation by TargetPsa assumes the target already passed CheckTargetSpectrum, which guards the
 * divisions and the corner-table lookup. ParseCodeTarget turns a command-line text into a checked
 * target, FitScaleFactor matches a record's PSA to a target by a log least-squares factor, and
 * SampleTargetSpectrum samples a target into PSA, SD and PSV curves for drawing.
 */
#include "spectra/TargetSpectrum.h"

#include "spectra/CircularFrequency.h"
#include "text/NumberText.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <iterator>

namespace {

// False for NaN (every comparison with NaN is false), zero, negatives and infinity.
bool Positive(double value) {
    return value > 0 && std::isfinite(value);
}

// Builds one visitor from several lambdas so std::visit can pick the overload by alternative type;
// the deduction guide lets the lambdas be listed without naming their types.
template <class... Ts> struct Overloaded : Ts... { using Ts::operator()...; };
template <class... Ts> Overloaded(Ts...) -> Overloaded<Ts...>;

std::optional<TargetRefusal> CheckTabulated(const TabulatedTarget& table, char decimalSeparator) {
    // Equal lengths and at least two points are checked first, since the loop below indexes both
    // vectors by the same i.
    if (table.Periods.size() != table.Psa.size() || table.Periods.size() < 2) {
        return TargetRefusal{
            std::string("A target spectrum read from a file needs at least two points!"),
            TargetParameter::Points};
    }
    for (std::size_t i = 0; i < table.Periods.size(); ++i) {
        if (!Positive(table.Periods[i]) || !Positive(table.Psa[i])) {
            return TargetRefusal{"Target point " +
                                     FormatGeneral(table.Periods[i], decimalSeparator) + " s, " +
                                     FormatGeneral(table.Psa[i], decimalSeparator) +
                                     " g: periods and PSA must be greater than zero!",
                                 TargetParameter::Points};
        }
        // Written as !(>) so that an equal period, not only a smaller one, is refused: the table
        // must be strictly ascending for the lower_bound search and the interpolation.
        if (i > 0 && !(table.Periods[i] > table.Periods[i - 1])) {
            return TargetRefusal{"Target period " +
                                     FormatGeneral(table.Periods[i], decimalSeparator) +
                                     " s must be greater than the one before it!",
                                 TargetParameter::Points};
        }
    }
    return std::nullopt;
}

std::optional<TargetRefusal> CheckAsce7(const Asce7Target& code, char decimalSeparator) {
    if (!Positive(code.Sds)) {
        return TargetRefusal{std::string("S_DS must be greater than zero!"), TargetParameter::Sds};
    }
    if (!Positive(code.Sd1)) {
        return TargetRefusal{std::string("S_D1 must be greater than zero!"), TargetParameter::Sd1};
    }
    if (!Positive(code.Tl)) {
        return TargetRefusal{std::string("T_L must be greater than zero!"), TargetParameter::Tl};
    }
    // Below T_S the shape would jump from S_D1 T_L / T² back up to S_DS.
    const double ts = code.Sd1 / code.Sds;
    // With S_DS = 1 and S_D1 = 0.6, T_S = 0.6 s, so T_L = 0.5 is refused and T_L = 0.6 accepted.
    if (code.Tl < ts) {
        return TargetRefusal{"T_L must not be shorter than T_S = S_D1 / S_DS (" +
                                 FormatGeneral(ts, decimalSeparator) + " s)!",
                             TargetParameter::Tl};
    }
    return std::nullopt;
}

std::optional<TargetRefusal> CheckEurocode8(const Eurocode8Target& code) {
    // Type is checked before the lookup so the ground message is only given for a valid type.
    if (code.Type != 1 && code.Type != 2) {
        return TargetRefusal{std::string("Spectrum type must be 1 or 2!"), TargetParameter::Type};
    }
    if (!Eurocode8Parameters(code.Type, code.Ground)) {
        return TargetRefusal{std::string("Ground type must be A, B, C, D or E!"),
                             TargetParameter::Ground};
    }
    if (!Positive(code.Ag)) {
        return TargetRefusal{std::string("a_g must be greater than zero!"), TargetParameter::Ag};
    }
    if (!Positive(code.Importance)) {
        return TargetRefusal{std::string("Importance factor must be greater than zero!"),
                             TargetParameter::Importance};
    }
    if (!Positive(code.Damping)) {
        return TargetRefusal{std::string("Damping must be greater than zero!"),
                             TargetParameter::Damping};
    }
    // The plateau, the spectrum's highest value, must be a number.
    const double plateau = code.Ag * code.Importance *
                           Eurocode8Parameters(code.Type, code.Ground)->S *
                           Eurocode8DampingCorrection(code.Damping) * 2.5;
    // Each factor is positive and finite, but their product can overflow to infinity for very
    // large a_g times importance.
    if (!std::isfinite(plateau)) {
        return TargetRefusal{std::string("a_g times the importance factor is too large!"),
                             TargetParameter::Ag};
    }
    return std::nullopt;
}

std::optional<double> TabulatedPsa(const TabulatedTarget& table, double period) {
    const std::vector<double>& t = table.Periods;
    // Written as !(within range) so a NaN period is also refused; outside the first and last
    // period the table gives nothing.
    if (t.empty() || !(period >= t.front() && period <= t.back())) {
        return std::nullopt;
    }
    // The first listed period not below `period`.
    const auto at = std::lower_bound(t.begin(), t.end(), period);
    const auto i = static_cast<std::size_t>(std::distance(t.begin(), at));
    // An exact hit returns the listed value; this also covers period == first period, where i is
    // 0, so every later branch has i >= 1 and t[i - 1] is valid.
    if (t[i] == period) {
        return table.Psa[i];
    }
    const double x0 = std::log(t[i - 1]);
    const double x1 = std::log(t[i]);
    const double y0 = std::log(table.Psa[i - 1]);
    const double y1 = std::log(table.Psa[i]);
    // Periods a few units in the last place apart can have the same
    // logarithm; their difference itself is exact, and log is linear there.
    const double fraction =
        x1 > x0 ? (std::log(period) - x0) / (x1 - x0) : (period - t[i - 1]) / (t[i] - t[i - 1]);
    // Interpolated on log–log axes: between (0.1 s, 1.0 g) and (1.0 s, 0.1 g), the period
    // sqrt(0.1) ≈ 0.316 s has fraction 0.5 and gives exp of the mean log PSA, ≈ 0.316 g.
    return std::exp(y0 + fraction * (y1 - y0));
}

double Asce7Psa(const Asce7Target& code, double period) {
    // Divides by S_DS, which CheckAsce7 keeps positive. With S_DS 1, S_D1 0.6, T_L 8: T_0 = 0.12,
    // T_S = 0.6; T = 0 gives 0.4, T = 1 gives 0.6, T = 10 gives 0.6 / 10 × 0.8 = 0.048.
    const double t0 = 0.2 * code.Sd1 / code.Sds;
    const double ts = code.Sd1 / code.Sds;
    if (period < t0) {
        return code.Sds * (0.4 + 0.6 * period / t0);
    }
    if (period <= ts) {
        return code.Sds;
    }
    if (period <= code.Tl) {
        return code.Sd1 / period;
    }
    // S_D1 T_L / T² as two ratios below 1 times S_D1: S_D1 T_L and T² can
    // overflow where the spectrum cannot.
    return code.Sd1 / period * (code.Tl / period);
}

double Eurocode8Psa(const Eurocode8Target& code, double period) {
    // Dereferenced without a test: the target must have passed CheckEurocode8. For type 1 ground B
    // (S 1.2, T_B 0.15, T_C 0.5, T_D 2) and a_g 0.3: T = 0 gives 0.36, up to 0.5 s 0.9, at 1 s
    // 0.45, at 4 s 0.9 × 0.5 × 2 / 16 ≈ 0.056.
    const Eurocode8Corners c = *Eurocode8Parameters(code.Type, code.Ground);
    const double ag = code.Ag * code.Importance; // g, design ground acceleration
    const double eta = Eurocode8DampingCorrection(code.Damping);
    const double plateau = ag * c.S * eta * 2.5;
    if (period <= c.TB) {
        // Rises linearly from a_g S at period 0 to the plateau a_g S η 2.5 at T_B.
        return ag * c.S * (1 + period / c.TB * (eta * 2.5 - 1));
    }
    if (period <= c.TC) {
        return plateau;
    }
    if (period <= c.TD) {
        return plateau * c.TC / period;
    }
    return plateau * c.TC * c.TD / (period * period);
}

// Every comma yields a part, so an empty text gives one empty part, "a,,b" three parts and a
// trailing comma an empty last part; empty parts go on to Numbers like any other.
std::vector<std::string_view> SplitAtCommas(std::string_view text) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        if (comma == std::string_view::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, comma - start));
        start = comma + 1;
    }
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) {
        return false;
    }
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        // Only the text is lowered, so the prefix must be passed in lower case.
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) {
            return false;
        }
    }
    return true;
}

// The numbers of a compact form, or the message for the first that is not one.
std::variant<std::vector<double>, std::string> Numbers(const std::vector<std::string_view>& parts) {
    std::vector<double> values;
    for (const std::string_view part : parts) {
        // Always '.' as decimal separator, since ',' already separates the numbers.
        const std::optional<double> value = ParseNumber(part, '.');
        if (!value) {
            return NotAValidFloatingNumber(part);
        }
        values.push_back(*value);
    }
    return values;
}

std::variant<TargetSpectrum, std::string> Checked(TargetSpectrum target, std::string_view text) {
    // Checked with the default '.' separator, matching the compact form; the refusal is prefixed
    // with the quoted input text.
    if (std::optional<TargetRefusal> refusal = CheckTargetSpectrum(target)) {
        return "\"" + std::string(text) + "\": " + refusal->Message;
    }
    return target;
}

std::variant<TargetSpectrum, std::string> ParseAsce7(std::string_view text,
                                                     std::string_view arguments) {
    const std::vector<std::string_view> parts = SplitAtCommas(arguments);
    if (parts.size() != 3) {
        return "\"" + std::string(text) + "\": asce7 takes three numbers: asce7:SDS,SD1,TL";
    }
    auto values = Numbers(parts);
    if (auto* message = std::get_if<std::string>(&values)) {
        return "\"" + std::string(text) + "\": " + *message;
    }
    const auto& v = std::get<std::vector<double>>(values);
    // The three numbers map in order to S_DS, S_D1 and T_L, the struct's member order.
    return Checked(Asce7Target{v[0], v[1], v[2]}, text);
}

std::variant<TargetSpectrum, std::string> ParseEurocode8(std::string_view text,
                                                         std::string_view arguments) {
    const std::vector<std::string_view> parts = SplitAtCommas(arguments);
    if (parts.size() < 3 || parts.size() > 5) {
        return "\"" + std::string(text) +
               "\": ec8 takes three to five values: ec8:TYPE,GROUND,AG[,IMPORTANCE[,DAMPING%]]";
    }
    Eurocode8Target code;
    // Type must be the exact text "1" or "2"; "1.0" or " 1" is refused.
    if (parts[0] == "1" || parts[0] == "2") {
        code.Type = parts[0] == "1" ? 1 : 2;
    } else {
        return "\"" + std::string(text) + "\": spectrum type must be 1 or 2!";
    }
    if (parts[1].size() != 1) {
        return "\"" + std::string(text) + "\": ground type must be A, B, C, D or E!";
    }
    // Upper-cased here, but the letter itself is only validated later by CheckEurocode8 through
    // Checked.
    code.Ground = static_cast<char>(std::toupper(static_cast<unsigned char>(parts[1][0])));
    auto values = Numbers(std::vector<std::string_view>(parts.begin() + 2, parts.end()));
    if (auto* message = std::get_if<std::string>(&values)) {
        return "\"" + std::string(text) + "\": " + *message;
    }
    const auto& v = std::get<std::vector<double>>(values);
    // v has at least one entry because parts has at least three; importance and damping keep the
    // struct defaults 1 and 5 % when left out.
    code.Ag = v[0];
    if (v.size() > 1) {
        code.Importance = v[1];
    }
    if (v.size() > 2) {
        code.Damping = v[2];
    }
    return Checked(code, text);
}

} // namespace

std::optional<Eurocode8Corners> Eurocode8Parameters(int type, char ground) {
    // Ground types A ... E, in that order.
    static constexpr std::array<Eurocode8Corners, 5> type1{{{1.0, 0.15, 0.4, 2.0},
                                                            {1.2, 0.15, 0.5, 2.0},
                                                            {1.15, 0.20, 0.6, 2.0},
                                                            {1.35, 0.20, 0.8, 2.0},
                                                            {1.4, 0.15, 0.5, 2.0}}};
    static constexpr std::array<Eurocode8Corners, 5> type2{{{1.0, 0.05, 0.25, 1.2},
                                                            {1.35, 0.05, 0.25, 1.2},
                                                            {1.5, 0.10, 0.25, 1.2},
                                                            {1.8, 0.10, 0.30, 1.2},
                                                            {1.6, 0.05, 0.25, 1.2}}};
    // Range test before indexing, so ground - 'A' is always 0 to 4.
    if ((type != 1 && type != 2) || ground < 'A' || ground > 'E') {
        return std::nullopt;
    }
    const auto index = static_cast<std::size_t>(ground - 'A');
    return type == 1 ? type1[index] : type2[index];
}

double Eurocode8DampingCorrection(double dampingPercent) {
    // ξ = 5 gives sqrt(10 / 10) = 1; ξ = 30 gives sqrt(10 / 35) ≈ 0.53, raised to the 0.55 floor.
    return std::max(std::sqrt(10.0 / (5.0 + dampingPercent)), 0.55);
}

std::optional<TargetRefusal> CheckTargetSpectrum(const TargetSpectrum& target,
                                                 char decimalSeparator) {
    // The Eurocode 8 check takes no separator because its messages contain no formatted numbers.
    return std::visit(
        Overloaded{
            [&](const TabulatedTarget& t) { return CheckTabulated(t, decimalSeparator); },
            [&](const Asce7Target& t) { return CheckAsce7(t, decimalSeparator); },
            [](const Eurocode8Target& t) { return CheckEurocode8(t); },
        },
        target);
}

std::optional<double> TargetPsa(const TargetSpectrum& target, double period) {
    // Refuses negative periods and NaN before dispatching; the code-shape evaluators return plain
    // doubles and are wrapped into optionals here.
    if (!(period >= 0)) {
        return std::nullopt;
    }
    return std::visit(
        Overloaded{
            [&](const TabulatedTarget& t) { return TabulatedPsa(t, period); },
            [&](const Asce7Target& t) -> std::optional<double> { return Asce7Psa(t, period); },
            [&](const Eurocode8Target& t) -> std::optional<double> {
                return Eurocode8Psa(t, period);
            },
        },
        target);
}

std::string TargetTitle(const TargetSpectrum& target, char decimalSeparator) {
    const auto number = [decimalSeparator](double value) {
        return FormatGeneral(value, decimalSeparator);
    };
    return std::visit(Overloaded{
                          [](const TabulatedTarget& t) { return "Target: " + t.Name; },
                          [&](const Asce7Target& t) {
                              return "ASCE 7 (SDS " + number(t.Sds) + ", SD1 " + number(t.Sd1) +
                                     ", TL " + number(t.Tl) + ")";
                          },
                          [&](const Eurocode8Target& t) {
                              std::string title = "EC8 Type " + std::to_string(t.Type) +
                                                  ", ground " + std::string(1, t.Ground) + " (ag " +
                                                  number(t.Ag) + " g";
                              // Importance and damping appear only when they differ exactly from
                              // the defaults 1 and 5.
                              if (t.Importance != 1.0) {
                                  title += ", importance " + number(t.Importance);
                              }
                              if (t.Damping != 5.0) {
                                  title += ", damping " + number(t.Damping) + "%";
                              }
                              return title + ")";
                          },
                      },
                      target);
}

std::optional<std::variant<TargetSpectrum, std::string>> ParseCodeTarget(std::string_view text) {
    // The offsets 6 and 4 are the prefix lengths; the full text is passed along so messages can
    // quote it.
    if (StartsWithNoCase(text, "asce7:")) {
        return ParseAsce7(text, text.substr(6));
    }
    if (StartsWithNoCase(text, "ec8:")) {
        return ParseEurocode8(text, text.substr(4));
    }
    return std::nullopt;
}

std::optional<std::string> CheckScaleRange(double firstPeriod, double lastPeriod,
                                           char decimalSeparator) {
    if (!Positive(firstPeriod)) {
        return std::string("First period of the scaling range must be greater than zero!");
    }
    // Equal first and last periods are accepted, a range of a single period; a non-finite last
    // period is refused.
    if (!std::isfinite(lastPeriod) || lastPeriod < firstPeriod) {
        return "Last period of the scaling range must not be less than the first (" +
               FormatGeneral(firstPeriod, decimalSeparator) + " s)!";
    }
    return std::nullopt;
}

std::variant<ScaleFit, std::string> FitScaleFactor(const std::vector<double>& periods,
                                                   const std::vector<double>& psa,
                                                   const TargetSpectrum& target, double firstPeriod,
                                                   double lastPeriod, char decimalSeparator) {
    if (std::optional<std::string> message =
            CheckScaleRange(firstPeriod, lastPeriod, decimalSeparator)) {
        return *message;
    }
    // The PSA is tested before the target is evaluated, so the target is not computed at skipped
    // periods.
    const std::size_t count = std::min(periods.size(), psa.size());
    double sum = 0; // of ln(target / PSA)
    std::size_t used = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const double period = periods[i];
        if (!(period >= firstPeriod && period <= lastPeriod) || !Positive(psa[i])) {
            continue;
        }
        const std::optional<double> wanted = TargetPsa(target, period);
        if (!wanted || !Positive(*wanted)) {
            continue;
        }
        // The sum of log ratios; its mean exponentiated is the geometric mean of target / PSA.
        // Ratios 2 and 8 give (ln 2 + ln 8) / 2 = ln 4, a factor 4 from 2 points.
        sum += std::log(*wanted) - std::log(psa[i]);
        ++used;
    }
    if (used == 0) {
        return "No period from " + FormatGeneral(firstPeriod, decimalSeparator) + " to " +
               FormatGeneral(lastPeriod, decimalSeparator) +
               " s has both a spectrum value and a target value greater than zero: no scale "
               "factor!";
    }
    return ScaleFit{std::exp(sum / static_cast<double>(used)), used};
}

TargetCurve SampleTargetSpectrum(const TargetSpectrum& target, double low, double high,
                                 int intervals, double gravity) {
    TargetCurve curve;
    // Written as !(…) so NaN bounds also give the empty curve.
    if (!(low > 0.0 && high > low && intervals > 0)) {
        return curve;
    }
    std::vector<double> periods;
    if (!std::holds_alternative<TabulatedTarget>(target)) {
        // Period 0 is added only for the code shapes, since a table needs positive periods and is
        // never defined there.
        periods.push_back(0.0);
    }
    for (int i = 0; i <= intervals; ++i) {
        // Log-spaced: low 0.01, high 10, intervals 3 gives 0.01, 0.1, 1 and 10 s; i = intervals
        // reaches high up to rounding.
        periods.push_back(low * std::pow(high / low, static_cast<double>(i) / intervals));
    }
    for (const double period : periods) {
        const std::optional<double> psa = TargetPsa(target, period);
        // Skips periods where the target is undefined, such as a table's periods outside its first
        // and last point, so the curve may hold fewer points than requested.
        if (!psa) {
            continue;
        }
        double sd = 0.0;
        double psv = 0.0;
        // At period 0, SD and PSV stay 0 instead of being computed from ω at that period.
        if (period > 0.0) {
            const double omega = CircularFrequency(period);
            sd = *psa * gravity / (omega * omega);
            psv = PseudoVelocity(omega, sd);
        }
        curve.Periods.push_back(period);
        curve.Psa.push_back(*psa);
        curve.Sd.push_back(sd);
        curve.Psv.push_back(psv);
    }
    return curve;
}
