/*
 * Turns the arguments of vorsen-cli into a checked CliJob, or into the first CliUsageError found.
 * ParseCommandLine takes the subcommand from the first argument, then sorts the rest into record
 * files and option values, accepting only options known to the CliOptions table and listed for
 * that subcommand in CliSubcommands. The values are then read in a fixed order: import options,
 * then processing, analysis settings, damping, ductility, measures and run options, then the plot
 * options. Each reader writes its part of the job, and later readers depend on fields that earlier
 * ones set. The same two tables also produce the --help text. ExpandRecordInputs turns folder,
 * pattern and file arguments into one list without repeats, and ApproximateDuration writes a work
 * estimate as a readable time.
 */
#include "cli/CommandLine.h"

#include "export/ChartImageSize.h"
#include "import/FreeFormatReader.h"
#include "import/FreeTypeTexts.h"
#include "import/PeriodFile.h"
#include "import/TargetFile.h"
#include "measures/SpectrumIntensity.h"
#include "spectra/ConstantDuctility.h"
#include "spectra/DampingAndPeriods.h"
#include "spectra/SpectraAnalysis.h"
#include "text/NumberText.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <utility>

#include <glob.h>

namespace {

// Options of the record files, shared by every subcommand that reads records.
constexpr std::string_view FreeTypeOptionNames[] = {"--dt", "--scale", "--skip", "--delimiter",
                                                    "--column"};

// Reads an unsigned decimal count within [low, high]. No sign, spaces or decimal point are
// allowed, so "-1" and " 3" fail, while "0005" reads as 5. The four-digit cap holds the value at
// 9999 or less, so the int cannot overflow before the range check runs.
std::optional<int> ParseCount(std::string_view text, int low, int high) {
    if (text.empty() || text.size() > 4) {
        return std::nullopt;
    }
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
    }
    if (value < low || value > high) {
        return std::nullopt;
    }
    return value;
}

// A whole number of 1 to 20 digits that fits in 64 bits.
std::optional<std::uint64_t> ParseWholeNumber(std::string_view text) {
    // Twenty digits is the length of the largest 64-bit value, so longer text is refused before it
    // is parsed; shorter text can still overflow and is caught inside the loop.
    if (text.empty() || text.size() > 20) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    constexpr std::uint64_t most = std::numeric_limits<std::uint64_t>::max();
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // value * 10 + digit stays within the maximum exactly when value <= (max - digit) / 10 in
        // integer division. At value 1844674407370955161 the digit 5 passes and gives the maximum
        // itself; the digit 6 gives a bound of 1844674407370955160 and is refused.
        if (value > (most - digit) / 10) {
            return std::nullopt;
        }
        value = value * 10 + digit;
    }
    return value;
}

// Always returns at least one part. Empty text gives one empty string and "a,,b" gives "a", "",
// "b", so empty entries reach the callers' own checks. When find returns npos, comma - start wraps
// around, and substr then takes the rest of the text.
std::vector<std::string> SplitAtCommas(const std::string& text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        parts.push_back(text.substr(start, comma - start));
        if (comma == std::string::npos) {
            return parts;
        }
        start = comma + 1;
    }
}

// Builds "auto|key|key...", with the keys in the order RecordFormats lists them; both the --format
// error and the help text use it.
std::string FormatKeys() {
    std::string keys = "auto";
    for (const RecordFormat* format : RecordFormats()) {
        keys += "|" + std::string(format->Key());
    }
    return keys;
}

// Linear search of the static option table by exact, case-sensitive name. The returned pointer
// refers to an element of that static vector, and nullptr means the option is unknown.
const CliOption* FindOption(std::string_view name) {
    for (const CliOption& option : CliOptions()) {
        if (option.Name == name) {
            return &option;
        }
    }
    return nullptr;
}

using OptionValues = std::map<std::string, std::string, std::less<>>;

// Returns nullptr only when the option was not given. A flag is stored with an empty value, so a
// non-null result means "given" for flags as well. The transparent comparator lets a string_view
// look up the map without building a std::string.
const std::string* Value(const OptionValues& values, std::string_view name) {
    const auto found = values.find(name);
    return found == values.end() ? nullptr : &found->second;
}

// Fills job.Import from the record options. With --format absent or "auto", Format keeps its
// default. An explicit format other than Free Type refuses every Free Type layout option, and
// "auto" accepts them.
std::optional<CliUsageError> ReadImportOptions(const OptionValues& values, CliJob& job) {
    FreeTypeParameters& parameters = job.Import.Options.FreeType;
    job.Import.Front = ImportFront::CommandLine;
    if (const std::string* given = Value(values, "--format")) {
        if (*given != "auto") {
            const RecordFormat* format = FindRecordFormat(*given);
            if (format == nullptr) {
                return CliUsageError{"--format takes " + FormatKeys() + ", not \"" + *given + "\""};
            }
            job.Import.Format = format->Id();
            if (format->Id() != RecordFormatId::FreeType) {
                for (const std::string_view name : FreeTypeOptionNames) {
                    if (Value(values, name) != nullptr) {
                        return CliUsageError{std::string(name) + " describes a Free Type file; a " +
                                             std::string(format->Name()) +
                                             " file states its own layout"};
                    }
                }
            }
        }
    }
    // The time step and the scaling factor, read as the import dialog reads them.
    FreeTypeTexts texts;
    const std::string* timeStep = Value(values, "--dt");
    const std::string* scalingFactor = Value(values, "--scale");
    // The defaults match the help text. The texts go through the same reader as the import dialog,
    // with '.' as the decimal separator. Only the time step and the scaling factor are taken from
    // its result; skip, column and delimiter are read below.
    texts.TimeStep = timeStep != nullptr ? *timeStep : "0.01";
    texts.ScalingFactor = scalingFactor != nullptr ? *scalingFactor : "1";
    const auto read = ReadFreeTypeParameters(texts, '.');
    if (const auto* failure = std::get_if<FreeTypeFailure>(&read)) {
        return CliUsageError{failure->Message};
    }
    parameters.TimeStep = std::get<FreeTypeParameters>(read).TimeStep;
    parameters.ScalingFactor = std::get<FreeTypeParameters>(read).ScalingFactor;
    // The skip count runs from 0 to 100. The column runs from 1 to 100 because columns are counted
    // from one.
    if (const std::string* given = Value(values, "--skip")) {
        const std::optional<int> count = ParseCount(*given, 0, 100);
        if (!count) {
            return CliUsageError{"--skip takes a whole number from 0 to 100, not \"" + *given +
                                 "\""};
        }
        parameters.LinesToSkip = *count;
    }
    if (const std::string* given = Value(values, "--column")) {
        const std::optional<int> column = ParseCount(*given, 1, 100);
        if (!column) {
            return CliUsageError{"--column takes a whole number from 1 to 100, not \"" + *given +
                                 "\""};
        }
        parameters.AccelerationColumn = *column;
    }
    // Only the words "comma" and "space" are accepted, not the characters themselves.
    if (const std::string* given = Value(values, "--delimiter")) {
        if (*given == "comma") {
            parameters.Delimiter = FieldDelimiter::Comma;
        } else if (*given == "space") {
            parameters.Delimiter = FieldDelimiter::Space;
        } else {
            return CliUsageError{"--delimiter takes comma or space, not \"" + *given + "\""};
        }
    }
    // nullopt means every import option was read; the first refusal ends the reading, so later
    // options are never checked.
    return std::nullopt;
}

