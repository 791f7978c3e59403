// libFuzzer target: the target spectrum of the charts (a two-column file, a
// code shape in its compact form or the "Target Spectrum" dialog's fields),
// the scale factor fitted to it, the tripartite chart's diagonal grid and a
// suite's statistics.
//
// Input layout: a mode byte (modulo 6), then
//   0 (file): a count byte (modulo 8) of periods to query, that many doubles
//     as they come, then the rest as the bytes of a target file;
//   1 (code): a count byte (modulo 8) and that many doubles (periods, taken
//     as their magnitude), then the rest as a command-line target text;
//   2 (scale): a byte choosing the target (modulo 3: ASCE 7, Eurocode 8 with
//     type and ground from the next byte, a table of points), the target's
//     numbers as doubles (three for ASCE 7, three for Eurocode 8, for a table
//     a count byte modulo 8 and that many period, PSA pairs), the ratio c as
//     a byte (2^(byte/16 - 8)), the range's first and last period as doubles,
//     a count byte (modulo 16) and that many periods as doubles;
//   3 (tripartite): a flags byte (1 frequency abscissa, 2 decimal comma, 4 the
//     five numbers from signed bytes as 10^(b/16) instead of doubles as they
//     come), then XMin, XMax, VMin, VMax and the gravity;
//   4 (suite): a flags byte (modulo 7 the number of curves; 8 values from
//     signed bytes as 10^(b/16) instead of doubles as they come), a length
//     byte (modulo 16), then the curves' values one curve after the other;
//   5 (dialog): a byte for the kind (modulo 3: none, ASCE 7, Eurocode 8; the
//     file kind would open a file) and the decimal comma (4), a byte for the
//     type (1 + bit 0) and the ground ('A' + (byte >> 1) modulo 6), then
//     NUL-separated texts: S_DS, S_D1, T_L, a_g, importance, damping, first
//     and last period of the scaling range.
// Missing bytes read as zeros.
//
// Besides the sanitizers, the target aborts when
// - a file refused has no message, or an accepted table has fewer than two
//   points, periods not strictly ascending, a period or PSA not positive and
//   finite, or fails CheckTargetSpectrum; when TargetPsa at a listed period is
//   not its PSA (relative 1e-12), between two neighbouring periods (their
//   midpoint and the queried periods) is not positive, finite and between
//   their two PSA (relative 1e-12), or is given outside the first ... last
//   period;
// - a code text refused has no message, an accepted one fails
//   CheckTargetSpectrum, ReadTargetArgument does not give the same target or
//   message as ParseCodeTarget, a text with neither prefix is taken as a code
//   shape, TargetPsa at a period >= 0 is not finite and >= 0, an ASCE 7
//   shape is not S_DS on [T_0, T_S] or an Eurocode 8 one not a_g S eta 2.5 on
//   [T_B, T_C] (relative 1e-12, for a plateau that is a normal number: a
//   subnormal one holds fewer digits), or TargetTitle is empty (texts with
//   neither prefix are never passed to ReadTargetArgument: it would open
//   them as files);
// - CheckScaleRange refuses other than exactly when not 0 < first <= last
//   (both finite), FitScaleFactor refuses without the range's message or
//   with a usable period in the range (one where the target and c times it
//   are positive and finite), or accepts without one, counts other than the
//   usable periods, or gives a factor other than 1 / c (relative 1e-9) when
//   every c times the target used is a normal number;
// - the tripartite grid has lines for an invalid rectangle or gravity, a line
//   has not XMin <= X1 < X2 <= XMax, a value not positive and finite or an
//   empty label, the families are out of order, or, when the rectangle and
//   the gravity lie within 1e-100 ... 1e100 (beyond, ends and labels can be
//   subnormal numbers of a few digits), an end or the label lies outside the
//   rectangle (relative 1e-9), or an SD line's PSV is not omega SD or a PSA
//   line's not PSA g / omega at both ends (omega = CircularFrequency(T), T =
//   1/f on the frequency axis; relative 1e-9);
// - suite statistics are given for fewer than three curves, or their Index is
//   not exactly the periods where every curve is positive and finite, or the
//   geometric mean or the sigma of the logarithms is not finite (and > 0,
//   >= 0), or MinusSigma or PlusSigma is not finite and > 0 where every
//   curve lies within 1e-100 ... 1e100 (beyond, exp(m +- s) can leave the
//   doubles), or MinusSigma <= GeometricMean <= PlusSigma does not hold, or
//   the geometric mean lies outside the curves' values (relative 1e-12);
// - the dialog's texts are refused without a message or naming a field the
//   chosen kind does not show, or accepted as a choice whose target is not of
//   the chosen kind, fails CheckTargetSpectrum or whose range CheckScaleRange
//   refuses, or the texts TargetChoiceTexts shows for an accepted choice are
//   refused or read as another choice (relative 1e-14).
#include "FuzzSupport.h"

