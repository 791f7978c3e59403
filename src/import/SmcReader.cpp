/*
 * Reads USGS SMC files into one acceleration record in g, and recognises them when the format is
 * detected from content. Read walks the fixed layout in order: the data-type line, the integer and
 * real header blocks, the sampling rate, the comment lines, the sample count, then the samples. It
 * stops at the first fault with a line or file warning and no record. The counter `next`, filled
 * by the fixed-width reads, marks after the samples where only blank lines may follow. The text
 * lines then give station, component, event and stated peak, and SmcFormat hands out one shared
 * reader.
 */
#include "import/SmcReader.h"

#include "import/ValueRows.h"
#include "text/NumberText.h"

#include <cmath>
#include <optional>

// A USGS SMC file holds one time series:
//   11 text lines   line 1 the data type ("2 CORRECTED ACCELEROGRAM"), line 3
//                   the station code, line 4 the event, line 6 "station = ...
//                   component= ...", line 7 "... pk = 104.4"
//   6 integer lines (8I10): [0] the integer "missing" value (-32768), [15] the
//                   count of comment lines, [16] the count of samples
//   10 real lines (5E15.7): [0] the real "missing" value (1.7E+38), [1]
//                   samples per second
//   comment lines, each starting with "|"
//   the samples (8E10.4, fields may touch: "1.5057E+0-2.2223E+0"), in cm/s²
// A digitised analog record holds unevenly spaced (time, value) pairs and no
// sampling rate (the real "missing" value instead).

namespace {

constexpr std::size_t TextLineCount = 11;
constexpr std::size_t IntegerCount = 48;
constexpr std::size_t RealCount = 50;
// Values per row and field width, as the Fortran formats 8I10, 5E15.7 and 8E10.4 above;
// IntegerCount 48 fills six rows of 8 and RealCount 50 fills ten rows of 5.
constexpr FortranLayout IntegerLayout{8, 10};
constexpr FortranLayout RealLayout{5, 15};
constexpr FortranLayout DataLayout{8, 10};
constexpr std::size_t IntegerLine = TextLineCount;  // 0-based index of the first integer line
constexpr std::size_t RealLine = TextLineCount + 6; // of the first real line
constexpr std::size_t CommentLine = RealLine + 10;  // of the first comment line

// Integer and real header slots.
constexpr std::size_t IntegerMissingSlot = 0;
constexpr std::size_t OrientationSlot = 13;
constexpr std::size_t CommentCountSlot = 15;
constexpr std::size_t SampleCountSlot = 16;
constexpr std::size_t RealMissingSlot = 0;
constexpr std::size_t SampleRateSlot = 1;

// The data types line 1 names after its code, and what the reader makes of them.
struct DataType {
    std::string_view Text;
    std::string_view Holds; // empty: acceleration
};
constexpr DataType DataTypes[] = {
    {"UNCORRECTED ACCELEROGRAM", ""},
    {"CORRECTED ACCELEROGRAM", ""},
    {"VELOCITY", "velocity"},
    {"DISPLACEMENT", "displacement"},
    {"RESPONSE SPECTRA", "response spectra"},
    {"FOURIER AMPLITUDE SPECTRA", "Fourier amplitude spectra"},
};

// Line 1: "<digit> <data type>", blanks around.
const DataType* ParseDataType(std::string_view line) {
    // A digit and then a blank (any byte up to 32) are required; three characters at least leave
    // room for some type text after them.
    const std::string_view text = TrimLine(line);
    if (text.size() < 3 || text[0] < '0' || text[0] > '9' ||
        static_cast<unsigned char>(text[1]) > 32) {
        return nullptr;
    }
    const std::string rest = HeaderText(text.substr(1));
    for (const DataType& type : DataTypes) {
        // Equal size plus a match at position 0 make the comparison whole, so "CORRECTED
        // ACCELEROGRAM" does not match the tail of "UNCORRECTED ACCELEROGRAM".
        if (rest.size() == type.Text.size() && FindNoCase(rest, type.Text) == 0) {
            return &type;
        }
    }
    return nullptr;
}

class SmcReader final : public RecordFormat {
public:
    RecordFormatId Id() const override { return RecordFormatId::Smc; }
    std::string_view Name() const override { return "SMC"; }
    std::string_view Key() const override { return "smc"; }

