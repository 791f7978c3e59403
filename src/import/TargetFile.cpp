/*
 * Parses tabulated target spectra, reads the command line's target argument, and converts between
 * the Target Spectrum dialog's field texts and a TargetChoice. ReadTargetTexts reads the chosen
 * kind through ReadTarget (numbers via ReadNumbers, a file via ReadTargetFile, then
 * CheckTargetSpectrum), then the period range, stopping at the first failure. Each failure carries
 * the TargetField to point at, so the dialog can show which field is wrong. TargetChoiceTexts goes
 * the other way, filling the texts that show a choice.
 */
#include "import/TargetFile.h"

#include "import/FreeFormatReader.h"
#include "record/RecordName.h"
#include "text/NumberText.h"

#include <cctype>
#include <utility>
#include <vector>

namespace {

bool IsSeparator(char c) {
    return c == ' ' || c == '\t' || c == ',' || c == ';' || c == '\r' || c == '\n' || c == '\f' ||
           c == '\v';
}

// Splits on runs of separators, so no field is ever empty: "0.1, 0.5" and "0.1;;0.5" both give two
// fields, and a blank line gives none.
std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && IsSeparator(line[i])) {
            ++i;
        }
        const std::size_t start = i;
        while (i < line.size() && !IsSeparator(line[i])) {
            ++i;
        }
        if (i > start) {
            fields.push_back(line.substr(start, i - start));
        }
    }
    return fields;
}

// Reports the 0-based index as a 1-based line number and quotes the line's text.
std::string LineMessage(std::size_t index, std::string_view line, const std::string& what) {
    return "line " + std::to_string(index + 1) + ": \"" + std::string(line) + "\" " + what;
}

std::string Quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

// The number of a field, or the message of the field that is not one.
std::variant<double, TargetFailure> Number(const std::string& text, TargetField field,
                                           char decimalSeparator) {
    // Reads with the user's decimal separator; a failure is tagged with the field it came from.
    if (std::optional<double> value = ParseUserNumber(text, decimalSeparator)) {
        return *value;
    }
    return TargetFailure{NotAValidFloatingNumber(text), field};
}

// Maps the parameter a check refuses to the dialog field to mark; Points, the table's rows, point
// back at the file. The return after the switch covers values outside the enum.
TargetField FieldOf(TargetParameter parameter) {
    switch (parameter) {
    case TargetParameter::Points:
        return TargetField::File;
    case TargetParameter::Sds:
        return TargetField::Sds;
    case TargetParameter::Sd1:
        return TargetField::Sd1;
    case TargetParameter::Tl:
        return TargetField::Tl;
    case TargetParameter::Type:
        return TargetField::Type;
    case TargetParameter::Ground:
        return TargetField::Ground;
    case TargetParameter::Ag:
        return TargetField::Ag;
    case TargetParameter::Importance:
        return TargetField::Importance;
    case TargetParameter::Damping:
        return TargetField::Damping;
    }
    return TargetField::File;
}

// Reads the numbered fields into `values` in order; the first that is not a
// number fails.
std::optional<TargetFailure>
ReadNumbers(const std::vector<std::pair<const std::string*, TargetField>>& fields,
            std::vector<double>& values, char decimalSeparator) {
    // Values are appended in the order given, so callers index them by position: Sds, Sd1, Tl
    // become v[0], v[1], v[2]. On failure only the values before the bad field are in.
    for (const auto& [text, field] : fields) {
        auto value = Number(*text, field, decimalSeparator);
        if (auto* failure = std::get_if<TargetFailure>(&value)) {
            return *failure;
        }
        values.push_back(std::get<double>(value));
    }
    return std::nullopt;
}