// A number option that must be greater than zero, into `target` when given.
std::optional<CliUsageError> ReadPositive(const OptionValues& values, std::string_view name,
                                          const char* what, double& target) {
    // Leaves target unchanged when the option is absent. Because the comparison is negated, a NaN
    // fails the check just as zero or a negative number does.
    const std::string* given = Value(values, name);
    if (given == nullptr) {
        return std::nullopt;
    }
    const std::optional<double> number = ParseNumber(*given);
    if (!number || !(*number > 0.0)) {
        return CliUsageError{std::string(name) + " takes " + what + " greater than zero, not \"" +
                             *given + "\""};
    }
    target = *number;
    return std::nullopt;
}

// The Butterworth step of the chain: --highpass, --lowpass, --filter-order, --causal.
std::optional<CliUsageError> ReadFilterOptions(const OptionValues& values, ProcessingChain& chain) {
    // --highpass sets the low-cut frequency LowCut, and --lowpass sets the high-cut HighCut. The
    // step is switched on before its value is checked, but a bad value returns an error anyway.
    if (Value(values, "--highpass") != nullptr) {
        chain.HighPass = true;
        if (auto error = ReadPositive(values, "--highpass", "a frequency in Hz", chain.LowCut)) {
            return error;
        }
    }
    if (Value(values, "--lowpass") != nullptr) {
        chain.LowPass = true;
        if (auto error = ReadPositive(values, "--lowpass", "a frequency in Hz", chain.HighCut)) {
            return error;
        }
    }
    // Checked only when both are given, and it needs a strict order: --highpass 0.1 --lowpass 25
    // passes, while 5 and 5 is refused.
    if (chain.HighPass && chain.LowPass && !(chain.LowCut < chain.HighCut)) {
        return CliUsageError{"--lowpass must be greater than --highpass for a band-pass"};
    }
    const bool filtered = chain.HighPass || chain.LowPass;
    // The order text is parsed before the filter check, so a malformed order gets the range
    // message even when no filter was given.
    if (const std::string* given = Value(values, "--filter-order")) {
        const std::optional<int> order = ParseCount(*given, 1, 8);
        if (!order) {
            return CliUsageError{"--filter-order takes a whole number from 1 to 8, not \"" +
                                 *given + "\""};
        }
        if (!filtered) {
            return CliUsageError{"--filter-order needs --highpass or --lowpass"};
        }
        chain.FilterOrder = *order;
    }
    // --causal clears ZeroPhase; without it the chain keeps its default value.
    if (Value(values, "--causal") != nullptr) {
        if (!filtered) {
            return CliUsageError{"--causal needs --highpass or --lowpass"};
        }
        chain.ZeroPhase = false;
    }
    return std::nullopt;
}

// The record processing chain: the steps the options switch on, in the
// chain's order. One correction at a time: not together with --baseline.
std::optional<CliUsageError> ReadChainOptions(const OptionValues& values, CliJob& job) {
    ProcessingChain& chain = job.Processing;
    // Both mean options switch on RemoveMean; only --pre-event-mean also sets PreEventSeconds.
    if (Value(values, "--demean") != nullptr) {
        chain.RemoveMean = true;
    }
    if (Value(values, "--pre-event-mean") != nullptr) {
        chain.RemoveMean = true;
        if (auto error = ReadPositive(values, "--pre-event-mean", "a duration in seconds",
                                      chain.PreEventSeconds)) {
            return error;
        }
    }
    if (const std::string* given = Value(values, "--detrend")) {
        const std::optional<int> order = ParseCount(*given, 0, 6);
        if (!order) {
            return CliUsageError{"--detrend takes a polynomial order from 0 to 6, not \"" + *given +
                                 "\""};
        }
        chain.Detrend = true;
        chain.DetrendOrder = *order;
    }
    // The fraction must be in (0, 0.5], so at most half of the record is tapered from each end.
    if (const std::string* given = Value(values, "--taper")) {
        const std::optional<double> fraction = ParseNumber(*given);
        if (!fraction || !(*fraction > 0.0 && *fraction <= 0.5)) {
            return CliUsageError{"--taper takes a fraction greater than 0 and at most 0.5, not \"" +
                                 *given + "\""};
        }
        chain.Taper = true;
        chain.TaperFraction = *fraction;
    }
    if (auto error = ReadFilterOptions(values, chain)) {
        return error;
    }
    // Runs after every chain option is read. It also needs job.Baseline to be set already, which
    // is why ReadProcessingOptions reads --baseline before it calls this function.
    if (HasProcessingStep(chain) && job.Baseline != BaselineCorrection::None) {
        return CliUsageError{"--baseline and the processing options (--demean, --pre-event-mean, "
                             "--detrend, --taper, --highpass, --lowpass) are two corrections: "
                             "give one or the other"};
    }
    return std::nullopt;
}

// The settings of gm and fas, once the analysis settings are read.
std::optional<CliUsageError> ReadMeasureOptions(const OptionValues& values, CliJob& job) {
    // gm's spectrum intensity needs oscillators of the SpectrumIntensityDamping ratio. The check
    // uses job.Settings, so it must run after those settings are stored in the job.
    if (job.Command->Report == CliReport::GroundMotion) {
        // The spectrum intensity and the predominant period: 5 % oscillators.
        if (std::optional<std::string> refusal =
                CheckSpectraInputs(job.Settings, {SpectrumIntensityDamping})) {
            return CliUsageError{*refusal};
        }
    }
    // Only checks that each value is a number. Range checks are left to CheckGroundMotionSettings,
    // which also sees the defaults of any option that was not given.
    for (const auto& [name, field] :
         {std::pair<const char*, double*>{"--bracket-threshold", &job.Measures.BracketThreshold},
          {"--smoothing-b", &job.Measures.SmoothingB}}) {
        if (const std::string* given = Value(values, name)) {
            const std::optional<double> value = ParseNumber(*given, '.');
            if (!value) {
                return CliUsageError{std::string(name) + " takes a number, not \"" + *given + "\""};
            }
            *field = *value;
        }
    }
    // Runs for every subcommand that reaches this point, on the job's measure values, whether or
    // not they were given.
    if (std::optional<std::string> refusal = CheckGroundMotionSettings(job.Measures)) {
        return CliUsageError{*refusal};
    }
    return std::nullopt;
}

