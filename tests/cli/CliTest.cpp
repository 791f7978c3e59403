// Runs the built vorsen-cli (the one named by VORSEN_CLI, else the one this
// test was built with) on files written into a temporary folder, and checks
// exit codes, messages and the reports.
#include "cli/CommandLine.h"
#include "export/DuctilityReport.h"
#include "export/GroundMotionReport.h"
#include "export/ReportHeader.h"
#include "export/SpectraReport.h"
#include "export/TimeHistoryReport.h"
#include "import/FreeFormatReader.h"
#include "record/BaselineCorrection.h"
#include "record/Integration.h"
#include "spectra/DampingAndPeriods.h"
#include "spectra/SpectraEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Where the program's standard output goes.
enum class Output { File, ClosedPipe, Full };
// Where its standard error goes.
enum class ErrorOutput { File, Terminal };

// What one Run saw. out and err hold the program's standard output and error; each is empty when
// that output went elsewhere (a pipe or /dev/full) or when the run could not be set up.
struct RunResult {
    int exitCode = -1; // -1 when a signal ended the program
    int signal = 0;    // the signal that ended it
    std::string out;
    std::string err;
};

// Binary read of a whole file, keeping CR LF. A missing file reads as the empty string, which Run
// relies on when standard output was not sent to a file.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Each test gets a fresh private folder, made by mkdtemp and removed with everything in it
// afterwards. The helpers write records into it, run the program there and list what the program
// left.
class CliTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* cli = std::getenv("VORSEN_CLI");
        // VORSEN_CLI, when set, overrides the path compiled in as VORSEN_CLI_PATH.
        program = cli != nullptr ? cli : VORSEN_CLI_PATH;
        ASSERT_TRUE(fs::is_regular_file(program)) << "vorsen-cli is missing: " << program;
        // mkdtemp replaces the six X with characters that make the name unique and creates the
        // folder, so test runs made at once do not share one.
        std::string pattern = (fs::temp_directory_path() / "vorsen-cli-XXXXXX").string();
        folder = ::mkdtemp(pattern.data());
    }
    void TearDown() override {
        // The check covers a SetUp that stopped before the folder was made.
        if (!folder.empty()) {
            fs::remove_all(folder);
        }
    }

    // name may hold subfolders, as in "d1/same.txt"; those folders must exist before anything is
    // written there.
    std::string Path(const std::string& name) const { return folder + "/" + name; }

    // Binary, so the text is written byte for byte, with no line-end translation.
    void Write(const std::string& name, const std::string& text) const {
        std::ofstream out(Path(name), std::ios::binary);
        out << text;
    }

    // A small motion, one value per line, or "time,value" lines.
    void WriteMotion(const std::string& name, int count, bool twoColumns = false) const {
        // The motion decays at 0.6 per second over an offset and a drift. The two-column form
        // writes the time with two decimals before the value.
        std::string text;
        for (int i = 0; i < count; ++i) {
            const double t = i * 0.01;
            char line[64];
            const double a = 0.2 * std::exp(-0.6 * t) * std::sin(9.0 * t) + 0.003 + 0.001 * t;
            if (twoColumns) {
                std::snprintf(line, sizeof line, "%.2f,%.6f\n", t, a);
            } else {
                std::snprintf(line, sizeof line, "%.6f\n", a);
            }
            text += line;
        }
        Write(name, text);
    }

    // About 2.4 million samples (24 MB of text, a time-history report of 179 MB).
    void WriteHugeMotion(const std::string& name) const {
        // Each line is "0.0" and six digits, 10 bytes with its newline. A block of 1000 lines is
        // 10,000 bytes, so 2400 blocks make 24,000,000 bytes and 2,400,000 samples.
        std::ofstream out(Path(name), std::ios::binary);
        std::string block;
        for (int i = 0; i < 1000; ++i) {
            block += "0.0" + std::to_string(100000 + i) + "\n";
        }
        for (int i = 0; i < 2400; ++i) {
            out << block;
        }
    }

    // The names in the folder, sorted.
    std::vector<std::string> Entries() const {
        // Sorted, so the comparisons with fixed lists do not depend on the directory's own order.
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    // The program's temporary reports now in the folder.
    std::vector<std::string> Temporaries() const {
        std::vector<std::string> names;
        for (const std::string& name : Entries()) {
            // rfind from position 0 can match only at the start, so this is a prefix test for
            // ".vorsen-".
            if (name.rfind(".vorsen-", 0) == 0) {
                names.push_back(name);
            }
        }
        return names;
    }

    // Waits (at most 60 s) until the program has a temporary report open, then
    // sends it `signal`.
    std::function<void(pid_t)> SignalWhileWriting(int signal) const {
        // Polls every millisecond, 60000 times at most, then sends the signal whether or not a
        // temporary file has appeared. The lambda holds this, so it must run while the fixture
        // lives, as it does when Run calls it.
        return [this, signal](pid_t child) {
            for (int i = 0; i < 60000 && Temporaries().empty(); ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            ::kill(child, signal);
        };
    }

    // Runs the program in the temporary folder with `args`, its standard output
    // going to `output`, its address space limited to `addressSpace` bytes (0: no limit).
    // `whileRunning`, when given, is called with the program's process id as soon as it runs.
    RunResult Run(const std::vector<std::string>& args, Output output = Output::File,
                  rlim_t addressSpace = 0, ErrorOutput errorOutput = ErrorOutput::File,
                  const std::function<void(pid_t)>& whileRunning = {}) const {
        const std::string outPath = Path(".stdout");
        const std::string errPath = Path(".stderr");
        // A terminal: the program writes to the pseudo-terminal's slave end and
        // this test reads its master end.
        int terminal = -1;
        std::string terminalName;
        // posix_openpt, grantpt and unlockpt must all succeed before the slave end can be opened
        // by the name that ptsname gives.
        if (errorOutput == ErrorOutput::Terminal) {
            terminal = ::posix_openpt(O_RDWR | O_NOCTTY);
            if (terminal < 0 || ::grantpt(terminal) != 0 || ::unlockpt(terminal) != 0) {
                ADD_FAILURE() << "no pseudo-terminal";
                return {};
            }
            terminalName = ::ptsname(terminal);
        }
        int pipeEnds[2] = {-1, -1};
        // Only ClosedPipe needs a pipe; the other outputs are files opened in the child.
        if (output == Output::ClosedPipe && ::pipe(pipeEnds) != 0) {
            ADD_FAILURE() << "no pipe";
            return {};
        }
        // The child sets itself up and then execs the program. Any failure before exec ends it
        // with _exit(127), which skips the test process's exit handlers and buffered output.
        const pid_t child = ::fork();
        if (child == 0) {
            // Working in the folder makes the tests' relative paths, and the "./" on the printed
            // report paths, refer to it.
            if (::chdir(folder.c_str()) != 0) {
                ::_exit(127);
            }
            // RLIMIT_AS caps the address space in bytes. Because it is set here, before exec, it
            // binds the program only and not this test.
            if (addressSpace != 0) {
                const rlimit limit{addressSpace, addressSpace};
                if (::setrlimit(RLIMIT_AS, &limit) != 0) {
                    ::_exit(127);
                }
            }
            int out = -1;
            if (output == Output::ClosedPipe) {
                ::close(pipeEnds[0]); // nobody reads: a write gets EPIPE (and SIGPIPE)
                out = pipeEnds[1];
            } else if (output == Output::Full) {
                // /dev/full opens for writing but fails every write with ENOSPC, "No space left on
                // device".
                out = ::open("/dev/full", O_WRONLY);
            } else {
                out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            }
            // O_NOCTTY keeps the slave from becoming the child's controlling terminal.
            const int err = terminal >= 0
                                ? ::open(terminalName.c_str(), O_WRONLY | O_NOCTTY)
                                : ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(out, 1);
            ::dup2(err, 2);
            // argv[0] is the program path, followed by the arguments and a closing null pointer,
            // as execv needs.
            std::vector<char*> argv;
            argv.push_back(const_cast<char*>(program.c_str()));
            for (const std::string& arg : args) {
                argv.push_back(const_cast<char*>(arg.c_str()));
            }
            argv.push_back(nullptr);
            ::execv(program.c_str(), argv.data());
            ::_exit(127);
        }
        // The parent closes both ends, so the child holds the only write end and no reader exists.
        // The child's writes then fail at once instead of filling the pipe.
        if (output == Output::ClosedPipe) {
            ::close(pipeEnds[0]);
            ::close(pipeEnds[1]);
        }
        // Called on this thread before the wait, so the wait begins only when the callback
        // returns. SignalWhileWriting returns as soon as it has sent its signal.
        if (whileRunning) {
            whileRunning(child);
        }
        RunResult result;
        int status = 0;
        if (terminal >= 0) {
            // Read as it comes (the terminal's buffer is small), and what is
            // left once the program has ended. The slave end stays open here,
            // so that the master end never reads as hung up.
            const int slave = ::open(terminalName.c_str(), O_RDWR | O_NOCTTY);
            // Reads 4096 bytes at a time while poll reports data within timeout milliseconds. A
            // timeout, an error, a hang-up without data, or a read of zero or less ends it.
            auto drain = [&](int timeout) {
                pollfd ready{terminal, POLLIN, 0};
                char buffer[4096];
                while (::poll(&ready, 1, timeout) == 1 && (ready.revents & POLLIN) != 0) {
                    const ssize_t got = ::read(terminal, buffer, sizeof buffer);
                    if (got <= 0) {
                        return;
                    }
                    result.err.append(buffer, static_cast<std::size_t>(got));
                }
            };
            // waitpid with WNOHANG returns 0 while the child runs. Up to 10 ms is spent reading
            // between checks, so the program is not left blocked on a full terminal buffer.
            while (::waitpid(child, &status, WNOHANG) == 0) {
                drain(10);
            }
            // A last pass with no wait takes what the program wrote just before it ended.
            drain(0);
            ::close(slave);
            ::close(terminal);
        } else {
            ::waitpid(child, &status, 0);
        }
        // Only one of the two is meaningful. A killed program gives exitCode -1 and its signal
        // number; one that exited gives its code and signal 0.
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
        // For ClosedPipe and Full no file was written, so out stays empty.
        result.out = ReadFile(outPath);
        if (terminal < 0) {
            result.err = ReadFile(errPath);
        }
        // Removed, so that Entries, Reports and Temporaries see only what the program wrote.
        fs::remove(outPath);
        fs::remove(errPath);
        return result;
    }

    // The report files now in the folder.
    std::vector<std::string> Reports() const {
        std::vector<std::string> names;
        for (const std::string& name : Entries()) {
            // Keeps only names longer than ".csv" that end with it. Only the folder's own entries
            // are listed, not those in its subfolders.
            if (name.size() > 4 && name.substr(name.size() - 4) == ".csv") {
                names.push_back(name);
            }
        }
        return names;
    }

    std::string program;
    std::string folder;
};

// --help wins even after a command and a file. It writes the usage to standard output and nothing
// to standard error.
TEST_F(CliTest, HelpPrintsTheUsageAndSucceeds) {
    for (const auto& args :
         {std::vector<std::string>{"--help"}, std::vector<std::string>{"rs", "x.txt", "--help"}}) {
        const RunResult run = Run(args);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.out.rfind("Usage: vorsen-cli th [options] FILE...", 0), 0u) << run.out;
        EXPECT_NE(run.out.find("--max-dt-over-t"), std::string::npos);
        EXPECT_EQ(run.err, "");
    }
}