// None yields an empty optional with no check; every other kind builds a target that
// CheckTargetSpectrum must pass.
std::variant<std::optional<TargetSpectrum>, TargetFailure> ReadTarget(const TargetTexts& texts,
                                                                      char decimalSeparator) {
    std::vector<double> v;
    TargetSpectrum target;
    switch (texts.Kind) {
    case TargetKind::None:
        return std::optional<TargetSpectrum>();
    case TargetKind::File: {
        // An empty path is refused before any attempt to open it.
        if (texts.File.empty()) {
            return TargetFailure{"Choose the file of the target spectrum!", TargetField::File};
        }
        auto read = ReadTargetFile(texts.File);
        if (auto* message = std::get_if<std::string>(&read)) {
            return TargetFailure{*message, TargetField::File};
        }
        target = std::get<TabulatedTarget>(std::move(read));
        break;
    }
    case TargetKind::Asce7:
        if (auto failure = ReadNumbers({{&texts.Sds, TargetField::Sds},
                                        {&texts.Sd1, TargetField::Sd1},
                                        {&texts.Tl, TargetField::Tl}},
                                       v, decimalSeparator)) {
            return *failure;
        }
        target = Asce7Target{v[0], v[1], v[2]};
        break;
    case TargetKind::Eurocode8:
        if (auto failure = ReadNumbers({{&texts.Ag, TargetField::Ag},
                                        {&texts.Importance, TargetField::Importance},
                                        {&texts.Damping, TargetField::Damping}},
                                       v, decimalSeparator)) {
            return *failure;
        }
        target = Eurocode8Target{texts.Type, texts.Ground, v[0], v[1], v[2]};
        break;
    }
    // The same check runs for tabulated and code targets; its refusal is turned into the dialog
    // field it concerns.
    if (std::optional<TargetRefusal> refusal = CheckTargetSpectrum(target, decimalSeparator)) {
        return TargetFailure{refusal->Message, FieldOf(refusal->Parameter)};
    }
    return std::optional<TargetSpectrum>(std::move(target));
}

} // namespace

std::variant<TabulatedTarget, std::string> ParseTargetLines(const TextLines& lines) {
    TabulatedTarget table;
    bool headerAllowed = true;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        const std::vector<std::string_view> fields = Fields(line);
        // Fields are never empty, so front() is valid; '#' counts only as the first character, so
        // "1 0.5 # note" is a row of four fields and is refused.
        if (fields.empty() || fields.front().front() == '#') {
            continue;
        }
        // A header's first field is a word: a field that starts like a number
        // but is none ("1e999", "0.1s") is a faulty row, not a header.
        const char lead = fields.front().front();
        // "Period" starts with a letter and is a header; "1e999" or "0.1s" start like numbers and
        // so are read as rows that then fail.
        const bool word = !(std::isdigit(static_cast<unsigned char>(lead)) != 0 || lead == '+' ||
                            lead == '-' || lead == '.');
        // Only the first row that is not skipped may be a header; after it, a word-led row is a
        // fault.
        if (word && headerAllowed) {
            headerAllowed = false;
            continue;
        }
        headerAllowed = false;
        // Files always use '.', whatever the user's decimal separator.
        const std::optional<double> period = ParseNumber(fields.front(), '.');
        // Exactly two fields are needed: with one or three, psa stays empty and the row is
        // refused.
        const std::optional<double> psa =
            fields.size() == 2 ? ParseNumber(fields[1], '.') : std::nullopt;
        if (!period || !psa) {
            return LineMessage(i, line, "is not a row of two numbers (period in s, PSA in g)!");
        }
        // !(x > 0) refuses zero, negatives and NaN alike.
        if (!(*period > 0)) {
            return LineMessage(i, line, "has a period not greater than zero!");
        }
        if (!(*psa > 0)) {
            return LineMessage(i, line, "has a PSA not greater than zero!");
        }
        // Comparing only with the previous row is enough for strict ascent, and telling equal from
        // smaller gives the two faults separate messages.
        if (!table.Periods.empty() && *period == table.Periods.back()) {
            return LineMessage(i, line,
                               "lists period " + Quoted(fields.front()) + " a second time!");
        }
        if (!table.Periods.empty() && *period < table.Periods.back()) {
            return LineMessage(i, line,
                               "has a period shorter than the row before it: periods must be "
                               "ascending!");
        }
        table.Periods.push_back(*period);
        table.Psa.push_back(*psa);
    }
    // Counts data rows only: a header, comments and blank lines do not count.
    if (table.Periods.size() < 2) {
        return std::string("a target spectrum needs at least two rows (period in s, PSA in g)!");
    }
    return table;
}