#include "import/TargetFile.h"
#include "import/TextLines.h"
#include "spectra/CircularFrequency.h"
#include "spectra/SuiteSpectra.h"
#include "spectra/TargetSpectrum.h"
#include "spectra/Tripartite.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <iterator>
#include <numeric>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace {

using fuzz::Expect;

bool Positive(double value) {
    return value > 0 && std::isfinite(value);
}

bool Near(double a, double b, double relative) {
    return std::fabs(a - b) <= relative * std::max(std::fabs(a), std::fabs(b));
}

// 10^(b/16) of a signed byte: 1e-8 ... 1e8, values a chart can meet.
double Decades(std::uint8_t byte) {
    return std::pow(10.0, static_cast<std::int8_t>(byte) / 16.0);
}

std::vector<double> Doubles(fuzz::InputBytes& input, std::size_t count) {
    std::vector<double> values(count);
    for (double& value : values) {
        value = input.Double();
    }
    return values;
}

void CheckTable(const TabulatedTarget& table, const std::vector<double>& queries) {
    const std::vector<double>& t = table.Periods;
    Expect(t.size() >= 2 && table.Psa.size() == t.size(), "an accepted table has two points");
    for (std::size_t i = 0; i < t.size(); ++i) {
        Expect(Positive(t[i]) && Positive(table.Psa[i]),
               "an accepted table's periods and PSA are positive and finite");
        Expect(i == 0 || t[i - 1] < t[i], "an accepted table's periods are strictly ascending");
    }
    Expect(!CheckTargetSpectrum(table), "an accepted table passes CheckTargetSpectrum");
    for (std::size_t i = 0; i < t.size(); ++i) {
        const std::optional<double> psa = TargetPsa(table, t[i]);
        Expect(psa && Near(*psa, table.Psa[i], 1e-12), "the PSA at a listed period is its own");
    }
    // Between two neighbours: positive, finite and between their values.
    const auto between = [&](double period) {
        const std::optional<double> psa = TargetPsa(table, period);
        if (!(period >= t.front() && period <= t.back())) {
            Expect(!psa, "no PSA outside the table");
            return;
        }
        Expect(psa && Positive(*psa), "the PSA inside the table is positive and finite");
        const auto at = std::lower_bound(t.begin(), t.end(), period);
        const auto i = static_cast<std::size_t>(at - t.begin());
        const double a = table.Psa[i == 0 ? 0 : i - 1];
        const double b = table.Psa[i];
        Expect(*psa >= std::min(a, b) * (1 - 1e-12) && *psa <= std::max(a, b) * (1 + 1e-12),
               "the PSA between two periods lies between theirs");
    };
    for (std::size_t i = 1; i < t.size(); ++i) {
        between(std::midpoint(t[i - 1], t[i]));
    }
    for (const double period : queries) {
        between(period);
    }
    between(std::nextafter(t.front(), 0.0));
    between(std::nextafter(t.back(), HUGE_VAL));
    between(0);
}

void CheckFile(fuzz::InputBytes& input) {
    const std::vector<double> queries = Doubles(input, input.Byte() % 8);
    const auto parsed = ParseTargetLines(SplitTextLines(std::string(input.Rest())));
    if (const auto* message = std::get_if<std::string>(&parsed)) {
        Expect(!message->empty(), "a refused file says why");
        return;
    }
    CheckTable(std::get<TabulatedTarget>(parsed), queries);
}

