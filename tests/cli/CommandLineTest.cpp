// The command table and its parse, without starting vorsen-cli.
#include "cli/CommandLine.h"

#include "spectra/DampingAndPeriods.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using Args = std::vector<std::string>;

// Pairs an argument list with the refusal ParseCommandLine must return for it. Three tests share
// it; only PlotRefusesWhatItCannotDraw also reads a message ending in ": " as a prefix.
struct RefusedCase {
    Args args;
    std::string message;
};

// Each argument list must parse to a CliUsageError with exactly the given text. The cases show an
// option foreign to a subcommand is refused before its value is judged ("--damping 150" for th).
// The refusal is the same whether the value is joined with '=' or given separately
// ("--method=newmark").
TEST(CommandLine, RefusesWhatASubcommandDoesNotTake) {
    const RefusedCase cases[] = {
        {{}, "no command given: th, rs, cd, gm, fas, rotd, summary or plot"},
        {{"draw", "a.txt"}, "unknown command \"draw\": th, rs, cd, gm, fas, rotd, summary or plot"},
        {{"th", "--damping", "150", "a.txt"}, "option --damping does not apply to th"},
        {{"th", "--method=newmark", "a.txt"}, "option --method does not apply to th"},
        {{"rs", "--bogus", "1", "a.txt"}, "unknown option --bogus"},
        {{"rs", "a.txt", "--dt"}, "option --dt needs a value"},
        {{"rs"}, "no record file given"},
        {{"th", "--format", "sac", "a.txt"},
         "--format takes auto|free|peer|knet|cosmos|esm|smc|geonet, not \"sac\""},
        {{"th", "--format", "peer", "--dt", "0.01", "a.AT2"},
         "--dt describes a Free Type file; a PEER NGA file states its own layout"},
        {{"rs", "--skip=4", "--format=knet", "a.NS"},
         "--skip describes a Free Type file; a K-NET / KiK-net file states its own layout"},
        {{"th", "--dt", "x", "a.txt"}, "\"x\" is not a valid floating number!"},
        {{"th", "--skip", "101", "a.txt"},
         "--skip takes a whole number from 0 to 100, not \"101\""},
        {{"rs", "--damping", "1,2,3,4,5,6,7,8,9,10", "a.txt"},
         "--damping takes 1 to 9 values, not 10"},
    };
    for (const RefusedCase& c : cases) {
        const auto parsed = ParseCommandLine(c.args);
        const CliUsageError* error = std::get_if<CliUsageError>(&parsed);
        // ASSERT rather than EXPECT, so a case that wrongly parsed into a job stops here before
        // error is dereferenced; the streamed message names the case that failed.
        ASSERT_NE(error, nullptr) << c.message;
        EXPECT_EQ(error->Message, c.message);
    }
}