// The damping fields, read as the spectra page reads them (1 to 9 values; one
// for cd), and the period grid with them, for the subcommands that analyse
// oscillators of chosen dampings.
std::optional<CliUsageError> ReadDampingOptions(const OptionValues& values, CliJob& job) {
    // Only cd, summary, rs, rotd and plot analyse chosen dampings; th, gm and fas return at once.
    // plot arrives here for th as well, because the plot kind is read later.
    const CliReport report = job.Command->Report;
    const bool ductility = report == CliReport::Ductility;
    const bool summary = report == CliReport::Summary;
    if (!ductility && !summary && report != CliReport::Spectra && report != CliReport::RotD &&
        report != CliReport::Plot) {
        return std::nullopt;
    }
    const std::string* given = Value(values, "--damping");
    // With no option the default is one value of 5. An empty --damping gives one empty text, which
    // ReadDampingRatios then judges. cd and summary need exactly one value; the others take from
    // one to nine.
    const std::vector<std::string> dampingTexts =
        SplitAtCommas(given != nullptr ? *given : std::string("5"));
    if ((ductility || summary) && dampingTexts.size() != 1) {
        return CliUsageError{"--damping takes one value for " + std::string(job.Command->Name) +
                             ", not " + std::to_string(dampingTexts.size())};
    }
    if (dampingTexts.size() > 9) {
        return CliUsageError{"--damping takes 1 to 9 values, not " +
                             std::to_string(dampingTexts.size())};
    }
    // Fills job.DampingRatios from the texts, with the count passed in as an int.
    if (std::optional<DampingFailure> failure = ReadDampingRatios(
            job.DampingRatios, dampingTexts, static_cast<int>(dampingTexts.size()), '.')) {
        return CliUsageError{failure->Message};
    }
    // summary has its own fixed periods, so only the settings and the dampings are checked, and
    // job.Periods is left untouched.
    if (summary) {
        // Its periods are the summary's own list, not the grid.
        if (std::optional<std::string> refusal =
                CheckSpectraInputs(job.Settings, job.DampingRatios)) {
            return CliUsageError{*refusal};
        }
        return std::nullopt;
    }
    // PrepareSpectraGrid fills job.Periods from the settings. The frequencies it returns are local
    // and are dropped when this function returns.
    DOUBLEVECTOR frequencies;
    PrepareSpectraGrid(job.Settings, job.DampingRatios, job.Periods, frequencies);
    if (std::optional<std::string> refusal = CheckSpectraInputs(job.Settings, job.DampingRatios)) {
        return CliUsageError{*refusal};
    }
    return std::nullopt;
}

// cd's ductility values and post-yield stiffness ratio.
std::optional<CliUsageError> ReadDuctilityOptions(const OptionValues& values, CliJob& job) {
    // Only cd reads these. The ductilities default to "2,4,6", and PostYieldRatio keeps the job's
    // default when --post-yield-ratio is absent.
    if (job.Command->Report != CliReport::Ductility) {
        return std::nullopt;
    }
    const std::string* ductility = Value(values, "--ductility");
    if (std::optional<std::string> failure = ReadDuctilities(
            SplitAtCommas(ductility != nullptr ? *ductility : "2,4,6"), job.Ductilities, '.')) {
        return CliUsageError{*failure};
    }
    if (const std::string* ratio = Value(values, "--post-yield-ratio")) {
        if (std::optional<std::string> failure =
                ReadPostYieldRatio(*ratio, job.PostYieldRatio, '.')) {
            return CliUsageError{*failure};
        }
    }
    return std::nullopt;
}

// How the run goes: --threads, --max-work, --out.
std::optional<CliUsageError> ReadRunOptions(const OptionValues& values, CliJob& job) {
    // --threads and --jobs both take 1 to 256. When absent, the job keeps its own defaults.
    if (const std::string* given = Value(values, "--threads")) {
        const std::optional<int> threads = ParseCount(*given, 1, 256);
        if (!threads) {
            return CliUsageError{"--threads takes a whole number from 1 to 256, not \"" + *given +
                                 "\""};
        }
        job.Threads = static_cast<unsigned>(*threads);
    }
    if (const std::string* given = Value(values, "--jobs")) {
        const std::optional<int> jobs = ParseCount(*given, 1, 256);
        if (!jobs) {
            return CliUsageError{"--jobs takes a whole number from 1 to 256, not \"" + *given +
                                 "\""};
        }
        job.Jobs = static_cast<unsigned>(*jobs);
    }
    // Any 64-bit whole number is stored as given, 0 included.
    if (const std::string* given = Value(values, "--max-work")) {
        const std::optional<std::uint64_t> limit = ParseWholeNumber(*given);
        if (!limit) {
            return CliUsageError{"--max-work takes a whole number of sub-steps (0 = no limit), "
                                 "not \"" +
                                 *given + "\""};
        }
        job.MaxWork = *limit;
    }
    // For summary, --out names the output file and must not be empty. For the other subcommands it
    // names the report folder, and no check is made here.
    if (const std::string* given = Value(values, "--out")) {
        if (job.Command->Report == CliReport::Summary) {
            if (given->empty()) {
                return CliUsageError{"--out takes a file name for summary, not \"\""};
            }
            job.SummaryFile = *given;
        } else {
            job.Folder = *given;
        }
    }
    return std::nullopt;
}