    bool Recognises(const TextLines& lines) const override {
        if (lines.empty() || ParseDataType(lines[0]) == nullptr) {
            return false;
        }
        // The first integer line follows the text lines where the file is
        // that long; a file cut short inside its text is still this format.
        if (lines.size() <= IntegerLine) {
            return true;
        }
        DOUBLEVECTOR values;
        std::size_t next = 0;
        // Reads just the 8 values of that one row; no failure means recognised.
        return !ReadFixedWidthValues(lines, IntegerLine, IntegerLayout.PerRow, IntegerLayout,
                                     values, next);
    }

    FormatReadOutcome Read(const std::string& name, const TextLines& lines,
                           const FormatReadOptions& options) const override {
        FormatReadOutcome outcome;
        // Both helpers store the warning and hand back the outcome with no record; fail takes a
        // 0-based line index and reports it 1-based.
        auto fail = [&](std::size_t index, const std::string& detail) {
            outcome.Warning = LineWarning(name, index + 1, detail);
            return std::move(outcome);
        };
        auto failFile = [&](const std::string& detail) {
            outcome.Warning = FileWarning(name, detail);
            return std::move(outcome);
        };

        if (lines.empty()) {
            return failFile("the file is empty");
        }
        const DataType* type = ParseDataType(lines[0]);
        if (type == nullptr) {
            return fail(0, "the first line does not name an SMC data type "
                           "(\"2 CORRECTED ACCELEROGRAM\"); found " +
                               QuoteFileText(HeaderText(lines[0])));
        }
        if (!type->Holds.empty()) {
            return failFile(name + " holds " + std::string(type->Holds) + ", not acceleration");
        }
        // CommentLine (27) lines hold the whole header: text, integer and real blocks.
        if (lines.size() < CommentLine) {
            return failFile("the file ends inside its header");
        }

        DOUBLEVECTOR ints;
        DOUBLEVECTOR reals;
        std::size_t next = 0;
        if (const std::optional<RowFailure> failure =
                ReadFixedWidthValues(lines, IntegerLine, IntegerCount, IntegerLayout, ints, next)) {
            return fail(failure->Line, "integer header: " + failure->Detail);
        }
        if (const std::optional<RowFailure> failure =
                ReadFixedWidthValues(lines, RealLine, RealCount, RealLayout, reals, next)) {
            return fail(failure->Line, "real header: " + failure->Detail);
        }
        const double intMissing = ints[IntegerMissingSlot];
        const double realMissing = reals[RealMissingSlot];

        // A rate equal to the "missing" value: the samples are (time, value)
        // pairs at uneven times.
        const double rate = reals[SampleRateSlot];
        // A digitised analog file puts the real missing value (1.7E+38 in the layout above) where
        // the rate goes; any magnitude of 1e30 or more is treated the same way.
        if (rate == realMissing || std::fabs(rate) >= 1e30) {
            return failFile(name + " holds unevenly spaced (time, value) pairs digitised from an "
                                   "analog record, without a sampling rate: it is not read; "
                                   "resample it to a constant time step first");
        }
        // !(rate > 0) also catches NaN; a zero or negative rate would give no usable time step.
        if (!(rate > 0) || !std::isfinite(rate)) {
            return fail(RealLine, "the sampling rate (real header value " +
                                      std::to_string(SampleRateSlot + 1) + ") is " +
                                      FormatGeneral(rate) + " samples/s: it must be positive");
        }
        const double dt = 1.0 / rate;

        const double comments = ints[CommentCountSlot];
        const std::size_t commentCountLine = IntegerLine + CommentCountSlot / IntegerLayout.PerRow;
        std::size_t commentCount = 0;
        // A missing count means no comment lines; any other value must be a whole number from 0 to
        // one million.
        if (comments != intMissing && comments != -32768) {
            if (comments < 0 || comments != std::floor(comments) || comments > 1e6) {
                return fail(commentCountLine, "the count of comment lines (integer header value " +
                                                  std::to_string(CommentCountSlot + 1) + ") is " +
                                                  FormatGeneral(comments));
            }
            commentCount = static_cast<std::size_t>(comments);
        }
        // Each announced comment line must exist and start with '|' after trimming, so a wrong
        // count is caught here rather than by misreading comments as samples.
        for (std::size_t k = 0; k < commentCount; ++k) {
            const std::size_t j = CommentLine + k;
            if (j >= lines.size()) {
                return failFile("the file ends inside its comment lines");
            }
            const std::string_view comment = TrimLine(lines[j]);
            if (comment.empty() || comment.front() != '|') {
                return fail(j, "comment line " + std::to_string(k + 1) + " of " +
                                   std::to_string(commentCount) + " does not start with \"|\"");
            }
        }

        const double count = ints[SampleCountSlot];
        const std::size_t countLine = IntegerLine + SampleCountSlot / IntegerLayout.PerRow;
        // A fraction, zero, NaN or the missing value is refused, and the 1e9 bound keeps the cast
        // to size_t in range.
        if (count == intMissing || !(count > 0) || count != std::floor(count) || count > 1e9) {
            return fail(countLine, "the count of samples (integer header value " +
                                       std::to_string(SampleCountSlot + 1) + ") is " +
                                       FormatGeneral(count) + ": it must be positive");
        }
        const std::size_t npts = static_cast<std::size_t>(count);

        DOUBLEVECTOR values;
        // Samples start right after the comment lines: with 3 comments, at line index 30.
        const std::size_t first = CommentLine + commentCount;
        if (const std::optional<RowFailure> failure =
                ReadFixedWidthValues(lines, first, npts, DataLayout, values, next)) {
            return fail(failure->Line, failure->Detail);
        }
        if (const std::optional<RowFailure> failure =
                CheckShortLastRow(lines, first, npts, DataLayout)) {
            return fail(failure->Line, failure->Detail);
        }
        // Any non-blank line past the samples means the header's count is too small.
        for (std::size_t j = next; j < lines.size(); ++j) {
            if (!TrimLine(lines[j]).empty()) {
                return fail(j, "more values than the header states (" + std::to_string(npts) + ")");
            }
        }

        for (std::size_t i = 0; i < values.size(); ++i) {
            // Samples are in cm/s² and become g with the gravity in force; a value that turns
            // infinite is reported on its data line, e.g. sample i = 17 at 8 per row sits on line
            // first + 2.
            values[i] = AccelerationToG(values[i], AccelerationUnits::CmPerS2, options.Gravity);
            if (!std::isfinite(values[i])) {
                return fail(first + i / DataLayout.PerRow, "Floating point overflow");
            }
        }

        RecordInfo info;
        info.Format = std::string(Name());
        info.SourceUnits = std::string(AccelerationUnitsText(AccelerationUnits::CmPerS2));
        ReadTextInfo(lines, info);
        const double orientation = ints[OrientationSlot];
        if (info.Component.empty() && orientation != intMissing && orientation >= 0 &&
            orientation <= 360 && orientation == std::floor(orientation)) {
            info.Component = std::to_string(static_cast<int>(orientation));
        }
        outcome.Records.push_back(MakeRecord(name, dt, values, std::move(info)));
        return outcome;
    }

private:
    // Station, component, event and stated peak from the text lines.
    static void ReadTextInfo(const TextLines& lines, RecordInfo& info) {
        std::string station = HeaderText(lines[2]);
        if (station == "*") {
            station.clear();
        }
        // Line 6: "station = San Francisco, 1295 Shafter, F component=    360".
        const std::string_view line6 = lines[5];
        const std::size_t name = line6.find("station =");
        const std::size_t component = line6.find("component=");
        if (name != std::string_view::npos) {
            // 9 is the length of "station ="; the name runs up to "component=" when that follows
            // it, else to the end of the line.
            const std::size_t begin = name + 9;
            const std::size_t end =
                component == std::string_view::npos || component < begin ? line6.size() : component;
            const std::string stationName = HeaderText(line6.substr(begin, end - begin));
            if (!stationName.empty()) {
                station += (station.empty() ? "" : " ") + stationName;
            }
        }
        if (component != std::string_view::npos) {
            // 10 is the length of "component="; the rest of the line is the component.
            info.Component = HeaderText(line6.substr(component + 10));
        }
        info.Station = station;
        const std::string event = HeaderText(lines[3]);
        if (event != "*") {
            info.EventTime = event;
        }
        // Line 7: "epicentral dist =     89.0       pk     =    104.4", cm/s².
        const std::string_view line7 = lines[6];
        // The first "pk" on the line and the '=' after it lead to the peak; only the text up to
        // the next blank or tab is taken, and kept as written when it parses as a number.
        const std::size_t pk = line7.find("pk");
        if (pk != std::string_view::npos) {
            const std::size_t equals = line7.find('=', pk);
            if (equals != std::string_view::npos) {
                const std::string_view rest = TrimLine(line7.substr(equals + 1));
                const std::string_view number = rest.substr(0, rest.find_first_of(" \t"));
                if (ParseFieldNumber(number)) {
                    info.StatedPeak = std::string(number) + " cm/s²";
                }
            }
        }
    }
};

} // namespace

// One reader, built on the first call and shared by every caller.
const RecordFormat& SmcFormat() {
    static const SmcReader format;
    return format;
}