bool SameTarget(const TargetSpectrum& a, const TargetSpectrum& b) {
    if (a.index() != b.index()) {
        return false;
    }
    if (const auto* x = std::get_if<Asce7Target>(&a)) {
        const auto& y = std::get<Asce7Target>(b);
        return fuzz::SameBits(x->Sds, y.Sds) && fuzz::SameBits(x->Sd1, y.Sd1) &&
               fuzz::SameBits(x->Tl, y.Tl);
    }
    if (const auto* x = std::get_if<Eurocode8Target>(&a)) {
        const auto& y = std::get<Eurocode8Target>(b);
        return x->Type == y.Type && x->Ground == y.Ground && fuzz::SameBits(x->Ag, y.Ag) &&
               fuzz::SameBits(x->Importance, y.Importance) && fuzz::SameBits(x->Damping, y.Damping);
    }
    return false; // a code text gives no table
}

bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char p, char c) {
               return p == std::tolower(static_cast<unsigned char>(c));
           });
}

void CheckCodeShape(const TargetSpectrum& target, const std::vector<double>& queries) {
    Expect(!CheckTargetSpectrum(target), "an accepted code shape passes CheckTargetSpectrum");
    Expect(!TargetTitle(target).empty() && !TargetTitle(target, ',').empty(),
           "a target has a title");
    std::vector<double> periods{0.0, 0.01, 0.1, 0.5, 1, 2, 4, 10, 100};
    for (const double q : queries) {
        if (!std::isnan(q)) {
            periods.push_back(std::fabs(q));
        }
    }
    const auto plateau = [&](double from, double to, double value) {
        for (const double period : {from, std::midpoint(from, to), to}) {
            const std::optional<double> psa = TargetPsa(target, period);
            Expect(psa && (value < DBL_MIN || Near(*psa, value, 1e-12)),
                   "the code shape's plateau is its value");
        }
    };
    if (const auto* asce = std::get_if<Asce7Target>(&target)) {
        plateau(0.2 * asce->Sd1 / asce->Sds, asce->Sd1 / asce->Sds, asce->Sds);
        periods.push_back(asce->Tl);
    } else {
        const auto& ec8 = std::get<Eurocode8Target>(target);
        const Eurocode8Corners c = *Eurocode8Parameters(ec8.Type, ec8.Ground);
        plateau(c.TB, c.TC,
                ec8.Ag * ec8.Importance * c.S * Eurocode8DampingCorrection(ec8.Damping) * 2.5);
    }
    for (const double period : periods) {
        const std::optional<double> psa = TargetPsa(target, period);
        Expect(psa && std::isfinite(*psa) && *psa >= 0,
               "a code shape's PSA is finite and not negative at every period >= 0");
    }
}

void CheckCode(fuzz::InputBytes& input) {
    const std::vector<double> queries = Doubles(input, input.Byte() % 8);
    const std::string text(input.Rest());
    const auto code = ParseCodeTarget(text);
    if (!code) {
        Expect(!StartsWithNoCase(text, "asce7:") && !StartsWithNoCase(text, "ec8:"),
               "a text with a code prefix is taken as a code shape");
        return; // ReadTargetArgument would open it as a file
    }
    const auto argument = ReadTargetArgument(text);
    if (const auto* message = std::get_if<std::string>(&*code)) {
        Expect(!message->empty(), "a refused code shape says why");
        Expect(std::holds_alternative<std::string>(argument) &&
                   std::get<std::string>(argument) == *message,
               "the command line refuses a code shape with the same message");
        return;
    }
    const auto& target = std::get<TargetSpectrum>(*code);
    Expect(std::holds_alternative<TargetSpectrum>(argument) &&
               SameTarget(std::get<TargetSpectrum>(argument), target),
           "the command line reads the same code shape");
    CheckCodeShape(target, queries);
}

