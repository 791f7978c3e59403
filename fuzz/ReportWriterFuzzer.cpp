// libFuzzer target: reports written as one piece (WriteReportFile) through a
// file system that fails where the input says, over the operating system's
// files in a folder of its own.
//
// Input layout:
//   0   the operation that fails (b % 8), counted from 1 in the order they are called
//       (create the temporary, each write, close, replace); 0: none fails
//   1   flags: 1 a failing write writes part of its bytes first, 2 a failing
//       close closes first, 4 three lines of 400000 characters are added (a
//       report of several blocks, several writes), 8 the lines go in as a
//       list (the other WriteReportFile)
//   2   what is in the report's place before: 0 nothing, 1 a file (its bytes:
//       the report's first line), 2 a folder, else nothing
//   3   the length of the report's file name, 1 + b (letters, digits, _ and - from
//       byte 4 on; 255 characters at most)
//   ... the report's lines, separated by LF (CR characters are left out)
//
// Besides the sanitizers, the target aborts when WriteReportFile breaks its
// promise: on any failure the folder holds exactly what it held before (an
// existing report untouched, no temporary left) and the message is
// Cannot create file "<path>". <reason>, the injected reason when one was
// injected; on success the folder holds what it held plus the report, whose
// bytes are the report's lines, each followed by CR LF. Every handle created
// is closed, once. And a write that nothing makes fail (no injected failure,
// no folder in the way, a name of at most 200 characters) succeeds.
#include "FuzzSupport.h"

#include "export/ReportLines.h"
#include "export/ReportWriter.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using fuzz::Expect;

const char* const InjectedReason = "Injected failure";

void RemoveFolder();

// The fuzzer's own folder, made once per process and removed at its end.
// (Never destroyed: the removal at exit still needs its name.)
const std::string& Folder() {
    static const std::string& folder = *new std::string([] {
        const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        std::string pattern = std::string(base) + "/vorsen-report-fuzz-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) {
            fuzz::Broken("the fuzzer's folder can be made");
        }
        std::atexit(RemoveFolder);
        return pattern;
    }());
    return folder;
}

std::string ReadFile(const std::string& path) {
    std::string bytes;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return "<unreadable>";
    }
    char buffer[65536];
    for (;;) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got <= 0) {
            break;
        }
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    close(fd);
    return bytes;
}

// Every entry of the folder: its name and, for a file, its bytes ("<folder>"
// for a folder).
std::map<std::string, std::string> FolderContent() {
    std::map<std::string, std::string> content;
    DIR* dir = opendir(Folder().c_str());
    Expect(dir != nullptr, "the fuzzer's folder can be listed");
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        const std::string path = Folder() + "/" + name;
        struct stat info {};
        if (lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
            content[name] = "<folder>";
        } else {
            content[name] = ReadFile(path);
        }
    }
    closedir(dir);
    return content;
}

void EmptyFolder() {
    DIR* dir = opendir(Folder().c_str());
    Expect(dir != nullptr, "the fuzzer's folder can be listed");
    std::vector<std::string> names;
    while (const dirent* entry = readdir(dir)) {
        names.emplace_back(entry->d_name);
    }
    closedir(dir);
    for (const std::string& name : names) {
        if (name != "." && name != "..") {
            const std::string path = Folder() + "/" + name;
            if (unlink(path.c_str()) != 0) {
                rmdir(path.c_str());
            }
        }
    }
}

void RemoveFolder() {
    EmptyFolder();
    rmdir(Folder().c_str());
}

// The operating system's files, failing at operation `failAt` (1-based).
class FaultyFileSystem : public ReportFileSystem {
public:
    FaultyFileSystem(int failAt, bool partialWrite, bool closeFirst)
        : failAt(failAt), partialWrite(partialWrite), closeFirst(closeFirst) {}

    std::optional<std::string> CreateTemporary(const std::string& folder,
                                               const std::string& fileName, int& handle,
                                               std::string& temporaryPath) override {
        if (Fails()) {
            return InjectedReason;
        }
        auto failure = real.CreateTemporary(folder, fileName, handle, temporaryPath);
        if (!failure) {
            Expect(open.insert(handle).second, "a new handle is not one already open");
        }
        return failure;
    }

    std::optional<std::string> Write(int handle, std::string_view bytes) override {
        Expect(open.count(handle) == 1, "writes go to an open handle");
        if (Fails()) {
            if (partialWrite) {
                (void)real.Write(handle, bytes.substr(0, bytes.size() / 2));
            }
            return InjectedReason;
        }
        return real.Write(handle, bytes);
    }