// The expected numbers follow from the cases themselves: XAxis 0, 1 and 2 are period, frequency
// and displacement, and Quantity 0, 3 and 4 are sd, psv and psa. Options may come before or after
// the th/rs word, as in the third case.
TEST(CommandLine, PlotReadsItsKindAxesAndPicture) {
    struct Case {
        Args args;
        CliPlotKind kind;
        int xAxis, quantity;
        bool logX, logY;
        CliImageFormat image;
        int width, height, dpi;
    };
    // "100x10000" is accepted, so both ends of the size range are inclusive; the second case also
    // shows --image and --size are taken by plot th, not only by plot rs.
    const Case cases[] = {
        // The defaults: the period and PSA on linear axes, a PNG of 1600 x 1000 at 150 dpi.
        {{"plot", "rs", "a.txt"},
         CliPlotKind::Spectra,
         0,
         4,
         false,
         false,
         CliImageFormat::Png,
         1600,
         1000,
         150},
        {{"plot", "th", "a.txt", "--image", "pdf", "--size", "100x10000"},
         CliPlotKind::TimeHistory,
         0,
         4,
         false,
         false,
         CliImageFormat::Pdf,
         100,
         10000,
         150},
        {{"plot", "--x=frequency", "--y", "sd", "rs", "--log-x", "--log-y", "a.txt"},
         CliPlotKind::Spectra,
         1,
         0,
         true,
         true,
         CliImageFormat::Png,
         1600,
         1000,
         150},
        // A logarithmic displacement axis is a chart like any other.
        {{"plot", "rs", "--x", "displacement", "--log-x", "--y", "psv", "--image=svg", "--size",
          "800x600", "--dpi", "300", "a.txt", "b.txt"},
         CliPlotKind::Spectra,
         2,
         3,
         true,
         false,
         CliImageFormat::Svg,
         800,
         600,
         300},
    };
    for (const Case& c : cases) {
        const auto parsed = ParseCommandLine(c.args);
        const CliUsageError* error = std::get_if<CliUsageError>(&parsed);
        // gtest evaluates the streamed text only when the assertion fails, that is only when error
        // is non-null, so reading error->Message here cannot touch a null pointer.
        ASSERT_EQ(error, nullptr) << error->Message;
        // std::get would throw if the variant held an error; the ASSERT above has already ruled
        // that out.
        const CliJob& job = std::get<CliJob>(parsed);
        EXPECT_EQ(job.Command->Report, CliReport::Plot);
        // The th/rs word after plot is consumed as the kind, so it never reaches Files.
        EXPECT_EQ(job.Files.front(), "a.txt"); // the kind is not a file
        EXPECT_EQ(job.Plot.Kind, c.kind);
        EXPECT_EQ(job.Plot.XAxis, c.xAxis);
        EXPECT_EQ(job.Plot.Quantity, c.quantity);
        EXPECT_EQ(job.Plot.LogX, c.logX);
        EXPECT_EQ(job.Plot.LogY, c.logY);
        EXPECT_EQ(job.Plot.Image, c.image);
        EXPECT_EQ(job.Plot.Width, c.width);
        EXPECT_EQ(job.Plot.Height, c.height);
        EXPECT_EQ(job.Plot.Resolution, c.dpi);
        // rs analyses as rs does: the damping and the period grid are read.
        EXPECT_EQ(job.DampingRatios, DOUBLEVECTOR{0.05});
        // 0.02 to 6 s in steps of 0.02 is 300 periods, plus period 0 gives 301.
        EXPECT_EQ(job.Periods.size(), 301u);
    }
}