// A load failure returns LoadTextLines' detail as is; a parse failure is prefixed with the file's
// name, which also names the table on success.
std::variant<TabulatedTarget, std::string> ReadTargetFile(const std::string& path) {
    TextLines lines;
    std::string detail;
    if (!LoadTextLines(path, lines, detail)) {
        return detail;
    }
    auto table = ParseTargetLines(lines);
    if (std::string* message = std::get_if<std::string>(&table)) {
        return FileNameOfPath(path) + ": " + *message;
    }
    std::get<TabulatedTarget>(table).Name = FileNameOfPath(path);
    return table;
}

std::variant<TargetSpectrum, std::string> ReadTargetArgument(const std::string& text) {
    // The code form is tried first, so text that ParseCodeTarget accepts is never opened as a
    // path.
    if (auto code = ParseCodeTarget(text)) {
        return std::move(*code);
    }
    auto table = ReadTargetFile(text);
    if (std::string* message = std::get_if<std::string>(&table)) {
        return std::move(*message);
    }
    return TargetSpectrum(std::get<TabulatedTarget>(std::move(table)));
}

// The range texts are always filled; the fields of kinds not chosen keep their defaults, and a
// tabulated target shows the path it was read from.
TargetTexts TargetChoiceTexts(const TargetChoice& choice, char decimalSeparator) {
    TargetTexts texts;
    texts.FirstPeriod = FormatReadBack(choice.FirstPeriod, decimalSeparator);
    texts.LastPeriod = FormatReadBack(choice.LastPeriod, decimalSeparator);
    if (!choice.Target) {
        return texts;
    }
    if (std::holds_alternative<TabulatedTarget>(*choice.Target)) {
        texts.Kind = TargetKind::File;
        texts.File = choice.File;
    } else if (const auto* asce = std::get_if<Asce7Target>(&*choice.Target)) {
        texts.Kind = TargetKind::Asce7;
        texts.Sds = FormatReadBack(asce->Sds, decimalSeparator);
        texts.Sd1 = FormatReadBack(asce->Sd1, decimalSeparator);
        texts.Tl = FormatReadBack(asce->Tl, decimalSeparator);
    } else if (const auto* ec8 = std::get_if<Eurocode8Target>(&*choice.Target)) {
        texts.Kind = TargetKind::Eurocode8;
        texts.Type = ec8->Type;
        texts.Ground = ec8->Ground;
        texts.Ag = FormatReadBack(ec8->Ag, decimalSeparator);
        texts.Importance = FormatReadBack(ec8->Importance, decimalSeparator);
        texts.Damping = FormatReadBack(ec8->Damping, decimalSeparator);
    }
    return texts;
}

std::variant<TargetChoice, TargetFailure> ReadTargetTexts(const TargetTexts& texts,
                                                          char decimalSeparator) {
    // The target is read before the range, so the first failure follows the form's order.
    auto target = ReadTarget(texts, decimalSeparator);
    if (auto* failure = std::get_if<TargetFailure>(&target)) {
        return *failure;
    }
    std::vector<double> range;
    if (auto failure = ReadNumbers({{&texts.FirstPeriod, TargetField::FirstPeriod},
                                    {&texts.LastPeriod, TargetField::LastPeriod}},
                                   range, decimalSeparator)) {
        return *failure;
    }
    if (std::optional<std::string> message =
            CheckScaleRange(range[0], range[1], decimalSeparator)) {
        // A first period above zero puts the blame on the last: first 2 and last 1 marks
        // LastPeriod, first 0 marks FirstPeriod.
        return TargetFailure{*message,
                             range[0] > 0 ? TargetField::LastPeriod : TargetField::FirstPeriod};
    }
    TargetChoice choice;
    // Empty for None; only the range is then chosen.
    choice.Target = std::get<std::optional<TargetSpectrum>>(std::move(target));
    // The path is kept only when the target came from a file.
    if (texts.Kind == TargetKind::File) {
        choice.File = texts.File;
    }
    choice.FirstPeriod = range[0];
    choice.LastPeriod = range[1];
    return choice;
}
