#pragma once

// vorsen-cli's command line: a table of subcommands, each with the options it
// takes, and the parse of an argument list into a checked job. Qt-free and
// separate from the program's main so that it is tested without starting it.

#include "import/RecordImport.h"
#include "measures/GroundMotionParameters.h"
#include "processing/ProcessingChain.h"
#include "record/Timeserie.h"
#include "spectra/AnalysisSettings.h"
#include "spectra/SpectraEngine.h"
#include "spectra/TargetSpectrum.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// What a subcommand writes.
enum class CliReport {
    TimeHistory,
    Spectra,
    Ductility,
    GroundMotion,
    FourierSpectrum,
    RotD,
    Summary,
    Plot
};

// What `plot` draws: th the three time-history plots of each record, rs its
// spectra chart; the axis choices are those of the window's "Graph" tab.
enum class CliPlotKind { TimeHistory, Spectra };
enum class CliImageFormat { Png, Svg, Pdf };
struct CliPlot {
    CliPlotKind Kind = CliPlotKind::Spectra;
    int XAxis = 0;    // the chart's X-Axis list: 0 period, 1 frequency, 2 displacement
    int Quantity = 4; // the Y-Axis list, SpectrumQuantity order: sd sv sa psv psa
    bool LogX = false;
    bool LogY = false;
    CliImageFormat Image = CliImageFormat::Png;
    int Width = 1600;     // px
    int Height = 1000;    // px
    int Resolution = 150; // dpi
    // rs: the tripartite view (PSV against period or frequency, log-log,
    // with the lines of constant SD and PSA).
    bool Tripartite = false;
    // rs: every record of the files in one suite_RS.<ext>, at the first
    // damping ratio, with the suite's statistics from three records on.
    bool Overlay = false;
    // rs: a target spectrum drawn over the curves, and the period range of
    // each curve's scale factor to it.
    std::optional<TargetSpectrum> Target;
    double ScaleFirst = 0.1; // s
    double ScaleLast = 3.0;  // s
};

// One option of the table: its name with "--", the placeholder of its value
// (empty for a switch, which takes no value) and its line of help.
struct CliOption {
    std::string_view Name;
    std::string_view Value;
    std::string_view Help;
};

// One subcommand: its name, what it does, the options it takes.
struct CliSubcommand {
    std::string_view Name;
    std::string_view Summary;
    CliReport Report;
    std::vector<std::string_view> Options;
};

// Every option, in the order --help lists them.
const std::vector<CliOption>& CliOptions();
// Every subcommand, in the order --help lists them.
const std::vector<CliSubcommand>& CliSubcommands();

// The most sub-steps one record's analysis may take unless --max-work says
// otherwise: about a minute on one thread at EstimatedSubStepsPerSecond.
constexpr std::uint64_t DefaultMaxWork =
    static_cast<std::uint64_t>(60 * EstimatedSubStepsPerSecond);

// "about 40 s", "about 12 min", "about 5.3 h", "about 9 days": the time `work`
// sub-steps are expected to take on `threads` threads.
std::string ApproximateDuration(std::uint64_t work, unsigned threads);

// Everything a run needs, checked.
struct CliJob {
    const CliSubcommand* Command = nullptr;
    ImportRequest Import;
    BaselineCorrection Baseline = BaselineCorrection::None;
    ProcessingChain Processing = EmptyProcessingChain(); // no step on: no processing
    AnalysisSettings Settings;
    DOUBLEVECTOR DampingRatios;
    DOUBLEVECTOR Periods;
    DOUBLEVECTOR Ductilities;      // cd: ascending, checked
    double PostYieldRatio = 0;     // cd
    GroundMotionSettings Measures; // gm and fas
    CliPlot Plot;                  // plot
    std::string Folder = ".";
    std::string SummaryFile; // summary: empty = standard output
    unsigned Threads = 0;    // 0 = the processors this process may use
    unsigned Jobs = 0;       // files at once; 0 = the processors this process may use
    std::uint64_t MaxWork = DefaultMaxWork; // sub-steps per record; 0 = no limit
    std::vector<std::string> Files;
};

// A bad command line: the message printed before the usage text.
struct CliUsageError {
    std::string Message;
};

// Parses the arguments after the program name. Options may be written
// "--name value" or "--name=value", before or after the files; "--" ends them.
std::variant<CliJob, CliUsageError> ParseCommandLine(const std::vector<std::string>& args);

// The record files the inputs name, in order, each once. A folder gives the
// regular files directly in it (not those of its sub-folders, nor hidden
// ones), sorted by name; an input holding *, ? or [ that is not itself a file
// is a shell-style pattern (glob), its matches sorted; anything else stays as
// given (a file that cannot be read is reported when it is read). A file
// reached twice, through two inputs or two spellings of its path, comes once,
// at its first place. A folder without files adds a line to `messages`.
std::vector<std::string> ExpandRecordInputs(const std::vector<std::string>& inputs,
                                            std::vector<std::string>& messages);

// The --help text, built from the two tables.
std::string CliUsageText();
