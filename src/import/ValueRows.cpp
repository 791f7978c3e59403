/*
 * Turns the numeric blocks of a record file into values. ParseFieldNumber converts one field.
 * ReadBlankSeparatedValues splits free-format rows on blanks. ParseFortranLayout reads a Fortran
 * edit descriptor, whose PerRow and Width drive ReadFixedWidthValues over fixed columns. Each
 * reader appends to the caller's vector and stops at the first bad line with a RowFailure holding
 * that line's 0-based index; values read before the failure stay appended. CheckShortLastRow is
 * meant to follow ReadFixedWidthValues with the same first, count and layout, to catch surplus
 * text the reader never looks at.
 */
#include "import/ValueRows.h"

#include "import/RecordFormat.h"
#include "text/NumberText.h"

#include <algorithm>
#include <cmath>

namespace {

// Every byte up to and including the space counts as blank, so tabs, CR and other control
// characters do too; the unsigned cast keeps bytes of 128 and above, UTF-8 included, from
// counting.
bool IsBlank(char c) {
    return static_cast<unsigned char>(c) <= 32;
}

std::string_view Trim(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsBlank(text[begin])) {
        ++begin;
    }
    while (end > begin && IsBlank(text[end - 1])) {
        --end;
    }
    return text.substr(begin, end - begin);
}

std::string NotANumber(std::string_view field) {
    return QuoteFileText(field) + " is not a valid floating point value";
}

} // namespace

// Example: " 1.5D+02 " trims to "1.5D+02", fails as it is, becomes "1.5E+02" and gives 150.
std::optional<double> ParseFieldNumber(std::string_view text) {
    const std::string_view field = Trim(text);
    std::optional<double> value = ParseNumber(field, '.');
    if (!value && field.find_first_of("dD") != std::string_view::npos) {
        // Fortran's double-precision exponent: 1.5D+02. Tried only once the
        // plain form failed, so that the common field costs one conversion.
        std::string copy(field);
        for (char& c : copy) {
            if (c == 'd' || c == 'D') {
                c = 'E';
            }
        }
        value = ParseNumber(copy, '.');
    }
    // A result that is infinite or NaN is refused in the same way as text that is not a number.
    if (value && !std::isfinite(*value)) {
        return std::nullopt;
    }
    return value;
}

std::optional<RowFailure> ReadBlankSeparatedValues(const TextLines& lines, std::size_t first,
                                                   std::size_t last, DOUBLEVECTOR& values,
                                                   std::size_t limit) {
    // last is clamped to the line count, so last = max reads to the end; when first >= end nothing
    // is read and the call succeeds.
    const std::size_t end = last < lines.size() ? last : lines.size();
    for (std::size_t j = first; j < end; ++j) {
        const std::string_view line = lines[j];
        std::size_t pos = 0;
        // A field is a run of non-blank bytes, so any number of blanks separates two fields, and a
        // blank or empty line yields none.
        while (pos < line.size()) {
            while (pos < line.size() && IsBlank(line[pos])) {
                ++pos;
            }
            if (pos >= line.size()) {
                break;
            }
            const std::size_t start = pos;
            while (pos < line.size() && !IsBlank(line[pos])) {
                ++pos;
            }
            const std::string_view field = line.substr(start, pos - start);
            const std::optional<double> value = ParseFieldNumber(field);
            if (!value) {
                return RowFailure{j, NotANumber(field)};
            }
            // The limit is tested after the conversion and before the append. A bad field past the
            // limit therefore reports as not a number, and with limit 3 a fourth value fails with
            // three already in values.
            if (values.size() >= limit) {
                return RowFailure{j, "more values than the header states (" +
                                         std::to_string(limit) + ")"};
            }
            values.push_back(*value);
        }
    }
    return std::nullopt;
}