// The period grid: the linear one of --min-period, --max-period and
// --period-step (the default), or one of --log-periods, --periods and
// --period-file, into the texts the dialog's "Update" checks.
std::optional<CliUsageError> ReadGridOptions(const OptionValues& values,
                                             SettingsTexts& settingsTexts) {
    // The options of each grid; two grids given are refused by the first
    // option given of each, in the order of the table.
    constexpr std::string_view grids[][3] = {{"--min-period", "--max-period", "--period-step"},
                                             {"--log-periods", "", ""},
                                             {"--periods", "", ""},
                                             {"--period-file", "", ""}};
    // Each row of the table is one grid. The first option given in a row is taken as that row's
    // choice and the row is left, so --min-period with --max-period never conflict. A second row
    // with any option given is refused; --period-step with --periods gives "--period-step and
    // --periods are two period grids".
    std::string_view chosen;
    for (const auto& grid : grids) {
        for (const std::string_view name : grid) {
            if (name.empty() || Value(values, name) == nullptr) {
                continue;
            }
            if (!chosen.empty()) {
                return CliUsageError{std::string(chosen) + " and " + std::string(name) +
                                     " are two period grids: give one or the other"};
            }
            chosen = name;
            break;
        }
    }
    // The conflict check above ensures at most one branch can apply. When none applies, GridKind
    // stays as DefaultSettingsTexts set it, with the linear texts copied earlier.
    if (const std::string* given = Value(values, "--log-periods")) {
        // Only the count of parts is checked here; the three texts are judged by
        // UpdateAnalysisSettings.
        const std::vector<std::string> parts = SplitAtCommas(*given);
        if (parts.size() != 3) {
            return CliUsageError{"--log-periods takes FIRST,LAST,N, not \"" + *given + "\""};
        }
        settingsTexts.GridKind = PeriodGridKind::Logarithmic;
        settingsTexts.FirstPeriod = parts[0];
        settingsTexts.LastPeriod = parts[1];
        settingsTexts.PointsPerDecade = parts[2];
    } else if (const std::string* list = Value(values, "--periods")) {
        settingsTexts.GridKind = PeriodGridKind::List;
        settingsTexts.PeriodList = *list;
    } else if (const std::string* file = Value(values, "--period-file")) {
        auto read = ReadPeriodFile(*file);
        if (const std::string* message = std::get_if<std::string>(&read)) {
            return CliUsageError{*message};
        }
        // Written back with every digit, so that "Update" reads the same bits.
        settingsTexts.GridKind = PeriodGridKind::List;
        settingsTexts.PeriodList.clear();
        for (const double period : std::get<std::vector<double>>(read)) {
            // Seventeen significant digits are enough for a double to read back to the same value,
            // so the list the settings reader parses equals the file's numbers exactly.
            settingsTexts.PeriodList += FormatSignificant(period, 17, -5, 15) + "\n";
        }
    }
    return std::nullopt;
}

// One of the names of a list: its index, or nullopt.
std::optional<int> IndexOfName(const std::string& text,
                               std::initializer_list<std::string_view> names) {
    // Exact, case-sensitive match. Callers map the returned position to an axis, a quantity or an
    // enum, so the order of the names decides the value.
    int index = 0;
    for (const std::string_view name : names) {
        if (text == name) {
            return index;
        }
        ++index;
    }
    return std::nullopt;
}

// "WIDTHxHEIGHT" in pixels, each within the chart picture's bounds.
bool ReadImageSize(const std::string& text, int& width, int& height) {
    // Splits at the first 'x': "1600x1000" gives 1600 and 1000. "1600X1000" and "10x10x10" fail,
    // because ParseWholeNumber refuses any letter. width and height are written only on success.
    const std::size_t cross = text.find('x');
    if (cross == std::string::npos) {
        return false;
    }
    const std::optional<std::uint64_t> w =
        ParseWholeNumber(std::string_view(text).substr(0, cross));
    const std::optional<std::uint64_t> h =
        ParseWholeNumber(std::string_view(text).substr(cross + 1));
    const auto within = [](const std::optional<std::uint64_t>& value) {
        return value && *value >= MinChartPixels && *value <= MaxChartPixels;
    };
    if (!within(w) || !within(h)) {
        return false;
    }
    width = static_cast<int>(*w);
    height = static_cast<int>(*h);
    return true;
}

// plot rs's views: tripartite (pseudo-velocity on log-log axes against period
// or frequency), the overlay of every record, the target and its period range.
std::optional<CliUsageError> ReadPlotViews(const OptionValues& values, CliPlot& plot) {
    // Indexes follow the --x and --y lists: XAxis 2 is displacement and Quantity 3 is psv. This
    // runs after those options are read, and it forces both log axes, overriding --log-x and
    // --log-y.
    plot.Tripartite = Value(values, "--tripartite") != nullptr;
    plot.Overlay = Value(values, "--overlay") != nullptr;
    if (plot.Tripartite) {
        if (plot.XAxis == 2) {
            return CliUsageError{"--tripartite draws against period or frequency, not "
                                 "displacement"};
        }
        // --y psv is accepted with --tripartite, and any other --y is refused.
        if (const std::string* given = Value(values, "--y");
            given != nullptr && plot.Quantity != 3) {
            return CliUsageError{"--tripartite draws psv, not " + *given};
        }
        plot.Quantity = 3;
        plot.LogX = true;
        plot.LogY = true;
    }
    if (const std::string* given = Value(values, "--target")) {
        std::variant<TargetSpectrum, std::string> target = ReadTargetArgument(*given);
        if (const std::string* message = std::get_if<std::string>(&target)) {
            return CliUsageError{"--target: " + *message};
        }
        plot.Target = std::get<TargetSpectrum>(std::move(target));
    }
    // Needs a target and exactly two comma-separated numbers; CheckScaleRange then judges the
    // pair. When the option is absent, the plot keeps its default range.
    if (const std::string* given = Value(values, "--scale-periods")) {
        if (!plot.Target) {
            return CliUsageError{"--scale-periods is the range of the scale factors to --target: "
                                 "give a target"};
        }
        const std::vector<std::string> parts = SplitAtCommas(*given);
        const std::optional<double> first =
            parts.size() == 2 ? ParseNumber(parts[0], '.') : std::nullopt;
        const std::optional<double> last =
            parts.size() == 2 ? ParseNumber(parts[1], '.') : std::nullopt;
        if (!first || !last) {
            return CliUsageError{"--scale-periods takes FIRST,LAST in seconds, not \"" + *given +
                                 "\""};
        }
        if (std::optional<std::string> refusal = CheckScaleRange(*first, *last)) {
            return CliUsageError{"--scale-periods: " + *refusal};
        }
        plot.ScaleFirst = *first;
        plot.ScaleLast = *last;
    }
    return std::nullopt;
}

