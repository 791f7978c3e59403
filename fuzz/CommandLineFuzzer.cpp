// libFuzzer target: vorsen-cli's option parser. The input is the argument
// list after the program name, one argument per NUL-separated piece.
//
// Besides the sanitizers, the target aborts when the parser breaks one of its
// promises: a refusal without a message, or a job that does not hold what the
// run relies on (a known subcommand, at least one file, settings that passed
// the dialog's checks, the Free Type layout in range, for "rs" 1 to 9 damping
// ratios strictly ascending above -1 and below 1 and a strictly ascending
// period grid from 0 of at most 100001 periods: from Min. Period up to Max.
// Period, from First Period up to Last Period, or period 0 and the list, as
// the grid chosen). And the two spellings of an option that takes a value,
// "--name=value" and "--name value", give the same job or the same message.
#include "FuzzSupport.h"

#include "cli/CommandLine.h"
#include "export/ChartImageSize.h"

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

bool SameValues(const DOUBLEVECTOR& a, const DOUBLEVECTOR& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), SameBits);
}

void CheckJob(const CliJob& job, const std::vector<std::string>& args) {
    const auto& commands = CliSubcommands();
    Expect(job.Command != nullptr &&
               std::any_of(commands.begin(), commands.end(),
                           [&](const CliSubcommand& c) { return &c == job.Command; }),
           "a job runs a subcommand of the table");
    Expect(job.Command->Name == args.front(), "the job runs the subcommand named first");
    Expect(!job.Files.empty(), "a job has a record file");
    for (const std::string& file : job.Files) {
        Expect(std::find(args.begin() + 1, args.end(), file) != args.end(),
               "every file of a job is one of the arguments");
    }

    const AnalysisSettings& s = job.Settings;
    Expect(s.MinPeriod > 0 && s.MaxPeriod > s.MinPeriod && s.PeriodStep > 0 &&
               s.PeriodStep <= s.MaxPeriod - s.MinPeriod && s.MaxDtOverT > 0 && s.Gravity > 0,
           "the settings of a job passed the dialog's checks");
    Expect(std::isfinite(s.MaxPeriod) && std::isfinite(s.Gravity) && std::isfinite(s.MaxDtOverT) &&
               std::isfinite(s.NewmarkBeta) && std::isfinite(s.NewmarkGamma),
           "the settings of a job are finite");
    Expect(s.Method == 0 || s.Method == 1, "the method of a job is one of the two");
    Expect(SameBits(job.Import.Options.Gravity, s.Gravity), "the import uses the job's gravity");

    const FreeTypeParameters& layout = job.Import.Options.FreeType;
    Expect(layout.LinesToSkip >= 0 && layout.LinesToSkip <= 100 && layout.AccelerationColumn >= 1 &&
               layout.AccelerationColumn <= 100,
           "the Free Type layout is in range");
    Expect(std::isfinite(layout.TimeStep) && std::isfinite(layout.ScalingFactor),
           "the Free Type numbers are finite");
    Expect(job.Threads <= 256, "a job runs at most 256 threads");

    if (job.Command->Report == CliReport::Plot) {
        const CliPlot& plot = job.Plot;
        Expect(plot.Width >= MinChartPixels && plot.Width <= MaxChartPixels &&
                   plot.Height >= MinChartPixels && plot.Height <= MaxChartPixels &&
                   plot.Resolution >= MinChartResolution && plot.Resolution <= MaxChartResolution,
               "a plot's picture is within the bounds");
        Expect(plot.XAxis >= 0 && plot.XAxis <= 2 && plot.Quantity >= 0 && plot.Quantity <= 4,
               "a plot's axes are entries of the chart's lists");
        Expect(plot.Kind == CliPlotKind::Spectra ||
                   (plot.XAxis == 0 && plot.Quantity == 4 && !plot.LogX && !plot.LogY),
               "a time-history plot takes no spectra axis");
    }
    if (job.Command->Report == CliReport::TimeHistory) {
        Expect(job.DampingRatios.empty() && job.Periods.empty(),
               "a time-history job has no spectrum grid");
        return;
    }
    if (job.Command->Report == CliReport::Summary) {
        // Its pseudo-accelerations are at the summary's own periods.
        Expect(job.DampingRatios.size() == 1 && job.DampingRatios[0] > -1 &&
                   job.DampingRatios[0] < 1 && job.Periods.empty(),
               "a summary job has one damping ratio and no period grid");
        Expect(s.Method == 0 || s.NewmarkBeta != 0, "Newmark's beta of a summary job is not 0");
        return;
    }
    if (job.Command->Report == CliReport::GroundMotion ||
        job.Command->Report == CliReport::FourierSpectrum) {
        // Their oscillators (spectrum intensity, predominant period) are 5 %.
        Expect(job.DampingRatios.empty(), "a ground-motion job takes no damping ratios");
        Expect(job.Measures.BracketThreshold > 0 && job.Measures.SmoothingB > 0,
               "the ground-motion settings passed their checks");
        if (job.Periods.empty()) {
            return;
        }
    } else {
        Expect(!job.DampingRatios.empty() && job.DampingRatios.size() <= 9,
               "a spectra job has 1 to 9 damping ratios");
        Expect(job.Command->Report != CliReport::Ductility || job.DampingRatios.size() == 1,
               "a constant-ductility job has one damping ratio");
        Expect(StrictlyAscending(job.DampingRatios), "the damping ratios are strictly ascending");
        Expect(job.DampingRatios.front() > -1 && job.DampingRatios.back() < 1,
               "every damping ratio lies between -1 and 1");
    }
    if (job.Command->Report == CliReport::Ductility) {
        Expect(!job.Ductilities.empty() && job.Ductilities.size() <= 4 &&
                   StrictlyAscending(job.Ductilities) && job.Ductilities.front() > 1 &&
                   job.Ductilities.back() <= 20,
               "a constant-ductility job has 1 to 4 ascending ductilities in (1, 20]");
        Expect(job.PostYieldRatio >= 0 && job.PostYieldRatio < 1,
               "the post-yield stiffness ratio lies in [0, 1)");
    }
    Expect(job.Periods.size() >= 2 && job.Periods.size() <= 100001 && job.Periods[0] == 0,
           "the period grid starts at 0 and holds at most 100001 periods");
    Expect(StrictlyAscending(job.Periods), "the period grid is strictly ascending");
    switch (s.GridKind) {
    case PeriodGridKind::Linear:
        Expect(SameBits(job.Periods[1], s.MinPeriod) && job.Periods.back() <= s.MaxPeriod,
               "the linear grid goes from Min. Period up to Max. Period");
        break;
    case PeriodGridKind::Logarithmic:
        Expect(s.PointsPerDecade >= 1 && s.PointsPerDecade <= 1000 &&
                   SameBits(job.Periods[1], s.FirstPeriod) && job.Periods.back() <= s.LastPeriod,
               "the logarithmic grid goes from First Period up to Last Period");
        break;
    case PeriodGridKind::List:
        Expect(std::equal(job.Periods.begin() + 1, job.Periods.end(), s.PeriodList.begin(),
                          s.PeriodList.end(), SameBits),
               "the list grid is period 0 and the list");
        break;
    default:
        Expect(false, "the period grid is one of the three kinds");
    }
    Expect(s.Method == 0 || s.NewmarkBeta != 0, "Newmark's beta of a spectra job is not 0");
}