// The refusals cover the values plot reads: values are case-sensitive ("PSA" is refused), flags
// such as --log-x take no value, --dpi runs from 30 to 1200, and the axis options of the spectra
// chart get their own message under plot th rather than the generic "does not apply". --tripartite
// is tied to psv on a period or frequency axis, and --scale-periods needs a --target.
TEST(CommandLine, PlotRefusesWhatItCannotDraw) {
    const RefusedCase cases[] = {
        {{"plot"}, "plot needs th or rs before the files"},
        {{"plot", "--image", "png"}, "plot needs th or rs before the files"},
        {{"plot", "gm", "a.txt"}, "plot takes th or rs before the files, not \"gm\""},
        {{"plot", "rs"}, "no record file given"},
        {{"plot", "rs", "--image", "jpg", "a.txt"}, "--image takes png, svg or pdf, not \"jpg\""},
        {{"plot", "rs", "--x", "time", "a.txt"},
         "--x takes period, frequency or displacement, not \"time\""},
        {{"plot", "rs", "--y", "PSA", "a.txt"}, "--y takes sd, sv, sa, psv or psa, not \"PSA\""},
        {{"plot", "th", "--y", "sd", "a.txt"},
         "--y chooses an axis of the spectra chart: it applies to plot rs"},
        {{"plot", "th", "--log-x", "a.txt"},
         "--log-x chooses an axis of the spectra chart: it applies to plot rs"},
        {{"plot", "rs", "--log-x=1", "a.txt"}, "option --log-x takes no value"},
        {{"plot", "rs", "--dpi", "29", "a.txt"},
         "--dpi takes a whole number from 30 to 1200, not \"29\""},
        {{"rs", "--image", "png", "a.txt"}, "option --image does not apply to rs"},
        {{"plot", "th", "--tripartite", "a.txt"},
         "--tripartite chooses an axis of the spectra chart: it applies to plot rs"},
        {{"plot", "th", "--overlay", "a.txt"},
         "--overlay chooses an axis of the spectra chart: it applies to plot rs"},
        {{"plot", "rs", "--tripartite", "--x", "displacement", "a.txt"},
         "--tripartite draws against period or frequency, not displacement"},
        {{"plot", "rs", "--tripartite", "--y", "sa", "a.txt"}, "--tripartite draws psv, not sa"},
        {{"plot", "rs", "--scale-periods", "0.1,2", "a.txt"},
         "--scale-periods is the range of the scale factors to --target: give a target"},
        {{"plot", "rs", "--target", "asce7:1,0.6", "--scale-periods", "0.1,2", "a.txt"},
         "--target: \"asce7:1,0.6\": asce7 takes three numbers: asce7:SDS,SD1,TL"},
        {{"plot", "rs", "--target", "asce7:1,0.6,8", "--scale-periods", "2", "a.txt"},
         "--scale-periods takes FIRST,LAST in seconds, not \"2\""},
        {{"plot", "rs", "--target", "asce7:1,0.6,8", "--scale-periods", "2,1", "a.txt"},
         "--scale-periods: "},
        {{"plot", "rs", "--target", "no-such-target.txt", "a.txt"}, "--target: "},
    };
    for (const RefusedCase& c : cases) {
        const auto parsed = ParseCommandLine(c.args);
        const CliUsageError* error = std::get_if<CliUsageError>(&parsed);
        ASSERT_NE(error, nullptr) << c.message;
        // A message ending in ": " stands for the core's refusal after it.
        if (c.message.size() > 2 && c.message.substr(c.message.size() - 2) == ": ") {
            // rfind with start position 0 can only match at index 0, so this is a starts-with
            // test.
            EXPECT_EQ(error->Message.rfind(c.message, 0), 0u) << error->Message;
            // Ensures the core's refusal text actually follows the prefix rather than the message
            // stopping there.
            EXPECT_GT(error->Message.size(), c.message.size());
        } else {
            EXPECT_EQ(error->Message, c.message);
        }
    }
    // Every malformed size is refused with this same sentence, quoting the raw value back between
    // the quotes.
    const std::string sizeRefusal =
        "--size takes WIDTHxHEIGHT in pixels, each from 100 to 10000, not \"";
    // The values cover a missing width or height, each bound just out of range, an uppercase X, a
    // letter in place of a digit, a sign, a third part, and a width too long for any integer type.
    // All of them give the size refusal, so an overflowing number is not reported as a different
    // error.
    for (const char* size :
         {"1600", "1600x", "x1000", "99x1000", "1600x10001", "1600X1000", "16OOx1000", "-1600x1000",
          "1600x1000x2", "99999999999999999999999x1"}) {
        const auto parsed = ParseCommandLine({"plot", "rs", "--size", size, "a.txt"});
        const CliUsageError* error = std::get_if<CliUsageError>(&parsed);
        ASSERT_NE(error, nullptr) << size;
        EXPECT_EQ(error->Message, sizeRefusal + size + "\"");
    }
}

// --tripartite alone sets PSV and both logarithmic axes, with no --y, --log-x or --log-y given.
// Without --scale-periods, the ec8 target leaves the scale range at 0.1 to 3 s. The second parse
// shows an explicit range is stored as given, and that "--y psv" before --tripartite is accepted.
TEST(CommandLine, PlotReadsItsViews) {
    const auto tripartite = ParseCommandLine(
        {"plot", "rs", "--tripartite", "--x", "frequency", "--target", "ec8:1,B,0.3", "a.txt"});
    ASSERT_TRUE(std::holds_alternative<CliJob>(tripartite));
    const CliPlot& plot = std::get<CliJob>(tripartite).Plot;
    EXPECT_TRUE(plot.Tripartite);
    EXPECT_FALSE(plot.Overlay);
    EXPECT_EQ(plot.XAxis, 1);
    EXPECT_EQ(plot.Quantity, 3); // PSV
    EXPECT_TRUE(plot.LogX);
    EXPECT_TRUE(plot.LogY);
    ASSERT_TRUE(plot.Target.has_value());
    EXPECT_TRUE(std::holds_alternative<Eurocode8Target>(*plot.Target));
    // EXPECT_EQ compares doubles exactly, so the parse must produce the very values of the
    // literals 0.1 and 3.0.
    EXPECT_EQ(plot.ScaleFirst, 0.1);
    EXPECT_EQ(plot.ScaleLast, 3.0);

    const auto overlay =
        ParseCommandLine({"plot", "rs", "--overlay", "--y", "psv", "--tripartite", "--target",
                          "asce7:1,0.6,8", "--scale-periods", "0.2,1.5", "a.txt", "b.txt"});
    ASSERT_TRUE(std::holds_alternative<CliJob>(overlay));
    const CliPlot& suite = std::get<CliJob>(overlay).Plot;
    EXPECT_TRUE(suite.Overlay);
    EXPECT_TRUE(suite.Tripartite);
    EXPECT_EQ(suite.ScaleFirst, 0.2);
    EXPECT_EQ(suite.ScaleLast, 1.5);
}