void CheckScale(fuzz::InputBytes& input) {
    TargetSpectrum target;
    switch (input.Byte() % 3) {
    case 0: {
        const std::vector<double> v = Doubles(input, 3);
        target = Asce7Target{v[0], v[1], v[2]};
        break;
    }
    case 1: {
        const std::uint8_t shape = input.Byte();
        const std::vector<double> v = Doubles(input, 3);
        target = Eurocode8Target{1 + shape % 2, static_cast<char>('A' + (shape >> 1) % 6), v[0],
                                 v[1], v[2]};
        break;
    }
    default: {
        TabulatedTarget table;
        const std::size_t count = input.Byte() % 8;
        for (std::size_t i = 0; i < count; ++i) {
            table.Periods.push_back(input.Double());
            table.Psa.push_back(input.Double());
        }
        target = table;
        break;
    }
    }
    if (const std::optional<TargetRefusal> refusal = CheckTargetSpectrum(target)) {
        Expect(!refusal->Message.empty(), "a refused target says why");
        return;
    }
    const double c = std::ldexp(1.0, input.Byte() / 16 - 8);
    const double first = input.Double();
    const double last = input.Double();
    const std::vector<double> periods = Doubles(input, input.Byte() % 16);

    const bool rangeValid =
        first > 0 && first <= last && std::isfinite(first) && std::isfinite(last);
    const std::optional<std::string> rangeMessage = CheckScaleRange(first, last);
    Expect(rangeMessage.has_value() == !rangeValid,
           "the range is refused exactly when not 0 < first <= last, both finite");
    Expect(!rangeMessage || !rangeMessage->empty(), "a refused range says why");

    std::vector<double> psa;
    std::size_t usable = 0;
    bool normal = true;
    for (const double period : periods) {
        const std::optional<double> wanted = TargetPsa(target, period);
        const double value = wanted ? c * *wanted : -1;
        psa.push_back(value);
        if (period >= first && period <= last && wanted && Positive(*wanted) && Positive(value)) {
            ++usable;
            normal = normal && *wanted >= DBL_MIN && value >= DBL_MIN;
        }
    }
    // A longer period list is read up to the PSA's length.
    std::vector<double> longer = periods;
    longer.push_back(first);
    const auto fit = FitScaleFactor(longer, psa, target, first, last);
    if (const auto* message = std::get_if<std::string>(&fit)) {
        Expect(!message->empty(), "a refused fit says why");
        Expect(rangeMessage ? *message == *rangeMessage : usable == 0,
               "a fit is refused for its range or for want of a usable period");
        return;
    }
    const ScaleFit& accepted = std::get<ScaleFit>(fit);
    Expect(rangeValid && usable > 0 && accepted.Points == usable,
           "an accepted fit counts the usable periods");
    Expect(Positive(accepted.Factor), "a scale factor is positive and finite");
    Expect(!normal || Near(accepted.Factor, 1 / c, 1e-9),
           "the factor of c times the target is 1 / c");
}

void CheckTripartite(fuzz::InputBytes& input) {
    const std::uint8_t flags = input.Byte();
    const auto abscissa =
        (flags & 1) != 0 ? TripartiteAbscissa::Frequency : TripartiteAbscissa::Period;
    const char separator = (flags & 2) != 0 ? ',' : '.';
    double numbers[5];
    for (double& number : numbers) {
        number = (flags & 4) != 0 ? Decades(input.Byte()) : input.Double();
    }
    const TripartiteRange r{numbers[0], numbers[1], numbers[2], numbers[3]};
    const double gravity = numbers[4];
    const std::vector<TripartiteLine> lines = TripartiteGridLines(r, abscissa, gravity, separator);
    const bool valid = r.XMin > 0 && r.XMin < r.XMax && std::isfinite(r.XMax) && r.VMin > 0 &&
                       r.VMin < r.VMax && std::isfinite(r.VMax) && gravity > 0 &&
                       std::isfinite(gravity);
    if (!valid) {
        Expect(lines.empty(), "an invalid rectangle or gravity gives no line");
        return;
    }
    const double tolerance = 1e-9;
    // Numbers hundreds of decades from 1 give lines through subnormal values,
    // which hold fewer digits than the tolerance.
    const bool moderate = std::all_of(std::begin(numbers), std::end(numbers),
                                      [](double n) { return n >= 1e-100 && n <= 1e100; });
    const auto inside = [&](double x, double v) {
        return x >= r.XMin * (1 - tolerance) && x <= r.XMax * (1 + tolerance) &&
               v >= r.VMin * (1 - tolerance) && v <= r.VMax * (1 + tolerance);
    };
    const auto psv = [&](const TripartiteLine& line, double x) {
        const double omega =
            CircularFrequency(abscissa == TripartiteAbscissa::Period ? x : 1.0 / x);
        return line.Family == TripartiteFamily::Displacement ? omega * line.Value
                                                             : line.Value * gravity / omega;
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const TripartiteLine& line = lines[i];
        Expect(r.XMin <= line.X1 && line.X1 < line.X2 && line.X2 <= r.XMax,
               "a line runs from left to right within the rectangle");
        Expect(Positive(line.Value) && !line.Label.empty(), "a line has a value and a label");
        Expect(!moderate || (inside(line.X1, line.V1) && inside(line.X2, line.V2) &&
                             inside(line.LabelX, line.LabelV)),
               "a line and its label lie within the rectangle");
        Expect(!moderate || (Near(line.V1, psv(line, line.X1), tolerance) &&
                             Near(line.V2, psv(line, line.X2), tolerance)),
               "a line's ends are at its SD or PSA");
        if (i > 0) {
            const TripartiteLine& before = lines[i - 1];
            Expect(before.Family == line.Family ? before.Value < line.Value
                                                : before.Family == TripartiteFamily::Displacement,
                   "SD lines first, each family ascending");
        }
    }
}

