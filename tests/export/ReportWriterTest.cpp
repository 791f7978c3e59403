/*
 * Checks ReportLines, which stores report lines in blocks, and WriteReportFile, which writes a
 * report into a temporary file beside the target and puts it in place only when every step has
 * succeeded. Each test reads the bytes back and lists the folder, to show that a failure leaves
 * the old report untouched and no temporary behind. Every error is "Cannot create file \"path\". "
 * followed by the system's reason. RefusingFileSystem forces a failure at the write, close or
 * replace step. Forked children hold locks on leftover temporaries or receive signals in the
 * middle of a write, to show which leftovers are removed and that an interrupted write cleans up
 * after itself.
 */
#include "export/ReportWriter.h"
#include "export/ReportLines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Unique folder under the system temp directory, deleted with everything in it when the object
// goes out of scope.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "vorsen-writer-XXXXXX").string();
        path = ::mkdtemp(pattern.data());
    }
    ~TempFolder() {
        std::error_code ignored;
        // Write permission is restored first because a test may leave the folder read-only, and
        // remove_all could not delete its entries otherwise; errors are ignored so the destructor
        // cannot throw.
        fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(path, ignored);
    }
    std::string File(const std::string& name) const { return path + "/" + name; }
    // Names come in directory order, unsorted; tests with one entry compare directly and the
    // others sort first.
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(path)) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }
    std::string path;
};

// Binary mode keeps CRLF bytes exactly as written.
std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

TEST(ReportLines, KeepsLinesWholeAcrossBlocks) {
    // Lines of 300 kB fill a 1 MB block after three; the fourth starts a new one.
    ReportLines lines;
    std::vector<std::string> expected;
    for (int i = 0; i < 7; ++i) {
        expected.push_back(std::string(300000, static_cast<char>('a' + i)));
        lines.Add(expected.back());
    }
    // A final empty line must still count as a line and get its own CRLF.
    lines.Add("");
    expected.push_back("");
    // More than one block shows lines were spread across blocks, while Line(i) below must still
    // return each one whole.
    EXPECT_GT(lines.Blocks().size(), 1u);
    ASSERT_EQ(lines.Count(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(lines.Line(i), expected[i]) << i;
    }
    std::string text;
    for (const std::string& line : expected) {
        text += line + "\r\n";
    }
    EXPECT_EQ(lines.Text(), text);
    EXPECT_EQ(lines.ToVector(), expected);
}

TEST(WriteReportFile, WritesEveryLineWithCrLfAndNoByteOrderMark) {
    TempFolder folder;
    const std::string path = folder.File("EQ1_TH.csv");
    // nullopt means success; a failure returns the message string.
    ASSERT_EQ(WriteReportFile(path, std::vector<std::string>{"a,b,", "", "1.5,"}), std::nullopt);
    // No byte order mark before the first line, and the empty line becomes a bare CRLF.
    EXPECT_EQ(ReadBytes(path), "a,b,\r\n\r\n1.5,\r\n");
    // Only the report is left, so no temporary stayed behind.
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"EQ1_TH.csv"});
}

TEST(WriteReportFile, ReplacesAnExistingFile) {
    TempFolder folder;
    const std::string path = folder.File("A_TH.csv");
    // The old content is longer than the new, so any of it left after the new text would show.
    WriteBytes(path, "an older, longer report\r\nwith two lines\r\n");
    ASSERT_EQ(WriteReportFile(path, std::vector<std::string>{"new"}), std::nullopt);
    EXPECT_EQ(ReadBytes(path), "new\r\n");
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"A_TH.csv"});
}

TEST(WriteReportFile, ReportsAMissingFolder) {
    TempFolder folder;
    const std::string path = folder.File("no-such-folder/x_TH.csv");
    EXPECT_EQ(WriteReportFile(path, std::vector<std::string>{"x"}),
              "Cannot create file \"" + path + "\". No such file or directory");
    EXPECT_TRUE(folder.Entries().empty());
}

TEST(WriteReportFile, LeavesAFolderInThePlaceOfTheReport) {
    TempFolder folder;
    const std::string path = folder.File("x_TH.csv");
    // A directory at the report's path makes the write fail, and it must stay a directory.
    fs::create_directory(path);
    EXPECT_EQ(WriteReportFile(path, std::vector<std::string>{"x"}),
              "Cannot create file \"" + path + "\". Is a directory");
    EXPECT_TRUE(fs::is_directory(path));
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"x_TH.csv"});
}