// Checks one job per subcommand: options after the first file are still read, and the damping,
// ductility and grid defaults differ by subcommand.
TEST(CommandLine, ReadsTheOptionsOfEachSubcommand) {
    const auto th = ParseCommandLine(
        {"th", "x.txt", "--baseline=linear", "--gravity", "981", "--dt", "0.005", "--", "--y"});
    ASSERT_TRUE(std::holds_alternative<CliJob>(th));
    const CliJob& job = std::get<CliJob>(th);
    EXPECT_EQ(job.Command->Report, CliReport::TimeHistory);
    EXPECT_EQ(job.Files, (Args{"x.txt", "--y"}));
    EXPECT_EQ(job.Baseline, BaselineCorrection::Linear);
    EXPECT_EQ(job.Settings.Gravity, 981.0);
    // --gravity is copied into both the analysis settings and the import options.
    EXPECT_EQ(job.Import.Options.Gravity, 981.0); // samples in cm/s² become g with it
    EXPECT_EQ(job.Import.Options.FreeType.TimeStep, 0.005);
    EXPECT_FALSE(job.Import.Format.has_value()); // auto: detect from each file
    EXPECT_EQ(job.Import.Front, ImportFront::CommandLine);
    // th takes no period grid, so its job's periods stay empty.
    EXPECT_TRUE(job.Periods.empty());

    // "10,2,2" becomes {0.02, 0.1}: percentages divided by 100, sorted ascending, the duplicate 2
    // dropped.
    const auto rs = ParseCommandLine({"rs", "--format", "peer", "--damping", "10,2,2", "a.AT2"});
    ASSERT_TRUE(std::holds_alternative<CliJob>(rs));
    const CliJob& spectra = std::get<CliJob>(rs);
    EXPECT_EQ(spectra.Command->Report, CliReport::Spectra);
    ASSERT_TRUE(spectra.Import.Format.has_value());
    EXPECT_EQ(*spectra.Import.Format, RecordFormatId::PeerNga);
    EXPECT_EQ(spectra.DampingRatios, (DOUBLEVECTOR{0.02, 0.1}));
    EXPECT_EQ(spectra.Periods.size(), 301u); // period 0, then 0.02 ... 6 s

    const auto cd = ParseCommandLine({"cd", "a.AT2"});
    ASSERT_TRUE(std::holds_alternative<CliJob>(cd));
    const CliJob& ductility = std::get<CliJob>(cd);
    EXPECT_EQ(ductility.Command->Report, CliReport::Ductility);
    // Without options cd uses ductilities 2, 4 and 6, a post-yield ratio of 0 and 5 % damping.
    EXPECT_EQ(ductility.Ductilities, (DOUBLEVECTOR{2, 4, 6}));
    EXPECT_EQ(ductility.PostYieldRatio, 0.0);
    EXPECT_EQ(ductility.DampingRatios, DOUBLEVECTOR{0.05});
    EXPECT_EQ(ductility.Periods.size(), 301u);
    // "--ductility=8,2.5" comes out as {2.5, 8}: sorted but not divided by 100, unlike --damping
    // 10, which becomes 0.1.
    const auto cdOptions = ParseCommandLine({"cd", "--ductility=8,2.5", "--post-yield-ratio", "0.1",
                                             "--damping", "10", "--max-period", "3", "a.AT2"});
    ASSERT_TRUE(std::holds_alternative<CliJob>(cdOptions));
    EXPECT_EQ(std::get<CliJob>(cdOptions).Ductilities, (DOUBLEVECTOR{2.5, 8}));
    EXPECT_EQ(std::get<CliJob>(cdOptions).PostYieldRatio, 0.1);
    EXPECT_EQ(std::get<CliJob>(cdOptions).DampingRatios, DOUBLEVECTOR{0.1});
    EXPECT_EQ(std::get<CliJob>(cdOptions).Periods.size(), 150u); // 0, then 0.02 ... 2.98 s
}