// One refused command line. label names the generated test, and message is looked for anywhere in
// standard error.
struct BadOptionCase {
    const char* label;
    std::vector<std::string> args;
    const char* message; // the text on standard error
};

class CliBadOptions : public CliTest, public ::testing::WithParamInterface<BadOptionCase> {};

// A record exists, so only the options can be at fault. Exit code 2 marks a usage error: the usage
// is printed, and no report and nothing on standard output are written.
TEST_P(CliBadOptions, ExitWithTwoAndTheUsage) {
    const BadOptionCase& c = GetParam();
    WriteMotion("EQ1.txt", 50);
    const RunResult run = Run(c.args);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("Usage: vorsen-cli"), std::string::npos);
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(Reports().empty());
}

// The labels become the test names, so each must be unique and a valid identifier.
INSTANTIATE_TEST_SUITE_P(
    Cases, CliBadOptions,
    ::testing::Values(
        BadOptionCase{"noCommand", {}, "no command given"},
        BadOptionCase{"unknownCommand", {"xy", "EQ1.txt"}, "unknown command \"xy\""},
        BadOptionCase{"unknownOption", {"th", "--fast", "EQ1.txt"}, "unknown option --fast"},
        BadOptionCase{"missingValue", {"th", "EQ1.txt", "--dt"}, "option --dt needs a value"},
        BadOptionCase{"noFile", {"rs", "--damping", "5"}, "no record file given"},
        BadOptionCase{"timeStep",
                      {"th", "--dt", "0,01", "EQ1.txt"},
                      "\"0,01\" is not a valid floating number!"},
        BadOptionCase{
            "scale", {"th", "--scale=two", "EQ1.txt"}, "\"two\" is not a valid floating number!"},
        BadOptionCase{"skip", {"th", "--skip", "101", "EQ1.txt"}, "--skip takes a whole number"},
        BadOptionCase{
            "column", {"th", "--column", "0", "EQ1.txt"}, "--column takes a whole number"},
        BadOptionCase{"delimiter",
                      {"th", "--delimiter", "tab", "EQ1.txt"},
                      "--delimiter takes comma or space"},
        BadOptionCase{"baseline",
                      {"th", "--baseline", "cubic", "EQ1.txt"},
                      "--baseline takes none, linear or parabolic"},
        BadOptionCase{
            "method", {"rs", "--method", "euler", "EQ1.txt"}, "--method takes exact or newmark"},
        BadOptionCase{"dampingNotANumber",
                      {"rs", "--damping", "5,5%", "EQ1.txt"},
                      "\"5%\" is not a valid floating number!"},
        BadOptionCase{"dampingTooLarge",
                      {"rs", "--damping", "5,100", "EQ1.txt"},
                      "Damping Ratio must be less than 1!"},
        BadOptionCase{"tenDampings",
                      {"rs", "--damping", "1,2,3,4,5,6,7,8,9,10", "EQ1.txt"},
                      "--damping takes 1 to 9 values"},
        BadOptionCase{"maxPeriod",
                      {"rs", "--max-period", "0.02", "EQ1.txt"},
                      "Max. Period must be greater than Min. Period! "},
        BadOptionCase{"periodStep",
                      {"rs", "--min-period", "1", "--period-step", "5.5", "EQ1.txt"},
                      "periodstep must be less than [Max. Period - Min. Period] ! "},
        BadOptionCase{"maxDtOverT",
                      {"rs", "--max-dt-over-t", "0", "EQ1.txt"},
                      "Maximum dt/T  must be greater than zero! "},
        BadOptionCase{"gravity",
                      {"th", "--gravity", "-980", "EQ1.txt"},
                      "Gravitational acceleration must be greater than zero! "},
        BadOptionCase{"newmarkBeta",
                      {"rs", "--method", "newmark", "--beta", "x", "EQ1.txt"},
                      "\"x\" is not a valid floating number!"},
        BadOptionCase{"noThreads",
                      {"rs", "--threads", "0", "EQ1.txt"},
                      "--threads takes a whole number from 1 to 256, not \"0\""},
        BadOptionCase{"tooManyThreads",
                      {"rs", "--threads=257", "EQ1.txt"},
                      "--threads takes a whole number from 1 to 256, not \"257\""},
        BadOptionCase{"threadsOfTh",
                      {"th", "--threads", "2", "EQ1.txt"},
                      "option --threads does not apply to th"},
        BadOptionCase{"maxWorkNotANumber",
                      {"rs", "--max-work", "many", "EQ1.txt"},
                      "--max-work takes a whole number of sub-steps (0 = no limit), not \"many\""},
        BadOptionCase{"maxWorkNegative",
                      {"rs", "--max-work=-1", "EQ1.txt"},
                      "--max-work takes a whole number of sub-steps (0 = no limit), not \"-1\""},
        BadOptionCase{"maxWorkAbove64Bits",
                      {"rs", "--max-work", "18446744073709551616", "EQ1.txt"},
                      "--max-work takes a whole number of sub-steps"},
        BadOptionCase{"maxWorkOfTh",
                      {"th", "--max-work", "5", "EQ1.txt"},
                      "option --max-work does not apply to th"},
        BadOptionCase{"newmarkBetaZero",
                      {"rs", "--method", "newmark", "--beta", "0", "EQ1.txt"},
                      "Newmark's Beta must not be zero!"},
        BadOptionCase{"noJobs",
                      {"rs", "--jobs", "0", "EQ1.txt"},
                      "--jobs takes a whole number from 1 to 256, not \"0\""},
        BadOptionCase{"jobsOfRotD",
                      {"rotd", "--jobs", "2", "EQ1.txt", "EQ1.txt"},
                      "option --jobs does not apply to rotd"},
        BadOptionCase{"summaryTwoDampings",
                      {"summary", "--damping", "5,10", "EQ1.txt"},
                      "--damping takes one value for summary, not 2"},
        BadOptionCase{"summaryGrid",
                      {"summary", "--max-period", "3", "EQ1.txt"},
                      "option --max-period does not apply to summary"},
        BadOptionCase{"summaryEmptyOut",
                      {"summary", "--out=", "EQ1.txt"},
                      "--out takes a file name for summary"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(CliTest, BetaIsIgnoredWithThePiecewiseExactMethod) {
    // As in the settings dialog: beta and gamma are read only for Newmark.
    WriteMotion("EQ1.txt", 50);
    const RunResult run = Run({"rs", "EQ1.txt", "--beta", "x", "--gamma", "y"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(Reports(), std::vector<std::string>{"EQ1_RS.csv"});
}

// ---- the reports are the program's ----

struct SameReportCase {
    // label names the test, and options are passed to the program after the file. The other fields
    // describe the same request to the core: how to read the file, the correction, the analysis
    // settings, the damping texts, and whether WriteMotion writes two columns.
    const char* label;
    std::vector<std::string> options;
    bool spectra;
    FreeTypeParameters parameters;
    BaselineCorrection baseline;
    AnalysisSettings settings;
    std::vector<std::string> damping;
    bool twoColumns;
};

// Newmark's method, Method 1 as --method newmark gives, with the beta and period grid that the
// spectraNewmark case also passes as options; there beta 1/6 is written as 0.166666666666667.
AnalysisSettings Newmark() {
    AnalysisSettings settings;
    settings.Method = 1;
    settings.NewmarkBeta = 1.0 / 6.0;
    settings.NewmarkGamma = 0.5;
    settings.MinPeriod = 0.05;
    settings.MaxPeriod = 2;
    settings.PeriodStep = 0.05;
    return settings;
}

// The meaning of "--log-periods 0.05,3,7": first period, last period and points per decade.
AnalysisSettings LogGrid() {
    AnalysisSettings settings;
    settings.GridKind = PeriodGridKind::Logarithmic;
    settings.FirstPeriod = 0.05;
    settings.LastPeriod = 3;
    settings.PointsPerDecade = 7;
    return settings;
}

// The option lists 1.5, 0.07, 0.2 out of order while this list is in order, and the case expects
// the same report from both.
AnalysisSettings ListGrid() {
    AnalysisSettings settings;
    settings.GridKind = PeriodGridKind::List;
    settings.PeriodList = {0.07, 0.2, 1.5};
    return settings;
}

// The gravity that --gravity 981 gives; the time-history case integrates with it.
AnalysisSettings Gravity981() {
    AnalysisSettings settings;
    settings.Gravity = 981;
    return settings;
}

// The Free Type reading of "--dt 0.02 --scale 2 --column 2 --skip 1": the second field of each
// line is scaled by 2 and the first line dropped. The time step is 0.02 s even though the file's
// time column steps by 0.01.
FreeTypeParameters TwoColumnsScaled() {
    FreeTypeParameters parameters;
    parameters.TimeStep = 0.02;
    parameters.ScalingFactor = 2;
    parameters.AccelerationColumn = 2;
    parameters.LinesToSkip = 1;
    return parameters;
}

class CliSameReport : public CliTest, public ::testing::WithParamInterface<SameReportCase> {};

TEST_P(CliSameReport, AsTheProgramWritesIt) {
    const SameReportCase& c = GetParam();
    WriteMotion("EQ1.txt", 300, c.twoColumns);
    // The options come after the file, so the parser must take options that follow file names.
    std::vector<std::string> args = {c.spectra ? "rs" : "th", "EQ1.txt"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const RunResult run = Run(args);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const std::string reportName = c.spectra ? "EQ1_RS.csv" : "EQ1_TH.csv";
    // Without --out the report goes to the working folder, and its path is printed with "./".
    EXPECT_EQ(run.out, "./" + reportName + "\n");

    // The program's steps: read, integrate, correct, build.
    ReadOutcome read = ReadRecordFile(Path("EQ1.txt"), c.parameters);
    ASSERT_TRUE(read.Record) << read.Warning;
    TimeHistory& record = *read.Record;
    // An empty settings case integrates with AnalysisSettings' default gravity, which the program
    // must also use when no --gravity is given.
    IntegrateRecord(record, c.settings.Gravity, false);
    record.SetIntegrated(true);
    // A requested correction must report Recomputed; any other outcome would leave a record
    // different from the program's.
    if (c.baseline != BaselineCorrection::None) {
        ASSERT_EQ(ApplyBaselineCorrection(record, c.settings.Gravity, c.baseline),
                  BaselineOutcome::Recomputed);
    }
    const ReportDate date = TodayReportDate();
    std::string expected;
    if (c.spectra) {
        DOUBLEVECTOR ratios, periods, frequencies;
        // ReadDampingRatios returns false when every text was read.
        ASSERT_FALSE(ReadDampingRatios(ratios, c.damping, static_cast<int>(c.damping.size())));
        BuildPeriodGrid(periods, frequencies, c.settings);
        // The 10 given twice in spectraDampingsLinear checks that the program applies this step
        // too.
        SortAndDeduplicate(ratios);
        // One thread here, whatever count the program used. OneThreadWritesTheBytesOfTheDefault
        // checks that the thread count does not change the bytes.
        SpectraEngine engine(1);
        const SpectraReportResult report = BuildSpectraReport(engine, record, c.settings, ratios,
                                                              periods, SoftwareEditionText, date);
        // A refusal would mean the core declined the request, leaving no expected text to compare.
        ASSERT_FALSE(report.Refusal);
        expected = report.Lines.Text();
    } else {
        expected = BuildTimeHistoryReport(record, SoftwareEditionText, date).Text();
    }
    std::string actual = ReadFile(Path(reportName));
    // The date line may differ if the run crossed midnight; it has the same length.
    const std::size_t dateAt = expected.find("Report Time: ");
    ASSERT_NE(dateAt, std::string::npos);
    // The sizes are checked first, so the replacement below lands on the same offsets in both
    // texts.
    ASSERT_EQ(actual.size(), expected.size());
    actual.replace(dateAt, 21, expected.substr(dateAt, 21));
    EXPECT_EQ(actual, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CliSameReport,
    ::testing::Values(
        SameReportCase{"timeHistory", {}, false, {}, BaselineCorrection::None, {}, {}, false},
        SameReportCase{"timeHistoryLinear",
                       {"--baseline", "linear"},
                       false,
                       {},
                       BaselineCorrection::Linear,
                       {},
                       {},
                       false},
        SameReportCase{"timeHistoryParabolicColumns",
                       {"--baseline=parabolic", "--dt", "0.02", "--scale", "2", "--column", "2",
                        "--skip", "1", "--gravity", "981"},
                       false,
                       TwoColumnsScaled(),
                       BaselineCorrection::Parabolic,
                       Gravity981(),
                       {},
                       true},
        SameReportCase{"spectraDefaults", {}, true, {}, BaselineCorrection::None, {}, {"5"}, false},
        SameReportCase{"spectraDampingsLinear",
                       {"--damping", "10,5,10,2.5", "--baseline", "linear"},
                       true,
                       {},
                       BaselineCorrection::Linear,
                       {},
                       {"10", "5", "10", "2.5"},
                       false},
        SameReportCase{"spectraNewmark",
                       {"--method", "newmark", "--beta", "0.166666666666667", "--min-period",
                        "0.05", "--max-period", "2", "--period-step", "0.05", "--damping", "0,20"},
                       true,
                       {},
                       BaselineCorrection::None,
                       Newmark(),
                       {"0", "20"},
                       false},
        SameReportCase{"spectraLogGrid",
                       {"--log-periods", "0.05,3,7", "--damping", "2,5"},
                       true,
                       {},
                       BaselineCorrection::None,
                       LogGrid(),
                       {"2", "5"},
                       false},
        SameReportCase{"spectraListGrid",
                       {"--periods=1.5,0.07,0.2"},
                       true,
                       {},
                       BaselineCorrection::None,
                       ListGrid(),
                       {"5"},
                       false}),
    [](const auto& info) { return std::string(info.param.label); });

// 0.01 ... 10 s at 10 a decade: the zero-period row, then 31 periods, the
// last 10 s itself.
TEST_F(CliTest, LogarithmicGridGivesTheZeroRowAndThirtyOnePeriods) {
    WriteMotion("EQ1.txt", 300);
    const RunResult run = Run({"rs", "EQ1.txt", "--log-periods", "0.01,10,10"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string report = ReadFile(Path("EQ1_RS.csv"));
    const std::size_t header = report.find("Period[sec],");
    ASSERT_NE(header, std::string::npos);
    std::vector<std::string> periods;
    // Each data line's first field is its period. The loop ends after the last newline, so it
    // needs the report's final line to end with one.
    for (std::size_t at = report.find('\n', header) + 1; at < report.size();
         at = report.find('\n', at) + 1) {
        periods.push_back(report.substr(at, report.find(',', at) - at));
    }
    // 32 is the zero-period row plus 3 decades x 10 points, plus 1 for the last period.
    ASSERT_EQ(periods.size(), 32u);
    EXPECT_EQ(periods[0], "0.000000");
    EXPECT_EQ(periods[1], "0.010000");
    EXPECT_EQ(periods[11], "0.100000");
    EXPECT_EQ(periods[21], "1.000000");
    EXPECT_EQ(periods[31], "10.000000");
    // 10^0.1 = 1.2589254..., printed with six decimals.
    EXPECT_EQ(periods[2], "0.012589"); // 0.01 x 10^0.1
}

// ---- constant-ductility spectra ----

// `cd` writes the report the core builds for the same record and request.
TEST_F(CliTest, DuctilityReportIsTheCoreReport) {
    WriteMotion("EQ1.txt", 300);
    // Ductilities given as 4,1.5 are expected in rising order, as the request below lists them.
    // The program runs two threads, while the core report is built with one.
    const RunResult run = Run({"cd", "EQ1.txt", "--ductility", "4,1.5", "--post-yield-ratio",
                               "0.05", "--damping", "2", "--min-period", "0.1", "--max-period", "1",
                               "--period-step", "0.1", "--gravity", "981", "--threads", "2"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, "./EQ1_CD.csv\n");

    FreeTypeParameters parameters;
    ReadOutcome read = ReadRecordFile(Path("EQ1.txt"), parameters);
    ASSERT_TRUE(read.Record) << read.Warning;
    IntegrateRecord(*read.Record, 981, false);
    read.Record->SetIntegrated(true);
    AnalysisSettings settings;
    settings.Gravity = 981;
    settings.MinPeriod = 0.1;
    settings.MaxPeriod = 1;
    settings.PeriodStep = 0.1;
    DOUBLEVECTOR periods, frequencies;
    // This overload takes the minimum, maximum and step directly; settings holds the same values
    // for the report.
    BuildPeriodGrid(periods, frequencies, 0.1, 1, 0.1);
    DuctilityRequest request;
    // --damping 2 is a percentage, hence 0.02 here.
    request.DampingRatio = 0.02;
    request.Ductilities = {1.5, 4};
    request.PostYieldRatio = 0.05;
    request.Threads = 1;
    const DuctilityReportResult report = BuildDuctilityReport(
        *read.Record, settings, request, periods, SoftwareEditionText, TodayReportDate());
    ASSERT_FALSE(report.Refusal);
    const std::string expected = report.Lines.Text();
    std::string actual = ReadFile(Path("EQ1_CD.csv"));
    const std::size_t dateAt = expected.find("Report Time: ");
    ASSERT_NE(dateAt, std::string::npos);
    ASSERT_EQ(actual.size(), expected.size());
    actual.replace(dateAt, 21, expected.substr(dateAt, 21));
    EXPECT_EQ(actual, expected);
    // The header lists the five columns for ductility 1.5 before those for 4.
    EXPECT_NE(actual.find("\r\nPeriod[sec],Acc.Duct.=1.5,Vel.Duct.=1.5,Disp.Duct.=1.5,"
                          "Yield Acc.Duct.=1.5,Ry Duct.=1.5,Acc.Duct.=4,"),
              std::string::npos);
}

TEST_F(CliTest, DuctilityRefusalsFailThatFileOrTheCall) {
    // A record of zero accelerations fails only its own file, with exit code 1, and EQ1.txt after
    // it is still reported.
    Write("zero.txt", "0\n0\n0\n0\n");
    WriteMotion("EQ1.txt", 100);
    const RunResult zero = Run({"cd", "zero.txt", "EQ1.txt", "--max-period", "1"});
    EXPECT_EQ(zero.exitCode, 1);
    EXPECT_NE(zero.err.find("The record's accelerations are all zero"), std::string::npos)
        << zero.err;
    EXPECT_EQ(Reports(), std::vector<std::string>{"EQ1_CD.csv"});
    // Each of these is refused as a usage error, exit code 2, with the message between the
    // "vorsen-cli: " prefix and a newline.
    for (const auto& [args, message] :
         std::vector<std::pair<std::vector<std::string>, std::string>>{
             {{"cd", "--ductility", "1", "EQ1.txt"}, "Ductility must be greater than 1!"},
             {{"cd", "--ductility", "2,3,4,5,6", "EQ1.txt"},
              "At most 4 ductility values can be computed at once!"},
             {{"cd", "--post-yield-ratio", "1", "EQ1.txt"},
              "Post-yield stiffness ratio must be at least 0 and less than 1!"},
             {{"cd", "--damping", "2,5", "EQ1.txt"}, "--damping takes one value for cd, not 2"},
             {{"cd", "--method", "newmark", "EQ1.txt"}, "option --method does not apply to cd"},
             {{"rs", "--ductility", "2", "EQ1.txt"}, "option --ductility does not apply to rs"}}) {
        const RunResult run = Run(args);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.err.find("vorsen-cli: " + message + "\n"), std::string::npos) << run.err;
    }
}

// ---- failures per file ----

TEST_F(CliTest, AFailingFileDoesNotStopTheOthers) {
    // A file that cannot be parsed and one that cannot be opened each fail alone; the batch still
    // reports A and C and exits with 1.
    WriteMotion("A.txt", 80);
    Write("bad.txt", "0.1\nabc\n0.2\n");
    WriteMotion("C.txt", 60);
    const RunResult run = Run({"th", "A.txt", "bad.txt", "missing.txt", "C.txt"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(Reports(), (std::vector<std::string>{"A_TH.csv", "C_TH.csv"}));
    EXPECT_EQ(run.out, "./A_TH.csv\n./C_TH.csv\n");
    // The two message forms differ ("FILE: name." for a parse error, "FILE : name ," for a file
    // that cannot be opened), and each is matched as written.
    EXPECT_NE(run.err.find("FILE: bad.txt. ERROR Line: 2. ERROR: 'abc' is not a valid floating "
                           "point value\n"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("FILE : missing.txt , ERROR: Cannot open file \"missing.txt\". No such "
                           "file or directory\n"),
              std::string::npos)
        << run.err;
    // Progress for more than one file.
    EXPECT_NE(run.err.find("[1/4] A.txt\n"), std::string::npos);
    EXPECT_NE(run.err.find("[4/4] C.txt\n"), std::string::npos);
}

// The work limit: a record whose analysis would take more sub-steps than
// --max-work allows is refused before anything is computed, with the count, the
// time expected and the option; at the limit or without one it is reported.
struct WorkLimitCase {
    // samples is the record's length, and settings holds option and value pairs. limit picks the
    // --max-work passed: none for Default, one below the estimate, the estimate itself, or 0.
    // refused is the expected outcome.
    const char* label;
    int samples;
    std::vector<std::string> settings; // options of the analysis
    enum Limit { Default, BelowEstimate, Estimate, None } limit;
    bool refused;
};

class CliWorkLimit : public CliTest, public ::testing::WithParamInterface<WorkLimitCase> {};

TEST_P(CliWorkLimit, RefusesAboveTheLimitOnly) {
    const WorkLimitCase& c = GetParam();
    WriteMotion("EQ1.txt", c.samples);
    // The count the program makes, from the same settings.
    AnalysisSettings settings;
    DOUBLEVECTOR ratios{0.05};
    // Walks the option list two items at a time, mirroring only the three options that change the
    // count; a trailing odd item is skipped.
    for (std::size_t i = 0; i + 1 < c.settings.size(); i += 2) {
        const double value = std::atof(c.settings[i + 1].c_str());
        if (c.settings[i] == "--max-dt-over-t") {
            settings.MaxDtOverT = value;
        } else if (c.settings[i] == "--period-step") {
            settings.PeriodStep = value;
        } else if (c.settings[i] == "--damping") {
            ratios.assign(9, 0.0); // nine distinct values, as the cases give them
            for (int j = 0; j < 9; ++j) {
                ratios[static_cast<std::size_t>(j)] = (j + 1) / 100.0;
            }
        }
    }
    // The count is given only the record's length and time step; the accelerations here are all
    // zero.
    TimeHistory record("EQ1.txt", 0.01);
    for (int i = 0; i < c.samples; ++i) {
        record.AddAcceleration(0);
    }
    DOUBLEVECTOR periods;
    DOUBLEVECTOR frequencies;
    // The linear grid from MinPeriod, MaxPeriod and PeriodStep, with the defaults wherever the
    // case left them unchanged.
    BuildPeriodGrid(periods, frequencies, settings.MinPeriod, settings.MaxPeriod,
                    settings.PeriodStep);
    const std::uint64_t work =
        SpectraWork(MakeSpectraInput(record, settings), ratios.size(), periods);

    std::vector<std::string> args{"rs", "EQ1.txt"};
    args.insert(args.end(), c.settings.begin(), c.settings.end());
    // BelowEstimate passes work - 1, one sub-step short, so the record must be refused; Estimate
    // passes exactly work, which must be accepted.
    if (c.limit == WorkLimitCase::BelowEstimate) {
        args.push_back("--max-work=" + std::to_string(work - 1));
    } else if (c.limit == WorkLimitCase::Estimate) {
        args.push_back("--max-work=" + std::to_string(work));
    } else if (c.limit == WorkLimitCase::None) {
        args.push_back("--max-work=0");
    }
    const RunResult run = Run(args);
    if (!c.refused) {
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(Reports(), std::vector<std::string>{"EQ1_RS.csv"});
        return;
    }
    // A refusal gives exit code 1, no report path and no report.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(Reports().empty());
    // The message quotes the limit in force: DefaultMaxWork when no --max-work was given,
    // otherwise the work - 1 that was passed.
    const std::string limit = c.limit == WorkLimitCase::Default ? std::to_string(DefaultMaxWork)
                                                                : std::to_string(work - 1);
    // The message must begin standard error, with the exact count.
    EXPECT_EQ(run.err.rfind("FILE: EQ1.txt, the analysis would take " + std::to_string(work) +
                                " sub-steps (",
                            0),
              0u)
        << run.err;
    // Only " thread" is checked in the parenthesised part between the count and the limit.
    EXPECT_NE(run.err.find(" thread"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("), more than --max-work allows (" + limit + "): --max-work " +
                           std::to_string(work) + " runs it, --max-work 0 sets no limit\n"),
              std::string::npos)
        << run.err;
}

// Nine dampings, a period step of 0.00006 s and a dt/T cap of 5.1e-7 together multiply the
// sub-steps.
const std::vector<std::string> HoursOfWork{"--damping", "1,2,3,4,5,6,7,8,9", "--period-step",
                                           "0.00006",   "--max-dt-over-t",   "5.1e-7"};

INSTANTIATE_TEST_SUITE_P(
    Cases, CliWorkLimit,
    ::testing::Values(
        // About 3 x 10^13 sub-steps: hours, refused at once by the default limit.
        WorkLimitCase{"hoursAtTheDefaultLimit", 2000, HoursOfWork, WorkLimitCase::Default, true},
        WorkLimitCase{"defaultsWithinTheDefaultLimit", 2000, {}, WorkLimitCase::Default, false},
        WorkLimitCase{"oneAboveTheLimit", 50, {}, WorkLimitCase::BelowEstimate, true},
        WorkLimitCase{"atTheLimit", 50, {}, WorkLimitCase::Estimate, false},
        WorkLimitCase{"noLimit", 50, {"--max-dt-over-t", "0.001"}, WorkLimitCase::None, false}),
    [](const auto& info) { return std::string(info.param.label); });

// The 2000-sample record exceeds a limit of 100000 sub-steps and the 50-sample one fits within it.
// The refusal fails one file, exit code 1, and the summary counts 1 of 2.
TEST_F(CliTest, ARecordAboveTheWorkLimitFailsThatFileAndTheBatchGoesOn) {
    WriteMotion("long.txt", 2000);
    WriteMotion("short.txt", 50);
    const RunResult run = Run({"rs", "long.txt", "short.txt", "--max-work", "100000"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(Reports(), std::vector<std::string>{"short_RS.csv"});
    EXPECT_EQ(run.out, "./short_RS.csv\n");
    EXPECT_NE(run.err.find("FILE: long.txt, the analysis would take "), std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("1 of 2 files reported\n"), std::string::npos) << run.err;
}

// An analysis expected to last more than a few seconds shows "Analysis: N %"
// on standard error when that is a terminal, and nothing when it is a file;
// standard output and the report are the same bytes either way.
TEST_F(CliTest, ALongAnalysisShowsItsProgressOnATerminalOnly) {
    WriteMotion("EQ1.txt", 2000);
    // About 1.9 x 10^9 sub-steps on one thread: about 4 s at the rate the
    // program assumes (above its 3 s), although it takes less here.
    const std::vector<std::string> args{
        "rs",           "EQ1.txt", "--threads",       "1",      "--damping", "1,2,3,4,5,6,7,8,9",
        "--min-period", "0.1",     "--max-dt-over-t", "0.00002"};
    // Sending standard error to a pseudo-terminal turns the progress line on.
    const RunResult onTerminal = Run(args, Output::File, 0, ErrorOutput::Terminal);
    EXPECT_EQ(onTerminal.exitCode, 0) << onTerminal.err;
    EXPECT_EQ(onTerminal.out, "./EQ1_RS.csv\n");
    // Each update starts with a carriage return so that it overwrites the one before, and the very
    // first byte is one.
    EXPECT_EQ(onTerminal.err.rfind("\rAnalysis: ", 0), 0u) << onTerminal.err;
    // The terminal turns the final "\n" into "\r\n".
    EXPECT_NE(onTerminal.err.find("\rAnalysis: 100 %\r\n"), std::string::npos) << onTerminal.err;
    const std::string report = ReadFile(Path("EQ1_RS.csv"));
    // Removed, so that the second run must write the report anew.
    fs::remove(Path("EQ1_RS.csv"));

    const RunResult onFile = Run(args);
    EXPECT_EQ(onFile.exitCode, 0) << onFile.err;
    // With a file as standard error, a single file writes nothing there at all.
    EXPECT_EQ(onFile.err, "");
    EXPECT_EQ(onFile.out, onTerminal.out);
    EXPECT_EQ(ReadFile(Path("EQ1_RS.csv")), report);
}

// A single file prints neither the [i/n] lines nor a summary.
TEST_F(CliTest, OneFileShowsNoProgress) {
    WriteMotion("A.txt", 80);
    const RunResult run = Run({"rs", "A.txt", "--damping", "2,5,10"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(Reports(), std::vector<std::string>{"A_RS.csv"});
}

TEST_F(CliTest, ARefusedCorrectionFailsThatFile) {
    // A record of zeros cannot take the linear correction. That file fails with exit code 1, and
    // A.txt is still reported.
    Write("zeros.txt", "0\n0\n0\n");
    WriteMotion("A.txt", 80);
    const RunResult run = Run({"th", "--baseline", "linear", "zeros.txt", "A.txt"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("FILE: zeros.txt, Base Line Correction Failed!\n"), std::string::npos)
        << run.err;
    EXPECT_EQ(Reports(), std::vector<std::string>{"A_TH.csv"});
}

TEST_F(CliTest, EmptyFileGetsTheSkipLineWarning) {
    // An empty file leaves no line to read; the reader gives its skip-lines warning and the run
    // fails with exit code 1.
    Write("empty.txt", "");
    const RunResult run = Run({"rs", "empty.txt"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("FILE: empty.txt, WARNING: Skipline is too large, there is no data to "
                           "read!"),
              std::string::npos)
        << run.err;
}

TEST_F(CliTest, AMissingReportFolderIsMade) {
    WriteMotion("A.txt", 40);
    // Both levels of "new/reports" are created, and the printed path keeps the spelling given.
    const RunResult run = Run({"th", "A.txt", "--out", "new/reports"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "new/reports/A_TH.csv\n");
    EXPECT_TRUE(fs::is_regular_file(Path("new/reports/A_TH.csv")));
}

TEST_F(CliTest, AReportFolderThatCannotBeMadeFailsTheRun) {
    WriteMotion("A.txt", 40);
    // A.txt is a regular file, so no folder can be made under it (ENOTDIR). The whole run fails,
    // with exactly this line on standard error.
    const RunResult run = Run({"rs", "A.txt", "--out", "A.txt/reports"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "Cannot create folder \"A.txt/reports\". Not a directory\n");
    EXPECT_TRUE(Reports().empty());
}

TEST_F(CliTest, AnUnwritableFolderFailsEveryFile) {
    // Permission bits do not stop root, so the failure would not occur.
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root writes into read-only folders";
    }
    WriteMotion("A.txt", 40);
    WriteMotion("B.txt", 40);
    fs::create_directory(Path("locked"));
    // Read and search only, so no file can be created inside.
    fs::permissions(Path("locked"), fs::perms::owner_read | fs::perms::owner_exec);
    const RunResult run = Run({"rs", "A.txt", "B.txt", "--out", "locked"});
    // Write permission is restored at once, so TearDown can remove the folder even when an
    // expectation fails.
    fs::permissions(Path("locked"), fs::perms::owner_all);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("Cannot create file \"locked/A_RS.csv\". Permission denied"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("\"locked/B_RS.csv\""), std::string::npos);
    // Not even a temporary file is left in the folder.
    EXPECT_TRUE(fs::is_empty(Path("locked")));
}

// Two inputs whose reports share a name, the options that make them share it, and the refusal
// expected for the second.
struct SameReportNameCase {
    const char* label;
    std::vector<std::string> files; // the first has 40 samples, the second 70
    std::vector<std::string> options;
    const char* message;
};

class CliSameReportName : public CliTest,
                          public ::testing::WithParamInterface<SameReportNameCase> {};

// All reports go to "out", so the second file's report would replace the first's; other.txt after
// the pair shows that the batch goes on.
TEST_P(CliSameReportName, TheSecondFileIsRefusedAndTheFirstReportKept) {
    const SameReportNameCase& c = GetParam();
    fs::create_directory(Path("out"));
    fs::create_directory(Path("d1"));
    fs::create_directory(Path("d2"));
    WriteMotion(c.files[0], 40);
    WriteMotion(c.files[1], 70);
    WriteMotion("other.txt", 50);
    std::vector<std::string> args = {"th", c.files[0], c.files[1], "other.txt", "--out=out"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const RunResult run = Run(args);
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("2 of 3 files reported\n"), std::string::npos) << run.err;
    // stem drops the folder and the extension, so d1/same.txt gives same and a.AT2 gives a.
    const std::string first = fs::path(c.files[0]).stem().string() + "_TH.csv";
    EXPECT_EQ(run.out, "out/" + first + "\nout/other_TH.csv\n");
    const std::string report = ReadFile(Path("out/" + first));
    // Rows start with the sample number and its time, so "40,0.39000," is the last row of the
    // 40-sample file and "70,0.69000," would be the last row of the 70-sample one.
    EXPECT_NE(report.find("\r\n40,0.39000,"), std::string::npos); // the first file's samples
    EXPECT_EQ(report.find("\r\n70,0.69000,"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CliSameReportName,
    ::testing::Values(
        SameReportNameCase{"sameNameInTwoFolders",
                           {"d1/same.txt", "d2/same.txt"},
                           {},
                           "vorsen-cli: d2/same.txt is not reported: its report out/same_TH.csv "
                           "was already written from d1/same.txt\n"},
        SameReportNameCase{"sameBaseOtherExtension",
                           {"a.txt", "a.AT2"},
                           {"--format", "free"},
                           "vorsen-cli: a.AT2 is not reported: its report out/a_TH.csv was "
                           "already written from a.txt\n"}),
    [](const auto& info) { return std::string(info.param.label); });

// A standard output that cannot be written to, and the message expected for it.
struct FailedOutputCase {
    const char* label;
    Output output;
    const char* message;
};

class CliFailedOutput : public CliTest, public ::testing::WithParamInterface<FailedOutputCase> {};

// Losing standard output must not stop the reports: the exit code must be 1, not the end by
// SIGPIPE that a closed pipe causes by default.
TEST_P(CliFailedOutput, EveryReportIsWrittenAndTheFailureReported) {
    const FailedOutputCase& c = GetParam();
    for (const char* name : {"A.txt", "B.txt", "C.txt"}) {
        WriteMotion(name, 60);
    }
    // Both commands run in the same folder, so the report list afterwards holds the six files of
    // both.
    for (const char* command : {"th", "rs"}) {
        const RunResult run = Run({command, "A.txt", "B.txt", "C.txt"}, c.output);
        EXPECT_EQ(run.exitCode, 1) << command << " (a signal gives -1)\n" << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        // Reported once, and the batch went on.
        EXPECT_EQ(run.err.find(c.message), run.err.rfind(c.message)) << run.err;
        EXPECT_NE(run.err.find("[3/3] C.txt\n"), std::string::npos) << run.err;
    }
    EXPECT_EQ(Reports(), (std::vector<std::string>{"A_RS.csv", "A_TH.csv", "B_RS.csv", "B_TH.csv",
                                                   "C_RS.csv", "C_TH.csv"}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CliFailedOutput,
    ::testing::Values(
        FailedOutputCase{"closedPipe", Output::ClosedPipe,
                         "vorsen-cli: cannot write to standard output: Broken pipe\n"},
        FailedOutputCase{"fullDevice", Output::Full,
                         "vorsen-cli: cannot write to standard output: No space "
                         "left on device\n"}),
    [](const auto& info) { return std::string(info.param.label); });

// The offset of the first CR not followed by LF or LF not after CR; npos when none.
std::size_t FirstBareLineBreak(const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A "\n" at offset 0 has no CR before it, and a "\r" at the very end has no LF after it.
        // In "a\r\nb\n" the first pair is whole and the result is 4.
        const bool bareLf = text[i] == '\n' && (i == 0 || text[i - 1] != '\r');
        const bool bareCr = text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n');
        if (bareLf || bareCr) {
            return i;
        }
    }
    return std::string::npos;
}

TEST_F(CliTest, ARecordNameWithLineBreaksKeepsTheReportLines) {
    // Each file name holding a line break is paired with the form the report header shows, where
    // the break is written as a backslash and a letter.
    for (const auto& [file, shown] : {std::pair<std::string, std::string>{"x\ny.txt", "x\\ny.txt"},
                                      {"p\rq.txt", "p\\rq.txt"}}) {
        WriteMotion(file, 30);
        for (const char* command : {"th", "rs"}) {
            const RunResult run = Run({command, file});
            EXPECT_EQ(run.exitCode, 0) << run.err;
            // Drops the 4 characters of ".txt".
            const std::string stem = file.substr(0, file.size() - 4);
            const std::string report =
                ReadFile(Path(stem + (std::string(command) == "th" ? "_TH.csv" : "_RS.csv")));
            EXPECT_NE(report.find("\r\nAcceleration TimeHistory SourceFile: " + shown + "\r\n"),
                      std::string::npos)
                << report.substr(0, 400);
            // No line break from the file name may reach the report, so every line must still end
            // with CR LF.
            EXPECT_EQ(FirstBareLineBreak(report), std::string::npos);
        }
    }
}

// The same request is run with one thread and with the default count, each into its own folder.
TEST_F(CliTest, OneThreadWritesTheBytesOfTheDefault) {
    WriteMotion("A.txt", 900);
    fs::create_directory(Path("one"));
    fs::create_directory(Path("default"));
    // A grid fine enough to make a report of more than 10,000 bytes, compared byte for byte
    // between the two runs.
    const std::vector<std::string> grid = {"--damping", "0,2,5,20",        "--period-step",
                                           "0.01",      "--max-dt-over-t", "0.005"};
    std::vector<std::string> one = {"rs", "A.txt", "--out", "one", "--threads", "1"};
    std::vector<std::string> all = {"rs", "A.txt", "--out", "default"};
    one.insert(one.end(), grid.begin(), grid.end());
    all.insert(all.end(), grid.begin(), grid.end());
    ASSERT_EQ(Run(one).exitCode, 0);
    ASSERT_EQ(Run(all).exitCode, 0);
    const std::string report = ReadFile(Path("one/A_RS.csv"));
    EXPECT_GT(report.size(), 10000u);
    EXPECT_EQ(report, ReadFile(Path("default/A_RS.csv")));
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool AddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool AddressSanitizer = true;
#else
constexpr bool AddressSanitizer = false;
#endif
#else
constexpr bool AddressSanitizer = false;
#endif

// The address-space limit for one run and the message its failure must give.
struct OutOfMemoryCase {
    const char* label;
    rlim_t megabytes; // the address space the program may map
    const char* message;
};

class CliOutOfMemory : public CliTest, public ::testing::WithParamInterface<OutOfMemoryCase> {};

// About 2.4 million samples (24 MB of text): under 64 MB of address space
// their reading fails (it fails up to about 90 MB, the small files pass at
// 30 MB), under 200 MB their report (246 MB) does (it fails up to about 285 MB);
// the small files around them need little.
TEST_P(CliOutOfMemory, FailsThatFileAndTheBatchGoesOn) {
    if (AddressSanitizer) {
        GTEST_SKIP()
            << "AddressSanitizer's shadow memory does not fit under an address-space limit";
    }
    const OutOfMemoryCase& c = GetParam();
    WriteHugeMotion("huge.txt");
    WriteMotion("A.txt", 80);
    WriteMotion("C.txt", 60);
    const RunResult run =
        Run({"th", "A.txt", "huge.txt", "C.txt"}, Output::File, c.megabytes << 20);
    EXPECT_EQ(run.exitCode, 1) << run.err;
    // The failure message must come right before the progress line of C.txt, which shows the batch
    // went on after it.
    EXPECT_NE(run.err.find(std::string("\n") + c.message + "\n[3/3] C.txt\n"), std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("2 of 3 files reported\n"), std::string::npos) << run.err;
    // Nothing of the failed report is left, not even its temporary file.
    EXPECT_EQ(Entries(),
              (std::vector<std::string>{"A.txt", "A_TH.csv", "C.txt", "C_TH.csv", "huge.txt"}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CliOutOfMemory,
    ::testing::Values(OutOfMemoryCase{"whileReading", 64, "Not enough memory to read huge.txt"},
                      OutOfMemoryCase{"whileReporting", 200,
                                      "Not enough memory to analyse huge.txt"}),
    [](const auto& info) { return std::string(info.param.label); });

struct InterruptCase {
    const char* label;
    int signal;
};

class CliInterrupted : public CliTest, public ::testing::WithParamInterface<InterruptCase> {};

// A signal that arrives while a report is being written ends the program as
// that signal does, removes the temporary file and leaves the old report.
TEST_P(CliInterrupted, LeavesNoTemporaryAndTheOldReport) {
    WriteHugeMotion("huge.txt");
    // An earlier report of the same name, which must survive the interrupted write unchanged.
    Write("huge_TH.csv", "old report\r\n");
    const RunResult run = Run({"th", "huge.txt"}, Output::File, 0, ErrorOutput::File,
                              SignalWhileWriting(GetParam().signal));
    // The program must end by the signal itself rather than exit with a code, so the parent sees
    // WIFSIGNALED.
    EXPECT_EQ(run.signal, GetParam().signal) << run.err;
    EXPECT_EQ(Temporaries(), std::vector<std::string>{});
    EXPECT_EQ(ReadFile(Path("huge_TH.csv")), "old report\r\n");
}

// The three catchable signals that end a program by default.
INSTANTIATE_TEST_SUITE_P(Signals, CliInterrupted,
                         ::testing::Values(InterruptCase{"interrupt", SIGINT},
                                           InterruptCase{"terminate", SIGTERM},
                                           InterruptCase{"hangUp", SIGHUP}),
                         [](const auto& info) { return std::string(info.param.label); });

// SIGKILL cannot be caught: its temporary file stays until the next run that
// writes into the folder, which removes it as its process no longer exists.
TEST_F(CliTest, TheNextRunRemovesTheTemporaryOfAKilledRun) {
    WriteHugeMotion("huge.txt");
    const RunResult killed =
        Run({"th", "huge.txt"}, Output::File, 0, ErrorOutput::File, SignalWhileWriting(SIGKILL));
    ASSERT_EQ(killed.signal, SIGKILL);
    // The killed run left exactly one temporary file behind.
    ASSERT_EQ(Temporaries().size(), 1u);
    WriteMotion("A.txt", 80);
    const RunResult next = Run({"th", "A.txt"});
    EXPECT_EQ(next.exitCode, 0) << next.err;
    // A.txt's run removed it, although that run wrote a different report.
    EXPECT_EQ(Temporaries(), std::vector<std::string>{});
    EXPECT_EQ(Reports(), std::vector<std::string>{"A_TH.csv"});
}

// Every name the file system allows for a report (255 bytes) can be written:
// the temporary's name does not grow with the report's.
TEST_F(CliTest, TheLongestReportNamesCanBeWritten) {
    // Report name lengths in bytes. The base is the length less the 7 bytes of "_TH.csv", so 255
    // gives 248 'r' characters and a 252-byte input name.
    for (const std::size_t length : {244u, 250u, 255u}) {
        const std::string base(length - std::string("_TH.csv").size(), 'r');
        WriteMotion(base + ".txt", 40);
        // --out is the folder's absolute path, so the report lands beside its input.
        const RunResult run = Run({"th", base + ".txt", "--out", folder});
        EXPECT_EQ(run.exitCode, 0) << length << ": " << run.err;
        EXPECT_TRUE(fs::exists(Path(base + "_TH.csv"))) << length;
    }
}

} // namespace

namespace {

// Sample records in the source tree, read in place. Their reports go to the test folder, which is
// the working folder.
std::string Fixture(const std::string& name) {
    return std::string(VORSEN_SOURCE_DIR) + "/tests/import/fixtures/" + name;
}

} // namespace

TEST_F(CliTest, StandardFilesAreReadInTheirFormatAndGiveAReportPerComponent) {
    // The V2A file holds three components and gets one report for each, named by the file stem and
    // the component; the AT2 file gets one report.
    const RunResult run =
        Run({"th", Fixture("peer-west2.AT2"), Fixture("20200102_030405_TST1_20.V2A")});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(Reports(),
              (std::vector<std::string>{"20200102_030405_TST1_20-S16W_TH.csv",
                                        "20200102_030405_TST1_20-S74E_TH.csv",
                                        "20200102_030405_TST1_20-Up_TH.csv", "peer-west2_TH.csv"}));
    // The PEER NGA file's own time step, 0.005 s: sample 2 at 0.01 s.
    EXPECT_NE(ReadFile(Path("peer-west2_TH.csv")).find("\r\n3,0.01000,"), std::string::npos);
}

TEST_F(CliTest, AStandardFileReadAsFreeTypeFailsWithoutAReport) {
    // Forcing Free Type on a PEER NGA file fails that file with exit code 1, exactly this message
    // and no usage text.
    const RunResult run = Run({"rs", "--format", "free", Fixture("peer-west2.AT2")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "peer-west2.AT2 is a PEER NGA record: use --format peer (or auto).\n");
    EXPECT_TRUE(Reports().empty());
}

TEST_F(CliTest, FreeTypeOptionsWithAStandardFormatAreAUsageError) {
    // Free Type options given with a standard format are a usage error, exit code 2.
    const RunResult run = Run({"th", "--format", "peer", "--skip", "4", Fixture("peer-west2.AT2")});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("--skip describes a Free Type file"), std::string::npos) << run.err;
    EXPECT_TRUE(Reports().empty());
}

// ---- ground-motion parameters and Fourier spectrum ----

INSTANTIATE_TEST_SUITE_P(
    Measures, CliBadOptions,
    ::testing::Values(
        BadOptionCase{"thresholdZero",
                      {"gm", "--bracket-threshold", "0", "EQ1.txt"},
                      "The bracketed duration threshold must be a number greater than 0 g!"},
        BadOptionCase{"thresholdText",
                      {"gm", "--bracket-threshold=low", "EQ1.txt"},
                      "--bracket-threshold takes a number, not \"low\""},
        BadOptionCase{"smoothingNegative",
                      {"fas", "--smoothing-b", "-40", "EQ1.txt"},
                      "The Konno-Ohmachi smoothing b must be a number greater than 0"},
        BadOptionCase{"smoothingOfGm",
                      {"gm", "--smoothing-b", "20", "EQ1.txt"},
                      "option --smoothing-b does not apply to gm"},
        BadOptionCase{"dampingOfGm",
                      {"gm", "--damping", "5", "EQ1.txt"},
                      "option --damping does not apply to gm"},
        BadOptionCase{"newmarkBetaZeroGm",
                      {"gm", "--method", "newmark", "--beta", "0", "EQ1.txt"},
                      "Newmark's Beta must not be zero!"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(CliTest, MeasureReportsAreTheCoreReportsOfTheCorrectedRecord) {
    WriteMotion("EQ1.txt", 700);
    // --max-period 3 is expected in the gm settings below, and --smoothing-b 20 in the Fourier
    // ones.
    const RunResult gm = Run({"gm", "EQ1.txt", "--baseline", "linear", "--bracket-threshold", "0.1",
                              "--max-period", "3"});
    ASSERT_EQ(gm.exitCode, 0) << gm.err;
    EXPECT_EQ(gm.err, "");
    EXPECT_EQ(gm.out, "./EQ1_GM.csv\n");
    const RunResult fas = Run({"fas", "EQ1.txt", "--baseline", "linear", "--smoothing-b", "20"});
    ASSERT_EQ(fas.exitCode, 0) << fas.err;
    EXPECT_EQ(fas.out, "./EQ1_FAS.csv\n");

    ReadOutcome read = ReadRecordFile(Path("EQ1.txt"), FreeTypeParameters{});
    ASSERT_TRUE(read.Record) << read.Warning;
    TimeHistory& record = *read.Record;
    IntegrateRecord(record, 980, false);
    record.SetIntegrated(true);
    ASSERT_EQ(ApplyBaselineCorrection(record, 980, BaselineCorrection::Linear),
              BaselineOutcome::Recomputed);
    AnalysisSettings settings;
    settings.MaxPeriod = 3;
    GroundMotionSettings measures;
    measures.BracketThreshold = 0.1;
    SpectraEngine engine(1);
    const GroundMotionAnalysis analysis = AnalyzeGroundMotion(engine, record, settings, measures);
    ASSERT_FALSE(analysis.Refusal);
    const ReportDate date = TodayReportDate();
    // SmoothingB is set only after AnalyzeGroundMotion, since the gm run was not given it; only
    // the Fourier spectrum uses it.
    measures.SmoothingB = 20;
    const FourierSpectrumAnalysis spectrum = AnalyzeFourierSpectrum(record, 980, measures);
    // Each report's name beside the text the core builds for it, compared in the same way with the
    // date masked.
    const struct {
        std::string Name;
        std::string Expected;
    } reports[] = {
        {"EQ1_GM.csv",
         BuildGroundMotionReport(record, analysis.Parameters, SoftwareEditionText, date).Text()},
        {"EQ1_FAS.csv",
         BuildFourierSpectrumReport(record, spectrum.Spectrum, SoftwareEditionText, date).Text()},
    };
    for (const auto& report : reports) {
        std::string actual = ReadFile(Path(report.Name));
        const std::size_t dateAt = report.Expected.find("Report Time: ");
        ASSERT_NE(dateAt, std::string::npos);
        ASSERT_EQ(actual.size(), report.Expected.size()) << report.Name;
        actual.replace(dateAt, 21, report.Expected.substr(dateAt, 21));
        EXPECT_EQ(actual, report.Expected) << report.Name;
    }
    EXPECT_NE(ReadFile(Path("EQ1_GM.csv")).find("\r\nBaseline Correction Type: Linear\r\n"),
              std::string::npos);
}

TEST_F(CliTest, RecordsWithoutEnergyOrSpectrumAreToldApart) {
    Write("zeros.txt", "0\n0\n0\n0\n");
    Write("one.txt", "0.2\n");
    // gm: the report is written with the undefined values empty, and the
    // reasons go to standard error; the run succeeds.
    const RunResult gm = Run({"gm", "zeros.txt"});
    EXPECT_EQ(gm.exitCode, 0) << gm.err;
    EXPECT_NE(gm.err.find("FILE: zeros.txt, The Arias intensity of zeros.txt is 0"),
              std::string::npos)
        << gm.err;
    const std::string report = ReadFile(Path("zeros_GM.csv"));
    EXPECT_NE(report.find("\r\nSignificant Duration D5-95,,sec\r\n"), std::string::npos);
    EXPECT_NE(report.find("\r\nArias Intensity,0,m/sec\r\n"), std::string::npos);
    // Undefined values must be empty fields, never a printed NAN.
    EXPECT_EQ(report.find("NAN"), std::string::npos);
    // fas: one sample has no spectrum; that file fails and writes nothing.
    const RunResult fas = Run({"fas", "one.txt", "zeros.txt"});
    EXPECT_EQ(fas.exitCode, 1);
    EXPECT_NE(fas.err.find("The record one.txt has fewer than two samples"), std::string::npos)
        << fas.err;
    // zeros.txt still gets its FAS report, beside the GM report from the first run.
    EXPECT_EQ(Reports(), (std::vector<std::string>{"zeros_FAS.csv", "zeros_GM.csv"}));
}

// ---- rotd ----

TEST_F(CliTest, RotDWritesOneReportPerPair) {
    WriteMotion("N1.txt", 400);
    WriteMotion("E1.txt", 300, true);
    WriteMotion("N2.txt", 200);
    // Files pair in order, N1 with N1 and then N2 with N1; --column 1 reads the one-column files.
    const RunResult run =
        Run({"rotd", "--damping", "2,5", "--column", "1", "N1.txt", "N1.txt", "N2.txt", "N1.txt"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // Each pair's report is named after its first file.
    EXPECT_EQ(run.out, "./N1_RotD.csv\n./N2_RotD.csv\n");
    EXPECT_EQ(Reports(), (std::vector<std::string>{"N1_RotD.csv", "N2_RotD.csv"}));
    EXPECT_NE(run.err.find("[2/2] N2.txt N1.txt\n"), std::string::npos) << run.err;
    // N2.txt's 200 samples are padded with zeros to its partner's 400. This is a warning tied to
    // that file, not a failure.
    EXPECT_NE(run.err.find("FILE: N2.txt, N2.txt extended with zeros from 200 to 400 samples\n"),
              std::string::npos)
        << run.err;
    const std::string same = ReadFile(Path("N1_RotD.csv"));
    EXPECT_NE(same.find("\r\nAcceleration TimeHistory SourceFile: N1.txt & N1.txt\r\n"
                        "Baseline Correction Type: No Baseline Correction\r\n"
                        "Period[sec],RotD50 Pseudo-Acc.Damp.=2%,RotD100 Pseudo-Acc.Damp.=2%,"
                        "RotD100 Angle Damp.=2%,RotD50 Pseudo-Acc.Damp.=5%,"
                        "RotD100 Pseudo-Acc.Damp.=5%,RotD100 Angle Damp.=5%,\r\n"),
              std::string::npos)
        << same.substr(0, 800);
    // Identical components: RotD100 at 45 degrees at every period.
    std::size_t rows = 0;
    // Starts at the first row whose period begins with "0." and walks the CR LF lines until an
    // empty one or the end of the text.
    for (std::size_t at = same.find("\r\n0."); at != std::string::npos;
         at = same.find("\r\n", at + 2)) {
        const std::string row = same.substr(at + 2, same.find("\r\n", at + 2) - at - 2);
        if (row.empty()) {
            break;
        }
        ++rows;
        EXPECT_NE(row.find(",45,"), std::string::npos) << row;
    }
    // The default grid is expected to give 301 period rows.
    EXPECT_EQ(rows, 301u);
}

TEST_F(CliTest, RotDRefusesOddFilesAndPairsOfDifferentTimeSteps) {
    WriteMotion("A.txt", 100);
    // Three files cannot form pairs, a usage error with exit code 2.
    const RunResult odd = Run({"rotd", "A.txt", "A.txt", "A.txt"});
    EXPECT_EQ(odd.exitCode, 2);
    EXPECT_NE(odd.err.find("rotd takes the files in pairs of two horizontal components, not 3 "
                           "files"),
              std::string::npos)
        << odd.err;
    // A.txt steps by 0.01 s and the PEER file by 0.005 s, so the pair fails with exit code 1.
    const RunResult steps = Run({"rotd", "A.txt", Fixture("peer-west2.AT2")});
    EXPECT_EQ(steps.exitCode, 1);
    EXPECT_NE(steps.err.find("The two components have different time steps (0.01 s and 0.005 s): "
                             "no RotD spectra!"),
              std::string::npos)
        << steps.err;
    EXPECT_TRUE(Reports().empty());
}

// ---- batches ----

// The text with every "from" replaced by "to".
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    // The search resumes after the inserted text, so a "to" that contains "from" does not loop.
    // For example, "a/one/b/one/" becomes "a/many/b/many/".
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

TEST_F(CliTest, FilesInParallelGiveTheBytesAndMessagesOfOneAtATime) {
    // Records of several lengths, one file that cannot be read, one refused
    // correction, and two files of the same report name (the second refused).
    fs::create_directories(Path("a"));
    fs::create_directories(Path("b"));
    std::vector<std::string> files;
    // Eight records of 150 + 170 i samples, from 150 to 1340.
    for (int i = 0; i < 8; ++i) {
        const std::string name = "EQ" + std::to_string(i) + ".txt";
        WriteMotion(name, 150 + 170 * i);
        files.push_back(name);
    }
    Write("bad.txt", "0.1\nx\n");
    Write("one.txt", "0.1\n");
    // bad.txt goes third in the list and one.txt sixth; the same.txt pair comes last, and its
    // second file is refused.
    files.insert(files.begin() + 2, "bad.txt");
    files.insert(files.begin() + 5, "one.txt");
    WriteMotion("a/same.txt", 300);
    WriteMotion("b/same.txt", 400);
    files.push_back("a/same.txt");
    files.push_back("b/same.txt");
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"rs", "--damping", "2,5"}, std::vector<std::string>{"th"},
          std::vector<std::string>{"gm", "--baseline", "linear"},
          std::vector<std::string>{"fas"}}) {
        // This local folder shadows the fixture's member; Path still joins names onto the member.
        const std::string folder = "out-" + command[0];
        std::vector<std::string> one = command;
        one.insert(one.end(), {"--jobs", "1", "--out", folder + "/one"});
        one.insert(one.end(), files.begin(), files.end());
        std::vector<std::string> many = command;
        many.insert(many.end(), {"--jobs", "3", "--out", folder + "/many"});
        many.insert(many.end(), files.begin(), files.end());
        // --jobs 1 and --jobs 3 must give the same standard output and error once the folder names
        // agree. Messages and lines therefore come in file order, however the jobs run.
        const RunResult first = Run(one);
        const RunResult second = Run(many);
        EXPECT_EQ(first.exitCode, 1) << command[0];
        EXPECT_EQ(second.exitCode, 1) << command[0];
        EXPECT_NE(first.err.find("b/same.txt is not reported"), std::string::npos) << first.err;
        EXPECT_EQ(Replaced(first.err, "/one/", "/many/"), second.err) << command[0];
        EXPECT_EQ(Replaced(first.out, "/one/", "/many/"), second.out) << command[0];
        std::size_t reports = 0;
        // Each report of the one-job run must have a twin of identical bytes from the three-job
        // run, and both folders must hold the same number of files.
        for (const auto& entry : fs::directory_iterator(Path(folder + "/one"))) {
            const std::string name = entry.path().filename().string();
            EXPECT_EQ(ReadFile(entry.path().string()), ReadFile(Path(folder + "/many/" + name)))
                << name;
            ++reports;
        }
        // EQ0 ... EQ7 and a/same.txt at least (one.txt too where one sample gives a report).
        EXPECT_GE(reports, 9u) << command[0];
        EXPECT_EQ(reports,
                  static_cast<std::size_t>(std::distance(
                      fs::directory_iterator(Path(folder + "/many")), fs::directory_iterator())))
            << command[0];
    }
}

TEST_F(CliTest, FoldersAndPatternsNameEachFileOnce) {
    fs::create_directories(Path("set/deeper"));
    fs::create_directories(Path("empty"));
    // A hidden file and a file one level deeper, neither of which is expected among the reports.
    for (const char* name :
         {"set/B.txt", "set/A.txt", "set/C.dat", "set/.hidden.txt", "set/deeper/D.txt"}) {
        WriteMotion(name, 100);
    }
    // The folder gives A, B and C in order; the pattern (quoted from a shell,
    // so the program matches it) and another spelling of A add nothing.
    const RunResult run = Run({"th", "set", "set/*.txt", "./set/A.txt", "--out", "out"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "out/A_TH.csv\nout/B_TH.csv\nout/C_TH.csv\n");
    // execv passes the pattern with no shell in between, so the program itself must match "[BC]*"
    // against B.txt and C.dat.
    const RunResult pattern = Run({"th", "set/[BC]*", "--out", "out2"});
    EXPECT_EQ(pattern.exitCode, 0) << pattern.err;
    EXPECT_EQ(pattern.out, "out2/B_TH.csv\nout2/C_TH.csv\n");
    // A folder without files is a failed input; the other files are reported.
    const RunResult empty = Run({"th", "empty", "set/C.dat", "--out", "out3"});
    EXPECT_EQ(empty.exitCode, 1);
    EXPECT_NE(empty.err.find("vorsen-cli: the folder empty holds no record file"),
              std::string::npos)
        << empty.err;
    EXPECT_EQ(empty.out, "out3/C_TH.csv\n");
}

TEST_F(CliTest, ABatchShowsOneProgressLineOnATerminalOnly) {
    for (const char* name : {"A.txt", "B.txt", "C.txt"}) {
        WriteMotion(name, 120);
    }
    const std::vector<std::string> args = {"rs", "A.txt", "B.txt", "C.txt"};
    const RunResult onTerminal = Run(args, Output::File, 0, ErrorOutput::Terminal);
    EXPECT_EQ(onTerminal.exitCode, 0) << onTerminal.err;
    // On a terminal each progress line starts with a carriage return and the erase-to-end-of-line
    // sequence ESC [K, replacing the line before. The count starts at 0, before any file is done.
    EXPECT_NE(onTerminal.err.find("\r\033[K[0/3] A.txt"), std::string::npos) << onTerminal.err;
    EXPECT_NE(onTerminal.err.find("\r\033[K[3/3] "), std::string::npos) << onTerminal.err;
    EXPECT_NE(onTerminal.err.find("files/s, 0 s left"), std::string::npos) << onTerminal.err;
    // The per-file lines written to a file do not appear on a terminal.
    EXPECT_EQ(onTerminal.err.find("[1/3] A.txt\r\n"), std::string::npos) << onTerminal.err;
    EXPECT_NE(onTerminal.err.find("\r\033[K3 of 3 files reported\r\n"), std::string::npos);

    const RunResult onFile = Run(args);
    // On a file there is one line per finished file and then the summary, nothing else.
    EXPECT_EQ(onFile.err, "[1/3] A.txt\n[2/3] B.txt\n[3/3] C.txt\n3 of 3 files reported\n");
    EXPECT_EQ(onFile.out, onTerminal.out);
}

// ---- summary ----

namespace {

// The fields of one CSV line, split as the Free Type reader splits a line.
std::vector<std::string> CsvFields(const std::string& line) {
    return SplitFields(line, FieldDelimiter::Comma);
}

// The CR LF lines of a text.
std::vector<std::string> CrLfLines(const std::string& text) {
    // A last piece without CR LF is kept with a marker, so a missing line end shows up in the
    // failing assertion.
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start) + " <no CR LF>");
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

} // namespace

TEST_F(CliTest, SummaryRowsHoldTheValuesOfTheGmAndRsReports) {
    WriteMotion("EQ1.txt", 700);
    WriteMotion("EQ2.txt", 400);
    // Options shared by every run below, so that summary, gm and rs read and correct the record
    // alike.
    const std::vector<std::string> layout = {"--dt", "0.01", "--baseline", "linear"};
    auto with = [&](std::vector<std::string> args) {
        args.insert(args.end(), layout.begin(), layout.end());
        return args;
    };
    const RunResult summary = Run(with({"summary", "EQ1.txt", "--damping", "2"}));
    ASSERT_EQ(summary.exitCode, 0) << summary.err;
    const std::vector<std::string> lines = CrLfLines(summary.out);
    ASSERT_EQ(lines.size(), 2u) << summary.out;
    const std::vector<std::string> header = CsvFields(lines[0]);
    const std::vector<std::string> row = CsvFields(lines[1]);
    // 14 columns of description and ground-motion parameters, then 19 pseudo-accelerations from
    // 0.01 to 10 s.
    ASSERT_EQ(header.size(), 14u + 19u);
    ASSERT_EQ(row.size(), header.size());
    EXPECT_EQ(header[7], "PGA[g]");
    EXPECT_EQ(header[14], "PSA T=0.01sec Damp.=2%[g]");
    EXPECT_EQ(header.back(), "PSA T=10sec Damp.=2%[g]");
    // The first seven fields: the name twice, the format, two empty fields, the time step and the
    // sample count.
    EXPECT_EQ((std::vector<std::string>(row.begin(), row.begin() + 7)),
              (std::vector<std::string>{"EQ1.txt", "EQ1.txt", "Free Type", "", "", "0.01", "700"}));

    // The parameters are the gm report's, digit for digit.
    ASSERT_EQ(Run(with({"gm", "EQ1.txt"})).exitCode, 0);
    const std::string gm = ReadFile(Path("EQ1_GM.csv"));
    const struct {
        std::size_t Column;
        const char* Row;
    } parameters[] = {{7, "PGA"},
                      {8, "PGV"},
                      {9, "PGD"},
                      {10, "Arias Intensity"},
                      {11, "Significant Duration D5-75"},
                      {12, "Significant Duration D5-95"},
                      {13, "CAV"}};
    for (const auto& parameter : parameters) {
        // Each parameter's text in the summary must appear as the value in its row of the gm
        // report, between the row name and the next comma.
        const std::string expected =
            "\r\n" + std::string(parameter.Row) + "," + row[parameter.Column] + ",";
        EXPECT_NE(gm.find(expected), std::string::npos) << parameter.Row << ": " << expected;
    }

    // The pseudo-accelerations are the rs report's at the periods its grid
    // holds exactly (0.5, 1, 1.5, ... by steps of 0.5), within the rounding
    // of the two number forms.
    ASSERT_EQ(Run(with({"rs", "EQ1.txt", "--damping", "2", "--min-period", "0.5", "--period-step",
                        "0.5", "--max-period", "10"}))
                  .exitCode,
              0);
    std::map<std::string, double> rsPsa; // period text -> PSA
    for (const std::string& line : CrLfLines(ReadFile(Path("EQ1_RS.csv")))) {
        const std::vector<std::string> fields = CsvFields(line);
        // Data rows are the lines of seven fields that start with a digit; field 5 holds the
        // pseudo-acceleration read back.
        if (fields.size() == 7 && std::isdigit(static_cast<unsigned char>(fields[0][0]))) {
            rsPsa[fields[0]] = std::stod(fields[5]);
        }
    }
    // Maps the rs report's period text to the summary column of the same period; both grids hold
    // these periods exactly.
    const std::map<std::string, std::size_t> columns = {
        {"0.500000", 14 + 9},  {"1.000000", 14 + 11}, {"1.500000", 14 + 12}, {"2.000000", 14 + 13},
        {"3.000000", 14 + 14}, {"5.000000", 14 + 16}, {"7.500000", 14 + 17}};
    for (const auto& [period, column] : columns) {
        ASSERT_EQ(rsPsa.count(period), 1u) << period;
        const double value = std::stod(row[column]);
        // The tolerance is 1e-6 plus 1e-6 of the value, for the rounding of the two number forms.
        EXPECT_NEAR(value, rsPsa[period], 1e-6 + 1e-6 * value) << period;
        EXPECT_GT(value, 0);
    }

    // --out: the same bytes in a file written whole, its name on standard
    // output; a failing file gets no row, the others do, and the call fails.
    Write("bad.txt", "0.1\nx\n");
    const RunResult toFile = Run(with(
        {"summary", "EQ1.txt", "bad.txt", "EQ2.txt", "--damping", "2", "--out", "sets/flat.csv"}));
    EXPECT_EQ(toFile.exitCode, 1);
    EXPECT_EQ(toFile.out, "sets/flat.csv\n");
    EXPECT_NE(toFile.err.find("bad.txt"), std::string::npos) << toFile.err;
    EXPECT_NE(toFile.err.find("2 of 3 files summarised"), std::string::npos) << toFile.err;
    const std::vector<std::string> written = CrLfLines(ReadFile(Path("sets/flat.csv")));
    // The header and two rows; bad.txt has none.
    ASSERT_EQ(written.size(), 3u);
    EXPECT_EQ(written[0], lines[0]);
    EXPECT_EQ(written[1], lines[1]);
    EXPECT_EQ(CsvFields(written[2])[0], "EQ2.txt");

    // Files in parallel: the same rows in the order of the files, the same messages.
    const RunResult parallel = Run(with({"summary", "EQ1.txt", "bad.txt", "EQ2.txt", "--damping",
                                         "2", "--jobs", "3", "--out", "sets/flat3.csv"}));
    EXPECT_EQ(parallel.exitCode, 1);
    // With three jobs, the messages and the file match the one-job run byte for byte.
    EXPECT_EQ(parallel.err, toFile.err);
    EXPECT_EQ(ReadFile(Path("sets/flat3.csv")), ReadFile(Path("sets/flat.csv")));
}

TEST_F(CliTest, SummaryOfARecordWithoutEnergyLeavesItsDurationsEmpty) {
    Write("zeros.txt", "0\n0\n0\n0\n");
    // A name with a comma and quotes, which must be written as a quoted CSV field with its quotes
    // doubled.
    Write("name,with \"quotes\".txt", "0.1\n-0.2\n0.05\n");
    const RunResult run = Run({"summary", "zeros.txt", "name,with \"quotes\".txt"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("FILE: zeros.txt, The Arias intensity of zeros.txt is 0"),
              std::string::npos)
        << run.err;
    const std::vector<std::string> lines = CrLfLines(run.out);
    ASSERT_EQ(lines.size(), 3u) << run.out;
    // After the name, format, two empty fields, time step and count come PGA, PGV, PGD and Arias
    // intensity, all 0, the two durations empty, then CAV 0 and the first pseudo-acceleration 0.
    EXPECT_EQ(lines[1].rfind("zeros.txt,zeros.txt,Free Type,,,0.01,4,0,0,0,0,,,0,0,", 0), 0u)
        << lines[1];
    EXPECT_EQ(
        lines[2].rfind("\"name,with \"\"quotes\"\".txt\",\"name,with \"\"quotes\"\".txt\",", 0), 0u)
        << lines[2];
    EXPECT_EQ(run.out.find("nan"), std::string::npos);
}

// ---- plot ----

// vorsen-plot is built with the windows only (VORSEN_GUI).
#ifdef VORSEN_PLOT_BUILT
constexpr bool PlotProgramBuilt = true;
#else
constexpr bool PlotProgramBuilt = false;
#endif

// Width, height and resolution (dots per metre) of a PNG file, read from its
// IHDR and pHYs chunks; zeros when the file is no PNG.
struct PngFacts {
    std::uint32_t width = 0, height = 0, dotsPerMetreX = 0, dotsPerMetreY = 0;
};
// Reads big-endian 32-bit fields. After the 8-byte signature come the IHDR chunk's length at 8,
// its type at 12, width at 16 and height at 20. In pHYs the two densities follow the type at +4
// and +8, and the unit byte at +12 must be 1, for the metre.
PngFacts ReadPngFacts(const std::string& bytes) {
    PngFacts facts;
    const auto word = [&](std::size_t at) {
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
        }
        return value;
    };
    if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 ||
        bytes.compare(12, 4, "IHDR") != 0) {
        return facts;
    }
    facts.width = word(16);
    facts.height = word(20);
    const std::size_t phys = bytes.find("pHYs");
    // The first "pHYs" bytes found anywhere in the file are taken as that chunk.
    if (phys != std::string::npos && phys + 13 <= bytes.size() && bytes[phys + 12] == 1) {
        facts.dotsPerMetreX = word(phys + 4);
        facts.dotsPerMetreY = word(phys + 8);
    }
    return facts;
}

TEST_F(CliTest, PlotWritesPicturesOfTheRequestedSizeWithoutADisplay) {
    if (!PlotProgramBuilt) {
        GTEST_SKIP() << "built without Qt: no vorsen-plot draws";
    }
    // No display and no platform chosen: plot picks Qt's offscreen one itself.
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    ::unsetenv("QT_QPA_PLATFORM");
    WriteMotion("EQ1.txt", 400);
    WriteMotion("EQ2.txt", 300);
    struct Case {
        const char* kind;
        const char* image;
        const char* suffix;
    };
    // Each case is a spectrum or time-history plot in one picture format, with the file suffix
    // expected for it.
    for (const Case c :
         {Case{"rs", "png", "_RS.png"}, Case{"th", "png", "_TH.png"}, Case{"rs", "svg", "_RS.svg"},
          Case{"th", "pdf", "_TH.pdf"}, Case{"rs", "pdf", "_RS.pdf"}}) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.image);
        const RunResult run =
            Run({"plot", c.kind, "EQ1.txt", "EQ2.txt", "--image", c.image, "--size", "640x480",
                 "--dpi", "120", "--damping", "2,5", "--out", "pictures"});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const std::string first = "pictures/EQ1" + std::string(c.suffix);
        const std::string second = "pictures/EQ2" + std::string(c.suffix);
        EXPECT_EQ(run.out, first + "\n" + second + "\n");
        for (const std::string& name : {first, second}) {
            const std::string bytes = ReadFile(Path(name));
            if (std::string(c.image) == "png") {
                const PngFacts png = ReadPngFacts(bytes);
                EXPECT_EQ(png.width, 640u);
                EXPECT_EQ(png.height, 480u);
                // 120 dots per inch / 0.0254 m per inch = 4724.4 dots per metre, kept as a whole
                // number.
                EXPECT_EQ(png.dotsPerMetreX, 4724u); // 120 dpi
                EXPECT_EQ(png.dotsPerMetreY, 4724u);
            } else if (std::string(c.image) == "svg") {
                EXPECT_EQ(bytes.rfind("<?xml", 0), 0u);
                // 640 x 480 px at 120 dpi: 135.47 x 101.6 mm.
                EXPECT_NE(bytes.find("width=\"135.4"), std::string::npos);
                EXPECT_NE(bytes.find("height=\"101.6"), std::string::npos);
                const std::string record = name.find("EQ1") != std::string::npos ? "EQ1" : "EQ2";
                EXPECT_NE(bytes.find(record + ".txt \xC2\xB7 No correction \xC2\xB7 Damp. 2%, 5%"),
                          std::string::npos);
                EXPECT_NE(bytes.find("Pseudo-Acceleration [g]"), std::string::npos);
            } else {
                EXPECT_EQ(bytes.rfind("%PDF", 0), 0u);
                // 640 x 480 px at 120 dpi: 384 x 288 pt.
                std::smatch box;
                ASSERT_TRUE(std::regex_search(
                    bytes, box, std::regex(R"(/MediaBox \[0 0 ([0-9.]+) ([0-9.]+)\])")));
                EXPECT_NEAR(std::stod(box[1].str()), 384.0, 0.01);
                EXPECT_NEAR(std::stod(box[2].str()), 288.0, 0.01);
            }
        }
    }
    // No temporary file is left in the working folder.
    EXPECT_TRUE(Temporaries().empty());
}

// --overlay: one picture of every record with the suite's statistics, the
// target and each record's scale factor; --tripartite: its labelled lines.
TEST_F(CliTest, PlotOverlayDrawsTheSuiteWithItsTargetInOnePicture) {
    if (!PlotProgramBuilt) {
        GTEST_SKIP() << "built without Qt: no vorsen-plot draws";
    }
    ::unsetenv("QT_QPA_PLATFORM");
    WriteMotion("EQ1.txt", 400);
    WriteMotion("EQ2.txt", 300);
    WriteMotion("EQ3.txt", 200);
    const RunResult run =
        Run({"plot", "rs", "--overlay", "--tripartite", "--target", "asce7:1,0.6,8", "--image",
             "svg", "--size", "900x600", "EQ1.txt", "EQ2.txt", "EQ3.txt", "--out", "suite"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // One overlay picture for the whole suite, named suite_RS.
    EXPECT_EQ(run.out, "suite/suite_RS.svg\n");
    const std::string svg = ReadFile(Path("suite/suite_RS.svg"));
    for (const std::string& text :
         {std::string("3 records \xC2\xB7 Damp. 5%"), std::string("EQ1.txt \xC3\x97"),
          std::string("EQ2.txt \xC3\x97"), std::string("EQ3.txt \xC3\x97"),
          std::string("Geometric mean"), std::string("ASCE 7 (SDS 1, SD1 0.6, TL 8)"),
          std::string("Pseudo-Velocity [cm/sec]"), std::string(" cm<"), std::string(" g<")}) {
        EXPECT_NE(svg.find(text), std::string::npos) << text;
    }

    // A file that cannot be read is reported and left out; the others are drawn.
    const RunResult partial =
        Run({"plot", "rs", "--overlay", "EQ1.txt", "missing.txt", "EQ2.txt", "--out", "partial"});
    EXPECT_EQ(partial.exitCode, 1);
    EXPECT_NE(partial.err.find("missing.txt"), std::string::npos);
    // Without --image the picture is a PNG.
    EXPECT_EQ(partial.out, "partial/suite_RS.png\n");
    EXPECT_TRUE(fs::exists(Path("partial/suite_RS.png")));
    EXPECT_TRUE(Temporaries().empty());
}

TEST_F(CliTest, PlotGoesOnPastAFailingFileAndRefusesASecondPictureOfOneName) {
    if (!PlotProgramBuilt) {
        GTEST_SKIP() << "built without Qt: no vorsen-plot draws";
    }
    WriteMotion("EQ1.txt", 300);
    Write("bad.txt", "0.1\nnot a number\n");
    fs::create_directory(Path("other"));
    WriteMotion("other/EQ1.txt", 300);
    // With two jobs, bad.txt fails and EQ1.txt is drawn; other/EQ1.txt would need the same picture
    // name, so it is refused.
    const RunResult run = Run({"plot", "th", "bad.txt", "EQ1.txt", "other/EQ1.txt", "--jobs", "2"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "./EQ1_TH.png\n");
    EXPECT_NE(run.err.find("bad.txt"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("other/EQ1.txt is not reported: its report ./EQ1_TH.png was already "
                           "written from EQ1.txt"),
              std::string::npos)
        << run.err;
    // 1600 pixels is the width of a picture drawn without --size.
    EXPECT_EQ(ReadPngFacts(ReadFile(Path("EQ1_TH.png"))).width, 1600u);
}

TEST_F(CliTest, PlotWithoutItsDrawingProgramSaysSoAndTheOtherSubcommandsWork) {
    // vorsen-cli copied alone: plot finds no vorsen-plot beside it.
    fs::create_directory(Path("bin"));
    // A lone copy in its own folder. program changes for this test only, since each test gets a
    // fresh fixture.
    fs::copy_file(program, Path("bin/vorsen-cli"));
    program = Path("bin/vorsen-cli");
    WriteMotion("EQ1.txt", 100);
    const RunResult plot = Run({"plot", "rs", "EQ1.txt"});
    EXPECT_EQ(plot.exitCode, 1);
    // The helper is looked for beside the running program, under its canonical path.
    const std::string helper = (fs::canonical(Path("bin")) / "vorsen-plot").string();
    EXPECT_EQ(plot.err, "vorsen-cli: plot draws in " + helper +
                            " (built with the desktop program), which cannot be started: No such "
                            "file or directory\n");
    EXPECT_EQ(plot.out, "");
    // A bad plot option is still a usage error of vorsen-cli itself.
    EXPECT_EQ(Run({"plot", "rs", "--size", "10x10", "EQ1.txt"}).exitCode, 2);
    const RunResult th = Run({"th", "EQ1.txt"});
    EXPECT_EQ(th.exitCode, 0) << th.err;
    EXPECT_EQ(th.out, "./EQ1_TH.csv\n");
}