bool SameJob(const CliJob& a, const CliJob& b) {
    const AnalysisSettings& s = a.Settings;
    const AnalysisSettings& t = b.Settings;
    const FreeTypeParameters& p = a.Import.Options.FreeType;
    const FreeTypeParameters& q = b.Import.Options.FreeType;
    return a.Command == b.Command && a.Files == b.Files && a.Folder == b.Folder &&
           a.SummaryFile == b.SummaryFile && a.Jobs == b.Jobs && a.Threads == b.Threads &&
           a.Baseline == b.Baseline && a.Import.Format == b.Import.Format &&
           SameBits(s.Gravity, t.Gravity) && SameBits(s.MinPeriod, t.MinPeriod) &&
           SameBits(s.MaxPeriod, t.MaxPeriod) && SameBits(s.PeriodStep, t.PeriodStep) &&
           s.GridKind == t.GridKind && SameBits(s.FirstPeriod, t.FirstPeriod) &&
           SameBits(s.LastPeriod, t.LastPeriod) && s.PointsPerDecade == t.PointsPerDecade &&
           SameValues(s.PeriodList, t.PeriodList) && s.Method == t.Method &&
           SameBits(s.MaxDtOverT, t.MaxDtOverT) && SameBits(s.NewmarkBeta, t.NewmarkBeta) &&
           SameBits(s.NewmarkGamma, t.NewmarkGamma) && SameBits(p.TimeStep, q.TimeStep) &&
           SameBits(p.ScalingFactor, q.ScalingFactor) && p.LinesToSkip == q.LinesToSkip &&
           p.Delimiter == q.Delimiter && p.AccelerationColumn == q.AccelerationColumn &&
           SameValues(a.DampingRatios, b.DampingRatios) && SameValues(a.Periods, b.Periods);
}