// --skip and --column are accepted with free and with auto, whereas the first test refuses them
// with formats that state their own layout. The file name "a" with no extension is also accepted.
TEST(CommandLine, FreeTypeOptionsGoWithFreeAndAuto) {
    for (const char* format : {"free", "auto"}) {
        const auto parsed =
            ParseCommandLine({"th", "--format", format, "--skip", "4", "--column", "2", "a"});
        ASSERT_TRUE(std::holds_alternative<CliJob>(parsed)) << format;
        EXPECT_EQ(std::get<CliJob>(parsed).Import.Options.FreeType.LinesToSkip, 4);
        EXPECT_EQ(std::get<CliJob>(parsed).Import.Options.FreeType.AccelerationColumn, 2);
    }
}

// Keeps the command table, the option table and the usage text in step. Each subcommand must have
// a "vorsen-cli NAME [options]" line, each option a subcommand names must exist in CliOptions(),
// and each CliOptions() entry must appear in the usage indented by two spaces and followed by a
// space.
TEST(CommandLine, EveryOptionOfTheTableIsListedAndTaken) {
    const std::string usage = CliUsageText();
    for (const CliSubcommand& command : CliSubcommands()) {
        EXPECT_NE(usage.find("vorsen-cli " + std::string(command.Name) + " [options]"),
                  std::string::npos);
        for (const std::string_view option : command.Options) {
            bool known = false;
            for (const CliOption& entry : CliOptions()) {
                // A linear scan over the option table; once a match is found, the ||
                // short-circuits the remaining comparisons.
                known = known || entry.Name == option;
            }
            EXPECT_TRUE(known) << option;
        }
    }
    for (const CliOption& option : CliOptions()) {
        EXPECT_NE(usage.find("  " + std::string(option.Name) + " "), std::string::npos)
            << option.Name;
    }
    // The format list is the same text the --format refusal quotes in the first test.
    EXPECT_NE(usage.find("auto|free|peer|knet|cosmos|esm|smc|geonet"), std::string::npos);
}

