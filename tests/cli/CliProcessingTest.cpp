// The processing options of vorsen-cli: their parse, and the reports the
// built program writes with them.
#include "cli/CommandLine.h"
#include "export/ReportHeader.h"
#include "export/TimeHistoryReport.h"
#include "import/FreeFormatReader.h"
#include "processing/RecordProcessing.h"
#include "record/Integration.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using Args = std::vector<std::string>;

// The options may take a separate value or the --name=value form, as --detrend=2 shows.
// --pre-event-mean alone is expected to turn RemoveMean on, with its seconds kept in
// PreEventSeconds.
TEST(CommandLineProcessing, BuildsTheChainFromTheOptions) {
    const auto parsed = ParseCommandLine({"rs", "--pre-event-mean", "2.5", "--detrend=2", "--taper",
                                          "0.1", "--highpass", "0.05", "--lowpass", "20",
                                          "--filter-order", "6", "--causal", "a.txt"});
    ASSERT_TRUE(std::holds_alternative<CliJob>(parsed));
    const ProcessingChain& chain = std::get<CliJob>(parsed).Processing;
    EXPECT_TRUE(chain.RemoveMean);
    EXPECT_EQ(chain.PreEventSeconds, 2.5);
    EXPECT_TRUE(chain.Detrend);
    EXPECT_EQ(chain.DetrendOrder, 2);
    EXPECT_TRUE(chain.Taper);
    EXPECT_EQ(chain.TaperFraction, 0.1);
    // The corners cross over in name: --highpass 0.05 is expected in LowCut and --lowpass 20 in
    // HighCut, the low and high ends of the pass band.
    EXPECT_TRUE(chain.HighPass && chain.LowPass);
    EXPECT_EQ(chain.LowCut, 0.05);
    EXPECT_EQ(chain.HighCut, 20.0);
    EXPECT_EQ(chain.FilterOrder, 6);
    // --causal clears ZeroPhase. The --demean case below gives no --causal, and it shows that a
    // parsed chain is zero-phase by default.
    EXPECT_FALSE(chain.ZeroPhase);

    // Without processing options nothing is processed; a switch takes no value
    // and does not swallow the file after it.
    const auto plain = ParseCommandLine({"th", "a.txt"});
    EXPECT_FALSE(HasProcessingStep(std::get<CliJob>(plain).Processing));
    // --baseline none is accepted next to a processing option, unlike linear or parabolic in the
    // refusals below, so "none" does not count as a second correction.
    const auto demean = ParseCommandLine({"th", "--demean", "a.txt", "--baseline", "none"});
    ASSERT_TRUE(std::holds_alternative<CliJob>(demean));
    EXPECT_EQ(std::get<CliJob>(demean).Files, Args{"a.txt"});
    EXPECT_TRUE(std::get<CliJob>(demean).Processing.RemoveMean);
    EXPECT_TRUE(std::get<CliJob>(demean).Processing.ZeroPhase);
}

// Each case pairs an argument list with the whole message expected. The comparison is exact, so
// any change of wording in the parser must be made here too.
TEST(CommandLineProcessing, RefusesBadValuesAndTwoCorrections) {
    const std::pair<Args, std::string> cases[] = {
        {{"th", "--baseline", "linear", "--highpass", "0.1", "a.txt"},
         "--baseline and the processing options (--demean, --pre-event-mean, --detrend, "
         "--taper, --highpass, --lowpass) are two corrections: give one or the other"},
        {{"rs", "--demean", "--baseline=parabolic", "a.txt"},
         "--baseline and the processing options (--demean, --pre-event-mean, --detrend, "
         "--taper, --highpass, --lowpass) are two corrections: give one or the other"},
        {{"th", "--demean=yes", "a.txt"}, "option --demean takes no value"},
        {{"th", "--pre-event-mean", "0", "a.txt"},
         "--pre-event-mean takes a duration in seconds greater than zero, not \"0\""},
        {{"th", "--detrend", "7", "a.txt"},
         "--detrend takes a polynomial order from 0 to 6, not \"7\""},
        {{"th", "--taper", "0.6", "a.txt"},
         "--taper takes a fraction greater than 0 and at most 0.5, not \"0.6\""},
        {{"th", "--highpass", "-1", "a.txt"},
         "--highpass takes a frequency in Hz greater than zero, not \"-1\""},
        {{"th", "--lowpass", "inf", "a.txt"},
         "--lowpass takes a frequency in Hz greater than zero, not \"inf\""},
        {{"th", "--highpass", "5", "--lowpass", "5", "a.txt"},
         "--lowpass must be greater than --highpass for a band-pass"},
        {{"th", "--highpass", "0.1", "--filter-order", "9", "a.txt"},
         "--filter-order takes a whole number from 1 to 8, not \"9\""},
        {{"th", "--demean", "--filter-order", "2", "a.txt"},
         "--filter-order needs --highpass or --lowpass"},
        {{"th", "--taper", "0.05", "--causal", "a.txt"}, "--causal needs --highpass or --lowpass"},
    };
    // The message is streamed into the ASSERT_NE so that a list that parses without error names
    // the case it came from.
    for (const auto& [args, message] : cases) {
        const auto parsed = ParseCommandLine(args);
        const CliUsageError* error = std::get_if<CliUsageError>(&parsed);
        ASSERT_NE(error, nullptr) << message;
        EXPECT_EQ(error->Message, message);
    }
}