std::optional<FortranLayout> ParseFortranLayout(std::string_view text) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    // Reads a run of digits at i and reports whether there was one. Once the value reaches 1000,
    // later digits are skipped, not added: "12345" gives 1234, which the range check rejects, and
    // the int cannot overflow.
    auto digits = [&](int& out) {
        const std::size_t start = i;
        long long value = 0;
        while (i < n && text[i] >= '0' && text[i] <= '9') {
            if (value < 1000) {
                value = value * 10 + (text[i] - '0');
            }
            ++i;
        }
        out = static_cast<int>(value);
        return i > start;
    };
    while (i < n) {
        // Find "<count><letter><width>".
        if (text[i] < '0' || text[i] > '9' || (i > 0 && text[i - 1] >= '0' && text[i - 1] <= '9')) {
            ++i;
            continue;
        }
        const std::size_t start = i;
        int count = 0;
        digits(count);
        if (i < n) {
            // Clearing bit 0x20 upper-cases an ASCII letter, so f, e, g, d and i are accepted as
            // well.
            const char letter = static_cast<char>(text[i] & ~0x20);
            if (letter == 'F' || letter == 'E' || letter == 'G' || letter == 'D' || letter == 'I') {
                ++i;
                int width = 0;
                if (digits(width)) {
                    // The first complete descriptor settles the answer: if it is out of range the
                    // result is nullopt, with no further search. Example: "(8F10.5)" gives count 8
                    // and width 10, and ".5" is never read.
                    if (count >= 1 && count <= 100 && width >= 1 && width <= 40) {
                        return FortranLayout{count, width};
                    }
                    return std::nullopt;
                }
            }
        }
        // No descriptor starts at this run, as with "8F" that has no width, so the search resumes
        // after the whole digit run.
        i = start + 1;
        while (i < n && text[i] >= '0' && text[i] <= '9') {
            ++i;
        }
    }
    return std::nullopt;
}

std::optional<RowFailure> ReadFixedWidthValues(const TextLines& lines, std::size_t first,
                                               std::size_t count, const FortranLayout& layout,
                                               DOUBLEVECTOR& values, std::size_t& next) {
    const std::size_t width = static_cast<std::size_t>(layout.Width);
    const std::size_t perRow = static_cast<std::size_t>(layout.PerRow);
    if (layout.PerRow <= 0 || layout.Width <= 0) {
        // No field to read: a layout that does not come from ParseFortranLayout.
        next = first;
        return RowFailure{first, "the layout has no fields"};
    }
    std::size_t read = 0;
    std::size_t j = first;
    // The header's count is not trusted for the reservation: a garbled count
    // must not reserve more than the remaining lines can hold.
    const std::size_t remaining = first < lines.size() ? lines.size() - first : 0;
    // Example: count 1000000 with 3 lines left and 8 per row reserves 24 values.
    const std::size_t room = std::min(count, remaining * perRow);
    values.reserve(values.size() + room);
    while (read < count) {
        // Running out of lines reports the file's last line, not j, because j is already past it;
        // an empty file reports 0.
        if (j >= lines.size()) {
            next = j;
            return RowFailure{lines.empty() ? 0 : lines.size() - 1,
                              "the file ends after " + std::to_string(read) + " of " +
                                  std::to_string(count) + " values"};
        }
        const std::string_view line = lines[j];
        // Only the last row may be short: count 10 with 8 per row reads 8 values, then 2.
        const std::size_t inRow = count - read < perRow ? count - read : perRow;
        for (std::size_t k = 0; k < inRow; ++k) {
            // Fields are cut by column, not by blanks, so touching values split correctly. substr
            // stops at the line's end, so a last field cut short is converted from whatever text
            // is there.
            const std::size_t start = k * width;
            if (start >= line.size() || Trim(line.substr(start, width)).empty()) {
                // next moves past the failing row so that a caller can resume after it.
                next = j + 1;
                return RowFailure{j, "the row holds " + std::to_string(k) + " of its " +
                                         std::to_string(inRow) + " values"};
            }
            const std::string_view field = line.substr(start, width);
            const std::optional<double> value = ParseFieldNumber(field);
            if (!value) {
                next = j + 1;
                return RowFailure{j, NotANumber(Trim(field))};
            }
            values.push_back(*value);
        }
        read += inRow;
        ++j;
    }
    next = j;
    return std::nullopt;
}

std::optional<RowFailure> CheckShortLastRow(const TextLines& lines, std::size_t first,
                                            std::size_t count, const FortranLayout& layout) {
    const std::size_t perRow = static_cast<std::size_t>(layout.PerRow);
    const std::size_t width = static_cast<std::size_t>(layout.Width);
    if (count == 0 || perRow == 0 || count % perRow == 0) {
        return std::nullopt;
    }
    // The index of the row that holds the last value: count 10 with 8 per row gives first + 1,
    // whose fields end at column 2 * Width.
    const std::size_t last = first + (count - 1) / perRow;
    // A block that runs past the file has already been reported by ReadFixedWidthValues.
    if (last >= lines.size()) {
        return std::nullopt;
    }
    const std::size_t end = (count % perRow) * width;
    const std::string_view line = lines[last];
    // Blanks after the last field are allowed; any other character fails the row.
    if (end < line.size() && !Trim(line.substr(end)).empty()) {
        return RowFailure{last,
                          "more values than the header states (" + std::to_string(count) + ")"};
    }
    return std::nullopt;
}