// plot's kind (the first name after plot), its axes and its picture.
std::optional<CliUsageError> ReadPlotOptions(const OptionValues& values, CliJob& job) {
    // The first file argument is the plot kind. It is removed from Files, so "plot rs a.at2" gives
    // Kind Spectra and Files {"a.at2"}.
    if (job.Command->Report != CliReport::Plot) {
        return std::nullopt;
    }
    CliPlot& plot = job.Plot;
    if (job.Files.empty()) {
        return CliUsageError{"plot needs th or rs before the files"};
    }
    const std::optional<int> kind = IndexOfName(job.Files.front(), {"th", "rs"});
    if (!kind) {
        return CliUsageError{"plot takes th or rs before the files, not \"" + job.Files.front() +
                             "\""};
    }
    job.Files.erase(job.Files.begin());
    plot.Kind = *kind == 0 ? CliPlotKind::TimeHistory : CliPlotKind::Spectra;
    // th draws no spectra chart, so any option of the spectra axes or views is refused instead of
    // being ignored.
    if (plot.Kind == CliPlotKind::TimeHistory) {
        for (const std::string_view name : {"--x", "--y", "--log-x", "--log-y", "--tripartite",
                                            "--overlay", "--target", "--scale-periods"}) {
            if (Value(values, name) != nullptr) {
                return CliUsageError{
                    std::string(name) +
                    " chooses an axis of the spectra chart: it applies to plot rs"};
            }
        }
    }
    if (const std::string* given = Value(values, "--x")) {
        const std::optional<int> axis =
            IndexOfName(*given, {"period", "frequency", "displacement"});
        if (!axis) {
            return CliUsageError{"--x takes period, frequency or displacement, not \"" + *given +
                                 "\""};
        }
        plot.XAxis = *axis;
    }
    if (const std::string* given = Value(values, "--y")) {
        const std::optional<int> quantity = IndexOfName(*given, {"sd", "sv", "sa", "psv", "psa"});
        if (!quantity) {
            return CliUsageError{"--y takes sd, sv, sa, psv or psa, not \"" + *given + "\""};
        }
        plot.Quantity = *quantity;
    }
    plot.LogX = Value(values, "--log-x") != nullptr;
    plot.LogY = Value(values, "--log-y") != nullptr;
    if (std::optional<CliUsageError> error = ReadPlotViews(values, plot)) {
        return error;
    }
    // The index 0, 1 or 2 becomes a CliImageFormat by cast, so this list must keep the same order
    // as that enumeration.
    if (const std::string* given = Value(values, "--image")) {
        const std::optional<int> format = IndexOfName(*given, {"png", "svg", "pdf"});
        if (!format) {
            return CliUsageError{"--image takes png, svg or pdf, not \"" + *given + "\""};
        }
        plot.Image = static_cast<CliImageFormat>(*format);
    }
    if (const std::string* given = Value(values, "--size")) {
        if (!ReadImageSize(*given, plot.Width, plot.Height)) {
            return CliUsageError{"--size takes WIDTHxHEIGHT in pixels, each from " +
                                 std::to_string(MinChartPixels) + " to " +
                                 std::to_string(MaxChartPixels) + ", not \"" + *given + "\""};
        }
    }
    // The four-digit limit of ParseCount is enough for the bounds of the resolution.
    if (const std::string* given = Value(values, "--dpi")) {
        const std::optional<int> dpi = ParseCount(*given, MinChartResolution, MaxChartResolution);
        if (!dpi) {
            return CliUsageError{"--dpi takes a whole number from " +
                                 std::to_string(MinChartResolution) + " to " +
                                 std::to_string(MaxChartResolution) + ", not \"" + *given + "\""};
        }
        plot.Resolution = *dpi;
    }
    return std::nullopt;
}

// Sets the order every later reader depends on. The baseline comes first and the settings texts
// are checked next, but job.Settings is assigned only after the chain is read. Damping and
// measures come after that assignment because they check job.Settings. A chain error therefore
// leaves job.Settings unchanged.
std::optional<CliUsageError> ReadProcessingOptions(const OptionValues& values, CliJob& job) {
    if (const std::string* given = Value(values, "--baseline")) {
        if (*given == "none") {
            job.Baseline = BaselineCorrection::None;
        } else if (*given == "linear") {
            job.Baseline = BaselineCorrection::Linear;
        } else if (*given == "parabolic") {
            job.Baseline = BaselineCorrection::Parabolic;
        } else {
            return CliUsageError{"--baseline takes none, linear or parabolic, not \"" + *given +
                                 "\""};
        }
    }

    // Analysis Settings: the texts of the dialog's fields, checked by "Update".
    SettingsTexts settingsTexts = DefaultSettingsTexts();
    // The texts are copied as given. UpdateAnalysisSettings does all the number and range checks,
    // in the same way as the dialog's "Update".
    for (const auto& [name, field] :
         {std::pair<const char*, std::string*>{"--min-period", &settingsTexts.MinPeriod},
          {"--max-period", &settingsTexts.MaxPeriod},
          {"--period-step", &settingsTexts.PeriodStep},
          {"--max-dt-over-t", &settingsTexts.MaxDtOverT},
          {"--beta", &settingsTexts.Beta},
          {"--gamma", &settingsTexts.Gamma},
          {"--gravity", &settingsTexts.Gravity}}) {
        if (const std::string* given = Value(values, name)) {
            *field = *given;
        }
    }
    if (std::optional<CliUsageError> error = ReadGridOptions(values, settingsTexts)) {
        return error;
    }
    if (const std::string* given = Value(values, "--method")) {
        if (*given == "exact") {
            settingsTexts.Method = SolverMethod::PiecewiseExact;
        } else if (*given == "newmark") {
            settingsTexts.Method = SolverMethod::Newmark;
        } else {
            return CliUsageError{"--method takes exact or newmark, not \"" + *given + "\""};
        }
    }
    // Starts from a default AnalysisSettings and applies the texts with '.' as the decimal
    // separator; either the new settings or a failure message comes back.
    auto updated = UpdateAnalysisSettings(AnalysisSettings{}, settingsTexts, '.');
    if (const SettingsFailure* failure = std::get_if<SettingsFailure>(&updated)) {
        return CliUsageError{failure->Message};
    }
    if (std::optional<CliUsageError> error = ReadChainOptions(values, job)) {
        return error;
    }
    job.Settings = std::get<AnalysisSettings>(updated);
    // The import uses the same gravity as the analysis, so records given in g convert with the
    // value of --gravity.
    job.Import.Options.Gravity = job.Settings.Gravity;

    if (std::optional<CliUsageError> error = ReadDampingOptions(values, job)) {
        return error;
    }
    if (std::optional<CliUsageError> error = ReadDuctilityOptions(values, job)) {
        return error;
    }
    if (std::optional<CliUsageError> error = ReadMeasureOptions(values, job)) {
        return error;
    }
    return ReadRunOptions(values, job);
}

} // namespace