    std::optional<std::string> Close(int handle) override {
        Expect(open.erase(handle) == 1, "a handle is closed once, after it was opened");
        if (Fails()) {
            if (closeFirst) {
                (void)real.Close(handle);
            } else {
                close(handle); // the handle is gone either way; the data may not be
            }
            return InjectedReason;
        }
        return real.Close(handle);
    }

    std::optional<std::string> Replace(const std::string& from,
                                       const std::string& target) override {
        Expect(open.empty(), "a file is closed before it replaces another");
        if (Fails()) {
            return InjectedReason;
        }
        return real.Replace(from, target);
    }

    void Remove(const std::string& path) override { real.Remove(path); }

    bool Injected() const { return injected; }
    bool AllClosed() const { return open.empty(); }

private:
    bool Fails() {
        if (++calls == failAt) {
            injected = true;
        }
        return calls == failAt;
    }

    PosixReportFileSystem real;
    int failAt;
    bool partialWrite;
    bool closeFirst;
    int calls = 0;
    bool injected = false;
    std::set<int> open;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::InputBytes input(data, size);
    const int failAt = input.Byte() % 8;
    const std::uint8_t flags = input.Byte();
    const std::uint8_t before = input.Byte();
    const std::size_t nameLength = std::min<std::size_t>(std::size_t{input.Byte()} + 1, 255);
    static const char letters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-";
    std::string name;
    for (std::size_t i = 0; i < nameLength; ++i) {
        name += letters[input.Byte() % (sizeof letters - 1)];
    }
    std::vector<std::string> lines;
    while (!input.Empty()) {
        std::string line = input.Text('\n');
        std::erase(line, '\r');
        lines.push_back(std::move(line));
    }
    if ((flags & 4) != 0) {
        // Three lines of 400000 characters: a report of two blocks or more.
        const char fill = lines.empty() || lines.front().empty() ? 'x' : lines.front().front();
        lines.insert(lines.end(), 3, std::string(400000, fill));
    }

    const ReportLines report = MakeReportLines(lines);
    std::string expected;
    for (const std::string& line : lines) {
        expected += line + "\r\n";
    }
    Expect(report.Count() == lines.size() && report.Text() == expected,
           "a report holds its lines, each followed by CR LF");
    std::string blocks;
    for (const std::string& block : report.Blocks()) {
        blocks += block;
    }
    Expect(blocks == expected, "the blocks of a report are its text");

    EmptyFolder();
    const std::string path = Folder() + "/" + name;
    if (before == 1) {
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        Expect(fd >= 0, "the existing report can be made");
        const std::string old = lines.empty() ? "old" : lines.front();
        Expect(write(fd, old.data(), old.size()) == static_cast<ssize_t>(old.size()),
               "the existing report can be written");
        close(fd);
    } else if (before == 2) {
        Expect(mkdir(path.c_str(), 0755) == 0, "the folder in the report's place can be made");
    }
    const std::map<std::string, std::string> content = FolderContent();

    FaultyFileSystem fileSystem(failAt, (flags & 1) != 0, (flags & 2) != 0);
    const std::optional<std::string> failure = (flags & 8) != 0
                                                   ? WriteReportFile(path, lines, fileSystem)
                                                   : WriteReportFile(path, report, fileSystem);
    Expect(fileSystem.AllClosed(), "every handle created is closed");
    const std::map<std::string, std::string> after = FolderContent();
    // With nothing failing, nothing in the way and a name that leaves room
    // for the temporary's longer one, the report is written.
    Expect(!failure || fileSystem.Injected() || before == 2 || name.size() > 200,
           "a write that nothing makes fail succeeds");
    if (failure) {
        const std::string prefix = "Cannot create file \"" + path + "\". ";
        Expect(failure->compare(0, prefix.size(), prefix) == 0 && failure->size() > prefix.size(),
               "a failed write says Cannot create file \"<path>\". <reason>");
        Expect(!fileSystem.Injected() || failure->substr(prefix.size()) == InjectedReason,
               "a failed write gives the reason of the step that failed");
        Expect(after == content, "a failed write leaves the folder as it was");
    } else {
        Expect(!fileSystem.Injected(), "a write whose step failed is not reported written");
        std::map<std::string, std::string> written = content;
        written[name] = expected;
        Expect(after == written, "a written report holds its bytes, and nothing else is left");
    }
    return 0;
}