void CheckSuite(fuzz::InputBytes& input) {
    const std::uint8_t flags = input.Byte();
    const std::size_t count = flags % 7;
    const std::size_t length = input.Byte() % 16;
    std::vector<DOUBLEVECTOR> curves(count);
    for (std::size_t r = 0; r < count; ++r) {
        // Curves of different lengths (the odd ones one value longer): the
        // statistics read them up to the shortest.
        const std::size_t size = length + (r % 2 == 0 ? 0 : 1);
        for (std::size_t i = 0; i < size; ++i) {
            curves[r].push_back((flags & 8) != 0 ? Decades(input.Byte()) : input.Double());
        }
    }
    const std::optional<SuiteStatistics> statistics = ComputeSuiteStatistics(curves);
    if (count < MinimumSuiteSize) {
        Expect(!statistics, "no statistics below three curves");
        return;
    }
    Expect(statistics.has_value(), "three curves or more have statistics");
    const SuiteStatistics& s = *statistics;
    std::vector<std::size_t> expected;
    for (std::size_t i = 0; i < length; ++i) {
        if (std::all_of(curves.begin(), curves.end(),
                        [i](const DOUBLEVECTOR& curve) { return Positive(curve[i]); })) {
            expected.push_back(i);
        }
    }
    Expect(s.Index == expected, "the statistics keep exactly the periods where every curve is "
                                "positive and finite");
    Expect(s.GeometricMean.size() == expected.size() && s.MinusSigma.size() == expected.size() &&
               s.PlusSigma.size() == expected.size() && s.LogSigma.size() == expected.size(),
           "one value of each statistic per period kept");
    for (std::size_t k = 0; k < expected.size(); ++k) {
        double lowest = HUGE_VAL;
        double highest = 0;
        for (const DOUBLEVECTOR& curve : curves) {
            lowest = std::min(lowest, curve[expected[k]]);
            highest = std::max(highest, curve[expected[k]]);
        }
        Expect(Positive(s.GeometricMean[k]) && std::isfinite(s.LogSigma[k]) && s.LogSigma[k] >= 0,
               "the geometric mean and the sigma of the logarithms are finite");
        // exp(m +- s) of values hundreds of decades apart can leave the doubles;
        // values a spectrum meets cannot.
        Expect(!(lowest >= 1e-100 && highest <= 1e100) ||
                   (Positive(s.MinusSigma[k]) && Positive(s.PlusSigma[k])),
               "the statistics are finite and greater than zero");
        Expect(s.MinusSigma[k] <= s.GeometricMean[k] && s.GeometricMean[k] <= s.PlusSigma[k],
               "minus sigma <= geometric mean <= plus sigma");
        Expect(s.GeometricMean[k] >= lowest * (1 - 1e-12) &&
                   s.GeometricMean[k] <= highest * (1 + 1e-12),
               "the geometric mean lies among the curves' values");
    }
}