// Built once, on first use. Its order is the order --help lists the options in. An empty Value
// marks a flag, which ParseCommandLine refuses to give a value. The names must match those the
// readers look up and those in CliSubcommands.
const std::vector<CliOption>& CliOptions() {
    static const std::vector<CliOption> options = {
        {"--format", "F", "record file format, one of (auto):"},
        {"--dt", "S", "Free Type: time step in seconds (0.01)"},
        {"--scale", "F", "Free Type: file value x F = acceleration in g (1)"},
        {"--skip", "N", "Free Type: header lines to skip, 0 to 100 (0)"},
        {"--delimiter", "comma|space", "Free Type: field delimiter (comma)"},
        {"--column", "N", "Free Type: acceleration column, 1 to 100 (1)"},
        {"--baseline", "none|linear|parabolic", "baseline correction before the report (none)"},
        {"--demean", "", "processing: remove the mean of the whole record"},
        {"--pre-event-mean", "S", "processing: remove the mean of the first S seconds"},
        {"--detrend", "N", "processing: remove a least-squares polynomial of order 0 to 6"},
        {"--taper", "F", "processing: cosine taper over fraction F of each end, 0 < F <= 0.5"},
        {"--highpass", "F_L", "processing: Butterworth high-pass (low-cut) at F_L Hz"},
        {"--lowpass", "F_H", "processing: Butterworth low-pass (high-cut) at F_H Hz"},
        {"--filter-order", "N", "processing: order of each filter, 1 to 8 (4)"},
        {"--causal", "", "processing: one forward pass instead of zero-phase"},
        {"--damping", "P[,P...]", "damping values in percent, 1 to 9 of them (5)"},
        {"--ductility", "M[,M...]", "cd: target ductilities, 1 to 4, each > 1 and <= 20 (2,4,6)"},
        {"--post-yield-ratio", "A", "cd: post-yield / elastic stiffness, 0 <= A < 1 (0)"},
        {"--min-period", "S", "first period of the grid in seconds (0.02)"},
        {"--max-period", "S", "end of the period grid in seconds (6)"},
        {"--period-step", "S", "step of the period grid in seconds (0.02)"},
        {"--log-periods", "FIRST,LAST,N",
         "logarithmic grid: N (1 to 1000) a decade, FIRST to LAST s"},
        {"--periods", "T[,T...]", "period grid of these periods in seconds"},
        {"--period-file", "FILE", "period grid of the periods (s) in the text FILE"},
        {"--method", "exact|newmark", "piecewise exact or Newmark's method (exact)"},
        {"--max-dt-over-t", "R", "largest integration sub-step / period (0.02)"},
        {"--beta", "B", "Newmark's beta, with --method newmark (0.25)"},
        {"--gamma", "G", "Newmark's gamma, with --method newmark (0.5)"},
        {"--gravity", "G", "gravitational acceleration in cm/s2 (980)"},
        {"--bracket-threshold", "G", "bracketed duration threshold in g, > 0 (0.05)"},
        {"--smoothing-b", "B", "Konno-Ohmachi smoothing b, > 0 and <= 1000 (40)"},
        {"--threads", "N", "threads of the analysis, 1 to 256 (the usable processors)"},
        {"--jobs", "N", "files processed at once, 1 to 256 (the usable processors)"},
        {"--max-work", "N", "most sub-steps one record's analysis may take, 0 = no limit"},
        {"--out", "PATH", "report folder (.), made when missing; summary: its file (stdout)"},
        {"--x", "period|frequency|displacement", "plot rs: the X axis (period)"},
        {"--y", "sd|sv|sa|psv|psa", "plot rs: the Y axis (psa)"},
        {"--log-x", "", "plot rs: logarithmic X axis"},
        {"--log-y", "", "plot rs: logarithmic Y axis"},
        {"--image", "png|svg|pdf", "plot: picture format (png)"},
        {"--size", "WxH", "plot: picture size in pixels, 100 to 10000 each (1600x1000)"},
        {"--dpi", "N", "plot: resolution in dpi, 30 to 1200 (150)"},
        {"--tripartite", "", "plot rs: PSV on log-log axes with lines of constant SD and PSA"},
        {"--overlay", "", "plot rs: every record in one suite_RS.<ext>, with mean and sigma"},
        {"--target", "FILE|asce7:SDS,SD1,TL|ec8:TYPE,GROUND,AG[,I[,XI]]",
         "plot rs: target spectrum (PSA in g) and each curve's scale factor"},
        {"--scale-periods", "FIRST,LAST", "plot rs: period range of the scale factors (0.1,3)"},
    };
    return options;
}

namespace {
// The options of a subcommand, group after group, in the order --help lists them.
using OptionGroup = std::vector<std::string_view>;
// Concatenates the groups in the order given; a name that appears twice is kept twice.
OptionGroup Join(std::initializer_list<OptionGroup> groups) {
    OptionGroup options;
    for (const OptionGroup& group : groups) {
        options.insert(options.end(), group.begin(), group.end());
    }
    return options;
}
} // namespace

// The groups are rebuilt on every call but read only once, when the static table is first
// initialised. Their string_views point at literals, so the table's entries stay valid after the
// local vectors are gone. An option left out of a subcommand's list is refused by ParseCommandLine
// for that subcommand.
const std::vector<CliSubcommand>& CliSubcommands() {
    // The groups most subcommands share: how a record is read, how it is
    // processed, the period grid and the single-degree-of-freedom solver.
    const OptionGroup record = {"--format", "--dt", "--scale", "--skip", "--delimiter", "--column"};
    const OptionGroup processing = {"--baseline", "--demean",       "--pre-event-mean",
                                    "--detrend",  "--taper",        "--highpass",
                                    "--lowpass",  "--filter-order", "--causal"};
    const OptionGroup grid = {"--min-period",  "--max-period", "--period-step",
                              "--log-periods", "--periods",    "--period-file"};
    const OptionGroup solver = {"--method", "--max-dt-over-t", "--beta", "--gamma"};
    static const std::vector<CliSubcommand> commands = {
        {"th", "write <base>_TH.csv for each record", CliReport::TimeHistory,
         Join({record, processing, {"--gravity", "--jobs", "--out"}})},
        {"rs", "write <base>_RS.csv for each record", CliReport::Spectra,
         Join({record,
               processing,
               {"--damping"},
               grid,
               solver,
               {"--gravity", "--threads", "--max-work", "--jobs", "--out"}})},
        {"cd", "write <base>_CD.csv (constant-ductility spectra) for each record",
         CliReport::Ductility,
         Join({record,
               processing,
               {"--damping", "--ductility", "--post-yield-ratio"},
               grid,
               {"--max-dt-over-t", "--gravity", "--threads", "--jobs", "--out"}})},
        {"gm", "write <base>_GM.csv (ground-motion parameters)", CliReport::GroundMotion,
         Join({record,
               processing,
               grid,
               solver,
               {"--gravity", "--bracket-threshold", "--threads", "--jobs", "--out"}})},
        {"fas", "write <base>_FAS.csv (Fourier spectrum)", CliReport::FourierSpectrum,
         Join({record, processing, {"--gravity", "--smoothing-b", "--jobs", "--out"}})},
        {"rotd", "write <base of H1>_RotD.csv for each pair H1 H2", CliReport::RotD,
         Join({record,
               processing,
               {"--damping"},
               grid,
               solver,
               {"--gravity", "--threads", "--out"}})},
        {"summary", "write one CSV row per record (a flatfile) to standard output or --out",
         CliReport::Summary,
         Join({record,
               processing,
               {"--damping"},
               solver,
               {"--gravity", "--threads", "--jobs", "--out"}})},
        {"plot", "write the picture <base>_TH.<ext> (th) or <base>_RS.<ext> (rs) of each record",
         CliReport::Plot,
         Join({record,
               processing,
               {"--damping"},
               grid,
               solver,
               {"--gravity", "--threads", "--max-work", "--jobs", "--out"},
               {"--x", "--y", "--log-x", "--log-y", "--image", "--size", "--dpi", "--tripartite",
                "--overlay", "--target", "--scale-periods"}})},
    };
    return commands;
}