// A text file in the temporary folder, removed with the object.
class TemporaryFile {
public:
    // The name joins a fixed prefix, the process id and the caller's name, so two test processes
    // running at once write different files. The refusal test expects that same name, without its
    // directory, at the start of the parser's message.
    TemporaryFile(const std::string& name, const std::string& text)
        : path_((std::filesystem::temp_directory_path() /
                 ("vorsen-grid-" + std::to_string(::getpid()) + "-" + name))
                    .string()) {
        // The unnamed stream is flushed and closed at the end of this statement, so the file is
        // complete before any parse reads it. Binary mode writes the text byte for byte, which
        // keeps the "\r\n" the grid test relies on.
        std::ofstream(path_, std::ios::binary) << text;
    }
    // The result of std::remove is ignored, so a failed removal goes unnoticed.
    ~TemporaryFile() { std::remove(path_.c_str()); }
    // Copying is deleted because each copy would remove the same path; the first destructor would
    // delete a file the other object still names.
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// The grid options: one grid at a time, each refused with the dialog's words.
TEST(CommandLine, RefusesABadOrASecondPeriodGrid) {
    // The third value ends in a letter rather than a digit, so reading the file must fail on that
    // token.
    const TemporaryFile bad("bad.txt", "0.1\n0.2\n0.2O\n");
    // The messages are the period dialog's own, trailing space included. "1E-100,1,1000" spans 100
    // decades, so 1000 points per decade already passes the 100000-period limit. "--periods=" is
    // refused as an empty list, not as a missing value. A duplicate is found by value and quoted
    // in its later spelling, "1.0". The grid-conflict messages do not name the options in
    // command-line order, as the --periods/--period-step case shows.
    const RefusedCase cases[] = {
        {{"rs", "--log-periods", "0.01,10", "a.txt"},
         "--log-periods takes FIRST,LAST,N, not \"0.01,10\""},
        {{"rs", "--log-periods", "0,10,10", "a.txt"}, "First Period must be greater than zero! "},
        {{"rs", "--log-periods", "1,0.5,10", "a.txt"},
         "Last Period must be greater than First Period! "},
        {{"cd", "--log-periods", "0.1,1,1001", "a.txt"},
         "Points per Decade must be a whole number from 1 to 1000! "},
        {{"gm", "--log-periods", "1E-100,1,1000", "a.txt"},
         "Points per Decade is too large: the period grid would hold more than 100000 periods! "},
        {{"rs", "--periods=", "a.txt"}, "List of Periods must hold at least one period! "},
        {{"rs", "--periods", "0.1,0.2s", "a.txt"}, "\"0.2s\" is not a valid floating number!"},
        {{"rotd", "--periods", "1,-1", "a.txt", "b.txt"},
         "Period \"-1\" of the list must be greater than zero! "},
        {{"rs", "--periods", "1,0.5,1.0", "a.txt"}, "Period \"1.0\" is listed more than once! "},
        {{"rs", "--period-file", bad.Path(), "a.txt"},
         "vorsen-grid-" + std::to_string(::getpid()) +
             "-bad.txt: \"0.2O\" is not a valid floating number!"},
        {{"rs", "--period-file", "/nonexistent/periods.txt", "a.txt"},
         "Cannot open file \"/nonexistent/periods.txt\". No such file or directory"},
        {{"rs", "--max-period", "3", "--log-periods", "0.1,1,10", "a.txt"},
         "--max-period and --log-periods are two period grids: give one or the other"},
        {{"rs", "--periods", "1", "--period-step=0.1", "a.txt"},
         "--period-step and --periods are two period grids: give one or the other"},
        {{"rs", "--period-file", bad.Path(), "--log-periods", "0.1,1,10", "a.txt"},
         "--log-periods and --period-file are two period grids: give one or the other"},
        {{"summary", "--periods", "1", "a.txt"}, "option --periods does not apply to summary"},
        {{"th", "--log-periods", "0.1,1,10", "a.txt"}, "option --log-periods does not apply to th"},
    };
    for (const RefusedCase& c : cases) {
        const auto parsed = ParseCommandLine(c.args);
        const CliUsageError* error = std::get_if<CliUsageError>(&parsed);
        ASSERT_NE(error, nullptr) << c.message;
        EXPECT_EQ(error->Message, c.message);
    }
}

// The job's periods are the grid of its settings, period 0 first, for each
// kind of grid and each subcommand that takes one.
TEST(CommandLine, EachGridOptionGivesItsGrid) {
    // The file mixes a comma, a space, CRLF and a blank line as separators, and its values are out
    // of order; the expected list below comes out sorted with period 0 first.
    const TemporaryFile file("periods.txt", "2, 0.1\r\n0.30000000000000004 1\n\n");
    struct Case {
        Args args;
        PeriodGridKind kind;
        DOUBLEVECTOR periods; // empty: only the size and the ends are checked
        std::size_t size;
    };
    // Log grid 0.01 to 10 s at 10 per decade is 3 decades, 30 steps and 31 periods, plus period 0
    // gives 32. At 2 per decade, 0.1 to 1 s gives 0.1, 0.1·√10 and 1, plus 0 gives 4.
    const Case cases[] = {
        {{"rs", "a.txt"}, PeriodGridKind::Linear, {}, 301},
        {{"rs", "--log-periods", "0.01,10,10", "a.txt"}, PeriodGridKind::Logarithmic, {}, 32},
        {{"cd", "--log-periods=0.1,1,2", "a.txt"},
         PeriodGridKind::Logarithmic,
         {0, 0.1, 0.1 * std::pow(10.0, 0.5), 1},
         4},
        {{"rotd", "--periods", "1,0.05,0.5", "a.txt", "b.txt"},
         PeriodGridKind::List,
         {0, 0.05, 0.5, 1},
         4},
        // Every digit of the file is kept: 0.30000000000000004 is not 0.3.
        {{"rs", "--period-file", file.Path(), "a.txt"},
         PeriodGridKind::List,
         {0, 0.1, 0.30000000000000004, 1, 2},
         5},
    };
    for (const Case& c : cases) {
        const auto parsed = ParseCommandLine(c.args);
        ASSERT_TRUE(std::holds_alternative<CliJob>(parsed))
            << std::get<CliUsageError>(parsed).Message;
        const CliJob& job = std::get<CliJob>(parsed);
        EXPECT_EQ(job.Settings.GridKind, c.kind) << c.args[1];
        DOUBLEVECTOR expected, frequencies;
        // The expected grid is rebuilt from the job's own settings, so job.Periods must match
        // BuildPeriodGrid exactly; the frequencies it returns are not used.
        BuildPeriodGrid(expected, frequencies, job.Settings);
        EXPECT_EQ(job.Periods, expected) << c.args[1];
        ASSERT_EQ(job.Periods.size(), c.size) << c.args[1];
        if (!c.periods.empty()) {
            EXPECT_EQ(job.Periods, c.periods) << c.args[1];
        }
    }
    // gm takes the grid for its predominant period; its job has no periods.
    const auto gm = ParseCommandLine({"gm", "--periods", "0.2,0.4", "a.txt"});
    ASSERT_TRUE(std::holds_alternative<CliJob>(gm));
    // For gm, the list is kept in the settings as given, not sorted and without period 0.
    EXPECT_EQ(std::get<CliJob>(gm).Settings.PeriodList, (std::vector<double>{0.2, 0.4}));
}

} // namespace

