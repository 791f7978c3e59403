/*
 * Tests ReadPeriodFile, which returns either a text file's periods in ascending order or a message
 * string. The fixture's SetUp makes a folder named after the process id, and TearDown removes it
 * with all its files. In between, Write drops any bytes into that folder and returns the path for
 * the reader.
 */
#include "import/PeriodFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <variant>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class PeriodFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time from sharing a folder.
        folder_ = fs::temp_directory_path() / ("vorsen-periods-" + std::to_string(::getpid()));
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::string Write(const std::string& name, const std::string& bytes) const {
        const std::string path = (folder_ / name).string();
        // The unnamed stream is flushed and closed at the end of this statement, so the file is
        // complete before ReadPeriodFile opens it. Binary mode keeps "\r\n" and the other bytes as
        // given.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    fs::path folder_;
};

// One period a line or rows of them, with any line break, a byte-order mark,
// blanks, commas or semicolons between them; the numbers always with '.'.
TEST_F(PeriodFileTest, ReadsEveryLayoutIntoAscendingPeriods) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<double> periods;
    };
    // Periods come back sorted whatever the file order: "0.5\r\n0.1\r\n2" gives 0.1, 0.5, 2, and
    // "1E1" reads as 10.
    const Case cases[] = {
        {"OneALine", "0.1\n0.2\n0.5\n", {0.1, 0.2, 0.5}},
        {"WindowsLinesNoLastBreak", "0.5\r\n0.1\r\n2", {0.1, 0.5, 2}},
        {"OldMacLines", "1\r0.25\r", {0.25, 1}},
        {"ARowWithCommas", "0.05,0.1, 0.2 ,1E1", {0.05, 0.1, 0.2, 10}},
        {"BlanksTabsSemicolonsAndEmptyLines", "\n3\t0.3;  0.03\n\n\n", {0.03, 0.3, 3}},
        {"Utf8ByteOrderMark",
         "\xEF\xBB\xBF"
         "0.2\n0.4\n",
         {0.2, 0.4}},
    };
    for (const Case& c : cases) {
        const auto read = ReadPeriodFile(Write(c.name, c.bytes));
        ASSERT_TRUE(std::holds_alternative<std::vector<double>>(read))
            << c.name << ": " << std::get<std::string>(read);
        EXPECT_EQ(std::get<std::vector<double>>(read), c.periods) << c.name;
    }
}

TEST_F(PeriodFileTest, RefusalsNameTheFileAndTheValue) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string message;
    };
    // "0,5" splits at the comma into 0 and 5, so the refusal is of period "0". A repeat is found
    // by value: "0.10" equals 0.1 and is quoted as written.
    const Case cases[] = {
        {"comma-decimals.txt", "0,5\n1,5\n",
         "comma-decimals.txt: Period \"0\" of the list must "
         "be greater than zero! "},
        {"unit.txt", "0.1\n0.2 s\n", "unit.txt: \"s\" is not a valid floating number!"},
        {"negative.txt", "0.1\n-0.2\n",
         "negative.txt: Period \"-0.2\" of the list must be "
         "greater than zero! "},
        {"twice.txt", "0.1\n0.2\n0.10\n", "twice.txt: Period \"0.10\" is listed more than once! "},
        {"empty.txt", "\n  \n", "empty.txt: List of Periods must hold at least one period! "},
    };
    for (const Case& c : cases) {
        const auto read = ReadPeriodFile(Write(c.name, c.bytes));
        ASSERT_TRUE(std::holds_alternative<std::string>(read)) << c.name;
        EXPECT_EQ(std::get<std::string>(read), c.message);
    }
    // A missing file gives the operating system's reason after the quoted path.
    const std::string missing = (folder_ / "missing.txt").string();
    const auto read = ReadPeriodFile(missing);
    ASSERT_TRUE(std::holds_alternative<std::string>(read));
    EXPECT_EQ(std::get<std::string>(read),
              "Cannot open file \"" + missing + "\". No such file or directory");
    const auto folder = ReadPeriodFile(folder_.string());
    ASSERT_TRUE(std::holds_alternative<std::string>(folder));
    // Opening a folder fails as well. Only the start of that message is checked, since rfind from
    // position 0 tests a prefix and the reason can differ by platform.
    EXPECT_EQ(std::get<std::string>(folder).rfind("Cannot open file \"", 0), 0u);
}

} // namespace