bool ShownBy(TargetKind kind, TargetField field) {
    switch (field) {
    case TargetField::FirstPeriod:
    case TargetField::LastPeriod:
        return true;
    case TargetField::Sds:
    case TargetField::Sd1:
    case TargetField::Tl:
        return kind == TargetKind::Asce7;
    case TargetField::Type:
    case TargetField::Ground:
    case TargetField::Ag:
    case TargetField::Importance:
    case TargetField::Damping:
        return kind == TargetKind::Eurocode8;
    case TargetField::File:
        return kind == TargetKind::File;
    }
    return false;
}

bool SameChoice(const TargetChoice& a, const TargetChoice& b) {
    if (!Near(a.FirstPeriod, b.FirstPeriod, 1e-14) || !Near(a.LastPeriod, b.LastPeriod, 1e-14) ||
        a.Target.has_value() != b.Target.has_value()) {
        return false;
    }
    if (!a.Target) {
        return true;
    }
    if (a.Target->index() != b.Target->index()) {
        return false;
    }
    if (const auto* x = std::get_if<Asce7Target>(&*a.Target)) {
        const auto& y = std::get<Asce7Target>(*b.Target);
        return Near(x->Sds, y.Sds, 1e-14) && Near(x->Sd1, y.Sd1, 1e-14) && Near(x->Tl, y.Tl, 1e-14);
    }
    const auto& x = std::get<Eurocode8Target>(*a.Target);
    const auto& y = std::get<Eurocode8Target>(*b.Target);
    return x.Type == y.Type && x.Ground == y.Ground && Near(x.Ag, y.Ag, 1e-14) &&
           Near(x.Importance, y.Importance, 1e-14) && Near(x.Damping, y.Damping, 1e-14);
}

void CheckDialog(fuzz::InputBytes& input) {
    const std::uint8_t flags = input.Byte();
    const std::uint8_t shape = input.Byte();
    const char separator = (flags & 4) != 0 ? ',' : '.';
    TargetTexts texts;
    texts.Kind = std::array{TargetKind::None, TargetKind::Asce7, TargetKind::Eurocode8}[flags % 3];
    texts.Type = 1 + shape % 2;
    texts.Ground = static_cast<char>('A' + (shape >> 1) % 6);
    for (std::string* field : {&texts.Sds, &texts.Sd1, &texts.Tl, &texts.Ag, &texts.Importance,
                               &texts.Damping, &texts.FirstPeriod, &texts.LastPeriod}) {
        *field = input.Text('\0');
    }
    const auto read = ReadTargetTexts(texts, separator);
    if (const auto* failure = std::get_if<TargetFailure>(&read)) {
        Expect(!failure->Message.empty(), "a refused dialog says why");
        Expect(ShownBy(texts.Kind, failure->Field), "a refusal names a field the dialog shows");
        return;
    }
    const TargetChoice& choice = std::get<TargetChoice>(read);
    Expect(choice.Target.has_value() == (texts.Kind != TargetKind::None) &&
               (!choice.Target || std::holds_alternative<Asce7Target>(*choice.Target) ==
                                      (texts.Kind == TargetKind::Asce7)),
           "the dialog's target is of the chosen kind");
    Expect(!choice.Target || !CheckTargetSpectrum(*choice.Target),
           "the dialog's target passes CheckTargetSpectrum");
    Expect(!CheckScaleRange(choice.FirstPeriod, choice.LastPeriod),
           "the dialog's range passes CheckScaleRange");
    const TargetTexts shown = TargetChoiceTexts(choice, separator);
    Expect(shown.Kind == texts.Kind, "the texts shown keep the kind");
    const auto again = ReadTargetTexts(shown, separator);
    Expect(std::holds_alternative<TargetChoice>(again),
           "the texts shown for an accepted choice are accepted");
    Expect(SameChoice(choice, std::get<TargetChoice>(again)),
           "the texts shown for a choice read as that choice");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::InputBytes input(data, size);
    switch (input.Byte() % 6) {
    case 0:
        CheckFile(input);
        break;
    case 1:
        CheckCode(input);
        break;
    case 2:
        CheckScale(input);
        break;
    case 3:
        CheckTripartite(input);
        break;
    case 4:
        CheckSuite(input);
        break;
    default:
        CheckDialog(input);
        break;
    }
    return 0;
}