// The limit is read over the full unsigned 64-bit range: omitted gives DefaultMaxWork, 0 is
// accepted as is, and 18446744073709551615 reaches UINT64_MAX without overflowing.
TEST(CommandLine, MaxWorkIsReadAsAWholeNumberOfSubSteps) {
    struct Case {
        const char* value; // nullptr: not given
        std::uint64_t limit;
    };
    for (const Case& c : {Case{nullptr, DefaultMaxWork}, Case{"0", 0}, Case{"1", 1},
                          Case{"18446744073709551615", UINT64_MAX}}) {
        Args args{"rs", "a.txt"};
        if (c.value != nullptr) {
            // Only the joined "--max-work=" form is exercised here.
            args.push_back(std::string("--max-work=") + c.value);
        }
        const auto parsed = ParseCommandLine(args);
        ASSERT_TRUE(std::holds_alternative<CliJob>(parsed)) << (c.value ? c.value : "default");
        EXPECT_EQ(std::get<CliJob>(parsed).MaxWork, c.limit);
    }
    // A minute on one thread at the rate the estimates assume.
    EXPECT_EQ(DefaultMaxWork, 30'000'000'000u);
}

// The time of a refusal: the largest unit reached, tenths below 10 of it,
// always with '.'.
TEST(ApproximateDuration, NamesTheLargestUnitReached) {
    // The work is built in whole sub-steps, so the rate is truncated to an integer before the
    // multiples below.
    const auto rate = static_cast<std::uint64_t>(EstimatedSubStepsPerSecond);
    struct Case {
        std::uint64_t work;
        unsigned threads;
        const char* text;
    };
    // Work is divided among the threads: 90 s of work is "1.5 min" on one thread and "45 s" on
    // two. 5 h plus 1800 s is 5.5 h. 30 h is 1.25 days, shown as "1.3". 400 days is past 10, so no
    // tenths. Even UINT64_MAX yields a day count rather than wrapping.
    for (const Case& c : {Case{0, 1, "less than 1 s"}, Case{rate / 2, 1, "less than 1 s"},
                          Case{rate, 1, "about 1 s"}, Case{59 * rate, 1, "about 59 s"},
                          Case{90 * rate, 1, "about 1.5 min"}, Case{90 * rate, 2, "about 45 s"},
                          Case{3600 * 5 * rate + 1800 * rate, 1, "about 5.5 h"},
                          Case{3600 * 30 * rate, 1, "about 1.3 days"},
                          Case{3600 * 24 * 400 * rate, 1, "about 400 days"},
                          Case{UINT64_MAX, 2, "about 213504 days"}}) {
        // The work value is streamed so a failing case can be told apart from the others.
        EXPECT_EQ(ApproximateDuration(c.work, c.threads), c.text) << c.work;
    }
}