// Builds the whole --help text from the two tables and a fixed tail. Usage lines are padded so
// that each summary starts at column 45 or later, and option lines so that each help text starts
// at column 26.
std::string CliUsageText() {
    std::string text;
    bool first = true;
    for (const CliSubcommand& command : CliSubcommands()) {
        std::string line = first ? "Usage: " : "       ";
        line += "vorsen-cli " + std::string(command.Name) +
                (command.Report == CliReport::RotD   ? " [options] H1 H2..."
                 : command.Report == CliReport::Plot ? " [options] th|rs FILE..."
                                                     : " [options] FILE...");
        // At least three spaces always follow the usage. "Usage: vorsen-cli rs [options] FILE..."
        // is 38 characters long, so it is padded to 45.
        line.resize(std::max<std::size_t>(line.size() + 3, 45), ' ');
        text += line + std::string(command.Summary) + "\n";
        first = false;
    }
    text += "       vorsen-cli --help\n\nOptions:\n";
    for (const CliOption& option : CliOptions()) {
        std::string line = "  " + std::string(option.Name);
        if (!option.Value.empty()) {
            line += " " + std::string(option.Value);
        }
        // A name and value of 26 characters or more go on a line of their own, with the help text
        // below at column 26; "  --format F" is 12 characters long and gets padded instead.
        if (line.size() >= 26) {
            text += line + "\n";
            line.clear();
        }
        line.resize(26, ' ');
        text += line + std::string(option.Help) + "\n";
        // The help of --format ends with a colon, and the list of keys follows it on the next line
        // at the same column.
        if (option.Name == "--format") {
            text += std::string(26, ' ') + FormatKeys() + "\n";
        }
    }
    text += "\nWhich subcommand takes which option:\n";
    for (const CliSubcommand& command : CliSubcommands()) {
        std::string line = "  " + std::string(command.Name) + ":";
        for (const std::string_view option : command.Options) {
            line += " " + std::string(option);
        }
        text += line + "\n";
    }
    // A fixed text; only DefaultMaxWork is filled in, as a decimal number.
    text += "\n"
            "Formats: free (Free Type, the column layout the --dt ... --column options describe),\n"
            "peer (PEER NGA .AT2), knet (K-NET / KiK-net ASCII), cosmos (COSMOS V0/V1/V2),\n"
            "esm (ESM ASCII), smc (USGS SMC), geonet (GeoNet V1A/V2A: one record per component).\n"
            "A standard file read with --format free is refused.\n"
            "\n"
            "Processing runs its steps in the order mean, detrend, taper, filter; the filter\n"
            "is zero-phase (forward, then backward: twice the order) unless --causal, with\n"
            "zero pads of 1.5 x order / F_L seconds at each end for a high-pass, removed\n"
            "afterwards. A band-pass is --highpass with --lowpass.\n"
            "rotd: each pair H1 H2 (one component per file, the same time step) gives\n"
            "RotD50 and RotD100 over the rotation angles 0 ... 179 degrees; the shorter\n"
            "record is extended with zeros, and the report says so.\n"
            "plot draws with the desktop program's own charts, offscreen (no display is\n"
            "needed): th the acceleration, velocity and displacement plots stacked in one\n"
            "picture, rs the spectra chart of the --damping values; each titled by the\n"
            "record, its correction and the damping. The picture is WxH pixels at --dpi,\n"
            "that is W/dpi by H/dpi inches (the size of the SVG and of the PDF page).\n"
            "\n"
            "Options may also be written --name=value and may come before or after the files.\n"
            "Numbers use '.' as the decimal separator, in the options and in the reports.\n"
            "The name of each written report goes to standard output; progress and\n"
            "failures go to standard error. A file whose report name an earlier file of the\n"
            "same call already wrote is refused (its report would replace the other).\n"
            "\n"
            "Before analysing a record, rs counts the oscillator sub-steps it will take:\n"
            "per damping value and period, (record samples - 1) x the sub-steps per sample,\n"
            "dt / (period x max-dt-over-t) + 1 truncated. A record above --max-work\n"
            "(" +
            std::to_string(DefaultMaxWork) +
            " sub-steps, about a minute on one thread) is refused with the count\n"
            "and the time expected; --max-work N raises the limit, --max-work 0 lifts it.\n"
            "A long analysis shows its progress on standard error when that is a terminal.\n"
            "\n"
            "Exit status: 0 every file reported, 1 some file failed or standard output\n"
            "could not be written, 2 bad options.\n";
    return text;
}

namespace {

// "th, rs, cd, gm, fas or rotd"
std::string SubcommandNames() {
    // Joins the names with ", " and puts " or " before the last one. A single subcommand would
    // give just its name.
    std::string names;
    const std::vector<CliSubcommand>& commands = CliSubcommands();
    for (std::size_t i = 0; i < commands.size(); ++i) {
        if (i > 0) {
            names += i + 1 == commands.size() ? " or " : ", ";
        }
        names += std::string(commands[i].Name);
    }
    return names;
}

// Exact, case-sensitive match against the subcommand table; nullptr when there is no match.
const CliSubcommand* FindSubcommand(const std::string& name) {
    for (const CliSubcommand& command : CliSubcommands()) {
        if (command.Name == name) {
            return &command;
        }
    }
    return nullptr;
}

} // namespace