// The option of the table with this name, or none.
const CliOption* KnownOption(const std::string& name) {
    const auto& options = CliOptions();
    const auto found = std::find_if(options.begin(), options.end(),
                                    [&](const CliOption& option) { return option.Name == name; });
    return found == options.end() ? nullptr : &*found;
}

bool TakesValue(const std::string& name) {
    const CliOption* option = KnownOption(name);
    return option != nullptr && !option->Value.empty();
}

// The arguments with every option that takes a value written "--name=value"
// written "--name value" instead, walking them as the parser does: the
// argument after such a "--name" is its value whatever it looks like, a switch
// takes none ("--causal=x" is refused, "--causal x" names a file x, so a
// switch keeps its spelling), "--" ends the options, and "--=value" stays
// ("--" alone would end them).
std::vector<std::string> SplitAtEquals(const std::vector<std::string>& args) {
    std::vector<std::string> split;
    bool ended = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (i == 0 || ended || arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
            split.push_back(arg);
            continue;
        }
        if (arg == "--") {
            ended = true;
            split.push_back(arg);
            continue;
        }
        const std::size_t equals = arg.find('=');
        if (equals == std::string::npos) {
            split.push_back(arg);
            if (TakesValue(arg) && i + 1 < args.size()) {
                split.push_back(args[++i]); // its value, as it is
            }
            continue;
        }
        const std::string name = arg.substr(0, equals);
        if (equals == 2 || !TakesValue(name)) {
            split.push_back(arg);
            continue;
        }
        split.push_back(name);
        split.push_back(arg.substr(equals + 1));
    }
    return split;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::InputBytes input(data, size);
    std::vector<std::string> args;
    while (!input.Empty() && args.size() < 64) {
        args.push_back(input.Text('\0'));
    }
    const auto parsed = ParseCommandLine(args);
    if (const auto* error = std::get_if<CliUsageError>(&parsed)) {
        Expect(!error->Message.empty(), "a refused command line says why");
    } else {
        CheckJob(std::get<CliJob>(parsed), args);
    }

    // "--name value" where "--name=value" was: the same outcome (the value
    // after an option is taken whatever it looks like).
    const std::vector<std::string> split = SplitAtEquals(args);
    if (split != args) {
        const auto again = ParseCommandLine(split);
        Expect(again.index() == parsed.index(), "both spellings of an option agree");
        if (const auto* error = std::get_if<CliUsageError>(&parsed)) {
            Expect(std::get<CliUsageError>(again).Message == error->Message,
                   "both spellings of an option give the same message");
        } else {
            Expect(SameJob(std::get<CliJob>(parsed), std::get<CliJob>(again)),
                   "both spellings of an option give the same job");
        }
    }
    static const bool usage = !CliUsageText().empty();
    Expect(usage, "the usage text is not empty");
    return 0;
}