// Reads the whole file in binary mode, so CR LF line ends reach the comparisons untouched; a file
// that cannot be opened reads as an empty string.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Each test gets a folder with a 30 s motion in it, and runs the program through the shell with
// that folder as its working directory.
class CliProcessing : public ::testing::Test {
protected:
    void SetUp() override {
        const char* cli = std::getenv("VORSEN_CLI");
        // The VORSEN_CLI environment variable, when set, wins over the path compiled into the
        // test.
        program = cli != nullptr ? cli : VORSEN_CLI_PATH;
        ASSERT_TRUE(fs::is_regular_file(program)) << "vorsen-cli is missing: " << program;
        // The process id in the name keeps test processes that run at once apart. Tests of one
        // process reuse the name, and TearDown clears it between them.
        folder = fs::temp_directory_path() /
                 fs::path("vorsen-cli-processing-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        // A motion with an offset and a drift, 30 s at 0.01 s.
        std::ofstream out(folder / "EQ1.txt", std::ios::binary);
        // 3000 samples at 0.01 s. The offset 0.003 and the drift 0.001 t give the demean and
        // detrend steps something to remove.
        for (int i = 0; i < 3000; ++i) {
            const double t = i * 0.01;
            char line[64];
            std::snprintf(line, sizeof line, "%.6f\n",
                          0.2 * std::exp(-0.3 * t) * std::sin(9.0 * t) + 0.003 + 0.001 * t);
            out << line;
        }
    }
    void TearDown() override { fs::remove_all(folder); }

    // std::system runs the command through a shell. Folder and program are single-quoted, but the
    // arguments are pasted as they are, so they must hold no characters the shell interprets.
    // Standard output and error land in stdout.txt and stderr.txt in the folder. Returns the exit
    // code, or -1 when the program did not exit normally, as when a signal ends it.
    int Run(const std::string& args) const {
        const std::string command = "cd '" + folder.string() + "' && '" + program + "' " + args +
                                    " >stdout.txt 2>stderr.txt";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // Standard error of the last Run, read back from the folder.
    std::string Err() const { return ReadFile((folder / "stderr.txt").string()); }

    std::string program;
    fs::path folder;
};

// The report is the program's: the record read, processed by the same core
// call, its line 7 naming the chain.
TEST_F(CliProcessing, WritesTheProcessedReportOfTheCore) {
    ASSERT_EQ(Run("th EQ1.txt --demean --detrend 1 --taper 0.05 --highpass 0.2 --lowpass 20 "
                  "--filter-order 3"),
              0)
        << Err();
    // The steps the program takes, done in this process: read with the default Free Type
    // parameters, integrate at 980, mark the record integrated, then process it.
    ReadOutcome read = ReadRecordFile((folder / "EQ1.txt").string(), FreeTypeParameters{});
    ASSERT_TRUE(read.Record) << read.Warning;
    TimeHistory& record = *read.Record;
    IntegrateRecord(record, 980.0, false);
    record.SetIntegrated(true);
    // Only the fields below are set here; the others keep ProcessingChain's defaults.
    ProcessingChain chain;
    chain.Detrend = true;
    chain.LowCut = 0.2;
    chain.HighCut = 20.0;
    chain.FilterOrder = 3;
    // ApplyProcessing gives nullopt when the chain could be applied to the record.
    ASSERT_EQ(ApplyProcessing(record, 980.0, chain), std::nullopt);
    std::string expected =
        BuildTimeHistoryReport(record, SoftwareEditionText, TodayReportDate()).Text();
    std::string actual = ReadFile((folder / "EQ1_TH.csv").string());
    // The 21 characters from "Report Time: " onwards carry the date and time. Once the sizes are
    // known to be equal, the program's characters are overwritten with the expected ones, so a run
    // that crosses midnight still compares equal.
    const std::size_t dateAt = expected.find("Report Time: ");
    ASSERT_EQ(actual.size(), expected.size());
    actual.replace(dateAt, 21, expected.substr(dateAt, 21));
    EXPECT_EQ(actual, expected);
    EXPECT_NE(
        actual.find("\r\nBaseline Correction Type: Processed: mean removed; detrended, order "
                    "1; taper 5 %; band-pass 0.2-20 Hz, order 3, zero-phase, pads 22.5 s\r\n"),
        std::string::npos);
}

// The Nyquist frequency is 1 / (2 x 0.01 s) = 50 Hz, so the record fails with exit code 1 and no
// report.
TEST_F(CliProcessing, AChainTheRecordCannotTakeFailsThatFile) {
    // 60 Hz is above the Nyquist frequency of a 0.01 s record.
    EXPECT_EQ(Run("rs --lowpass 60 EQ1.txt"), 1);
    EXPECT_NE(Err().find("FILE: EQ1.txt, High-cut frequency must be less than the Nyquist "
                         "frequency (50 Hz)! \n"),
              std::string::npos)
        << Err();
    EXPECT_FALSE(fs::exists(folder / "EQ1_RS.csv"));
    // Two corrections are a usage error with exit code 2, and no report is written either.
    EXPECT_EQ(Run("th --baseline linear --taper 0.1 EQ1.txt"), 2);
    EXPECT_NE(Err().find("are two corrections"), std::string::npos);
    EXPECT_FALSE(fs::exists(folder / "EQ1_TH.csv"));
}

} // namespace