TEST(WriteReportFile, LeavesTheOldFileInAReadOnlyFolder) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root writes into read-only folders; the refusing file system "
                        "below covers the same path";
    }
    TempFolder folder;
    const std::string path = folder.File("A_RS.csv");
    WriteBytes(path, "old\r\n");
    // Read and execute but no write: no temporary can be created beside the report, so the old
    // file must survive.
    fs::permissions(folder.path, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_EQ(WriteReportFile(path, std::vector<std::string>{"new"}),
              "Cannot create file \"" + path + "\". Permission denied");
    fs::permissions(folder.path, fs::perms::owner_all);
    EXPECT_EQ(ReadBytes(path), "old\r\n");
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"A_RS.csv"});
}

TEST(WriteReportFile, LeavesAReadOnlyReportAlone) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root may write any file";
    }
    TempFolder folder;
    const std::string path = folder.File("A_TH.csv");
    WriteBytes(path, "old\r\n");
    // The folder stays writable, so under POSIX a rename over this read-only file would succeed;
    // the writer must still refuse it.
    fs::permissions(path, fs::perms::owner_read);
    EXPECT_EQ(WriteReportFile(path, std::vector<std::string>{"new"}),
              "Cannot create file \"" + path + "\". Permission denied");
    EXPECT_EQ(ReadBytes(path), "old\r\n");
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"A_TH.csv"});
}

// A file system that works like the real one up to a chosen step, then refuses
// it - after the temporary file exists.
enum class FailingStep { Write, Close, Replace };

// Forwards every call to the real POSIX file system and returns `reason` at the chosen step;
// CreateTemporary always runs for real and records the path, so the test can check the temporary
// is gone.
class RefusingFileSystem : public PosixReportFileSystem {
public:
    RefusingFileSystem(FailingStep step, std::string reason) : step(step), reason(reason) {}

    std::optional<std::string> CreateTemporary(const std::string& folder,
                                               const std::string& fileName, int& handle,
                                               std::string& temporaryPath) override {
        auto result =
            PosixReportFileSystem::CreateTemporary(folder, fileName, handle, temporaryPath);
        created = temporaryPath;
        return result;
    }
    std::optional<std::string> Write(int handle, std::string_view bytes) override {
        if (step == FailingStep::Write) {
            // Part of the text reaches the disk before it fills up.
            PosixReportFileSystem::Write(handle, bytes.substr(0, bytes.size() / 2));
            return reason;
        }
        return PosixReportFileSystem::Write(handle, bytes);
    }
    std::optional<std::string> Close(int handle) override {
        // The real close runs first, so the handle is released even when this step is reported as
        // failed.
        auto result = PosixReportFileSystem::Close(handle);
        if (step == FailingStep::Close) {
            return reason;
        }
        return result;
    }
    std::optional<std::string> Replace(const std::string& from,
                                       const std::string& target) override {
        // The rename is never tried, so the temporary is still there for the writer to remove.
        if (step == FailingStep::Replace) {
            return reason;
        }
        return PosixReportFileSystem::Replace(from, target);
    }

    std::string created;

private:
    FailingStep step;
    std::string reason;
};

struct RefusalCase {
    const char* label;
    FailingStep step;
    const char* reason;
};

class RefusedWrite : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(RefusedWrite, KeepsTheOldFileAndLeavesNoTemporaryFile) {
    const RefusalCase& c = GetParam();
    TempFolder folder;
    const std::string path = folder.File("EQ1_RS.csv");
    WriteBytes(path, "old report\r\n");
    RefusingFileSystem refusing(c.step, c.reason);

    // 2000 lines shaped like spectrum rows give the write a report of realistic size to refuse.
    std::vector<std::string> lines(2000, "0.020000,1.234567,2.345678,");
    EXPECT_EQ(WriteReportFile(path, lines, refusing),
              "Cannot create file \"" + path + "\". " + c.reason);
    EXPECT_FALSE(refusing.created.empty()); // the refusal came after the temporary existed
    // After each refused step the writer must have deleted its temporary.
    EXPECT_FALSE(fs::exists(refusing.created));
    EXPECT_EQ(ReadBytes(path), "old report\r\n");
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"EQ1_RS.csv"});
}

INSTANTIATE_TEST_SUITE_P(
    Steps, RefusedWrite,
    ::testing::Values(RefusalCase{"diskFull", FailingStep::Write, "No space left on device"},
                      RefusalCase{"flush", FailingStep::Close, "Input/output error"},
                      RefusalCase{"rename", FailingStep::Replace, "Permission denied"}),
    [](const auto& info) { return std::string(info.param.label); });