// args excludes the program name, and args[0] must be the subcommand. When an option is repeated,
// its last value wins. Files and options may be mixed in any order, and the job is filled only
// after every argument has been sorted.
std::variant<CliJob, CliUsageError> ParseCommandLine(const std::vector<std::string>& args) {
    if (args.empty()) {
        return CliUsageError{"no command given: " + SubcommandNames()};
    }
    CliJob job;
    job.Command = FindSubcommand(args[0]);
    if (job.Command == nullptr) {
        return CliUsageError{"unknown command \"" + args[0] + "\": " + SubcommandNames()};
    }

    OptionValues values;
    bool optionsEnded = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Anything that does not start with "--" is a file, including "-" and "-v". After "--",
        // every argument is a file, even one that starts with dashes.
        if (optionsEnded || arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
            job.Files.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        std::string name = arg;
        std::optional<std::string> value;
        // Splits at the first '=', so "--target=asce7:1,0.5,8" gives the value "asce7:1,0.5,8",
        // and the value itself may contain '='.
        if (const std::size_t equals = arg.find('='); equals != std::string::npos) {
            name = arg.substr(0, equals);
            value = arg.substr(equals + 1);
        }
        const CliOption* option = FindOption(name);
        if (option == nullptr) {
            return CliUsageError{"unknown option " + name};
        }
        // The option is first looked up in the global table (an unknown name is refused) and then
        // in the subcommand's list (a name that does not apply is refused).
        const std::vector<std::string_view>& taken = job.Command->Options;
        if (std::find(taken.begin(), taken.end(), name) == taken.end()) {
            return CliUsageError{"option " + name + " does not apply to " +
                                 std::string(job.Command->Name)};
        }
        if (option->Value.empty()) {
            if (value) {
                return CliUsageError{"option " + name + " takes no value"};
            }
            value = "";
        } else if (!value) {
            if (i + 1 >= args.size()) {
                return CliUsageError{"option " + name + " needs a value"};
            }
            // Takes the next argument whatever it looks like, so "--dt --scale" gives --dt the
            // value "--scale". ++i keeps the loop from reading it again as a file.
            value = args[++i];
        }
        values[name] = *value;
    }
    // plot removes its kind word before the empty-files check, so "plot rs" with nothing after it
    // gets "no record file given".
    if (std::optional<CliUsageError> error = ReadImportOptions(values, job)) {
        return *error;
    }
    if (std::optional<CliUsageError> error = ReadProcessingOptions(values, job)) {
        return *error;
    }
    if (std::optional<CliUsageError> error = ReadPlotOptions(values, job)) {
        return *error;
    }
    if (job.Files.empty()) {
        return CliUsageError{"no record file given"};
    }
    // rotd reads the files in consecutive pairs, so an odd count such as three files is refused.
    if (job.Command->Report == CliReport::RotD && job.Files.size() % 2 != 0) {
        return CliUsageError{"rotd takes the files in pairs of two horizontal components, not " +
                             std::to_string(job.Files.size()) + " files"};
    }
    return job;
}

// Each input is handled in one of three ways. A folder gives its non-hidden regular files, sorted
// but not searched recursively. A wildcard pattern that is not itself an existing path gives its
// matches, sorted. Anything else is kept as written, even when it does not exist. Repeats are
// dropped by canonical path, and the first spelling and position are kept. Only an empty folder
// adds a message.
std::vector<std::string> ExpandRecordInputs(const std::vector<std::string>& inputs,
                                            std::vector<std::string>& messages) {
    namespace fs = std::filesystem;
    std::vector<std::string> files;
    std::set<std::string> seen; // the canonical paths of the files so far
    auto add = [&](const std::string& file) {
        std::error_code error;
        // weakly_canonical resolves "." and ".." and links in the existing part of the path, so
        // "a.at2" and "./a.at2" count as one file. On an error the raw text is used as the key
        // instead.
        const fs::path canonical = fs::weakly_canonical(fs::path(file), error);
        if (seen.insert(error ? file : canonical.string()).second) {
            files.push_back(file);
        }
    };
    for (const std::string& input : inputs) {
        std::error_code error;
        // An error while listing the folder ends the loop, and the files found before it are kept.
        // is_regular_file follows symbolic links.
        if (fs::is_directory(input, error)) {
            std::vector<std::string> inFolder;
            for (fs::directory_iterator entry(input, error), end; !error && entry != end;
                 entry.increment(error)) {
                const std::string name = entry->path().filename().string();
                std::error_code kind;
                if (!name.empty() && name[0] != '.' && entry->is_regular_file(kind)) {
                    // The path is joined from the input as the user wrote it, so messages and
                    // reports show their spelling of the folder.
                    inFolder.push_back((fs::path(input) / name).string());
                }
            }
            std::sort(inFolder.begin(), inFolder.end());
            if (inFolder.empty()) {
                messages.push_back("vorsen-cli: the folder " + input + " holds no record file");
            }
            for (const std::string& file : inFolder) {
                add(file);
            }
            continue;
        }
        // The exists check lets a file whose name really contains '*', '?' or '[' be used as it
        // is. When glob finds no match or fails, the code falls through, and the pattern itself is
        // added as a file.
        if (input.find_first_of("*?[") != std::string::npos && !fs::exists(input, error)) {
            glob_t matches{};
            if (::glob(input.c_str(), 0, nullptr, &matches) == 0) {
                std::vector<std::string> matched(matches.gl_pathv,
                                                 matches.gl_pathv + matches.gl_pathc);
                ::globfree(&matches);
                // Sorted by byte value, the same order as the folder listing, whatever the
                // locale's collation.
                std::sort(matched.begin(), matched.end());
                for (const std::string& file : matched) {
                    add(file);
                }
                continue;
            }
            ::globfree(&matches);
        }
        add(input);
    }
    return files;
}

// seconds = work / (EstimatedSubStepsPerSecond × threads), where 0 threads counts as 1. The unit
// is chosen before rounding: 5400 s gives the unit h and "about 1.5 h", 45 s gives "about 45 s",
// and 0.4 s keeps the unit s and gives "less than 1 s".
std::string ApproximateDuration(std::uint64_t work, unsigned threads) {
    const double seconds =
        static_cast<double>(work) / (EstimatedSubStepsPerSecond * std::max(1u, threads));
    struct Unit {
        double Seconds;
        const char* Name;
    };
    // The largest unit the time reaches at least once, "s" for less.
    constexpr Unit units[] = {{86400, "days"}, {3600, "h"}, {60, "min"}, {1, "s"}};
    const Unit* unit = &units[3];
    for (const Unit& candidate : units) {
        if (seconds >= candidate.Seconds) {
            unit = &candidate;
            break;
        }
    }
    // A value below 1 can only occur with the unit s, since any larger unit is chosen only when
    // seconds reaches it.
    const double value = seconds / unit->Seconds;
    if (value < 1) {
        return "less than 1 s";
    }
    // Tenths below 10 of a unit above the second, whole units else; digits
    // written by hand, so that the decimal point is '.' in any locale.
    if (value < 10 && unit->Seconds > 1) {
        // Rounds to tenths, so 1.54 h gives 15 tenths and "about 1.5 h". 9.96 min gives 100 tenths
        // and "about 10.0 min". Seconds never get tenths: 5.4 s gives "about 5 s".
        const auto tenths = static_cast<long long>(std::floor(value * 10 + 0.5));
        return "about " + std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " " +
               unit->Name;
    }
    // Rounding comes after the unit is chosen, so 59.6 s reads "about 60 s", not "about 1.0 min".
    return "about " + std::to_string(static_cast<long long>(std::floor(value + 0.5))) + " " +
           unit->Name;
}