// A process id that no process has now: a child that has ended and been reaped.
long EndedProcessId() {
    // The child exits at once and is reaped, because an unreaped child keeps its id as a zombie.
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(0);
    }
    ::waitpid(child, nullptr, 0);
    return static_cast<long>(child);
}

// A child that holds a lock on `path` (as a writing process does) until it is
// killed.
class LockHolder {
public:
    explicit LockHolder(const std::string& path) {
        int ready[2];
        // The pipe makes the constructor wait until the child holds the lock, so no write starts
        // before the lock exists.
        EXPECT_EQ(::pipe(ready), 0);
        child = ::fork();
        if (child == 0) {
            const int fd = ::open(path.c_str(), O_RDONLY);
            ::flock(fd, LOCK_EX);
            const char byte = 1;
            // The result is cast to void because a failed write shows up as the parent's read
            // returning something other than 1.
            static_cast<void>(::write(ready[1], &byte, 1));
            ::pause();
            ::_exit(0);
        }
        char byte = 0;
        EXPECT_EQ(::read(ready[0], &byte, 1), 1);
        ::close(ready[0]);
        ::close(ready[1]);
    }
    // SIGKILL ends the child, which is paused, and waitpid reaps it so no zombie remains.
    ~LockHolder() {
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
    }
    // Copying is deleted because each copy's destructor would kill and reap the same child.
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

private:
    pid_t child = -1;
};

TEST(WriteReportFile, RemovesOnlyTheTemporariesOfProcessesThatEnded) {
    TempFolder folder;
    const long ended = EndedProcessId();
    // Left by the ended process and not locked, so this is the only file the write may remove.
    const std::string stale = TemporaryFileName(ended, 7);
    const std::string lockedElsewhere = TemporaryFileName(ended, 8); // same id, another machine
    // The parent of the test process is alive, so its temporary counts as still in use.
    const std::string running = TemporaryFileName(static_cast<long>(::getppid()), 0);
    // Names that only resemble temporaries, and an ordinary data file, must be left alone.
    const std::vector<std::string> others = {".vorsen-12x-1.tmp", ".vorsen--1.tmp",
                                             ".EQ1_TH.csv.123-0.tmp", "EQ1.txt"};
    for (const std::string& name : {stale, lockedElsewhere, running}) {
        WriteBytes(folder.File(name), "half a report");
    }
    for (const std::string& name : others) {
        WriteBytes(folder.File(name), "x");
    }
    // The holder lives until the end of the test, so its lock is held during the write below.
    const LockHolder holder(folder.File(lockedElsewhere));

    ASSERT_EQ(WriteReportFile(folder.File("EQ1_TH.csv"), std::vector<std::string>{"a"}),
              std::nullopt);
    std::vector<std::string> expected = others;
    // Everything survives except the stale temporary, and the new report is added.
    expected.insert(expected.end(), {lockedElsewhere, running, "EQ1_TH.csv"});
    std::sort(expected.begin(), expected.end());
    std::vector<std::string> entries = folder.Entries();
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, expected);
}

struct SignalCase {
    const char* label;
    int signal;
};

class SignalWhileWriting : public ::testing::TestWithParam<SignalCase> {};

// A child process starts writing a report and receives the signal before it
// has finished: it ends by that signal and its temporary file is gone.
TEST_P(SignalWhileWriting, RemovesTheTemporaryAndEndsByTheSignal) {
    TempFolder folder;
    const int signal = GetParam().signal;
    const pid_t child = ::fork();
    if (child == 0) {
        // The handlers are installed before the temporary exists, which this test requires.
        RemoveTemporariesOnSignals();
        PosixReportFileSystem fileSystem;
        int handle = -1;
        std::string temporaryPath;
        // Exit code 3 marks a setup failure, which the status printed below tells apart from death
        // by the signal.
        if (fileSystem.CreateTemporary(folder.path, "EQ1_TH.csv", handle, temporaryPath) ||
            fileSystem.Write(handle, "half a report")) {
            ::_exit(3);
        }
        ::raise(signal);
        ::_exit(4); // not reached: the signal ends the process
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // If the child exited instead, the status shows 3 for a failed setup or 4 if the process
    // outlived the signal.
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), signal);
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalWhileWriting,
                         ::testing::Values(SignalCase{"interrupt", SIGINT},
                                           SignalCase{"terminate", SIGTERM},
                                           SignalCase{"hangUp", SIGHUP}),
                         [](const auto& info) { return std::string(info.param.label); });

} // namespace
